/*
 * Checks and sends the account forms. ProfileForm lays out a list of rows and runs one submit
 * path: onTouchBtnEdit asks the subclass for the first failed rule, then passes its request() to
 * sendAccountCall, and answerForm shows the result. A subclass supplies the rows, the rules, the
 * parameters and optionally a step to run after success. PopupEditDisplayName has its own layout
 * and answer handling but sends through the same helper. A form can close before its answer
 * arrives, so the callbacks hold copies and a weak reference to the popup layer, and m_sending
 * keeps a second request from starting.
 */
#include "lobby/popup/popupprofile/ProfileForms.h"

#include "general/widgets/ButtonUtils.h"
#include "lobby/popup/popupprofile/PopupProfile.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/kit/FormKit.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Transitions.h"
#include "platform/display/Touch.h"
#include "platform/runtime/Json.h"

#include <QRegularExpression>
#include <QUrl>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {

// A row is an icon column of 50, a gap of 10 and a plate of 434, together 494. FIRST_ROW_CENTRE is
// the middle of row 0, from which rowCentre() counts down.
constexpr double FIELD_W = 434, FIELD_H = 74, ICON_W = 50, FIRST_ROW_CENTRE = 120;
constexpr double BUTTON_W = 167, BUTTON_H = 59;

// Falls back to the key itself when there is no language manager.
QString gameText(ILanguageManager* texts, const QString& key) { return texts ? texts->textGame(key) : key; }

// The first rule's key that is not "", in the order given.
QString firstFailed(std::initializer_list<QString> keys)
{
    // The list is complete before this runs, so each rule has already been evaluated. The order
    // decides only which failure the player sees first.
    for (const QString& key : keys)
        if (!key.isEmpty())
            return key;
    // An empty key means that all the rules passed.
    return {};
}

// Calls that carry a password or account data go over HTTPS only.
bool serviceIsHttps(IPreloader* hub)
{
    if (!hub)
        return false;
    const QUrl url(platform::json::textOr(hub->getConfigData(), "wsFullPath"));
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Profile names and passwords: 3 to 15 units.
QString profileLength(const QString& text, const char* emptyKey, const char* shortKey, const char* longKey)
{
    return kit::lengthRule(text, 15, emptyKey, shortKey, longKey);
}

// Shows the answer of an account form on the layer that showed it, also
// after the form is gone.
void answerForm(const std::weak_ptr<platform::DisplayObject>& layerRef, ILanguageManager* texts, const WebReply& reply,
                const QString& successKey, const std::function<void()>& successStep)
{
    // The lock fails when the layer is gone. Nothing is shown then, but the success step still
    // runs, because the change has been made on the server.
    auto layer = std::dynamic_pointer_cast<PopupManager>(layerRef.lock());
    const bool ok = reply.handled() && reply.codeIs(K::SUCCESS);
    if (layer)
        layer->hideWaiting();
    if (ok) {
        if (layer) {
            // The form closes only on success. After a refusal it stays open with its inputs, so
            // the player can correct them and send again.
            layer->hideAllPopup();
            layer->showNotifyError(gameText(texts, successKey));
        }
        // Empty for forms that have nothing to do afterwards.
        if (successStep)
            successStep();
        return;
    }
    if (layer)
        layer->showNotifyByErrorCode(reply.noticeCode());
}

using LayerRef = std::weak_ptr<platform::DisplayObject>;

// Sends an account form's call behind the busy overlay, over HTTPS only:
// account data never leave the device in the clear. `done` runs first on
// either answer; no answer shows its code on the layer, if still there.
void sendAccountCall(IPreloader* hub, PopupManager* manager, const IWebService::Params& params, bool signActionOnly,
                     std::function<void()> done, std::function<void(const LayerRef&, const WebReply&)> answer)
{
    IWebService* ws = hub ? hub->webService() : nullptr;
    // Stays empty without a manager; the lock then fails and the visible parts are skipped, while
    // `done` still runs.
    LayerRef layerRef;
    if (manager) {
        manager->showWaiting();
        layerRef = manager->weak_from_this();
    }
    // Serves both a call that cannot start and a call without an answer, so both look the same to
    // the player.
    auto onError = [done, layerRef](const QString&) {
        done();
        if (auto layer = std::dynamic_pointer_cast<PopupManager>(layerRef.lock())) {
            layer->hideWaiting();
            layer->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
        }
    };
    if (!ws || !serviceIsHttps(hub)) {
        // Posted, so `done` does not run while the caller is still inside its submit method.
        platform::post([onError] { onError(QString()); });
        return;
    }
    IWebService::CallOptions options;
    // The action has to be the first parameter, because only that one is put in the list to sign.
    if (signActionOnly)
        options.arrSign = {params.first()};
    ws->call(
        params,
        [done, layerRef, answer, onError](const WebReply& reply) {
            if (!reply.received()) {
                onError(reply.errorText());
                return;
            }
            // Runs before the answer is handled, while the form is normally still there; answering
            // may close it.
            done();
            answer(layerRef, reply);
        },
        std::move(options));
}

// An input 20 in from the left of a "bgContent" plate of FIELD_W x FIELD_H.
struct InputField {
    std::shared_ptr<platform::Sprite> box = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::TextInput> input = std::make_shared<platform::TextInput>();
};

InputField inputField(platform::AssetManager* assets, double inputWidth, double x, double y)
{
    InputField f;
    // The plate goes in first so that the input lies on top of it.
    f.box->addChild(kit::panel(assets, "bgContent", FIELD_W, FIELD_H));
    f.box->setPosition(x, y);
    f.input->setSize(inputWidth, FIELD_H);
    f.input->setPosition(20, 0);
    f.box->addChild(f.input);
    return f;
}

} // namespace

// --- checks ---------------------------------------------------------------------

bool ProfileChecks::isEmail(const QString& text)
{
    // \w as ASCII letters, digits and the underscore.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9_.-]+@[A-Za-z0-9_][A-Za-z0-9_.-]+\\.[A-Za-z0-9_.-]*[a-z][a-z]$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// Reports one problem at a time, phone before e-mail and empty before malformed, and returns an
// empty key when both are fine.
QString ProfileChecks::editProfile(const QString& phone, const QString& email)
{
    if (phone.isEmpty())
        return "key_error_phone_is_empty";
    if (!StringUtils::isNumber(phone) || phone.size() > PHONE_MAX_UNITS)
        return "key_error_phone_not_validate";
    if (email.isEmpty())
        return "key_error_email_is_empty";
    // The length is tested first, so the pattern never runs on an overlong text.
    if (email.size() > EMAIL_MAX_UNITS || !isEmail(email))
        return "key_error_email_not_validate";
    return {};
}

QString ProfileChecks::editProfileFull(const QString& un, const QString& dn, const QString& phone, const QString& email,
                                       const QString& pw, const QString& confirm)
{
    // The rules follow the rows from top to bottom, so the message names the uppermost field that
    // fails. With "player1" as both user name and display name, the "same as user name" key is
    // returned even if the phone is empty too. The confirmation is compared last, after the
    // password itself has passed.
    return firstFailed({profileLength(un, "key_name_register_empty", "key_error_username_login_short",
                                      "key_error_username_login_long"),
                        profileLength(dn, "key_name_register_nickname", "key_error_display_register_short",
                                      "key_error_display_register_long"),
                        dn == un ? "key_error_display_register_same_username" : "", editProfile(phone, email),
                        profileLength(pw, "key_pass_register_empty", "key_error_pass_register_short",
                                      "key_error_pass_register_long"),
                        pw == un ? "key_error_pass_register_same_username" : "",
                        confirm != pw ? "key_error_pass_confirm_pass_not_same" : ""});
}

QString ProfileChecks::changePassword(const QString& op, const QString& np)
{
    // Both lengths come before the comparison: two empty fields are reported as a missing old
    // password, while "secret1" in both is reported as unchanged.
    return firstFailed({profileLength(op, "key_pass_change_old_empty", "key_error_old_pass_register_short",
                                      "key_error_old_pass_register_long"),
                        profileLength(np, "key_pass_change_new_empty", "key_error_new_pass_register_short",
                                      "key_error_new_pass_register_long"),
                        np == op ? "key_error_pass_confirm_pass_same" : ""});
}

// This form has bounds of its own; the full profile form checks its display name with
// profileLength instead.
QString ProfileChecks::displayName(const QString& name)
{
    // The bounds the form's rule text states ("5-16").
    const char* length = name.isEmpty()                           ? "key_name_register_nickname"
                         : name.size() < DISPLAY_NAME_MIN_LENGTH ? "key_error_display_register_short"
                         : name.size() > DISPLAY_NAME_MAX_LENGTH ? "key_error_display_register_long"
                                                                 : "";
    // The length comes first, so a name of four characters is told that it is too short, whatever
    // symbols it contains.
    return firstFailed({QString::fromLatin1(length), JsonKeys::hasSpecialSymbol(name) ? "key_error_displayname_special" : ""});
}

// --- the shared form ---------------------------------------------------------------

ProfileForm::ProfileForm(IPreloader* preloader, PopupManager* manager, unsigned formId, const QString& formTitle,
                         double width, double height)
    : ContentGeneral(preloader, manager), m_width(width), m_height(height)
{
    // Only stores the settings. The subclass constructor must call build() with its rows; the form
    // has no inputs before that.
    id = formId;
    title = formTitle;
    isShowTitle = true;
    m_inputStyles = kit::styles(30, 30, 30, QColor(0xFF, 0xFF, 0xFF), QStringLiteral("left"));
}

// With a gap of 20 the rows are centred at 120 and 214; with a gap of 10, six rows run from 120 to
// 540 in steps of 84. It depends on m_gap, which build() sets before its first use.
double ProfileForm::rowCentre(int i) const { return FIRST_ROW_CENTRE + i * (FIELD_H + m_gap); }

void ProfileForm::build(const std::vector<Row>& rows, double gap, const kit::Styles& acceptStyles)
{
    // inputs and m_rows run in parallel, index for index; onUpdateLanguage relies on this to find
    // the prompt of each input.
    m_rows = rows;
    m_gap = gap;
    m_acceptStyles = acceptStyles;
    auto area = std::make_shared<platform::Sprite>();
    addChild(area);
    // Centres the row: on a form 532 wide this is (532 - 494) / 2 = 19, so the plate starts at 79.
    const double left = (m_width - (ICON_W + 10 + FIELD_W)) / 2;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& r = rows[size_t(i)];
        const double cy = rowCentre(i);
        auto icon = kit::image(assetManager, r.icon);
        // Icons differ in size, so each is centred in the 50 wide column and on the middle of its
        // row.
        icon->setPosition(left + (ICON_W - icon->width()) / 2, cy - icon->height() / 2);
        area->addChild(icon);
        auto [field, input] = inputField(assetManager, r.inputWidth, left + ICON_W + 10, cy - FIELD_H / 2);
        area->addChild(field);
        input->setDisplayAsPassword(r.password);
        if (r.digits)
            input->setRestrict(QStringLiteral("0-9"));
        // Rows that do not name a limit use the default of Row.
        input->setMaxChars(r.maxUnits);
        inputs.push_back(input);
        // A plain pointer, because the input owns its listeners: capturing the shared pointer
        // would make the input keep itself alive.
        platform::TextInput* raw = input.get();
        input->addEventListener(platform::TextInput::FOCUS_IN, [this, raw, i](platform::Event&) {
            // The prompt is cleared while the player types and comes back from m_prompts when the
            // focus leaves.
            raw->setPrompt(QString());
            // Forms that watch one fixed point ignore the focus; the others move the point to the
            // row being edited.
            if (!m_watchOnShow)
                watchPoint(rowCentre(i));
        });
        input->addEventListener(platform::TextInput::FOCUS_OUT,
                                [this, raw](platform::Event&) { raw->setPrompt(m_prompts.value(raw)); });
        if (r.eye) {
            auto eye = kit::image(assetManager, "icon-eye-off");
            // Half an icon width stays free on the right. An eye 40 wide starts at 434 - 40 - 20 =
            // 374 and ends at 414.
            eye->setPosition(FIELD_W - eye->width() - eye->width() / 2, (FIELD_H - eye->height()) / 2);
            field->addChild(eye);
            // Gets an entry only for rows with an eye, so its index equals the row index only as
            // long as no row above lacks one.
            eyes.push_back(eye);
        }
    }
    std::vector<platform::TextInput*> chain;
    for (const auto& input : inputs)
        chain.push_back(input.get());
    // The Enter key leads to the same method as the button, so both get the same checks and the
    // same lock against sending twice.
    kit::chainOnEnter(chain, [this] { onTouchBtnEdit(); });
    btnAccept = kit::labelButton(assetManager, "btnGreen", BUTTON_W, BUTTON_H);
    // The middle of the button lies at 372 - 20 - 29.5 = 322.5 on the low forms and at 620.5 on
    // the one that is 670 high.
    btnAccept.root->setPosition(m_width / 2, m_height - 20 - BUTTON_H / 2);
    addChild(btnAccept.root);
    kit::onTap(btnAccept.root, [this] { onTouchBtnEdit(); });
    // Fills in the label and the prompts, so it has to follow the creation of the inputs and the
    // button.
    onUpdateLanguage(nullptr);
    doneInit = true;
}

void ProfileForm::onUpdateLanguage(platform::Event*)
{
    if (isDestroyed())
        return;
    btnAccept.label->setText(gameText(languageManager, "key_text_update"));
    kit::styleByLanguage(*btnAccept.label, m_acceptStyles);
    for (size_t i = 0; i < inputs.size(); ++i) {
        Localize::fixFontLocalizeTextInput(*inputs[i], m_inputStyles.en, m_inputStyles.km, m_inputStyles.my);
        const QString prompt = gameText(languageManager, m_rows[i].promptKey);
        m_prompts.insert(inputs[i].get(), prompt);
        // The prompt of a focused input is only stored, not shown; its FOCUS_OUT listener then
        // puts up the one in the new language.
        if (!inputs[i]->hasFocus())
            inputs[i]->setPrompt(prompt);
    }
}

void ProfileForm::onTouchBtnEdit()
{
    // One request at a time: the busy overlay hides itself after 3 s, the
    // button stays shut until the answer.
    if (m_sending || isDestroyed())
        return;
    // The subclass decides the rules; a failure is shown and nothing is sent, so the button stays
    // usable.
    const QString failed = firstFailedCheck();
    if (!failed.isEmpty()) {
        _msgError = gameText(languageManager, failed);
        if (popupManager)
            popupManager->showNotifyError(_msgError);
        return;
    }
    // Locked before the call and released by finishSending on either outcome. The flag also stops
    // the Enter key, which the disabled button would not.
    m_sending = true;
    btnAccept.root->setTouchable(false);
    // Taken now and by value, because the answer may arrive after the form is gone. successStep()
    // also copies the entered texts at this moment.
    ILanguageManager* texts = languageManager;
    const QString key = successKey();
    const std::function<void()> step = successStep();
    sendAccountCall(
        preloader, popupManager, request(), signsActionOnly(),
        [this, guard = m_guard.ticket()] {
            // Only this part touches the form, so only this part needs the guard; the answer
            // handler works without it.
            if (guard.valid())
                finishSending();
        },
        [texts, key, step](const LayerRef& layer, const WebReply& reply) { answerForm(layer, texts, reply, key, step); });
}

void ProfileForm::finishSending()
{
    m_sending = false;
    if (btnAccept.root)
        btnAccept.root->setTouchable(true);
}

void ProfileForm::watchPoint(double formY)
{
    m_watchY = formY;
    // The point is given in the form's own coordinates and has to be converted to global and then
    // to screen coordinates, which depend on where the form stands now.
    const QPointF g = localToGlobal(QPointF(0, formY));
    setKeyboardPoint(AppInfo::getInstance().getPointPositionToScreen(g.x(), g.y()).y());
}

void ProfileForm::cbShowComplete()
{
    // Set once the form is fully shown. Forms with m_watchOnShow false do this on focus instead.
    if (m_watchOnShow)
        setPosYInputActiveKeyBoard();
}

void ProfileForm::teardown()
{
    // The listeners hold a plain `this`, so they must be removed before the form is gone.
    for (auto& input : inputs) {
        input->clearFocus();
        input->removeEventListeners();
    }
    if (btnAccept.root)
        btnAccept.root->removeEventListeners();
}

// --- phone and e-mail ------------------------------------------------------------------

PopupEditProfile::PopupEditProfile(IPreloader* preloader, PopupManager* manager)
    : ProfileForm(preloader, manager, JsonKeys::ID_POPUP_EDITPROFILE, "localize-title-edit-profile", 532, 372)
{
    build({{"popup-profile/profile-icon-phone", "key_text_phone", 390, false, true, false, ProfileChecks::PHONE_MAX_UNITS},
           {"popup-profile/profile-icon-mail", "key_text_email", 390, false, false, false, ProfileChecks::EMAIL_MAX_UNITS}},
          20, kit::styles(28, 24, 30));
    // Known values are filled in beforehand. Empty ones are skipped, so those inputs keep showing
    // their prompts.
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr) {
        if (!user->email().isEmpty())
            textEmail()->setText(user->email());
        if (!user->phone().isEmpty())
            textPhone()->setText(user->phone());
    }
    // One input height below the e-mail input.
    m_watchY = rowCentre(1) + FIELD_H;
}

QString PopupEditProfile::firstFailedCheck() const
{
    return ProfileChecks::editProfile(textPhone()->text(), textEmail()->text());
}

IWebService::Params PopupEditProfile::request() const
{
    // Keep the action first in the list: sendAccountCall signs params.first() when
    // signsActionOnly() is true.
    return {QJsonObject{{"an", "uep"}}, QJsonObject{{"ph", textPhone()->text()}},
            QJsonObject{{"em", textEmail()->text()}}, QJsonObject{{"cc", "1"}}};
}

// --- full profile ----------------------------------------------------------------------

PopupEditProfileFull::PopupEditProfileFull(IPreloader* preloader, PopupManager* manager)
    : ProfileForm(preloader, manager, JsonKeys::ID_POPUP_EDITPROFILE_FULL, "localize-title-edit-profile", 532, 670)
{
    // The six rows reach from 120 down to 540, too far apart for one watched point, so the point
    // follows the focused row.
    m_watchOnShow = false;
    // The order of the rows is fixed by their use: the checks, the request and the success step
    // read inputs[0] to inputs[5] as user name, display name, phone, e-mail, password and
    // confirmation. The last plate ends at 540 + 37 = 577 and the button begins at 591, so a
    // seventh row would not fit.
    build({{"popup-profile/profile-icon-nick-name", "key_text_nickname", 390},
           {"popup-profile/profile-icon-name", "key_text_display_name_edit_profile", 390},
           {"popup-profile/profile-icon-phone", "key_text_phone", 390, false, true, false, ProfileChecks::PHONE_MAX_UNITS},
           {"popup-profile/profile-icon-mail", "key_text_email", 390, false, false, false, ProfileChecks::EMAIL_MAX_UNITS},
           {"popup-profile/profile-icon-password", "key_text_title_password", 390, true},
           {"popup-profile/profile-icon-password-confirm", "key_text_confirm_password", 390, true}},
          10, kit::styles(30, 24, 30));
}

QString PopupEditProfileFull::firstFailedCheck() const
{
    return ProfileChecks::editProfileFull(inputs[0]->text(), inputs[1]->text(), inputs[2]->text(), inputs[3]->text(),
                                          inputs[4]->text(), inputs[5]->text());
}

IWebService::Params PopupEditProfileFull::request() const
{
    return {QJsonObject{{"an", "up"}},
            QJsonObject{{"un", inputs[0]->text()}},
            QJsonObject{{"dn", inputs[1]->text()}},
            QJsonObject{{"ph", inputs[2]->text()}},
            QJsonObject{{"em", inputs[3]->text()}},
            QJsonObject{{"cc", "1"}},
            QJsonObject{{"pw", inputs[4]->text()}},
            QJsonObject{{"cpw", inputs[5]->text()}}};
}

std::function<void()> PopupEditProfileFull::successStep() const
{
    IPreloader* hub = preloader;
    // Copied here because the returned step may run when the inputs no longer exist.
    const QString userName = inputs[0]->text(), displayName = inputs[1]->text();
    return [hub, userName, displayName] {
        UserInfo* user = hub ? hub->userInfo() : nullptr;
        if (!user)
            return;
        // The record has to change first; the lobby and the card below read their values from it.
        user->setNickName(userName);
        user->setDisplayName(displayName);
        // The full form is offered only while this is true, so the next edit opens the short one.
        user->setCanUpdate(false);
        Lobby* lobby = Lobby::getInstance();
        if (!lobby)
            return;
        lobby->initDataUser();
        // The card belongs to the lobby's own popup manager, not to the layer this form is on, so
        // it is looked up there. Its updateData() then also brings up the password button.
        if (lobby->popupManager)
            if (auto card = lobby->popupManager->content(PopupManager::contentPopupProfile))
                card->updateData();
    };
}

// --- password change -----------------------------------------------------------------------

PopupChangePassword::PopupChangePassword(IPreloader* preloader, PopupManager* manager)
    : ProfileForm(preloader, manager, JsonKeys::ID_POPUP_CHANGE_PASSWORD, "localize-title-change-pass", 532, 372)
{
    // The inputs are 340 wide instead of 390 to leave room for the eye. Both rows have one, so
    // eyes[i] belongs to inputs[i], as toggleEye expects.
    build({{"popup-profile/profile-icon-password", "key_text_old_pass", 340, true, false, true},
           {"popup-profile/profile-icon-password-confirm", "key_text_new_pass", 340, true, false, true}},
          20, kit::styles(28, 24, 28));
    for (int i = 0; i < int(eyes.size()); ++i)
        ButtonUtils::addTap(eyes[size_t(i)], [this, i] { toggleEye(i); });
    // The watched point follows the upper input, whichever has the focus.
    m_watchY = rowCentre(0) + FIELD_H;
}

void PopupChangePassword::toggleEye(int row)
{
    auto& input = inputs[size_t(row)];
    // The state is flipped first and the icon then chosen from the new state: hidden text shows
    // "icon-eye-off", readable text "icon-eye-on".
    input->setDisplayAsPassword(!input->displayAsPassword());
    eyes[size_t(row)]->setTexture(assetManager ? assetManager->getTexture(input->displayAsPassword() ? "icon-eye-off"
                                                                                                     : "icon-eye-on")
                                               : nullptr);
}

QString PopupChangePassword::firstFailedCheck() const
{
    return ProfileChecks::changePassword(inputs[0]->text(), inputs[1]->text());
}

IWebService::Params PopupChangePassword::request() const
{
    return {QJsonObject{{"an", "cp"}}, QJsonObject{{"op", inputs[0]->text()}}, QJsonObject{{"np", inputs[1]->text()}}};
}

std::function<void()> PopupChangePassword::successStep() const
{
    IPreloader* hub = preloader;
    // Kept by value, as the input may be gone when the answer comes.
    const QString newPass = inputs[1]->text();
    return [hub, newPass] {
        // A remembered password of this account follows the change, so the
        // next sign-in from the remembered form does not fail.
        UserInfo* user = hub ? hub->userInfo() : nullptr;
        const std::optional<QJsonObject> remembered = RememberPass::getData();
        // A remembered entry of a different account is left untouched, and nothing is created when
        // none was remembered.
        if (!user || !remembered || remembered->value("username").toString() != user->NickName())
            return;
        RememberPass::save(user->NickName(), RememberPass::getIsRememberPass() ? newPass : QString());
    };
}

// --- display name ----------------------------------------------------------------------------

std::pair<QString, double> PopupEditDisplayName::ruleText(const QString& lang)
{
    // Returns the text with the height its box needs, as the translations wrap to different
    // numbers of lines. A language not listed gets the English text and a height of 80.
    if (lang == QLatin1String("km"))
        return {QStringLiteral("5-16 តួអក្សរ មិនត្រូវមានពាក្យរសើប\n*ចំណាំ៖ អាចផ្លាស់ប្តូរបានដោយឥតគិតថ្លៃតែម្តងគត់"), 120};
    if (lang == QLatin1String("my"))
        return {QStringLiteral("စာလုံး 5-16 လုံး၊ ထိလွယ်ရှလွယ် စကားလုံးများ မပါဝင်ရ\n*မှတ်ချက်- တစ်ကြိမ်သာ အခမဲ့ ပြောင်းလဲနိုင်သည်။"),
                100};
    if (lang == QLatin1String("ph"))
        return {QStringLiteral("5-16 na character, hindi maaaring maglaman ng\nmga sensitibong salita\n*Tandaan: maaari "
                               "lang baguhin nang Libre nang\nisang beses LAMANG"),
                120};
    if (lang == QLatin1String("vi"))
        return {QStringLiteral("5-16 ký tự, không được chứa các từ nhạy cảm\n*Lưu ý: chỉ có thể thay đổi Miễn Phí 1 lần "
                               "DUY NHẤT"),
                80};
    return {QStringLiteral("5-16 characters, must not contain sensitive words\n*Note: can only be changed Free once ONLY"),
            80};
}

PopupEditDisplayName::PopupEditDisplayName(IPreloader* preloader, PopupManager* manager)
    : ContentGeneral(preloader, manager)
{
    id = JsonKeys::ID_POPUP_EDIT_DISPLAYNAME;
    title = "localize-title-edit-displayname";
    _popup = std::make_shared<platform::Sprite>();
    addChild(_popup);
    // The input is 434 - 40 = 394 wide, which leaves 20 on both sides of its plate; the plate is
    // centred at x (532 - 434) / 2 = 49.
    InputField field = inputField(assetManager, FIELD_W - 40, (532 - FIELD_W) / 2, 80);
    _popup->addChild(field.box);
    _displayName = field.input;
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    _displayName->setText(user ? user->DisplayName() : QString());
    // Enter and the button share onAccept, and with it the checks and the lock.
    _displayName->addEventListener(platform::TextInput::ENTER, [this](platform::Event&) { onAccept(); });
    // Kept as a member because its height changes with the language, together with that of the
    // text.
    m_ruleBack = std::make_shared<platform::Quad>(500, 80, Qt::white);
    m_ruleBack->setAlpha(0.3);
    auto rule = std::make_shared<platform::Sprite>();
    rule->addChild(m_ruleBack);
    _txtRuleRename = kit::fitText(480, 80);
    _txtRuleRename->setWordWrap(true);
    _txtRuleRename->setPosition(10, 0);
    rule->addChild(_txtRuleRename);
    // Begins at 80 + 74 + 40 = 194, and x 16 centres the 500 wide box on 532.
    rule->setPosition(16, 80 + FIELD_H + 40);
    // The name by which onUpdateLanguage finds the box again to move it.
    rule->setName("rule");
    _popup->addChild(rule);
    btnAccept = kit::labelButton(assetManager, "btnGreen", BUTTON_W, BUTTON_H);
    btnAccept.root->setPosition(266, 372 - 20 - BUTTON_H / 2);
    btnAccept.label->setText(QStringLiteral("XÁC NHẬN"));
    btnAccept.label->setFormat(*kit::format(kit::LATIN, 28));
    _popup->addChild(btnAccept.root);
    kit::onTap(btnAccept.root, [this] { onAccept(); });
    onUpdateLanguage(nullptr);
    doneInit = true;
}

void PopupEditDisplayName::onUpdateLanguage(platform::Event*)
{
    // Does nothing before the constructor has created the rule text.
    if (!_txtRuleRename)
        return;
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    const auto [rule, height] = ruleText(lang);
    auto s = kit::styles(20, 18, 18, Qt::white);
    _txtRuleRename->setText(rule);
    kit::styleByLanguage(*_txtRuleRename, s);
    _txtRuleRename->setHeight(height);
    m_ruleBack->setHeight(height);
    // The longer texts start at 170 instead of 194. A box 120 high then ends at 290, just above
    // the button, whose top is at 293; from 194 it would reach 314 and cover it.
    const bool tall = lang == QLatin1String("km") || lang == QLatin1String("my") || lang == QLatin1String("ph");
    if (auto rule = _popup->getChildByName("rule"))
        rule->setY(tall ? 170 : 80 + FIELD_H + 40);
    Localize::fixFontLocalizeTextInput(*_displayName, kit::format(kit::LATIN, 30, QColor(0xFF, 0xEA, 0x00), "left"),
                                       kit::format(kit::KHMER, 30, QColor(0xFF, 0xEA, 0x00), "left"),
                                       kit::format(kit::MYANMAR, 30, QColor(0xFF, 0xEA, 0x00), "left"));
}

void PopupEditDisplayName::onAccept()
{
    if (m_sending || isDestroyed())
        return;
    // Stops a second request from either the button or the Enter key until the first has been
    // answered.
    const QString name = _displayName->text();
    if (const QString failed = ProfileChecks::displayName(name); !failed.isEmpty()) {
        if (popupManager)
            popupManager->showNotifyError(gameText(languageManager, failed));
        return;
    }
    m_sending = true;
    btnAccept.root->setTouchable(false);
    IPreloader* hub = preloader;
    // The only callback that touches the form, hence the guard.
    auto done = [this, guard = m_guard.ticket()] {
        if (guard.valid()) {
            m_sending = false;
            btnAccept.root->setTouchable(true);
        }
    };
    // Captures no `this`, so it also works after the form has closed. The name is the one that was
    // sent, not what the field holds by then.
    auto answer = [hub, name](const LayerRef& layerRef, const WebReply& reply) {
        auto layer = std::dynamic_pointer_cast<PopupManager>(layerRef.lock());
        if (layer)
            layer->hideWaiting();
        if (reply.ok()) {
            if (layer) {
                layer->hideAllPopup();
                layer->showNotifyError(gameText(hub ? hub->languageManager() : nullptr,
                                                "key_text_updated_information_successfully"));
            }
            // Outside the test for the layer: the shared record and the lobby take the new name
            // even when there is no layer left to show a message.
            if (UserInfo* user = hub ? hub->userInfo() : nullptr)
                user->setDisplayName(name);
            if (Lobby* lobby = Lobby::getInstance())
                lobby->initDataUser();
            return;
        }
        // The form stays open after a refusal, so the player can try another name.
        if (layer)
            layer->showNotifyByErrorCode(reply.noticeCode());
    };
    sendAccountCall(preloader, popupManager, {QJsonObject{{"an", ACTION}}, QJsonObject{{"dn", name}}}, false, done,
                    answer);
}

void PopupEditDisplayName::teardown()
{
    // The listeners refer to this form through a plain pointer, so they are removed here, and the
    // input gives up the focus before that.
    if (_displayName) {
        _displayName->clearFocus();
        _displayName->removeEventListeners();
    }
    if (btnAccept.root)
        btnAccept.root->removeEventListeners();
}

} // namespace mirvo::lobby
