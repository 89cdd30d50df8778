/*
 * Registers callbacks by event type and runs them, in the order they were added, when such an
 * event is dispatched. Adding and removing keep one rule: a type stays in the table only while it
 * has listeners, and listeningChanged hears when it gains its first or loses its last. Dispatch
 * fills in an unset target, then calls this object's own listeners; climbing to parents is not
 * done here.
 */
#include "platform/display/Event.h"

#include <algorithm>

namespace platform {

ListenerId EventDispatcher::s_nextId = 1;

ListenerId EventDispatcher::addEventListener(const QString& type, Listener listener)
{
    if (!listener)
        return 0;
    // Ids start at 1 and are shared by all dispatchers, so 0 can only mean that an empty listener
    // was refused.
    const ListenerId id = s_nextId++;
    if (!m_listeners)
        m_listeners = std::make_unique<Table>();
    std::vector<Entry>& entries = (*m_listeners)[type];
    entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
    if (entries.size() == 1)
        listeningChanged(type, true);
    return id;
}

void EventDispatcher::removeEventListener(const QString& type, ListenerId id)
{
    if (!m_listeners)
        return;
    auto it = m_listeners->find(type);
    if (it == m_listeners->end())
        return;
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const Entry& e) { return e.id == id; }), v.end());
    if (v.empty())
        dropType(it);
}

void EventDispatcher::removeEventListener(ListenerId id)
{
    if (!m_listeners)
        return;
    for (auto it = m_listeners->begin(); it != m_listeners->end();) {
        auto& v = it->second;
        v.erase(std::remove_if(v.begin(), v.end(), [id](const Entry& e) { return e.id == id; }), v.end());
        it = v.empty() ? dropType(it) : std::next(it);
    }
}

void EventDispatcher::removeEventListeners(const QString& type)
{
    if (!m_listeners)
        return;
    const QString only = type; // `type` may be one of the keys erased here
    for (auto it = m_listeners->begin(); it != m_listeners->end();)
        it = only.isEmpty() || it->first == only ? dropType(it) : std::next(it);
}

EventDispatcher::Table::iterator EventDispatcher::dropType(Table::iterator it)
{
    const QString type = it->first; // a caller's name may be this very key
    it = m_listeners->erase(it);
    // Runs after the erase, so an override that calls hasEventListener for this type already gets
    // false.
    listeningChanged(type, false);
    return it;
}

bool EventDispatcher::hasEventListener(const QString& type) const
{
    if (!m_listeners)
        return false;
    auto it = m_listeners->find(type);
    return it != m_listeners->end() && !it->second.empty();
}

void EventDispatcher::invokeListeners(Event& event)
{
    if (!m_listeners)
        return;
    auto it = m_listeners->find(event.type());
    if (it == m_listeners->end())
        return;
    // A snapshot, so listeners may add or remove listeners while we run;
    // each entry is checked again before it is called.
    const std::vector<Entry> snapshot = it->second;
    setCurrentTarget(event, this);
    for (const Entry& e : snapshot) {
        // Looked up anew for each entry, since the previous listener may have erased the type.
        // With snapshot ids 1, 2, 3, if listener 1 removes 2 and adds 4, then 2 is skipped, 3 runs
        // and 4 waits for the next dispatch.
        auto cur = m_listeners->find(event.type());
        if (cur == m_listeners->end())
            break;
        const bool still = std::any_of(cur->second.begin(), cur->second.end(),
                                       [&](const Entry& x) { return x.id == e.id; });
        if (!still)
            continue;
        auto fn = e.fn; // keeps the callable alive while it runs
        (*fn)(event);
        // Plain stopPropagation does not end this loop; the remaining listeners here still run.
        if (event.stopsImmediatePropagation())
            break;
    }
}

void EventDispatcher::dispatchEvent(Event& event)
{
    // An event that already has a target keeps it when dispatched again.
    if (!event.target())
        setTarget(event, this);
    invokeListeners(event);
}

void EventDispatcher::dispatchEventWith(const QString& type, bool bubbles, const QVariant& data)
{
    Event e(type, bubbles, data);
    dispatchEvent(e);
}

} // namespace platform
