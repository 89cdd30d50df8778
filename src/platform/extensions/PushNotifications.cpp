/*
 * Holds the current push extension, falls back to an inert host one, and spreads events to the
 * registered listeners. Every event goes through deliver(), which queues it and calls the
 * listeners later from the event loop. The scripted extension logs operations as text and turns
 * test calls into such events.
 */
#include "platform/extensions/PushNotifications.h"

#include <vector>

namespace platform {

namespace {
std::shared_ptr<PushNotifications>& installed()
{
    static std::shared_ptr<PushNotifications> extension;
    return extension;
}
} // namespace

std::shared_ptr<PushNotifications> PushNotifications::current()
{
    static const auto host = std::make_shared<PushNotifications>();
    return installed() ? installed() : host;
}

// The reference shares no ownership; a caller that must survive an install() needs current().
PushNotifications& PushNotifications::instance() { return *current(); }

void PushNotifications::install(std::shared_ptr<PushNotifications> extension) { installed() = std::move(extension); }

PushNotifications::ListenerId PushNotifications::addListener(Listener listener)
{
    // Ids count up from 1 and are not reused, so removing an old id cannot hit a newer listener.
    // The map's order by id makes delivery follow registration order.
    const ListenerId id = m_nextId++;
    m_listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void PushNotifications::deliver(Event event)
{
    post(m_guard.wrap([this, event = std::move(event)] {
        // A snapshot, because a listener may add or remove listeners while it runs. One removed
        // during the round still gets this event; one added waits for the next.
        std::vector<std::shared_ptr<Listener>> listeners;
        for (auto& [id, fn] : m_listeners)
            listeners.push_back(fn);
        for (auto& fn : listeners)
            if (*fn)
                (*fn)(event);
    }));
}

bool ScriptedPushNotifications::setup(const QString& serviceName, const QString& applicationId, bool showInForeground)
{
    // One arg() call fills all three places, so a "%2" within a service name stays plain text.
    calls << QStringLiteral("setup:%1:%2:%3").arg(serviceName, applicationId, showInForeground ? "true" : "false");
    return setupAccepted;
}

bool ScriptedPushNotifications::isServiceAvailable(const QString& serviceName)
{
    calls << "isServiceAvailable:" + serviceName;
    return true;
}

void ScriptedPushNotifications::authorise(Authorisation newStatus)
{
    // Stored first, so listeners find authorisationStatus() in step with the event.
    status = newStatus;
    Event e{Event::Type::AuthorisationChanged};
    e.status = newStatus;
    deliver(e);
}

void ScriptedPushNotifications::registered(const QString& newToken)
{
    // The event carries no token; listeners have to fetch it with serviceToken(), so it must be
    // set before delivery.
    token = newToken;
    deliver(Event{Event::Type::Registered});
}

void ScriptedPushNotifications::notify(const QString& payload, bool selected)
{
    Event e{selected ? Event::Type::NotificationSelected : Event::Type::NotificationReceived};
    e.payload = payload;
    deliver(e);
}

} // namespace platform
