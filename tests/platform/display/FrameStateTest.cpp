// A frame draws the tree as it stands: nothing a frame keeps (mask layers,
// the walk's read-ahead, a tween's unlocked target) may show or touch an
// object that was removed, moved, hidden or freed since the last frame.
#include "RoundMask.h"
#include "platform/display/Canvas.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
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

namespace {

// A quad that counts how often it is drawn.
class CountedQuad : public Quad {
public:
    using Quad::Quad;
    int draws = 0;
    void render(RenderSupport& support) override
    {
        ++draws;
        Quad::render(support);
    }
};

TexturePtr framedTexture(int size, QColor border, QColor inside)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(border);
    QPainter p(&img);
    p.fillRect(QRect(4, 4, size - 8, size - 8), inside);
    p.end();
    return Texture::fromImage(img);
}

// The scene above with one of every kind of drawing, shown in a window by
// a display whose frames the test runs by hand.
struct WindowScene : Scene {
    std::shared_ptr<TextField> text = std::make_shared<TextField>(
        120, 26, QStringLiteral("Frame"), TextFormat{QStringLiteral("Verdana"), 16, Qt::white});
    std::shared_ptr<Image> nine = std::make_shared<Image>(framedTexture(30, Qt::yellow, Qt::darkBlue));
    SpritePtr clipped = std::make_shared<Sprite>();
    std::shared_ptr<Quad> inClip = std::make_shared<Quad>(60, 60, Qt::cyan);
    std::shared_ptr<LayoutGroup> group = std::make_shared<LayoutGroup>();
    std::shared_ptr<Image> skin = std::make_shared<Image>(Texture::fromColor(8, 8, Qt::darkGreen));
    std::shared_ptr<Quad> first = std::make_shared<Quad>(14, 14, Qt::white);
    std::shared_ptr<Quad> second = std::make_shared<Quad>(14, 14, Qt::red);
    MovieClipPtr clip = std::make_shared<MovieClip>(
        std::vector<TexturePtr>{Texture::fromColor(12, 12, Qt::blue), Texture::fromColor(16, 10, Qt::green)});
    std::shared_ptr<Label> label = std::make_shared<Label>(QStringLiteral("Hi"));
    std::shared_ptr<Canvas> canvas = std::make_shared<Canvas>();
    std::shared_ptr<CountedQuad> far = std::make_shared<CountedQuad>(10, 10, Qt::gray);
    platform::Display display{nullptr, stage};
    StageView* view = nullptr;

    WindowScene()
    {
        text->setPosition(4, 90);
        stage->addChild(text);
        nine->setScale9Grid(QRectF(6, 6, 18, 18));
        nine->setPosition(196, 60);
        nine->setWidth(60);
        stage->addChild(nine);
        clipped->setPosition(260, 6);
        clipped->setClipRect(QRectF(0, 0, 40, 40));
        inClip->setPosition(10, 10);
        clipped->addChild(inClip);
        stage->addChild(clipped);
        LayoutSpec row;
        row.type = LayoutSpec::Type::Horizontal;
        row.gap = 4;
        row.setPadding(3);
        group->setLayout(row);
        group->setBackgroundSkin(skin);
        group->addChild(first);
        group->addChild(second);
        group->setPosition(130, 150);
        stage->addChild(group);
        clip->setPosition(290, 120);
        stage->addChild(clip);
        label->setFormat(TextFormat{QStringLiteral("Verdana"), 12, Qt::white});
        label->setPosition(60, 156);
        stage->addChild(label);
        canvas->setPosition(230, 100);
        stage->addChild(canvas);
        far->setPosition(306, 166);
        stage->addChild(far);
        view = display.showWindow();
        frame();
    }
    // One frame of the display, and the paint it asked for.
    void frame()
    {
        display.nextFrame();
        testsupport::spinEvents();
        testsupport::spinEvents();
    }
    QImage window() const
    {
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage afresh() const { return stage->drawToImage().convertToFormat(QImage::Format_RGB32); }
};

using Changes = std::vector<std::pair<const char*, std::function<void()>>>;

// After each change, the window shows the stage drawn afresh: at its next
// frame (`next`), and again after `later` frames.
void expectEachShownAsAfresh(WindowScene& s, const Changes& changes, const std::function<void()>& next,
                             const std::function<void()>& later)
{
    for (const auto& [what, change] : changes) {
        change();
        next();
        EXPECT_TRUE(s.window() == s.afresh()) << what;
        later();
        EXPECT_TRUE(s.window() == s.afresh()) << what << ", frames later";
    }
}

} // namespace

// Frames paint only where the stage changed: after each kind of change the
// window shows exactly what drawing the whole stage afresh shows (nothing of
// the old picture stays, nothing new is missing).
TEST_F(FrameStateTest, TheWindowAfterAChangeEqualsTheStageDrawnAfresh)
{
    const std::vector<std::pair<const char*, std::function<void(WindowScene&)>>> changes = {
        {"moved", [](WindowScene& s) { s.quads[2]->setPosition(70, 70); }},
        {"faded", [](WindowScene& s) { s.quads[4]->setAlpha(0.3); }},
        {"turned", [](WindowScene& s) { s.quads[5]->setRotation(0.6); }},
        {"scaled about its pivot", [](WindowScene& s) {
             s.quads[6]->setPivot(10, 10);
             s.quads[6]->setScale(1.7);
         }},
        {"box moved with its children", [](WindowScene& s) { s.right->setPosition(90, 20); }},
        {"child added", [](WindowScene& s) {
             auto q = std::make_shared<Quad>(16, 16, Qt::white);
             q->setPosition(60, 100);
             s.stage->addChild(q);
         }},
        {"child removed", [](WindowScene& s) { s.left->removeChild(s.quads[3].get()); }},
        {"child moved to another box", [](WindowScene& s) { s.right->addChild(s.quads[5]); }},
        {"hidden", [](WindowScene& s) { s.quads[9]->setVisible(false); }},
        {"hidden and shown with a change in between", [](WindowScene& s) {
             s.left->setVisible(false);
             s.frame();
             s.quads[1]->setPosition(50, 5);
             s.frame();
             s.left->setVisible(true);
         }},
        {"raised", [](WindowScene& s) { s.left->setChildIndex(s.quads[0].get(), 7); }},
        {"swapped", [](WindowScene& s) { s.left->swapChildrenAt(1, 5); }},
        {"sorted", [](WindowScene& s) {
             s.left->sortChildren([](const DisplayObjectPtr& a, const DisplayObjectPtr& b) { return a->x() > b->x(); });
         }},
        {"mask moved", [](WindowScene& s) { s.masked->mask()->setPosition(8, -6); }},
        {"mask's texture", [](WindowScene& s) {
             std::static_pointer_cast<Image>(s.masked->mask())->setTexture(Texture::fromColor(30, 12, Qt::white));
         }},
        {"mask taken off", [](WindowScene& s) { s.masked->setMask(nullptr); }},
        {"masked image moved", [](WindowScene& s) { s.masked->setPosition(120, 40); }},
        {"text edited", [](WindowScene& s) { s.text->setText(QStringLiteral("Frames drawn where they change")); }},
        {"text recoloured", [](WindowScene& s) { s.text->setColor(Qt::yellow); }},
        {"label edited", [](WindowScene& s) { s.label->setText(QStringLiteral("Hello there")); }},
        {"texture swapped", [](WindowScene& s) { s.masked->setTexture(Texture::fromColor(30, 30, Qt::green)); }},
        {"nine-slice widened", [](WindowScene& s) { s.nine->setWidth(100); }},
        {"nine-slice grid", [](WindowScene& s) { s.nine->setScale9Grid(QRectF(2, 2, 26, 26)); }},
        {"clip moved", [](WindowScene& s) { s.clipped->setClipRect(QRectF(10, 0, 50, 30)); }},
        {"child moved inside a clip", [](WindowScene& s) { s.inClip->setPosition(-20, 0); }},
        {"group's child grew (the layout places the next)", [](WindowScene& s) { s.first->readjustSize(30, 20); }},
        {"group's skin", [](WindowScene& s) { s.skin->setTexture(Texture::fromColor(8, 8, Qt::magenta)); }},
        {"clip's next frame", [](WindowScene& s) { s.clip->setCurrentFrame(1); }},
        {"a clip's next frame played, changed in a corner only, scaled and off the pixel grid", [](WindowScene& s) {
             QImage a(40, 40, QImage::Format_ARGB32_Premultiplied);
             a.fill(QColor(20, 120, 160));
             QImage b = a.copy();
             QPainter(&b).fillRect(QRect(30, 30, 6, 6), QColor(200, 40, 40, 160));
             auto played = std::make_shared<MovieClip>(std::vector<TexturePtr>{Texture::fromImage(a), Texture::fromImage(b)}, 10);
             played->setPosition(10.5, 120.25);
             played->setScale(1.5);
             s.stage->addChild(played);
             s.frame();
             played->asAnimatable()->advanceTime(0.1);
         }},
        {"quad recoloured", [](WindowScene& s) { s.quads[7]->setColor(Qt::white); }},
        {"canvas drawn on", [](WindowScene& s) {
             s.canvas->lineStyle(3, Qt::white);
             s.canvas->moveTo(0, 0);
             s.canvas->lineTo(40, 30);
         }},
        {"box disposed", [](WindowScene& s) { s.right->dispose(); }},
        {"stage colour", [](WindowScene& s) { s.stage->setColor(Qt::darkGray); }},
        {"many changes far apart, their rectangles sharing rows", [](WindowScene& s) {
             for (int i = 0; i < 14; ++i) {
                 auto q = std::make_shared<Quad>(5, 7, QColor::fromHsv(i * 25, 255, 255));
                 q->setPosition(i * 23 % 310, 4 + i * 41 % 170);
                 s.stage->addChild(q);
             }
             s.quads[2]->setPosition(70, 70);
             s.clip->setCurrentFrame(1);
         }},
        {"a frame of very many changes, then a small one", [](WindowScene& s) {
             for (int i = 0; i < 700; ++i) {
                 auto q = std::make_shared<Quad>(3, 3, QColor::fromHsv(i % 360, 255, 255));
                 q->setPosition(i % 100 * 2, 100 + i / 100 * 4);
                 s.stage->addChild(q);
             }
             s.frame();
             s.stage->removeChildAt(s.stage->numChildren() - 1);
             s.quads[2]->setPosition(70, 70);
         }},
    };
    for (const auto& [what, change] : changes) {
        WindowScene s;
        ASSERT_TRUE(s.window() == s.afresh()) << what << ": first frame";
        change(s);
        s.frame();
        EXPECT_TRUE(s.window() == s.afresh()) << what;
    }
}

// What an opaque picture hides is not drawn at all when a change lies under
// it, and the window still shows what a fresh drawing shows, whatever changes
// over, under or around the picture, or the picture itself.
// A picture is opaque only if every pixel of its region is: one pixel short
// of full alpha anywhere (first, last, in a row's last lanes, widths that are
// no multiple of four) makes it not, and a region that leaves that pixel out
// is opaque.
TEST_F(FrameStateTest, APictureIsOpaqueOnlyIfEveryPixelOfItsRegionIs)
{
    struct Case {
        int w, h;
        QPoint translucent; // (-1, -1): none
        QRectF region;      // empty: the whole picture
        bool opaque;
    };
    const std::vector<Case> cases{
        {16, 4, {-1, -1}, {}, true},         {16, 4, {0, 0}, {}, false},   {16, 4, {15, 3}, {}, false},
        {7, 3, {6, 1}, {}, false},           {5, 1, {4, 0}, {}, false},    {1, 1, {0, 0}, {}, false},
        {13, 5, {12, 4}, {0, 0, 12, 5}, true}, {13, 5, {5, 2}, {4, 1, 3, 3}, false},
        {13, 5, {5, 2}, {6, 0, 7, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.translucent.x() << "," << c.translucent.y());
        QImage img(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(10, 20, 30));
        if (c.translucent.x() >= 0)
            img.setPixelColor(c.translucent, QColor(10, 20, 30, 254));
        TexturePtr t = Texture::fromImage(img);
        if (!c.region.isEmpty())
            t = Texture::fromTexture(t, c.region);
        EXPECT_EQ(t->isOpaque(), c.opaque);
    }
}

// A picture hides what lies under it one texel in from each edge where the
// image has pixels around its region (a smoothed draw takes them in), and up
// to its edge where the region reaches the image's own.
TEST_F(FrameStateTest, APicturesOpaqueAreaKeepsClearOfThePixelsAroundItsRegion)
{
    struct Case {
        QRectF region; // empty: the whole image
        QRectF opaque;
    };
    const std::vector<Case> cases{
        {{}, {0, 0, 40, 20}},
        {{0, 0, 20, 10}, {0, 0, 19, 9}},
        {{10, 5, 20, 10}, {1, 1, 18, 8}},
        {{20, 10, 20, 10}, {1, 1, 19, 9}},
        {{0, 5, 40, 10}, {0, 1, 40, 8}},
    };
    QImage img(40, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(10, 20, 30));
    const TexturePtr whole = Texture::fromImage(img);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.region.x() << "," << c.region.y() << " " << c.region.width() << "x"
                                        << c.region.height());
        const Image picture(c.region.isEmpty() ? whole : Texture::fromTexture(whole, c.region));
        EXPECT_EQ(picture.opaqueArea(), std::optional<QRectF>(c.opaque));
    }
}

TEST_F(FrameStateTest, WhatAnOpaquePictureHidesIsNotDrawn)
{
    WindowScene s;
    auto under = std::make_shared<CountedQuad>(10, 10, Qt::gray);
    under->setPosition(20, 20);
    s.stage->addChild(under);
    auto cover = std::make_shared<Image>(Texture::fromColor(60, 50, Qt::darkCyan));
    cover->setPosition(5.5, 5.25); // smoothed edges
    s.stage->addChild(cover);
    auto above = std::make_shared<Quad>(8, 8, Qt::yellow);
    above->setPosition(30, 30);
    s.stage->addChild(above);
    s.frame();
    ASSERT_TRUE(s.window() == s.afresh());

    const int draws = under->draws;
    const int paints = s.display.paintCount();
    s.quads[5]->setPosition(16, 22); // under the picture, as is the gray quad
    s.frame();
    EXPECT_EQ(under->draws, draws);
    EXPECT_EQ(s.display.paintCount(), paints) << "a change wholly hidden paints nothing";
    EXPECT_TRUE(s.window() == s.afresh());

    const Changes changes = {
        {"over it", [&] { above->setPosition(34, 26); }},
        {"partly outside it", [&] { s.quads[0]->setPosition(0, 3); }},
        {"across its right edge", [&] { s.quads[6]->setPosition(50, 20); }},
        {"across its lower edge", [&] { s.quads[6]->setPosition(20, 45); }},
        {"under it, then out", [&] {
             s.quads[6]->setPosition(30, 20);
             s.frame();
             s.quads[6]->setPosition(58, 44);
         }},
        {"it moved", [&] { cover->setPosition(9, 8.5); }},
        {"it faded", [&] { cover->setAlpha(0.5); }},
        {"under it once faded", [&] { s.quads[5]->setPosition(18, 20); }},
        {"it turned", [&] {
             cover->setAlpha(1);
             cover->setRotation(0.3);
         }},
        {"its picture has holes", [&] {
             cover->setRotation(0);
             QImage holes(60, 50, QImage::Format_ARGB32_Premultiplied);
             holes.fill(Qt::darkCyan);
             holes.setPixel(25, 22, 0); // inside the next change's part
             cover->setTexture(Texture::fromImage(holes));
         }},
        {"under it with holes", [&] { s.quads[5]->setPosition(14, 24); }},
    };
    expectEachShownAsAfresh(s, changes, [&] { s.frame(); }, [&] { s.frame(); });
}

// Where a large change crosses an opaque picture drawn after it, the window
// keeps the picture's pixels; whatever else changes over or under the
// picture, or is put under it, the window shows what a fresh drawing shows.
TEST_F(FrameStateTest, ThePicturesPixelsAreKeptWhereALargeChangeCrossesIt)
{
    WindowScene s;
    auto wide = std::make_shared<Quad>(80, 60, QColor(200, 40, 40, 160));
    s.left->addChild(wide);
    auto cover = std::make_shared<Image>(Texture::fromColor(150, 90, Qt::darkCyan));
    cover->setPosition(30, 20); // copied to whole pixels
    s.stage->addChild(cover);
    auto above = std::make_shared<Quad>(24, 24, Qt::yellow);
    above->setPosition(100, 50);
    s.stage->addChild(above);
    s.frame();
    ASSERT_TRUE(s.window() == s.afresh());

    const Changes changes = {
        {"across its corner", [&] { wide->setPosition(2, 1); }},
        {"across its corner, with a change over it elsewhere", [&] {
             wide->setPosition(3, 3);
             above->setPosition(120, 60);
         }},
        {"put under it", [&] { s.stage->setChildIndex(above.get(), 0); }},
        {"put over it again", [&] { s.stage->setChildIndex(above.get(), s.stage->numChildren() - 1); }},
        {"swapped under it", [&] { s.stage->swapChildren(above.get(), s.left.get()); }},
        {"added again, over it", [&] { s.stage->addChild(above); }},
        {"added again, under it", [&] { s.stage->addChildAt(above, 0); }},
        {"removed across its corner", [&] { wide->removeFromParent(); }},
    };
    expectEachShownAsAfresh(s, changes, [&] { s.frame(); }, [&] { s.frame(); });
}

// What changes after a frame asked for its paint and before the paint is
// painted with it: the picture over a change is moved, faded or taken away
// in between, and the window still shows what a fresh drawing shows.
TEST_F(FrameStateTest, WhatChangesBeforeAFramesPaintIsPaintedWithIt)
{
    const std::vector<std::pair<const char*, std::function<void(Image&)>>> between = {
        {"moved away", [](Image& c) { c.setPosition(150, 60); }},
        {"faded", [](Image& c) { c.setAlpha(0.5); }},
        {"taken away", [](Image& c) { c.removeFromParent(); }},
    };
    for (const auto& [what, change] : between) {
        SCOPED_TRACE(what);
        WindowScene s;
        auto cover = std::make_shared<Image>(Texture::fromColor(120, 80, Qt::darkCyan));
        cover->setPosition(10, 10);
        s.stage->addChild(cover);
        s.frame();
        ASSERT_TRUE(s.window() == s.afresh());
        for (int step = 0; step < 3; ++step) {
            s.quads[1]->setPosition(20 + step, 30);  // under the picture
            s.quads[3]->setPosition(120 + step, 40); // across its edge
            s.quads[0]->setPosition(step, 95);       // beside it
            s.display.nextFrame();
            if (step == 2)
                change(*cover);
            testsupport::spinEvents();
            testsupport::spinEvents();
            EXPECT_TRUE(s.window() == s.afresh()) << "step " << step;
        }
    }
}

// A long line drawn in a small part of a frame draws every glyph whose ink
// reaches the part, in scripts with marks and fallback faces too: a dot
// moving over the line, then the line moving under it, and the window
// shows what a fresh drawing shows.
TEST_F(FrameStateTest, ALongLineDrawnInASmallPartDrawsEveryGlyphThatReachesIt)
{
    const QString lines[] = {
        QStringLiteral("Lucky player nova won 1,250,000 coins in Ocean King!"),
        QStringLiteral("ស្វាគមន៍មកកាន់ហ្គេម ក្នុងប្រទេស ကစားသမားဆုရသည် Vua Biển"),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        WindowScene s;
        auto text = std::make_shared<TextField>(0, 30, line, TextFormat{QStringLiteral("Verdana"), 18, Qt::white});
        text->setAutoSize(TextField::AutoSize::Horizontal);
        text->setPosition(2.5, 4);
        s.stage->addChild(text);
        auto dot = std::make_shared<Quad>(3, 4, Qt::yellow);
        dot->setPosition(0, 40);
        s.stage->addChild(dot);
        s.frame();
        ASSERT_TRUE(s.window() == s.afresh());
        for (double x : {9.3, 23.7, 41.1, 77.5, 130.2, 171.9, 196.4}) {
            dot->setPosition(x, 12 + std::fmod(x, 7));
            s.frame();
            EXPECT_TRUE(s.window() == s.afresh()) << "dot at " << x;
        }
        for (int step = 1; step <= 4; ++step) {
            text->setX(2.5 - 13.4 * step);
            s.frame();
            EXPECT_TRUE(s.window() == s.afresh()) << "line moved " << step;
        }
    }
}

// A change under an opaque picture stays hidden while something drawn over
// the picture changes too, in a box drawn after the hidden change's own.
TEST_F(FrameStateTest, AChangeStaysHiddenWhenAnotherIsDrawnOverTheCover)
{
    auto stage = std::make_shared<Stage>(320, 200, Qt::black);
    auto below = std::make_shared<Sprite>();
    auto hidden = std::make_shared<Quad>(20, 20, Qt::gray);
    hidden->setPosition(40, 40);
    below->addChild(std::make_shared<Quad>(10, 10, Qt::red));
    below->addChild(hidden);
    stage->addChild(below);
    auto cover = std::make_shared<Image>(Texture::fromColor(200, 150, Qt::darkCyan));
    cover->setPosition(10, 10);
    stage->addChild(cover);
    auto over = std::make_shared<Sprite>();
    auto moving = std::make_shared<Quad>(8, 8, Qt::yellow);
    moving->setPosition(150, 100);
    over->addChild(moving);
    stage->addChild(over);
    const QTransform device;
    (void)stage->takeDamage(&device, 2);

    hidden->setPosition(44, 42);
    moving->setPosition(160, 104);
    const FrameDamage d = stage->takeDamage(&device, 2);
    ASSERT_FALSE(d.whole);
    ASSERT_FALSE(d.rects.empty());
    for (const QRectF& r : d.rects)
        EXPECT_FALSE(r.intersects(QRectF(40, 40, 24, 22))) << r.x() << "," << r.y();
}

// The margin painted around a change for its smoothed edges stops at an
// opaque picture drawn after it (there the window shows the picture whatever
// lies under it), also where the change only crosses its corner; one drawn
// over the picture keeps its margin.
TEST_F(FrameStateTest, TheMarginAroundAChangeStopsAtACoverDrawnAfterIt)
{
    auto stage = std::make_shared<Stage>(320, 240, Qt::black);
    auto below = std::make_shared<Sprite>();
    stage->addChild(below);
    auto cover = std::make_shared<Image>(Texture::fromColor(100, 100, Qt::darkCyan));
    cover->setPosition(60, 40);
    stage->addChild(cover);
    auto over = std::make_shared<Sprite>();
    stage->addChild(over);
    const QRect coverPixels(60, 40, 100, 100); // copied to whole pixels
    const QTransform device;

    struct Case {
        const char* where;
        QPointF from, to;
        bool drawnOver;
        QSizeF size{20, 20};
    };
    const Case cases[] = {
        {"left of it", {40, 60}, {41, 60.5}, false},
        {"right of it", {161, 60}, {160, 61}, false},
        {"above it", {80, 20}, {80.5, 21}, false},
        {"below it", {80, 141}, {81, 140}, false},
        {"across its upper left corner", {20, 10}, {21, 11.5}, false, {90, 80}},
        {"across its lower right corner", {110, 100}, {109, 101}, false, {70, 80}},
        {"over it, at its left edge", {50, 60}, {51, 60}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto quad = std::make_shared<Quad>(c.size.width(), c.size.height(), Qt::yellow);
        quad->setPosition(c.from.x(), c.from.y());
        (c.drawnOver ? over : below)->addChild(quad);
        (void)stage->takeDamage(&device, 2);
        quad->setPosition(c.to.x(), c.to.y());
        const FrameDamage d = stage->takeDamage(&device, 2);
        ASSERT_FALSE(d.whole);
        QRect painted;
        bool intoCover = false;
        for (const QRect& px : d.pixels) {
            painted |= px;
            intoCover = intoCover || px.intersects(coverPixels);
        }
        EXPECT_NE(intoCover, !c.drawnOver);
        const QRect now = QRectF(c.to, c.size).toAlignedRect();
        const QRect shown = c.drawnOver ? now : (QRegion(now) - QRegion(coverPixels)).boundingRect();
        EXPECT_TRUE(painted.contains(shown)) << "the change itself is painted where it shows";
        quad->removeFromParent();
        (void)stage->takeDamage(&device, 2);
    }
}

// What changes inside a clip is painted again only within the clip: the
// margin for smoothed edges stops at the clip's edge, as the drawing does.
// A change of the clipped box itself keeps its margin.
TEST_F(FrameStateTest, AChangeInsideAClipPaintsNothingPastTheClip)
{
    struct Case {
        const char* what;
        QTransform device;
        QPointF boxAt;
    };
    const std::vector<Case> cases{
        {"on whole pixels", QTransform(), {40, 20}},
        {"scaled", QTransform::fromScale(1.5, 1.5), {40, 20}},
        {"between pixels", QTransform(), {40.4, 20.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = std::make_shared<Stage>(320, 200, Qt::black);
        auto box = std::make_shared<Sprite>();
        box->setPosition(c.boxAt.x(), c.boxAt.y());
        box->setClipRect(QRectF(0, 0, 60, 40));
        auto strip = std::make_shared<Sprite>();
        auto inside = std::make_shared<Quad>(30, 20, QColor(200, 40, 40, 200));
        inside->setPosition(10, 10);
        strip->addChild(inside);
        strip->addChild(std::make_shared<Quad>(120, 40, QColor(40, 40, 200, 120)));
        box->addChild(strip);
        stage->addChild(box);
        (void)stage->takeDamage(&c.device, 2);
        const QRect clipPx = c.device.mapRect(QRectF(c.boxAt, QSizeF(60, 40))).toAlignedRect();

        auto damageAfter = [&](const std::function<void()>& change) {
            change();
            const FrameDamage d = stage->takeDamage(&c.device, 2);
            EXPECT_FALSE(d.whole);
            QRect all;
            for (const QRect& px : d.pixels)
                all |= px;
            return all;
        };
        // Across the clip's edges, and wholly inside it.
        EXPECT_EQ(damageAfter([&] { strip->setX(strip->x() - 7.3); }), clipPx);
        const QRect moved = damageAfter([&] { inside->setPosition(14.5, 12.25); });
        EXPECT_TRUE(clipPx.contains(moved));
        EXPECT_EQ(moved, c.device.mapRect(QRectF(10, 10, 34.5, 22.25).translated(c.boxAt - QPointF(7.3, 0)))
                             .toAlignedRect()
                             .adjusted(-2, -2, 2, 2));
        // The box itself: where it was and is, with the margin around both.
        const QRect boxMoved = damageAfter([&] { box->setX(box->x() + 5); });
        EXPECT_EQ(boxMoved, c.device.mapRect(QRectF(c.boxAt, QSizeF(65, 40))).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
}

// Opaque pictures sliding in a clip on whole pixels (a banner's pages)
// hide everything under them up to the clip's edges they reach or run past.
// Drawn at their own size and only moved, each is copied to the nearest whole
// pixels, so the two meet at the seam and nothing under them is drawn; placed
// at a half pixel, each keeps one pixel in from its own edges. Every frame of
// the slide, and a clip between pixels, show as the stage drawn afresh.
TEST_F(FrameStateTest, PicturesSlidingInAClipHideWhatLiesUnderThemUpToItsEdges)
{
    WindowScene s;
    auto box = std::make_shared<Sprite>();
    box->setPosition(40, 20);
    box->setClipRect(QRectF(0, 0, 60, 40));
    auto under = std::make_shared<Quad>(60, 40, QColor(250, 250, 0));
    box->addChild(under);
    auto strip = std::make_shared<Sprite>();
    auto first = std::make_shared<Image>(Texture::fromColor(60, 40, QColor(150, 30, 60)));
    auto second = std::make_shared<Image>(Texture::fromColor(60, 40, QColor(30, 60, 150)));
    second->setX(60);
    strip->addChild(first);
    strip->addChild(second);
    box->addChild(strip);
    s.stage->addChild(box);
    s.frame();
    ASSERT_TRUE(s.window() == s.afresh());

    auto coverOf = [&](const DisplayObject& picture) {
        const QRect all(0, 0, s.stage->stageWidth(), s.stage->stageHeight());
        const std::vector<std::size_t> path{std::size_t(s.stage->getChildIndex(box.get())), 1,
                                            std::size_t(strip->getChildIndex(&picture))};
        for (const Stage::Cover& c : s.stage->covers(QTransform(), {all}))
            if (c.path == path)
                return c.pixels;
        return QRect();
    };
    // At rest the first page covers all of the clip.
    EXPECT_EQ(coverOf(*first), QRect(40, 20, 60, 40));
    for (int step = 1; step <= 7; ++step) {
        strip->setX(-7.3 * step);
        s.frame();
        EXPECT_TRUE(s.window() == s.afresh()) << "step " << step;
        // Up to the clip's left, top and bottom edges, and to the seam.
        const double seam = 40 + 60 - 7.3 * step;
        const bool half = std::abs(seam - std::floor(seam) - 0.5) < 1e-6; // step 5
        const int cut = int(std::round(seam));
        EXPECT_EQ(coverOf(*first), QRect(QPoint(40, 20), QPoint(half ? int(std::floor(seam)) - 2 : cut - 1, 59)))
            << "step " << step;
        EXPECT_EQ(coverOf(*second), QRect(QPoint(half ? int(std::ceil(seam)) + 1 : cut, 20), QPoint(99, 59)))
            << "step " << step;
    }
    // A clip between pixels cuts them with smoothing: only the pixels wholly
    // inside it are covered (at a half pixel, one more in from its edges).
    const struct {
        QPointF box;
        QRect cover;
    } between[] = {
        {{40.25, 20.25}, QRect(QPoint(41, 21), QPoint(79, 59))},
        {{40.5, 20.25}, QRect(QPoint(42, 22), QPoint(78, 58))},
    };
    for (const auto& b : between) {
        box->setPosition(b.box.x(), b.box.y());
        strip->setX(0);
        s.frame();
        EXPECT_TRUE(s.window() == s.afresh());
        strip->setX(-20);
        s.frame();
        EXPECT_TRUE(s.window() == s.afresh());
        EXPECT_EQ(coverOf(*first), b.cover) << b.box.x();
    }
}

// A picture drawn at its own size and only moved is copied to the nearest
// whole pixels: it hides what changes under it up to its edges, and the
// window still shows the stage drawn afresh wherever it is placed (left of
// the window, between pixels, close to a half pixel, inside a moved box).
TEST_F(FrameStateTest, APictureCopiedAsItStandsHidesWhatChangesUnderItUpToItsEdges)
{
    WindowScene s;
    auto under = std::make_shared<Quad>(110, 70, QColor(200, 200, 0, 180)); // no cover of its own
    under->setPosition(-10, 40);
    s.stage->addChild(under);
    auto box = std::make_shared<Sprite>();
    box->setPosition(3, 2);
    // Large enough within what changes to be painted from on its own.
    auto picture = std::make_shared<Image>(Texture::fromColor(60, 40, QColor(20, 90, 160)));
    box->addChild(picture);
    s.stage->addChild(box);
    s.frame();
    const double places[] = {-3.7, -0.3, 0.2, 0.49, 0.51, 1.75, 10.125, 33.9};
    int step = 0;
    for (double x : places)
        for (double y : {47.3, 51.6, 52.4999}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            picture->setPosition(x, y);
            // Something under it changes across all its edges, once after a
            // rest (no kept floor under it: the part is painted from the
            // picture up).
            for (int rest = 0; rest < 6; ++rest)
                s.frame();
            under->setColor(QColor::fromHsv((step++ * 37) % 360, 200, 220, 180));
            s.frame();
            EXPECT_TRUE(s.window() == s.afresh());
            const std::vector<std::size_t> path{std::size_t(s.stage->getChildIndex(box.get())), 0};
            QRect cover;
            for (const Stage::Cover& c : s.stage->covers(QTransform(), {QRect(0, 0, 320, 200)}))
                if (c.path == path)
                    cover = c.pixels;
            const QPointF at(3 + x, 2 + y);
            EXPECT_EQ(cover, QRect(int(std::round(at.x())), int(std::round(at.y())), 60, 40));
        }
    // Painted on pixels that are not the device's own (a window scaled for
    // its screen), its edges are smoothed there: one pixel in from them.
    picture->setPosition(10.3, 50.6);
    s.frame();
    s.stage->setPaintedOnDevicePixels(false);
    const std::vector<Stage::Cover> scaled = s.stage->covers(QTransform(), {QRect(0, 0, 320, 200)});
    ASSERT_FALSE(scaled.empty());
    EXPECT_EQ(scaled.back().pixels, QRect(QPoint(15, 54), QPoint(71, 90)));
}

// An object that changes frame after frame (a strip moving in its window) is
// painted over a kept picture of what lies under it; every change that reaches
// under it, over it or its ancestors still shows as the stage drawn afresh.
TEST_F(FrameStateTest, WhatLiesUnderAnObjectChangingFrameAfterFrameIsKeptTrue)
{
    WindowScene s;
    auto under = std::make_shared<Quad>(70, 40, QColor(40, 90, 30));
    under->setPosition(115.5, 65);
    s.stage->addChild(under);
    auto box = std::make_shared<Sprite>();
    box->setPosition(120, 70);
    box->setClipRect(QRectF(0, 0, 60, 30));
    auto strip = std::make_shared<Quad>(40, 16, QColor(0, 200, 220, 200));
    strip->setPosition(30, 6);
    box->addChild(strip);
    s.stage->addChild(box);
    auto over = std::make_shared<Quad>(12, 12, QColor(200, 200, 0, 128));
    over->setPosition(150, 80);
    s.stage->addChild(over);
    s.frame();
    auto step = [&] {
        strip->setX(strip->x() - 1.5);
        s.frame();
    };
    for (int i = 0; i < 4; ++i)
        step();
    const int kept = s.display.floorPaints();
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(s.window() == s.afresh());

    const Changes changes = {
        {"under it, recoloured", [&] { under->setColor(Qt::darkMagenta); }},
        {"under it, moved", [&] { under->setPosition(112, 68); }},
        {"over it, moved", [&] { over->setPosition(154, 84); }},
        {"its box moved", [&] { box->setPosition(118, 72); }},
        {"its box's clip narrowed", [&] { box->setClipRect(QRectF(0, 0, 40, 30)); }},
        {"a picture added under it", [&] {
             auto q = std::make_shared<Quad>(8, 8, Qt::red);
             q->setPosition(125, 75);
             s.stage->addChildAt(q, s.stage->getChildIndex(box.get()));
         }},
        {"the picture under it removed", [&] { s.stage->removeChild(under.get()); }},
    };
    expectEachShownAsAfresh(s, changes, step, [&] {
        for (int i = 0; i < 3; ++i)
            step();
    });
    EXPECT_GT(s.display.floorPaints(), kept);
}

// So is one that changes every few frames (a ring playing its clip) inside a
// group with a skin, in a clip too large to keep: its kept picture is where
// it stands, and the skin is drawn into that picture, not over it.
TEST_F(FrameStateTest, AnObjectChangingEveryFewFramesInASkinnedGroupIsPaintedOverWhatLiesUnderIt)
{
    WindowScene s;
    auto wide = std::make_shared<Sprite>();
    wide->setClipRect(QRectF(0, 0, s.stage->stageWidth(), s.stage->stageHeight()));
    auto box = std::make_shared<LayoutGroup>();
    box->setPosition(100.5, 60);
    auto skin = std::make_shared<Image>(Texture::fromColor(8, 8, QColor(60, 20, 90)));
    box->setBackgroundSkin(skin);
    box->setSize(60, 40);
    auto before = std::make_shared<Quad>(30, 20, QColor(220, 120, 0, 150));
    before->setPosition(4, 4);
    auto ring = std::make_shared<Quad>(20, 20, QColor(0, 160, 220, 180));
    ring->setPosition(18, 10);
    auto after = std::make_shared<Quad>(10, 10, QColor(255, 255, 255, 110));
    after->setPosition(30, 20);
    box->addChild(before);
    box->addChild(ring);
    box->addChild(after);
    wide->addChild(box);
    s.stage->addChild(wide);
    s.frame();
    int turn = 0;
    auto play = [&] { // a new colour every third frame
        for (int i = 0; i < 3; ++i) {
            if (i == 0)
                ring->setColor(QColor::fromHsv((++turn * 40) % 360, 200, 230, 180));
            s.frame();
        }
    };
    for (int i = 0; i < 3; ++i)
        play();
    const int kept = s.display.floorPaints();
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(s.window() == s.afresh());

    const Changes changes = {
        {"the skin changed", [&] { skin->setTexture(Texture::fromColor(8, 8, QColor(20, 90, 60))); }},
        {"what lies before it in the group recoloured", [&] { before->setColor(QColor(90, 220, 0, 150)); }},
        {"what lies after it moved", [&] { after->setPosition(26, 16); }},
        {"an opaque picture laid over it", [&] {
             auto cover = std::make_shared<Quad>(24, 24, QColor(200, 30, 30));
             cover->setPosition(16, 8);
             box->addChild(cover);
         }},
        {"the group moved", [&] { box->setPosition(104, 62); }},
    };
    expectEachShownAsAfresh(s, changes, [&] { s.frame(); }, [&] {
        for (int i = 0; i < 3; ++i)
            play();
    });
    EXPECT_GT(s.display.floorPaints(), kept);
}

// A frame where nothing changed paints nothing; a change paints where it
// was and is, not the rest of the stage.
TEST_F(FrameStateTest, AFrameDrawsNothingWithoutAChangeAndOnlyTheChangedPartWithOne)
{
    WindowScene s;
    Juggler juggler;
    const int paints = s.display.paintCount();
    const int farDraws = s.far->draws;
    for (int i = 0; i < 10; ++i)
        s.frame();
    EXPECT_EQ(s.display.paintCount(), paints);
    EXPECT_EQ(s.far->draws, farDraws);

    // The same values set again are no change.
    s.quads[0]->setPosition(s.quads[0]->x(), s.quads[0]->y());
    s.text->setText(s.text->text());
    s.frame();
    EXPECT_EQ(s.display.paintCount(), paints);

    // A running tween paints each frame, only around what it moves.
    auto tween = std::make_shared<Tween>(s.quads[0], 1.0);
    tween->moveTo(40, 40);
    juggler.add(tween);
    for (int i = 0; i < 5; ++i) {
        juggler.advanceTime(0.1);
        s.frame();
    }
    EXPECT_EQ(s.display.paintCount(), paints + 5);
    EXPECT_EQ(s.far->draws, farDraws);
    EXPECT_TRUE(s.window() == s.afresh());
}

// A clip's next frame redraws only where its picture differs from the last
// one's (also in a last, narrower column and row of cells), and redraws all
// of it when the clip moves as well, or when the frame shown is not the one
// the clip last set.
TEST_F(FrameStateTest, AClipsNextFrameRedrawsOnlyWhereItsPictureChanged)
{
    auto stage = std::make_shared<Stage>(320, 200);
    QImage a(40, 40, QImage::Format_ARGB32_Premultiplied);
    a.fill(QColor(20, 120, 160));
    QImage b = a.copy();
    QPainter(&b).fillRect(QRect(30, 36, 6, 4), QColor(200, 40, 40, 160));
    auto clip = std::make_shared<MovieClip>(
        std::vector<TexturePtr>{Texture::fromImage(a), Texture::fromImage(b), Texture::fromImage(a)}, 10);
    clip->setPosition(10.5, 120.25);
    clip->setScale(1.5);
    stage->addChild(clip);
    (void)stage->takeDamage();
    auto united = [](const FrameDamage& d) {
        QRectF all;
        for (const QRectF& r : d.rects)
            all |= r;
        return all;
    };
    const QRectF whole(10.5, 120.25, 60, 60);

    clip->asAnimatable()->advanceTime(0.1);
    FrameDamage d = stage->takeDamage();
    ASSERT_FALSE(d.whole);
    const QRectF changed = united(d);
    EXPECT_TRUE(changed.contains(QRectF(10.5 + 30 * 1.5, 120.25 + 36 * 1.5, 6 * 1.5, 4 * 1.5))) << changed.x() << "," << changed.y();
    EXPECT_LT(changed.width() * changed.height(), 0.3 * whole.width() * whole.height());

    // Played on while it moves: where it was and where it is.
    clip->asAnimatable()->advanceTime(0.1);
    clip->setX(20);
    d = stage->takeDamage();
    EXPECT_TRUE(united(d).contains(whole.united(whole.translated(9.5, 0))));

    // Round once more (frame 2 to 0 has nothing to redraw), then frame 2's
    // pixels are painted over in place: its next change of frames is
    // compared afresh (drawn whole by the frame that sees it, then in part).
    clip->setX(10.5);
    (void)stage->takeDamage();
    for (int i = 0; i < 3; ++i) {
        clip->asAnimatable()->advanceTime(0.1);
        d = stage->takeDamage();
        if (i == 0) {
            EXPECT_TRUE(d.rects.empty());
        }
    }
    ASSERT_EQ(clip->currentFrame(), 2);
    QImage& shown = const_cast<QImage&>(clip->texture()->image());
    QPainter(&shown).fillRect(QRect(0, 0, 8, 8), Qt::yellow);
    Texture::noteChangedInPlace();
    EXPECT_TRUE(stage->takeDamage().whole);
    clip->asAnimatable()->advanceTime(0.1);
    d = stage->takeDamage();
    EXPECT_TRUE(united(d).contains(QRectF(10.5, 120.25, 8 * 1.5, 8 * 1.5))) << united(d).x() << "," << united(d).y();

    // Another picture set on the clip: its next frame is drawn whole.
    clip->setTexture(Texture::fromColor(40, 40, Qt::white));
    (void)stage->takeDamage();
    clip->asAnimatable()->advanceTime(0.1);
    d = stage->takeDamage();
    EXPECT_TRUE(united(d).contains(whole));
}

// A group's layout runs again at a frame when something below it changed its
// place, size or children; a clip's next frame that only changes pixels
// within its place leaves the layout as it was laid.
TEST_F(FrameStateTest, ALayoutRunsAgainWhenWhatItPlacesChangedNotForAClipsNewPixels)
{
    struct CountingGroup : LayoutGroup {
        int runs = 0;
        void validate() override
        {
            ++runs;
            LayoutGroup::validate();
        }
    };
    auto stage = std::make_shared<Stage>(320, 200);
    auto row = std::make_shared<CountingGroup>();
    LayoutSpec spec;
    spec.type = LayoutSpec::Type::Horizontal;
    spec.gap = 4;
    row->setLayout(spec);
    QImage a(40, 40, QImage::Format_ARGB32_Premultiplied);
    a.fill(QColor(20, 120, 160));
    QImage b = a.copy();
    QPainter(&b).fillRect(QRect(10, 10, 6, 6), QColor(200, 40, 40));
    QImage other(40, 40, QImage::Format_ARGB32_Premultiplied); // unlike b nearly everywhere
    other.fill(QColor(230, 200, 30));
    QImage wide(60, 40, QImage::Format_ARGB32_Premultiplied);
    wide.fill(QColor(90, 20, 160));
    auto clip = std::make_shared<MovieClip>(std::vector<TexturePtr>{Texture::fromImage(a), Texture::fromImage(b),
                                                                    Texture::fromImage(other), Texture::fromImage(wide)},
                                            10);
    auto box = std::make_shared<Sprite>(); // what follows holds a quad deeper down
    auto inner = std::make_shared<Quad>(20, 20, Qt::yellow);
    box->addChild(inner);
    row->addChild(clip);
    row->addChild(box);
    stage->addChild(row);
    (void)stage->takeDamage();
    ASSERT_DOUBLE_EQ(box->x(), 44);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool laidOut;
        double boxX;
        bool clipDrawnWhole = false; // its new picture is drawn over all of its place
    };
    const Step steps[] = {
        {"new pixels within the clip's place", [&] { clip->asAnimatable()->advanceTime(0.1); }, false, 44},
        {"a next frame of its size unlike the last", [&] { clip->asAnimatable()->advanceTime(0.1); }, false, 44, true},
        {"a next frame of another size (drawn at the clip's size)", [&] { clip->asAnimatable()->advanceTime(0.1); },
         true, 44, true},
        {"the clip made wider", [&] { clip->setWidth(60); }, true, 64},
        {"a quad deeper down grows", [&] { inner->setWidth(30); }, true, 64},
        {"nothing changed", [] {}, false, 64},
        {"a child added", [&] { row->addChildAt(std::make_shared<Quad>(10, 10, Qt::red), 0); }, true, 78},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = row->runs;
        s.change();
        const FrameDamage damage = stage->takeDamage();
        EXPECT_EQ(row->runs > before, s.laidOut);
        EXPECT_DOUBLE_EQ(box->x(), s.boxX);
        if (s.clipDrawnWhole) {
            QRectF drawn;
            for (const QRectF& r : damage.rects)
                drawn = drawn.united(r);
            EXPECT_TRUE(damage.whole || drawn.contains(clip->getBounds(stage.get())));
        }
    }
}

// Changes far apart are painted apart: a small one beside a large one is not
// folded into a box over the stage between them, nor are a dozen small ones
// spread over the stage.
TEST_F(FrameStateTest, ChangesFarApartArePaintedApart)
{
    auto area = [](const FrameDamage& d) {
        double sum = 0;
        for (const QRectF& r : d.rects)
            sum += r.width() * r.height();
        return sum;
    };
    struct Case {
        const char* what;
        std::vector<QRect> boxes;
    };
    std::vector<QRect> spread;
    for (int i = 0; i < 16; ++i)
        spread.emplace_back(60 + (i % 4) * 320, 40 + (i / 4) * 180, 40, 40);
    const std::vector<Case> cases{
        {"a banner with a strip above it and rings in three corners",
         {{190, 120, 900, 500}, {140, 97, 300, 25}, {1000, 20, 60, 60}, {50, 600, 60, 60}, {1150, 640, 60, 60}}},
        {"sixteen rings over the stage", spread},
    };
    for (const Case& c : cases) {
        auto stage = std::make_shared<Stage>(1280, 720, Qt::black);
        std::vector<std::shared_ptr<Quad>> quads;
        double changed = 0;
        for (const QRect& b : c.boxes) {
            auto q = std::make_shared<Quad>(b.width(), b.height(), Qt::yellow);
            q->setPosition(b.x(), b.y());
            stage->addChild(q);
            quads.push_back(q);
            changed += double(b.width()) * b.height();
        }
        (void)stage->takeDamage();
        for (const auto& q : quads)
            q->setAlpha(0.5);
        const FrameDamage d = stage->takeDamage();
        ASSERT_FALSE(d.whole) << c.what;
        EXPECT_LT(area(d), changed * 1.3 + 4 * 4096) << c.what;
    }
}

// A watched object that nothing of shows may stop changing: the stage says
// so after a frame in which it changed, and says it shows again in the first
// frame in which anything that shows changes over it, before that frame's
// paint, so what it changes then is painted in that frame. Changes hidden
// under the same cover, or elsewhere, leave it waiting.
TEST_F(FrameStateTest, AWatchedObjectHiddenUnderACoverWaitsAndIsShownBeforeTheFrameThatCouldShowIt)
{
    WindowScene s;
    auto waiting = std::make_shared<Quad>(12, 12, Qt::blue);
    waiting->setPosition(20, 20);
    auto holder = std::make_shared<Sprite>();
    holder->addChild(waiting);
    s.stage->addChild(holder);
    auto cover = std::make_shared<Image>(Texture::fromColor(60, 50, Qt::darkCyan));
    cover->setPosition(5, 5);
    s.stage->addChild(cover);
    s.frame();

    // Its colour follows the frame count, unless it waits; shown, it catches up.
    int ticks = 0;
    bool waits = false;
    std::vector<bool> told;
    auto colourOf = [](int t) { return QColor::fromHsv((t * 40) % 360, 255, 255); };
    s.stage->watchHiding(waiting, [&](bool shown) {
        told.push_back(shown);
        waits = !shown;
        if (shown)
            waiting->setColor(colourOf(ticks));
    });
    auto tick = [&] {
        ++ticks;
        if (!waits)
            waiting->setColor(colourOf(ticks));
        s.frame();
    };
    tick();
    ASSERT_EQ(told, std::vector<bool>{false});
    const Changes waitingStill = {
        {"nothing", [] {}},
        {"elsewhere", [&] { s.far->setPosition(300, 160); }},
        {"under the same cover, across it", [&] { s.quads[5]->setPosition(18, 18); }},
    };
    for (const auto& [what, change] : waitingStill) {
        change();
        tick();
        EXPECT_EQ(told.size(), 1u) << what;
        EXPECT_TRUE(s.window() == s.afresh()) << what;
    }

    const Changes showing = {
        {"the cover moved off it", [&] { cover->setPosition(30, 5); }},
        {"the cover faded", [&] {
             cover->setPosition(5, 5);
             tick(); // hidden again
             cover->setAlpha(0.5);
         }},
        {"the frame was painted whole", [&] {
             cover->setAlpha(1);
             tick();
             s.stage->damageAll();
         }},
        {"what holds it moved it out from under the cover", [&] {
             tick();
             holder->setPosition(100, 0); // where it was stays hidden
         }},
    };
    for (const auto& [what, change] : showing) {
        const std::size_t before = told.size();
        change();
        const int paints = s.display.paintCount();
        tick();
        EXPECT_EQ(s.display.paintCount(), paints + 1) << what << ": one paint, not a late one after it";
        ASSERT_GT(told.size(), before) << what;
        EXPECT_TRUE(told.back()) << what;
        EXPECT_FALSE(waits) << what;
        EXPECT_EQ(waiting->color(), colourOf(ticks)) << what;
        EXPECT_TRUE(s.window() == s.afresh()) << what << ": painted in the frame that shows it";
    }

    // Hidden, then taken off the stage: told it shows (it no longer waits on
    // a cover); unwatched, told nothing more.
    holder->setPosition(0, 0);
    tick();
    tick();
    ASSERT_TRUE(waits);
    holder->removeFromParent();
    tick();
    EXPECT_FALSE(waits);
    s.stage->addChildAt(holder, s.stage->getChildIndex(cover.get()));
    tick();
    tick(); // a change of its own, not of what holds it
    ASSERT_TRUE(waits) << "back under the cover";
    s.stage->unwatchHiding(waiting.get());
    const std::size_t ended = told.size();
    cover->setPosition(30, 5);
    tick();
    EXPECT_EQ(told.size(), ended) << "an ended watch tells nothing";
}
