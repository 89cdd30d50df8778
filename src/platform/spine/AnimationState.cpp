/*
 * Moves the animations on each track through time and tells listeners what happened. Setting,
 * adding and clearing change the tracks and may append to m_events, but call no listener; update()
 * advances time, swaps in queued entries and then delivers the events. apply() poses a skeleton
 * from the current entries and leaves them unchanged.
 */
#include "platform/spine/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A negative track counts as 0. The reference holds only until a later call grows the list.
AnimationState::Track& AnimationState::trackAt(int track)
{
    if (track < 0)
        track = 0;
    if (size_t(track) >= m_tracks.size())
        m_tracks.resize(size_t(track) + 1);
    return m_tracks[size_t(track)];
}

// Queues End for the old entry before Start for the new one. The events share ownership, so a
// replaced entry lives until its listeners have run. A null next leaves the track empty.
void AnimationState::replace(Track& t, TrackEntryPtr next)
{
    if (t.current) {
        t.current->ended = true;
        m_events.emplace_back(Event::End, t.current);
    }
    t.current = std::move(next);
    if (t.current)
        m_events.emplace_back(Event::Start, t.current);
}

TrackEntryPtr AnimationState::setAnimation(int track, const QString& name, bool loop)
{
    const Animation* a = m_data ? m_data->findAnimation(name) : nullptr;
    // An unknown name returns before the track is touched, so what plays there goes on.
    if (!a)
        return nullptr;
    auto e = std::make_shared<TrackEntry>();
    e->animation = a;
    e->track = std::max(0, track);
    e->loop = loop;
    Track& t = trackAt(track);
    t.queue.clear();
    replace(t, e);
    return e;
}

TrackEntryPtr AnimationState::addAnimation(int track, const QString& name, bool loop, double delay)
{
    const Animation* a = m_data ? m_data->findAnimation(name) : nullptr;
    if (!a)
        return nullptr;
    Track& t = trackAt(track);
    const TrackEntryPtr prev = !t.queue.empty() ? t.queue.back() : t.current;
    // Entries wait only behind a current one, so no previous entry means an idle track: start at
    // once, ignoring the delay.
    if (!prev)
        return setAnimation(track, name, loop);
    auto e = std::make_shared<TrackEntry>();
    e->animation = a;
    e->track = std::max(0, track);
    e->loop = loop;
    if (delay <= 0) {
        // The end of the previous entry; for a looping current entry, the end
        // of the loop it is playing now.
        const double dur = prev->animation->duration;
        double end = dur;
        // With a duration of 2 and 5 seconds played, ceil(2.5) * 2 gives 6; at time 0 the maximum
        // keeps it at 2.
        if (prev == t.current && prev->loop && dur > 0)
            end = std::max(dur, std::ceil(prev->time / dur) * dur);
        delay = std::max(0.0, end + delay);
    }
    e->delay = delay;
    t.queue.push_back(e);
    return e;
}

void AnimationState::clearTrack(int track)
{
    // Unlike trackAt(), a negative or unused track is ignored here.
    if (track < 0 || size_t(track) >= m_tracks.size())
        return;
    Track& t = m_tracks[size_t(track)];
    t.queue.clear();
    replace(t, nullptr);
}

void AnimationState::clearTracks()
{
    for (size_t i = 0; i < m_tracks.size(); ++i)
        clearTrack(int(i));
}

TrackEntryPtr AnimationState::current(int track) const
{
    return track >= 0 && size_t(track) < m_tracks.size() ? m_tracks[size_t(track)].current : nullptr;
}

std::size_t AnimationState::queued(int track) const
{
    return track >= 0 && size_t(track) < m_tracks.size() ? m_tracks[size_t(track)].queue.size() : 0;
}

void AnimationState::update(double seconds)
{
    const double dt = std::max(0.0, seconds) * timeScale;
    for (auto& t : m_tracks) {
        if (!t.current)
            continue;
        t.current->time += dt * t.current->timeScale;
        // One pass may complete loops and start queued entries more than once
        // when the step is long; the overshoot carries into the next entry.
        for (int guard = 0; guard < 1000 && t.current; ++guard) {
            TrackEntry& e = *t.current;
            const double dur = e.animation->duration;
            if (dur > 0) {
                // A loop of 2 seconds at time 5 has reached 2 completions; those not yet counted
                // each queue an event.
                const int reached = e.loop ? int(std::floor(e.time / dur)) : (e.time >= dur ? 1 : 0);
                while (e.completed < reached && e.completed < 1000000) {
                    ++e.completed;
                    m_events.emplace_back(Event::Complete, t.current);
                    if (!e.loop)
                        break;
                }
            } else if (e.completed == 0) {
                e.completed = 1;
                m_events.emplace_back(Event::Complete, t.current);
            }
            // With nothing queued, a finished entry stays current and its time keeps growing.
            if (t.queue.empty() || e.time < t.queue.front()->delay)
                break;
            TrackEntryPtr next = t.queue.front();
            t.queue.pop_front();
            // A delay of 2 reached at time 2.5 starts the next entry at 0.5.
            next->time = e.time - next->delay;
            replace(t, next);
        }
    }
    // Listeners may set or add animations; what they cause is delivered too.
    for (int round = 0; round < 100 && !m_events.empty(); ++round) {
        // Taken out first, since listeners may append to m_events during the loop. Events left
        // after 100 rounds wait for the next update.
        auto events = std::move(m_events);
        m_events.clear();
        for (auto& [kind, entry] : events) {
            const Listener& l = kind == Event::Start ? onStart : kind == Event::Complete ? onComplete : onEnd;
            if (l)
                l(*entry);
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const
{
    skeleton.setToSetupPose();
    for (const auto& t : m_tracks)
        if (t.current)
            t.current->animation->apply(skeleton, t.current->time, t.current->loop);
    skeleton.updateWorldTransform();
}

} // namespace platform
