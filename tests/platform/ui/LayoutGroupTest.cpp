/*
 * Lays out groups of plain quads and compares the exact positions and sizes, then checks that an
 * explicit size does not turn into a scale, how the skin takes touches, and how labels measure,
 * wrap and find links. The geometry is exact because the quads have fixed sizes; the label checks
 * use bounds, since text widths depend on the font.
 */
#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Children are added in the order of the sizes, and positions() reads them back in the same order,
// so the expected lists match by index.
std::shared_ptr<LayoutGroup> groupOf(const std::vector<QSizeF>& sizes)
{
    auto g = std::make_shared<LayoutGroup>();
    for (const auto& s : sizes)
        g->addChild(std::make_shared<Quad>(s.width(), s.height()));
    return g;
}

std::vector<QPointF> positions(const LayoutGroup& g)
{
    std::vector<QPointF> out;
    for (const auto& c : g.children())
        out.emplace_back(c->x(), c->y());
    return out;
}

} // namespace

TEST(LayoutGroup, ArrangesChildrenByLayout)
{
    const std::vector<QSizeF> sizes = {{40, 20}, {60, 40}, {20, 30}};
    // In the first case the tallest child is 40, so the height is 10 + 40 + 10 = 60 and the 20 px
    // child sits at 10 + (40 - 20) / 2 = 20. The tiled cases use one cell size for all, the
    // largest width and height (60 x 40), and centre each child in its cell: the third one in the
    // rows case lands at x = (60 - 20) / 2 = 20 and y = 40 + 4 + 5 = 49.
    struct Case {
        const char* what;
        QJsonObject layout;
        QSizeF box; // 0: follows content
        std::vector<QPointF> expected;
        QSizeF size;
    } cases[] = {
        {"horizontal gap padding, middle", QJsonObject{{"type", "horizontal"}, {"gap", 5}, {"padding", 10}, {"verticalAlign", "middle"}},
         {}, {{10, 20}, {55, 10}, {120, 15}}, {150, 60}},
        {"vertical, centred in a wider box", QJsonObject{{"type", "vertical"}, {"gap", 2}, {"horizontalAlign", "center"}},
         {100, 0}, {{30, 0}, {20, 22}, {40, 64}}, {100, 94}},
        {"horizontal right in box", QJsonObject{{"type", "horizontal"}, {"horizontalAlign", "right"}, {"paddingRight", 10}},
         {200, 50}, {{70, 0}, {110, 0}, {170, 0}}, {200, 50}},
        {"tiled rows of two", QJsonObject{{"type", "tiledRows"}, {"requestedColumnCount", 2}, {"gap", 4}},
         {}, {{10, 10}, {64, 0}, {20, 49}}, {124, 84}},
        {"tiled columns fit by height", QJsonObject{{"type", "tiledColumns"}, {"verticalGap", 0}, {"horizontalGap", 1}},
         {0, 80}, {{10, 10}, {0, 40}, {81, 5}}, {121, 80}},
    };
    for (const auto& c : cases) {
        auto g = groupOf(sizes);
        g->setLayout(LayoutSpec::fromJson(c.layout));
        // A zero side is never set, so the group goes on taking that side from its content.
        if (c.box.width() > 0)
            g->setWidth(c.box.width());
        if (c.box.height() > 0)
            g->setHeight(c.box.height());
        g->validate();
        EXPECT_EQ(positions(*g), c.expected) << c.what;
        EXPECT_EQ(QSizeF(g->groupWidth(), g->groupHeight()), c.size) << c.what;
        EXPECT_DOUBLE_EQ(g->width(), c.size.width()) << c.what;
    }
}

TEST(LayoutGroup, SizeIsExplicitNotAScaleAndSkinFillsIt)
{
    auto g = groupOf({{10, 10}});
    auto skin = std::make_shared<Quad>(10, 10);
    g->setBackgroundSkin(skin);
    g->setWidth(300);
    g->setHeight(120);
    g->validate();
    // Setting the width stores a size for the group; the 10 px child is not stretched to fill 300.
    EXPECT_DOUBLE_EQ(g->scaleX(), 1);
    EXPECT_DOUBLE_EQ(g->width(), 300);
    g->validate(); // again: the skin's size does not compound
    // The 10 px skin needs a scale of 30 to cover 300. Measuring the already scaled skin on the
    // second pass would give a different factor.
    EXPECT_DOUBLE_EQ(skin->scaleX() * 10, 300);
    EXPECT_DOUBLE_EQ(skin->scaleY() * 10, 120);
    // The skin takes touches where no child is.
    EXPECT_EQ(g->hitTest({200, 100}), g.get());
    // The child covers the first 10 x 10 px and lies above the skin, so it wins there.
    EXPECT_EQ(g->hitTest({5, 5}), g->getChildAt(0).get());
    EXPECT_EQ(g->hitTest({301, 5}), nullptr);
    // Invisible children take no room.
    auto h = groupOf({{10, 10}, {20, 10}, {30, 10}});
    h->setLayout(LayoutSpec::fromJson({{"type", "horizontal"}}));
    h->getChildAt(1)->setVisible(false);
    h->validate();
    // Directly after the first child's 10 px; if the hidden 20 px child were counted, this would
    // be 30.
    EXPECT_DOUBLE_EQ(h->getChildAt(2)->x(), 10);
}

TEST(Label, SizesToTextAndWrapsAtMaxWidth)
{
    Label one(QStringLiteral("Hello"));
    one.setFontSize(20);
    const double w = one.labelWidth();
    EXPECT_GT(w, 20);
    EXPECT_LT(w, 120);
    // Height of a single line at the same font size, used as the measure for the wrapped label:
    // more than 2.5 of these means at least three lines.
    const double lineH = one.labelHeight();

    Label wrapped(QStringLiteral("a rather long sentence that cannot fit on one short line"));
    wrapped.setFontSize(20);
    wrapped.setMaxWidth(120);
    EXPECT_LE(wrapped.labelWidth(), 120);
    EXPECT_GT(wrapped.labelHeight(), lineH * 2.5);

    Label html(QStringLiteral("Read the <a href=\"https://example.test/guide\">guide</a> now"));
    html.setIsHTML(true);
    html.setFontSize(20);
    QString seen;
    html.addEventListener(Label::LINK, [&](Event& e) { seen = e.data().toString(); });
    // The link sits after "Read the "; scan the line for it.
    QString found;
    // Steps of 2 px at mid-height find the link without knowing where the font places it.
    for (double x = 0; x < html.labelWidth() && found.isEmpty(); x += 2)
        found = html.linkAt({x, html.labelHeight() / 2});
    EXPECT_EQ(found, "https://example.test/guide");
    EXPECT_EQ(html.linkAt({1, html.labelHeight() / 2}), "");
}
