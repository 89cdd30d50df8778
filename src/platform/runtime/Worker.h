#pragma once

#include "platform/runtime/Async.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// The one way off the event loop's thread: a small pool of threads (at most
// four, made when first needed). Work that leaves the event loop (hashing,
// unpacking, reading and drawing pictures, writing caches) goes through here;
// its answer comes back on the event loop's thread. A job gets its inputs by
// value and touches nothing its owner may free: it may well outlive its
// owner, whose answer is then dropped. When the application object goes,
// jobs not yet started are dropped and running ones are waited for.
class Worker {
public:
    // Runs `job` on a pool thread; nothing answers (cache writes, warm-ups).
    // Works before and after the application object exists.
    static void start(std::function<void()> job);

    // As start, on a thread of its own outside the pool's limit: for long
    // work begun ahead of need, which would otherwise hold pool threads that
    // the work a start waits on needs. Waited for as the pool's jobs are.
    static void startApart(std::function<void()> job);

    // Runs `job` on a pool thread, then `answer(result)` (or `answer()` for a
    // job that returns nothing) on the event loop's next turn, exactly once,
    // and only while `owner` lives and is at the step it was at when this was
    // called (see LifetimeGuard::nextStep).
    template <class Job, class Answer>
    static void run(const LifetimeGuard& owner, Job job, Answer answer);

    // Calls fn(0) ... fn(count - 1) spread over the pool and the calling
    // thread, and returns once every call has returned. The calling thread
    // takes its share too, so this works from inside a pool job.
    static void forEach(std::size_t count, const std::function<void(std::size_t)>& fn);

    // How many threads the pool runs at most.
    static int threads();

    // True while the pool is being emptied (the application object is being
    // destroyed): a long job ends early.
    static bool stopping();

    // Waits until every job started so far has finished (tests; answers still
    // come on the event loop afterwards).
    static void waitForIdle();
};

template <class Job, class Answer>
void Worker::run(const LifetimeGuard& owner, Job job, Answer answer)
{
    using R = std::invoke_result_t<Job&>;
    // The guard is checked where the answer runs, on the event loop's thread.
    // The answer (and what it holds of its owner, perhaps the owner's last
    // reference) is handed over whole, so it is also let go there: a copy
    // kept here could be the last one when the event loop is quicker.
    auto guarded = owner.wrap(std::move(answer));
    using Guarded = decltype(guarded);
    start([job = std::move(job), guarded = std::move(guarded)]() mutable {
        if constexpr (std::is_void_v<R>) {
            job();
            post([held = std::make_shared<Guarded>(std::move(guarded))] { (*held)(); });
        } else {
            // Held by one pointer: a result need not be copyable.
            struct Reply {
                Guarded reply;
                R result;
            };
            post([held = std::make_shared<Reply>(Reply{std::move(guarded), job()})] {
                held->reply(std::move(held->result));
            });
        }
    });
}

} // namespace platform
