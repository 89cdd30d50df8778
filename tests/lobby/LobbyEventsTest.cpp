// Device events in the Lobby: the back key, the soft keyboard, a returning
// network and the payment push, against the test portal.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/popupgiftcode/PopupGiftCode.h"
#include "lobby/popup/PopupMain.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace mirvo::lobby;
using Answer = testportal::WebServicePortal::Answer;

namespace {

class LobbyEvents : public lobbytest::LobbyRoad {
protected:
    static void back() { mirvo::AppInfo::getInstance().callBackHandleBack(); }
    // A push payload as the push client hands it over: JSON texts inside each other.
    static QJsonObject pushOfType(const QJsonValue& type) { return lobbytest::pushOfType(type); }
    void push(const QJsonValue& payload) { hub.push.callbackNotification(payload); }
};

TEST_F(LobbyEvents, TheBackKeyClosesWhatIsOpenBeforeItAsksToLeave)
{
    makeLobby();
    frames(5);
    // A popup on the main layer hides.
    lobby->popupManager->showGiftCode();
    frames(30);
    back();
    EXPECT_FALSE(lobby->popupManager->isShow());
    frames(5);

    // The hub's message box closes as its close button does.
    bool accepted = false;
    hub.notify.showNotifyAccept("note", [&] { accepted = true; }, true);
    back();
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(hub.notify.isShow());

    // Nothing open (a popup on another layer does not count): the exit question.
    lobby->bannerManager->showGiftCode();
    frames(30);
    back();
    ASSERT_TRUE(hub.notify.isShow());
    EXPECT_EQ(hub.notify.shown.last(), "Do you want to leave the game?");
    EXPECT_TRUE(lobby->bannerManager->isShow());
    // Asked again, the back key closes the question through its cancel: the application stays.
    back();
    EXPECT_FALSE(hub.notify.isShow());
    EXPECT_EQ(hub.exits, 0);
    back();
    ASSERT_TRUE(hub.notify.lastAccept);
    hub.notify.lastAccept();
    EXPECT_EQ(hub.exits, 1);
    frames(2);
}

TEST_F(LobbyEvents, AKeyboardJustDismissedUsesUpTheFirstBackPress)
{
    makeLobby();
    lobby->popupManager->showGiftCode();
    frames(30);
    auto gift = lobby->popupManager->content(PopupManager::contentGift);
    ASSERT_TRUE(gift);
    PopupMain& frame = *lobby->popupManager->getPopupMain();
    const double rest = frame.y();
    ASSERT_GE(gift->pointInputActive, 252); // the captcha input sits below the keyboard line
    hub.device.callBackKeyboardActive();
    frames(15);
    EXPECT_NEAR(frame.y(), rest - (gift->pointInputActive - 252), 1e-6); // the fields move into view
    hub.device.callBackKeyboardDeActive();
    frames(15);
    EXPECT_NEAR(frame.y(), rest, 1e-6); // and back
    back();
    EXPECT_TRUE(lobby->popupManager->isShow());
    EXPECT_FALSE(mirvo::AppInfo::getInstance().getKeyBoardActive());
    back();
    EXPECT_FALSE(lobby->popupManager->isShow());
    frames(2);
}

TEST_F(LobbyEvents, APaymentPushBeforeSignInAsksForTheCoinsAfterIt)
{
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    frames(10);
    const int before = ws.calls().size();
    push(pushOfType(1));
    frames(20);
    EXPECT_EQ(ws.calls().size(), before); // nothing asked while signed out
    EXPECT_TRUE(lobby->isOneSignalUpdateIAP());
}

TEST_F(LobbyEvents, APaymentPushWhileSignedInAnnouncesTheCreditOnce)
{
    signedInLobby();
    // Three credits: the newest total counts, one award popup at most.
    ws.script("el", Answer::ok(QJsonArray{QJsonObject{{"oi", 128000}, {"ad", 2000}},
                                          QJsonObject{{"oi", 126000}, {"ad", 500}},
                                          QJsonObject{{"oi", 125500}, {"ad", 500}}}));
    const int guBefore = ws.calls("gu").size();
    push(pushOfType(1));
    ASSERT_TRUE(runUntil([&] { return ws.calls("el").size() == 1 && ws.calls("gu").size() == guBefore + 1; }));
    ASSERT_TRUE(runUntil([&] { return lobby->spinManager && lobby->spinManager->isShow(); }));
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), 128000);
    EXPECT_EQ(LoginApi::myCoin(), 128000);
    ASSERT_TRUE(lobby->spinManager);
    EXPECT_TRUE(lobby->spinManager->isShow());
    EXPECT_EQ(lobby->spinManager->getPopupMain()->currentContent()->id, JsonKeys::ID_POPUP_AWARD_COIN);
    expectCleanCalls();
}

TEST_F(LobbyEvents, PushesThatAreNotPaymentsAreIgnored)
{
    signedInLobby();
    const int before = ws.calls().size();
    const QJsonValue payloads[] = {
        pushOfType("1"), // a text is not the number
        pushOfType(2),
        QJsonObject{{"rawPayload", "{not json"}},
        QJsonObject{{"rawPayload", R"({"custom": "[1,2]"})"}},
        QJsonObject{},
        QJsonValue(),
    };
    for (const QJsonValue& p : payloads)
        push(p);
    frames(20);
    EXPECT_EQ(ws.calls().size(), before);
    EXPECT_FALSE(lobby->isOneSignalUpdateIAP());
}

TEST_F(LobbyEvents, AFailedCreditListShowsItsMessageAndChangesNoCoins)
{
    signedInLobby();
    ws.script("el", Answer::refused(0, 1001, "Try later"));
    push(pushOfType(1));
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.first(), "Try later");
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), 125000);
}

} // namespace
