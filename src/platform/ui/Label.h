#pragma once

#include "platform/display/FontStylesTarget.h"
#include "platform/display/TextField.h"

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace platform {

class LayoutBuilder;

// A text control that sizes itself to its text: one line as wide as the
// text, wrapped at maxWidth (or at an explicit width) into as many lines as
// needed. With isHTML the text is a small HTML subset (b, i, u, font color
// and size, br, p, a href); a tap on a link dispatches LINK (bubbling) with
// the address as data. Its format is a shared object: a change made to it
// shows at the next layout.
class Label : public DisplayObject, public FontStylesTarget {
public:
    static inline const QString LINK = QStringLiteral("link");

    explicit Label(const QString& text = {});
    ~Label() override;
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const TextFormat& format() const { return *m_format; }
    // Takes a copy; the setters below change a copy too, so controls that
    // share the old format keep theirs.
    void setFormat(const TextFormat& f);
    // Shares the format object itself.
    void setFormat(TextFormatPtr f);
    TextFormatPtr fontStyles() const override { return m_format; }
    void setFontStyles(TextFormatPtr f) override { setFormat(std::move(f)); }
    QString styledText() const override { return m_text; }
    void setFontName(const QString& n);
    void setFontSize(double s);
    void setColor(QColor c);
    void setBold(bool b);
    void setHorizontalAlign(const QString& a);
    void setVerticalAlign(const QString& a);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double w);
    bool isHTML() const { return m_html; }
    void setIsHTML(bool on);

    void setWidth(double w) override;
    void setHeight(double h) override;
    double labelWidth();
    double labelHeight();
    // With `centred`, the label's position is the middle of its width: a
    // label centred on a point takes a new text without being measured until
    // it is drawn (or asked for its size).
    void setCentred(bool centred);
    // Where the shaped glyphs put ink, in the label's space.
    QRectF inkBounds();
    QList<QRectF> lineInkBounds();
    // Makes the font smaller, a pixel at a time down to minSize, until the
    // label is at most maxWidth wide and maxHeight high (0: no limit), its
    // lines wrapping as before. Answers whether it fits.
    bool shrinkToFit(double maxWidth, double maxHeight, double minSize = 8);
    // The link under a local point, "" when none (HTML labels).
    QString linkAt(const QPointF& local);

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    void render(RenderSupport& support) override;

protected:
    void validateForFrame() override { update(); }
    QRectF drawnBounds() const override;

private:
    void update();
    void invalidate();
    void changeFormat(const std::function<void(TextFormat&)>& change);
    QString m_text;
    TextFormatPtr m_format;
    TextFormat m_laidOutFormat; // what the last layout was made with
    bool m_wordWrap = false;
    double m_maxWidth = 0;
    bool m_html = false;
    std::optional<double> m_explicitW, m_explicitH;
    bool m_dirty = true;
    bool m_centred = false;
    double m_w = 0, m_h = 0;
    // Where the text's box starts in the label's own space.
    double originX() const { return m_centred ? -m_w / 2 : 0; }
    std::shared_ptr<TextField> m_field;
    std::unique_ptr<QTextDocument> m_doc;
};

using LabelPtr = std::shared_ptr<Label>;

} // namespace platform
