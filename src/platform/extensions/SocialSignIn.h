#pragma once

#include "platform/runtime/Async.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// The device's Facebook sign-in. A desktop has none: it is not available
// and starts nothing, exactly as a device without the service. Outcomes
// reach the listeners on the event loop, never inside the call that
// started the sign-in; a listener registered again under the same owner
// replaces itself, so it hears each outcome once.
class FacebookSignIn {
public:
    enum class Outcome { Success, Cancel, Error };
    struct AccessToken {
        QString token;
        QString userId;
    };
    struct Profile {
        QString name;
    };
    using Listener = std::function<void(Outcome)>;

    virtual ~FacebookSignIn() = default;

    // The service in use (the platform's own unless a test installed one).
    static FacebookSignIn& service();
    // Installs a service for tests; null restores the platform's own.
    static void setService(std::shared_ptr<FacebookSignIn> service);

    virtual bool isAvailable() const { return false; }
    virtual void logInWithReadPermissions(const QStringList& permissions) { Q_UNUSED(permissions); }
    // After a success: the current token and profile, either may be absent.
    virtual std::optional<AccessToken> currentAccessToken() const { return std::nullopt; }
    virtual std::optional<Profile> currentProfile() const { return std::nullopt; }

    void listen(const void* owner, Listener listener) { m_listeners[owner] = std::move(listener); }
    void unlisten(const void* owner) { m_listeners.erase(owner); }
    bool isListening(const void* owner) const { return m_listeners.count(owner) > 0; }

protected:
    void postOutcome(Outcome outcome);

private:
    std::map<const void*, Listener> m_listeners;
    LifetimeGuard m_guard;
};

// The device's Google sign-in: set up with its options, then a sign-in with
// two outcomes, signed in (with the user's id token, possibly empty) and
// error. A desktop has none. Delivery as for FacebookSignIn.
class GoogleSignIn {
public:
    enum class Outcome { SignedIn, Error };
    struct Options {
        bool requestEmail = true;
        bool requestIdToken = true;
        bool requestServerAuthCode = true;
        QString serverClientId;
    };
    using Listener = std::function<void(Outcome, const QString& idToken)>;

    virtual ~GoogleSignIn() = default;

    static GoogleSignIn& service();
    static void setService(std::shared_ptr<GoogleSignIn> service);

    virtual bool isAvailable() const { return false; }
    virtual void setup(const Options& options) { Q_UNUSED(options); }
    virtual void signIn() {}

    void listen(const void* owner, Listener listener) { m_listeners[owner] = std::move(listener); }
    void unlisten(const void* owner) { m_listeners.erase(owner); }
    bool isListening(const void* owner) const { return m_listeners.count(owner) > 0; }

protected:
    void postOutcome(Outcome outcome, const QString& idToken);

private:
    std::map<const void*, Listener> m_listeners;
    LifetimeGuard m_guard;
};

} // namespace platform
