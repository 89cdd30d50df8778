#pragma once

#include <QPointF>

#include <vector>

namespace mirvo {

// Angles, rotation about a pivot, distances and the point-in-polygon test.
class PointUtils {
public:
    // atan2(y2 - y1, x2 - x1) + pi/2: turns a picture drawn pointing up.
    static double angle(double x1, double y1, double x2, double y2);
    static QPointF rotateByAngle(double pX, double pY, double pivotX, double pivotY, double angle);
    static double distance(double x1, double y1, double x2, double y2);
    // Even-odd rule.
    static bool insidePolygon(const QPointF& point, const std::vector<QPointF>& polygon);
};

} // namespace mirvo
