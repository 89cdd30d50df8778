#pragma once

#include "platform/display/DisplayObject.h"

#include <QColor>

namespace platform {

// A filled rectangle of a colour. As a mask it clips to its rectangle.
class Quad : public DisplayObject {
public:
    Quad(double width, double height, QColor color = Qt::white);

    QColor color() const { return m_color; }
    void setColor(QColor c);
    void setColor(unsigned rgb) { setColor(QColor::fromRgb(rgb)); }
    double quadWidth() const { return m_w; }
    double quadHeight() const { return m_h; }
    // Changes the rectangle itself (not the scale).
    void readjustSize(double width, double height);

    QRectF getBounds(const DisplayObject* targetSpace) const override;
    void render(RenderSupport& support) override;
    std::optional<QRectF> opaqueArea() const override;

private:
    double m_w, m_h;
    QColor m_color;
};

} // namespace platform
