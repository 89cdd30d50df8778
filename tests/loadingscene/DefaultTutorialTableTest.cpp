// The tutorial table the module carries for use until a server's refresh is
// stored: a resource of the module's code, read once.
#include "loadingscene/LoadingScene.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

using mirvo::LoadingScene;

TEST(DefaultTutorialTable, IsTheResourceBuiltFromTheSourceFile)
{
    QFile source(QStringLiteral(MIRVO_SOURCE_DIR "/src/loadingscene/DefaultTutorialTable.json"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const auto fromSource = platform::json::parseObject(source.readAll());
    ASSERT_TRUE(fromSource);
    const QJsonObject table = LoadingScene::defaultTutorialTable();
    EXPECT_FALSE(table.isEmpty());
    EXPECT_EQ(table, *fromSource);
    EXPECT_EQ(LoadingScene::defaultTutorialTable(), table);
}

TEST(DefaultTutorialTable, IsTheTableTheModuleHasAlwaysCarried)
{
    // The digest of the table's compact form: the table the module carried
    // when it was text in the code, with the Khmer and Myanmar fishing bodies
    // moved down to clear their titles. A deliberate change updates it.
    const QByteArray compact = QJsonDocument(LoadingScene::defaultTutorialTable()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(platform::crypto::sha256Hex(compact).toStdString(), "8dc1bc5559f3a2ca5b7476b9154fc1c4b3427a74f85ab81281d5aaba6ab54f77");
}
