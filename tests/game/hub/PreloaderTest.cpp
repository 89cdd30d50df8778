#include "HubHarness.h"

#include "fixtures/gameserver/GameServer.h"
#include "game/Preloader.h"
#include "game/PreloaderBridge.h"
#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/state/UserInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/ILoadingScene.h"
#include "general/contract/IPlugin.h"
#include "general/contract/IPopupNotify.h"
#include "general/widgets/ToastManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Display.h"
#include "platform/display/Sound.h"
#include "platform/extensions/MemoryInfo.h"
#include "platform/runtime/AppFolders.h"
#include "support/FakeMainMirvo.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

using namespace mirvo;
using hubfixtures::lobbyEnteredIn;
using hubfixtures::trace;

class PreloaderTest : public hubfixtures::HubHarness {
protected:
    void SetUp() override
    {
        HubHarness::SetUp();
        platform::AppFolders::setApplicationDirectory(HUB_FIXTURE_APP_DIR);
        shell.embedConfig = hubfixtures::hubConfig(
            {}, QJsonObject{{"SampleGame", QJsonObject{{"gt", 5}, {"gi", 500}, {"configPath", "SampleGame/SampleGame.json"},
                                                       {"v", -1}, {"vn", 1}}}});
    }

    void TearDown() override
    {
        platform::MemoryInfo::scriptReport(std::nullopt);
        HubHarness::TearDown();
    }

    static QString lobbyEntered() { return QString("Lobby:enter text=") + QString::fromUtf8("Sảnh"); }
};

TEST_F(PreloaderTest, FirstRunChainRunsInOrderAndEndsWithTheLobby)
{
    startHub();
    Preloader* h = hub();
    ASSERT_NE(h, nullptr);
    const QStringList chain = h->chainTrace();
    // Packaged first copies are unpacked one at a time, then the chain goes on.
    ASSERT_GE(chain.size(), 8);
    EXPECT_EQ(chain.first(), "A");
    EXPECT_EQ(chain.filter(QRegularExpression("^A:")).size(), 4); // Plugin, LoadingScene, Lobby, SampleGame
    EXPECT_FALSE(chain.contains("A:Preloader"));
    const QStringList tail = chain.mid(chain.indexOf("B"));
    EXPECT_EQ(tail, (QStringList{"B", "C", "D", "E", "F", "G"}));
    // The loader divides its progress by the hub's unpack counts (one copy of
    // them); hiding the loading scene on a first run resets the count.
    const HubProgress& progress = h->context().progress;
    EXPECT_EQ(&progress, &bridge->context().progress);
    EXPECT_EQ(progress.lengthModuleUnzip, 4);
    EXPECT_EQ(progress.countModuleUnzip, 0);
    EXPECT_TRUE(progress.isFirstRun);
    // Each unpacked module is version 1 now.
    for (const char* m : {"Plugin", "LoadingScene", "Lobby"})
        EXPECT_EQ(ConfigData::installedVersion(m), 1) << m;
    // Modules in order; the Plugin is never entered; the Lobby hides the loading scene.
    const QStringList modules = trace().filter(QRegularExpression(":(construct|enter)"));
    EXPECT_EQ(modules, (QStringList{"Plugin:construct", "LoadingScene:construct", "Lobby:construct", lobbyEntered()}));
    EXPECT_EQ(shell.destroyLoadingCount, 1);
    // No SIM country: the configured default, saved.
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "vi");
    EXPECT_EQ(h->currentModuleName(), "Lobby");
    EXPECT_NE(h->popupNotify(), nullptr);
    EXPECT_EQ(h->popupNotify(), h->popupNotify());
    EXPECT_EQ(h->languageManager()->textGeneral("txtQuit"), QString::fromUtf8("Thoát"));
    EXPECT_EQ(h->getHotUpdateNumberByModuleName("NoSuchModule"), -1);
    EXPECT_EQ(h->findModuleZipUrlByModuleName("NoSuchModule"), "");
    EXPECT_FALSE(h->listGameApiData().has_value());
}

TEST_F(PreloaderTest, StartUpLoadsOnlyTheHubsOwnTextsBeforeTheSharedServices)
{
    // The Plugin, loaded right after the shared services (D, E), cannot be
    // read: the chain stops there with the load failure's box, before the
    // loading scene's load (F). The texts of the other resident modules come
    // with their own loads, not with step C: only the hub's set is there.
    QJsonObject plugin = QJsonDocument::fromJson(hubfixtures::hubConfig().toUtf8())
                             .object()["modules"].toObject()["Plugin"].toObject();
    plugin.insert("configPath", "Plugin/NoSuchPlugin.json");
    shell.embedConfig = hubfixtures::hubConfig({}, QJsonObject{{"Plugin", plugin}});
    bridge = std::make_unique<PreloaderBridge>(nullptr, &shell);
    ASSERT_TRUE(runUntil([&] { return hub() && hub()->chainTrace().contains("E") && hub()->popupNotify()->isShow(); }));
    EXPECT_FALSE(hub()->chainTrace().contains("F")) << hub()->chainTrace().join(",").toStdString();
    const QStringList sets = hub()->assetManager()->childManagerNames().filter("langAssetManager");
    EXPECT_TRUE(sets.contains("langAssetManagerPreloader")) << sets.join(",").toStdString();
    EXPECT_FALSE(sets.contains("langAssetManagerLoadingScene")) << sets.join(",").toStdString();
    EXPECT_FALSE(sets.contains("langAssetManagerLobby")) << sets.join(",").toStdString();
    EXPECT_EQ(hub()->languageManager()->textGeneral("txtQuit"), QString::fromUtf8("Thoát"));
}

TEST_F(PreloaderTest, SavedLanguageWinsOverTheDefault)
{
    AppInfo::getInstance().setKeyLanguage("km");
    ASSERT_TRUE(AppInfo::getInstance().saveValueSetting().ok());
    startHub();
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "km");
    EXPECT_EQ(hub()->languageManager()->textGeneral("txtClose"), QString::fromUtf8("បិទ"));
    EXPECT_TRUE(trace().contains(QString::fromUtf8("Lobby:enter text=ទីលាន")));
}

TEST_F(PreloaderTest, GameRoundTripThroughTheLoopbackServerReturnsToAFreshLobby)
{
    testsupport::GameServer server;
    ASSERT_TRUE(server.listen());
    server.answerLoginWithName();
    startHub();
    Preloader* h = hub();
    AppInfo::getInstance().callBackLowMemory = [] { trace() << "lowMemory"; };
    h->userInfo()->ServerGame().hostName = server.host();
    h->userInfo()->ServerGame().port = server.port();

    // Left at once, while the loading scene is still fading out.
    ASSERT_TRUE(h->loadingScene()->parent() != nullptr);
    h->loadModuleGame(
        "SampleGame",
        [h](const QString& name, ModuleClass cls) {
            auto options = std::make_shared<ModuleOptions>();
            options->roomKind = 1;
            h->addChildModuleGame(name, cls, options);
        },
        5, 500);
    ASSERT_TRUE(runUntil([] { return trace().contains("SampleGame:signedIn player-42"); })) << trace().join("\n").toStdString();
    EXPECT_TRUE(trace().contains("SampleGame:enter roomKind=1"));
    EXPECT_EQ(h->loadingScene()->alpha(), 1);
    EXPECT_TRUE(h->loadingScene()->visible());
    EXPECT_TRUE(trace().contains("LoadingScene:parserDataLoading {\"gameId\":500,\"gameType\":5}"));
    EXPECT_EQ(h->currentModuleName(), "SampleGame");
    ASSERT_TRUE(h->assetManager()->getChildManager("langAssetManagerSampleGame"));
    EXPECT_EQ(h->languageManager()->textGame("game_title"), QString::fromUtf8("Trò chơi mẫu"));

    h->toastManager()->show("a notice");
    EXPECT_EQ(h->toastManager()->inUse(), 1);
    trace().clear();
    h->currentModule()->sharedAs<ModuleGame>()->returnToDeposit();
    ASSERT_TRUE(runUntil([&] { return trace().contains(lobbyEntered()); })) << trace().join("\n").toStdString();
    EXPECT_EQ(trace().indexOf("Plugin:clearPlugin"), 0);
    EXPECT_LT(trace().indexOf("SampleGame:clear"), trace().indexOf("Lobby:construct"));
    EXPECT_EQ(hubfixtures::lastLobbyOptions().value("isOpenPurchase").toBool(), true);
    EXPECT_FALSE(h->assetManager()->getChildManager("langAssetManagerSampleGame"));
    EXPECT_FALSE(h->assetManager()->getChildManager("SampleGameAssetManager"));
    EXPECT_EQ(h->languageManager()->textModule("SampleGame", "game_title"), "game_title");
    EXPECT_EQ(h->toastManager()->inUse(), 0);
    EXPECT_FALSE(h->toastLayer()->touchable());
    EXPECT_FALSE(AppInfo::getInstance().callBackHandleBack);
    EXPECT_FALSE(AppInfo::getInstance().callBackActiveApp);
    platform::MemoryInfo::raiseLowMemoryWarning();
    AppInfo::getInstance().callBackLowMemory();
    EXPECT_TRUE(trace().contains("lowMemory"));
}

TEST_F(PreloaderTest, NetworkLossOpensTheBoxOnceAndBackKeyNeverQuits)
{
    startHub();
    Preloader* h = hub();
    shell.changeNetwork(false);
    shell.changeNetwork(false);
    EXPECT_FALSE(AppInfo::getInstance().isNetwork);
    EXPECT_TRUE(h->popupNotify()->isShow());
    shell.changeNetwork(true);
    testsupport::advance(500);
    EXPECT_FALSE(h->popupNotify()->isShow());
    // A box someone else opened stays when the network returns.
    h->popupNotify()->showNotifyAccept("other");
    shell.changeNetwork(true);
    EXPECT_TRUE(h->popupNotify()->isShow());

    int backs = 0;
    AppInfo::getInstance().callBackHandleBack = [&] { ++backs; };
    EXPECT_TRUE(h->handleKeyDown(Preloader::KEY_BACK));
    EXPECT_EQ(backs, 1);
    AppInfo::getInstance().callBackHandleBack = nullptr;
    EXPECT_TRUE(h->handleKeyDown(Preloader::KEY_BACK));
    EXPECT_FALSE(h->handleKeyDown(Preloader::KEY_MENU));
}

TEST_F(PreloaderTest, BetGateThresholds)
{
    startHub();
    Preloader* h = hub();
    EXPECT_TRUE(h->isVipLevelByGameFlash(10, false));
    EXPECT_FALSE(h->isVipLevelByGameFlash(11, false));
    EXPECT_FALSE(h->popupNotify()->isShow());
    EXPECT_FALSE(h->isVipLevelByGameFlash(11, true));
    EXPECT_TRUE(h->popupNotify()->isShow());
    h->popupNotify()->hide();

    h->getConfigData()["RULES_ACTION"] =
        QJsonObject{{"VipLevelCheck", 3}, {"BetCoinCheck", 10}, {"GameNotCheck", QJsonArray{500}}, {"VipLevelNotCheck", -1}};
    h->loadModuleGame("NoSuchGame", {}, 1, 42);
    EXPECT_EQ(h->context().vipLevelCheck, -1);
    EXPECT_TRUE(h->isVipLevelByGameFlash(1e9, false));
}

TEST_F(PreloaderTest, AGameThatCannotBeLoadedSaysSoAndLeadsBackToTheLobby)
{
    startHub();
    Preloader* h = hub();
    // A module announced by the record whose package is nowhere.
    QJsonObject modules = h->getConfigData().value("modules").toObject();
    modules.insert("Missing", QJsonObject{{"gt", 7}, {"gi", 700}, {"configPath", "Missing/Missing.json"}, {"v", -1}, {"vn", 1}});
    h->getConfigData().insert("modules", modules);
    bool delivered = false;
    trace().clear();
    h->loadModuleGame("Missing", [&](const QString&, ModuleClass) { delivered = true; }, 7, 700);
    ASSERT_TRUE(runUntil([&] { return h->popupNotify()->isShow(); }));
    EXPECT_FALSE(delivered);
    EXPECT_EQ(h->currentModule(), nullptr);
    // Its one button leads back to a fresh Lobby.
    h->popupNotify()->onClickClose();
    ASSERT_TRUE(runUntil([&] { return lobbyEnteredIn(trace()); })) << trace().join("\n").toStdString();
    EXPECT_FALSE(delivered);
}

TEST_F(PreloaderTest, ActivationFollowsTheMuteSettingAndReachesTheModule)
{
    startHub();
    QList<bool> seen;
    AppInfo::getInstance().callBackActiveApp = [&](bool active) { seen << active; };
    AppInfo::getInstance().setKeyIsMute(true);
    bridge->activate();
    EXPECT_EQ(platform::SoundMixer::volume(), 0);
    AppInfo::getInstance().setKeyIsMute(false);
    bridge->activate();
    EXPECT_EQ(platform::SoundMixer::volume(), 1);
    bridge->deactivate();
    EXPECT_EQ(platform::SoundMixer::volume(), 0);
    EXPECT_EQ(seen, (QList<bool>{true, true, false}));
    // The desktop's Escape is the device's back key; other keys are left alone.
    EXPECT_EQ(PreloaderBridge::runtimeKeyCode(Qt::Key_Escape), Preloader::KEY_BACK);
    EXPECT_EQ(PreloaderBridge::runtimeKeyCode(Qt::Key_Menu), Preloader::KEY_MENU);
    EXPECT_EQ(PreloaderBridge::runtimeKeyCode(Qt::Key_A), 0);
}

TEST_F(PreloaderTest, ResidentModulesWithoutTheirOperationsAreShownAndLeftAlone)
{
    // A Plugin and a LoadingScene whose objects offer none of the typed
    // operations: the hub keeps and shows them, and its calls do nothing.
    auto copyModule = [this](const QString& from, const QString& module) {
        for (const QString& f : QDir(from + "/" + module).entryList(QDir::Files))
            writeFile(appDir() + "/" + module + "/" + f, readFile(from + "/" + module + "/" + f));
    };
    copyModule(HUB_FIXTURE_PLAIN_APP_DIR, "Plugin");
    copyModule(HUB_FIXTURE_PLAIN_APP_DIR, "LoadingScene");
    copyModule(HUB_FIXTURE_APP_DIR, "Lobby");
    platform::AppFolders::setApplicationDirectory(appDir());
    startHub();
    Preloader* h = hub();
    EXPECT_EQ(trace().filter(QRegularExpression(":construct$")),
              (QStringList{"PlainPlugin:construct", "PlainLoadingScene:construct", "Lobby:construct"}));
    ASSERT_NE(h->plugin(), nullptr);
    ASSERT_NE(h->loadingScene(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<IPlugin>(h->plugin()), nullptr);
    EXPECT_EQ(dynamic_cast<ILoadingScene*>(h->loadingScene().get()), nullptr);
    EXPECT_TRUE(h->plugin()->parent() == h->popupLayer().get());
    // The Lobby's enter hides the scene; its fade-out ends as usual.
    ASSERT_TRUE(runUntil([&] { return !h->loadingScene()->parent(); }));

    // A game opened and a return to the Lobby run their whole way.
    trace().clear();
    h->loadModuleGame("NoSuchGame", {}, 1, 42);
    EXPECT_TRUE(h->loadingScene()->parent() == h->loadingLayer().get());
    ASSERT_TRUE(runUntil([&] { return h->popupNotify()->isShow(); }));
    h->popupNotify()->onClickClose();
    ASSERT_TRUE(runUntil([&] { return lobbyEnteredIn(trace()); })) << trace().join("\n").toStdString();
    EXPECT_EQ(h->currentModuleName(), "Lobby");
}
