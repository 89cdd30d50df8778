#pragma once

#include "platform/display/Animatable.h"

#include <functional>
#include <memory>

namespace platform {

// Calls a function after a delay on the tween clock, repeatCount times
// (0: forever) at that interval. It may be tied to a target so removing the
// target's tweens removes it too.
class DelayedCall : public Animatable, public std::enable_shared_from_this<DelayedCall> {
public:
    DelayedCall(std::function<void()> call, double delay, const void* target = nullptr);

    void advanceTime(double seconds) override;
    const void* targetKey() const override { return m_target; }
    bool isComplete() const { return m_repeatCount == 1 && m_currentTime >= m_totalTime; }
    double totalTime() const { return m_totalTime; }
    double currentTime() const { return m_currentTime; }
    int repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int n) { m_repeatCount = n; }

private:
    std::function<void()> m_call;
    double m_totalTime, m_currentTime = 0;
    int m_repeatCount = 1;
    const void* m_target;
};

using DelayedCallPtr = std::shared_ptr<DelayedCall>;

} // namespace platform
