/*
 * Redeems a gift code that has to be sent together with the answer to a captcha. Each show calls
 * requestCaptcha, which fetches the captcha's text and passes it to a loader, whose texture
 * arrives in onPicture. submit sends both inputs; after a refusal it empties them and starts over
 * with a new captcha. Two guards are at work: m_guard ties callbacks to the popup, while
 * m_captchaGuard ties a picture to its own request. A successful redemption updates the balance
 * and hides all popups.
 */
#include "lobby/popup/popupgiftcode/PopupGiftCode.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {
constexpr double W = 640, H = 348;

// The scale-9 grid stretches only the middle of the texture, so the border keeps its thickness at
// both input widths. The frame takes no touches; those belong to the input laid over it.
std::shared_ptr<platform::Image> inputFrame(IPreloader* hub, double x, double y, double w, double h)
{
    auto frame = kit::image(hub, QStringLiteral("bgContent"));
    frame->setScale9Grid(QRectF(14, 18, 18, 24));
    frame->setPosition(x, y);
    frame->setWidth(w);
    frame->setHeight(h);
    frame->setTouchable(false);
    return frame;
}
} // namespace

PopupGiftCode::PopupGiftCode(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = K::ID_POPUP_GIFTCODE;
    title = QStringLiteral("txt_giftcode");

    auto content = kit::image(hub, QStringLiteral("bgContent"));
    content->setScale9Grid(QRectF(14, 18, 18, 24));
    const double cw = content->imageWidth() * 12.53, ch = content->imageHeight() * 4.1;
    content->setWidth(cw);
    content->setHeight(ch);
    // Centred on (320, 180) whatever size the texture gives; 320 is half of the layout's width.
    content->setPosition(320 - cw / 2, 180 - ch / 2);
    content->setName(QStringLiteral("bgContent"));
    addChild(content);

    layoutPopup = std::make_shared<platform::LayoutGroup>();
    layoutPopup->setSize(W, H);
    layoutPopup->setName(QStringLiteral("layoutPopup"));
    addChild(layoutPopup);

    // The name does double duty: it is also the key under which dataInput holds the prompt, so the
    // names here and the keys in onUpdateLanguage must match.
    auto makeInput = [&](const QString& name, double x, double y, double w) {
        layoutPopup->addChild(inputFrame(hub, x, y, w, 50));
        auto input = std::make_shared<platform::TextInput>();
        input->setName(name);
        input->setSize(w, 50);
        // Khmer marks below the line reach deep: the text sits 2 px high in its frame.
        input->setPosition(x, y - 2);
        input->setPadding(12, 12);
        layoutPopup->addChild(input);
        // The handlers capture a raw pointer because they are stored in the input itself; a
        // shared_ptr would make the input keep itself alive.
        input->addEventListener(platform::TextInput::FOCUS_IN, [raw = input.get()](platform::Event&) { raw->setPrompt(QStringLiteral(" ")); });
        // The prompt is looked up when focus leaves, so a language change made during typing is
        // picked up here.
        input->addEventListener(platform::TextInput::FOCUS_OUT, [this, raw = input.get(), name](platform::Event&) {
            raw->setPrompt(dataInput.value(name));
        });
        return input;
    };
    inputCode = makeInput(QStringLiteral("inputCode"), 70, 78, 500);
    // The close texture only gives the image something to be created with; onPicture replaces it.
    iconCaptcha = kit::image(hub, QStringLiteral("btnClose"));
    iconCaptcha->setName(QStringLiteral("iconCaptcha"));
    iconCaptcha->setPosition(70, 148);
    iconCaptcha->setVisible(false);
    iconCaptcha->setTouchable(false);
    layoutPopup->addChild(iconCaptcha);
    btnReload = kit::image(hub, QStringLiteral("btnReload"));
    btnReload->setName(QStringLiteral("btnReload"));
    btnReload->alignPivot();
    btnReload->setPosition(255, 173);
    ButtonUtils::addTouchEffect(btnReload, m_guard.wrap([this](platform::TouchEvent&) { requestCaptcha(); }));
    layoutPopup->addChild(btnReload);
    // Ends at 290 + 280 = 570, flush with the code input above it (70 + 500). The picture and the
    // reload button share the space to its left.
    inputCaptcha = makeInput(QStringLiteral("inputCaptcha"), 290, 148, 280);

    btnUse = std::make_shared<platform::Sprite>();
    auto plate = kit::image(hub, QStringLiteral("btnGreen"));
    plate->setWidth(149);
    plate->setHeight(60);
    btnUse->addChild(plate);
    txtUse = kit::languageField(149, 60, QString(), QStringLiteral("UTM Swiss Condensed"), 30, 30, 30);
    btnUse->addChild(txtUse);
    btnUse->setName(QStringLiteral("btnUse"));
    btnUse->setPivot(149.0 / 2, 30);
    btnUse->setPosition(W / 2, 262);
    ButtonUtils::addTouchEffect(btnUse, m_guard.wrap([this](platform::TouchEvent&) { submit(); }));
    layoutPopup->addChild(btnUse);

    // Enter leads through the form: from the code to the captcha, and from there to submit.
    inputCode->addEventListener(platform::TextInput::ENTER, m_guard.wrap([this](platform::Event&) { inputCaptcha->setFocus(); }));
    inputCaptcha->addEventListener(platform::TextInput::ENTER, m_guard.wrap([this](platform::Event&) { submit(); }));

    layoutPopup->setVisible(false); // until a captcha has loaded
    doneInit = true;
}

// The loader's callback is wrapped by this second guard, so it is invalidated here too.
PopupGiftCode::~PopupGiftCode() { m_captchaGuard.invalidate(); }

// Stores the new prompts before the loop that reads them. An input with focus keeps its blank
// prompt and gets the new one from its focus-out handler.
void PopupGiftCode::onUpdateLanguage(platform::Event*)
{
    txtUse->setText(kit::text(preloader, QStringLiteral("txtUse")));
    kit::applyStyles(*txtUse, kit::styles(30, 30, 30));
    dataInput.insert(QStringLiteral("inputCode"), kit::text(preloader, QStringLiteral("txtPromptCode")));
    dataInput.insert(QStringLiteral("inputCaptcha"), kit::text(preloader, QStringLiteral("txtPromptCaptcha")));
    for (const auto& input : {inputCode, inputCaptcha}) {
        Localize::fixFontLocalizeTextInput(*input, kit::format(QStringLiteral("UTM Swiss Condensed"), 26, Qt::white, QStringLiteral("left")),
                                           kit::format(Localize::FONT_KM, 23, Qt::white, QStringLiteral("left")),
                                           kit::format(Localize::FONT_MY, 23, Qt::white, QStringLiteral("left")));
        if (!input->hasFocus())
            input->setPrompt(dataInput.value(input->name()));
    }
    if (popupMain)
        popupMain->setTitleScale(kit::language() == AppInfo::getInstance().LANG_CODE_MYANMAR() ? 0.9 : 1);
}

void PopupGiftCode::cbShowStart()
{
    ContentGeneral::cbShowStart();
    requestCaptcha();
}

// Needs both the service and the popup manager, else nothing happens. The waiting cover raised
// here is lowered in onPicture, not when the service answers, because the answer only brings the
// text that the loader still has to turn into a picture.
void PopupGiftCode::requestCaptcha()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws || !popupManager)
        return;
    popupManager->showWaiting();
    // A new loader per request: an answer of an earlier one is dropped.
    m_captchaGuard.nextStep();
    captcha = ws->createCaptcha(m_captchaGuard.wrap([this](platform::TexturePtr t) { onPicture(std::move(t)); }));
    ws->call({QJsonObject{{"an", "CreateCaptcha"}}}, m_guard.wrap([this](const WebReply& reply) {
                 if (reply.handled()) {
                     if (captcha)
                         captcha->cbSuccess(reply.data().text("capchar").value_or(QString()));
                     iconCaptcha->setVisible(true);
                     layoutPopup->setVisible(true);
                     return;
                 }
                 // Without a captcha no code can be sent, so the whole form is hidden until a
                 // later request succeeds.
                 layoutPopup->setVisible(false);
                 popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                 if (captcha)
                     captcha->cbFail();
             }));
}

void PopupGiftCode::onPicture(platform::TexturePtr texture)
{
    if (popupManager)
        popupManager->hideWaiting(false);
    // Without a texture the image keeps what it had.
    if (!texture)
        return;
    iconCaptcha->setTexture(texture);
    iconCaptcha->readjustSize();
    // Scales the picture to the 50 px height of the input row: a texture 25 high gets a scale of
    // 2. A height of 0 would divide by zero, so the scale is 1 then.
    const double scale = texture->height() > 0 ? 50 / texture->height() : 1;
    iconCaptcha->setScale(scale);
}

// The flag is needed beside the untouchable button because Enter in the captcha input comes here
// as well.
void PopupGiftCode::submit()
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (m_submitting || !ws || !popupManager)
        return;
    // One redemption at a time: the button waits for the answer.
    m_submitting = true;
    btnUse->setTouchable(false);
    popupManager->showWaiting();
    auto done = [this] {
        m_submitting = false;
        btnUse->setTouchable(true);
    };
    // Both inputs are emptied because the next attempt goes with a new captcha. requestCaptcha
    // raises the waiting cover again by itself.
    auto retry = [this] {
        inputCode->setText(QString());
        inputCaptcha->setText(QString());
        requestCaptcha();
    };
    auto answer = m_guard.wrap([this, done, retry](const WebReply& reply) {
        // Unlocks before the outcome is looked at, so each path below leaves the form ready for
        // another attempt.
        done();
        // No answer came at all: the form starts over without a message, and the cover stays up
        // for the new captcha.
        if (!reply.received()) {
            retry();
            return;
        }
        // Has to come before retry(), which raises the cover for the new captcha; the other way
        // round, that cover would be taken down at once.
        popupManager->hideWaiting();
        if (reply.handled()) {
            popupManager->hideAllPopup();
            return;
        }
        retry();
        // The refusal's own text, else its code.
        const QString message = reply.message().value_or(QString());
        if (!message.isEmpty())
            popupManager->showNotifyError(message);
        else
            popupManager->showNotifyByErrorCode(reply.noticeCode());
    });
    // The outer callback is not wrapped by m_guard, so it must not touch the popup. It works with
    // this copy of the pointer, and only the inner answer is tied to the popup's life.
    IPreloader* hub = preloader;
    ws->call({QJsonObject{{"an", "EventsGiftCode"}}, QJsonObject{{"Code", inputCode->text()}},
              QJsonObject{{"Captcha", inputCaptcha->text()}}},
             [hub, answer](const WebReply& reply) mutable {
                 // The balance after the redemption, also when the popup has gone; a
                 // redemption that does not give it asks for it.
                 if (reply.handled()) {
                     if (const auto balance = reply.data().number(K::A_COIN_CURRENT_COIN)) {
                         if (UserInfo* user = hub ? hub->userInfo() : nullptr)
                             user->setBalance(*balance);
                     } else {
                         LoginApi::refreshBalance();
                     }
                 }
                 // Runs last, so the balance is already set or asked for when the popups are
                 // hidden.
                 answer(reply);
             });
}

// The keyboard point is taken from the input's global position, so it is measured once the show is
// complete.
void PopupGiftCode::cbShowComplete()
{
    ContentGeneral::cbShowComplete();
    setPosYInputActiveKeyBoard();
}

void PopupGiftCode::setPosYInputActiveKeyBoard()
{
    // The captcha input is the lower of the two: it ends at 146 + 50 = 196 in the layout, the code
    // input at 76 + 50 = 126. A point below it therefore lies below both.
    const QPointF corner = inputCaptcha->localToGlobal(QPointF(0, inputCaptcha->height()));
    setKeyboardPoint(AppInfo::getInstance().getPointPositionToScreen(corner.x(), corner.y()).y());
}

void PopupGiftCode::teardown()
{
    // Invalidated before the loader is released, so that no picture callback reaches the popup
    // from here on.
    m_captchaGuard.invalidate();
    captcha.reset();
    for (const auto& input : {inputCode, inputCaptcha})
        if (input) {
            // Focus is given up while the input is still whole; dispose comes after it.
            input->clearFocus();
            input->dispose();
        }
}

} // namespace mirvo::lobby
