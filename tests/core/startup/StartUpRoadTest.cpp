// The real shell handing over to the real hub, whose loading scene leads to
// the real Lobby: the first start in every language, and later starts that
// sign in from the cache.
#include "ShellRoad.h"

#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "platform/runtime/SharedStore.h"

using namespace mirvo::core;
using Answer = testportal::WebServicePortal::Answer;

namespace {

class StartUpRoad : public roadtest::ShellRoad, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        ShellRoad::SetUp();
        lobbyPortal = std::make_unique<testportal::LobbyPortal>(ws);
        // The hub's newer version, announced by the remote configuration.
        const QString packages = testsupport::buildDir() + "/packages/Preloader/";
        for (const QString f : {"Preloader_update_1_3.zip", "Preloader_update_1_3.zip.sig"})
            portal.putFile("/Preloader/" + f, roadtest::fileBytes(packages + f));
        serveConfig(QJsonObject{{"Preloader", QJsonObject{{"v", 3}, {"vn", 3}}}});
    }

    // The hub's loading-scene layer (the second of its layers), once the hub
    // is the display's root. The test reaches the hub only through the
    // display, as the shell does.
    platform::DisplayObjectContainer* loadingLayer() const
    {
        auto* r = root();
        return r && r->numChildren() > 1 ? dynamic_cast<platform::DisplayObjectContainer*>(r->getChildAt(1).get()) : nullptr;
    }
    platform::DisplayObject* loadingScene() const
    {
        auto* layer = loadingLayer();
        return layer && layer->numChildren() > 0 ? layer->getChildAt(0).get() : nullptr;
    }
    // The real Lobby is in: its entry sends the "fl" usage record.
    bool lobbyEntered() const { return lobbyEntries() > 0; }
    // A fresh shell on the storage as the last run left it.
    void restart()
    {
        shell.reset();
        ws.clearScripts();
        shell = std::make_unique<Main>(options);
    }
    static QString configLink(const QString& key)
    {
        return mirvo::AppInfo::getInstance().getConfigObj().value("OUT_LINK").toObject().value(key).toString();
    }
};

} // namespace

TEST_P(StartUpRoad, TheShellHandsOverToTheHubWhoseLoadingSceneLeadsToTheLobby)
{
    const QString lang = GetParam();
    platform::SharedStore::resetAll();
    platform::ProtectedStore::resetAll();
    mirvo::AppInfo::resetForTests();
    mirvo::UserInfo::resetForTests();
    mirvo::AppInfo::getInstance().setKeyLanguage(lang);
    ASSERT_TRUE(mirvo::AppInfo::getInstance().saveValueSetting().ok());

    shell = std::make_unique<Main>(options);
    checkRoad("startup_shell", lang);
    ASSERT_TRUE(runUntil([&] { return loadingScene() != nullptr; })) << hubfixtures::trace().join("\n").toStdString();
    EXPECT_NE(shell->loadingSprite(), nullptr); // the shell's screen is still over it
    // The scene fades in over 0.2 s, then the shell's screen goes. Time
    // alone moves here: the Lobby's load waits for the event loop, so the
    // fade is seen whole (the stand-in Lobby would come in at once).
    platform::Clock::instance().advance(300);
    EXPECT_EQ(shell->loadingSprite(), nullptr);
    ASSERT_NE(loadingScene(), nullptr);
    EXPECT_DOUBLE_EQ(loadingScene()->alpha(), 1);
    checkRoad("startup_scene", lang);
    // The real Lobby comes in signed out, reads the enciphered
    // configuration and applies it; the shell handed over once.
    ASSERT_TRUE(runUntil([&] { return lobbyEntered() && !configLink("LinkFanpage").isEmpty(); }));
    EXPECT_EQ(configLink("LinkFanpage"), "https://fanpage.example.test/mirvo");
    EXPECT_FALSE(mirvo::AppInfo::getInstance().hasLogin());
    EXPECT_TRUE(ws.calls("gu").isEmpty());
    expectCleanCalls();
    EXPECT_EQ(mirvo::AppInfo::getInstance().getKeyLanguage(), lang);
    settle();
    checkRoad("startup_lobby", lang);
    // The hub that runs is the one the configuration announced.
    EXPECT_TRUE(QFile::exists(storageDir() + "/Preloader/libPreloader_3.so"));
}

TEST_P(StartUpRoad, ASecondStartSignsInFromTheCacheAndRenewsAnExpiredTokenOnce)
{
    const QString lang = GetParam();
    mirvo::AppInfo::resetForTests();
    mirvo::UserInfo::resetForTests();
    auto& app = mirvo::AppInfo::getInstance();
    app.setKeyLanguage(lang);
    app.setIsChooseLanguage(true);
    ASSERT_TRUE(app.saveValueSetting().ok());
    shell = std::make_unique<Main>(options);
    ASSERT_TRUE(runUntil([&] { return lobbyEntered(); }));

    // What an earlier sign-in left on the device.
    const QJsonObject record = lobbyPortal->signInAs("nova");
    app.setKeyLogin(mirvo::AppInfo::USERNAME_PASSWORD);
    ASSERT_TRUE(app.saveValueApp().ok());
    const QMap<QString, QString> storeKey{{"ui", "UserID"}, {"dn", "DisplayName"}, {"vl", "VipLevel"}, {"oi", "Coin"},
                                          {"au", "Avatar"}, {"tk", "Token"}, {"nn", "NickName"}};
    for (auto it = record.begin(); it != record.end(); ++it)
        app.saveDataUserInfoWhenLogin(storeKey.value(it.key()), it.value().toString());

    // Second start: the cache signs in, "gu" refreshes; an expired token is renewed once.
    const int before = ws.calls().size();
    restart();
    // Answered once the Lobby's other first calls are in, so that the client
    // has no call of its own to renew the token for.
    ws.script("gu", Answer::ok(QJsonValue(), 1002).after(300));
    ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() == 2 && !ws.calls("ReNewToken").isEmpty(); }));
    settle(120);
    QStringList road = actions(before);
    EXPECT_EQ(road.filter("ReNewToken").size(), 1);
    EXPECT_LT(road.indexOf("gu"), road.indexOf("ReNewToken"));
    EXPECT_LT(road.indexOf("ReNewToken"), road.lastIndexOf("gu"));
    EXPECT_EQ(ws.calls("gu").first().tokenUsed, "tok-nova-1");
    EXPECT_EQ(ws.calls("ReNewToken").first().fields.value("tk"), "tok-nova-1");
    EXPECT_EQ(ws.calls("gu").last().tokenUsed, "renewed-1");
    EXPECT_TRUE(app.hasLogin());
    expectCleanCalls();
    checkRoad("startup_lobby_signed_in", lang);

    // Third start: a login elsewhere after the renewal ends in one notice and the sign-out.
    const int renewals = ws.calls("ReNewToken").size();
    const int gus = ws.calls("gu").size();
    restart();
    for (int i = 0; i < 3; ++i)
        ws.script("gu", Answer::ok(QJsonValue(), 1005).after(i == 0 ? 300 : 0));
    ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() == gus + 2; }));
    settle(300);
    EXPECT_EQ(ws.calls("ReNewToken").size(), renewals + 1);
    EXPECT_EQ(ws.calls("gu").size(), gus + 2);
    EXPECT_FALSE(app.hasLogin());
    checkRoad("startup_lobby_login_other", lang);
}

INSTANTIATE_TEST_SUITE_P(Languages, StartUpRoad, ::testing::ValuesIn(testsupport::screenLanguages().toVector()),
                         [](const auto& info) { return info.param.toStdString(); });
