// The withdrawal in two steps over the payment centre: the step-1 values and
// checks, the hand-over to step 2, "swd" sent once with the balance lowered
// on the portal, refusals, BACK, the keyboard lift and the screenshots.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupbuyiap/PopupWithdraw.h"
#include "lobby/popup/popupbuyiap/panel/content/listitempay/PanelListItemPayIAP.h"

using namespace mirvo::lobby;
using namespace paytest;

namespace {

// Drives a withdrawal through its two popups: step 1 turns an amount of money into coins and
// checks it, step 2 takes the receiver's account and sends "swd". openStep1 goes the player's way,
// from the centre's withdraw tab to a tap on a packet, and the tests then type, move on or go
// back. The sums rest on one packet of 100 at 1,200 coins each and a balance of 125,000, and the
// portal's balance shows whether a withdrawal really took place.
class Withdraw : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        signedInLobby();
        user()->setIsShowDeposit(false);
    }
    // Null while the popup is not there, which the tests use to see whether a step is open.
    PopupWithdrawStep1* step1() { return popups().content(PopupManager::contentWithdrawStep1).get(); }
    PopupWithdrawStep2* step2() { return popups().content(PopupManager::contentWithdrawStep2).get(); }
    void openStep1(int row = 0)
    {
        ASSERT_TRUE(openCentre());
        centre()->callWithdraw();
        auto& list = *centre()->panelContent->panelListItemPay;
        // Both conditions are needed: the list may still hold the store's rows after the switch,
        // and the withdraw type may be set before its rows are there. A tap too early would hit
        // the wrong row or none.
        runUntil([&] { return list.dataInfo.value("type").toInt() == pay::WITHDRAW_ID && !list.rows.empty(); });
        frames(5);
        centre()->panelContent->panelListItemPay->rows.at(row)->onTapPrice();
        runUntil([&] { return step1() && step1()->layoutContent->visible(); });
        frames(10);
    }
    // Losing the focus is part of the input: that is when the amount is capped and the coins are
    // worked out again, so setting the text alone is not enough.
    void typeAndLeave(platform::TextInput& input, const QString& text)
    {
        input.setFocus();
        input.setText(text);
        input.clearFocus();
        frames(5);
    }
};

TEST_F(Withdraw, StepOneWorksOutTheValuesOfThePacket)
{
    openStep1();
    PopupWithdrawStep1* s = step1();
    // A failed ASSERT inside openStep1 leaves only that helper, so the test checks the popup again
    // before using it.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->amount, 100);
    EXPECT_EQ(s->exchangeRate, 1200);
    // 100 × 1,200 = 120,000 coins, which leaves 125,000 − 120,000 = 5,000.
    EXPECT_EQ(s->subtract, 120000);
    EXPECT_EQ(s->resultBalance, 5000);
    EXPECT_EQ(s->lastReceiverId, "09171234567");
    EXPECT_EQ(s->textBalance->text(), "125,000");
    EXPECT_EQ(s->textRateCoin->text(), "120,000");
    EXPECT_EQ(s->textRateDollar->text(), "100 PHP");
    EXPECT_EQ(s->labelWithdrawDollar->text(), "PHP");
    EXPECT_EQ(s->inputCode->text(), "100");
    expectCleanCalls();
}

TEST_F(Withdraw, TheAmountIsCheckedBeforeStepTwo)
{
    openStep1();
    PopupWithdrawStep1* s = step1();
    ASSERT_TRUE(s);
    // GCash: 1,200 coins a peso, at most 5,000 pesos, a balance of 125,000 coins.
    const QString invalid = en("key_withdraw_amount_number_invalid");
    // The order of the checks shows in the rows. Text that is not a plain number is invalid; then
    // 0.0001 × 1,200 = 0.12 is no whole coin; 6000 is over the cap and is told so, although it is
    // over the balance too; 200 × 1,200 = 240,000 exceeds 125,000. 104.16 passes, as it makes
    // exactly 124,992 coins.
    const QList<std::tuple<const char*, QString, QString>> table{
        {"empty", "", en("key_withdraw_amount_number_empty")},
        {"spaces", "   ", invalid},
        {"surrounding space", " 50", invalid},
        {"letters", "abc", invalid},
        {"unicode", QString::fromUtf8("5\u20ac"), invalid},
        {"full-width digits", QString::fromUtf8("\uff15\uff10"), invalid},
        {"Arabic-Indic digits", QString::fromUtf8("\u0665\u0660"), invalid},
        {"exponent", "1e2", invalid},
        {"sign", "+50", invalid},
        {"minus", "-50", invalid},
        {"grouping", "1,5", invalid},
        {"two points", "1.2.3", invalid},
        {"zero", "0", invalid},
        {"a fraction of a coin", "0.0001", en("key_withdraw_amount_whole_coins")},
        {"over the cap", "6000", "You can withdraw at most 5000"},
        {"overflow", "99999999999999999999999", "You can withdraw at most 5000"},
        {"6,000 digits", QString(6000, '1'), invalid},
        {"6,000 letters", QString(6000, 'a'), invalid},
        {"over the balance", "200", en("error_withdraw_enough_money")},
        {"whole", "50", ""},
        {"whole coins from a fraction of a peso", "104.16", ""},
    };
    // validate() returns the refusal's text, and an empty string means the amount is accepted.
    for (const auto& [name, typed, refusal] : table)
        EXPECT_EQ(s->validate(typed), refusal) << name;
    // Leaving the input caps a plain amount; any other text stays as typed
    // (never read as another number) and takes no coins.
    typeAndLeave(*s->inputCode, "9000");
    // Capped to the limit of 5,000 only. The balance would cover far less, but that is for
    // validate() to refuse.
    EXPECT_EQ(s->inputCode->text(), "5000");
    for (const QString& typed : {QString(), QString("1e2"), QString("1.2.3"), QString::fromUtf8("\uff15\uff10")}) {
        typeAndLeave(*s->inputCode, typed);
        EXPECT_EQ(s->inputCode->text(), typed);
        EXPECT_EQ(s->textSubtract->text(), "0");
    }
    // The input still holds the full-width digits from the loop's last round, so step 2 must not
    // open.
    EXPECT_FALSE(s->goToStep2());
    EXPECT_EQ(step2(), nullptr);
    EXPECT_EQ(hub.notify.shown.last(), invalid);
}

TEST_F(Withdraw, StepTwoSendsTheWithdrawalOnceAndLowersTheBalance)
{
    openStep1();
    typeAndLeave(*step1()->inputCode, "50");
    ASSERT_TRUE(step1()->goToStep2());
    runUntil([&] { return step2() && step2()->layoutContent->visible(); });
    frames(10);
    PopupWithdrawStep2* s = step2();
    ASSERT_TRUE(s);
    // 50 × 1,200.
    EXPECT_EQ(s->textSubtract->text(), "60,000");
    EXPECT_EQ(s->textRecieve->text(), "+ 50 php");
    EXPECT_EQ(s->labelAccount->text(), "Your GCash account");
    EXPECT_EQ(s->inputCode->text(), "09171234567");

    s->inputCode->setText("");
    s->_callWithdrawAction();
    EXPECT_EQ(hub.notify.shown.last(), en("key_deposit_account_number_empty"));
    EXPECT_TRUE(ws.calls("swd").isEmpty());

    // The space is deliberate: the account is sent as typed, as the "vid" check below shows.
    s->inputCode->setText("0917 555");
    ws.script("swd", Answer::refused(0, 106));
    s->_callWithdrawAction();
    // Sending is switched off within the call itself, before an answer can arrive. That is what
    // makes the second tap harmless.
    EXPECT_FALSE(s->sendEnabled());
    s->_callWithdrawAction(); // a second tap while the first is out sends nothing
    runUntil([&] { return s->sendEnabled(); });
    frames(5);
    EXPECT_EQ(ws.calls("swd").size(), 1);
    // The server's code is added to the message in brackets.
    EXPECT_EQ(hub.notify.shown.last(), en("error_withdraw_enough_money") + " [106]");
    // A refusal keeps step 2 open with the account typed, so the player can send again.
    EXPECT_NE(step2(), nullptr);

    const double before = portalBalance();
    s->_callWithdrawAction();
    // Two requests in all: the refused one and the accepted one, which also closes the popup.
    runUntil([&] { return ws.calls("swd").size() == 2 && popups().content(PopupManager::contentWithdrawStep2) == nullptr; });
    frames(20);
    const auto swd = ws.calls("swd").last();
    EXPECT_EQ(swd.fields.value("tc"), "GCASH");
    EXPECT_EQ(swd.fields.value("vid"), "0917 555");
    EXPECT_EQ(swd.fields.value("am"), "50");
    // The portal itself has to be lower by 60,000; the two local copies below could agree with
    // each other and still be wrong.
    EXPECT_EQ(portalBalance(), before - 60000);
    EXPECT_EQ(user()->Coin(), before - 60000);
    EXPECT_EQ(LoginApi::myCoin(), before - 60000);
    EXPECT_EQ(hub.notify.shown.last(), en("key_withdraw_transaction_sent"));
    EXPECT_FALSE(popups().isShow());
    expectBalanceShown("nova");
    expectCleanCalls();
}

TEST_F(Withdraw, NoAnswerKeepsStepTwoWithTheNetworkAndClosesAllWithout)
{
    openStep1();
    typeAndLeave(*step1()->inputCode, "50");
    ASSERT_TRUE(step1()->goToStep2());
    runUntil([&] { return step2() && step2()->layoutContent->visible(); });
    // The order matters: with the network step 2 stays open and serves the second round, while the
    // round without it closes everything.
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network);
        ws.script("swd", Answer::raw("", 502));
        mirvo::AppInfo::getInstance().isNetwork = network;
        step2()->_callWithdrawAction();
        // The wait ends on a notice, so the first round clears its own; otherwise the second would
        // stop at once on the old one.
        runUntil([&] { return !hub.notify.shown.isEmpty() && !lobby->waiting()->visible(); });
        frames(20);
        // isNetwork belongs to a shared instance and is put back before the checks, because a
        // failed ASSERT would return and leave later tests offline.
        mirvo::AppInfo::getInstance().isNetwork = true;
        if (network) {
            EXPECT_EQ(hub.notify.shown.last(), en("error_code_api_not_return_callback") + " [6666]");
            EXPECT_TRUE(popups().isShow());
            ASSERT_TRUE(step2());
            EXPECT_TRUE(step2()->sendEnabled());
            hub.notify.shown.clear();
        } else {
            EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGeneral("CheckInternet"));
            EXPECT_FALSE(popups().isShow());
        }
    }
    // Neither unanswered attempt may cost coins.
    EXPECT_EQ(portalBalance(), 125000);
}

TEST_F(Withdraw, BackShowsStepOneWithTheAmountTyped)
{
    openStep1();
    typeAndLeave(*step1()->inputCode, "20");
    ASSERT_TRUE(step1()->goToStep2());
    runUntil([&] { return step2() && step2()->layoutContent->visible(); });
    popups().hidePopup(); // BACK
    runUntil([&] { return step1() && step1()->layoutContent->visible(); });
    frames(10);
    EXPECT_EQ(step2(), nullptr);
    // Step 1 must come back with the player's 20 and not the packet's 100, and its coins must
    // match: 20 × 1,200 = 24,000.
    EXPECT_EQ(step1()->inputCode->text(), "20");
    EXPECT_EQ(step1()->textSubtract->text(), "24,000");
}

TEST_F(Withdraw, TheKeyboardLiftsTheFormToItsInput)
{
    openStep1();
    PopupMain* frame = popups().getPopupMain();
    const double rest = frame->y();
    PopupWithdrawStep1* s = step1();
    // Only an input below 252 lifts the form, so without this the test could pass with no movement
    // at all.
    ASSERT_GT(s->pointInputActive, 252);
    s->tweenPositionPopupInput();
    frames(20);
    // The frame rises by the distance beyond 252: an input at 300 would move it up by 48. y grows
    // downwards, hence the minus.
    EXPECT_NEAR(frame->y(), rest - (s->pointInputActive - 252), 0.01);
    s->resetPositionPopupInput();
    frames(20);
    EXPECT_NEAR(frame->y(), rest, 0.01);
}

TEST_F(Withdraw, ScreenshotsOfBothStepsAndALift)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        popups().hideAllPopup();
        frames(20);
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        openStep1();
        ASSERT_TRUE(step1());
        frames(30);
        shootPayments("withdraw_step1", lang);
        step1()->tweenPositionPopupInput();
        frames(30);
        shootPayments("withdraw_step1_keyboard", lang);
        // The form is set back down before typing, so the step 2 shot does not start from a lifted
        // frame.
        step1()->resetPositionPopupInput();
        frames(20);
        typeAndLeave(*step1()->inputCode, "50");
        ASSERT_TRUE(step1()->goToStep2());
        runUntil([&] { return step2() && step2()->layoutContent->visible(); });
        frames(30);
        shootPayments("withdraw_step2", lang);
        popups().hideAllPopup();
        frames(20);
        // Step 1 served this withdrawal and stays for the next one; a new Lobby language builds it anew.
        if (auto c = popups().content(PopupManager::contentWithdrawStep1))
            c->destroy();
    }
}

} // namespace
