#pragma once

#include "platform/display/DisplayObjectContainer.h"

#include <QJsonObject>
#include <QSizeF>

#include <optional>

namespace platform {

class LayoutBuilder;

// How a group arranges its children.
struct LayoutSpec {
    enum class Type { None, Horizontal, Vertical, TiledRows, TiledColumns };
    Type type = Type::None;
    double gap = 0;
    // Tiled layouts: gaps between columns and between rows (default: gap).
    std::optional<double> horizontalGap, verticalGap;
    double paddingTop = 0, paddingRight = 0, paddingBottom = 0, paddingLeft = 0;
    QString horizontalAlign = QStringLiteral("left"); // left, center, right
    QString verticalAlign = QStringLiteral("top");    // top, middle, bottom
    int requestedColumnCount = 0;                     // tiled rows (0: as many as fit)
    int requestedRowCount = 0;                        // tiled columns

    void setPadding(double p) { paddingTop = paddingRight = paddingBottom = paddingLeft = p; }
    // The layout object of a JSON layout description.
    static LayoutSpec fromJson(const QJsonObject& o);

    // Places the items (by their bounds in the parent's space) inside a view
    // of viewSize (a dimension <= 0 is unbounded) and returns the size the
    // items cover, paddings included. Invisible items are left out.
    QSizeF arrange(const std::vector<DisplayObjectPtr>& items, QSizeF viewSize) const;
};

// Moves an object so that the top-left of its bounds sits at (x, y).
void placeBoundsAt(DisplayObject& item, double x, double y);

// A container with an explicit size (setting width or height sizes the
// group, never scales it), a layout of its children and an optional
// background skin stretched to its size behind them. Without an explicit
// size a dimension follows the content. The layout runs before each draw and
// on validate().
class LayoutGroup : public DisplayObjectContainer {
public:
    LayoutGroup();
    // The class's name, factory and parameters for layout descriptions.
    static void registerLayoutBindings(LayoutBuilder& builder);

    const LayoutSpec& layout() const { return m_layout; }
    void setLayout(const LayoutSpec& spec);

    void setBackgroundSkin(DisplayObjectPtr skin);
    const DisplayObjectPtr& backgroundSkin() const { return m_skin; }
    // Clip children to the group's rectangle.
    void setClipContent(bool on);
    bool clipContent() const { return m_clip; }

    void setWidth(double w) override;
    void setHeight(double h) override;
    void setSize(double w, double h);
    // The group's own size (explicit, or what the content measured).
    double groupWidth() const;
    double groupHeight() const;
    std::optional<double> explicitWidth() const { return m_explicitW; }
    std::optional<double> explicitHeight() const { return m_explicitH; }

    // Runs the layout now.
    virtual void validate();

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const QPointF& localPoint) override;
    void render(RenderSupport& support) override;
    void dispose() override;

protected:
    void validateForFrame() override { validate(); }
    QRectF drawnBounds() const override;
    std::optional<QRectF> drawClip() const override;
    // Subclasses that lay out other items than their children.
    virtual std::vector<DisplayObjectPtr> layoutItems() const { return children(); }
    QSizeF m_measured;

private:
    LayoutSpec m_layout;
    DisplayObjectPtr m_skin;
    std::optional<double> m_explicitW, m_explicitH;
    bool m_clip = false;
};

using LayoutGroupPtr = std::shared_ptr<LayoutGroup>;

} // namespace platform
