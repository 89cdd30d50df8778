#pragma once

// The payment centre's tests: a signed-in Lobby against the test portal's
// payment actions, with the scripted store installed as the billing service.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/PurchaseCredits.h"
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

class PaymentTest : public lobbytest::PortalLobbyTest {
protected:
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        mirvo::lobby::PurchaseCredits::resetForTests();
        billing = std::make_shared<platform::ScriptedInAppBilling>();
        for (int i = 1; i <= 6; ++i)
            billing->products << QStringLiteral("coin.pack.%1").arg(i);
        Billing::install(billing);
    }
    void TearDown() override
    {
        PortalLobbyTest::TearDown();
        mirvo::lobby::PurchaseCredits::resetForTests();
        Billing::install(nullptr);
    }

    // A Lobby signed in as nova from the cache, its first calls answered.
    void signedInLobby(const QString& nick = "nova")
    {
        cacheSignIn(nick);
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return ws.calls().size() >= 4 && mirvo::lobby::LoginApi::jackpotNum == 7; }));
        // The after-sign-in chain ends in the sign-in award and the popup
        // banner, on layers above the centre's: they would take its taps.
        ASSERT_TRUE(runUntil([&] { return !ws.calls("elpb").isEmpty(); }));
        // The popup banner shows once its pictures have answered.
        runUntil([&] { return lobby->bannerManager->isShow(); }, 300);
        for (auto* layer : {lobby->bannerManager.get(), lobby->vipManager.get(), lobby->spinManager.get()})
            if (layer)
                layer->hideAllPopup();
        frames(20);
        hub.notify.shown.clear();
        user()->setIsShowDeposit(true);
        user()->setIsShowWithdraw(true);
    }
    mirvo::UserInfo* user() { return mirvo::UserInfo::signedInPlayer(); }
    mirvo::lobby::PopupManager& popups() { return *lobby->popupManager; }
    mirvo::lobby::PopupBuyIAP* centre()
    {
        return popups().content(mirvo::lobby::PopupManager::contentBuyIAP).get();
    }
    // Opens the payment centre and lets its first load answer.
    mirvo::lobby::PopupBuyIAP* openCentre(bool tutorial = false)
    {
        popups().showPopupBuyIAP(tutorial);
        frames(40);
        runUntil([&] { return !centre() || (!centre()->purchaseIAP->isBusy() && !lobby->waiting()->visible()); });
        frames(5);
        return centre();
    }
    // Saves screenshots/payments/<name>_<lang>.png through the layout audit.
    // The screen under test is the popup: the news ticker runs on under the
    // popup layer's dimming overlay, its rows drawn beneath the popup's texts.
    QString shootPayments(const QString& name, const QString& lang, testsupport::LayoutAudit audit = {})
    {
        // The centre's layer is the top of the screen: nothing of the layers
        // above (the banner carousel, awards) may cover it.
        if (popups().isShow())
            audit.setPopupUnderTest(popups().getPopupMain(), QStringLiteral("the payment centre's layer"));
        if (popups().isShow() && lobby->broadCast())
            if (platform::Sprite* window = lobby->broadCast()->broadcast()->window())
                for (const auto& row : window->children())
                    for (const auto& label : std::static_pointer_cast<platform::Sprite>(row)->children())
                        audit.exempt(label.get(), QStringLiteral("a ticker row under the popup layer's dimming overlay"));
        return lobbytest::shootLobbyScreen(name, lang, *stage, {}, &audit, QStringLiteral("payments"));
    }
    // Virtual time in half-second steps, with a little real time for the
    // loopback network in between.
    void pass(double ms)
    {
        for (double t = 0; t < ms; t += 500) {
            testsupport::advance(500, 500);
            platform::Juggler::main().advanceTime(0.5);
            testsupport::spinUntil([] { return false; }, 2);
        }
    }
    double portalBalance(const QString& nick = "nova") { return lobbyPortal.account(nick).value("oi").toDouble(); }
    QStringList actions() const
    {
        QStringList out;
        for (const auto& c : ws.calls())
            out << c.action;
        return out;
    }
    QString en(const QString& key) { return hub.lobbyLanguage.textGame(key); }

    std::shared_ptr<platform::ScriptedInAppBilling> billing;
};

} // namespace paytest
