#include "lobby/popup/popuplogin/CompoRegister.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IOneSignal.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/state/AppInfo.h"
#include "lobby/FontsLobby.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/popup/kit/FormKit.h"
#include "lobby/popup/popuplogin/LoginFieldChecks.h"

namespace mirvo::lobby {

using namespace loginui;

namespace {
constexpr QRectF FIELD_GRID(4, 2, 1, 1);
constexpr QRectF BUTTON_GRID(30, 25, 1, 1);
constexpr double FIELD_W = 379, FIELD_H = 79;
constexpr double INPUT_W = 370, INPUT_H = 50, INPUT_X = 90;
constexpr double BUTTON_W = 255, BUTTON_H = 90;
const QString USERNAME = QStringLiteral("input-text-username");
const QString DISPLAY_NAME = QStringLiteral("input-text-display-name");
const QString PASSWORD = QStringLiteral("input-text-password");
} // namespace

CompoRegister::CompoRegister(IPreloader* hub, const std::shared_ptr<PopupManager>& popupManager)
    : preloader(hub), assetManager(hub ? hub->assetManager() : nullptr), _popupManager(popupManager),
      m_input(kit::styles(26, 26, 26, QColor(0xC2, 0xC2, 0xC2), "left", FontsLobby::fontUTMSwissCondensed)),
      m_submit(kit::styles(30, 30, 30, Qt::white, "center", FontsLobby::fontUTMSwissCondensedBold)),
      m_playNow(kit::styles(30, 30, 30, Qt::white, "left", FontsLobby::fontUTMSwissCondensedBold))
{
}

CompoRegister::~CompoRegister() = default;

QString CompoRegister::text(const QString& key) const
{
    ILanguageManager* t = preloader ? preloader->languageManager() : nullptr;
    return t ? t->textGame(key) : key;
}

void CompoRegister::initUI()
{
    const double w = groupWidth();
    // The inputs sit in the middle of their backgrounds; the backgrounds are centred.
    const double fieldX = (w - FIELD_W) / 2;
    const double inputX = fieldX + (FIELD_W - INPUT_W) / 2;
    struct Spec {
        std::shared_ptr<platform::Image>* bg;
        std::shared_ptr<platform::TextInput>* input;
        QString name, icon, promptKey;
        double top;
    };
    const Spec specs[] = {
        {&_bgSkinTextFieldUsername, &_inputUsername, USERNAME, "icon-user", "key_text_desc_register_username", 25},
        {&_bgSkinTextFieldDisplayName, &_inputDisplayName, DISPLAY_NAME, "icon-user", "key_text_desc_register_displayname", 110},
        {&_bgSkinTextFieldPassword, &_inputPassword, PASSWORD, "icon-pass", "key_text_desc_register_passrord", 195},
    };
    for (const Spec& s : specs) {
        auto bg = image(assetManager, "bg-text-field", FIELD_GRID, FIELD_W, FIELD_H);
        bg->setPosition(fieldX, s.top);
        addChild(bg);
        *s.bg = bg;
        const QString prompt = text(s.promptKey);
        auto input = textInput(s.name, INPUT_W, INPUT_H, INPUT_X, 15, s.name == PASSWORD, m_input, prompt);
        input->setPosition(inputX, s.top + (FIELD_H - INPUT_H) / 2);
        _dataTextInput[s.name] = QJsonObject{{"prompt", prompt}};
        addChild(input);
        *s.input = input;
        auto icon = image(assetManager, s.icon);
        icon->setTouchable(false);
        icon->setPosition(inputX + 30, input->y() + (INPUT_H - icon->height()) / 2);
        addChild(icon);
        m_inputIcons.push_back(icon);
        swapPromptOnFocus(*input, QString(), [this, raw = input.get()] {
            return _dataTextInput[raw->name()].value("prompt").toString();
        });
    }
    kit::chainOnEnter({_inputUsername.get(), _inputDisplayName.get(), _inputPassword.get()}, [this] { attemptRegister(); });
    iconShowPass = std::make_shared<ButtonUI>(kit::texture(assetManager, "icon-eye-off"), nullptr, nullptr, nullptr,
                                              [this] { toggleShowPassword(); });
    iconShowPass->setPosition(fieldX + FIELD_W - 34, 195 + FIELD_H / 2);
    addChild(iconShowPass);

    _btnRegister = addSkinButton(*this, assetManager, "popup-login/btn-purple", BUTTON_W, BUTTON_H, BUTTON_GRID, {},
                                 [this](platform::TouchEvent&) { attemptRegister(); });
    _btnRegister->placeTopLeft((w - BUTTON_W) / 2, 320);
    _btnPlayNow = addSkinButton(*this, assetManager, "popup-login/btn-orange", BUTTON_W, BUTTON_H, BUTTON_GRID,
                                "icon-play-now", onTouchedBtnPlayNow);
    _btnPlayNow->icon->setPosition(20, (BUTTON_H - _btnPlayNow->icon->height()) / 2);
    _btnPlayNow->placeTopLeft((w - BUTTON_W) / 2, 320 + BUTTON_H + 15);
}

void CompoRegister::onUpdateLanguage()
{
    if (!_btnRegister)
        return;
    const std::pair<platform::TextInput*, QString> inputs[] = {
        {_inputPassword.get(), "key_text_desc_register_passrord"},
        {_inputUsername.get(), "key_text_desc_register_username"},
        {_inputDisplayName.get(), "key_text_desc_register_displayname"}};
    for (const auto& [input, key] : inputs) {
        kit::applyInputStyles(*input, m_input);
        const QString prompt = text(key);
        _dataTextInput[input->name()] = QJsonObject{{"prompt", prompt}};
        if (!input->hasFocus())
            input->setPrompt(prompt);
    }
    kit::applyStyles(*_btnRegister->label, m_submit);
    _btnRegister->label->setText(text("key_text_submit"));
    kit::applyStyles(*_btnPlayNow->label, m_playNow);
    _btnPlayNow->label->setText(text("key_text_play_now_button"));
    const double raise = isKhmer() || isMyanmar() ? 8 : 0;
    centreIn(*_btnRegister->label, 20, 0, BUTTON_W - 40, BUTTON_H, raise);
    // Left-aligned, starting 30 left of the button's centre, after the icon.
    const double left = std::max(BUTTON_W / 2 - 30, _btnPlayNow->icon->x() + _btnPlayNow->icon->width() + 6);
    leftMiddle(*_btnPlayNow->label, left, BUTTON_H / 2 - raise, BUTTON_W - left - 14, 0);
}

double CompoRegister::setPosYInputActiveKeyBoard()
{
    const QPointF centre(_inputPassword->x() + _inputPassword->groupWidth() / 2, _inputPassword->y() + INPUT_H / 2);
    const QPointF onStage = parent() ? localToGlobal(centre) : centre;
    pointInputActive = AppInfo::getInstance().getPointPositionToScreen(onStage.x(), onStage.y()).y();
    return pointInputActive;
}

void CompoRegister::toggleShowPassword()
{
    _inputPassword->setDisplayAsPassword(!_inputPassword->displayAsPassword());
    iconShowPass->onUpdateTexture(
        kit::texture(assetManager, _inputPassword->displayAsPassword() ? "icon-eye-off" : "icon-eye-on"));
}

void CompoRegister::attemptRegister()
{
    const QString user = _inputUsername->text();
    const QString display = _inputDisplayName->text();
    const QString pass = _inputPassword->text();
    const QString failed = LoginFieldChecks::registration(user, display, pass);
    if (!failed.isEmpty()) {
        _messagesError = text(failed);
        if (onShowError)
            onShowError(_messagesError);
        return;
    }
    if (auto layer = _popupManager.lock())
        layer->showWaiting();
    IOneSignal* push = preloader ? preloader->oneSignal() : nullptr;
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    const QString digest = ws ? ws->md5HashPassword(pass) : QString();

    // The answer may come after the panel is gone: it works on copies and on
    // the panel only while it lives.
    std::weak_ptr<CompoRegister> weak = std::static_pointer_cast<CompoRegister>(shared_from_this());
    std::weak_ptr<PopupManager> layerRef = _popupManager;
    auto showError = onShowError;
    auto hide = onHide;
    auto failedElsewhere = onCallBackApiFailed;
    auto signedUp = onSignedUp;
    IPreloader* hub = preloader;
    auto texts = [hub](const QString& key) {
        ILanguageManager* t = hub ? hub->languageManager() : nullptr;
        return t ? t->textGame(key) : key;
    };
    auto refusal = [weak, layerRef, showError, failedElsewhere, texts, user, display, pass](int code) {
        if (auto layer = layerRef.lock())
            layer->hideWaiting();
        auto self = weak.lock();
        // The texts the inputs hold now; those sent once the panel is gone.
        const bool live = self && self->_inputUsername;
        const QString key = LoginFieldChecks::registrationRefusal(code, live ? self->_inputUsername->text() : user,
                                                                  live ? self->_inputDisplayName->text() : display,
                                                                  live ? self->_inputPassword->text() : pass);
        if (key.isEmpty()) {
            if (failedElsewhere)
                failedElsewhere(code);
            return;
        }
        const QString message = QStringLiteral("%1 [%2]").arg(texts(key)).arg(code);
        if (live)
            self->_messagesError = message;
        if (showError)
            showError(message);
    };
    LoginApi::onCallSignUp(
        user, display, digest, QStringLiteral("1"), push ? push->getToken() : QString(),
        [weak, layerRef, hide, signedUp, pass](const QString& nn, const QString& pw) {
            if (auto self = weak.lock(); self && self->_inputUsername) {
                self->_inputUsername->setText(QString());
                self->_inputDisplayName->setText(QString());
                self->_inputPassword->setText(QString());
            }
            if (signedUp)
                signedUp(nn, pw, pass);
            if (auto layer = layerRef.lock())
                layer->hideWaiting();
            if (hide)
                hide();
        },
        refusal, [refusal] { refusal(JsonKeys::ERROR_CODE_API_NOT_RETURN_CALLBACK); });
}

void CompoRegister::destroy()
{
    if (iconShowPass) {
        iconShowPass->destroy();
        iconShowPass->removeFromParent(true);
        iconShowPass.reset();
    }
    removeChildren(0, -1, true);
    _bgSkinTextFieldUsername.reset();
    _bgSkinTextFieldDisplayName.reset();
    _bgSkinTextFieldPassword.reset();
    _inputUsername.reset();
    _inputDisplayName.reset();
    _inputPassword.reset();
    _btnRegister.reset();
    _btnPlayNow.reset();
    m_inputIcons.clear();
    m_input = kit::Styles{};
    m_submit = kit::Styles{};
    m_playNow = kit::Styles{};
}

} // namespace mirvo::lobby
