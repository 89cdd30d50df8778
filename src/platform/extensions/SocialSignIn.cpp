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
} // namespace

FacebookSignIn& FacebookSignIn::service()
{
    static FacebookSignIn platformService; // a desktop: no Facebook sign-in
    return installed<FacebookSignIn>() ? *installed<FacebookSignIn>() : platformService;
}

void FacebookSignIn::setService(std::shared_ptr<FacebookSignIn> service) { installed<FacebookSignIn>() = std::move(service); }

void FacebookSignIn::postOutcome(Outcome outcome)
{
    platform::post(m_guard.wrap([this, outcome] {
        // Listeners as they stand at delivery; one may unlisten another.
        std::vector<const void*> owners;
        for (const auto& [owner, _] : m_listeners)
            owners.push_back(owner);
        for (const void* owner : owners) {
            auto it = m_listeners.find(owner);
            if (it == m_listeners.end())
                continue;
            Listener l = it->second;
            l(outcome);
        }
    }));
}

GoogleSignIn& GoogleSignIn::service()
{
    static GoogleSignIn platformService; // a desktop: no Google sign-in
    return installed<GoogleSignIn>() ? *installed<GoogleSignIn>() : platformService;
}

void GoogleSignIn::setService(std::shared_ptr<GoogleSignIn> service) { installed<GoogleSignIn>() = std::move(service); }

void GoogleSignIn::postOutcome(Outcome outcome, const QString& idToken)
{
    platform::post(m_guard.wrap([this, outcome, idToken] {
        std::vector<const void*> owners;
        for (const auto& [owner, _] : m_listeners)
            owners.push_back(owner);
        for (const void* owner : owners) {
            auto it = m_listeners.find(owner);
            if (it == m_listeners.end())
                continue;
            Listener l = it->second;
            l(outcome, idToken);
        }
    }));
}

} // namespace platform
