#pragma once

#include "platform/display/Tween.h"

#include <QPointF>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace mirvo {

// One coordinate of one cubic piece: a start, b/c controls, d end.
struct Segment {
    double a = 0, b = 0, c = 0, d = 0;
    double da = 0, ca = 0, ba = 0;
    Segment() = default;
    Segment(double a_, double b_, double c_, double d_) : a(a_), b(b_), c(c_), d(d_) { update(); }
    void update() { da = d - a; ca = c - a; ba = b - a; }
};

// One coordinate of one quadratic piece: a start, b control, c end.
struct QuadraticSegment {
    double a = 0, b = 0, c = 0;
};

// A curve through points: per coordinate either cubic segments or, in the
// quadratic form, four quadratic pieces per segment.
struct BezierCurve {
    bool quadratic = false;
    std::vector<Segment> x, y;
    std::vector<QuadraticSegment> qx, qy;
    int pieces() const { return int(quadratic ? qx.size() : x.size()); }
};

// A sample along a curve: position and the rotation of travel there.
struct BezierSample {
    double x = 0, y = 0, rotation = 0;
};

struct BezierOptionModel {
    platform::DisplayObjectPtr target;
    double timeRun = 0;
    std::function<void(const QVariantList&)> onUpdate;
    std::function<void(const QVariantList&)> onComplete;
    bool isRotate = true;
    double delay = 0;
    std::vector<QPointF> controlPoints;
    QVariantList onCompleteArgs;
    QVariantList onUpdateArgs;
};

// A smooth curve through a list of points, and a chain of tweens that moves
// (and turns) a display object along it.
class BezierUtils {
public:
    static platform::TweenPtr getTween(const platform::DisplayObjectPtr& target, const std::vector<QPointF>& controlPoints,
                                       double timeRun, std::function<void()> callBackOnUpdate,
                                       std::function<void()> callBackOnComplete, bool isRotate = true,
                                       double delay = 0);
    static platform::TweenPtr getTweenByOptions(const BezierOptionModel& options);
    static std::vector<BezierSample> getPointsCubicBezier(const std::vector<QPointF>& controlPoints,
                                                          bool isQuadratic = true);
    static double getRotation(double ax, double ay, double bx, double by);
    // Fewer than two points give an empty curve; a correlate list naming
    // only one of x and y correlates only that one.
    static BezierCurve bezierThrough(const std::vector<QPointF>& values, double curviness = 1, bool quadratic = false,
                                     bool basic = false, const QString& correlate = QStringLiteral("x,y,z"),
                                     std::optional<QPointF> prepend = std::nullopt);
    static std::vector<QuadraticSegment> cubicToQuadratic(double a, double b, double c, double d);
};

} // namespace mirvo
