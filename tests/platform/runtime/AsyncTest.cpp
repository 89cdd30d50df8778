/*
 * Covers the runtime's basics: posted callbacks, the guard that drops stale ones, the result type
 * and the network address rule. Posted work runs only when a test spins the event loop, so the
 * tests can change or destroy an owner between posting and running. The last test uses a child
 * process, because what it checks happens while a process shuts down.
 */
#include "platform/runtime/Async.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/Result.h"
#include "support/TestEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::LifetimeGuard;

TEST(Async, PostRunsAfterTheCallerInOrder)
{
    std::vector<int> order;
    platform::post([&] { order.push_back(1); });
    platform::post([&] {
        order.push_back(2);
        // Posting from inside a posted callback queues the new one behind it; the 0 pushed by the
        // test itself still comes first.
        platform::post([&] { order.push_back(3); });
    });
    order.push_back(0);
    testsupport::spinUntil([&] { return order.size() == 4; });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Async, GuardDropsCallbacksOfAGoneOwnerOrAnEarlierStep)
{
    int calls = 0;
    std::function<void(int)> early;
    std::function<void(int)> current;
    {
        LifetimeGuard guard;
        early = guard.wrap([&](int n) { calls += n; });
        early(1);
        // Starts a new step: callbacks wrapped before this call go dead, while later wraps work.
        // Of the calls so far only 1 and 1 * 10 count, hence 11.
        guard.nextStep();
        current = guard.wrap([&](int n) { calls += n * 10; });
        early(1);   // earlier step: dropped
        current(1); // runs
        EXPECT_EQ(calls, 11);
        auto ticket = guard.ticket();
        EXPECT_TRUE(ticket.valid());
        guard.invalidate();
        EXPECT_FALSE(ticket.valid());
        current(1); // disposed owner: dropped
        // Wrapped after invalidate() and called once the guard is destroyed, so the wrapper must
        // be able to tell that without touching the guard.
        current = guard.wrap([&](int n) { calls += n * 100; });
    }
    current(1); // guard gone: dropped
    EXPECT_EQ(calls, 11);
}

TEST(Async, AGuardedPostDoesNothingOnceItsOwnerIsGone)
{
    bool ran = false;
    // Held by pointer so that the test can destroy it between the post and the first turn of the
    // event loop.
    auto guard = std::make_unique<LifetimeGuard>();
    platform::post(guard->wrap([&] { ran = true; }));
    guard.reset();
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_FALSE(ran);
}

TEST(Result, CarriesAValueOrACodeAndMessage)
{
    // A plain value converts to a good result, and an Error converts to a failed Status further
    // down, so functions can return either directly.
    platform::Result<int> good = 7;
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 7);
    EXPECT_TRUE(good.code().isEmpty());

    auto bad = platform::Result<int>::fail("DiskFull", "no room for the package");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.code(), "DiskFull");
    EXPECT_EQ(bad.message(), "no room for the package");
    EXPECT_EQ(bad.valueOr(3), 3);
    EXPECT_EQ(bad.value(), 0); // misuse: a warning and a default, no throw

    platform::Status done;
    EXPECT_TRUE(done.ok());
    platform::Status refused = platform::Error{"Refused", "why"};
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.code(), "Refused");
}

TEST(Network, OneAddressCheck)
{
    struct Case {
        const char* address;
        bool strict;   // loopback http not allowed
        bool loopback; // loopback http allowed
    };
    const Case cases[] = {
        {"https://portal.example/ws", true, true},
        {"HTTPS://portal.example/ws", true, true},
        {"http://portal.example/ws", false, false},
        {"http://127.0.0.1:8080/ws", false, true},
        {"http://127.3.4.5/ws", false, true},
        {"http://localhost/ws", false, true},
        {"http://[::1]:80/ws", false, true},
        {"http://10.0.0.1/ws", false, false},
        {"ftp://127.0.0.1/x", false, false},
        {"https:///nohost", false, false},
        {"", false, false},
        {"not an address", false, false},
    };
    for (const bool allow : {false, true}) {
        platform::Network::setLoopbackHttpAllowed(allow);
        for (const Case& c : cases)
            EXPECT_EQ(platform::Network::isAllowedAddress(QString::fromUtf8(c.address)), allow ? c.loopback : c.strict)
                << c.address << " loopback allowed " << allow;
    }
    // The setting is shared by the whole process, so it is put back to strict for the tests that
    // follow.
    platform::Network::setLoopbackHttpAllowed(false);
}

// The manager's worker thread, left running at exit() with a request out,
// meets Qt's TLS backend already torn down: a crash after every test passed.
TEST(Network, TheWorkerThreadGoesWithTheApplicationObject)
{
    QProcess child;
    child.start(testsupport::buildDir() + "/bin/network_teardown_child", QStringList{});
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    ASSERT_TRUE(child.waitForFinished(60000));
    // A crash ends the child with CrashExit, which the exit code alone would not show reliably.
    // The child's output is printed on failure.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString() << child.readAllStandardError().toStdString();
}
