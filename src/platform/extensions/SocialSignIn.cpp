/*
 * Keeps one replaceable service for each sign-in kind and falls back to a plain base object when
 * none is installed. Outcomes are queued on the event loop and then handed to the listeners
 * registered at that moment.
 */
#include "platform/extensions/SocialSignIn.h"

#include <vector>

namespace platform {

namespace {
template <class T>
std::shared_ptr<T>& installed()
{
    static std::shared_ptr<T> s;
    return s;
}

// Calls the listeners as they stand at delivery: one may unlisten another.
template <class Listeners, class... Args>
void deliver(const Listeners& listeners, const Args&... args)
{
    // The owners are copied first because a listener may erase map entries, which could invalidate
    // a live iterator. A listener added during delivery waits for the next outcome.
    std::vector<const void*> owners;
    for (const auto& [owner, _] : listeners)
        owners.push_back(owner);
    for (const void* owner : owners) {
        auto it = listeners.find(owner);
        if (it == listeners.end())
            continue;
        // The copy keeps the function alive while it runs, even if it unlistens itself.
        auto l = it->second;
        l(args...);
    }
}
} // namespace

FacebookSignIn& FacebookSignIn::service()
{
    static FacebookSignIn platformService; // a desktop: no Facebook sign-in
    return installed<FacebookSignIn>() ? *installed<FacebookSignIn>() : platformService;
}

void FacebookSignIn::setService(std::shared_ptr<FacebookSignIn> service) { installed<FacebookSignIn>() = std::move(service); }

void FacebookSignIn::postOutcome(Outcome outcome)
{
    // The guard is a member, so destroying the service drops the queued call before it can use
    // `this`.
    platform::post(m_guard.wrap([this, outcome] { deliver(m_listeners, outcome); }));
}

GoogleSignIn& GoogleSignIn::service()
{
    static GoogleSignIn platformService; // a desktop: no Google sign-in
    return installed<GoogleSignIn>() ? *installed<GoogleSignIn>() : platformService;
}

void GoogleSignIn::setService(std::shared_ptr<GoogleSignIn> service) { installed<GoogleSignIn>() = std::move(service); }

void GoogleSignIn::postOutcome(Outcome outcome, const QString& idToken)
{
    platform::post(m_guard.wrap([this, outcome, idToken] { deliver(m_listeners, outcome, idToken); }));
}

} // namespace platform
