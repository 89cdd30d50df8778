// The login popup against the test portal: field checks and refusal
// tables, the remember rules, the four ways in with their stores, the
// provider doubles, late and hung replies, panels, flags, the keyboard lift
// and the screenshots of every panel.
#include "lobby/LobbyRoadFixture.h"

#include "general/state/UserInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/WaitingScence.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popuplogin/CompoLoginByUsernamePassword.h"
#include "lobby/popup/popuplogin/CompoOtherWayToLogin.h"
#include "lobby/popup/popuplogin/CompoRegister.h"
#include "lobby/popup/popuplogin/LoginFieldChecks.h"
#include "lobby/popup/popuplogin/PopupLogin.h"
#include "lobby/popup/popupservice/PopupService.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "lobby/popup/popuplogin/SignInFlow.h"
#include "platform/display/Touch.h"
#include "platform/extensions/ScriptedSocialSignIn.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

using namespace mirvo::lobby;
using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;
using mirvo::AppInfo;

namespace {

// QString counts UTF-16 units, the measure of the length limits here, so a case can name its
// length directly: units(2) is one short of the minimum and units(21) one over the maximum.
QString units(int n, QChar c = QLatin1Char('a')) { return QString(n, c); }

// --- the rules, as tables --------------------------------------------------------

TEST(LoginFieldChecks, TheSignInFormReportsTheFirstFailingCheckOnTheTextsAsTyped)
{
    const QString astral = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units
    struct Case {
        QString user, pass, key;
    };
    // The name is checked before the password, and within a field empty comes before short and
    // short before long. So units(2) with an empty password reports the name. Both fields accept 3
    // to 20 units, and an empty key means the form may be sent.
    const std::vector<Case> cases{
        {"", "", "key_name_register_empty"},
        {"", "anything", "key_name_register_empty"},
        {units(2), "", "key_error_username_login_short"},
        {units(21), "", "key_error_username_login_long"},
        {units(3), "", "key_pass_register_empty"},
        {units(20), "ab", "key_error_pass_register_short"},
        {"   ", units(21), "key_error_pass_register_long"}, // blanks count, nothing trimmed
        {"nova", units(3), ""},
        {"nova", units(20), ""},
        {astral.repeated(10), "pwd", ""},                            // 20 units
        {astral.repeated(11), "pwd", "key_error_username_login_long"}, // 22 units
        {"ab ", " ab", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.user + "|" + c.pass).toStdString());
        EXPECT_EQ(LoginFieldChecks::signIn(c.user, c.pass), c.key);
    }
}

// Only emptiness is checked before sending: a single blank passes in each field. Lengths and
// characters are left to the server, whose refusal codes the next table turns into messages.
TEST(LoginFieldChecks, TheRegistrationFormChecksOnlyForEmptyFieldsInOrder)
{
    EXPECT_EQ(LoginFieldChecks::registration("", "", ""), "key_name_register_empty");
    EXPECT_EQ(LoginFieldChecks::registration("a", "", ""), "key_name_register_nickname");
    EXPECT_EQ(LoginFieldChecks::registration("a", "b", ""), "key_pass_register_empty");
    EXPECT_EQ(LoginFieldChecks::registration(" ", " ", " "), "");
}

TEST(LoginFieldChecks, EveryRowOfTheRegistrationRefusalTable)
{
    struct Case {
        // The code picks the field to blame: 2 the user name, 4 the display name, 8 the password.
        // The texts are then checked again to find the reason.
        int code;
        QString user, display, pass, key;
    };
    const QString breve = QString::fromUtf8("ă");
    // Within a field the order is length, characters, then equality with the user name, and a
    // general key if nothing was found. "ab c" has a valid length of 4, so the blank is blamed.
    // Equality is case-sensitive: "nova1" twice is the same name, "Nova1" is not and gets the
    // general key. Codes 3 and 14 need no look at the texts, and codes outside the table give an
    // empty key.
    const std::vector<Case> cases{
        {2, "ab", "Nova", "pw1", "key_error_username_login_short"},
        {2, units(21), "Nova", "pw1", "key_error_username_login_long"},
        {2, "abc", "Nova", "pw1", "error_nick_name_invalid"},
        {2, units(20), "Nova", "pw1", "error_nick_name_invalid"},
        {2, "ab c", "Nova", "pw1", "key_error_username_special"},
        {2, "ab-c", "Nova", "pw1", "key_error_username_special"},
        {2, "ab" + breve, "Nova", "pw1", "key_error_username_special"},
        {2, QString::fromUtf8("AB+Á9~"), "Nova", "pw1", "error_nick_name_invalid"},
        {3, "x", "", "", "error_not_exits_username_or_display_name"},
        {4, "nova1", "No", "pw1", "key_error_display_register_short"},
        {4, "nova1", units(21), "pw1", "key_error_display_register_long"},
        {4, "nova1", "No va", "pw1", "key_error_displayname_special"},
        {4, "nova1", "nova1", "pw1", "key_error_display_register_same_username"},
        {4, "nova1", "Nova1", "pw1", "error_display_name_invalid"},
        {8, "nova1", "Nova", "p1", "key_error_pass_register_short"},
        {8, "ab", "Nova", "ab", "key_error_pass_register_short"}, // length comes first
        {8, "nova1", "Nova", units(21), "key_error_pass_register_long"},
        {8, "nova1", "Nova", "pass word", "key_error_password_special"},
        {8, "nova1", "Nova", "nova1", "key_error_pass_register_same_username"},
        {8, "nova1", "Nova", "Nova1", "error_password_invalid"},
        {14, "", "", "", "error_password_simple"},
        {7, "nova1", "Nova", "pw1", ""},
        {5, "nova1", "Nova", "pw1", ""},
        {6666, "nova1", "Nova", "pw1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2|%3|%4").arg(c.code).arg(c.user, c.display, c.pass).toStdString());
        EXPECT_EQ(LoginFieldChecks::registrationRefusal(c.code, c.user, c.display, c.pass), c.key);
    }
}

// --- the popup in the Lobby, against the portal ---------------------------------------

class LoginPopup : public lobbytest::PortalLobbyTest {
protected:
    // The opener is replaced so that a tapped link is recorded in opened and no browser starts.
    // The lambda captures this fixture, so TearDown() has to take it out again.
    void SetUp() override
    {
        PortalLobbyTest::SetUp();
        hub.config.insert("googleServiceId", "google-server-client-1");
        platform::UrlOpener::setOpener([this](const QString& url) { opened << url; });
    }
    // The sign-in services and the opener are static and outlive the test. Left in place, a
    // provider double would answer in the next test, and the opener would write into a destroyed
    // fixture.
    void TearDown() override
    {
        platform::FacebookSignIn::setService(nullptr);
        platform::GoogleSignIn::setService(nullptr);
        platform::UrlOpener::setOpener({});
        PortalLobbyTest::TearDown();
    }
    // The Lobby with its first calls answered, then the login popup shown in full.
    PopupLogin& open()
    {
        // For a Lobby that already exists, an award call made earlier in the test means a sign-in
        // has taken place and its banner may still come.
        bool chain = !ws.calls("elpb").isEmpty();
        if (!lobby) {
            // Counted before the Lobby is made, so that the wait below accepts only an award call
            // of this Lobby and not one from an earlier round.
            const auto awards = ws.calls("elpb").size();
            makeLobby();
            // Taken after makeLobby(), so the wait needs a game list request sent from here on. A
            // test that makes a second Lobby would otherwise pass on the first one's requests.
            const auto lists = ws.calls("gg").size();
            EXPECT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && ws.calls("gg").size() > lists; }));
            // A Lobby entered with a stored sign-in runs its own after-sign-in
            // chain: earlier Lobbies' calls say nothing of where this one is.
            chain = AppInfo::getInstance().hasLogin();
            if (chain) {
                EXPECT_TRUE(runUntil([&] { return ws.calls("elpb").size() > awards; }));
            }
        }
        // A sign-in's award and popup banner would cover the popup: the
        // banner comes once its pictures have answered.
        if (chain)
            runUntil([&] { return lobby->bannerManager->isShow(); }, 300);
        // Only the layers beside the main one are cleared, and a layer may not exist yet. The main
        // layer is left alone, so a popup opened there earlier stays beneath the login popup.
        for (PopupManager* layer : {lobby->bannerManager.get(), lobby->vipManager.get(), lobby->spinManager.get()})
            if (layer)
                layer->hideAllPopup();
        frames(30);
        lobby->popupManager->showLogin();
        frames(30);
        // The reference is good only while the popup is open. After a hide, take a new one from
        // open() or popup().
        return *popup();
    }
    // Null once the popup has been freed, which is how the tests prove a close. The Lobby itself
    // must exist.
    PopupLogin* popup() const
    {
        return lobby->popupManager->content(PopupManager::contentLogin).get();
    }
    // Sends a real touch to the middle of the object in stage coordinates, so whatever lies on top
    // there receives it. That is why open() clears the banners first.
    void tap(platform::DisplayObject& o)
    {
        const QPointF c = o.getBounds(stage.get()).center();
        stage->processTouch(7, platform::TouchPhase::Began, c);
        stage->processTouch(7, platform::TouchPhase::Ended, c);
    }
    // The overlay may not have been created yet, and a missing one counts as not busy.
    bool busy() const { return lobby->waitingScence && lobby->waitingScence->visible(); }
    QString text(const QString& key) { return hub.lobbyLanguage.textGame(key); }
    // A notice about a result code is the text followed by the code in brackets, for example "...
    // [7]".
    QString coded(const QString& key, int code) { return QString("%1 [%2]").arg(text(key)).arg(code); }
    CompoLoginByUsernamePassword& loginPanel()
    {
        PopupLogin& p = *popup();
        // Switches by a direct call, not by a tap, so it works from whichever panel is showing.
        // The ten frames outlast the fade.
        p.openLoginByUserPass();
        frames(10);
        return *p.loginByUserPass();
    }
    CompoRegister& registerPanel()
    {
        PopupLogin& p = *popup();
        p.openRegister();
        frames(10);
        return *p.registerPanel();
    }
    // The shared end of a successful sign-in. The layer reports itself closed at once, but the
    // content is let go a little later, so the null check needs the two frames before it.
    void closedAndSignedIn(int kind)
    {
        EXPECT_TRUE(AppInfo::getInstance().hasLogin());
        EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), kind);
        EXPECT_FALSE(lobby->popupManager->isShow());
        frames(2);
        EXPECT_EQ(popup(), nullptr);
        EXPECT_FALSE(busy());
    }

    // The addresses that reached the opener, in order. An address that was turned down never
    // appears here.
    QStringList opened;
};

// The three attempts each fail on a different check and must give three notices in that order,
// with no "lf" call.
TEST_F(LoginPopup, TheNameAndPasswordFormSendsNothingUntilItsChecksPassAndShowsTheFirstFailure)
{
    open();
    CompoLoginByUsernamePassword& form = loginPanel();
    // The password is filled while the name is empty, so the notice proves that the name is looked
    // at first.
    form._inputUsername->setText("");
    form._inputPassword->setText("whatever");
    form.attemptSignIn();
    form._inputUsername->setText("no");
    form.attemptSignIn();
    form._inputUsername->setText("nova");
    form._inputPassword->setText("");
    form.attemptSignIn();
    // Gives a request sent by mistake the time to reach the portal, or the empty call list below
    // would prove nothing.
    frames(10);
    ASSERT_EQ(hub.notify.shown.size(), 3);
    EXPECT_EQ(hub.notify.shown[0], "Username is blank!");
    EXPECT_EQ(hub.notify.shown[1], "Username too short");
    EXPECT_EQ(hub.notify.shown[2], "Password is blank!");
    EXPECT_TRUE(ws.calls("lf").isEmpty());
    EXPECT_EQ(form._inputUsername->text(), "nova"); // the inputs keep their texts
    EXPECT_TRUE(lobby->popupManager->isShow());

    // Return in the user-name input moves on without a check; in the password input it attempts.
    form._inputUsername->setText("");
    form._inputUsername->dispatchEventWith(platform::TextInput::ENTER);
    EXPECT_TRUE(form._inputPassword->hasFocus());
    EXPECT_EQ(hub.notify.shown.size(), 3);
    // The name is still blank, so an attempt made by the Return key shows itself through the
    // name's notice.
    form._inputPassword->dispatchEventWith(platform::TextInput::ENTER);
    EXPECT_EQ(hub.notify.shown.last(), "Username is blank!");
}

TEST_F(LoginPopup, ASignInWithNameAndPasswordStoresKindCredentialsAndTheRememberRecordThenClosesAll)
{
    struct Case {
        bool remember;
        QString expectedPass;
    };
    // The ticked round comes first on purpose: it leaves a stored password behind, and the
    // unticked round must replace it with an empty one while keeping the user name.
    for (const Case& c : {Case{true, "nova-pass-1"}, Case{false, ""}}) {
        SCOPED_TRACE(c.remember);
        // Each round in a Lobby of its own: the first round's popup banner comes after its sign-in.
        if (lobby) {
            // open() makes a new Lobby only when the pointer is null, so the old one is cleared,
            // taken off the stage and then released.
            lobby->clear();
            lobby->removeFromParent(true);
            lobby.reset();
        }
        // The form takes its tick from the store when it is opened, so the flag must be saved
        // before open().
        RememberPass::saveIsRememberPass(c.remember);
        open();
        CompoLoginByUsernamePassword& form = loginPanel();
        form._inputUsername->setText("nova");
        form._inputPassword->setText("nova-pass-1");
        tap(*form._btnLoginWithUserPass);
        EXPECT_TRUE(busy());
        ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
        closedAndSignedIn(AppInfo::USERNAME_PASSWORD);
        const auto call = ws.calls("lf").last();
        // The typed password never goes out as such: the request carries its digest, and the same
        // digest is what is kept for the next sign-in.
        EXPECT_EQ(call.fields.value("pw"), LobbyPortal::passwordDigest("nova-pass-1"));
        AppInfo& app = AppInfo::getInstance();
        EXPECT_EQ(app.getKeyUserName(), "nova");
        EXPECT_EQ(app.getKeyPassword(), LobbyPortal::passwordDigest("nova-pass-1")); // d.pw, in the protected store
        const auto record = RememberPass::getData();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->value("username").toString(), "nova");
        EXPECT_EQ(record->value("pass").toString(), c.expectedPass); // as typed, never the digest
        EXPECT_FALSE(app.settingStorage().get("remember_pass").toObject().contains("pass"));
        EXPECT_EQ(LoginApi::myCoin(), 125000);
        // The next round's open() reads this flag to decide whether the new Lobby runs its
        // after-sign-in calls, so it must be off by then.
        app.setHasLogin(false);
    }
    expectCleanCalls();
}

TEST_F(LoginPopup, RefusedSignInsShowTheirCodeAndStoreNothing)
{
    // Locks the account in the portal, so that a correct name and password still end in code 7.
    lobbyPortal.accountByField("nn", "kiri")->insert("locked", true);
    struct Case {
        QString user, pass;
        QString key;
        int code;
    };
    const std::vector<Case> cases{{"nova", "wrong-pass", "error_password_invalid", 8},
                                  {"nobody", "any-pass", "error_not_exits_account", 3},
                                  {"kiri", "kiri-pass-2", "error_account_lock", 7}};
    open();
    CompoLoginByUsernamePassword& form = loginPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        form._inputUsername->setText(c.user);
        form._inputPassword->setText(c.pass);
        form.attemptSignIn();
        // Counted once the attempt is under way, so the wait ends on the notice brought by the
        // reply.
        const int before = hub.notify.shown.size();
        ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() > before; }));
        EXPECT_EQ(hub.notify.shown.last(), coded(c.key, c.code));
        EXPECT_FALSE(busy());
        EXPECT_TRUE(lobby->popupManager->isShow());
        // Compares addresses: the panel must be the very one the test typed into, not one built
        // anew after the refusal.
        EXPECT_EQ(popup()->loginByUserPass().get(), &form); // on the panel it showed
    }
    EXPECT_FALSE(AppInfo::getInstance().hasLogin());
    // 0 means that no kind of sign-in is stored.
    EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), 0);
    EXPECT_FALSE(RememberPass::getData());
    expectCleanCalls();
}

// Each block opens a popup of its own, because the form reads the store at opening. The form
// reference belongs to its block: hidePopup() and the two frames free the panel behind it.
TEST_F(LoginPopup, TheRememberBoxRules)
{
    AppInfo& app = AppInfo::getInstance();
    // First use: unticked, both inputs empty with their prompts.
    {
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_FALSE(form.isRememberPass());
        EXPECT_TRUE(form._inputUsername->text().isEmpty());
        EXPECT_TRUE(form._inputPassword->text().isEmpty());
        EXPECT_EQ(form._inputUsername->prompt(), "Enter username");
        lobby->popupManager->hidePopup();
        frames(2);
    }
    // Ticked with a record: both filled, the password masked.
    RememberPass::saveIsRememberPass(true);
    // The flag is already ticked when the record is saved. The next block depends on both: the
    // tick decides whether the password is filled in, the record supplies it.
    RememberPass::save("nova", "nova-pass-1");
    {
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_TRUE(form.isRememberPass());
        EXPECT_EQ(form._inputUsername->text(), "nova");
        EXPECT_EQ(form._inputPassword->text(), "nova-pass-1");
        EXPECT_TRUE(form._inputPassword->displayAsPassword());
        // Marks the text as coming from the store rather than from the player, and the eye button
        // acts on that difference.
        EXPECT_TRUE(form.holdsRememberedPassword());
        // Unticking saves the flag at once and erases the remembered password.
        form.toggleRemember();
        EXPECT_FALSE(RememberPass::getIsRememberPass());
        EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "");
        EXPECT_EQ(RememberPass::getData()->value("username").toString(), "nova");
        lobby->popupManager->hidePopup();
        frames(2);
    }
    // Unticked: a password stored by an older run is not brought back.
    app.setRememberPass(QJsonObject{{"username", "nova"}, {"pass", "nova-pass-1"}});
    {
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_FALSE(form.isRememberPass());
        // The tick governs the password alone; the user name is filled in either way.
        EXPECT_EQ(form._inputUsername->text(), "nova");
        EXPECT_TRUE(form._inputPassword->text().isEmpty());
        lobby->popupManager->hidePopup();
        frames(2);
    }
    // A clear-text record left by an earlier version moves into the protected store.
    RememberPass::saveIsRememberPass(true);
    // Without a protected record the form can only find the clear-text one, so the texts below
    // prove that it was taken over.
    app.setRememberPass(std::nullopt);
    app.settingStorage().set("remember_pass", QJsonObject{{"username", "kiri"}, {"pass", "kiri-pass-2"}});
    {
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_EQ(form._inputUsername->text(), "kiri");
        EXPECT_EQ(form._inputPassword->text(), "kiri-pass-2");
        // The password is moved, not copied: after the opening it is gone from the plain settings
        // and present in the protected record.
        EXPECT_FALSE(app.settingStorage().get("remember_pass").toObject().contains("pass"));
        EXPECT_EQ(app.getRememberPass()->value("pass").toString(), "kiri-pass-2");
    }
}

// Follows the password field through both cases: a remembered text is removed before the mask
// comes off, while a typed one survives being masked and shown again.
TEST_F(LoginPopup, TheEyeRevealsOnlyWhatWasTypedInThisOpening)
{
    RememberPass::saveIsRememberPass(true);
    RememberPass::save("nova", "nova-pass-1");
    CompoLoginByUsernamePassword& form = *open().loginByUserPass();
    ASSERT_EQ(form._inputPassword->text(), "nova-pass-1");
    form.toggleShowPassword();
    // The remembered password is dropped from the field instead of being shown.
    EXPECT_FALSE(form._inputPassword->displayAsPassword());
    EXPECT_TRUE(form._inputPassword->text().isEmpty());
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "nova-pass-1"); // the store keeps it
    // The field was emptied by the first tap, so this text counts as typed in this opening and may
    // be shown.
    form._inputPassword->setText("typed-now");
    // Two taps, one masking and one revealing. The text must be the same afterwards, since nothing
    // remembered is left in the field.
    form.toggleShowPassword();
    form.toggleShowPassword();
    EXPECT_FALSE(form._inputPassword->displayAsPassword());
    EXPECT_EQ(form._inputPassword->text(), "typed-now");
    form.toggleShowPassword();
    EXPECT_TRUE(form._inputPassword->displayAsPassword()); // two taps: masked again

    // The registration panel starts masked too, and two taps must bring it back to that state.
    CompoRegister& reg = *popup()->registerPanel();
    EXPECT_TRUE(reg._inputPassword->displayAsPassword());
    reg.toggleShowPassword();
    reg.toggleShowPassword();
    EXPECT_TRUE(reg._inputPassword->displayAsPassword());
}

// The account is the device's own: the request carries the device id as "mid", and the kind stored
// is INSTANT. The second half runs the same path into a refusal.
TEST_F(LoginPopup, PlayNowSignsInAsTheDevicesAccountAndClosesAllPopups)
{
    open();
    tap(*popup()->otherWay()->_btnPlayNow);
    EXPECT_TRUE(busy());
    frames(400); // no self-hide on this path: up until the answer
    ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
    closedAndSignedIn(AppInfo::INSTANT);
    EXPECT_EQ(ws.calls("pn").size(), 1);
    EXPECT_EQ(ws.calls("pn").first().fields.value("mid"), "finger-1");
    EXPECT_TRUE(lobby->header->userInfoVisible());
    expectCleanCalls();

    // A refusal shows its notice and stores nothing.
    AppInfo::getInstance().setHasLogin(false);
    // Put back to 0 so that the check after the refusal can tell "nothing stored" from the kind
    // left by the first sign-in.
    AppInfo::getInstance().setKeyLogin(0);
    // A reply that carries code 7 and no user record: it must be judged by its code and not taken
    // for a sign-in.
    ws.script("pn", Answer::ok(QJsonValue(), 7));
    open();
    popup()->flow()->playNow();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), coded("error_account_lock", 7));
    EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), 0);
    EXPECT_FALSE(busy());
    EXPECT_TRUE(lobby->popupManager->isShow());
}

// Runs the refusals through the portal itself, so the code comes from its own checks and the
// message from the texts that were sent. The notice and the form's stored message must agree.
TEST_F(LoginPopup, EveryRegistrationRefusalOfThePortalIsExplainedFieldByField)
{
    struct Case {
        QString user, display, pass;
        int code;
        QString key; // "" : the Lobby's result-code table
    };
    const QString breve = QString::fromUtf8("ă");
    // Each row breaks one rule while the other fields stay valid. "ab+c" is refused by the portal,
    // but the local table does not count "+" as special, so the general key appears. A taken user
    // name and a taken display name both give code 3 and share one message.
    const std::vector<Case> cases{
        {"ab", "Alpha", "pw-one", 2, "key_error_username_login_short"},
        {units(21), "Alpha", "pw-one", 2, "key_error_username_login_long"},
        {"ab c", "Alpha", "pw-one", 2, "key_error_username_special"},
        {"al" + breve + "x", "Alpha", "pw-one", 2, "key_error_username_special"},
        {"ab+c", "Alpha", "pw-one", 2, "error_nick_name_invalid"},
        {"nova", "Alpha", "pw-one", 3, "error_not_exits_username_or_display_name"},
        {"alpha1", "Nova", "pw-one", 3, "error_not_exits_username_or_display_name"},
        {"alpha1", "Al", "pw-one", 4, "key_error_display_register_short"},
        {"alpha1", units(21, 'B'), "pw-one", 4, "key_error_display_register_long"},
        {"alpha1", "Al pha", "pw-one", 4, "key_error_displayname_special"},
        {"alpha1", "alpha1", "pw-one", 4, "key_error_display_register_same_username"},
        {"alpha1", "ALPHA1", "pw-one", 4, "error_display_name_invalid"},
        {"alpha1", "Alpha", "ab", 8, "key_error_pass_register_short"},
        {"alpha1", "Alpha", "abcdefghijklmnopqrstu", 8, "key_error_pass_register_long"},
        {"alpha1", "Alpha", "pass word", 8, "key_error_password_special"},
        {"alpha1", "Alpha", "alpha1", 8, "key_error_pass_register_same_username"},
        {"alpha1", "Alpha", "paSSword9", 8, "error_password_invalid"},
        {"alpha1", "Alpha", "123456", 14, "error_password_simple"},
    };
    open();
    CompoRegister& form = registerPanel();
    // One form serves all rows, which also shows that a refusal leaves it usable.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.user + "|" + c.display + "|" + c.pass).toStdString());
        form._inputUsername->setText(c.user);
        form._inputDisplayName->setText(c.display);
        form._inputPassword->setText(c.pass);
        const int before = hub.notify.shown.size();
        form.attemptRegister();
        EXPECT_TRUE(busy());
        ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() > before; }));
        EXPECT_EQ(hub.notify.shown.last(), coded(c.key, c.code));
        EXPECT_EQ(form._messagesError, coded(c.key, c.code));
        EXPECT_FALSE(busy());
        EXPECT_EQ(form._inputUsername->text(), c.user); // kept for a corrected attempt
    }
    // One request per row: no filled field is held back by a check in the form.
    EXPECT_EQ(ws.calls("rf").size(), int(cases.size()));
    const auto rf = ws.calls("rf").last();
    EXPECT_EQ(rf.fields.value("cc"), "1");
    // The last row's password, sent as its digest like that of a sign-in.
    EXPECT_EQ(rf.fields.value("pw"), LobbyPortal::passwordDigest("123456"));

    // A code outside the table: the Lobby's table; no field message.
    ws.script("rf", Answer::ok(QJsonValue(), 7));
    // The form still holds the last row's texts, so the attempt passes the empty checks and
    // reaches the scripted reply.
    form.attemptRegister();
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.last() == coded("error_account_lock", 7); }));
    EXPECT_FALSE(AppInfo::getInstance().hasLogin());
    expectCleanCalls();
}

// Each attempt fills one more field, so the notice moves on to the next blank one. The notices are
// there without a frame in between, because no request is involved.
TEST_F(LoginPopup, EmptyRegistrationFieldsSendNothing)
{
    open();
    CompoRegister& form = registerPanel();
    form.attemptRegister();
    form._inputUsername->setText("a");
    form.attemptRegister();
    form._inputDisplayName->setText("b");
    form.attemptRegister();
    ASSERT_EQ(hub.notify.shown.size(), 3);
    EXPECT_EQ(hub.notify.shown, (QStringList{"Username is blank!", "Display name is blank!", "Password is blank!"}));
    // Leaves time for a request sent by mistake to arrive before the calls are checked.
    frames(20);
    EXPECT_TRUE(ws.calls("rf").isEmpty());
    EXPECT_FALSE(busy());
}

TEST_F(LoginPopup, ARegistrationSignsInAsKindTwoRemembersTheTypedPasswordAndClosesAll)
{
    // Must be ticked before the registration, or the record would not hold the typed password that
    // is checked at the end.
    RememberPass::saveIsRememberPass(true);
    open();
    CompoRegister& form = registerPanel();
    form._inputUsername->setText("alpha1");
    form._inputDisplayName->setText("Alpha");
    form._inputPassword->setText("alpha-pass");
    // Watches the panel without keeping it alive, so that it can show the panel was freed when the
    // popups closed.
    std::weak_ptr<CompoRegister> gone = popup()->registerPanel();
    tap(*form._btnRegister);
    EXPECT_TRUE(busy());
    ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
    closedAndSignedIn(AppInfo::USERNAME_PASSWORD);
    EXPECT_TRUE(gone.expired());
    AppInfo& app = AppInfo::getInstance();
    EXPECT_EQ(app.getKeyUserName(), "alpha1");
    // Two forms of the password are kept: the digest for signing in again, and the typed text in
    // the remember record.
    EXPECT_EQ(app.getKeyPassword(), LobbyPortal::passwordDigest("alpha-pass"));
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "alpha-pass");
    ASSERT_TRUE(lobbyPortal.accountByField("nn", "alpha1"));
    expectCleanCalls();
}

TEST_F(LoginPopup, FacebookThroughTheDeviceSignIn)
{
    // The double does nothing by itself: the test decides when and how the provider answers, so
    // each outcome can be tried on the same popup.
    auto fb = std::make_shared<platform::ScriptedFacebookSignIn>();
    platform::FacebookSignIn::setService(fb);
    AppInfo& app = AppInfo::getInstance();

    // Cancel and error: their notices, nothing stored, nothing sent.
    open();
    popup()->flow()->signInWithFacebook();
    // The provider is asked within the call itself, with no frame in between. The count of its
    // log-ins is used below to tell whether a stored token was used instead.
    ASSERT_EQ(fb->logIns.size(), 1u);
    EXPECT_EQ(fb->logIns[0], (QStringList{"public_profile", "email"}));
    fb->cancel();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), coded("facebook_cancel_service", 6667));
    EXPECT_FALSE(busy());
    popup()->flow()->signInWithFacebook();
    fb->fail();
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 2; }));
    EXPECT_EQ(hub.notify.shown.last(), coded("facebook_error_service", 6668));
    // A success without a token is the provider's error; "pf" never goes empty.
    popup()->flow()->signInWithFacebook();
    fb->succeedWithoutToken();
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 3; }));
    EXPECT_EQ(hub.notify.shown.last(), coded("facebook_error_service", 6668));
    EXPECT_FALSE(busy());
    frames(10);
    // None of the three failed outcomes may reach the server: cancel, error and a success without
    // a token all end at the notice.
    EXPECT_TRUE(ws.calls("pf").isEmpty());
    EXPECT_TRUE(app.getKeyFacebook().isEmpty());

    // A token the server refuses: dropped, so the next attempt asks the provider again.
    popup()->flow()->signInWithFacebook();
    fb->succeed("fb-revoked", "fb-user-9", "Nova F");
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 4; }));
    EXPECT_EQ(hub.notify.shown.last(), coded("error_token_invalid", 6));
    // The refused token must not stay stored, or the next attempt would send it again and never
    // ask the provider for a new one.
    EXPECT_TRUE(app.getKeyFacebook().isEmpty());
    // Four so far: the cancel, the error, the missing token and the refused token.
    EXPECT_EQ(fb->logIns.size(), 4u);

    // Success: token, user id and name stored, "pf" with oid 3, kind 3.
    popup()->flow()->signInWithFacebook();
    EXPECT_EQ(fb->logIns.size(), 5u);
    fb->succeed("fb-token-1", "fb-user-1", "Nova F");
    ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
    closedAndSignedIn(AppInfo::FACEBOOK);
    EXPECT_EQ(app.getKeyFacebook(), "fb-token-1");
    EXPECT_EQ(app.getKeyUserIdFacebook(), "fb-user-1");
    EXPECT_EQ(app.getKeyDisplayNameFacebook(), "Nova F");
    const auto pf = ws.calls("pf").last();
    EXPECT_EQ(pf.fields.value("at"), "fb-token-1");
    EXPECT_EQ(pf.fields.value("oid"), "3");

    // The stored token goes at once, without the provider.
    app.setHasLogin(false);
    // The Lobby is kept and only the signed-in flag was cleared, so the token from the last
    // sign-in is still stored.
    open();
    popup()->flow()->signInWithFacebook();
    ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
    // Still five log-ins, but a third "pf" call: the refused token, the accepted one, and now the
    // stored one.
    EXPECT_EQ(fb->logIns.size(), 5u);
    EXPECT_EQ(ws.calls("pf").size(), 3);
    expectCleanCalls();
}

// A provider's answer belongs to the popup that asked. Once it is closed, no token is stored, no
// "pf" is sent and no notice appears. A server reply is treated differently: it is still acted on
// after the popup has gone.
TEST_F(LoginPopup, AProviderOutcomeAfterThePopupClosedIsNotHeard)
{
    auto fb = std::make_shared<platform::ScriptedFacebookSignIn>();
    platform::FacebookSignIn::setService(fb);
    open();
    popup()->flow()->signInWithFacebook();
    // The back key closes the popup while the provider is still waiting for its answer.
    AppInfo::getInstance().callBackHandleBack();
    frames(2);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(busy());
    fb->succeed("fb-token-late", "fb-user-2", "Late");
    frames(30);
    EXPECT_TRUE(ws.calls("pf").isEmpty());
    EXPECT_TRUE(AppInfo::getInstance().getKeyFacebook().isEmpty());
    EXPECT_TRUE(hub.notify.shown.isEmpty());
}

TEST_F(LoginPopup, TheRegistrationsBusyOverlayHidesItselfAfterThreeSeconds)
{
    // The reply is held back for 5000 ms, well past the three seconds after which the overlay
    // hides itself.
    ws.script("rf", Answer::ok(QJsonValue(), 14).after(5000));
    open();
    CompoRegister& form = registerPanel();
    form._inputUsername->setText("alpha1");
    form._inputDisplayName->setText("Alpha");
    form._inputPassword->setText("123456");
    form.attemptRegister();
    EXPECT_TRUE(busy());
    // 185 frames at sixty a second are just over three seconds, so the overlay is down while the
    // first reply is still two seconds away.
    frames(60 * 3 + 5);
    EXPECT_FALSE(busy()); // the request is still open
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    form.attemptRegister(); // usable again: a second request goes out
    // Two notices, one for each request: hiding the overlay does not drop the first reply, and
    // both end in code 14.
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 2; }, 2400));
    EXPECT_EQ(hub.notify.shown.last(), coded("error_password_simple", 14));
    EXPECT_EQ(ws.calls("rf").size(), 2);
}

// The same path as with the other provider, but a failure and a missing id token share one notice,
// code 6669, and neither sends a "pf" call.
TEST_F(LoginPopup, GoogleThroughTheDeviceSignIn)
{
    auto google = std::make_shared<platform::ScriptedGoogleSignIn>();
    platform::GoogleSignIn::setService(google);
    open();
    popup()->flow()->signInWithGoogle();
    ASSERT_EQ(google->setups.size(), 1u);
    EXPECT_EQ(google->setups[0].serverClientId, "google-server-client-1");
    // All three items are requested in the one setup; the id token is the one that goes to the
    // server as "at".
    EXPECT_TRUE(google->setups[0].requestIdToken && google->setups[0].requestEmail &&
                google->setups[0].requestServerAuthCode);
    EXPECT_EQ(google->signIns, 1);
    google->fail();
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), coded("google_cancel_service", 6669));
    EXPECT_FALSE(busy());
    popup()->flow()->signInWithGoogle();
    google->signedIn(""); // signed in without an id token
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 2; }));
    EXPECT_EQ(hub.notify.shown.last(), coded("google_cancel_service", 6669));
    EXPECT_FALSE(busy());
    frames(10);
    EXPECT_TRUE(ws.calls("pf").isEmpty());

    // A refused id token is dropped: the next attempt signs in with the provider again.
    popup()->flow()->signInWithGoogle();
    google->signedIn("fb-revoked");
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 3; })) << hub.notify.shown.join(" | ").toStdString() << " calls " << ws.calls("pf").size();
    EXPECT_EQ(hub.notify.shown.last(), coded("error_token_invalid", 6));
    // Dropped for the same reason as a refused Facebook token: while it is stored, the provider
    // would not be asked again.
    EXPECT_TRUE(AppInfo::getInstance().getKeyGoogle().isEmpty());
    EXPECT_FALSE(busy());

    popup()->flow()->signInWithGoogle();
    // The fourth sign-in, after the failure, the missing token and the refused one. The count
    // rises at each attempt because no usable token was left behind.
    EXPECT_EQ(google->signIns, 4);
    google->signedIn("gg-id-token-1");
    ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
    closedAndSignedIn(AppInfo::GOOGLE);
    EXPECT_EQ(AppInfo::getInstance().getKeyGoogle(), "gg-id-token-1");
    EXPECT_EQ(ws.calls("pf").last().fields.value("oid"), "2"); // provider 2, kind 4
    EXPECT_EQ(ws.calls("pf").last().fields.value("at"), "gg-id-token-1");
    expectCleanCalls();
}

// No service is set in this test. The overlay must be down again by the time the tap returns,
// since no answer will ever come to take it down.
TEST_F(LoginPopup, WithoutTheSignInServicesTheProviderButtonsOnlyFlashTheBusyOverlay)
{
    open();
    for (auto* button : {popup()->otherWay()->_btnLoginFb.get(), popup()->otherWay()->_btnLoginGG.get()}) {
        tap(*button);
        EXPECT_FALSE(busy());
    }
    // A notice or a request could still follow the tap, so some frames pass before both are ruled
    // out.
    frames(20);
    EXPECT_TRUE(hub.notify.shown.isEmpty());
    EXPECT_TRUE(ws.calls("pf").isEmpty());
    EXPECT_TRUE(lobby->popupManager->isShow());
}

TEST_F(LoginPopup, AReplyAfterTheBackKeyClosedThePopupStillSignsInOrShowsItsNotice)
{
    // Success. The portal knows the token the scripted reply hands out, for the calls after the sign-in.
    ws.setToken("tok-nova-1");
    // The 300 ms delay lets the back key act first. The "pw" here is not the digest of the typed
    // password, so finding it in the store proves that the reply's value is kept and not one
    // worked out on the device.
    ws.script("lf", Answer::ok(QJsonObject{{"nn", "nova"}, {"pw", "digest-from-server"}, {"ui", 1001},
                                           {"tk", "tok-nova-1"}, {"oi", 5}})
                        .after(300));
    RememberPass::saveIsRememberPass(true);
    open();
    // Proves that the form was freed before the reply came, so the sign-in cannot be reading its
    // texts from there.
    std::weak_ptr<CompoLoginByUsernamePassword> form = popup()->loginByUserPass();
    popup()->flow()->signInWithUserPass("nova", "nova-pass-1");
    AppInfo::getInstance().callBackHandleBack();
    frames(2);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(form.expired());
    EXPECT_FALSE(busy()); // gone with the popup
    ASSERT_TRUE(runUntil([&] { return AppInfo::getInstance().hasLogin(); }));
    EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), AppInfo::USERNAME_PASSWORD);
    EXPECT_EQ(AppInfo::getInstance().getKeyPassword(), "digest-from-server");
    // The typed password travels with the request, so the remember record is still written
    // although the input field no longer exists.
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "nova-pass-1");
    EXPECT_FALSE(busy());

    // Refusals of a registration and of play now after the popup went.
    AppInfo::getInstance().setHasLogin(false);
    ws.script("rf", Answer::ok(QJsonValue(), 4).after(300));
    ws.script("pn", Answer::ok(QJsonValue(), 7).after(300));
    open();
    CompoRegister& reg = registerPanel();
    reg._inputUsername->setText("alpha1");
    reg._inputDisplayName->setText("al");
    reg._inputPassword->setText("pw-one");
    // Two requests are open together, the registration and play now, before the back key closes
    // the popup. Each must still bring its own notice.
    reg.attemptRegister();
    popup()->flow()->playNow();
    AppInfo::getInstance().callBackHandleBack();
    frames(2);
    EXPECT_EQ(popup(), nullptr);
    // The two replies may come in either order, so the checks below look for each text and do not
    // rely on positions.
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 2; }));
    EXPECT_TRUE(hub.notify.shown.contains(coded("key_error_display_register_short", 4))); // from the texts sent
    EXPECT_TRUE(hub.notify.shown.contains(coded("error_account_lock", 7)));
    EXPECT_FALSE(busy());
    EXPECT_FALSE(AppInfo::getInstance().hasLogin());
}

TEST_F(LoginPopup, OpenedOverAnotherPopupItGoesWithoutLeavingTheBusyOverlayUp)
{
    // The Lobby is made here and not by open(), because the settings popup has to be in the main
    // layer before the login popup comes over it.
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && !ws.calls("gg").isEmpty(); }));
    lobby->popupManager->showPopupSetting();
    frames(30);
    // The scripted reply hands out this account's record, so the sign-in gets a user the portal
    // already knows.
    lobbyPortal.signInAs("nova");
    ws.script("pn", Answer::ok(lobbyPortal.userRecord(lobbyPortal.account("nova")), 5).after(300));
    // The Lobby exists already, so open() only shows the login popup on top of the settings.
    PopupLogin& p = open();
    p.flow()->playNow();
    EXPECT_TRUE(busy());
    AppInfo::getInstance().callBackHandleBack(); // back to the settings, the login popup freed at once
    // No frame has run since the back key, unlike the other closing checks: going back to the
    // popup beneath releases the content in the same call.
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(busy());
    EXPECT_EQ(lobby->popupManager->getPopupMain()->currentContent()->id, JsonKeys::ID_POPUP_SETTING);
    // The late sign-in still closes every popup.
    ASSERT_TRUE(runUntil([&] { return AppInfo::getInstance().hasLogin(); }));
    EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), AppInfo::INSTANT);
    // The sign-in closes the settings as well, a popup that was not the one that asked.
    EXPECT_FALSE(lobby->popupManager->isShow());
    EXPECT_FALSE(busy());
}

TEST_F(LoginPopup, ASuccessWithoutAUsableUserRecordSignsNobodyInAndKeepsTheSession)
{
    // The stored sign-in must be there before open(), so that the Lobby starts signed in and there
    // is a session that a bad reply could spoil.
    cacheSignIn("nova");
    open();
    mirvo::UserInfo* user = mirvo::UserInfo::signedInPlayer();
    const int id = user->UserID();
    const QString token = user->Token();
    const double coins = user->Coin();
    // Without a real id and token, the "unchanged" checks below would also pass on an empty
    // session.
    ASSERT_GT(id, 0);
    ASSERT_FALSE(token.isEmpty());
    // The shapes of "d" tried: left out, null, a text, an array, and an object whose fields are
    // all null. The last one looks like a record but has nothing in it to sign in with.
    const QJsonValue thin[] = {QJsonValue(QJsonValue::Undefined), QJsonValue(), QJsonValue("nova"), QJsonArray{1, 2},
                               QJsonObject{{"ui", QJsonValue()}, {"dn", QJsonValue()}, {"oi", QJsonValue()}, {"tk", QJsonValue()}}};
    for (const QString action : {"lf", "pn"}) {
        for (const QJsonValue& d : thin) {
            SCOPED_TRACE((action + " " + platform::json::toText(d)).toStdString());
            // Result 1 and code 0 announce success, so the record alone can make the sign-in fail.
            QJsonObject body{{"r", 1}, {"c", 0}};
            // An undefined value stands for a reply without "d" at all, which is a different case
            // from "d" being null.
            if (!d.isUndefined())
                body.insert("d", d);
            ws.script(action, Answer::json(body));
            const int before = hub.notify.shown.size();
            if (action == "lf")
                popup()->flow()->signInWithUserPass("nova", "nova-pass-1");
            else
                popup()->flow()->playNow();
            ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() > before; }));
            // An unusable success is reported like a missing answer, with code 6666.
            EXPECT_EQ(hub.notify.shown.last(), coded("error_code_api_not_return_callback", 6666));
            EXPECT_FALSE(busy());
            // Id, token and coins are compared after each reply, so a record that was applied in
            // part would be noticed too.
            EXPECT_EQ(user->UserID(), id);
            EXPECT_EQ(user->Token(), token);
            EXPECT_EQ(user->Coin(), coins);
            EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), AppInfo::USERNAME_PASSWORD); // the stored kind, unchanged
            EXPECT_TRUE(lobby->popupManager->isShow());
        }
    }
}

TEST_F(LoginPopup, AHungOrUnreadableSignInEndsWithTheBusyOverlayOffAndOneNotice)
{
    open();
    // Short, but long enough for the calls that are answered.
    mirvo::WebserviceApi::getInstance().setRequestTimeout(4000);
    // This request is never answered, so the shortened request time-out has to end it.
    ws.script("lf", Answer::hang());
    popup()->flow()->signInWithUserPass("nova", "nova-pass-1");
    EXPECT_TRUE(busy());
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), coded("error_code_api_not_return_callback", 6666));
    EXPECT_FALSE(busy());
    // An enciphered reply, which no sign-in reads.
    ws.script("pn", Answer::ok(QJsonObject{{"m", 1}, {"e", "00"}}, 5));
    popup()->flow()->playNow();
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 2; }));
    EXPECT_EQ(hub.notify.shown.last(), coded("error_code_api_not_return_callback", 6666));
    EXPECT_FALSE(busy());
    // One failure must give one notice. The extra frames give a second one time to appear.
    frames(30);
    EXPECT_EQ(hub.notify.shown.size(), 2);
    EXPECT_TRUE(lobby->popupManager->isShow());

    // Offline, the no-answer case closes every popup and says so.
    mirvo::AppInfo::getInstance().isNetwork = false;
    // The same hung request as before, but with the network flag off it takes another branch: the
    // connection text replaces the coded notice, and the popup does not stay open.
    ws.script("pn", Answer::hang());
    popup()->flow()->playNow();
    ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() == 3; }));
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    EXPECT_FALSE(lobby->popupManager->isShow());
    EXPECT_FALSE(busy());
}

TEST_F(LoginPopup, PanelsSwitchWithFadesAndBackAlwaysLeadsToTheOtherWays)
{
    PopupLogin& p = open();
    EXPECT_TRUE(p.otherWay()->visible());
    EXPECT_FALSE(p.loginByUserPass()->visible());
    EXPECT_FALSE(p.registerPanel()->visible());
    EXPECT_FALSE(p.backBar->visible());
    tap(*p.otherWay()->_btnAccountLogin);
    EXPECT_TRUE(p.loginByUserPass()->visible());
    // The panel becomes visible at once and starts fully transparent, so visible() alone does not
    // say that the player can see it yet. Ten frames later the fade has ended.
    EXPECT_DOUBLE_EQ(p.loginByUserPass()->alpha(), 0);
    frames(10);
    EXPECT_DOUBLE_EQ(p.loginByUserPass()->alpha(), 1);
    EXPECT_FALSE(p.otherWay()->visible());
    EXPECT_TRUE(p.backBar->visible());
    // The popup's own state has to follow the panels, so it is checked beside their visibility.
    EXPECT_FALSE(p.isEnabledOtherWayLogin());
    tap(*p.loginByUserPass()->_btnCreateNewAccount);
    EXPECT_FALSE(p.loginByUserPass()->visible()); // at once, without a fade
    EXPECT_TRUE(p.registerPanel()->visible());
    frames(10);
    EXPECT_TRUE(p.isOpenRegister());
    // The registration was reached from the name and password panel, yet back skips that panel and
    // goes to the other ways.
    tap(*p.backBar);
    frames(10);
    EXPECT_TRUE(p.otherWay()->visible());
    EXPECT_FALSE(p.registerPanel()->visible());
    EXPECT_FALSE(p.loginByUserPass()->visible());
    EXPECT_FALSE(p.backBar->visible());
    EXPECT_FALSE(p.isOpenRegister());
    tap(*p.otherWay()->_btnCreateNewAccount);
    frames(10);
    EXPECT_TRUE(p.registerPanel()->visible());
    EXPECT_FALSE(p.loginByUserPass()->visible());

    // Closed and opened again: a new popup on the other-ways panel.
    std::weak_ptr<mirvo::lobby::ContentGeneral> first = lobby->popupManager->content(PopupManager::contentLogin);
    // The popup behind p is freed by this close, so p must not be used after it; the weak pointer
    // is what can still be asked.
    tap(*p.btnClose);
    frames(2);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(lobby->popupManager->content(PopupManager::contentLogin), nullptr);
    PopupLogin& again = open();
    EXPECT_TRUE(again.otherWay()->visible());
    EXPECT_FALSE(again.backBar->visible());
}

TEST_F(LoginPopup, TheProviderSwitchesLayOutBothPanels)
{
    struct Case {
        // Kept as raw JSON values because the switches are read by truthiness: 0, an empty text,
        // null and false each count as off.
        QJsonValue fb, gg;
        // The tops of the three buttons that are present in each layout. The fewer provider
        // buttons are shown, the further these spread: play now sits at 55 with both, 86 with one
        // and 120 with none.
        double playNow, create, login;
        bool fbShown, ggShown;
    };
    const std::vector<Case> cases{{true, true, 55, 339, 463, true, true},
                                  {0, true, 86, 298, 441, false, true},
                                  {true, "", 86, 298, 441, true, false},
                                  {false, QJsonValue(), 120, 250, 430, false, false}};
    makeLobby();
    ASSERT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playNow);
        // Set before open() in each round, because the panels are laid out for the switches when
        // the popup is built.
        LobbyManifest::get().insert("OpenFacebook", c.fb);
        LobbyManifest::get().insert("OpenGoogle", c.gg);
        PopupLogin& p = open();
        CompoOtherWayToLogin& o = *p.otherWay();
        EXPECT_DOUBLE_EQ(o._btnPlayNow->top(), c.playNow);
        EXPECT_DOUBLE_EQ(o._btnCreateNewAccount->top(), c.create);
        EXPECT_DOUBLE_EQ(o._btnAccountLogin->top(), c.login);
        EXPECT_EQ(o._btnLoginFb->visible(), c.fbShown);
        EXPECT_EQ(o._btnLoginGG->visible(), c.ggShown);
        // A lone Google button takes a place of its own here. With both shown its top is not
        // checked.
        if (c.ggShown && !c.fbShown) {
            EXPECT_DOUBLE_EQ(o._btnLoginGG->top(), 192);
        }
        CompoLoginByUsernamePassword& f = *p.loginByUserPass();
        EXPECT_EQ(f._btnLoginFb->visible(), c.fbShown);
        EXPECT_EQ(f._btnLoginGG->visible(), c.ggShown);
        // The form makes room for a provider row: its first field sits at 40 if at least one
        // button is shown and at 75 if there is none.
        EXPECT_DOUBLE_EQ(f._bgSkinTextFieldUsername->y(), c.fbShown || c.ggShown ? 40 : 75);
        // True when exactly one provider is on. Its button must then stand in the middle of the
        // group instead of keeping its half of the pair.
        if (c.fbShown != c.ggShown) {
            auto& shown = c.fbShown ? *f._btnLoginFb : *f._btnLoginGG;
            EXPECT_DOUBLE_EQ(shown.x(), f.groupWidth() / 2); // alone, centred
        }
        lobby->popupManager->hidePopup();
        frames(2);
    }
}

// A language manager whose reload answers only when the test says so.
class SlowLanguage : public lobbytest::LobbyLanguage {
public:
    // Notes the module and keeps the callback instead of running it, so a reload stays open until
    // finish(). Only the latest callback is held; a second reload would replace the first.
    void reloadAssetLanguage(std::function<void()> cb, const QString& module) override
    {
        modules << module;
        pending = std::move(cb);
    }
    void finish()
    {
        // The callback is taken out before it runs, so a reload started from inside it can store a
        // new one without losing it. Calling finish() with nothing pending does nothing.
        auto cb = std::move(pending);
        pending = nullptr;
        if (cb)
            cb();
    }
    QStringList modules;
    std::function<void()> pending;
};

class SlowLanguageHub : public lobbytest::LobbyHub {
public:
    // Owned by the hub, so the pointer handed out below is good for as long as the hub lives.
    SlowLanguage slow;
    mirvo::ILanguageManager* languageManager() override { return &slow; }
};

TEST_F(LoginPopup, TheFlagsChangeTheLanguageInPlaceAndTheLobbyOnClosing)
{
    PopupLogin& p = open();
    // The flags keep a fixed order, and the later lines address them by index: 1 is "en" and 3 is
    // "km". The current language's flag is the one without a tint.
    ASSERT_EQ(p.flags().size(), 5u);
    const QStringList codes{"vi", "en", "ph", "km", "my"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.flags()[size_t(i)].code, codes[i]);
        EXPECT_EQ(p.flags()[size_t(i)].tinted, codes[i] != "en");
    }
    EXPECT_EQ(p.btnService->label->text(), "Support");
    // The current flag does nothing.
    tap(*p.flags()[1].control);
    frames(5);
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "en");
    // Offline: the notice, nothing changes.
    AppInfo::getInstance().isNetwork = false;
    tap(*p.flags()[3].control);
    // The notice is there straight after the tap, since no request is tried while offline.
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGeneral("CheckInternet"));
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "en");
    AppInfo::getInstance().isNetwork = true;

    // The texts, fonts and tints of the open popup change within the tap itself, with no frame in
    // between.
    tap(*p.flags()[3].control);
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "km");
    EXPECT_FALSE(p.flags()[3].tinted);
    EXPECT_TRUE(p.flags()[1].tinted);
    EXPECT_EQ(p.btnService->label->text(), hub.lobbyLanguage.textGame("key_text_service"));
    EXPECT_EQ(p.otherWay()->_btnPlayNow->label->format().font, "KhmerOS");
    EXPECT_NE(p.otherWay()->_btnLoginFb->label->format().font, "KhmerOS"); // the Facebook label keeps its first face
    // Counted while the popup is still open: choosing a language does not ask for the games again,
    // closing does. Exactly one new request may follow, carrying the new language.
    const int gamesBefore = ws.calls("gg").size();
    lobby->popupManager->hidePopup();
    ASSERT_TRUE(runUntil([&] { return ws.calls("gg").size() == gamesBefore + 1; }));
    EXPECT_EQ(ws.calls("gg").last().fields.value("l"), "km");

    // Changed and changed back: no broadcast, no reload.
    PopupLogin& q = open();
    tap(*q.flags()[1].control);
    // Back on "km", the language in force when this popup was opened, so the close finds nothing
    // to announce.
    tap(*q.flags()[3].control);
    lobby->popupManager->hidePopup();
    // A reload would send its game list request within this time, so the unchanged count means
    // that none was started.
    frames(60);
    EXPECT_EQ(ws.calls("gg").size(), gamesBefore + 1);
}

class LoginPopupReload : public lobbytest::LobbyTest {
protected:
    // Used in place of the fixture's hub, so that the language reload stays open for as long as
    // the test needs.
    SlowLanguageHub slowHub;
};

TEST_F(LoginPopupReload, ATapWhileTheTablesReloadIsIgnored)
{
    // The reload order is the language manager's; the popup asks for "Lobby" once.
    LobbyManifest::load(&slowHub);
    struct Host : ILobbyHost {
        std::shared_ptr<WaitingScence> busy;
        void showBehindLobby(bool) override {}
        WaitingScence* waiting() override { return busy.get(); }
        void logoutNotClearCache() override {}
    } host;
    host.busy = std::make_shared<WaitingScence>(&slowHub);
    auto layer = std::make_shared<PopupManager>(&slowHub, &host);
    stage->addChild(layer);
    layer->showLogin();
    auto* p = layer->content(PopupManager::contentLogin).get();
    ASSERT_TRUE(p);
    // The language changes at once, and the popup then stays busy until the tables have answered.
    p->onTouchFlag(0);
    EXPECT_TRUE(p->isBusyLoadAsset());
    // This tap falls within the open reload. Taking it would start a second reload and set "my";
    // the language and the single module entry show that it did neither.
    p->onTouchFlag(4);
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "vi");
    EXPECT_EQ(slowHub.slow.modules, QStringList{"Lobby"});
    slowHub.slow.finish();
    EXPECT_FALSE(p->isBusyLoadAsset());
    // The same tap works once the reload has answered. It starts a new reload, which is left open
    // for the last part of the test.
    p->onTouchFlag(4);
    EXPECT_EQ(AppInfo::getInstance().getKeyLanguage(), "my");
    // A reload that answers after the popup is gone reaches nothing.
    layer->hideAllPopup();
    frames(1);
    EXPECT_EQ(layer->content(PopupManager::contentLogin), nullptr);
    // Runs the callback kept from the last tap after its popup has been freed. It must notice that
    // and leave without touching the popup.
    slowHub.slow.finish();
    // The layer goes before the overlay, because it can still reach the overlay through the host.
    layer->destroy();
    layer->removeFromParent(true);
    host.busy->destroy();
}

TEST_F(LoginPopup, TheKeyboardLiftFollowsTheShownPanelsPasswordField)
{
    PopupLogin& p = open();
    PopupMain& frame = *lobby->popupManager->getPopupMain();
    // 370 is the frame's resting height, the value the lift starts from and returns to.
    EXPECT_DOUBLE_EQ(p.preY(), 370);
    EXPECT_DOUBLE_EQ(frame.y(), 370);
    loginPanel();
    hub.device.callBackKeyboardActive();
    const double lifted = frame.y();
    EXPECT_LT(lifted, 370);
    // pointInputActive is the field's line with the frame at rest, so adding the frame's shift
    // gives where the line is now. A field at 400, for example, needs a shift of -148, which puts
    // the frame at 222 and the field at 252.
    EXPECT_NEAR(p.loginByUserPass()->pointInputActive + (lifted - 370), 252, 0.01);
    hub.device.callBackKeyboardActive(); // already at the line: stays
    EXPECT_NEAR(frame.y(), lifted, 0.01);
    hub.device.callBackKeyboardDeActive();
    EXPECT_DOUBLE_EQ(frame.y(), 370);
    // The lift is worked out from the panel that is showing, so the panel is switched while the
    // keyboard is down and the next lift starts from rest.
    registerPanel();
    hub.device.callBackKeyboardActive();
    EXPECT_NEAR(p.registerPanel()->pointInputActive + (frame.y() - 370), 252, 0.01);
    EXPECT_LT(frame.y(), lifted); // the registration's field is lower
    // With the keyboard flag set, the first close only clears it.
    lobby->popupManager->hidePopup();
    // The keyboard callback above set the flag, so this hide is used up by clearing it and the
    // popup is still there.
    EXPECT_TRUE(lobby->popupManager->isShow());
    hub.device.callBackKeyboardDeActive();
    EXPECT_DOUBLE_EQ(frame.y(), 370);
}

TEST_F(LoginPopup, TheTermsLinkAndCustomerService)
{
    PopupLogin& p = open();
    // A reference to the hub's own configuration, so what is inserted here is what the popup reads
    // at the next tap.
    QJsonObject& config = hub.getConfigData();
    // The link for the current language comes first. "vi" has none here, so the second tap falls
    // back to the general LinkPrivacy.
    config.insert("PRIVACY_LINK", QJsonObject{{"en", "https://terms.example.test/en"}});
    // toObject() gives a copy, so the changed object has to be put back into the configuration.
    QJsonObject outLink = config.value("OUT_LINK").toObject();
    outLink.insert("LinkPrivacy", "https://terms.example.test/all");
    config.insert("OUT_LINK", outLink);
    tap(*p.labelLink);
    EXPECT_EQ(opened, QStringList{"https://terms.example.test/en"});
    AppInfo::getInstance().setKeyLanguage("vi");
    p.onTouchTerms();
    EXPECT_EQ(opened.last(), "https://terms.example.test/all");
    // A link that fails the address check never reaches the opener, from the
    // popup or from anywhere else that opens one.
    AppInfo::getInstance().setKeyLanguage("en");
    // Four ways to fail: a local file, a script, plain http, and https with no host. Each is tried
    // through the terms link and through openUrl(), and the count of 2 below must not move.
    for (const QString bad : {"file:///etc/passwd", "javascript:alert(1)", "http://terms.example.test/plain", "https://"}) {
        config.insert("PRIVACY_LINK", QJsonObject{{"en", bad}});
        p.onTouchTerms();
        AppInfo::getInstance().openUrl(bad);
    }
    EXPECT_EQ(opened.size(), 2);

    tap(*p.btnService);
    frames(30);
    // The service popup opens in a layer that belongs to the login popup, so the main layer keeps
    // the login popup as its content.
    auto service = p.subPopupManager()->content(PopupManager::contentService);
    ASSERT_TRUE(service);
    EXPECT_EQ(service->id, JsonKeys::ID_POPUP_SERVICE);
    EXPECT_TRUE(p.subPopupManager()->isShow());
    EXPECT_TRUE(lobby->popupManager->isShow()); // the login popup stays in the main layer
    EXPECT_EQ(lobby->popupManager->getPopupMain()->currentContent().get(), &p);
    // The own layer lies above the Lobby's busy overlay.
    EXPECT_GT(lobby->getChildIndex(p.subPopupManager().get()), lobby->getChildIndex(lobby->waitingScence.get()));
    // The login popup owns this layer. Closing everything in the main layer must free it too, or
    // the service popup would stay over the Lobby.
    std::weak_ptr<PopupManager> own = p.subPopupManager();
    lobby->popupManager->hideAllPopup();
    frames(2);
    EXPECT_TRUE(own.expired());
}

// --- what the player sees ----------------------------------------------------------------

class LoginScreens : public LoginPopup {
protected:
    // The twenty frames let fades end, so the picture and the layout audit see the panel at rest.
    // The audit is told which popup is under test before the shot is taken.
    void shoot(const QString& name, const QString& lang)
    {
        frames(20);
        testsupport::LayoutAudit audit;
        audit.setPopupUnderTest(lobby->popupManager->getPopupMain(), QStringLiteral("the sign-in popup"));
        lobbytest::shootLobbyScreen(name, lang, *stage, {}, &audit, QStringLiteral("login"));
        expectTermsClearOfTheServiceButton();
    }
    // The terms texts start right of the service button, whatever their length.
    void expectTermsClearOfTheServiceButton()
    {
        auto* p = lobby->popupManager->content(PopupManager::contentLogin).get();
        ASSERT_TRUE(p);
        // visible() speaks for the object alone, so the parents are walked up to the root: a label
        // on a hidden panel still calls itself visible.
        auto shown = [](const platform::DisplayObject* o) {
            for (; o; o = o->parent())
                if (!o->visible())
                    return false;
            return true;
        };
        // With the service button hidden there is nothing the terms could run into, and its bounds
        // would be a meaningless limit.
        if (!shown(p->btnService.get()))
            return;
        const QRectF service = p->btnService->getBounds(stage.get());
        for (const platform::DisplayObject* t : {static_cast<platform::DisplayObject*>(p->labelAgree.get()),
                                                 static_cast<platform::DisplayObject*>(p->labelLink.get())})
            if (shown(t)) {
                EXPECT_GE(t->getBounds(stage.get()).left(), service.right()) << testsupport::nameOf(*t).toStdString();
            }
    }
};

TEST_F(LoginScreens, EveryPanelInEveryLanguage)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        // Set before open(), so that the popup is built in this language rather than switched to
        // it.
        AppInfo::getInstance().setKeyLanguage(lang);
        PopupLogin& p = open();
        shoot("login_other_ways", lang);
        p.openLoginByUserPass();
        // The panels are taken from the open popup in each round, because the popup of the round
        // before has been freed.
        CompoLoginByUsernamePassword& form = *p.loginByUserPass();
        form._inputUsername->setText("nova");
        form._inputPassword->setText("nova-pass");
        shoot("login_name_password", lang);
        p.openRegister();
        shoot("login_register", lang);
        // The popup lifted above the soft keyboard, the registration's password field on the line.
        p.registerPanel()->_inputUsername->setText(QString::fromUtf8("kiri"));
        hub.device.callBackKeyboardActive();
        shoot("login_keyboard_lift", lang);
        hub.device.callBackKeyboardDeActive();
        // While the keyboard flag is set, hidePopup() only clears it and leaves the popup open.
        // Clearing it here makes the next line close the popup, so the next language gets a new
        // one.
        AppInfo::getInstance().setKeyBoardActive(false);
        lobby->popupManager->hidePopup();
        frames(2);
    }
}

TEST_F(LoginScreens, ARefusalNoticeOverThePopupInEveryLanguage)
{
    for (const QString& lang : testsupport::screenLanguages()) {
        SCOPED_TRACE(lang.toStdString());
        AppInfo::getInstance().setKeyLanguage(lang);
        PopupLogin& p = open();
        // A real notice box takes the place of the recorded texts, because the picture has to show
        // it over the popup.
        auto box = std::make_shared<mirvo::PopupNotify>(&hub, &hub.lobbyLanguage, &hub.assets);
        stage->addChild(box);
        hub.realNotify = box.get();
        CompoRegister& form = registerPanel();
        // The same text as user name and display name gives code 4, a refusal with a message of
        // its own.
        form._inputUsername->setText("alpha1");
        form._inputDisplayName->setText("alpha1");
        form._inputPassword->setText("pw-one");
        form.attemptRegister();
        // Both conditions are needed: the notice has to be up and the busy overlay down, or the
        // overlay would be in the picture.
        ASSERT_TRUE(runUntil([&] { return box->isShow() && !busy(); }));
        frames(40);
        testsupport::LayoutAudit audit;
        audit.setPopupUnderTest(box.get(), QStringLiteral("the refusal notice"));
        lobbytest::shootLobbyScreen("login_refusal_notice", lang, *stage, {}, &audit, QStringLiteral("login"));
        EXPECT_EQ(p.registerPanel()->_messagesError, coded("key_error_display_register_same_username", 4));
        // The hub holds a plain pointer to the box, so it is taken back before the box is removed
        // and released at the end of the round.
        hub.realNotify = nullptr;
        box->removeFromParent(true);
        lobby->popupManager->hideAllPopup();
        frames(2);
    }
}

} // namespace
