#pragma once

#include "platform/spine/Skeleton.h"

#include <deque>
#include <functional>
#include <memory>

namespace platform {

// One animation playing or waiting on a track.
struct TrackEntry {
    const Animation* animation = nullptr;
    int track = 0;
    bool loop = false;
    // Seconds after the previous entry started at which this one starts
    // (queued entries only).
    double delay = 0;
    double time = 0;       // seconds played
    double timeScale = 1;
    int completed = 0;     // loops completed so far
    bool ended = false;

    QString name() const { return animation ? animation->name : QString(); }
};
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

// Plays animations on numbered tracks, each with a current entry and a queue.
// Switching is immediate (no mixing): before each apply the skeleton goes
// back to its setup pose and every track poses it in track order.
// Events: start when an entry becomes current, complete each time it reaches
// its end (once per loop), end when it is replaced or cleared. Listeners run
// from update(), never from set/add, except that a set on an idle state
// starts the entry at the next update.
class AnimationState {
public:
    using Listener = std::function<void(const TrackEntry&)>;

    explicit AnimationState(SkeletonDataPtr data) : m_data(std::move(data)) {}

    // Null when the skeleton has no animation of that name.
    TrackEntryPtr setAnimation(int track, const QString& name, bool loop);
    // delay <= 0: starts when the previous entry reaches its end (its first
    // loop for a looping one) plus delay.
    TrackEntryPtr addAnimation(int track, const QString& name, bool loop, double delay = 0);
    void clearTrack(int track);
    void clearTracks();
    TrackEntryPtr current(int track = 0) const;
    std::size_t queued(int track = 0) const;

    void update(double seconds);
    void apply(Skeleton& skeleton) const;

    double timeScale = 1;
    Listener onStart;
    Listener onComplete;
    Listener onEnd;

private:
    struct Track {
        TrackEntryPtr current;
        bool startPending = false;
        std::deque<TrackEntryPtr> queue;
    };
    Track& trackAt(int track);
    void replace(Track& t, TrackEntryPtr next);

    SkeletonDataPtr m_data;
    std::vector<Track> m_tracks;
    enum class Event { Start, Complete, End };
    std::vector<std::pair<Event, TrackEntryPtr>> m_events;
};

} // namespace platform
