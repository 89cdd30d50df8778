/*
 * Draws small scenes through a Stage and checks the resulting pixels, fonts and touch points. One
 * test renders the stage straight to an image, one changes a text format shared by two fields and
 * reads back the fonts they draw with, and one shows the stage in a half-size window, grabs it and
 * sends mouse events back through it. near() allows a small difference per channel in the first,
 * while the window test expects exact colours.
 */
#include "platform/display/Display.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <numbers>

using namespace platform;

namespace {
QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
// Alpha counts too, so a pixel of the right colour that is not opaque fails. A difference of
// exactly tol still passes.
bool near(QColor a, QColor b, int tol = 8)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
        && std::abs(a.blue() - b.blue()) <= tol && std::abs(a.alpha() - b.alpha()) <= tol;
}
} // namespace

class RenderTest : public testsupport::TempFoldersTest {};

TEST_F(RenderTest, DrawsPivotRotationAlphaAndTextures)
{
    auto stage = std::make_shared<Stage>(1280, 720, Qt::black);
    auto red = std::make_shared<Quad>(100, 100, Qt::red);
    // The pivot is the quad's centre, so it turns in place around (200, 200). At 45 degrees its
    // half-diagonal of about 70.7 px points straight down and reaches y = 270.7.
    red->setPivot(50, 50);
    red->setPosition(200, 200);
    red->setRotation(std::numbers::pi / 4);
    stage->addChild(red);
    auto half = std::make_shared<Quad>(100, 100, Qt::white);
    half->setPosition(400, 100);
    half->setAlpha(0.5);
    stage->addChild(half);
    auto img = std::make_shared<Image>(Texture::fromColor(10, 10, Qt::blue));
    img->setPosition(600, 100);
    // Ten texture pixels at scale 5 cover 50 on the stage, x 600 to 650 and y 100 to 150, so (649,
    // 149) is just inside and (651, 151) just outside.
    img->setScale(5);
    stage->addChild(img);
    auto label = std::make_shared<TextField>(300, 60, "Hello", TextFormat{"Aileron", 40, Qt::green});
    label->setPosition(800, 100);
    stage->addChild(label);

    const QImage shot = stage->drawToImage();
    EXPECT_EQ(shot.size(), QSize(1280, 720));
    EXPECT_TRUE(near(at(shot, 200, 200), Qt::red));
    EXPECT_TRUE(near(at(shot, 200, 262), Qt::red)); // the rotated corner reaches below 250
    EXPECT_TRUE(near(at(shot, 155, 155), Qt::black)); // and the unrotated corner is empty
    EXPECT_TRUE(near(at(shot, 450, 150), QColor(128, 128, 128)));
    EXPECT_TRUE(near(at(shot, 649, 149), Qt::blue));
    EXPECT_TRUE(near(at(shot, 651, 151), Qt::black));
    // Glyph outlines depend on the font, so clearly green pixels are counted over the label's 300
    // x 60 box instead of testing one fixed point.
    int greenPixels = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 800; x < 1100; ++x)
            greenPixels += at(shot, x, y).green() > 128;
    EXPECT_GT(greenPixels, 200);
}

TEST_F(RenderTest, SharedFormatChangesShowInEveryFieldThatHoldsIt)
{
    auto format = makeTextFormat({"KhmerOS", 20, Qt::white});
    auto a = std::make_shared<TextField>(200, 40, QString::fromUtf8("ក"), format);
    auto b = std::make_shared<TextField>(200, 40, QString::fromUtf8("မ"), format);
    EXPECT_EQ(a->drawnFont().family(), "Khmer OS"); // the alias resolves to the Debian face
    // The fields are not told of this change. Field a was already asked for its font at size 20
    // and must still answer 30 below, so drawnFont() has to follow the format's present values.
    format->font = "Padauk";
    format->size = 30;
    EXPECT_EQ(b->drawnFont().family(), "Padauk");
    EXPECT_EQ(b->drawnFont().pixelSize(), 30);
    b->setFontSize(10); // a shortcut detaches b only
    EXPECT_EQ(a->drawnFont().pixelSize(), 30);
    EXPECT_EQ(b->drawnFont().pixelSize(), 10);
    EXPECT_NE(b->format(), format);
}

TEST_F(RenderTest, WindowShowsTheStageInItsViewPortAndMapsTheMouse)
{
    auto stage = std::make_shared<Stage>(1280, 720, Qt::black);
    auto button = std::make_shared<Quad>(100, 100, Qt::red);
    button->setPosition(600, 300);
    stage->addChild(button);
    // The button at 600 to 700 by 300 to 400 therefore shows at 300 to 350 by 150 to 200, with
    // (325, 175) in its middle.
    Display display(nullptr, stage, QRectF(0, 0, 640, 360)); // half size
    StageView* view = display.showWindow();
    ASSERT_TRUE(view);
    const QImage shown = view->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(640, 360));
    EXPECT_EQ(shown.pixelColor(325, 175), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(Qt::black));

    std::vector<QPointF> at;
    // The move and the release land off the button but are still expected here, since a touch
    // stays with the object it began on.
    button->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
        if (const Touch* t = static_cast<TouchEvent&>(e).getTouch(button.get()))
            at.push_back(t->getLocation(nullptr));
    });
    auto send = [&](QEvent::Type type, QPointF p) {
        // Qt wants the buttons still held after the event, hence none on a release.
        QMouseEvent ev(type, p, view->mapToGlobal(p), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &ev);
    };
    send(QEvent::MouseButtonPress, {325, 175});
    send(QEvent::MouseMove, {10, 10});
    send(QEvent::MouseButtonRelease, {10, 10});
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], QPointF(650, 350)); // window pixels to stage space
    EXPECT_EQ(at[2], QPointF(20, 20));
}
