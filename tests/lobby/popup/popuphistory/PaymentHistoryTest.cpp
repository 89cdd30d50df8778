// The coin history: the payment centre's tab (every entry, kept for the
// centre's life) and its own popup (20 rows a page, asked at every show),
// against the portal's "glhc" and scripted replies.
#include "lobby/popup/PaymentTestHub.h"
#include "lobby/popup/PopupMain.h"

#include "lobby/popup/popupbuyiap/panel/content/PanelHistory.h"
#include "lobby/popup/popuphistory/PopupHistory.h"
#include "platform/display/Quad.h"

using namespace mirvo::lobby;
using namespace paytest;

namespace {

// Entry i carries the number i, a balance of 1000 * i and a change of +i, so a row's text alone
// tells which entry it shows. With n = 45 the last entry reads 45 and 45,000; n = 0 gives an empty
// array.
QJsonArray records(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(QJsonObject{{"rn", i}, {"cc", 1000 * i}, {"vc", i}, {"cd", "2026-12-01 10:00:00.5"}, {"de", "e"}});
    return out;
}

class History : public PaymentTest {
protected:
    // The user record is touched only after signedInLobby(), and the flag is set before a test
    // opens the centre.
    void SetUp() override
    {
        PaymentTest::SetUp();
        signedInLobby();
        user()->setIsShowDeposit(false);
    }
    // Dereferences the centre and its panels unchecked, so a test asserts openCentre() first and
    // must not call this once the centre has been closed.
    PanelHistory& tab() { return *centre()->panelContent->panelHistory; }
    // Gives a plain pointer that owns nothing and is null while the history popup is not open.
    // Fetch it again after a hide, because the old object is gone by then.
    PopupHistory* popup() { return popups().content(PopupManager::contentHistory).get(); }
    // Waits in three steps. The first frames let the request start and raise the overlay, since a
    // wait begun earlier could end at once on an overlay not yet up. The last thirty let the view
    // finish after the reply. The result of runUntil is dropped, so a reply that never comes shows
    // up in the assertions that follow.
    void settle()
    {
        frames(5);
        runUntil([&] { return !lobby->waiting()->visible(); });
        frames(30);
    }
    // Collects the direct TextField children in child order and skips plates and other children,
    // so an index into the result counts texts and not children.
    QStringList rowTexts(platform::DisplayObjectContainer& row)
    {
        QStringList out;
        for (const auto& c : row.children())
            if (auto t = std::dynamic_pointer_cast<platform::TextField>(c))
                out << t->text();
        return out;
    }
    // textIndex counts text fields alone, as in rowTexts(): 2 is the change column. An index past
    // the last text gives an invalid QColor, which equals none of the expected colours.
    QColor colourOf(platform::DisplayObjectContainer& row, int textIndex)
    {
        int i = 0;
        for (const auto& c : row.children())
            if (auto t = std::dynamic_pointer_cast<platform::TextField>(c))
                if (i++ == textIndex)
                    return t->format()->color;
        return {};
    }
    // The row is a slot on the current page, not an entry number: slot 0 of the third page reads
    // "41".
    QString page(PopupHistory& p, int row) { return p.shownRows.at(row)->txtNo->text(); }
};

TEST_F(History, TheTabShowsEveryEntryOnceAskedAndKeepsTheReply)
{
    ASSERT_TRUE(openCentre());
    centre()->callHistroy();
    settle();
    ASSERT_EQ(tab().rowCount(), 4);
    EXPECT_FALSE(tab().noDataShown());
    auto rows = tab()._scrollContainer->content()->children();
    auto row = [&](int i) { return std::dynamic_pointer_cast<platform::DisplayObjectContainer>(rows.at(i)); };
    EXPECT_EQ(rowTexts(*row(0)), (QStringList{"1", "125,000", "+25,000", "2026-12-28 18:22:02", "Daily bonus"}));
    EXPECT_EQ(rowTexts(*row(1)), (QStringList{"2", "100,000", "-1,500", "2026-12-28 12:01:40", "Slot 464"}));
    // A zero change has neither sign nor gain colour in the tab, while the popup writes the same
    // entry as "+0" in green.
    EXPECT_EQ(rowTexts(*row(2)).at(2), "0");
    EXPECT_EQ(rowTexts(*row(3)).at(3), "2026-12-26 21:10:11");
    EXPECT_EQ(colourOf(*row(0), 2), QColor(0x00FF00));
    EXPECT_EQ(colourOf(*row(1), 2), QColor(0xFF0000));
    EXPECT_EQ(colourOf(*row(2), 2), QColor(Qt::white));
    // Only even order numbers have the dark plate.
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::Quad>(row(0)->getChildAt(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::Quad>(row(1)->getChildAt(0)));
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::Quad>(row(2)->getChildAt(0)));

    // Leaving for another tab and coming back must reuse the first reply, which the call count of
    // 1 below proves.
    centre()->callIAP();
    centre()->callHistroy();
    settle();
    EXPECT_EQ(ws.calls("glhc").size(), 1);
    EXPECT_EQ(tab().rowCount(), 4);
    const auto call = ws.calls("glhc").first();
    EXPECT_EQ(call.fields.value("pgn"), "0");
    EXPECT_EQ(call.fields.value("pgs"), "20");
    expectCleanCalls();
}

// All three replies end in the same no-data view; what tells them apart is the notice. An empty
// list is a valid answer and stays silent, a refusal shows its own code, and a 502 without a body
// shows 6666.
TEST_F(History, TheTabShowsNoDataForEmptyRefusedAndLostReplies)
{
    struct Row {
        const char* name;
        Answer answer;
        QStringList notices;
    };
    const QList<Row> table{
        {"empty", Answer::ok(QJsonObject{{"list", QJsonArray{}}}), {}},
        {"refused", Answer::refused(0, 7), {en("error_account_lock") + " [7]"}},
        {"lost", Answer::raw("", 502), {en("error_code_api_not_return_callback") + " [6666]"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(openCentre());
        // The notices are compared as a whole list, so those of the round before have to go first.
        hub.notify.shown.clear();
        ws.script("glhc", row.answer);
        centre()->callHistroy();
        settle();
        runUntil([&] { return tab().noDataShown(); }, 300);
        EXPECT_TRUE(tab().noDataShown());
        EXPECT_FALSE(tab()._scrollContainer->visible());
        EXPECT_EQ(hub.notify.shown, row.notices);
        // Closing the centre drops the kept reply; without this the next round would send no
        // request and see the old result.
        popups().hideAllPopup();
        frames(10);
    }
}

// 45 entries make pages of 20, 20 and 5, hence three page buttons. Page indexes and button names
// start at 0, so the second button is "page-1".
TEST_F(History, ThePopupPagesTwentyRowsAPage)
{
    ws.script("glhc", Answer::ok(QJsonObject{{"list", records(45)}}));
    popups().showHistory();
    settle();
    PopupHistory* p = popup();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->shownRows.size(), 20u);
    EXPECT_TRUE(p->layoutTitle->visible());
    ASSERT_EQ(p->pageButtons.size(), 3u);
    EXPECT_EQ(p->pageButtons[1]->name(), "page-1");
    EXPECT_TRUE(p->btnPrev->visible());
    // On the first page the arrow stays visible and merely stops taking touches; it is hidden only
    // when there is a single page.
    EXPECT_FALSE(p->btnPrev->touchable());
    EXPECT_TRUE(p->btnNext->touchable());
    EXPECT_EQ(p->shownRows[0]->txtChange->text(), "+1");
    EXPECT_EQ(p->shownRows[0]->txtTime->text(), "2026-12-01 10:00:00");
    // The frame is nearly as wide as the screen: its close button stays whole on it.
    frames(40);
    const QRectF close = popups().getPopupMain()->btnClose->getBounds(stage.get());
    EXPECT_LE(close.right(), 1280 - PopupMain::CLOSE_MARGIN + 0.5) << close.right();
    EXPECT_GT(close.left(), 1100); // still at the frame's top-right corner

    // Page 2 starts at entry 2 * 20 + 1 = 41 and holds five entries. Slots 5 to 19 still exist and
    // must be blanked, or they would keep the texts of the page before.
    p->goToPage(2);
    EXPECT_EQ(page(*p, 0), "41");
    EXPECT_EQ(page(*p, 4), "45");
    EXPECT_EQ(page(*p, 5), "");
    EXPECT_EQ(page(*p, 19), "");
    EXPECT_FALSE(p->btnNext->touchable());
    EXPECT_TRUE(p->btnPrev->touchable());
    // The previous arrow, tapped, goes back a page.
    const QPointF c = p->btnPrev->getBounds(stage.get()).center();
    // Both phases use the same touch id and point, which makes them one tap.
    stage->processTouch(3, platform::TouchPhase::Began, c);
    stage->processTouch(3, platform::TouchPhase::Ended, c);
    frames(10);
    EXPECT_EQ(p->currentPage, 1u);
    EXPECT_EQ(page(*p, 0), "21");
    EXPECT_EQ(page(*p, 19), "40");
}

// 20 is the largest count that fits one page and 21 the smallest that needs two, so a wrong
// rounding of the page count fails on one of them.
TEST_F(History, PageButtonsAndArrowsFollowTheCount)
{
    struct Row {
        int n;
        std::size_t buttons;
        bool arrows;
    };
    for (const Row& row : {Row{20, 1, false}, Row{21, 2, true}, Row{1, 1, false}}) {
        SCOPED_TRACE(row.n);
        ws.script("glhc", Answer::ok(QJsonObject{{"list", records(row.n)}}));
        popups().showHistory();
        settle();
        ASSERT_TRUE(popup());
        EXPECT_EQ(popup()->pageButtons.size(), row.buttons);
        EXPECT_EQ(popup()->btnNext->visible(), row.arrows);
        EXPECT_EQ(popup()->shownRows.size(), std::size_t(std::min(row.n, 20)));
        popups().hidePopup();
        frames(30);
        EXPECT_EQ(popup(), nullptr);
    }
    EXPECT_EQ(ws.calls("glhc").size(), 3u); // a request at every opening
}

TEST_F(History, ThePopupReadsThePortalAndShowsNoDataOnlyForAnEmptyList)
{
    popups().showHistory();
    settle();
    ASSERT_TRUE(popup());
    EXPECT_EQ(popup()->shownRows.size(), 4u);
    EXPECT_EQ(popup()->shownRows[2]->txtChange->text(), "+0");
    EXPECT_EQ(popup()->shownRows[2]->txtChange->format()->color, QColor(0x24FE24));
    EXPECT_EQ(popup()->shownRows[1]->txtChange->text(), "-1,500");
    popups().hidePopup();
    frames(30);

    ws.script("glhc", Answer::ok(QJsonObject{{"list", QJsonArray{}}}));
    popups().showHistory();
    settle();
    EXPECT_TRUE(popup()->txtNoHistory->visible());
    EXPECT_FALSE(popup()->layoutTitle->visible());
    // The pagination is not built at all for an empty list, rather than built and hidden.
    EXPECT_EQ(popup()->_layoutPagination, nullptr);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    popups().hidePopup();
    frames(30);

    // Lost: no rows and no text, the notice only.
    ws.script("glhc", Answer::raw("", 502));
    popups().showHistory();
    settle();
    runUntil([&] { return !hub.notify.shown.isEmpty(); }, 300);
    EXPECT_FALSE(popup()->txtNoHistory->visible());
    EXPECT_TRUE(popup()->shownRows.empty());
    EXPECT_EQ(hub.notify.shown.size(), 1);
}

// The account holds 25 entries but the portal hands out 20, so the popup has one page here, unlike
// the scripted reply of 45. The stored entries carry no "rn", yet the last row is numbered 20.
TEST_F(History, ThePortalAnswersTheFirstPageOfTwenty)
{
    QJsonArray long_;
    for (int i = 0; i < 25; ++i)
        long_.append(QJsonObject{{"cc", 1000}, {"vc", i}, {"cd", "2026-12-01 10:00:00"}, {"de", "e"}});
    lobbyPortal.accountByField("nn", "nova")->insert("coinHistory", long_);
    ASSERT_TRUE(openCentre());
    centre()->callHistroy();
    settle();
    EXPECT_EQ(tab().rowCount(), 20);
    popups().hideAllPopup();
    frames(10);
    popups().showHistory();
    settle();
    ASSERT_TRUE(popup());
    EXPECT_EQ(popup()->shownRows.size(), 20u);
    EXPECT_EQ(popup()->pageButtons.size(), 1u);
    EXPECT_EQ(popup()->shownRows.back()->txtNo->text(), "20");
}

// Both views are closed while their request is still open. A late reply must then neither touch
// freed rows nor raise a notice.
TEST_F(History, RepliesAfterTheHistoryIsTornDownReachNothing)
{
    ws.script("glhc", Answer::ok(QJsonObject{{"list", records(3)}}).after(1500));
    popups().showHistory();
    frames(10);
    popups().hidePopup();
    frames(30);
    EXPECT_EQ(popup(), nullptr);
    ws.script("glhc", Answer::ok(QJsonObject{{"list", records(3)}}).after(1500));
    ASSERT_TRUE(openCentre());
    centre()->callHistroy();
    frames(5);
    popups().hideAllPopup();
    // 120 frames are two seconds at sixty a second, longer than the 1500 ms delay, so the reply
    // has arrived before the checks.
    for (int i = 0; i < 2 * 60; ++i)
        frame();
    EXPECT_EQ(centre(), nullptr);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

} // namespace
