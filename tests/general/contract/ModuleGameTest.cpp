#include "fixtures/gameserver/GameServer.h"
#include "game/api/ServiceHub.h"
#include "general/socket/SocketController.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/ModuleGame.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "general/widgets/EffectTouch.h"
#include "support/TestEnv.h"

using namespace mirvo;

namespace {

// Gives real text for just the two messages the reconnect test compares and echoes the key for the
// rest. The {0} stays in the text here; the game puts the attempt number in its place.
class EnglishTexts : public ILanguageManager {
public:
    QString textModule(const QString&, const QString& key) override { return textGeneral(key); }
    QString textGeneral(const QString& key) override
    {
        if (key == "ReconnectMessage")
            return "Lost connection to server\n reconnecting {0} time...";
        if (key == "ConnectionTimeout")
            return "Connection timed out. Please try again.";
        return key;
    }
    QString textGame(const QString& key) override { return key; }
    QString textLoading(const QString& key) override { return key; }
    void reloadAssetLanguage(std::function<void()>, const QString&) override {}
    void reloadIconGame(std::function<void()>) override {}
    void removeModuleDataLoading() override {}
};

// A hub that records returns and hands out one socket client.
class GameHub : public testhub::ServiceHub {
public:
    // One client serves the hub for its whole life, so games entered one after another share the
    // same socket.
    GameHub() : socket(std::make_shared<SocketController>()) {}
    std::shared_ptr<SocketController> socket;
    // Empty means there is no settings object at all, which is a different case from an object
    // that lacks a key.
    std::optional<QJsonObject> moduleFile;
    EnglishTexts texts;
    platform::AssetManager assets;
    QList<bool> returns; // isOpenPurchase of each return
    // Set by enterGame so that a return has a module to tear down. The test's own pointer keeps
    // the object alive after this one is dropped.
    std::shared_ptr<ModuleGame> current;
    int hides = 0;

    SocketController* socketController() override { return socket.get(); }
    std::optional<QJsonObject> configGame() const override { return moduleFile; }
    ILanguageManager* languageManager() override { return &texts; }
    platform::AssetManager* assetManager() override { return &assets; }
    void hideLoadingScene() override { ++hides; }
    // Null options are recorded as false, the same as a plain return.
    void returnToLobby(ModuleOptionsPtr options) override
    {
        returns << (options && options->isOpenPurchase);
        // The hub tears the module down inside this call.
        if (current) {
            // clear() has to come first: after the reset there would be no pointer left to call it
            // through.
            current->clear();
            current.reset();
        }
    }
};

// A game whose farewell waits for its server.
class FarewellGame : public ModuleGame {
public:
    using ModuleGame::ModuleGame;
    int farewells = 0;
    // Only counts the call and never completes the return, so the wait is left to run out by
    // itself.
    void userUp() override { ++farewells; }
};

// Plays the time in steps of a sixtieth of a second, as frames would, so 0.2 seconds takes about
// 12 steps and a delayed call falls due in the step that reaches it.
void runJuggler(double seconds)
{
    for (double t = 0; t < seconds; t += 1.0 / 60)
        platform::Juggler::main().advanceTime(1.0 / 60);
}

} // namespace

class ModuleGameTest : public testsupport::TempFoldersTest {
protected:
    // AppInfo and the main Juggler are shared by the whole process, so state and pending delays
    // from an earlier test are dropped first. Host and port are copied only once the server
    // listens.
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        platform::Juggler::main().purge();
        ASSERT_TRUE(server.listen());
        hub.user->ServerGame().hostName = server.host();
        hub.user->ServerGame().port = server.port();
    }
    // The hub learns of the game before enter() runs, so a return made while entering would
    // already find it.
    template <typename T = ModuleGame>
    std::shared_ptr<T> enterGame()
    {
        auto game = std::make_shared<T>(&hub);
        hub.current = game;
        game->enter();
        return game;
    }
    bool connected() { return testsupport::spinUntil([&] { return hub.socket->isConnected(); }); }

    testsupport::GameServer server;
    GameHub hub;
};

TEST_F(ModuleGameTest, ReturnBeforeSignInGoesAtOnceAndOnlyOnce)
{
    auto game = enterGame();
    ASSERT_TRUE(connected());
    game->returnToLobby(true);
    EXPECT_EQ(hub.returns, QList<bool>{true});
    EXPECT_TRUE(game->isDestroyed);
    EXPECT_EQ(game->socketController, nullptr);
    // The hub has already cleared the game inside the first return. These calls reach a destroyed
    // module that only the local pointer keeps alive, and none may add a second return.
    game->returnToDeposit();
    game->returnToLobby(false);
    game->onUserUp();
    game->clear();
    EXPECT_EQ(hub.returns, QList<bool>{true});
}

TEST_F(ModuleGameTest, SignedInGameWaitsForItsFarewellAtMostTheConfiguredTime)
{
    // Without the setting the wait is 5 seconds; a given number replaces it, and 0 is a real
    // value, not a missing one.
    const struct {
        std::optional<double> wait;
        double expected;
    } cases[] = {{std::nullopt, 5}, {2, 2}, {0, 0}};
    for (const auto& c : cases) {
        hub.returns.clear();
        hub.moduleFile = QJsonObject{};
        if (c.wait)
            hub.moduleFile->insert("TimeWaitReturnToLobby", *c.wait);
        auto game = enterGame<FarewellGame>();
        ASSERT_TRUE(connected());
        game->onLoginSuccess();
        EXPECT_TRUE(game->isLoginSuccess);
        game->returnToLobby();
        EXPECT_EQ(game->farewells, 1);
        // Holds for a wait of 0 as well: the return comes from a later Juggler step, never from
        // inside returnToLobby once signed in.
        EXPECT_TRUE(hub.returns.isEmpty());
        if (c.expected > 0) {
            // Stops a tenth of a second short and then passes the limit by as much: for 5 seconds,
            // 4.9 gives no return and 5.1 gives one.
            runJuggler(c.expected - 0.1);
            EXPECT_TRUE(hub.returns.isEmpty()) << c.expected;
        }
        runJuggler(0.2);
        EXPECT_EQ(hub.returns, QList<bool>{false}) << c.expected;
    }
}

TEST_F(ModuleGameTest, UnplannedCloseShowsTheReconnectBoxWithEachAttempt)
{
    auto game = enterGame();
    ASSERT_TRUE(connected());
    // Refusing starts before the drop, so even the first reconnect attempt cannot succeed.
    server.refuse();
    server.drop();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !hub.popup.shown.isEmpty(); }));
    EXPECT_EQ(hub.popup.shown.first(), "Lost connection to server\n reconnecting 1 time...");
    // At most 300 rounds of 100 ms, or 30 virtual seconds, which is 5 seconds for each of six
    // boxes: five numbered attempts and the final time-out text.
    for (int i = 0; i < 6 * 5000 / 100 && hub.popup.shown.size() < 6; ++i) {
        testsupport::advance(100, 100);
        // The condition is never true, so this just runs events briefly and lets real socket
        // failures arrive between clock steps.
        testsupport::spinUntil([] { return false; }, 2);
    }
    ASSERT_EQ(hub.popup.shown.size(), 6);
    EXPECT_EQ(hub.popup.shown[4], "Lost connection to server\n reconnecting 5 time...");
    EXPECT_EQ(hub.popup.shown[5], "Connection timed out. Please try again.");
}

TEST_F(ModuleGameTest, CustomServerNeedsTheBooleanTrue)
{
    testsupport::GameServer custom;
    ASSERT_TRUE(custom.listen());
    // Enable holds the text "true" here, which must not count: the game is expected at the
    // ordinary server.
    hub.moduleFile = QJsonObject{{"CustomServer", QJsonObject{{"Enable", "true"}, {"HostName", custom.host()}, {"Port", custom.port()}}}};
    auto first = enterGame();
    ASSERT_TRUE(server.waitForAccepted(1));
    // Both games use the hub's one socket client, so the first lets go before the second enters.
    first->clear();
    hub.moduleFile = QJsonObject{{"CustomServer", QJsonObject{{"Enable", true}, {"HostName", custom.host()}, {"Port", custom.port()}}}};
    auto second = enterGame();
    EXPECT_TRUE(custom.waitForAccepted(1));
}

TEST_F(ModuleGameTest, NetworkReturnBeforeEnterDoesNothingAndAvatarsMapToTheImageHost)
{
    AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(QJsonObject{{"OUT_LINK", QJsonObject{{"ImageHost", "https://img.example/"}}}}));
    auto game = std::make_shared<ModuleGame>(&hub);
    // The game was built but never entered, so news of the network must not start a connection.
    AppInfo::getInstance().callBackNetwork(true, false);
    EXPECT_FALSE(hub.socket->isWaitingConnect);
    // An empty name becomes the placeholder picture, a relative one is appended to ImageHost, and
    // a full address passes through unchanged.
    EXPECT_EQ(game->getMappedAvatar(""), "https://img.example/noimage.gif");
    EXPECT_EQ(game->getMappedAvatar("a/b.png"), "https://img.example/a/b.png");
    EXPECT_EQ(game->getMappedAvatar("https://x.example/c.png"), "https://x.example/c.png");
    // A module that is gone leaves a harmless callback behind.
    auto cb = AppInfo::getInstance().callBackNetwork;
    // The hub was not given this game, so the reset destroys it. The copied callback can still be
    // run and must not reach the dead object.
    game.reset();
    cb(true, false);
}

TEST_F(ModuleGameTest, TapFlashIsMadeOnceAndPlaysWhereTapped)
{
    auto game = std::make_shared<ModuleGame>(&hub);
    game->playEffectTouch(10, 10); // no frames loaded: nothing is made
    EXPECT_EQ(game->numChildren(), 0);

    for (int i = 1; i <= 3; ++i)
        hub.assets.addTexture(QStringLiteral("EffectTouch_%1").arg(i), platform::Texture::fromColor(20, 20, Qt::white));
    game->playEffectTouch(200, 150);
    ASSERT_EQ(game->numChildren(), 1);
    // Holding the first flash lets the later check show that the second tap moved this very
    // object.
    auto flash = std::dynamic_pointer_cast<EffectTouch>(game->getChildAt(0));
    ASSERT_TRUE(flash);
    EXPECT_TRUE(flash->visible());
    EXPECT_DOUBLE_EQ(flash->x(), 200);
    EXPECT_DOUBLE_EQ(flash->y(), 150);
    EXPECT_TRUE(flash->movieClip()->isPlaying());

    testsupport::advance(200);
    game->playEffectTouch(400, 300);
    EXPECT_EQ(game->numChildren(), 1); // the same flash, moved
    EXPECT_DOUBLE_EQ(flash->x(), 400);
}
