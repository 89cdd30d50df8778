#include "general/utils/ActionTransitions.h"

#include <cmath>
#include <numbers>

namespace mirvo {

namespace {
constexpr double PI = std::numbers::pi;
}

double ActionTransitions::easeOutJump(double x) { return std::sin(x * PI / 2); }
double ActionTransitions::easeInSine(double x) { return 1 - std::cos(x * PI / 2); }
double ActionTransitions::easeOutSine(double x) { return std::sin(x * PI / 2); }
double ActionTransitions::easeInOutSine(double x) { return -(std::cos(PI * x) - 1) / 2; }
double ActionTransitions::easeInQuad(double x) { return x * x; }
double ActionTransitions::easeOutQuad(double x) { return 1 - (1 - x) * (1 - x); }
double ActionTransitions::easeInOutQuad(double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(2 - 2 * x, 2) / 2; }
double ActionTransitions::easeInCubic(double x) { return x * x * x; }
double ActionTransitions::easeOutCubic(double x) { return 1 - std::pow(1 - x, 3); }
double ActionTransitions::easeInOutCubic(double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2; }
double ActionTransitions::easeInExpo(double x) { return x == 0 ? 0 : std::pow(2.0, 10 * x - 10); }
double ActionTransitions::easeOutExpo(double x) { return x == 1 ? 1 : 1 - std::pow(2.0, -10 * x); }
double ActionTransitions::easeInOutExpo(double x)
{
    if (x == 0)
        return 0;
    if (x == 1)
        return 1;
    return x < 0.5 ? std::pow(2.0, 20 * x - 10) / 2 : (2 - std::pow(2.0, 10 - 20 * x)) / 2;
}

platform::TransitionFunc ActionTransitions::getTransition(const QString& name)
{
    static const std::pair<QString, double (*)(double)> own[] = {
        {EASE_OUT_JUMP, easeOutJump},     {EASE_IN_SINE, easeInSine},       {EASE_OUT_SINE, easeOutSine},
        {EASE_IN_OUT_SINE, easeInOutSine}, {EASE_IN_QUAD, easeInQuad},       {EASE_OUT_QUAD, easeOutQuad},
        {EASE_IN_OUT_QUAD, easeInOutQuad}, {EASE_IN_CUBIC, easeInCubic},     {EASE_OUT_CUBIC, easeOutCubic},
        {EASE_IN_OUT_CUBIC, easeInOutCubic}, {EASE_IN_EXPO, easeInExpo},     {EASE_OUT_EXPO, easeOutExpo},
        {EASE_IN_OUT_EXPO, easeInOutExpo},
    };
    for (const auto& [n, f] : own)
        if (n == name)
            return f;
    return platform::Transitions::getTransition(name);
}

} // namespace mirvo
