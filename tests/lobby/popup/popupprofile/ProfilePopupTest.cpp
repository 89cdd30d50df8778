// The profile card, its edit forms and the avatar upload against the test
// portal: what each sends, how each answer shows, and what the account and
// the device keep afterwards.
#include "lobby/popup/ProfileFixture.h"

#include "lobby/Lobby.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "lobby/popup/popupprofile/ProfileForms.h"
#include "lobby/popup/popupselectavatar/AvatarPickers.h"
#include "general/widgets/AvatarGIF.h"
#include "PortalPictures.h"
#include "support/GifWriter.h"
#include "support/PeakMemory.h"

#include <QClipboard>
#include <cmath>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include "platform/display/MovieClip.h"
#include "platform/ui/ScrollContainer.h"

using namespace mirvo::lobby;
using namespace profiletest;

namespace {

// Drives the profile card, its forms and the avatar pickers by calling their touch handlers
// directly, then runs frames until a result can be seen. A typical test signs in, opens the card
// through the lobby's popup manager, and finds the form in the card's own sub-manager. Results are
// read from the state the fixture shares: the calls the portal recorded, the notices in the box,
// the signed-in user, and the portal's account. A scripted answer has to be in place before the
// tap that uses it, and counts are taken before the action they measure. The field checks need no
// lobby and run alone.
class ProfilePopup : public ProfileRoad {
protected:
    // The id text stays empty until the account's record arrives, so a filled id means the card is
    // ready to be read. Failures here are recorded without stopping the test, and a null card can
    // be returned; that is why callers assert on it. The null test inside the wait keeps a card
    // that never opened from being dereferenced.
    std::shared_ptr<PopupProfile> openOwnCard()
    {
        lobby->popupManager->showPopupProfile();
        auto card = shown<PopupProfile>(*lobby->popupManager, PopupManager::contentPopupProfile);
        EXPECT_TRUE(card);
        EXPECT_TRUE(runUntil([&] { return card && card->txtId->text() != ""; }));
        settle();
        return card;
    }
    // Looks in the card's own popup manager, since forms opened from a card live there and not in
    // the lobby's. Gives null when the card has no sub-manager yet, so a test can assert instead
    // of crashing.
    template <class T>
    std::shared_ptr<T> form(PopupProfile& card, mirvo::lobby::ContentKey<T> field)
    {
        return card._subPopupManager ? shown<T>(*card._subPopupManager, field) : nullptr;
    }
    // Taps the card's button and finds the form it opened.
    template <class T>
    std::shared_ptr<T> openForm(PopupProfile& card, void (PopupProfile::*tap)(), mirvo::lobby::ContentKey<T> field)
    {
        (card.*tap)();
        // The form is looked up only after the frames following the tap have run. A null result
        // means the tap opened nothing, or a form under another key, which makes the field
        // argument a check of which form was chosen.
        settle();
        return form<T>(card, field);
    }
    static QByteArray pngBytes(QColor c) { return lobbytest::png(196, 196, c); }
};

// The checks are plain static functions that return the key of a text, or an empty string when the
// input passes. Inputs with several faults at once pin the order of the checks: an empty phone
// beside the e-mail "nope" must report the phone.
TEST(ProfileChecks, EachFormShowsOnlyItsFirstFailedCheck)
{
    // "got" is already computed when the table is built, so a row holds the outcome of its call
    // and the loop merely compares.
    struct Case {
        const char* name;
        QString got, want;
    };
    // Sixteen units lie on different sides of the limits: already too long for a user name or a
    // password, yet still accepted as a display name, where 17 is the first length refused.
    const QString u16 = QString(16, 'u');
    // Rows stand on both sides of a limit where they can. A phone of 15 digits passes and one of
    // 16 fails. The long e-mail has 250 letters plus the 6 units of "@bb.co", 256 in all, and is
    // refused though its form is fine. Names and passwords are compared with case, so "nova" with
    // "Nova" passes while "nova" with "nova" does not.
    const std::vector<Case> cases{
        // phone and e-mail
        {"empty phone before a bad e-mail", ProfileChecks::editProfile("", "nope"), "key_error_phone_is_empty"},
        {"a plus sign", ProfileChecks::editProfile("+84901", "a@bb.co"), "key_error_phone_not_validate"},
        {"a space", ProfileChecks::editProfile("0901 23", "a@bb.co"), "key_error_phone_not_validate"},
        {"empty e-mail", ProfileChecks::editProfile("0901", ""), "key_error_email_is_empty"},
        {"valid", ProfileChecks::editProfile("0901", "Nova_1@Mail.Example.COM"), ""},
        {"the longest phone", ProfileChecks::editProfile(QString(15, QChar('9')), "a@bb.co"), ""},
        {"a phone the record cannot take", ProfileChecks::editProfile(QString(16, QChar('9')), "a@bb.co"), "key_error_phone_not_validate"},
        {"a 100,000-digit phone", ProfileChecks::editProfile(QString(100000, QChar('9')), "a@bb.co"), "key_error_phone_not_validate"},
        {"an e-mail the record cannot take", ProfileChecks::editProfile("0901", QString(250, QChar('a')) + "@bb.co"), "key_error_email_not_validate"},
        // full profile
        {"empty user name", ProfileChecks::editProfileFull("", "", "", "", "", ""), "key_name_register_empty"},
        {"user name of 16", ProfileChecks::editProfileFull(u16, "Display", "1", "a@bb.co", "pass", "pass"),
         "key_error_username_login_long"},
        {"display equals user", ProfileChecks::editProfileFull("nova", "nova", "1", "a@bb.co", "pass", "pass"),
         "key_error_display_register_same_username"},
        {"display differs by case", ProfileChecks::editProfileFull("nova", "Nova", "1", "a@bb.co", "pass1", "pass1"), ""},
        {"e-mail after names and phone", ProfileChecks::editProfileFull("nova", "Nova", "1", "a@bb.c", "pass", "pass"),
         "key_error_email_not_validate"},
        {"password equals user", ProfileChecks::editProfileFull("nova", "Nova", "1", "a@bb.co", "nova", "nova"),
         "key_error_pass_register_same_username"},
        {"empty confirmation", ProfileChecks::editProfileFull("nova", "Nova", "1", "a@bb.co", "pass", ""),
         "key_error_pass_confirm_pass_not_same"},
        // password change
        {"both empty", ProfileChecks::changePassword("", ""), "key_pass_change_old_empty"},
        {"old of 16 first", ProfileChecks::changePassword(u16, ""), "key_error_old_pass_register_long"},
        {"new too short", ProfileChecks::changePassword("abc", "ab"), "key_error_new_pass_register_short"},
        {"same", ProfileChecks::changePassword("abcd", "abcd"), "key_error_pass_confirm_pass_same"},
        {"differs by case", ProfileChecks::changePassword("abcd", "ABCD"), ""},
        // display name (the 5-16 of the form's rule text)
        {"empty name", ProfileChecks::displayName(""), "key_name_register_nickname"},
        {"four units", ProfileChecks::displayName("abcd"), "key_error_display_register_short"},
        {"five units", ProfileChecks::displayName("abcde"), ""},
        {"16 units", ProfileChecks::displayName(QString(16, 'n')), ""},
        {"17 units", ProfileChecks::displayName(QString(17, 'n')), "key_error_display_register_long"},
        {"a space", ProfileChecks::displayName("Nova Star"), "key_error_displayname_special"},
        {"Khmer letters", ProfileChecks::displayName(QStringLiteral("គិរីថ្មី")), ""},
    };
    // A failed row does not stop the loop, so one run reports all the rows that break, each with
    // its name.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;

    struct Mail {
        const char* text;
        bool ok;
    };
    // The bytes are read as UTF-8, so the "ä" reaches the check as one letter outside the accepted
    // set. The rows also pin that capitals and an underscore pass, while a plus sign, a digit in
    // the last part and a missing @ do not.
    for (const Mail& m : std::vector<Mail>{{"A_B@CC.example.com", true}, {"a@b..cc", true}, {"a+b@cc.com", false},
                                          {"ä@cc.com", false}, {"a@b.com", false}, {"a@cc.c1", false},
                                          {"nobody.example.com", false}})
        EXPECT_EQ(ProfileChecks::isEmail(QString::fromUtf8(m.text)), m.ok) << m.text;
}

// The same popup class serves both cards under two content keys. The first half reads the player's
// own record, which is also written to the signed-in user; the second proves that another player's
// record is not.
TEST_F(ProfilePopup, TheOwnCardAsksForItselfAndAnotherPlayersCardStaysOnTheCard)
{
    signIn("nova");
    mirvo::UserInfo* me = hub.userInfo();
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    const auto gu = ws.calls("gu").last();
    // The own card names no player, and the portal answers for the signed-in account. The card of
    // player 1002 sends that id in "vui", which is checked further down.
    EXPECT_FALSE(gu.fields.contains("vui"));
    EXPECT_EQ(card->txtId->text(), "1001");
    EXPECT_EQ(card->txtName->text(), "Nova");
    EXPECT_EQ(card->txtCoin->text(), "125,000");
    EXPECT_EQ(card->txtLastLogin->text(), "28/12/2026 21:04");
    EXPECT_EQ(me->phone(), "0901234567");
    EXPECT_EQ(me->email(), "nova@example.test");
    // A completed account ("hui" set): edit and password buttons, the edit opens the phone form.
    EXPECT_TRUE(card->btnEdit.root->visible());
    EXPECT_TRUE(card->btnChangePass.root->visible());
    card->onTouchEdit();
    EXPECT_TRUE(form<PopupEditProfile>(*card, PopupManager::contentPopupEditProfile));
    lobby->popupManager->hideAllPopup();
    settle();

    // 777 matches neither the 125,000 of the own record nor the 4,200 of player 1002. If the
    // second card wrote its record into the signed-in user, or fetched the own one again, the
    // balance would no longer read 777 at the end.
    me->setBalance(777);
    lobby->popupManager->showPlayerProfile(1002);
    auto other = shown<PopupProfile>(*lobby->popupManager, PopupManager::contentPopupPlayerProfile);
    ASSERT_TRUE(other);
    ASSERT_TRUE(runUntil([&] { return other->txtId->text() == "1002"; }));
    EXPECT_EQ(ws.calls("gu").last().fields.value("vui"), "1002");
    EXPECT_EQ(other->txtName->text(), QStringLiteral("គិរី"));
    EXPECT_EQ(other->txtCoin->text(), "4,200");
    EXPECT_FALSE(other->btnEdit.root->visible());
    EXPECT_FALSE(other->btnChangePass.root->visible());
    // The name and phone, and the sign-in data kept by the app, have to stay Nova's as well. A
    // leak there would show another player's details as one's own after this card is closed.
    EXPECT_EQ(me->Coin(), 777);
    EXPECT_EQ(me->DisplayName(), "Nova");
    EXPECT_EQ(me->phone(), "0901234567");
    EXPECT_EQ(mirvo::AppInfo::getInstance().getUserInfoWhenLogin().value("dn").toString(), "Nova");
    expectCleanCalls();
}

TEST_F(ProfilePopup, AnOwnCardsLateRecordStillReachesTheSignedInUser)
{
    signIn("nova");
    // Emptied so that the text "late" can only come from the delayed answer, not from something
    // the sign-in left behind.
    hub.userInfo()->setLastLogin("");
    Answer slow = Answer::ok(QJsonObject{{"ui", 1001}, {"ll", "late"}, {"ph", "0900"}, {"oi", 5}});
    // The delay holds the record back while the popup is opened, hidden and run for three frames.
    // When it arrives there is no card left to receive it, so the update of the user must not
    // depend on the card being alive.
    slow.delayMs = 200;
    ws.script("gu", slow);
    lobby->popupManager->showPopupProfile();
    lobby->popupManager->hideAllPopup();
    frames(3);
    EXPECT_FALSE(lobby->popupManager->content(PopupManager::contentPopupProfile)); // torn down
    ASSERT_TRUE(runUntil([&] { return hub.userInfo()->LastLogin() == "late"; }));
    EXPECT_EQ(hub.userInfo()->phone(), "0900");
    EXPECT_EQ(hub.userInfo()->Coin(), 5);
    // The late reply updates the data and nothing else: it must not bring a popup back to the
    // screen.
    EXPECT_FALSE(lobby->popupManager->isShow());
}

TEST_F(ProfilePopup, ACardWhoseRecordIsRefusedClosesAndSaysWhy)
{
    signIn("nova");
    // The answer carries no record, just code 1003. The notice nevertheless ends in [6666], the
    // same text the client shows when a call times out, so a card without a record is treated as a
    // failed call.
    ws.script("gu", Answer::ok(QJsonValue(), 1003));
    lobby->popupManager->showPlayerProfile(1002);
    ASSERT_TRUE(runUntil([&] { return !box.shown.isEmpty(); }));
    EXPECT_EQ(box.last(), game("error_code_api_not_return_callback") + " [6666]");
    EXPECT_FALSE(lobby->popupManager->isShow());
    // A refused look at another player closes the card but leaves the player signed in.
    EXPECT_TRUE(mirvo::AppInfo::getInstance().hasLogin());
}

TEST_F(ProfilePopup, CopyPutsTheIdOnTheClipboardAndShowsOneNotice)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    // Other text goes in first, so an id left on the clipboard by something else cannot make the
    // check pass.
    QGuiApplication::clipboard()->setText("something else");
    card->onTouchCopy();
    auto notice = card->copyNotice;
    // At 60 frames a second the second tap comes half a second after the first, and the later 40
    // frames bring the total to 70, just over one second. The notice must be gone by then. Had the
    // second tap restarted its time, only 40 frames would have passed and it would still be
    // showing.
    frames(30);
    card->onTouchCopy(); // within the second
    EXPECT_EQ(card->copyNotice, notice);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1001");
    frames(40);
    EXPECT_FALSE(card->_isTouchedCopy);
    EXPECT_FALSE(card->copyNotice);
}

TEST_F(ProfilePopup, ThePhoneAndEmailFormOverThePortal)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    // A row without a scripted answer leaves the reply to the portal's own handling. "sent" tells
    // whether a call may leave the device at all, and "closes" whether the form goes away
    // afterwards.
    struct Case {
        const char* name;
        QString phone, email;
        std::optional<Answer> scripted;
        bool sent;
        QString notice;
        bool closes;
    };
    // A refusal by the form's own check shows the bare text; one that came from the portal has the
    // result code behind it, as in " [12]" or " [1008]". The accepted row stands last because the
    // checks after the loop read the newest call and the account it changed.
    const std::vector<Case> cases{
        {"empty phone and a bad e-mail", "", "nope", std::nullopt, false, game("key_error_phone_is_empty"), false},
        {"a plus sign", "+84901", "a@bb.co", std::nullopt, false, game("key_error_phone_not_validate"), false},
        {"a 100,000-digit phone", QString(100000, QChar('7')), "a@bb.co", std::nullopt, false,
         game("key_error_phone_not_validate"), false},
        {"a refusal for the e-mail", "0901", "a@bb.co", Answer::ok(QJsonObject{}, 12), true,
         game("key_error_email_not_validate") + " [12]", false},
        {"an e-mail in use", "0902", "kiri@mail.example.test", Answer::ok(QJsonObject{}, 1008), true,
         game("error_profile_email_has_exist") + " [1008]", false},
        {"accepted", "0988776655", "Nova_2@Mail.example.test", std::nullopt, true,
         game("key_text_updated_information_successfully"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = openForm<PopupEditProfile>(*card, &PopupProfile::onTouchEdit, PopupManager::contentPopupEditProfile);
        ASSERT_TRUE(f);
        // Scripts are set just for rows that really send. One left unused would otherwise wait for
        // the next call and answer the wrong row.
        if (c.scripted)
            ws.script("uep", *c.scripted);
        // Calls and notices add up over the rows, so both are counted from here. The wait below
        // ends at the first new notice, whether the form or the portal caused it.
        const auto before = ws.calls("uep").size();
        const int boxes = box.shown.size();
        // Typing stops at what the account's record takes.
        EXPECT_EQ(f->textPhone()->filterTyped(QString(40, QChar('7'))).size(), ProfileChecks::PHONE_MAX_UNITS);
        // Setting the text from code does not go through the typing filter, so the 100,000-digit
        // phone reaches the form whole and the check at submit has to refuse it by itself.
        f->textPhone()->setText(c.phone);
        f->textEmail()->setText(c.email);
        f->onTouchBtnEdit();
        ASSERT_TRUE(runUntil([&] { return box.shown.size() > boxes; }));
        EXPECT_EQ(box.last(), c.notice);
        EXPECT_EQ(ws.calls("uep").size(), before + (c.sent ? 1 : 0));
        settle();
        // Only the accepted row closes the form. After a refusal it stays open, and the test
        // closes it so that the next row starts with a newly opened one.
        EXPECT_EQ(card->_subPopupManager->isShow(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(f->textEmail()->text(), c.email); // the texts stay as typed
            card->_subPopupManager->hideAllPopup();
            settle();
        }
    }
    const auto last = ws.calls("uep").last();
    EXPECT_EQ(last.fields.value("ph"), "0988776655");
    EXPECT_EQ(last.fields.value("cc"), "1");
    EXPECT_TRUE(last.secure);
    // The account keeps the new details; the device keeps the last fetched ones.
    EXPECT_EQ(lobbyPortal.accountByField("ui", "1001")->value("em").toString(), "Nova_2@Mail.example.test");
    EXPECT_EQ(hub.userInfo()->phone(), "0901234567");
    expectCleanCalls();
}

TEST_F(ProfilePopup, TheSubmitStaysShutUntilTheAnswerEvenAfterTheBusyOverlayHid)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    auto f = openForm<PopupEditProfile>(*card, &PopupProfile::onTouchEdit, PopupManager::contentPopupEditProfile);
    ASSERT_TRUE(f);
    Answer silent = Answer::ok(QJsonObject{});
    // The portal records this call but never replies, so the form stays in its sending state until
    // the client gives up.
    silent.noAnswer = true;
    ws.script("uep", silent);
    f->onTouchBtnEdit();
    f->onTouchBtnEdit();
    // 200 frames at 60 a second are about 3.3 seconds, just past the overlay's limit. From here
    // nothing covers the button, and only the form's own sending flag stops a second call. The tap
    // that follows tests exactly that.
    frames(200); // the busy overlay hides itself after 3 s
    EXPECT_FALSE(lobby->waitingScence->visible());
    EXPECT_TRUE(f->isSending());
    f->onTouchBtnEdit();
    // The call ends in its one answer (the client's time-out), then the button opens again.
    ASSERT_TRUE(runUntil([&] { return !f->isSending(); }, 3000));
    EXPECT_EQ(box.last(), game("error_code_api_not_return_callback") + " [6666]");
    // Three taps, one call. The script covered that single call, so the next tap gets the portal's
    // normal answer and succeeds, which makes the count two.
    EXPECT_EQ(ws.calls("uep").size(), 1);
    f->onTouchBtnEdit();
    ASSERT_TRUE(runUntil([&] { return box.last() == game("key_text_updated_information_successfully"); }));
    EXPECT_EQ(ws.calls("uep").size(), 2);
}

TEST_F(ProfilePopup, APasswordChangeIsFollowedByASignInWithTheRememberedNewPassword)
{
    struct Case {
        const char* name;
        bool remember;
        QString oldPass;
        QString notice;
        QString rememberedAfter;
    };
    // The last column is what the device should hold after the change: the new password if it was
    // remembered, nothing if not, and the old one when the portal refused.
    const std::vector<Case> cases{
        {"remembered", true, "nova-pass-1", "key_text_password_changed_successfully", "nova-pass-2"},
        {"not remembered", false, "nova-pass-1", "key_text_password_changed_successfully", ""},
        {"a wrong old password", true, "nova-pass-9", "error_password_invalid", "nova-pass-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the same state. The old password is put back on the device and,
        // further down, in the portal's account, because a successful row has left "nova-pass-2"
        // there and the next row's old password would be refused.
        RememberPass::saveIsRememberPass(true);
        RememberPass::save("nova", "nova-pass-1");
        RememberPass::saveIsRememberPass(c.remember);
        lobbyPortal.accountByField("nn", "nova")->insert("pwDigest", LobbyPortal::passwordDigest("nova-pass-1"));
        signIn("nova");
        auto card = openOwnCard();
        ASSERT_TRUE(card);
        auto f = openForm<PopupChangePassword>(*card, &PopupProfile::onTouchChangePassword, PopupManager::contentPopupChangePassword);
        ASSERT_TRUE(f);
        f->inputs[0]->setText(c.oldPass);
        f->inputs[1]->setText("nova-pass-2");
        const int boxes = box.shown.size();
        f->onTouchBtnEdit();
        ASSERT_TRUE(runUntil([&] { return box.shown.size() > boxes; }));
        // Compares the beginning only, as the notice of a refusal can have its result code after
        // the text.
        EXPECT_TRUE(box.last().startsWith(game(c.notice))) << box.last().toStdString();
        // Every value is signed; the passwords go as typed over HTTPS only.
        const auto cp = ws.calls("cp").last();
        EXPECT_TRUE(cp.secure);
        EXPECT_EQ(cp.fields.value("np"), "nova-pass-2");
        // Code 8 of the result-code table also signs out; a success keeps the sign-in.
        EXPECT_EQ(mirvo::AppInfo::getInstance().hasLogin(), c.rememberedAfter != "nova-pass-1");
        EXPECT_EQ(RememberPass::getData()->value("pass").toString(), c.rememberedAfter);

        // The next sign-in with what the device remembers (or was typed) works.
        const QString typed = c.rememberedAfter.isEmpty() ? QString("nova-pass-2") : c.rememberedAfter;
        QString signedInAs;
        // A refusal also ends the wait, so a wrong password fails on the name comparison at once
        // instead of running to the time limit.
        int refused = 0;
        LoginApi::onCallSignIn("nova", hub.web.md5HashPassword(typed), "", [&](const QString& nn, const QString&) {
            signedInAs = nn;
        }, [&](int code) { refused = code; });
        ASSERT_TRUE(runUntil([&] { return !signedInAs.isEmpty() || refused; }));
        EXPECT_EQ(signedInAs, "nova");
        expectCleanCalls();
        // The lobby is cleared and taken off its parent before the last pointer is let go, so the
        // next row signs in without popups or listeners of this one.
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }
}

TEST_F(ProfilePopup, TheEyeShowsOneRowAndThePasswordsNeverGoOverPlainHttp)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    auto f = openForm<PopupChangePassword>(*card, &PopupProfile::onTouchChangePassword, PopupManager::contentPopupChangePassword);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->inputs[0]->displayAsPassword());
    // The eye works on one row: the old password becomes readable while the new one stays masked,
    // and a second touch masks it again.
    f->toggleEye(0);
    EXPECT_FALSE(f->inputs[0]->displayAsPassword());
    EXPECT_TRUE(f->inputs[1]->displayAsPassword());
    f->toggleEye(0);
    EXPECT_TRUE(f->inputs[0]->displayAsPassword());

    // The address is changed to plain HTTP only now, after the sign-in and the card's record have
    // been fetched over the secure one. From here a password call has to be stopped on the device:
    // the portal sees no "cp", and the form gives the general failure text and can be used again.
    hub.config.insert("wsFullPath", ws.httpUrl());
    f->inputs[0]->setText("nova-pass-1");
    f->inputs[1]->setText("nova-pass-2");
    f->onTouchBtnEdit();
    ASSERT_TRUE(runUntil([&] { return !f->isSending(); }));
    EXPECT_EQ(box.last(), game("error_code_api_not_return_callback") + " [6666]");
    EXPECT_TRUE(ws.calls("cp").isEmpty());
}

TEST_F(ProfilePopup, TheFullProfileCompletesTheAccountAndTheCardFollows)
{
    signIn("kiri");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    // Not completed yet: the edit button alone, opening the full form.
    EXPECT_TRUE(card->btnEdit.root->visible());
    EXPECT_FALSE(card->btnChangePass.root->visible());
    auto f = openForm<PopupEditProfileFull>(*card, &PopupProfile::onTouchEdit, PopupManager::contentPopupEditProfileFull);
    ASSERT_TRUE(f);
    // A user name the portal has already: its code's text, the form stays with what was typed.
    QStringList values{"nova", "Kiri Star", "0912", "kiri@mail.example.test", "kiri-new", "kiri-new"};
    for (int i = 0; i < 6; ++i)
        f->inputs[size_t(i)]->setText(values[i]);
    f->onTouchBtnEdit();
    ASSERT_TRUE(runUntil([&] { return box.last() == game("error_nick_name_invalid") + " [2]"; }));
    settle();
    EXPECT_TRUE(card->_subPopupManager->isShow());
    EXPECT_EQ(f->inputs[4]->text(), "kiri-new");
    // A refusal must not mark the account as completed; otherwise the edit button would lead to
    // the short form and the player could not try again.
    EXPECT_TRUE(hub.userInfo()->CanUpdate());
    // Only the user name is replaced. The retry relies on the other five inputs still holding what
    // was typed.
    f->inputs[0]->setText("kiri2");
    f->onTouchBtnEdit();
    ASSERT_TRUE(runUntil([&] { return box.last() == game("key_text_updated_information_successfully"); }));
    const auto up = ws.calls("up").last();
    // Picks the form's own fields out of the request in the order they were sent and leaves out
    // whatever else the call adds. The comparison therefore covers both the presence of the eight
    // fields and their order.
    QStringList own;
    for (const QString& f : up.fieldOrder)
        if (QStringList{"an", "un", "dn", "ph", "em", "cc", "pw", "cpw"}.contains(f))
            own << f;
    EXPECT_EQ(own, (QStringList{"an", "un", "dn", "ph", "em", "cc", "pw", "cpw"}));
    EXPECT_EQ(up.fields.value("pw"), "kiri-new");
    mirvo::UserInfo* me = hub.userInfo();
    // One success has to reach several places: the signed-in user, the sign-in data the app keeps,
    // the header and the open card. With the account completed the password button appears, and
    // the edit button now leads to the phone and e-mail form.
    EXPECT_EQ(me->NickName(), "kiri2");
    EXPECT_EQ(me->DisplayName(), "Kiri Star");
    EXPECT_FALSE(me->CanUpdate());
    EXPECT_EQ(mirvo::AppInfo::getInstance().getUserInfoWhenLogin().value("dn").toString(), "Kiri Star");
    EXPECT_EQ(lobby->header->shownName(), "Kiri Star");
    EXPECT_EQ(card->txtName->text(), "Kiri Star");
    EXPECT_TRUE(card->btnChangePass.root->visible());
    settle();
    card->onTouchEdit();
    EXPECT_TRUE(form<PopupEditProfile>(*card, PopupManager::contentPopupEditProfile));
    // The completed account signs in with its new name and password.
    QString signedInAs;
    LoginApi::onCallSignIn("kiri2", hub.web.md5HashPassword("kiri-new"), "",
                           [&](const QString& nn, const QString&) { signedInAs = nn; }, [](int) {});
    ASSERT_TRUE(runUntil([&] { return !signedInAs.isEmpty(); }));
    expectCleanCalls();
}

TEST_F(ProfilePopup, TheKeyboardLiftFollowsTheWatchedPoint)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    card->onTouchEdit();
    frames(30);
    auto f = form<PopupEditProfile>(*card, PopupManager::contentPopupEditProfile);
    ASSERT_TRUE(f);
    // The keyboard moves the frame of the card's sub-manager, not the form inside it, so the
    // frame's y is what is measured. The form keeps the resting position in preY, and that must
    // equal the frame's y before the first lift.
    PopupMain& frameOf = *card->_subPopupManager->getPopupMain();
    const double rest = f->preY();
    EXPECT_DOUBLE_EQ(rest, frameOf.y());
    // With the watched point at 400 the frame rises by 148; at 200 it needs no lift and goes back
    // to rest. The 15 frames after each change let the movement finish before y is read.
    f->pointInputActive = 400;
    hub.device.callBackKeyboardActive(); // the Lobby tells the card, the card passes it on
    frames(15);
    EXPECT_NEAR(frameOf.y(), rest - 148, 0.01);
    // The target is worked out from the resting position and not from where the frame is now.
    // Otherwise this second call would end at rest - 296.
    f->tweenPositionPopupInput(); // a second notice does not lift twice
    frames(15);
    EXPECT_NEAR(frameOf.y(), rest - 148, 0.01);
    f->pointInputActive = 200;
    f->tweenPositionPopupInput();
    frames(15);
    EXPECT_NEAR(frameOf.y(), rest, 0.01);
    f->pointInputActive = 400;
    f->tweenPositionPopupInput();
    frames(15);
    hub.device.callBackKeyboardDeActive();
    frames(15);
    EXPECT_NEAR(frameOf.y(), rest, 0.01);
    // The keyboard notice used up one close request: the form is still there.
    card->_subPopupManager->hidePopup();
    EXPECT_TRUE(card->_subPopupManager->isShow());
}

TEST_F(ProfilePopup, TheAvatarUploadWithAPngAndAGifShowsTheServedPicture)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    // The photo library's picture (a PNG of 196 px).
    hub.device.picked = QVariantMap{{"byteArray", pngBytes(Qt::red)}, {"fileName", ""}, {"fileSize", 100}, {"filePath", ""}};
    // While the manifest does not open GIF avatars, the camera button goes straight to the photo
    // library. Once the flag is set further down, the same button opens the chooser instead.
    card->onTouchCamera();
    // The portal names the picture by player id and upload number, so "u1001-1" is the first
    // upload of player 1001 and the GIF later becomes "u1001-2.gif". Waiting for the name tells
    // the new picture from the old one.
    ASSERT_TRUE(runUntil([&] { return hub.userInfo()->rawAvatar().contains("u1001-1"); }));
    auto uam = ws.calls("uam").last();
    EXPECT_EQ(uam.method, "POST");
    EXPECT_TRUE(uam.fields.value("atd").startsWith("data:image/png;base64,"));
    EXPECT_TRUE(uam.signatureOk); // "an" alone is signed; the picture goes after signing
    // The new address is known before the picture has been fetched, so loading is waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return card->avatar->isLoaded; }));
    EXPECT_TRUE(card->avatar->url().endsWith("/avatar/u1001-1.png"));
    // The header shows the new picture too.
    EXPECT_TRUE(runUntil([&] { return lobby->header->_avatar->url().endsWith("/avatar/u1001-1.png"); }))
        << lobby->header->_avatar->url().toStdString();
    EXPECT_EQ(mirvo::AppInfo::getInstance().getUserInfoWhenLogin().value("au").toString(), "avatar/u1001-1.png");

    // A GIF through the chooser and the picker.
    LobbyManifest::get().insert("OpenAvatarGIF", true);
    const QString dir = storageDir() + "/gifs";
    QDir().mkpath(dir);
    QFile small(dir + "/small.gif");
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(testsupport::writeGif(20, 20, {{testsupport::solidImage(20, 20, Qt::blue)}}));
    small.close();
    QFile big(dir + "/big.gif");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The content is no GIF at all, just the letter G repeated up to the limit. The expected
    // notice is about size, so the size check has to come before any decoding.
    big.write(QByteArray(PopupSelectAvatar::SIZE_LIMIT, 'G'));
    big.close();
    QFile::copy(dir + "/small.gif", dir + "/upper.GIF");
    // The order of this list gives the tile numbers: tile 0 is the file at the limit and tile 1
    // the small one.
    hub.device.files = {QFileInfo(dir + "/big.gif"), QFileInfo(dir + "/small.gif"), QFileInfo(dir + "/upper.GIF")};
    card->onTouchCamera();
    settle();
    auto chooser = shown<PopupUploadAvatar>(*card->_subPopupManager, PopupManager::contentUploadAvatar);
    ASSERT_TRUE(chooser);
    chooser->onTouchGIFButton();
    settle();
    auto picker = shown<PopupSelectAvatar>(*card->_subPopupManager, PopupManager::contentSelecteAvatar);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->tiles.size(), 2u); // "upper.GIF" is not listed
    EXPECT_FALSE(picker->_btnOK.root->visible());
    picker->onTouchTile(0);
    EXPECT_TRUE(picker->_btnOK.root->visible());
    picker->onTouchTile(0); // the selected tile again: deselected
    EXPECT_FALSE(picker->_btnOK.root->visible());
    picker->onTouchTile(0);
    picker->onTouchOK(); // exactly 500000 bytes: refused, the picker stays
    EXPECT_EQ(box.last(), hub.lobbyLanguage.textGeneral("key_file_exceed_1mb"));
    EXPECT_TRUE(card->_subPopupManager->isShow());
    picker->onTouchTile(1);
    picker->onTouchOK();
    ASSERT_TRUE(runUntil([&] { return hub.userInfo()->rawAvatar().contains("u1001-2.gif"); }));
    EXPECT_TRUE(ws.calls("uam").last().fields.value("atd").startsWith("data:image/gif;base64,"));
    ASSERT_TRUE(runUntil([&] { return card->avatar->url().endsWith("/avatar/u1001-2.gif"); }));
    expectCleanCalls();
}

// OK hands on only a GIF that decodes within the picture limits: a PNG named
// ".gif" and a GIF whose screen is too large are refused with why, the picker
// stays open and nothing is uploaded.
TEST_F(ProfilePopup, TheChoosersGifIconMoves)
{
    signIn("nova");
    lobby->popupManager->showPopupUploadAvatar({}, {}, {});
    auto chooser = shown<PopupUploadAvatar>(*lobby->popupManager, PopupManager::contentUploadAvatar);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(chooser->_animGIF);
    // With a single frame the number of the current frame could never change, and the comparison
    // below would say nothing about movement.
    ASSERT_GT(chooser->_animGIF->numFrames(), 1);
    const int first = chooser->_animGIF->currentFrame();
    frames(int(60 / PopupUploadAvatar::GIF_ICON_FPS) + 2); // a little over one frame of the icon
    EXPECT_NE(chooser->_animGIF->currentFrame(), first);
}

// A tile shows its own GIF moving at the tile's size, but only while it is
// the selected one; a still file stays still.
TEST_F(ProfilePopup, TheGifPickersSelectedTileMoves)
{
    signIn("nova");
    const QString dir = storageDir() + "/moving";
    QDir().mkpath(dir);
    QFile moving(dir + "/moving.gif");
    ASSERT_TRUE(moving.open(QIODevice::WriteOnly));
    // Three plain colours of 300 x 300, larger than a tile, so the size check below can tell a
    // scaled copy from the file's own frames.
    moving.write(testsupport::writeGif(300, 300, {{testsupport::solidImage(300, 300, Qt::red)},
                                                  {testsupport::solidImage(300, 300, Qt::green)},
                                                  {testsupport::solidImage(300, 300, Qt::blue)}}));
    moving.close();
    QFile still(dir + "/still.gif");
    ASSERT_TRUE(still.open(QIODevice::WriteOnly));
    still.write(testsupport::writeGif(20, 20, {{testsupport::solidImage(20, 20, Qt::yellow)}}));
    still.close();
    hub.device.files = {QFileInfo(dir + "/moving.gif"), QFileInfo(dir + "/still.gif")};
    lobby->popupManager->showPopupSelecteAvatar({}, {});
    auto picker = shown<PopupSelectAvatar>(*lobby->popupManager, PopupManager::contentSelecteAvatar);
    ASSERT_TRUE(picker);
    // Tiles load in the background. Waiting for the end of all loading, and not just for the first
    // clip, is what lets the missing clip of tile 1 mean "still picture" and not "not loaded yet".
    ASSERT_TRUE(runUntil([&] { return !picker->isLoadingTiles() && picker->tileClip(0); }));
    platform::MovieClip* clip = picker->tileClip(0);
    EXPECT_EQ(clip->numFrames(), 3);
    EXPECT_EQ(picker->tileClip(1), nullptr); // one frame: a still picture
    // Kept at the tile's size, not the file's.
    const auto view = picker->tiles[0]->getChildByNameAs<platform::Image>("AvatarGIF");
    ASSERT_TRUE(view && view->texture());
    // Texture widths are whole pixels while the view's width may be a fraction, hence the rounding
    // up.
    EXPECT_LE(view->texture()->width(), int(std::ceil(view->width())));
    EXPECT_FALSE(clip->isPlaying());
    // Half a second is five steps of 0.1 s. A clip of three frames that was running would now
    // stand on frame 2, so frame 0 shows that it has not moved.
    frames(30);
    EXPECT_EQ(clip->currentFrame(), 0);
    picker->onTouchTile(0);
    EXPECT_TRUE(clip->isPlaying());
    frames(8); // past one frame of 0.1 s
    EXPECT_NE(clip->currentFrame(), 0);
    picker->onTouchTile(1); // another tile: the first stops on its first frame
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->currentFrame(), 0);
}

TEST_F(ProfilePopup, TheGifPickersOkTakesOnlyARealGifWithinTheLimits)
{
    signIn("nova");
    const QString dir = storageDir() + "/picks";
    QDir().mkpath(dir);
    // Writes a file and adds it to the device's list, so tiles are numbered in the order of the
    // calls. The file is closed when the lambda returns, which puts its bytes on disk before the
    // picker opens.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        hub.device.files << QFileInfo(dir + "/" + name);
    };
    // All three carry the ending ".gif" and so get a tile; the difference shows only when OK reads
    // the content. The first is a PNG, the second has a screen of 5600 x 5600, the third is a real
    // small GIF.
    write("png.gif", testportal::encodedPicture(QSize(20, 20)));
    write("wide.gif", testportal::gifWithScreen(QSize(5600, 5600)));
    write("real.gif", testsupport::writeGif(20, 20, {{testsupport::solidImage(20, 20, Qt::blue)}}));
    QStringList refused, accepted;
    // The picker reports through two callbacks: the first takes an object with the file's bytes in
    // Base64, the second the key of the text that explains a refusal.
    lobby->popupManager->showPopupSelecteAvatar([&](const QJsonValue& v) { accepted << v.toObject().value("bytes").toString(); },
                                                [&](const QJsonValue& key) { refused << key.toString(); });
    auto picker = shown<PopupSelectAvatar>(*lobby->popupManager, PopupManager::contentSelecteAvatar);
    ASSERT_TRUE(picker);
    frames(2);
    const QStringList expected{"key_avatar_not_picture", "key_avatar_too_many_pixels"};
    // The answer to OK comes later, so each round waits for its own refusal. The count must be
    // exactly i + 1, which also catches a file reported twice.
    for (int i = 0; i < 2; ++i) {
        picker->onTouchTile(i);
        picker->onTouchOK();
        ASSERT_TRUE(runUntil([&] { return refused.size() == i + 1; })) << i;
        EXPECT_EQ(refused.last(), expected[i]);
        EXPECT_TRUE(lobby->popupManager->isShow());
        EXPECT_EQ(picker->_selectedAvatar, i); // the selection is kept
    }
    picker->onTouchTile(2);
    picker->onTouchOK();
    ASSERT_TRUE(runUntil([&] { return !accepted.isEmpty(); }));
    // GIF89a is the signature a GIF file of that version begins with, so finding it after decoding
    // shows that the file's own bytes were handed over.
    EXPECT_EQ(QByteArray::fromBase64(accepted.first().toLatin1()).left(6), QByteArray("GIF89a"));
    EXPECT_EQ(refused.size(), 2);
    // The picker only hands the bytes to its caller and uploads nothing itself.
    EXPECT_TRUE(ws.calls("uam").isEmpty());
}

TEST_F(ProfilePopup, TheGifPickerLoadsTheFirstNineAndTheRestWhenScrolledTo)
{
    signIn("nova");
    const QString dir = storageDir() + "/many";
    QDir().mkpath(dir);
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::yellow);
    // The names are padded to two digits, g00 to g19. The format is given as PNG because Qt writes
    // no GIF files; the picker lists by the ending, and the test is about how many tiles load, not
    // what they show.
    for (int i = 0; i < 20; ++i) {
        const QString path = dir + QString("/g%1.gif").arg(i, 2, 10, QChar('0'));
        img.save(path, "PNG");
        hub.device.files << QFileInfo(path);
    }
    lobby->popupManager->showPopupSelecteAvatar({}, {});
    auto picker = shown<PopupSelectAvatar>(*lobby->popupManager, PopupManager::contentSelecteAvatar);
    ASSERT_TRUE(picker);
    frames(2);
    ASSERT_EQ(picker->tiles.size(), 20u);
    EXPECT_EQ(picker->loadedCount(), PopupSelectAvatar::FIRST_LOADS);
    // The furthest scroll position is known only after layout, so the container is validated
    // before the value is read.
    picker->_scrollContainer->validate();
    ASSERT_GT(picker->_scrollContainer->maxVerticalScrollPosition(), 600);
    // Jumps straight to the end. The tiles now in view are loaded on top of the first nine, but
    // those jumped over are not, so the count ends between 9 and 20.
    picker->_scrollContainer->setVerticalScrollPosition(picker->_scrollContainer->maxVerticalScrollPosition());
    picker->cullTiles(true);
    EXPECT_FALSE(picker->tiles.front()->visible());
    EXPECT_TRUE(picker->tiles.back()->visible());
    EXPECT_GT(picker->loadedCount(), PopupSelectAvatar::FIRST_LOADS);
    EXPECT_LT(picker->loadedCount(), 20);
}

// The chooser's photo road hands the card the picture's own bytes: the data
// URL carries their Base64, once.
TEST_F(ProfilePopup, TheChoosersPhotoRoadSendsThePicturesBytes)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    // The manifest is shared by the whole program, so the flag is set back to false at the end of
    // the test.
    LobbyManifest::get().insert("OpenAvatarGIF", true);
    const QByteArray picture = pngBytes(Qt::magenta);
    hub.device.picked = QVariantMap{{"byteArray", picture}, {"fileName", ""}, {"fileSize", picture.size()}, {"filePath", ""}};
    card->onTouchCamera();
    settle();
    auto chooser = shown<PopupUploadAvatar>(*card->_subPopupManager, PopupManager::contentUploadAvatar);
    ASSERT_TRUE(chooser);
    chooser->onTouchPNG();
    ASSERT_TRUE(runUntil([&] { return hub.userInfo()->rawAvatar().contains("u1001-1.png"); }));
    // Compares the whole field and not just its start. A second Base64 pass would still begin with
    // the same prefix but would make the text a third longer.
    EXPECT_EQ(ws.calls("uam").last().fields.value("atd"), "data:image/png;base64," + QString::fromLatin1(picture.toBase64()));
    LobbyManifest::get().insert("OpenAvatarGIF", false);
    expectCleanCalls();
}

// A picture is checked before it is sent, and each refusal says why.
TEST_F(ProfilePopup, APictureIsCheckedBeforeItIsSent)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    // Zeros after a complete PNG leave its beginning valid, so only the size, a little over 20 MB,
    // can be the reason for refusing it.
    QByteArray twentyMegabytes = pngBytes(Qt::red);
    twentyMegabytes.append(QByteArray(20 << 20, '\0'));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool isGIF;
        QString key;
    };
    // The cut PNG keeps 60 bytes: the 8 of the signature and the 25 of the header chunk are whole,
    // but the picture data is not. A check that stopped at the header would let it pass.
    const std::vector<Case> cases{
        {"text", QByteArray("not a picture at all, only words").repeated(100), false, "key_avatar_not_picture"},
        {"a 20 MB file", twentyMegabytes, false, "key_file_exceed_1mb"},
        {"12,000 x 12,000 pixels", testportal::pngClaiming({12000, 12000}), false, "key_avatar_too_many_pixels"},
        {"a PNG sent as a GIF", pngBytes(Qt::red), true, "key_avatar_not_picture"},
        {"a cut PNG", pngBytes(Qt::red).left(60), false, "key_avatar_not_picture"},
    };
    const auto calls = ws.calls("uam").size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int boxes = box.shown.size();
        // The GIF row calls upload directly because the flag saying "GIF" is an argument there;
        // the others take the road through the photo library.
        if (c.isGIF) {
            card->upload(c.bytes, true);
        } else {
            hub.device.picked = QVariantMap{{"byteArray", c.bytes}, {"fileName", ""}, {"fileSize", c.bytes.size()}, {"filePath", ""}};
            card->onTouchCamera();
        }
        ASSERT_TRUE(runUntil([&] { return box.shown.size() > boxes; }));
        const QString text = hub.lobbyLanguage.textGeneral(c.key);
        EXPECT_NE(text, c.key); // a text of the table, in the player's language
        EXPECT_EQ(box.last(), text);
        // The busy overlay must not stay up after a refusal, or the player could not choose
        // another picture.
        EXPECT_FALSE(lobby->waitingScence->visible());
    }
    EXPECT_EQ(ws.calls("uam").size(), calls);
    EXPECT_EQ(hub.userInfo()->rawAvatar(), "avatar/1.png");
}

// Nine small GIFs on screens of 5,600 x 5,600: opening the picker decodes
// none of them (each is refused from its header) and the tiles keep the
// loading picture; a GIF within the limits shows its first frame at the
// tile's size.
TEST_F(ProfilePopup, TheGifPickerOpensWithinBoundedMemory)
{
    signIn("nova");
    const QString dir = storageDir() + "/wide";
    QDir().mkpath(dir);
    // The assertion leaves only the lambda when a file cannot be opened. That file is then missing
    // from the list, and the waits for the number of loaded tiles fail.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        hub.device.files << QFileInfo(f.fileName());
    };
    for (int i = 0; i < 9; ++i)
        write(QString("w%1.gif").arg(i), testportal::gifWithScreen({5600, 5600}));
    // The peak is reset after the files are written, so only the picker's work counts towards the
    // difference.
    testsupport::resetPeakResident();
    const qint64 before = testsupport::peakResidentKiB();
    lobby->popupManager->showPopupSelecteAvatar({}, {});
    auto picker = shown<PopupSelectAvatar>(*lobby->popupManager, PopupManager::contentSelecteAvatar);
    ASSERT_TRUE(picker);
    // The count includes tiles whose file was refused, so it reaches 9 although no picture is
    // shown.
    ASSERT_TRUE(runUntil([&] { return picker->loadedCount() == 9 && !picker->isLoadingTiles(); }));
    // One screen of 5600 x 5600 at four bytes a pixel takes 122,500 KiB, nearly four times the
    // 32,768 allowed here. Decoding even one of the nine would break the limit.
    EXPECT_LT(testsupport::peakResidentKiB() - before, 32 * 1024);
    const auto loading = picker->assetManager->getTexture("avatar_loading");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(picker->tiles[size_t(i)]->getChildByNameAs<platform::Image>("AvatarGIF")->texture(), loading) << i;
    lobby->popupManager->hideAllPopup();
    settle();

    // The list is emptied so that the new file is tile 0 and the expected count is 1.
    hub.device.files.clear();
    write("big.gif", testsupport::writeGif(2048, 2048, {{testsupport::solidImage(8, 8, Qt::green)}}));
    lobby->popupManager->showPopupSelecteAvatar({}, {});
    picker = shown<PopupSelectAvatar>(*lobby->popupManager, PopupManager::contentSelecteAvatar);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(runUntil([&] { return picker->loadedCount() == 1 && !picker->isLoadingTiles(); }));
    const auto view = picker->tiles[0]->getChildByNameAs<platform::Image>("AvatarGIF");
    ASSERT_NE(view->texture(), loading);
    // One pixel of tolerance covers the rounding of a fractional tile width to a whole texture.
    EXPECT_LE(view->texture()->width(), view->width() + 1);
}

TEST_F(ProfilePopup, AFailedUploadShowsTheFixedTextAndKeepsTheAvatar)
{
    signIn("nova");
    auto card = openOwnCard();
    ASSERT_TRUE(card);
    const QString fixed = hub.lobbyLanguage.textGeneral("key_invalid_file");
    hub.device.picked = QVariantMap{{"byteArray", pngBytes(Qt::green)}, {"fileName", ""}};
    struct Case {
        const char* name;
        Answer answer;
    };
    // Both answers fail after the picture was sent: one names a picture but carries code 5, the
    // other is an error page instead of JSON. Neither the picture name nor the page's text may
    // reach the player, just the fixed text.
    for (const Case& c : std::vector<Case>{{"r 1 but c 5", Answer::ok(QJsonObject{{"imp", "x.png"}}, 5)},
                                           {"no JSON", Answer::raw("<html>proxy error 502</html>", 502)}}) {
        SCOPED_TRACE(c.name);
        ws.script("uam", c.answer);
        const int boxes = box.shown.size();
        card->onTouchCamera();
        ASSERT_TRUE(runUntil([&] { return box.shown.size() > boxes; }));
        EXPECT_EQ(box.last(), fixed);
        EXPECT_EQ(hub.userInfo()->rawAvatar(), "avatar/1.png");
    }
    // Nothing to send: the same text and no call.
    const auto calls = ws.calls("uam").size();
    // An empty picture is turned down at once, so the notice can be read without running frames.
    card->upload(QByteArray(), false);
    EXPECT_EQ(box.last(), fixed);
    EXPECT_EQ(ws.calls("uam").size(), calls);
    // A refused pick shows its text as a toast, the card unchanged.
    hub.device.picked.reset();
    card->onTouchCamera();
    EXPECT_EQ(hub.userInfo()->rawAvatar(), "avatar/1.png");
}

TEST_F(ProfilePopup, TheDisplayNameIsCheckedThenSent)
{
    signIn("nova");
    lobby->popupManager->showPopupEditDisplayName();
    auto f = shown<PopupEditDisplayName>(*lobby->popupManager, PopupManager::contentPopupEditDisplayName);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->_displayName->text(), "Nova");
    f->_displayName->setText("No va");
    f->onAccept();
    EXPECT_EQ(box.last(), game("key_error_displayname_special"));
    // The rule text's bounds: "Nova" has four units, one under its 5.
    f->_displayName->setText("Nova");
    f->onAccept();
    EXPECT_EQ(box.last(), game("key_error_display_register_short"));
    f->_displayName->setText("NovaStarOfTheNorth"); // 18
    f->onAccept();
    EXPECT_EQ(box.last(), game("key_error_display_register_long"));
    // The three refused names were stopped by the form's own check, so nothing has been sent so
    // far.
    EXPECT_TRUE(ws.calls("udn").isEmpty());
    f->_displayName->setText("NovaStar");
    // The second accept comes while the first is still waiting for its answer and must be ignored,
    // so one call is counted below.
    f->onAccept();
    f->onAccept();
    ASSERT_TRUE(runUntil([&] { return box.last() == game("key_text_updated_information_successfully"); }));
    EXPECT_EQ(ws.calls("udn").size(), 1);
    // The new name has to show in the signed-in user, the header and the portal's account alike.
    EXPECT_EQ(hub.userInfo()->DisplayName(), "NovaStar");
    EXPECT_EQ(lobby->header->shownName(), "NovaStar");
    EXPECT_EQ(lobbyPortal.accountByField("ui", "1001")->value("dn").toString(), "NovaStar");
    expectCleanCalls();
}

} // namespace
