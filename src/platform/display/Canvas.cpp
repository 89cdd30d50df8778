#include "platform/display/Canvas.h"

#include "platform/display/RenderSupport.h"

#include <QPainter>

namespace platform {

Canvas::Canvas() = default;

void Canvas::flush()
{
    if (!m_current.isEmpty())
        m_shapes.push_back({m_current, m_fill, m_penStyle});
    m_current = QPainterPath();
    m_current.moveTo(m_pen);
}

void Canvas::beginFill(QColor color, double alpha)
{
    markChanged();
    flush();
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0) * color.alphaF()));
    m_fill = color;
}

void Canvas::endFill()
{
    markChanged();
    if (m_fill && m_current.elementCount() > 0)
        m_current.closeSubpath();
    flush();
    m_fill.reset();
}

void Canvas::lineStyle(double thickness, QColor color, double alpha)
{
    markChanged();
    flush();
    if (thickness <= 0 && alpha <= 0) {
        m_penStyle.reset();
        return;
    }
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    QPen pen(color, std::max(thickness, 0.0));
    pen.setCosmetic(thickness <= 0);
    m_penStyle = pen;
}

void Canvas::moveTo(double x, double y)
{
    markChanged();
    m_pen = QPointF(x, y);
    m_current.moveTo(m_pen);
}

void Canvas::lineTo(double x, double y)
{
    markChanged();
    m_pen = QPointF(x, y);
    m_current.lineTo(m_pen);
}

void Canvas::quadraticCurveTo(double cx, double cy, double ax, double ay)
{
    markChanged();
    m_pen = QPointF(ax, ay);
    m_current.quadTo(QPointF(cx, cy), m_pen);
}

void Canvas::drawRect(double x, double y, double w, double h)
{
    markChanged();
    m_current.addRect(QRectF(x, y, w, h));
}

void Canvas::drawRoundRect(double x, double y, double w, double h, double r)
{
    markChanged();
    m_current.addRoundedRect(QRectF(x, y, w, h), r, r);
}

void Canvas::drawCircle(double x, double y, double r)
{
    markChanged();
    m_current.addEllipse(QPointF(x, y), r, r);
}

void Canvas::drawEllipse(double x, double y, double w, double h)
{
    markChanged();
    m_current.addEllipse(QRectF(x, y, w, h));
}

void Canvas::drawPolygon(const std::vector<QPointF>& points)
{
    markChanged();
    if (points.empty())
        return;
    QPolygonF poly;
    for (const QPointF& p : points)
        poly << p;
    m_current.addPolygon(poly);
    m_current.closeSubpath();
}

void Canvas::clear()
{
    markChanged();
    m_shapes.clear();
    m_current = QPainterPath();
    m_fill.reset();
    m_penStyle.reset();
    m_pen = QPointF();
}

QRectF Canvas::getBounds(const DisplayObject* targetSpace) const
{
    QRectF r;
    for (const Shape& s : m_shapes)
        r = r.united(s.path.boundingRect());
    if (!m_current.isEmpty())
        r = r.united(m_current.boundingRect());
    return getTransformationMatrix(targetSpace).mapRect(r);
}

QRectF Canvas::drawnBounds() const
{
    // Strokes reach half their width beyond the path (a cosmetic pen one
    // pixel), smoothing a pixel more.
    QRectF r;
    double reach = 1;
    auto add = [&](const QPainterPath& path, const std::optional<QPen>& pen) {
        r = r.united(path.boundingRect());
        if (pen)
            reach = std::max(reach, pen->isCosmetic() ? 1.0 : pen->widthF() / 2 + 1);
    };
    for (const Shape& s : m_shapes)
        add(s.path, s.pen);
    if (!m_current.isEmpty())
        add(m_current, m_penStyle);
    return r.isEmpty() && m_shapes.empty() && m_current.isEmpty() ? QRectF() : r.adjusted(-reach, -reach, reach, reach);
}

bool Canvas::hitTestIgnoringFlags(const QPointF& p)
{
    for (const Shape& s : m_shapes)
        if (s.fill && s.path.contains(p))
            return true;
    return m_fill && m_current.contains(p);
}

void Canvas::render(RenderSupport& support)
{
    support.apply();
    QPainter* p = support.painter();
    auto draw = [p](const QPainterPath& path, const std::optional<QColor>& fill, const std::optional<QPen>& pen) {
        if (fill)
            p->fillPath(path, *fill);
        if (pen)
            p->strokePath(path, *pen);
    };
    for (const Shape& s : m_shapes)
        draw(s.path, s.fill, s.pen);
    if (!m_current.isEmpty())
        draw(m_current, m_fill, m_penStyle);
}

} // namespace platform
