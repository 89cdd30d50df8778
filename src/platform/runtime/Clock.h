#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace platform {

using TimerId = std::uint64_t;

// The process's one clock. Every timer of the system (retries, reconnects,
// time-outs, the frame driver) is a timer of this clock, so tests can drive
// all of time from one place.
//
// Two drivers: the real one follows a monotonic wall clock through a QTimer;
// the virtual one moves only when advance() is called. Timers always fire on
// the calling thread, in due-time order (ties in the order they were set).
class Clock {
public:
    enum class Mode { Real, Virtual };

    static Clock& instance();

    // Switches the driver. Pending timers are kept; the time origin is reset
    // to 0 for a new virtual clock.
    void useVirtual();
    void useReal();
    Mode mode() const { return m_mode; }

    // Milliseconds since the clock started (monotonic).
    double now() const;

    TimerId setTimeout(double delayMs, std::function<void()> fn);
    TimerId setInterval(double intervalMs, std::function<void()> fn);
    // Cancelling an unknown or already fired id is harmless; 0 is never an id.
    void clear(TimerId id);
    bool isPending(TimerId id) const;
    std::size_t pendingCount() const { return m_timers.size(); }
    // Cancels every timer (tests reset the clock between cases).
    void clearAll();

    // Virtual driver: moves time forward by ms, firing each due timer at its
    // own due time. Timers set by a firing callback fire too when they fall
    // inside the window. No effect in real mode.
    void advance(double ms);
    // Fires due timers now (real mode: called by the driver's QTimer).
    void runDue();

private:
    Clock();
    ~Clock();
    struct Timer {
        TimerId id;
        double due;
        double interval; // < 0 for one-shot
        std::function<void()> fn;
    };
    using Key = std::pair<double, std::uint64_t>; // due, sequence
    TimerId add(double delay, double interval, std::function<void()> fn);
    void fireUntil(double limit);
    void rearmDriver();
    double realNow() const;

    Mode m_mode = Mode::Real;
    double m_virtualNow = 0;
    double m_realOrigin = 0;
    std::uint64_t m_seq = 0;
    TimerId m_nextId = 1;
    std::map<Key, Timer> m_timers;
    std::map<TimerId, Key> m_index;
    QTimer* m_driver = nullptr;
    bool m_firing = false;
};

// A timer that cancels itself when it goes out of scope, for owners that may
// be destroyed before their timer fires.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ~ScopedTimer() { cancel(); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

    void start(double delayMs, std::function<void()> fn);
    void startRepeating(double intervalMs, std::function<void()> fn);
    void cancel();
    bool isActive() const;

private:
    TimerId m_id = 0;
};

} // namespace platform
