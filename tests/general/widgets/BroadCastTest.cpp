/*
 * Runs the scrolling message strip through its queue and checks when it goes away. The strip is
 * one shared instance that getInstance creates when there is none, and it disposes itself after
 * the last message.
 */
#include "general/widgets/BroadCast.h"
#include "support/StageFixture.h"

using namespace mirvo;

class BroadCastTest : public testsupport::StageFixture {
protected:
    void TearDown() override
    {
        // Stops the strip while the fixture's stage still exists, so the next test gets a new one.
        BroadCast::stop();
        StageFixture::TearDown();
    }
};

TEST_F(BroadCastTest, QueuedMessagesRunInOrderThenTheStripGoes)
{
    auto strip = BroadCast::getInstance();
    EXPECT_EQ(strip->stage(), stage.get());
    EXPECT_EQ(strip->x(), 1000); // no background
    EXPECT_EQ(strip->ctnMask()->clipRect(), QRectF(0, 0, 800, 30));
    int completes = 0;
    strip->onComplete = [&] { ++completes; };
    strip->showBroadCast("first message", 1, 360);
    strip->showBroadCast("second");
    strip->showBroadCast("third");
    EXPECT_EQ(strip->queued(), 2);
    const double w1 = strip->txtBroadcast->width();
    // The text travels the 800 px strip plus its own width at 360 px per second; the two waits
    // look 50 ms before and after that end.
    const double d1 = std::floor(800 + w1) / 360 * 1000;
    wait(d1 - 50);
    EXPECT_EQ(strip->txtBroadcast->text(), "first message");
    wait(100);
    EXPECT_EQ(strip->txtBroadcast->text(), "second");
    EXPECT_EQ(strip->tweenText->totalTime(), std::floor(800 + strip->txtBroadcast->width()) / 180); // queued: 180
    wait(20000);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(BroadCast::hasInstance());
    EXPECT_TRUE(strip->isDisposed()); // the caller's handle is safe but dead
    EXPECT_EQ(strip->stage(), nullptr);
    auto fresh = BroadCast::getInstance();
    EXPECT_NE(fresh, strip);
}

TEST_F(BroadCastTest, RepeatZeroRunsForeverAndTheQueueWaits)
{
    auto strip = BroadCast::getInstance();
    strip->showBroadCast("forever", 0);
    strip->showBroadCast("never");
    wait(60000);
    EXPECT_EQ(strip->txtBroadcast->text(), "forever");
    EXPECT_EQ(strip->queued(), 1);
    BroadCast::stop();
    EXPECT_FALSE(BroadCast::hasInstance());
    // Stopping also takes the endless tween out of the juggler.
    EXPECT_EQ(platform::Juggler::main().size(), 0);
}
