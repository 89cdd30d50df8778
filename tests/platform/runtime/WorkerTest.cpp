#include "platform/runtime/Worker.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using platform::LifetimeGuard;
using platform::Worker;
using ThreadId = decltype(std::this_thread::get_id());

namespace {

// Spins until every job has finished and its answer had its turn.
void settle()
{
    Worker::waitForIdle();
    testsupport::spinEvents();
    testsupport::spinEvents();
}

} // namespace

TEST(Worker, RunsTheJobOffTheMainThreadAndAnswersOnceOnItAfterTheCall)
{
    const auto mainThread = std::this_thread::get_id();
    LifetimeGuard owner;
    std::atomic<ThreadId> jobThread;
    std::vector<ThreadId> answeredOn;
    std::vector<std::unique_ptr<int>> results;
    Worker::run(
        owner,
        [&] {
            jobThread = std::this_thread::get_id();
            return std::make_unique<int>(42); // a result that cannot be copied
        },
        [&](std::unique_ptr<int> r) {
            answeredOn.push_back(std::this_thread::get_id());
            results.push_back(std::move(r));
        });
    EXPECT_TRUE(answeredOn.empty()); // never inside the call
    ASSERT_TRUE(testsupport::spinUntil([&] { return !answeredOn.empty(); }));
    settle();
    EXPECT_NE(jobThread.load(), mainThread);
    ASSERT_EQ(answeredOn.size(), 1u);
    EXPECT_EQ(answeredOn[0], mainThread);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(*results[0], 42);

    // A job without a result answers without one.
    int plain = 0;
    Worker::run(owner, [] {}, [&] { ++plain; });
    settle();
    EXPECT_EQ(plain, 1);
}

TEST(Worker, ManyJobsEachAnswerOnceOnAFewThreads)
{
    LifetimeGuard owner;
    constexpr int jobs = 300;
    std::mutex m;
    std::set<ThreadId> threads;
    std::vector<int> answers(jobs, 0);
    for (int i = 0; i < jobs; ++i)
        Worker::run(
            owner,
            [&, i] {
                std::lock_guard lock(m);
                threads.insert(std::this_thread::get_id());
                return i;
            },
            [&](int n) { ++answers[size_t(n)]; });
    ASSERT_TRUE(testsupport::spinUntil([&] {
        return std::all_of(answers.begin(), answers.end(), [](int a) { return a > 0; });
    }));
    settle();
    EXPECT_EQ(answers, std::vector<int>(jobs, 1));
    EXPECT_LE(int(threads.size()), Worker::threads());
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

TEST(Worker, AJobOutlivingItsOwnerFinishesAndItsAnswerIsDropped)
{
    struct Case {
        const char* what;
        bool destroy; // the owner goes, or only moves on to a new step
    };
    for (const Case c : {Case{"owner destroyed", true}, Case{"owner moved on", false}}) {
        SCOPED_TRACE(c.what);
        auto owner = std::make_unique<LifetimeGuard>();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> started{false}, finished{false};
        auto input = std::make_shared<int>(5); // what the job holds of its own
        std::weak_ptr<int> inputSeen = input;
        bool answered = false;
        Worker::run(
            *owner,
            [input = std::move(input), released, &started, &finished] {
                started = true;
                released.wait();
                finished = true;
                return *input * 2;
            },
            [&](int) { answered = true; });
        ASSERT_TRUE(testsupport::spinUntil([&] { return started.load(); }));
        if (c.destroy)
            owner.reset();
        else
            owner->nextStep();
        release.set_value();
        settle();
        EXPECT_TRUE(finished);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(inputSeen.expired()); // the job let go of its inputs
    }
}

TEST(Worker, ForEachRunsEveryIndexOnceAlsoFromInsideAJob)
{
    constexpr std::size_t count = 64;
    std::vector<std::atomic<int>> hits(count);
    Worker::forEach(count, [&](std::size_t i) { ++hits[i]; });
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(hits[i].load(), 1) << i;

    // Every pool thread busy with a job that spreads work of its own: the
    // callers take all of it if need be, so none waits for a free thread.
    LifetimeGuard owner;
    const int outer = Worker::threads() + 2;
    std::atomic<int> inner{0};
    int answers = 0;
    for (int j = 0; j < outer; ++j)
        Worker::run(
            owner, [&] { Worker::forEach(count, [&](std::size_t) { ++inner; }); }, [&] { ++answers; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return answers == outer; }, 20000));
    EXPECT_EQ(inner.load(), outer * int(count));

    Worker::forEach(0, [](std::size_t) { ADD_FAILURE() << "no index to run"; });
}

// Jobs apart run on threads of their own: with every pool thread held, more
// of them than the pool has threads all run at once (none ends before all
// have begun). Waiting for the pool waits for them too.
TEST(Worker, JobsApartRunBesideAFullPoolAndAreWaitedFor)
{
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int held = 0;
    const int poolThreads = Worker::threads();
    for (int i = 0; i < poolThreads; ++i)
        Worker::start([&] {
            std::unique_lock lock(m);
            ++held;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return held == poolThreads; }));
    }

    const int apart = poolThreads + 2;
    int started = 0;
    std::atomic<int> finished{0};
    for (int i = 0; i < apart; ++i)
        Worker::startApart([&] {
            std::unique_lock lock(m);
            ++started;
            cv.notify_all();
            // None ends before all have begun: they cannot take turns.
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == apart; });
            ++finished;
        });
    {
        std::unique_lock lock(m);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == apart; }));
        release = true;
        cv.notify_all();
    }
    Worker::waitForIdle();
    EXPECT_EQ(finished.load(), apart);
}
