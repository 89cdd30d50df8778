// A frame draws the tree as it stands: nothing a frame keeps (mask layers,
// the walk's read-ahead, a tween's unlocked target) may show or touch an
// object that was removed, moved, hidden or freed since the last frame.
#include "RoundMask.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "support/TestEnv.h"

#include <QPainter>

#include <functional>

using namespace platform;

namespace {

// Two boxes of coloured quads (more children than the walk reads ahead) and
// a masked image on the stage.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 120, Qt::black);
    SpritePtr left = std::make_shared<Sprite>();
    SpritePtr right = std::make_shared<Sprite>();
    std::vector<std::shared_ptr<Quad>> quads;
    std::shared_ptr<Image> masked = std::make_shared<Image>(Texture::fromColor(30, 30, Qt::magenta));

    Scene()
    {
        stage->addChild(left);
        stage->addChild(right);
        right->setPosition(100, 0);
        for (int i = 0; i < 12; ++i) {
            auto q = std::make_shared<Quad>(20, 20, QColor::fromHsv(i * 30, 255, 255));
            q->setPosition((i % 4) * 12, (i / 4) * 25);
            quads.push_back(q);
            (i < 8 ? left : right)->addChild(q);
        }
        masked->setPosition(150, 80);
        masked->setMask(std::make_shared<Image>(roundMask(30)));
        stage->addChild(masked);
    }
};

} // namespace

class FrameStateTest : public testsupport::TempFoldersTest {};

// After each change the next frame equals the same tree built and drawn
// afresh (a frame was drawn before the change, so anything kept from it is
// put to the test).
TEST_F(FrameStateTest, TheFrameAfterAChangeEqualsTheSceneDrawnAfresh)
{
    const std::vector<std::pair<const char*, std::function<void(Scene&)>>> changes = {
        {"child removed", [](Scene& s) { s.left->removeChild(s.quads[3].get()); }},
        {"child removed and freed", [](Scene& s) {
             s.left->removeChildAt(0, true);
             s.quads[0].reset();
         }},
        {"child moved to another box", [](Scene& s) { s.right->addChild(s.quads[5]); }},
        {"box removed with its children", [](Scene& s) { s.stage->removeChild(s.right.get()); }},
        {"child hidden", [](Scene& s) { s.quads[9]->setVisible(false); }},
        {"box hidden", [](Scene& s) { s.left->setVisible(false); }},
        {"child raised", [](Scene& s) { s.left->setChildIndex(s.quads[1].get(), 7); }},
        {"children swapped", [](Scene& s) { s.left->swapChildrenAt(0, 6); }},
        {"boxes reordered", [](Scene& s) { s.stage->setChildIndex(s.left.get(), 1); }},
        {"all children removed", [](Scene& s) { s.left->removeChildren(); }},
        {"masked image moved into a box", [](Scene& s) { s.left->addChild(s.masked); }},
        {"masked image hidden", [](Scene& s) { s.masked->setVisible(false); }},
        {"masked image removed and freed", [](Scene& s) {
             s.stage->removeChild(s.masked.get(), true);
             s.masked.reset();
         }},
    };
    for (const auto& [what, change] : changes) {
        Scene kept;
        kept.stage->drawToImage();
        change(kept);
        Scene fresh;
        change(fresh);
        EXPECT_EQ(kept.stage->drawToImage(), fresh.stage->drawToImage()) << what;
    }
}

// A tween's own callback takes its target off the stage and lets the last
// reference to it go, and drops the tween itself: the step ends without
// touching either, the later tweens of the same step see their target gone,
// and the next frame draws nothing of them.
TEST_F(FrameStateTest, ATweenCallbackMayRemoveAndFreeTargetsAndTweens)
{
    Scene s;
    Juggler juggler;
    std::weak_ptr<Quad> first = s.quads[0], second = s.quads[1];
    auto t1 = std::make_shared<Tween>(s.quads[0], 1.0);
    t1->moveTo(60, 60);
    auto t2 = std::make_shared<Tween>(s.quads[1], 1.0);
    t2->moveTo(60, 60);
    int secondUpdates = 0;
    t2->onUpdate = [&] { ++secondUpdates; };
    std::weak_ptr<Tween> weakT1 = t1;
    t1->onUpdate = [&] {
        s.left->removeChild(s.quads[0].get());
        s.left->removeChild(s.quads[1].get());
        s.quads[0].reset();
        s.quads[1].reset();
        juggler.remove(weakT1.lock().get());
    };
    juggler.add(t1);
    juggler.add(t2);
    t1.reset(); // the juggler holds the only reference
    t2.reset();
    juggler.advanceTime(0.25);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(weakT1.expired()); // let go once the step ended
    EXPECT_EQ(secondUpdates, 0);
    juggler.advanceTime(0.25);
    EXPECT_EQ(juggler.size(), 0);

    Scene fresh;
    fresh.left->removeChild(fresh.quads[0].get());
    fresh.left->removeChild(fresh.quads[1].get());
    EXPECT_EQ(s.stage->drawToImage(), fresh.stage->drawToImage());
}

// A tween keeps its first two properties in itself and the rest apart: every
// property moves, wherever it is kept, and changing one's end value after
// more were added reaches the right one.
TEST_F(FrameStateTest, TweensMoveEveryPropertyWhereverItIsKept)
{
    auto quad = std::make_shared<Quad>(10, 10);
    double custom = 0;
    Tween t(quad, 1.0);
    t.animate("x", 100).animate("y", 50);
    t.animate("scaleX", 3).animate("alpha", 0.5);
    t.animateCustom("level", [&] { return custom; }, [&](double v) { custom = v; }, 10);
    t.animate("x", 200); // already animated: only its end changes
    EXPECT_EQ(t.getEndValue("x"), 200);
    EXPECT_EQ(t.getEndValue("alpha"), 0.5);
    EXPECT_TRUE(std::isnan(t.getEndValue("rotation")));
    t.advanceTime(0.5);
    EXPECT_DOUBLE_EQ(quad->x(), 100);
    EXPECT_DOUBLE_EQ(quad->y(), 25);
    EXPECT_DOUBLE_EQ(quad->scaleX(), 2);
    EXPECT_DOUBLE_EQ(quad->alpha(), 0.75);
    EXPECT_DOUBLE_EQ(custom, 5);
    t.advanceTime(0.5);
    EXPECT_DOUBLE_EQ(quad->x(), 200);
    EXPECT_DOUBLE_EQ(custom, 10);
    EXPECT_TRUE(t.isComplete());
}
