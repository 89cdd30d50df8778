#include "general/utils/BezierUtils.h"

#include <cmath>
#include <numbers>

namespace mirvo {

namespace {

// The distance lists are kept between calls and emptied at the start of
// each, so a curve allocates none of them anew.
std::vector<double>& r1() { static std::vector<double> v; return v; }
std::vector<double>& r2() { static std::vector<double> v; return v; }
std::vector<double>& r3() { static std::vector<double> v; return v; }

double coord(const QPointF& p, int axis) { return axis == 0 ? p.x() : p.y(); }

std::vector<Segment> parseAnchors(const std::vector<QPointF>& values, int axis, bool correlate)
{
    std::vector<Segment> a;
    const int l = int(values.size()) - 2;
    if (l < 0) {
        a.emplace_back(coord(values[0], axis), 0, 0, coord(values[0], axis));
        return a;
    }
    if (correlate) {
        if (int(r1().size()) < l) r1().resize(l, 0);
        if (int(r2().size()) < l) r2().resize(l, 0);
    }
    int i = 0;
    for (; i < l; ++i) {
        const double p1 = coord(values[i], axis), p2 = coord(values[i + 1], axis), p3 = coord(values[i + 2], axis);
        a.emplace_back(p1, 0, 0, p2);
        if (correlate) {
            r1()[i] += (p2 - p1) * (p2 - p1);
            r2()[i] += (p3 - p2) * (p3 - p2);
        }
    }
    a.emplace_back(coord(values[i], axis), 0, 0, coord(values[i + 1], axis));
    return a;
}

// Sets the control values of the segments (and, in the quadratic form,
// gives the four pieces of each).
std::vector<QuadraticSegment> calculateControlPoints(std::vector<Segment>& a, double curviness, bool quad, bool basic,
                                                     bool correlate)
{
    std::vector<QuadraticSegment> q;
    const int l = int(a.size()) - 1;
    double cp1 = a[0].a;
    auto addQuad = [&](const Segment& s) {
        for (const auto& piece : BezierUtils::cubicToQuadratic(s.a, s.b, s.c, s.d))
            q.push_back(piece);
    };
    for (int i = 0; i < l; ++i) {
        Segment& seg = a[i];
        const double p1 = seg.a, p2 = seg.d, p3 = a[i + 1].d;
        double m1, m2, mm;
        if (correlate) {
            const double rr1 = r1()[i], rr2 = r2()[i];
            double q3 = basic ? 0.5 : r3()[i];
            if (!basic && (q3 == 0 || std::isnan(q3)))
                q3 = 0.5;
            const double tl = (rr2 + rr1) * curviness * 0.25 / q3;
            m1 = p2 - (p2 - p1) * (basic ? curviness * 0.5 : (rr1 != 0 ? tl / rr1 : 0));
            m2 = p2 + (p3 - p2) * (basic ? curviness * 0.5 : (rr2 != 0 ? tl / rr2 : 0));
            double part = (m2 - m1) * ((rr1 * 3 / (rr1 + rr2)) + 0.5) / 4;
            if (std::isnan(part))
                part = 0;
            mm = p2 - (m1 + part);
        } else {
            m1 = p2 - (p2 - p1) * curviness * 0.5;
            m2 = p2 + (p3 - p2) * curviness * 0.5;
            mm = p2 - (m1 + m2) / 2;
        }
        m1 += mm;
        m2 += mm;
        seg.c = m1;
        if (i != 0)
            seg.b = cp1;
        else
            seg.b = cp1 = seg.a + (seg.c - seg.a) * 0.6;
        seg.da = p2 - p1;
        seg.ca = seg.c - p1;
        seg.ba = cp1 - p1;
        if (quad)
            addQuad(seg);
        cp1 = m2;
    }
    Segment& last = a[l];
    last.b = cp1;
    last.c = cp1 + (last.d - cp1) * 0.4;
    last.update();
    if (quad)
        addQuad(last);
    return q;
}

} // namespace

std::vector<QuadraticSegment> BezierUtils::cubicToQuadratic(double a, double b, double c, double d)
{
    const double m1 = (a + b) / 2, m2 = (b + c) / 2, m3 = (c + d) / 2;
    const double u = (m1 + m2) / 2, w = (m2 + m3) / 2, e = (w - u) / 8;
    QuadraticSegment q1, q2, q3, q4;
    q1.a = a;
    q1.b = m1 + (a - m1) / 4;
    q2.b = u + e;
    q1.c = q2.a = (q1.b + q2.b) / 2;
    q2.c = q3.a = (u + w) / 2;
    q3.b = w - e;
    q4.b = m3 + (d - m3) / 4;
    q3.c = q4.a = (q3.b + q4.b) / 2;
    q4.c = d;
    return {q1, q2, q3, q4};
}

BezierCurve BezierUtils::bezierThrough(const std::vector<QPointF>& input, double curviness, bool quadratic, bool basic,
                                       const QString& correlate, std::optional<QPointF> prepend)
{
    BezierCurve curve;
    curve.quadratic = quadratic;
    if (input.size() < 2)
        return curve;
    std::vector<QPointF> values = input;
    const QPointF first = prepend.value_or(values.front());
    const QPointF last = values.back();
    const bool closed = std::abs(first.x() - last.x()) <= 0.05 && std::abs(first.y() - last.y()) <= 0.05;
    if (closed) {
        if (prepend)
            values.insert(values.begin(), *prepend);
        values.push_back(values[1]);
        prepend = values[values.size() - 3];
    }
    if (prepend)
        values.insert(values.begin(), *prepend);
    r1().clear();
    r2().clear();
    r3().clear();
    const QStringList cor = correlate.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool corr[2] = {cor.contains(QStringLiteral("x")), cor.contains(QStringLiteral("y"))};
    std::vector<Segment> seg[2] = {parseAnchors(values, 0, corr[0]), parseAnchors(values, 1, corr[1])};
    for (double& v : r1()) v = std::sqrt(v);
    for (double& v : r2()) v = std::sqrt(v);
    if (!basic) {
        r3().assign(r1().size(), 0);
        for (int axis = 0; axis < 2; ++axis) {
            if (!corr[axis])
                continue;
            const auto& a = seg[axis];
            for (std::size_t j = 0; j + 1 < a.size() && j < r1().size(); ++j) {
                double r = a[j + 1].da / r2()[j] + a[j].da / r1()[j];
                if (std::isnan(r))
                    r = 0;
                r3()[j] += r * r;
            }
        }
        for (double& v : r3()) v = std::sqrt(v);
    }
    std::vector<QuadraticSegment> q[2];
    for (int axis = 0; axis < 2; ++axis)
        q[axis] = calculateControlPoints(seg[axis], curviness, quadratic, basic, corr[axis]);
    if (closed) {
        for (int axis = 0; axis < 2; ++axis) {
            if (quadratic) {
                auto& v = q[axis];
                if (v.size() >= 8) {
                    v.erase(v.begin(), v.begin() + 4);
                    v.erase(v.end() - 4, v.end());
                }
            } else {
                auto& v = seg[axis];
                if (v.size() >= 2) {
                    v.erase(v.begin());
                    v.pop_back();
                }
            }
        }
    }
    curve.x = seg[0];
    curve.y = seg[1];
    curve.qx = q[0];
    curve.qy = q[1];
    return curve;
}

double BezierUtils::getRotation(double ax, double ay, double bx, double by)
{
    return std::atan2(by - ay, bx - ax) + std::numbers::pi / 2;
}

std::vector<BezierSample> BezierUtils::getPointsCubicBezier(const std::vector<QPointF>& controlPoints, bool isQuadratic)
{
    const BezierCurve curve = bezierThrough(controlPoints, 1, isQuadratic);
    std::vector<BezierSample> out;
    const int n = curve.pieces();
    if (n == 0)
        return out;
    auto start = [&](int i) { return isQuadratic ? QPointF(curve.qx[i].a, curve.qy[i].a) : QPointF(curve.x[i].a, curve.y[i].a); };
    auto ctrl = [&](int i) { return isQuadratic ? QPointF(curve.qx[i].b, curve.qy[i].b) : QPointF(curve.x[i].b, curve.y[i].b); };
    auto endC = [&](int i) { return isQuadratic ? QPointF(curve.qx[i].c, curve.qy[i].c) : QPointF(curve.x[i].c, curve.y[i].c); };
    auto sample = [](QPointF p, QPointF from) {
        return BezierSample{p.x(), p.y(), getRotation(from.x(), from.y(), p.x(), p.y())};
    };
    const QPointF s0 = start(0), c0 = ctrl(0);
    const double rot0 = getRotation(s0.x(), s0.y(), c0.x(), c0.y());
    out.push_back({s0.x(), s0.y(), rot0});
    out.push_back({c0.x(), c0.y(), rot0});
    for (int i = 1; i < n; ++i)
        out.push_back(sample(ctrl(i), ctrl(i - 1)));
    out.push_back(sample(endC(n - 1), ctrl(n - 1)));
    return out;
}

platform::TweenPtr BezierUtils::getTween(const platform::DisplayObjectPtr& target,
                                         const std::vector<QPointF>& controlPoints, double timeRun,
                                         std::function<void()> callBackOnUpdate,
                                         std::function<void()> callBackOnComplete, bool isRotate, double delay)
{
    const auto samples = getPointsCubicBezier(controlPoints);
    if (!target || samples.size() < 2)
        return nullptr;
    const double step = timeRun / double(samples.size() - 1);
    target->setPosition(samples[0].x, samples[0].y);
    platform::TweenPtr first, previous;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        auto t = std::make_shared<platform::Tween>(target, step);
        t->moveTo(samples[i].x, samples[i].y);
        if (isRotate)
            t->rotateTo(samples[i].rotation);
        t->onUpdate = callBackOnUpdate;
        if (i + 1 == samples.size())
            t->onComplete = callBackOnComplete;
        if (!first) {
            first = t;
            t->setDelay(delay);
        } else {
            previous->nextTween = t;
        }
        previous = t;
    }
    return first;
}

platform::TweenPtr BezierUtils::getTweenByOptions(const BezierOptionModel& o)
{
    std::function<void()> update, complete;
    if (o.onUpdate)
        update = [f = o.onUpdate, args = o.onUpdateArgs] { f(args); };
    if (o.onComplete)
        complete = [f = o.onComplete, args = o.onCompleteArgs] { f(args); };
    return getTween(o.target, o.controlPoints, o.timeRun, update, complete, o.isRotate, o.delay);
}

} // namespace mirvo
