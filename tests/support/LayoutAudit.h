#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

namespace platform {
class DisplayObject;
class DisplayObjectContainer;
}

namespace testsupport {

// An object's name, or its class's when it has none (for findings).
QString nameOf(const platform::DisplayObject& o);

// Checks a laid-out screen the way a reviewer looks at it: every text's
// shaped ink (the glyphs' outlines, not the line boxes) must lie inside its
// panel, no two texts of the screen may overlap, and no two lines of one
// text may run into each other.
//
// A text's panel is its nearest ancestor that clips (a clip rectangle, a
// clipping layout group, a mask) or draws a background under it: a layout
// group with a background skin, or a container whose first child is a
// drawn picture or rectangle covering the text's centre (a button's plate,
// a panel's picture). A text with no such ancestor must stay on the screen
// (the root's bounds, or the screen size given to the audit). Ink keeps
// clear of a drawn panel's border (BORDER px from its edge).
//
// Only drawn texts count: visible, not transparent, with text. Two texts
// overlap only where both can be seen: the part of a text its clips cut
// away, or that a picture drawn between the two hides, does not count.
//
// Layers (setLayers: the children of one container, in drawing order): a
// text must not be hidden by a picture, a plate or a text of a layer drawn
// above its own (the news ticker's frame over the filter bar); a dimmer
// (a see-through quad) dims and does not hide. A layer that spreads a quad
// over the whole screen (a popup layer, the tutorial's overlay) is modal:
// the layers beneath it are its background and may be hidden by it.
//
// The popup under test (setPopupUnderTest): nothing may be drawn over it,
// dimmer included, and the texts of the layers beneath it are its dimmed
// background: they may be hidden by it and by what lies above.
class LayoutAudit {
public:
    struct Finding {
        QString text;    // the text (shortened), with the object's name when it has one
        QString problem; // "leaves its panel ... by ... px" or "overlaps ..."
        QString describe() const { return text + QStringLiteral(": ") + problem; }
    };

    // The screen the root fills, in the root's space (default: the root's
    // own bounds).
    void setScreen(const QRectF& screen) { m_screen = screen; }
    // Leaves one text out of both checks; the reason must be given.
    void exempt(const platform::DisplayObject* text, const QString& reason);
    // Names the panel of a text drawn on a plate that is painted into a
    // bigger picture (a rectangle in the root's space); the reason says so.
    void setPanel(const platform::DisplayObject* text, const QRectF& rect, const QString& reason);
    // A text its clip cuts by design (a ticker row entering its window):
    // its panel is not checked, the part the clip shows is.
    void allowCut(const platform::DisplayObject* text, const QString& reason);
    // The screen's layers: the children of `layers`, bottom to top.
    void setLayers(const platform::DisplayObjectContainer* layers) { m_layers = layers; }
    bool hasLayers() const { return m_layers != nullptr; }
    bool hasPopupUnderTest() const { return m_expectsPopup; }
    // The popup the screen is about, by its name in the findings; a null
    // popup is itself a finding (the test expected one on screen).
    void setPopupUnderTest(const platform::DisplayObject* popup, const QString& name);

    // A text's content and shaped ink, line by line.
    struct Ink {
        QString text;
        QRectF all;
        QList<QRectF> lines;
    };
    // Makes `text` a text with this content and shaped ink (its own space):
    // a stand-in for a text another process drew and described.
    void setInk(const platform::DisplayObject* text, const QString& content, const QRectF& ink,
                const QList<QRectF>& lines);

    std::vector<Finding> run(const platform::DisplayObject& root) const;

    // One line per finding, each naming the screen and the language.
    static QString report(const QString& screen, const QString& language, const std::vector<Finding>& findings);

    // How far ink may reach past an edge (antialiasing of the outline).
    static constexpr double TOLERANCE = 1.0;
    // The edge of a drawn panel or plate that holds its border (at most a
    // tenth of its smaller side): ink stays inside it. Clips and the screen
    // have none.
    static constexpr double BORDER = 4.0;
    // A quad at most this opaque dims what lies under it.
    static constexpr double DIMMER_ALPHA = 0.9;

private:
    QRectF m_screen;
    QHash<const platform::DisplayObject*, QString> m_exempt;
    QHash<const platform::DisplayObject*, QRectF> m_panels;
    QHash<const platform::DisplayObject*, Ink> m_inks;
    QHash<const platform::DisplayObject*, QString> m_cut;
    const platform::DisplayObjectContainer* m_layers = nullptr;
    const platform::DisplayObject* m_popup = nullptr;
    QString m_popupName;
    bool m_expectsPopup = false;
};

} // namespace testsupport
