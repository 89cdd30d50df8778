// What the player sees of the payment centre and the coin history, in the
// five languages, through the layout audit (build/screenshots/payments/).
#include "lobby/popup/PaymentTestHub.h"


using namespace mirvo::lobby;
using namespace paytest;

namespace {

// Walks the payment screens in five languages and passes each to the layout audit. A language's
// round sets the language first, then opens the centre, goes through its tabs, leaves a deferred
// purchase standing to show the overlay, and ends with the separate history popup. Both popups are
// closed again, so the next round builds its screens in the new language.
class PaymentScreens : public PaymentTest {
protected:
    void shoot(const QString& name, const QString& lang)
    {
        EXPECT_FALSE(shootPayments(name, lang).isEmpty());
    }
    void tapTab(int type)
    {
        for (auto& t : centre()->panelListTab->tabs)
            if (t->type == type)
                t->cbOnTouch(t.get());
        // The history tab is held apart from the tabs list, so the loop above cannot find it.
        if (auto& h = centre()->panelListTab->historyTab; h && type == pay::HISTORY_ID)
            h->cbOnTouch(h.get());
        frames(5);
        runUntil([&] { return !lobby->waiting()->visible(); });
        frames(40);
    }
};

TEST_F(PaymentScreens, TheCentresTabsThePurchaseOverlayAndTheHistoryPopup)
{
    signedInLobby();
    QJsonArray many;
    for (int i = 1; i <= 45; ++i)
        many.append(QJsonObject{{"rn", i}, {"cc", 125000 + i * 1000}, {"vc", i % 3 == 0 ? -1500 : 25000},
                                {"cd", "2026-12-28 18:22:02.123"}, {"de", i % 4 == 0 ? "ព្រឹត្តិការណ៍" : "Slot 464"}});
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        user()->setIsShowDeposit(false);
        user()->setIsShowWithdraw(true);
        ASSERT_TRUE(openCentre());
        frames(30);
        shoot("centre_store", lang);
        tapTab(pay::WITHDRAW_ID);
        shoot("centre_withdraw", lang);
        tapTab(pay::HISTORY_ID);
        shoot("centre_history", lang);
        tapTab(pay::IAP_ID);
        // A deferred purchase keeps the overlay up for as long as the shot needs.
        billing->outcomes = {{Billing::State::Deferred, {}}};
        centre()->purchaseIAP->startPurchase("coin.pack.1");
        runUntil([&] { return !billing->callsOf("purchase:").isEmpty(); });
        frames(20);
        shoot("purchase_overlay", lang);
        popups().hideAllPopup();
        frames(20);
        // Without this the next language would find the old "purchase:" entry and shoot before its
        // own overlay is up.
        billing->calls.clear();

        // 45 rows with positive and negative amounts and Khmer text make the list long and its
        // columns uneven.
        ws.script("glhc", Answer::ok(QJsonObject{{"list", many}}));
        popups().showHistory();
        frames(5);
        runUntil([&] { return !lobby->waiting()->visible(); });
        frames(40);
        shoot("history_popup", lang);
        popups().hidePopup();
        frames(30);
    }
}

} // namespace
