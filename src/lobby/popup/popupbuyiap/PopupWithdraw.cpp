/*
 * Holds the common base of the payment forms and the two steps of a withdrawal. PaymentForm builds
 * the panel from a JSON layout or in code, wires inputs, buttons and the hand animation, and keeps
 * its content hidden until afterShow. PopupWithdrawStep1 turns the product's price and coins into
 * a rate, checks the typed amount and hands a record to PopupWithdrawStep2. That form asks for the
 * receiving account, sends the request and brings the new balance into UserInfo and the lobby. In
 * both steps parserData has to run before cbShowComplete, which shows what it stored.
 */
#include "lobby/popup/popupbuyiap/PopupWithdraw.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/AppData.h"
#include "lobby/data/TextureCache.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/AssetManager.h"
#include "platform/display/DelayedCall.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Json.h"

#include <QRegularExpression>

#include <cmath>

namespace mirvo::lobby {

using K = JsonKeys;

namespace {
// Row height of the controls built in code; coinAt and the arrow in step 2 centre their pictures
// on it.
constexpr double ROW_H = 50;
const QColor YELLOW(0xFFBA00), GREEN(0x11FB04), RED(0xFF4E4E);

double number(const QString& text) { return text.isEmpty() ? 0 : text.toDouble(); }
// A NaN amount is written out as "NaN", which isPlainAmount refuses, so it can't go on as a
// number.
QString plain(double v) { return std::isnan(v) ? QStringLiteral("NaN") : platform::json::numberText(v); }
} // namespace

// Takes one of two ways. With a layout the controls come from the JSON and are found by name;
// without one, or when it doesn't build, the panel, the outline and the icon are made here, and
// the derived form adds the rest through text, button and addInput.
PaymentForm::PaymentForm(IPreloader* hub, PopupManager* manager, unsigned formId, double panelWidth,
                         const QString& formTitle, const char* layout)
    : ContentGeneral(hub, manager), m_panelWidth(panelWidth)
{
    id = formId;
    title = formTitle;
    isShowTitle = true;
    if (layout) {
        const auto record = platform::json::parseObject(QByteArray(layout));
        if (record && createUIJson(*record)) {
            layoutContent = control<platform::Sprite>("layoutContent");
            walletIcon = control<platform::ImageLoader>("walletIcon");
            inputCode = control<platform::TextInput>("inputCode");
        }
        // These two controls decide whether the layout is usable, because loadIcon and afterShow
        // use them without a check. inputCode isn't required: wireInput and the keyboard placement
        // pass over a form that has none.
        if (layoutContent && walletIcon) {
            layoutContent->setVisible(false);
            return;
        }
        qWarning("payment form: its layout did not build; building in code");
        // A layout may have built partly before it failed. Its children and the input found in it
        // are dropped so that they don't lie under the panel made below.
        removeChildren(0, -1, true);
        inputCode.reset();
    }
    layoutContent = std::make_shared<platform::Sprite>();
    auto bg = kit::decoration(hub, "bgContent");
    bg->setScale9Grid(QRectF(20, 20, 10, 10));
    bg->setWidth(panelWidth);
    bg->setHeight(568);
    layoutContent->addChild(bg);
    layoutContent->setVisible(false);
    addChild(layoutContent);
    auto outline = kit::decoration(hub, "popup-iap/iap-wallet-outline");
    outline->setPosition(40, 30);
    layoutContent->addChild(outline);
    walletIcon = std::make_shared<platform::ImageLoader>();
    walletIcon->setPosition(40, 30);
    // The icon gets the outline's size, so wallet pictures of different sizes all fill the same
    // frame.
    walletIcon->setWidth(outline->width());
    walletIcon->setHeight(outline->height());
    walletIcon->setTouchable(false);
    layoutContent->addChild(walletIcon);
}

// Makes a named label one row high in layoutContent. The name matters for later lookups by
// getChildByName.
std::shared_ptr<platform::TextField> PaymentForm::text(const QString& name, double x, double y, double w,
                                                        const QString& t, QColor colour, const QString& align)
{
    auto l = kit::field(w, ROW_H, t, kit::scriptFormat("UTM Swiss Condensed", 27, colour, align, 22, 22));
    l->setName(name);
    l->setPosition(x, y);
    layoutContent->addChild(l);
    return l;
}

// Builds a button from a plate and a caption in layoutContent. x and y are the top left corner as
// the caller sees it, although the sprite itself is placed by its centre.
std::shared_ptr<platform::Sprite> PaymentForm::button(const QString& texture, const QString& caption, double x, double y,
                                                       std::function<void()> onTap)
{
    auto b = std::make_shared<platform::Sprite>();
    auto img = kit::decoration(preloader, texture);
    img->setTouchable(true); // the plate is what a finger presses
    b->addChild(img);
    auto label = kit::field(img->width() - 16, img->height(), caption,
                            kit::scriptFormat("UTM Swiss CondensedBold", 24, Qt::white, "center", 22, 27));
    label->setX(8);
    b->addChild(label);
    b->setPivot(img->width() / 2, img->height() / 2);
    // With the pivot in the middle, half the plate is added back: a plate of 220 x 76 asked for at
    // 170, 400 is placed at 280, 438 and still covers the area from 170, 400.
    b->setPosition(x + img->width() / 2, y + img->height() / 2);
    ButtonUtils::addTouchEffect(b, m_guard.wrap([onTap](platform::TouchEvent&) { onTap(); }));
    layoutContent->addChild(b);
    return b;
}

// Builds the input for forms without a layout and ends in wireInput, which gives it the same
// behaviour as an input that came from JSON.
void PaymentForm::addInput(double x, double y, double bgWidth, double inputWidth, const QString& promptKey, double sizeMy)
{
    auto bg = kit::decoration(preloader, "popup-profile/profile-bg-1");
    bg->setScale9Grid(QRectF(20, 15, 10, 10));
    bg->setWidth(bgWidth);
    bg->setHeight(ROW_H);
    bg->setPosition(x, y);
    layoutContent->addChild(bg);
    inputCode = std::make_shared<platform::TextInput>();
    inputCode->setName("inputCode");
    inputCode->setSize(inputWidth - 10, ROW_H - 8);
    // The input starts 10 right of the background and 4 below its top, and ends at the same right
    // edge. For x 112, y 270 and both widths 800 it stands at 122, 274 with a size of 790 x 42.
    inputCode->setPosition(x + 10, y + 4);
    layoutContent->addChild(inputCode);
    wireInput(promptKey, sizeMy);
}

// Gives the input its format, prompt and event handlers, then puts the hand animation at its
// corner. inputCode must exist by now, from the layout or from addInput; without it the call does
// nothing.
void PaymentForm::wireInput(const QString& promptKey, double sizeMy)
{
    if (!inputCode)
        return;
    inputCode->setFormat(kit::scriptFormat("UTM Swiss Condensed", 26, QColor(0xCDB8D2), "left", 23, sizeMy));
    m_prompt = kit::text(preloader, promptKey);
    inputCode->setPrompt(m_prompt);
    inputCode->setPromptColor(QColor(0xCDB8D2));
    // The prompt is emptied during typing and put back from m_prompt on focus-out, so m_prompt has
    // to keep the text. The hand is hidden too, as it points to a field the player has now found.
    inputCode->addEventListener(platform::TextInput::FOCUS_IN, m_guard.wrap([this](platform::Event&) {
        inputCode->setPrompt(QString());
        if (hand) {
            hand->stop();
            hand->setVisible(false);
        }
    }));
    // Derived forms read the typed text in onInputFocusOut. The hand comes back a moment later
    // through playHandLater.
    inputCode->addEventListener(platform::TextInput::FOCUS_OUT, m_guard.wrap([this](platform::Event&) {
        inputCode->setPrompt(m_prompt);
        onInputFocusOut();
        playHandLater();
    }));
    // Focus goes first, so onInputFocusOut has read and possibly corrected the text before
    // onInputEnter acts on it.
    inputCode->addEventListener(platform::TextInput::ENTER, m_guard.wrap([this](platform::Event&) {
        inputCode->clearFocus();
        onInputEnter();
    }));
    // Without an asset manager or matching textures the list is empty and hand stays null, which
    // is why every other use of hand tests it.
    auto frames = preloader && preloader->assetManager() ? preloader->assetManager()->getTextures("pay_hand_")
                                                          : std::vector<platform::TexturePtr>{};
    if (!frames.empty()) {
        hand = std::make_shared<platform::MovieClip>(frames, 20);
        hand->setLoop(true);
        hand->setTouchable(false);
        hand->setPosition(inputCode->x() + inputCode->width() - 30, inputCode->y() + inputCode->height() - 6);
        layoutContent->addChild(hand);
        // The clip moves only while a juggler drives it. teardown has to take it out again.
        platform::Juggler::main().add(hand->asAnimatable());
        hand->play();
    }
}

// Wires a button that came from the layout. The caption is found by a naming rule: for "btnEdit"
// it is the control "btnEditText". A missing caption leaves the button working without a new text,
// and a missing button is skipped.
void PaymentForm::wireButton(const QString& name, const QString& caption, std::function<void()> onTap)
{
    auto b = control<platform::Sprite>(name);
    if (!b)
        return;
    if (auto label = control<platform::TextField>(name + "Text")) {
        label->setFormat(kit::scriptFormat("UTM Swiss CondensedBold", 24, Qt::white, "center", 22, 27));
        label->setText(caption);
        label->setTouchable(false);
    }
    ButtonUtils::addTouchEffect(b, m_guard.wrap([onTap](platform::TouchEvent&) { onTap(); }));
}

// Gives a label from the layout its final text sizes and, if wanted, its text. Returns null when
// the layout has no control of that name.
std::shared_ptr<platform::TextField> PaymentForm::wireText(const QString& name, const QString& t, double size,
                                                           double sizeOther)
{
    auto l = control<platform::TextField>(name);
    if (!l)
        return l;
    // Font, colour and alignment stay as the layout set them, and only the sizes are replaced. was
    // refers to the label's present format, so the new one is built completely from it before
    // setFormat replaces it.
    const platform::TextFormat& was = *l->format();
    l->setFormat(kit::scriptFormat(was.font, size, was.color, was.horizontalAlign, sizeOther, sizeOther));
    // Null and empty differ here: a null text leaves what the label shows, an empty one clears it.
    if (!t.isNull())
        l->setText(t);
    l->setTouchable(false);
    return l;
}

// Brings the hand back 0.3 seconds after the input lost focus. hand is tested again inside the
// call because time has passed by then.
void PaymentForm::playHandLater()
{
    if (!hand)
        return;
    platform::Juggler::main().delayCall(m_guard.wrap([this] {
                                            if (hand) {
                                                hand->setVisible(true);
                                                hand->play();
                                            }
                                        }),
                                        0.3);
}

// The coin is 36 high in a row of 50, so it moves down by 7 to stand in the middle: for y 100 it
// is placed at 107.
void PaymentForm::coinAt(double x, double y)
{
    auto coin = kit::decoration(preloader, "icon-coin");
    coin->setWidth(36);
    coin->setHeight(36);
    coin->setPosition(x, y + (ROW_H - 36) / 2);
    layoutContent->addChild(coin);
}

// Shows the payment way's picture. An empty name returns at once and leaves walletIcon as it is.
void PaymentForm::loadIcon(const QString& icon)
{
    if (icon.isEmpty())
        return;
    QString address = icon;
    // A name that isn't a full address is taken as a path on the image host from the
    // configuration, which is put in front without a separator; the host or the path has to bring
    // the slash.
    if (!StringUtils::checkUrlRegex(icon))
        address = AppInfo::getInstance().getConfigObj().value("OUT_LINK").toObject().value("ImageHost").toString() + icon;
    // The cache is asked with the completed address, not with the name from the record, so both
    // ways of naming a picture find the same entry.
    if (auto cached = AppData::textureCache().get(address)) {
        walletIcon->setSource(cached);
        return;
    }
    walletIcon->setSource(address);
}

// The last step of each form's cbShowComplete. The keyboard point is taken once the popup stands
// at its final place, and only then does the content become visible.
void PaymentForm::afterShow()
{
    setPosYInputActiveKeyBoard();
    layoutContent->setVisible(true);
}

void PaymentForm::setPosYInputActiveKeyBoard()
{
    if (!inputCode)
        return;
    // Takes the lower edge of the input, from its own coordinates to the stage and from there to
    // the screen, and passes on only the height. The page can then be moved so that the keyboard
    // doesn't cover the field.
    const QPointF global = inputCode->localToGlobal(QPointF(0, inputCode->height()));
    setKeyboardPoint(AppInfo::getInstance().getPointPositionToScreen(global.x(), global.y()).y());
}

// Hidden again so that the next opening doesn't show the previous record's texts before
// cbShowComplete has replaced them.
void PaymentForm::cbHideComplete() { layoutContent->setVisible(false); }

// Undoes the add from wireInput, so the main juggler doesn't go on driving the hand of a form that
// has been closed down.
void PaymentForm::teardown()
{
    if (hand)
        platform::Juggler::main().remove(hand->asAnimatable().get());
}

// --- step 1 ------------------------------------------------------------------------

namespace {
// The step-1 form: the content panel of 1010 x 568 and its controls.
const char* const STEP1_LAYOUT = R"json({"version": "2.0", "setting": {"width": 1070, "height": 633},
 "layout": {"cls": "Sprite", "children": [
  {"cls": "Sprite", "params": {"name": "layoutContent", "x": 30, "y": 40}, "children": [
{"cls": "Image", "constructorParams": [{"texture": "bgContent"}], "params": {"x": 0, "y": 0, "touchable": false, "scale9Grid": [20, 20, 10, 10], "width": 1010, "height": 568}},
{"cls": "Image", "constructorParams": [{"texture": "popup-iap/iap-wallet-outline"}], "params": {"x": 40, "y": 30, "touchable": false}},
{"cls": "ImageLoader", "params": {"name": "walletIcon", "x": 40, "y": 30, "width": 200, "height": 100, "touchable": false}},
{"cls": "TextField", "constructorParams": [320, 50, ""], "params": {"name": "labelCurrentBalance", "x": 250, "y": 30, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFFFFF", "horizontalAlign": "right"}},
{"cls": "Image", "constructorParams": [{"texture": "icon-coin"}], "params": {"x": 600, "y": 37, "touchable": false, "width": 36, "height": 36}},
{"cls": "TextField", "constructorParams": [286, 50, ""], "params": {"name": "textBalance", "x": 644, "y": 30, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [320, 50, ""], "params": {"name": "labelExchangeRate", "x": 250, "y": 110, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFFFFF", "horizontalAlign": "right"}},
{"cls": "Image", "constructorParams": [{"texture": "icon-coin"}], "params": {"x": 600, "y": 117, "touchable": false, "width": 36, "height": 36}},
{"cls": "TextField", "constructorParams": [130, 50, ""], "params": {"name": "textRateCoin", "x": 644, "y": 110, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "Image", "constructorParams": [{"texture": "iconChange"}], "params": {"x": 780, "y": 115, "touchable": false}},
{"cls": "TextField", "constructorParams": [170, 50, ""], "params": {"name": "textRateDollar", "x": 830, "y": 110, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#11FB04", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [320, 50, ""], "params": {"name": "labelSubtract", "x": 250, "y": 190, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FF4E4E", "horizontalAlign": "right"}},
{"cls": "Image", "constructorParams": [{"texture": "icon-coin"}], "params": {"x": 600, "y": 197, "touchable": false, "width": 36, "height": 36}},
{"cls": "TextField", "constructorParams": [286, 50, ""], "params": {"name": "textSubtract", "x": 644, "y": 190, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [320, 50, ""], "params": {"name": "labelResultBalance", "x": 250, "y": 270, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFFFFF", "horizontalAlign": "right"}},
{"cls": "Image", "constructorParams": [{"texture": "icon-coin"}], "params": {"x": 600, "y": 277, "touchable": false, "width": 36, "height": 36}},
{"cls": "TextField", "constructorParams": [286, 50, ""], "params": {"name": "textResultBalance", "x": 644, "y": 270, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [420, 50, ""], "params": {"name": "labelWithdraw", "x": 150, "y": 360, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFFFFF", "horizontalAlign": "right"}},
{"cls": "Image", "constructorParams": [{"texture": "popup-profile/profile-bg-1"}], "params": {"x": 580, "y": 360, "touchable": false, "scale9Grid": [20, 15, 10, 10], "width": 400, "height": 50}},
{"cls": "TextInput", "params": {"name": "inputCode", "x": 590, "y": 364, "width": 320, "height": 42}},
{"cls": "TextField", "constructorParams": [60, 50, ""], "params": {"name": "labelWithdrawDollar", "x": 910, "y": 360, "fontName": "UTM Swiss Condensed", "fontSize": 27, "color": "#FFFFFF", "horizontalAlign": "right"}},
{"cls": "Sprite", "params": {"name": "btnWithdraw", "x": 380, "y": 498, "pivotX": 110, "pivotY": 38}, "children": [{"cls": "Image", "constructorParams": [{"texture": "btnGreen"}], "params": {"x": 0, "y": 0, "touchable": false}}, {"cls": "TextField", "constructorParams": [204, 76, ""], "params": {"name": "btnWithdrawText", "x": 8, "y": 0, "fontName": "UTM Swiss CondensedBold", "fontSize": 24, "color": "#FFFFFF"}}]},
{"cls": "Sprite", "params": {"name": "btnSupport", "x": 650, "y": 498, "pivotX": 110, "pivotY": 38}, "children": [{"cls": "Image", "constructorParams": [{"texture": "btnSupportTelegram"}], "params": {"x": 0, "y": 0, "touchable": false}}, {"cls": "TextField", "constructorParams": [204, 76, ""], "params": {"name": "btnSupportText", "x": 8, "y": 0, "fontName": "UTM Swiss CondensedBold", "fontSize": 24, "color": "#FFFFFF"}}]}
]}]}})json";
} // namespace

PopupWithdrawStep1::PopupWithdrawStep1(IPreloader* hub, PopupManager* manager)
    : PaymentForm(hub, manager, K::ID_POPUP_WITHDRAW_STEP1, 1010, QStringLiteral("txt_withdraw"), STEP1_LAYOUT)
{
    // These labels are only formatted here. Their words are set in fillTexts at each showing.
    for (const char* name : {"labelCurrentBalance", "labelExchangeRate", "labelSubtract", "labelResultBalance",
                             "labelWithdraw", "labelWithdrawDollar"})
        wireText(name);
    textBalance = wireText("textBalance");
    textRateCoin = wireText("textRateCoin");
    textRateDollar = wireText("textRateDollar");
    textSubtract = wireText("textSubtract");
    textResultBalance = wireText("textResultBalance");
    labelWithdrawDollar = control<platform::TextField>("labelWithdrawDollar");
    wireInput("key_withdraw_amount_title", 23);
    wireButton("btnWithdraw", kit::text(hub, "key_withdraw").toUpper(), [this] { goToStep2(); });
    wireButton("btnSupport", kit::text(hub, "key_text_telegram"), [this] { pay::openSupport(preloader, popupManager); });
    doneInit = true;
}

// Turns the product into the two numbers the form works with, amount and exchangeRate. A price of
// "$5" for 50000 coins gives amount 5 and a rate of 10000 coins for one unit of money.
void PopupWithdrawStep1::parserData(const QJsonValue& d, const QJsonValue& r)
{
    data = d.toObject();
    dataRecieve = r.toObject();
    const QJsonObject product = data.value("product").toObject();
    QString price = pay::valueText(product.value("amount"));
    // Removes the first "$" only, so that the rest can be read as a number. Without a "$" the
    // length is 0 and the text stays as it is.
    price.replace(price.indexOf('$'), price.contains('$') ? 1 : 0, QString());
    amount = number(price);
    // A price of 0 would divide by zero, so the rate becomes 0 instead; validate later refuses any
    // amount at that rate.
    exchangeRate = amount != 0 ? number(pay::valueText(product.value("coin"))) / amount : 0;
    // Needs amount, exchangeRate and dataRecieve in place, because balance reads the coins from
    // dataRecieve.
    recompute();
    const QJsonValue vid = dataRecieve.value(K::LAST_RECEIVER_ID);
    // The account of the last withdrawal, which step 2 offers in its input. A missing value or one
    // that reads "0" means there was none and becomes an empty text.
    lastReceiverId = platform::json::isTruthy(vid) && platform::json::toText(vid) != "0" ? platform::json::toText(vid) : QString();
}

// The balance in the reply goes first, and a 0 there counts as a real balance. UserInfo is asked
// only when the reply has no number, and without a user the result is 0.
double PopupWithdrawStep1::balance() const
{
    if (const auto coin = ReplyValue::number(dataRecieve.value(K::COIN)))
        return *coin;
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    return user ? user->Coin() : 0;
}

// The highest amount for one withdrawal. A missing value and 0 both mean no limit, so callers test
// the optional and don't compare with 0 themselves.
std::optional<double> PopupWithdrawStep1::cap() const
{
    const auto cap = ReplyValue::number(dataRecieve.value(K::MAX_AMOUNT));
    return cap && *cap != 0 ? cap : std::nullopt;
}

// Keeps subtract and resultBalance in step with amount; it has to follow each change of amount
// that goes on to the display or to step 2. With amount 5, rate 10000 and balance 80000 it gives
// 50000 and 30000. The result may be negative here, as validate makes the check against the
// balance.
void PopupWithdrawStep1::recompute()
{
    subtract = amount * exchangeRate;
    resultBalance = balance() - subtract;
}

void PopupWithdrawStep1::fillTexts()
{
    const QJsonObject product = data.value("product").toObject();
    const QString currency = pay::valueText(product.value("currency")).isEmpty() ? "$" : product.value("currency").toString();
    textBalance->setText(StringUtils::formatCoin(balance()));
    textRateCoin->setText(StringUtils::formatCoin(number(pay::valueText(product.value("coin")))));
    textRateDollar->setText(pay::price(pay::valueText(product.value("amount")), currency, true));
    textSubtract->setText(StringUtils::formatCoin(subtract));
    textResultBalance->setText(StringUtils::formatCoin(resultBalance));
    // Any currency other than "$" is shown in capitals beside the input.
    labelWithdrawDollar->setText(currency == "$" ? "$" : currency.toUpper());
    const QList<std::pair<QString, QString>> labels{{"labelCurrentBalance", "key_withdraw_balance_base"},
                                                    {"labelExchangeRate", "key_withdraw_exchange_rate"},
                                                    {"labelSubtract", "key_withdraw_subtract"},
                                                    {"labelResultBalance", "key_withdraw_balance_new"},
                                                    {"labelWithdraw", "key_withdraw_amount_title"}};
    // Looked up among the direct children of layoutContent; a name the layout doesn't have is
    // passed over.
    for (const auto& [name, key] : labels)
        if (auto l = std::dynamic_pointer_cast<platform::TextField>(layoutContent->getChildByName(name)))
            l->setText(kit::text(preloader, key));
}

// The input starts with the product's own price, so a player who changes nothing withdraws exactly
// the chosen product.
void PopupWithdrawStep1::cbShowComplete()
{
    fillTexts();
    inputCode->setText(plain(amount));
    loadIcon(data.value("icon").toString());
    afterShow();
}

void PopupWithdrawStep1::onInputFocusOut()
{
    // Only a plain amount is read; anything else stays as typed for the
    // check to refuse, so no text becomes another number unseen.
    const QString typed = inputCode->text();
    if (!isPlainAmount(typed)) {
        // NaN marks that there is no usable amount. The two texts show a withdrawal of 0 and the
        // unchanged balance, so no result of an earlier amount stays beside a text that can't be
        // read.
        amount = std::nan("");
        textSubtract->setText(StringUtils::formatCoin(0));
        textResultBalance->setText(StringUtils::formatCoin(balance()));
        return;
    }
    // An amount over the cap is replaced in the field itself: with a cap of 500, a typed 900
    // becomes 500 before anything is calculated, and the player sees the change.
    if (const auto limit = cap(); limit && typed.toDouble() > *limit)
        inputCode->setText(platform::json::numberText(*limit));
    // Read from the field again and not from typed, because the line above may have put the cap
    // there.
    amount = inputCode->text().toDouble();
    recompute();
    textSubtract->setText(StringUtils::formatCoin(std::isnan(subtract) ? 0 : subtract));
    textResultBalance->setText(StringUtils::formatCoin(std::isnan(resultBalance) ? 0 : resultBalance));
}

bool PopupWithdrawStep1::isPlainAmount(const QString& t)
{
    // ASCII digits with at most one decimal point between digits: no sign,
    // no exponent, no grouping, no other script's digits.
    static const QRegularExpression plainNumber(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return plainNumber.match(t).hasMatch();
}

// Returns the message for the first rule the text breaks, or an empty text when the amount may go
// on. The order matters: the number is converted only after its form was checked, and the coins
// are calculated only after amount and rate proved positive and finite.
QString PopupWithdrawStep1::validate(const QString& t) const
{
    if (t.isEmpty())
        return kit::text(preloader, "key_withdraw_amount_number_empty");
    if (!isPlainAmount(t))
        return kit::text(preloader, "key_withdraw_amount_number_invalid");
    // A row of digits too long for a double becomes infinity here and is refused by the isfinite
    // test below.
    const double v = t.toDouble();
    // A withdrawal takes something, within the cap and the balance, at a real rate.
    if (!(v > 0) || !std::isfinite(v) || !(exchangeRate > 0) || !std::isfinite(exchangeRate))
        return kit::text(preloader, "key_withdraw_amount_number_invalid");
    if (const auto limit = cap(); limit && v > *limit)
        return StringUtils::formatString(kit::text(preloader, "key_withdraw_amount_over_limit"),
                                         platform::json::numberText(*limit));
    // The coins it takes are whole coins.
    const double coins = v * exchangeRate;
    // Compares with a small tolerance, since money times rate is seldom exact in a double. 0.29 at
    // rate 100 gives 28.999999999999996 and passes as 29 coins; 0.295 gives 29.5 and is refused.
    // For large amounts the tolerance grows with the number of coins.
    if (std::abs(coins - std::round(coins)) > 1e-6 * std::max(1.0, coins))
        return kit::text(preloader, "key_withdraw_amount_whole_coins");
    // Uses the rounded coins, so a tiny calculation error can't refuse a player who withdraws the
    // whole balance; an equal amount passes.
    if (std::round(coins) > balance())
        return kit::text(preloader, "error_withdraw_enough_money");
    return {};
}

// Checks the amount and opens step 2 with a record of it. Returns false when validate has refused,
// with the reason left in _msgError, and true once step 2 has its data.
bool PopupWithdrawStep1::goToStep2()
{
    if (inputCode->hasFocus())
        inputCode->clearFocus(); // runs the focus-out reading first
    if (hand)
        hand->stop();
    _msgError = validate(inputCode->text());
    if (!_msgError.isEmpty()) {
        if (popupManager)
            popupManager->showNotifyError(_msgError);
        return false;
    }
    // The field is read once more, so the amount sent on is the text that validate has just
    // accepted, also when no focus-out came before.
    amount = inputCode->text().toDouble();
    recompute();
    const QJsonObject product = data.value("product").toObject();
    // Everything step 2 needs travels in this record, under the names it reads in its own
    // parserData, cbShowComplete and request. Amounts go as numbers and the currency falls back to
    // "$".
    const QJsonObject confirm{{"name", data.value("name")},     {"telco", data.value("telco")},
                              {"icon", data.value("icon")},     {"subtract", subtract},
                              {"amount", amount},               {"receiverId", lastReceiverId},
                              {"currency", product.value("currency").toString().isEmpty() ? QJsonValue("$") : product.value("currency")}};
    // The record and the manager are both held in locals before the popup changes, so nothing
    // after the next call reads this form's members.
    PopupManager* manager = popupManager;
    manager->showPopupWithdrawStep2();
    manager->setDataPopupWithdrawStep2(confirm);
    return true;
}

// --- step 2 ------------------------------------------------------------------------

PopupWithdrawStep2::PopupWithdrawStep2(IPreloader* hub, PopupManager* manager)
    : PaymentForm(hub, manager, K::ID_POPUP_WITHDRAW_STEP2, 1024)
{
    // This form passes no layout to its base, so layoutContent was made in code and the helpers
    // below add each control to it.
    layoutContent->setPosition(33, 40);
    text("labelSubtract", 260, 40, 300, kit::text(hub, "key_withdraw_confirm_chip"), Qt::white, "center");
    // The coin is 36 wide and the amount begins 40 further right, which leaves a gap of 4.
    coinAt(300, 100);
    textSubtract = text("textSubtract", 340, 100, 220, QString(), RED, "left");
    auto arrow = kit::decoration(hub, "iconWithdraw");
    arrow->setPosition(590, 100 + (ROW_H - arrow->height()) / 2);
    layoutContent->addChild(arrow);
    text("labelReceived", 660, 40, 300, kit::text(hub, "key_withdraw_received_money"), Qt::white, "center");
    textRecieve = text("textRecieve", 660, 100, 300, QString(), GREEN, "center");
    labelAccount = text("labelAccount", 112, 200, 800, QString(), Qt::white, "center");
    addInput(112, 270, 800, 800, "key_withdraw_account_desc", 20);
    button("btnRed", kit::text(hub, "key_withdraw_back"), 170, 400, [this] {
        if (popupManager)
            popupManager->hidePopup();
    });
    button("btnGreen", kit::text(hub, "key_withdraw").toUpper(), 410, 400, [this] { _callWithdrawAction(); });
    button("btnSupportTelegram", kit::text(hub, "key_text_telegram"), 650, 400, [this] { pay::openSupport(preloader, popupManager); });
    doneInit = true;
}

// The second record isn't needed: the first one is what step 1 put together, with the last
// receiver already in it.
void PopupWithdrawStep2::parserData(const QJsonValue& d, const QJsonValue&)
{
    data = d.toObject();
    labelAccount->setText(StringUtils::formatString(kit::text(preloader, "key_withdraw_account_title"),
                                                    data.value("name").toString()));
}

void PopupWithdrawStep2::cbShowComplete()
{
    textSubtract->setText(StringUtils::formatCoin(data.value("subtract").toDouble()));
    const QString currency = data.value("currency").toString();
    const QString money = StringUtils::formatCoin(data.value("amount").toDouble());
    // "$" goes before the amount and another currency after it: 5 reads "+ $5" or "+ 5 EUR".
    textRecieve->setText("+ " + (currency == "$" ? "$" + money : money + " " + currency));
    const QString receiver = data.value("receiverId").toString();
    // Written at each showing, also when it is empty, so an account typed for an earlier
    // withdrawal doesn't stay in the field.
    inputCode->setText(receiver);
    loadIcon(data.value("icon").toString());
    afterShow();
}

// Sends the confirmed withdrawal. All refusals come before m_sendEnabled is turned off, so a tap
// that ends early doesn't block the next one.
void PopupWithdrawStep2::_callWithdrawAction()
{
    if (!m_sendEnabled)
        return;
    if (inputCode->hasFocus())
        inputCode->clearFocus();
    const QString receiver = inputCode->text();
    if (receiver.isEmpty()) {
        if (popupManager)
            popupManager->showNotifyError(kit::text(preloader, "key_deposit_account_number_empty"));
        return;
    }
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws || !popupManager)
        return;
    popupManager->showWaiting(false, false);
    // Off until the answer callback turns it on again, so repeated taps can't ask for the same
    // withdrawal twice.
    m_sendEnabled = false;
    // The answer may come after this form closed: it needs only the layer.
    IPreloader* hub = preloader;
    // Held weakly, so a waiting request doesn't keep a closed form alive. The callback locks it
    // and does nothing when the form is gone.
    std::weak_ptr<PopupWithdrawStep2> weakSelf = sharedAs<PopupWithdrawStep2>();
    // One small object for each field keeps them in the order written here. The amount is the
    // number step 1 calculated with, not a text read from this form.
    pay::sendMoneyAction(
        *ws, *popupManager,
        {QJsonObject{{"an", "swd"}}, QJsonObject{{"tc", data.value("telco")}}, QJsonObject{{"vid", receiver}},
         QJsonObject{{"am", data.value("amount")}}},
        [weakSelf] {
            if (auto form = weakSelf.lock())
                form->m_sendEnabled = true;
        },
        [hub](PopupManager* manager, const ReplyFields& d) {
            // The balance after the withdrawal; a reply without it asks for it.
            if (const auto coin = d.number(K::COIN)) {
                // Unlike in the deposit answer, a balance of 0 is stored here: it is what remains
                // after everything was withdrawn.
                if (UserInfo* user = hub->userInfo())
                    user->setBalance(*coin);
            } else {
                LoginApi::refreshBalance();
            }
            // Runs after the balance was stored, so the lobby reads the new value when the reply
            // had one.
            if (Lobby* lobby = Lobby::getInstance())
                lobby->initDataUser();
            if (manager)
                manager->showNotifyError(kit::text(hub, "key_withdraw_transaction_sent"));
        });
}

} // namespace mirvo::lobby
