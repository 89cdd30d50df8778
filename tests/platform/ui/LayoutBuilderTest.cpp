/*
 * Feeds JSON layout records through LayoutBuilder and checks the display tree, bound names,
 * warnings, errors and tweens that come out. record() parses a literal, builder() supplies a
 * texture lookup that knows four names, and the build result carries the root, the named objects
 * and the params that the tween calls need later. The tween test runs on the shared
 * Juggler::main(), so it purges that first and then moves time by hand. The last test leaves the
 * builder aside and drives the restrict filter, PageIndicator and ProgressBar directly.
 */
#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/List.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Collects the controls the builder hands out, so that a test can fetch them by name after the
// build. A repeated name would replace the earlier entry, so the size of the map counts distinct
// names.
struct Names : LayoutReceiver {
    std::map<QString, DisplayObjectPtr> bound;
    void bindControl(const QString& name, const DisplayObjectPtr& c) override { bound[name] = c; }
};

// A literal with a JSON mistake yields an empty object here, not a parse error, so a typo shows up
// as a failed build in the test.
QJsonObject record(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The texture sizes feed the expected numbers below: "btn" is 120 x 10 and the other known names
// are 10 x 10. Any other name gets a null texture, which is how the missing-art case is provoked.
LayoutBuilder builder()
{
    return LayoutBuilder([](const QString& name) -> TexturePtr {
        if (name == "dot" || name == "dotOn" || name == "btn" || name == "bar")
            return Texture::fromColor(name == "btn" ? 120 : 10, 10, Qt::gray);
        return nullptr;
    });
}

} // namespace

TEST(LayoutBuilder, BuildsEveryClassAndBindsNames)
{
    auto b = builder();
    Names names;
    // The root has no name, so the 13 names are its 11 children plus row1 and row2 inside the
    // scroll container.
    auto r = b.build(record(R"({"version": "2.0", "layout": {"cls": "Sprite", "children": [
      {"cls": "Quad", "constructorParams": [20, 10, "#FF0000"], "params": {"name": "q", "x": 5, "alpha": 0.5}},
      {"cls": "Image", "constructorParams": [{"texture": "btn"}], "params": {"name": "img", "scale9Grid": [2, 2, 6, 6], "width": 200}},
      {"cls": "TextField", "constructorParams": [100, 30, "tf"], "params": {"name": "tf", "fontSize": 18, "color": "#00FF00"}},
      {"cls": "Label", "params": {"name": "lbl", "text": 42}},
      {"cls": "Button", "constructorParams": [{"texture": "btn"}, "OK"], "params": {"name": "btn", "alignPivot": "center", "x": 60}},
      {"cls": "ImageLoader", "constructorParams": [{"texture": "dot"}], "params": {"name": "loader"}},
      {"cls": "TextInput", "params": {"name": "input", "displayAsPassword": true, "maxChars": 4, "width": 250}},
      {"cls": "PageIndicator", "params": {"name": "pages", "normalSymbol": "dot", "selectedSymbol": "dotOn", "pageCount": 3, "gap": 4}},
      {"cls": "ProgressBar", "params": {"name": "progress", "width": 100, "height": 10, "fillSkin": "bar", "maximum": 200, "value": 50}},
      {"cls": "ScrollContainer", "params": {"name": "scroll", "width": 100, "height": 50,
         "layout": {"type": "vertical", "gap": 5}, "snapToPages": true, "scrollBarStyle": {"thickness": 6, "color": "#80000000"}},
       "children": [{"cls": "Quad", "constructorParams": [100, 40], "params": {"name": "row1"}},
                    {"cls": "Quad", "constructorParams": [100, 40], "params": {"name": "row2"}}]},
      {"cls": "List", "params": {"name": "list", "itemHeight": 30, "width": 100, "height": 90}}
    ]}})"), &names);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Unknown parameters and absent textures are reported as warnings, so an empty list shows that
    // the builder recognised what the record uses.
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join("\n").toStdString();
    EXPECT_EQ(names.bound.size(), 13u);
    EXPECT_EQ(r.named.size(), 13u);
    auto* root = dynamic_cast<Sprite*>(r.root.get());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->numChildren(), 11);

    auto q = std::dynamic_pointer_cast<Quad>(names.bound["q"]);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(q->x(), 5);
    EXPECT_DOUBLE_EQ(q->alpha(), 0.5);
    auto img = std::dynamic_pointer_cast<Image>(names.bound["img"]);
    EXPECT_DOUBLE_EQ(img->width(), 200);
    EXPECT_DOUBLE_EQ(img->scaleX(), 1); // nine-sliced: stretched, not scaled
    EXPECT_EQ(std::dynamic_pointer_cast<TextField>(names.bound["tf"])->format()->color, QColor(0, 255, 0));
    // The record gives the number 42, not a text, and the label must still show it.
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(names.bound["lbl"])->text(), "42");
    auto btn = std::dynamic_pointer_cast<Button>(names.bound["btn"]);
    EXPECT_EQ(btn->text(), "OK");
    // The button takes its width from the 120 px texture, so a centred pivot is 120 / 2 = 60. It
    // equals x by coincidence of the chosen numbers; the two are set separately.
    EXPECT_DOUBLE_EQ(btn->pivotX(), 60); // pivot from the built button, then the position
    EXPECT_DOUBLE_EQ(btn->x(), 60);
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageLoader>(names.bound["loader"])->isLoaded());
    auto input = std::dynamic_pointer_cast<TextInput>(names.bound["input"]);
    EXPECT_TRUE(input->displayAsPassword());
    EXPECT_DOUBLE_EQ(input->groupWidth(), 250);
    auto pages = std::dynamic_pointer_cast<PageIndicator>(names.bound["pages"]);
    EXPECT_EQ(pages->pageCount(), 3);
    // Three 10 px dots and two gaps of 4: 3 * 10 + 2 * 4 = 38.
    EXPECT_DOUBLE_EQ(pages->groupWidth(), 38);
    auto progress = std::dynamic_pointer_cast<ProgressBar>(names.bound["progress"]);
    // Brings the fill up to date before it is read: 50 of 200 is a quarter of the 100 px bar,
    // hence 25.
    progress->validate();
    EXPECT_DOUBLE_EQ(progress->fillWidth(), 25);
    auto scroll = std::dynamic_pointer_cast<ScrollContainer>(names.bound["scroll"]);
    EXPECT_EQ(scroll->content()->numChildren(), 2);
    // Children listed under a ScrollContainer go into its content object, not directly under the
    // container.
    EXPECT_EQ(names.bound["row2"]->parent(), scroll->content().get());
    scroll->validate();
    // The two 40 px rows and the gap of 5 make 85 px of content; less the 50 px view, 35 px are
    // left to scroll.
    EXPECT_DOUBLE_EQ(scroll->maxVerticalScrollPosition(), 35);
    EXPECT_TRUE(scroll->snapToPages());
    EXPECT_EQ(std::dynamic_pointer_cast<List>(names.bound["list"])->itemHeight(), 30);
    // The params are keyed by the raw object pointer. playTweens() and stopTweens() are given this
    // same map.
    EXPECT_TRUE(r.params.count(q.get()));
}

TEST(LayoutBuilder, FaultsAreNamedAndMissingArtIsAWarning)
{
    auto b = builder();
    // The error is matched as a part of the message, so a case pins only the wording it cares
    // about. The first one also pins the path to the faulty node, and the fourth shows that a node
    // nested in a parameter is checked like a child.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"layout": {"cls": "Sprite", "children": [{"cls": "Gizmo"}]}})", "layout.children[0]: unknown class \"Gizmo\""},
        {R"({"layout": {"cls": "Quad", "children": [{"cls": "Sprite"}]}})", "Quad takes no children"},
        {R"({"layout": {"cls": "List", "children": [{"cls": "Sprite"}]}})", "List takes no children"},
        {R"({"layout": {"cls": "LayoutGroup", "params": {"backgroundSkin": {"cls": "Nope"}}}})", "unknown class \"Nope\""},
        {R"({"layout": {"params": {}}})", "node without \"cls\""},
    };
    for (const auto& c : cases) {
        auto r = b.build(record(c.json));
        EXPECT_FALSE(r.ok) << c.json;
        // A failed build must not hand back a half-built tree.
        EXPECT_FALSE(r.root) << c.json;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
    // Neither an absent texture nor an unknown parameter stops the build. The texture warning
    // comes first because the constructor parameters are dealt with before the params.
    auto r = b.build(record(R"({"layout": {"cls": "Sprite", "children": [
      {"cls": "Image", "constructorParams": [{"texture": "ghost"}], "params": {"name": "img", "sparkle": 3}}]}})"));
    ASSERT_TRUE(r.ok);
    // Has to be an ASSERT, since the next lines index into the list.
    ASSERT_EQ(r.warnings.size(), 2);
    EXPECT_TRUE(r.warnings[0].contains("texture \"ghost\" is not loaded"));
    EXPECT_TRUE(r.warnings[1].contains("unknown parameter \"sparkle\""));
    EXPECT_TRUE(r.named.count("img"));
}

TEST(LayoutBuilder, NamedTweensPlayFromTheirStartAndStop)
{
    // The main juggler is shared by the whole process, so tweens left by an earlier test would
    // otherwise advance together with these.
    Juggler::main().purge();
    auto b = builder();
    // Object a rests at x = 10, which is neither end of its tween, so the checks can tell the
    // layout position from the tween's start and end.
    auto r = b.build(record(R"({"layout": {"cls": "Sprite", "children": [
      {"cls": "Quad", "params": {"name": "a", "x": 10},
       "customParams": {"tweens": {"in": {"time": 1, "from": {"x": 0}, "to": {"x": 100}, "delay": 0.5}}}},
      {"cls": "Quad", "params": {"name": "b"},
       "customParams": {"tweens": {"out": {"time": 1, "to": {"alpha": 0}}}}}]}})"));
    ASSERT_TRUE(r.ok);
    auto a = r.named["a"], bq = r.named["b"];
    b.playTweens({"in"}, r.root.get(), r.params);
    // The "from" values apply as soon as the tween is started, before the delay has run: x jumps
    // from 10 to 0 with no time passed.
    EXPECT_DOUBLE_EQ(a->x(), 0);
    // Of this second the first half is the delay, so the tween has run 0.5 of its 1 s and x is
    // halfway from 0 to 100.
    Juggler::main().advanceTime(1.0);
    EXPECT_DOUBLE_EQ(a->x(), 50);
    EXPECT_DOUBLE_EQ(bq->alpha(), 1);
    b.playTweens({"out"}, bq.get(), r.params); // only under the given root
    // Without this stop, the next half second would carry a on to 100.
    b.stopTweens({"in"}, r.root.get(), r.params);
    Juggler::main().advanceTime(0.5);
    EXPECT_DOUBLE_EQ(a->x(), 50);
    // "out" has no "from", so it starts at the current alpha of 1 and is half done after 0.5 s.
    EXPECT_DOUBLE_EQ(bq->alpha(), 0.5);
}

TEST(UiControls, RestrictPageIndicatorAndProgress)
{
    // An empty pattern lets everything through. A hyphen between two characters is a range and
    // does not admit itself, so "0-9" drops the "-" of "a1b2-3"; the escaped one in the last case
    // is literal. A leading ^ starts from all characters and takes some away, while a ^ further on
    // removes from what was allowed before it.
    struct Case {
        const char* restrict;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"", "any Thing_1", "any Thing_1"},
        {"0-9", "a1b2-3", "123"},
        {"a-zA-Z0-9_", "Ab_9 !x", "Ab_9x"},
        {"^ ", "no spaces here", "nospaceshere"},
        {"a-z^q", "quick", "uick"},
        {"\\-0-9", "-12a", "-12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applyRestrict(QString::fromUtf8(c.restrict), QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.restrict;

    auto stage = std::make_shared<Stage>();
    auto pages = std::make_shared<PageIndicator>();
    pages->setNormalSymbol(Texture::fromColor(10, 10, Qt::gray));
    pages->setSelectedSymbol(Texture::fromColor(14, 14, Qt::white));
    pages->setPageCount(4);
    stage->addChild(pages);
    std::vector<int> changes;
    pages->addEventListener(Event::CHANGE, [&](Event& e) { changes.push_back(e.data().toInt()); });
    // First of three expected changes: this sets 2, the touch at x = 2 steps back to 1, and the
    // request for 9 ends at 3, the last of four pages.
    pages->setSelectedIndex(2);
    pages->validate();
    // The selected symbol is 14 px wide and the normal one 10, so the width tells which texture
    // page 2 shows.
    EXPECT_DOUBLE_EQ(pages->getChildAt(2)->width(), 14);
    stage->processTouch(1, TouchPhase::Began, {2, 5});
    stage->processTouch(1, TouchPhase::Ended, {2, 5}); // before the selected symbol: back one
    pages->setSelectedIndex(9); // clamped to the last page
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 3}));

    ProgressBar bar;
    bar.setSize(200, 20);
    bar.setPadding(2);
    bar.setFillSkin(std::make_shared<Quad>(10, 10));
    bar.setRange(0, 100);
    // Padding of 2 on both sides leaves 200 - 4 = 196 px for a full bar. So 50 of 100 gives 98,
    // while -5 and 250 are held to the range and give 0 and 196.
    for (auto [v, w] : {std::pair{-5.0, 0.0}, {50.0, 98.0}, {250.0, 196.0}}) {
        bar.setValue(v);
        bar.validate();
        EXPECT_DOUBLE_EQ(bar.fillWidth(), w) << v;
        if (w > 0) {
            // The skin is a 10 px quad stretched by its scale, so scale times 10 is the width on
            // screen. An empty bar is checked by fillWidth() alone.
            EXPECT_DOUBLE_EQ(bar.fillSkin()->scaleX() * 10, w);
        }
    }
}
