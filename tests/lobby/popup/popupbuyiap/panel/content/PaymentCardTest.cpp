// The scratch-card panel: "gsc" operators, values and prices, the form's
// checks, one "cc" with the highlighted operator under a slow answer, the
// portal's later credit, the soft-keyboard lift and the screenshots.
#include "lobby/popup/PaymentTestHub.h"

#include "lobby/popup/popupbuyiap/panel/content/PanelCard.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/ScrollContainer.h"

using namespace mirvo::lobby;
using namespace paytest;

namespace {

class Card : public PaymentTest {
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        PanelCard::random = [] { return 0.8; }; // digit 7
        signedInLobby();
        ASSERT_TRUE(openCentre());
        centre()->callCard();
        frames(5);
        runUntil([&] { return card().isLoaded(); });
        frames(10);
    }
    void TearDown() override
    {
        PanelCard::random = {};
        PaymentTest::TearDown();
    }
    PanelCard& card() { return *centre()->panelContent->panelCard; }
    void fill(int amount, const QString& serial, const QString& number, const QString& code)
    {
        if (amount)
            card().selectAmount(amount);
        card()._inputSeries->setText(serial);
        card()._inputCardNum->setText(number);
        card()._inputCode->setText(code);
        frames(20);
    }
};

TEST_F(Card, TypedTextsAreSentAsTypedOrRefusedWithTheirNotice)
{
    EXPECT_EQ(PanelCard::leadingNumber("07"), 7);
    EXPECT_EQ(PanelCard::leadingNumber("abc"), 0);
    EXPECT_EQ(PanelCard::leadingNumber("3x9"), 3);
    EXPECT_EQ(PanelCard::leadingNumber(""), 0);

    // The serial and the number of each row: sent exactly as the second
    // column (surrounding spaces trimmed, nothing else), or refused with the
    // notice of the third, nothing sent.
    struct Row {
        const char* name;
        QString typed, sent, refusal;
    };
    const QString invalid = "key_card_invalid_character", tooLong = "key_card_too_long";
    const QList<Row> table{
        {"plain", "AB12", "AB12", {}},
        {"surrounding spaces", "  AB13\t", "AB13", {}},
        {"empty", "", {}, "key_empty_serial_number"},
        {"spaces only", "   ", {}, "key_empty_serial_number"},
        {"spaces inside", "AB 14", {}, invalid},
        {"hyphens", "1234-5678-9012", {}, invalid},
        {"unicode", QString::fromUtf8("s\u00e9ri\u20ac"), {}, invalid},
        {"full-width digits", QString::fromUtf8("\uff11\uff12\uff13"), {}, invalid},
        {"Arabic-Indic digits", QString::fromUtf8("\u0661\u0662\u0663"), {}, invalid},
        {"exponent form", "1e5", "1e5", {}},
        {"sign", "-123", {}, invalid},
        {"fraction", "12.5", {}, invalid},
        {"longest taken", QString(PanelCard::CARD_TEXT_MAX, '9'), QString(PanelCard::CARD_TEXT_MAX, '9'), {}},
        {"overflow", QString(PanelCard::CARD_TEXT_MAX + 1, '9'), {}, tooLong},
        {"6,000 characters", QString(6000, 'A'), {}, tooLong},
    };
    int n = 0;
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        for (const bool isSerial : {true, false}) {
            hub.notify.shown.clear();
            const qsizetype sent = ws.calls("cc").size();
            // The other field is a fresh valid one, so every card is new to the server.
            const QString other = QStringLiteral("OK%1").arg(++n);
            fill(10000, isSerial ? row.typed : other, isSerial ? other : row.typed, "7");
            card().submit();
            runUntil([&] { return card().submitEnabled() && !hub.notify.shown.isEmpty(); });
            frames(5);
            if (!row.refusal.isEmpty()) {
                const QString key = row.refusal == "key_empty_serial_number" && !isSerial ? "key_empty_card_number" : row.refusal;
                EXPECT_EQ(hub.notify.shown, QStringList{en(key)});
                EXPECT_EQ(ws.calls("cc").size(), sent);
                continue;
            }
            ASSERT_EQ(ws.calls("cc").size(), sent + 1);
            const auto cc = ws.calls("cc").last();
            EXPECT_EQ(cc.fields.value("s"), isSerial ? row.sent : other);
            EXPECT_EQ(cc.fields.value("pc"), isSerial ? other : row.sent);
            EXPECT_EQ(hub.notify.shown, QStringList{en("key_card_received")});
        }
    }
    // The typed texts stay in the form, unchanged.
    EXPECT_EQ(card()._inputCardNum->text(), QString(6000, 'A'));
}

TEST_F(Card, OperatorsValuesAndTheAmountList)
{
    EXPECT_EQ(ws.calls("gsc").size(), 1);
    ASSERT_EQ(card().tabs.size(), 2u);
    EXPECT_EQ(card().infoName(), "VIETTEL");
    EXPECT_EQ(card().rows.size(), 6u);
    EXPECT_EQ(card().amountRows.size(), 6u);
    EXPECT_EQ(card().openHeight(), 225);
    card().selectAmount(50000);
    EXPECT_EQ(card().amountText(), "50,000");
    card().tabs[1]->onTap(card().tabs[1].get());
    EXPECT_EQ(card().infoName(), "MOBI");
    EXPECT_EQ(card().amountRows.size(), 2u);
    EXPECT_EQ(card().openHeight(), 100);
    // The choice starts again with a new operator.
    EXPECT_EQ(card().selectedAmount(), 0);
    EXPECT_EQ(card().amountText(), en("key_text_select_amount"));
    // Shown again once loaded: no request, a new digit.
    PanelCard::random = [] { return 0.1; };
    centre()->callCard();
    EXPECT_EQ(card().digit(), 1);
    frames(10);
    EXPECT_EQ(ws.calls("gsc").size(), 1);
}

// The amount list's scroll bar: shown while the open list does not fit, its
// thumb as long as the view's share; gone when the list closes.
TEST_F(Card, TheAmountListsScrollBarFollowsTheRowsWhileItIsOpen)
{
    PanelCard& c = card();
    ASSERT_EQ(c.amountRows.size(), 6u); // 300 px of rows in a 205 px view
    EXPECT_FALSE(c._scrollBarAmount->visible());
    c.togglePanelAmount();
    frames(20);
    ASSERT_TRUE(c._scrollBarAmount->visible());
    const double view = c.openHeight() - 20;
    EXPECT_NEAR(c._amountThumb->height(), view * view / 300, 0.5);
    EXPECT_NEAR(c._amountThumb->y(), 0, 0.5);
    // Scrolling the rows moves the thumb by the same share of its track.
    const double thumb = c._amountThumb->height();
    for (double share : {0.5, 1.0}) {
        c.amountList()->setVerticalScrollPosition((300 - view) * share);
        EXPECT_NEAR(c._amountThumb->y(), (view - thumb) * share, 0.5) << share;
    }
    c.togglePanelAmount();
    frames(20);
    EXPECT_FALSE(c._scrollBarAmount->visible());
}

TEST_F(Card, EveryFormCheckStopsTheSubmission)
{
    struct Row {
        int amount;
        QString serial, number, code, key;
    };
    const QList<Row> table{{0, "S1", "N1", "7", "key_empty_amount"},
                           {10000, "", "N1", "7", "key_empty_serial_number"},
                           {10000, " ", "N1", "7", "key_empty_serial_number"},
                           {10000, "--", "N1", "7", "key_card_invalid_character"},
                           {10000, "S1", "", "7", "key_empty_card_number"},
                           {10000, "S1", "N1", "", "key_empty_verify"},
                           {10000, "S1", "N1", "6", "error_verify"},
                           {10000, "S1", "N1", "abc", "error_verify"}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.key.toStdString() + " " + row.serial.toStdString());
        hub.notify.shown.clear();
        card().tabs[0]->onTap(card().tabs[0].get()); // resets the amount
        fill(row.amount, row.serial, row.number, row.code);
        card().submit();
        EXPECT_EQ(hub.notify.shown, QStringList{en(row.key)});
    }
    EXPECT_TRUE(ws.calls("cc").isEmpty());
}

TEST_F(Card, OneSubmissionWithTheHighlightedOperatorUnderASlowAnswer)
{
    card().tabs[1]->onTap(card().tabs[1].get());
    fill(50000, " AB123", " 9988 ", "07");
    lobbyPortal.accountByField("nn", "nova")->insert("cardReplyDelayMs", 6000);
    const double before = portalBalance();
    card().submit();
    EXPECT_FALSE(card().submitEnabled());
    runUntil([&] { return !ws.calls("cc").isEmpty(); });
    // Past the busy overlay's self-hide the submit is still off.
    for (int i = 0; i < 4 * 60; ++i)
        frame();
    EXPECT_FALSE(card().submitEnabled());
    EXPECT_FALSE(lobby->waiting()->visible());
    EXPECT_EQ(ws.calls("cc").size(), 1);
    card().submit();
    runUntil([&] { return card().submitEnabled(); });
    frames(10);
    ASSERT_EQ(ws.calls("cc").size(), 1);
    const auto cc = ws.calls("cc").first();
    EXPECT_EQ(cc.fields.value("ct"), "1");
    EXPECT_EQ(cc.fields.value("s"), "AB123");
    EXPECT_EQ(cc.fields.value("pc"), "9988");
    EXPECT_EQ(cc.fields.value("am"), "50000");
    EXPECT_EQ(hub.notify.shown, QStringList{en("key_card_received")});
    runUntil([&] { return ws.calls("gu").size() >= 2; });
    // The portal credits the card on its clock, after its queue's delay.
    for (int i = 0; i < 3 * 60; ++i)
        frame();
    EXPECT_EQ(portalBalance(), before + 56000);
    // The same card again is refused, with its code.
    lobbyPortal.accountByField("nn", "nova")->remove("cardReplyDelayMs");
    hub.notify.shown.clear();
    card().submit();
    runUntil([&] { return !hub.notify.shown.isEmpty(); });
    EXPECT_EQ(hub.notify.shown, QStringList{en("error_deposit_info_null") + " [102]"});
    EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
}

TEST_F(Card, TheCreditOfAnAcceptedCardReachesTheScreensThroughItsPush)
{
    card().tabs[1]->onTap(card().tabs[1].get());
    fill(50000, "CARD9", "5544", "07");
    const double before = portalBalance();
    const auto refreshes = ws.calls("gu").size();
    card().submit();
    // Accepted: the reply carries no balance, so the client asks for it; the
    // card is not credited yet.
    ASSERT_TRUE(runUntil([&] { return ws.calls("gu").size() == refreshes + 1; }));
    frames(20);
    EXPECT_EQ(user()->Coin(), before);
    EXPECT_EQ(centre()->panelCoinInfo->coin, before);
    // The portal credits it on its clock; the credited payment's push asks for the credits.
    for (int i = 0; i < 3 * 60; ++i)
        frame();
    ASSERT_EQ(portalBalance(), before + 56000);
    hub.push.callbackNotification(lobbytest::pushOfType(1));
    ASSERT_TRUE(runUntil([&] { return user()->Coin() == before + 56000; }));
    // Followed while the centre is open.
    frames(40);
    EXPECT_EQ(centre()->panelCoinInfo->coin, before + 56000);
    // The credit's award popup; the card counts once it is collected or closed.
    ASSERT_TRUE(lobby->spinManager && lobby->spinManager->isShow());
    lobby->spinManager->hideAllPopup();
    expectBalanceShown("nova");
    expectCleanCalls();
}

TEST_F(Card, ALostSubmissionSaysSoAndFreesTheButton)
{
    ws.script("cc", Answer::raw("", 502));
    fill(10000, "S1", "N1", "7");
    card().submit();
    runUntil([&] { return !hub.notify.shown.isEmpty(); });
    EXPECT_EQ(hub.notify.shown, QStringList{en("error_code_api_not_return_callback") + " [6666]"});
    EXPECT_TRUE(card().submitEnabled());
}

TEST_F(Card, TheSoftKeyboardLiftsTheFrameToTheInput)
{
    PopupMain* frame = popups().getPopupMain();
    const double rest = frame->y();
    centre()->tweenPositionPopupInput(); // no input had focus: nothing moves
    frames(20);
    EXPECT_EQ(frame->y(), rest);
    card().setPosYInputActiveKeyBoard(400);
    centre()->tweenPositionPopupInput();
    frames(20);
    EXPECT_DOUBLE_EQ(frame->y(), rest - 148);
    centre()->resetPositionPopupInput();
    frames(20);
    EXPECT_DOUBLE_EQ(frame->y(), rest);
    card().setPosYInputActiveKeyBoard(200); // above the line: the frame stays
    centre()->tweenPositionPopupInput();
    frames(20);
    EXPECT_DOUBLE_EQ(frame->y(), rest);
    // Focus moving to an input at 200 while the frame is up by 148: at rest
    // that input stands at 348, so it comes to the line, not under the keyboard.
    card().setPosYInputActiveKeyBoard(400);
    centre()->tweenPositionPopupInput();
    frames(20);
    card().setPosYInputActiveKeyBoard(200);
    centre()->tweenPositionPopupInput();
    frames(20);
    EXPECT_DOUBLE_EQ(frame->y(), rest - 96);
    centre()->resetPositionPopupInput();
    frames(20);
    EXPECT_DOUBLE_EQ(frame->y(), rest);
}

TEST_F(Card, ScreenshotsOfTheCardPanelAndItsLift)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        popups().hideAllPopup();
        frames(20);
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        ASSERT_TRUE(openCentre());
        centre()->callCard();
        runUntil([&] { return card().isLoaded(); });
        frames(30);
        shootPayments("centre_card", lang);
        card().togglePanelAmount();
        frames(30);
        shootPayments("centre_card_amounts", lang);
        card().togglePanelAmount();
        frames(30);
        card()._inputSeries->setText("AB123");
        card().setPosYInputActiveKeyBoard(card()._inputSeries->localToGlobal(QPointF(0, 0)).y());
        centre()->tweenPositionPopupInput();
        frames(30);
        shootPayments("centre_card_keyboard", lang);
    }
}

} // namespace
