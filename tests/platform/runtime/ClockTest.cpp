/*
 * Drives the shared clock by hand: each test registers timers, moves time with advance, and checks
 * which callbacks ran and what now() read inside them. The absolute times expected here hold only
 * if the clock reads zero when a test begins.
 */
#include "platform/runtime/Clock.h"
#include "support/TestEnv.h"

#include <vector>

using platform::Clock;

class ClockTest : public testsupport::TempFoldersTest {};

TEST_F(ClockTest, FiresInDueOrderAtTheirOwnTimes)
{
    auto& c = Clock::instance();
    std::vector<std::pair<int, double>> fired;
    c.setTimeout(30, [&] { fired.push_back({3, c.now()}); });
    c.setTimeout(10, [&] { fired.push_back({1, c.now()}); });
    c.setTimeout(10, [&] { fired.push_back({2, c.now()}); }); // tie keeps insertion order
    c.advance(25);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair(1, 10.0));
    EXPECT_EQ(fired[1], std::make_pair(2, 10.0));
    EXPECT_EQ(c.now(), 25);
    // 25 + 5 lands exactly on the due time of the timer registered first, and reaching it is
    // enough to fire.
    c.advance(5);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair(3, 30.0));
}

TEST_F(ClockTest, RepeatingTimersAndCancelFromInsideTheCallback)
{
    auto& c = Clock::instance();
    int count = 0;
    platform::TimerId id = 0;
    // The callback holds id by reference, since setInterval returns it only after the lambda is
    // built. The run at 300 clears it.
    id = c.setInterval(100, [&] {
        if (++count == 3)
            c.clear(id);
    });
    c.advance(1000);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(c.isPending(id));
}

TEST_F(ClockTest, TimerSetByACallbackFiresWithinTheSameAdvance)
{
    auto& c = Clock::instance();
    double at = -1;
    // Due at 10 + 10 = 20, counted from the outer callback's own time and not from 50.
    c.setTimeout(10, [&] { c.setTimeout(10, [&] { at = c.now(); }); });
    c.advance(50);
    EXPECT_EQ(at, 20);
}

TEST_F(ClockTest, ScopedTimerCancelsWhenItsOwnerGoes)
{
    bool fired = false;
    {
        platform::ScopedTimer t;
        t.start(10, [&] { fired = true; });
        EXPECT_TRUE(t.isActive());
    }
    Clock::instance().advance(100);
    EXPECT_FALSE(fired);
    EXPECT_EQ(Clock::instance().pendingCount(), 0u);
}
