// The login popup against the test portal: field checks and refusal
// tables, the remember rules, the four ways in with their stores, the
// provider doubles, late and hung replies, panels, flags, the keyboard lift
// and the screenshots of every panel.
#include "LobbyTestHub.h"

#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popuplogin/CompoLoginByUsernamePassword.h"
#include "lobby/popup/popuplogin/CompoOtherWayToLogin.h"
#include "lobby/popup/popuplogin/CompoRegister.h"
#include "lobby/popup/popuplogin/LoginFieldChecks.h"
#include "lobby/popup/popuplogin/PopupLogin.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "lobby/popup/popuplogin/SignInFlow.h"
#include "platform/display/Touch.h"
#include "platform/extensions/ScriptedSocialSignIn.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Network.h"

#include <gtest/gtest.h>

using namespace mirvo::lobby;
using testportal::LobbyPortal;
using testportal::WebServicePortal;
using Answer = WebServicePortal::Answer;
using mirvo::AppInfo;

namespace {

// Length is counted in UTF-16 units, as QString counts it, so units(21) sits exactly one past a
// limit of 20. The plain letter keeps a row clear of the special-character rules.
QString units(int n, QChar c = QLatin1Char('a')) { return QString(n, c); }

// --- the rules, as tables --------------------------------------------------------

TEST(LoginFieldChecks, TheSignInFormReportsTheFirstFailingCheckOnTheTextsAsTyped)
{
    const QString astral = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units
    struct Case {
        // The empty string as key means that the form passes.
        QString user, pass, key;
    };
    // Both fields take 3 to 20 units, and the rows stand on either side of each edge: 2 and 3, 20
    // and 21. The name is judged before the password, so two units with an empty password report
    // the short name. Eleven emoji are 22 units and fail; counted as characters they would be 11
    // and pass.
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
        // All rows share one expectation line, so the trace is what tells which row failed.
        SCOPED_TRACE((c.user + "|" + c.pass).toStdString());
        EXPECT_EQ(LoginFieldChecks::signIn(c.user, c.pass), c.key);
    }
}

// The last row shows that a single blank counts as filled in. Length and character rules are not
// applied here; they come in only when a refusal code is turned into a text, as the next table
// shows.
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
        int code;
        QString user, display, pass, key;
    };
    // One UTF-16 unit, so "ab" plus this letter has the minimum length of 3 and the row gets past
    // the length check to the character check.
    const QString breve = QString::fromUtf8("ă");
    // The code picks the field to explain: 2 the user name, 4 the display name, 8 the password.
    // That field's text is then examined for a local reason, and a generic key answers when none
    // is found: "nova1" as both names is reported as the same, while "Nova1" differs in case and
    // gets the generic key. Codes 3 and 14 have one key each whatever was typed, and 7, 5 and 6666
    // give an empty key.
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

class LoginPopup : public lobbytest::LobbyTest {
protected:
    // The base SetUp must run first: it assigns hub.config as a whole, which would wipe the
    // entries inserted here, and it resets the two web-service singletons that are initialised
    // below. AppInfo received its own copy of the config in the base, so these three entries are
    // seen through the hub only.
    void SetUp() override
    {
        LobbyTest::SetUp();
        // The portal is reached over https, so its certificate authority has to be trusted before
        // the first call. A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        hub.config.insert("wsFullPath", ws.httpsUrl());
        hub.config.insert("decryptKey", lobbyPortal.decryptKey());
        hub.config.insert("googleServiceId", "google-server-client-1");
        mirvo::WebserviceApi::getInstance().init(&hub, ws.httpsUrl(), {});
        mirvo::WebserviceLog::getInstance().init(&hub, ws.logHttpsUrl());
        // Addresses are collected instead of opened. The lambda holds this fixture, so TearDown
        // has to replace it before the fixture is destroyed.
        platform::UrlOpener::setOpener([this](const QString& url) { opened << url; });
    }
    // The sign-in services and the opener are static and outlive a test, so they are cleared here
    // to keep one case from leaking into the next.
    void TearDown() override
    {
        platform::FacebookSignIn::setService(nullptr);
        platform::GoogleSignIn::setService(nullptr);
        platform::UrlOpener::setOpener({});
        LobbyTest::TearDown();
    }
    // The Lobby with its first calls answered, then the login popup shown in full.
    PopupLogin& open()
    {
        // The Lobby is built once per test; later calls only show the popup again, which lets a
        // test close and reopen it. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        if (!lobby) {
            makeLobby();
            EXPECT_TRUE(runUntil([&] { return lobby->isGetConfigSuccess() && ws.calls("gg").size() == 1; }));
        }
        lobby->popupManager->showLogin();
        // Half a second of virtual time, 30 frames at 1/60, for the popup to come up.
        frames(30);
        return *popup();
    }
    // Looked up afresh each time, because closing the popup drops its content. References taken
    // from it, such as a panel's form, must not be used after that. Answers null when there is no
    // login content.
    PopupLogin* popup() const
    {
        return dynamic_cast<PopupLogin*>(lobby->popupManager->content("contentLogin").get());
    }
    // Sends a press and a release with the same touch id at the button's centre, so the tap takes
    // the stage's touch path instead of calling the button's handler directly.
    void tap(platform::DisplayObject& o)
    {
        const QPointF c = o.getBounds(stage.get()).center();
        stage->processTouch(7, platform::TouchPhase::Began, c);
        stage->processTouch(7, platform::TouchPhase::Ended, c);
    }
    bool busy() const { return lobby->waitingScence && lobby->waitingScence->visible(); }
    QString text(const QString& key) { return hub.lobbyLanguage.textGame(key); }
    // The form in which a refusal appears: the translated text, then the code in brackets, so code
    // 8 ends in " [8]".
    QString coded(const QString& key, int code) { return QString("%1 [%2]").arg(text(key)).arg(code); }
    // The portal counts badly signed or misordered calls, so this belongs at the end of a test,
    // once its calls have been made.
    void expectCleanCalls()
    {
        EXPECT_EQ(ws.signatureFailures(), 0);
        EXPECT_EQ(lobbyPortal.fieldOrderFailures(), 0);
    }
    CompoLoginByUsernamePassword& loginPanel()
    {
        // Needs a popup on show, so open() comes first. The ten frames let the panel change settle
        // before the form is used.
        PopupLogin& p = *popup();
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
    // The popup reports itself hidden before its content has to be gone, hence the two frames
    // between those checks.
    void closedAndSignedIn(int kind)
    {
        EXPECT_TRUE(AppInfo::getInstance().hasLogin());
        EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), kind);
        EXPECT_FALSE(lobby->popupManager->isShow());
        frames(2);
        EXPECT_EQ(popup(), nullptr);
        EXPECT_FALSE(busy());
    }

    // The order matters: each portal is built on the one declared before it, and destruction runs
    // in reverse.
    testportal::TestPortal portal;
    WebServicePortal ws{portal};
    LobbyPortal lobbyPortal{ws};
    QStringList opened;
};

TEST_F(LoginPopup, TheNameAndPasswordFormSendsNothingUntilItsChecksPassAndShowsTheFirstFailure)
{
    open();
    CompoLoginByUsernamePassword& form = loginPanel();
    form._inputUsername->setText("");
    form._inputPassword->setText("whatever");
    form.attemptSignIn();
    form._inputUsername->setText("no");
    form.attemptSignIn();
    form._inputUsername->setText("nova");
    form._inputPassword->setText("");
    form.attemptSignIn();
    // Gives a request sent by mistake time to reach the portal, so that the empty list of calls
    // below means something.
    frames(10);
    // Fatal, because the next lines index the three notices.
    ASSERT_EQ(hub.notify.shown.size(), 3);
    EXPECT_EQ(hub.notify.shown[0], "Username is blank!");
    EXPECT_EQ(hub.notify.shown[1], "Username too short");
    EXPECT_EQ(hub.notify.shown[2], "Password is blank!");
    EXPECT_TRUE(ws.calls("lf").isEmpty());
    EXPECT_EQ(form._inputUsername->text(), "nova"); // the inputs keep their texts
    EXPECT_TRUE(lobby->popupManager->isShow());

    // Return in the user-name input moves on without a check; in the password input it attempts.
    form._inputUsername->setText("");
    // The name is blank at this point, so a check made on this key would have added a fourth
    // notice.
    form._inputUsername->dispatchEventWith(platform::TextInput::ENTER);
    EXPECT_TRUE(form._inputPassword->hasFocus());
    EXPECT_EQ(hub.notify.shown.size(), 3);
    form._inputPassword->dispatchEventWith(platform::TextInput::ENTER);
    EXPECT_EQ(hub.notify.shown.last(), "Username is blank!");
}

TEST_F(LoginPopup, ASignInWithNameAndPasswordStoresKindCredentialsAndTheRememberRecordThenClosesAll)
{
    struct Case {
        bool remember;
        QString expectedPass;
    };
    // Both rounds run in one test. The second starts with the first round's record still stored,
    // so its empty password shows that nothing remembered is left behind once the box is off.
    for (const Case& c : {Case{true, "nova-pass-1"}, Case{false, ""}}) {
        SCOPED_TRACE(c.remember);
        RememberPass::saveIsRememberPass(c.remember);
        open();
        CompoLoginByUsernamePassword& form = loginPanel();
        form._inputUsername->setText("nova");
        form._inputPassword->setText("nova-pass-1");
        tap(*form._btnLoginWithUserPass);
        EXPECT_TRUE(busy());
        ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
        closedAndSignedIn(AppInfo::USERNAME_PASSWORD);
        // The last call is this round's own; the first round's may still be in the list.
        const auto call = ws.calls("lf").last();
        EXPECT_EQ(call.fields.value("pw"), LobbyPortal::passwordDigest("nova-pass-1"));
        AppInfo& app = AppInfo::getInstance();
        EXPECT_EQ(app.getKeyUserName(), "nova");
        // Two forms of the password are kept apart: the digest as the sign-in credential, the
        // typed text only in the remember record.
        EXPECT_EQ(app.getKeyPassword(), LobbyPortal::passwordDigest("nova-pass-1")); // d.pw, in the protected store
        const auto record = RememberPass::getData();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->value("username").toString(), "nova");
        EXPECT_EQ(record->value("pass").toString(), c.expectedPass); // as typed, never the digest
        // The general settings must not hold the password, whichever way the box is set.
        EXPECT_FALSE(app.settingStorage().get("remember_pass").toObject().contains("pass"));
        EXPECT_EQ(LoginApi::myCoin, 125000);
        // Takes back the sign-in so that the next round begins signed out.
        app.setHasLogin(false);
    }
    expectCleanCalls();
}

TEST_F(LoginPopup, RefusedSignInsShowTheirCodeAndStoreNothing)
{
    // The password used for this account below is its right one, so the lock is what gets refused,
    // with code 7 and not 8.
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
        // Read after the attempt on purpose: a notice from the form's own checks would already be
        // counted, and the wait would run out. Only a notice that comes later, with the reply,
        // ends it.
        const int before = hub.notify.shown.size();
        ASSERT_TRUE(runUntil([&] { return hub.notify.shown.size() > before; }));
        EXPECT_EQ(hub.notify.shown.last(), coded(c.key, c.code));
        EXPECT_FALSE(busy());
        EXPECT_TRUE(lobby->popupManager->isShow());
        // Comparing addresses shows that the panel was kept and not rebuilt, so the typed texts
        // are still in the same inputs.
        EXPECT_EQ(popup()->loginByUserPass().get(), &form); // on the panel it showed
    }
    EXPECT_FALSE(AppInfo::getInstance().hasLogin());
    EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), 0);
    EXPECT_FALSE(RememberPass::getData());
    expectCleanCalls();
}

// Each block reopens the popup because the form is filled from the store when it opens. The
// block's scope also ends the form reference, which is stale once the popup has been hidden.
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
    // The box is ticked before the record is saved, since a sign-in with it off keeps an empty
    // password.
    RememberPass::save("nova", "nova-pass-1");
    {
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_TRUE(form.isRememberPass());
        EXPECT_EQ(form._inputUsername->text(), "nova");
        EXPECT_EQ(form._inputPassword->text(), "nova-pass-1");
        EXPECT_TRUE(form._inputPassword->displayAsPassword());
        EXPECT_TRUE(form.holdsRememberedPassword());
        // Unticking saves the flag at once and erases the remembered password.
        form.toggleRemember();
        // Read while the popup is still open: unticking takes effect without a sign-in. Only the
        // password goes; the user name stays for the next opening.
        EXPECT_FALSE(RememberPass::getIsRememberPass());
        EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "");
        EXPECT_EQ(RememberPass::getData()->value("username").toString(), "nova");
        lobby->popupManager->hidePopup();
        frames(2);
    }
    // Unticked: a password stored by an older run is not brought back.
    app.setRememberPass(QJsonObject{{"username", "nova"}, {"pass", "nova-pass-1"}});
    {
        // The record above went straight into AppInfo, past RememberPass, so the store does hold a
        // password while the box is off.
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_FALSE(form.isRememberPass());
        EXPECT_EQ(form._inputUsername->text(), "nova");
        EXPECT_TRUE(form._inputPassword->text().isEmpty());
        lobby->popupManager->hidePopup();
        frames(2);
    }
    // A clear-text record left by an earlier version moves into the protected store.
    RememberPass::saveIsRememberPass(true);
    // The protected record has to be emptied first, or it would still answer with "nova" and the
    // clear-text one would not be needed.
    app.setRememberPass(std::nullopt);
    app.settingStorage().set("remember_pass", QJsonObject{{"username", "kiri"}, {"pass", "kiri-pass-2"}});
    {
        CompoLoginByUsernamePassword& form = *open().loginByUserPass();
        EXPECT_EQ(form._inputUsername->text(), "kiri");
        EXPECT_EQ(form._inputPassword->text(), "kiri-pass-2");
        // Both halves of the move are checked: the password has left the general settings, and the
        // protected store now has it.
        EXPECT_FALSE(app.settingStorage().get("remember_pass").toObject().contains("pass"));
        EXPECT_EQ(app.getRememberPass()->value("pass").toString(), "kiri-pass-2");
    }
}

TEST_F(LoginPopup, TheEyeRevealsOnlyWhatWasTypedInThisOpening)
{
    RememberPass::saveIsRememberPass(true);
    RememberPass::save("nova", "nova-pass-1");
    CompoLoginByUsernamePassword& form = *open().loginByUserPass();
    ASSERT_EQ(form._inputPassword->text(), "nova-pass-1");
    // The field holds a password filled in from the store, so revealing it would show it to
    // whoever sits at the device. The field is emptied instead.
    form.toggleShowPassword();
    // The remembered password is dropped from the field instead of being shown.
    EXPECT_FALSE(form._inputPassword->displayAsPassword());
    EXPECT_TRUE(form._inputPassword->text().isEmpty());
    EXPECT_EQ(RememberPass::getData()->value("pass").toString(), "nova-pass-1"); // the store keeps it
    form._inputPassword->setText("typed-now");
    // The input is unmasked here, so this tap masks it and the next reveals it again. The text
    // survives both because it was typed and no longer counts as remembered.
    form.toggleShowPassword();
    form.toggleShowPassword();
    EXPECT_FALSE(form._inputPassword->displayAsPassword());
    EXPECT_EQ(form._inputPassword->text(), "typed-now");
    form.toggleShowPassword();
    EXPECT_TRUE(form._inputPassword->displayAsPassword()); // two taps: masked again

    // The eye on this panel is a plain switch from the start: masked, shown, masked.
    CompoRegister& reg = *popup()->registerPanel();
    EXPECT_TRUE(reg._inputPassword->displayAsPassword());
    reg.toggleShowPassword();
    reg.toggleShowPassword();
    EXPECT_TRUE(reg._inputPassword->displayAsPassword());
}

TEST_F(LoginPopup, PlayNowSignsInAsTheDevicesAccountAndClosesAllPopups)
{
    open();
    tap(*popup()->otherWay()->_btnPlayNow);
    EXPECT_TRUE(busy());
    // About 6.7 seconds of virtual time. If the answer arrives within them, the wait below returns
    // at once.
    frames(400); // no self-hide on this path: up until the answer
    ASSERT_TRUE(runUntil([&] { return !lobby->popupManager->isShow(); }));
    closedAndSignedIn(AppInfo::INSTANT);
    EXPECT_EQ(ws.calls("pn").size(), 1);
    // The account is tied to the fingerprint id that TestDevice reports.
    EXPECT_EQ(ws.calls("pn").first().fields.value("mid"), "finger-1");
    EXPECT_TRUE(lobby->header->userInfoVisible());
    expectCleanCalls();

    // A refusal shows its notice and stores nothing.
    AppInfo::getInstance().setHasLogin(false);
    // The successful sign-in left its kind behind; without this reset the check for 0 below could
    // not tell whether the refusal stored anything.
    AppInfo::getInstance().setKeyLogin(0);
    // The reply itself arrives normally but carries code 7 and no data.
    ws.script("pn", Answer::ok(QJsonValue(), 7));
    open();
    popup()->flow()->playNow();
    // Relies on the first half having shown no notice; an earlier one would end this wait before
    // the refusal came in.
    ASSERT_TRUE(runUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown.last(), coded("error_account_lock", 7));
    EXPECT_EQ(AppInfo::getInstance().getKeyLogin(), 0);
    EXPECT_FALSE(busy());
    // Unlike a success, a refusal leaves the popup open for another try.
    EXPECT_TRUE(lobby->popupManager->isShow());
}

} // namespace
