/*
 * Keeps timers in a map ordered by due time and sequence number, with a second map from id to that
 * key for cancelling; both have to change together. In real mode, adding a timer arms a
 * single-shot QTimer for the earliest entry, whose timeout reaches runDue(), which fires what is
 * due and arms it again. In virtual mode advance() drives the same firing loop. ScopedTimer holds
 * one id of this clock and clears it on destruction.
 */
#include "platform/runtime/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
QElapsedTimer& monotonic()
{
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}
} // namespace

Clock& Clock::instance()
{
    static Clock* clock = new Clock; // never destroyed: timers may outlive statics
    return *clock;
}

Clock::Clock() { m_realOrigin = monotonic().nsecsElapsed() / 1e6; }
Clock::~Clock() = default;

double Clock::realNow() const { return monotonic().nsecsElapsed() / 1e6 - m_realOrigin; }

double Clock::now() const { return m_mode == Mode::Virtual ? m_virtualNow : realNow(); }

void Clock::useVirtual()
{
    m_mode = Mode::Virtual;
    m_virtualNow = 0;
    if (m_driver)
        m_driver->stop();
}

void Clock::useReal()
{
    m_mode = Mode::Real;
    m_realOrigin = monotonic().nsecsElapsed() / 1e6;
    rearmDriver();
}

TimerId Clock::add(double delay, double interval, std::function<void()> fn)
{
    if (!std::isfinite(delay) || delay < 0)
        delay = 0;
    const TimerId id = m_nextId++;
    const Key key{now() + delay, m_seq++};
    m_timers.emplace(key, Timer{id, key.first, interval, std::move(fn)});
    m_index.emplace(id, key);
    rearmDriver();
    return id;
}

TimerId Clock::setTimeout(double delayMs, std::function<void()> fn) { return add(delayMs, -1, std::move(fn)); }

TimerId Clock::setInterval(double intervalMs, std::function<void()> fn)
{
    // A zero interval would fire forever inside one advance(); one
    // millisecond is the finest step the runtime offers.
    const double step = std::max(1.0, std::isfinite(intervalMs) ? intervalMs : 1.0);
    return add(step, step, std::move(fn));
}

void Clock::clear(TimerId id)
{
    // The driver is not re-armed here: it may wake with nothing due, and runDue() then sets it for
    // the next timer.
    auto it = m_index.find(id);
    if (it == m_index.end())
        return;
    m_timers.erase(it->second);
    m_index.erase(it);
}

bool Clock::isPending(TimerId id) const { return m_index.count(id) != 0; }

void Clock::clearAll()
{
    m_timers.clear();
    m_index.clear();
}

void Clock::fireUntil(double limit)
{
    while (!m_timers.empty()) {
        auto first = m_timers.begin();
        if (first->first.first > limit)
            break;
        // Moved out and erased before the call, because the callback may itself add or cancel
        // timers.
        Timer t = std::move(first->second);
        m_timers.erase(first);
        m_index.erase(t.id);
        if (m_mode == Mode::Virtual)
            m_virtualNow = std::max(m_virtualNow, t.due);
        if (t.interval >= 0) {
            // Re-arm before running so the callback can cancel its own timer.
            const Key key{t.due + t.interval, m_seq++};
            // The next due time builds on the old one, not on now(), so lateness does not add up:
            // due 10, interval 10 and limit 35 fire at 10, 20 and 30 and leave 40 pending. fn is
            // copied, so cancelling the new entry does not destroy the function being run.
            m_timers.emplace(key, Timer{t.id, key.first, t.interval, t.fn});
            m_index.emplace(t.id, key);
        }
        if (t.fn)
            t.fn();
    }
}

void Clock::advance(double ms)
{
    // Written as a negation so that NaN is refused too.
    if (m_mode != Mode::Virtual || !(ms >= 0))
        return;
    const double target = m_virtualNow + ms;
    fireUntil(target);
    m_virtualNow = target;
}

void Clock::runDue()
{
    // Stops re-entry from a callback; the same flag keeps add() from re-arming the driver until
    // the pass ends.
    if (m_firing)
        return;
    m_firing = true;
    fireUntil(now());
    m_firing = false;
    rearmDriver();
}

void Clock::rearmDriver()
{
    if (m_mode != Mode::Real || m_firing)
        return;
    if (!QCoreApplication::instance())
        return;
    if (!m_driver) {
        m_driver = new QTimer;
        m_driver->setSingleShot(true);
        m_driver->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_driver, &QTimer::timeout, [this] { runDue(); });
    }
    if (m_timers.empty()) {
        m_driver->stop();
        return;
    }
    const double wait = std::max(0.0, m_timers.begin()->first.first - now());
    // Rounded up, as QTimer takes whole milliseconds and cutting 2.4 to 2 would wake it before the
    // timer is due.
    m_driver->start(static_cast<int>(std::ceil(wait)));
}

void ScopedTimer::start(double delayMs, std::function<void()> fn)
{
    cancel();
    m_id = Clock::instance().setTimeout(delayMs, [this, fn = std::move(fn)] {
        // Cleared before the call so that fn can start() this timer again and keep the new id.
        m_id = 0;
        fn();
    });
}

void ScopedTimer::startRepeating(double intervalMs, std::function<void()> fn)
{
    cancel();
    m_id = Clock::instance().setInterval(intervalMs, std::move(fn));
}

void ScopedTimer::cancel()
{
    if (m_id)
        Clock::instance().clear(m_id);
    m_id = 0;
}

bool ScopedTimer::isActive() const { return m_id && Clock::instance().isPending(m_id); }

} // namespace platform
