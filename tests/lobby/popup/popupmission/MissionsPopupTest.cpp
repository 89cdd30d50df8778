// The missions popup against the portal: tabs and lists fetched once per
// opening, the sort by status, the button states, a receive that pays once
// and takes the server's balance, the celebration's timeline, tab taps and
// drags, failures, and the screenshots in every language.
#include "lobby/popup/RewardsTestKit.h"

#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupmission/PopupMission.h"

using namespace mirvo::lobby;
using namespace rewardstest;

namespace {

class Missions : public RewardsTest {
protected:
    std::shared_ptr<PopupMission> popup() { return lobbytest::contentOf<PopupMission>(lobby->popupManager.get(), PopupManager::contentMission); }
    std::shared_ptr<PopupMission> open()
    {
        return openMain<PopupMission>(
            PopupManager::contentMission, [&] { lobby->popupManager->showPopupMission(); },
            [](PopupMission& p) { return !p.list->rows.empty(); }, 2);
    }
    static QList<int> order(const PopupMission& p)
    {
        QList<int> out;
        for (const auto& row : p.list->rows)
            out << row->data.value("tli").toInt();
        return out;
    }
    static std::shared_ptr<ItemMission> row(const PopupMission& p, int tli)
    {
        for (const auto& r : p.list->rows)
            if (r->data.value("tli").toInt() == tli)
                return r;
        return nullptr;
    }
    void drag(const platform::DisplayObject& o, double dy)
    {
        const QPointF at = centreOf(o);
        stage->processTouch(3, platform::TouchPhase::Began, at);
        stage->processTouch(3, platform::TouchPhase::Moved, at + QPointF(0, dy));
        stage->processTouch(3, platform::TouchPhase::Ended, at + QPointF(0, dy));
    }
};

TEST_F(Missions, ListsSortedByStatusWithTheirButtonStates)
{
    const QJsonArray statuses{QJsonObject{{"sta", 2}, {"n", 0}}, QJsonObject{{"sta", 0}, {"n", 1}}, QJsonObject{{"sta", 1}, {"n", 2}},
                              QJsonObject{{"sta", 3}, {"n", 3}}, QJsonObject{{"sta", -1}, {"n", 4}}, QJsonObject{{"sta", 1}, {"n", 5}}};
    QList<int> sorted;
    for (const QJsonValue& v : PanelListMission::sortData(statuses))
        sorted << v.toObject().value("n").toInt();
    EXPECT_EQ(sorted, (QList<int>{2, 5, 1, 4, 0, 3}));

    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_FALSE(lobby->header->visible()); // 28 hides the bars
    EXPECT_EQ(actions().filter(QRegularExpression("^(glts|gtll)$")), (QStringList{"glts", "gtll"}));
    EXPECT_EQ(ws.calls("gtll").first().fields.value("taid"), "1");
    EXPECT_EQ(order(*p), (QList<int>{103, 106, 102, 105, 101, 104}));
    const struct {
        int tli;
        ItemMission::ButtonState state;
        const char* label;
        bool touchable;
    } states[] = {{103, ItemMission::ButtonState::Enabled, "GET", true},
                  {102, ItemMission::ButtonState::Disabled, "GET", false},
                  {105, ItemMission::ButtonState::Disabled, "GET", false},
                  {101, ItemMission::ButtonState::Received, "GOT", false},
                  {104, ItemMission::ButtonState::Expired, "EXPIRE", false}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.tli);
        auto r = row(*p, s.tli);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->buttonState(), s.state);
        EXPECT_EQ(r->btnLabel->text(), s.label);
        EXPECT_EQ(r->btnGet->touchable(), s.touchable);
    }
    EXPECT_TRUE(row(*p, 105)->coinIcon); // a coin award of 0: the coin without an amount
    EXPECT_FALSE(row(*p, 105)->amount);
    EXPECT_EQ(row(*p, 106)->listAward.size(), 2u); // the second kind joins the list, undrawn
    EXPECT_EQ(row(*p, 106)->amount->text(), "1,500");
    expectCleanCalls();
}

TEST_F(Missions, AReceivePaysOnceTakesTheServersBalanceAndIsRememberedForTheOpening)
{
    signedInLobby();
    mirvo::UserInfo* user = mirvo::UserInfo::signedInPlayer();
    user->setBalance(100); // a stale balance on the device: the server's answer wins
    auto p = open();
    ASSERT_TRUE(p);
    auto r = row(*p, 103);
    tap(*r->btnGet);
    EXPECT_EQ(r->buttonState(), ItemMission::ButtonState::Received); // at once
    ASSERT_TRUE(waitFor([&] { return p->award->visible(); }));
    EXPECT_EQ(ws.calls("ft").first().fields.value("taid"), "1");
    EXPECT_EQ(ws.calls("ft").first().fields.value("tli"), "103");
    EXPECT_EQ(user->Coin(), 130000);
    EXPECT_EQ(balanceOf("nova"), 130000);
    EXPECT_EQ(p->award->txtAmount->text(), "5,000"); // the row's award

    // The celebration: touches during "start" do nothing; after it one starts the fly.
    tapAt(QPointF(640, 360));
    EXPECT_TRUE(p->award->isBusy());
    ASSERT_TRUE(waitFor([&] { return !p->award->isBusy(); }, 120));
    tapAt(QPointF(640, 360));
    EXPECT_TRUE(p->award->isBusy());
    EXPECT_EQ(coinFlies(*lobby), 1);
    seconds(3.9);
    EXPECT_TRUE(p->award->visible()); // until the coins land, 4 s after the fly starts
    seconds(0.2);
    EXPECT_FALSE(p->award->visible());
    seconds(3);
    EXPECT_EQ(coinFlies(*lobby), 1); // the scheduled hide found it hidden

    // Untouched, the celebration flies its coins 3 s after the show.
    tap(*row(*p, 106)->btnGet);
    ASSERT_TRUE(waitFor([&] { return p->award->visible(); }));
    seconds(2.9);
    EXPECT_EQ(coinFlies(*lobby), 1);
    seconds(0.2);
    EXPECT_EQ(coinFlies(*lobby), 2);
    seconds(4.1);
    EXPECT_FALSE(p->award->visible());
    EXPECT_EQ(balanceOf("nova"), 130000 + 1500);
    EXPECT_EQ(lobby->header->storedCoin(), 130000 + 1500); // behind the popup, the card has followed

    // Another tab, then back: served from the cache, the mission shown as received.
    tap(*p->tabs->rows.at(1));
    ASSERT_TRUE(waitFor([&] { return p->currentTabId() == 2 && !p->list->rows.empty(); }));
    EXPECT_EQ(ws.calls("gtll").size(), 2);
    tap(*p->tabs->rows.at(0));
    tick(2);
    EXPECT_EQ(ws.calls("gtll").size(), 2);
    EXPECT_EQ(order(*p), (QList<int>{102, 105, 101, 103, 104, 106}));
    EXPECT_EQ(row(*p, 103)->buttonState(), ItemMission::ButtonState::Received);

    // Closing and opening again asks for everything afresh.
    tap(*p->btnBack);
    tick(3);
    EXPECT_EQ(popup(), nullptr);
    p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(ws.calls("glts").size(), 2);
    EXPECT_EQ(ws.calls("gtll").size(), 3);
    EXPECT_EQ(row(*p, 103)->buttonState(), ItemMission::ButtonState::Received); // the portal remembers too
    EXPECT_EQ(balanceOf("nova"), 131500);
    expectCleanCalls();
}

TEST_F(Missions, TheSelectedTabIgnoresTapsAndAVerticalDragSelectsNothing)
{
    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->tabs->rows.size(), 2u);
    EXPECT_TRUE(p->tabs->rows.at(0)->isEnabled());
    EXPECT_EQ(p->tabs->rows.at(0)->title->text(), "DAILY");
    tap(*p->tabs->rows.at(0));
    tick(2);
    EXPECT_EQ(ws.calls("gtll").size(), 1);
    drag(*p->tabs->rows.at(1), 16);
    seconds(1); // the column settles after the drag

    EXPECT_EQ(p->currentTabId(), 1);
    drag(*p->tabs->rows.at(1), -15);
    EXPECT_EQ(p->currentTabId(), 2);
    EXPECT_TRUE(p->tabs->rows.at(1)->isEnabled());
    EXPECT_FALSE(p->tabs->rows.at(0)->isEnabled());
}

TEST_F(Missions, FailuresShowTheirNoticeAndCacheNothing)
{
    signedInLobby();
    ws.script("gtll", Answer::raw("", 500));
    lobby->popupManager->showPopupMission();
    ASSERT_TRUE(waitFor([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[6666]"));
    auto p = popup();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->list->rows.empty());
    EXPECT_FALSE(p->isCached(1));
    EXPECT_FALSE(lobby->popupManager->touchOverlay); // busy hidden with overlay taps off

    tap(*p->tabs->rows.at(1));
    ASSERT_TRUE(waitFor([&] { return !p->list->rows.empty(); }));
    ws.script("ft", Answer::refused(0, 1009));
    tap(*p->list->rows.front()->btnGet);
    ASSERT_TRUE(waitFor([&] { return hub.notify.shown.size() == 2; }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1009]"));
    EXPECT_EQ(balanceOf("nova"), 125000);
    EXPECT_FALSE(p->award->visible());
    tap(*p->tabs->rows.at(0));
    ASSERT_TRUE(waitFor([&] { return !p->list->rows.empty(); })); // asked again
    EXPECT_EQ(ws.calls("gtll").size(), 3);

    lobby->popupManager->hideAllPopup();
    tick(2);
    ws.script("glts", Answer::refused(0, 1000));
    lobby->popupManager->showPopupMission();
    ASSERT_TRUE(waitFor([&] { return hub.notify.shown.size() == 3; }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[1000]"));
    EXPECT_TRUE(popup()->tabs->rows.empty());
}

TEST_F(Missions, AReplyAfterThePopupClosedStillSetsTheBalance)
{
    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    // The server pays, but its reply does not say the new balance.
    lobbyPortal.accountByField("nn", "nova")->insert("oi", 130000);
    ws.script("ft", Answer::ok(QJsonArray{QJsonObject{{"at", 1}, {"av", 5000}}}).after(200));
    const auto refreshes = ws.calls("gu").size();
    tap(*row(*p, 103)->btnGet);
    lobby->popupManager->hidePopup();
    p.reset();
    tick(3);
    EXPECT_EQ(popup(), nullptr);
    // Without a balance in the reply the client asks for it, never adds it up itself.
    ASSERT_TRUE(waitFor([&] { return mirvo::UserInfo::signedInPlayer()->Coin() == 130000; }));
    EXPECT_EQ(ws.calls("gu").size(), refreshes + 1);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(Missions, RowsShowTheirTabsIconAndHideWhileScrolledOutOfView)
{
    signedInLobby();
    const platform::TexturePtr daily = platform::Texture::fromColor(40, 40, Qt::yellow);
    AppData::textureCache().add("icons/mission-daily.png", daily);
    auto p = open();
    ASSERT_TRUE(p);
    for (const auto& r : p->list->rows)
        EXPECT_EQ(r->icon->texture(), daily);
    ASSERT_EQ(p->list->rows.size(), 6u);
    for (const auto& r : p->list->rows)
        EXPECT_TRUE(r->visible()); // until the first scroll
    // Positions taken from the rows' own geometry (the row art sets their height).
    const auto& rows = p->list->rows;
    const double view = p->list->scroll->height();
    p->list->scroll->setVerticalScrollPosition(rows.at(5)->y() - view - 1); // the last row's top 1 px below the view
    EXPECT_TRUE(rows.at(4)->visible());
    EXPECT_FALSE(rows.at(5)->visible()); // below the view
    p->list->scroll->setVerticalScrollPosition(rows.at(0)->height() + 1);
    EXPECT_FALSE(rows.at(0)->visible()); // wholly above it
    EXPECT_TRUE(rows.at(1)->visible());
    EXPECT_TRUE(rows.at(5)->visible());
    p->list->scroll->setVerticalScrollPosition(rows.at(0)->height() - 1);
    EXPECT_TRUE(rows.at(0)->visible()); // a sliver still in view
}

class MissionScreens : public Missions {
protected:
    // The full-screen popup covers the news ticker, which keeps running behind it.
    testsupport::LayoutAudit coveredTicker()
    {
        testsupport::LayoutAudit audit;
        for (const auto& row : lobby->broadCast()->broadcast()->window()->children())
            for (const auto& label : std::static_pointer_cast<platform::Sprite>(row)->children())
                audit.exempt(label.get(), QStringLiteral("the news ticker, covered by the full-screen mission popup"));
        return audit;
    }
};

TEST_F(MissionScreens, TheMissionsInEveryLanguage)
{
    signedInLobby();
    for (const QString& lang : languages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        auto p = open();
        ASSERT_TRUE(p);
        seconds(0.5);
        shoot("missions", lang, *stage, coveredTicker());
        p->showPopupAward({MissionAwardModel(MissionAwardType::Coin, 25000)});
        seconds(1);
        shoot("mission_award", lang, *stage, coveredTicker());
        lobby->popupManager->hideAllPopup();
        tick(3);
    }
}

} // namespace
