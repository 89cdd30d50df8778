/*
 * Loads the art folder made by the build through an AssetManager and checks what comes out: names,
 * sizes, atlas regions and a few pixels. Loading finishes through callbacks, so the test spins the
 * event loop until the completion sets its flag, and only then looks anything up.
 */
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "support/TestEnv.h"

using namespace platform;

class ArtTest : public testsupport::TempFoldersTest {};

// The build draws tests/fixtures/art/art.json into <build>/art/fixture.
TEST_F(ArtTest, BuildTimeArtLoadsAsNamedTexturesAndAtlasRegions)
{
    AssetManager m;
    m.enqueue(testsupport::buildDir() + "/art/fixture");
    bool done = false;
    QStringList errors;
    m.loadQueue([&] { done = true; }, [&](const QString& e) { errors << e; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    ASSERT_TRUE(m.getTexture("btnGreen"));
    EXPECT_EQ(m.getTexture("btnGreen")->width(), 200);
    EXPECT_EQ(m.getTexture("btnGreen")->height(), 60);
    // A prefix lookup gives the names in sorted order; the tile_ names below are found the same
    // way.
    EXPECT_EQ(m.getTextureNames("EffectTouch_"),
              QStringList({"EffectTouch_01", "EffectTouch_02", "EffectTouch_03", "EffectTouch_04"}));
    ASSERT_TRUE(m.getTextureAtlas("lobby_ui"));
    EXPECT_EQ(m.getTextureNames("tile_"), QStringList({"tile_01", "tile_02", "tile_03"}));
    // Asserted first, because the next line dereferences the texture.
    ASSERT_TRUE(m.getTexture("icon_mail"));
    EXPECT_EQ(m.getTexture("icon_mail")->width(), 48);

    // The fill colour is where the manifest says, away from the label.
    const QImage plate = m.getTexture("bgPanel")->toImage();
    EXPECT_EQ(plate.pixelColor(5, 5), QColor("#203040"));
    const QImage coin = m.getTexture("icon_coin")->toImage();
    EXPECT_EQ(coin.pixelColor(0, 0).alpha(), 0); // outside the circle
    EXPECT_EQ(coin.pixelColor(8, 20), QColor("#e0b020"));
}
