#include "platform/display/Button.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/List.h"
#include "platform/ui/ScrollContainer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

struct Recorder {
    std::vector<std::string> events;
    void listen(ScrollContainer& s)
    {
        for (const QString& t : {ScrollContainer::SCROLL_START, ScrollContainer::SCROLL_END})
            s.addEventListener(t, [this, t](Event&) { events.push_back(t.toStdString()); });
    }
};

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Juggler::main().purge();
        stage = std::make_shared<Stage>();
        pager = std::make_shared<ScrollContainer>();
        pager->setPosition(100, 100);
        pager->setSize(400, 300);
        pager->setSnapToPages(true);
        pager->setVerticalScrollPolicy(ScrollContainer::ScrollPolicy::Off);
        LayoutSpec l;
        l.type = LayoutSpec::Type::Horizontal;
        pager->setContentLayout(l);
        for (int i = 0; i < 4; ++i)
            pager->addContent(std::make_shared<Quad>(400, 300, QColor::fromHsv(i * 60, 200, 200)));
        stage->addChild(pager);
        rec.listen(*pager);
    }
    void drag(std::vector<QPointF> path)
    {
        stage->processTouch(1, TouchPhase::Began, path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            platform::Clock::instance().advance(16);
            stage->processTouch(1, TouchPhase::Moved, path[i]);
        }
        platform::Clock::instance().advance(16);
        stage->processTouch(1, TouchPhase::Ended, path.back());
    }
    void settle()
    {
        for (int i = 0; i < 60; ++i)
            Juggler::main().advanceTime(1.0 / 60);
    }
    StagePtr stage;
    ScrollContainerPtr pager;
    Recorder rec;
};

} // namespace

TEST_F(ScrollTest, DragUnderThresholdIsATapOverItScrolls)
{
    ASSERT_DOUBLE_EQ(pager->minimumDragDistance(), 10);
    drag({{300, 200}, {296, 200}, {292, 201}});
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 0);
    EXPECT_FALSE(pager->lastTouchWasDrag());
    EXPECT_TRUE(rec.events.empty());

    stage->processTouch(1, TouchPhase::Began, {300, 200});
    stage->processTouch(1, TouchPhase::Moved, {285, 200});
    EXPECT_TRUE(pager->isDragging());
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 15);
    stage->processTouch(1, TouchPhase::Moved, {250, 260}); // vertical moves are ignored here
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 50);
    EXPECT_DOUBLE_EQ(pager->verticalScrollPosition(), 0);
    EXPECT_DOUBLE_EQ(pager->content()->x(), -50);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"scrollStart"}));
}

TEST_F(ScrollTest, PagingSnapsToTheNearestOrNextPage)
{
    struct Case {
        double dragBy;
        int page;
    } cases[] = {
        {-30, 0},  // a short drag goes back
        {-60, 1},  // past a tenth of a page: the next one
        {-240, 1}, // nearest is the next page
        {-390, 1}, // never more than one page per drag from the start page
    };
    for (const auto& c : cases) {
        pager->scrollToPosition(0, 0, 0);
        rec.events.clear();
        drag({{400, 200}, {400 + c.dragBy / 2, 200}, {400 + c.dragBy, 200}});
        settle();
        EXPECT_EQ(pager->horizontalPageIndex(), c.page) << c.dragBy;
        EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), c.page * 400.0) << c.dragBy;
        EXPECT_EQ(rec.events, (std::vector<std::string>{"scrollStart", "scrollEnd"})) << c.dragBy;
    }
    // At the last page a drag onwards stays there; the edge gives way elastically.
    pager->scrollToPageIndex(3, 0, 0);
    EXPECT_EQ(pager->horizontalPageCount(), 4);
    stage->processTouch(1, TouchPhase::Began, {400, 200});
    stage->processTouch(1, TouchPhase::Moved, {300, 200});
    EXPECT_NEAR(pager->horizontalScrollPosition(), 1200 + 100 * 0.33, 1e-9);
    stage->processTouch(1, TouchPhase::Ended, {300, 200});
    settle();
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 1200);
}

TEST_F(ScrollTest, ScrollToPositionOverTimeEndsOnce)
{
    int scrolls = 0;
    pager->addEventListener(ScrollContainer::SCROLL, [&](Event&) { ++scrolls; });
    pager->scrollToPageIndex(2, 0, 0.5);
    Juggler::main().advanceTime(0.25);
    const double mid = pager->horizontalScrollPosition();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 800);
    EXPECT_TRUE(pager->isScrolling());
    settle();
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 800);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"scrollStart", "scrollEnd"}));
    EXPECT_GT(scrolls, 2);
    // A touch catches a moving view where it is.
    pager->scrollToPageIndex(0, 0, 0.5);
    Juggler::main().advanceTime(0.1);
    stage->processTouch(1, TouchPhase::Began, {300, 200});
    const double caught = pager->horizontalScrollPosition();
    settle();
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), caught);
    stage->processTouch(1, TouchPhase::Ended, {300, 200});
}

TEST(ListTest, PooledRenderersFollowTheScroll)
{
    Juggler::main().purge();
    auto stage = std::make_shared<Stage>();
    auto list = std::make_shared<List>();
    list->setSize(300, 300);
    list->setItemHeight(60);
    int made = 0;
    list->setItemRendererFactory([&] {
        ++made;
        return std::make_shared<ListItemRenderer>();
    });
    QJsonArray items;
    for (int i = 0; i < 1000; ++i)
        items.append(QStringLiteral("row %1").arg(i));
    list->setDataProvider(items);
    stage->addChild(list);
    EXPECT_LE(list->rendererCount(), 6);
    ASSERT_TRUE(list->rendererForIndex(0));
    EXPECT_EQ(list->rendererForIndex(0)->data().toString(), "row 0");

    list->scrollToPosition(0, 60 * 500 + 30, 0);
    EXPECT_FALSE(list->rendererForIndex(0));
    auto r = list->rendererForIndex(501);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data().toString(), "row 501");
    EXPECT_DOUBLE_EQ(r->y(), 501 * 60);
    EXPECT_LE(made, 7); // reused, not made per row

    // A tap selects the row under it; a drag does not.
    int changes = 0;
    list->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
    stage->processTouch(1, TouchPhase::Began, {50, 100});
    stage->processTouch(1, TouchPhase::Ended, {50, 100});
    EXPECT_EQ(list->selectedIndex(), 502);
    EXPECT_TRUE(list->rendererForIndex(502)->isSelected());
    stage->processTouch(1, TouchPhase::Began, {50, 200});
    stage->processTouch(1, TouchPhase::Moved, {50, 150});
    stage->processTouch(1, TouchPhase::Ended, {50, 150});
    EXPECT_EQ(list->selectedIndex(), 502);
    EXPECT_EQ(changes, 1);
}

TEST_F(ScrollTest, ADragCancelsWhatTheFingerPressedAndKeepsTheTouch)
{
    auto button = std::make_shared<Button>(Texture::fromColor(100, 60, Qt::red), "Go");
    button->setPosition(50, 50);
    auto plain = std::make_shared<Quad>(100, 60); // any object, not only a Button
    plain->setPosition(200, 50);
    pager->content()->getChildAt(0)->removeFromParent();
    auto page = std::make_shared<Sprite>();
    page->addChild(std::make_shared<Quad>(400, 300));
    page->addChild(button);
    page->addChild(plain);
    pager->content()->addChildAt(page, 0);
    int triggered = 0;
    button->addEventListener(Event::TRIGGERED, [&](Event&) { ++triggered; });
    std::vector<TouchPhase> plainPhases;
    plain->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
        if (const Touch* t = static_cast<TouchEvent&>(e).getTouch(plain.get()))
            plainPhases.push_back(t->phase);
    });
    std::vector<TouchPhase> pagerPhases;
    pager->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
        for (const Touch& t : static_cast<TouchEvent&>(e).touches())
            pagerPhases.push_back(t.phase);
    });

    drag({{180, 180}, {182, 181}}); // a tap
    EXPECT_EQ(triggered, 1);

    stage->processTouch(1, TouchPhase::Began, {180, 180});
    stage->processTouch(1, TouchPhase::Moved, {150, 180});
    EXPECT_TRUE(pager->isDragging());
    EXPECT_FALSE(button->isDown()); // let go at the claim, not at the end
    stage->processTouch(1, TouchPhase::Moved, {120, 180});
    stage->processTouch(1, TouchPhase::Ended, {120, 180});
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(button->enabled());

    pagerPhases.clear();
    drag({{330, 180}, {300, 180}, {200, 180}});
    // The move that crossed the threshold reached the target before the claim.
    EXPECT_EQ(plainPhases, (std::vector{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Cancelled}));
    // The container saw every phase: the cancel passed by it, then the touch was its own.
    EXPECT_EQ(pagerPhases, (std::vector{TouchPhase::Began, TouchPhase::Cancelled, TouchPhase::Moved,
                                        TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(stage->activeTouchCount(), 0);
}

TEST_F(ScrollTest, NestedContainersLeaveTheDragToTheOneThatClaimsIt)
{
    // A vertical list of rows inside the first page of the horizontal pager.
    auto column = std::make_shared<ScrollContainer>();
    column->setSize(400, 300);
    column->setHorizontalScrollPolicy(ScrollContainer::ScrollPolicy::Off);
    LayoutSpec l;
    l.type = LayoutSpec::Type::Vertical;
    column->setContentLayout(l);
    for (int i = 0; i < 3; ++i)
        column->addContent(std::make_shared<Quad>(400, 200));
    pager->content()->getChildAt(0)->removeFromParent();
    pager->content()->addChildAt(column, 0);
    Recorder inner;
    inner.listen(*column);

    drag({{300, 300}, {300, 280}, {300, 200}}); // up: the column scrolls, the pager stays
    EXPECT_DOUBLE_EQ(column->verticalScrollPosition(), 100);
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 0);
    EXPECT_TRUE(rec.events.empty());
    settle();

    const double rested = column->verticalScrollPosition();
    inner.events.clear();
    drag({{300, 300}, {280, 300}, {200, 300}}); // left: the pager pages, the column stays
    settle();
    EXPECT_EQ(pager->horizontalPageIndex(), 1);
    EXPECT_DOUBLE_EQ(column->verticalScrollPosition(), rested);
    EXPECT_TRUE(inner.events.empty());
}

TEST_F(ScrollTest, ASystemCancelEndsADragLikeARelease)
{
    stage->processTouch(1, TouchPhase::Began, {400, 200});
    stage->processTouch(1, TouchPhase::Moved, {370, 200});
    ASSERT_TRUE(pager->isDragging());
    stage->cancelTouches();
    EXPECT_FALSE(pager->isDragging());
    settle();
    EXPECT_DOUBLE_EQ(pager->horizontalScrollPosition(), 0); // back to the start page
    EXPECT_EQ(rec.events, (std::vector<std::string>{"scrollStart", "scrollEnd"}));
    // The next touch starts afresh.
    drag({{400, 200}, {350, 200}, {300, 200}});
    settle();
    EXPECT_EQ(pager->horizontalPageIndex(), 1);
}

namespace {

// A vertical list of `rows` rows of 100 px in a 400 x 300 view at (x, y).
ScrollContainerPtr column(int rows, QPointF at = {0, 0})
{
    auto s = std::make_shared<ScrollContainer>();
    s->setPosition(at.x(), at.y());
    s->setSize(400, 300);
    s->setHorizontalScrollPolicy(ScrollContainer::ScrollPolicy::Off);
    LayoutSpec l;
    l.type = LayoutSpec::Type::Vertical;
    s->setContentLayout(l);
    for (int i = 0; i < rows; ++i)
        s->addContent(std::make_shared<Quad>(400, 100, QColor::fromHsv(i * 30, 200, 200)));
    return s;
}

} // namespace

// The wheel moves the view under the pointer within its edges: down and up
// in a column, sideways in a view that scrolls only sideways, a page a notch
// in a paging view, by the stage's pixels in a scaled view.
TEST_F(ScrollTest, TheWheelScrollsTheViewUnderThePointerWithinItsEdges)
{
    struct Case {
        const char* name;
        std::function<ScrollContainerPtr()> make;
        std::vector<double> notches; // stage pixels, one wheel event each
        double h, v;                 // where the view rests
    };
    const Case cases[] = {
        {"column down", [] { return column(10); }, {120, 120}, 0, 240},
        {"column past its end", [] { return column(5); }, {120, 120, 120}, 0, 200},
        {"column back past its start", [] { return column(5); }, {120, -600}, 0, 0},
        {"sideways view takes up and down", [this] { pager->setSnapToPages(false); return pager; }, {120}, 120, 0},
        {"paging view: a page a notch", [this] {
             pager->setSnapToPages(true);
             pager->scrollToPosition(0, 0, 0);
             return pager;
         }, {120, 120}, 800, 0},
        {"scaled view moves by stage pixels", [] {
             auto s = column(10);
             s->setScale(2);
             return s;
         }, {120}, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollContainerPtr view = c.make();
        if (!view->parent())
            stage->addChild(view);
        const QPointF inside = view->getBounds(stage.get()).center();
        for (double d : c.notches)
            stage->processWheel(inside, {0, d});
        settle();
        EXPECT_NEAR(view->horizontalScrollPosition(), c.h, 0.5);
        EXPECT_NEAR(view->verticalScrollPosition(), c.v, 0.5);
        EXPECT_FALSE(view->isScrolling());
        if (view != pager)
            view->removeFromParent(true);
    }
}

// An inner view at its edge, or one that cannot move that way, leaves the
// wheel to the view around it; a wheel during a drag moves nothing.
TEST_F(ScrollTest, TheWheelGoesOnToTheOuterViewAtTheInnerOnesEdge)
{
    auto outer = column(0);
    auto inner = column(4);
    inner->setSize(400, 200);
    outer->addContent(inner);
    for (int i = 0; i < 10; ++i)
        outer->addContent(std::make_shared<Quad>(400, 100, Qt::gray));
    stage->addChild(outer);
    const QPointF overInner = inner->getBounds(stage.get()).center();
    stage->processWheel(overInner, {0, 150});
    settle();
    EXPECT_NEAR(inner->verticalScrollPosition(), 150, 0.5);
    EXPECT_NEAR(outer->verticalScrollPosition(), 0, 0.5);
    stage->processWheel(overInner, {0, 150}); // the inner view is at its end (200)
    settle();
    stage->processWheel(overInner, {0, 150});
    settle();
    EXPECT_NEAR(inner->verticalScrollPosition(), 200, 0.5);
    EXPECT_NEAR(outer->verticalScrollPosition(), 150, 0.5);
    // Sideways: neither moves.
    stage->processWheel(overInner, {150, 0});
    settle();
    EXPECT_NEAR(outer->horizontalScrollPosition(), 0, 0.5);
    // While a finger is down the drag owns the views.
    stage->processTouch(1, TouchPhase::Began, overInner);
    stage->processWheel(overInner, {0, -150});
    settle();
    EXPECT_NEAR(outer->verticalScrollPosition(), 150, 0.5);
    stage->processTouch(1, TouchPhase::Ended, overInner);
}
