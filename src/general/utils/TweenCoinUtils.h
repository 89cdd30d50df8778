#pragma once

#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"

#include <cstdint>
#include <functional>

namespace mirvo {

// Makes a number label count from one value to another in 50 ms ticks,
// optionally with a pulse half way. One instance per label, reused for every
// count. The label is held weakly: a label that goes away ends the count.
class TweenCoinUtils {
public:
    // Builds the count and returns its first tween, not started. A run time
    // under one tick counts in a single tick; a step beyond 32 bits is held
    // at the 32-bit limit.
    platform::TweenPtr play(const platform::TextFieldPtr& target, double startValue, double endValue, double time = 1,
                            bool isFormatCoin = true, bool isPlayHalf = false,
                            const QString& delimiter = QStringLiteral(","));

    platform::TweenPtr tween;
    std::function<void()> callbackOnComplete;
    std::function<void()> callbackOnUpdate;

    std::int32_t step() const { return m_step; }
    double currentValue() const { return m_current; }

private:
    void onStep();
    void finish();
    void show(double value);

    std::weak_ptr<platform::TextField> m_target;
    std::int32_t m_step = 0;
    double m_current = 0, m_end = 0;
    QString m_delimiter = QStringLiteral(",");
    bool m_formatCoin = true;
    // The tweens call back only while this counter lives.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
