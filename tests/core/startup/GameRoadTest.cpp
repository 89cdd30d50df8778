// The whole road on an empty storage: the real shell, hub and Lobby against
// the test portal, a play-now sign-in from the screen, a module game whose
// package the hub downloads, the game on the loopback game server, and its
// return to a fresh Lobby that opens the payment centre.
#include "ShellRoad.h"

#include "fixtures/gameserver/GameServer.h"
#include "general/contract/ModuleGame.h"
#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "platform/display/TextField.h"
#include "platform/ui/Label.h"
#include "platform/extensions/ScriptedGameRunner.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/SharedStore.h"

#include <QTemporaryDir>

using namespace mirvo::core;
using roadtest::classNamed;
using roadtest::find;
using roadtest::inside;

namespace {

constexpr int GAME_ID = 500;
constexpr int SCRIPT_GAME_ID = 463;
const QString RUNNER_ID = QStringLiteral("net.mirvo.extensions.ccjs"); // the hub's script-engine runner

class GameRoad : public roadtest::ShellRoad, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        ShellRoad::SetUp();
        mirvo::AppInfo::resetForTests();
        mirvo::UserInfo::resetForTests();
        platform::SharedStore::resetAll();
        platform::ProtectedStore::resetAll();
        // The game server answers a login message with the name it received;
        // the portal's seed has the game's server at it (in a folder of this test's own).
        ASSERT_TRUE(server.listen());
        server.answerLoginWithName();
        const QString seedPath = testportal::LobbyPortal::writeSeedWithGameServer(seedDir.path(), GAME_ID, server.host(), server.port());
        ASSERT_FALSE(seedPath.isEmpty());
        lobbyPortal = std::make_unique<testportal::LobbyPortal>(ws, seedPath);
        // No game is on the device: the hub downloads their packages.
        serveFrom(HUB_FIXTURE_APP_DIR, "SampleGame");
        serveFrom(COCOS_PORTAL_DIR, "CocosCore");
        serveFrom(COCOS_PORTAL_DIR, "CocosFish");
        serveGames(QJsonObject{{"SampleGame", QJsonObject{{"gt", 9}, {"gi", GAME_ID}, {"v", 1}, {"vn", 1},
                                                          {"configPath", "SampleGame/SampleGame.json"}}}});
    }
    // The remote configuration, announcing `modules`. The new account's
    // first-run tutorial is off: it has a road test of its own, and this
    // road goes straight from the sign-in to the game.
    void serveGames(const QJsonObject& modules) { serveConfig(modules, QJsonObject{{"showTutorialNewBie", false}}); }
    void serveFrom(const QString& folder, const QString& module)
    {
        for (const QString suffix : {".zip", ".zip.sig"})
            portal.putFile("/" + module + "/" + module + "_full_1" + suffix,
                           roadtest::fileBytes(folder + "/" + module + "/" + module + "_full_1" + suffix));
    }
    void TearDown() override
    {
        platform::NativeExtension::install(RUNNER_ID, nullptr);
        ShellRoad::TearDown();
    }

    // The module on the hub's first layer.
    std::shared_ptr<platform::DisplayObject> currentModule() const
    {
        auto* r = root();
        auto* layer = r && r->numChildren() > 0 ? dynamic_cast<platform::DisplayObjectContainer*>(r->getChildAt(0).get())
                                                : nullptr;
        return layer && layer->numChildren() > 0 ? layer->getChildAt(-1) : nullptr;
    }
    // A point of `o` that the stage hands to it (a tile's picture may leave
    // parts of its box to the grid behind; a popup may cover it).
    std::optional<QPointF> touchPoint(platform::DisplayObject& o) const
    {
        const QRectF box = o.getBounds(stage());
        for (int i = 0; i < 81; ++i) {
            const QPointF p(box.left() + box.width() * (0.5 + (i % 9 - 4) * 0.1),
                            box.top() + box.height() * (0.5 + (i / 9 - 4) * 0.1));
            for (auto* hit = stage()->hitTest(p); hit; hit = hit->parent())
                if (hit == &o)
                    return p;
        }
        return std::nullopt;
    }
    void tap(platform::DisplayObject& o)
    {
        const std::optional<QPointF> at = touchPoint(o);
        ASSERT_TRUE(at) << o.name().toStdString();
        stage()->processTouch(9, platform::TouchPhase::Began, *at);
        settle(3);
        stage()->processTouch(9, platform::TouchPhase::Ended, *at);
        settle(10);
    }
    void save(const QString& name) { checkRoad(name, GetParam()); }
    // A shown text of the screen (a label or a text field) that is exactly `text`.
    int shownTexts(const QString& text) const
    {
        int n = 0;
        find(root(), [&](platform::DisplayObject& o) {
            if (auto* l = dynamic_cast<platform::Label*>(&o))
                n += l->text() == text;
            if (auto* t = dynamic_cast<platform::TextField*>(&o))
                n += t->text() == text;
            return false;
        });
        return n;
    }
    // Taps the close buttons of the popups over `target` until it takes touches.
    void uncover(platform::DisplayObject& target)
    {
        for (int i = 0; i < 6 && !touchPoint(target); ++i) {
            platform::DisplayObject* close = find(root(), [&](platform::DisplayObject& o) {
                return o.parent() && touchPoint(o) &&
                       ((classNamed(o, "ButtonUI") && classNamed(*o.parent(), "PopupMain")) ||
                        (classNamed(o, "ButtonUtils") && inside(o, "PopupNotify")));
            });
            ASSERT_NE(close, nullptr);
            tap(*close);
            settle(40);
        }
        ASSERT_TRUE(touchPoint(target));
    }
    // The first start on empty storage, on to the Lobby's grid with `tile`.
    void startLobby(const QString& tile)
    {
        mirvo::AppInfo::getInstance().setKeyLanguage(GetParam());
        mirvo::AppInfo::getInstance().setIsChooseLanguage(true);
        ASSERT_TRUE(mirvo::AppInfo::getInstance().saveValueSetting().ok());
        shell = std::make_unique<Main>(options);
        ASSERT_TRUE(runUntil([&] { return lobbyEntries() == 1 && named(tile) && !ws.calls("gg").isEmpty(); }))
            << hubfixtures::trace().join("\n").toStdString();
        settle();
    }
    // Signed out, the tile opens the sign-in popup.
    void openSignIn(const QString& tile)
    {
        tap(*named(tile));
        ASSERT_TRUE(runUntil([&] { return ofClass("CompoOtherWayToLogin") != nullptr; }));
        settle(30);
    }
    // Play now signs in, and the after-sign-in chain runs to the sign-in award.
    void playNow()
    {
        auto* otherWay = dynamic_cast<platform::DisplayObjectContainer*>(ofClass("CompoOtherWayToLogin"));
        ASSERT_NE(otherWay, nullptr);
        platform::DisplayObject* button = nullptr;
        for (const auto& child : otherWay->children())
            if (!button && classNamed(*child, "SkinButton"))
                button = child.get();
        ASSERT_NE(button, nullptr);
        tap(*button);
        ASSERT_TRUE(runUntil([&] { return mirvo::AppInfo::getInstance().hasLogin() && !ws.calls("elpb").isEmpty(); }));
        settle(120);
    }
    void startAndPlayNow(const QString& tile)
    {
        ASSERT_NO_FATAL_FAILURE(startLobby(tile));
        ASSERT_NO_FATAL_FAILURE(openSignIn(tile));
        playNow();
    }
    // A text of the Lobby's table in the test's language.
    QString lobbyText(const QString& key) const
    {
        return QJsonDocument::fromJson(roadtest::fileBytes(QStringLiteral(MIRVO_SOURCE_DIR "/assets/Lobby/language/") + GetParam() + ".json"))
            .object()
            .value(key)
            .toString();
    }
    bool popupBannerAsked(int from) const
    {
        for (const auto& c : ws.calls().mid(from))
            if (c.action == "gbn" && c.fields.value("bnt") == "4")
                return true;
        return false;
    }

    QTemporaryDir seedDir;
    testsupport::GameServer server;
};

} // namespace

TEST_P(GameRoad, FromAnEmptyStorageToAModuleGameAndBackToThePaymentCentre)
{
    const QString tile = QStringLiteral("game-%1").arg(GAME_ID);
    ASSERT_NO_FATAL_FAILURE(startLobby(tile));
    save("road_lobby_signed_out");

    // Signed out, the tile opens the sign-in popup; play now signs in.
    ASSERT_NO_FATAL_FAILURE(openSignIn(tile));
    save("road_sign_in");
    const int beforeSignIn = ws.calls().size();
    ASSERT_NO_FATAL_FAILURE(playNow());
    const QStringList chain = actions(beforeSignIn);
    ASSERT_EQ(chain.value(0), "pn");
    EXPECT_TRUE(ws.calls("pn").first().secure);
    for (const char* a : {"gu", "gg", "edb", "elpb"})
        EXPECT_TRUE(chain.contains(a)) << a;
    EXPECT_LT(chain.indexOf("edb"), chain.indexOf("elpb"));
    EXPECT_TRUE(popupBannerAsked(beforeSignIn)); // a plain sign-in asks for the popup banner
    save("road_signed_in");

    // Close what the chain opened over the grid, then the tile launches the game.
    uncover(*named(tile));
    ASSERT_TRUE(named(tile));
    // Two taps in a row, the second while the launch is under way: one launch.
    const std::optional<QPointF> at = touchPoint(*named(tile));
    ASSERT_TRUE(at);
    for (int i = 0; i < 2; ++i) {
        stage()->processTouch(9, platform::TouchPhase::Began, *at);
        stage()->processTouch(9, platform::TouchPhase::Ended, *at);
    }
    ASSERT_TRUE(runUntil([&] { return !ws.calls("gs").isEmpty(); }));
    runUntil([] { return false; }, 15); // the loading scene has faded in
    save("road_loading_game");
    const auto gs = ws.calls("gs").first();
    EXPECT_EQ(gs.fieldOrder.mid(gs.fieldOrder.indexOf("an")), (QStringList{"an", "gid", "kid", "st"}));
    EXPECT_EQ(gs.fields.value("gid"), QString::number(GAME_ID));
    EXPECT_EQ(gs.fields.value("kid"), "1"); // the fishing room kind
    EXPECT_EQ(gs.fields.value("st"), "0");
    EXPECT_TRUE(gs.signatureChecked && gs.signatureOk);
    ASSERT_TRUE(runUntil([&] { return hubfixtures::trace().contains("SampleGame:signedIn player-42"); }))
        << hubfixtures::trace().join("\n").toStdString();
    EXPECT_EQ(ws.calls("gs").size(), 1);
    EXPECT_TRUE(hubfixtures::trace().contains("SampleGame:enter roomKind=1"));
    // The package came from the portal and is on the device now.
    bool downloaded = false;
    for (const auto& r : portal.requests())
        downloaded |= r.path == "/SampleGame/SampleGame_full_1.zip";
    EXPECT_TRUE(downloaded);
    // The game reached the server "gs" named, and signed in there.
    EXPECT_EQ(server.acceptedCount(), 1);
    EXPECT_TRUE(server.received().contains("player-42"));
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->ServerGame().port, server.port());
    settle(30);
    save("road_game");

    // The game asks for the payment centre: a fresh Lobby signs in from its cache.
    auto game = std::dynamic_pointer_cast<mirvo::ModuleGame>(currentModule());
    ASSERT_TRUE(game);
    const int beforeReturn = ws.calls().size();
    game->returnToDeposit();
    game.reset();
    ASSERT_TRUE(runUntil([&] { return lobbyEntries() == 2 && named("contentBuyIAP") != nullptr; }))
        << actions(beforeReturn).join(",").toStdString();
    settle(120);
    EXPECT_TRUE(hubfixtures::trace().contains("SampleGame:clear"));
    const QStringList back = actions(beforeReturn);
    EXPECT_TRUE(back.contains("gu"));
    EXPECT_FALSE(back.contains("pn")); // the cache, not a new sign-in
    EXPECT_FALSE(popupBannerAsked(beforeReturn));
    EXPECT_TRUE(mirvo::AppInfo::getInstance().hasLogin());
    save("road_back_payment");

    expectCleanCalls();

    // What the whole road left in storage: module folders and the names
    // storage keeps for itself, which no module may take; nothing else.
    const QJsonObject modules = mirvo::ConfigData::configData().value("modules").toObject();
    QStringList seen;
    for (const QFileInfo& entry : QDir(storageDir()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString name = entry.fileName();
        seen << name;
        const bool module = entry.isDir() && modules.contains(name) && mirvo::ConfigData::isValidModuleName(name);
        EXPECT_TRUE(module || platform::AppFolders::isStorageOwnName(name)) << name.toStdString();
    }
    EXPECT_TRUE(seen.contains("stores") && seen.contains("SampleGame")) << seen.join(", ").toStdString();
}

TEST_P(GameRoad, AScriptEngineGameRunsInTheRunnerAndItsExitReasonsReachTheNextLobbyOnce)
{
    auto runner = std::make_shared<platform::ScriptedGameRunner>();
    platform::NativeExtension::install(RUNNER_ID, runner);
    serveGames(QJsonObject{
        {"CocosCore", QJsonObject{{"gt", 0}, {"gi", 0}, {"v", 1}, {"vn", 1}, {"configPath", "CocosCore"}}},
        {"CocosFish", QJsonObject{{"gt", 10}, {"gi", SCRIPT_GAME_ID}, {"v", 1}, {"vn", 1},
                                  {"configPath", "CocosFish/CocosFish.json"}}}});
    const QString tile = QStringLiteral("game-%1").arg(SCRIPT_GAME_ID);
    ASSERT_NO_FATAL_FAILURE(startAndPlayNow(tile));
    platform::Display* display = shell->preloaderBridge()->display();
    const QString network = lobbyText("key_cannot_play_game_error_network");
    const QString cannotRun = lobbyText("key_err_fail_run_js_game");
    ASSERT_FALSE(network.isEmpty());
    ASSERT_FALSE(cannotRun.isEmpty());

    struct Round {
        int reason;
        QString text;
    };
    const Round rounds[] = {{1, {}}, {3, cannotRun}, {2, network}};
    int launches = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.reason);
        // The payment centre covers the whole Lobby: the back key closes it.
        for (int i = 0; i < 3 && named("contentBuyIAP"); ++i) {
            mirvo::AppInfo::getInstance().callBackHandleBack();
            settle(40);
        }
        ASSERT_TRUE(runUntil([&] { return named(tile) != nullptr; }));
        uncover(*named(tile));
        const int gsBefore = ws.calls("gs").size();
        tap(*named(tile));
        ASSERT_TRUE(runUntil([&] { return runner->starts.size() == launches + 1; }));
        ++launches;
        const auto gs = ws.calls("gs").at(gsBefore);
        EXPECT_EQ(gs.fields.value("gid"), QString::number(SCRIPT_GAME_ID));
        EXPECT_EQ(gs.fields.value("kid"), "0");
        EXPECT_EQ(gs.fields.value("st"), "1");
        // The runner receives the server "gs" named.
        EXPECT_TRUE(runner->starts.last().second.contains(R"("gameHost":"127.0.0.1","gamePort":7463)"))
            << runner->starts.last().second.toStdString();
        runner->enterGame();
        ASSERT_TRUE(runUntil([&] { return !display->isStarted(); }));
        const int entries = lobbyEntries();
        const int before = ws.calls().size();
        runner->exitGame(2, round.reason);
        ASSERT_TRUE(runUntil([&] { return lobbyEntries() == entries + 1 && display->isStarted(); }));
        settle(120);
        EXPECT_FALSE(actions(before).contains("pn")); // signed in from the cache
        EXPECT_TRUE(actions(before).contains("gu"));
        if (round.reason == 1) {
            ASSERT_TRUE(runUntil([&] { return named("contentBuyIAP") != nullptr; }));
            EXPECT_FALSE(popupBannerAsked(before));
            save("road_script_back_payment");
        } else {
            EXPECT_TRUE(popupBannerAsked(before));
            EXPECT_EQ(shownTexts(round.text), 1);
            save(QStringLiteral("road_script_exit_reason_%1").arg(round.reason));
        }
        // Only the reason of the game that just ended is shown.
        for (const QString& other : {network, cannotRun}) {
            if (other != round.text) {
                EXPECT_EQ(shownTexts(other), 0);
            }
        }
        EXPECT_FALSE(runner->storage.contains("COCOS_EXIT_GAME"));
    }
    expectCleanCalls();
}

INSTANTIATE_TEST_SUITE_P(Languages, GameRoad, ::testing::ValuesIn(testsupport::screenLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });
