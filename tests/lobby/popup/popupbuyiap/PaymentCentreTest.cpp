// The payment centre: tabs by the player's flags and the configuration, tab
// taps and drags, the list loads and their cache, the coin badge, the wallet
// strip and the packet rows' withdraw and deposit starts, and late replies.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/data/LobbyManifest.h"
#include "lobby/popup/popupbuyiap/PopupDeposit.h"
#include "lobby/popup/popupbuyiap/PopupWithdraw.h"
#include "lobby/popup/popupbuyiap/panel/content/listwallet/PanelListWallet.h"

using namespace mirvo::lobby;
using namespace paytest;

namespace {

// Fixture that starts each test signed in with a lobby. Its helpers look the centre up afresh
// through centre(), because hiding it destroys it and a new one is built at the next opening.
class Centre : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        signedInLobby();
    }
    // The history tab is kept apart from the others, so its label gets a "|" in front: withdraw
    // and history read as "Withdraw"-style label first, then "|" plus the history label. A missing
    // history tab adds nothing.
    QStringList tabLabels(PopupBuyIAP* c)
    {
        QStringList out;
        for (auto& t : c->panelListTab->tabs)
            out << t->labelText();
        if (c->panelListTab->historyTab)
            out << "|" + c->panelListTab->historyTab->labelText();
        return out;
    }
    // A touch on the object's centre that moves by (dx, dy) before it ends.
    void drag(platform::DisplayObject& target, double dx, double dy)
    {
        // The centre is measured once, before the touch begins, so the distance holds even if the
        // object moves under it. With dx and dy at 0 this is a plain tap.
        const QPointF c = target.getBounds(stage.get()).center();
        stage->processTouch(7, platform::TouchPhase::Began, c);
        stage->processTouch(7, platform::TouchPhase::Moved, c + QPointF(dx, dy));
        stage->processTouch(7, platform::TouchPhase::Ended, c + QPointF(dx, dy));
        // Gives the load time to raise the busy overlay; without these frames the wait below could
        // end before the load had begun.
        frames(5);
        // A load it started has answered once the busy overlay is down.
        runUntil([&] { return !lobby->waiting()->visible(); });
        frames(5);
    }
    // This and wallets() follow the pointers unchecked, so the centre must be open when they are
    // called.
    PanelListItemPayIAP& packets() { return *centre()->panelContent->panelListItemPay; }
    PanelListWallet& wallets() { return *centre()->panelContent->panelListWallet; }
    // Finds the first tab of that type in the column, or null. The history tab is a separate
    // member and is not searched.
    ItemTabIAP* tabOf(int type)
    {
        for (auto& t : centre()->panelListTab->tabs)
            if (t->type == type)
                return t.get();
        return nullptr;
    }
};

TEST_F(Centre, TheTabsFollowTheFlagsReviewModeAndTheStoreSwitch)
{
    // One row sets the flags and names the tabs expected from them; an empty firstLoad means that
    // opening must load no list.
    struct Row {
        const char* name;
        bool deposit, withdraw, review, iap, tutorial;
        QStringList tabs;
        QString firstLoad;
    };
    const QString sms = en("key_payment_sms"), card = en("key_payment_card"), store = en("key_payment_google"),
                  wd = en("key_withdraw"), history = "|" + en("txtHistory");
    // The first tab decides the first load: the store asks for "gi", withdraw for "gwd", and the
    // SMS tab for none. Review mode leaves the store alone, and with the store switched off no tab
    // at all.
    const QList<Row> table{
        {"all flags", true, true, false, true, false, {sms, card, store, wd, history}, ""},
        {"no deposit", false, true, false, true, false, {store, wd, history}, "gi"},
        {"no withdraw", true, false, false, true, false, {sms, card, store, history}, ""},
        {"no store", false, true, false, false, false, {wd, history}, "gwd"},
        {"review", true, true, true, true, false, {store}, "gi"},
        {"review without store", true, true, true, false, false, {}, ""},
        {"tutorial", false, false, false, false, true, {store}, "gi"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Set again for every row, because a review row changes the record that the following rows
        // use.
        user()->setIsShowDeposit(row.deposit);
        user()->setIsShowWithdraw(row.withdraw);
        LobbyManifest::get().insert("isReview", row.review);
        LobbyManifest::get().insert("isShowIAP", row.iap);
        // Marks where this row's calls begin; the loop below looks at the calls after it and keeps
        // the four list actions, so other traffic does not matter.
        const qsizetype before = ws.calls().size();
        PopupBuyIAP* c = openCentre(row.tutorial);
        ASSERT_TRUE(c);
        EXPECT_EQ(tabLabels(c), row.tabs);
        QStringList loads;
        for (const auto& call : ws.calls().mid(before))
            if (QStringList{"gi", "gw", "gwd", "glhc"}.contains(call.action))
                loads << call.action;
        // A list holding one empty string is not equal to an empty list, hence the conversion.
        EXPECT_EQ(loads, row.firstLoad.isEmpty() ? QStringList{} : QStringList{row.firstLoad});
        // The row for review without the store has no tabs, and front() on an empty vector is
        // undefined.
        if (!c->panelListTab->tabs.empty()) {
            EXPECT_TRUE(c->panelListTab->tabs.front()->isEnabled());
        }
        if (row.review) {
            // Review mode clears the shared record's flags for good.
            EXPECT_FALSE(user()->IsShowDeposit());
            EXPECT_FALSE(user()->IsShowWithdraw());
        }
        // The centre must be gone before the next row, so that its tabs are built from the new
        // flags.
        popups().hideAllPopup();
        frames(10);
        ASSERT_EQ(centre(), nullptr);
    }
}

TEST_F(Centre, ATapLoadsATabADragDoesNotAndTheStoreLoadsOnce)
{
    user()->setIsShowDeposit(false);
    ws.script("gi", Answer::refused(0, 105)); // the first load fails: not cached
    ASSERT_TRUE(openCentre());
    EXPECT_EQ(hub.notify.shown.size(), 1);
    ItemTabIAP* withdraw = tabOf(pay::WITHDRAW_ID);
    ItemTabIAP* storeTab = tabOf(pay::IAP_ID);
    // Both pointers are used below without another check.
    ASSERT_TRUE(withdraw && storeTab);
    drag(*withdraw, 40, 16); // 16 px down: a drag
    EXPECT_TRUE(ws.calls("gwd").isEmpty());
    EXPECT_TRUE(storeTab->isEnabled());
    drag(*withdraw, 40, 15); // 15 px: still a tap; sideways never cancels
    EXPECT_EQ(ws.calls("gwd").size(), 1);
    EXPECT_TRUE(withdraw->isEnabled());
    EXPECT_FALSE(storeTab->isEnabled());
    drag(*withdraw, 0, 0); // the selected tab takes no touches
    EXPECT_EQ(ws.calls("gwd").size(), 1);

    drag(*storeTab, 0, 0);
    // The first "gi" was the refused one, so this tap had to ask again: 2 calls. Coming back to
    // the tab further down leaves the count at 2.
    EXPECT_EQ(ws.calls("gi").size(), 2);
    EXPECT_EQ(packets().rows.size(), 6u);
    drag(*withdraw, 0, 0);
    drag(*storeTab, 0, 0);
    EXPECT_EQ(ws.calls("gi").size(), 2); // from the cache
    EXPECT_TRUE(packets().visible());
    EXPECT_EQ(packets().rows.size(), 6u);

    // Selection runs across the column and the separate history tab: choosing either side must
    // switch off the other.
    auto history = centre()->panelListTab->historyTab;
    drag(*history, 0, 0);
    EXPECT_TRUE(history->isEnabled());
    EXPECT_FALSE(storeTab->isEnabled());
    EXPECT_FALSE(withdraw->isEnabled());
    drag(*withdraw, 0, 0);
    EXPECT_FALSE(history->isEnabled());
    expectCleanCalls();
}

TEST_F(Centre, TheBadgeCountsFromItsLastFinishedValue)
{
    user()->setIsShowDeposit(false);
    // Opens the centre directly and steps few frames, so that the count is caught on its way.
    popups().showPopupBuyIAP();
    auto* c = centre();
    ASSERT_TRUE(c);
    // The coin field holds the last finished value and not the number on screen: it stays 0
    // through the first count while the shown text already moves.
    EXPECT_EQ(c->panelCoinInfo->coin, 0);
    frames(9); // 0.15 s: counting
    EXPECT_EQ(c->panelCoinInfo->coin, 0);
    EXPECT_NE(c->panelCoinInfo->shownText(), "125,000");
    frames(20);
    EXPECT_EQ(c->panelCoinInfo->coin, 125000);
    EXPECT_EQ(c->panelCoinInfo->shownText(), "125,000");
    user()->setBalance(200000); // the badge follows the record
    // Too short for the count to 200,000 to finish, so the next balance arrives in the middle of
    // it.
    frames(5);
    user()->setBalance(300000); // again from 125,000, the last finished value
    frames(30);
    EXPECT_EQ(c->panelCoinInfo->coin, 300000);
    EXPECT_EQ(c->panelCoinInfo->shownText(), "300,000");
}

TEST_F(Centre, TheWithdrawTabShowsWalletsAndTheirPacketsAndStartsAWithdrawal)
{
    user()->setIsShowDeposit(false);
    ASSERT_TRUE(openCentre());
    drag(*tabOf(pay::WITHDRAW_ID), 0, 0);
    ASSERT_EQ(wallets().items.size(), 3u);
    // The wallet without a tint is the selected one; the first is chosen without a tap.
    EXPECT_FALSE(wallets().items[0]->isTinted());
    EXPECT_TRUE(wallets().items[1]->isTinted());
    EXPECT_TRUE(wallets().items[2]->isTinted());
    ASSERT_EQ(packets().rows.size(), 2u);
    // Withdraw rows show the coins with a minus, where deposit and store rows show a plus.
    EXPECT_EQ(packets().rows[0]->coinText(), "-120,000");
    EXPECT_EQ(packets().rows[0]->priceText(), "100 PHP");
    EXPECT_EQ(packets().scroll->y(), 126);

    // The wallets cancel on the opposite axis from the tabs: 16 px sideways makes a drag here, 16
    // px downwards does there.
    drag(*wallets().items[2], 0, 10); // vertical movement does not cancel
    EXPECT_TRUE(wallets().items[0]->isTinted());
    EXPECT_FALSE(wallets().items[2]->isTinted());
    ASSERT_EQ(packets().rows.size(), 2u);
    EXPECT_EQ(packets().rows[1]->priceText(), "$50");
    drag(*wallets().items[1], 16, 0); // sideways: a drag
    EXPECT_TRUE(wallets().items[1]->isTinted());

    // Back to the first wallet; a balance equal to the packet's coins is not enough.
    drag(*wallets().items[0], 0, 0);
    user()->setBalance(120000);
    // Calls the row's handler directly, so no touch or scrolling is involved.
    packets().rows[0]->onTapPrice();
    frames(10);
    // Refused before anything is sent: no "lwd" call goes out, and the notice names the coins and
    // the price.
    EXPECT_TRUE(ws.calls("lwd").isEmpty());
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_TRUE(hub.notify.shown.first().contains("120,000"));
    EXPECT_TRUE(hub.notify.shown.first().contains("100 php"));
    EXPECT_FALSE(lobby->waiting()->visible());

    // One coin more than the packet costs is the smallest whole balance that passes: 120,001
    // against 120,000.
    user()->setBalance(120001);
    packets().rows[0]->onTapPrice();
    runUntil([&] { return popups().content(PopupManager::contentWithdrawStep1) != nullptr; });
    ASSERT_EQ(ws.calls("lwd").size(), 1);
    EXPECT_EQ(ws.calls("lwd").first().fields.value("tc"), "GCASH");
    auto* form = popups().content(PopupManager::contentWithdrawStep1).get();
    ASSERT_TRUE(form);
    // The form receives two objects: data carries the wallet and packet chosen here, dataRecieve
    // the values checked below as "am" and "vid".
    const QJsonObject choice = form->data;
    EXPECT_EQ(choice.value("telco").toString(), "GCASH");
    EXPECT_EQ(choice.value("product").toObject().value("coin").toString(), "120000");
    EXPECT_EQ(choice.value("product").toObject().value("currency").toString(), "php");
    EXPECT_FALSE(choice.value("product").toObject().contains("pn"));
    EXPECT_EQ(form->dataRecieve.value("am").toDouble(), 5000);
    EXPECT_EQ(form->dataRecieve.value("vid").toString(), "09171234567");
    // The payment centre waits under the form and comes back when it closes.
    popups().hidePopup();
    frames(30);
    EXPECT_EQ(popups().getPopupMain()->currentContent().get(), centre());
    expectCleanCalls();
}

TEST_F(Centre, ARefusedWithdrawStartOpensNoForm)
{
    user()->setIsShowDeposit(false);
    ASSERT_TRUE(openCentre());
    drag(*tabOf(pay::WITHDRAW_ID), 0, 0);
    // Scripted after the tab has loaded and before the tap, so the refusal meets the withdraw
    // start.
    ws.script("lwd", Answer::refused(0, 106));
    ASSERT_FALSE(packets().rows.empty());
    packets().rows[0]->onTapPrice();
    runUntil([&] { return !hub.notify.shown.isEmpty(); });
    EXPECT_EQ(popups().content(PopupManager::contentWithdrawStep1), nullptr);
    // The notice ends with the reply's code in brackets, and the overlay has to come down on this
    // path too.
    EXPECT_EQ(hub.notify.shown.first(), en("error_withdraw_enough_money") + " [106]");
    EXPECT_FALSE(lobby->waiting()->visible());
}

TEST_F(Centre, ADepositStartOpensTheFormTheCurrencyChooses)
{
    // No deposit tab exists; a deposit list reaches the content area through its load.
    ASSERT_TRUE(openCentre());
    // Called directly, since no tab leads to it; the wait ends when the wallets of the deposit
    // list have arrived.
    centre()->callDeposit();
    runUntil([&] { return !wallets().items.empty(); });
    frames(5);
    ASSERT_EQ(packets().rows.size(), 2u);
    EXPECT_EQ(packets().rows[0]->coinText(), "+110,000");
    // The packet's currency picks the form: php leads to contentPopupDepositPhStep1, the dollar
    // packet of the second wallet to contentDepositStep1.
    packets().rows[0]->onTapPrice(); // php
    runUntil([&] { return popups().content(PopupManager::contentPopupDepositPhStep1) != nullptr; });
    ASSERT_EQ(ws.calls("ct").size(), 1);
    const auto ct = ws.calls("ct").first();
    EXPECT_EQ(ct.fields.value("pid"), "201");
    EXPECT_EQ(ct.fields.value("rid"), "21");
    EXPECT_EQ(ct.fields.value("st"), "1");
    auto* ph = popups().content(PopupManager::contentPopupDepositPhStep1).get();
    ASSERT_TRUE(ph);
    EXPECT_EQ(ph->dataRecieve.value("xid").toString(), "DP-1001-1");
    popups().hidePopup();
    frames(30);
    // Shown again, the centre loads its first tab; the deposit list comes back by its load.
    EXPECT_FALSE(wallets().visible());
    centre()->callDeposit();
    runUntil([&] { return wallets().visible(); });
    ASSERT_GE(wallets().items.size(), 2u);
    // Selecting the second wallet replaces the rows, so the row tapped next is its dollar packet.
    drag(*wallets().items[1], 0, 0);
    ASSERT_FALSE(packets().rows.empty());
    packets().rows[0]->onTapPrice(); // $
    runUntil([&] { return popups().content(PopupManager::contentDepositStep1) != nullptr; });
    EXPECT_NE(popups().content(PopupManager::contentDepositStep1), nullptr);
    expectCleanCalls();
}

TEST_F(Centre, PacketRowsReadTheirRecordsWithDefaults)
{
    ASSERT_TRUE(openCentre());
    PanelListItemPayIAP& list = packets();
    // Nine records: four with values, one of which gives its coins as a string, and five empty
    // ones that must still make rows.
    const QJsonArray il{QJsonObject{{"am", 0.99}, {"oi", 100000}},  QJsonObject{{"am", 4.999}, {"oi", "550000"}},
                        QJsonObject{{"am", 10000}, {"oi", 1}},       QJsonObject{{"am", 3}, {"oi", 2}, {"cc", "php"}},
                        QJsonObject{}, QJsonObject{}, QJsonObject{}, QJsonObject{}, QJsonObject{}};
    list.updateList(QJsonObject{{"il", il}}, pay::IAP_ID);
    ASSERT_EQ(list.rows.size(), 9u);
    EXPECT_EQ(list.rows[0]->coinText(), "+100,000");
    EXPECT_EQ(list.rows[0]->priceText(), "$0.99");
    // Prices are cut to two decimals, not rounded: 4.999 shows as $4.99. Without a "cc" the price
    // takes a dollar sign, with one it takes the code in capitals after the number.
    EXPECT_EQ(list.rows[1]->priceText(), "$4.99");
    EXPECT_EQ(list.rows[2]->priceText(), "$10,000");
    EXPECT_EQ(list.rows[3]->priceText(), "3 PHP");
    EXPECT_EQ(list.dataInfo.value("wn").toString(), "IAP");
    // The picture number follows the row index up to 7 and then stays there, so row 8 shares the
    // picture of row 7.
    EXPECT_EQ(list.rows[6]->pictureName(), "popup-iap/ico-coin-iap-6");
    EXPECT_EQ(list.rows[7]->pictureName(), "popup-iap/ico-coin-iap-7");
    EXPECT_EQ(list.rows[8]->pictureName(), "popup-iap/ico-coin-iap-7");
    // A reply without "il" empties the list instead of leaving the old rows standing.
    list.updateList(QJsonObject{}, pay::IAP_ID);
    EXPECT_TRUE(list.rows.empty());
    // The tutorial shows at most four rows: 9 records give 4, and 2 records give 2.
    centre()->isPlayTutorial = true;
    list.updateList(QJsonObject{{"il", il}}, pay::IAP_ID);
    EXPECT_EQ(list.rows.size(), 4u);
    list.updateList(QJsonObject{{"il", QJsonArray{il[0], il[1]}}}, pay::IAP_ID);
    EXPECT_EQ(list.rows.size(), 2u);
}

TEST_F(Centre, RepliesAfterTheCentreIsTornDownReachNothing)
{
    user()->setIsShowDeposit(false);
    // The reply is held back so that the centre is gone before it comes.
    ws.script("gi", Answer::ok(QJsonObject{{"il", QJsonArray{}}}).after(1500));
    popups().showPopupBuyIAP();
    frames(10);
    ASSERT_TRUE(centre());
    popups().hideAllPopup();
    frames(10);
    EXPECT_EQ(centre(), nullptr);
    // Two seconds of frames, longer than the reply's delay, so the late answer has come before the
    // check for notices.
    for (int i = 0; i < 2 * 60; ++i)
        frame();
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    // A withdraw start answered after the centre closed opens no form.
    ASSERT_TRUE(openCentre());
    drag(*tabOf(pay::WITHDRAW_ID), 0, 0);
    ws.script("lwd", Answer::ok(QJsonObject{{"oi", 1}, {"am", 1}}).after(1000));
    // High enough to pass the balance check; otherwise no request would go out and there would be
    // no late answer to test.
    user()->setBalance(9e9);
    ASSERT_FALSE(packets().rows.empty());
    packets().rows[0]->onTapPrice();
    // Lets the request leave before the centre is hidden.
    frames(5);
    popups().hideAllPopup();
    // The late answer only takes the busy overlay down.
    EXPECT_TRUE(runUntil([&] { return !lobby->waiting()->visible(); }));
    // A few frames after the answer, in case a form were opened late.
    frames(10);
    EXPECT_EQ(popups().content(PopupManager::contentWithdrawStep1), nullptr);
}

TEST_F(Centre, TheSupportButtonInReviewModeOnlySaysComingSoon)
{
    ASSERT_TRUE(openCentre());
    // Set once the centre is open, so the button has to look at the flag when tapped and not when
    // it is built.
    LobbyManifest::get().insert("isReview", true);
    // The button is found by its place among the footer's children; adding a child before it would
    // make the test tap something else.
    auto btn = centre()->bgFooter->getChildAt(1);
    drag(*btn, 0, 0);
    EXPECT_EQ(hub.notify.shown, QStringList{en("key_coming_soon")});
}

TEST_F(Centre, VisibleWithdrawShowsTheWithdrawTabWhenTheColumnHasOne)
{
    ASSERT_TRUE(openCentre());
    ItemTabIAP* wd = tabOf(pay::WITHDRAW_ID);
    ASSERT_TRUE(wd);
    // Hidden by hand first, so that the call below has something to change.
    wd->setVisible(false);
    centre()->visibleWithdraw(true);
    EXPECT_TRUE(wd->visible());
}

} // namespace

namespace {

TEST_F(Centre, TheTutorialsPaymentStepsFollowTheCentresShowAndHide)
{
    // Puts the lobby on the step that the payment centre continues: 3 becomes 4 when the show ends
    // and 5 on the hide.
    lobby->stepTutorialPlay = 3;
    popups().showPopupBuyIAP(true);
    frames(40);
    ASSERT_TRUE(centre());
    EXPECT_EQ(lobby->stepTutorialPlay, 4u); // at the show's end
    // The tutorial reduces the column to a single tab, whatever the player's flags allow.
    EXPECT_EQ(centre()->panelListTab->tabs.size(), 1u);
    popups().hidePopup();
    frames(10);
    // The hide hands the tutorial on; the centre let go of the parts the tutorial took.
    EXPECT_EQ(lobby->stepTutorialPlay, 5u);
    EXPECT_EQ(centre(), nullptr);
    // Outside the tutorial's step nothing moves.
    lobby->stepTutorialPlay = 7;
    // Opened and hidden like before but from step 7, which neither the show nor the hide may move.
    openCentre();
    popups().hidePopup();
    frames(10);
    EXPECT_EQ(lobby->stepTutorialPlay, 7u);
}

} // namespace
