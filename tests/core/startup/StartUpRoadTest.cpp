#include "ModuleTrace.h"
#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "core/Main.h"
#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/contract/IPreloaderBridge.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Screenshot.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mirvo::core;
using testportal::TestPortal;
using Answer = testportal::WebServicePortal::Answer;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StartUpRoad : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        hubfixtures::trace().clear();
        ASSERT_TRUE(platform::Network::addTrustedCertificates(TestPortal::caCertificatePath()));
        network = std::make_shared<platform::ScriptedNetworkReachability>(true, true);
        platform::NetworkReachability::setInstance(network);
        // The application folder as the build fills it: the hub's first copy,
        // the resident modules and the Lobby.
        for (const QString module : {"Preloader", "LoadingScene", "Plugin", "Lobby"})
            for (const QString& f : QDir(QStringLiteral(MIRVO_APP_DIR) + "/" + module).entryList(QDir::Files))
                writeFile(appDir() + "/" + module + "/" + f, fileBytes(QStringLiteral(MIRVO_APP_DIR) + "/" + module + "/" + f));
        // The hub's newer version, announced by the remote configuration.
        const QString packages = testsupport::buildDir() + "/packages/Preloader/";
        for (const QString f : {"Preloader_update_1_3.zip", "Preloader_update_1_3.zip.sig"})
            portal.putFile("/Preloader/" + f, fileBytes(packages + f));
        // The decoder's key travels with the configuration the portal serves.
        const QString remote = QString(R"({"rootPath":"%1","logFullPath":"%2?","channelId":66,"appVersion":777,
            "decryptKey":"%3","modules":{"Preloader":{"v":3,"vn":3}}})")
                                   .arg(portal.httpsUrl("/"), portal.httpsUrl("/api/r"), lobbyPortal.decryptKey());
        portal.putFile("/config.json", remote.toUtf8());

        QString embed = QString::fromUtf8(fileBytes(testsupport::buildDir() + "/src/core/EmbedConfig.json"));
        embed.replace(QRegularExpression("https://127\\.0\\.0\\.1:\\d+/"), portal.httpsUrl("/"));
        options.embedConfig = embed;
        options.configUrl = portal.httpsUrl("/config.json");
        options.backupConfigUrl = portal.httpsUrl("/config.json");
        options.development = true;
        options.screenSize = QSize(1280, 720);
        options.window = false;
        options.quit = [] {};
    }
    void TearDown() override
    {
        shell.reset();
        platform::NetworkReachability::setInstance(nullptr);
        TempFoldersTest::TearDown();
    }

    // The hub's loading-scene layer (the second of its layers), once the hub
    // is the display's root. The test reaches the hub only through the
    // display, as the shell does.
    platform::DisplayObjectContainer* loadingLayer() const
    {
        mirvo::IPreloaderBridge* bridge = shell ? shell->preloaderBridge() : nullptr;
        platform::Display* display = bridge ? bridge->display() : nullptr;
        auto root = display ? std::dynamic_pointer_cast<platform::DisplayObjectContainer>(display->root()) : nullptr;
        return root && root->numChildren() > 1 ? dynamic_cast<platform::DisplayObjectContainer*>(root->getChildAt(1).get())
                                               : nullptr;
    }
    platform::DisplayObject* loadingScene() const
    {
        auto* layer = loadingLayer();
        return layer && layer->numChildren() > 0 ? layer->getChildAt(0).get() : nullptr;
    }
    // Frames of virtual time with the network in between, until `done`.
    bool runUntil(const std::function<bool()>& done, int frames = 3600)
    {
        for (int i = 0; i < frames && !done(); ++i) {
            testsupport::spinEvents();
            testsupport::spinUntil(done, 2);
            platform::Clock::instance().advance(1000.0 / 60);
        }
        return done();
    }
    void save(const QString& name) { EXPECT_FALSE(platform::Screenshot::save(shell->grabScreen(), name).isEmpty()); }

    // The real Lobby is in: its entry sends the "fl" usage record.
    bool lobbyEntered() const
    {
        for (const QString& b : ws.beacons())
            if (b.contains("|fl|"))
                return true;
        return false;
    }
    QStringList actions() const
    {
        QStringList out;
        for (const auto& c : ws.calls())
            out << c.action;
        return out;
    }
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

    TestPortal portal;
    testportal::WebServicePortal ws{portal, "/api/ws", "/api/r"};
    testportal::LobbyPortal lobbyPortal{ws};
    std::shared_ptr<platform::ScriptedNetworkReachability> network;
    ShellOptions options;
    std::unique_ptr<Main> shell;
};

} // namespace

TEST_F(StartUpRoad, TheShellHandsOverToTheHubWhoseLoadingSceneLeadsToTheLobby)
{
    for (const char* lang : {"en", "km"}) {
        SCOPED_TRACE(lang);
        shell.reset();
        platform::SharedStore::resetAll();
        platform::ProtectedStore::resetAll();
        hubfixtures::trace().clear();
        QDir(storageDir()).removeRecursively();
        QDir().mkpath(storageDir());
        mirvo::AppInfo::resetForTests();
        mirvo::UserInfo::resetForTests();
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        ASSERT_TRUE(mirvo::AppInfo::getInstance().saveValueSetting().ok());

        shell = std::make_unique<Main>(options);
        save(QString("startup_road_shell_%1").arg(lang));
        ASSERT_TRUE(runUntil([&] { return loadingScene() != nullptr; })) << hubfixtures::trace().join("\n").toStdString();
        EXPECT_NE(shell->loadingSprite(), nullptr); // the shell's screen is still over it
        // The scene fades in over 0.2 s, then the shell's screen goes. Time
        // alone moves here: the Lobby's load waits for the event loop, so the
        // fade is seen whole (the stand-in Lobby would come in at once).
        platform::Clock::instance().advance(300);
        EXPECT_EQ(shell->loadingSprite(), nullptr);
        ASSERT_NE(loadingScene(), nullptr);
        EXPECT_DOUBLE_EQ(loadingScene()->alpha(), 1);
        save(QString("startup_road_scene_%1").arg(lang));
        // The real Lobby comes in signed out, reads the enciphered
        // configuration and applies it; the shell handed over once.
        ASSERT_TRUE(runUntil([&] { return lobbyEntered() && !configLink("LinkFanpage").isEmpty(); }));
        EXPECT_EQ(configLink("LinkFanpage"), "https://fanpage.example.test/mirvo");
        EXPECT_FALSE(mirvo::AppInfo::getInstance().hasLogin());
        EXPECT_TRUE(ws.calls("gu").isEmpty());
        EXPECT_EQ(ws.signatureFailures(), 0);
        EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
        EXPECT_EQ(mirvo::AppInfo::getInstance().getKeyLanguage(), lang);
        runUntil([] { return false; }, 60);
        save(QString("startup_road_lobby_%1").arg(lang));
        // The hub that runs is the one the configuration announced.
        EXPECT_TRUE(QFile::exists(storageDir() + "/Preloader/libPreloader_3.so"));
    }
}

TEST_F(StartUpRoad, ASecondStartSignsInFromTheCacheAndRenewsAnExpiredTokenOnce)
{
    mirvo::AppInfo::resetForTests();
    mirvo::UserInfo::resetForTests();
    auto& app = mirvo::AppInfo::getInstance();
    app.setKeyLanguage("en");
    app.setIsChooseLanguage(true);
    ASSERT_TRUE(app.saveValueSetting().ok());
    shell = std::make_unique<Main>(options);
    ASSERT_TRUE(runUntil([&] { return lobbyEntered(); }));

    // What an earlier sign-in left on the device.
    const QJsonObject record = lobbyPortal.signInAs("nova");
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
    runUntil([] { return false; }, 120);
    QStringList road = actions().mid(before);
    EXPECT_EQ(road.filter("ReNewToken").size(), 1);
    EXPECT_LT(road.indexOf("gu"), road.indexOf("ReNewToken"));
    EXPECT_LT(road.indexOf("ReNewToken"), road.lastIndexOf("gu"));
    EXPECT_EQ(ws.calls("gu").first().tokenUsed, "tok-nova-1");
    EXPECT_EQ(ws.calls("ReNewToken").first().fields.value("tk"), "tok-nova-1");
    EXPECT_EQ(ws.calls("gu").last().tokenUsed, "renewed-1");
    EXPECT_TRUE(app.hasLogin());
    EXPECT_EQ(ws.signatureFailures(), 0);
    EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
    save("startup_road_lobby_signed_in_en");

    // Third start: a login elsewhere after the renewal ends in one notice and the sign-out.
    const int renewals = ws.calls("ReNewToken").size();
    const int gus = ws.calls("gu").size();
    restart();
    for (int i = 0; i < 3; ++i)
        ws.script("gu", Answer::ok(QJsonValue(), 1005).after(i == 0 ? 300 : 0));
    ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() == gus + 2; }));
    runUntil([] { return false; }, 300);
    EXPECT_EQ(ws.calls("ReNewToken").size(), renewals + 1);
    EXPECT_EQ(ws.calls("gu").size(), gus + 2);
    EXPECT_FALSE(app.hasLogin());
    save("startup_road_lobby_login_other_en");
}
