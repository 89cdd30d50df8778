#pragma once

#include "platform/display/Animatable.h"
#include "platform/display/DelayedCall.h"
#include "platform/display/Tween.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

// The tween clock: advances tweens, delayed calls and frame animations.
// main() is the shared clock that the frame driver moves at the frame rate.
// Objects added while the clock advances start on its next advance; objects
// removed while it advances are not advanced again.
class Juggler : public Animatable {
public:
    Juggler();
    ~Juggler() override;
    static Juggler& main();

    void add(std::shared_ptr<Animatable> object);
    void remove(const Animatable* object);
    bool contains(const Animatable* object) const;
    // Removes every tween and delayed call tied to the target.
    void removeTweens(const void* target);
    void removeByTarget(const void* target) { removeTweens(target); }
    bool containsTweens(const void* target) const;
    // Removes everything (a module's teardown stops all its animations).
    void purge();

    // Shortcut: a tween of the named properties, added at once.
    TweenPtr tween(DisplayObjectPtr target, double time,
                   std::initializer_list<std::pair<QString, double>> properties,
                   const QString& transition = Transitions::LINEAR);
    DelayedCallPtr delayCall(std::function<void()> call, double delay, const void* target = nullptr);
    // repeatCount 0 repeats forever.
    DelayedCallPtr repeatCall(std::function<void()> call, double interval, int repeatCount = 0,
                              const void* target = nullptr);

    void advanceTime(double seconds) override;
    double elapsedTime() const { return m_elapsed; }
    // Scales every step (1: real time).
    double timeScale() const { return m_timeScale; }
    void setTimeScale(double s) { m_timeScale = s; }
    int size() const;

private:
    struct Entry {
        std::shared_ptr<Animatable> object;
        ListenerId listener;
    };
    void onRemoveRequest(Animatable* object);
    void removeAt(std::size_t index);
    void compact();

    std::vector<Entry> m_objects;
    // Where each object stands in m_objects: add and contains in constant time.
    std::unordered_map<const Animatable*, std::size_t> m_index;
    // Objects removed during a step live until it ends, so a step advances
    // plain pointers.
    std::vector<std::shared_ptr<Animatable>> m_removedInStep;
    double m_elapsed = 0;
    double m_timeScale = 1;
    int m_advancing = 0;
    std::size_t m_holes = 0; // removed entries compact() has not dropped yet
};

} // namespace platform
