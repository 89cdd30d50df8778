#include "platform/display/Tween.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace platform {

Tween::Tween(DisplayObjectPtr target, double time, const QString& transition)
{
    reset(std::move(target), time, transition);
}

Tween::Tween(DisplayObjectPtr target, double time, TransitionFunc transition)
{
    init(std::move(target), time);
    setTransitionFunc(std::move(transition));
}

void Tween::init(DisplayObjectPtr target, double time)
{
    m_hasTarget = target != nullptr;
    m_key = target.get();
    m_target = target;
    m_props.clear();
    m_totalTime = std::max(0.0001, time);
    m_currentTime = 0;
    m_progress = 0;
    m_delay = 0;
    m_repeatDelay = 0;
    m_repeatCount = 1;
    m_currentCycle = -1;
    m_reverse = false;
    m_roundToInt = false;
    onStart = onUpdate = onRepeat = onComplete = nullptr;
    nextTween.reset();
}

Tween& Tween::reset(DisplayObjectPtr target, double time, const QString& transition)
{
    init(std::move(target), time);
    setTransition(transition);
    return *this;
}

void Tween::setTransition(const QString& name)
{
    TransitionFunc f = Transitions::getTransition(name);
    if (!f) {
        qWarning() << "Tween: unknown transition" << name << "- using linear";
        f = Transitions::getTransition(Transitions::LINEAR);
    }
    m_transitionName = name;
    m_transitionFunc = std::move(f);
}

void Tween::setTransitionFunc(TransitionFunc func)
{
    m_transitionName = QStringLiteral("custom");
    m_transitionFunc = func ? std::move(func) : Transitions::getTransition(Transitions::LINEAR);
}

void Tween::setDelay(double seconds)
{
    m_currentTime = m_currentTime + m_delay - seconds;
    m_delay = seconds;
}

Tween& Tween::animate(const QString& property, double endValue)
{
    for (Prop& p : m_props)
        if (p.name == property) {
            p.end = endValue;
            return *this;
        }
    std::weak_ptr<DisplayObject> weak = m_target;
    Prop p;
    p.name = property;
    p.end = endValue;
    p.get = [weak, property] {
        double v = 0;
        if (auto t = weak.lock())
            t->getProperty(property, v);
        return v;
    };
    p.set = [weak, property](double v) {
        if (auto t = weak.lock())
            t->setProperty(property, v);
    };
    m_props.push_back(std::move(p));
    return *this;
}

Tween& Tween::animateCustom(const QString& property, std::function<double()> getter,
                            std::function<void(double)> setter, double endValue)
{
    for (Prop& p : m_props)
        if (p.name == property) {
            p.end = endValue;
            p.get = std::move(getter);
            p.set = std::move(setter);
            return *this;
        }
    m_props.push_back({property, 0, endValue, std::move(getter), std::move(setter)});
    return *this;
}

double Tween::getEndValue(const QString& property) const
{
    for (const Prop& p : m_props)
        if (p.name == property)
            return p.end;
    return std::numeric_limits<double>::quiet_NaN();
}

bool Tween::animatesProperty(const QString& property) const
{
    for (const Prop& p : m_props)
        if (p.name == property)
            return true;
    return false;
}

void Tween::requestRemoval() { dispatchEventWith(Event::REMOVE_FROM_JUGGLER); }

void Tween::advanceTime(double time)
{
    if (time == 0 || (m_repeatCount == 1 && m_currentTime == m_totalTime))
        return;
    DisplayObjectPtr target = m_target.lock();
    if (m_hasTarget && !target) {
        requestRemoval();
        return;
    }
    // Keep ourselves alive: callbacks may drop the last outside reference.
    auto self = weak_from_this().lock();

    const double previousTime = m_currentTime;
    const double restTime = m_totalTime - m_currentTime;
    const double carryOverTime = time > restTime ? time - restTime : 0.0;
    m_currentTime += time;

    if (m_currentTime <= 0)
        return; // still in the delay
    if (m_currentTime > m_totalTime)
        m_currentTime = m_totalTime;

    if (m_currentCycle < 0 && previousTime <= 0 && m_currentTime > 0) {
        m_currentCycle++;
        for (Prop& p : m_props)
            p.start = p.get ? p.get() : 0;
        if (onStart)
            onStart();
    }

    const double ratio = m_currentTime / m_totalTime;
    const bool reversed = m_reverse && (m_currentCycle % 2 == 1);
    m_progress = reversed ? m_transitionFunc(1.0 - ratio) : m_transitionFunc(ratio);
    for (Prop& p : m_props) {
        double v = p.start + m_progress * (p.end - p.start);
        if (m_roundToInt)
            v = std::round(v);
        if (p.set)
            p.set(v);
    }
    if (onUpdate)
        onUpdate();

    if (previousTime < m_totalTime && m_currentTime >= m_totalTime) {
        if (m_repeatCount == 0 || m_repeatCount > 1) {
            m_currentTime = -m_repeatDelay;
            m_currentCycle++;
            if (m_repeatCount > 1)
                m_repeatCount--;
            if (onRepeat)
                onRepeat();
        } else {
            // Taken before the callback, which may reset the tween for reuse.
            auto complete = onComplete;
            requestRemoval();
            if (complete)
                complete();
            return; // finished (the callback may already have reset us for reuse)
        }
    }
    if (carryOverTime > 0 && !(m_repeatCount == 1 && m_currentTime == m_totalTime))
        advanceTime(carryOverTime);
}

} // namespace platform
