#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "support/TestEnv.h"

#include <numbers>

using namespace platform;

namespace {
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}
} // namespace

class DisplayTreeTest : public testsupport::TempFoldersTest {};

TEST_F(DisplayTreeTest, ChildOperationsKeepOwnershipAndBackPointers)
{
    auto parent = std::make_shared<Sprite>();
    auto a = std::make_shared<Quad>(10, 10);
    auto b = std::make_shared<Quad>(10, 10);
    a->setName("a");
    b->setName("b");
    parent->addChild(a);
    parent->addChild(b);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildIndex(a.get()), 0);
    parent->addChild(a); // re-adding moves to the top
    EXPECT_EQ(parent->getChildAt(-1), a);
    parent->swapChildren(a.get(), b.get());
    EXPECT_EQ(parent->getChildAt(0), a);

    auto other = std::make_shared<Sprite>();
    other->addChild(b); // moving takes it out of its old parent
    EXPECT_EQ(parent->numChildren(), 1);
    EXPECT_EQ(b->parent(), other.get());

    std::weak_ptr<Quad> weakA = a;
    parent->removeChild(a.get());
    EXPECT_EQ(a->parent(), nullptr);
    a.reset();
    EXPECT_TRUE(weakA.expired()); // the parent held the only other reference

    // A destroyed parent leaves no dangling back pointer in a child still held.
    other.reset();
    EXPECT_EQ(b->parent(), nullptr);

    // A cycle is refused with a warning; the tree stays as it was.
    auto self = std::make_shared<Sprite>();
    auto inner = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    self->addChild(inner);
    inner->addChild(leaf);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    leaf->addChild(self);
    inner->addChildAt(inner, 0);
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_warnings.size(), 2);
    EXPECT_EQ(self->parent(), nullptr);
    EXPECT_EQ(inner->parent(), self.get());
    EXPECT_EQ(leaf->parent(), inner.get());
    EXPECT_EQ(leaf->numChildren(), 0);
    EXPECT_EQ(inner->numChildren(), 1);
}

TEST_F(DisplayTreeTest, TransformsPivotRotationAndBounds)
{
    auto stage = std::make_shared<Stage>();
    auto box = std::make_shared<Sprite>();
    auto q = std::make_shared<Quad>(100, 50);
    box->addChild(q);
    stage->addChild(box);
    box->setPosition(200, 100);
    box->setPivot(50, 25);
    EXPECT_EQ(q->localToGlobal({50, 25}), QPointF(200, 100));
    box->setRotation(std::numbers::pi / 2);
    const QPointF p = q->localToGlobal({100, 25}); // right middle turns to below centre
    EXPECT_NEAR(p.x(), 200, 1e-9);
    EXPECT_NEAR(p.y(), 150, 1e-9);
    const QRectF b = box->bounds();
    EXPECT_NEAR(b.width(), 50, 1e-9);
    EXPECT_NEAR(b.height(), 100, 1e-9);
    box->setRotation(0);
    box->setScaleX(-2); // mirrored
    EXPECT_NEAR(box->width(), 200, 1e-9);
    EXPECT_NEAR(q->localToGlobal({0, 0}).x(), 300, 1e-9);
    EXPECT_EQ(q->globalToLocal(q->localToGlobal({7, 9})), QPointF(7, 9));
    box->setScale(1);
    box->setWidth(300);
    EXPECT_DOUBLE_EQ(box->scaleX(), 3);
}

TEST_F(DisplayTreeTest, EventsBubbleAndBroadcastAndListenersCanBeRemoved)
{
    auto root = std::make_shared<Sprite>();
    auto mid = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Quad>(1, 1);
    root->addChild(mid);
    mid->addChild(leaf);
    QStringList seen;
    root->addEventListener("ping", [&](Event& e) { seen << "root"; EXPECT_EQ(e.target(), leaf.get()); });
    const ListenerId midId = mid->addEventListener("ping", [&](Event&) { seen << "mid"; });
    leaf->addEventListener("ping", [&](Event&) { seen << "leaf"; });
    leaf->dispatchEventWith("ping", true);
    EXPECT_EQ(seen, QStringList({"leaf", "mid", "root"}));

    seen.clear();
    mid->removeEventListener("ping", midId);
    leaf->dispatchEventWith("ping", false); // not bubbling: only the target
    EXPECT_EQ(seen, QStringList({"leaf"}));

    // Broadcast reaches every descendant; a listener removing a later one
    // during the dispatch stops it from being called.
    seen.clear();
    ListenerId second = 0;
    mid->addEventListener("updateLanguage", [&](Event&) { seen << "mid1"; mid->removeEventListener(second); });
    second = mid->addEventListener("updateLanguage", [&](Event&) { seen << "mid2"; });
    leaf->addEventListener("updateLanguage", [&](Event&) { seen << "leaf"; });
    root->broadcastEventWith("updateLanguage");
    EXPECT_EQ(seen, QStringList({"mid1", "leaf"}));

    // A listener that disposes its object mid-dispatch leaves nothing dangling.
    auto victim = std::make_shared<Sprite>();
    root->addChild(victim);
    victim->addEventListener("bye", [&](Event&) { victim->removeFromParent(true); victim.reset(); });
    victim->dispatchEventWith("bye", true);
    EXPECT_EQ(root->numChildren(), 1);
}

// A frame's broadcast walks only the branches that hold a listener; it still
// reaches every listener in tree order, whatever moved, stopped listening or
// was disposed since the frame before.
TEST_F(DisplayTreeTest, TheFrameBroadcastReachesEveryListenerAfterAnyChangeOfTheTree)
{
    auto stage = std::make_shared<Stage>();
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>(), inner = std::make_shared<Sprite>();
    auto x = std::make_shared<Quad>(1, 1), y = std::make_shared<Quad>(1, 1), z = std::make_shared<Quad>(1, 1);
    stage->addChild(a);
    stage->addChild(b);
    a->addChild(inner);
    inner->addChild(x);
    b->addChild(y);
    QStringList seen;
    auto listen = [&](const DisplayObjectPtr& o, const QString& name) {
        return o->addEventListener(Event::ENTER_FRAME, [&seen, name](Event&) { seen << name; });
    };
    auto frame = [&] {
        seen.clear();
        stage->advanceTime(1.0 / 60);
        return seen;
    };
    const ListenerId xId = listen(x, "x");
    listen(y, "y");
    listen(z, "z"); // not on the stage
    EXPECT_EQ(frame(), QStringList({"x", "y"}));

    b->addChild(inner); // a listening branch moves behind y
    EXPECT_EQ(frame(), QStringList({"y", "x"}));
    inner->addChild(z);
    EXPECT_EQ(frame(), QStringList({"y", "x", "z"}));
    x->removeEventListener(xId);
    EXPECT_EQ(frame(), QStringList({"y", "z"}));
    b->removeChild(inner.get());
    EXPECT_EQ(frame(), QStringList({"y"}));
    a->addChild(inner);
    listen(x, "x2");
    EXPECT_EQ(frame(), QStringList({"x2", "z", "y"}));
    z->removeFromParent(true); // disposed: its listeners go with it
    a->addChild(z);
    EXPECT_EQ(frame(), QStringList({"x2", "y"}));
    y->removeEventListeners();
    inner->removeEventListener(Event::ENTER_FRAME, 0);
    EXPECT_EQ(frame(), QStringList({"x2"}));
    a->dispose();
    EXPECT_EQ(frame(), QStringList());
    // What the branches count is the listeners there, nothing left over.
    listen(stage, "stage");
    EXPECT_EQ(frame(), QStringList({"stage"}));
}

TEST_F(DisplayTreeTest, AddedToStageEventsAndTouchesStayWithTheirTarget)
{
    auto stage = std::make_shared<Stage>();
    auto holder = std::make_shared<Sprite>();
    auto button = std::make_shared<Quad>(100, 100);
    int addedToStage = 0;
    button->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { ++addedToStage; });
    holder->addChild(button);
    EXPECT_EQ(addedToStage, 0);
    stage->addChild(holder);
    EXPECT_EQ(addedToStage, 1);

    std::vector<TouchPhase> phases;
    QPointF lastLocal;
    button->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
        auto& te = static_cast<TouchEvent&>(e);
        if (const Touch* t = te.getTouch(button.get())) {
            phases.push_back(t->phase);
            lastLocal = t->getLocation(button.get());
        }
    });
    int holderTouches = 0;
    holder->addEventListener(TouchEvent::TOUCH, [&](Event&) { ++holderTouches; });
    stage->processTouch(1, TouchPhase::Began, {50, 50});
    stage->processTouch(1, TouchPhase::Moved, {400, 300}); // off the button: still its touch
    stage->processTouch(1, TouchPhase::Ended, {400, 300});
    EXPECT_EQ(phases, (std::vector{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(lastLocal, QPointF(400, 300));
    EXPECT_EQ(holderTouches, 3); // bubbled
    EXPECT_EQ(stage->activeTouchCount(), 0);

    // Untouchable or invisible objects are skipped by the hit test.
    button->setTouchable(false);
    EXPECT_EQ(stage->hitTest({50, 50}), stage.get());
    button->setTouchable(true);
    holder->setVisible(false);
    EXPECT_EQ(stage->hitTest({50, 50}), stage.get());
    holder->setVisible(true);
    EXPECT_EQ(stage->hitTest({50, 50}), button.get());

    // A target removed and released mid-touch is simply not called.
    phases.clear();
    stage->processTouch(2, TouchPhase::Began, {10, 10});
    holder->removeChildren(0, -1, true);
    std::weak_ptr<Quad> weak = button;
    button.reset();
    EXPECT_TRUE(weak.expired());
    stage->processTouch(2, TouchPhase::Ended, {10, 10});
    EXPECT_TRUE(phases.size() == 1);
}

TEST_F(DisplayTreeTest, CancelAndClaimSendTheCancelledPhaseToTheTargetChain)
{
    auto stage = std::make_shared<Stage>();
    auto owner = std::make_shared<Sprite>();
    auto target = std::make_shared<Quad>(100, 100);
    owner->addChild(target);
    stage->addChild(owner);
    std::vector<std::pair<int, TouchPhase>> atTarget, atOwner;
    auto record = [](std::vector<std::pair<int, TouchPhase>>& into, const DisplayObject* obj) {
        return [&into, obj](Event& e) {
            for (const Touch& t : static_cast<TouchEvent&>(e).getTouches(obj))
                into.emplace_back(t.id, t.phase);
        };
    };
    target->addEventListener(TouchEvent::TOUCH, record(atTarget, target.get()));
    owner->addEventListener(TouchEvent::TOUCH, record(atOwner, owner.get()));

    // A system cancel: every active touch's chain gets Cancelled, never Ended.
    stage->processTouch(1, TouchPhase::Began, {10, 10});
    stage->processTouch(2, TouchPhase::Began, {20, 20});
    stage->cancelTouches();
    EXPECT_EQ(stage->activeTouchCount(), 0);
    stage->processTouch(1, TouchPhase::Ended, {10, 10}); // no longer known
    const std::vector<std::pair<int, TouchPhase>> cancelled{
        {1, TouchPhase::Began}, {2, TouchPhase::Began}, {1, TouchPhase::Cancelled}, {2, TouchPhase::Cancelled}};
    EXPECT_EQ(atTarget, cancelled);
    EXPECT_EQ(atOwner, cancelled); // bubbled

    // A claim: the old chain gets Cancelled, the rest of the touch goes to the owner.
    atTarget.clear();
    atOwner.clear();
    EXPECT_FALSE(stage->claimTouch(3, owner.get()));
    stage->processTouch(3, TouchPhase::Began, {10, 10});
    EXPECT_TRUE(stage->claimTouch(3, owner.get()));
    stage->processTouch(3, TouchPhase::Moved, {50, 50});
    stage->processTouch(3, TouchPhase::Ended, {50, 50});
    EXPECT_EQ(atTarget, (std::vector<std::pair<int, TouchPhase>>{{3, TouchPhase::Began}, {3, TouchPhase::Cancelled}}));
    EXPECT_EQ(atOwner, (std::vector<std::pair<int, TouchPhase>>{
                           {3, TouchPhase::Began}, {3, TouchPhase::Cancelled}, {3, TouchPhase::Moved}, {3, TouchPhase::Ended}}));
    EXPECT_EQ(stage->activeTouchCount(), 0);
}
