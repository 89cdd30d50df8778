#pragma once

// A Lobby test against the loopback test portal: the web-service client
// pointed at it, the Lobby's portal seeded, and helpers to sign in from a
// cached record and to read the request log.
#include "lobby/LobbyTestHub.h"

#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "general/utils/StringUtils.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/panel/coininfo/PanelCoinInfo.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

namespace lobbytest {

// A Lobby test whose hub talks to the loopback test portal: the hub's
// web-service client and its usage log pointed at it, the Lobby's seeded
// accounts behind it.
class PortalLobbyTest : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        hub.config.insert("wsFullPath", ws.httpsUrl());
        hub.config.insert("decryptKey", lobbyPortal.decryptKey());
        // Avatars come from the portal, which serves the seed's.
        QJsonObject outLink = hub.config.value("OUT_LINK").toObject();
        outLink.insert("ImageHostAvatar", portal.httpsUrl(QStringLiteral("/") + testportal::LobbyPortal::AVATAR_FOLDER));
        hub.config.insert("OUT_LINK", outLink);
        mirvo::WebserviceApi::getInstance().init(&hub, ws.httpsUrl(), {});
        mirvo::WebserviceLog::getInstance().init(&hub, ws.logHttpsUrl());
    }
    // Stores a cached sign-in of the account, as an earlier run left it.
    void cacheSignIn(const QString& nick) { lobbytest::storeCachedSignIn(lobbyPortal.signInAs(nick)); }
    void expectCleanCalls()
    {
        QStringList failed;
        for (const auto& c : ws.calls())
            if (c.signatureChecked && !c.signatureOk && !c.staleSession)
                failed << c.action;
        EXPECT_EQ(ws.signatureFailures(), 0) << failed.join(' ').toStdString();
        EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
    }
    // After a road that changes the balance: the header's card, the payment
    // centre's coin badge (opened for the look when it is not on screen), the
    // player record and LoginApi.myCoin all show the portal's balance.
    void expectBalanceShown(const QString& nick)
    {
        const double balance = lobbyPortal.account(nick).value("oi").toDouble();
        const QString shown = mirvo::StringUtils::formatCoin(balance);
        // The replies under way arrive; then the counts (0.3 s) end.
        runUntil([&] { return mirvo::UserInfo::signedInPlayer()->Coin() == balance; });
        frames(40);
        EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), balance);
        EXPECT_EQ(mirvo::lobby::LoginApi::myCoin(), balance);
        EXPECT_EQ(lobby->header->storedCoin(), balance);
        EXPECT_EQ(lobby->header->coinText(), shown);
        mirvo::lobby::PopupManager& main = *lobby->popupManager;
        auto centre = contentOf<mirvo::lobby::PopupBuyIAP>(&main, mirvo::lobby::PopupManager::contentBuyIAP);
        const bool opened = !centre;
        // The centre's first load is behind the busy overlay, which takes every touch.
        auto settled = [&] { return !lobby->waitingScence->visible(); };
        if (opened) {
            main.hideAllPopup();
            frames(30);
            main.showPopupBuyIAP();
            frames(60);
            runUntil(settled);
            centre = contentOf<mirvo::lobby::PopupBuyIAP>(&main, mirvo::lobby::PopupManager::contentBuyIAP);
        }
        ASSERT_TRUE(centre);
        EXPECT_EQ(centre->panelCoinInfo->coin, balance);
        EXPECT_EQ(centre->panelCoinInfo->shownText(), shown);
        if (opened) {
            main.hideAllPopup();
            frames(30);
            runUntil(settled);
        }
    }

    testportal::TestPortal portal;
    testportal::WebServicePortal ws{portal};
    testportal::LobbyPortal lobbyPortal{ws};
};

class LobbyRoad : public PortalLobbyTest {
protected:
    QStringList actions() const
    {
        QStringList out;
        for (const auto& c : ws.calls())
            out << c.action;
        return out;
    }
    // Lets the replies under way arrive: loopback answers within milliseconds.
    void settle(int n = 30)
    {
        runUntil([] { return false; }, n);
    }
    // A Lobby signed in from the account's cached record, once its
    // after-sign-in chain has run to the sign-in award.
    void signedInLobby(const QString& nick = "nova")
    {
        mirvo::lobby::LoginApi::reset();
        cacheSignIn(nick);
        const auto awards = ws.calls("elpb").size();
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return ws.calls("elpb").size() > awards; }));
        settle();
    }
};

} // namespace lobbytest
