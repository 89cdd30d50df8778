// The ranking popup against the test portal: tabs per ranking, medals and
// numbers, the own rank box, row views and avatars kept across tabs, the
// lobby cache's five minutes, and the screenshots.
#include "lobby/popup/InfoTestHub.h"

#include "lobby/data/AppData.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/kit/ServerData.h"
#include "lobby/popup/popuprank/PopupRank.h"

using namespace mirvo::lobby;
using namespace infotest;

namespace {

// Drives the ranking popup on the layer of the test hub and reads its widgets directly. open()
// shows the popup and returns once a reply has filled the tabs; close() hides it again, so a test
// can count requests across several shows. A scripted answer has to be in place before the popup
// is shown, because the show is what sends the request. Tests tell a kept reply from a fresh one
// by the number of EventBoxTop calls, and compare rows through the single word marker() makes of
// them.
class RankPopup : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        // Hues 90, 180 and 270 give three pictures that differ from each other.
        for (int i = 1; i <= 3; ++i)
            portal.putFile(QStringLiteral("/avatar/%1.png").arg(i), png(64, 64, QColor::fromHsv(i * 90, 200, 220)));
    }
    // The raw pointer does not keep the popup alive and is null while the layer has no ranking
    // content, so the callers check it.
    PopupRank* rank() const { return layer->content(PopupManager::contentPopupRank).get(); }
    PopupRank* open()
    {
        layer->showPopupRank();
        // The popup can exist before its reply is handled, so the wait is for the tabs. EXPECT is
        // used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(runUntil([&] { return rank() && !rank()->tabs->tabs.empty(); }));
        frames(30);
        return rank();
    }
    void close()
    {
        layer->hidePopup();
        frames(2);
    }
    int avatarFetches() const
    {
        int n = 0;
        // Every request under the prefix counts, so a picture fetched twice adds two.
        for (const auto& r : portal.requests())
            n += r.path.startsWith("/avatar/");
        return n;
    }
    static QString marker(const ItemRank& row)
    {
        // A visible icon without a texture gives "?", so a missing medal picture fails the
        // comparison instead of passing as a medal. Only a hidden icon lets the number text
        // through.
        return row.icon->visible() ? row.icon->texture() ? "medal" : "?" : row.number->text();
    }
};

TEST_F(RankPopup, TabsMedalsAndTheOwnBox)
{
    PopupRank* popup = open();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->tabs->tabs.size(), 2u);
    EXPECT_EQ(popup->tabs->tabs.at(0)->label->text(), "TOP RICH");
    EXPECT_EQ(popup->tabs->tabs.at(1)->label->text(), "TOP VIP");
    EXPECT_TRUE(popup->tabs->tabs.at(0)->isActive);

    auto& rows = popup->listRanks->shown;
    ASSERT_EQ(rows.size(), 12u);
    QStringList markers;
    for (auto& r : rows)
        markers << marker(*r);
    // Places one to three carry a medal; from the fourth on the place is written out.
    EXPECT_EQ(markers.mid(0, 5), (QStringList{"medal", "medal", "medal", "4", "5"}));
    EXPECT_EQ(rows.at(0)->bg->texture(), mirvo::lobby::kit::texture(&hub, "popup-ranking/bg-item"));
    EXPECT_EQ(rows.at(1)->bg->texture(), mirvo::lobby::kit::texture(&hub, "popup-ranking/bg-item-other"));
    EXPECT_EQ(rows.at(10)->badge->texture(), mirvo::lobby::kit::texture(&hub, "vip11"));
    EXPECT_EQ(rows.at(4)->flagCode, "vi");  // empty country: the Vietnamese flag
    EXPECT_EQ(rows.at(1)->flagCode, "km");
    EXPECT_EQ(rows.at(0)->amount->text(), "963,000");
    // Nova is fifth in the first ranking and unranked in the second.
    EXPECT_EQ(marker(*popup->myRank), "5");
    EXPECT_EQ(popup->myRank->amount->text(), "125,000");

    // Only the address is kept, to show after two tab changes that the first tab has the same view
    // object again.
    ItemRank* firstRow = rows.at(0).get();
    tap(popup->tabs->tabs.at(1).get());
    frames(2);
    EXPECT_TRUE(popup->tabs->tabs.at(1)->isActive);
    EXPECT_FALSE(popup->tabs->tabs.at(0)->isActive);
    EXPECT_EQ(popup->listRanks->shown.size(), 7u); // the unranked entry is no row
    EXPECT_EQ(marker(*popup->myRank), "-");
    tap(popup->tabs->tabs.at(0).get());
    frames(2);
    EXPECT_EQ(popup->listRanks->shown.at(0).get(), firstRow); // views kept per user id
    // Both rankings came in one reply, so going from tab to tab and back sent nothing.
    EXPECT_EQ(ws.calls("EventBoxTop").size(), 1);
    expectCleanCalls();
}

TEST_F(RankPopup, AvatarsComeThroughTheSharedQueueAndStayLoadedAcrossTabs)
{
    PopupRank* popup = open();
    ASSERT_TRUE(popup);
    auto& rows = popup->listRanks->shown;
    // Rows without an avatar address show a picture of the assets at once.
    EXPECT_TRUE(rows.at(3)->avatarGIF->isLoaded);
    EXPECT_TRUE(rows.at(3)->avatarGIF->url().isEmpty());
    // The first seven rows include some whose picture has to travel from the portal, so their
    // loading takes several frames.
    ASSERT_TRUE(runUntil([&] {
        for (int i = 0; i < 7; ++i)
            if (!rows.at(i)->avatarGIF->isLoaded)
                return false;
        return true;
    }));
    EXPECT_FALSE(rows.at(2)->avatarGIF->forceLoadPNG);
    EXPECT_TRUE(rows.at(3)->avatarGIF->forceLoadPNG);
    const int fetched = avatarFetches();
    // At least one picture really came from the portal, so the loaded rows above do not all rest
    // on the assets.
    EXPECT_GT(fetched, 0);
    tap(popup->tabs->tabs.at(1).get());
    frames(5);
    tap(popup->tabs->tabs.at(0).get());
    frames(30);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(popup->listRanks->shown.at(i)->avatarGIF->isLoaded);
}

TEST_F(RankPopup, TheRankingCacheServesFiveMinutes)
{
    ASSERT_TRUE(open());
    close();
    ASSERT_TRUE(open());
    EXPECT_EQ(ws.calls("EventBoxTop").size(), 1); // the second show took the kept reply
    close();
    // 300500 ms is half a second past five minutes, so the kept reply is too old and the next show
    // has to ask again.
    testsupport::advance(300500, 5000);
    ASSERT_TRUE(open());
    EXPECT_EQ(ws.calls("EventBoxTop").size(), 2);
    expectCleanCalls();
}

TEST_F(RankPopup, TitlesAndEmptyRankings)
{
    // "TopRich" and "topvip" both find their title, so the case of the type does not matter. A
    // type without a title is shown in capitals, as "topweek" below.
    EXPECT_EQ(ItemTab::titleFor("TopRich", "vi"), QStringLiteral("TOP ĐẠI GIA"));
    EXPECT_EQ(ItemTab::titleFor("topvip", "km"), QStringLiteral("កំពូលវីអាយភី"));
    EXPECT_EQ(ItemTab::titleFor("topweek", "en"), "TOPWEEK"); // no debugging text

    // The first ranking has no entries and the second only Nova's, so one reply covers both the
    // no-data text and its removal on a tab change.
    const QJsonArray rankings{QJsonObject{{"et", "toprich"}, {"evtd", QJsonArray{}}},
                              QJsonObject{{"et", "topvip"},
                                          {"evtd", QJsonArray{QJsonObject{{"id", 2}, {"ui", "1001"}, {"dn", "Nova"}, {"vlv", 3},
                                                                          {"au", ""}, {"ec", 5}, {"uc", 9}}}}}};
    ws.script("EventBoxTop", Answer::ok(rankings));
    PopupRank* popup = open();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->listRanks->noData);
    EXPECT_TRUE(popup->listRanks->noData->visible());
    EXPECT_TRUE(popup->listRanks->shown.empty());
    EXPECT_EQ(marker(*popup->myRank), "-");
    // The own box still names the user when the ranking has no place for her.
    EXPECT_EQ(popup->myRank->name->text(), "Nova");
    tap(popup->tabs->tabs.at(1).get());
    frames(2);
    EXPECT_FALSE(popup->listRanks->noData->visible());
    EXPECT_EQ(marker(*popup->myRank), "medal");
}

TEST_F(RankPopup, RowsWithoutTheirOwnIdStayApartAndARefusalIsOneQuietRequest)
{
    // Views are kept per user id, so entries with no id or a repeated one could end up sharing a
    // view. Six entries must still give six rows.
    QJsonArray entries;
    for (int i = 1; i <= 4; ++i) // no ui at all
        entries << QJsonObject{{"id", i}, {"dn", QStringLiteral("Nobody %1").arg(i)}, {"ec", i}};
    for (int i = 5; i <= 6; ++i) // one ui twice
        entries << QJsonObject{{"id", i}, {"ui", "2001"}, {"dn", QStringLiteral("Twin %1").arg(i)}, {"ec", i}};
    ws.script("EventBoxTop", Answer::ok(QJsonArray{QJsonObject{{"et", "toprich"}, {"evtd", entries}}}));
    PopupRank* popup = open();
    ASSERT_TRUE(popup);
    const auto& rows = popup->listRanks->shown;
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->name->text(), entries.at(qsizetype(i)).toObject().value("dn").toString());
        // Rows stack without gaps in the order of the reply: the third one lies at 2 * HEIGHT.
        EXPECT_DOUBLE_EQ(rows[i]->y(), double(i) * ItemRank::HEIGHT);
        // Compares each row with the ones before it, 15 pairs for six rows, so no view is listed
        // twice.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(rows[i], rows[j]);
    }
    close();

    // A refusal: one request, the busy overlay gone, no notice (the ranking just stays empty).
    testsupport::advance(AppData::RANK_CACHE_MS + 1, 60000);
    // Emptied so that a notice left from the first show cannot be taken for one about the refusal.
    hub.notify.shown.clear();
    const auto before = ws.calls("EventBoxTop").size();
    ws.script("EventBoxTop", Answer::refused(0, 1001));
    // Shown directly, since open() waits for tabs and a refusal brings none.
    layer->showPopupRank();
    // Waits for the request first; before it is sent the overlay may not be up yet, and the next
    // check would pass too early.
    ASSERT_TRUE(runUntil([&] { return ws.calls("EventBoxTop").size() > before; }));
    EXPECT_TRUE(runUntil([&] { return !busyShown(); }, 120)); // well before its own 3 s
    // The condition is never true, so this just lets time pass in which a repeated request or a
    // late notice would turn up.
    runUntil([] { return false; }, 30);
    EXPECT_EQ(ws.calls("EventBoxTop").size(), before + 1);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    EXPECT_TRUE(rank()->tabs->tabs.empty());
}

TEST_F(RankPopup, NoAnswerShowsTheNoReplyNotice)
{
    // Shortens the wait for the hanging answer and has to be set before the show sends its
    // request.
    mirvo::WebserviceApi::getInstance().setRequestTimeout(500);
    ws.script("EventBoxTop", Answer::hang());
    layer->showPopupRank();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[6666]"));
    EXPECT_TRUE(rank()->tabs->tabs.empty());
    EXPECT_FALSE(busyShown());
}

TEST_F(RankPopup, Screens)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        PopupRank* popup = open();
        ASSERT_TRUE(popup);
        // The result is not checked: an avatar that does not load only delays the screenshot until
        // the limit of 300 is used up.
        runUntil(
            [&] {
                for (int i = 0; i < 6; ++i)
                    if (!popup->listRanks->shown.at(i)->avatarGIF->isLoaded)
                        return false;
                return true;
            },
            300);
        frames(10);
        shoot("rank", lang);
        close();
    }
}

} // namespace
