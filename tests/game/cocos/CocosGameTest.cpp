#include "game/extensions/CocosGame.h"
#include "game/cocos/CocosGameConfigApp.h"
#include "game/cocos/CocosGameConfigGame.h"
#include "platform/extensions/ScriptedGameRunner.h"
#include "support/TestEnv.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

bool isJson(const QString& text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

class CocosGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CocosGame::resetForTests();
        platform::NativeExtension::install(CocosGame::EXTENSION_ID, runner);
    }
    void TearDown() override
    {
        platform::NativeExtension::install(CocosGame::EXTENSION_ID, nullptr);
        CocosGame::resetForTests();
    }
    std::shared_ptr<platform::ScriptedGameRunner> runner = std::make_shared<platform::ScriptedGameRunner>();
};

} // namespace

TEST(CocosGameRecordTest, ApplicationRecordKeepsItsKeyOrderAndLeavesOutEmptyFields)
{
    CocosGameConfigApp full;
    full.coreModulePath = "/data/CocosCore";
    full.gameModulePath = "/data/CocosFish";
    full.encryptDataKey = "edk";
    full.encryptNameKey = "enk";
    full.appId = 3;
    full.channelId = 4;
    full.platformId = 2;
    full.versionCode = 1;
    full.bundleId = "net.mirvo.app";
    full.deviceId = "hw-1";
    full.deviceInfo = "Android";
    full.deviceModel = "BPhone";
    full.deviceOsVersion = "7.1.2";
    full.pushToken = "push";
    full.wsAPI = "https://ws.example/api";
    full.wsAdsKey = "ak";
    full.wsAdsAPI = "https://ads.example";
    full.versionName = "777";
    full.versionGame = "1.2";
    full.countryCode = "vn";
    full.languageCode = "vi";
    EXPECT_EQ(full.toJSONString(),
              R"({"coreModulePath":"/data/CocosCore","gameModulePath":"/data/CocosFish","encryptDataKey":"edk",)"
              R"("encryptNameKey":"enk","appID":3,"channelID":4,"platformID":2,"versionCode":1,)"
              R"("bundleID":"net.mirvo.app","deviceID":"hw-1","deviceInfo":"Android","deviceModel":"BPhone",)"
              R"("deviceOsVersion":"7.1.2","pushToken":"push","wsAPI":"https://ws.example/api",)"
              R"("wsAdsAPI":"https://ads.example","wsAdsKey":"ak","versionName":"777","versionGame":"1.2",)"
              R"("countryCode":"vn","languageCode":"vi","extras":{}})");

    CocosGameConfigApp sparse;
    EXPECT_EQ(sparse.toJSONString(), R"({"coreModulePath":"null","gameModulePath":"null","extras":{}})");

    sparse.gameModulePath = "";
    sparse.appId = 0;
    sparse.bundleId = "";
    sparse.deviceId = "d\"1";
    sparse.channelId = -5;
    sparse.extras = "";
    EXPECT_EQ(sparse.toJSONString(),
              R"({"coreModulePath":"null","gameModulePath":"","channelID":-5,"deviceID":"d\"1","extras":{}})");
}

TEST(CocosGameRecordTest, GameRecordWritesUnsetTextsAsNullAndEscapesWhatTheJsonStandardRequires)
{
    CocosGameConfigGame full;
    full.gameId = 500;
    full.gameHost = "10.0.0.1";
    full.gamePort = 4001;
    full.gameFlashVar = "fv=1&x=2";
    full.countryCode = "vn";
    full.languageCode = "vi";
    full.isMusicEnabled = true;
    full.userId = 123456789012;
    full.userToken = "tok";
    full.userName = "ann";
    full.userDisplayName = "A \"quoted\" \\ name\nViệt";
    full.extras = R"({"k":"v"})";
    const QString text = full.toJSONString();
    EXPECT_EQ(text, QString::fromUtf8(R"({"gameId":500,"gameHost":"10.0.0.1","gamePort":4001,"gameFlashVar":"fv=1&x=2",)"
                                      R"("userId":123456789012,"userToken":"tok","userName":"ann",)"
                                      R"("userDisplayName":"A \"quoted\" \\ name\nViệt","countryCode":"vn",)"
                                      R"("languageCode":"vi","isMusicEnabled":true,"isSoundEnabled":false,)"
                                      R"("extras":{"k":"v"}})"));
    EXPECT_TRUE(isJson(text));
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object().value("userDisplayName").toString(),
              *full.userDisplayName);

    CocosGameConfigGame sparse;
    sparse.countryCode = "";
    sparse.extras = "";
    EXPECT_EQ(sparse.toJSONString(),
              R"({"gameId":0,"gameHost":"null","gamePort":0,"gameFlashVar":"null","userId":0,"userToken":"null",)"
              R"("userName":"null","userDisplayName":"null","isMusicEnabled":false,"isSoundEnabled":false,"extras":{}})");
}

TEST_F(CocosGameTest, StartGameHandsTheRunnerBothRecordsInOrder)
{
    CocosGameConfigApp app;
    app.coreModulePath = "core";
    CocosGameConfigGame game;
    game.gameId = 7;
    EXPECT_TRUE(CocosGame::startGame(app, game));
    ASSERT_EQ(runner->starts.size(), 1);
    EXPECT_EQ(runner->starts[0].first, app.toJSONString());
    EXPECT_EQ(runner->starts[0].second, game.toJSONString());

    runner->startAccepted = false;
    EXPECT_FALSE(CocosGame::startGame(app, game));
    runner->setFailing("startGame");
    EXPECT_FALSE(CocosGame::startGame(app, game));

    platform::NativeExtension::install(CocosGame::EXTENSION_ID, nullptr);
    CocosGame::resetForTests();
    EXPECT_FALSE(CocosGame::isSupported());
    EXPECT_FALSE(CocosGame::startGame(app, game));
    EXPECT_FALSE(CocosGame::getExitGameInfo());
}

TEST_F(CocosGameTest, ExitRecordIsConsumedByItsFirstReader)
{
    runner->storage.insert("COCOS_EXIT_GAME",
                           platform::ScriptedGameRunner::exitText(2, 1, QJsonObject{{"isMusicEnabled", true}}));
    const auto record = CocosGame::getExitGameInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("location").toInt(), 2);
    EXPECT_EQ(record->value("reason").toInt(), 1);
    EXPECT_EQ(record->value("extras").toObject().value("isMusicEnabled"), QJsonValue(true));
    EXPECT_FALSE(runner->storage.contains("COCOS_EXIT_GAME"));
    EXPECT_FALSE(CocosGame::getExitGameInfo());

    // Extras that do not parse stay a text; a record that does not parse is none.
    runner->storage.insert("COCOS_EXIT_GAME", R"({"location":0,"reason":3,"extras":"{oops"})");
    EXPECT_EQ(CocosGame::getExitGameInfo()->value("extras"), QJsonValue("{oops"));
    runner->storage.insert("COCOS_EXIT_GAME", "not json");
    EXPECT_FALSE(CocosGame::getExitGameInfo());
    EXPECT_FALSE(runner->storage.contains("COCOS_EXIT_GAME"));

    // Storage that does not initialise gives none and leaves the item.
    runner->storageReady = false;
    runner->storage.insert("COCOS_EXIT_GAME", platform::ScriptedGameRunner::exitText(0, 0));
    EXPECT_FALSE(CocosGame::getExitGameInfo());
    EXPECT_TRUE(runner->storage.contains("COCOS_EXIT_GAME"));
}

TEST_F(CocosGameTest, RunnerNoticesBecomeEnterAndExitEvents)
{
    ASSERT_TRUE(CocosGame::context());
    QStringList got;
    CocosGame::addEventListener(CocosGameEvents::ENTER_GAME, [&](platform::Event& e) { got << e.type(); });
    CocosGame::addEventListener(CocosGameEvents::EXIT_GAME, [&](platform::Event& e) {
        auto& exit = dynamic_cast<CocosGameExitEvent&>(e);
        got << QStringLiteral("exit:%1:%2:%3")
                   .arg(exit.location)
                   .arg(exit.reason)
                   .arg(exit.extras ? QString::fromUtf8(QJsonDocument(*exit.extras).toJson(QJsonDocument::Compact))
                                    : QString("none"));
    });
    runner->enterGame();
    runner->sendStatus("SOMETHING_ELSE", "");
    runner->exitGame(1, 1, QJsonObject{{"a", 1}});
    runner->sendStatus("COCOS_EXIT_GAME", "not json");
    runner->sendStatus("COCOS_EXIT_GAME", R"({"location":2,"reason":3,"extras":"{bad"})");
    ASSERT_TRUE(testsupport::spinUntil([&] { return got.size() == 4; }));
    EXPECT_EQ(got, (QStringList{"COCOS_ENTER_GAME", R"(exit:1:1:{"a":1})", "exit:0:0:none", "exit:2:3:none"}));
}
