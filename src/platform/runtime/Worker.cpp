#include "platform/runtime/Worker.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

class Pool;
Pool& pool();

class Pool {
public:
    Pool() : m_max(int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u))) {}

    ~Pool() { drain(); }

    // Jobs not yet started are dropped; running ones are waited for (long
    // ones ask stopping() and end early), so no job runs on while Qt or the
    // process takes its statics down. Runs when the application object goes.
    void drain()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
            threads.swap(m_threads);
            for (Apart& a : m_apart)
                threads.push_back(std::move(a.thread));
            m_apart.clear();
        }
        m_wake.notify_all();
        for (std::thread& t : threads)
            t.join();
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_idle = 0;
        m_drainsWithApplication = false; // a later application object drains it again
    }

    bool stopping() const { return m_stopping; }

    void start(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            drainWithApplication();
            enqueue(std::move(job));
        }
        m_wake.notify_one();
    }

    void startApart(std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        drainWithApplication();
        // Those that have ended are joined here, so ended threads do not add up.
        for (auto it = m_apart.begin(); it != m_apart.end();) {
            if (*it->ended) {
                it->thread.join();
                it = m_apart.erase(it);
            } else {
                ++it;
            }
        }
        m_apart.reserve(m_apart.size() + 1); // the thread below is kept once started
        ++m_running;
        try {
            auto ended = std::make_shared<std::atomic<bool>>(false);
            m_apart.push_back({std::thread([this, job, ended]() mutable {
                                   job();
                                   job = nullptr;
                                   std::lock_guard done(m_mutex);
                                   finished();
                                   *ended = true;
                               }),
                               ended});
        } catch (const std::system_error&) {
            // No thread to be had: it waits its turn in the pool.
            --m_running;
            enqueue(std::move(job));
            m_wake.notify_one();
        }
    }

    void waitForIdle()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
    }

    int max() const { return m_max; }

private:
    // These run under m_mutex.
    void drainWithApplication()
    {
        if (!m_drainsWithApplication && QCoreApplication::instance()) {
            m_drainsWithApplication = true;
            qAddPostRoutine([] { pool().drain(); });
        }
    }
    void enqueue(std::function<void()> job)
    {
        m_queue.push_back(std::move(job));
        // A thread more only while the waiting jobs outnumber the idle threads.
        if (int(m_queue.size()) > m_idle && int(m_threads.size()) < m_max)
            m_threads.emplace_back([this] { serve(); });
    }
    void finished()
    {
        --m_running;
        if (m_queue.empty() && m_running == 0)
            m_done.notify_all();
    }

    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            std::function<void()> job = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
            lock.unlock();
            job();
            job = nullptr; // its captures go before the job counts as done
            lock.lock();
            finished();
        }
    }

    const int m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    // Threads of jobs apart: joined when the pool drains, or once ended.
    struct Apart {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Apart> m_apart;
    int m_idle = 0;
    int m_running = 0;
    std::atomic<bool> m_stopping{false};
    bool m_drainsWithApplication = false;
};

Pool& pool()
{
    static Pool p;
    return p;
}

} // namespace

void Worker::start(std::function<void()> job)
{
    if (job)
        pool().start(std::move(job));
}

void Worker::startApart(std::function<void()> job)
{
    if (job)
        pool().startApart(std::move(job));
}

void Worker::forEach(std::size_t count, const std::function<void(std::size_t)>& fn)
{
    if (count == 0)
        return;
    struct Share {
        std::atomic<std::size_t> next{0};
        std::mutex m;
        std::condition_variable allDone;
        std::size_t finished = 0;
    };
    auto share = std::make_shared<Share>();
    const std::size_t total = count;
    // Each taker runs indices until none are left; a helper that starts late
    // finds none and leaves at once.
    auto take = [share, total, &fn] {
        std::size_t done = 0;
        for (std::size_t i; (i = share->next.fetch_add(1)) < total; ++done)
            fn(i);
        if (done == 0)
            return;
        std::lock_guard lock(share->m);
        share->finished += done;
        if (share->finished == total)
            share->allDone.notify_all();
    };
    const std::size_t helpers = std::min<std::size_t>(count - 1, std::size_t(pool().max()));
    for (std::size_t h = 0; h < helpers; ++h)
        pool().start(take);
    take();
    // `fn` lives on this stack: wait for every index taken, also by helpers.
    std::unique_lock lock(share->m);
    share->allDone.wait(lock, [&] { return share->finished == total; });
}

int Worker::threads() { return pool().max(); }

bool Worker::stopping() { return pool().stopping(); }

void Worker::waitForIdle() { pool().waitForIdle(); }

} // namespace platform
