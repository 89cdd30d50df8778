// The banner carousel on its layer against the test portal: shown with the
// pictures that loaded (broken and hostile ones dropped, none at all: no
// carousel), only the shown page and its neighbours fetched whatever the
// list's length, paging by itself every five seconds until a drag, taps to
// the store and to articles, and screenshots.
#include "lobby/popup/InfoTestHub.h"

#include "PortalPictures.h"
#include "lobby/popup/popupbanner/PopupBanner.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "platform/ui/PictureFetch.h"
#include "support/PeakMemory.h"

using namespace mirvo::lobby;
using namespace infotest;

namespace {

// Fixture with two good pictures on the portal. A test scripts the banner list with serve, calls
// showBanner, and waits with shown, because the layer appears some frames after the call.
class BannerPopup : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        // These are the two pictures that load. Nothing is put at /banners/missing.png, the
        // address the tests use for a broken one.
        portal.putFile("/banners/a.png", png(904, 500, QColor(220, 120, 40)));
        portal.putFile("/banners/c.png", png(904, 500, QColor(40, 140, 220)));
    }
    // Builds one entry of the list. The k value ends up as the picture's name, at picks what a tap
    // does, and d is the article's path: at 1000 opens the store, at 101 opens the article named
    // by d.
    QJsonObject banner(const QString& k, const QString& path, int at = 0, const QString& d = {})
    {
        return QJsonObject{{"k", k}, {"i", portal.httpsUrl(path)}, {"at", at}, {"d", d}};
    }
    // A borrowed pointer, null when the layer holds no carousel. It is good only as long as the
    // layer keeps the popup, so tests that show the banner again fetch it again.
    PopupBanner* carousel() const { return layer->content(PopupManager::contentBanner).get(); }
    // Has to come before showBanner, which triggers the "gbn" call that this reply answers.
    void serve(const QJsonArray& list) { ws.script("gbn", Answer::json(QJsonObject{{"r", 1}, {"c", 0}, {"d", list}})); }
    bool shown()
    {
        return runUntil([&] { return layer->isShow(); }, 600);
    }
};

TEST_F(BannerPopup, ABrokenPictureIsDroppedAndTheOthersPage)
{
    serve({banner("a", "/banners/a.png"), banner("b", "/banners/missing.png"), banner("c", "/banners/c.png")});
    layer->showBanner();
    ASSERT_TRUE(shown());
    PopupBanner* popup = carousel();
    ASSERT_TRUE(popup);
    // Indexes follow the pictures that loaded, not the list as served: with b dropped, c moves
    // from 2 to 1.
    ASSERT_EQ(popup->pictures.size(), 2u);
    EXPECT_EQ(popup->pictures[0]->name(), "a");
    EXPECT_EQ(popup->pictures[1]->name(), "c");
    EXPECT_EQ(popup->pages->pageCount(), 2);
    EXPECT_EQ(popup->_countLoaded, 2);
    EXPECT_EQ(ws.calls("gbn").last().fields.value("bnt"), "4");
    frames(30);
    EXPECT_TRUE(popup->pages->visible());
    // Paging counts from the list's arrival, every five seconds.
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        // Waits for a change rather than for a fixed time. Five seconds are 300 frames, so 400
        // leaves room for one turn but not for two; the 40 frames after it let the page settle
        // before it is read. With two pages the sequence wraps: 1, 0, 1.
        const int before = popup->pages->selectedIndex();
        ASSERT_TRUE(runUntil([&] { return popup->pages->selectedIndex() != before; }, 400));
        frames(40);
        seen.push_back(popup->indexPages());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
    expectCleanCalls();
}

// Whatever a hostile portal serves for one picture, the carousel opens
// within the picture deadline with the others, and memory stays bounded.
TEST_F(BannerPopup, AHostilePictureLeavesTheOthers)
{
    for (const auto& row : testportal::installHostilePictures(portal)) {
        SCOPED_TRACE(row.name.toStdString());
        // The peak is reset for each row before the baseline is read, so one picture's growth is
        // not hidden by the peak of an earlier one.
        testsupport::resetPeakResident();
        const qint64 before = testsupport::peakResidentKiB();
        serve({banner("a", "/banners/a.png"), banner("bad", row.path), banner("c", "/banners/c.png")});
        layer->showBanner();
        // The deadline in milliseconds becomes frames at 60 a second, plus two seconds of margin:
        // 10000 ms would give 600 + 120 = 720 frames.
        ASSERT_TRUE(runUntil([&] { return layer->isShow(); }, int(platform::pictureLimits().deadlineMs / 1000 * 60) + 120));
        PopupBanner* popup = carousel();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->pictures.size(), 2u);
        EXPECT_EQ(popup->pages->pageCount(), 2);
        EXPECT_LT(testsupport::peakResidentKiB() - before, 64 * 1024);
        // The layer must be closed before the next row, or its wait for isShow would be met at
        // once by this row's carousel.
        layer->hidePopup();
        frames(30);
    }
}

// With no picture loaded there is no carousel: nothing opens, and the
// popup takes itself off its layer.
TEST_F(BannerPopup, NoPictureNoCarousel)
{
    testportal::installHostilePictures(portal);
    for (const QJsonArray& list : {QJsonArray{banner("x", "/banners/missing.png"), banner("y", "/hostile/text.png"),
                                              banner("z", "/hostile/enormous.png")},
                                   QJsonArray{}}) {
        // Both lists run on the same connection, so the wait below compares with the count taken
        // here; the portal's requests are cleared for the same reason.
        const auto asked = ws.calls("gbn").size();
        portal.clearRequests();
        serve(list);
        layer->showBanner();
        ASSERT_TRUE(runUntil([&] { return ws.calls("gbn").size() > asked; }, 300));
        // Every picture asked for (the carousel is built by then), then the carousel gone.
        auto picturesAsked = [&] {
            const auto all = portal.requests();
            return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.path.endsWith(".png"); });
        };
        // For the empty list the target is 0 and this passes at once. For the other it has to come
        // before the next wait, since carousel() is also null before the popup is built.
        ASSERT_TRUE(runUntil([&] { return picturesAsked() >= list.size(); }, 300));
        ASSERT_TRUE(runUntil([&] { return !carousel(); }, 300));
        // One more second, so that a carousel opening late would still be caught.
        frames(60);
        EXPECT_FALSE(layer->isShow());
        EXPECT_FALSE(layer->getPopupMain()->visible());
        EXPECT_FALSE(layer->getPopupMain()->currentContent());
    }
}

// 300 banners: only the shown page and its two neighbours are fetched and
// hold a picture, before the carousel opens and while it pages.
TEST_F(BannerPopup, ALongListLoadsOnlyAroundTheShownPage)
{
    const QByteArray picture = png(904, 500, QColor(90, 30, 160));
    // One handler answers the whole path prefix with the same bytes, so 300 addresses need no 300
    // stored files.
    portal.addHandler("/banners/many/", [picture](const testportal::Request&) {
        testportal::Response r;
        r.body = picture;
        r.contentType = "image/png";
        return r;
    });
    QJsonArray list;
    for (int i = 0; i < 300; ++i)
        list << banner(QString::number(i), QStringLiteral("/banners/many/%1.png").arg(i));
    testsupport::resetPeakResident();
    const qint64 before = testsupport::peakResidentKiB();
    serve(list);
    layer->showBanner();
    ASSERT_TRUE(shown());
    PopupBanner* popup = carousel();
    ASSERT_EQ(popup->pictures.size(), 300u);
    // Counts requests, not distinct pictures, so fetching a page twice would show up in the total.
    auto fetched = [&] {
        const auto all = portal.requests();
        return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.path.startsWith("/banners/many/"); });
    };
    // Counts the entries that hold a texture now; the list itself keeps 300 entries throughout.
    auto holding = [&] {
        return std::count_if(popup->pictures.begin(), popup->pictures.end(), [](const auto& p) { return p->texture() != nullptr; });
    };
    EXPECT_EQ(fetched(), 3); // pages 0, 1 and 299
    EXPECT_EQ(holding(), 3);
    // Ends the timed paging. A turn of its own during the loop would fetch another picture and
    // upset the totals.
    popup->stop();
    for (int page = 1; page <= 6; ++page) {
        popup->pages->setSelectedIndex(page);
        // Moving one page forward needs one new picture, the neighbour ahead: page 1 brings in 2,
        // page 6 brings in 7. That makes the 6 added to the first 3 below.
        ASSERT_TRUE(runUntil([&] { return popup->pictures[size_t(page + 1)]->isLoaded(); }));
        EXPECT_LE(holding(), 3);
    }
    EXPECT_EQ(fetched(), 3 + 6);
    EXPECT_LT(testsupport::peakResidentKiB() - before, 64 * 1024);
}

TEST_F(BannerPopup, OneBannerNeverPagesAndADragEndsThePaging)
{
    serve({banner("a", "/banners/a.png")});
    layer->showBanner();
    ASSERT_TRUE(shown());
    // Zero stands for no running timer; a single page has nowhere to turn to.
    EXPECT_EQ(carousel()->_intervalId, 0u);
    layer->hidePopup();
    frames(2);

    serve({banner("a", "/banners/a.png"), banner("c", "/banners/c.png")});
    layer->showBanner();
    ASSERT_TRUE(shown());
    PopupBanner* popup = carousel();
    frames(30);
    const QPointF from = popup->container->getBounds(stage.get()).center();
    stage->processTouch(3, platform::TouchPhase::Began, from);
    // Ten moves of 12 px to the left with a frame after each, 120 px in total, under the same
    // touch id from start to end.
    for (int i = 1; i <= 10; ++i) {
        stage->processTouch(3, platform::TouchPhase::Moved, from - QPointF(i * 12, 0));
        frame();
    }
    stage->processTouch(3, platform::TouchPhase::Ended, from - QPointF(120, 0));
    EXPECT_TRUE(popup->stoppedByDrag);
    EXPECT_EQ(popup->_intervalId, 0u);
    // The page may still be gliding after the release. It has to rest before its index is noted,
    // or the glide would look like paging.
    frames(60);
    const int page = popup->pages->selectedIndex();
    // More than two paging periods, so a timer still running would have turned the page.
    testsupport::advance(12000, 100);
    frames(5);
    EXPECT_EQ(popup->pages->selectedIndex(), page);
}

TEST_F(BannerPopup, TapsOpenTheStoreOrAnArticle)
{
    // Four kinds of tap: store, article, article without a path, and a value with no action. The
    // last two must leave web.shown at one entry.
    serve({banner("shop", "/banners/a.png", 1000), banner("news", "/banners/c.png", 101, "news/spring"),
           banner("empty", "/banners/c.png", 101, ""), banner("other", "/banners/c.png", 12, "x")});
    layer->showBanner();
    ASSERT_TRUE(shown());
    PopupBanner* popup = carousel();
    popup->stop();
    frames(30);
    // The tap goes to the container, not to a picture, so the page must have settled for the tap
    // to count for it.
    auto showPage = [&](int i) {
        popup->pages->setSelectedIndex(i);
        frames(40);
    };
    showPage(1);
    tap(popup->container.get());
    EXPECT_EQ(web.shown, (QStringList{"https://articles.example.test/news/spring"}));
    showPage(2);
    tap(popup->container.get());
    showPage(3);
    tap(popup->container.get());
    EXPECT_EQ(web.shown.size(), 1);
    // The store comes last because it takes the carousel's place on the layer.
    showPage(0);
    tap(popup->container.get());
    frames(30);
    ASSERT_TRUE(layer->content(PopupManager::contentBuyIAP));
    EXPECT_EQ(layer->getPopupMain()->currentContent(), layer->content(PopupManager::contentBuyIAP));
    layer->hidePopup(); // the store closes: the carousel comes back
    frames(30);
    EXPECT_EQ(layer->getPopupMain()->currentContent().get(), popup);
}

TEST_F(BannerPopup, NothingInReviewOrOnAFailure)
{
    mirvo::lobby::LobbyManifest::get().insert("isReview", true);
    layer->showBanner();
    frames(30);
    EXPECT_TRUE(ws.calls("gbn").isEmpty());
    // With the flag still set the next call would send no request, and the check on the refusal
    // would pass without testing it.
    mirvo::lobby::LobbyManifest::get().insert("isReview", false);
    ws.script("gbn", Answer::refused(1, 1));
    layer->showBanner();
    frames(60);
    EXPECT_FALSE(layer->isShow());
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(BannerPopup, Screens)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        serve({banner("a", "/banners/a.png"), banner("c", "/banners/c.png")});
        layer->showBanner();
        ASSERT_TRUE(shown());
        frames(30);
        shoot("banner", lang);
        layer->hidePopup();
        frames(2);
        // Two of three pictures broken: the one that loaded, alone.
        serve({banner("x", "/banners/missing.png"), banner("a", "/banners/a.png"), banner("y", "/banners/missing.png")});
        layer->showBanner();
        ASSERT_TRUE(shown());
        frames(30);
        // Three entries were served and two failed, so a single page remains.
        EXPECT_EQ(carousel()->pages->pageCount(), 1);
        shoot("banner_failed_pictures", lang);
        layer->hidePopup();
        frames(2);
    }
}

} // namespace
