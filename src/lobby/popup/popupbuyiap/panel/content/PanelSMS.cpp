/*
 * Shows operator tabs, an info line naming the chosen operator and a table of its SMS prices,
 * whose rows open a prefilled message. _initUI builds the tab strip, then the info line, then the
 * table, and that order matters because the table is placed by the info box's size. getApiData
 * puts up the tabs known from the configuration and requests the list; onLoaded stores it in
 * _apiData and opens a tab that has an entry. From then on _onTouchItem looks up the tapped tab's
 * entry by name and refreshes the info line and the rows. The virtual methods let a subclass swap
 * the request, the name key, the table and the rows.
 */
#include "lobby/popup/popupbuyiap/panel/content/PanelSMS.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupKit.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "platform/display/Juggler.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Json.h"

#include <QRegularExpression>
#include <QUrl>

namespace mirvo::lobby {

using K = JsonKeys;

namespace {
constexpr double TAB_ROW_H = 130, ROW_H = 65, HEAD_H = 70;

// A label as wide as its text.
std::shared_ptr<platform::TextField> fitted(const QString& text, const platform::TextFormatPtr& f, double h)
{
    // The field starts 2000 wide so the text can be measured on one line, then shrinks to the
    // measured width rounded up plus 6: 120.3 gives 127. An empty text still yields a narrow
    // label, not a zero width.
    auto l = kit::field(2000, h, text, f);
    const double w = std::ceil(l->textBounds().width()) + 6;
    l->setWidth(w);
    return l;
}
} // namespace

ItemSmsTab::ItemSmsTab(IPreloader* hub, int id, const QString& tabName) : preloader(hub)
{
    setName(tabName);
    m_bg = std::make_shared<platform::Image>(kit::texture(hub, "popup-iap/iap-sms-inacitve"));
    addChild(m_bg);
    auto frame = kit::decoration(hub, "popup-iap/iap-sms-icon-bg");
    frame->setPosition((m_bg->width() - frame->width()) / 2, (m_bg->height() - frame->height()) / 2);
    addChild(frame);
    // The id is the tab's position in the name list, so the order of the names decides which icon
    // an operator gets.
    auto icon = kit::decoration(hub, "popup-iap/iap-sms-icon-" + QString::number(id));
    icon->setPosition((m_bg->width() - icon->width()) / 2, (m_bg->height() - icon->height()) / 2);
    addChild(icon);
    // onTap is read when the tap happens, so the owner can set it after construction and clear it
    // to silence the tab.
    ButtonUtils::addTap(this, [this] {
        if (onTap)
            onTap(this);
    });
}

void ItemSmsTab::setHighlighted(bool on)
{
    m_on = on;
    m_bg->setTexture(kit::texture(preloader, on ? "popup-iap/iap-sms-acitve" : "popup-iap/iap-sms-inacitve"));
}

PanelSMS::PanelSMS(IPreloader* hub, PopupBuyIAP* popup) : PanelSMS(hub, popup, true) {}

// Takes the build flag because a virtual call in a base constructor does not reach the subclass's
// override. A subclass passes false and calls _initUI from its own constructor, where its
// _initTableContent is in place.
PanelSMS::PanelSMS(IPreloader* hub, PopupBuyIAP* popup, bool build) : PanelTopUp(hub, popup)
{
    popupManager = popup ? popup->manager() : nullptr;
    m_width = popup ? popup->panelWidth() : 1017;
    m_height = popup ? popup->panelHeight() : 536;
    double total = 0;
    for (double w : {258.0, 135.0, 210.0, 440.0}) {
        m_columns.push_back(AppInfo::getInstance().getPointPositionToScreen(w, 0).x());
        total += m_columns.back() + 2;
    }
    // Each column is followed by a gap of 2, and the gaps are not scaled. With unchanged design
    // widths the total is 1043 + 8 = 1051; on a 1017-wide panel the columns shrink by 1009/1043 to
    // a sum of 1009, and the four gaps bring it back to 1017.
    if (total > m_width)
        for (double& w : m_columns)
            w *= (m_width - 8) / (total - 8);
    if (build)
        _initUI();
}

void PanelSMS::_initUI()
{
    _smsTab = std::make_shared<platform::ScrollContainer>();
    _smsTab->setSize(m_width, TAB_ROW_H);
    _smsTab->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    _smsTab->setClipContent(true);
    addChild(_smsTab);
    _initInfo();
    _initTableContent();
}

void PanelSMS::_initInfo()
{
    _bgInfo = std::make_shared<platform::Sprite>();
    _bgInfoImage = kit::decoration(preloader, "popup-iap/iap-sms-info-bg-0");
    _bgInfoImage->setScale9Grid(QRectF(40, 15, 18, 6));
    _bgInfo->addChild(_bgInfoImage);
    addChild(_bgInfo);
    // The empty name gives the info box a size at once, which _initTableContent reads next.
    _updateInfo(QString());
}

// Rebuilds the three labels around the operator name and fits the box to them, on one line if the
// panel is wide enough and otherwise on two. It also moves the table, since the box can change
// height from one operator to the next.
void PanelSMS::_updateInfo(const QString& name)
{
    for (auto* l : {&_textInfo, &_textInfo1, &_textInfo2})
        if (*l)
            (*l)->removeFromParent(true);
    auto f = [](QColor c) { return kit::scriptFormat("UTM Swiss CondensedBold", 20, c, "left"); };
    const double lineH = 30;
    _textInfo = fitted(kit::text(preloader, "key_text_pay_sms_0"), f(Qt::white), lineH);
    _textInfo2 = fitted(name, f(QColor(0xFFEF01)), lineH);
    _textInfo1 = fitted(kit::text(preloader, "key_text_pay_sms_1"), f(Qt::white), lineH);
    const QString lang = Localize::getCurrentLangCode();
    const double lift = lang == Localize::LANG_CODE_KHMER() || lang == Localize::LANG_CODE_MYANMAR() ? -4 : 0;
    const double a = _textInfo->width(), b = _textInfo2->width(), c = _textInfo1->width();
    // The 30 is a margin of 15 at either end, matching the x of the first label below.
    const double sum = a + b + c + 30;
    double boxW = 0, boxH = 0;
    const double imageH = _bgInfoImage->texture() ? _bgInfoImage->texture()->height() : 44;
    if (sum < m_width) {
        boxW = sum;
        boxH = imageH;
        // With a box 44 high the labels sit at (44 - 30) / 2 = 7, or at 3 with the lift for Khmer
        // and Myanmar.
        const double y = (boxH - lineH) / 2 + lift;
        _textInfo->setPosition(15, y);
        _textInfo2->setPosition(15 + a, y);
        _textInfo1->setPosition(15 + a + b, y);
    } else {
        boxH = 61;
        // The two lines are centred 12 above and 12 below the middle of the box: for a height of
        // 61 the labels start at 3.5 and 27.5, before any lift.
        const double y1 = boxH / 2 - 12 - lineH / 2 + lift, y2 = boxH / 2 + 12 - lineH / 2 + lift;
        // The longer of the two fixed texts sets the box width. If it is the closing one, the name
        // stays on the first line behind the opening text; otherwise the name moves down and
        // starts the second line.
        if (a < c) {
            boxW = c + 10;
            _textInfo->setPosition((boxW - a - b) / 2, y1);
            _textInfo2->setPosition((boxW - a - b) / 2 + a, y1);
            _textInfo1->setPosition((boxW - c) / 2, y2);
        } else {
            boxW = a + 25;
            const double left = (boxW - a) / 2;
            _textInfo->setPosition(left, y1);
            _textInfo2->setPosition(left, y2);
            _textInfo1->setPosition(left + b, y2);
        }
    }
    boxW = std::min(boxW, m_width);
    _bgInfoImage->setWidth(boxW);
    _bgInfoImage->setHeight(boxH);
    for (auto* l : {&_textInfo, &_textInfo2, &_textInfo1})
        _bgInfo->addChild(*l);
    // The box is centred on y = 145 whatever its height: one 44 high starts at 123, one 61 high at
    // 114.5.
    _bgInfo->setPosition((m_width - boxW) / 2, TAB_ROW_H + 15 - boxH / 2);
    // On the first call, from _initInfo, the table does not exist yet; _initTableContent then sets
    // the same offset of 20 below the box itself.
    if (_table)
        _table->setY(_bgInfo->y() + boxH + 20);
}

void PanelSMS::_initTableContent()
{
    _table = std::make_shared<platform::Sprite>();
    const double infoBottom = _bgInfo->y() + _bgInfoImage->height();
    // The frame height is fixed here and later info changes only move the table. For a panel 536
    // high and a box of 44 it is 337; the table then starts at 187 and ends at 524.
    const double frameH = m_height - TAB_ROW_H - _bgInfoImage->height() - 25;
    auto frame = kit::decoration(preloader, "popup-iap/iap-sms-icon-bg-1");
    frame->setScale9Grid(QRectF(24, 24, 152, 152));
    frame->setWidth(m_width);
    frame->setHeight(frameH);
    _table->addChild(frame);
    const QStringList heads{"key_text_iap_coin", "key_text_spin_numer", "key_text_iap_price", "key_text_iap_syntax"};
    const QList<QColor> colours{QColor(0xFFE14A), QColor(0xD0D0D0), QColor(0xE0A060), QColor(0xD0D0D0)};
    const QString lang = Localize::getCurrentLangCode();
    const bool km = lang == Localize::LANG_CODE_KHMER(), my = lang == Localize::LANG_CODE_MYANMAR();
    const QStringList images{"", "popup-iap/popup-sms-spin-num", "popup-iap/popup-sms-price", "popup-iap/popup-sms-syntax"};
    double x = 0;
    for (int i = 0; i < 4; ++i) {
        // The first heading is drawn as text in all languages, so its image name is left empty.
        // For Khmer and Myanmar the other three are pictures, chosen by suffix and centred in
        // their column by scaled size.
        if (i > 0 && (km || my)) {
            auto img = kit::decoration(preloader, images[i] + (km ? "-km" : "-my"));
            if (my && i == 1)
                img->setScale(0.9);
            img->setPosition(x + (m_columns[i] - img->width() * img->scaleX()) / 2,
                             (HEAD_H - img->height() * img->scaleY()) / 2);
            _table->addChild(img);
        } else {
            auto head = kit::field(m_columns[i] - 4, HEAD_H - 10, kit::text(preloader, heads[i]),
                                   kit::scriptFormat("UTM Swiss CondensedBold", 30, colours[i], "center", 24, 24));
            head->setPosition(x + 2, 5);
            _table->addChild(head);
        }
        x += m_columns[i] + 2;
    }
    _scrollTable = std::make_shared<platform::ScrollContainer>();
    // The list starts 70 down and is 73 shorter than the frame, which leaves 3 at the bottom.
    _scrollTable->setSize(m_width, frameH - 73);
    _scrollTable->setY(HEAD_H);
    _scrollTable->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    _scrollTable->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
    _scrollTable->setClipContent(true);
    _scrollTable->setMinimumDragDistance(pay::LIST_DRAG_DISTANCE);
    _table->addChild(_scrollTable);
    _scrollTable->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        std::vector<platform::DisplayObjectPtr> all(rows.begin(), rows.end());
        pay::hideOutside(_scrollTable.get(), {m_width, _scrollTable->groupHeight()}, all);
    });
    double lineX = 0;
    for (int i = 0; i < 3; ++i) {
        // Columns start after a gap of 2, so from the second line on that gap is added first; a
        // divider therefore stands where its column ends and the gap begins.
        lineX += m_columns[i] + (i > 0 ? 2 : 0);
        auto line = kit::decoration(preloader, "popup-iap/iap-sms-icon-bg-line");
        line->setHeight(frameH);
        line->setX(lineX);
        _table->addChild(line);
    }
    _table->setY(infoBottom + 20);
    addChild(_table);
}

QString PanelSMS::smsLink(const QString& phone, const QString& syntax)
{
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]+$"));
    // An unsuitable number gives an empty link, which the row's tap handler takes as nothing to
    // open.
    if (!number.match(phone).hasMatch())
        return {};
    // Both values go in with one arg call, so the percent escapes of the body are not taken for
    // placeholders. The number "8098" with the text "AB 50" gives "sms:8098?body=AB%2050"; a
    // leading plus is kept as it is.
    return QStringLiteral("sms:%1?body=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(phone, "+")),
             QString::fromLatin1(QUrl::toPercentEncoding(syntax)));
}

std::shared_ptr<platform::Sprite> PanelSMS::_createRow(int index, const QJsonObject& e)
{
    auto row = std::make_shared<platform::Sprite>();
    if (index % 2 == 0) {
        auto plate = std::make_shared<platform::Quad>(m_width, ROW_H, QColor(0x792500));
        plate->setAlpha(0.7);
        row->addChild(plate);
    } else {
        // The invisible plate gives odd rows the same full width and height as the tinted ones.
        auto plate = std::make_shared<platform::Quad>(m_width, ROW_H, QColor(0, 0, 0));
        plate->setAlpha(0);
        row->addChild(plate);
    }
    const QString currency = e.value("cr").toString();
    QString cost = pay::amountText(e.value("m"));
    if (!currency.isEmpty())
        cost += " " + currency;
    const QString syntax = e.value("ct").toString(), phone = platform::json::toText(e.value("pr"));
    const QString send =
        StringUtils::formatString("{0} {1} {2}", syntax, kit::text(preloader, "key_text_send"), phone);
    // Upper case is for display alone; the link is built from the syntax as it was received.
    const QStringList texts{pay::amountText(e.value("go")), pay::amountText(e.value("sn")), cost,
                            QLocale().toUpper(send)};
    const QList<QColor> colours{QColor(0xFFE14A), QColor(0xD0D0D0), QColor(0xE0A060), QColor(0xD0D0D0)};
    double x = 0;
    for (int i = 0; i < 4; ++i) {
        auto cell = kit::field(m_columns[i] - 4, ROW_H, texts[i],
                               kit::scriptFormat("UTM Swiss CondensedBold", i == 3 ? 26 : 30, colours[i], "center", 22, 22));
        cell->setX(x + 2);
        row->addChild(cell);
        x += m_columns[i] + 2;
    }
    // The pivot is the centre so that the tap animation shrinks the row evenly. The position then
    // means the centre too, which updateTableData allows for when it stacks the rows.
    row->setPivot(m_width / 2, ROW_H / 2);
    row->setX(m_width / 2);
    const QString link = smsLink(phone, syntax);
    platform::Sprite* raw = row.get();
    // The handler belongs to the row, so it captures a plain pointer: a shared one could keep the
    // row alive through its own handler.
    ButtonUtils::addTap(row, [raw, link] {
        // Shrinks to 0.9 and back about its centre, then opens the messaging application.
        auto tw = std::make_shared<platform::Tween>(raw->sharedAs<platform::Sprite>(), 0.1);
        tw->scaleTo(0.9);
        tw->setRepeatCount(2);
        tw->setReverse(true);
        platform::Juggler::main().add(tw);
        if (!link.isEmpty())
            AppInfo::getInstance().openUrl(link, QStringLiteral("_blank"));
    });
    return row;
}

// Replaces the table's rows with one per entry and returns to the top, so a short list is not left
// scrolled away by a longer one before it.
void PanelSMS::updateTableData(const QJsonArray& info)
{
    for (auto& r : rows)
        r->removeFromParent(true);
    rows.clear();
    _scrollTable->setVerticalScrollPosition(0);
    double y = 0;
    for (qsizetype i = 0; i < info.size(); ++i) {
        auto row = _createRow(int(i), info.at(i).toObject());
        // The pivot offset turns the row's top into its centre: with rows 65 high the first goes
        // to 32.5 and the second to 97.5.
        row->setY(y + row->pivotY());
        y += row->height();
        _scrollTable->addContent(row);
        rows.push_back(row);
    }
    std::vector<platform::DisplayObjectPtr> all(rows.begin(), rows.end());
    pay::hideOutside(_scrollTable.get(), {m_width, _scrollTable->groupHeight()}, all);
}

// The configured order wins, and names missing from the reply still get a tab. Given an empty
// array and no configured order, the result is empty and the tabs wait for the reply.
QStringList PanelSMS::operatorNames(const QJsonArray& d) const
{
    QStringList names;
    const QJsonObject config = preloader ? preloader->configLobby() : QJsonObject();
    for (const QJsonValue& v : config.value("SMSOrder").toArray())
        names << v.toString();
    if (names.isEmpty())
        for (const QJsonValue& v : d)
            names << v.toObject().value(nameKey()).toString();
    return names;
}

std::shared_ptr<ItemSmsTab> PanelSMS::_pushData(int id, const QString& tabName)
{
    auto tab = std::make_shared<ItemSmsTab>(preloader, id, tabName);
    tab->onTap = [this](ItemSmsTab* t) { _onTouchItem(t); };
    _smsTab->addContent(tab);
    tabs.push_back(tab);
    return tab;
}

void PanelSMS::_initTabTopClient(const QStringList& names)
{
    for (auto& t : tabs) {
        // Cleared first, because the callback captures this panel and the tab may be held
        // elsewhere.
        t->onTap = {};
        t->removeFromParent(true);
    }
    tabs.clear();
    for (int i = 0; i < names.size(); ++i)
        _pushData(i, names[i]);
    // Needed before front() and before size() - 1, which is unsigned and would wrap round for an
    // empty list.
    if (tabs.empty())
        return;
    const double w = tabs.front()->width(), h = tabs.front()->height();
    const double total = tabs.size() * w + (tabs.size() - 1) * 15.0;
    // Four tabs 150 wide take 4 * 150 + 3 * 15 = 645 and start at 186 on a 1017-wide panel. A
    // strip wider than the panel starts at 0 and is reached by scrolling.
    double x = std::max(0.0, (m_width - total) / 2);
    for (auto& t : tabs) {
        t->setPosition(x, (TAB_ROW_H - h) / 2);
        x += w + 15;
    }
    tabs.front()->setHighlighted(true);
}

void PanelSMS::_clearActiveSms()
{
    for (auto& t : tabs)
        t->setHighlighted(false);
}

// Names are compared exactly and the first match counts. An empty object means that the operator
// has no entry, or that nothing is loaded yet.
QJsonObject PanelSMS::_getApiDataById(const QString& tabName) const
{
    for (const QJsonValue& v : _apiData)
        if (v.toObject().value(nameKey()).toString() == tabName)
            return v.toObject();
    return {};
}

void PanelSMS::_onTouchItem(ItemSmsTab* tab)
{
    _clearActiveSms();
    tab->setHighlighted(true);
    const QJsonObject entry = _getApiDataById(tab->name());
    // The highlight has already moved, but without an entry the info line and the rows stay as
    // they were.
    if (entry.isEmpty())
        return;
    _updateInfo(entry.value(nameKey()).toString());
    updateTableData(entry.value("ai").toArray());
}

void PanelSMS::getApiData()
{
    // m_loaded is set in onLoaded alone, so a failed or refused request is repeated on the next
    // call.
    if (m_loaded)
        return;
    IWebService* ws = kit::busyService(preloader, popupManager);
    if (!ws)
        return;
    // Done before the request so that configured operators are visible while it runs.
    _initTabTopClient(operatorNames({}));
    ws->call({QJsonObject{{"an", action()}}}, m_guard.wrap([this](const WebReply& reply) {
                 if (!reply.received()) {
                     if (!popupManager)
                         return;
                     popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                     popupManager->hideWaiting();
                     return;
                 }
                 onAnyReply();
                 if (popupManager)
                     popupManager->hideWaiting();
                 if (const auto list = reply.handled() ? reply.dataList() : std::nullopt)
                     onLoaded(*list);
             }));
}

void PanelSMS::onLoaded(const QJsonArray& d)
{
    _apiData = d;
    m_loaded = true;
    if (tabs.empty())
        _initTabTopClient(operatorNames(d));
    // The operator shown is the highlighted tab's; when it has no entry, the
    // first tab that has one.
    for (auto& t : tabs) {
        if (_getApiDataById(t->name()).isEmpty())
            continue;
        _onTouchItem(t.get());
        return;
    }
}

void PanelSMS::dispose()
{
    // Stops the pending reply and the tab callbacks, both of which capture this, before the base
    // class tears down the display tree.
    m_guard.invalidate();
    for (auto& t : tabs)
        t->onTap = {};
    popupManager = nullptr;
    PanelTopUp::dispose();
}

} // namespace mirvo::lobby
