// The store purchase over the scripted store and the test portal: every store
// outcome, the server credit (once per transaction, consumed only once
// credited), recovery of owned purchases by a new payment centre, and late
// answers after the overlay's self-hide or the centre's teardown.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupaward/PopupAwardCoin.h"

#include "lobby/popup/popupbuyiap/PurchaseRecord.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/SharedStore.h"

#include <QDir>
#include <QJsonArray>

using namespace mirvo::lobby;
using namespace paytest;
using State = Billing::State;
using Stage = PurchaseRecord::Stage;

namespace {

// Scripts what the store will answer, taps a product and then compares four witnesses: the store's
// call log, the requests the portal received, the balances and the notices shown. SetUp signs a
// player in; a test then opens the centre, sets the store's outcomes and buys. A purchase runs
// from the server transaction through the store to a credit request, and is consumed only after
// the credit. Its progress is kept in PurchaseRecords and retried by PurchaseCredits, which both
// outlive the centre, so several tests close or reopen the centre midway. Logs and balances add up
// within a test, hence the many before-and-after counts.
class Purchase : public PaymentTest {
protected:
    // The deposit flag is set after the sign-in, which supplies the user, and before a test opens
    // its centre, so the centre is built with it.
    void SetUp() override
    {
        PaymentTest::SetUp();
        signedInLobby();
        // Store first: no deposit tabs.
        user()->setIsShowDeposit(false);
    }
    // Valid only while a centre is open: centre() is dereferenced unchecked, and a credited
    // purchase closes it.
    PurchaseIAP& flow() { return *centre()->purchaseIAP; }
    void buy(const QString& product = "coin.pack.1")
    {
        // The wait ends in one of two ways: a credit closes the centre, or the flow goes idle
        // after a refusal or failure. centre() is tested first because flow() would dereference
        // null. A purchase the store leaves pending reaches neither end, so tests of that case
        // call startPurchase themselves.
        flow().startPurchase(product);
        runUntil([&] { return !centre() || !flow().isBusy(); });
        frames(10);
    }
    // Log entries read "verb:argument", so a prefix with its colon picks out one kind of call,
    // such as "consume:" for "consume:coin.pack.1".
    QStringList billingCalls(const QString& prefix) const { return billing->callsOf(prefix); }
};

TEST_F(Purchase, ACreditedPurchaseSetsTheBalanceClosesThePopupsAndOpensTheAward)
{
    ASSERT_TRUE(openCentre());
    // An outcome pairs the state the store reports with a failure code; an empty code means no
    // failure.
    billing->outcomes = {{State::Purchased, {}}};
    const double before = portalBalance();
    buy();
    // The server's balance, counted once.
    EXPECT_EQ(portalBalance(), before + 100000);
    // The same sum has to reach the user, the login's copy and the header. From 125,000 coins a
    // pack of 100,000 makes 225,000 in all of them; one that was missed or counted twice would
    // differ.
    EXPECT_EQ(user()->Coin(), before + 100000);
    EXPECT_EQ(LoginApi::myCoin(), before + 100000);
    EXPECT_EQ(lobby->header->storedCoin(), before + 100000);
    // All popups closed; the award opened for the packet's coins.
    EXPECT_EQ(popups().content(PopupManager::contentBuyIAP), nullptr);
    ASSERT_TRUE(lobby->vipManager);
    EXPECT_NE(lobby->vipManager->content(PopupManager::contentAwardCoin), nullptr);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    // Owned purchases first, then the server transaction's id with the purchase, then finish, credit, consume.
    const QString txn = billing->lastRequested().transactionId;
    // The credits of the cached sign-in and of its refresh each look for
    // owned purchases and let the service go; the centre sets it up again and
    // looks once, the purchase again.
    EXPECT_EQ(billing->calls,
              (QStringList{"setup:google_play_inapp_billing", "queryOwned", "pending", "dispose",
                           "setup:google_play_inapp_billing", "queryOwned", "pending", "dispose",
                           "setup:google_play_inapp_billing", "queryOwned", "pending", "queryOwned", "pending",
                           "getProducts:coin.pack.1", "validate:coin.pack.1",
                           "purchase:coin.pack.1:TX-1001-1", "finish:" + txn, "consume:coin.pack.1", "dispose"}));
    // The count is asserted before first() is called, since an empty list has no first element.
    ASSERT_EQ(ws.calls("CreditGoogleV2").size(), 1);
    const auto credit = ws.calls("CreditGoogleV2").first();
    EXPECT_EQ(credit.fields.value("PackageName"), "net.mirvo.test");
    EXPECT_EQ(credit.fields.value("ProductID"), "coin.pack.1");
    // The token is the store's id of the purchase, escaped, and not the server's TX-1001-1, which
    // goes out with the purchase request. The server knows a repeated credit by this token.
    EXPECT_EQ(credit.fields.value("TokenIAP"), platform::crypto::escape(txn));
    EXPECT_TRUE(billing->owned.isEmpty());
    expectBalanceShown("nova");
    expectCleanCalls();
}

TEST_F(Purchase, ACreditWithoutGoldShowsTheSuccessNotice)
{
    ASSERT_TRUE(openCentre());
    billing->outcomes = {{State::Purchased, {}}};
    // The two amounts do different work. goldReal replaces the balance, so 125,000 becomes 130,000
    // and not 255,000. gold is the sum the award would show, and at 0 the award gives way to a
    // plain notice.
    ws.script("CreditGoogleV2", Answer::ok(QJsonObject{{"goldReal", 130000}, {"gold", 0}}));
    buy();
    EXPECT_EQ(user()->Coin(), 130000);
    EXPECT_EQ(hub.notify.shown, QStringList{en("YourPurchaseSuccess")});
    // The award's manager may not have been created at all when nothing was awarded, so a missing
    // manager passes too.
    EXPECT_TRUE(!lobby->vipManager || !lobby->vipManager->content(PopupManager::contentAwardCoin));
}

TEST_F(Purchase, EveryEndStateFinishesThePurchaseAndSaysSo)
{
    const QList<std::pair<State, QString>> table{{State::Cancelled, "YourPurchaseCancelled"},
                                                 {State::Failed, "YourPurchaseFailed"},
                                                 {State::Refunded, "YourPurchaseRefunded"},
                                                 {State::Restored, "YourPurchaseRestored"},
                                                 {State::Removed, "YourPurchaseRemoved"},
                                                 {State::NotAllowed, "YourPurchaseNotAllowed"}};
    ASSERT_TRUE(openCentre());
    const double before = portalBalance();
    // One centre serves all six states, so a state that left the flow busy would make the next
    // round's tap do nothing and fail there.
    for (const auto& [state, key] : table) {
        SCOPED_TRACE(platform::stateName(state).toStdString());
        // Notices pile up, and the check below compares the whole list, so it has to start empty.
        hub.notify.shown.clear();
        const qsizetype finishes = billingCalls("finish:").size();
        billing->outcomes = {{state, {}}};
        buy();
        EXPECT_EQ(hub.notify.shown, QStringList{en(key)});
        EXPECT_EQ(billingCalls("finish:").size(), finishes + 1);
        EXPECT_FALSE(flow().isBusy());
        EXPECT_FALSE(flow().visible());
    }
    // Checked after the loop, this covers all six rounds: none of these states may lead to a
    // credit or a consume, Restored included.
    EXPECT_TRUE(ws.calls("CreditGoogleV2").isEmpty());
    EXPECT_TRUE(billingCalls("consume:").isEmpty());
    EXPECT_EQ(portalBalance(), before);
    // Only a credited purchase closes the centre; after these ends the player can tap again.
    EXPECT_NE(centre(), nullptr);
}

TEST_F(Purchase, PurchaseFailedCodesHaveTheirMessages)
{
    struct Row {
        QString code;
        QString key;
        // Whether the flow must also finish the transaction with the store. Only code 3 in the
        // table asks for it.
        bool finishes;
    };
    const QList<Row> table{{"7", "YourPurchaseFailed", false},
                           {"1", "YourPurchaseCancelled", false},
                           {"-1005", "YourPurchaseCancelled", false},
                           {"3", "YourPurchaseFailed", true}};
    ASSERT_TRUE(openCentre());
    for (const Row& row : table) {
        SCOPED_TRACE(row.code.toStdString());
        hub.notify.shown.clear();
        const qsizetype finishes = billingCalls("finish:").size();
        // The state says Purchased but the code is set, and the code wins: the purchase must end
        // as a failure and never reach the credit.
        billing->outcomes = {{State::Purchased, row.code}};
        buy();
        EXPECT_EQ(hub.notify.shown, QStringList{en(row.key)});
        // The log keeps the finishes of earlier rounds, so the difference is compared: with "3"
        // the count rises by one, with "7", "1" and "-1005" it stays the same.
        EXPECT_EQ(billingCalls("finish:").size(), finishes + (row.finishes ? 1 : 0));
        EXPECT_FALSE(flow().visible());
    }
    EXPECT_TRUE(ws.calls("CreditGoogleV2").isEmpty());
}

TEST_F(Purchase, FailuresBeforeThePurchaseEndWithTheirMessage)
{
    struct Row {
        const char* name;
        // Run in the row's own round, after the centre has opened, so the failure hits the
        // purchase and not the centre's set-up. Building the table changes nothing yet.
        std::function<void()> arrange;
        QString key;
    };
    const QList<Row> table{
        {"transaction refused", [this] { ws.script("InitCreditTrans", Answer::refused(0, 5)); },
         "YourPurchaseFailed"},
        {"transaction without d", [this] { ws.script("InitCreditTrans", Answer::ok()); }, "YourPurchaseFailed"},
        {"products failed", [this] { billing->productsFail = true; }, "GetProductFailed"},
        {"product unknown", [this] { billing->products.clear(); }, "GetProductInvalid"},
        {"request invalid", [this] { billing->requestValid = false; }, "YourPurchaseFailed"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The centre is opened anew in each round because the end of the round closes all popups.
        ASSERT_TRUE(openCentre());
        hub.notify.shown.clear();
        row.arrange();
        buy();
        EXPECT_EQ(hub.notify.shown, QStringList{en(row.key)});
        EXPECT_FALSE(flow().visible());
        // The log is not cleared between rounds, so this also holds for the rows before: no
        // failure here may get as far as the store's dialog.
        EXPECT_TRUE(billingCalls("purchase:").isEmpty());
        popups().hideAllPopup();
        frames(5);
        billing->productsFail = false;
        billing->requestValid = true;
        // Puts back the product that one row takes away. The lookup comes before the request is
        // validated, so without this the last row would end with GetProductInvalid and never meet
        // its own failure.
        billing->products = {"coin.pack.1"};
    }
    EXPECT_TRUE(ws.calls("CreditGoogleV2").isEmpty());
}

TEST_F(Purchase, ADesktopWithoutTheStoreSaysSoOnEveryTap)
{
    // Has to come before openCentre(), because the centre sets up the billing service as it opens.
    Billing::install(nullptr); // the host's: no store
    ASSERT_TRUE(openCentre());
    // The second tap shows that the first refusal left the flow free: a busy flow ignores taps
    // without a word.
    for (int i = 0; i < 2; ++i) {
        hub.notify.shown.clear();
        flow().startPurchase("coin.pack.1");
        // No frame runs between the tap and this check, so the notice has to be shown within
        // startPurchase itself.
        EXPECT_EQ(hub.notify.shown, QStringList{en("GooglePlayConnectionFailed")});
        EXPECT_FALSE(flow().visible());
    }
    frames(10);
    EXPECT_TRUE(ws.calls("InitCreditTrans").isEmpty());
}

TEST_F(Purchase, APendingPurchaseKeepsTheFlowBusyUntilTheStoreCompletesIt)
{
    ASSERT_TRUE(openCentre());
    billing->outcomes = {{State::Deferred, {}}};
    // Not through buy(), which waits for the flow to go idle; a deferred purchase keeps it busy.
    flow().startPurchase("coin.pack.2");
    runUntil([&] { return !billingCalls("purchase:").isEmpty(); });
    frames(10);
    EXPECT_TRUE(flow().isBusy());
    EXPECT_TRUE(flow().visible());
    // A second tap meanwhile starts nothing and says nothing.
    flow().startPurchase("coin.pack.1");
    frames(10);
    EXPECT_EQ(billingCalls("purchase:").size(), 1);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    // A copy of the request with the same transaction id, so the update is taken as the end of the
    // pending purchase and not as a new one.
    auto p = billing->lastRequested();
    p.state = State::Purchased;
    billing->update(p);
    runUntil([&] { return !centre(); });
    EXPECT_EQ(ws.calls("CreditGoogleV2").size(), 1);
    EXPECT_EQ(ws.calls("CreditGoogleV2").first().fields.value("ProductID"), "coin.pack.2");
    // 550,000 is the value of coin.pack.2. The ignored tap on coin.pack.1 would have shown up here
    // as 100,000.
    EXPECT_EQ(user()->Coin(), 125000 + 550000);
}

TEST_F(Purchase, ARefusedCreditIsCreditedLaterAndOneWhoseAnswerWasLostIsCreditedByItsRepeat)
{
    ASSERT_TRUE(openCentre());
    const double before = portalBalance();
    billing->outcomes = {{State::Purchased, {}}};
    ws.script("CreditGoogleV2", Answer::refused(0, 42, "Server busy"));
    buy();
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_TRUE(hub.notify.shown.first().startsWith("Server busy"));
    EXPECT_TRUE(hub.notify.shown.first().contains(en("YourPurchaseCreditLater")));
    EXPECT_TRUE(billingCalls("consume:").isEmpty());
    ASSERT_EQ(billing->owned.size(), 1);
    const QString txn = billing->owned.first().transactionId;
    // After a clear refusal the server has credited nothing, so the record goes back to Bought.
    // The purchase stays owned in the store until a later credit succeeds.
    EXPECT_EQ(PurchaseRecords::find(txn)->stage, Stage::Bought);

    // The retry's credit is made on the server, but its answer is lost: the
    // purchase stays sent and unconsumed.
    lobbyPortal.accountByField("nn", "nova")->insert("creditAnswers", QJsonArray{"drop"});
    pass(PurchaseCredits::RETRY_MS + 1000);
    // The retry goes out as its time comes; under load it reaches the portal later.
    ASSERT_TRUE(runUntil([&] { return ws.calls("CreditGoogleV2").size() == 2; }));
    // Leaves time for the dropped answer to have arrived, had there been one, before the states
    // are checked.
    pass(1000);
    EXPECT_EQ(portalBalance(), before + 100000);
    // Sent means that the outcome is unknown: here the portal has added the coins, but the client
    // cannot tell. Consuming now would be a guess, so the purchase stays owned and the credit is
    // repeated.
    EXPECT_EQ(PurchaseRecords::find(txn)->stage, Stage::Sent);
    EXPECT_TRUE(billingCalls("consume:").isEmpty());
    EXPECT_EQ(billing->owned.size(), 1);

    // Its repeat is answered 109 ("already credited"): credited, so consumed,
    // and the balance asked for.
    pass(2 * PurchaseCredits::RETRY_MS + 1000);
    runUntil([&] { return billing->owned.isEmpty(); });
    frames(10);
    const auto credits = ws.calls("CreditGoogleV2");
    // Three requests for one purchase: the refused one, the one whose answer was dropped, and the
    // repeat.
    ASSERT_EQ(credits.size(), 3);
    EXPECT_EQ(credits.last().answerC, 109);
    // The token must be the same in all three. It is what lets the server answer 109 to the
    // repeat; a fresh token would count the coins a second time.
    for (const auto& c : credits)
        EXPECT_EQ(c.fields.value("TokenIAP"), platform::crypto::escape(txn));
    EXPECT_EQ(portalBalance(), before + 100000);
    EXPECT_EQ(billingCalls("consume:"), QStringList{"consume:coin.pack.1"});
    EXPECT_EQ(PurchaseRecords::find(txn)->stage, Stage::Consumed);
    expectBalanceShown("nova");
    EXPECT_FALSE(PurchaseCredits::instance().isBusy());
    expectCleanCalls();
}

TEST_F(Purchase, ACreditDelayedPastTheBusyOverlayIsCreditedOnceWhenThePlayerTapsAgain)
{
    ASSERT_TRUE(openCentre());
    // Checked before at(0), and an ASSERT so that a short list stops the test here.
    ASSERT_EQ(centre()->panelContent->panelListItemPay->rows.size(), 6u);
    auto row = centre()->panelContent->panelListItemPay->rows.at(0);
    // The reply takes 6 s, longer than the overlay's 3 s, which opens a gap in which the credit is
    // out but nothing covers the buttons.
    lobbyPortal.accountByField("nn", "nova")->insert("creditReplyDelayMs", 6000);
    const double before = portalBalance();
    // Two outcomes for one expected purchase: if the second tap wrongly started another, it would
    // go through and show in the counts below.
    billing->outcomes = {{State::Purchased, {}}, {State::Purchased, {}}};
    billing->finishSucceeds = false; // a finish failure must not free the flow either
    // Tapped on the row and not through flow(), so the test takes the player's own path to the
    // purchase.
    row->onTapPrice();
    runUntil([&] { return !ws.calls("CreditGoogleV2").isEmpty(); });
    // Past the lobby's busy overlay's 3 s self-hide, the player taps again.
    for (int i = 0; i < 4 * 60; ++i)
        frame();
    // 240 frames are 4 s at 60 a second, after the overlay's 3 s and before the reply's 6 s. The
    // centre must still be open, as only the credit's answer closes it.
    ASSERT_TRUE(centre());
    EXPECT_FALSE(lobby->waiting()->visible());
    row->onTapPrice();
    frames(10);
    runUntil([&] { return !centre(); });
    frames(10);
    EXPECT_EQ(billingCalls("purchase:").size(), 1);
    EXPECT_EQ(ws.calls("CreditGoogleV2").size(), 1);
    // The second tap may not even open a transaction on the server, let alone a dialog.
    EXPECT_EQ(ws.calls("InitCreditTrans").size(), 1);
    EXPECT_EQ(portalBalance(), before + 100000);
    EXPECT_EQ(user()->Coin(), before + 100000);
    EXPECT_EQ(billingCalls("consume:").size(), 1);
}

TEST_F(Purchase, ACreditAnsweredAfterTheCentreClosedStillConsumesAndSetsTheBalance)
{
    ASSERT_TRUE(openCentre());
    lobbyPortal.accountByField("nn", "nova")->insert("creditReplyDelayMs", 2000);
    billing->outcomes = {{State::Purchased, {}}};
    flow().startPurchase("coin.pack.1");
    // Waits until the portal has the request, so that the back key falls between the credit's
    // sending and its answer 2 s later.
    runUntil([&] { return !ws.calls("CreditGoogleV2").isEmpty(); });
    popups().hidePopup(); // the back key
    frames(5);
    EXPECT_EQ(centre(), nullptr);
    for (int i = 0; i < 3 * 60; ++i)
        frame();
    runUntil([&] { return !billingCalls("consume:").isEmpty(); });
    EXPECT_EQ(user()->Coin(), 125000 + 100000);
    EXPECT_EQ(billingCalls("consume:").size(), 1);
    // The service may be let go only after the consume, which still needs it. The closed centre
    // therefore cannot take the service down while a credit is out.
    EXPECT_EQ(billing->calls.last(), "dispose");
    // The player has left the centre, so the late success changes the balance without a notice.
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(Purchase, OwnedPurchasesAtSetUpAreCreditedOnceEachAndASecondCreditIsRefused)
{
    const Billing::Purchase a{"coin.pack.1", "GPA.owned-1", "tok-a", State::Purchased};
    // The id holds "=" and a space on purpose: it must arrive escaped, as GPA.owned%3D2%20x.
    const Billing::Purchase b{"coin.pack.2", "GPA.owned=2 x", "tok-b", State::Purchased};
    // Set before the centre opens, since the centre asks for owned purchases once during its
    // set-up.
    billing->owned = {a, b};
    const double before = portalBalance();
    ASSERT_TRUE(openCentre());
    runUntil([&] { return billing->owned.isEmpty(); });
    frames(30);
    EXPECT_EQ(portalBalance(), before + 100000 + 550000);
    // The open centre's own display has to follow credits that no tap started: 125,000 + 100,000 +
    // 550,000 = 775,000.
    EXPECT_EQ(centre()->panelCoinInfo->coin, before + 100000 + 550000);
    const auto credits = ws.calls("CreditGoogleV2");
    ASSERT_EQ(credits.size(), 2);
    EXPECT_EQ(credits.at(1).fields.value("TokenIAP"), "GPA.owned%3D2%20x");
    EXPECT_EQ(billingCalls("consume:"), (QStringList{"consume:coin.pack.1", "consume:coin.pack.2"}));
    // An owned purchase was paid for earlier, so recovery goes straight to the credit and opens no
    // new transaction.
    EXPECT_TRUE(ws.calls("InitCreditTrans").isEmpty());

    // The store reports the same purchase again on a device that forgot it (a new install):
    // the server answers 109, nothing is counted twice, and it is consumed.
    platform::SharedStore::get(PurchaseRecords::STORE).clear();
    billing->owned = {a};
    popups().hideAllPopup();
    frames(10);
    ASSERT_TRUE(openCentre());
    runUntil([&] { return billing->owned.isEmpty(); });
    frames(10);
    // With its record gone the client cannot know that the purchase was credited, so it has to
    // ask. The third request is expected; only its answer keeps the balance right.
    ASSERT_EQ(ws.calls("CreditGoogleV2").size(), 3);
    EXPECT_EQ(ws.calls("CreditGoogleV2").last().answerC, 109);
    EXPECT_EQ(portalBalance(), before + 100000 + 550000);
    EXPECT_EQ(billingCalls("consume:").size(), 3);
    expectBalanceShown("nova");
}

TEST_F(Purchase, ACreditedPurchaseWhoseConsumeFailedIsConsumedLaterWithoutASecondCredit)
{
    ASSERT_TRUE(openCentre());
    billing->outcomes = {{State::Purchased, {}}};
    billing->consumeSucceeds = false;
    const double before = portalBalance();
    buy();
    EXPECT_EQ(portalBalance(), before + 100000);
    ASSERT_EQ(billing->owned.size(), 1);
    // Credited is a stage of its own, between Sent and Consumed. It tells the retry that the coins
    // are in and only the consume is left.
    EXPECT_EQ(PurchaseRecords::find(billing->owned.first().transactionId)->stage, Stage::Credited);
    // The consume is retried, with no second credit.
    billing->consumeSucceeds = true;
    pass(PurchaseCredits::RETRY_MS + 1000);
    // The reopened centre below asks for owned purchases again and must not send the credit a
    // second time either.
    runUntil([&] { return billing->owned.isEmpty(); });
    ASSERT_TRUE(openCentre());
    frames(10);
    EXPECT_EQ(ws.calls("CreditGoogleV2").size(), 1);
    // The failed consume and its retry.
    EXPECT_EQ(billingCalls("consume:").size(), 2);
    EXPECT_EQ(portalBalance(), before + 100000);
    EXPECT_FALSE(centre()->purchaseIAP->isBusy());
}

TEST_F(Purchase, EveryBusyStateEndsWithANoticeAndNothingIsConsumedOnADeadline)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        // Read once before the tap and polled after it; a higher number means that the step was
        // reached and its deadline is running.
        std::function<qsizetype()> asked; // how often the step that hangs has been asked for
        double wait;
        QString notice;
    };
    // The rows follow the order of a purchase, and each makes one step hang. The dialog row
    // arranges nothing: with no outcome left in the script, the store leaves the dialog
    // unanswered.
    const QList<Row> table{
        {"the owned-purchase query", [this] { billing->ownedQueryHangs = true; },
         [this] { return billingCalls("queryOwned").size(); }, PurchaseCredits::OWNED_MS, "YourPurchaseStoreNoAnswer"},
        {"the product lookup", [this] { billing->productsHang = true; },
         [this] { return billingCalls("getProducts:").size(); }, PurchaseIAP::PRODUCTS_MS, "YourPurchaseStoreNoAnswer"},
        {"the purchase dialog", [] {}, [this] { return billingCalls("purchase:").size(); }, PurchaseIAP::DIALOG_MS,
         "YourPurchaseStorePending"},
        {"the credit", [this] { ws.script("CreditGoogleV2", Answer::hang()); billing->outcomes = {{State::Purchased, {}}}; },
         [this] { return ws.calls("CreditGoogleV2").size(); }, PurchaseCredits::CREDIT_MS, "YourPurchaseCreditLater"},
    };
    ASSERT_TRUE(openCentre());
    const double before = portalBalance();
    Billing::Purchase dialog;
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        hub.notify.shown.clear();
        const qsizetype consumes = billingCalls("consume:").size();
        row.arrange();
        // Taken after arrange() and before the tap, so only this round's request can raise the
        // count.
        const qsizetype asked = row.asked();
        flow().startPurchase("coin.pack.1");
        // The deadline runs from the step that hangs; replies before it come over the network.
        ASSERT_TRUE(runUntil([&] { return row.asked() > asked; }));
        frames(10);
        EXPECT_TRUE(flow().isBusy());
        // One second past the step's own limit, after which the flow must have freed itself.
        pass(row.wait + 1000);
        EXPECT_FALSE(flow().isBusy());
        EXPECT_FALSE(flow().visible());
        EXPECT_EQ(hub.notify.shown, QStringList{en(row.notice)});
        // Running out of time proves nothing about the credit. A purchase consumed here would be
        // gone from the store with its coins perhaps never given.
        EXPECT_EQ(billingCalls("consume:").size(), consumes);
        if (row.notice == "YourPurchaseStorePending")
            dialog = billing->lastRequested();
        // The hangs are lifted before the next tap, which would otherwise get stuck at the same
        // step.
        billing->ownedQueryHangs = false;
        billing->productsHang = false;
        ws.clearScripts();
        // The next tap is not ignored.
        hub.notify.shown.clear();
        billing->outcomes = {{State::Cancelled, {}}};
        buy();
        // value(0) gives an empty string for an empty list, so a missing notice fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(hub.notify.shown.value(0), en("YourPurchaseCancelled"));
    }
    // The purchase whose dialog outlived its flow and the one whose credit
    // timed out are credited once each, then consumed.
    ASSERT_FALSE(dialog.transactionId.isEmpty());
    // The store completes the dialog long after its flow gave up. With no flow waiting for it, the
    // credit has to start from the store's update alone.
    dialog.state = State::Purchased;
    billing->update(dialog);
    pass(3 * PurchaseCredits::RETRY_MS);
    runUntil([&] { return billing->owned.isEmpty() && !PurchaseCredits::instance().isBusy(); });
    EXPECT_TRUE(billing->owned.isEmpty());
    // Of the four hanging rounds only two led to a paid purchase, the dialog's and the credit's:
    // 125,000 + 2 × 100,000 = 325,000.
    EXPECT_EQ(portalBalance(), before + 2 * 100000);
    EXPECT_EQ(billingCalls("consume:"), (QStringList{"consume:coin.pack.1", "consume:coin.pack.1"}));
    for (const PurchaseRecord& r : PurchaseRecords::all())
        EXPECT_EQ(r.stage, Stage::Consumed) << r.transactionId.toStdString();
    expectBalanceShown("nova");
}

TEST_F(Purchase, ACentreReopenedWhileACreditIsOutSendsItOnceAndKeepsTheServiceItShares)
{
    ASSERT_TRUE(openCentre());
    const double before = portalBalance();
    lobbyPortal.accountByField("nn", "nova")->insert("creditReplyDelayMs", 5000);
    billing->outcomes = {{State::Purchased, {}}};
    flow().startPurchase("coin.pack.1");
    ASSERT_TRUE(runUntil([&] { return !ws.calls("CreditGoogleV2").isEmpty(); }));
    popups().hidePopup();
    frames(30);
    ASSERT_EQ(centre(), nullptr);
    ASSERT_TRUE(openCentre());
    // Counted once the second centre is open, so a dispose from closing the first is already
    // included.
    const qsizetype disposes = billingCalls("dispose").size();
    pass(6000);
    ASSERT_TRUE(runUntil([&] { return billing->owned.isEmpty() && !PurchaseCredits::instance().isBusy(); }));
    // The new centre finds the purchase still owned while its credit is on the way. It must leave
    // that credit alone rather than send its own.
    EXPECT_EQ(ws.calls("CreditGoogleV2").size(), 1);
    EXPECT_EQ(portalBalance(), before + 100000);
    // The late answer let go of its share only: the new centre's service stays.
    EXPECT_EQ(billingCalls("dispose").size(), disposes);
    ASSERT_TRUE(centre());
    EXPECT_TRUE(flow().isSetup());
    // The delay belongs to the account and would hold up the next credit as well.
    lobbyPortal.accountByField("nn", "nova")->remove("creditReplyDelayMs");
    billing->outcomes = {{State::Purchased, {}}};
    buy("coin.pack.2");
    // A full purchase shows that the kept service still works: 125,000 + 100,000 + 550,000 =
    // 775,000.
    EXPECT_EQ(portalBalance(), before + 100000 + 550000);
    EXPECT_EQ(ws.calls("CreditGoogleV2").size(), 2);
    expectBalanceShown("nova");
}

TEST_F(Purchase, APurchaseWhoseRecordCannotBeWrittenIsNotSentAndIsCreditedOnceStorageTakesIt)
{
    ASSERT_TRUE(openCentre());
    const double before = portalBalance();
    // A folder where the records' file goes: every write of it fails.
    const QString file = platform::SharedStore::get(PurchaseRecords::STORE).filePath();
    // mkpath makes a directory under the file's own name, so the records cannot be written there.
    ASSERT_TRUE(QDir().mkpath(file));
    billing->outcomes = {{State::Purchased, {}}};
    buy();
    EXPECT_EQ(hub.notify.shown, QStringList{en("YourPurchaseNotSaved")});
    // The record has to be stored before the credit leaves. Without it a restart could not tell
    // whether the credit had been sent, so nothing goes out and the purchase stays owned for a
    // later try.
    EXPECT_TRUE(ws.calls("CreditGoogleV2").isEmpty());
    EXPECT_TRUE(billingCalls("consume:").isEmpty());
    EXPECT_EQ(billing->owned.size(), 1);
    EXPECT_TRUE(PurchaseRecords::all().isEmpty());
    EXPECT_FALSE(flow().isBusy());

    // Storage takes writes again: the next centre records it and credits it once.
    ASSERT_TRUE(QDir(file).removeRecursively());
    // Recovery runs when a centre is set up, so the old centre has to be gone before the next one
    // opens.
    popups().hideAllPopup();
    frames(30);
    ASSERT_TRUE(openCentre());
    runUntil([&] { return billing->owned.isEmpty() && !PurchaseCredits::instance().isBusy(); });
    // One request in the whole test: the first attempt sent none.
    EXPECT_EQ(ws.calls("CreditGoogleV2").size(), 1);
    EXPECT_EQ(portalBalance(), before + 100000);
    ASSERT_EQ(PurchaseRecords::all().size(), 1);
    EXPECT_EQ(PurchaseRecords::all().first().stage, Stage::Consumed);
    expectBalanceShown("nova");
}

TEST_F(Purchase, TheTransactionIdIsEscapedOnceByThePercentRule)
{
    // "=" becomes %3D and the space %20, while the dots, hyphens and underscores of a usual id
    // stay as they are. Escaping twice would turn %3D into %253D.
    EXPECT_EQ(PurchaseIAP::tokenIAP("a=b c"), "a%3Db%20c");
    EXPECT_EQ(PurchaseIAP::tokenIAP("GPA.1234-5678_90"), "GPA.1234-5678_90");
    // The code unit is escaped, not its UTF-8 bytes: U+00E9 fits two hex digits and gives %E9,
    // where UTF-8 would give %C3%A9. U+0100 does not fit and takes the four-digit form %u0100.
    EXPECT_EQ(PurchaseIAP::tokenIAP(QString::fromUtf8("x\u00e9\u0100")), "x%E9%u0100");
}

} // namespace
