/*
 * Sends scripted touches to controls on a test stage and checks their scale, their tap count and
 * the number of active sound channels, then checks that background music loops, mutes and stops.
 * The fixture installs a click sound and one quad before a test, and removes the click and the
 * music afterwards, because AudioUtils is used through static calls. touch() delivers a phase and
 * wait() lets a number of milliseconds pass, so the waits decide which moment of a tween or a
 * sound is seen. A click is read from the channel count right after the release, before it can run
 * out.
 */
#include "support/Wav.h"
#include "platform/display/Button.h"
#include "platform/display/Quad.h"
#include "platform/ui/ScrollContainer.h"
#include "support/StageFixture.h"
#include "general/utils/AudioUtils.h"
#include "general/widgets/ButtonUtils.h"

#include <QtEndian>

#include <cmath>

using namespace mirvo;
using platform::TouchPhase;

namespace {
using testsupport::wav;
} // namespace

class TouchFeedbackTest : public testsupport::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // The sound must be over within the 300 ms the tests wait after a tap, since a channel
        // that is still active would count as the next click.
        click = platform::Sound::fromData(wav(100), "wav");
        AudioUtils::setClickSound(click);
        target = std::make_shared<platform::Quad>(100, 100);
        // The quad covers 100 to 200 on both axes, so the touches at (150, 150) land on its
        // centre.
        target->setPosition(100, 100);
        stage->addChild(target);
    }
    void TearDown() override
    {
        // The click sound and the music belong to static state that would otherwise reach into the
        // next test.
        AudioUtils::setClickSound(nullptr);
        AudioUtils::stopBackground();
        StageFixture::TearDown();
    }
    platform::SoundPtr click;
    std::shared_ptr<platform::Quad> target;
};

TEST_F(TouchFeedbackTest, PressShrinksReleaseClicksThenCallsThenGrowsBack)
{
    QStringList order;
    // Stays -1 if the callback never runs, which sets that case apart from a callback that found
    // no active channel.
    int clicksAtCallback = -1;
    ButtonUtils::addTouchEffect(target, [&](platform::TouchEvent& e) {
        order << "callback";
        EXPECT_TRUE(e.getTouch(target.get(), TouchPhase::Ended));
        // The check is limited to the first call, because the second release below comes in the
        // middle of the press, when the scale is not yet 0.9.
        if (order.size() == 1) {
            clicksAtCallback = platform::SoundMixer::activeChannels();
            EXPECT_NEAR(target->scaleX(), 0.9, 1e-9); // the scale-back has not started
        }
    });
    touch(1, TouchPhase::Began, {150, 150});
    // 84 of the 150 ms give 1 - 0.1 * 0.56 = 0.944, inside the tolerance of 0.02 around 0.95.
    wait(84);
    EXPECT_NEAR(target->scaleX(), 0.95, 0.02); // linear toward 0.9 over 0.15 s
    wait(100);
    EXPECT_NEAR(target->scaleX(), 0.9, 1e-9);
    touch(1, TouchPhase::Ended, {150, 150});
    // There is no wait after the release, so the callback must have run inside the touch call
    // itself.
    EXPECT_EQ(order, QStringList({"callback"}));
    EXPECT_EQ(clicksAtCallback, 1); // the click started before the callback
    wait(200);
    EXPECT_NEAR(target->scaleX(), 1, 1e-9);
    EXPECT_GE(ButtonUtils::tweenPoolSize(), 1);

    // A release while the press still runs ends at the base scale.
    touch(2, TouchPhase::Began, {150, 150});
    // After 50 of 150 ms the scale is near 0.967. The press tween must give way to the release, or
    // the two would compete and the quad could end at 0.9.
    wait(50);
    touch(2, TouchPhase::Ended, {150, 150});
    wait(300);
    EXPECT_NEAR(target->scaleX(), 1, 1e-9);
}

// Every kind of button, in a list that scrolls vertically, under every
// gesture: only a touch that ends still pressed and inside the slop taps, and
// the face always comes back. platform::Button follows the same rule.
TEST_F(TouchFeedbackTest, TheTouchTableOfTheButtonModel)
{
    using Offsets = std::vector<std::pair<TouchPhase, QPointF>>; // from the button's centre
    // The first 50 is the way from the centre to the edge. The row that ends at 50 + 20 must still
    // tap, so it relies on TAP_SLOP not being below 20.
    constexpr double OUT = 50 + platform::Touch::TAP_SLOP + 10;  // beyond the slop of a 100 px button
    // One row is a script of touch steps with one expected outcome, which has to hold for every
    // kind of button below.
    struct Gesture {
        const char* name;
        Offsets steps;
        bool systemCancel; // the system takes the touch after the steps
        // The expected outcome: exactly one tap if true, none if false.
        bool taps;
    };
    const Gesture gestures[] = {
        {"press and release inside", {{TouchPhase::Began, {0, 0}}, {TouchPhase::Ended, {0, 0}}}, false, true},
        {"a mouse click that moves a pixel or two",
         {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {1, 0}}, {TouchPhase::Moved, {2, 1}}, {TouchPhase::Ended, {2, 1}}},
         false, true},
        {"released off the button but within the slop",
         {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {50 + 20, 0}}, {TouchPhase::Ended, {50 + 20, 0}}}, false, true},
        {"released outside",
         {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {OUT, 0}}, {TouchPhase::Ended, {OUT, 0}}}, false, false},
        {"lifted outside without a move in between", {{TouchPhase::Began, {0, 0}}, {TouchPhase::Ended, {OUT, 0}}}, false, false},
        {"dragged past the slop and back",
         {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {OUT, 0}}, {TouchPhase::Moved, {0, 0}}, {TouchPhase::Ended, {0, 0}}},
         false, false},
        {"claimed by the scroll container",
         {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {0, 15}}, {TouchPhase::Moved, {0, 40}}, {TouchPhase::Ended, {0, 40}}},
         false, false},
        {"cancelled by the system", {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {3, 3}}}, true, false},
    };
    // One way to build a button, with what its face and its sound do on a press.
    struct Kind {
        const char* name;
        // Makes the button at its list's (200, 100) and counts its taps.
        std::function<platform::DisplayObjectPtr(int& taps)> make;
        // The scale at rest on both axes, with its sign. A mirrored button rests at -1 and is
        // pressed at 0.9 * -1 = -0.9.
        double base;
        bool shrinks, clicks;
    };
    // The pivot is in the middle, so the position given later is the button's centre and the
    // scaling leaves that centre in place.
    auto quad = [] {
        auto q = std::make_shared<platform::Quad>(100, 100);
        q->setPivot(50, 50);
        return q;
    };
    const Kind kinds[] = {
        {"touch effect", [&](int& taps) {
             auto q = quad();
             ButtonUtils::addTouchEffect(q, [&taps](platform::TouchEvent&) { ++taps; });
             return q;
         }, 1, true, true},
        {"mirrored touch effect", [&](int& taps) {
             auto q = quad();
             q->setScaleX(-1);
             q->setScaleY(-1);
             // The base is passed with its sign; a press toward 0.9 instead of -0.9 would flip the
             // button over.
             ButtonUtils::addTouchEffect(q, [&taps](platform::TouchEvent&) { ++taps; }, -1);
             return q;
         }, -1, true, true},
        {"image button", [](int& taps) {
             auto b = std::make_shared<ButtonUtils>(platform::Texture::fromColor(100, 100, Qt::green));
             b->setOnTouchCallback([&taps](platform::TouchEvent&) { ++taps; });
             return b;
         }, 1, true, true},
        {"quiet tap", [&](int& taps) {
             auto q = quad();
             ButtonUtils::addTap(q, [&taps] { ++taps; });
             return q;
         }, 1, false, false},
        {"UI-kit button", [](int& taps) {
             auto b = std::make_shared<platform::Button>(platform::Texture::fromColor(100, 100, Qt::gray));
             b->setPivot(50, 50);
             b->addEventListener(platform::Event::TRIGGERED, [&taps](platform::Event&) { ++taps; });
             return b;
         }, 1, false, false},
    };

    for (const Kind& kind : kinds) {
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(kind.name) + ": " + g.name);
            // Each of the 40 pairs of kind and gesture gets a new list and button, so no scroll
            // offset or half-finished press carries over.
            auto list = std::make_shared<platform::ScrollContainer>();
            list->setPosition(300, 150);
            list->setSize(600, 400);
            // With sideways scrolling off, the horizontal gestures test the slop alone, and the
            // vertical drag to (0, 40) is the one the list may claim.
            list->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
            list->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
            stage->addChild(list);
            int taps = 0;
            platform::DisplayObjectPtr button = kind.make(taps);
            button->setPosition(200, 100);
            list->addContent(button);
            // The face: the UI-kit button's down state, else the scale.
            auto* uiButton = dynamic_cast<platform::Button*>(button.get());
            // Compares both axes with their signs. Kinds that do not shrink are expected to keep
            // the base scale while pressed as well.
            auto faceIs = [&](bool down) {
                if (uiButton)
                    return uiButton->isDown() == down;
                const double scale = down && kind.shrinks ? 0.9 * kind.base : kind.base;
                return std::abs(button->scaleX() - scale) < 1e-9 && std::abs(button->scaleY() - scale) < 1e-9;
            };

            // Taken once before the press, so the steps stay fixed on the stage while the button
            // shrinks or the list scrolls.
            const QPointF centre = button->getBounds(nullptr).center();
            bool clicked = false;
            for (const auto& [phase, offset] : g.steps) {
                touch(1, phase, centre + offset);
                if (phase == TouchPhase::Began) {
                    // Longer than the 150 ms of the press tween, so the face has reached its final
                    // pressed state.
                    wait(200);
                    EXPECT_TRUE(faceIs(true)) << "pressed";
                }
                // Read at once, as the click will have ended after the wait below. The system
                // cancel row has no end phase and leaves this false.
                if (phase == TouchPhase::Ended)
                    clicked = platform::SoundMixer::activeChannels() > 0;
            }
            if (g.systemCancel)
                stage->cancelTouches();
            EXPECT_EQ(taps, g.taps ? 1 : 0);
            EXPECT_EQ(clicked, g.taps && kind.clicks);
            // Lets the scale-back finish and the click run out, so the next pair starts with no
            // active channel.
            wait(300);
            EXPECT_TRUE(faceIs(false)) << "at rest";
            // The callbacks hold a reference to this round's tap counter, so the button must leave
            // the stage before the counter goes out of scope.
            list->removeFromParent(true);
        }
    }
}

TEST_F(TouchFeedbackTest, BaseScalesAndMirroredControls)
{
    // The pressed scales are 0.9 * 0.8 = 0.72 and 0.9 * -1 = -0.9.
    for (double base : {0.8, -1.0}) {
        auto q = std::make_shared<platform::Quad>(100, 100);
        q->setPosition(400, 400);
        q->setScale(base);
        stage->addChild(q);
        // A null callback is allowed: press and release still run the scaling.
        ButtonUtils::addTouchEffect(q, nullptr, base);
        // The point is converted because a quad with scale -1 extends up and left of its position:
        // its middle is at (350, 350), against (440, 440) at scale 0.8.
        const QPointF at = q->localToGlobal({50, 50});
        touch(3, TouchPhase::Began, at);
        wait(200);
        EXPECT_NEAR(q->scaleX(), 0.9 * base, 1e-9);
        EXPECT_NEAR(q->scaleY(), 0.9 * base, 1e-9);
        touch(3, TouchPhase::Ended, at);
        wait(200);
        EXPECT_NEAR(q->scaleX(), base, 1e-9);
        q->removeFromParent(true);
    }
}

TEST_F(TouchFeedbackTest, ImageButtonKindsAndCallbackRewiring)
{
    auto bg = platform::Texture::fromColor(120, 40, Qt::green);
    // This kind takes a texture for its face. Given a string it adds no picture, and the
    // background remains the one child.
    auto wrong = std::make_shared<ButtonUtils>(bg, ButtonUtils::TYPE_HAS_TEXT_IMAGE, QString("text"));
    EXPECT_FALSE(wrong->imageText());
    EXPECT_EQ(wrong->numChildren(), 1);
    auto labelled = std::make_shared<ButtonUtils>(bg, ButtonUtils::TYPE_HAS_TEXT_FIELD, QString("OK"));
    ASSERT_TRUE(labelled->textField());
    EXPECT_EQ(labelled->textField()->text(), "OK");
    auto pictured = std::make_shared<ButtonUtils>(bg, ButtonUtils::TYPE_HAS_TEXT_IMAGE,
                                                  platform::Texture::fromColor(60, 20, Qt::white));
    ASSERT_TRUE(pictured->imageText());
    // Half of the 120 px background, so the picture is placed at the middle.
    EXPECT_EQ(pictured->imageText()->x(), 60);

    labelled->setPosition(640, 360);
    stage->addChild(labelled);
    EXPECT_EQ(stage->hitTest({640, 360}), labelled.get()); // one unit
    int first = 0, second = 0;
    labelled->setOnTouchCallback([&](platform::TouchEvent&) { ++first; });
    // Setting the callback also records the current scale as the base. This change sits between
    // the two writes to show that the later one counts.
    labelled->setScale(0.5);
    labelled->setOnTouchCallback([&](platform::TouchEvent& e) {
        ++second;
        EXPECT_EQ(static_cast<platform::DisplayObject*>(e.target()), labelled.get());
    });
    // Press and release follow each other without a wait, so the shrinking has had no time to run
    // and the button must still settle at 0.5.
    touch(4, TouchPhase::Began, {640, 360});
    touch(4, TouchPhase::Ended, {640, 360});
    wait(300);
    // The second callback replaces the first instead of joining it.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(labelled->scaleX(), 0.5, 1e-9); // the scale at the second write
}

TEST_F(TouchFeedbackTest, ADragInAScrollContainerCancelsThePressWithoutATap)
{
    // The application's two kinds of button on the first page of a pager.
    auto pager = std::make_shared<platform::ScrollContainer>();
    pager->setPosition(400, 100);
    pager->setSize(400, 300);
    pager->setSnapToPages(true);
    pager->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    platform::LayoutSpec row;
    row.type = platform::LayoutSpec::Type::Horizontal;
    pager->setContentLayout(row);
    auto page = std::make_shared<platform::Sprite>();
    page->addChild(std::make_shared<platform::Quad>(400, 300, Qt::darkGray));
    auto tile = std::make_shared<platform::Quad>(100, 100);
    tile->setPosition(50, 50);
    page->addChild(tile);
    auto button = std::make_shared<ButtonUtils>(platform::Texture::fromColor(120, 40, Qt::green),
                                                ButtonUtils::TYPE_HAS_TEXT_FIELD, QString("OK"));
    button->setPosition(280, 200);
    page->addChild(button);
    pager->addContent(page);
    // The second page gives the pager somewhere to scroll to.
    pager->addContent(std::make_shared<platform::Quad>(400, 300));
    stage->addChild(pager);
    int calls = 0;
    ButtonUtils::addTouchEffect(tile, [&](platform::TouchEvent&) { ++calls; });
    button->setOnTouchCallback([&](platform::TouchEvent&) { ++calls; });

    // The points are worked out while the first page is in place, which is why the loop scrolls
    // back to it before each press.
    const std::pair<platform::DisplayObject*, QPointF> presses[] = {
        {tile.get(), tile->localToGlobal({50, 50})},
        {button.get(), button->localToGlobal({0, 0})},
    };
    for (const auto& [pressed, at] : presses) {
        pager->scrollToPosition(0, 0, 0);
        touch(1, TouchPhase::Began, at);
        wait(200);
        EXPECT_NEAR(pressed->scaleX(), 0.9, 1e-9);
        touch(1, TouchPhase::Moved, at - QPointF(15, 0)); // past the drag threshold
        // The finger is still down here, so it is the claim and not the release that brings the
        // scale back.
        wait(200);
        EXPECT_NEAR(pressed->scaleX(), 1, 1e-9); // scaled back at the claim
        touch(1, TouchPhase::Moved, at - QPointF(150, 0));
        touch(1, TouchPhase::Ended, at - QPointF(150, 0));
        EXPECT_EQ(platform::SoundMixer::activeChannels(), 0); // no click
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(pager->lastTouchWasDrag());
        // Leaves time for the pager to settle on a page before the next round.
        wait(500);
        EXPECT_NEAR(pressed->scaleX(), 1, 1e-9);
    }
    // A tap still is one.
    pager->scrollToPosition(0, 0, 0);
    touch(2, TouchPhase::Began, presses[1].second);
    touch(2, TouchPhase::Ended, presses[1].second);
    // The counter was still 0 after both drags, so this one call comes from the tap.
    EXPECT_EQ(calls, 1);
    wait(300); // the click has ended
}

TEST_F(TouchFeedbackTest, ASystemCancelScalesBackWithoutATap)
{
    int calls = 0;
    ButtonUtils::addTouchEffect(target, [&](platform::TouchEvent&) { ++calls; });
    touch(1, TouchPhase::Began, {150, 150});
    wait(200);
    EXPECT_NEAR(target->scaleX(), 0.9, 1e-9);
    stage->cancelTouches();
    EXPECT_EQ(platform::SoundMixer::activeChannels(), 0);
    wait(200);
    EXPECT_NEAR(target->scaleX(), 1, 1e-9);
    touch(1, TouchPhase::Ended, {150, 150}); // a late end of the cancelled touch
    EXPECT_EQ(calls, 0);

    // Only an end of a press the effect saw counts.
    auto late = std::make_shared<platform::Quad>(100, 100);
    late->setPosition(400, 400);
    stage->addChild(late);
    touch(2, TouchPhase::Began, {450, 450});
    // The effect is attached between the press and the release, so it never saw this touch begin.
    ButtonUtils::addTouchEffect(late, [&](platform::TouchEvent&) { ++calls; });
    touch(2, TouchPhase::Ended, {450, 450});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(platform::SoundMixer::activeChannels(), 0);

    // The earlier cancel must not leave the target stuck: a new touch on it taps once as usual.
    touch(3, TouchPhase::Began, {150, 150});
    touch(3, TouchPhase::Ended, {150, 150});
    EXPECT_EQ(calls, 1);
    wait(300);
}

TEST_F(TouchFeedbackTest, BackgroundMusicLoopsAtItsVolumeUntilStopped)
{
    auto a = platform::Sound::fromData(wav(1000), "wav");
    auto b = platform::Sound::fromData(wav(500), "wav");
    AudioUtils::playBackground(a, 0.5);
    // Keeps the first channel, as musicChannel() returns the second one after the next call.
    auto firstPass = AudioUtils::musicChannel();
    AudioUtils::playBackground(b, 0.5); // the first stops at once
    EXPECT_FALSE(firstPass->isPlaying());
    // With passes of 500 ms starting at 0, 500 and 1000, the third one is playing at 1200.
    wait(1200);
    ASSERT_TRUE(AudioUtils::musicChannel());
    EXPECT_EQ(AudioUtils::musicChannel()->sound(), b);
    EXPECT_EQ(AudioUtils::musicChannel()->volume(), 0.5);
    AudioUtils::setBackgroundVolume(0.3);
    wait(600);
    EXPECT_EQ(AudioUtils::musicChannel()->volume(), 0.3); // the next pass too
    // Muting sets the mixer's volume to 0 and leaves the music channel running, so unmuting needs
    // no restart.
    AudioUtils::mute();
    EXPECT_EQ(platform::SoundMixer::volume(), 0);
    EXPECT_TRUE(AudioUtils::musicChannel()->isPlaying());
    AudioUtils::unmute();
    AudioUtils::stopBackground();
    // Long enough for several passes, which shows that a stopped loop does not start again.
    wait(2000);
    EXPECT_FALSE(AudioUtils::musicChannel());
    EXPECT_EQ(platform::SoundMixer::activeChannels(), 0);
    // A null sound is accepted by both calls and starts no channel.
    AudioUtils::playBackground(nullptr);
    AudioUtils::playSoundEffect(nullptr);
    EXPECT_EQ(platform::SoundMixer::activeChannels(), 0);
}
