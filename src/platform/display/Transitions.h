#pragma once

#include <QString>

#include <functional>

namespace platform {

using TransitionFunc = std::function<double(double)>;

// The registry of named easing functions: progress 0..1 in, eased value out.
// Built in: linear, easeIn, easeOut, easeInOut, easeOutIn and the Back,
// Elastic and Bounce families (easeInBack, easeOutBack, easeInOutBack,
// easeOutInBack, ...).
class Transitions {
public:
    static inline const QString LINEAR = QStringLiteral("linear");
    static inline const QString EASE_IN = QStringLiteral("easeIn");
    static inline const QString EASE_OUT = QStringLiteral("easeOut");
    static inline const QString EASE_IN_OUT = QStringLiteral("easeInOut");
    static inline const QString EASE_OUT_IN = QStringLiteral("easeOutIn");
    static inline const QString EASE_IN_BACK = QStringLiteral("easeInBack");
    static inline const QString EASE_OUT_BACK = QStringLiteral("easeOutBack");
    static inline const QString EASE_IN_OUT_BACK = QStringLiteral("easeInOutBack");
    static inline const QString EASE_OUT_IN_BACK = QStringLiteral("easeOutInBack");
    static inline const QString EASE_IN_ELASTIC = QStringLiteral("easeInElastic");
    static inline const QString EASE_OUT_ELASTIC = QStringLiteral("easeOutElastic");
    static inline const QString EASE_IN_OUT_ELASTIC = QStringLiteral("easeInOutElastic");
    static inline const QString EASE_OUT_IN_ELASTIC = QStringLiteral("easeOutInElastic");
    static inline const QString EASE_IN_BOUNCE = QStringLiteral("easeInBounce");
    static inline const QString EASE_OUT_BOUNCE = QStringLiteral("easeOutBounce");
    static inline const QString EASE_IN_OUT_BOUNCE = QStringLiteral("easeInOutBounce");
    static inline const QString EASE_OUT_IN_BOUNCE = QStringLiteral("easeOutInBounce");

    // An empty function for an unknown name.
    static TransitionFunc getTransition(const QString& name);
    static void registerTransition(const QString& name, TransitionFunc func);
};

} // namespace platform
