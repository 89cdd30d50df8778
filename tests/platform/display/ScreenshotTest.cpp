#include "platform/display/Canvas.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/Image.h"
#include "platform/display/PixelMaskContainer.h"
#include "platform/display/Quad.h"
#include "platform/display/Screenshot.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <numbers>

using namespace platform;

namespace {

bool near(QColor a, QColor b, int tol = 10)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
        && std::abs(a.blue() - b.blue()) <= tol;
}

// A frame picture for nine-slice: a 30 x 30 white plate with a 10 px red
// border.
TexturePtr framedPlate()
{
    QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::red);
    QPainter p(&img);
    p.fillRect(10, 10, 10, 10, Qt::white);
    return Texture::fromImage(img);
}

// A round, opaque disc on transparency (an alpha mask).
TexturePtr disc(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(0, 0, size, size);
    return Texture::fromImage(img);
}

int inkPixels(const QImage& img, const QRect& area, QColor background)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += !near(img.pixelColor(x, y), background, 40);
    return n;
}

// The families that shaped the text's glyph runs; no glyph may be missing.
QStringList shapedFamilies(const QString& text, const QString& fontName, bool* missing)
{
    TextField probe(600, 80, text, TextFormat{fontName, 32, Qt::white});
    QTextLayout layout(text, probe.drawnFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    *missing = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        families << run.rawFont().familyName();
        for (quint32 g : run.glyphIndexes())
            *missing |= g == 0;
    }
    return families;
}

} // namespace

class ScreenshotTest : public testsupport::TempFoldersTest {};

TEST_F(ScreenshotTest, SceneWithPivotsMasksNineSliceAndShapedLabels)
{
    auto stage = std::make_shared<Stage>(1280, 720, QColor(20, 20, 60));

    // Pivot + rotation + alpha.
    auto turned = std::make_shared<Quad>(120, 60, Qt::yellow);
    turned->setPivot(60, 30);
    turned->setPosition(120, 100);
    turned->setRotation(std::numbers::pi / 2);
    stage->addChild(turned);
    auto ghost = std::make_shared<Quad>(100, 100, Qt::white);
    ghost->setPosition(220, 50);
    ghost->setAlpha(0.5);
    stage->addChild(ghost);

    // Nine-slice: 30 x 30 plate stretched to 200 x 100; borders stay 10 px.
    auto plate = std::make_shared<Image>(framedPlate());
    plate->setScale9Grid(QRectF(10, 10, 10, 10));
    plate->setPosition(380, 50);
    plate->setWidth(200);
    plate->setHeight(100);
    plate->setSmoothing(false);
    stage->addChild(plate);

    // Rectangle clip: a 200-wide green quad clipped to 100 x 100.
    auto clipped = std::make_shared<Quad>(200, 200, Qt::green);
    clipped->setPosition(650, 50);
    clipped->setMask(std::make_shared<Quad>(100, 100));
    stage->addChild(clipped);

    // Alpha mask: a blue square shown through a disc.
    auto holder = std::make_shared<Sprite>();
    holder->addChild(std::make_shared<Quad>(100, 100, Qt::blue));
    holder->setPosition(800, 50);
    holder->setMask(std::make_shared<Image>(disc(100)));
    stage->addChild(holder);

    // Inverted mask: a magenta square with a disc-shaped hole.
    auto holed = std::make_shared<Sprite>();
    holed->addChild(std::make_shared<Quad>(100, 100, Qt::magenta));
    holed->setPosition(950, 50);
    holed->setMask(std::make_shared<Image>(disc(100)), true);
    stage->addChild(holed);

    // Cached pixel mask (the avatar form).
    auto avatar = std::make_shared<PixelMaskContainer>();
    avatar->addChild(std::make_shared<Quad>(100, 100, Qt::cyan));
    avatar->setPixelMask(std::make_shared<Image>(disc(100)));
    avatar->setPosition(1100, 50);
    stage->addChild(avatar);

    // Vector drawing.
    auto canvas = std::make_shared<Canvas>();
    canvas->beginFill(Qt::white);
    canvas->drawRoundRect(0, 0, 200, 60, 10);
    canvas->endFill();
    canvas->setPosition(50, 620);
    stage->addChild(canvas);

    // Labels in the three scripts that need care.
    const struct { QString text; QString font; int y; } labels[] = {
        {QString::fromUtf8("សួស្តី ពិភពលោក ក្រុមហ៊ុន"), "KhmerOS", 250},
        {QString::fromUtf8("မင်္ဂလာပါ ကမ္ဘာ"), "Padauk", 350},
        {QString::fromUtf8("Xin chào Việt Nam, Tiếng Việt"), "UTM Neo Sans Intel", 450},
    };
    for (const auto& l : labels) {
        auto tf = std::make_shared<TextField>(800, 80, l.text, TextFormat{l.font, 40, Qt::white});
        tf->setHorizontalAlign("left");
        tf->setPosition(50, l.y);
        stage->addChild(tf);
    }

    const QImage shot = stage->drawToImage();
    const QString path = Screenshot::save(shot, "display_scene", Screenshot::folder() + "/display");
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    auto at = [&](int x, int y) { return shot.pixelColor(x, y); };
    const QColor bg(20, 20, 60);
    // Rotated about its pivot: now 60 wide and 120 tall around (120, 100).
    EXPECT_TRUE(near(at(120, 45), Qt::yellow));
    EXPECT_TRUE(near(at(170, 100), bg));
    EXPECT_TRUE(near(at(270, 100), QColor(138, 138, 158)));  // half white over the background
    EXPECT_TRUE(near(at(385, 55), Qt::red));      // corner keeps its size
    EXPECT_TRUE(near(at(395, 100), Qt::white));   // stretched centre starts 10 px in
    EXPECT_TRUE(near(at(575, 100), Qt::red));     // right border 10 px wide
    EXPECT_TRUE(near(at(480, 145), Qt::red));     // bottom border
    EXPECT_TRUE(near(at(700, 100), Qt::green));   // inside the clip
    EXPECT_TRUE(near(at(775, 100), bg));          // beyond the clip (quad is 200 wide)
    EXPECT_TRUE(near(at(850, 100), Qt::blue));    // disc centre
    EXPECT_TRUE(near(at(803, 53), bg));           // square corner outside the disc
    EXPECT_TRUE(near(at(1000, 100), bg));         // hole in the inverted mask
    EXPECT_TRUE(near(at(953, 53), Qt::magenta));  // corner kept
    EXPECT_TRUE(near(at(1150, 100), Qt::cyan));
    EXPECT_TRUE(near(at(1103, 53), bg));
    EXPECT_TRUE(near(at(150, 650), Qt::white));
    for (const auto& l : labels)
        EXPECT_GT(inkPixels(shot, QRect(50, l.y, 700, 80), bg), 500) << l.font.toStdString();
}

TEST_F(ScreenshotTest, KhmerMyanmarAndVietnameseAreShapedWithTheirFonts)
{
    bool missing = false;
    EXPECT_TRUE(shapedFamilies(QString::fromUtf8("ក្រុមហ៊ុន"), "KhmerOS", &missing).contains("Khmer OS"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(shapedFamilies(QString::fromUtf8("မင်္ဂလာပါ"), "Padauk", &missing).contains("Padauk"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(shapedFamilies(QString::fromUtf8("Tiếng Việt"), "UTM Neo Sans Intel", &missing).contains("Roboto"));
    EXPECT_FALSE(missing);

    // Shaping reorders and joins: the Khmer coeng cluster gives fewer glyphs
    // than code points, the subscript drawn below the base.
    TextField tf(400, 80, QString::fromUtf8("ក្រ"), TextFormat{"KhmerOS", 32});
    QTextLayout layout(tf.text(), tf.drawnFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    EXPECT_LT(glyphs, 3);
    for (const char* alias : {"UTM Helve", "UTM Swiss Condensed", "Aileron", "Angkor"})
        EXPECT_TRUE(FontRegistry::isAvailable(FontRegistry::resolve(alias))) << alias;
}
