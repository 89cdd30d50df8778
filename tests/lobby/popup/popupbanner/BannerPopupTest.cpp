// The banner carousel on its layer against the test portal: shown once every
// picture has answered (one of them broken), paging by itself every five
// seconds until a drag, taps to the store and to articles, and screenshots.
#include "lobby/popup/InfoTestHub.h"

#include "lobby/popup/popupbanner/PopupBanner.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"

using namespace mirvo::lobby;
using namespace infotest;

namespace {

class BannerPopup : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        portal.putFile("/banners/a.png", png(904, 500, QColor(220, 120, 40)));
        portal.putFile("/banners/c.png", png(904, 500, QColor(40, 140, 220)));
    }
    QJsonObject banner(const QString& k, const QString& path, int at = 0, const QString& d = {})
    {
        return QJsonObject{{"k", k}, {"i", portal.httpsUrl(path)}, {"at", at}, {"d", d}};
    }
    PopupBanner* carousel() const { return layer->content(PopupManager::contentBanner).get(); }
    void serve(const QJsonArray& list) { ws.script("gbn", Answer::json(QJsonObject{{"r", 1}, {"c", 0}, {"d", list}})); }
    bool shown()
    {
        return runUntil([&] { return layer->isShow(); }, 600);
    }
};

TEST_F(BannerPopup, ABrokenPictureDoesNotStopTheCarousel)
{
    serve({banner("a", "/banners/a.png"), banner("b", "/banners/missing.png"), banner("c", "/banners/c.png")});
    layer->showBanner();
    ASSERT_TRUE(shown());
    PopupBanner* popup = carousel();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->_countAnswered, 3);
    EXPECT_EQ(popup->_countLoaded, 2);
    EXPECT_EQ(ws.calls("gbn").last().fields.value("bnt"), "4");
    frames(30);
    EXPECT_TRUE(popup->pages->visible());
    // Paging counts from the list's arrival, every five seconds.
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        const int before = popup->pages->selectedIndex();
        ASSERT_TRUE(runUntil([&] { return popup->pages->selectedIndex() != before; }, 400));
        frames(40);
        seen.push_back(popup->indexPages());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    expectCleanCalls();
}

TEST_F(BannerPopup, OneBannerNeverPagesAndADragEndsThePaging)
{
    serve({banner("a", "/banners/a.png")});
    layer->showBanner();
    ASSERT_TRUE(shown());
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
    for (int i = 1; i <= 10; ++i) {
        stage->processTouch(3, platform::TouchPhase::Moved, from - QPointF(i * 12, 0));
        frame();
    }
    stage->processTouch(3, platform::TouchPhase::Ended, from - QPointF(120, 0));
    EXPECT_TRUE(popup->stoppedByDrag);
    EXPECT_EQ(popup->_intervalId, 0u);
    frames(60);
    const int page = popup->pages->selectedIndex();
    testsupport::advance(12000, 100);
    frames(5);
    EXPECT_EQ(popup->pages->selectedIndex(), page);
}

TEST_F(BannerPopup, TapsOpenTheStoreOrAnArticle)
{
    serve({banner("shop", "/banners/a.png", 1000), banner("news", "/banners/c.png", 101, "news/spring"),
           banner("empty", "/banners/c.png", 101, ""), banner("other", "/banners/c.png", 12, "x")});
    layer->showBanner();
    ASSERT_TRUE(shown());
    PopupBanner* popup = carousel();
    popup->stop();
    frames(30);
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
    }
}

} // namespace
