/*
 * Checks the path from atlas text and skeleton JSON to posed bones and slots. The atlas is handed
 * to an attachment loader, the JSON reader resolves pictures through that loader, and the
 * resulting data is the shared base on which Skeleton and AnimationState objects are built. A
 * Skeleton holds one pose, which timelines or an AnimationState write into; bone world values
 * follow only after updateWorldTransform. Expected numbers come from the test skeleton, whose
 * animations "wave" and "walk" last 1 and 2 seconds.
 */
#include "platform/spine/AnimationState.h"
#include "platform/spine/SkeletonJson.h"
#include "support/TestSkeleton.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The page callback is left empty, so the atlas is parsed without a picture being loaded. The
// parsed value is then copied into a shared pointer, the form the attachment loader is given.
std::shared_ptr<Atlas> testAtlas()
{
    QString err;
    auto a = Atlas::parse(testsupport::testSkeletonAtlas(), {}, &err);
    EXPECT_TRUE(a) << err.toStdString();
    return std::make_shared<Atlas>(*a);
}

SkeletonDataPtr testData()
{
    // Loader and reader are locals that end with this call, while the tests go on using the
    // returned data. The data must therefore not lean on either of them.
    AtlasAttachmentLoader loader(testAtlas());
    SkeletonJson json(&loader);
    auto d = json.read(testsupport::testSkeletonJson(), "hero");
    EXPECT_TRUE(d) << json.error().toStdString();
    return d;
}

void expectNear(QPointF got, QPointF want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-6);
    EXPECT_NEAR(got.y(), want.y(), 1e-6);
}

// Averages two opposite corners, which gives the middle of the picture however the bone has turned
// it. The result is in world space with y pointing up.
QPointF centre(const Skeleton& s, int slot)
{
    auto c = s.regionCorners(slot);
    return (c[0] + c[2]) / 2;
}

} // namespace

TEST(SpineAtlas, ReadsPagesAndRegionsInBothNotations)
{
    auto a = testAtlas();
    ASSERT_EQ(a->pages().size(), 1u);
    EXPECT_EQ(a->pages()[0].name, "hero.png");
    EXPECT_EQ(a->pages()[0].width, 128);
    ASSERT_EQ(a->regions().size(), 4u);
    const AtlasRegion* red = a->findRegion("arm_red");
    ASSERT_TRUE(red);
    EXPECT_EQ(QRect(red->x, red->y, red->width, red->height), QRect(40, 10, 30, 10));
    EXPECT_EQ(red->originalWidth, 30);
    EXPECT_TRUE(a->findRegion("hat")->rotate);

    // The callback adds one per page named hero.png, so a total of 1 shows that it ran for the
    // single page and was not repeated.
    int loaded = 0;
    Atlas::parse(testsupport::testSkeletonAtlas(), [&](AtlasPage& p) { loaded += p.name == "hero.png"; });
    EXPECT_EQ(loaded, 1);

    // Three refusals: empty text, a region that gives a position but no size, and a size whose
    // width is not a number. A refusal must come with an error text.
    for (const char* bad : {"", "page.png\nsize: 1,1\nregion\n  xy: 0,0\n", "page.png\nregion\n  size: x, 2\n"}) {
        QString err;
        EXPECT_FALSE(Atlas::parse(QString::fromLatin1(bad), {}, &err)) << bad;
        EXPECT_FALSE(err.isEmpty());
    }
}

TEST(SpineSkeleton, SetupPoseWorldTransformsAndSkins)
{
    auto data = testData();
    ASSERT_EQ(data->bones.size(), 3u);
    ASSERT_TRUE(data->findAnimation("walk"));
    EXPECT_DOUBLE_EQ(data->findAnimation("walk")->duration, 2);

    // The world values are read straight after construction, so a new Skeleton must already stand
    // in its setup pose with its transforms worked out.
    Skeleton s(data);
    const Bone& arm = s.bones()[2];
    EXPECT_NEAR(arm.worldX, 20, 1e-9);
    EXPECT_NEAR(arm.worldY, 10, 1e-9);
    EXPECT_NEAR(arm.worldRotation(), 90, 1e-9);
    // The arm picture sits 15 along the arm, which points up.
    expectNear(centre(s, 1), {20, 25});
    EXPECT_EQ(s.slotList()[1].attachment->region->name, "arm");
    EXPECT_EQ(s.slotList()[2].attachment, nullptr);

    // Moving the skeleton changes no bone by itself; the world transforms must be updated before
    // corners are read again. The body's centre then goes from x 0 to 100 and stays 40 up.
    s.x = 100;
    s.updateWorldTransform();
    expectNear(centre(s, 0), {100, 40});

    ASSERT_TRUE(s.setSkin("red"));
    EXPECT_EQ(s.slotList()[1].attachment->region->name, "arm_red");
    EXPECT_EQ(s.slotList()[0].attachment->region->name, "body"); // from the default skin
    // An unknown skin or attachment name is answered with false instead of an exception or a
    // crash.
    EXPECT_FALSE(s.setSkin("blue"));
    EXPECT_TRUE(s.setAttachment("hat", "hat"));
    EXPECT_FALSE(s.setAttachment("hat", "cap"));

    // The drawing transform maps the picture's top-left corner to the
    // attachment's top-left in y-down stage space.
    s.setSkin("red");
    s.x = 0;
    s.updateWorldTransform();
    const QTransform t = s.regionTransform(0);
    // The picture is 40 by 60 and centred at (0, 40) with y up, so it covers x -20 to 20 and y 10
    // to 70. Turned to y down, its top edge is at -70 and its bottom edge at -10.
    expectNear(t.map(QPointF(0, 0)), {-20, -70});
    expectNear(t.map(QPointF(40, 60)), {20, -10});
}

TEST(SpineSkeleton, TimelinesPoseBonesSlotsAndDrawOrder)
{
    auto data = testData();
    Skeleton s(data);
    const Animation& wave = *data->findAnimation("wave");
    // The arm rests at 90 degrees and the timeline adds 45 at this time. The second apply below
    // runs without a reset and must give 135 again: rotation is set from the setup pose, and
    // adding to the current one would give 180.
    wave.apply(s, 0.25, false);
    s.updateWorldTransform();
    EXPECT_NEAR(s.bones()[2].worldRotation(), 135, 1e-9);
    wave.apply(s, 1.25, true); // wraps to 0.25
    s.updateWorldTransform();
    EXPECT_NEAR(s.bones()[2].worldRotation(), 135, 1e-9);

    // Position and alpha change evenly over the 2 seconds: x is 50 * t and alpha is 1 - t / 2. At
    // 0.4 that makes 20 and 0.8; 9.0 is held at 2, which makes 100 and 0.
    const Animation& walk = *data->findAnimation("walk");
    struct Case {
        double t;
        double x, scale;
        bool hat;
        float red, alpha;
        int firstDrawn;
    } cases[] = {
        {0.0, 0, 1, false, 1.f, 1.f, 0},
        {0.4, 20, 1, false, 1.f, 0.8f, 0},   // stepped scale holds 1
        {0.5, 25, 1, true, 1.f, 0.75f, 0},
        {1.0, 50, 2, true, 1.f, 0.5f, 1},    // body moved to the front
        {9.0, 100, 2, true, 1.f, 0.f, 1},    // not looping: holds the end
    };
    for (const auto& c : cases) {
        // Without this reset, a hat or draw order left by the case before could satisfy or spoil
        // the next one.
        s.setToSetupPose();
        walk.apply(s, c.t, false);
        s.updateWorldTransform();
        EXPECT_NEAR(s.bones()[1].x, c.x, 1e-9) << c.t;
        EXPECT_NEAR(s.bones()[1].scaleX, c.scale, 1e-9) << c.t;
        EXPECT_EQ(s.slotList()[2].attachment != nullptr, c.hat) << c.t;
        EXPECT_NEAR(s.slotList()[2].color.a, c.alpha, 1e-6) << c.t;
        EXPECT_NEAR(s.slotList()[2].color.r, c.red, 1e-6) << c.t;
        EXPECT_EQ(s.drawOrder()[0], c.firstDrawn) << c.t;
        if (c.t >= 1.0) {
            // The entries are slot indices in the order they are painted, so slot 0 in last place
            // lies over slots 1 and 2.
            EXPECT_EQ(s.drawOrder(), (std::vector<int>{1, 2, 0}));
        }
    }
}

TEST(SpineSkeleton, ReaderRefusesBrokenDescriptions)
{
    auto atlas = testAtlas();
    // The atlas is sound, so it is the JSON that causes each refusal. In the draw order case there
    // is a single slot, and an offset of 5 would move it far past the end of the list.
    struct Case {
        const char* what;
        QByteArray json;
    } cases[] = {
        {"not JSON", "{bones"},
        {"no bones", R"({"bones": []})"},
        {"unknown parent", R"({"bones": [{"name": "a", "parent": "b"}]})"},
        {"slot on unknown bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})"},
        {"region not in atlas",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": {"default": {"s": {"nope": {}}}}})"},
        {"setup attachment missing", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "q"}]})"},
        {"animation on unknown bone", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"z": {}}}}})"},
        {"bad colour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "zz"}]})"},
        {"bad draw order", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "animations": {"x": {"drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 5}]}]}}})"},
    };
    for (const auto& c : cases) {
        // A new reader for each case keeps the error text of one case from passing as that of the
        // next.
        AtlasAttachmentLoader loader(atlas);
        SkeletonJson json(&loader);
        EXPECT_FALSE(json.read(c.json)) << c.what;
        EXPECT_FALSE(json.error().isEmpty()) << c.what;
    }
}

TEST(SpineAnimationState, SetQueueLoopAndEvents)
{
    auto data = testData();
    AnimationState state(data);
    std::vector<std::string> log;
    state.onStart = [&](const TrackEntry& e) { log.push_back("start " + e.name().toStdString()); };
    state.onComplete = [&](const TrackEntry& e) { log.push_back("complete " + e.name().toStdString()); };
    state.onEnd = [&](const TrackEntry& e) { log.push_back("end " + e.name().toStdString()); };

    // An unknown name is refused and leaves no event behind, as the empty log below confirms.
    EXPECT_FALSE(state.setAnimation(0, "fly", true));
    ASSERT_TRUE(state.setAnimation(0, "wave", true));
    EXPECT_TRUE(log.empty()); // delivered from update
    state.update(0.25);
    // The time reaches 2.25, past the loop ends at 1.0 and 2.0. Each end gets its own event, even
    // though both fall in one update.
    state.update(2.0); // two loops completed in one long step
    EXPECT_EQ(log, (std::vector<std::string>{"start wave", "complete wave", "complete wave"}));
    log.clear();

    // Queued after a looping entry: starts at the end of the loop under way.
    state.addAnimation(0, "walk", false);
    // Wave is now at 2.75, short of the loop end at 3.0, so walk still waits.
    state.update(0.5);
    EXPECT_EQ(state.current()->name(), "wave");
    state.update(0.5); // wave passes 3.0 by 0.25, which walk keeps
    EXPECT_EQ(log, (std::vector<std::string>{"complete wave", "end wave", "start walk"}));
    EXPECT_NEAR(state.current()->time, 0.25, 1e-9);
    log.clear();

    // Walk goes from 0.25 to 2.75, past its length of 2, and completes. The further second must
    // not report it again, and the pose stays at the end value, x 100.
    state.update(2.5);
    state.update(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"complete walk"})); // once, then holds
    Skeleton s(data);
    state.apply(s);
    EXPECT_NEAR(s.bones()[1].x, 100, 1e-9);

    // Set replaces at once and drops the queue; a listener may chain.
    state.addAnimation(0, "wave", false, 0.1);
    state.setAnimation(0, "wave", false);
    EXPECT_EQ(state.queued(), 0u);
    log.clear();
    // Chaining happens while update is still delivering events. The end of wave and the start of
    // walk that it causes must come out in the same update, after the event being handled.
    state.onComplete = [&](const TrackEntry& e) {
        log.push_back("complete " + e.name().toStdString());
        if (e.name() == "wave")
            state.setAnimation(0, "walk", true);
    };
    state.update(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"end walk", "start wave", "complete wave", "end wave", "start walk"}));
    EXPECT_TRUE(state.current()->loop);

    state.clearTracks();
    EXPECT_FALSE(state.current());
    // The skeleton still has x at 100 from the earlier apply, so reading 0 shows that apply puts
    // the setup pose back even when no track is set.
    state.apply(s);
    EXPECT_NEAR(s.bones()[1].x, 0, 1e-9); // setup pose without tracks
}

TEST(SpineAnimationState, InstancesOnOneDataAnimateIndependently)
{
    // Each skeleton must show its own animation and nothing of the other: a has the arm turned to
    // 135 and x at 0, b has the arm at rest and x at 50.
    auto data = testData();
    Skeleton a(data), b(data);
    AnimationState sa(data), sb(data);
    sa.setAnimation(0, "wave", true);
    sb.setAnimation(0, "walk", true);
    sa.update(0.25);
    sb.update(1.0);
    sa.apply(a);
    sb.apply(b);
    EXPECT_NEAR(a.bones()[2].worldRotation(), 135, 1e-9);
    EXPECT_NEAR(b.bones()[2].worldRotation(), 90, 1e-9);
    EXPECT_NEAR(a.bones()[1].x, 0, 1e-9);
    EXPECT_NEAR(b.bones()[1].x, 50, 1e-9);
    EXPECT_EQ(a.slotList()[0].data, b.slotList()[0].data); // one shared description
}
