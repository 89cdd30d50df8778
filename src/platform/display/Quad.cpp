/*
 * Fills a rectangle from its local origin with one colour, and reports a change only when size or
 * colour really differ.
 */
#include "platform/display/Quad.h"

#include "platform/display/RenderSupport.h"

#include <QPainter>

namespace platform {

Quad::Quad(double width, double height, QColor color) : m_w(width), m_h(height), m_color(color) {}

void Quad::readjustSize(double width, double height)
{
    if (width == m_w && height == m_h)
        return;
    m_w = width;
    m_h = height;
    markChanged();
}

void Quad::setColor(QColor c)
{
    if (c == m_color)
        return;
    m_color = c;
    markChanged();
}

QRectF Quad::getBounds(const DisplayObject* targetSpace) const
{
    return getTransformationMatrix(targetSpace).mapRect(QRectF(0, 0, m_w, m_h));
}

std::optional<QRectF> Quad::opaqueArea() const
{
    // Even alpha 254 lets something show through, so only 255 with a positive size counts as
    // covering.
    if (m_color.alpha() != 255 || m_w <= 0 || m_h <= 0)
        return std::nullopt;
    return QRectF(0, 0, m_w, m_h);
}

void Quad::render(RenderSupport& support)
{
    support.apply();
    support.painter()->fillRect(QRectF(0, 0, m_w, m_h), m_color);
}

} // namespace platform
