// The after-sign-in chain against the test portal: the deposit refresh and
// game-list reload, the time bonus, the daily wheel check, the sign-in award
// with its popups, the popup banner, a payment centre asked for by a game,
// and the game list's reload.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupwheel/PopupWheel.h"
#include "lobby/popup/PopupMain.h"
#include "platform/display/Touch.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace mirvo::lobby;
using Answer = testportal::WebServicePortal::Answer;

namespace {

class LobbyChain : public lobbytest::LobbyRoad {
protected:
    void TearDown() override
    {
        PopupWheel::callBackAfterCheckSpin = nullptr;
        LobbyRoad::TearDown();
    }
    // Signs in through the name-and-password call, as the login popup does
    // (kiri has a sign-in award waiting).
    void signInWithPassword()
    {
        bool done = false;
        LoginApi::onCallSignIn("kiri", testportal::LobbyPortal::passwordDigest("kiri-pass-2"), "",
                               [&](const QString&, const QString&) { done = true; }, [&](int) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }
    static unsigned shownId(PopupManager* layer)
    {
        auto content = layer && layer->getPopupMain() ? layer->getPopupMain()->currentContent() : nullptr;
        return content ? content->id : 0;
    }
};

TEST_F(LobbyChain, ASignInRunsTheChainInOrderAndShowsTheAward)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    frames(10);
    const auto before = ws.calls().size();
    signInWithPassword();
    ASSERT_TRUE(runUntil([&] { return lobby->vipManager && lobby->vipManager->isShow(); }));
    QStringList after;
    for (const auto& c : ws.calls().mid(before))
        after << c.action;
    // The deposit refresh and the reload go first; the wheel check before the award.
    for (const char* a : {"gu", "gg", "edb", "elpb"})
        EXPECT_TRUE(after.contains(a)) << a;
    EXPECT_LT(after.indexOf("edb"), after.indexOf("elpb"));
    EXPECT_FALSE(ws.calls("egh").isEmpty()); // the time bonus
    // The award: the coin popup on the VIP layer with the broadcast type, and the obtain record after it.
    EXPECT_EQ(LoginApi::myCoin(), 4200 + 1500);
    EXPECT_TRUE(lobby->vipManager->isShow());
    // The popup banner was asked for (the payment centre was not opened); the
    // request follows the award's and may arrive just after its answer.
    EXPECT_TRUE(runUntil([&] {
        const auto banners = ws.calls("gbn");
        return std::any_of(banners.begin(), banners.end(), [](const auto& c) { return c.fields.value("bnt") == "4"; });
    }, 120));
    expectCleanCalls();
}

TEST_F(LobbyChain, AnAwardClosedByItsVipRecordStillBringsTheCreditedBalanceToTheScreens)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    signInWithPassword();
    ASSERT_TRUE(runUntil([&] { return shownId(lobby->vipManager.get()) == JsonKeys::ID_POPUP_OBTAIN; }));
    // The record has the credit at once; the card waits for the award's coins.
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), 4200 + 1500);
    frames(40);
    EXPECT_EQ(lobby->header->storedCoin(), 4200);
    // The popup banner lies above the award's layer: the player closes it first.
    runUntil([&] { return lobby->bannerManager->isShow(); }, 300);
    lobby->bannerManager->hideAllPopup();
    frames(60);
    // The obtain popup's button closes everything on its layer, the coin award
    // with it, before that award's coins could fly.
    auto obtain = lobby->vipManager->getPopupMain()->currentContent();
    ASSERT_TRUE(obtain);
    auto collect = obtain->getChildByName("btnCollect");
    ASSERT_TRUE(collect && collect->visible());
    const QPointF at = collect->getBounds(collect->stage()).center();
    stage->processTouch(1, platform::TouchPhase::Began, at);
    stage->processTouch(1, platform::TouchPhase::Ended, at);
    frames(30);
    EXPECT_FALSE(lobby->vipManager->isShow());
    EXPECT_EQ(lobby->effectManager->coinFlightsPlayed(), 0);
    expectBalanceShown("kiri");
}

TEST_F(LobbyChain, AnAwardWithoutCoinsShowsOnlyTheObtainPopup)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    ws.script("elpb", Answer::ok(QJsonObject{{"cc", 125000}, {"cb", 0}, {"tbc", 1}, {"vb", QJsonObject{{"cvp", 5}}}}));
    signInWithPassword();
    ASSERT_TRUE(runUntil([&] { return lobby->vipManager && lobby->vipManager->isShow(); }));
    frames(30);
    EXPECT_EQ(shownId(lobby->vipManager.get()), JsonKeys::ID_POPUP_OBTAIN);
}

TEST_F(LobbyChain, AFailedAwardIsSilent)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    ws.script("elpb", Answer::refused(0, 1001));
    signInWithPassword();
    ASSERT_TRUE(runUntil([&] { return ws.calls("elpb").size() == 1; }));
    frames(60);
    EXPECT_FALSE(lobby->vipManager && lobby->vipManager->isShow());
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(LobbyChain, AReturnAskingForThePaymentCentreOpensItAndSkipsThePopupBanner)
{
    cacheSignIn("nova");
    auto options = std::make_shared<mirvo::ModuleOptions>();
    options->isOpenPurchase = true;
    makeLobby(options);
    ASSERT_TRUE(runUntil([&] { return ws.calls("elpb").size() == 1; }));
    frames(30);
    EXPECT_EQ(shownId(lobby->popupManager.get()), JsonKeys::ID_POPUP_BUY_IAP);
    EXPECT_FALSE(lobby->isOpenPurchase());
    const auto banners = ws.calls("gbn");
    EXPECT_TRUE(std::none_of(banners.begin(), banners.end(), [](const auto& c) { return c.fields.value("bnt") == "4"; }));
    // A later sign-in in this Lobby opens it no more.
    signInWithPassword();
    ASSERT_TRUE(runUntil([&] { return ws.calls("elpb").size() == 2; }));
    const auto again = ws.calls("gbn");
    EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](const auto& c) { return c.fields.value("bnt") == "4"; }));
}

TEST_F(LobbyChain, APaymentPushBeforeSignInAsksForTheCoinsRightAfterIt)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    const QJsonObject custom{{"a", QJsonObject{{"utm_campaign", QJsonObject{{"type", 1}}}}}};
    const QJsonObject raw{{"custom", QString::fromUtf8(QJsonDocument(custom).toJson(QJsonDocument::Compact))}};
    hub.push.callbackNotification(
        QJsonObject{{"rawPayload", QString::fromUtf8(QJsonDocument(raw).toJson(QJsonDocument::Compact))}});
    frames(10);
    EXPECT_TRUE(ws.calls("el").isEmpty());
    signInWithPassword();
    ASSERT_TRUE(runUntil([&] { return ws.calls("elpb").size() == 1; }));
    frames(10);
    EXPECT_EQ(ws.calls("el").size(), 1);
    EXPECT_FALSE(lobby->isOneSignalUpdateIAP());
}

TEST_F(LobbyChain, ALanguageChangeReloadsTheGridAndTellsEveryTile)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && !AppData::getListGames().isNull(); }));
    frames(10);
    int tileNotices = 0;
    auto tile = std::make_shared<platform::Sprite>();
    tile->addEventListener("updateIconGameLang", [&](platform::Event&) { ++tileNotices; });
    lobby->middle->addChild(tile);
    mirvo::AppInfo::getInstance().setKeyLanguage("km");
    const auto before = ws.calls("gg").size();
    tile->dispatchEventWith("getListGameAll", true, QVariantMap{{"isReload", true}});
    ASSERT_TRUE(runUntil([&] { return tileNotices == 1; }));
    ASSERT_EQ(ws.calls("gg").size(), before + 1);
    EXPECT_EQ(ws.calls("gg").last().fields.value("l"), "km");
}

TEST_F(LobbyChain, AReturningNetworkSignsInAgainWithACompleteRecord)
{
    cacheSignIn("nova");
    ws.script("gc", Answer::refused(0, 1000));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return ws.calls("edb").size() == 1; }));
    const auto refreshes = ws.calls("gu").size();
    const auto lists = ws.calls("gg").size();
    mirvo::AppInfo::getInstance().callBackNetwork(true, false);
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && ws.calls("edb").size() == 2; }));
    EXPECT_EQ(ws.calls("gc").size(), 2);
    EXPECT_EQ(ws.calls("gu").size(), refreshes + 1); // the deposit refresh
    EXPECT_EQ(ws.calls("gg").size(), lists + 1);
    // Once the configuration is in, a returning network sends nothing.
    settle();
    const auto all = ws.calls().size();
    mirvo::AppInfo::getInstance().callBackNetwork(true, false);
    frames(30);
    EXPECT_EQ(ws.calls().size(), all);
}

} // namespace
