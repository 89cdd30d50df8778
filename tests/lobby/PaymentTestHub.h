/*
 * Builds a fixture on LobbyTest that routes web service calls to an in-process portal over HTTPS
 * and purchases to a scripted store. A test calls signedInLobby first, then openCentre, since both
 * centre and openCentre go through the lobby that signedInLobby makes. What the portal recorded is
 * then read back as balances, action names and failure counts.
 */
#pragma once

// The payment centre's tests: a signed-in Lobby against the test portal's
// payment actions, with the scripted store installed as the billing service.
#include "LobbyTestHub.h"

#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/PurchaseIAP.h"
#include "lobby/popup/popupbuyiap/panel/coininfo/PanelCoinInfo.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/listitempay/PanelListItemPayIAP.h"
#include "lobby/popup/popupbuyiap/panel/listtab/PanelListTabIAP.h"
#include "platform/extensions/InAppBilling.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

namespace paytest {

using Answer = testportal::WebServicePortal::Answer;
using Billing = platform::InAppBilling;

class PaymentTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        // Must precede the HTTPS calls, whose certificate comes from the test authority. A failure
        // here ends SetUp, and GoogleTest then skips the test body but still runs TearDown.
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        hub.config.insert("wsFullPath", ws.httpsUrl());
        hub.config.insert("decryptKey", lobbyPortal.decryptKey());
        mirvo::WebserviceApi::getInstance().init(&hub, ws.httpsUrl(), {});
        mirvo::WebserviceLog::getInstance().init(&hub, ws.logHttpsUrl());
        billing = std::make_shared<platform::ScriptedInAppBilling>();
        // Gives the ids coin.pack.1 to coin.pack.6.
        for (int i = 1; i <= 6; ++i)
            billing->products << QStringLiteral("coin.pack.%1").arg(i);
        Billing::install(billing);
    }
    void TearDown() override
    {
        // The base tears down while the scripted store is still installed; only then is it
        // removed, so it does not stay behind for the next test.
        LobbyTest::TearDown();
        Billing::install(nullptr);
    }

    // A Lobby signed in as nova from the cache, its first calls answered.
    void signedInLobby(const QString& nick = "nova")
    {
        auto& app = mirvo::AppInfo::getInstance();
        const QJsonObject record = lobbyPortal.signInAs(nick);
        app.setKeyLogin(mirvo::AppInfo::USERNAME_PASSWORD);
        // Maps the record's short keys to the names the store uses, so the value under "oi" is
        // saved as "Coin".
        const QMap<QString, QString> storeKey{{"ui", "UserID"}, {"dn", "DisplayName"}, {"vl", "VipLevel"}, {"oi", "Coin"},
                                              {"au", "Avatar"}, {"tk", "Token"}, {"nn", "NickName"}};
        for (auto it = record.begin(); it != record.end(); ++it)
            app.saveDataUserInfoWhenLogin(storeKey.value(it.key()), it.value().toString());
        user()->setToken(record.value("tk").toString());
        user()->setUserID(record.value("ui").toString().toInt());
        makeLobby();
        // On a timeout the assertion returns from this helper only, so the deposit and withdraw
        // flags stay unset while the calling test runs on.
        ASSERT_TRUE(runUntil([&] { return ws.calls().size() >= 4 && mirvo::lobby::LoginApi::jackpotNum == 7; }));
        frames(20);
        // Drops the notices from sign-in, including those of the 20 frames above, so a test sees
        // just its own.
        hub.notify.shown.clear();
        user()->setIsShowDeposit(true);
        user()->setIsShowWithdraw(true);
    }
    mirvo::UserInfo* user() { return mirvo::UserInfo::signedInPlayer(); }
    mirvo::lobby::PopupManager& popups() { return *lobby->popupManager; }
    mirvo::lobby::PopupBuyIAP* centre()
    {
        return dynamic_cast<mirvo::lobby::PopupBuyIAP*>(popups().content("contentBuyIAP").get());
    }
    // Opens the payment centre and lets its first load answer.
    mirvo::lobby::PopupBuyIAP* openCentre(bool tutorial = false)
    {
        popups().showPopupBuyIAP(tutorial);
        frames(40);
        // The null check comes first because the popup may close while loading; the wait then ends
        // and the caller gets null.
        runUntil([&] { return !centre() || (!centre()->purchaseIAP->isBusy() && !lobby->waiting()->visible()); });
        frames(5);
        return centre();
    }
    double portalBalance(const QString& nick = "nova") { return lobbyPortal.account(nick).value("oi").toDouble(); }
    QStringList actions() const
    {
        QStringList out;
        // Lists the calls in recorded order, with those made during sign-in still in front.
        for (const auto& c : ws.calls())
            out << c.action;
        return out;
    }
    QString en(const QString& key) { return hub.lobbyLanguage.textGame(key); }
    void expectCleanCalls()
    {
        EXPECT_EQ(ws.signatureFailures(), 0);
        EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
    }

    // Declaration order matters: ws is built on portal and lobbyPortal on ws, and destruction runs
    // in reverse.
    testportal::TestPortal portal;
    testportal::WebServicePortal ws{portal};
    testportal::LobbyPortal lobbyPortal{ws};
    std::shared_ptr<platform::ScriptedInAppBilling> billing;
};

} // namespace paytest
