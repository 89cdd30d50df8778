#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class EventDispatcher;

// An event of the display tree. Bubbling events travel from the target up
// through its parents; a listener may stop that with stopPropagation().
class Event {
public:
    static inline const QString ADDED = QStringLiteral("added");
    static inline const QString ADDED_TO_STAGE = QStringLiteral("addedToStage");
    static inline const QString REMOVED = QStringLiteral("removed");
    static inline const QString REMOVED_FROM_STAGE = QStringLiteral("removedFromStage");
    static inline const QString ENTER_FRAME = QStringLiteral("enterFrame");
    static inline const QString TRIGGERED = QStringLiteral("triggered");
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString CHANGE = QStringLiteral("change");
    static inline const QString RESIZE = QStringLiteral("resize");
    static inline const QString REMOVE_FROM_JUGGLER = QStringLiteral("removeFromJuggler");

    explicit Event(QString type, bool bubbles = false, QVariant data = {})
        : m_type(std::move(type)), m_bubbles(bubbles), m_data(std::move(data)) {}
    virtual ~Event() = default;

    const QString& type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    const QVariant& data() const { return m_data; }
    EventDispatcher* target() const { return m_target; }
    EventDispatcher* currentTarget() const { return m_currentTarget; }
    void stopPropagation() { m_stopsPropagation = true; }
    void stopImmediatePropagation() { m_stopsPropagation = m_stopsImmediate = true; }
    bool stopsPropagation() const { return m_stopsPropagation; }
    bool stopsImmediatePropagation() const { return m_stopsImmediate; }

private:
    friend class EventDispatcher;
    QString m_type;
    bool m_bubbles;
    QVariant m_data;
    EventDispatcher* m_target = nullptr;
    EventDispatcher* m_currentTarget = nullptr;
    bool m_stopsPropagation = false;
    bool m_stopsImmediate = false;
};

using ListenerId = std::uint64_t;
using Listener = std::function<void(Event&)>;

// Keeps listeners by event type. addEventListener gives an id that removes
// exactly that listener; removing a listener while an event is being
// dispatched means it is not called for the rest of that dispatch.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    ListenerId addEventListener(const QString& type, Listener listener);
    void removeEventListener(const QString& type, ListenerId id);
    void removeEventListener(ListenerId id);
    // An empty type removes every listener.
    void removeEventListeners(const QString& type = {});
    bool hasEventListener(const QString& type) const;

    // Dispatches to this object (and, for bubbling events of display objects,
    // its ancestors). Returns false when a listener stopped propagation.
    virtual void dispatchEvent(Event& event);
    void dispatchEventWith(const QString& type, bool bubbles = false, const QVariant& data = {});

protected:
    // A type got its first listener (`listening`) or lost its last one.
    virtual void listeningChanged(const QString& type, bool listening) {}
    // Calls this object's own listeners for the event.
    void invokeListeners(Event& event);
    static void setTarget(Event& e, EventDispatcher* t) { e.m_target = t; }
    static void setCurrentTarget(Event& e, EventDispatcher* t) { e.m_currentTarget = t; }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
    };
    using Table = std::map<QString, std::vector<Entry>>;
    // Erases a type whose listeners are gone and says so; the next entry.
    Table::iterator dropType(Table::iterator it);
    // Made with the first listener and kept until the dispatcher goes (a
    // running dispatch may look it up again); most display objects never
    // get one, and the pointer keeps their hot fields close to the vtable.
    std::unique_ptr<Table> m_listeners;
    static ListenerId s_nextId;
};

} // namespace platform
