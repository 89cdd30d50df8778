// The mail popup against the test portal: pages and the page bar, unread
// marks, the detail card and its per-language cache, the texts made from a
// mail's record, and the screenshots of the list and the detail.
#include "lobby/popup/InfoTestHub.h"

#include "lobby/data/AppData.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "lobby/popup/popupmail/MailText.h"
#include "lobby/popup/popupmail/PopupMail.h"

#include <cmath>
#include <map>

using namespace mirvo::lobby;
using namespace infotest;

namespace {

// Ids run from 501 upwards, apart from the 101 and 102 that other tests expect of the default
// mailbox. The records differ only in id and title, so a test that needs special text edits one
// and puts it back.
QJsonArray mails(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out << QJsonObject{{"mid", 500 + i}, {"tit", QStringLiteral("Mail %1").arg(i)}, {"sna", "Admin"}, {"sid", "1"},
                           {"sde", "1:02:03PM 03-04-2027"}, {"dd", "05-04-2027"}, {"mec", "body"}};
    return out;
}

// Fixture for the popup tests. It pins the clock the mail rows read, opens the popup through the
// layer as the lobby would, and turns the page bar into a list of strings that can be compared.
class MailPopup : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        // The hook is shared by all mail rows, so a fixed noon keeps days-left texts the same on
        // whatever date the tests run.
        MailItem::now = [] { return QDateTime(QDate(2027, 2, 1), QTime(12, 0)); };
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so the real clock has to go back or later tests would
        // still live on 1 February 2027.
        MailItem::now = [] { return QDateTime::currentDateTime(); };
        InfoTest::TearDown();
    }
    // Gives null once the popup has closed. The pointer is only borrowed from the layer, so one
    // taken earlier must not be used after hidePopup has taken effect.
    PopupMail* mail() const { return layer->content(PopupManager::contentMail).get(); }
    // Opens the popup and waits for the first page.
    PopupMail* open()
    {
        layer->showPopupMail();
        // The bar becoming visible is the sign that the first page has arrived. ASSERT cannot be
        // used in a function that returns a value, so a timeout is only recorded here and callers
        // check the result for null themselves.
        EXPECT_TRUE(runUntil([&] { return mail() && mail()->pagination()->visible(); }));
        frames(30);
        return mail();
    }
    // Reads the bar as the player sees it, with the active page in brackets, for example 1, [2],
    // 3, ..., 11, 12.
    QStringList bar() const
    {
        QStringList out;
        PanelPagination* p = mail()->pagination();
        for (auto& item : p->items)
            out << (item->isActive ? "[" + item->label->text() + "]" : item->label->text());
        // The ellipsis is a label of its own and not one of the items, so it is put in after the
        // third number. Indexes into items therefore skip it: items.at(3) is page 11 in a bar of
        // 12 pages.
        if (p->_txtThreeDot->visible())
            out.insert(3, "...");
        return out;
    }
    // The count runs on through the whole test, so checks use either the running total or the
    // difference from a count taken earlier.
    int calls(const QString& action) const { return ws.calls(action).size(); }
};

TEST_F(MailPopup, PagesComeFromThePortalFourAtATimeWithTheirBar)
{
    PopupMail* popup = open();
    ASSERT_TRUE(popup);
    ASSERT_EQ(calls("gom"), 1);
    EXPECT_EQ(ws.calls("gom").first().fields.value("pgn"), "1");
    EXPECT_EQ(ws.calls("gom").first().fields.value("pgs"), "4");
    ASSERT_EQ(popup->getPanelListMail()->rows.size(), 4u); // ten mails: three pages
    EXPECT_EQ(bar(), (QStringList{"[1]", "2", "3"}));
    // On the first page the previous arrow stays visible but is dimmed and takes no touches.
    EXPECT_DOUBLE_EQ(popup->pagination()->_btnPre->alpha(), 0.6);
    EXPECT_FALSE(popup->pagination()->_btnPre->touchable());
    EXPECT_TRUE(popup->pagination()->_btnNext->touchable());
    // The third mail has no title of its own.
    EXPECT_EQ(popup->getPanelListMail()->rows.at(2)->title->text(), "Admin - 3");

    tap(popup->pagination()->items.at(2).get());
    // The request is counted before its answer has filled the list, so the wait needs both. Ten
    // mails in fours leave 10 - 8 = 2 rows on page three.
    ASSERT_TRUE(runUntil([&] { return calls("gom") == 2 && popup->getPanelListMail()->rows.size() == 2; }));
    EXPECT_EQ(ws.calls("gom").last().fields.value("pgn"), "3");
    EXPECT_EQ(bar(), (QStringList{"1", "2", "[3]"}));
    EXPECT_FALSE(popup->pagination()->_btnNext->touchable());
    tap(popup->pagination()->_btnPre.get());
    ASSERT_TRUE(runUntil([&] { return calls("gom") == 3; }));
    EXPECT_EQ(ws.calls("gom").last().fields.value("pgn"), "2");

    // Shown again within five seconds of the fetch: nothing is asked.
    layer->hidePopup();
    frames(2);
    expectCleanCalls();
}

TEST_F(MailPopup, TheBarShowsAWindowOfFivePagesWithAnEllipsis)
{
    // tapIndex is a zero-based index into the bar's items, and -1 means that nothing is tapped and
    // after is not looked at.
    struct Case {
        int mails, tapIndex;
        QStringList before, after;
    };
    // With four mails to a page these make 1, 5 and 12 pages. Five still fit as plain numbers,
    // while twelve show three numbers, the ellipsis and the last two.
    const std::vector<Case> cases{
        {4, -1, {"[1]"}, {}},
        {20, 4, {"[1]", "2", "3", "4", "5"}, {"1", "2", "3", "4", "[5]"}},
        {48, 1, {"[1]", "2", "3", "...", "11", "12"}, {"1", "[2]", "3", "...", "11", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mails);
        // The mailbox has to be replaced before the popup opens, because the first page is
        // requested on opening.
        account("nova")->insert("mailbox", mails(c.mails));
        PopupMail* popup = open();
        ASSERT_TRUE(popup);
        EXPECT_EQ(bar(), c.before);
        // A single page needs no arrows, so with 4 mails the previous arrow is hidden and not just
        // dimmed.
        EXPECT_EQ(popup->pagination()->_btnPre->visible(), c.mails > 4);
        if (c.tapIndex >= 0) {
            const int before = calls("gom");
            tap(popup->pagination()->items.at(c.tapIndex).get());
            ASSERT_TRUE(runUntil([&] { return calls("gom") == before + 1 && bar() == c.after; }));
        }
        layer->hidePopup();
        frames(2);
    }
    // The rest of the window table, on the bar itself.
    PopupMail* popup = open();
    // ttr counts mails, not pages, and active is zero-based, so active 1 is shown as [2].
    struct Row {
        double ttr;
        int active;
        QStringList shown;
    };
    // 21 mails make 5.25 pages, rounded up to 6. In the rows with more than five pages, the last
    // five are shown plainly once active + 5 reaches the page count: 40 mails are 10 pages, so
    // active 5 gives 6 to 10, while active 4 still gives 4, [5], 6, ..., 9, 10.
    for (const Row& r : std::vector<Row>{{0, 0, {}},
                                         {21, 1, {"[2]", "3", "4", "5", "6"}},
                                         {40, 4, {"4", "[5]", "6", "...", "9", "10"}},
                                         {40, 5, {"[6]", "7", "8", "9", "10"}},
                                         {400, 50, {"50", "[51]", "52", "...", "99", "100"}}}) {
        popup->pagination()->updateTotalPage(r.ttr, 4, r.active);
        EXPECT_EQ(bar(), r.shown) << r.ttr << " " << r.active;
    }
    // The row before left the arrows and the ellipsis showing, so going down to one page proves
    // that the update also hides them.
    popup->pagination()->updateTotalPage(4, 4, 0);
    EXPECT_FALSE(popup->pagination()->_btnNext->visible());
    EXPECT_FALSE(popup->pagination()->_txtThreeDot->visible());
    expectCleanCalls();
}

TEST_F(MailPopup, ReadingAMailClearsItsUnreadMarkHereAndOnTheServer)
{
    PopupMail* popup = open();
    ASSERT_TRUE(popup);
    MailItem* first = popup->getMailItem();
    ASSERT_TRUE(first->unread->visible());
    tap(first);
    EXPECT_FALSE(first->unread->visible()); // before the detail arrives
    // The detail panel may be visible while its request is still running, so the busy overlay must
    // be gone too before its texts are read.
    ASSERT_TRUE(runUntil([&] { return popup->panelContent->panelMailDetail()->visible() && !busyShown(); }));
    frames(20);
    EXPECT_EQ(ws.calls("gomd").first().fields.value("mid"), "101");
    // While the detail is open the bar takes no touches, so the page cannot change beneath it.
    // Going back gives the touches back.
    EXPECT_FALSE(popup->pagination()->touchable());
    EXPECT_EQ(popup->panelContent->panelMailDetail()->titleLabel->text(), "Weekly reward 1: thanks for playing with us");
    // The messenger placeholder became the link; the content opens it.
    EXPECT_TRUE(popup->panelContent->panelMailDetail()->content->text().contains("https://t.example.test/mirvo"));
    EXPECT_TRUE(popup->panelContent->panelMailDetail()->contentOpensMessenger);
    // Links of the body leave the app only as web addresses with a host.
    auto& body = *popup->panelContent->panelMailDetail()->content;
    // The link events are sent straight to the label, without a tap on laid-out text. Both go
    // through the same handler, and the single entry in opened shows that the first was dropped
    // and the second passed on.
    body.dispatchEventWith(platform::Label::LINK, true, QStringLiteral("javascript:alert(1)"));
    body.dispatchEventWith(platform::Label::LINK, true, QStringLiteral("https://articles.example.test/help"));
    EXPECT_EQ(opened, (QStringList{"https://articles.example.test/help"}));
    tap(popup->panelContent->panelMailDetail()->btnBack.get());
    frames(20);
    EXPECT_FALSE(popup->panelContent->panelMailDetail()->visible());
    EXPECT_TRUE(popup->pagination()->touchable());

    layer->hidePopup();
    frames(2);
    testsupport::advance(6000, 100);
    PopupMail* again = open();
    // Reopening builds a new popup with new rows, so the cleared mark cannot be left over from the
    // old row. The second row is still unread, which shows that only the mail that was read
    // changed.
    ASSERT_NE(again, popup);
    EXPECT_FALSE(again->getPanelListMail()->rows.at(0)->unread->visible());
    EXPECT_TRUE(again->getPanelListMail()->rows.at(1)->unread->visible());
    expectCleanCalls();
}

TEST_F(MailPopup, DetailsAreKeptPerLanguage)
{
    PopupMail* popup = open();
    ASSERT_TRUE(popup);
    auto openRow = [&](int i) {
        tap(popup->getPanelListMail()->rows.at(i).get());
        // Just one frame, so that a busy overlay would still be showing when the caller looks for
        // it.
        frames(1);
    };
    // Closes the detail by a tap on the overlay instead of the back button. It first waits for the
    // request to end, so each detail is stored before the next step.
    auto back = [&] {
        ASSERT_TRUE(runUntil([&] { return popup->panelContent->panelMailDetail()->visible() && !popup->panelContent->panelMailDetail()->_isBusy; }));
        tap(popup->panelContent->panelMailDetail()->overlayDetail.get(), QPointF(-600, -330));
        ASSERT_TRUE(runUntil([&] { return !popup->panelContent->panelMailDetail()->visible(); }));
    };
    openRow(0);
    back();
    openRow(1);
    back();
    EXPECT_EQ(calls("gomd"), 2);
    // The cache is keyed first by language and then by the mail id as a string.
    EXPECT_TRUE(AppData::mailDetailData.value("en").toObject().contains("101"));
    openRow(0); // cached for English: no request and no busy overlay
    EXPECT_FALSE(busyShown());
    back();
    openRow(0); // the last shown
    back();
    EXPECT_EQ(calls("gomd"), 2);
    setLanguage("vi");
    // This mail is already cached under English, yet it costs a third request because the
    // Vietnamese entry is still empty.
    openRow(1);
    back();
    EXPECT_EQ(calls("gomd"), 3);
    EXPECT_TRUE(AppData::mailDetailData.value("vi").toObject().contains("102"));
}

TEST_F(MailPopup, ADetailAfterThePopupClosedStillFillsTheCache)
{
    PopupMail* popup = open();
    ASSERT_TRUE(popup);
    // The delayed answer leaves time to close the popup while the request is pending. Whatever
    // handles the answer must not rely on the popup, which is already gone by then.
    ws.script("gomd", Answer::ok(QJsonObject{{"mid", 101}, {"tit", "Late"}, {"mec", "body"}}).after(400));
    tap(popup->getMailItem());
    frames(2);
    layer->hidePopup();
    frames(2);
    EXPECT_EQ(layer->content(PopupManager::contentMail), nullptr);
    ASSERT_TRUE(runUntil([&] { return AppData::mailDetailData.value("en").toObject().contains("101"); }));
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(MailPopup, FailuresShowTheirOwnCodeAndAFailedListShowsNoData)
{
    PopupMail* popup = open();
    ASSERT_TRUE(popup);
    // The code from the portal's refusal ends the notice as it is, while the bare HTTP 500 further
    // down has no such code and ends in 6666.
    ws.script("gomd", Answer::refused(0, 1003));
    tap(popup->getMailItem());
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1003]")) << hub.notify.shown.last().toStdString();
    // Opening the detail blocked the bar, so a failed detail has to release it or the player could
    // not change pages.
    EXPECT_TRUE(popup->pagination()->touchable());
    ws.script("gomd", Answer::raw("", 500));
    tap(popup->getPanelListMail()->rows.at(1).get());
    // Notices pile up in shown, so the size tells a new one from those before it.
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 2; }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[6666]")) << hub.notify.shown.last().toStdString();

    ws.script("gom", Answer::refused(0, 1003));
    tap(popup->pagination()->items.at(1).get());
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 3; }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1003]"));
    EXPECT_TRUE(popup->panelContent->noData->visible());
    EXPECT_FALSE(popup->getPanelListMail()->visible());
    EXPECT_FALSE(popup->pagination()->visible());
}

TEST_F(MailPopup, TextsOfARecord)
{
    struct Stamp {
        const char *sde, *shown;
    };
    // Midnight at 12 AM becomes 00, noon stays 12, 1 PM becomes 13, and a one-digit hour gets a
    // leading zero.
    for (const Stamp& s : std::vector<Stamp>{{"12:05:09AM 03-04-2022", "00:05:09 03/04/2022"},
                                             {"9:07:05AM 03-04-2022", "09:07:05 03/04/2022"},
                                             {"12:30:00PM 03-04-2022", "12:30:00 03/04/2022"},
                                             {"1:02:03PM 03-04-2022", "13:02:03 03/04/2022"}})
        EXPECT_EQ(MailText::timeLabel(s.sde), s.shown);

    // Noon on the first of February: days left count down and stop at 0.
    const QDateTime noon(QDate(2027, 2, 1), QTime(12, 0));
    struct Left {
        const char* dd;
        int n;
    };
    // The difference to noon is rounded to whole days and held at 0. 1:00 on 3 February is 37
    // hours away, 1.54 days, giving 2; 1:00 on the 2nd is 13 hours, giving 1. 31 January is 35
    // hours past, and without the floor would come out negative. An empty date gives 0.
    for (const Left& l : std::vector<Left>{{"1:00:00AM 03-02-2027", 2}, // 1.5 days, halves up
                                           {"1:00:00AM 02-02-2027", 1},
                                           {"1:00:00AM 01-02-2027", 0}, // today
                                           {"1:00:00AM 31-01-2027", 0}, // expired, not "2 days"
                                           {"1:00:00AM 01-01-2027", 0},
                                           {"", 0}})
        EXPECT_EQ(MailText::daysLeft(l.dd, noon), l.n) << l.dd;
    EXPECT_EQ(MailText::daysLeftText(2, "en"), "2 days left");
    EXPECT_EQ(MailText::daysLeftText(2, "vi"), QStringLiteral("Còn 2 ngày"));
    EXPECT_EQ(MailText::daysLeftText(2, "km"), QStringLiteral("នៅសល់ 2 ថ្ងៃ។"));
    EXPECT_EQ(MailText::title(QJsonObject{{"tit", ""}, {"sna", "Admin"}, {"sid", "7"}}), "Admin - 7");

    // Only addresses that pass the one address check leave the app: https with a host.
    for (const char* ok : {"https://example.test/a", "https://example.test"})
        EXPECT_TRUE(kit::isOpenableLink(ok)) << ok;
    // Each of these fails on its own ground: a different scheme, https without a host, no scheme
    // at all, or an empty string. Plain http is refused even with a host.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://", "example.test/x", "", "mailto:a@b.c",
                            "http://example.test"})
        EXPECT_FALSE(kit::isOpenableLink(bad)) << bad;
}

TEST_F(MailPopup, ALongTitleIsCutToTwoLines)
{
    QJsonArray box = mails(1);
    QJsonObject m = box.at(0).toObject();
    m.insert("tit", QString("A very long mail title that keeps going ").repeated(8));
    // The object taken from the array is a copy, so the edited record has to be written back.
    box[0] = m;
    account("nova")->insert("mailbox", box);
    PopupMail* popup = open();
    ASSERT_TRUE(popup);
    MailItem* row = popup->getMailItem();
    EXPECT_LE(row->title->lineInkBounds().size(), 2);
    EXPECT_LT(row->title->text().size(), m.value("tit").toString().size());
    // The cut text is a bare prefix of the title, with no dots added.
    EXPECT_FALSE(row->title->text().endsWith("..."));
}

// Cutting a title to two lines lays it out a number of times that grows with
// the logarithm of its length, and keeps the longest prefix that fits, as
// cutting one character at a time would.
TEST_F(MailPopup, CuttingATitleTakesLogarithmicallyManyLayouts)
{
    MailItem item(&hub);
    platform::TextField& field = *item.title;
    // Measuring sets the field's text and may itself cause layouts, so the layout counter must be
    // read before this helper is called.
    auto lines = [&](const QString& t) {
        field.setText(t);
        return field.lineInkBounds().size();
    };
    const QString words = QStringLiteral("Reward for the spring fishing cup, claim it soon ");
    const QString khmer = QStringLiteral("សូមអបអរសាទរ អ្នកបានឈ្នះរង្វាន់ពិសេសនៅក្នុងព្រឹត្តិការណ៍ ");
    std::map<int, std::uint64_t> layouts;
    for (const QString& unit : {words, khmer}) {
        SCOPED_TRACE(unit.left(8).toStdString());
        for (int n : {100, 1000, 10000}) {
            // The unit is repeated past n and then trimmed to exactly n characters: 100 / 49 + 1 =
            // 3 repeats of the English text make 147, cut back to 100.
            const QString title = unit.repeated(n / unit.size() + 1).left(n);
            const std::uint64_t before = platform::TextField::layoutsMade();
            const QString cut = MailItem::cutToTwoLines(field, title);
            layouts[n] = platform::TextField::layoutsMade() - before;
            // The bound comes to 17 layouts for 100 characters, 23 for 1000 and 30 for 10000.
            EXPECT_LE(layouts[n], std::uint64_t(2 * std::log2(n) + 4)) << n;
            EXPECT_LE(lines(cut), 2) << n;
            EXPECT_TRUE(title.startsWith(cut));
            // If something was cut, one more character must spill onto a third line, which proves
            // the prefix is the longest. An uncut title has no further character to try.
            if (cut.size() < title.size()) {
                EXPECT_GT(lines(title.left(cut.size() + 1)), 2) << n;
            }
        }
        // Ten times the length adds about 3.3 halvings, or 6.6 layouts at two each, so 8 leaves a
        // little room. The map is refilled for each text, so both counts belong to the same one.
        EXPECT_LE(layouts[10000], layouts[1000] + 8);
        // The same prefix as one character at a time.
        QString slow = unit.repeated(8);
        // Has to be taken before the loop, which shortens slow in place.
        const QString fast = MailItem::cutToTwoLines(field, slow);
        while (lines(slow) > 2)
            slow.chop(1);
        EXPECT_EQ(fast, slow);
    }
}

TEST_F(MailPopup, Screens)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        // The language is set before opening, so the popup is built in it from the start.
        setLanguage(lang);
        PopupMail* popup = open();
        ASSERT_TRUE(popup);
        shoot("mail_list", lang);
        tap(popup->getMailItem());
        ASSERT_TRUE(runUntil([&] { return popup->panelContent->panelMailDetail()->visible() && !busyShown(); }));
        frames(20);
        shoot("mail_detail", lang);
        layer->hidePopup();
        frames(2);
        testsupport::advance(6000, 100);
    }
}

} // namespace
