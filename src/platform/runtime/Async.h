#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// Runs `fn` on the event loop's next turn, after the current call has
// unwound: the one way to answer "later" (a caller never gets its answer
// inside the call that asked). Posted functions run in the order posted.
void post(std::function<void()> fn);

// Drops late callbacks. An owner keeps one guard; a callback wrapped by it
// does nothing once the guard is destroyed, or once the owner has moved on
// with nextStep() (a new download, a reset connection, a new tutorial), so
// an answer for an earlier step can never act on a later one.
class LifetimeGuard {
public:
    // What a wrapped callback checks: the guard lives and its step is the one
    // the ticket was taken in.
    class Ticket {
    public:
        Ticket() = default;
        // On the guard's thread (the one event loop): no reference count is
        // taken, so a check per message or per frame costs two loads.
        bool valid() const { return !m_state.expired() && *m_raw == m_step; }
        explicit operator bool() const { return valid(); }

    private:
        friend class LifetimeGuard;
        Ticket(const std::shared_ptr<std::uint64_t>& state, std::uint64_t step)
            : m_state(state), m_raw(state.get()), m_step(step)
        {
        }
        std::weak_ptr<std::uint64_t> m_state;
        const std::uint64_t* m_raw = nullptr;
        std::uint64_t m_step = 0;
    };

    LifetimeGuard() : m_state(std::make_shared<std::uint64_t>(0)) {}
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    Ticket ticket() const { return Ticket(m_state, *m_state); }

    // `fn` behind this guard's current step; the wrapper returns nothing.
    template <class F>
    auto wrap(F fn) const
    {
        return [ticket = ticket(), fn = std::move(fn)](auto&&... args) mutable {
            if (ticket.valid())
                fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Every callback wrapped so far is dropped; new wraps belong to the new step.
    void nextStep() { ++*m_state; }
    // Drops every callback for good, as destruction would (for owners that are
    // disposed before they are destroyed).
    void invalidate() { m_state = std::make_shared<std::uint64_t>(0); }

private:
    std::shared_ptr<std::uint64_t> m_state;
};

} // namespace platform
