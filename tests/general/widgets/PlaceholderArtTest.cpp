#include "general/widgets/PlaceholderArt.h"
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
