/*
 * Counts a label's number up or down with repeating tweens whose repeats call onStep, which moves
 * m_current by the fixed m_step and hands it to show. play stores that shared state first, then
 * builds either one tween ending in finish, or a chain of count, pulse and count with finish on
 * the last. finish puts the exact end value on the label and lets go of the label and the tween.
 */
#include "general/utils/TweenCoinUtils.h"

#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"
#include "general/utils/StringUtils.h"

#include <cmath>
#include <limits>

namespace mirvo {

namespace {
std::int32_t toStep(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // Clamping lets NaN through, and casting NaN to an integer is undefined, so it becomes 0
    // first.
    if (std::isnan(v))
        return 0;
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}
} // namespace

platform::TweenPtr TweenCoinUtils::play(const platform::TextFieldPtr& target, double startValue, double endValue,
                                        double time, bool isFormatCoin, bool isPlayHalf, const QString& delimiter)
{
    m_target = target;
    m_current = startValue;
    m_end = endValue;
    const int ticks = std::max(1, int(std::floor(time * 1000 / 50)));
    const double raw = (endValue - startValue) / ticks;
    // Rounding away from zero keeps a small difference moving: 0 to 7 in 20 ticks gives 0.35, so
    // the step is 1 and onStep holds the count at 7 from the seventh tick on.
    m_step = toStep(endValue >= startValue ? std::ceil(raw) : std::floor(raw));
    m_formatCoin = isFormatCoin;
    m_delimiter = delimiter;

    auto guarded = [this](void (TweenCoinUtils::*fn)()) { return m_guard.wrap([this, fn] { (this->*fn)(); }); };

    const int cycles = isPlayHalf ? std::max(1, ticks / 2) : ticks;
    tween = std::make_shared<platform::Tween>(target, 0.05);
    tween->setRepeatCount(cycles);
    tween->onRepeat = guarded(&TweenCoinUtils::onStep);
    if (!isPlayHalf) {
        tween->onComplete = guarded(&TweenCoinUtils::finish);
        return tween;
    }
    m_step = toStep(std::trunc(m_step / 2.0));
    auto pulse = std::make_shared<platform::Tween>(target, 0.3);
    pulse->scaleTo(1.5);
    pulse->setRepeatCount(2);
    pulse->setReverse(true);
    auto second = std::make_shared<platform::Tween>(target, 0.05);
    second->setRepeatCount(cycles);
    second->onRepeat = guarded(&TweenCoinUtils::onStep);
    second->onComplete = guarded(&TweenCoinUtils::finish);
    pulse->nextTween = second;
    tween->nextTween = pulse;
    return tween;
}

void TweenCoinUtils::onStep()
{
    if (m_target.expired()) {
        if (tween)
            platform::Juggler::main().remove(tween.get());
        return;
    }
    m_current += m_step;
    if (m_step > 0 && m_current > m_end)
        m_current = m_end;
    if (m_step <= 0 && m_current < m_end)
        m_current = m_end;
    show(m_current);
}

void TweenCoinUtils::show(double value)
{
    if (auto t = m_target.lock())
        t->setText(m_formatCoin ? StringUtils::formatCoin(value, m_delimiter) : platform::json::numberText(value));
    if (callbackOnUpdate)
        callbackOnUpdate();
}

void TweenCoinUtils::finish()
{
    // This runs before the last value is shown, so callbackOnUpdate still fires once after it
    // while the label lives.
    if (callbackOnComplete)
        callbackOnComplete();
    if (!m_target.expired()) {
        m_current = m_end;
        show(m_end);
        m_target.reset();
    }
    if (tween) {
        platform::Juggler::main().remove(tween.get());
        tween.reset();
    }
}

} // namespace mirvo
