#include "platform/display/Canvas.h"
#include "platform/display/Quad.h"
#include "support/StageFixture.h"
#include "general/utils/BezierUtils.h"
#include "general/utils/PointUtils.h"
#include "general/utils/ShapeUtils.h"

#include <numbers>

using namespace mirvo;

class CurvesTest : public testsupport::StageFixture {};

TEST_F(CurvesTest, TwoPointsGiveAStraightLineInFourPiecesAndFiveTweens)
{
    const BezierCurve c = BezierUtils::bezierThrough({{0, 0}, {100, 0}}, 1, true);
    ASSERT_EQ(c.qx.size(), 4u);
    EXPECT_EQ(c.qx.front().a, 0);
    EXPECT_EQ(c.qx.back().c, 100);
    for (const auto& q : c.qy)
        EXPECT_EQ(q.b, 0);
    const auto samples = BezierUtils::getPointsCubicBezier({{0, 0}, {100, 0}});
    EXPECT_EQ(samples.size(), 6u);
    EXPECT_EQ(BezierUtils::getPointsCubicBezier({{0, 0}, {50, 50}, {100, 0}}).size(), 10u);

    auto coin = std::make_shared<platform::Quad>(4, 4);
    int updates = 0, completes = 0;
    auto first = BezierUtils::getTween(coin, {{0, 0}, {100, 0}}, 1.0, [&] { ++updates; }, [&] { ++completes; });
    ASSERT_TRUE(first);
    int chain = 0;
    for (auto t = first; t; t = t->nextTween) {
        ++chain;
        EXPECT_NEAR(t->totalTime(), 0.2, 1e-12);
    }
    EXPECT_EQ(chain, 5);
    platform::Juggler::main().add(first);
    wait(1200);
    EXPECT_EQ(completes, 1);
    EXPECT_GT(updates, 5);
    EXPECT_NEAR(coin->x(), 100, 1e-9);
    EXPECT_NEAR(coin->rotation(), std::numbers::pi / 2, 1e-9);
}

TEST_F(CurvesTest, ClosedPathStartsAndEndsAtItsFirstPoint)
{
    const std::vector<QPointF> loop = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const BezierCurve c = BezierUtils::bezierThrough(loop, 1, false);
    ASSERT_EQ(c.x.size(), 4u);
    EXPECT_NEAR(c.x.front().a, 0, 1e-9);
    EXPECT_NEAR(c.y.front().a, 0, 1e-9);
    EXPECT_NEAR(c.x.back().d, 0, 1e-9);
    // Smooth joint: the tangent leaving the start is parallel to the one arriving.
    const double outX = c.x.front().b - c.x.front().a, outY = c.y.front().b - c.y.front().a;
    const double inX = c.x.back().d - c.x.back().c, inY = c.y.back().d - c.y.back().c;
    EXPECT_NEAR(outX * inY - outY * inX, 0, 1e-6);
}

TEST_F(CurvesTest, PointsAnglesAndPolygons)
{
    const QPointF r = PointUtils::rotateByAngle(1, 0, 0, 0, std::numbers::pi / 2);
    EXPECT_NEAR(r.x(), 0, 1e-12);
    EXPECT_NEAR(r.y(), 1, 1e-12);
    EXPECT_NEAR(PointUtils::angle(0, 0, 1, 0), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(PointUtils::distance(0, 0, 3, 4), 5);
    const std::vector<QPointF> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointUtils::insidePolygon({5, 5}, square));
    EXPECT_FALSE(PointUtils::insidePolygon({15, 5}, square));
}

TEST_F(CurvesTest, SlicesAreDrawnInFortyFiveDegreeParts)
{
    platform::Canvas quarter;
    quarter.beginFill(Qt::red);
    ShapeUtils::drawSlice(quarter, 0, 0, 100, 90);
    quarter.endFill();
    // Counter-clockwise from 0 degrees: the upper right quarter (y up is negative).
    EXPECT_TRUE(quarter.hitTestIgnoringFlags({50, -50}));
    EXPECT_FALSE(quarter.hitTestIgnoringFlags({50, 50}));
    EXPECT_FALSE(quarter.hitTestIgnoringFlags({-50, -50}));

    platform::Canvas full;
    full.beginFill(Qt::red);
    ShapeUtils::drawSlice(full, 0, 0, 100, -400);
    full.endFill();
    for (QPointF p : {QPointF(60, 60), QPointF(-60, 60), QPointF(-60, -60), QPointF(60, -60)})
        EXPECT_TRUE(full.hitTestIgnoringFlags(p));
    EXPECT_NEAR(full.getBounds(&full).width(), 200, 1);
}
