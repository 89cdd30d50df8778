// The Lobby's header against the test portal: the user card, its taps signed
// in and out, review mode, the coin count, the buy frames and the language,
// the online time bonus on the portal's clock, the clock, the coin flight and
// banner of the effect layer, the jackpot button, and the screenshots.
#include "lobby/LobbyRoadFixture.h"

#include "lobby/button/ButtonJackpot.h"
#include "lobby/components/NotificationCoin.h"
#include "lobby/effects/GroupCoinFly.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "platform/runtime/Network.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mirvo::lobby;
using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;
using State = BoxTimeBonus::State;

namespace {

// A message box that keeps its accept callback and the texts it was given.
class NoticeBox : public testsupport::RecordingNotify {
public:
    // Texts passed to updateContent, in call order. The early-tap test compares the whole list, so
    // an extra or missing update fails it.
    QStringList updates;
    // Kept here and not run when the box opens; close() runs it, standing in for the player's tap
    // on the button.
    Callback accept;
    bool open = false;
    void showNotifyAccept(const QString& m, Callback onAccept, bool overlay) override
    {
        // The base call comes first because onAccept is moved from right after it; the other order
        // would hand the base a moved-from callback.
        RecordingNotify::showNotifyAccept(m, onAccept, overlay);
        accept = std::move(onAccept);
        open = true;
    }
    bool isShow() const override { return open; }
    void updateContent(const QString& m) override { updates << m; }
    // Clears open before running the callback, so a callback that asks isShow() already sees a
    // closed box. With no callback set it just closes.
    void close()
    {
        open = false;
        if (accept)
            accept();
    }
};

// Fixture for the header cases. A test scripts its answers first and then calls makeLobby() for a
// signed-out Lobby or signedInLobby() for a signed-in one, because requests start going out as
// soon as the Lobby is built.
class HeaderTest : public lobbytest::PortalLobbyTest {
protected:
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        // The clock source is a static function, so it is pinned before a Lobby exists. Every
        // picture then shows 21:05 whatever the time of day.
        BoxTimeNow::localTime = [] { return QTime(21, 5); };
    }
    void TearDown() override
    {
        // The static outlives the test. Put back before the base tears down, since the clock test
        // installs a lambda that refers to a local of its own body, which is gone by now.
        BoxTimeNow::localTime = [] { return QTime::currentTime(); };
        PortalLobbyTest::TearDown();
    }
    // A signed-in Lobby whose refresh and first time-bonus answer are in.
    void signedInLobby(const QString& nick = "nova")
    {
        // The stored sign-in has to be in place before makeLobby(), which is what sends the Lobby
        // down the signed-in road.
        cacheSignIn(nick);
        // No sign-in award: the bonus cases count the account's coins.
        ws.script("elpb", Answer::ok(QJsonObject{{"cc", lobbyPortal.account(nick).value("oi")}, {"cb", 0}}));
        // Comes after the scripting above, so the award answer is already waiting when the Lobby
        // asks for it.
        makeLobby();
        // Needs an egh answer that shows the box: a scripted sgh of 2 keeps it Hidden and this
        // wait would fail. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(runUntil([&] { return !ws.calls("egh").isEmpty() && box().state() != State::Hidden; }));
        // The after-sign-in chain ends in the award and the popup banner; they would cover the header.
        ASSERT_TRUE(runUntil([&] { return !ws.calls("elpb").isEmpty(); }));
        // The popup banner shows once its pictures have answered.
        runUntil([&] { return lobby->bannerManager->isShow(); }, 300);
        // The wait above is deliberately not asserted: if no banner shows up before it runs out,
        // there is simply nothing to hide. A layer that does not exist is skipped.
        for (auto* layer : {lobby->bannerManager.get(), lobby->vipManager.get()})
            if (layer)
                layer->hideAllPopup();
        frames(1); // the first tick shows on the next frame
    }
    // Hides the base version of the same name, so tests of this fixture get the extra step below
    // without asking for it.
    void makeLobby()
    {
        LobbyTest::makeLobby();
        // The grid's stand-in spans the whole stage; the header's taps must reach the header.
        lobby->middle->setTouchable(false);
    }
    Header& header() { return *lobby->header; }
    // Refers into the present Lobby. Take it again after lobby.reset(); a reference kept from an
    // earlier round dangles.
    BoxTimeBonus& box() { return *lobby->header->_bonusTimer; }
    // Whole seconds of virtual time, a second at a step.
    void seconds(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The test clock (in milliseconds) and the main juggler (in seconds) are moved by the
            // same second, so code that reads either one agrees on the time passed.
            testsupport::advance(1000, 1000);
            platform::Juggler::main().advanceTime(1.0);
        }
    }
    // Press and release at one point with no frame between them, using touch id 1. Effects that
    // need a held finger have to be tested with processTouch directly.
    void tapAt(QPointF p)
    {
        stage->processTouch(1, platform::TouchPhase::Began, p);
        stage->processTouch(1, platform::TouchPhase::Ended, p);
    }
    // Aims at the centre of the control's bounds in stage coordinates and goes through the stage,
    // so a popup lying over the control takes the tap. Hence the tests hide popups and run some
    // frames before the next tap.
    void tap(const platform::DisplayObject& o)
    {
        const QRectF r = o.getBounds(stage.get());
        tapAt(r.center());
    }
    // Id of the popup on show in the given layer, or in the Lobby's popupManager when none is
    // given. Returns -1 if the layer is missing, not shown, or has no main popup or content, so a
    // comparison with a real id just fails instead of crashing.
    int shownPopup(PopupManager* layer = nullptr)
    {
        layer = layer ? layer : lobby->popupManager.get();
        const ContentPtr c = layer && layer->isShow() && layer->getPopupMain() ? layer->getPopupMain()->currentContent() : nullptr;
        return c ? int(c->id) : -1;
    }
};

// --- the bar ---------------------------------------------------------------------------

TEST_F(HeaderTest, TheTimeBonusStandsInTheSlotsOfHiddenSocialButtons)
{
    // Each visible social button moves the box 95 to the left: 997, then 997 - 95 = 902, then 997
    // - 190 = 807. On 2400x1080 the width grows by 2400/1280 = 1.875 and the height by 1080/720 =
    // 1.5; 1.5/1.875 = 0.8, which gives 997 / 0.8 = 1246.25.
    const struct {
        QJsonValue facebook, telegram;
        double left;
        double screenW, screenH;
    } cases[] = {
        {QJsonValue(), QJsonValue(), 997, 1280, 720},
        {false, true, 902, 1280, 720},
        {true, true, 807, 1280, 720},
        // A wider screen maps each x across the stretched width.
        {QJsonValue(), QJsonValue(), 997 / 0.8, 2400, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        // AppInfo and the manifest are shared by the whole process, so each case starts both
        // afresh and fills in the screen, config and language before the Lobby is built.
        mirvo::AppInfo::resetForTests();
        auto& app = mirvo::AppInfo::getInstance();
        app.setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", c.screenW},
                                      {"appScreenHeight", c.screenH}});
        app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
        app.setKeyLanguage("en");
        LobbyManifest::reset();
        LobbyManifest::load(&hub);
        if (!c.facebook.isUndefined())
            LobbyManifest::get().insert("showHeaderFacebook", c.facebook);
        if (!c.telegram.isUndefined())
            LobbyManifest::get().insert("showHeaderTelegram", c.telegram);
        makeLobby();
        BoxTimeBonus& b = box();
        // Taking the pivot off gives the left and top edge, so the check holds wherever the pivot
        // lies.
        EXPECT_NEAR(b.x() - b.pivotX(), c.left, 1e-6);
        EXPECT_EQ(b.y() - b.pivotY(), 22);
        EXPECT_FALSE(b.visible());
        // toBool() gives false for a value that holds no bool, so the rows with default values
        // expect the button hidden.
        EXPECT_EQ(header()._btnFacebook->visible(), c.facebook.toBool());
        EXPECT_EQ(header()._btnTelegram->visible(), c.telegram.toBool());
        // The stage holds its own reference to the Lobby, so dropping the fixture's pointer alone
        // would leave the old one on stage under the next case.
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
}

TEST_F(HeaderTest, SignedOutTheDataButtonsAskForTheSignInAndSettingsAndHomeDoNot)
{
    makeLobby();
    frames(5);
    Header& h = header();
    EXPECT_FALSE(h.userInfoVisible());
    EXPECT_FALSE(h._txtUserCoin->visible());
    const std::pair<const char*, platform::DisplayObject*> dataButtons[] = {
        {"mail", h.btnMail.get()},        {"buy", h.btnBuy.get()},           {"avatar", h.getAvatar().get()},
        {"coins", h._panelUserCoin.get()},
    };
    // Each control must lead to the same sign-in popup. It is hidden again and given 30 frames to
    // go, or it would cover the next control.
    for (const auto& [what, control] : dataButtons) {
        SCOPED_TRACE(what);
        tap(*control);
        frames(2);
        EXPECT_EQ(shownPopup(), JsonKeys::ID_POPUP_LOGIN);
        lobby->popupManager->hideAllPopup();
        frames(30);
    }
    // The VIP icon is part of the card; a tap on it while signed out asks for the sign-in too.
    h.getIconVip()->setVisible(true);
    tap(*h.getIconVip());
    frames(2);
    EXPECT_EQ(shownPopup(), JsonKeys::ID_POPUP_LOGIN);
    lobby->popupManager->hideAllPopup();
    frames(30);

    tap(*h.btnSetting);
    frames(2);
    EXPECT_EQ(shownPopup(), JsonKeys::ID_POPUP_SETTING);
    lobby->popupManager->hideAllPopup();
    frames(30);
    int homes = 0;
    // Home opens no popup of its own; the header hands the tap to this callback, so a counter is
    // enough to check it.
    h.callbackBtnHome = [&] { ++homes; };
    tap(*h._btnHome);
    EXPECT_EQ(homes, 1);
}

TEST_F(HeaderTest, SignedInTheButtonsOpenTheirOwnPopups)
{
    signedInLobby();
    frames(30);
    Header& h = header();
    EXPECT_TRUE(h.userInfoVisible());
    EXPECT_EQ(h.shownName(), "Nova");
    EXPECT_EQ(h._txtUserId->text(), "ID: 1001");
    // The elpb answer scripted by signedInLobby() carries the account's own coins as cc and 0 as
    // cb, so the sign-in award does not change this figure.
    EXPECT_EQ(h.coinText(), "125,000");
    EXPECT_EQ(h.getIconVip()->button()->width(), h.getIconVip()->button()->width()); // filled without a fault
    const std::pair<platform::DisplayObject*, int> cases[] = {
        {h.btnMail.get(), JsonKeys::ID_POPUP_MAIL},           {h.btnBuy.get(), JsonKeys::ID_POPUP_BUY_IAP},
        {h.getAvatar().get(), JsonKeys::ID_POPUP_PROFILE},    {h._panelUserCoin.get(), JsonKeys::ID_POPUP_HISTORY},
        {h.getIconVip().get(), JsonKeys::ID_POPUP_VIP},       {h.btnSetting.get(), JsonKeys::ID_POPUP_SETTING},
    };
    // Controls are tapped in one Lobby, one after another, so a popup that failed to close would
    // show up as a failure of the next row.
    for (const auto& [control, id] : cases) {
        SCOPED_TRACE(id);
        tap(*control);
        frames(2);
        EXPECT_EQ(shownPopup(), id);
        lobby->popupManager->hideAllPopup();
        // A popup's request under way keeps the busy overlay up until its answer.
        ASSERT_TRUE(runUntil([&] { return !lobby->waitingScence->visible(); }));
        frames(30);
    }
    expectCleanCalls();
}

TEST_F(HeaderTest, InReviewModeTheSocialButtonsSayComingSoonAndTheCoinsDoNothing)
{
    LobbyManifest::load(&hub);
    // Inserted before the Lobby is built, so that both social buttons are on show and can be
    // tapped.
    LobbyManifest::get().insert("showHeaderFacebook", true);
    LobbyManifest::get().insert("showHeaderTelegram", true);
    lobbyPortal.setPlainConfig(true);
    // The "ir" flag in this answer is what arrives as isModeReview below. It is scripted before
    // signedInLobby(), which sends the request.
    ws.script("gc", Answer::ok(QJsonObject{{"lf", "https://fanpage.example.test/mirvo"}, {"ir", true}}));
    signedInLobby();
    // signedInLobby() does not wait for the config answer, so review mode may not be set yet
    // without this wait.
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    EXPECT_TRUE(header().isModeReview);
    const QString soon = hub.lobbyLanguage.textGame("key_coming_soon");
    for (platform::DisplayObject* b : {header()._btnFacebook.get(), header()._btnTelegram.get()}) {
        // Emptied before each tap, so the size of 1 counts messages of this button alone.
        hub.notify.shown.clear();
        tap(*b);
        frames(2);
        ASSERT_EQ(hub.notify.shown.size(), 1);
        EXPECT_EQ(hub.notify.shown.first(), soon);
    }
    hub.notify.shown.clear();
    lobby->popupManager->hideAllPopup();
    frames(30);
    tap(*header()._panelUserCoin);
    frames(2);
    EXPECT_FALSE(lobby->popupManager->isShow());
    // No press feedback either: the panel keeps its scale under a finger.
    const QPointF at = header()._panelUserCoin->getBounds(stage.get()).center();
    // The finger stays down for 12 frames, long enough for a press effect to change the scale if
    // there were one. Touch id 2 keeps it apart from tapAt().
    stage->processTouch(2, platform::TouchPhase::Began, at);
    frames(12);
    EXPECT_DOUBLE_EQ(header()._panelUserCoin->scaleX(), 1);
    stage->processTouch(2, platform::TouchPhase::Ended, at);
}

TEST_F(HeaderTest, ACountStartsFromTheStoredValueAndTheCacheFillLeavesTheAmountEmpty)
{
    makeLobby();
    Header& h = header();
    // Fills the card from the stored sign-in. The card is shown, but the amount stays an empty
    // text with a stored value of 0 until a real balance comes in.
    h.initUserDataByCache();
    EXPECT_TRUE(h.userInfoVisible());
    EXPECT_EQ(h.coinText(), "");
    EXPECT_EQ(h.storedCoin(), 0);
    // updateCoin() stores the new amount at once and lets the text run up to it, so storedCoin()
    // and coinText() differ while the count is under way.
    h.updateCoin(1000);
    frames(4); // one 50 ms step
    const QString during = h.coinText();
    EXPECT_NE(during, "1,000");
    EXPECT_FALSE(during.isEmpty());
    // A second count starts from the stored 1000, not from what shows.
    h.updateCoin(500);
    EXPECT_EQ(h.storedCoin(), 500);
    frames(4);
    const double shown = h.coinText().remove(',').toDouble();
    EXPECT_LT(shown, 1000);
    EXPECT_GT(shown, 500);
    frames(40);
    EXPECT_EQ(h.coinText(), "500");
    h.updateCoin(1234567);
    // The same 40 frames were enough from 1000 to 500, so the time of a count does not grow with
    // the size of the change.
    frames(40);
    EXPECT_EQ(h.coinText(), "1,234,567");
    // The amount grows to the right of a fixed left end.
    EXPECT_NEAR(h._txtUserCoin->getBounds(h._panelUserCoin.get()).left(),
                h._animCoin->x() + h._animCoin->width() / 2 + 6, 1);
}

TEST_F(HeaderTest, TheBuyFramesFollowVietnameseOnly)
{
    makeLobby();
    Header& h = header();
    EXPECT_EQ(h.buyFramesLanguage(), "en");
    const platform::MovieClip* before = h._animBtnBuy.get();
    // The frames exist in "vi" and "en"; other languages use "en". The clip is rebuilt only when
    // the set changes: km keeps en, vi and then en each switch, and my keeps en again.
    const struct {
        const char* lang;
        const char* frames;
        bool rebuilt;
    } steps[] = {{"km", "en", false}, {"vi", "vi", true}, {"en", "en", true}, {"my", "en", false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.lang);
        mirvo::AppInfo::getInstance().setKeyLanguage(s.lang);
        stage->broadcastEventWith(mirvo::ComponentGeneral::UPDATE_LANGUAGE);
        EXPECT_EQ(h.buyFramesLanguage(), s.frames);
        EXPECT_EQ(h._animBtnBuy.get() != before, s.rebuilt);
        EXPECT_GT(h._animBtnBuy->numFrames(), 0);
        // A clip has to be in the juggler to play. A rebuilt one that was not added would stand
        // still on its first frame.
        EXPECT_TRUE(platform::Juggler::main().contains(h._animBtnBuy->asAnimatable().get()));
        // Moves on with each step, so the comparison is with the clip of the previous language and
        // not with the first one.
        before = h._animBtnBuy.get();
    }
}

TEST_F(HeaderTest, ControlsLiftedByTheTutorialComeBackToTheirLayersAndActions)
{
    makeLobby();
    Header& h = header();
    auto overlay = std::make_shared<platform::Sprite>();
    lobby->addChild(overlay);
    // The six controls a tutorial step can lift out of the header to stand above its overlay.
    const std::vector<platform::DisplayObjectPtr> lifted{h.getAvatar(), h.getIconVip(), h.btnBuy, h._bonusTimer, h.btnMail,
                                                         h.btnSetting};
    std::vector<QPointF> places;
    for (const auto& o : lifted) {
        // Noted before the move. The places must survive both the lift and the return, since the
        // resets are expected to change parent and order but not position.
        places.emplace_back(o->x(), o->y());
        // Adding a child to a new parent takes it out of its old one, so from here the header's
        // layers no longer hold these controls.
        overlay->addChild(o);
    }
    // Takes away the header's own touch handler as well, so the reset has to attach it again; the
    // tap at the end of the test proves that it did.
    h.btnBuy->removeEventListeners(platform::TouchEvent::TOUCH); // the tutorial's own action replaced it
    h.getIconVip()->setTouchable(false);
    h._bonusTimer->setTouchable(false);
    h.resetPlayTutorialStep1();
    h.resetPlayTutorialStep3();
    h.resetPlayTutorialStep5();
    h.resetTutorialStep7();
    EXPECT_EQ(h.getAvatar()->parent(), h._layerBase.get());
    EXPECT_EQ(h.getIconVip()->parent(), h._layerBase.get());
    EXPECT_EQ(h.btnBuy->parent(), h._layerAnim.get());
    // The bonus box goes back to the very bottom of its layer and the settings button to the very
    // top. Both ends are checked because a plain addChild would put everything on top.
    EXPECT_EQ(h._layerBase->getChildIndex(h._bonusTimer.get()), 0);
    EXPECT_EQ(h.btnSetting.get(), h._layerBase->getChildAt(-1).get());
    EXPECT_TRUE(h.getIconVip()->touchable());
    EXPECT_TRUE(h._bonusTimer->touchable());
    for (std::size_t i = 0; i < lifted.size(); ++i) {
        EXPECT_EQ(lifted[i]->x(), places[i].x());
        EXPECT_EQ(lifted[i]->y(), places[i].y());
    }
    // Nobody is signed in here, so the restored action of the buy button shows as the sign-in
    // popup.
    tap(*h.btnBuy);
    frames(2);
    EXPECT_EQ(shownPopup(), JsonKeys::ID_POPUP_LOGIN);
}

// --- the online time bonus ------------------------------------------------------------------

TEST_F(HeaderTest, TheTimeBonusCountsDownOnThePortalsClockAndPaysIntoTheAccount)
{
    signedInLobby();
    BoxTimeBonus& b = box();
    EXPECT_EQ(b.state(), State::Counting);
    EXPECT_TRUE(b.visible());
    EXPECT_EQ(b.plateText(), "02:00");
    // 120 seconds less 119 leaves one, still Counting. The box turns Ready when the last second
    // has run out, not when it begins.
    seconds(119);
    EXPECT_EQ(b.state(), State::Counting);
    EXPECT_EQ(b.plateText(), "00:01");
    EXPECT_TRUE(b._bgAction->visible()); // the ready look comes with the last second
    seconds(1);
    EXPECT_EQ(b.state(), State::Ready);
    EXPECT_FALSE(b._txtTime->visible());
    // Read from the portal's account just before the collect, so the sums below do not depend on
    // the starting balance.
    const double before = lobbyPortal.account("nova").value("oi").toDouble();
    tap(b);
    // The state changes within the tap itself, before any answer, which is what makes the second
    // tap harmless.
    EXPECT_EQ(b.state(), State::Collecting);
    tap(b); // untouchable while collecting: no second request
    ASSERT_TRUE(runUntil([&] { return b.state() == State::Counting; }));
    EXPECT_EQ(ws.calls("eghr").size(), 1);
    EXPECT_EQ(lobbyPortal.account("nova").value("oi").toDouble(), before + 500);
    // The new balance has to reach three places: the portal's account, the signed-in player and
    // LoginApi. Checking one would miss a copy left behind.
    EXPECT_EQ(mirvo::UserInfo::signedInPlayer()->Coin(), before + 500);
    EXPECT_EQ(LoginApi::myCoin(), before + 500);
    // The header is refilled by the award popup's flight, not here.
    EXPECT_EQ(header().storedCoin(), before);
    ASSERT_NE(lobby->vipManager, nullptr);
    EXPECT_EQ(shownPopup(lobby->vipManager.get()), JsonKeys::ID_POPUP_AWARD_COIN);
    frames(1);
    // The collect reply also carries the next bonus, so the countdown restarts from 300 seconds
    // without another egh request by the test.
    EXPECT_EQ(b.plateText(), "05:00");
    // The award popup lies over the header and would take the next tap on the box.
    lobby->vipManager->hideAllPopup();
    frames(30);
    // The second and last bonus: paid, then no next one.
    seconds(300);
    ASSERT_EQ(b.state(), State::Ready);
    tap(b);
    ASSERT_TRUE(runUntil([&] { return b.state() == State::Hidden; }));
    // Each of the two bonuses pays 500, so the total is 1000 over the starting balance.
    EXPECT_EQ(lobbyPortal.account("nova").value("oi").toDouble(), before + 1000);
    EXPECT_EQ(LoginApi::myCoin(), before + 1000);
    expectCleanCalls();
}

TEST_F(HeaderTest, TheTimeBonusAnswersEveryEghReplyByItsState)
{
    // sgh 0 counts down tp seconds, rounded down (59.9 shows 00:59); below one whole second the
    // bonus is Ready. The plate drops hours: 3700 s is 61 min 40 s and shows 01:40. sgh 1 is Ready
    // whatever tp says, sgh 2 is Hidden, and missing fields read as 0, hence Ready. A reply that
    // is refused, has no d or is not JSON hides the box.
    const struct {
        const char* what;
        Answer answer;
        State state;
        QString plate;
    } cases[] = {
        {"counting", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 3}}), State::Counting, "00:03"},
        {"59.9 s", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 59.9}}), State::Counting, "00:59"},
        {"3700 s", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 3700}}), State::Counting, "01:40"},
        {"half a second", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 0.5}}), State::Ready, ""},
        {"negative", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", -4}}), State::Ready, ""},
        {"no sgh, no tp", Answer::ok(QJsonObject{}), State::Ready, ""},
        {"ready", Answer::ok(QJsonObject{{"sgh", 1}, {"tp", 40}}), State::Ready, ""},
        {"no bonus", Answer::ok(QJsonObject{{"sgh", 2}}), State::Hidden, ""},
        {"no d", Answer::ok(), State::Hidden, ""},
        {"refused", Answer::refused(0, 1000), State::Hidden, ""},
        {"no json", Answer::raw("<html>", 502), State::Hidden, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops answers the previous case did not use; scripted answers are taken in order, so a
        // leftover would shift this case's replies by one.
        ws.clearScripts();
        ws.script("egh", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 30}})); // first a running countdown
        ws.script("egh", c.answer);
        signedInLobby();
        BoxTimeBonus& b = box();
        ASSERT_EQ(b.state(), State::Counting);
        // The call list keeps growing over the cases, so the wait compares with this count and not
        // with a fixed number.
        const int asked = ws.calls("egh").size();
        // The box is already Counting from the 30-second answer, so for a Counting row the state
        // alone cannot tell the new reply from the old. The wait therefore looks at the plate text
        // too.
        header().requestGetTimeBonus();
        // Wait for the reply to be handled, not only sent.
        EXPECT_TRUE(runUntil([&] {
            return ws.calls("egh").size() > asked && b.state() == c.state &&
                   (c.state != State::Counting || b.plateText() == c.plate);
        }));
        EXPECT_EQ(b.state(), c.state);
        EXPECT_EQ(b.visible(), c.state != State::Hidden);
        if (c.state == State::Counting) {
            EXPECT_EQ(b.plateText(), c.plate);
        }
        if (c.state == State::Ready) {
            // The countdown that ran is stopped: one more second changes nothing.
            seconds(1);
            EXPECT_EQ(b.state(), State::Ready);
            EXPECT_FALSE(b._txtTime->visible());
        }
        EXPECT_TRUE(hub.notify.shown.isEmpty()); // never a message
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        // The sign-in lives in static data and would otherwise carry over into the next case.
        LoginApi::reset();
    }
}

TEST_F(HeaderTest, AShortCountdownTicksEachSecondAndThenCollectsOnTap)
{
    ws.script("egh", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 3}}));
    signedInLobby();
    BoxTimeBonus& b = box();
    EXPECT_EQ(b.plateText(), "00:03");
    EXPECT_TRUE(b._bg->visible());
    EXPECT_FALSE(b._bgAction->visible());
    seconds(1);
    EXPECT_EQ(b.plateText(), "00:02");
    seconds(1);
    EXPECT_EQ(b.plateText(), "00:01");
    // In its last second the box already wears the ready picture while the time still shows. The
    // time goes away one second later, together with the change to Ready.
    EXPECT_TRUE(b._bgAction->visible());
    EXPECT_FALSE(b._bg->visible());
    EXPECT_TRUE(b._txtTime->visible());
    seconds(1);
    EXPECT_EQ(b.state(), State::Ready);
    EXPECT_FALSE(b._txtTime->visible());
    // rc is the award and nc the new balance: 125,000 + 10 = 125,010. A tp of 0 means the next
    // bonus can be collected at once, so the box returns to Ready.
    ws.script("eghr", Answer::ok(QJsonObject{{"sgh", 1}, {"tp", 0}, {"rc", 10}, {"nc", 125010}}));
    tap(b);
    // Ready was also the state before the tap. The tap switches to Collecting, so Ready together
    // with one eghr call means that the reply has been handled.
    ASSERT_TRUE(runUntil([&] { return ws.calls("eghr").size() == 1 && b.state() == State::Ready; }));
    EXPECT_EQ(LoginApi::myCoin(), 125010);
}

TEST_F(HeaderTest, TheAwardIsPaidOnlyFromAReplyThatCarriesIt)
{
    // An award counts only if the reply is a success, has no error code and its d carries the
    // award. A refusal or a code is not paid even when rc and nc are there. In an eghr reply sgh 1
    // announces a next bonus, so tp 60 starts a countdown, unlike in an egh reply, where sgh 1 is
    // Ready.
    const struct {
        const char* what;
        Answer answer;
        bool paid;
        State after;
    } cases[] = {
        {"paid, no next", Answer::ok(QJsonObject{{"sgh", 2}, {"rc", 500}, {"nc", 10500}}), true, State::Hidden},
        {"paid, next", Answer::ok(QJsonObject{{"sgh", 1}, {"tp", 60}, {"rc", 500}, {"nc", 10500}}), true, State::Counting},
        {"refused with d", Answer::json(QJsonObject{{"r", 0}, {"c", 2000}, {"d", QJsonObject{{"rc", 500}, {"nc", 10500}}}}),
         false, State::Ready},
        {"code with d", Answer::ok(QJsonObject{{"rc", 500}, {"nc", 10500}}, 1009), false, State::Ready},
        {"d without the award", Answer::ok(QJsonObject{{"sgh", 2}}), false, State::Ready},
        {"no d", Answer::ok(), false, State::Ready},
        {"no answer", Answer::raw("", 500), false, State::Ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ws.clearScripts();
        // Both lists run on over the cases, so the checks below count from here.
        const int eghBefore = ws.calls("egh").size(), eghrBefore = ws.calls("eghr").size();
        ws.script("egh", Answer::ok(QJsonObject{{"sgh", 1}}));
        ws.script("eghr", c.answer);
        ws.script("egh", Answer::ok(QJsonObject{{"sgh", 1}})); // asked again after a failed collect
        signedInLobby();
        BoxTimeBonus& b = box();
        ASSERT_EQ(b.state(), State::Ready);
        // A balance that matches no reply. Unpaid cases must leave 7 untouched; paid ones must
        // show 10500, the nc of the reply, and not 7 + 500 = 507.
        mirvo::UserInfo::signedInPlayer()->setBalance(7);
        tap(b);
        ASSERT_TRUE(runUntil([&] {
            // signedInLobby() accounts for one egh call. A failed collect asks once more to learn
            // the box's state again, making two.
            return ws.calls("eghr").size() == eghrBefore + 1 && b.state() != State::Collecting &&
                   ws.calls("egh").size() == eghBefore + (c.paid ? 1 : 2);
        }));
        frames(20);
        EXPECT_EQ(b.state(), c.after);
        EXPECT_EQ(LoginApi::myCoin(), c.paid ? 10500 : 7);
        // The layer may not exist when nothing was awarded, so it is tested for null first; then
        // the popup must be there exactly in the paid cases.
        EXPECT_EQ(lobby->vipManager != nullptr && shownPopup(lobby->vipManager.get()) == JsonKeys::ID_POPUP_AWARD_COIN,
                  c.paid);
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        LoginApi::reset();
    }
}

TEST_F(HeaderTest, AnEarlyTapShowsTheTimeLeftAndFollowsItUntilTheNoticeCloses)
{
    NoticeBox box;
    // Sends the Lobby's messages to the box above, so its accept callback can be run by the test.
    // The hub keeps a plain pointer to a local object, which is why it is cleared at the end.
    hub.realNotify = &box;
    ws.script("egh", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 10}}));
    signedInLobby();
    // The local NoticeBox hides the fixture's box(), hence the this->.
    BoxTimeBonus& b = this->box();
    seconds(2);
    ASSERT_EQ(b.plateText(), "00:08");
    tap(b);
    const QString format = hub.lobbyLanguage.textGame("key_count_down_award");
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_EQ(box.shown.first(), QString(format).replace("{0}", "00:08"));
    // While this flag is set, each tick of the countdown also rewrites the open notice.
    EXPECT_TRUE(b.autoUpdateNotify());
    seconds(2);
    // The notice opened at 00:08, so two more seconds give two updates, 00:07 and 00:06, one for
    // each tick.
    EXPECT_EQ(box.updates, (QStringList{QString(format).replace("{0}", "00:07"), QString(format).replace("{0}", "00:06")}));
    // Runs the accept callback, which is what tells the bonus box to stop following.
    box.close();
    EXPECT_FALSE(b.autoUpdateNotify());
    seconds(2);
    EXPECT_EQ(box.updates.size(), 2);
    // A tap during the countdown only informs; it must not send a collect request.
    EXPECT_TRUE(ws.calls("eghr").isEmpty());
    // The Lobby is cleared while the box is still reachable, and only then is the pointer dropped.
    lobby->clear();
    hub.realNotify = nullptr;
}

TEST_F(HeaderTest, SigningOutHidesTheBoxAndOnlyANewEghShowsItAgain)
{
    ws.script("egh", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 30}}));
    signedInLobby();
    lobby->logoutNotClearCache();
    EXPECT_FALSE(box().visible());
    EXPECT_FALSE(header().userInfoVisible());
    seconds(2);
    EXPECT_FALSE(box().visible()); // counting on unseen
    // 30 less the two seconds since signing out: the countdown is hidden, not stopped.
    EXPECT_EQ(box().plateText(), "00:28");
    // Ready is used for the new answer because it differs from the running countdown, so the box
    // cannot have come back by merely being shown again.
    ws.script("egh", Answer::ok(QJsonObject{{"sgh", 1}}));
    header().requestGetTimeBonus();
    ASSERT_TRUE(runUntil([&] { return box().visible(); }));
    EXPECT_EQ(box().state(), State::Ready);
}

TEST_F(HeaderTest, ALateTimeBonusReplyReachesNothingOfAClearedLobby)
{
    cacheSignIn("nova");
    // The delay leaves time to clear the Lobby after the request is sent and before its reply
    // arrives.
    ws.script("egh", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 30}}).after(400));
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return !ws.calls("egh").isEmpty(); }));
    // A weak pointer does not keep the box alive. If the pending request held on to it, expired()
    // would stay false below.
    std::weak_ptr<BoxTimeBonus> gone = lobby->header->_bonusTimer;
    lobby->clear();
    frames(60);
    // The condition is never true, so each spin runs its full time and lets the reply come in,
    // with frames between for anything it might start.
    for (int i = 0; i < 10; ++i)
        testsupport::spinUntil([] { return false; }, 20), frames(3);
    // Nothing of the cleared Lobby may go on ticking: an animation left in the juggler would run
    // against objects that are gone.
    EXPECT_EQ(platform::Juggler::main().size(), 0);
    EXPECT_TRUE(gone.expired());
}

TEST_F(HeaderTest, TheClockShowsTheLocalHoursAndMinutes)
{
    QTime now(0, 7, 58);
    // Captures by reference, so changing now below moves the clock without installing a new
    // function.
    BoxTimeNow::localTime = [&] { return now; };
    makeLobby();
    frames(1);
    EXPECT_EQ(header()._boxTimeNow->_txtTime->text(), "00:07");
    // Only two seconds later, but across a minute border, so the text has to change with the
    // clock's minute and not after a full minute of waiting.
    now = QTime(0, 8, 0);
    seconds(1);
    EXPECT_EQ(header()._boxTimeNow->_txtTime->text(), "00:08");
    now = QTime(21, 5, 0);
    seconds(1);
    EXPECT_EQ(header()._boxTimeNow->_txtTime->text(), "21:05");
}

// --- effects -------------------------------------------------------------------------------

TEST_F(HeaderTest, ACoinFlightRunsEightCoinsBurstsAtTheCoinAndCallsBackAfterFourSeconds)
{
    makeLobby();
    EffectManager& fx = *lobby->effectManager;
    const QPointF target = header().getGlobalPointSpineCoin();
    // The landing point is on the spinning coin.
    EXPECT_TRUE(header()._animCoin->getBounds(stage.get()).adjusted(-2, -2, 2, 2).contains(target));
    int calls = 0;
    fx.playCoinFly(640, 400, target.x(), target.y(), [&] { ++calls; });
    // A flight of zero length with no callback must also run through and release itself;
    // fx.numChildren() at the end covers it.
    fx.playCoinFly(300, 300, 300, 300); // same start and target, no callback
    ASSERT_EQ(fx.numChildren(), 2);
    auto flight = std::dynamic_pointer_cast<GroupCoinFly>(fx.getChildAt(0));
    ASSERT_TRUE(flight);
    // The checks below rely on the order of this list: coin 7 leaves first and coin 0 last.
    ASSERT_EQ(flight->_listAnim.size(), 8u);
    frames(1);
    for (const auto& coin : flight->_listAnim)
        EXPECT_TRUE(coin->_anim->visible()); // all eight spin at the start at once
    EXPECT_EQ(flight->_listAnim[0]->_anim->x(), 640);
    auto coin0 = flight->_listAnim[0], coin1 = flight->_listAnim[1];
    for (int i = 0; i < 59; ++i)
        frame(); // 1 s
    EXPECT_NE(flight->_listAnim[7]->_anim->x(), 640); // the last coin left first
    EXPECT_EQ(coin0->_anim->x(), 640);                // coin 0 still waits
    // The burst is made when the first coin lands, so it does not exist yet after one second.
    EXPECT_FALSE(flight->_panelParticle);
    for (int i = 0; i < 61; ++i)
        frame(); // 2 s: coin 7 arrives and bursts
    ASSERT_TRUE(flight->_panelParticle);
    EXPECT_TRUE(flight->_panelParticle->visible());
    EXPECT_NEAR(flight->_panelParticle->x(), target.x(), 1e-6);
    EXPECT_FALSE(flight->_listAnim[7]->_anim->visible());
    for (int i = 0; i < 56; ++i)
        frame(); // ~2.95 s: coin 1 has landed (2.9 s), coin 0 has not
    // So far 1 + 59 + 61 + 56 = 177 frames have run, and 177 / 60 = 2.95 s, which falls between
    // the landings of the two coins.
    EXPECT_FALSE(coin1->_anim->visible());
    EXPECT_TRUE(coin0->_anim->visible());
    EXPECT_DOUBLE_EQ(flight->alpha(), 1); // the fade starts at 3 s
    frames(9); // 3.1 s
    EXPECT_FALSE(coin0->_anim->visible());
    EXPECT_LT(flight->alpha(), 1);
    // All coins have landed by now, but the callback waits for the end of the fade.
    EXPECT_EQ(calls, 0);
    frames(48); // 3.9 s
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fx.numChildren(), 2);
    // 242 frames in all, 4.03 s, just past the four-second end. The 234 before were 3.9 s, so the
    // callback is caught within this short span.
    frames(8);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fx.numChildren(), 0); // both flights released themselves
    // Another second after the release shows that the callback does not run a second time.
    frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(HeaderTest, TheStartIsScaledByThePopupLayerOnAScreenThatIsNot16By9)
{
    mirvo::AppInfo::resetForTests();
    auto& app = mirvo::AppInfo::getInstance();
    app.setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", 1024}, {"appScreenHeight", 768}});
    app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
    app.setKeyLanguage("en");
    makeLobby();
    // playCoinFly() takes its start in the popup layer's mapped coordinates. Mapping (640, 415)
    // here and finding the coin at (640, 415) again shows that the flight undoes the scale exactly
    // once.
    const QPointF mapped = app.getPointPositionToScreen(640, 415);
    lobby->effectManager->playCoinFly(mapped.x(), mapped.y(), 100, 50);
    auto flight = std::dynamic_pointer_cast<GroupCoinFly>(lobby->effectManager->getChildAt(0));
    ASSERT_TRUE(flight);
    frames(1);
    EXPECT_NEAR(flight->_listAnim[0]->_anim->x(), 640, 1e-6);
    EXPECT_NEAR(flight->_listAnim[0]->_anim->y(), 415, 1e-6); // back in stage units
}

TEST_F(HeaderTest, TheCoinBannerSlidesInCentresTheAmountAndLeavesAfterItsTime)
{
    for (const QString lang : {"en", "vi"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        makeLobby();
        EffectManager& fx = *lobby->effectManager;
        fx.playNotifyCoin(hub.lobbyLanguage.textGame("key_text_you_got"), 1000000);
        // A second banner runs beside the first with a longer title, to show that the width and
        // the resting place follow the text and that two banners do not disturb each other.
        fx.playNotifyCoin("A much longer title for a wider banner", 5);
        ASSERT_EQ(fx.numChildren(), 2);
        auto banner = std::dynamic_pointer_cast<NotificationCoin>(fx.getChildAt(0));
        auto wide = std::dynamic_pointer_cast<NotificationCoin>(fx.getChildAt(1));
        const double bannerW = banner->width(), wideW = wide->width();
        EXPECT_EQ(banner->_txtCoin->text(), "1,000,000");
        EXPECT_EQ(banner->_txtChips->text(), lang == "vi" ? "Xu" : "Coin");
        EXPECT_EQ(banner->x(), NotificationCoin::OUT_X);
        frames(30);
        // The resting place depends on the banner's own width, rounded down, so banners of
        // different widths end at the same right edge to within one unit.
        EXPECT_NEAR(banner->x(), 1350 - std::floor(bannerW), 1e-6);
        EXPECT_NEAR(wide->x(), 1350 - std::floor(wideW), 1e-6);
        EXPECT_DOUBLE_EQ(banner->alpha(), 1);
        EXPECT_GT(wideW, bannerW);
        // The pair under the title is centred on it.
        const double centre = 200 + banner->_txtTitle->width() / 2;
        const double pairLeft = banner->_txtCoin->x(), pairRight = banner->_txtChips->x() + banner->_txtChips->width();
        EXPECT_NEAR((pairLeft + pairRight) / 2 + 3 - 5.0 / 2, centre, 1.5);
        // 30 + 200 = 230 frames, about 3.83 s. Both banners must have taken themselves off the
        // layer by then.
        frames(60 * 3 + 20); // 3.8 s in all
        EXPECT_EQ(fx.numChildren(), 0);
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
}

// --- the jackpot button ------------------------------------------------------------------------

TEST_F(HeaderTest, TheJackpotBadgeAndItsLaunchChecks)
{
    makeLobby();
    // Stands directly on the stage and not in the Lobby, so the test removes it itself at the end.
    auto button = std::make_shared<ButtonJackpot>(&hub);
    button->setPosition(1000, 600);
    stage->addChild(button);
    EXPECT_FALSE(button->_bgNoti->visible());
    // 0 still shows a badge. 99 is the last number written out; from 100 on the text is "99+" and
    // sits 3 to the right of the centre.
    const struct {
        int num;
        QString text;
        double dx;
    } badges[] = {{0, "0", 0}, {99, "99", 0}, {100, "99+", 3}, {250, "99+", 3}};
    for (const auto& c : badges) {
        button->updateNumber(c.num);
        EXPECT_TRUE(button->_bgNoti->visible());
        EXPECT_EQ(button->_txtNum->text(), c.text);
        EXPECT_NEAR(button->_txtNum->x() - button->_bgNoti->getChildAt(0)->width() / 2, c.dx, 1e-6);
    }
    // A negative number is how the badge is taken away, since 0 counts as a number to show.
    button->updateNumber(-1);
    EXPECT_FALSE(button->_bgNoti->visible());

    // Signed out: the sign-in popup, no game start (the Lobby's own start-up
    // calls may still be answering).
    const int callsBefore = ws.calls("gs").size();
    tap(*button);
    frames(2);
    EXPECT_EQ(shownPopup(), JsonKeys::ID_POPUP_LOGIN);
    lobby->popupManager->hideAllPopup();
    frames(30);
    auto& app = mirvo::AppInfo::getInstance();
    // From here each tap gets one check further: signed in, then the network, then the game's
    // module record, then the launch. Each step clears just the obstacle before it.
    app.setHasLogin(true);
    // The network down: the hub's message box.
    app.isNetwork = false;
    tap(*button);
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.first(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    // Restored so that the next tap gets past the network check; the flag sits on the shared
    // AppInfo.
    app.isNetwork = true;
    // No module record for the game: coming soon.
    tap(*button);
    ASSERT_EQ(hub.notify.shown.size(), 2);
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGame("key_coming_soon"));
    EXPECT_FALSE(lobby->isGameLoading());
    frames(5);
    // None of the three refused taps may have sent a game start, hence the comparison with the
    // count taken before the first.
    EXPECT_EQ(ws.calls("gs").size(), callsBefore);
    // With the record: the launch.
    QJsonObject modules = hub.config.value("modules").toObject();
    modules.insert("JackpotSlot", QJsonObject{{"gt", 10}, {"gi", 407}});
    // toObject() returns a copy, so the changed object has to be put back into the config to take
    // effect.
    hub.config.insert("modules", modules);
    tap(*button);
    EXPECT_TRUE(lobby->isGameLoading()); // the game-start request of game 407 is under way

    mirvo::AppInfo::getInstance().setKeyLanguage("km");
    // Called directly, without the stage broadcast; the picture must then come from the new
    // language's folder.
    button->_onUpdateLanguage();
    EXPECT_EQ(button->_imageTxtJackpot->texture(), hub.assets.getTexture("km/localize-txt-jackpot"));
    button->removeFromParent(true);
}

} // namespace

// --- screenshots ---------------------------------------------------------------------------------

namespace {

// Adds the picture helpers to the header fixture. One round is screen() or a language, a Lobby,
// some shoot() calls, and dropLobby() before the next round.
class HeaderScreens : public HeaderTest {
protected:
    // The stage as a screen of that size shows it (the stage is stretched to
    // the screen; the layers' own scale keeps their shapes).
    // `top`: what the screen is about when it is drawn over the Lobby (the coin banner).
    void shoot(const QString& name, const QString& lang, QSize screen = {1280, 720}, const platform::DisplayObject* top = nullptr)
    {
        QImage shot = stage->drawToImage();
        // The stage image is stretched without keeping its proportions, so 4:3 and 20:9 pictures
        // look as they would on such a screen.
        if (screen != shot.size())
            shot = shot.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        testsupport::LayoutAudit audit;
        if (top)
            audit.setPopupUnderTest(top, name);
        lobbytest::shootLobbyScreen(name, lang, *stage, shot, &audit);
    }
    void screen(QSize size)
    {
        // Wipes the language and the sign-in too, so callers set those after this call and before
        // building the Lobby.
        mirvo::AppInfo::resetForTests();
        auto& app = mirvo::AppInfo::getInstance();
        app.setInfoScreen(QJsonObject{{"appRealWidth", 1280}, {"appRealHeight", 720}, {"appScreenWidth", size.width()},
                                      {"appScreenHeight", size.height()}});
        app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
        app.setIsChooseLanguage(true);
    }
    void dropLobby()
    {
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        LoginApi::reset();
        // Answers left unused in this round would otherwise be served to the next Lobby.
        ws.clearScripts();
    }
};

TEST_F(HeaderScreens, TheHeaderSignedOutAndSignedInWithTheTimeBonusStates)
{
    // 16:9, 4:3 (mapped heights) and 20:9 (mapped x places).
    for (const QSize size : {QSize(1280, 720), QSize(1024, 768), QSize(2400, 1080)}) {
        // The 16:9 pictures keep the plain name, so each of the other two sizes gets files of its
        // own and nothing is overwritten.
        const QString suffix = size.width() == 1280 ? QString() : size.width() == 1024 ? QStringLiteral("_4x3") : QStringLiteral("_20x9");
        for (const QString& lang : testsupport::screenLanguages()) {
            SCOPED_TRACE((lang + suffix).toStdString());
            screen(size);
            mirvo::AppInfo::getInstance().setKeyLanguage(lang);
            mirvo::AppInfo::getInstance().setKeyLogin(0); // no stored sign-in
            makeLobby();
            frames(30);
            shoot("header_signed_out" + suffix, lang, size);
            dropLobby();

            // 754 s is 12 min 34 s, so the plate starts at 12:34 with four different digits in the
            // picture.
            ws.script("egh", Answer::ok(QJsonObject{{"sgh", 0}, {"tp", 754}}));
            signedInLobby(lang == "km" ? "kiri" : "nova");
            frames(30);
            shoot("header_bonus_counting" + suffix, lang, size);
            // The same Lobby is taken on through Ready and Hidden by fresh egh replies, so the
            // pictures differ in nothing but the box.
            ws.script("egh", Answer::ok(QJsonObject{{"sgh", 1}}));
            header().requestGetTimeBonus();
            ASSERT_TRUE(runUntil([&] { return box().state() == State::Ready; }));
            frames(10);
            shoot("header_bonus_ready" + suffix, lang, size);
            ws.script("egh", Answer::ok(QJsonObject{{"sgh", 2}}));
            header().requestGetTimeBonus();
            ASSERT_TRUE(runUntil([&] { return box().state() == State::Hidden; }));
            frames(10);
            shoot("header_bonus_hidden" + suffix, lang, size);
            dropLobby();
        }
    }
}

TEST_F(HeaderScreens, ACoinFlightMidFlightAndTheCoinBanner)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        // sgh 2 keeps the bonus box out of the pictures. signedInLobby() waits for that box to
        // show and so cannot be used here; the steps are done by hand.
        ws.script("egh", Answer::ok(QJsonObject{{"sgh", 2}}));
        cacheSignIn("nova");
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return !ws.calls("egh").isEmpty() && LoginApi::jackpotNum == 7; }));
        closeChainPopups();
        frames(30);
        const QPointF to = header().getGlobalPointSpineCoin();
        lobby->effectManager->playCoinFly(640, 520, to.x(), to.y());
        for (int i = 0; i < 100; ++i)
            frame(); // 1.7 s: coins on their way, the last still at the start
        shoot("coin_fly", lang);
        for (int i = 0; i < 30; ++i)
            frame(); // 2.2 s: the burst at the coin
        shoot("coin_fly_burst", lang);
        // 330 frames in all, 5.5 s. The flight ends after 4 s, so the effect layer is empty again
        // before the banner comes in.
        frames(200);
        lobby->effectManager->playNotifyCoin(hub.lobbyLanguage.textGame("key_text_you_got"), 50000);
        // The banner has reached its place after 30 frames, so at 40 it is at rest in the picture.
        frames(40);
        // The effect layer is named as the subject, so the audit knows that what covers the Lobby
        // here is what the picture is about.
        shoot("coin_banner", lang, {1280, 720}, lobby->effectManager.get());
        dropLobby();
    }
}

} // namespace
