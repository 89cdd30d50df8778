/*
 * Steps a juggler through chosen amounts of time and checks property values, callback counts and
 * which animations it still holds. Nothing waits for real time: a test adds tweens or delayed
 * calls, calls advanceTime, then reads the quad. The frame driver test goes the other way round,
 * moving the shared clock and letting a started Display advance the shared juggler. The transition
 * test needs neither and calls the easing functions directly.
 */
#include "platform/display/Display.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Clock.h"
#include "support/TestEnv.h"

using namespace platform;

// GoogleTest builds a new fixture for each test, so the juggler and quad start fresh. The numbers
// below rely on the quad starting at x 0, y 0 and alpha 1.
class JugglerTest : public testsupport::TempFoldersTest {
protected:
    void TearDown() override
    {
        // The shared juggler outlives a test, so a tween left there could be advanced by a later
        // one.
        Juggler::main().purge();
        TempFoldersTest::TearDown();
    }
    Juggler juggler;
    std::shared_ptr<Quad> quad = std::make_shared<Quad>(10, 10);
};

TEST_F(JugglerTest, DelayThenEasedMoveAndCallbacksInOrder)
{
    QStringList log;
    auto t = std::make_shared<Tween>(quad, 1.0, Transitions::EASE_IN);
    t->moveTo(100, 0);
    t->setDelay(0.5);
    t->onStart = [&] { log << "start"; };
    t->onComplete = [&] { log << "complete"; };
    juggler.add(t);
    juggler.advanceTime(0.4);
    EXPECT_EQ(quad->x(), 0);
    EXPECT_TRUE(log.isEmpty());
    // The first 0.1 uses up the rest of the delay and the other 0.5 goes to the tween: time beyond
    // the delay is not lost. The cubic ease-in then gives 0.5^3 = 0.125 of the way.
    juggler.advanceTime(0.6); // 0.5 into the run
    EXPECT_NEAR(quad->x(), 100 * 0.125, 1e-9);
    juggler.advanceTime(2.0);
    EXPECT_EQ(quad->x(), 100);
    EXPECT_EQ(log, QStringList({"start", "complete"}));
    EXPECT_FALSE(juggler.contains(t.get()));
}

TEST_F(JugglerTest, RepeatReverseAndRepeatDelay)
{
    int repeats = 0, completes = 0;
    auto t = std::make_shared<Tween>(quad, 1.0);
    t->animate("alpha", 0);
    t->setRepeatCount(3);
    t->setReverse(true);
    t->setRepeatDelay(0.5);
    t->onRepeat = [&] { ++repeats; };
    t->onComplete = [&] { ++completes; };
    juggler.add(t);
    juggler.advanceTime(1.0);
    EXPECT_EQ(quad->alpha(), 0);
    // The repeat is reported when the cycle ends, before the repeat delay has been waited out.
    EXPECT_EQ(repeats, 1);
    juggler.advanceTime(0.5); // the repeat delay: nothing moves
    EXPECT_EQ(quad->alpha(), 0);
    juggler.advanceTime(0.5); // reversed cycle, half way back
    EXPECT_NEAR(quad->alpha(), 0.5, 1e-9);
    // One step crosses several boundaries: 0.5 finishes the way back, 0.5 is the second repeat
    // delay and 1.0 runs the whole third cycle. The last cycle ends in onComplete rather than
    // onRepeat, hence 2 repeats for a count of 3.
    juggler.advanceTime(0.5 + 0.5 + 1.0);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(quad->alpha(), 0); // third cycle runs forward again

    // repeatCount 0 runs until removed.
    auto endless = std::make_shared<Tween>(quad, 0.1);
    endless->setRepeatCount(0);
    int n = 0;
    endless->onRepeat = [&] { ++n; };
    juggler.add(endless);
    // Each step is exactly one cycle long, so 50 steps give 50 repeats.
    for (int i = 0; i < 50; ++i)
        juggler.advanceTime(0.1);
    EXPECT_EQ(n, 50);
    EXPECT_TRUE(juggler.contains(endless.get()));
}

TEST_F(JugglerTest, ChainedTweenStartsWhenTheFirstCompletes)
{
    auto first = std::make_shared<Tween>(quad, 1.0);
    first->animate("x", 10);
    auto second = std::make_shared<Tween>(quad, 1.0);
    second->animate("y", 20);
    first->nextTween = second;
    juggler.add(first);
    juggler.advanceTime(1.0);
    EXPECT_EQ(quad->x(), 10);
    // The juggler takes in the next tween itself during the step that completes the first; the
    // test never adds it.
    EXPECT_TRUE(juggler.contains(second.get()));
    juggler.advanceTime(1.0);
    EXPECT_EQ(quad->y(), 20);
    EXPECT_EQ(juggler.size(), 0);
}

TEST_F(JugglerTest, ResetMakesATweenAsNewForReuse)
{
    auto t = std::make_shared<Tween>(quad, 1.0);
    int oldCallback = 0;
    t->animate("x", 50);
    t->setRepeatCount(2);
    t->onComplete = [&] { ++oldCallback; };
    juggler.add(t);
    juggler.advanceTime(2.0);
    EXPECT_EQ(oldCallback, 1);

    auto other = std::make_shared<Quad>(1, 1);
    // The finished tween has already left the juggler, so it can be given a new target and added
    // again. Reset must also drop the old callback, or the second run would raise oldCallback to
    // 2.
    t->reset(other, 0.5, Transitions::EASE_OUT);
    EXPECT_EQ(t->repeatCount(), 1);
    EXPECT_FALSE(t->onComplete);
    EXPECT_FALSE(t->animatesProperty("x"));
    EXPECT_EQ(t->currentTime(), 0);
    t->animate("y", 8);
    juggler.add(t);
    juggler.advanceTime(0.5);
    EXPECT_EQ(other->y(), 8);
    EXPECT_EQ(oldCallback, 1);
}

TEST_F(JugglerTest, RemoveByTargetStopAllAndTargetLifetime)
{
    auto other = std::make_shared<Quad>(1, 1);
    int calls = 0;
    juggler.tween(quad, 1.0, {{"x", 10}});
    juggler.tween(other, 1.0, {{"x", 10}});
    juggler.delayCall([&] { ++calls; }, 0.5, quad.get()); // tied to quad
    juggler.delayCall([&] { ++calls; }, 0.5);
    EXPECT_TRUE(juggler.containsTweens(quad.get()));
    // Takes out the tween on quad and the delayed call tied to it. The untied call still fires,
    // which is why calls ends at 1.
    juggler.removeTweens(quad.get());
    EXPECT_FALSE(juggler.containsTweens(quad.get()));
    juggler.advanceTime(1.0);
    EXPECT_EQ(quad->x(), 0);
    EXPECT_EQ(other->x(), 10);
    EXPECT_EQ(calls, 1);

    juggler.tween(quad, 1.0, {{"x", 10}});
    juggler.repeatCall([&] { ++calls; }, 0.1);
    juggler.purge();
    juggler.advanceTime(1.0);
    EXPECT_EQ(juggler.size(), 0);
    EXPECT_EQ(calls, 1);

    // A tween whose target is gone stops quietly instead of touching it.
    auto temp = std::make_shared<Quad>(1, 1);
    bool completed = false;
    auto t = juggler.tween(temp, 1.0, {{"x", 10}});
    t->onComplete = [&] { completed = true; };
    // Drops the last owner of the target while t keeps the tween itself alive, so the result
    // depends on the tween not owning its target.
    temp.reset();
    juggler.advanceTime(1.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(juggler.size(), 0);
}

TEST_F(JugglerTest, CallbacksMayRemoveAndAddDuringAnAdvance)
{
    auto a = std::make_shared<Tween>(quad, 1.0);
    auto b = std::make_shared<Tween>(quad, 1.0);
    int bUpdates = 0;
    b->onUpdate = [&] { ++bUpdates; };
    // Runs before b gets its turn because a was added first. The order inside matters too: the
    // purge empties the juggler, a included, and the delayed call added after it is the one entry
    // left.
    a->onUpdate = [&] {
        juggler.remove(b.get());
        juggler.purge();
        juggler.delayCall([] {}, 1);
    };
    juggler.add(a);
    juggler.add(b);
    juggler.advanceTime(0.1);
    EXPECT_EQ(bUpdates, 0);
    EXPECT_EQ(juggler.size(), 1);
}

TEST_F(JugglerTest, FrameDriverAdvancesTheSharedClockAtSixtyFrames)
{
    Display display([] { return std::make_shared<Sprite>(); });
    bool rootMade = false;
    display.setRootCreatedCallback([&](const DisplayObjectPtr&) { rootMade = true; });
    // A root callback set after the constructor is therefore still in time to be called.
    EXPECT_FALSE(display.root()); // made after construction returns
    int frames = 0;
    display.stage()->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    Juggler::main().tween(quad, 1.0, {{"x", 60}});
    display.start();
    // The clock counts milliseconds. Thirty frames take 500 ms, and the extra one keeps the
    // thirtieth within the advance without reaching the next.
    Clock::instance().advance(501);
    EXPECT_TRUE(rootMade);
    EXPECT_EQ(display.stage()->numChildren(), 1);
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(quad->x(), 30, 1e-6); // 30 frames of 1/60 s
    display.stop();
    Clock::instance().advance(500);
    EXPECT_EQ(frames, 30);
    display.start();
    // Half of the one-second tween is left, so this runs past its end and x lands exactly on 60.
    Clock::instance().advance(1000);
    EXPECT_EQ(quad->x(), 60);
}

TEST(TransitionsTest, NamedTransitionsAndRegistry)
{
    for (const char* n : {"linear", "easeIn", "easeOut", "easeInOut", "easeOutIn", "easeInBack", "easeOutBack",
                             "easeInOutBack", "easeOutInBack", "easeInElastic", "easeOutElastic", "easeInOutElastic",
                             "easeOutInElastic", "easeInBounce", "easeOutBounce", "easeInOutBounce", "easeOutInBounce"}) {
        auto f = Transitions::getTransition(n);
        ASSERT_TRUE(f) << n;
        // Only the end points are common to these curves; the back ones leave the 0 to 1 range in
        // between.
        EXPECT_NEAR(f(0), 0, 1e-9) << n;
        EXPECT_NEAR(f(1), 1, 1e-9) << n;
    }
    EXPECT_LT(Transitions::getTransition("easeInBack")(0.2), 0); // backs up first
    EXPECT_GT(Transitions::getTransition("easeOutBack")(0.8), 1); // overshoots
    // Cubic ease-out: 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_NEAR(Transitions::getTransition("easeOut")(0.5), 0.875, 1e-12);
    // An unknown name yields an empty function, not a default easing, so callers have to test it.
    EXPECT_FALSE(Transitions::getTransition("noSuchEase"));
    Transitions::registerTransition("half", [](double) { return 0.5; });
    EXPECT_EQ(Transitions::getTransition("half")(0.9), 0.5);
}

TEST_F(JugglerTest, WhatAStepRemovesLivesToItsEndAndTheIndexFollowsEveryRemoval)
{
    // Only the juggler holds these: a callback that purges must not destroy
    // the tween whose callback is running, nor one later in the step.
    std::weak_ptr<Tween> first, last;
    {
        auto a = std::make_shared<Tween>(quad, 1.0);
        auto b = std::make_shared<Tween>(quad, 1.0);
        // Captures the fixture and not a: a tween holding a shared pointer to itself in its
        // callback would never expire.
        a->onUpdate = [this] { juggler.purge(); };
        first = a;
        last = b;
        juggler.add(a);
        juggler.add(b);
    }
    juggler.advanceTime(0.1);
    // By now the step is over and has let go of both tweens.
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(last.expired());
    EXPECT_EQ(juggler.size(), 0);

    // Removed in the middle, the rest keep their order and are still found;
    // a removed one can come back and is found again.
    std::vector<TweenPtr> tweens;
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) {
        tweens.push_back(std::make_shared<Tween>(quad, 10.0));
        tweens.back()->onUpdate = [&order, i] { order.push_back(i); };
        juggler.add(tweens.back());
        juggler.add(tweens.back()); // a second add changes nothing
    }
    juggler.remove(tweens[1].get());
    juggler.remove(tweens[3].get());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(juggler.contains(tweens[i].get()), i != 1 && i != 3) << i;
    juggler.add(tweens[1]);
    EXPECT_TRUE(juggler.contains(tweens[1].get()));
    juggler.advanceTime(0.1);
    // The re-added tween 1 goes to the end instead of its old place. A double add that counted
    // would show here as repeated numbers.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 5, 1}));
    // Tween 5 stands just before tween 1, so removing it shifts tween 1, which must still be found
    // at its new place. Tweens 0, 2, 4 and 1 remain.
    juggler.remove(tweens[5].get());
    EXPECT_TRUE(juggler.contains(tweens[1].get()));
    EXPECT_FALSE(juggler.contains(tweens[5].get()));
    EXPECT_EQ(juggler.size(), 4);
}
