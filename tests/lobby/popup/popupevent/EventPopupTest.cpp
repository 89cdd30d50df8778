// The events popup against the test portal: the list kept per language, the
// active row, the picture with its spinner, failures and the screenshots.
#include "lobby/popup/InfoTestHub.h"

#include "PortalPictures.h"
#include "lobby/popup/popupevent/PopupEvent.h"
#include "platform/ui/PictureFetch.h"
#include "support/PeakMemory.h"

using namespace mirvo::lobby;
using namespace infotest;

namespace {

// Opens the events popup over a portal that serves its pictures, and checks when the list is
// requested, which row is active and how the picture's spinner behaves. Showing the popup triggers
// the "ge" request, its reply fills the rows, and a tapped row loads its picture into the content
// panel. The popup object outlives its closing, so rows from an earlier showing can still be there
// at the next one, and tests that expect a new request count the calls as well.
class EventPopup : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        portal.putFile("/events/new-year.png", png(809, 518, QColor(200, 60, 60)));
        portal.putFile("/events/fishing.png", png(809, 518, QColor(60, 120, 200)));
        portal.putFile("/events/wheel.png", png(809, 518, QColor(60, 180, 90)));
    }
    // A raw pointer that owns nothing; it is null while the layer has no such content, which is
    // why the waits test it first.
    PopupEvent* events() const { return layer->content(PopupManager::contentEvent).get(); }
    // Returns once there are rows and the busy overlay is gone, so tests that expect an empty list
    // show the popup directly. After a timeout the test is marked failed, yet the pointer is still
    // returned.
    PopupEvent* open()
    {
        layer->showPopupEvent();
        frames(1); // the show's first tick asks for the list (again, after a language change)
        EXPECT_TRUE(runUntil([&] { return events() && !events()->_panelListEvent->rows.empty() && !busyShown(); }));
        frames(30);
        return events();
    }
    void close()
    {
        layer->hidePopup();
        frames(2);
    }
    // Each flag adds 0 or 1, so a result of 1 means the old row was switched off when the new one
    // was switched on.
    int activeRows() const
    {
        int n = 0;
        for (auto& r : events()->_panelListEvent->rows)
            n += r->isActive;
        return n;
    }
};

TEST_F(EventPopup, TheListIsKeptForItsLanguage)
{
    PopupEvent* popup = open();
    ASSERT_TRUE(popup);
    EXPECT_EQ(ws.calls("ge").size(), 1);
    ASSERT_EQ(popup->_panelListEvent->rows.size(), 4u);
    EXPECT_EQ(popup->_panelListEvent->rows.at(0)->title->text(), "NEW YEAR CUP");
    EXPECT_TRUE(popup->_panelListEvent->rows.at(0)->isActive);
    EXPECT_TRUE(popup->_panelContent->shownUrl.endsWith("/events/new-year.png"));
    EXPECT_FALSE(popup->_panelContent->spinner->visible()); // the list's own picture shows no spinner
    EXPECT_FALSE(layer->getPopupMain()->btnClose->visible());
    EXPECT_TRUE(popup->bgTitle->visible()); // signed in: the coin bar
    EXPECT_EQ(popup->txtUserCoin->text(), "125,000");

    // A row with a different picture shows the spinner until that picture is in.
    tap(popup->_panelListEvent->rows.at(2).get());
    EXPECT_TRUE(popup->_panelContent->spinner->visible());
    EXPECT_EQ(activeRows(), 1);
    EXPECT_TRUE(popup->_panelListEvent->rows.at(2)->isActive);
    ASSERT_TRUE(runUntil([&] { return !popup->_panelContent->spinner->visible(); }));
    tap(popup->_panelListEvent->rows.at(3).get()); // the same picture: no spinner
    EXPECT_FALSE(popup->_panelContent->spinner->visible());

    close();
    ASSERT_EQ(events(), popup); // lives on with its layer
    // Reopened in the same language, the popup asks for nothing and the active row goes from the
    // last one back to the first.
    ASSERT_EQ(open(), popup);
    EXPECT_EQ(ws.calls("ge").size(), 1);
    EXPECT_TRUE(popup->_panelListEvent->rows.at(0)->isActive);
    EXPECT_EQ(activeRows(), 1);
    close();
    setLanguage("vi");
    ASSERT_EQ(open(), popup);
    // The rows of the earlier language can satisfy the wait in open(), so the second request is
    // awaited separately.
    EXPECT_TRUE(runUntil([&] { return ws.calls("ge").size() == 2; }));
    expectCleanCalls();
}

TEST_F(EventPopup, AFailureIsNotKept)
{
    ws.script("ge", Answer::refused(0, 1003));
    // Shown directly, since open() would wait for rows that a refusal doesn't bring.
    layer->showPopupEvent();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1003]"));
    EXPECT_TRUE(events()->_panelListEvent->rows.empty());
    close();
    ASSERT_TRUE(open());
    // The second call proves that the refusal was not stored as this language's list.
    EXPECT_TRUE(runUntil([&] { return ws.calls("ge").size() == 2 && !events()->_panelListEvent->rows.empty(); }));
    EXPECT_EQ(events()->_panelListEvent->rows.size(), 4u);
}

TEST_F(EventPopup, InReviewTheListIsEmptyAndKept)
{
    mirvo::lobby::LobbyManifest::get().insert("isReview", true);
    layer->showPopupEvent();
    // No row ever appears here, so the stored reply is the sign that the request has finished.
    ASSERT_TRUE(runUntil([&] { return ws.calls("ge").size() == 1 && events() && !events()->_apiData.isEmpty(); }));
    EXPECT_TRUE(events()->_panelListEvent->rows.empty());
    EXPECT_TRUE(events()->_panelContent->shownUrl.isEmpty());
    close();
    layer->showPopupEvent();
    // Gives a second request time to show up before the calls are counted.
    frames(30);
    EXPECT_EQ(ws.calls("ge").size(), 1);
    mirvo::lobby::LobbyManifest::get().insert("isReview", false);
}

TEST_F(EventPopup, SignedOutThereIsNoCoinBar)
{
    // Set before the popup opens; the coin bar's plus button has to go along with the bar.
    mirvo::AppInfo::getInstance().setHasLogin(false);
    PopupEvent* popup = open();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->bgTitle->visible());
    EXPECT_FALSE(popup->btnPlus->visible());
}

// Whatever a hostile portal serves for an event's picture, the spinner stops
// within the picture deadline, the picture's place stays empty and memory
// stays bounded.
TEST_F(EventPopup, AHostilePictureStopsTheSpinnerWithinTheDeadline)
{
    const auto hostile = testportal::installHostilePictures(portal);
    // The first event has a good picture, so opening settles normally before the bad ones are
    // loaded one at a time.
    QJsonArray events{QJsonObject{{"ti", "First"}, {"lii", portal.httpsUrl("/events/new-year.png")}}};
    for (const auto& row : hostile)
        events << QJsonObject{{"ti", row.name}, {"lii", portal.httpsUrl(row.path)}};
    ws.script("ge", Answer::ok(events));
    PopupEvent* popup = open();
    ASSERT_TRUE(popup);
    // The deadline in milliseconds becomes frames at 60 a second, plus 120 frames of margin:
    // 10,000 ms would give 600 + 120 = 720.
    const int deadlineFrames = int(platform::pictureLimits().deadlineMs / 1000 * 60) + 120;
    for (const auto& row : hostile) {
        SCOPED_TRACE(row.name.toStdString());
        // Resetting the peak for each picture keeps one picture's memory out of the next one's
        // measure; the growth allowed is 64 * 1024 KiB, which is 64 MiB.
        testsupport::resetPeakResident();
        const qint64 before = testsupport::peakResidentKiB();
        popup->_panelContent->loadUrl(portal.httpsUrl(row.path), false);
        EXPECT_TRUE(popup->_panelContent->spinner->visible());
        ASSERT_TRUE(runUntil([&] { return !popup->_panelContent->spinner->visible(); }, deadlineFrames));
        // Hiding the spinner is not enough: its tween must be gone from the juggler too, or it
        // would go on running unseen.
        EXPECT_FALSE(platform::Juggler::main().containsTweens(popup->_panelContent->spinner.get()));
        EXPECT_FALSE(popup->_panelContent->picture->isLoaded());
        EXPECT_FALSE(popup->_panelContent->picture->texture());
        EXPECT_LT(testsupport::peakResidentKiB() - before, 64 * 1024);
    }
}

TEST_F(EventPopup, Screens)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        PopupEvent* popup = open();
        ASSERT_TRUE(popup);
        runUntil([&] { return popup->_panelContent->picture->isLoaded(); }, 300);
        frames(5);
        shoot("events", lang);
        close();
    }
    // The first event's picture is no picture: its place stays empty.
    QJsonArray broken = lobbyPortal.seed().value("events").toArray();
    QJsonObject first = broken.at(0).toObject();
    first.insert("lii", portal.httpsUrl("/events/broken.png"));
    // The object taken from the array is a copy, so the changed event has to be written back.
    broken[0] = first;
    // The file exists and is served, but its bytes are HTML, so the failure comes from the content
    // and not from a missing file.
    portal.putFile("/events/broken.png", "<html>gone</html>");
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        // Scripted again in each round, because each language asks for its own list.
        ws.script("ge", Answer::ok(broken));
        // Counted before opening, so the wait below needs a request from this round and can't pass
        // on rows or a picture error left from the last language.
        const auto asked = ws.calls("ge").size();
        PopupEvent* popup = open();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(runUntil([&] {
            return ws.calls("ge").size() > asked && !busyShown() && !popup->_panelContent->picture->lastError().code.isEmpty();
        }, 300));
        frames(5);
        EXPECT_FALSE(popup->_panelContent->spinner->visible());
        shoot("events_failed_picture", lang);
        close();
    }
}

} // namespace
