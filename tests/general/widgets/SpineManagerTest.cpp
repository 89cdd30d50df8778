/*
 * Checks that skeleton data parsed from loaded assets is stored once per name and shared, while
 * the spines made from it keep their own animation, skin and pose. The fixture gives each test a
 * new hub, whose assets feed its spines; the tests load the hero files through the queue or add
 * objects and textures by hand. Poses are checked both as bone values and as pixels of a drawn
 * stage. The last test covers the touch effect, which depends on the shared clock and the main
 * juggler.
 */
#include "support/FakeHub.h"
#include "general/widgets/SpineManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "support/TestEnv.h"
#include "general/widgets/EffectTouch.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace mirvo;

namespace {

class SpineManagerTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        // The main juggler is shared between tests in one process, so whatever an earlier test
        // left in it is dropped first.
        platform::Juggler::main().purge();
    }
    // The three files of one skeleton drawn by the art pipeline
    // (tests/fixtures/spine), loaded through the asset manager's queue as a
    // module's assets are.
    void loadHero()
    {
        const QString dir = testsupport::buildDir() + "/art/spine";
        // A failed ASSERT leaves only this helper, so the tests still check the spine or data they
        // get afterwards.
        ASSERT_TRUE(QFile::exists(dir + "/hero.atlas"));
        bool done = false;
        hub.assets.enqueue(dir);
        hub.assets.loadQueue([&] { done = true; });
        ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
    }
    testhub::FakeHub hub;
};

} // namespace

TEST_F(SpineManagerTest, ParsedOnceForIndependentAnimations)
{
    loadHero();
    SpineManager& spines = hub.spines;
    QString err;
    auto a = spines.getSpine("hero", &err);
    ASSERT_TRUE(a) << err.toStdString();
    auto b = spines.getSpine("hero");
    ASSERT_TRUE(b);
    EXPECT_EQ(a->skeletonData(), b->skeletonData());
    EXPECT_EQ(spines.listSkeletonData.size(), 1u);

    a->state().setAnimation(0, "wave", true);
    b->state().setAnimation(0, "walk", true);
    b->skeleton().setSkin("red");
    auto stage = std::make_shared<platform::Stage>(400, 240, QColor(235, 235, 240));
    a->setPosition(120, 200);
    b->setPosition(260, 200);
    stage->addChild(a);
    stage->addChild(b);
    // The stage's frames drive both; half a second in, each is mid-way.
    for (int i = 0; i < 15; ++i)
        stage->advanceTime(1.0 / 60);
    // 15 frames of 1/60 s add up to 0.25 s; the tolerance covers the rounding of the sum.
    EXPECT_NEAR(a->state().current()->time, 0.25, 1e-9);
    EXPECT_NEAR(a->skeleton().bones()[2].worldRotation(), 135, 1e-6);
    EXPECT_NEAR(b->skeleton().bones()[2].worldRotation(), 90, 1e-6);
    EXPECT_NEAR(b->skeleton().bones()[1].x, 12.5, 1e-6);

    const QImage shot = stage->drawToImage();
    QDir().mkpath(testsupport::buildDir() + "/screenshots/widgets");
    ASSERT_TRUE(shot.save(testsupport::buildDir() + "/screenshots/widgets/skeletons_mid_animation.png"));
    // Bodies at their bones (blue), the red-skinned arm on the walker, the
    // default yellow arm on the waver, turned 135 degrees.
    EXPECT_EQ(shot.pixelColor(120, 200 - 40), QColor(60, 120, 220));
    // The walk has moved the bone to x 12.5, hence the 12. Heights are subtracted because skeleton
    // y points up and stage y down.
    EXPECT_EQ(shot.pixelColor(260 + 12, 200 - 40), QColor(60, 120, 220));
    EXPECT_EQ(shot.pixelColor(260 + 12 + 20, 200 - 10 - 15), QColor(220, 40, 40));
    // The arm starts at (140, 190) and its middle lies 15 along it: at 135 degrees that is about
    // (129.4, 179.4), which rounds to pixel (129, 179).
    const QPointF armMid(120 + 20 + 15 * std::cos(135 * M_PI / 180), 200 - 10 - 15 * std::sin(135 * M_PI / 180));
    EXPECT_EQ(shot.pixelColor(armMid.toPoint()), QColor(240, 200, 40));

    // A slot's colour tints its picture.
    b->skeleton().slotList()[0].color = {1.f, 0.5f, 0.f, 1.f};
    // The channels are multiplied: 60 x 1, 120 x 0.5 and 220 x 0.
    EXPECT_EQ(stage->drawToImage().pixelColor(260 + 12, 200 - 40), QColor(60, 60, 0));

    // The drawn bounds follow the pose.
    const QRectF bounds = b->getBounds(stage.get());
    EXPECT_NEAR(bounds.bottom(), 200 - 10, 1e-6);
}

TEST_F(SpineManagerTest, ResetParsesAgainAndMissingAssetsStoreNothing)
{
    QString err;
    EXPECT_FALSE(hub.spines.getSpine("hero", &err));
    EXPECT_TRUE(err.contains("not loaded"));
    EXPECT_TRUE(hub.spines.listSkeletonData.empty());

    loadHero();
    auto first = hub.spines.getSkeletonData("hero");
    ASSERT_TRUE(first);
    EXPECT_EQ(hub.spines.getSkeletonData("hero"), first);
    hub.spines.reset();
    auto again = hub.spines.getSkeletonData("hero");
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    // The stored data has to go first, or the next lookup would return it and never parse the
    // boneless object added below.
    hub.spines.removeSkeletonData("hero");
    EXPECT_TRUE(hub.spines.listSkeletonData.empty());

    hub.assets.addObject("hero", QJsonObject{{"bones", QJsonArray()}});
    EXPECT_FALSE(hub.spines.getSkeletonData("hero", &err));
    EXPECT_TRUE(err.contains("no bones"));
}

TEST_F(SpineManagerTest, EffectTouchPlaysOncePerTapAtMostEveryTenthSecond)
{
    QString err;
    EXPECT_FALSE(EffectTouch::create(&hub, &err));
    EXPECT_FALSE(err.isEmpty());
    for (int i = 0; i < 4; ++i)
        hub.assets.addTexture(QStringLiteral("EffectTouch_%1").arg(i), platform::Texture::fromColor(20, 20, Qt::white));
    auto fx = EffectTouch::create(&hub);
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->visible());
    EXPECT_FALSE(fx->touchable());
    EXPECT_EQ(fx->movieClip()->numFrames(), 4);
    int starts = 0;
    auto& clock = platform::Clock::instance();
    auto tap = [&](double x) {
        // A start shows as the effect jumping to the new x, so each tap must use an x where the
        // effect is not already.
        const bool wasAt = fx->x() == x;
        fx->play(x, 10);
        starts += !wasAt && fx->x() == x;
    };
    tap(100);
    clock.advance(50);
    tap(200); // too soon
    clock.advance(50);
    // 100 after the first tap but only 50 after the refused one: the wait counts from the last tap
    // that played.
    tap(300);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(fx->visible());
    // Four frames at 32 per second, then it hides and leaves the clock.
    platform::Juggler::main().advanceTime(0.2);
    EXPECT_FALSE(fx->visible());
    EXPECT_FALSE(platform::Juggler::main().contains(fx->movieClip()->asAnimatable().get()));
}
