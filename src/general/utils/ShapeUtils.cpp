#include "general/utils/ShapeUtils.h"

#include <cmath>
#include <numbers>

namespace mirvo {

void ShapeUtils::drawSlice(platform::Canvas& target, double x, double y, double radius, double arc, double startAngle,
                           double yRadius)
{
    if (yRadius == 0)
        yRadius = radius;
    target.moveTo(x, y);
    if (std::abs(arc) > 360)
        arc = 360 * (arc < 0 ? -1 : 1);
    const int n = int(std::ceil(std::abs(arc) / 45));
    if (n == 0)
        return;
    const double toRad = std::numbers::pi / 180;
    const double span = arc / n * toRad;
    double theta = startAngle * toRad;
    target.lineTo(x + std::cos(theta) * radius, y - std::sin(theta) * yRadius);
    const double cr = radius / std::cos(span / 2), cyr = yRadius / std::cos(span / 2);
    for (int i = 0; i < n; ++i) {
        theta += span;
        const double mid = theta - span / 2;
        target.quadraticCurveTo(x + std::cos(mid) * cr, y - std::sin(mid) * cyr, x + std::cos(theta) * radius,
                                y - std::sin(theta) * yRadius);
    }
    target.lineTo(x, y);
}

} // namespace mirvo
