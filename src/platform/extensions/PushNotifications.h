#pragma once

#include "platform/runtime/Async.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

// The push-notification extension. A desktop host has no push service:
// unsupported, every operation does nothing. Tests install a scripted one.
class PushNotifications {
public:
    enum class Authorisation { NotDetermined, Authorised, Denied, Provisional };

    struct Event {
        enum class Type {
            AuthorisationChanged,
            NotificationReceived,
            NotificationSelected,
            GroupSelected,
            Action,
            Registered,
            RegistrationFailed,
            RegistrationChanged,
            Registering,
            Unregistered,
        };
        explicit Event(Type t) : type(t) {}
        Type type;
        QString payload; // notification payload as JSON text
        Authorisation status = Authorisation::NotDetermined;
        QString error;
    };
    using Listener = std::function<void(const Event&)>;
    using ListenerId = std::uint64_t;

    virtual ~PushNotifications() = default;

    static PushNotifications& instance();
    // The same, shared, for holders that outlive an install().
    static std::shared_ptr<PushNotifications> current();
    // Replaces the current extension (null: back to the host's).
    static void install(std::shared_ptr<PushNotifications> extension);

    virtual bool isSupported() const { return false; }
    // Sets the service up; false when refused.
    virtual bool setup(const QString& serviceName, const QString& applicationId, bool showInForeground)
    {
        return false;
    }
    virtual Authorisation authorisationStatus() { return Authorisation::NotDetermined; }
    virtual void requestAuthorisation() {}
    virtual bool canOpenDeviceSettings() { return false; }
    virtual void openDeviceSettings() {}
    virtual bool isServiceAvailable(const QString& serviceName) { return false; }
    virtual void registerDevice() {}
    virtual void unregisterDevice() {}
    virtual QString serviceToken() { return {}; }
    virtual void cancelAll() {}
    virtual bool supportsTopics() { return false; }
    virtual void subscribeToTopic(const QString& topic) {}
    virtual void unsubscribeFromTopic(const QString& topic) {}
    virtual void getTags() {}
    virtual void setTag(const QString& name, const QString& value) {}
    virtual void deleteTag(const QString& name) {}
    virtual void grantConsent() {}
    virtual void setBadgeNumber(int number) {}

    // Events arrive on the event loop, never inside the call that caused them.
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id) { m_listeners.erase(id); }
    std::size_t listenerCount() const { return m_listeners.size(); }

protected:
    void deliver(Event event);

private:
    std::map<ListenerId, std::shared_ptr<Listener>> m_listeners;
    ListenerId m_nextId = 1;
    LifetimeGuard m_guard;
};

// A scripted push extension for tests: records every operation by name and
// sends the events the test asks for.
class ScriptedPushNotifications : public PushNotifications {
public:
    bool supported = true;
    bool setupAccepted = true;
    bool settingsOpenable = true;
    Authorisation status = Authorisation::NotDetermined;
    QString token;
    QStringList calls; // "setup:<name>:<id>:<foreground>", "requestAuthorisation", ...

    bool isSupported() const override { return supported; }
    bool setup(const QString& serviceName, const QString& applicationId, bool showInForeground) override;
    Authorisation authorisationStatus() override { return status; }
    void requestAuthorisation() override { calls << "requestAuthorisation"; }
    bool canOpenDeviceSettings() override { return settingsOpenable; }
    void openDeviceSettings() override { calls << "openDeviceSettings"; }
    bool isServiceAvailable(const QString& serviceName) override;
    void registerDevice() override { calls << "register"; }
    void unregisterDevice() override { calls << "unregister"; }
    QString serviceToken() override { return token; }
    void cancelAll() override { calls << "cancelAll"; }
    bool supportsTopics() override { return true; }
    void subscribeToTopic(const QString& topic) override { calls << "subscribe:" + topic; }
    void unsubscribeFromTopic(const QString& topic) override { calls << "unsubscribe:" + topic; }
    void getTags() override { calls << "getTags"; }
    void setTag(const QString& name, const QString& value) override { calls << "setTag:" + name + "=" + value; }
    void deleteTag(const QString& name) override { calls << "deleteTag:" + name; }
    void grantConsent() override { calls << "grantConsent"; }
    void setBadgeNumber(int number) override { calls << "badge:" + QString::number(number); }

    // The user answers the permission question (status changes, event follows).
    void authorise(Authorisation newStatus);
    // The service registers the device with this token.
    void registered(const QString& newToken);
    void notify(const QString& payload, bool selected = false);
    void send(Event event) { deliver(std::move(event)); }
};

} // namespace platform
