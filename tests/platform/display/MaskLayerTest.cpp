#include "RoundMask.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "support/TestEnv.h"

#include <QPainter>

#include <functional>

using namespace platform;

namespace {

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(320, 180, Qt::black);
    std::shared_ptr<Image> picture = std::make_shared<Image>(Texture::fromColor(40, 40, Qt::red));
    std::shared_ptr<Image> mask = std::make_shared<Image>(roundMask(40));
    explicit Scene(bool inverted = false)
    {
        picture->setPosition(50, 60);
        picture->setMask(mask, inverted);
        stage->addChild(picture);
    }
};

} // namespace

class MaskLayerTest : public testsupport::TempFoldersTest {};

// The layer a masked object keeps must show every change of the object or its
// mask: each frame equals the same scene drawn afresh.
TEST_F(MaskLayerTest, KeptLayerFollowsEveryChangeOfTheObjectAndItsMask)
{
    const std::vector<std::pair<const char*, std::function<void(Scene&)>>> changes = {
        {"nothing", [](Scene&) {}},
        {"object moves", [](Scene& s) { s.picture->setPosition(120, 30); }},
        {"object scales", [](Scene& s) { s.picture->setScale(2); }},
        {"object fades", [](Scene& s) { s.picture->setAlpha(0.5); }},
        {"object's texture", [](Scene& s) { s.picture->setTexture(Texture::fromColor(40, 40, Qt::green)); }},
        {"mask moves", [](Scene& s) { s.mask->setPosition(15, 10); }},
        {"mask fades", [](Scene& s) { s.mask->setAlpha(0.25); }},
        {"mask's texture", [](Scene& s) { s.mask->setTexture(Texture::fromColor(40, 40, Qt::white)); }},
        {"mask inverted", [](Scene& s) { s.picture->setMaskInverted(true); }},
        {"mask replaced", [](Scene& s) {
             auto other = std::make_shared<Image>(Texture::fromColor(10, 40, Qt::white));
             s.picture->setMask(other);
         }},
    };
    for (const auto& [what, change] : changes) {
        Scene kept;
        const QImage before = kept.stage->drawToImage();
        EXPECT_EQ(before, kept.stage->drawToImage()) << what;
        change(kept);
        Scene fresh;
        change(fresh);
        EXPECT_EQ(kept.stage->drawToImage(), fresh.stage->drawToImage()) << what;
    }
}

TEST_F(MaskLayerTest, MaskedContainerRedrawsWhenAChildChanges)
{
    Scene s;
    auto box = std::make_shared<DisplayObjectContainer>();
    auto child = std::make_shared<Quad>(40, 40, Qt::blue);
    box->addChild(child);
    box->setPosition(150, 40);
    box->setMask(std::make_shared<Image>(roundMask(40)));
    s.stage->addChild(box);
    const QImage blue = s.stage->drawToImage();
    EXPECT_EQ(blue.pixelColor(170, 60), QColor(Qt::blue));
    child->setColor(QColor(Qt::yellow));
    EXPECT_EQ(s.stage->drawToImage().pixelColor(170, 60), QColor(Qt::yellow));
    child->setX(100); // out of the mask
    EXPECT_EQ(s.stage->drawToImage().pixelColor(170, 60), QColor(Qt::black));
    // Outside the round mask's corner nothing shows.
    EXPECT_EQ(blue.pixelColor(151, 41), QColor(Qt::black));
}

namespace {

// A masked picture as QPainter alone composes it: the object and the mask
// drawn into layers the size of the object's bounds, met by destination-in
// (destination-out when inverted), the result drawn where the bounds lie.
QImage composedByQPainter(const Image& object, const Image& mask, bool inverted, QSize stageSize)
{
    const QTransform world = object.transformationMatrix();
    const QRectF bounds = world.mapRect(QRectF(0, 0, object.imageWidth(), object.imageHeight()));
    const QSize whole(int(std::ceil(bounds.width())) + 1, int(std::ceil(bounds.height())) + 1);
    const QTransform toLayer = QTransform::fromTranslate(-bounds.left(), -bounds.top());
    auto draw = [&](QImage& into, const Image& what, const QTransform& t, double alpha) {
        QPainter p(&into);
        p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setTransform(t);
        p.setOpacity(alpha);
        p.drawImage(QRectF(0, 0, what.imageWidth(), what.imageHeight()), what.texture()->image());
    };
    QImage layer(whole, QImage::Format_ARGB32_Premultiplied), maskLayer = layer;
    layer.fill(Qt::transparent);
    maskLayer.fill(Qt::transparent);
    draw(layer, object, world * toLayer, object.alpha());
    draw(maskLayer, mask, mask.transformationMatrix() * world * toLayer, mask.alpha());
    {
        QPainter p(&layer);
        p.setCompositionMode(inverted ? QPainter::CompositionMode_DestinationOut : QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, maskLayer);
    }
    QImage out(stageSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.fillRect(QRect(QPoint(0, 0), stageSize), Qt::black);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.drawImage(bounds.topLeft(), layer);
    return out;
}

} // namespace

// The frame composes a masked object by its own means (kept layers, one pass
// over the pixels, only the uncovered part of a mask's layer cleared): every
// pixel is what QPainter's own composition gives, wherever the mask lies,
// however opaque, while the mask moves from frame to frame.
TEST_F(MaskLayerTest, AMovingMaskComposesExactlyAsQPainterDoes)
{
    struct Case {
        const char* what;
        QPointF object, mask;
        double maskAlpha, maskScale;
        bool inverted;
    };
    const Case cases[] = {
        {"whole pixels", {50, 60}, {5, 4}, 1, 1, false},
        {"between pixels", {50.4, 60.7}, {-6.3, 2.55}, 1, 1, false},
        {"half-opaque mask", {50.25, 60}, {3.5, -2.25}, 0.5, 1, false},
        {"scaled mask", {50, 60.5}, {-2.2, -3.7}, 1, 1.3, false},
        {"inverted", {50.6, 60.1}, {7.9, 1.2}, 1, 1, true},
        {"mask beyond the object", {50, 60}, {30.5, 30.5}, 1, 1, false},
    };
    for (const Case& c : cases) {
        Scene s(c.inverted);
        s.picture->setTexture(Texture::fromImage([] {
            QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    img.setPixelColor(x, y, QColor::fromHsv((x * 9 + y * 3) % 360, 200, 230, 120 + (x + y) * 3 % 135));
            return img;
        }()));
        s.picture->setPosition(c.object.x(), c.object.y());
        s.mask->setAlpha(c.maskAlpha);
        s.mask->setScale(c.maskScale);
        // Several frames, the mask a little further each time.
        for (int frame = 0; frame < 3; ++frame) {
            s.mask->setPosition(c.mask.x() + frame * 1.35, c.mask.y() - frame * 0.8);
            EXPECT_TRUE(s.stage->drawToImage() == composedByQPainter(*s.picture, *s.mask, c.inverted, QSize(320, 180)))
                << c.what << ", frame " << frame;
        }
    }
}
