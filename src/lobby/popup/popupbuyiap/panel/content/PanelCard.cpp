/*
 * Builds a card top-up form beside a price table and sends what is typed there to the web service.
 * Touching an operator tab refills the amount list from that operator's entry and clears the
 * earlier choice. Submitting checks the amount, both card texts and the check digit in turn, and
 * the first failure shows its notice and ends the attempt. The amount list opens and closes
 * through a single height, from which its background, rows, arrow and scroll bar are all set.
 */
#include "lobby/popup/popupbuyiap/panel/content/PanelCard.h"

#include "general/contract/IPopupNotify.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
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
#include "platform/runtime/Json.h"

#include <QRandomGenerator>

#include <cmath>

namespace mirvo::lobby {

using K = JsonKeys;

namespace {
// AMOUNT_ROW_H also enters the open height and the scroll-bar sums, so the amount rows have to be
// exactly that tall.
constexpr double BOX_W = 330, BOX_H = 50, ROW_H = 50, AMOUNT_ROW_H = 50;

platform::TextFormatPtr fieldFormat() { return kit::scriptFormat("UTM Swiss CondensedBold", 24, Qt::white, "left", 24, 22); }
} // namespace

PanelCard::PanelCard(IPreloader* hub, PopupBuyIAP* popup) : PanelSMS(hub, popup, false)
{
    // Run from this constructor, virtual calls reach the overrides of this class; from the base
    // constructor they would not.
    _initUI();
    newDigit();
}

QString PanelCard::cardText(const QString& typed) { return typed.trimmed(); }

QString PanelCard::cardTextProblem(const QString& text)
{
    // The length is tested first, so a long text with a bad character is reported as too long. An
    // empty text passes here, and submit() tests for that itself.
    if (text.size() > CARD_TEXT_MAX)
        return QStringLiteral("key_card_too_long");
    // The ranges are spelled out because QChar's own letter and digit tests also accept accented
    // letters and the digits of other scripts.
    for (QChar c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return QStringLiteral("key_card_invalid_character");
    return {};
}

int PanelCard::leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    // At most nine digits are converted, so the result fits an int: "12ab" gives 12, "1234567890"
    // gives 123456789 and "a7" gives 0.
    return i == 0 ? 0 : text.left(std::min(i, 9)).toInt();
}

std::shared_ptr<platform::Sprite> PanelCard::box(double w, double h)
{
    // The image is stretched inside a plain sprite, so text and inputs added to the box keep their
    // own size.
    auto b = std::make_shared<platform::Sprite>();
    auto img = kit::decoration(preloader, "popup-iap/iap-sms-info-bg-0");
    img->setScale9Grid(QRectF(22, 15, 54, 6));
    img->setWidth(w);
    img->setHeight(h);
    b->addChild(img);
    return b;
}

std::shared_ptr<platform::TextInput> PanelCard::input(const QString& inputName, const QString& promptKey, double w)
{
    auto in = std::make_shared<platform::TextInput>();
    in->setName(inputName);
    in->setSize(w - 22, BOX_H - 6);
    in->setPadding(12, 10);
    in->setFormat(kit::scriptFormat("UTM Swiss Condensed", 26, QColor(0xC2C2C2), "left", 20, 20));
    const QString prompt = promptKey.isEmpty() ? QString() : kit::text(preloader, promptKey);
    in->setPrompt(prompt);
    in->setPromptColor(QColor(0xC2C2C2));
    in->setPosition(0, 0);
    // The listeners belong to the input itself, so capturing the shared pointer in them would form
    // a cycle that keeps the input alive.
    platform::TextInput* raw = in.get();
    // The prompt is emptied while the input has focus and put back on leaving. The input's top
    // edge is reported in global coordinates, since its own position is relative to its box.
    in->addEventListener(platform::TextInput::FOCUS_IN, [this, raw](platform::Event&) {
        raw->setPrompt(QString());
        const QPointF global = raw->localToGlobal(QPointF(0, 0));
        setPosYInputActiveKeyBoard(global.y());
    });
    in->addEventListener(platform::TextInput::FOCUS_OUT, [raw, prompt](platform::Event&) { raw->setPrompt(prompt); });
    // Enter ends editing in the code input, while the serial and card number inputs drop focus and
    // take it again at once.
    in->addEventListener(platform::TextInput::ENTER, [raw, inputName](platform::Event&) {
        raw->clearFocus();
        if (inputName != "input-text-code")
            raw->setFocus();
    });
    return in;
}

// Everything is placed from the panel's middle and the bottom of the info strip, so m_width,
// _bgInfo and _bgInfoImage must be set before this runs.
void PanelCard::_initTableContent()
{
    const double middle = m_width / 2;
    const double infoBottom = _bgInfo->y() + _bgInfoImage->height();

    // Price table, right half.
    _rightTable = std::make_shared<platform::Sprite>();
    auto frame = kit::decoration(preloader, "popup-iap/iap-sms-icon-bg-2");
    _rightTable->addChild(frame);
    const double fw = frame->width(), fh = frame->height();
    const QString lang = Localize::getCurrentLangCode();
    const bool km = lang == Localize::LANG_CODE_KHMER(), my = lang == Localize::LANG_CODE_MYANMAR();
    const QStringList heads{"key_text_iap_coin", "key_text_spin_numer", "key_text_iap_price"};
    const QList<double> widths{160, 102, 180};
    const QList<QColor> colours{QColor(0xFFE14A), QColor(0xD0D0D0), QColor(0xE0A060)};
    // 442 is the sum of the three column widths, 160 + 102 + 180, and centres the columns in the
    // frame. It has to change with them.
    double x = (fw - 442) / 2;
    for (int i = 0; i < 3; ++i) {
        // In Khmer and Myanmar the second and third headings are pictures; the coin heading is
        // text in every language.
        if (i > 0 && (km || my)) {
            auto img = kit::decoration(preloader, QString(i == 1 ? "popup-iap/popup-sms-spin-num" : "popup-iap/popup-sms-price") +
                                                 (km ? "-km" : "-my"));
            if (my && i == 1)
                img->setScale(0.9);
            // The scaled size is used for centring, because the Myanmar spin heading is shrunk to
            // 0.9 just above.
            img->setPosition(x + (widths[i] - img->width() * img->scaleX()) / 2, 1 + (70 - img->height() * img->scaleY()) / 2);
            _rightTable->addChild(img);
        } else {
            auto head = kit::field(widths[i] - 4, 60, kit::text(preloader, heads[i]),
                                   kit::scriptFormat("UTM Swiss CondensedBold", i == 1 ? 24 : 30, colours[i], "center", 22, 22));
            head->setPosition(x + 2, 6);
            _rightTable->addChild(head);
        }
        x += widths[i];
    }
    _priceRows = std::make_shared<platform::ScrollContainer>();
    // The rows start 70 below the top of the frame, under the headings, which leaves 14 free at
    // the bottom and 9 at each side.
    _priceRows->setSize(fw - 18, fh - 84);
    _priceRows->setPosition(9, 70);
    _priceRows->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    _priceRows->setClipContent(true);
    _rightTable->addChild(_priceRows);
    _scrollTable = _priceRows;
    _rightTable->setPosition(middle, infoBottom + 15);
    addChild(_rightTable);

    // Form, left half.
    const double left = middle - 30 - BOX_W;
    // The top of the current form row. The inputRow lambda captures it by reference, so it must be
    // advanced before each call; a step is 50 + 20 = 70.
    double y = _rightTable->y() + 7;
    auto fieldLabel = [&](const QString& key, double rowY) {
        auto l = kit::field(140, BOX_H, kit::text(preloader, key), fieldFormat());
        // The label is 140 wide and starts 145 before the box, which leaves a gap of 5.
        l->setPosition(left - 145, rowY);
        addChild(l);
    };
    _bgAmount = box(BOX_W, BOX_H);
    _bgAmount->setPosition(left, y);
    _lblAmountValue = kit::field(BOX_W - 50, BOX_H, kit::text(preloader, "key_text_select_amount"),
                                 kit::scriptFormat("UTM Swiss Condensed", 24, QColor(0xC2C2C2), "center"));
    _lblAmountValue->setPosition(10, km ? -2 : my ? -1 : 0);
    _bgAmount->addChild(_lblAmountValue);
    _iconArrow = kit::decoration(preloader, "popup-setting/icon-angle-setting");
    // With the pivot in its centre the arrow flips in place when setPanelHeight() turns its
    // vertical scale to -1.
    _iconArrow->setPivot(_iconArrow->width() / 2, _iconArrow->height() / 2);
    _iconArrow->setPosition(BOX_W - 5 - _iconArrow->width() / 2, BOX_H / 2);
    _bgAmount->addChild(_iconArrow);
    ButtonUtils::addTap(_bgAmount, [this] { togglePanelAmount(); });
    addChild(_bgAmount);
    fieldLabel("key_text_amount", y);

    // An input in its box at the left of the form, its label before it.
    auto inputRow = [&](const QString& name, const QString& promptKey, double width, const QString& labelKey) {
        auto rowBox = box(width, BOX_H);
        rowBox->setPosition(left, y);
        auto in = input(name, promptKey, width);
        in->setPosition(12, 3);
        rowBox->addChild(in);
        addChild(rowBox);
        fieldLabel(labelKey, y);
        return in;
    };
    y += BOX_H + 20;
    _inputSeries = inputRow("input-text-serial", "key_text_serial_numer_input", BOX_W, "key_text_serial_numer");
    y += BOX_H + 20;
    _inputCardNum = inputRow("input-text-card-num", "key_text_card_numer_input", BOX_W, "key_text_card_numer");
    y += BOX_H + 20;
    _inputCode = inputRow("input-text-code", QString(), 135, "key_text_verify");
    auto reload = std::make_shared<platform::Image>(kit::texture(preloader, "popup-iap/btn-reload-iap"));
    reload->setPivot(reload->width() / 2, reload->height() / 2);
    reload->setPosition(left + 135 + 30, y + BOX_H / 2);
    ButtonUtils::addTouchEffect(reload, m_cardGuard.wrap([this](platform::TouchEvent&) { newDigit(); }));
    addChild(reload);
    auto captcha = std::make_shared<platform::Sprite>();
    captcha->addChild(std::make_shared<platform::Quad>(130, 60, QColor(Qt::white)));
    platform::TextFormat cf;
    cf.font = QStringLiteral("UTM Facebook");
    cf.size = 40;
    cf.color = Qt::black;
    _captchaText = kit::field(130, 60, QString(), platform::makeTextFormat(cf));
    captcha->addChild(_captchaText);
    // The white plate is 60 high, so going up 30 from the row's middle centres it on the input and
    // the reload button.
    captcha->setPosition(reload->x() + reload->width() / 2 + 15, y + BOX_H / 2 - 30);
    addChild(captcha);

    y += BOX_H + 25;
    _btnSubmit = std::make_shared<platform::Sprite>();
    auto btnImage = kit::decoration(preloader, "popup-login/btn-green");
    btnImage->setWidth(175);
    btnImage->setHeight(60);
    _btnSubmit->addChild(btnImage);
    auto submitLabel = kit::field(165, 60, kit::text(preloader, "key_text_submit"),
                                  kit::scriptFormat("UTM Swiss CondensedBold", 24, Qt::white, "center", 22, 22));
    submitLabel->setPosition(5, km || my ? -6 : 0);
    _btnSubmit->addChild(submitLabel);
    // The pivot is half of 175 by 60, so the position below names the button's centre; adding 87.5
    // and 30 there turns the left and top edges into that centre.
    _btnSubmit->setPivot(87.5, 30);
    _btnSubmit->setPosition(left - 3 + 87.5, y + 30);
    ButtonUtils::addTouchEffect(_btnSubmit, m_cardGuard.wrap([this](platform::TouchEvent&) { submit(); }));
    addChild(_btnSubmit);

    // The amount list, above every other control.
    _panelAmount = std::make_shared<platform::Sprite>();
    _bgAmountPanel = kit::decoration(preloader, "popup-setting/bg-dropdown-lang-setting");
    _bgAmountPanel->setScale9Grid(QRectF(116, 21, 40, 40));
    _bgAmountPanel->setWidth(BOX_W);
    _panelAmount->addChild(_bgAmountPanel);
    _scrollAmount = std::make_shared<platform::ScrollContainer>();
    _scrollAmount->setSize(BOX_W, 0);
    _scrollAmount->setY(10);
    _scrollAmount->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    _scrollAmount->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
    _scrollAmount->setClipContent(true);
    _scrollAmount->setMinimumDragDistance(pay::LIST_DRAG_DISTANCE);
    _panelAmount->addChild(_scrollAmount);
    // The rows' scroll bar: a thumb near the right edge that follows the rows.
    _scrollBarAmount = std::make_shared<platform::Sprite>();
    _scrollBarAmount->setPosition(BOX_W - BAR_WIDTH - 4, 10);
    _scrollBarAmount->setTouchable(false);
    _amountThumb = std::make_shared<platform::Quad>(BAR_WIDTH, BAR_WIDTH, QColor(0x999999));
    _amountThumb->setAlpha(0.4);
    _scrollBarAmount->addChild(_amountThumb);
    _panelAmount->addChild(_scrollBarAmount);
    _scrollAmount->addEventListener(platform::ScrollContainer::SCROLL,
                                    m_cardGuard.wrap([this](platform::Event&) { placeAmountBar(); }));
    _panelAmount->setPosition(left, _bgAmount->y() + BOX_H + 2);
    _panelAmount->setVisible(false);
    addChild(_panelAmount);
    // Brings every part into the closed state by the same route the tween uses, so the background,
    // rows, arrow and thumb must all exist by now.
    setPanelHeight(0);
}

std::shared_ptr<platform::Sprite> PanelCard::_createRow(int index, const QJsonObject& e)
{
    auto row = std::make_shared<platform::Sprite>();
    const double w = _priceRows->groupWidth();
    auto plate = std::make_shared<platform::Quad>(w, ROW_H, QColor(0x792500));
    // Even rows get a half-opaque plate and odd rows a fully transparent one, which gives the
    // stripes.
    plate->setAlpha(index % 2 == 0 ? 0.5 : 0);
    row->addChild(plate);
    QString price = pay::amountText(e.value("m"));
    price += e.value("cr").toString();
    const QStringList texts{pay::amountText(e.value("go")), pay::amountText(e.value("sn")), price};
    const QList<double> widths{162, 102, 180};
    const QList<QColor> colours{QColor(0xFFE14A), QColor(0xD0D0D0), QColor(0xE0A060)};
    // 444 is the sum of the widths above, 162 + 102 + 180. The first column is 2 wider than its
    // heading, so a changed width has to be matched in this sum.
    double x = (w - 444) / 2;
    for (int i = 0; i < 3; ++i) {
        auto cell = kit::field(widths[i] - 4, ROW_H - 2, texts[i],
                               kit::scriptFormat("UTM Swiss CondensedBold", 28, colours[i], "center", 22, 22));
        cell->setPosition(x + 2, -1);
        row->addChild(cell);
        x += widths[i];
    }
    row->setTouchable(false);
    return row;
}

void PanelCard::_updateAmount(const QJsonArray& list)
{
    // The old rows leave the display before the new ones are built, or both sets would lie over
    // each other in the scroll view.
    for (auto& r : amountRows)
        r->removeFromParent(true);
    amountRows.clear();
    _currentArrayAmount.clear();
    double y = 0;
    for (const QJsonValue& v : list) {
        // A card value must be a whole number; anything else is no choice.
        const auto value = ReplyValue::int32(v);
        if (!value)
            continue;
        const int amount = *value;
        _currentArrayAmount << amount;
        auto row = std::make_shared<platform::Sprite>();
        row->setName(QString::number(amount));
        auto plate = std::make_shared<platform::Quad>(BOX_W, AMOUNT_ROW_H, QColor(0, 0, 0));
        plate->setAlpha(0);
        row->addChild(plate);
        platform::TextFormat f;
        f.font = QStringLiteral("UTM Swiss CondensedBold");
        f.size = 35;
        f.color = QColor(0xFFF000);
        row->addChild(kit::field(BOX_W, AMOUNT_ROW_H, StringUtils::formatCoin(amount), platform::makeTextFormat(f)));
        auto line = kit::decoration(preloader, "popup-setting/line-dropdown-setting");
        line->setPosition((BOX_W - line->width()) / 2, AMOUNT_ROW_H - line->height() / 2);
        row->addChild(line);
        ButtonUtils::addTap(row, [this, amount] { selectAmount(amount); });
        row->setY(y);
        // The offset advances only for accepted values, so a skipped one leaves no gap between the
        // rows.
        y += AMOUNT_ROW_H;
        _scrollAmount->addContent(row);
        amountRows.push_back(row);
    }
    // Three entries open to 150, and five or more are capped at 225, which cuts a row in half.
    _panelAmountHeight = std::min(225.0, AMOUNT_ROW_H * list.size());
    // A tween still under way would keep writing heights towards the old target. Since it is taken
    // away here, the busy flag is cleared by hand instead of waiting for its completion; otherwise
    // later taps could be ignored.
    platform::Juggler::main().removeTweens(_panelAmount.get());
    _isAmountBusy = false;
    setPanelHeight(0);
}

void PanelCard::setPanelHeight(double h)
{
    m_panelHeightNow = h;
    _bgAmountPanel->setHeight(std::max(h, 1.0));
    _bgAmountPanel->setVisible(h > 0);
    // The rows begin 10 below the top of the background and end 10 above its bottom, hence the 20.
    // They stay hidden until the height exceeds that margin.
    _scrollAmount->setHeight(std::max(0.0, h - 20));
    _scrollAmount->setVisible(h > 20);
    _iconArrow->setScaleY(h > 0 ? -1 : 1);
    // This only ever hides the panel. Whoever opens the list has to show it, as
    // togglePanelAmount() does.
    if (h <= 0)
        _panelAmount->setVisible(false);
    placeAmountBar();
}

void PanelCard::placeAmountBar()
{
    if (!_scrollBarAmount)
        return;
    // Shown while the list is open and its rows do not all fit.
    const double view = std::max(0.0, m_panelHeightNow - 20);
    const double content = AMOUNT_ROW_H * double(amountRows.size());
    // The half unit absorbs rounding, and it also guarantees that the range divided by below is
    // greater than zero.
    _scrollBarAmount->setVisible(view > 0 && content > view + 0.5);
    if (!_scrollBarAmount->visible())
        return;
    // The thumb takes the share of the view that the view takes of the rows. With six rows open
    // the view is 205 and the content 300, so the thumb is about 140 high and can travel about 65.
    const double thumb = std::max(BAR_WIDTH, view * view / content);
    const double range = content - view;
    // The position is clamped so that rows dragged past either end do not push the thumb out of
    // its track.
    const double at = std::clamp(_scrollAmount->verticalScrollPosition(), 0.0, range) / range;
    _amountThumb->setHeight(thumb);
    _amountThumb->setY((view - thumb) * at);
}

void PanelCard::togglePanelAmount()
{
    // A tap during the movement is dropped, so two tweens never pull the height in different
    // directions.
    if (_isAmountBusy)
        return;
    // The present height decides the direction. Before any amounts are loaded the open height is
    // 0, so the list stays closed.
    const double target = m_panelHeightNow <= 0 ? _panelAmountHeight : 0;
    _isAmountBusy = true;
    _panelAmount->setVisible(true);
    auto tween = std::make_shared<platform::Tween>(_panelAmount, 0.2);
    tween->animateCustom(
        "panelHeight", [this] { return m_panelHeightNow; }, [this](double v) { setPanelHeight(v); }, target);
    tween->onComplete = m_cardGuard.wrap([this, target] {
        _isAmountBusy = false;
        // Sets the exact target whatever the last step wrote. A step at height 0 hides the panel
        // through setPanelHeight(), so an opened list is made visible once more below.
        setPanelHeight(target);
        if (target > 0)
            _panelAmount->setVisible(true);
    });
    platform::Juggler::main().add(tween);
}

void PanelCard::selectAmount(int amount)
{
    // Stored before the toggle, so the choice counts even when the toggle is ignored as busy. The
    // toggle closes an open list, but called on a closed one it would open it.
    _selectedAmount = amount;
    _lblAmountValue->setText(StringUtils::formatCoin(amount));
    togglePanelAmount();
}

void PanelCard::newDigit()
{
    const double r = random ? random() : QRandomGenerator::global()->generateDouble();
    // Rounds to the nearest whole number from 0 to 9: 0.04 gives 0, 0.5 gives 5 and 0.99 gives 9.
    // The two ends cover half as wide a range as the digits between them.
    m_digit = int(std::floor(r * 9 + 0.5));
    if (_captchaText)
        _captchaText->setText(QString::number(m_digit));
}

void PanelCard::getApiData()
{
    // Once the list is loaded, showing the panel again costs no request; it only draws a new
    // digit.
    if (isLoaded()) {
        newDigit();
        return;
    }
    PanelSMS::getApiData();
}

void PanelCard::onLoaded(const QJsonArray& d)
{
    PanelSMS::onLoaded(d);
}

void PanelCard::_onTouchItem(ItemSmsTab* tab)
{
    // The entry is looked up by the tab's name. Without one, the amounts and the current choice
    // stay as they are.
    const QJsonObject before = _getApiDataById(tab->name());
    PanelSMS::_onTouchItem(tab);
    if (before.isEmpty())
        return;
    // A new operator's values: the choice starts again.
    _selectedAmount = 0;
    _lblAmountValue->setText(kit::text(preloader, "key_text_select_amount"));
    _updateAmount(before.value("aa").toArray());
}

void PanelCard::setSubmitEnabled(bool on)
{
    // The flag is kept besides the touch setting because submit() is public and can be called
    // without the button.
    m_submitEnabled = on;
    _btnSubmit->setTouchable(on);
    _btnSubmit->setAlpha(on ? 1 : 0.6);
}

void PanelCard::submit()
{
    if (!m_submitEnabled)
        return;
    // Returns nothing, so each check can show its notice and leave submit() in one statement.
    auto fail = [this](const QString& key) {
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(kit::text(preloader, key), {});
    };
    // Both texts are trimmed before any check, so one made only of spaces counts as empty.
    const QString serial = cardText(_inputSeries->text()), number = cardText(_inputCardNum->text());
    if (_selectedAmount == 0)
        return fail("key_empty_amount");
    if (serial.isEmpty())
        return fail("key_empty_serial_number");
    if (number.isEmpty())
        return fail("key_empty_card_number");
    // What the server cannot take is refused, never altered.
    for (const QString& text : {serial, number})
        if (const QString problem = cardTextProblem(text); !problem.isEmpty())
            return fail(problem);
    if (_inputCode->text().isEmpty())
        return fail("key_empty_verify");
    if (leadingNumber(_inputCode->text()) != m_digit)
        return fail("error_verify");
    // The highlighted operator: its place in the "gsc" list.
    int operatorIndex = -1;
    for (auto& t : tabs)
        if (t->highlighted())
            for (qsizetype i = 0; i < _apiData.size(); ++i)
                if (_apiData.at(i).toObject().value(nameKey()).toString() == t->name())
                    operatorIndex = int(i);
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (operatorIndex < 0 || !ws)
        return fail("key_empty_amount");
    if (popupManager)
        popupManager->showWaiting();
    // Disabled before the call goes out: were a reply delivered inside call(), disabling
    // afterwards would leave the button off.
    setSubmitEnabled(false);
    // One object per parameter keeps them in this order, whereas a single QJsonObject would sort
    // its keys.
    ws->call({QJsonObject{{"an", "cc"}}, QJsonObject{{"ct", operatorIndex}}, QJsonObject{{"s", serial}},
              QJsonObject{{"pc", number}}, QJsonObject{{"am", _selectedAmount}}},
             m_cardGuard.wrap([this](const WebReply& reply) { onCardAnswered(reply); }));
}

void PanelCard::onCardAnswered(const WebReply& reply)
{
    // Enabled before the reply is judged, so a refused or failed submission can be tried again.
    setSubmitEnabled(true);
    if (!pay::answered(popupManager, reply))
        return;
    if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
        notify->showNotifyAccept(kit::text(preloader, "key_card_received"), {});
    // The card's reply carries no balance: ask for it.
    LoginApi::refreshBalance();
}

void PanelCard::setPosYInputActiveKeyBoard(double posY)
{
    // The centre's frame is what moves: the point is the centre's to watch.
    if (popupBuyIAP)
        popupBuyIAP->setKeyboardPoint(AppInfo::getInstance().getPointPositionToScreen(0, posY).y());
}

void PanelCard::dispose()
{
    // Invalidated before the base is torn down, so that a late reply or tween completion does not
    // reach controls already disposed.
    m_cardGuard.invalidate();
    PanelSMS::dispose();
}

} // namespace mirvo::lobby
