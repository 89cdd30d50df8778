/*
 * Builds and runs a sign-in form: two inputs, a remember box, an eye toggle and buttons for the
 * other ways in. initUI creates everything, then places it by which providers the lobby manifest
 * turns on, and ends with onUpdateLanguage, which sets the texts and fits the labels. The enter
 * key and the sign-in button both lead to attemptSignIn, which checks the fields and reports
 * through a callback. The flag m_prefilled marks a password that came from storage, and the eye
 * toggle empties such a field before revealing it. Methods that touch the inputs need initUI to
 * have run and destroy not yet.
 */
#include "lobby/popup/popuplogin/CompoLoginByUsernamePassword.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/FontsLobby.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/popup/kit/FormKit.h"
#include "lobby/popup/popuplogin/LoginFieldChecks.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

using namespace loginui;

namespace {
constexpr QRectF FIELD_GRID(4, 2, 1, 1);
constexpr QRectF BUTTON_GRID(30, 25, 1, 1);
constexpr double FIELD_W = 360, FIELD_H = 62, FIELD_X = 38;
constexpr double INPUT_W = 346, INPUT_H = 50, INPUT_X = 35;
constexpr double SIGN_IN_X = 412;
constexpr double REMEMBER_W = 274, REMEMBER_H = 39;
constexpr double PROVIDER_W = 246, PROVIDER_H = 78;
// Each name serves as the input's name and as its key in _dataTextInput; the focus handler finds
// the prompt by the input's name, so the two must agree.
const QString USERNAME = QStringLiteral("input-text-username");
const QString PASSWORD = QStringLiteral("input-text-password");
} // namespace

CompoLoginByUsernamePassword::CompoLoginByUsernamePassword(IPreloader* hub)
    : preloader(hub), assetManager(hub ? hub->assetManager() : nullptr),
      m_button(kit::styles(30, 30, 30, Qt::white, "center", FontsLobby::fontUTMSwissCondensedBold)),
      m_iconLabel(kit::styles(30, 30, 30, Qt::white, "left", FontsLobby::fontUTMSwissCondensedBold)),
      m_input(kit::styles(26, 26, 26, QColor(0xC2, 0xC2, 0xC2), "left", FontsLobby::fontUTMSwissCondensed)),
      m_remember(kit::styles(28.3, 28.3, 28.3, Qt::white, "left", FontsLobby::fontUTMSwissCondensed))
{
}

CompoLoginByUsernamePassword::~CompoLoginByUsernamePassword() = default;

// Without a hub or a language manager the key itself comes back, so a label shows its key and not
// an empty text.
QString CompoLoginByUsernamePassword::text(const QString& key) const
{
    ILanguageManager* t = preloader ? preloader->languageManager() : nullptr;
    return t ? t->textGame(key) : key;
}

// Fills the caller's two pointers and adds background, input and icon in that order, which puts
// the icon in front of the field. The icons also go into m_inputIcons, where layOutProviders
// expects the username's first.
void CompoLoginByUsernamePassword::buildInput(std::shared_ptr<platform::Image>& bg,
                                              std::shared_ptr<platform::TextInput>& input, const QString& name,
                                              const QString& icon, bool password)
{
    bg = image(assetManager, "bg-text-field", FIELD_GRID, FIELD_W, FIELD_H);
    bg->setX(FIELD_X);
    addChild(bg);
    const QString prompt = text(password ? "key_text_desc_register_password_login" : "key_text_desc_register_username_login");
    input = textInput(name, INPUT_W, INPUT_H, 90, 20, password, m_input, prompt);
    input->setX(INPUT_X);
    // Kept apart from the input because the prompt on display is swapped while the field has
    // focus.
    _dataTextInput[name] = QJsonObject{{"prompt", prompt}};
    addChild(input);
    auto iconImage = image(assetManager, icon);
    iconImage->setTouchable(false);
    iconImage->setName(name + "-icon");
    addChild(iconImage);
    m_inputIcons.push_back(iconImage);
}

// Call once the panel has its width, since the buttons are centred from groupWidth() here and a
// language change doesn't place them again.
void CompoLoginByUsernamePassword::initUI()
{
    buildInput(_bgSkinTextFieldUsername, _inputUsername, USERNAME, "icon-user", false);
    buildInput(_bgSkinTextFieldPassword, _inputPassword, PASSWORD, "icon-pass", true);
    // The prompt is looked up when needed, so a language change made while a field has focus still
    // gives the new text. The raw pointer keeps the input from owning itself through its own
    // handler.
    for (const auto& input : {_inputUsername, _inputPassword})
        swapPromptOnFocus(*input, " ", [this, raw = input.get()] {
            return _dataTextInput[raw->name()].value("prompt").toString();
        });
    kit::chainOnEnter({_inputUsername.get(), _inputPassword.get()}, [this] { attemptSignIn(); });
    // Editing part of a remembered password leaves the mark set, so the eye toggle still clears
    // the field before it shows anything.
    _inputPassword->addEventListener(platform::Event::CHANGE, [this](platform::Event&) {
        // Emptied, the field holds nothing remembered any more.
        if (_inputPassword->text().isEmpty())
            m_prefilled = false;
    });
    iconShowPass = std::make_shared<ButtonUI>(kit::texture(assetManager, "icon-eye-off"), nullptr, nullptr, nullptr,
                                              [this] { toggleShowPassword(); });
    addChild(iconShowPass);

    auto button = [&](const QString& skin, double w, double h, std::optional<QRectF> grid, const QString& icon,
                      const TouchCallback& cb) { return addSkinButton(*this, assetManager, skin, w, h, grid, icon, cb); };
    // Built before the play-now button, which takes its width and height from this one.
    _btnCreateNewAccount = button("popup-login/btn-red", 0, 0, std::nullopt, {}, onTouchedBtnCreateNewAccount);
    _btnPlayNow = button("popup-login/btn-orange", _btnCreateNewAccount->buttonWidth(),
                         _btnCreateNewAccount->buttonHeight(), BUTTON_GRID, "icon-play-now", onTouchedBtnPlayNow);
    _btnLoginFb = button("popup-login/btn-blue", PROVIDER_W, PROVIDER_H, BUTTON_GRID, "icon-facebook", onTouchedBtnLoginFb);
    _btnLoginGG = button("popup-login/btn-purple", PROVIDER_W, PROVIDER_H, BUTTON_GRID, "icon-google", onTouchedBtnLoginGG);
    _btnLoginWithUserPass = button("popup-login/btn-green-square", 0, 0, std::nullopt, {},
                                   [this](platform::TouchEvent&) { attemptSignIn(); });
    // All three were given an icon name, so the icon is used without a check. onUpdateLanguage
    // later reads these positions to find where each label starts.
    for (SkinButton* b : {_btnPlayNow.get(), _btnLoginFb.get(), _btnLoginGG.get()})
        b->icon->setPosition(18, (b->buttonHeight() - b->icon->height()) / 2);

    // The order matters: layOutProviders places the remember panel made here, and onUpdateLanguage
    // needs the label inside it.
    buildRemember();
    layOutProviders();
    onUpdateLanguage();
}

void CompoLoginByUsernamePassword::buildRemember()
{
    _panelRememberPass = std::make_shared<platform::LayoutGroup>();
    _panelRememberPass->setSize(REMEMBER_W, REMEMBER_H);
    _iconCheckRememberPass = image(assetManager, "popup-login/login-icon-uncheck");
    _iconCheckRememberPass->setTouchable(false);
    _panelRememberPass->addChild(_iconCheckRememberPass);
    _labelRememberPass = std::make_shared<platform::Label>();
    _labelRememberPass->setTouchable(false);
    _panelRememberPass->addChild(_labelRememberPass);
    ButtonUtils::addTouchEffect(_panelRememberPass, [this](platform::TouchEvent&) { toggleRemember(); });
    addChild(_panelRememberPass);

    // The stored choice replaces the member's default of true before the icon and the password
    // depend on it.
    _isRememberPass = RememberPass::getIsRememberPass();
    refreshRememberIcon();
    if (const auto record = RememberPass::getData()) {
        const QString user = record->value("username").toString();
        const QString pass = record->value("pass").toString();
        // The username comes back whether or not the box is ticked.
        if (!user.isEmpty())
            _inputUsername->setText(user);
        // Only a ticked box brings the remembered password back.
        if (_isRememberPass && !pass.isEmpty()) {
            _inputPassword->setText(pass);
            m_prefilled = true;
        }
    }
}

void CompoLoginByUsernamePassword::refreshRememberIcon()
{
    _iconCheckRememberPass->setTexture(
        kit::texture(assetManager, _isRememberPass ? "popup-login/login-icon-checked" : "popup-login/login-icon-uncheck"));
    // The size is taken anew after the texture changes, and the centring below relies on that
    // height: an icon 31 high sits at (39 - 31) / 2 = 4.
    _iconCheckRememberPass->readjustSize();
    _iconCheckRememberPass->setY((REMEMBER_H - _iconCheckRememberPass->height()) / 2);
}

// Unticking drops the stored password at once but leaves the text in the field. Ticking again
// saves just the choice; nothing here writes the password back.
void CompoLoginByUsernamePassword::toggleRemember()
{
    _isRememberPass = !_isRememberPass;
    RememberPass::saveIsRememberPass(_isRememberPass);
    if (!_isRememberPass)
        RememberPass::forgetPassword();
    refreshRememberIcon();
}

// Shows the present state, not what a tap would do: eye-off while the text is masked, eye-on while
// it can be read.
void CompoLoginByUsernamePassword::refreshEye()
{
    iconShowPass->onUpdateTexture(
        kit::texture(assetManager, _inputPassword->displayAsPassword() ? "icon-eye-off" : "icon-eye-on"));
}

// The field's own masking flag is the state, so a masked field means this tap reveals.
void CompoLoginByUsernamePassword::toggleShowPassword()
{
    const bool reveal = _inputPassword->displayAsPassword();
    // This runs before the mask is lifted, so the remembered text is gone by the time the field
    // turns readable. The stored record isn't touched, and with the mark cleared later taps just
    // flip the mask.
    if (reveal && m_prefilled) {
        // A remembered password is never shown: the player types a new one.
        _inputPassword->setText(QString());
        m_prefilled = false;
    }
    _inputPassword->setDisplayAsPassword(!reveal);
    refreshEye();
}

// Any provider being on moves the fields up to leave room for a row of provider buttons. With one
// on, the password field starts at 110, its input at 110 + (62 - 50) / 2 = 116 and the remember
// panel at 116 + 50 + 15 = 181. With none, the same steps give 155, 161 and 234.
void CompoLoginByUsernamePassword::layOutProviders()
{
    const QJsonObject config = LobbyManifest::get();
    const bool fb = platform::json::isTruthy(config.value("OpenFacebook"));
    const bool gg = platform::json::isTruthy(config.value("OpenGoogle"));
    const int on = int(fb) + int(gg);
    const double userTop = on ? 40 : 75;
    const double passTop = on ? 110 : 155;
    const double signInTop = on == 2 ? 40 : on == 1 ? 45 : 75;
    _bgSkinTextFieldUsername->setY(userTop);
    _bgSkinTextFieldPassword->setY(passTop);
    _inputUsername->setY(userTop + (FIELD_H - INPUT_H) / 2);
    _inputPassword->setY(passTop + (FIELD_H - INPUT_H) / 2);
    // Index 0 is the username's icon because initUI builds that input first; swapping the two
    // buildInput calls would swap the icons.
    for (size_t i = 0; i < m_inputIcons.size(); ++i) {
        platform::TextInput& input = i == 0 ? *_inputUsername : *_inputPassword;
        m_inputIcons[i]->setPosition(INPUT_X + 30, input.y() + (INPUT_H - m_inputIcons[i]->height()) / 2);
    }
    // Comes to x = 38 + 360 - 32 = 366, on the middle line of the password field.
    iconShowPass->setPosition(FIELD_X + FIELD_W - 32, passTop + FIELD_H / 2);
    _btnLoginWithUserPass->placeTopLeft(SIGN_IN_X, signInTop);
    _panelRememberPass->setPosition(INPUT_X, _inputPassword->y() + INPUT_H + (on ? 15 : 23));
    const double w = groupWidth();
    const double createTop = on ? 238 : 288;
    _btnCreateNewAccount->placeTopLeft((w - _btnCreateNewAccount->buttonWidth()) / 2, createTop);
    // Each row starts 15 below the one above, measured from the real button height, so a skin of
    // another height moves the rows beneath it.
    const double playTop = createTop + _btnCreateNewAccount->buttonHeight() + 15;
    _btnPlayNow->placeTopLeft((w - _btnPlayNow->buttonWidth()) / 2, playTop);
    const double rowTop = playTop + _btnPlayNow->buttonHeight() + 15;
    _btnLoginFb->setVisible(fb);
    _btnLoginGG->setVisible(gg);
    // Side by side, the first button ends at 36 + 246 = 282, which leaves 25.5 before the second.
    if (on == 2) {
        _btnLoginFb->placeTopLeft(36, rowTop);
        _btnLoginGG->placeTopLeft(307.5, rowTop);
    } else {
        // Both take the same centred place; at most one is visible in this branch, so they can't
        // cover each other.
        _btnLoginFb->placeTopLeft((w - PROVIDER_W) / 2, rowTop);
        _btnLoginGG->placeTopLeft((w - PROVIDER_W) / 2, rowTop);
    }
}

void CompoLoginByUsernamePassword::onUpdateLanguage()
{
    // Before initUI and after destroy there are no labels, so a language change does nothing.
    if (!_btnLoginWithUserPass)
        return;
    // Styles go on ahead of the texts and the fitting below, because the font decides the measured
    // label sizes.
    for (platform::Label* l : {_btnCreateNewAccount->label.get(), _btnPlayNow->label.get(),
                               _btnLoginWithUserPass->label.get()})
        kit::applyStyles(*l, m_button);
    kit::applyStyles(*_btnLoginFb->label, m_iconLabel);
    kit::applyStyles(*_btnLoginGG->label, m_iconLabel);
    kit::applyStyles(*_labelRememberPass, m_remember);
    _btnPlayNow->label->setText(text("key_text_play_now_uppercase"));
    _btnCreateNewAccount->label->setText(text("key_text_create_new_account"));
    _btnLoginFb->label->setText(text("key_text_login_uppercase"));
    _btnLoginGG->label->setText(text("key_text_login_uppercase"));
    _btnLoginWithUserPass->label->setText(text("key_text_login_uppercase"));
    _labelRememberPass->setText(text("key_text_remember_password"));
    for (const auto& [input, key] : {std::pair{_inputPassword, QStringLiteral("key_text_desc_register_password_login")},
                                     std::pair{_inputUsername, QStringLiteral("key_text_desc_register_username_login")}}) {
        kit::applyInputStyles(*input, m_input);
        const QString prompt = text(key);
        _dataTextInput[input->name()] = QJsonObject{{"prompt", prompt}};
        // A focused field keeps its swapped prompt; the new one waits in _dataTextInput.
        if (!input->hasFocus())
            input->setPrompt(prompt);
    }

    const bool script = isKhmer() || isMyanmar();
    const double raise = isKhmer() ? 12 : isMyanmar() ? 9 : 2;
    centreIn(*_btnCreateNewAccount->label, 20, 0, _btnCreateNewAccount->buttonWidth() - 40,
             _btnCreateNewAccount->buttonHeight(), raise);
    {
        SkinButton& b = *_btnPlayNow;
        // The label gets what the icon leaves over. With an icon 50 wide at x = 18 the text starts
        // at 74, and a button 300 wide leaves it 300 - 74 - 20 = 206.
        const double left = b.icon->x() + b.icon->width() + 6;
        centreIn(*b.label, left, 0, b.buttonWidth() - left - 20, b.buttonHeight(), raise);
    }
    {
        SkinButton& b = *_btnLoginWithUserPass;
        platform::Label& l = *b.label;
        const double s = isVietnamese() ? 0.9 : 1;
        l.setScale(s);
        l.setWordWrap(false);
        // The limit is in unscaled units, hence the division. For a button 240 wide at scale 0.9
        // it is 216 / 0.9 = 240, which is drawn 216 wide. The position below multiplies by the
        // scale for the same reason.
        l.shrinkToFit((b.buttonWidth() - 24) / s, 0);
        l.setPosition((b.buttonWidth() - l.labelWidth() * s) / 2, fitRaise(b.buttonHeight(), l.labelHeight() * s, raise));
    }
    for (SkinButton* b : {_btnLoginFb.get(), _btnLoginGG.get()}) {
        platform::Label& l = *b->label;
        const double s = isPhilippine() ? 0.8 : 1;
        // These labels start right after the icon and aren't centred. With an icon 50 wide and the
        // gap of 12, the start is 80, which leaves 246 - 80 - 14 = 152 of drawn width.
        const double left = b->icon->x() + b->icon->width() + (script ? 8 : 12);
        l.setScale(s);
        l.setWordWrap(false);
        l.shrinkToFit((b->buttonWidth() - left - 14) / s, 0);
        l.setPosition(left, fitRaise(b->buttonHeight(), l.labelHeight() * s, raise));
    }
    const double tickRight = 40;
    // The text starts at 55, clear of the tick icon, and has 274 - 55 = 219 to fit in.
    leftMiddle(*_labelRememberPass, tickRight + 15, REMEMBER_H / 2, REMEMBER_W - tickRight - 15, 0);
}

// Takes the point one input height below the middle of the password input, so 75 below its top,
// and turns it into a screen position. Without a parent the local point is used as it is. The
// result is also kept in pointInputActive.
double CompoLoginByUsernamePassword::setPosYInputActiveKeyBoard()
{
    const QPointF centre(_inputPassword->x() + INPUT_W / 2, _inputPassword->y() + INPUT_H / 2 + INPUT_H);
    const QPointF onStage = parent() ? localToGlobal(centre) : centre;
    pointInputActive = AppInfo::getInstance().getPointPositionToScreen(onStage.x(), onStage.y()).y();
    return pointInputActive;
}

// An empty answer from the check means the form passes; any other is a text key, translated for
// display. The texts are passed on exactly as typed, without trimming.
void CompoLoginByUsernamePassword::attemptSignIn()
{
    const QString user = _inputUsername->text();
    const QString pass = _inputPassword->text();
    const QString failed = LoginFieldChecks::signIn(user, pass);
    if (!failed.isEmpty()) {
        _messagesError = text(failed);
        // Calling an empty std::function throws, so both callbacks are tested first. The message
        // is stored even when nobody listens.
        if (onShowError)
            onShowError(_messagesError);
        return;
    }
    if (onLoginWithUserPass)
        onLoginWithUserPass(user, pass);
}

// The eye button has a destroy of its own, so it is taken down before removeChildren clears the
// rest. Resetting the pointers then releases this panel's hold on the widgets and makes
// onUpdateLanguage return early.
void CompoLoginByUsernamePassword::destroy()
{
    if (iconShowPass) {
        iconShowPass->destroy();
        iconShowPass->removeFromParent(true);
        iconShowPass.reset();
    }
    removeChildren(0, -1, true);
    _bgSkinTextFieldUsername.reset();
    _bgSkinTextFieldPassword.reset();
    _inputUsername.reset();
    _inputPassword.reset();
    _panelRememberPass.reset();
    _iconCheckRememberPass.reset();
    _labelRememberPass.reset();
    _btnLoginWithUserPass.reset();
    _btnCreateNewAccount.reset();
    _btnPlayNow.reset();
    _btnLoginFb.reset();
    _btnLoginGG.reset();
    m_inputIcons.clear();
    m_button = kit::Styles{};
    m_iconLabel = kit::Styles{};
    m_input = kit::Styles{};
    m_remember = kit::Styles{};
}

} // namespace mirvo::lobby
