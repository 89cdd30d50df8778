/*
 * Tries the display helpers on small scenes and checks child order, positions and pixels of the
 * drawn stage. Scrolling texts are followed by waiting a known time and comparing x. The last test
 * serves a PNG from a local portal to replace an avatar's picture after the avatar has been
 * composed.
 */
#include "platform/display/Quad.h"
#include "support/StageFixture.h"
#include "general/utils/StringUtils.h"
#include "general/utils/Utilities.h"
#include "platform/ui/ImageLoader.h"
#include "platform/runtime/Network.h"
#include "TestPortal.h"

#include <QBuffer>

#include <set>

using namespace mirvo;
using namespace platform;

class UtilitiesTest : public testsupport::StageFixture {};

TEST_F(UtilitiesTest, RandomRangeSwapTilingAndButtonField)
{
    std::set<double> seen;
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(Utilities::randomRange(0, 0), 0);
        seen.insert(Utilities::randomRange(0, 4));
    }
    // Both ends of the range can come up. With an even spread, 500 draws miss one of the five
    // values with a chance of about 10^-48.
    EXPECT_EQ(seen, (std::set<double>{0, 1, 2, 3, 4}));

    Sprite from, to;
    std::vector<DisplayObjectPtr> moved;
    for (int i = 0; i < 3; ++i) {
        moved.push_back(std::make_shared<Quad>(1, 1));
        moved.back()->setX(i * 10);
        from.addChild(moved.back());
    }
    auto own1 = std::make_shared<Quad>(1, 1), own2 = std::make_shared<Quad>(1, 1);
    to.addChild(own1);
    to.addChild(own2);
    Utilities::swapAllChildToNewParent(from, to);
    EXPECT_EQ(from.numChildren(), 0);
    ASSERT_EQ(to.numChildren(), 5);
    for (int i = 0; i < 3; ++i) {
        // The moved children go in front of those already there and keep their order and x, so
        // own1 slides from index 0 to 3.
        EXPECT_EQ(to.getChildAt(i), moved[i]);
        EXPECT_EQ(moved[i]->x(), i * 10);
    }
    EXPECT_EQ(to.getChildAt(3), own1);

    auto tiles = Utilities::tilingSprite(Texture::fromColor(100, 50, Qt::red), 250, 120);
    // 250 / 100 and 120 / 50 both round up to 3, giving 9 tiles. They cover 300 x 150, and the
    // mask cuts that back to the size asked for.
    EXPECT_EQ(tiles->numChildren(), 9);
    EXPECT_EQ(tiles->getChildAt(8)->x(), 200);
    EXPECT_EQ(tiles->getChildAt(8)->y(), 100);
    ASSERT_TRUE(std::dynamic_pointer_cast<Quad>(tiles->mask()));
    // A zero width still gives a sprite, only without tiles.
    EXPECT_EQ(Utilities::tilingSprite(Texture::fromColor(10, 10, Qt::red), 0, 50)->numChildren(), 0);

    Sprite button;
    auto inner = std::make_shared<Sprite>();
    button.addChild(inner);
    // Without a text field the result is empty. The field added below sits two levels down behind
    // a quad, so the search has to descend and skip other children.
    EXPECT_FALSE(Utilities::getTxtBtnField(button));
    auto tf = std::make_shared<TextField>(10, 10, "x");
    inner->addChild(std::make_shared<Quad>(1, 1));
    inner->addChild(tf);
    EXPECT_EQ(Utilities::getTxtBtnField(button), tf);
}

TEST_F(UtilitiesTest, AvatarMasksThePictureOverTheFrame)
{
    auto avatar = Utilities::createAvatar(Texture::fromColor(110, 110, Qt::yellow), Texture::fromColor(100, 100, Qt::white),
                                          Texture::fromColor(50, 50, Qt::blue));
    EXPECT_TRUE(avatar->touchGroup());
    EXPECT_TRUE(avatar->getChildByName("avatarFrame"));
    auto holder = avatar->getChildByNameAs<Sprite>("avatarMask");
    ASSERT_TRUE(holder);
    auto picture = holder->getChildByName("avatar");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 100); // a narrower default fills the mask
    stage->addChild(avatar);
    const QImage shot = stage->drawToImage();
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::blue));
    // This point lies outside the 100 px mask but inside the 110 px frame, so the frame's colour
    // shows.
    EXPECT_EQ(shot.pixelColor(105, 105), QColor(Qt::yellow));
}

TEST_F(UtilitiesTest, WideTextsScrollBackAndForth)
{
    auto text = std::make_shared<TextField>(300, 30);
    text->setX(0);
    StringUtils::tweenTextField(text, 200, 100); // 3 s per pass, 100 px each way
    wait(3010);
    // The 10 ms past the turn move the text about a third of a pixel, which the tolerance of 1
    // covers.
    EXPECT_NEAR(text->x(), -100, 1);
    wait(3000);
    EXPECT_NEAR(text->x(), 0, 1);

    // fitTextField: shifted right by margin + |300/2 - 200/2|, pauses 1 s, runs 3 s.
    text->setX(0);
    text->setMask(std::make_shared<Quad>(200, 30));
    // The earlier scroll is still running here and has to stop, or x would not hold at 60 during
    // the pause.
    StringUtils::fitTextField(text, 10);
    EXPECT_EQ(text->x(), 60);
    wait(900);
    EXPECT_EQ(text->x(), 60);
    wait(3200);
    // The way is the 100 px overflow plus the margin of 10, so the text ends at -50.
    EXPECT_NEAR(text->x(), 60 - 110, 1);
    // A text that fits only has its tweens stopped.
    text->setMask(std::make_shared<Quad>(400, 30));
    StringUtils::fitTextField(text);
    EXPECT_FALSE(Juggler::main().containsTweens(text.get()));
}

TEST_F(UtilitiesTest, AvatarPictureThatArrivesLaterIsRecomposed)
{
    auto avatar = Utilities::createAvatar(Texture::fromColor(110, 110, Qt::yellow), Texture::fromColor(100, 100, Qt::white),
                                          Texture::fromColor(120, 120, Qt::blue));
    stage->addChild(avatar);
    EXPECT_EQ(stage->drawToImage().pixelColor(50, 50), QColor(Qt::blue));
    auto holder = avatar->getChildByNameAs<Sprite>("avatarMask");
    auto picture = holder->getChildByNameAs<ImageLoader>("avatar");
    ASSERT_TRUE(picture);
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    testportal::TestPortal portal;
    portal.putFile("/avatar/red.png", bytes);
    // Has to be on before the source is set, since the portal is reached over loopback HTTP; it is
    // a global switch, so it goes off again after the load.
    Network::setLoopbackHttpAllowed(true);
    picture->setSource(portal.httpUrl("/avatar/red.png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return picture->isLoaded(); }));
    Network::setLoopbackHttpAllowed(false);
    // The 64 px picture is scaled up to 110, the width of the frame texture.
    EXPECT_NEAR(picture->width(), 110, 1e-9);
    EXPECT_EQ(stage->drawToImage().pixelColor(50, 50), QColor(Qt::red));
}
