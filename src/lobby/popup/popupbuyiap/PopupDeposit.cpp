/*
 * Builds the two deposit pages and tells the server which account the player sends money from.
 * Each page takes two records in parserData, the chosen payment way and the order, and its send
 * passes both with the typed account to a DepositSender. That posts the request through
 * pay::sendMoneyAction and carries the answer into UserInfo, the popups and the lobby.
 * PopupDepositStep1 takes its controls from a JSON layout and fills most texts in cbShowComplete,
 * so parserData has to run before it. PopupDepositPhStep1 builds its page in code and makes its
 * account grid anew in parserData.
 */
#include "lobby/popup/popupbuyiap/PopupDeposit.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Juggler.h"
#include "platform/extensions/Clipboard.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"

#include <algorithm>

namespace mirvo::lobby {

using K = JsonKeys;

namespace {
constexpr double ROW_H = 46;
const QColor YELLOW(0xFFBA00), GREEN(0x11FB04), RED(0xFF4E4E);
} // namespace

// The order holds the receiver in one of two shapes. With a list such as [{"vid": "11", "rna":
// "A"}, {"vid": "22", "rna": "B"}] the result is "11" and "A"; an empty list gives two empty
// texts, because first() is then undefined and turns into an empty object. With a single value,
// vid comes from the order itself and may be text or another JSON type.
DepositReceiver DepositReceiver::of(const QJsonObject& order)
{
    const QJsonValue vid = order.value(K::RECEIVER_ID);
    if (vid.isArray()) {
        const QJsonObject first = vid.toArray().first().toObject();
        return {platform::json::toText(first.value("vid")), first.value("rna").toString()};
    }
    return {vid.isString() ? vid.toString() : pay::valueText(vid), order.value(K::RECEIVER_NAME).toString()};
}

// The checks run from cheap to final, and each refusal returns before m_busy is set, so a refused
// tap leaves the form ready for the next one. An empty account is the one refusal that tells the
// player why; a busy sender, a null manager or a hub without a web service returns silently.
void DepositSender::send(IPreloader* hub, PopupManager* manager, const QJsonObject& choice, const QJsonObject& order,
                         const QString& senderAccount)
{
    if (m_busy || !manager)
        return;
    if (senderAccount.isEmpty()) {
        manager->showNotifyError(kit::text(hub, "key_deposit_account_number_empty"));
        return;
    }
    IWebService* ws = hub ? hub->webService() : nullptr;
    if (!ws)
        return;
    manager->showWaiting(false, false);
    // Set before the request goes out, so a second tap during the wait stops at the first check
    // instead of reporting the same order twice.
    m_busy = true;
    const DepositReceiver to = DepositReceiver::of(order);
    // The answer may arrive after the form and this sender are gone. m_alive dies with the sender,
    // so an expired pointer tells the callback below that this must not be touched any more.
    std::weak_ptr<bool> alive = m_alive;
    auto done = [this, alive] {
        if (!alive.expired())
            m_busy = false;
    };
    // Each field is an object of its own in a list, which keeps the order written here; one
    // QJsonObject would sort its keys. The receiver's name is escaped before it goes in, while the
    // account ids go as they are.
    pay::sendMoneyAction(
        *ws, *manager,
        {QJsonObject{{"an", "st"}}, QJsonObject{{"rid", choice.value("reason").toDouble()}},
         QJsonObject{{"st", choice.value("subtype").toDouble()}}, QJsonObject{{"xid", order.value(K::TNX_ID)}},
         QJsonObject{{"sid", senderAccount}}, QJsonObject{{"vid", to.vid}},
         QJsonObject{{"rna", platform::crypto::escape(to.rna)}}},
        done, [hub](PopupManager* manager, const ReplyFields& d) {
            // A balance of 0 or none: the server told nothing new (the deposit waits).
            const auto coin = d.number(K::COIN);
            // A missing balance and a balance of 0 take the same way out: the player reads that
            // the transaction was sent, and neither UserInfo nor the lobby is changed. Any other
            // number goes on as the new balance.
            if (!coin || *coin == 0) {
                if (manager)
                    manager->showNotifyError(kit::text(hub, "key_deposit_transaction_sent"));
                return;
            }
            // hub can't be null in this callback: without it there was no web service and send had
            // returned before the request.
            if (UserInfo* user = hub->userInfo()) {
                user->setBalance(*coin);
                user->setIsShowDeposit(platform::json::isTruthy(d.value("isd")));
                user->setIsShowWithdraw(platform::json::isTruthy(d.value("isw")));
                user->setIsShowTransfer(platform::json::isTruthy(d.value("ist")));
            }
            // The open purchase popup has its withdraw part switched on when "isw" is set. A reply
            // without it leaves that part as it stands; nothing here switches it off.
            if (manager)
                if (auto centre = manager->content(PopupManager::contentBuyIAP))
                    if (platform::json::isTruthy(d.value("isw")))
                        centre->visibleWithdraw(true);
            // The lobby is refreshed after the setters above, so what it reads from UserInfo is
            // already the new state. This also happens when manager is null, since it doesn't
            // depend on a popup.
            if (Lobby* lobby = Lobby::getInstance()) {
                lobby->initDataUser();
                lobby->updateDepositInfo();
                const double award = d.number("ad").value_or(0); // absent: no award shown
                if (award > 0)
                    lobby->onShowPopupAwardCoin(award);
            }
        });
}

// --- deposit form ---------------------------------------------------------------------

namespace {
// The deposit form: the content box of 1024 x 568 and its controls.
const char* const DEPOSIT_LAYOUT = R"json({"version": "2.0", "setting": {"width": 1024, "height": 568},
 "layout": {"cls": "Sprite", "children": [
  {"cls": "Sprite", "params": {"name": "layoutContent", "x": 32, "y": 35}, "children": [
{"cls": "Image", "constructorParams": [{"texture": "bgContent"}], "params": {"x": 0, "y": 0, "touchable": false, "scale9Grid": [20, 20, 10, 10], "width": 1024, "height": 568}},
{"cls": "Image", "constructorParams": [{"texture": "popup-iap/iap-wallet-outline"}], "params": {"x": 40, "y": 30, "touchable": false}},
{"cls": "ImageLoader", "params": {"name": "walletIcon", "x": 40, "y": 30, "width": 200, "height": 100, "touchable": false}},
{"cls": "TextField", "constructorParams": [200, 46, ""], "params": {"name": "headId", "x": 260, "y": 20, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [300, 46, ""], "params": {"name": "textId", "x": 460, "y": 20, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "Image", "constructorParams": [{"texture": "icon-copy"}], "params": {"name": "iconCopy", "x": 770, "y": 25}},
{"cls": "TextField", "constructorParams": [740, 46, ""], "params": {"name": "guide", "x": 260, "y": 66, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FF4E4E", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [200, 46, ""], "params": {"name": "step1", "x": 40, "y": 150, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [760, 46, ""], "params": {"name": "textStep1", "x": 240, "y": 150, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [300, 46, ""], "params": {"name": "priceHead", "x": 240, "y": 196, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [300, 46, ""], "params": {"name": "textCoinChange", "x": 540, "y": 196, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#11FB04", "horizontalAlign": "left"}},
{"cls": "Image", "constructorParams": [{"texture": "popup-profile/profile-bg-1"}], "params": {"x": 240, "y": 248, "touchable": false, "scale9Grid": [20, 15, 10, 10], "width": 500, "height": 50}},
{"cls": "TextInput", "params": {"name": "inputCode", "x": 250, "y": 252, "width": 485, "height": 42}},
{"cls": "TextField", "constructorParams": [200, 46, ""], "params": {"name": "step2", "x": 40, "y": 320, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [760, 46, ""], "params": {"name": "step2desc", "x": 240, "y": 320, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [250, 46, ""], "params": {"name": "amountHead", "x": 240, "y": 366, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [300, 46, ""], "params": {"name": "textAmount", "x": 500, "y": 366, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [250, 46, ""], "params": {"name": "nameHead", "x": 240, "y": 406, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [300, 46, ""], "params": {"name": "textName", "x": 500, "y": 406, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [250, 46, ""], "params": {"name": "walletHead", "x": 240, "y": 446, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFFFFF", "horizontalAlign": "left"}},
{"cls": "TextField", "constructorParams": [260, 46, ""], "params": {"name": "textWingId", "x": 500, "y": 446, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FFBA00", "horizontalAlign": "left"}},
{"cls": "Image", "constructorParams": [{"texture": "icon-copy-wing-id"}], "params": {"name": "iconCopyWingId", "x": 770, "y": 451}},
{"cls": "TextField", "constructorParams": [960, 46, ""], "params": {"name": "step3", "x": 40, "y": 492, "fontName": "UTM Swiss Condensed", "fontSize": 24, "color": "#FF4E4E", "horizontalAlign": "left"}},
{"cls": "Sprite", "params": {"name": "btnEdit", "x": 900, "y": 278, "pivotX": 110, "pivotY": 38}, "children": [{"cls": "Image", "constructorParams": [{"texture": "btnGreen"}], "params": {"x": 0, "y": 0, "touchable": false}}, {"cls": "TextField", "constructorParams": [204, 76, ""], "params": {"name": "btnEditText", "x": 8, "y": 0, "fontName": "UTM Swiss CondensedBold", "fontSize": 24, "color": "#FFFFFF"}}]},
{"cls": "Sprite", "params": {"name": "btnSupport", "x": 900, "y": 378, "pivotX": 110, "pivotY": 38}, "children": [{"cls": "Image", "constructorParams": [{"texture": "btnSupportTelegram"}], "params": {"x": 0, "y": 0, "touchable": false}}, {"cls": "TextField", "constructorParams": [204, 76, ""], "params": {"name": "btnSupportText", "x": 8, "y": 0, "fontName": "UTM Swiss CondensedBold", "fontSize": 24, "color": "#FFFFFF"}}]}
]}]}})json";
} // namespace

// The base constructor has already built DEPOSIT_LAYOUT and looked up layoutContent, walletIcon
// and inputCode. What remains here is to find the other controls by name, give them their format
// and attach the handlers; the texts that depend on an order wait for parserData and
// cbShowComplete.
PopupDepositStep1::PopupDepositStep1(IPreloader* hub, PopupManager* manager)
    : PaymentForm(hub, manager, K::ID_POPUP_DEPOSIT_STEP1, 1024, QStringLiteral("txt_deposit"), DEPOSIT_LAYOUT)
{
    // Pairs of control name and text key for the labels that stay the same for every order. The
    // first name must match a "name" in DEPOSIT_LAYOUT exactly, since wireText finds the control
    // by it and skips a name it can't find.
    const QList<std::pair<QString, QString>> fixed{
        {"headId", "key_deposit_trans_id"},     {"guide", "key_deposit_trans_guide"},
        {"step1", "key_deposit_step_1"},        {"priceHead", "key_deposit_step_1_desc_2"},
        {"step2", "key_deposit_step_2"},        {"step2desc", "key_deposit_step_2_desc"},
        {"amountHead", "key_deposit_amount"},   {"nameHead", "key_deposit_wallet_name"},
        {"step3", "key_deposit_step_3"}};
    for (const auto& [name, key] : fixed)
        wireText(name, kit::text(hub, key), 24, 20);
    // The empty braces make a null QString, which tells wireText to format the field and leave its
    // text alone.
    textId = wireText("textId", {}, 24, 20);
    textStep1 = wireText("textStep1", {}, 24, 20);
    textCoinChange = wireText("textCoinChange", {}, 24, 20);
    textAmount = wireText("textAmount", {}, 24, 20);
    textName = wireText("textName", {}, 24, 20);
    // This member points to the control called "walletHead", the caption left of the account
    // number. parserData writes the payment way's name into it, so it isn't in the fixed list
    // above.
    textWalletName = wireText("walletHead", {}, 24, 20);
    textWingId = wireText("textWingId", {}, 24, 20);
    iconCopy = control<platform::Image>("iconCopy");
    iconCopyWingId = control<platform::Image>("iconCopyWingId");
    if (iconCopy)
        ButtonUtils::addTouchEffect(iconCopy, m_guard.wrap([this](platform::TouchEvent&) {
            // The text is read at the moment of the tap, so the handler stays right when a later
            // parserData brings another order. The offset puts the bubble 80 to the right of the
            // icon's centre.
            copy(textId->text(), iconCopy.get(), {80, 0});
        }));
    if (iconCopyWingId)
        ButtonUtils::addTouchEffect(iconCopyWingId, m_guard.wrap([this](platform::TouchEvent&) {
            // The same for the receiving account, with the bubble 50 above the icon's centre.
            copy(textWingId->text(), iconCopyWingId.get(), {0, -50});
        }));
    wireInput("key_deposit_wallet_name_desc", 20);
    wireButton("btnEdit", kit::text(hub, "key_deposit_get_chips"), [this] { send(); });
    wireButton("btnSupport", kit::text(hub, "key_text_telegram"), [this] { pay::openSupport(preloader, popupManager); });
    doneInit = true;
}

void PopupDepositStep1::parserData(const QJsonValue& d, const QJsonValue& r)
{
    // Every field comes from this opening's records; nothing stays from an earlier one.
    data = d.toObject();
    // Both records are kept whole, because cbShowComplete reads them when the popup is shown and
    // send needs them again when the player confirms. Only the two texts that carry the payment
    // way's name are written here.
    dataRecieve = r.toObject();
    textStep1->setText(StringUtils::formatString(kit::text(preloader, "key_deposit_step_1_desc"), data.value("name").toString()));
    textWalletName->setText(data.value("name").toString().toUpper());
}

void PopupDepositStep1::cbShowComplete()
{
    const QJsonObject product = data.value("product").toObject();
    // A product without a currency is priced in "$".
    const QString currency = pay::valueText(product.value("currency")).isEmpty() ? "$" : product.value("currency").toString();
    textId->setText(platform::json::toText(dataRecieve.value(K::TNX_ID)));
    textCoinChange->setText(pay::price(pay::valueText(product.value("amount")), currency, true));
    const auto am = ReplyValue::number(dataRecieve.value(K::AMOUNT)); // an order without an amount shows none
    textAmount->setText(am ? StringUtils::formatCoin(*am) : QString());
    // This is the same choice that DepositSender::send makes from the same record, so the account
    // shown and copied here is the one reported to the server. Changing one place without the
    // other would break that.
    const DepositReceiver to = DepositReceiver::of(dataRecieve);
    textName->setText(to.rna);
    textWingId->setText(to.vid);
    loadIcon(data.value("icon").toString());
    // Comes last because it makes layoutContent visible: the player first sees the form with all
    // texts of this order in place.
    afterShow();
}

// Also runs on the input's Enter through onInputEnter. Focus is dropped first so that the field
// has finished its editing before its text is read, and the empty and busy cases are left to
// DepositSender.
void PopupDepositStep1::send()
{
    if (inputCode->hasFocus())
        inputCode->clearFocus();
    if (hand)
        hand->stop();
    sender.send(preloader, popupManager, data, dataRecieve, inputCode->text());
}

void PopupDepositStep1::copy(const QString& t, platform::DisplayObject* near, QPointF offset)
{
    // Copying comes before the bubble check, so a tap during a visible bubble still fills the
    // clipboard and only the second bubble is left out.
    platform::Clipboard::setText(t);
    if (!_isTouchCopy)
        return;
    // The bubble is made at the first copy and used again afterwards by both icons.
    if (!bubble) {
        bubble = pay::copiedBubble(preloader);
        layoutContent->addChild(bubble);
    }
    // Measured in layoutContent's coordinates because the bubble is its child. An icon of 40 x 40
    // at 770, 25 has its centre at 790, 45; with the offset 80, 0 the bubble goes to 870, 45.
    const QRectF b = near->getBounds(layoutContent.get());
    // Stays false until the callback below has hidden the bubble, so two flashes can't run on the
    // one bubble at the same time.
    _isTouchCopy = false;
    pay::flashBubble(bubble, b.center() + offset, m_guard.wrap([this] {
                         bubble->setVisible(false);
                         _isTouchCopy = true;
                     }));
}

// --- peso deposit form ---------------------------------------------------------------------

double PopupDepositPhStep1::widthPopup() { return AppInfo::getInstance().getPointPositionToScreen(1280, 720).x(); }
// Width and height are the x and y that the point 1280, 720 is mapped to on the screen, so the
// page follows the screen's shape instead of a fixed panel.
double PopupDepositPhStep1::heightPopup() { return AppInfo::getInstance().getPointPositionToScreen(1280, 720).y(); }

// Builds the page from back to front: the scrolled content first, then the bar and the close
// button. The content has two nested parts: m_column holds the notice and the account cells, and
// m_below holds everything under the cells. The account cells themselves are made in parserData,
// as their number depends on the order.
PopupDepositPhStep1::PopupDepositPhStep1(IPreloader* hub, PopupManager* manager) : ContentGeneral(hub, manager)
{
    id = K::ID_POPUP_DEPOSIT_PH_STEP1;
    isShowTitle = false;
    setY(-10);
    const double w = widthPopup(), h = heightPopup();
    auto bgX = kit::decoration(hub, "deposit-ph-step1-bg-btn-x");
    // The bar is as high as the plate behind the close button, or 80 when that texture has no
    // height. The scrolled view takes the rest: a page 720 high with a bar of 80 leaves a view of
    // 640 that starts at y 80.
    const double barH = bgX->height() > 0 ? bgX->height() : 80;
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(w, h - barH);
    scroll->setY(barH);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setHasElasticEdges(false);
    scroll->setClipContent(true);
    addChild(scroll);
    auto page = std::make_shared<platform::Quad>(w, 1600, QColor(Qt::white));
    scroll->addContent(page);
    auto band = kit::decoration(hub, "deposit-ph-step1-bg-logo");
    band->setWidth(w);
    scroll->addContent(band);
    auto logo = kit::decoration(hub, "deposit-ph-step1-icon-logo");
    logo->setPosition((w - logo->width()) / 2, (band->height() - logo->height()) / 2);
    scroll->addContent(logo);
    auto tutorial = kit::decoration(hub, "deposit-ph-step1-bg-tutorial");
    tutorial->setPosition(w / 2 + 132, band->height() + 28);
    scroll->addContent(tutorial);

    m_column = std::make_shared<platform::Sprite>();
    // The column is 700 wide and the tutorial picture stands to its right. On a page 1280 wide the
    // column runs from 16 to 716 and the picture starts at 772, which leaves 56 between them.
    m_column->setPosition(w / 2 - 624, band->height() + 28);
    scroll->addContent(m_column);
    // Makes a label 700 wide and sets its y, but adds it to nothing: the caller picks the parent,
    // m_column here or m_below in wrapped.
    auto text = [&](double y, const QString& t, bool bold, QColor c = Qt::black, double size = 28.59,
                    const QString& align = "left", double height = 40) {
        auto f = kit::scriptFormat(bold ? "UTM Swiss CondensedBold" : "UTM Swiss Condensed", size, c, align);
        auto l = kit::field(700, height, t, f);
        l->setY(y);
        return l;
    };
    textNotice = text(0, QString(), false, QColor(0xF00000), 28.59, "center", 50);
    m_column->addChild(textNotice);
    m_column->addChild(text(55, kit::text(hub, "key_deposit_ph_step_1_step_1") + "\t\t" +
                                    kit::text(hub, "key_deposit_ph_step_1_step_1_content"),
                            false));
    m_column->addChild(text(97, kit::text(hub, "key_deposit_ph_step_1_gcash_account"), true));

    // Everything under the account cells sits in this one sprite, with positions counted from its
    // own top. When the grid grows or shrinks, a single setY moves it all.
    m_below = std::make_shared<platform::Sprite>();
    m_column->addChild(m_below);
    m_amountPanel = std::make_shared<platform::Sprite>();
    auto green = kit::decoration(hub, "deposit-ph-step1-bg-frame-green");
    green->setScale9Grid(QRectF(20, 20, 10, 10));
    green->setWidth(700);
    green->setHeight(75);
    m_amountPanel->addChild(green);
    auto amountHead = kit::field(300, 75, kit::text(hub, "key_deposit_ph_step_1_amount"),
                                 kit::scriptFormat("UTM Swiss CondensedBold", 28.59, Qt::black, "left"));
    amountHead->setX(15);
    m_amountPanel->addChild(amountHead);
    textAmount = kit::field(320, 75, "0", kit::scriptFormat("UTM Swiss Condensed", 28.59, QColor(0xF00000), "center"));
    textAmount->setX(340);
    m_amountPanel->addChild(textAmount);
    m_below->addChild(m_amountPanel);
    // The running y inside m_below. It starts 30 under the amount panel, which is 75 high, and
    // each block below adds its own height and gap, so the order of these statements is the order
    // on the page.
    double y = 75 + 30;
    // Adds a text that may take several lines and moves y past it. Word wrap has to be on before
    // the text is measured, otherwise the bounds are those of a single long line.
    auto wrapped = [&](const QString& t, bool bold, double size = 28.59) {
        auto l = text(y, t, bold, Qt::black, size, "left", 40);
        l->setWordWrap(true);
        // At least 40 high, else the measured height rounded up plus 10: bounds of 68.2 give 79.
        l->setHeight(std::max(40.0, std::ceil(l->textBounds().height()) + 10));
        m_below->addChild(l);
        y += l->height();
        return l;
    };
    wrapped(kit::text(hub, "key_deposit_ph_step_1_step_2") + "\t\t" + kit::text(hub, "key_deposit_ph_step_1_step_2_content"), false);
    y += 30;
    wrapped(kit::text(hub, "key_deposit_ph_step_1_step_3") + "\t\t" + kit::text(hub, "key_deposit_ph_step_1_step_3_content"), false);
    y += 20;
    auto frame = kit::decoration(hub, "deposit-ph-step1-bg-frame-green-radius");
    frame->setScale9Grid(QRectF(20, 20, 10, 10));
    frame->setWidth(700);
    frame->setHeight(60);
    frame->setY(y);
    m_below->addChild(frame);
    _inputAccountId = std::make_shared<platform::TextInput>();
    _inputAccountId->setSize(600, 56);
    // The input is centred in the 700 x 60 frame: 50 free on the left and right, 2 above and
    // below.
    _inputAccountId->setPosition(50, y + 2);
    _inputAccountId->setFormat(kit::scriptFormat("UTM Swiss Condensed", 28.59, Qt::black, "left"));
    // The page does not move for the keyboard: it scrolls the input to the middle of the view.
    _inputAccountId->addEventListener(platform::TextInput::FOCUS_IN, m_guard.wrap([this](platform::Event&) {
        // Measured against the scrolled content and not the screen, so the result doesn't depend
        // on how far the page is scrolled now.
        const QRectF b = _inputAccountId->getBounds(scroll->content().get());
        // Scrolling to the input's centre minus half the view puts it in the middle. With a view
        // of 640 and a maximum of 960, a centre at 900 gives 580; a centre at 200 would give -120
        // and is held at 0. The clamp needs a maximum that isn't below 0.
        const double target = std::clamp(b.center().y() - scroll->groupHeight() / 2, 0.0, scroll->maxVerticalScrollPosition());
        scroll->scrollToPosition(0, target, 1.0);
    }));
    _inputAccountId->addEventListener(platform::TextInput::ENTER, m_guard.wrap([this](platform::Event&) {
        _inputAccountId->clearFocus();
        send();
    }));
    m_below->addChild(_inputAccountId);
    y += 60 + 28;
    auto submit = std::make_shared<platform::Image>(kit::texture(hub, "deposit-ph-step1-btn-submit"));
    submit->setPosition((700 - submit->width()) / 2, y);
    ButtonUtils::addTouchEffect(submit, m_guard.wrap([this](platform::TouchEvent&) { send(); }));
    m_below->addChild(submit);
    y += submit->height() + 31;
    wrapped(kit::text(hub, "key_deposit_ph_step_1_note"), false);
    y += 12;
    wrapped(kit::text(hub, "key_deposit_ph_step_1_pay_attention"), true, 36.22);
    y += 15;
    wrapped(kit::text(hub, "key_deposit_ph_step_1_content_pay_attention"), false);
    y += 30;
    auto supportBtn = std::make_shared<platform::Image>(kit::texture(hub, "deposit-ph-step1-btn-support"));
    supportBtn->setPosition((700 - supportBtn->width()) / 2, y);
    ButtonUtils::addTouchEffect(supportBtn, m_guard.wrap([this](platform::TouchEvent&) { pay::openSupport(preloader, popupManager); }));
    m_below->addChild(supportBtn);
    // With no order yet, lastRowTop still has its first value 144, so the lower part starts at
    // 303.
    layOutBelowGrid();

    // The top bar stays above the scrolled page.
    auto bar = std::make_shared<platform::Quad>(w, barH, QColor(Qt::white));
    addChild(bar);
    // Added after the white bar, which would cover the plate otherwise.
    bgX->setPosition(w - bgX->width(), 0);
    addChild(bgX);
    auto close = std::make_shared<platform::Image>(kit::texture(hub, "deposit-ph-step1-btn-x"));
    close->setPivot(close->width() / 2, close->height() / 2);
    // The pivot is the button's centre, so this position is the centre of the corner plate: on a
    // page 1280 wide with a plate of 100 the button stands at x 1230.
    close->setPosition(w - bgX->width() / 2, barH / 2);
    ButtonUtils::addTouchEffect(close, m_guard.wrap([this](platform::TouchEvent&) {
        if (popupManager)
            popupManager->hidePopup();
    }));
    addChild(close);
    doneInit = true;
}

// Places the lower part at a fixed distance from the top of the last account row. Both callers set
// lastRowTop before they call it or rely on its first value.
void PopupDepositPhStep1::layOutBelowGrid() { m_below->setY(lastRowTop + 159); }

// Can run again for another order: it drops the old cells, brings the receivers into one list,
// lays them out in two columns and then moves the lower part under the last row.
void PopupDepositPhStep1::parserData(const QJsonValue& d, const QJsonValue& r)
{
    data = d.toObject();
    dataRecieve = r.toObject();
    // The cells are taken off m_column before the list is cleared. Clearing alone would leave them
    // on the page, since their parent holds them too.
    for (auto& c : cells)
        c->removeFromParent(true);
    cells.clear();
    m_copyButtons.clear();
    const QJsonValue vid = dataRecieve.value(K::RECEIVER_ID), rna = dataRecieve.value(K::RECEIVER_NAME);
    // Both shapes of the order end up as one list of vid and rna. A single receiver counts only
    // when both values are text; in any other case the list stays empty, no cell is drawn and the
    // lower part keeps its first place.
    _listAccounts = QJsonArray();
    if (vid.isArray())
        _listAccounts = vid.toArray();
    else if (vid.isString() && rna.isString())
        _listAccounts.append(QJsonObject{{"vid", vid}, {"rna", rna}});
    double rowTop = 144, rowH = 0;
    for (qsizetype i = 0; i < _listAccounts.size(); ++i) {
        const QJsonObject a = _listAccounts.at(i).toObject();
        auto cell = std::make_shared<platform::Sprite>();
        auto skin = kit::decoration(preloader, "deposit-ph-step1-bg-frame-green");
        skin->setScale9Grid(QRectF(20, 20, 10, 10));
        skin->setWidth(350);
        cell->addChild(skin);
        auto label = kit::field(255, 80, platform::json::toText(a.value("vid")) + "\n" + a.value("rna").toString(),
                                kit::scriptFormat("UTM Swiss Condensed", 28.59, Qt::black, "left"));
        label->setWordWrap(true);
        // The height follows the wrapped text, so a long account name makes the cell taller
        // instead of being cut.
        label->setHeight(std::ceil(label->textBounds().height()) + 4);
        label->setPosition(15, 25);
        cell->addChild(label);
        // 25 above the label and 25 below it: text bounds of 63.2 give a label of 68 and a cell of
        // 118.
        const double h = label->height() + 50;
        skin->setHeight(h);
        auto copyBtn = std::make_shared<platform::Image>(kit::texture(preloader, "deposit-ph-step1-btn-copy"));
        copyBtn->setPosition(350 - 16 - copyBtn->width(), 18);
        // The handler keeps the position and not the account. It therefore relies on _listAccounts
        // and m_copyButtons having the same order, which holds because both are rebuilt together
        // here.
        const int index = int(i);
        ButtonUtils::addTouchEffect(copyBtn, m_guard.wrap([this, index](platform::TouchEvent&) { copyAccount(index); }));
        cell->addChild(copyBtn);
        m_copyButtons.push_back(copyBtn);
        // An even index opens a new row at the left. The step is one less than the row's height so
        // that the frames share a border line: a first row at 144 with height 140 puts the second
        // at 283. The right column stands at 349 instead of 350 for the same reason.
        if (i % 2 == 0) {
            if (i > 0)
                rowTop += rowH - 1;
            cell->setPosition(0, rowTop);
            rowH = h;
        } else {
            cell->setPosition(349, rowTop);
            // Cells are pushed at the end of each round, so at an odd index the last one is the
            // left neighbour. Its frame is child 0 because the skin is added to a cell before the
            // label and the button.
            auto left = cells.back();
            auto leftSkin = std::dynamic_pointer_cast<platform::Image>(left->getChildAt(0));
            // Both frames of a row get the height of the taller one. With 118 on the left and 140
            // on the right the left frame is stretched to 140; the other way round the new right
            // frame is. rowH then holds the value that the next row is counted from.
            if (h > rowH) {
                leftSkin->setHeight(h);
                rowH = h;
            } else {
                skin->setHeight(rowH);
            }
        }
        m_column->addChild(cell);
        cells.push_back(cell);
    }
    lastRowTop = rowTop;
    layOutBelowGrid();
    const auto amount = ReplyValue::number(dataRecieve.value(K::AMOUNT)); // an order without an amount shows none
    const QString am = amount ? StringUtils::formatCoin(*amount) : QString();
    textAmount->setText(dataRecieve.value(K::CURRENCY).toString() + " " + am);
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    // The same amount text goes into the notice, followed by the player's id, or 0 when there is
    // no user.
    textNotice->setText(StringUtils::formatString(kit::text(preloader, "key_deposit_ph_step_1_notice"),
                                                  am) +
                        " " + QString::number(user ? user->UserID() : 0));
}

void PopupDepositPhStep1::copyAccount(int index)
{
    // Copies the vid alone, without the name shown under it. toText also covers an account number
    // that came as a JSON number.
    platform::Clipboard::setText(platform::json::toText(_listAccounts.at(index).toObject().value("vid")));
    if (!_isTouchCopy || index >= int(m_copyButtons.size()))
        return;
    if (!bubble) {
        bubble = pay::copiedBubble(preloader);
        scroll->addContent(bubble); // scrolls with the page
    }
    // Bounds and bubble both use the scrolled content's coordinates, which keeps the bubble beside
    // its button however far the page is scrolled. It appears 120 to the right of the button's
    // centre.
    const QRectF b = m_copyButtons[index]->getBounds(scroll->content().get());
    _isTouchCopy = false;
    pay::flashBubble(bubble, b.center() + QPointF(120, 0), m_guard.wrap([this] {
                         bubble->setVisible(false);
                         _isTouchCopy = true;
                     }));
}

// Reached from the submit button and from Enter in the input. It makes no checks of its own:
// DepositSender refuses an empty account and a second send during the wait.
void PopupDepositPhStep1::send()
{
    sender.send(preloader, popupManager, data, dataRecieve, _inputAccountId->text());
}

void PopupDepositPhStep1::teardown()
{
    cells.clear();
}

} // namespace mirvo::lobby
