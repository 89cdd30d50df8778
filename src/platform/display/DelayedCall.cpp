#include "platform/display/DelayedCall.h"

#include <algorithm>

namespace platform {

DelayedCall::DelayedCall(std::function<void()> call, double delay, const void* target)
    : m_call(std::move(call)), m_totalTime(std::max(delay, 0.0001)), m_target(target)
{
}

void DelayedCall::advanceTime(double time)
{
    if (isComplete())
        return;
    auto self = weak_from_this().lock();
    const double previous = m_currentTime;
    m_currentTime = std::min(m_totalTime, m_currentTime + time);
    if (previous < m_totalTime && m_currentTime >= m_totalTime) {
        if (m_repeatCount == 0 || m_repeatCount > 1) {
            if (m_repeatCount > 0)
                m_repeatCount--;
            m_currentTime = 0;
            auto call = m_call;
            if (call)
                call();
            const double rest = previous + time - m_totalTime;
            if (rest > 0)
                advanceTime(rest);
        } else {
            auto call = m_call;
            dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
            if (call)
                call();
        }
    }
}

} // namespace platform
