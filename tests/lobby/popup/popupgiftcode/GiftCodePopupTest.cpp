// The gift-code popup against the portal: the captcha picture decoded by the
// hub's loader, a right and a wrong answer, empty inputs, a failed captcha
// request, a picture beyond the hub's limits, the keyboard rule, and the
// screenshots in every language.
#include "lobby/popup/RewardsTestKit.h"

#include "lobby/Lobby.h"
#include "lobby/popup/popupgiftcode/PopupGiftCode.h"

using namespace mirvo::lobby;
using namespace rewardstest;

namespace {

class GiftCode : public RewardsTest {
protected:
    std::shared_ptr<PopupGiftCode> popup() { return lobbytest::contentOf<PopupGiftCode>(lobby->popupManager.get(), PopupManager::contentGift); }
    std::shared_ptr<PopupGiftCode> open()
    {
        return openMain<PopupGiftCode>(
            PopupManager::contentGift, [&] { lobby->popupManager->showGiftCode(); },
            [&](PopupGiftCode& p) { return p.iconCaptcha->texture() && pictureShown(); }, 30);
    }
    bool pictureShown() { return popup()->iconCaptcha->texture()->width() == 140; }
    QString answer() { return lobbyPortal.account("nova").value("captcha").toString(); }
};

TEST_F(GiftCode, ARightAnswerRedeemsOnceAndClosesWithoutAMessage)
{
    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->layoutPopup->visible());
    EXPECT_DOUBLE_EQ(p->iconCaptcha->scaleX(), 1); // 50 px high picture in a 50 px line
    EXPECT_EQ(p->txtUse->text(), "USE");
    EXPECT_EQ(p->inputCode->prompt(), "Input GiftCode");
    EXPECT_FALSE(lobby->waitingScence->visible()); // the picture took the busy overlay down
    p->inputCode->setText("WELCOME2027");
    p->inputCaptcha->setText(answer());
    tap(*p->btnUse);
    EXPECT_TRUE(p->isSubmitting());
    tap(*p->btnUse); // off until the answer
    ASSERT_TRUE(waitFor([&] { return !lobby->popupManager->isShow(); }));
    EXPECT_EQ(ws.calls("EventsGiftCode").size(), 1);
    EXPECT_EQ(balanceOf("nova"), 125000 + 20000);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    tick(2);
    EXPECT_EQ(popup(), nullptr);
    expectBalanceShown("nova"); // the reply's balance reached the screens
    expectCleanCalls();
}

TEST_F(GiftCode, AWrongAnswerShowsTheServersTextClearsBothInputsAndBringsANewPicture)
{
    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    const platform::TexturePtr first = p->iconCaptcha->texture();
    p->inputCode->setText("WELCOME2027");
    p->inputCaptcha->setText("0000");
    tap(*p->btnUse);
    ASSERT_TRUE(waitFor([&] { return !hub.notify.shown.isEmpty() && p->iconCaptcha->texture() != first; }));
    EXPECT_EQ(hub.notify.shown.last(), "The code is not correct");
    EXPECT_EQ(p->inputCode->text(), "");
    EXPECT_EQ(p->inputCaptcha->text(), "");
    EXPECT_EQ(ws.calls("CreateCaptcha").size(), 2);
    EXPECT_TRUE(lobby->popupManager->isShow());
    EXPECT_EQ(balanceOf("nova"), 125000);
    EXPECT_FALSE(p->isSubmitting());

    // Both inputs empty go out empty.
    tap(*p->btnUse);
    ASSERT_TRUE(waitFor([&] { return ws.calls("EventsGiftCode").size() == 2 && hub.notify.shown.size() == 2; }));
    const auto call = ws.calls("EventsGiftCode").last();
    EXPECT_TRUE(call.fields.contains("Code"));
    EXPECT_EQ(call.fields.value("Code"), "");
    EXPECT_EQ(call.fields.value("Captcha"), "");
    expectCleanCalls();
}

TEST_F(GiftCode, AFailedCaptchaRequestLeavesOnlyTheFrameAndAnOversizedPictureIsRefused)
{
    signedInLobby();
    ws.script("CreateCaptcha", Answer::refused(0, 1000));
    lobby->popupManager->showGiftCode();
    ASSERT_TRUE(waitFor([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_TRUE(hub.notify.shown.last().endsWith("[6666]")); // whatever the reply's code
    ASSERT_TRUE(popup());
    EXPECT_FALSE(popup()->layoutPopup->visible());
    EXPECT_TRUE(lobby->popupManager->isShow());

    // A picture beyond the hub's captcha limits never reaches the popup.
    QImage huge(3000, 20, QImage::Format_ARGB32);
    huge.fill(Qt::white);
    const QByteArray png = lobbytest::pngBytes(huge);
    ws.script("CreateCaptcha", Answer::ok(QJsonObject{{"capchar", QString::fromLatin1(png.toBase64())}}));
    popup()->requestCaptcha(); // the reload button went with the form
    ASSERT_TRUE(waitFor([&] { return popup()->layoutPopup->visible(); }));
    seconds(1);
    EXPECT_EQ(popup()->iconCaptcha->texture()->width(), lobby->assetManager->getTexture("btnClose")->width());
    EXPECT_FALSE(lobby->waitingScence->visible()); // the hub's loader answers "no picture"
}

TEST_F(GiftCode, TheFrameRisesOnlyWhenTheCaptchaInputIsBelowTheKeyboardLine)
{
    signedInLobby();
    // A keyboard notice during the pop-in, before the input is measured, leaves the frame at its rest.
    lobby->popupManager->showGiftCode();
    tick(5);
    lobby->popupManager->content(PopupManager::contentGift)->tweenPositionPopupInput();
    tick(20);
    EXPECT_DOUBLE_EQ(lobby->popupManager->getPopupMain()->y(), lobby->popupManager->getPopupMain()->restY());
    lobby->popupManager->hideAllPopup();
    tick(2);
    auto p = open();
    ASSERT_TRUE(p);
    PopupMain& frame = *lobby->popupManager->getPopupMain();
    const double rest = frame.y();
    EXPECT_DOUBLE_EQ(p->preY(), rest);
    ASSERT_GE(p->pointInputActive, 252);
    p->tweenPositionPopupInput();
    seconds(0.25);
    EXPECT_NEAR(frame.y(), rest - (p->pointInputActive - 252), 1e-6);
    p->resetPositionPopupInput();
    seconds(0.25);
    EXPECT_NEAR(frame.y(), rest, 1e-6);
}

TEST_F(GiftCode, PromptsGiveWayWhileEditingAndEnterInTheCaptchaSubmits)
{
    signedInLobby();
    auto p = open();
    ASSERT_TRUE(p);
    p->inputCaptcha->dispatchEventWith(platform::TextInput::FOCUS_IN);
    EXPECT_EQ(p->inputCaptcha->prompt(), " ");
    p->inputCaptcha->dispatchEventWith(platform::TextInput::FOCUS_OUT);
    EXPECT_EQ(p->inputCaptcha->prompt(), "Input Captcha");
    p->inputCode->setText("LUCKY777");
    p->inputCaptcha->setText(answer());
    p->inputCaptcha->dispatchEventWith(platform::TextInput::ENTER);
    ASSERT_TRUE(waitFor([&] { return !lobby->popupManager->isShow(); }));
    EXPECT_EQ(ws.calls("EventsGiftCode").size(), 1);
    EXPECT_EQ(balanceOf("nova"), 125000 + 7777);
}

class GiftCodeScreens : public GiftCode {};

TEST_F(GiftCodeScreens, TheGiftCodeInEveryLanguage)
{
    signedInLobby();
    for (const QString& lang : languages()) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        auto p = open();
        ASSERT_TRUE(p);
        shoot("gift_code", lang, *stage);
        lobby->popupManager->hideAllPopup();
        tick(3);
    }
}

} // namespace
