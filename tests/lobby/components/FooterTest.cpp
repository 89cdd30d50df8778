// The Lobby's footer, its banner pager and the news ticker against the test
// portal, on virtual time: the buttons' taps signed in and out, the layout,
// the language refresh, the tutorial's return of the buttons, the pager's
// paging and differences, and the ticker's order, drop rule, fonts and links.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/components/ImageLoaderCache.h"
#include "lobby/popup/popupbanner/PopupBanner.h"
#include "platform/display/Touch.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Network.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace mirvo::lobby;
using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;

namespace {

class FooterArea : public lobbytest::PortalLobbyTest {
protected:
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        mirvo::AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>(hub.config));
        platform::UrlOpener::setOpener([this](const QString& url) { opened << url; });
        AppData::hub = &hub; // the pagers built without a Lobby store their lists through this hub
    }
    void TearDown() override
    {
        if (panel) {
            panel->destroy();
            panel->removeFromParent(true);
            panel.reset();
        }
        platform::UrlOpener::setOpener({});
        PortalLobbyTest::TearDown();
    }
    void tap(platform::DisplayObject* target)
    {
        const QPointF c = target->getBounds(stage.get()).center();
        stage->processTouch(7, platform::TouchPhase::Began, c);
        stage->processTouch(7, platform::TouchPhase::Ended, c);
    }
    // A banner picture served by the portal, by its address.
    QString servedBanner(const QString& name, QColor color)
    {
        const QImage img = mirvo::PlaceholderArt::drawTexture(QJsonObject{
            {"width", 529}, {"height", 117}, {"shape", "gradient"}, {"color", color.name()}, {"label", "Banner " + name}});
        portal.putFile("/banners/" + name + ".png", lobbytest::pngBytes(img));
        return portal.httpsUrl("/banners/" + name + ".png");
    }
    QJsonArray bannerList(const QStringList& names)
    {
        QJsonArray out;
        const QColor colors[] = {QColor("#c0392b"), QColor("#2980b9"), QColor("#27ae60"), QColor("#8e44ad")};
        int i = 0;
        for (const QString& n : names)
            out.append(QJsonObject{{"k", n}, {"i", servedBanner(n + "-i", colors[i % 4])}, {"tb", servedBanner(n, colors[i++ % 4])}});
        return out;
    }
    static QStringList pageNames(const Banner& b)
    {
        QStringList out;
        for (const auto& p : b.pages())
            out << p->name().section('/', -1);
        return out;
    }
    // Advances the tween clock alone, in steps (the ticker runs on it).
    static void tweenTime(double seconds, double step = 0.05)
    {
        for (double t = 0; t < seconds - 1e-9; t += step)
            platform::Juggler::main().advanceTime(std::min(step, seconds - t));
    }
    static QString rowTitle(platform::Sprite* row)
    {
        auto title = row ? row->getChildByNameAs<platform::TextField>("title") : nullptr;
        return title ? title->text().trimmed() : QString();
    }
    std::shared_ptr<PanelBroadCast> makePanel()
    {
        panel = std::make_shared<PanelBroadCast>(&hub);
        stage->addChild(panel);
        return panel;
    }

    std::shared_ptr<PanelBroadCast> panel;
    QStringList opened;
};

// --- footer bar -------------------------------------------------------------------

TEST_F(FooterArea, ButtonsOpenTheirPopupsAndTheDataButtonsAskForASignInFirst)
{
    makeLobby();
    Footer& footer = *lobby->footer;
    PopupManager& layer = *lobby->popupManager;
    struct Case {
        const char* button;
        platform::DisplayObject* target;
        unsigned signedOut, signedIn;
    } cases[] = {
        {"wheel", footer._btnWheel.get(), JsonKeys::ID_POPUP_LOGIN, 0}, // signed in: the spin check, below
        {"ranking", footer._btnRank.get(), JsonKeys::ID_POPUP_LOGIN, JsonKeys::ID_POPUP_RANK},
        {"event", footer._btnEvent.get(), JsonKeys::ID_POPUP_EVENT, JsonKeys::ID_POPUP_EVENT},
        {"mission", footer._btnMission.get(), JsonKeys::ID_POPUP_LOGIN, JsonKeys::ID_POPUP_MISSION},
        {"jackpot", footer._btnJackpot.get(), JsonKeys::ID_POPUP_LOGIN, 0},
    };
    for (bool signedIn : {false, true}) {
        mirvo::AppInfo::getInstance().setHasLogin(signedIn);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (signedIn ? " signed in" : " signed out"));
            tap(c.target);
            const unsigned want = signedIn ? c.signedIn : c.signedOut;
            if (want == 0) {
                EXPECT_FALSE(layer.isShow());
            } else {
                ASSERT_TRUE(layer.isShow());
                EXPECT_EQ(layer.getPopupMain()->currentContent()->id, want);
            }
            // Closed in the tick it opened, a popup still runs its show: the
            // events popup's request keeps the busy overlay up until it answers.
            layer.hideAllPopup();
            frames(3);
            ASSERT_TRUE(runUntil([&] { return !lobby->waitingScence->visible(); }));
        }
    }
    // The wheel stays touchable whatever the Lobby says; signed in, a tap asks
    // for the day's spin ("edb"), and without one says that none is left.
    footer.setDisableBtnWheel(true);
    EXPECT_TRUE(footer._btnWheel->touchable());
    EXPECT_TRUE(footer._btnWheel->visible());
    runUntil([] { return false; }, 20); // the loop's own spin check answers first
    const auto checks = ws.calls("edb").size();
    hub.notify.shown.clear();
    tap(footer._btnWheel.get());
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(ws.calls("edb").size(), checks + 1);
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGame("key_daily_award_no_more"));
    EXPECT_FALSE(layer.isShow());
}

TEST_F(FooterArea, TheAnimatedFacesReplaceThePlainOnesWhenTheSkeletonIsThere)
{
    // "footer_btn" with one looping animation per button.
    const QByteArray skeleton = R"({"skeleton": {"width": 60, "height": 60},
        "bones": [{"name": "root"}, {"name": "face", "parent": "root"}],
        "slots": [{"name": "face", "bone": "face", "attachment": "face"}],
        "skins": {"default": {"face": {"face": {"width": 60, "height": 60}}}},
        "animations": {
          "event": {"bones": {"face": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]}}},
          "jackpot": {"bones": {"face": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]}}},
          "mission": {"bones": {"face": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]}}},
          "ranking": {"bones": {"face": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]}}}}})";
    hub.assets.addObject("footer_btn", platform::json::parseObject(skeleton).value_or(QJsonObject()));
    hub.assets.addByteArray("footer_btn", "\nfooter_btn.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                                          "face\n  rotate: false\n  xy: 0, 0\n  size: 60, 60\n");
    hub.assets.addTexture("footer_btn", platform::Texture::fromColor(64, 64, Qt::yellow));
    makeLobby();
    Footer& footer = *lobby->footer;
    struct Case {
        platform::DisplayObjectContainer* button;
        const char* anim;
        bool hasPlainFace;
    } cases[] = {{footer._btnEvent.get(), "event", true},
                 {footer._btnMission.get(), "mission", true},
                 {footer._btnRank.get(), "ranking", true},
                 {footer._btnJackpot.get(), "jackpot", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anim);
        auto anim = c.button->getChildByNameAs<platform::SkeletonAnimation>(c.anim);
        ASSERT_TRUE(anim);
        EXPECT_TRUE(anim->visible());
        EXPECT_FALSE(anim->touchable());
        ASSERT_TRUE(anim->state().current(0));
        EXPECT_EQ(anim->state().current(0)->name(), c.anim);
        EXPECT_TRUE(anim->state().current(0)->loop);
        auto face = c.button->getChildByName(QStringLiteral("icon-") + c.anim);
        ASSERT_TRUE(face);
        EXPECT_FALSE(face->visible());
    }
}

TEST_F(FooterArea, TheJackpotButtonChecksTheNetworkAndTheGameRecordBeforeALaunch)
{
    makeLobby();
    mirvo::AppInfo& app = mirvo::AppInfo::getInstance();
    app.setHasLogin(true);
    app.isNetwork = false;
    tap(lobby->footer->_btnJackpot.get());
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    app.isNetwork = true;
    tap(lobby->footer->_btnJackpot.get()); // no record with gt 10 and gi 407
    ASSERT_EQ(hub.notify.shown.size(), 2);
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGame("key_coming_soon"));
    EXPECT_TRUE(ws.calls("gs").isEmpty());
}

TEST_F(FooterArea, TheJackpotBadgeShowsTheCountUpTo99AndHidesBelowZero)
{
    makeLobby();
    ButtonJackpot& jackpot = *lobby->footer->_btnJackpot;
    EXPECT_FALSE(jackpot.badgeVisible()); // until the first count
    struct Case {
        int num;
        const char* text;
        double shift;
    } cases[] = {{0, "0", 0}, {99, "99", 0}, {100, "99+", 3}, {250, "99+", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        lobby->footer->updateJackpotNum(c.num);
        EXPECT_TRUE(jackpot.badgeVisible());
        EXPECT_EQ(jackpot.badgeText(), c.text);
        const auto* badge = jackpot.badgeNumber()->parent();
        const QRectF b = badge->getBounds(badge);
        EXPECT_NEAR(jackpot.badgeNumber()->x(), badge->getBounds(badge).width() / 2 + c.shift, 0.5) << b.width();
    }
    lobby->footer->updateJackpotNum(-1);
    EXPECT_FALSE(jackpot.badgeVisible());
}

TEST_F(FooterArea, TheBarStandsOnTheBottomEdgeAtItsDesignPlaces)
{
    makeLobby();
    Footer& footer = *lobby->footer;
    auto box = [&](platform::DisplayObject* o) { return o->getBounds(stage.get()); };
    EXPECT_EQ(box(footer.background()), QRectF(0, 580, 1280, 140));
    EXPECT_EQ(box(footer._btnWheel.get()), QRectF(30, 560, 183, 154));
    EXPECT_EQ(box(footer.banner()), QRectF(221, 591, 529, 117));
    for (auto [button, left] : {std::pair{footer._btnRank.get(), 908.0}, {footer._btnEvent.get(), 1033.0},
                                {footer._btnMission.get(), 1158.0}}) {
        const QRectF plate = box(static_cast<platform::Button*>(button)->background().get());
        EXPECT_DOUBLE_EQ(plate.left(), left);
        EXPECT_DOUBLE_EQ(plate.top(), 590);
    }
    const QRectF jackpot = box(footer._btnJackpot->face()->background().get());
    EXPECT_DOUBLE_EQ(jackpot.left(), 783);
    EXPECT_DOUBLE_EQ(jackpot.top(), 720 - 143);
    // Drawn above the ticker and the grid; under every popup layer.
    EXPECT_LT(lobby->getChildIndex(lobby->footer.get()), lobby->getChildIndex(lobby->broadCast()));
    EXPECT_LT(lobby->getChildIndex(lobby->broadCast()), lobby->getChildIndex(lobby->popupManager.get()));
}

TEST_F(FooterArea, OnAFourByThreeScreenTheBarKeepsItsPlacesAgainstTheMappedBottom)
{
    auto& app = mirvo::AppInfo::getInstance();
    app.scaleX = 1024.0 / 1280;
    app.scaleY = 768.0 / 720;
    app.appScale = app.scaleX;
    makeLobby();
    Footer& footer = *lobby->footer;
    const double bottom = app.getPointPositionToScreen(1280, 720).y();
    ASSERT_GT(bottom, 720);
    auto inBar = [&](platform::DisplayObject* o) { return o->getBounds(&footer); };
    EXPECT_EQ(inBar(footer.background()), QRectF(0, bottom - app.getPointPositionToScreen(0, 140).y(), 1280,
                                                  app.getPointPositionToScreen(0, 140).y()));
    EXPECT_EQ(inBar(footer._btnWheel.get()), QRectF(30, bottom - 160, 183, 154));
    EXPECT_EQ(inBar(footer.banner()), QRectF(221, bottom - 129, 529, 117));
    // On the stage the bar still rests on the bottom edge.
    EXPECT_NEAR(footer.background()->getBounds(stage.get()).bottom(), 720, 0.01);
}

TEST_F(FooterArea, ALanguageChangeSwapsTheCaptionsAndOnlyLaterOnesReloadTheBanners)
{
    const QJsonArray first = bannerList({"a", "b"});
    ws.script("gbn", Answer::ok(first));
    makeLobby();
    Footer& footer = *lobby->footer;
    ASSERT_TRUE(runUntil([&] { return footer.banner()->pageCount() == 2; }));
    frames(10);
    EXPECT_EQ(ws.calls("gbn").size(), 1); // the constructor's refresh sends nothing
    auto* enWheel = footer.captionWheel()->texture().get();
    EXPECT_EQ(enWheel, hub.assets.getTexture("en/localize-txt-wheel").get());

    const QJsonArray second = bannerList({"c"});
    ws.script("gbn", Answer::ok(second));
    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    stage->broadcastEventWith(mirvo::ComponentGeneral::UPDATE_LANGUAGE);
    for (auto [image, name] : {std::pair{footer.captionWheel(), "vi/localize-txt-wheel"},
                               {footer.captionRank(), "vi/localize-txt-ranking"},
                               {footer.captionEvent(), "vi/localize-txt-btn-event"},
                               {footer.captionMission(), "vi/localize-txt-mission"},
                               {footer._btnJackpot->caption(), "vi/localize-txt-jackpot"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(image->texture().get(), hub.assets.getTexture(name).get());
        EXPECT_DOUBLE_EQ(image->width(), image->texture()->width());
    }
    // The reload: the pages go at once, the auto-advance stops, the stored list is emptied.
    EXPECT_EQ(footer.banner()->pageCount(), 0);
    EXPECT_EQ(footer.banner()->intervalId(), -1);
    ASSERT_TRUE(runUntil([&] { return footer.banner()->pageCount() == 1; }));
    EXPECT_EQ(ws.calls("gbn").size(), 2);
    EXPECT_EQ(ws.calls("gbn").last().fields.value("btn"), "6");
    EXPECT_EQ(ws.calls("gbn").last().fields.value("l"), "vi");
    EXPECT_EQ(pageNames(*footer.banner()), QStringList{"c.png"});
    EXPECT_NE(footer.banner()->intervalId(), -1);
    EXPECT_EQ(AppData::listBannerCached->value(QString::number(AppData::SLOT_FOOTER)).toArray(), second);
    // A failed reload hides the pager.
    ws.script("gbn", Answer::hang());
    mirvo::WebserviceApi::getInstance().setRequestTimeout(500);
    stage->broadcastEventWith(mirvo::ComponentGeneral::UPDATE_LANGUAGE);
    ASSERT_TRUE(runUntil([&] { return !footer.banner()->visible(); }));
}

TEST_F(FooterArea, TheTutorialsButtonsComeBackTouchableOnTopAndInPlace)
{
    makeLobby();
    Footer& footer = *lobby->footer;
    auto overlay = std::make_shared<platform::Sprite>();
    stage->addChild(overlay);
    std::vector<std::pair<platform::DisplayObject*, QPointF>> before;
    for (platform::DisplayObject* b : {static_cast<platform::DisplayObject*>(footer._btnWheel.get()),
                                       static_cast<platform::DisplayObject*>(footer._btnJackpot.get()),
                                       static_cast<platform::DisplayObject*>(footer._btnRank.get()),
                                       static_cast<platform::DisplayObject*>(footer._btnEvent.get()),
                                       static_cast<platform::DisplayObject*>(footer._btnMission.get())}) {
        before.emplace_back(b, b->getBounds(stage.get()).center());
        overlay->addChild(b->shared_from_this());
        b->setTouchable(false);
        b->setPosition(5, 5);
    }
    const int children = footer.numChildren();
    footer.resetTutorialStep9();
    for (const auto& [b, centre] : before) {
        EXPECT_EQ(b->parent(), &footer);
        EXPECT_TRUE(b->touchable());
        EXPECT_EQ(b->getBounds(stage.get()).center(), centre);
        EXPECT_GE(footer.getChildIndex(b), footer.numChildren() - 5); // on top of the bar
    }
    EXPECT_EQ(footer.numChildren(), children + 5);
    EXPECT_EQ(overlay->numChildren(), 0);
    overlay->removeFromParent(true);
}

// --- banner pager -----------------------------------------------------------------

TEST_F(FooterArea, ThePagerAdvancesEveryThreeSecondsAndSkipsAStepDuringADrag)
{
    ws.script("gbn", Answer::ok(bannerList({"a", "b", "c"})));
    makeLobby();
    Banner& pager = *lobby->footer->banner();
    ASSERT_TRUE(runUntil([&] { return pager.pageCount() == 3 && pager.visible(); }));
    auto& view = *pager.scrollContainer;
    const double start = platform::Juggler::main().elapsedTime();
    auto at = [&](double t) {
        while (platform::Juggler::main().elapsedTime() - start < t - 1e-6)
            frame();
        return view.horizontalScrollPosition();
    };
    // The interval started with the first list; each move takes half a second.
    const double first = pager.intervalId();
    EXPECT_NE(first, -1);
    double t0 = 0;
    while (view.horizontalScrollPosition() == 0 && t0 < 4)
        t0 += 1.0 / 60, frame();
    ASSERT_GT(view.horizontalScrollPosition(), 0);
    const double moveStart = platform::Juggler::main().elapsedTime() - start - 1.0 / 60;
    EXPECT_DOUBLE_EQ(at(moveStart + 0.55), 529);
    EXPECT_EQ(pager.currentIndex, 1);
    EXPECT_DOUBLE_EQ(at(moveStart + 3.55), 2 * 529);
    EXPECT_EQ(pager.currentIndex, 2);
    EXPECT_DOUBLE_EQ(at(moveStart + 6.55), 0); // the last page goes back to the first
    EXPECT_EQ(pager.currentIndex, 0);
    EXPECT_EQ(pager.intervalId(), first); // never started a second time
    // A step that falls during a drag does nothing.
    const QPointF c = pager.getBounds(stage.get()).center();
    stage->processTouch(3, platform::TouchPhase::Began, c);
    stage->processTouch(3, platform::TouchPhase::Moved, c - QPointF(30, 0));
    const double dragged = view.horizontalScrollPosition();
    at(moveStart + 9.55);
    EXPECT_DOUBLE_EQ(view.horizontalScrollPosition(), dragged);
    stage->processTouch(3, platform::TouchPhase::Ended, c - QPointF(30, 0));
    frames(60);
    EXPECT_EQ(std::fmod(view.horizontalScrollPosition(), 529), 0); // snapped to a whole page
    // Disposed mid-move: nothing of it is reached again.
    at(moveStart + 12.1);
    lobby->clear();
    frames(120);
}

TEST_F(FooterArea, OneBannerNeverMovesAndPagesOutsideTheViewAreHidden)
{
    auto solo = std::make_shared<Banner>(&hub);
    solo->setSize(529, 117);
    stage->addChild(solo);
    solo->updateData(bannerList({"solo"}));
    solo->show();
    frames(400);
    EXPECT_EQ(solo->scrollContainer->horizontalScrollPosition(), 0);
    EXPECT_EQ(solo->pageCount(), 1);
    solo->dispose();
    solo->removeFromParent(true);

    // A new pager for four pages at page 1: the fourth lies wholly outside.
    auto four = std::make_shared<Banner>(&hub);
    four->setSize(529, 117);
    stage->addChild(four);
    four->updateData(bannerList({"a", "b", "c", "d"}));
    four->scrollContainer->scrollToPosition(529, 0, 0.25);
    frames(30);
    const auto pages = four->pages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(pages[0]->visible());
    EXPECT_TRUE(pages[1]->visible());
    EXPECT_TRUE(pages[2]->visible());
    EXPECT_FALSE(pages[3]->visible());
    EXPECT_DOUBLE_EQ(four->scrollContainer->maxHorizontalScrollPosition(), 3 * 529); // hidden pages still count
    four->dispose();
    four->removeFromParent(true);
}

TEST_F(FooterArea, ADifferenceRemovesAndAddsPagesWithoutAGap)
{
    auto own = std::make_shared<Banner>(&hub);
    own->setSize(529, 117);
    stage->addChild(own);
    Banner& pager = *own;
    const QJsonArray list = bannerList({"a", "b", "c"});
    portal.delay("/banners/b.png", 2000); // still on its way when its page goes
    pager.updateData(list);
    std::weak_ptr<platform::ImageLoader> pageB = pager.pages()[1];
    ASSERT_TRUE(runUntil([&] { return pager.pages()[0]->isLoaded() && pager.pages()[2]->isLoaded(); }));
    ASSERT_FALSE(pageB.lock()->isLoaded());
    EXPECT_EQ(pageNames(pager), (QStringList{"a.png", "b.png", "c.png"}));
    // Without a difference a held list changes nothing.
    pager.updateData(bannerList({"x"}));
    EXPECT_EQ(pageNames(pager), (QStringList{"a.png", "b.png", "c.png"}));

    QJsonArray fresh{list[0], list[2], bannerList({"n"})[0]};
    QJsonObject changedA = list[0].toObject();
    changedA.insert("k", "a-renamed"); // same picture, other fields changed
    fresh[0] = changedA;
    AppData::setListBanner(list, true);
    const QJsonValue diff = AppData::setListBanner(fresh, true);
    pager.updateData(fresh, diff);
    EXPECT_EQ(pageNames(pager), (QStringList{"a.png", "c.png", "n.png"}));
    int i = 0;
    for (const auto& page : pager.pages())
        EXPECT_DOUBLE_EQ(page->x(), 529.0 * i++);
    EXPECT_EQ(pager.heldList().size(), 2); // the removed banner left the held list
    // The removed page is gone, and its late picture reaches nothing.
    EXPECT_TRUE(pageB.expired());
    ASSERT_TRUE(runUntil([&] { return pager.pages()[2]->isLoaded(); }));
    frames(180);
    EXPECT_FALSE(AppData::textureCache().has(list[1].toObject().value("tb").toString()));
    EXPECT_TRUE(pager.pages()[0]->texture()); // the kept page keeps its picture
    own->dispose();
    own->removeFromParent(true);
}

TEST_F(FooterArea, TheCachedListShowsThePagerAndHideThenShowKeepsOneAutoAdvance)
{
    ws.script("gbn", Answer::hang()); // only the cached lists count here
    makeLobby();
    Footer& footer = *lobby->footer;
    AppData::reset();
    footer.loadBannerFromCache(); // nothing cached
    EXPECT_FALSE(footer.banner()->visible());
    AppData::setListBanner(QJsonArray(), true);
    footer.loadBannerFromCache(); // an empty list
    EXPECT_FALSE(footer.banner()->visible());
    AppData::reset();
    AppData::setListBanner(bannerList({"a", "b"}), true);
    footer.loadBannerFromCache();
    EXPECT_TRUE(footer.banner()->visible());
    EXPECT_EQ(footer.banner()->pageCount(), 2);
    const int id = footer.banner()->intervalId();
    footer.hideBanner();
    EXPECT_FALSE(footer.banner()->visible());
    EXPECT_EQ(footer.banner()->intervalId(), id); // still running
    footer.updateBannerData(bannerList({"c"}));
    EXPECT_TRUE(footer.banner()->visible());
    EXPECT_EQ(footer.banner()->intervalId(), id);
}

TEST_F(FooterArea, AFailedFooterBannerReplyHidesThePagerAndKeepsTheCachedList)
{
    AppData::setListBanner(bannerList({"cached"}), true);
    const QJsonArray cached = AppData::listBannerCached->value("1").toArray();
    ws.script("gbn", Answer::refused(0, 1001));
    makeLobby();
    EXPECT_TRUE(lobby->footer->banner()->visible()); // the cached list first
    ASSERT_TRUE(runUntil([&] { return !lobby->footer->banner()->visible(); }));
    EXPECT_EQ(AppData::listBannerCached->value("1").toArray(), cached);
}

// --- news ticker -------------------------------------------------------------------

TEST_F(FooterArea, TheFeedRunsFirstThenTheRestThenTheWelcomeAgainAndAgain)
{
    makePanel()->requestGetTopRank();
    ASSERT_TRUE(runUntil([&] { return panel->broadcast()->currentRow(); }));
    EXPECT_EQ(ws.calls("gbc").size(), 1);
    EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
    const QString welcome = hub.lobbyLanguage.textGame("key_events_welcome");
    QStringList seen{rowTitle(panel->broadcast()->currentRow())};
    platform::Sprite* last = panel->broadcast()->currentRow();
    for (int i = 0; i < 20000 && seen.size() < 7; ++i) {
        platform::Juggler::main().advanceTime(0.05);
        if (panel->broadcast()->currentRow() != last) {
            last = panel->broadcast()->currentRow();
            seen << rowTitle(last);
            EXPECT_LE(panel->broadcast()->poolSize(), 2); // two records in steady running
        }
    }
    const QString a = "Nova won 50,000 coins in Ocean King", b = "Double coins on every top-up today",
                  c = "New slot game: Golden Dragon";
    EXPECT_EQ(seen, (QStringList{a, b, c, welcome, b, c, welcome}));
}

TEST_F(FooterArea, AnEmptyFeedShowsNothingNotEvenTheWelcome)
{
    ws.script("gbc", Answer::ok(QJsonArray()));
    ws.script("gbc", Answer::refused(0, 1001));
    makePanel()->requestGetTopRank();
    ASSERT_TRUE(runUntil([&] { return ws.calls("gbc").size() == 1; }));
    frames(20);
    tweenTime(60, 0.5);
    EXPECT_EQ(panel->broadcast()->currentRow(), nullptr);
    EXPECT_EQ(panel->broadcast()->poolSize(), 0);
    // A refused reply changes nothing either.
    panel->requestGetTopRank();
    ASSERT_TRUE(runUntil([&] { return ws.calls("gbc").size() == 2; }));
    frames(20);
    EXPECT_EQ(panel->broadcast()->currentRow(), nullptr);
}

TEST_F(FooterArea, ARowRunsFromPastTheRightEdgeToPastTheLeftAtFiftyFivePixelsASecond)
{
    makePanel();
    LobbyBroadCast& window = *panel->broadcast();
    window.showDistance("A plain message of some length", "", "", "");
    platform::Sprite* row = window.currentRow();
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->x(), 770);
    const double w = row->width();
    const double run = (770 + w) / 55;
    tweenTime(run - 0.1);
    EXPECT_EQ(window.currentRow(), row);
    EXPECT_NEAR(row->x(), -w - 10 + 0.1 * 55 * (770 + w + 10) / (770 + w), 1);
    tweenTime(0.15);
    EXPECT_NE(window.currentRow(), row); // the welcome started, the row was released
    EXPECT_EQ(rowTitle(window.currentRow()), hub.lobbyLanguage.textGame("key_events_welcome"));
    EXPECT_EQ(window.busyRows(), 1);
    EXPECT_EQ(window.window()->numChildren(), 1);
    // Torn down mid-run: no move reaches the strip again.
    panel->destroy();
    panel->removeFromParent(true);
    panel.reset();
    tweenTime(60, 0.5);
}

TEST_F(FooterArea, AWinnerMessageIsDroppedNearTheRightEdgeAndStartsOnceThereIsRoom)
{
    makePanel();
    LobbyBroadCast& window = *panel->broadcast();
    window.showDistance("A message about three hundred pixels", "", "", "");
    platform::Sprite* first = window.currentRow();
    const double w = first->width();
    tweenTime(2);
    panel->showBroadCastRepeat("Winner", "Nova", "5,000", "", 5);
    EXPECT_EQ(window.currentRow(), first); // dropped
    // Once the row's right edge has passed x 570 there is room.
    const double wait = (770 + w + 200 - 770) / 55; // from x 770 until x + w + 200 <= 770
    tweenTime(wait - 2 + 0.1);
    panel->showBroadCastRepeat("Winner", "Nova", "5,000", "", 5);
    ASSERT_NE(window.currentRow(), first);
    EXPECT_EQ(window.busyRows(), 2); // the older row finishes its run
    EXPECT_EQ(rowTitle(window.currentRow()), "Winner");
    // It runs once: after it the welcome, not the winner again.
    platform::Sprite* winner = window.currentRow();
    tweenTime(40, 0.1);
    EXPECT_NE(rowTitle(window.currentRow()), "Winner");
    EXPECT_NE(window.currentRow(), winner);
}

TEST_F(FooterArea, NamesTakeTheVerbOfTheLanguageAndTitlesTheFontAndPlaceOfTheirScript)
{
    std::shared_ptr<LobbyBroadCast> window;
    auto label = [&](const char* name) { return window->currentRow()->getChildByNameAs<platform::TextField>(name); };
    auto next = [&](const QString& title, const QString& name) {
        if (window)
            window->removeFromParent(true);
        window = std::make_shared<LobbyBroadCast>(&hub);
        stage->addChild(window);
        window->showDistance(title, name, "1,000", "https://t.example.test/x");
    };
    struct Lang {
        const char* code;
        const char* verb;
    } langs[] = {{"en", "receive "}, {"km", "ទទួល "}, {"my", "လက်ခံသည်။ "}, {"ph", "tumanggap "}, {"vi", "nhận được "}};
    for (const Lang& l : langs) {
        SCOPED_TRACE(l.code);
        mirvo::AppInfo::getInstance().setKeyLanguage(l.code);
        next("Winner", "Nova");
        EXPECT_EQ(label("verb")->text(), l.verb);
        EXPECT_EQ(label("name")->text(), "Nova ");
        EXPECT_DOUBLE_EQ(label("name")->x(), label("title")->x() + label("title")->width());
    }
    mirvo::AppInfo::getInstance().setKeyLanguage("en");
    next("Winner", "");
    EXPECT_TRUE(label("verb")->text().isEmpty());

    // Every script's glyphs sit on the strip's middle line (within a pixel of rounding).
    struct Script {
        QString title;
        const char* font;
    } scripts[] = {{"ព្រឹត្តិការណ៍ថ្មី", "KhmerOS"}, {"ဂိမ်းအသစ်", "Angkor"}, {"Trò chơi mới", "UTM Helve"}, {"New game", "Angkor"}};
    auto inkMiddle = [&](const char* name) { return label(name)->y() + label(name)->inkBounds().center().y(); };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.title.toStdString());
        next(s.title, "Nova");
        EXPECT_EQ(label("title")->format()->font, s.font);
        EXPECT_EQ(label("link")->format()->font, s.font);
        for (const char* part : {"title", "name", "coin", "link"})
            EXPECT_NEAR(inkMiddle(part), window->rowCentre(), 0.6) << part;
    }
    window->removeFromParent(true);
    // In the strip the middle line is the frame's.
    PanelBroadCast strip(&hub);
    EXPECT_DOUBLE_EQ(strip.broadcast()->rowCentre() + strip.broadcast()->y(), strip.getChildAt(0)->height() / 2);
}

// A feed that did not come at the start is asked for again after a sign-in,
// and the ticker runs; one that came is not asked for twice.
TEST_F(FooterArea, AFeedThatFailedAtTheStartIsAskedForAgainAfterASignIn)
{
    ws.script("gbc", Answer::raw("", 502));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && ws.calls("gbc").size() == 1; }));
    frames(30);
    EXPECT_EQ(lobby->broadCast()->broadcast()->currentRow(), nullptr);
    bool done = false;
    LoginApi::onCallSignIn("nova", LobbyPortal::passwordDigest("nova-pass-1"), "",
                           [&](const QString&, const QString&) { done = true; }, [&](int) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done && ws.calls("gbc").size() == 2; }));
    ASSERT_TRUE(runUntil([&] { return lobby->broadCast()->broadcast()->currentRow() != nullptr; }));
    EXPECT_FALSE(rowTitle(lobby->broadCast()->broadcast()->currentRow()).isEmpty());
    // Signed out and in again: the feed is there, nothing more is asked.
    done = false;
    LoginApi::onCallSignIn("nova", LobbyPortal::passwordDigest("nova-pass-1"), "",
                           [&](const QString&, const QString&) { done = true; }, [&](int) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    frames(30);
    EXPECT_EQ(ws.calls("gbc").size(), 2);
}

TEST_F(FooterArea, TheLinkOpensOnlyWebAddressesAndNothingInReviewMode)
{
    std::shared_ptr<LobbyBroadCast> window;
    auto runAndTapLink = [&](const QString& link) {
        if (window)
            window->removeFromParent(true);
        window = std::make_shared<LobbyBroadCast>(&hub);
        stage->addChild(window);
        window->showDistance("Join", "", "", link);
        tweenTime(6); // well inside the window
        auto l = window->currentRow()->getChildByNameAs<platform::TextField>("link");
        if (!link.isEmpty())
            tap(l.get());
        return l;
    };
    runAndTapLink("https://t.example.test/mirvo");
    EXPECT_EQ(opened, QStringList{"https://t.example.test/mirvo"});
    runAndTapLink("file:///etc/passwd");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(runAndTapLink("")->touchable());
    LobbyManifest::get().insert("isReview", true);
    runAndTapLink("https://t.example.test/mirvo");
    EXPECT_EQ(opened.size(), 1);
    window->removeFromParent(true);
}

TEST_F(FooterArea, ALanguageChangeTakesTheMovingRowAwayAndTheNewFeedFollowsTheWelcome)
{
    makePanel()->requestGetTopRank();
    ASSERT_TRUE(runUntil([&] { return panel->broadcast()->currentRow(); }));
    LobbyBroadCast& window = *panel->broadcast();
    tweenTime(3);
    platform::Sprite* moving = window.currentRow();
    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    stage->broadcastEventWith(mirvo::ComponentGeneral::UPDATE_LANGUAGE);
    // At once: the next queued message (the old feed's second) replaces the moving row.
    ASSERT_NE(window.currentRow(), moving);
    EXPECT_EQ(rowTitle(window.currentRow()), "Double coins on every top-up today");
    EXPECT_EQ(window.busyRows(), 1);
    ASSERT_TRUE(runUntil([&] { return !panel->feed().isEmpty() && panel->feed().first().title.contains("Nhân đôi"); }));
    EXPECT_EQ(ws.calls("gbc").last().fields.value("l"), "vi");
    // The new feed's first message was dropped (the row started above still blocks it);
    // its others follow the welcome message.
    QStringList seen;
    platform::Sprite* last = window.currentRow();
    for (int i = 0; i < 20000 && seen.size() < 3; ++i) {
        platform::Juggler::main().advanceTime(0.05);
        if (window.currentRow() != last)
            seen << rowTitle(last = window.currentRow());
    }
    EXPECT_EQ(seen, (QStringList{hub.lobbyLanguage.textGame("key_events_welcome"), "Nhân đôi xu mọi lần nạp hôm nay",
                                 "Trò chơi mới: Rồng Vàng"}));
}

// --- what the player sees -----------------------------------------------------------

TEST_F(FooterArea, ScreenshotsOfTheFooterPagerAndTicker)
{
    const QJsonArray banners = bannerList({"shot-1", "shot-2", "shot-3"});
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        ws.script("gbn", Answer::ok(banners));
        cacheSignIn("nova");
        makeLobby();
        ASSERT_TRUE(runUntil([&] {
            const auto pages = lobby->footer->banner()->pages();
            return lobby->isGetConfigSuccess() && pages.size() == 3 && pages[0]->isLoaded() &&
                   lobby->broadCast()->broadcast()->currentRow() && LoginApi::jackpotNum == 7;
        }));
        EXPECT_EQ(lobby->footer->_btnJackpot->badgeText(), "7"); // the portal's count for the account
        closeChainPopups();
        // Mid-scroll, with the first message wholly inside the window.
        LobbyBroadCast& window = *lobby->broadCast()->broadcast();
        ASSERT_TRUE(runUntil([&] {
            platform::Sprite* row = window.currentRow();
            return row && row->x() + row->width() < LobbyBroadCast::WIDTH - 40 && row->x() < 200;
        }, 4000));
        EXPECT_FALSE(lobbytest::shootLobbyScreen("footer_ticker", lang, *stage).isEmpty());
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        LoginApi::reset();
    }
}

// --- the signed-in Lobby on three screens -----------------------------------------------

// The signed-in Lobby on a 4:3, a 16:9 and a 20:9 screen, in every
// language: the news ticker ends before the filter bar's first entry, and
// the screen passes the audit with the ticker's row inside its window.
class LobbyScreens : public FooterArea {
protected:
    void shootEveryLanguage(const QString& name, QSize screen)
    {
        auto& app = mirvo::AppInfo::getInstance();
        app.setInfoScreen(QJsonObject{{"appScreenWidth", screen.width() * 720.0 / screen.height()}, {"appScreenHeight", 720}});
        for (const QString& lang : testsupport::screenLanguages()) {
            SCOPED_TRACE(lang.toStdString());
            app.setKeyLanguage(lang);
            cacheSignIn("nova");
            makeLobby();
            ASSERT_TRUE(runUntil([&] {
                return lobby->isGetConfigSuccess() && lobby->middle->filterBar() && lobby->broadCast()->broadcast()->currentRow();
            }));
            closeChainPopups();
            LobbyBroadCast& window = *lobby->broadCast()->broadcast();
            ASSERT_TRUE(runUntil([&] {
                platform::Sprite* row = window.currentRow();
                return row && row->x() + row->width() < window.windowWidth() - 20 && row->x() < 200;
            }, 4000));
            const QRectF bar = lobby->middle->filterBar()->getBounds(stage.get());
            // The frame (first child) and the window's clip both end before the bar.
            const QRectF strip = lobby->broadCast()->getChildAt(0)->getBounds(stage.get());
            const double windowRight = window.window()->getTransformationMatrix(nullptr).map(QPointF(window.windowWidth(), 0)).x();
            EXPECT_LT(strip.right(), bar.left()) << strip.right() << " " << bar.left();
            EXPECT_LT(windowRight, bar.left());
            // The Lobby's layers: a text of one hidden by a picture of a layer above fails.
            testsupport::LayoutAudit audit;
            audit.setLayers(lobby.get());
            const QImage shot = stage->drawToImage().scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_FALSE(lobbytest::shootLobbyScreen(name, lang, *stage, shot, &audit).isEmpty());
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
            LoginApi::reset();
        }
    }
};

TEST_F(LobbyScreens, FourByThree) { shootEveryLanguage("lobby_4x3", QSize(1024, 768)); }
TEST_F(LobbyScreens, SixteenByNine) { shootEveryLanguage("lobby_16x9", QSize(1280, 720)); }
TEST_F(LobbyScreens, TwentyByNine) { shootEveryLanguage("lobby_20x9", QSize(1600, 720)); }

// --- the banners from the disk cache -------------------------------------------------

// The footer's pager and the popup banner show the seed's pictures, keep
// them in the hub's disk cache as banners, and a later start shows both
// from there while the portal refuses every picture request.
class BannerCacheArea : public FooterArea {
protected:
    void SetUp() override
    {
        FooterArea::SetUp();
        hub.offerImageCache = true;
    }
    // Every banner picture address of the seed, as the portal serves them.
    QStringList seedPicturePaths() const
    {
        QStringList out;
        const QJsonObject banners = lobbyPortal.seed().value("banners").toObject();
        for (const QJsonValue& b : banners.value("footer").toArray())
            out << "/" + b.toObject().value("tb").toString();
        for (const QJsonValue& b : banners.value("popup").toArray())
            out << "/" + b.toObject().value("i").toString();
        return out;
    }
    int pictureRequests() const
    {
        int n = 0;
        for (const QString& path : seedPicturePaths())
            n += int(portal.requestsFor(path).size());
        return n;
    }
    QStringList keptBanners() const
    {
        return QDir(storageDir() + "/image_cache/banner").entryList(QDir::Files, QDir::Name);
    }
    std::shared_ptr<PopupBanner> carousel() const { return lobby->bannerManager->content(PopupManager::contentBanner); }
    // Signs nova in from the cache and waits for the footer's page and the
    // popup banner with their pictures.
    void startSignedIn()
    {
        cacheSignIn("nova");
        makeLobby();
        ASSERT_TRUE(runUntil([&] {
            const auto pages = lobby->footer->banner()->pages();
            return pages.size() == 1 && pages[0]->texture() && lobby->bannerManager->isShow() && carousel();
        }, 1500));
        frames(40); // the carousel's show animation
    }
    void shootCarousel(const QString& name, const QString& lang)
    {
        testsupport::LayoutAudit audit;
        audit.setLayers(lobby.get());
        audit.setPopupUnderTest(lobby->bannerManager->getPopupMain(), "the popup banner");
        EXPECT_FALSE(lobbytest::shootLobbyScreen(name, lang, *stage, {}, &audit).isEmpty());
    }
    // The Lobby goes as the application ends: its textures and the lobby cache with it.
    void endRun()
    {
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        LoginApi::reset();
        AppData::reset();
        AppData::hub = &hub;
        platform::Juggler::main().purge();
    }
};

TEST_F(BannerCacheArea, ThePagerAndThePopupBannerComeFromTheDiskCacheOnTheNextStart)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        QDir(storageDir() + "/image_cache").removeRecursively();
        portal.clearFaults();
        const int before = pictureRequests();

        startSignedIn();
        // Every picture was fetched once and kept under the banner kind.
        EXPECT_EQ(pictureRequests() - before, seedPicturePaths().size());
        ASSERT_TRUE(testsupport::spinUntil([&] { return keptBanners().size() == seedPicturePaths().size(); }))
            << keptBanners().join(", ").toStdString();
        shootCarousel("banner_popup", lang);
        lobby->bannerManager->hideAllPopup();
        frames(40);
        EXPECT_FALSE(lobbytest::shootLobbyScreen("footer_pager", lang, *stage).isEmpty());
        endRun();

        // The next start: the portal refuses every picture, the cache answers.
        for (const QString& path : seedPicturePaths())
            portal.failWith(path, 403);
        const int refused = pictureRequests();
        startSignedIn();
        EXPECT_EQ(pictureRequests(), refused); // no picture was asked for
        const auto page = lobby->footer->banner()->pages().at(0);
        EXPECT_EQ(page->texture()->width(), 529);
        for (const auto& picture : carousel()->pictures)
            EXPECT_TRUE(picture->texture()) << picture->name().toStdString();
        shootCarousel("banner_popup_cached", lang);
        lobby->bannerManager->hideAllPopup();
        frames(40);
        EXPECT_FALSE(lobbytest::shootLobbyScreen("footer_pager_cached", lang, *stage).isEmpty());

        // A language change drops the footer's kept pictures (the portal
        // refusing, nothing is kept again); the carousel's stay.
        const QString footerFile = keptBanners().filter("footer").value(0);
        ASSERT_FALSE(footerFile.isEmpty());
        lobby->footer->banner()->onUpdateLanguage();
        EXPECT_FALSE(keptBanners().contains(footerFile));
        EXPECT_EQ(keptBanners().size(), seedPicturePaths().size() - 1);
        endRun();
    }
}

} // namespace
