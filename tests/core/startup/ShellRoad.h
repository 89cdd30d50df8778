#pragma once

// What the road tests share: the real shell on an application folder as
// the build fills it (the hub's first copy, the resident modules and the
// Lobby) against the test portal, frames of virtual time with the network
// in between, and the road's screens saved under screenshots/road/ through
// the layout audit. The Lobby is a module library: the tests know its
// objects only by name and by class name.
#include "ModuleTrace.h"
#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "core/Main.h"
#include "general/contract/IPreloaderBridge.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Network.h"
#include "support/LayoutAudit.h"
#include "support/ScreenCheck.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace roadtest {

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first shown object of the tree that `match` accepts.
inline platform::DisplayObject* find(platform::DisplayObject* o, const std::function<bool(platform::DisplayObject&)>& match)
{
    if (!o || !o->visible())
        return nullptr;
    if (match(*o))
        return o;
    if (auto* c = dynamic_cast<platform::DisplayObjectContainer*>(o))
        for (const auto& child : c->children())
            if (auto* hit = find(child.get(), match))
                return hit;
    return nullptr;
}

inline bool classNamed(const platform::DisplayObject& o, const char* name)
{
    return QByteArray(typeid(o).name()).contains(name);
}

inline bool inside(const platform::DisplayObject& o, const char* name)
{
    for (const platform::DisplayObject* p = o.parent(); p; p = p->parent())
        if (classNamed(*p, name))
            return true;
    return false;
}

class ShellRoad : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        hubfixtures::trace().clear();
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        network = std::make_shared<platform::ScriptedNetworkReachability>(true, true);
        platform::NetworkReachability::setInstance(network);
        for (const QString module : {"Preloader", "LoadingScene", "Plugin", "Lobby"})
            for (const QString& f : QDir(QStringLiteral(MIRVO_APP_DIR) + "/" + module).entryList(QDir::Files))
                writeFile(appDir() + "/" + module + "/" + f, fileBytes(QStringLiteral(MIRVO_APP_DIR) + "/" + module + "/" + f));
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

    // The remote configuration announcing `modules`; the decoder's key
    // travels with it. `more` adds members.
    void serveConfig(const QJsonObject& modules, const QJsonObject& more = {})
    {
        QJsonObject remote{{"rootPath", portal.httpsUrl("/")}, {"logFullPath", portal.httpsUrl("/api/r") + "?"},
                           {"channelId", 66},                   {"appVersion", 777},
                           {"decryptKey", lobbyPortal->decryptKey()}, {"modules", modules}};
        for (auto it = more.begin(); it != more.end(); ++it)
            remote.insert(it.key(), it.value());
        portal.putFile("/config.json", QJsonDocument(remote).toJson());
    }

    platform::Display* display() const
    {
        mirvo::IPreloaderBridge* bridge = shell ? shell->preloaderBridge() : nullptr;
        return bridge ? bridge->display() : nullptr;
    }
    platform::Stage* stage() const { return display() ? display()->stage().get() : nullptr; }
    platform::DisplayObjectContainer* root() const
    {
        return display() ? dynamic_cast<platform::DisplayObjectContainer*>(display()->root().get()) : nullptr;
    }
    platform::DisplayObject* named(const QString& name) const
    {
        return find(root(), [&](platform::DisplayObject& o) { return o.name() == name; });
    }
    platform::DisplayObject* ofClass(const char* name) const
    {
        return find(root(), [&](platform::DisplayObject& o) { return classNamed(o, name); });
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
    void settle(int frames = 60) { runUntil([] { return false; }, frames); }

    // The Lobby's entries so far: each sends the "fl" usage record.
    int lobbyEntries() const
    {
        int n = 0;
        for (const QString& b : ws.beacons())
            n += b.contains("|fl|");
        return n;
    }
    QStringList actions(int from = 0) const
    {
        QStringList out;
        for (const auto& c : ws.calls().mid(from))
            out << c.action;
        return out;
    }
    void expectCleanCalls() const
    {
        EXPECT_EQ(ws.signatureFailures(), 0);
        EXPECT_EQ(lobbyPortal->fieldOrderFailures(), 0);
    }

    // What the player sees, saved as screenshots/road/<screen>_<lang>.png:
    // the hub's display under the shell's own screen, each checked by the
    // layout audit.
    void checkRoad(const QString& screen, const QString& lang)
    {
        testsupport::LayoutAudit audit;
        audit.setScreen(QRectF(0, 0, 1280, 720));
        // A ticker row entering or leaving its clipped window crosses the
        // window's edge by design; a row wholly inside is checked.
        find(root(), [&](platform::DisplayObject& o) {
            auto* window = dynamic_cast<platform::DisplayObjectContainer*>(&o);
            if (!window || !window->clipRect() || !o.parent() || !classNamed(*o.parent(), "LobbyBroadCast"))
                return false;
            for (const auto& row : window->children())
                if (!window->clipRect()->contains(row->getBounds(window)))
                    find(row.get(), [&](platform::DisplayObject& text) {
                        audit.exempt(&text, "a ticker row crossing its window's edge, cut by the window");
                        return false;
                    });
            return false;
        });
        const QImage shot = shell->grabScreen();
        platform::Stage* hub = stage();
        testsupport::checkScreen("road", screen, lang, shot, hub ? static_cast<platform::DisplayObject&>(*hub) : *shell->stage(),
                                 audit);
        if (hub) {
            testsupport::LayoutAudit own;
            own.setScreen(QRectF(0, 0, 1280, 720));
            const auto findings = own.run(*shell->stage());
            EXPECT_TRUE(findings.empty()) << testsupport::LayoutAudit::report("road/" + screen + " (the shell's screen)", lang,
                                                                            findings)
                                                 .toStdString();
        }
    }

    testportal::TestPortal portal;
    testportal::WebServicePortal ws{portal, "/api/ws", "/api/r"};
    std::unique_ptr<testportal::LobbyPortal> lobbyPortal;
    std::shared_ptr<platform::ScriptedNetworkReachability> network;
    mirvo::core::ShellOptions options;
    std::unique_ptr<mirvo::core::Main> shell;
};

} // namespace roadtest
