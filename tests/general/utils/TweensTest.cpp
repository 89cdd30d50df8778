/*
 * Checks the easing curves, the path animations and the counting label by running them on the main
 * juggler and reading what they leave on the target. Each animation is made first, then handed to
 * the juggler, and advances only while the fixture's wait runs, so expected values follow from the
 * milliseconds waited so far. The counter's play returns a tween that counts only once the caller
 * adds it, while its step can be read straight away.
 */
#include "platform/display/Quad.h"
#include "support/StageFixture.h"
#include "general/utils/ActionEnterFrame.h"
#include "general/utils/ActionTransitions.h"
#include "general/utils/TweenCoinUtils.h"

#include <numbers>

using namespace mirvo;
using platform::Juggler;

class TweensTest : public testsupport::StageFixture {
protected:
    std::shared_ptr<platform::Quad> coin = std::make_shared<platform::Quad>(10, 10);
};

TEST_F(TweensTest, NamedTransitions)
{
    EXPECT_EQ(ActionTransitions::getTransition("easeInQuad")(0.5), 0.25);
    EXPECT_EQ(ActionTransitions::getTransition("easeIn")(0.5),
              platform::Transitions::getTransition("easeIn")(0.5));
    // Steps of 0.125 are exact in binary, so the loop really reaches 1 and compares nine points.
    for (double x = 0; x <= 1; x += 0.125)
        EXPECT_EQ(ActionTransitions::easeOutJump(x), ActionTransitions::easeOutSine(x));
    // A plain power curve would give 2^-10 here rather than 0, so the ends are compared exactly.
    EXPECT_EQ(ActionTransitions::easeInExpo(0), 0);
    EXPECT_EQ(ActionTransitions::easeOutExpo(1), 1);
    EXPECT_EQ(ActionTransitions::easeInOutExpo(0), 0);
    EXPECT_EQ(ActionTransitions::easeInOutExpo(1), 1);
    // The second half mirrors the first: 1 - 4 * 0.25^3 = 0.9375.
    EXPECT_NEAR(ActionTransitions::easeInOutCubic(0.75), 1 - 0.125 / 2, 1e-12);
    // An unknown name gives an empty function, so test the result before calling it.
    EXPECT_FALSE(ActionTransitions::getTransition("noSuchEase"));
}

TEST_F(TweensTest, JumpArcsAboveTheLineAndLands)
{
    coin->setPosition(0, 0);
    auto jump = std::make_shared<ActionEnterFrame>(coin, 1.0);
    jump->jumpTo(200, 0, 0, -100, 1);
    Juggler::main().add(jump);
    wait(501);
    EXPECT_NEAR(coin->x(), 100, 2);
    EXPECT_NEAR(coin->y(), -100, 0.1);
    wait(600);
    EXPECT_EQ(coin->x(), 200);
    EXPECT_NEAR(coin->y(), 0, 1e-9);

    // Two jumps touch the line half way.
    coin->setPosition(0, 0);
    // The finished action is used again. Two jumps give each arc half a second, so the coin is
    // down where the single jump peaked.
    jump->reset(coin, 1.0);
    jump->jumpTo(200, 0, 0, -100, 2);
    Juggler::main().add(jump);
    wait(501);
    EXPECT_NEAR(coin->y(), 0, 0.5);
}

TEST_F(TweensTest, BezierPathsFollowTheirControlOffsetsAndOtherMovement)
{
    // Two points: a straight line at the cube of the progress.
    coin->setPosition(0, 0);
    auto path = std::make_shared<ActionEnterFrame>(coin, 1.0);
    path->bezierTo({{0, 0}, {100, 0}});
    path->autoRotation = true;
    Juggler::main().add(path);
    wait(501);
    EXPECT_NEAR(coin->x(), 100 * 0.125, 0.5);
    // Heading right is angle 0, so autoRotation adds a quarter turn to the heading.
    EXPECT_NEAR(coin->rotation(), std::numbers::pi / 2, 1e-9); // travelling right
    wait(600);
    EXPECT_EQ(coin->x(), 100);

    // Three points: the middle one is both inner controls.
    ActionEnterFrame three(coin, 1.0);
    // The offsets are there as soon as bezierTo returns; this action never joins the juggler.
    three.bezierTo({{0, 0}, {50, 80}, {100, 0}});
    ASSERT_EQ(three.controlOffsets().size(), 4u);
    EXPECT_EQ(three.controlOffsets()[1], QPointF(50, 80));
    EXPECT_EQ(three.controlOffsets()[2], QPointF(50, 80));

    // Another tween moving the target at the same time adds its movement.
    coin->setPosition(0, 0);
    auto jump = std::make_shared<ActionEnterFrame>(coin, 1.0);
    // This jump has no height and ends at y 0, so a final y of 50 can come only from the drift.
    jump->jumpTo(100, 0, 0, 0, 1);
    auto drift = std::make_shared<platform::Tween>(coin, 1.0);
    drift->animate("y", 50);
    Juggler::main().add(drift);
    Juggler::main().add(jump);
    wait(1100);
    EXPECT_NEAR(coin->x(), 100, 1e-9);
    EXPECT_NEAR(coin->y(), 50, 1e-9);
}

TEST_F(TweensTest, CoinCountsInFiftyMillisecondTicks)
{
    auto label = std::make_shared<platform::TextField>(200, 40);
    TweenCoinUtils counter;
    QStringList shown;
    // Reads the label inside the callback, which therefore has to run after the new text is set.
    counter.callbackOnUpdate = [&] { shown << label->text(); };
    // One second holds 20 ticks, so the step is 1000 / 20 = 50 and the 19th text is 950.
    Juggler::main().add(counter.play(label, 0, 1000, 1));
    wait(1030);
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.first(), "50");
    EXPECT_EQ(shown.at(18), "950");
    EXPECT_EQ(shown.last(), "1,000");

    shown.clear();
    Juggler::main().add(counter.play(label, 500, 100, 0.3, false));
    // Six ticks for -400 give -66.7, kept as -67. Five steps reach 165, and the sixth tick shows
    // the exact end value instead of 98.
    EXPECT_EQ(counter.step(), -67);
    wait(400);
    EXPECT_EQ(shown, QStringList({"433", "366", "299", "232", "165", "100"}));

    // Pulse mode: 9 steps of 25, a 0.6 s pulse, 9 more, then the end value.
    shown.clear();
    int completions = 0;
    bool endShownAfter = false;
    counter.callbackOnComplete = [&] { ++completions; endShownAfter = label->text() != "1,000"; };
    Juggler::main().add(counter.play(label, 0, 1000, 1, true, true));
    wait(550);
    EXPECT_EQ(shown.last(), "225");
    wait(300);
    EXPECT_GT(label->scaleX(), 1.2);
    wait(740); // 1.59 s
    // 18 steps of 25 make 450; the end value then covers the remaining 550 at once.
    EXPECT_EQ(shown.last(), "450");
    wait(100); // 1.69 s
    EXPECT_EQ(shown.last(), "1,000");
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(endShownAfter); // the completion runs before the end value shows
    EXPECT_NEAR(label->scaleX(), 1, 1e-9);
    counter.callbackOnComplete = nullptr;

    // A caller's own completion replaces the counter's finish.
    shown.clear();
    auto t = counter.play(label, 0, 100, 0.1);
    bool own = false;
    // The end value is written by the completion handler that play sets. Replacing it leaves the
    // label at 50, the first of two ticks.
    t->onComplete = [&] { own = true; };
    Juggler::main().add(t);
    wait(200);
    EXPECT_TRUE(own);
    EXPECT_EQ(label->text(), "50");

    // Guards: a run under one tick, a step beyond 32 bits, a label that goes.
    Juggler::main().add(counter.play(label, 0, 5, 0.01));
    wait(100);
    EXPECT_EQ(label->text(), "5");
    counter.play(label, 0, 1e12, 1);
    // 1e12 over 20 ticks is 5e10, so the step is held at the 32-bit maximum.
    EXPECT_EQ(counter.step(), std::numeric_limits<std::int32_t>::max());
    auto gone = std::make_shared<platform::TextField>(10, 10);
    Juggler::main().add(counter.play(gone, 0, 100, 1));
    gone.reset();
    wait(2000);
    EXPECT_EQ(Juggler::main().size(), 0);
}

TEST_F(TweensTest, CounterThatGoesLeavesItsLabelAlone)
{
    auto label = std::make_shared<platform::TextField>(200, 40);
    auto counter = std::make_unique<TweenCoinUtils>();
    int updates = 0;
    counter->callbackOnUpdate = [&] { ++updates; };
    // Both callbacks raise the same number, so the last check also rules out a late completion.
    counter->callbackOnComplete = [&] { ++updates; };
    Juggler::main().add(counter->play(label, 0, 1000, 1));
    wait(120);
    const QString shown = label->text();
    const int seen = updates;
    ASSERT_GT(seen, 0);
    counter.reset(); // its tween runs on in the juggler
    wait(1200);
    EXPECT_EQ(label->text(), shown);
    EXPECT_EQ(updates, seen);
}
