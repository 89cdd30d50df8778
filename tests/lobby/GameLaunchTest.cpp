// Game launches from the Lobby against the test portal's "gs": module games
// (the join of the module and the reply, in either order), script-engine
// games (the runner record), and what a returning Lobby does with the
// runner's exit record.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ModuleGameJoin.h"

#include <gtest/gtest.h>

using namespace mirvo::lobby;
using Answer = testportal::WebServicePortal::Answer;

namespace {

// The two halves of a launch are moved by hand here. moduleArrives() plays the hub's side, and a
// scripted "gs" answer awaited by gsAnswered() plays the portal's, so each test chooses which half
// comes last.
class GameLaunch : public lobbytest::LobbyRoad {
protected:
    void SetUp() override
    {
        LobbyRoad::SetUp();
        QJsonObject modules = hub.config.value("modules").toObject();
        // The records differ on purpose: Fishing holds its type and id as numbers, Treasure as
        // texts, so a lookup has to cope with both. CocosCore has neither, only the path that ends
        // up in the runner's record as coreModulePath.
        modules.insert("Fishing", QJsonObject{{"gt", 9}, {"gi", 500}, {"configPath", "Fishing/module.json"}});
        modules.insert("Treasure", QJsonObject{{"gt", "9"}, {"gi", "463"}, {"configPath", "Treasure/module.json"}});
        modules.insert("Slot464", QJsonObject{{"gt", 10}, {"gi", 464}, {"configPath", "Slot464/module.json"}});
        modules.insert("CocosCore", QJsonObject{{"configPath", "CocosCore/module.json"}});
        hub.config.insert("modules", modules);
        hub.config.insert("wsFullPath", ws.httpsUrl());
        auto& app = mirvo::AppInfo::getInstance();
        // AppInfo gets its own copy of the configuration, so this has to follow the inserts above.
        // A later edit of hub.config does not reach that copy.
        app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
    }
    // Does nothing when there is no Lobby, so a loop can call it at the top of its first round
    // too. The reset at the end leaves the pointer null, which makes a repeated call harmless.
    void dropLobby()
    {
        if (!lobby)
            return;
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
    // Hides the base fixture's method of the same name and drops the portal's scripts once the
    // sign-in is done. A test therefore has to script its "gs" answer after this call; one
    // scripted earlier would be lost.
    void signedInLobby()
    {
        LobbyRoad::signedInLobby();
        ws.clearScripts();
    }
    unsigned lastLaunchKind() const { return mirvo::AppInfo::getInstance().getKeyRunTypeGame(); }
    // Runs the hub's module-loaded callback, as the hub does once the module is in.
    void moduleArrives(size_t i = 0)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. It still keeps the
        // index below from running past the recorded loads.
        ASSERT_LT(i, hub.moduleGameLoads.size());
        // The creator handed over yields a null game, which is enough because the tests look at
        // the name and options the hub recorded, not at a game object.
        hub.moduleGameLoads[i].loaded(hub.moduleGameLoads[i].name, [](mirvo::IPreloader*, mirvo::ModuleOptionsPtr) {
            return std::shared_ptr<mirvo::ModuleGame>();
        });
    }
    bool gsAnswered(int n = 1)
    {
        // The request count alone does not show that the reply was handled, so the Lobby must also
        // have stopped loading. That flag falls with the reply even when the module is still
        // missing. The count is a lower bound; a test that forbids extra requests checks the exact
        // number itself.
        return runUntil([&] { return ws.calls("gs").size() >= n && !lobby->isGameLoading(); });
    }
};

TEST_F(GameLaunch, ModuleNamesMatchTypeAndIdAsNumbers)
{
    signedInLobby();
    EXPECT_EQ(lobby->getNameModuleByGameId(9, 500), "Fishing");
    EXPECT_EQ(lobby->getNameModuleByGameId(9, 463), "Treasure"); // given as texts in the record
    // Id 500 exists, but under type 9, so a match on the id alone is not enough. No match gives an
    // empty name.
    EXPECT_EQ(lobby->getNameModuleByGameId(10, 500), "");
    EXPECT_EQ(lobby->getNameModuleByGameId(9, 999), "");
}

// The module and the reply join in either order; the game is added once,
// with the options of the launch.
TEST_F(GameLaunch, AModuleGameIsAddedOnceWhicheverOfModuleAndReplyComesLast)
{
    for (const bool replyFirst : {true, false}) {
        SCOPED_TRACE(replyFirst ? "reply first" : "module first");
        hub.moduleGameLoads.clear();
        hub.addedGames.clear();
        dropLobby();
        signedInLobby();
        auto options = std::make_shared<mirvo::ModuleOptions>();
        options->isOpenPurchase = true;
        // The 200 ms delay keeps the reply outstanding while the module arrives, which fixes the
        // order of this round.
        if (!replyFirst)
            ws.script("gs", Answer::ok(QJsonObject{{"ip", "127.0.0.1"}, {"pr", 7500}, {"fv", "late"}}).after(200));
        lobby->loadModuleByFlashGame(9, 500, options);
        // The module is asked for at once, without waiting for the reply.
        ASSERT_EQ(hub.moduleGameLoads.size(), 1u);
        EXPECT_EQ(hub.moduleGameLoads[0].name, "Fishing");
        EXPECT_EQ(lastLaunchKind(), unsigned(JsonKeys::LAST_PLAY_TYPE_GAME_FLASH));
        EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->GameId(), 500);
        if (replyFirst) {
            ASSERT_TRUE(gsAnswered());
            // One half alone must add nothing; the same check stands in the other branch with the
            // halves swapped.
            EXPECT_TRUE(hub.addedGames.empty());
            moduleArrives();
        } else {
            moduleArrives();
            EXPECT_TRUE(hub.addedGames.empty());
            ASSERT_TRUE(gsAnswered());
        }
        // Further frames give a second, mistaken add time to show up before the count is taken.
        frames(10);
        ASSERT_EQ(hub.addedGames.size(), 1u);
        EXPECT_EQ(hub.addedGames[0].name, "Fishing");
        // Compares pointers: the hub must receive the very object the caller passed, with the room
        // kind written into it, not a copy.
        EXPECT_EQ(hub.addedGames[0].options, options);
        EXPECT_EQ(options->roomKind, 1);
        EXPECT_TRUE(options->isOpenPurchase); // the launch keeps what it was given
        const auto& server = mirvo::UserInfo::signedInPlayer()->ServerGame();
        EXPECT_EQ(server.hostName, "127.0.0.1");
        EXPECT_EQ(server.port, 7500);
        const auto call = ws.calls("gs").last();
        EXPECT_EQ(call.fields.value("gid"), "500"); // the order of the fields: the portal checks it
        EXPECT_EQ(call.fields.value("kid"), "1"); // the fishing game's room kind
        EXPECT_EQ(call.fields.value("st"), "0");
        EXPECT_TRUE(hub.notify.shown.isEmpty());
        expectCleanCalls();
    }
}

// Refusals after the Lobby has gone end in the hub's message box, whose
// button brings back a new Lobby; nothing is added.
TEST_F(GameLaunch, RefusedModuleGamesEndInTheHubsMessageAndANewLobby)
{
    struct Case {
        const char* name;
        int gameId;
        Answer answer;
        bool noReply;
        QString text;
    };
    // The same code 201 reads differently by game: 463 gets a fixed text with "[201]" appended,
    // while 500 shows the server's own "Room full". For 1005 the server's "x" is not shown. Port
    // 70000 lies above 65535, the highest a port can be, so that reply counts as having no usable
    // server although its address is filled in.
    const Case cases[] = {
        {"regular 201", 463, Answer::ok(QJsonValue(), 201, "server text"), false,
         "Connection timed out. Please try again. [201]"},
        {"fishing 201 keeps the server's text", 500, Answer::ok(QJsonValue(), 201, "Room full"), false, "Room full"},
        {"signed in elsewhere", 463, Answer::ok(QJsonValue(), 1005, "x"), false, "Not login or login other"},
        {"refused outright", 463, Answer::refused(0, 1000, "Maintenance"), false, "Maintenance"},
        {"no reply", 463, Answer::raw("not json"), true, "Login failed"},
        {"a reply without a usable server", 463, Answer::ok(QJsonObject{{"ip", ""}, {"pr", 0}, {"fv", ""}}), false,
         "Login failed"},
        {"a port out of range", 500, Answer::ok(QJsonObject{{"ip", "127.0.0.1"}, {"pr", 70000}, {"fv", ""}}), false,
         "Login failed"},
    };
    for (const Case& c : cases) {
        for (const bool moduleFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (moduleFirst ? ", module first" : ", reply first"));
            hub.moduleGameLoads.clear();
            hub.addedGames.clear();
            hub.notify.shown.clear();
            hub.returnsToLobby = 0;
            // Clears the server left by an earlier case, so that a reply without a usable one
            // cannot pass on old values.
            mirvo::UserInfo::signedInPlayer()->ServerGame() = mirvo::InfoSocketModel();
            // Each launch is a new Lobby's: the earlier one went with its game.
            dropLobby();
            signedInLobby();
            ws.script("gs", c.answer);
            lobby->loadModuleByFlashGame(9, c.gameId);
            if (moduleFirst)
                moduleArrives();
            ASSERT_TRUE(runUntil([&] { return ws.calls("gs").size() > 0 && !lobby->isGameLoading(); }));
            if (!moduleFirst) {
                // With the reply first, the refusal is held back: the player sees nothing until
                // the module is in.
                EXPECT_TRUE(hub.notify.shown.isEmpty());
                moduleArrives();
            }
            ASSERT_EQ(hub.notify.shown.size(), 1);
            EXPECT_EQ(hub.notify.shown.first(), c.text);
            EXPECT_TRUE(hub.addedGames.empty());
            ASSERT_TRUE(hub.notify.lastAccept);
            // Presses the message's button. The counter was zeroed for this round, so exactly one
            // return is expected.
            hub.notify.lastAccept();
            EXPECT_EQ(hub.returnsToLobby, 1);
        }
    }
}

TEST_F(GameLaunch, WithoutNetworkARefusalAsksForTheNetwork)
{
    signedInLobby();
    ws.script("gs", Answer::ok(QJsonValue(), 201));
    lobby->loadModuleByFlashGame(9, 463);
    ASSERT_TRUE(gsAnswered());
    // The network goes only after the refusal has arrived, so the request itself still succeeds.
    // The text is chosen when the module arrives, and the missing network then takes precedence
    // over the "[201]" message.
    mirvo::AppInfo::getInstance().isNetwork = false;
    moduleArrives();
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.first(), "Please check your network connection and try again later");
}

TEST_F(GameLaunch, ASecondLaunchWhileOneIsUnderWayIsIgnored)
{
    signedInLobby();
    // The 300 ms delay keeps the first launch under way while the next two calls are made.
    ws.script("gs", Answer::ok(QJsonObject{{"ip", "127.0.0.1"}, {"pr", 7464}, {"fv", ""}}).after(300));
    lobby->loadModuleByCocosGame(10, 464);
    lobby->loadModuleByFlashGame(9, 500);
    lobby->loadModuleByCocosGame(10, 464);
    ASSERT_TRUE(gsAnswered());
    frames(20);
    // One request and one runner launch show that the repeated script-engine call was dropped; the
    // empty module list shows the same for the fishing game.
    EXPECT_EQ(ws.calls("gs").size(), 1);
    EXPECT_TRUE(hub.moduleGameLoads.empty());
    EXPECT_EQ(hub.cocosLaunches.size(), 1);
}

TEST_F(GameLaunch, AScriptEngineGameGoesToTheRunnerWithItsRecord)
{
    signedInLobby();
    // Stands for the tapped tile's record. The launch moves it to the stored recent games and
    // empties this field, as the end of the test checks.
    lobby->middle->dataGamesRecent = QJsonObject{{"gi", 464}, {"sgt", 10}};
    lobby->loadModuleByCocosGame(10, 464);
    ASSERT_TRUE(gsAnswered());
    ASSERT_EQ(hub.cocosLaunches.size(), 1);
    const QJsonObject r = hub.cocosLaunches.first();
    const auto call = ws.calls("gs").first();
    // The reverse of the fishing launch, which sends "kid" 1 and "st" 0.
    EXPECT_EQ(call.fields.value("kid"), "0");
    EXPECT_EQ(call.fields.value("st"), "1");
    EXPECT_EQ(r.value("gameHost").toString(), "127.0.0.1");
    EXPECT_EQ(r.value("gamePort").toInt(), 7464);
    EXPECT_EQ(r.value("gameFlashVar").toString(), "room=slot&ui=1001&kid=0");
    EXPECT_EQ(r.value("gameType").toInt(), 10);
    EXPECT_EQ(r.value("gameId").toInt(), 464);
    EXPECT_EQ(r.value("userId").toInt(), 1001);
    EXPECT_EQ(r.value("userName").toString(), "nova");
    EXPECT_EQ(r.value("userToken").toString(), "tok-nova-1");
    EXPECT_EQ(r.value("userCoin").toDouble(), 125000);
    EXPECT_EQ(r.value("channelId").toInt(), 66);
    EXPECT_EQ(r.value("deviceInfo").toString(), "Android");
    EXPECT_EQ(r.value("languageCode").toString(), "en");
    EXPECT_EQ(r.value("coreModulePath").toString(), "CocosCore/module.json");
    EXPECT_EQ(r.value("gameModulePath").toString(), "Slot464/module.json");
    EXPECT_EQ(r.value("wsAPI").toString(), ws.httpsUrl());
    EXPECT_FALSE(r.contains("pushToken"));
    EXPECT_EQ(lastLaunchKind(), unsigned(JsonKeys::LAST_PLAY_TYPE_GAME_COCOS));
    // The tile's record joined the stored recent games.
    const QJsonArray recent = mirvo::AppInfo::getInstance().getRecentGame();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.last().toObject().value("gi").toInt(), 464);
    EXPECT_FALSE(lobby->middle->dataGamesRecent);
    expectCleanCalls();
}

TEST_F(GameLaunch, AScriptEngineGameThatCannotStartSaysWhy)
{
    signedInLobby();
    // No module record: nothing is asked.
    lobby->loadModuleByCocosGame(10, 999);
    frames(5);
    EXPECT_TRUE(ws.calls("gs").isEmpty());
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.last(), "Coming soon");

    // A refusal: its code's notice; no runner.
    ws.script("gs", Answer::ok(QJsonValue(), 1000));
    lobby->loadModuleByCocosGame(10, 464);
    ASSERT_TRUE(gsAnswered());
    EXPECT_TRUE(hub.cocosLaunches.isEmpty());
    // Notices are not cleared within this test, so the expected count grows with each failed
    // launch.
    ASSERT_EQ(hub.notify.shown.size(), 2);
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1000]")) << hub.notify.shown.last().toStdString();

    // The engine's record gone by the time "gs" answers: the runner cannot start, and says so.
    QJsonObject modules = hub.config.value("modules").toObject();
    // Only the hub's configuration loses the record; the copy AppInfo received in SetUp still has
    // it.
    modules.remove("CocosCore");
    hub.config.insert("modules", modules);
    lobby->loadModuleByCocosGame(10, 464);
    // Waits for the third notice because the refused launch already left one "gs" call, which
    // would satisfy the count in gsAnswered().
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 3; }));
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGame("key_err_fail_run_js_game"));
    EXPECT_TRUE(hub.cocosLaunches.isEmpty());
    EXPECT_FALSE(lobby->waitingScence->visible());

    // No network: the hub's message and no request.
    mirvo::AppInfo::getInstance().isNetwork = false;
    lobby->loadModuleByCocosGame(10, 464);
    // Still the two requests of the refused launch and the one without the engine; the launch
    // without network adds none.
    EXPECT_EQ(ws.calls("gs").size(), 2);
    ASSERT_FALSE(hub.notify.shown.isEmpty());
    EXPECT_EQ(hub.notify.shown.last(), "Please check your network connection and try again later");
}

// A Lobby built by the runner's return handles the exit reason it left.
TEST_F(GameLaunch, TheRunnersExitReasonIsHandledByTheNextLobby)
{
    struct Case {
        int reason;
        QString text;
        bool opensPurchase;
    };
    // Reason 0 passes silently, 1 opens the purchase screen without a message, and 2 and 3 each
    // show their own notice.
    const Case cases[] = {
        {0, "", false},
        {1, "", true},
        {2, "Your network connection is unstable. Please check your connection or switching networks then try again.",
         false},
        {3, "Cannot start game. Please try again.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        hub.notify.shown.clear();
        dropLobby();
        // The run kind and the exit record must both be in place before makeLobby(), since the
        // Lobby acts on them while it is being built.
        mirvo::AppInfo::getInstance().setKeyRunTypeGame(JsonKeys::LAST_PLAY_TYPE_GAME_COCOS);
        hub.exitRecord = QJsonObject{{"reason", c.reason}, {"location", ""}, {"extras", ""}};
        makeLobby();
        EXPECT_EQ(lobby->isOpenPurchase(), c.opensPurchase);
        // value(0) answers an empty text when no notice came, so a missing one fails the
        // comparison instead of reading past the end of the list.
        if (c.text.isEmpty())
            EXPECT_TRUE(hub.notify.shown.isEmpty());
        else
            EXPECT_EQ(hub.notify.shown.value(0), c.text);
    }
    // After a module game the record is not looked at.
    dropLobby();
    hub.notify.shown.clear();
    // The record was last set with reason 3, which brings a notice after a script-engine game.
    // With the module kind stored instead, the new Lobby must stay silent.
    mirvo::AppInfo::getInstance().setKeyRunTypeGame(JsonKeys::LAST_PLAY_TYPE_GAME_FLASH);
    makeLobby();
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

} // namespace
