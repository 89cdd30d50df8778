#pragma once

// The profile and settings popups against the test portal: a signed-in
// player (a cached sign-in refreshed with "gu"), the portal's avatar folder
// as the avatar host, a message box that keeps its buttons' actions and a
// clipboard that can be read back.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/manager/PopupManager.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

namespace profiletest {

using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

// Records every box and keeps the last one's buttons.
class ButtonNotify : public testsupport::RecordingNotify {
public:
    Callback accept, cancel;
    void showNotifyAccept(const QString& m, Callback a, bool overlay) override
    {
        RecordingNotify::showNotifyAccept(m, a, overlay);
        accept = std::move(a);
        cancel = nullptr;
    }
    void showNotifyConfirm(const QString& m, Callback a, Callback c, bool overlay) override
    {
        RecordingNotify::showNotifyConfirm(m, a, c, overlay);
        accept = std::move(a);
        cancel = std::move(c);
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
};

class ProfileRoad : public lobbytest::PortalLobbyTest {
protected:
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        QJsonObject outLink = hub.config.value("OUT_LINK").toObject();
        outLink.insert("ImageHostAvatar", portal.httpsUrl("/avatar/"));
        hub.config.insert("OUT_LINK", outLink);
        mirvo::AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(hub.config));
        hub.realNotify = &box;
    }
    void TearDown() override
    {
        hub.realNotify = nullptr;
        PortalLobbyTest::TearDown();
    }
    // A Lobby with the account signed in (kind as stored) and its refresh answered.
    void signIn(const QString& nick, int kind = mirvo::AppInfo::USERNAME_PASSWORD)
    {
        auto& app = mirvo::AppInfo::getInstance();
        lobbytest::storeCachedSignIn(lobbyPortal.signInAs(nick), kind);
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() >= 1; }));
        settle();
        ASSERT_TRUE(app.hasLogin());
        closeChainPopups();
        settle(5);
    }
    void settle(int n = 30) { runUntil([] { return false; }, n); }
    template <class T>
    std::shared_ptr<T> shown(mirvo::lobby::PopupManager& layer, mirvo::lobby::ContentKey<T> field)
    {
        return layer.content(field);
    }
    QString game(const QString& key) { return hub.lobbyLanguage.textGame(key); }
    static QString readLang(const QString& lang, const QString& key)
    {
        return lobbytest::readJson(lobbytest::lobbyAsset("language/" + lang + ".json")).value(key).toString();
    }

    ButtonNotify box;
};

} // namespace profiletest
