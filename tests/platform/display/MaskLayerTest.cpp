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
