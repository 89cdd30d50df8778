#include "HubHarness.h"
#include "TestPortal.h"

#include "game/extensions/CocosGame.h"
#include "game/extensions/VoiceChat.h"
#include "game/Preloader.h"
#include "game/PreloaderBridge.h"
#include "game/cocos/CocosGameConfigApp.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/ZipLoader.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "game/popups/PopupNotify.h"
#include "general/contract/ILanguageManager.h"
#include "platform/display/Display.h"
#include "platform/display/TextField.h"
#include "platform/extensions/ScriptedGameRunner.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Network.h"
#include "support/FakeMainMirvo.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mirvo;
using hubfixtures::trace;

namespace {

QString hubConfig(const QString& rootPath)
{
    return hubfixtures::hubConfig(
        QJsonObject{{"rootPath", rootPath},
                    {"LANGUAGE", QJsonObject{{"Default", "en"}, {"CountryCodeDefault", "ENGLISH"}}},
                    {"LANG_CODE", QJsonObject{{"VIETNAM", "vi"}, {"ENGLISH", "en"}}},
                    {"COUNTRY_CODE", QJsonObject{{"VIETNAM", "vn"}, {"ENGLISH", "US"}}},
                    {"RULES_ACTION", QJsonObject{{"VipLevelCheck", 2}, {"BetCoinCheck", 20}}},
                    {"OUT_LINK", QJsonObject{{"fanpage", "https://fan.example/page"}}},
                    {"TUTORIAL_LINK", QJsonObject{{"fish", "https://tut.example/fish"}}}},
        QJsonObject{{"CocosCore", QJsonObject{{"gt", 0}, {"gi", 0}, {"configPath", "CocosCore"}, {"v", 0}, {"vn", 1}}},
                    {"CocosFish", QJsonObject{{"gt", 10}, {"gi", 600}, {"configPath", "CocosFish/CocosFish.json"},
                                              {"v", 0}, {"vn", 1}}}});
}

// What the Lobby hands over for the fishing game.
QJsonObject launchRecord()
{
    return QJsonObject{
        {"coreModulePath", "CocosCore"}, {"gameModulePath", "CocosFish/CocosFish.json"},
        {"gameType", 10}, {"gameId", 600},
        {"gameHost", "127.0.0.1"}, {"gamePort", "4001"}, {"gameFlashVar", "fv=1"},
        {"userId", 1234}, {"userToken", "tok"}, {"userName", "ann"}, {"userDisplayName", "Ann \"the\" \\ fish"},
        {"appId", 66}, {"channelId", 66}, {"platformId", "2"}, {"versionCode", 1}, {"versionName", "777"},
        {"versionGame", ""}, {"wsAdsKey", ""}, {"wsAdsAPI", ""}, {"encryptDataKey", ""}, {"encryptNameKey", ""},
        {"bundleId", "net.mirvo.test"}, {"deviceId", "hw-1"}, {"deviceInfo", "Android"}, {"deviceModel", "BPhone"},
        {"deviceOsVersion", "7.1.2"}, {"wsAPI", "https://ws.example/api"}, {"countryCode", "vn"},
        {"languageCode", "vi"}, {"userCoin", 5000}, {"userLevel", 0}, {"userExtras", ""}};
}

} // namespace

class CocosGameLauncherTest : public hubfixtures::HubHarness {
protected:
    void SetUp() override
    {
        HubHarness::SetUp();
        CocosGame::resetForTests();
        platform::AppFolders::setApplicationDirectory(HUB_FIXTURE_APP_DIR);
        platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath());
        portal.serveFolder(COCOS_PORTAL_DIR);
        shell.embedConfig = hubConfig(portal.httpsUrl("/"));
        platform::NativeExtension::install(CocosGame::EXTENSION_ID, runner);
    }

    void TearDown() override
    {
        bridge.reset();
        platform::NativeExtension::install(CocosGame::EXTENSION_ID, nullptr);
        CocosGame::resetForTests();
        HubHarness::TearDown();
    }

    static int lobbyEnters() { return trace().filter(QRegularExpression("^Lobby:enter")).size(); }

    PopupNotify* box() const { return static_cast<PopupNotify*>(hub()->popupNotify()); }

    testportal::TestPortal portal;
    std::shared_ptr<platform::ScriptedGameRunner> runner = std::make_shared<platform::ScriptedGameRunner>();
};

TEST_F(CocosGameLauncherTest, LaunchInstallsBothPackagesStartsTheRunnerAndReturnsToAFreshLobby)
{
    // The record an earlier run of the runner left: read and consumed at start.
    runner->storage.insert("COCOS_EXIT_GAME",
                           platform::ScriptedGameRunner::exitText(0, 3, QJsonObject{{"isMusicEnabled", true}}));
    AppInfo::getInstance().setKeyIsMute(true);
    ASSERT_TRUE(AppInfo::getInstance().saveValueSetting().ok());
    startHub();
    Preloader* h = hub();
    EXPECT_TRUE(trace().contains("Lobby:cocosExitInfo reason=3"));
    EXPECT_FALSE(runner->storage.contains("COCOS_EXIT_GAME"));
    EXPECT_FALSE(h->cocosExitInfo()); // the Lobby that read it has consumed it
    EXPECT_FALSE(AppInfo::getInstance().getKeyIsMute());
    h->userInfo()->setBalance(std::nullopt, 3);

    // An exit notice while no game of ours runs changes nothing.
    runner->exitGame(0, 1);
    testsupport::spinEvents();
    testsupport::spinEvents();
    EXPECT_EQ(lobbyEnters(), 1);

    trace().clear();
    h->loadModuleGameCocos(launchRecord());
    ASSERT_TRUE(runUntil([&] { return runner->starts.size() == 1; })) << trace().join("\n").toStdString();
    EXPECT_TRUE(trace().contains(R"(LoadingScene:parserDataLoading {"gameId":600,"gameType":10})"));
    EXPECT_FALSE(trace().contains("Lobby:clear")); // the Lobby stays under the loading scene
    const HubProgress& progress = h->context().progress;
    EXPECT_TRUE(progress.isLoadGameCocos);
    EXPECT_TRUE(progress.isDownloadAllCocos);
    EXPECT_EQ(progress.numLoadGameCocos, 2);
    EXPECT_FALSE(progress.isDownloadFile);
    // Both packages came from the portal and are installed as modules.
    EXPECT_EQ(portal.requestsFor("/CocosCore/CocosCore_full_1.zip").size(), 1);
    EXPECT_EQ(portal.requestsFor("/CocosFish/CocosFish_full_1.zip").size(), 1);
    EXPECT_TRUE(QFileInfo(storageDir() + "/CocosCore/engine/core.js").isFile());
    EXPECT_TRUE(QFileInfo(storageDir() + "/CocosFish/res/fish.json").isFile());
    EXPECT_EQ(ConfigData::installedVersion("CocosCore"), 1);
    EXPECT_EQ(ConfigData::installedVersion("CocosFish"), 1);

    // The two records, as the runner receives them.
    const QString core = cocosjson::quoted(ConfigData::getModulePath("CocosCore"));
    const QString fish = cocosjson::quoted(ConfigData::getModulePath("CocosFish"));
    EXPECT_EQ(runner->starts[0].first,
              "{\"coreModulePath\":" + core + ",\"gameModulePath\":" + fish +
                  R"(,"appID":66,"channelID":66,"platformID":2,"versionCode":1,"bundleID":"net.mirvo.test",)"
                  R"("deviceID":"hw-1","deviceInfo":"Android","deviceModel":"BPhone","deviceOsVersion":"7.1.2",)"
                  R"("wsAPI":"https://ws.example/api","versionName":"777","countryCode":"vn","languageCode":"vi",)"
                  R"("extras":{}})");
    const QString gameText = runner->starts[0].second;
    const QString extrasStart = R"(,"extras":)";
    const int extrasAt = gameText.indexOf(extrasStart);
    ASSERT_GT(extrasAt, 0);
    EXPECT_EQ(gameText.left(extrasAt),
              R"({"gameId":600,"gameHost":"127.0.0.1","gamePort":4001,"gameFlashVar":"fv=1","userId":1234,)"
              R"("userToken":"tok","userName":"ann","userDisplayName":"Ann \"the\" \\ fish","countryCode":"vn",)"
              R"("languageCode":"vi","isMusicEnabled":true,"isSoundEnabled":true)");
    const QJsonObject extras = QJsonDocument::fromJson(gameText.mid(extrasAt + extrasStart.size()).chopped(1).toUtf8()).object();
    EXPECT_EQ(QJsonDocument::fromJson(extras.value("RULES_ACTION").toString().toUtf8()).object(),
              (QJsonObject{{"vipLevel", 3}, {"vipLevelCheck", 2}, {"betCoinCheck", 20}}));
    EXPECT_EQ(QJsonDocument::fromJson(extras.value("OUT_LINK").toString().toUtf8()).object(),
              (QJsonObject{{"fanpage", "https://fan.example/page"}}));
    EXPECT_EQ(QJsonDocument::fromJson(extras.value("TUTORIAL_LINK").toString().toUtf8()).object(),
              (QJsonObject{{"fish", "https://tut.example/fish"}}));

    // The runner shows the game: the hub's display is paused and hidden.
    platform::Display* display = bridge->display();
    ASSERT_TRUE(display->isStarted());
    runner->enterGame();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !display->isStarted(); }));
    EXPECT_FALSE(h->visible());

    // It ends asking for the payment centre: a new Lobby opens it.
    trace().clear();
    runner->exitGame(CocosGame::LOBBY_FISHING, CocosGame::REASON_PURCHASING);
    ASSERT_TRUE(runUntil([&] { return lobbyEnters() == 1; })) << trace().join("\n").toStdString();
    EXPECT_TRUE(display->isStarted());
    EXPECT_TRUE(h->visible());
    EXPECT_LT(trace().indexOf("Lobby:clear"), trace().indexOf("Lobby:construct"));
    EXPECT_EQ(hubfixtures::lastLobbyOptions().value("isOpenPurchase").toBool(), true);
    // The new Lobby saw the record of the game that just ended, once.
    EXPECT_TRUE(trace().contains("Lobby:cocosExitInfo reason=1"));
    EXPECT_FALSE(h->cocosExitInfo());
    EXPECT_FALSE(runner->storage.contains("COCOS_EXIT_GAME")); // a later start does not see it again

    // A later return to the Lobby carries neither the record nor the purchase.
    trace().clear();
    h->returnToLobby();
    ASSERT_TRUE(runUntil([&] { return lobbyEnters() == 1; }));
    EXPECT_TRUE(trace().filter("cocosExitInfo").isEmpty());
    EXPECT_EQ(hubfixtures::lastLobbyOptions(), QJsonObject{});

    // A second launch: nothing is due, so the runner starts without downloads;
    // one exit gives exactly one return.
    portal.clearRequests();
    h->loadModuleGameCocos(launchRecord());
    ASSERT_TRUE(runUntil([&] { return runner->starts.size() == 2; }));
    EXPECT_TRUE(portal.requests().isEmpty());
    EXPECT_FALSE(progress.isDownloadAllCocos);
    runner->enterGame();
    trace().clear();
    runner->exitGame(CocosGame::LOBBY_MAIN, CocosGame::REASON_NORMAL);
    ASSERT_TRUE(runUntil([&] { return lobbyEnters() == 1; }));
    for (int i = 0; i < 60; ++i)
        testsupport::advance(1000.0 / 60, 1000.0 / 60);
    EXPECT_EQ(lobbyEnters(), 1);
    EXPECT_EQ(trace().filter("Lobby:construct").size(), 1);
    EXPECT_EQ(hubfixtures::lastLobbyOptions().value("isOpenPurchase").toBool(), false);
    EXPECT_TRUE(trace().contains("Lobby:cocosExitInfo reason=0"));
}

TEST_F(CocosGameLauncherTest, ALaunchThatCannotStartSaysSoAndLeadsBackToTheLobby)
{
    startHub();
    Preloader* h = hub();
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> prepare;
        QString text;
    };
    const QString unknown = h->languageManager()->textGeneral("system_error").replace("{0}", "1");
    const QString refused = h->languageManager()->textGeneral("system_error").replace("{0}", "2");
    const QString timeout = h->languageManager()->textGeneral("ConnectionTimeout");
    const QList<Case> cases{
        {"no such module", [](QJsonObject& r) { r.insert("gameModulePath", "../CocosFish"); }, unknown},
        {"runner refuses", [this](QJsonObject&) { runner->startAccepted = false; }, refused},
        {"package missing",
         [this](QJsonObject&) {
             // An update the portal does not have.
             runner->startAccepted = true;
             QJsonObject modules = ConfigData::configData().value("modules").toObject();
             QJsonObject core = modules.value("CocosCore").toObject();
             core.insert("vn", 2);
             modules.insert("CocosCore", core);
             ConfigData::configData().insert("modules", modules);
         },
         timeout},
    };
    for (const Case& c : cases) {
        QJsonObject record = launchRecord();
        c.prepare(record);
        const int starts = runner->starts.size();
        h->loadModuleGameCocos(record);
        ASSERT_TRUE(runUntil([&] { return box()->isShow(); })) << c.what;
        EXPECT_EQ(box()->txtLabel->text(), c.text) << c.what;
        // Refused or not, the runner saw no game it could not be given.
        if (c.text != refused) {
            EXPECT_EQ(runner->starts.size(), starts) << c.what;
        }
        box()->onClickClose();
        ASSERT_TRUE(runUntil([&] { return !h->loadingScene()->parent(); })) << c.what;
        EXPECT_EQ(h->currentModuleName(), "Lobby") << c.what;
        EXPECT_TRUE(bridge->display()->isStarted());
    }
}

TEST_F(CocosGameLauncherTest, TooLittleSpaceShowsTheDiskSpaceNoticeAndNothingElse)
{
    startHub();
    Preloader* h = hub();
    const auto savedProbe = ZipLoader::freeSpaceProbe();
    ZipLoader::freeSpaceProbe() = [](const QString&) { return qint64(10); };
    const QString notice = QString::fromUtf8(ZipLoader::NOT_ENOUGH_SPACE_TEXT);
    const struct {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"script game", [&] { h->loadModuleGameCocos(launchRecord()); }},
        {"module", [&] { h->loadModuleGame("CocosFish", [](const QString&, ModuleClass) {}, 10, 600); }},
    };
    for (const auto& c : cases) {
        portal.clearRequests();
        c.start();
        ASSERT_TRUE(runUntil([&] { return box()->isShow(); })) << c.what;
        ASSERT_FALSE(portal.requests().isEmpty()) << c.what; // the network form
        // No failure message follows and replaces it.
        for (int i = 0; i < 30; ++i)
            testsupport::advance(1000.0 / 60, 1000.0 / 60);
        EXPECT_TRUE(box()->isShow()) << c.what;
        EXPECT_EQ(box()->txtLabel->text().toStdString(), notice.toStdString()) << c.what;
        box()->onClickClose();
        ASSERT_TRUE(runUntil([&] { return !box()->isShow() && h->currentModuleName() == "Lobby"; })) << c.what;
    }
    ZipLoader::freeSpaceProbe() = savedProbe;
}

TEST_F(CocosGameLauncherTest, VoiceChatStartsWithTheHubOnlyWhereItIsSupported)
{
    // No voice-chat service: the step is skipped.
    VoiceChat::resetForTests();
    startHub();
    EXPECT_FALSE(VoiceChat::isSupported());
    bridge.reset();

    auto service = std::make_shared<platform::ScriptedNativeExtension>();
    platform::NativeExtension::install(VoiceChat::EXTENSION_ID, service);
    trace().clear();
    startHub();
    EXPECT_EQ(service->callCount("init"), 1);
    EXPECT_EQ(service->calls().size(), 1u);
    platform::NativeExtension::install(VoiceChat::EXTENSION_ID, nullptr);
    VoiceChat::resetForTests();
}
