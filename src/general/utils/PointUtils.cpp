#include "general/utils/PointUtils.h"

#include <cmath>
#include <numbers>

namespace mirvo {

double PointUtils::angle(double x1, double y1, double x2, double y2)
{
    return std::atan2(y2 - y1, x2 - x1) + std::numbers::pi / 2;
}

QPointF PointUtils::rotateByAngle(double pX, double pY, double pivotX, double pivotY, double a)
{
    const double dx = pX - pivotX, dy = pY - pivotY, c = std::cos(a), s = std::sin(a);
    return {pivotX + dx * c - dy * s, pivotY + dx * s + dy * c};
}

double PointUtils::distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

bool PointUtils::insidePolygon(const QPointF& p, const std::vector<QPointF>& poly)
{
    bool inside = false;
    const std::size_t n = poly.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = poly[i];
        const QPointF& b = poly[j];
        if ((a.y() > p.y()) != (b.y() > p.y())
            && p.x() < a.x() + (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()))
            inside = !inside;
    }
    return inside;
}

} // namespace mirvo
