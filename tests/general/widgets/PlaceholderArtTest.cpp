#include "general/widgets/PlaceholderArt.h"
#include "platform/display/BitmapFont.h"
#include "platform/display/Texture.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace mirvo;

namespace {
QStringList g_warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}
} // namespace

// The modules' placeholder captions in every language draw with a face
// that shapes their script: a normal run prints no shaping warning.
TEST(PlaceholderArtTest, CaptionsInEveryScriptDrawWithoutShapingWarnings)
{
    int captions = 0;
    const auto previous = qInstallMessageHandler(collect);
    for (const char* manifest : {"/assets/Plugin/res/PluginArt.json", "/assets/LoadingScene/res/LoadingSceneArt.json"}) {
        QFile f(QStringLiteral(MIRVO_SOURCE_DIR) + manifest);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << manifest;
        const QJsonValue root = QJsonDocument::fromJson(f.readAll()).object().value("textures");
        for (const QJsonValue& e : root.toArray()) {
            if (e.toObject().value("label").toString().isEmpty())
                continue;
            ++captions;
            EXPECT_FALSE(PlaceholderArt::drawTexture(e.toObject()).isNull());
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_GE(captions, 12);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

// Installing a manifest draws nothing: a font is drawn when a text first asks
// for it (once), a sequence's frames are one picture unless the shape turns
// with the frame, and a font registered under the name already is kept.
TEST(PlaceholderArtTest, FontsAndFramesAreDrawnOnFirstUseAndOnlyOnce)
{
    const QJsonObject manifest = QJsonDocument::fromJson(R"({
        "textures": [ { "name": "pulse", "width": 40, "height": 30, "shape": "circle", "label": "P", "frames": 3 },
                      { "name": "spin", "width": 40, "height": 40, "shape": "ring", "frames": 4 } ],
        "fonts": [ { "name": "ArtTestDigits", "size": 20, "chars": "0123" },
                   { "name": "ArtTestKept", "size": 20, "chars": "01" } ] })")
                                     .object();
    auto kept = platform::BitmapFont::fromText(platform::Texture::fromColor(8, 8, Qt::white),
                                               "info face=\"k\" size=8\nchar id=48 x=0 y=0 width=4 height=4 xadvance=4\n");
    ASSERT_TRUE(kept);
    platform::BitmapFont::registerFont(kept, "ArtTestKept");
    platform::AssetManager shared;
    const auto store = PlaceholderArt::install(shared, "ArtTest", manifest);
    ASSERT_TRUE(store);
    EXPECT_TRUE(platform::BitmapFont::hasFont("ArtTestDigits"));
    EXPECT_EQ(shared.getBitmapFont("ArtTestDigits"), nullptr); // not drawn yet

    const auto digits = platform::BitmapFont::getFont("ArtTestDigits");
    ASSERT_TRUE(digits);
    EXPECT_TRUE(digits->getChar('3'));
    EXPECT_EQ(platform::BitmapFont::getFont("ArtTestDigits"), digits);
    EXPECT_EQ(shared.getBitmapFont("ArtTestDigits"), digits);
    EXPECT_EQ(platform::BitmapFont::getFont("ArtTestKept"), kept);

    // The frames of a circle are the same pixels; a ring's arc moves.
    const auto pulse = shared.getTextures("pulse");
    ASSERT_EQ(pulse.size(), 3u);
    EXPECT_EQ(pulse[0]->image().cacheKey(), pulse[2]->image().cacheKey());
    EXPECT_EQ(pulse[1]->image(), PlaceholderArt::drawTexture(manifest.value("textures")[0].toObject(), 1));
    const auto spin = shared.getTextures("spin");
    ASSERT_EQ(spin.size(), 4u);
    EXPECT_NE(spin[0]->image(), spin[1]->image());

    platform::BitmapFont::unregisterFont("ArtTestDigits");
    platform::BitmapFont::unregisterFont("ArtTestKept");
    EXPECT_FALSE(platform::BitmapFont::hasFont("ArtTestDigits"));
}
