#pragma once

#include "platform/display/Transitions.h"

namespace mirvo {

// Named easing functions for ActionEnterFrame: thirteen computed here, the
// rest are the display framework's own.
class ActionTransitions {
public:
    static inline const QString EASE_OUT_JUMP = QStringLiteral("easeOutJump");
    static inline const QString EASE_IN_SINE = QStringLiteral("easeInSine");
    static inline const QString EASE_OUT_SINE = QStringLiteral("easeOutSine");
    static inline const QString EASE_IN_OUT_SINE = QStringLiteral("easeInOutSine");
    static inline const QString EASE_IN_QUAD = QStringLiteral("easeInQuad");
    static inline const QString EASE_OUT_QUAD = QStringLiteral("easeOutQuad");
    static inline const QString EASE_IN_OUT_QUAD = QStringLiteral("easeInOutQuad");
    static inline const QString EASE_IN_CUBIC = QStringLiteral("easeInCubic");
    static inline const QString EASE_OUT_CUBIC = QStringLiteral("easeOutCubic");
    static inline const QString EASE_IN_OUT_CUBIC = QStringLiteral("easeInOutCubic");
    static inline const QString EASE_IN_EXPO = QStringLiteral("easeInExpo");
    static inline const QString EASE_OUT_EXPO = QStringLiteral("easeOutExpo");
    static inline const QString EASE_IN_OUT_EXPO = QStringLiteral("easeInOutExpo");
    static inline const QString LINEAR = platform::Transitions::LINEAR;
    static inline const QString EASE_IN = platform::Transitions::EASE_IN;
    static inline const QString EASE_OUT = platform::Transitions::EASE_OUT;
    static inline const QString EASE_IN_OUT = platform::Transitions::EASE_IN_OUT;
    static inline const QString EASE_OUT_IN = platform::Transitions::EASE_OUT_IN;
    static inline const QString EASE_IN_BACK = platform::Transitions::EASE_IN_BACK;
    static inline const QString EASE_OUT_BACK = platform::Transitions::EASE_OUT_BACK;
    static inline const QString EASE_IN_OUT_BACK = platform::Transitions::EASE_IN_OUT_BACK;
    static inline const QString EASE_OUT_IN_BACK = platform::Transitions::EASE_OUT_IN_BACK;
    static inline const QString EASE_IN_ELASTIC = platform::Transitions::EASE_IN_ELASTIC;
    static inline const QString EASE_OUT_ELASTIC = platform::Transitions::EASE_OUT_ELASTIC;
    static inline const QString EASE_IN_OUT_ELASTIC = platform::Transitions::EASE_IN_OUT_ELASTIC;
    static inline const QString EASE_OUT_IN_ELASTIC = platform::Transitions::EASE_OUT_IN_ELASTIC;
    static inline const QString EASE_IN_BOUNCE = platform::Transitions::EASE_IN_BOUNCE;
    static inline const QString EASE_OUT_BOUNCE = platform::Transitions::EASE_OUT_BOUNCE;
    static inline const QString EASE_IN_OUT_BOUNCE = platform::Transitions::EASE_IN_OUT_BOUNCE;
    static inline const QString EASE_OUT_IN_BOUNCE = platform::Transitions::EASE_OUT_IN_BOUNCE;

    // One of the thirteen, else the framework's registry (empty when unknown).
    static platform::TransitionFunc getTransition(const QString& name);

    static double easeOutJump(double x);
    static double easeInSine(double x);
    static double easeOutSine(double x);
    static double easeInOutSine(double x);
    static double easeInQuad(double x);
    static double easeOutQuad(double x);
    static double easeInOutQuad(double x);
    static double easeInCubic(double x);
    static double easeOutCubic(double x);
    static double easeInOutCubic(double x);
    static double easeInExpo(double x);
    static double easeOutExpo(double x);
    static double easeInOutExpo(double x);
};

} // namespace mirvo
