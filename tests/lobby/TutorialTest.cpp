// The first-run tutorial over the test portal: a new account led through the
// ten steps by clicks that move as a mouse does, on virtual time, the start
// rule, and the steps that could trap the player (a mail list that never
// answers, no tile for the last step's game).
#include "lobby/TutorialFixture.h"

#include "lobby/keys/JsonKeys.h"

using namespace mirvo::lobby;
using Answer = testportal::WebServicePortal::Answer;

namespace {

using tutorialtest::Tutorial;

// The whole road, asserted after each step; run in English and Khmer with the screenshots.
class TutorialRoad : public Tutorial {
protected:
    void walk();
};

void TutorialRoad::walk()
{
    signedInLobby("nova");
    closeCovering();
    ASSERT_TRUE(scene());
    Header& h = *lobby->header;
    Footer& f = *lobby->footer;
    // Step 1: the avatar and the VIP icon; only the avatar takes a tap, once the overlay has faded in.
    EXPECT_EQ(lobby->stepTutorialPlay, 1u);
    EXPECT_TRUE(isLifted(h.getAvatar().get()));
    EXPECT_TRUE(isLifted(h.getIconVip().get()));
    EXPECT_FALSE(h.getIconVip()->touchable());
    EXPECT_TRUE(scene()->isFocusOn());
    if (mirvo::AppInfo::getInstance().getKeyLanguage() == "en") {
        EXPECT_TRUE(scene()->calloutTexts().contains("Tap your avatar to see your profile"));
    }
    wait(0.3);
    EXPECT_TRUE(h.getAvatar()->touchable());
    shootStep("step01");
    tap(h.getAvatar().get());
    ASSERT_TRUE(reachStep(2));
    // Step 2: the profile's camera and edit buttons, the frame's close button after 1 s.
    auto* profile = shown<PopupProfile>(PopupManager::contentPopupProfile);
    ASSERT_TRUE(profile);
    EXPECT_FALSE(isLifted(h.getAvatar().get()));
    EXPECT_TRUE(h.contains(h.getAvatar().get()));
    EXPECT_TRUE(isLifted(profile->btnUpload.get()));
    EXPECT_TRUE(isLifted(profile->btnEdit.root.get()));
    PopupMain* frame = popups().getPopupMain();
    EXPECT_FALSE(isLifted(frame->btnClose.get()));
    wait(1.3);
    EXPECT_TRUE(isLifted(frame->btnClose.get()));
    EXPECT_TRUE(frame->btnClose->touchable());
    shootStep("step02");
    tap(frame->btnClose.get());
    ASSERT_TRUE(reachStep(3));
    EXPECT_EQ(frame->btnClose->parent(), frame);
    // Step 3: the buy button with the tutorial's own action.
    EXPECT_TRUE(isLifted(h.btnBuy.get()));
    wait(0.8);
    shootStep("step03");
    tap(h.btnBuy.get());
    ASSERT_TRUE(reachStep(4));
    auto* centre = shown<PopupBuyIAP>(PopupManager::contentBuyIAP);
    ASSERT_TRUE(centre);
    EXPECT_TRUE(centre->isPlayTutorial);
    EXPECT_TRUE(h.contains(h.btnBuy.get()));
    // Step 4: the centre's content panel, its back button after 1.5 s.
    EXPECT_TRUE(isLifted(std::static_pointer_cast<platform::DisplayObject>(centre->panelContent).get()));
    wait(1.8);
    EXPECT_TRUE(isLifted(centre->btnHome.get()));
    shootStep("step04");
    tap(centre->btnHome.get());
    ASSERT_TRUE(reachStep(5));
    // Step 5: the time bonus box (when shown) and the mail button.
    EXPECT_TRUE(isLifted(h.btnMail.get()));
    EXPECT_EQ(isLifted(h._bonusTimer.get()), h._bonusTimer->visible());
    wait(1.3);
    EXPECT_TRUE(h.btnMail->touchable());
    shootStep("step05");
    tap(h.btnMail.get());
    ASSERT_TRUE(reachStep(6));
    EXPECT_TRUE(h.contains(h.btnMail.get()));
    // Step 6: the first mail row; its detail card; then the mail popup's back button.
    auto* mail = shown<PopupMail>(PopupManager::contentMail);
    ASSERT_TRUE(mail);
    wait(0.8);
    MailItem* row = mail->getMailItem();
    ASSERT_TRUE(row);
    EXPECT_TRUE(isLifted(row));
    shootStep("step06");
    tap(row);
    ASSERT_TRUE(runUntil([&] { return !scene()->isShieldShown(); }));
    EXPECT_FALSE(isLifted(row)); // back in its list
    wait(0.5);
    tap(mail->panelContent->panelMailDetail()->btnBack.get());
    wait(0.5);
    ASSERT_TRUE(mail->_btnHome);
    EXPECT_TRUE(isLifted(mail->_btnHome.get()));
    EXPECT_TRUE(scene()->isShieldShown());
    tap(mail->_btnHome.get());
    ASSERT_TRUE(reachStep(7));
    // Step 7: the settings button.
    EXPECT_TRUE(isLifted(h.btnSetting.get()));
    wait(0.8);
    shootStep("step07");
    tap(h.btnSetting.get());
    ASSERT_TRUE(reachStep(8));
    EXPECT_TRUE(h.contains(h.btnSetting.get()));
    // Step 8: five settings controls that take no tap, the close button at 2.7 s.
    auto* setting = shown<PopupSetting>(PopupManager::contentPopupSetting);
    ASSERT_TRUE(setting);
    for (const platform::DisplayObject* c :
         {static_cast<const platform::DisplayObject*>(setting->btnSwitchSound.get()),
          static_cast<const platform::DisplayObject*>(setting->compoLanguage.get()),
          static_cast<const platform::DisplayObject*>(setting->btnSignIO.root.get()),
          static_cast<const platform::DisplayObject*>(setting->btnTutorial.get()),
          static_cast<const platform::DisplayObject*>(setting->btnSupport.get())}) {
        EXPECT_TRUE(isLifted(c));
        EXPECT_FALSE(c->touchable());
    }
    wait(2.8);
    EXPECT_TRUE(isLifted(frame->btnClose.get()));
    shootStep("step08");
    tap(frame->btnClose.get());
    ASSERT_TRUE(reachStep(9));
    EXPECT_EQ(frame->btnClose->parent(), frame);
    // Step 9: the footer buttons one by one, no tap, step 10 at 2.7 s.
    wait(2.3);
    EXPECT_EQ(lobby->stepTutorialPlay, 9u);
    for (const platform::DisplayObject* c : {static_cast<const platform::DisplayObject*>(f._btnWheel.get()),
                                             static_cast<const platform::DisplayObject*>(f._btnJackpot.get()),
                                             static_cast<const platform::DisplayObject*>(f._btnRank.get()),
                                             static_cast<const platform::DisplayObject*>(f._btnEvent.get()),
                                             static_cast<const platform::DisplayObject*>(f._btnMission.get())})
        EXPECT_TRUE(isLifted(c));
    shootStep("step09");
    ASSERT_TRUE(reachStep(10, 60));
    EXPECT_EQ(mirvo::InfoStorageData::getData("IsFirtsReg"), "10");
    // Step 10: a copy of the fishing game's tile over the hidden tile, the hand on it after 0.5 s.
    wait(1.2);
    ASSERT_TRUE(scene()->gameCopy());
    auto tile = lobby->middle->getGameIconByGameId(TutorialScence::GAME_FISHING);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->visible());
    EXPECT_EQ(scene()->gameCopy()->gameId, 500);
    EXPECT_TRUE(isLifted(f._btnWheel.get())); // the footer stays on the overlay through step 10
    shootStep("step10");
    const auto starts = ws.calls("gs").size();
    tap(scene()->gameCopy().get());
    // The launching tap ends the tutorial; everything is back with its owner.
    EXPECT_EQ(lobby->stepTutorialPlay, 0u);
    EXPECT_FALSE(scene());
    wait(0.1);
    expectAllGivenBack();
    // It asked for the fishing game, and the payment centre stayed shut.
    ASSERT_TRUE(runUntil([&] { return ws.calls("gs").size() > starts; }, 120));
    EXPECT_EQ(ws.calls("gs").last().fields.value("gid"), "500");
    EXPECT_FALSE(popups().content(PopupManager::contentBuyIAP));
    expectCleanCalls();
}

TEST_F(TutorialRoad, ANewAccountGoesThroughAllTenStepsAndEveryControlGoesBack)
{
    shots = true;
    walk();
}

// The screens in the other languages (the contact sheet holds every screen in all five).
TEST_F(TutorialRoad, TheTenStepsInTheOtherLanguages)
{
    for (const char* lang : {"km", "vi", "ph", "my"}) {
        SCOPED_TRACE(lang);
        anewIn(lang);
        shots = true;
        walk();
        if (HasFatalFailure())
            return;
    }
}

// The last step's tap enters the fishing game and the server counts the account's first run as
// done: no later Lobby shows the tutorial again, whatever the device store holds ("10" from step
// 10, "11" once the fishing quest has paid): the Lobby after the game, after a restart of the
// application, and after a sign-out and a name-and-password sign-in of the account.
TEST_F(TutorialRoad, ATutorialFinishedInTheFishingGameNeverComesBack)
{
    walk();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(lobbyPortal.account("nova").value("ict").toBool());
    auto expectNoTutorial = [&](const char* when) {
        SCOPED_TRACE(when);
        closeCovering();
        wait(1.0);
        EXPECT_EQ(lobby->stepTutorialPlay, 0u);
        EXPECT_FALSE(scene());
        expectAllGivenBack();
        // The header and footer take taps: the mail button opens the mail popup.
        testsupport::click(*stage, *lobby->header->btnMail);
        EXPECT_TRUE(runUntil([&] { return popups().content(PopupManager::contentMail) && popups().isShow(); }, 60));
        popups().hidePopup();
        wait(0.2);
    };
    auto newLobby = [&] {
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    };
    for (const char* stored : {"10", "11"}) {
        SCOPED_TRACE(stored);
        (void)mirvo::InfoStorageData::saveData("IsFirtsReg", stored);
        // Back from the game: a new Lobby on the cached sign-in.
        newLobby();
        signedInLobby("nova");
        expectNoTutorial("after the game");
        // A restart: nothing of the player in memory but the cached record.
        newLobby();
        mirvo::UserInfo::signedInPlayer()->parseDataLogin(QJsonObject());
        signedInLobby("nova");
        expectNoTutorial("after a restart");
        // Signed out, then in again with the account's name and password.
        popups().showNotifyByErrorCode(JsonKeys::ERROR_LOGIN_OTHER);
        ASSERT_TRUE(runUntil([] { return !mirvo::AppInfo::getInstance().hasLogin(); }, 60));
        LoginApi::hub = &hub;
        LoginApi::userInfo = hub.userInfo();
        LoginApi::macIdAddress = hub.device.FingerDeviceID();
        const auto refreshes = ws.calls("gu").size();
        bool signedIn = false;
        LoginApi::onCallSignIn("nova", hub.web.md5HashPassword("nova-pass-1"), "push:0:66",
                               [&](const QString&, const QString&) {
                                   // What the login popup's flow does with a sign-in.
                                   mirvo::AppInfo::getInstance().setHasLogin(true);
                                   signedIn = true;
                               },
                               [](int) {});
        ASSERT_TRUE(runUntil([&] { return signedIn && ws.calls("gu").size() > refreshes; }));
        settle();
        expectNoTutorial("after a name-and-password sign-in");
    }
    expectCleanCalls();
}

TEST_F(Tutorial, TheStartRuleFollowsTheServerFlagTheStoreAndTheConfiguration)
{
    struct Case {
        const char* name;
        bool configOn;
        bool serverDone;
        QString stored;
        unsigned step; // 0: no tutorial
    };
    const Case cases[] = {
        {"new account, nothing stored", true, false, "", 1},
        {"stored 11 (a quest award)", true, false, "11", 1},
        {"stored 10 resumes at step 10", true, false, "10", 10},
        {"server counts it done", true, true, "10", 0},
        {"switched off", false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (lobby) {
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
        }
        hub.config.insert("showTutorialNewBie", c.configOn);
        (void)mirvo::InfoStorageData::saveData("IsFirtsReg", c.stored);
        for (QJsonObject& a : lobbyPortal.accounts())
            if (a.value("nn") == "nova")
                a.insert("ict", c.serverDone);
        signedInLobby("nova");
        wait(0.6);
        EXPECT_EQ(lobby->stepTutorialPlay, c.step);
        EXPECT_EQ(bool(scene()), c.step != 0);
        if (c.step == 10) {
            // Resumed: the footer buttons stay in the footer, the tile copy is up.
            EXPECT_EQ(lobby->footer->_btnWheel->parent(), lobby->footer.get());
            EXPECT_TRUE(scene()->gameCopy());
        }
    }
}

TEST_F(Tutorial, OutsideTheTutorialThePopupHooksChangeNothing)
{
    hub.config.insert("showTutorialNewBie", false);
    signedInLobby("nova");
    ASSERT_EQ(lobby->stepTutorialPlay, 0u);
    for (auto open : {+[](PopupManager& p) { p.showPopupBuyIAP(); }, +[](PopupManager& p) { p.showPopupMail(); },
                      +[](PopupManager& p) { p.showPopupSetting(); }}) {
        open(popups());
        wait(1.5);
        popups().hidePopup();
        wait(1.0);
        EXPECT_EQ(lobby->stepTutorialPlay, 0u);
        EXPECT_FALSE(scene());
    }
    // A tile tapped with no tutorial: nothing to end.
    lobby->resetTutorialStep10();
    EXPECT_EQ(lobby->stepTutorialPlay, 0u);
}

TEST_F(Tutorial, AMailListThatNeverAnswersStillLeadsOnToTheMailBackButton)
{
    ws.script("gom", Answer::hang());
    throughStep5();
    EXPECT_EQ(lobby->stepTutorialPlay, 5u);
    ASSERT_TRUE(reachStep(6, int((Lobby::TUTORIAL_MAIL_TIMEOUT + 1) * 60)));
    auto* mail = shown<PopupMail>(PopupManager::contentMail);
    ASSERT_TRUE(mail);
    wait(0.4);
    ASSERT_TRUE(mail->_btnHome);
    EXPECT_TRUE(isLifted(mail->_btnHome.get()));
    EXPECT_TRUE(mail->_btnHome->touchable());
    tap(mail->_btnHome.get());
    EXPECT_TRUE(reachStep(7));
}

TEST_F(Tutorial, AMailDetailThatNeverOpensHandsOnToTheBackButton)
{
    ws.script("gomd", Answer::hang());
    throughStep5();
    ASSERT_TRUE(reachStep(6));
    auto* mail = shown<PopupMail>(PopupManager::contentMail);
    ASSERT_TRUE(mail);
    wait(0.8);
    ASSERT_TRUE(mail->getMailItem());
    tap(mail->getMailItem());
    EXPECT_TRUE(scene()->isWaitingMailDetail());
    wait(TutorialScence::MAIL_DETAIL_TIMEOUT + 0.5);
    ASSERT_TRUE(mail->_btnHome);
    EXPECT_TRUE(isLifted(mail->_btnHome.get()));
    tap(mail->_btnHome.get());
    EXPECT_TRUE(reachStep(7));
}

TEST_F(Tutorial, NoTileForTheLastStepsGameEndsTheTutorialCleanly)
{
    // Resumed at step 10 with a game list that has no fishing game.
    QJsonArray games = lobbyPortal.seed().value("games").toArray();
    for (int i = 0; i < games.size(); ++i)
        if (games[i].toObject().value("name") == "t_5") {
            QJsonObject g = games[i].toObject();
            QJsonArray rest;
            for (const auto& r : g.value("data").toArray())
                if (r.toObject().value("gi").toInt() != 500)
                    rest.append(r);
            g.insert("data", rest);
            games[i] = g;
        }
    ws.script("gg", Answer::ok(games));
    (void)mirvo::InfoStorageData::saveData("IsFirtsReg", "10");
    signedInLobby("nova");
    ASSERT_TRUE(reachStep(10, 120));
    EXPECT_TRUE(scene());
    ASSERT_TRUE(reachStep(0, int((Lobby::TUTORIAL_TILE_TIMEOUT + 2) * 60)));
    EXPECT_FALSE(scene());
    wait(0.1);
    expectAllGivenBack();
}

TEST_F(Tutorial, AStepEndedEarlyLiftsNothingLateAndAClearedLobbyKeepsNoOverlay)
{
    signedInLobby("nova");
    closeCovering();
    tap(lobby->header->getAvatar().get());
    ASSERT_TRUE(reachStep(2));
    // The back key closes the profile before step 2 lifts the close button.
    popups().hidePopup();
    ASSERT_TRUE(reachStep(3));
    PopupMain* frame = popups().getPopupMain();
    wait(1.5);
    EXPECT_EQ(frame->btnClose->parent(), frame);
    EXPECT_FALSE(isLifted(frame->btnClose.get()));
    // Leaving the Lobby mid-tutorial: no overlay, no timer left.
    lobby->clear();
    EXPECT_FALSE(lobby->tutorialScence);
    EXPECT_EQ(lobby->stepTutorialPlay, 0u);
    wait(10);
}

} // namespace
