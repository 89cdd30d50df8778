#include "general/widgets/ToastManager.h"
#include "support/StageFixture.h"

using namespace mirvo;

class ToastTest : public testsupport::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        manager = std::make_shared<ToastManager>();
        manager->setTouchable(false);
        stage->addChild(manager);
    }
    std::shared_ptr<ToastManager> manager;
};

TEST_F(ToastTest, ArrivesHoldsAndLeavesOnTheTimeline)
{
    manager->show("Saved", 3);
    ASSERT_EQ(manager->inUse(), 1);
    ToastPtr t = manager->toasts().front();
    EXPECT_TRUE(t->visible());
    EXPECT_EQ(t->y(), 820);
    EXPECT_EQ(t->alpha(), 0);
    // The box is twice the label, centred on the origin.
    const QRectF box = t->bg->getBounds(t.get());
    EXPECT_NEAR(box.width(), 2 * t->txtMessage->width(), 1);
    EXPECT_NEAR(box.center().x(), 0, 1);
    wait(520);
    EXPECT_EQ(t->y(), 580);
    EXPECT_EQ(t->alpha(), 1);
    wait(2400); // 2.92 s: still holding
    EXPECT_TRUE(t->isShow());
    EXPECT_FALSE(t->isHide());
    wait(100); // 3 s after show: leaving upward to 520
    EXPECT_TRUE(t->isHide());
    wait(300);
    EXPECT_LT(t->y(), 580);
    EXPECT_GT(t->y(), 520);
    wait(250);
    EXPECT_FALSE(t->isShow());
    EXPECT_FALSE(t->visible());
    EXPECT_EQ(manager->inUse(), 0);
    EXPECT_EQ(manager->pooled(), 1);

    // The Lobby's points: up from the bottom edge to the middle, down on leaving.
    manager->show("Error", 1.5, QPointF(640, 720), QPointF(640, 360));
    ToastPtr again = manager->toasts().front();
    EXPECT_EQ(again, t); // reused from the pool
    wait(600);
    EXPECT_EQ(again->y(), 360);
    wait(1500);
    EXPECT_GT(again->y(), 360);
}

TEST_F(ToastTest, SameTextIsIgnoredAndANewTextSendsTheOldAway)
{
    manager->show("A");
    ToastPtr a = manager->toasts().front();
    wait(200);
    manager->show("A"); // same text while shown: nothing happens
    EXPECT_EQ(manager->inUse(), 1);
    wait(400);
    EXPECT_EQ(a->y(), 580); // kept its own timing
    manager->show("B");
    ASSERT_EQ(manager->inUse(), 2);
    ToastPtr b = manager->toasts().back();
    EXPECT_TRUE(a->isHide());
    EXPECT_EQ(b->text(), "B");
    wait(250);
    EXPECT_TRUE(a->visible() && b->visible()); // both on screen for a while
    manager->show("B"); // also while B arrives
    EXPECT_EQ(manager->inUse(), 2);
    wait(300);
    EXPECT_EQ(manager->inUse(), 1);

    // A hold shorter than the arrival: leaving starts from wherever it is.
    manager->hide();
    manager->show("short", 0.2);
    ToastPtr s = manager->toasts().front();
    wait(220);
    EXPECT_TRUE(s->isHide());
    EXPECT_GT(s->y(), 580);
}

TEST_F(ToastTest, HideClearsEverythingAtOnceAndThePoolKeepsThree)
{
    for (const char* text : {"1", "2", "3", "4", "5"})
        manager->show(text);
    EXPECT_EQ(manager->inUse(), 5);
    manager->hide();
    EXPECT_EQ(manager->inUse(), 0);
    EXPECT_EQ(manager->pooled(), 3);
    for (const auto& c : manager->children())
        EXPECT_FALSE(c->visible());
    EXPECT_EQ(manager->numChildren(), 3); // the other two were disposed
    // Nothing left running calls back into the cleared toasts.
    wait(5000);
    EXPECT_EQ(manager->inUse(), 0);

    // A manager that goes away while toasts are leaving leaves no dangling callbacks.
    manager->show("x");
    manager->show("y");
    stage->removeChildren();
    manager.reset();
    wait(5000);
}

TEST_F(ToastTest, ToastThatOutlivesItsManagerReportsToNobody)
{
    ToastPtr held = manager->getToast("kept");
    ASSERT_TRUE(held);
    held->show("kept", 0.5);
    manager->removeFromParent();
    manager.reset();
    wait(1500); // the toast leaves and would report its removal
    EXPECT_FALSE(held->isShow());
    EXPECT_FALSE(held->visible());
}
