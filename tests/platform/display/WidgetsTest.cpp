/*
 * Tests widgets, sound and bitmap fonts with time and input driven by hand: a clip steps with the
 * juggler, sound channels with the global Clock, a button with touches fed to the stage. Real
 * waiting is left to the asset loading test. Canvas drawings are checked as geometry and as
 * rendered pixels, bitmap fonts from description text and from files loaded through the asset
 * manager. The mixer and the font registry are reached through static calls and outlive a test, so
 * the fixture sets the mixer before each test and the font test unregisters its font.
 */
#include "support/Wav.h"
#include "platform/display/AssetManager.h"
#include "platform/display/BitmapFont.h"
#include "platform/display/Button.h"
#include "platform/display/Canvas.h"
#include "platform/display/Juggler.h"
#include "platform/display/MovieClip.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sound.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

using namespace platform;

namespace {

using testsupport::wav;

// Frames differ in width and in red, so no two are alike. Keep n at 13 or less: the red value is i
// * 20 and QColor accepts at most 255.
std::vector<TexturePtr> frames(int n)
{
    std::vector<TexturePtr> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Texture::fromColor(10 + i, 10, QColor(i * 20, 0, 0)));
    return out;
}

} // namespace

class WidgetsTest : public testsupport::TempFoldersTest {
protected:
    // The base class sets up first. The mixer's settings are static, so they are set again for
    // each test rather than inherited from the one before.
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        SoundMixer::setSilent(true);
        SoundMixer::setVolume(1);
    }
    Juggler juggler;
};

TEST_F(WidgetsTest, MovieClipPlaysLoopsAndCompletes)
{
    // Four frames at 4 per second last 0.25 s each, so 0.3 s lands in frame 1.
    auto clip = std::make_shared<MovieClip>(frames(4), 4); // 1 s per pass
    int completes = 0;
    clip->addEventListener(Event::COMPLETE, [&](Event&) { ++completes; });
    juggler.add(clip->asAnimatable());
    juggler.advanceTime(0.3);
    EXPECT_EQ(clip->currentFrame(), 1);
    // The total is now 1.1 s. The pass ends at 1.0 and the remaining 0.1 s falls in frame 0 of the
    // next one.
    juggler.advanceTime(0.8); // past the end: loops
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(clip->currentFrame(), 0);
    clip->setLoop(false);
    // Starting 0.1 s into a pass, 2.0 s would cover two more ends. Without looping the clip halts
    // at the first, so it completes once and rests on the last frame, 3.
    juggler.advanceTime(2.0);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
    juggler.advanceTime(1.0);
    EXPECT_EQ(completes, 2);
    // Stopping also rewinds to frame 0, so the next 0.5 s of play counts from the start and
    // reaches frame 2.
    clip->stop();
    EXPECT_EQ(clip->currentFrame(), 0);
    clip->play();
    juggler.advanceTime(0.5);
    EXPECT_EQ(clip->currentFrame(), 2);

    // The juggler's handle keeps the clip alive; removing it lets go.
    std::weak_ptr<MovieClip> weak = clip;
    // After this the test holds just a weak pointer, so the clip lives on through the juggler
    // alone until purge().
    clip.reset();
    EXPECT_FALSE(weak.expired());
    juggler.purge();
    EXPECT_TRUE(weak.expired());
}

TEST_F(WidgetsTest, ButtonTriggersOnlyWhenReleasedOverItWhilePressed)
{
    auto stage = std::make_shared<Stage>();
    auto button = std::make_shared<Button>(Texture::fromColor(100, 40, Qt::gray), "OK");
    button->setPosition(100, 100);
    stage->addChild(button);
    int triggered = 0;
    // Listening on the stage shows that the event bubbles up while its target remains the button.
    stage->addEventListener(Event::TRIGGERED, [&](Event& e) { ++triggered; EXPECT_EQ(e.target(), button.get()); });
    stage->processTouch(1, TouchPhase::Began, {150, 120});
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(stage->hitTest({150, 120}), button.get()); // one unit: never the inner image
    stage->processTouch(1, TouchPhase::Ended, {150, 120});
    EXPECT_EQ(triggered, 1);
    stage->processTouch(2, TouchPhase::Began, {150, 120});
    stage->processTouch(2, TouchPhase::Moved, {600, 600}); // slid off: cancelled
    stage->processTouch(2, TouchPhase::Ended, {600, 600});
    EXPECT_EQ(triggered, 1);
    // The cancelled press must leave no state behind: touch 5 then has to trigger as usual, taking
    // the count to 2.
    stage->processTouch(4, TouchPhase::Began, {150, 120});
    stage->cancelTouches(); // a system cancel lets go without a tap
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(triggered, 1);
    stage->processTouch(5, TouchPhase::Began, {150, 120});
    stage->processTouch(5, TouchPhase::Ended, {150, 120});
    EXPECT_EQ(triggered, 2);
    // A disabled button ignores the same press and release that triggered it just before.
    button->setEnabled(false);
    stage->processTouch(3, TouchPhase::Began, {150, 120});
    stage->processTouch(3, TouchPhase::Ended, {150, 120});
    EXPECT_EQ(triggered, 2);
}

TEST_F(WidgetsTest, CanvasShapesAndSnapshots)
{
    auto canvas = std::make_shared<Canvas>();
    canvas->beginFill(Qt::red);
    canvas->moveTo(0, 0);
    canvas->lineTo(100, 0);
    // The curve leaves (100, 0), is pulled towards (100, 100) and ends at (0, 100). Its midpoint
    // is (75, 75), so (95, 95) lies inside the bounding box but outside the filled shape, and the
    // hit test must tell the two apart.
    canvas->quadraticCurveTo(100, 100, 0, 100);
    canvas->endFill();
    EXPECT_EQ(canvas->getBounds(canvas.get()), QRectF(0, 0, 100, 100));
    EXPECT_TRUE(canvas->hitTestIgnoringFlags({10, 10}));
    EXPECT_FALSE(canvas->hitTestIgnoringFlags({95, 95}));

    const TexturePtr shot = RenderTexture::snapshot(*canvas);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 100);
    const QImage img = shot->toImage();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
    // The corner beyond the curve must stay transparent in the snapshot, not be filled with a
    // background.
    EXPECT_EQ(img.pixelColor(98, 98).alpha(), 0);

    RenderTexture rt(50, 50, Qt::black);
    // At half scale the 100 px shape fits the 50 x 50 target, and (5, 5) there is (10, 10) on the
    // canvas. Red over the black passed to the texture shows that the canvas was drawn.
    canvas->setScale(0.5);
    rt.draw(*canvas);
    EXPECT_EQ(rt.texture()->toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(WidgetsTest, SoundChannelsEndOnTheClockAndFollowTheGlobalVolume)
{
    SoundPtr s = Sound::fromData(wav(500), "wav");
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->length(), 500, 0.5);
    // Data that cannot be read as a sound gives a null pointer, so callers have to test the
    // result.
    EXPECT_FALSE(Sound::fromData("not a sound", "wav"));

    int completes = 0;
    // The second argument counts repeats after the first pass, so the 500 ms sound runs for 1000
    // ms. After 600 ms the position is 100, measured within the second pass, and COMPLETE comes
    // once at the very end, not after each pass.
    SoundChannelPtr c = s->play(0, 1); // two passes
    c->addEventListener(Event::COMPLETE, [&](Event&) { ++completes; });
    Clock::instance().advance(600);
    EXPECT_TRUE(c->isPlaying());
    EXPECT_NEAR(c->position(), 100, 1e-6);
    Clock::instance().advance(400);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(c->isPlaying());

    // A stopped channel never completes; a forgotten one still plays out.
    SoundChannelPtr stopped = s->play();
    stopped->addEventListener(Event::COMPLETE, [&](Event&) { ++completes; });
    stopped->stop();
    // The returned channel is dropped at once, so the one active channel counted next is held by
    // the mixer itself. The stopped channel is no longer counted.
    s->play();
    EXPECT_EQ(SoundMixer::activeChannels(), 1);
    Clock::instance().advance(1000);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(SoundMixer::activeChannels(), 0);
}

// The description's forms a font file may take: quoted values with spaces,
// CRLF lines and indentation, pairs in any order, signs, kerning, and values
// that are no numbers (read as 0, never a crash or a garbled glyph).
TEST_F(WidgetsTest, BitmapFontReadsEveryFormOfItsDescription)
{
    // The page is 64 x 64, matching scaleW and scaleH, and the character rectangles below lie
    // within it.
    const TexturePtr page = Texture::fromColor(64, 64, Qt::white);
    const QByteArray common = "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"p.png\"\n";
    struct Case {
        const char* what;
        QByteArray description;
        QString face;
        double size, xAdvance, xOffset, kerning;
    };
    // The expected numbers belong to character 65. A negative size is read by its magnitude, so
    // -18 gives 18, while offsets and kerning keep their sign. A value such as 1px counts as no
    // number at all and gives 0, not 1. A character without a page entry is taken to be on page 0,
    // as the last case shows.
    const std::vector<Case> cases{
        {"plain", "info face=\"A\" size=16\n" + common + "char id=65 x=0 y=0 width=8 height=8 xoffset=1 yoffset=0 xadvance=9 page=0\n",
         "A", 16, 9, 1, 0},
        {"a face with spaces, CRLF, indentation, pairs reordered",
         "  info size=-18 face=\"Big Coin Digits\" bold=0\r\n" + common +
             "\tchar xadvance=+7 page=0 id=65 width=8 height=8 x=8 y=0 xoffset=-2\r\n"
             "char id=66 x=16 y=0 width=8 height=8 xadvance=5\r\nkerning first=66 second=65 amount=-1.5\r\n",
         "Big Coin Digits", 18, 7, -2, -1.5},
        {"numbers that are none", "info face=\"N\" size=12\n" + common +
                                     "char id=65 x=0 y=0 width=8 height=8 xoffset=1px yoffset=0 xadvance=nan page=0\n"
                                     "kerning first=x second=65 amount=2\n",
         "N", 12, 0, 0, 2},
        {"an unclosed quote runs to the next space",
         "info face=\"Open size=10\n" + common + "char id=65 x=0 y=0 width=8 height=8 xadvance=4\n", "\"Open", 10, 4, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BitmapFontPtr font = BitmapFont::fromText(page, c.description);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->name(), c.face);
        EXPECT_EQ(font->size(), c.size);
        EXPECT_EQ(font->lineHeight(), 20);
        EXPECT_EQ(font->baseline(), 16);
        EXPECT_EQ(font->pageFile(), "p.png");
        const BitmapFont::Char* a = font->getChar(65);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->xAdvance, c.xAdvance);
        EXPECT_EQ(a->xOffset, c.xOffset);
        ASSERT_TRUE(a->texture);
        EXPECT_EQ(a->texture->width(), 8);
        // Kerning is stored with the second character of a pair, under the id of the first: 66
        // before 65 is found in character 65 under 66. In the case named N, first=x reads as 0, so
        // its amount of 2 sits under 0.
        EXPECT_EQ(a->kerning.value(c.face == "N" ? 0 : 66), c.kerning);
    }
    // No characters on page 0: no font.
    EXPECT_FALSE(BitmapFont::fromText(page, "info face=\"E\" size=10\n" + common +
                                                "char id=65 x=0 y=0 width=8 height=8 xadvance=4 page=1\n"));
    // An empty description gives a null font as well.
    EXPECT_FALSE(BitmapFont::fromText(page, QByteArray()));
}

TEST_F(WidgetsTest, BitmapFontFromAssetsDrawsItsGlyphs)
{
    QImage page(64, 16, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // page is saved. Just the left 8 columns become yellow; they are the glyph for "1".
    QPainter(&page).fillRect(0, 0, 8, 16, Qt::yellow);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    page.save(&buf, "PNG");
    writeFile(appDir() + "/fonts/Digits.png", png);
    // Character 49 is "1" and 32 is the space. The space has an empty rectangle and an advance of
    // 5, so it moves the pen without drawing.
    writeFile(appDir() + "/fonts/Digits.fnt",
              "info face=\"Digits\" size=16\ncommon lineHeight=16 base=13 scaleW=64 scaleH=16 pages=1\n"
              "page id=0 file=\"Digits.png\"\nchars count=2\n"
              "char id=49 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=10 page=0\n"
              "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n");
    AssetManager m;
    m.enqueue(appDir() + "/fonts");
    bool done = false;
    QStringList errors;
    // Loading finishes through a callback, so the test must spin until done is set. Both callbacks
    // refer to locals of this test.
    m.loadQueue([&] { done = true; }, [&](const QString& e) { errors << e; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(";").toStdString();
    ASSERT_TRUE(m.getBitmapFont("Digits"));
    // Loading also registers the font by its face name, which is how the TextFormat below finds
    // it.
    ASSERT_TRUE(BitmapFont::getFont("Digits"));

    TextField tf(100, 32, "11 1", TextFormat{"Digits", 32, Qt::white, false, false, false, "left", "top"});
    // The last glyph counts with its drawn width of 16, not its advance of 20, so the text is 66
    // wide.
    EXPECT_EQ(tf.textBounds(), QRectF(0, 0, 20 + 20 + 10 + 16, 32)); // scaled 2x: advance 20, space 10, glyph 16
    auto stage = std::make_shared<Stage>(100, 32, Qt::black);
    stage->addChild(std::make_shared<TextField>(100, 32, "1", TextFormat{"Digits", 32, Qt::white, false, false, false, "left", "top"}));
    const QImage img = stage->drawToImage();
    // At double size the glyph covers x 0 to 16: (8, 16) is in its middle and (20, 16) is past it.
    EXPECT_EQ(img.pixelColor(8, 16), QColor(Qt::yellow));
    EXPECT_EQ(img.pixelColor(20, 16), QColor(Qt::black));
    BitmapFont::unregisterFont("Digits");
}
