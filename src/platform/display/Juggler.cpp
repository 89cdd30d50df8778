/*
 * Steps a list of animatables through time while letting them add and remove each other, or
 * themselves, in the middle of a step. A removal only empties its slot, so positions hold until
 * the outermost step ends; then the holes are closed and the index is rebuilt. An object leaves
 * either by a direct call or by dispatching the remove event that add() listens for, and both ways
 * end in removeAt().
 */
#include "platform/display/Juggler.h"

#include <algorithm>

namespace platform {

Juggler::Juggler() = default;

Juggler::~Juggler()
{
    for (auto& e : m_objects)
        if (e.object)
            e.object->removeEventListener(Event::REMOVE_FROM_JUGGLER, e.listener);
}

Juggler& Juggler::main()
{
    static Juggler* clock = new Juggler; // outlives every static that may still hold tweens
    return *clock;
}

void Juggler::add(std::shared_ptr<Animatable> object)
{
    // Null, an object already held and the juggler itself are ignored, so an object is advanced
    // once per step and the juggler never recurses into itself.
    if (!object || contains(object.get()) || object.get() == this)
        return;
    Animatable* raw = object.get();
    // The listener captures plain pointers, so it does not keep the object alive. It must be taken
    // off whenever the entry goes or the juggler dies.
    const ListenerId id = object->addEventListener(Event::REMOVE_FROM_JUGGLER, [this, raw](Event&) {
        onRemoveRequest(raw);
    });
    // The size before push_back is the new entry's position, so the index has to be filled first.
    m_index.emplace(raw, m_objects.size());
    m_objects.push_back({std::move(object), id});
}

void Juggler::onRemoveRequest(Animatable* object)
{
    // Hold the object: removing it may drop its last reference.
    std::shared_ptr<Animatable> keep;
    if (const auto it = m_index.find(object); it != m_index.end())
        keep = m_objects[it->second].object;
    remove(object);
    // Only a tween that ran to its end starts its successor; one removed early does not. Within a
    // step the successor lands behind the entries being advanced.
    if (auto* tween = dynamic_cast<Tween*>(object); tween && tween->isComplete() && tween->nextTween)
        add(tween->nextTween);
}

void Juggler::removeAt(std::size_t i)
{
    Entry& e = m_objects[i];
    if (!e.object)
        return;
    auto obj = std::move(e.object);
    e.object = nullptr;
    m_index.erase(obj.get());
    obj->removeEventListener(Event::REMOVE_FROM_JUGGLER, e.listener);
    ++m_holes;
    // The object may be running its own advanceTime() at this moment, so its last reference must
    // not go yet.
    if (m_advancing)
        m_removedInStep.push_back(std::move(obj));
}

void Juggler::compact()
{
    // Closing holes during a step would shift entries under the loop in advanceTime(), which would
    // then skip some.
    if (m_advancing || m_holes == 0)
        return;
    m_holes = 0;
    // Keeps the order of the rest. With A, a hole and C, C moves from position 2 to 1, hence the
    // new index below.
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(), [](const Entry& e) { return !e.object; }),
                    m_objects.end());
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        m_index[m_objects[i].object.get()] = i;
}

void Juggler::remove(const Animatable* object)
{
    const auto it = m_index.find(object);
    if (it == m_index.end())
        return;
    removeAt(it->second);
    compact();
}

bool Juggler::contains(const Animatable* object) const { return m_index.count(object) != 0; }

void Juggler::removeTweens(const void* target)
{
    if (!target)
        return;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].object && m_objects[i].object->targetKey() == target
            && (dynamic_cast<Tween*>(m_objects[i].object.get()) || dynamic_cast<DelayedCall*>(m_objects[i].object.get())))
            removeAt(i);
    compact();
}

bool Juggler::containsTweens(const void* target) const
{
    // Counts tweens alone: a target with only a delayed call gives false, although removeTweens()
    // would remove that call.
    return target && std::any_of(m_objects.begin(), m_objects.end(), [&](const Entry& e) {
               return e.object && e.object->targetKey() == target && dynamic_cast<Tween*>(e.object.get());
           });
}

void Juggler::purge()
{
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        removeAt(i);
    compact();
}

TweenPtr Juggler::tween(DisplayObjectPtr target, double time,
                        std::initializer_list<std::pair<QString, double>> properties, const QString& transition)
{
    auto t = std::make_shared<Tween>(std::move(target), time, transition);
    for (const auto& [name, value] : properties)
        t->animate(name, value);
    add(t);
    return t;
}

DelayedCallPtr Juggler::delayCall(std::function<void()> call, double delay, const void* target)
{
    auto d = std::make_shared<DelayedCall>(std::move(call), delay, target);
    add(d);
    return d;
}

DelayedCallPtr Juggler::repeatCall(std::function<void()> call, double interval, int repeatCount, const void* target)
{
    auto d = std::make_shared<DelayedCall>(std::move(call), interval, target);
    d->setRepeatCount(repeatCount);
    add(d);
    return d;
}

int Juggler::size() const
{
    // During a step the list may contain holes, so its own size would count too many.
    return int(std::count_if(m_objects.begin(), m_objects.end(), [](const Entry& e) { return e.object != nullptr; }));
}

void Juggler::advanceTime(double seconds)
{
    // A time scale of 0 pauses everything: nothing is advanced and the elapsed time stands still.
    seconds *= m_timeScale;
    if (seconds <= 0)
        return;
    m_elapsed += seconds;
    ++m_advancing;
    // The count is fixed before the loop. If one of 3 objects adds a fourth, it gets position 3
    // and waits for the next step.
    const std::size_t n = m_objects.size();
    for (std::size_t i = 0; i < n && i < m_objects.size(); ++i)
        if (Animatable* obj = m_objects[i].object.get())
            obj->advanceTime(seconds);
    // A callback may advance this juggler again; only the outermost call tidies up.
    if (--m_advancing == 0) {
        compact();
        // Their destructors may touch the juggler.
        std::vector<std::shared_ptr<Animatable>> removed;
        // Swapped into a local, so a destructor that calls back finds the member list empty
        // instead of one being cleared.
        removed.swap(m_removedInStep);
    }
}

} // namespace platform
