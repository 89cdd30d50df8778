/*
 * Holds the easing curves and the table that finds them by name. The In and Out forms are written
 * as plain functions, and combine joins two of them into the InOut and OutIn forms. The table is
 * filled on first use, and registerTransition then changes that same table.
 */
#include "platform/display/Transitions.h"

#include <QHash>

#include <cmath>
#include <numbers>

namespace platform {

namespace {

double easeIn(double r) { return r * r * r; }
double easeOut(double r) { const double i = r - 1; return i * i * i + 1; }
// Dips below 0 before rising: at 0.5 it gives about -0.088. easeOutBack mirrors this and
// overshoots to about 1.088, so callers must accept values outside 0..1.
double easeInBack(double r) { const double s = 1.70158; return r * r * ((s + 1) * r - s); }
double easeOutBack(double r) { const double s = 1.70158, i = r - 1; return i * i * ((s + 1) * i + s) + 1; }
double easeInElastic(double r)
{
    // The ends are returned exactly, since the formula alone would give about -0.0005 at 0 and
    // leave a tween slightly off its start value. In easeOutElastic the same small error would
    // fall at 1.
    if (r == 0 || r == 1) return r;
    const double p = 0.3, s = p / 4, i = r - 1;
    return -std::pow(2.0, 10 * i) * std::sin((i - s) * 2 * std::numbers::pi / p);
}
double easeOutElastic(double r)
{
    if (r == 0 || r == 1) return r;
    const double p = 0.3, s = p / 4;
    return std::pow(2.0, -10 * r) * std::sin((r - s) * 2 * std::numbers::pi / p) + 1;
}
double easeOutBounce(double r)
{
    // Four parabolas of equal steepness, each shifted to its own low point and raised so that
    // neighbours meet at 1. At 0.5 the second applies: r becomes about -0.045 and the result is
    // 0.765625.
    const double s = 7.5625, p = 2.75;
    if (r < 1 / p) return s * r * r;
    if (r < 2 / p) { r -= 1.5 / p; return s * r * r + 0.75; }
    if (r < 2.5 / p) { r -= 2.25 / p; return s * r * r + 0.9375; }
    r -= 2.625 / p;
    return s * r * r + 0.984375;
}
// The Out curve turned around in both time and value, so the small bounces come first.
double easeInBounce(double r) { return 1 - easeOutBounce(1 - r); }

// First half eases with `a`, second half with `b`.
TransitionFunc combine(double (*a)(double), double (*b)(double))
{
    // Each half stretches its part of r to 0..1 and squeezes the result into half the range. With
    // easeIn then easeOut, 0.25 gives 0.5 * 0.125 = 0.0625 and 0.75 gives 0.5 * 0.875 + 0.5 =
    // 0.9375.
    return [a, b](double r) { return r < 0.5 ? 0.5 * a(r * 2) : 0.5 * b(r * 2 - 1) + 0.5; };
}

QHash<QString, TransitionFunc>& registry()
{
    static QHash<QString, TransitionFunc> map = [] {
        QHash<QString, TransitionFunc> m;
        m.insert(Transitions::LINEAR, [](double r) { return r; });
        m.insert(Transitions::EASE_IN, easeIn);
        m.insert(Transitions::EASE_OUT, easeOut);
        m.insert(Transitions::EASE_IN_OUT, combine(easeIn, easeOut));
        m.insert(Transitions::EASE_OUT_IN, combine(easeOut, easeIn));
        m.insert(Transitions::EASE_IN_BACK, easeInBack);
        m.insert(Transitions::EASE_OUT_BACK, easeOutBack);
        m.insert(Transitions::EASE_IN_OUT_BACK, combine(easeInBack, easeOutBack));
        m.insert(Transitions::EASE_OUT_IN_BACK, combine(easeOutBack, easeInBack));
        m.insert(Transitions::EASE_IN_ELASTIC, easeInElastic);
        m.insert(Transitions::EASE_OUT_ELASTIC, easeOutElastic);
        m.insert(Transitions::EASE_IN_OUT_ELASTIC, combine(easeInElastic, easeOutElastic));
        m.insert(Transitions::EASE_OUT_IN_ELASTIC, combine(easeOutElastic, easeInElastic));
        m.insert(Transitions::EASE_IN_BOUNCE, easeInBounce);
        m.insert(Transitions::EASE_OUT_BOUNCE, easeOutBounce);
        m.insert(Transitions::EASE_IN_OUT_BOUNCE, combine(easeInBounce, easeOutBounce));
        m.insert(Transitions::EASE_OUT_IN_BOUNCE, combine(easeOutBounce, easeInBounce));
        return m;
    }();
    return map;
}

} // namespace

// Returns a copy, so whoever already holds a function keeps it when the name is later registered
// anew or removed.
TransitionFunc Transitions::getTransition(const QString& name) { return registry().value(name); }

void Transitions::registerTransition(const QString& name, TransitionFunc func)
{
    // An existing name is replaced, built-in ones included; an empty function removes the name.
    if (func)
        registry().insert(name, std::move(func));
    else
        registry().remove(name);
}

} // namespace platform
