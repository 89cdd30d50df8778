// The deposit forms over the payment centre: what "ct" opened them with,
// "st" sent once with the chosen values and the escaped receiver name, the
// balance only from a real new one, copies, the peso page's accounts grid,
// the keyboard lift and the screenshots.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupaward/PopupAwardCoin.h"

#include "lobby/popup/popupbuyiap/PopupDeposit.h"
#include "lobby/popup/popupbuyiap/panel/content/listitempay/PanelListItemPayIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/listwallet/PanelListWallet.h"
#include "platform/extensions/Clipboard.h"
#include "platform/ui/Label.h"
#include "support/LayoutAudit.h"

using namespace mirvo::lobby;
using namespace paytest;

namespace {

// Fixture for the deposit forms: each test starts in a signed-in lobby, opens a form through
// openDeposit and reads what was sent from the scripted service and what was copied from the
// copied list.
class Deposit : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        platform::Clipboard::setWriter([this](const QString& t) { copied << t; });
        signedInLobby();
    }
    void TearDown() override
    {
        // The writer set in SetUp captures this fixture, so it is replaced by an empty one before
        // the fixture and its copied list are destroyed.
        platform::Clipboard::setWriter({});
        PaymentTest::TearDown();
    }
    // Looked up anew on each call and null while the form is not open, so tests assert it before
    // use and waits that may outlive the form check it first.
    PopupDepositStep1* form() { return popups().content(PopupManager::contentDepositStep1).get(); }
    PopupDepositPhStep1* peso()
    {
        return popups().content(PopupManager::contentPopupDepositPhStep1).get();
    }
    // Opens the deposit list and taps a packet of a wallet (0 GCash in pesos, 1 Bank in dollars).
    void openDeposit(int wallet)
    {
        // A failed ASSERT here leaves only this helper and the test goes on, so callers check
        // form() or peso() afterwards.
        ASSERT_TRUE(openCentre());
        centre()->callDeposit();
        auto& wallets = *centre()->panelContent->panelListWallet;
        auto& list = *centre()->panelContent->panelListItemPay;
        frames(2);
        runUntil([&] { return !lobby->waiting()->visible(); });
        ASSERT_FALSE(wallets.items.empty());
        ASSERT_EQ(list.dataInfo.value("type").toInt(), pay::DEPOSIT_ID);
        frames(5);
        // Wallet 0 is used as the list opens, without a tap. For another wallet the item's touch
        // callback is called directly with the item itself.
        if (wallet > 0)
            wallets.items[wallet]->cbOnTouch(wallets.items[wallet].get());
        list.rows.at(0)->onTapPrice();
        // The two pages show readiness differently: the dollar form by its visible content, the
        // peso page by the waiting overlay being gone.
        runUntil([&] { return (form() && form()->layoutContent->visible()) || (peso() && !lobby->waiting()->visible()); });
        frames(30);
    }
    QStringList copied;
};

TEST_F(Deposit, TheFormShowsTheOrderAndSendsItOnceWithTheEscapedName)
{
    openDeposit(1);
    PopupDepositStep1* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->textId->text(), "DP-1001-1");
    EXPECT_EQ(f->textCoinChange->text(), "$10");
    EXPECT_EQ(f->textAmount->text(), "10");
    EXPECT_EQ(f->textName->text(), "Mirvo Ltd");
    EXPECT_EQ(f->textWingId->text(), "VN-0001");
    EXPECT_EQ(f->textWalletName->text(), "BANK");
    EXPECT_EQ(f->textStep1->text(), "Pay with your Bank wallet");

    // The account number is still empty, so this send stops at a notice and no request goes out.
    f->send();
    EXPECT_EQ(hub.notify.shown.last(), en("key_deposit_account_number_empty"));
    EXPECT_TRUE(ws.calls("st").isEmpty());

    // Read before the accepted send, because the portal raises the balance while answering it.
    const double before = portalBalance();
    // Two spaces do not count as empty: they pass the check and reach the server untrimmed as
    // "sid".
    f->inputCode->setText("  ");
    f->send();
    f->send(); // pending: nothing more
    runUntil([&] { return !popups().isShow(); });
    frames(20);
    // Three sends make one request: the first stopped at the empty input, the third at the pending
    // second.
    ASSERT_EQ(ws.calls("st").size(), 1);
    const auto st = ws.calls("st").first();
    EXPECT_EQ(st.fields.value("rid"), "22");
    EXPECT_EQ(st.fields.value("st"), "2");
    EXPECT_EQ(st.fields.value("xid"), "DP-1001-1");
    EXPECT_EQ(st.fields.value("sid"), "  ");
    EXPECT_EQ(st.fields.value("vid"), "VN-0001");
    // The name shown as "Mirvo Ltd" arrives with its space still written as %20, while the spaces
    // of "sid" above arrive plain.
    EXPECT_EQ(st.fields.value("rna"), "Mirvo%20Ltd");
    EXPECT_EQ(portalBalance(), before + 100000);
    EXPECT_EQ(user()->Coin(), before + 100000);
    EXPECT_EQ(LoginApi::myCoin(), before + 100000);
    EXPECT_TRUE(user()->IsShowWithdraw());
    ASSERT_TRUE(lobby->vipManager);
    // The award opens on the vipManager's own layer, which is why popups() can already report
    // nothing shown.
    EXPECT_NE(lobby->vipManager->content(PopupManager::contentAwardCoin), nullptr);
    expectCleanCalls();
}

TEST_F(Deposit, RefusalsKeepTheFormAndAnAnswerWithoutABalanceChangesNothing)
{
    openDeposit(1);
    ASSERT_TRUE(form());
    form()->inputCode->setText("acc-1");
    // Each refusal shows the text of its key with the code appended, so 102 ends in " [102]".
    const QList<std::pair<int, QString>> table{{102, "error_deposit_info_null"},
                                               {103, "error_deposit_setting_invalid"},
                                               {104, "error_deposit_info_invalid"}};
    for (const auto& [code, key] : table) {
        ws.script("st", Answer::refused(0, code));
        form()->send();
        // The sender must be free again after a refusal, or the next row's send would be dropped
        // as pending.
        runUntil([&] { return !form()->sender.busy(); });
        frames(5);
        EXPECT_EQ(hub.notify.shown.last(), en(key) + QStringLiteral(" [%1]").arg(code));
        EXPECT_TRUE(form()->layoutContent->visible());
    }
    // An empty 502 while the network flag is up is reported with code 6666, not 502, and leaves
    // the form open for the next send.
    ws.script("st", Answer::raw("", 502));
    form()->send();
    runUntil([&] { return !form()->sender.busy(); });
    EXPECT_EQ(hub.notify.shown.last(), en("error_code_api_not_return_callback") + " [6666]");
    const double coin = user()->Coin();
    // An accepted answer whose "oi" is 0 still closes the form, but 0 is not taken as the balance
    // and "isw" false does not hide the withdrawal.
    ws.script("st", Answer::ok(QJsonObject{{"oi", 0}, {"isw", false}}));
    form()->send();
    runUntil([&] { return !popups().isShow(); });
    frames(10);
    EXPECT_EQ(hub.notify.shown.last(), en("key_deposit_transaction_sent"));
    EXPECT_EQ(user()->Coin(), coin);
    EXPECT_TRUE(user()->IsShowWithdraw());
}

TEST_F(Deposit, NoAnswerWithoutNetworkClosesEveryPopup)
{
    openDeposit(1);
    ASSERT_TRUE(form());
    form()->inputCode->setText("acc-1");
    ws.script("st", Answer::raw("", 502));
    // With the flag down, the same empty 502 is treated as a lost connection: the notice changes
    // and the popups close. The flag belongs to a shared instance, so it is raised again below,
    // with no ASSERT in between that could return early.
    mirvo::AppInfo::getInstance().isNetwork = false;
    form()->send();
    runUntil([&] { return !form() || !form()->sender.busy(); });
    frames(20);
    mirvo::AppInfo::getInstance().isNetwork = true;
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    EXPECT_FALSE(popups().isShow());
    EXPECT_FALSE(lobby->waiting()->visible());
}

TEST_F(Deposit, ANewOpeningShowsOnlyItsOwnOrder)
{
    openDeposit(1);
    popups().hideAllPopup();
    frames(20);
    openDeposit(1);
    ASSERT_TRUE(form());
    // The first opening took order DP-1001-1, so the second must show the next number and not the
    // earlier text.
    EXPECT_EQ(form()->textId->text(), "DP-1001-2");
    EXPECT_EQ(form()->inputCode->text(), "");
}

TEST_F(Deposit, CopiesPutTheTextOnTheClipboardWithOneBubble)
{
    openDeposit(1);
    ASSERT_TRUE(form());
    // Both copies run with no frame between them, yet both texts arrive in order. The single
    // bubble is visible at once and hidden within 50 frames.
    form()->copy(form()->textId->text(), form()->iconCopy.get(), {80, 0});
    form()->copy(form()->textWingId->text(), form()->iconCopyWingId.get(), {0, -50});
    EXPECT_EQ(copied, (QStringList{"DP-1001-1", "VN-0001"}));
    ASSERT_TRUE(form()->bubble);
    EXPECT_TRUE(form()->bubble->visible());
    frames(50);
    EXPECT_FALSE(form()->bubble->visible());
}

TEST_F(Deposit, TheReceiverOfAListIsItsFirstAccount)
{
    // "vid" comes either as an array of accounts or as a plain string. From an array both number
    // and name are taken from its first entry; otherwise they are read from the object itself.
    const QJsonObject list{{"vid", QJsonArray{QJsonObject{{"vid", "0917-1"}, {"rna", "Ana"}},
                                              QJsonObject{{"vid", "0917-2"}, {"rna", "Ben"}}}}};
    EXPECT_EQ(DepositReceiver::of(list).vid, "0917-1");
    EXPECT_EQ(DepositReceiver::of(list).rna, "Ana");
    const QJsonObject one{{"vid", "0917-9"}, {"rna", "Cy"}};
    EXPECT_EQ(DepositReceiver::of(one).vid, "0917-9");
}

TEST_F(Deposit, ThePesoPageLaysOutItsAccountsTwoToARow)
{
    openDeposit(0);
    PopupDepositPhStep1* p = peso();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cells.size(), 1u);
    EXPECT_EQ(p->textAmount->text(), "php 100");
    const QJsonArray three{QJsonObject{{"vid", "0917-1"}, {"rna", "Ana"}},
                           QJsonObject{{"vid", "0917-2"}, {"rna", "Ben\nSecond line"}},
                           QJsonObject{{"vid", "0917-3"}, {"rna", "Cy"}}};
    // Parsing again replaces the cells: the one account from the opening gives way to three, not
    // four.
    p->parserData(p->data, QJsonObject{{"vid", three}, {"am", 100}, {"cc", "PHP"}, {"xid", "DP-x"}});
    ASSERT_EQ(p->cells.size(), 3u);
    EXPECT_EQ(p->cells[0]->y(), p->cells[1]->y());
    EXPECT_EQ(p->cells[1]->x(), 349);
    // Ben's name has two lines, and Ana's cell beside it takes the same height, so the row stays
    // even.
    EXPECT_EQ(p->cells[0]->height(), p->cells[1]->height());
    EXPECT_EQ(p->cells[2]->x(), 0);
    // Rows overlap by one unit: under a first row 100 high, the third cell would start 99 below
    // the first.
    EXPECT_EQ(p->cells[2]->y(), p->cells[0]->y() + p->cells[0]->height() - 1);
    EXPECT_EQ(p->lastRowTop, p->cells[2]->y());
    // The index counts from zero over the latest parsed accounts, so 1 copies 0917-2.
    p->copyAccount(1);
    p->copyAccount(0);
    EXPECT_EQ(copied, (QStringList{"0917-2", "0917-1"}));
    ASSERT_TRUE(p->bubble);
    EXPECT_TRUE(p->bubble->visible());
    frames(50);
    EXPECT_FALSE(p->bubble->visible());
    // A "vid" that is neither array nor string yields no accounts: the old cells go and lastRowTop
    // is 144.
    p->parserData(p->data, QJsonObject{{"vid", 42}, {"am", 100}});
    EXPECT_TRUE(p->cells.empty());
    EXPECT_EQ(p->lastRowTop, 144);
}

TEST_F(Deposit, ScreenshotsOfBothFormsAndALift)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        popups().hideAllPopup();
        frames(20);
        // Set while no popup is open, so both forms below are opened under the new language.
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        openDeposit(1);
        ASSERT_TRUE(form());
        shootPayments("deposit_form", lang);
        form()->tweenPositionPopupInput();
        frames(30);
        shootPayments("deposit_form_keyboard", lang);
        popups().hideAllPopup();
        frames(20);
        openDeposit(0);
        ASSERT_TRUE(peso());
        // The page covers the lobby's bars, which stay shown behind it.
        testsupport::LayoutAudit audit;
        // A std::function because the lambda calls itself down the tree. Only text objects are
        // exempted; other objects are just walked through.
        std::function<void(platform::DisplayObject*)> exemptAll = [&](platform::DisplayObject* o) {
            if (dynamic_cast<platform::TextField*>(o) || dynamic_cast<platform::Label*>(o))
                audit.exempt(o, "under the peso page's white background");
            if (auto* c = dynamic_cast<platform::DisplayObjectContainer*>(o))
                for (auto& ch : c->children())
                    exemptAll(ch.get());
        };
        // The casts give the list one element type, and a bar that is null is skipped.
        for (platform::DisplayObject* bar : {static_cast<platform::DisplayObject*>(lobby->header.get()),
                                             static_cast<platform::DisplayObject*>(lobby->middle.get()),
                                             static_cast<platform::DisplayObject*>(lobby->footer.get()),
                                             static_cast<platform::DisplayObject*>(lobby->broadCast())})
            if (bar)
                exemptAll(bar);
        // The audit goes in with its exemptions already made, so they must be collected before
        // this shot.
        shootPayments("deposit_peso", lang, audit);
    }
}

} // namespace
