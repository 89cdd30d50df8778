/*
 * Lists the coin packets of one payment type and starts the matching payment when a price button
 * is tapped. updateList fills dataInfo with the wallet's fields and makes one PopupBuyIAPItem per
 * packet, which copies what it needs in updateData. A tap runs onTapPrice, which branches on the
 * type: a store purchase starts directly, while a withdrawal or deposit goes through callStep and
 * opens its next popup with the reply and the row's getData. Rows are disposed before they are
 * dropped, which is how a reply still under way learns that its row is gone.
 */
#include "lobby/popup/popupbuyiap/panel/content/listitempay/PanelListItemPayIAP.h"

#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/data/AppData.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/PurchaseIAP.h"
#include "platform/runtime/Json.h"

#include <QJsonArray>

#include <limits>

namespace mirvo::lobby {

using K = JsonKeys;

PopupBuyIAPItem::PopupBuyIAPItem(IPreloader* hub, PopupManager* manager, PopupBuyIAP* popup, unsigned rowIndex)
    : index(rowIndex), preloader(hub), popupManager(manager), popupBuyIAP(popup)
{
    userInfo = AppData::user() ? AppData::user() : (hub ? hub->userInfo() : nullptr);
    const double w = popup ? popup->panelWidth() : 1017;
    auto bg = kit::decoration(hub, "popup-mission/bg-item-mission");
    // Without a usable background height the row falls back to 110, so the parts centred on h / 2
    // still have a sensible middle.
    const double h = bg->height() > 0 ? bg->height() : 110;
    bg->setWidth(w);
    addChild(bg);
    // Pictures run from 0 to 7, and later rows share the last one: row 9 shows number 7.
    m_picName = "popup-iap/ico-coin-iap-" + QString::number(std::min(rowIndex, 7u));
    auto pic = kit::decoration(hub, m_picName);
    pic->setPivot(pic->width() / 2, pic->height() / 2);
    pic->setPosition(230, h / 2);
    addChild(pic);
    auto coinIcon = kit::decoration(hub, "icon-coin");
    coinIcon->setWidth(40);
    coinIcon->setHeight(44);
    coinIcon->setPosition(350 - 20, h / 2 - 22);
    addChild(coinIcon);
    m_coin = kit::field(300, h - 20, QString(), platform::leftTextFormat(QStringLiteral("font-iap-yellow"), 39, QColor(0xFFE14A)));
    m_coin->setPosition(350 + 20 + 30, 10);
    addChild(m_coin);

    btnPrice = std::make_shared<platform::Sprite>();
    auto btnImage = kit::decoration(hub, "btnGreen");
    btnImage->setTouchable(true); // the plate is what a finger presses
    btnPrice->addChild(btnImage);
    m_price = kit::field(btnImage->width() - 20, btnImage->height(), QString(),
                         kit::scriptFormat("UTM Swiss Condensed", 30, Qt::white, "center", 26, 26));
    m_price->setX(10);
    btnPrice->addChild(m_price);
    // The pivot is the button's centre, so its position allows for half its width. On a row 1017
    // wide a 160-wide button is placed at 917, and its right edge lands at 997, 20 from the row's
    // edge.
    btnPrice->setPivot(btnImage->width() / 2, btnImage->height() / 2);
    btnPrice->setPosition(w - 20 - btnImage->width() / 2, h / 2);
    ButtonUtils::addTouchEffect(btnPrice, m_guard.wrap([this](platform::TouchEvent&) { onTapPrice(); }));
    addChild(btnPrice);
}

PopupBuyIAPItem::~PopupBuyIAPItem() = default;

// Takes the wallet fields from data, the set prepared by updateList, and the packet's own from
// product. Amount and coin are kept as text and turned into numbers where they are needed.
void PopupBuyIAPItem::updateData(const QJsonObject& data, const QJsonObject& product)
{
    // A packet without a whole, unsigned id has id 0.
    const auto pid = ReplyValue::integer(product.value("pid"));
    // The range is checked before the cast because the cast would wrap: with a 32-bit unsigned,
    // 4294967297 would become 1, another packet's id. Here it gives 0, as -1 does.
    id = pid && *pid >= 0 && *pid <= qint64(std::numeric_limits<unsigned>::max()) ? unsigned(*pid) : 0;
    amount = pay::valueText(product.value("am"));
    coin = pay::valueText(product.value("oi"));
    currency = pay::valueText(product.value("cc"));
    if (currency.isEmpty())
        currency = "$";
    packetName = pay::valueText(product.value("pn"));
    type = data.value("type").toInt();
    reason = data.value("rid").toDouble();
    subtype = data.value("st").toDouble();
    walletName = data.value("wn").toString();
    walletTelco = data.value("tc").toString();
    walletIcon = data.value("icu").toString();
    // Depends on type, so it comes after the wallet fields are read. A withdrawal takes coins from
    // the player and shows a minus.
    const QString sign = type == pay::WITHDRAW_ID ? "-" : "+";
    m_coin->setText(sign + StringUtils::formatCoin(coin.toDouble()));
    m_price->setText(pay::price(amount, currency, true));
}

// Bundles the wallet and the chosen packet for the next popup as a copy that no longer depends on
// this row.
QJsonObject PopupBuyIAPItem::getData() const
{
    // The id goes in as a double because QJsonValue has no unsigned constructor; a double holds
    // any 32-bit value exactly.
    return QJsonObject{{"type", type},
                       {"reason", reason},
                       {"subtype", subtype},
                       {"name", walletName},
                       {"telco", walletTelco},
                       {"icon", walletIcon},
                       {"product", QJsonObject{{"id", double(id)}, {"amount", amount}, {"coin", coin}, {"currency", currency}}}};
}

void PopupBuyIAPItem::onTapPrice()
{
    if (!popupManager)
        return;
    // The busy overlay goes up before the branch, so each path has to take it down: the store, the
    // refused withdrawal and the unknown type do so here, the other two leave it to callStep.
    popupManager->showWaiting(false, false);
    switch (type) {
    case pay::IAP_ID:
        popupManager->hideWaiting();
        if (popupBuyIAP && popupBuyIAP->purchaseIAP)
            popupBuyIAP->purchaseIAP->startPurchase(packetName);
        break;
    case pay::WITHDRAW_ID: {
        const double balance = userInfo ? userInfo->Coin() : 0;
        // The balance must be strictly greater: 1000 coins do not cover a packet of 1000. Without
        // user data the balance counts as 0 and the withdrawal is refused with a notice.
        if (balance > coin.toDouble()) {
            _callWithdrawStep1();
            break;
        }
        popupManager->hideWaiting();
        const QString t = kit::text(preloader, "key_withdraw_not_enough_chips");
        popupManager->showNotifyError(
            StringUtils::formatString(t, StringUtils::formatCoin(coin.toDouble()), pay::price(amount, currency, false)));
        break;
    }
    case pay::DEPOSIT_ID: _callDepositPay(); break;
    default: popupManager->hideWaiting(); break;
    }
}

void PopupBuyIAPItem::_callWithdrawStep1()
{
    callStep({QJsonObject{{"an", "lwd"}}, QJsonObject{{"tc", walletTelco}}},
             [this](const QJsonValue& d) { _showPopupWithdrawStep1(d); });
}

void PopupBuyIAPItem::_showPopupWithdrawStep1(const QJsonValue& dataRecieve)
{
    // The choice and the manager are copied to locals first, so nothing after the popup opens
    // reads this row, even if opening it removes the row. The popup is shown before its data is
    // set.
    const QJsonObject choice = getData();
    PopupManager* manager = popupManager;
    manager->showPopupWithdrawStep1();
    manager->setDataPopupWithdrawStep1(choice, dataRecieve);
}

void PopupBuyIAPItem::_callDepositPay()
{
    callStep({QJsonObject{{"an", "ct"}}, QJsonObject{{"pid", double(id)}}, QJsonObject{{"rid", reason}},
              QJsonObject{{"st", subtype}}},
             [this](const QJsonValue& d) { _showPopupDepositStep1(d); });
}

// Sends one request and passes the reply's data to open if this row still exists. popupManager
// must not be null; onTapPrice checks that before it gets here.
void PopupBuyIAPItem::callStep(const IWebService::Params& params, std::function<void(const QJsonValue&)> open)
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        popupManager->hideWaiting();
        return;
    }
    // A reply after the row is gone only hides the busy overlay.
    std::weak_ptr<bool> alive = m_alive;
    // The manager is held weakly as well, so a pending request does not keep it alive. If it is
    // gone when the reply comes, nothing is done.
    std::weak_ptr<PopupManager> layer = popupManager->sharedAs<PopupManager>();
    auto fail = [layer](int code) {
        if (auto manager = layer.lock()) {
            manager->hideWaiting();
            manager->showNotifyByErrorCode(code);
        }
    };
    ws->call(params, [alive, layer, fail, open](const WebReply& reply) {
        auto manager = layer.lock();
        if (!manager)
            return;
        // Tested before open is used, because open captures the row. An expired row shows no error
        // notice either.
        if (alive.expired()) {
            manager->hideWaiting();
            return;
        }
        if (!reply.handled()) {
            fail(reply.noticeCode());
            return;
        }
        // The overlay is removed before the next popup opens.
        manager->hideWaiting();
        open(reply.dataValue());
    });
}

void PopupBuyIAPItem::_showPopupDepositStep1(const QJsonValue& dataRecieve)
{
    const QJsonObject choice = getData();
    PopupManager* manager = popupManager;
    // The comparison ignores case, so "PHP" and "php" both take this popup; a packet without a
    // currency has "$" and takes the other.
    if (currency.toLower() == "php") {
        manager->showPopupDepositPhStep1();
        manager->setDataPopupDepositPhStep1(choice, dataRecieve);
    } else {
        manager->showPopupDepositStep1();
        manager->setDataPopupDepositStep1(choice, dataRecieve);
    }
}

void PopupBuyIAPItem::dispose()
{
    // Dropping the token marks the row as gone for replies still under way, even while something
    // else holds the row; the guard does the same for the price button's handler.
    m_alive.reset();
    m_guard.invalidate();
    platform::Sprite::dispose();
}

PanelListItemPayIAP::PanelListItemPayIAP(IPreloader* hub, PopupBuyIAP* popup) : preloader(hub), popupBuyIAP(popup)
{
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(popup ? popup->panelWidth() : 1017, popup ? popup->panelHeight() : 536);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
    scroll->setClipContent(true);
    scroll->setMinimumDragDistance(pay::LIST_DRAG_DISTANCE);
    addChild(scroll);
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        std::vector<platform::DisplayObjectPtr> all(rows.begin(), rows.end());
        pay::hideOutside(scroll.get(), {scroll->groupWidth(), scroll->groupHeight()}, all);
    });
}

// Replaces the whole list: old rows are disposed first so their pending replies expire, and the
// scroll position returns to the top for the new packets.
void PanelListItemPayIAP::updateList(const QJsonObject& data, int type)
{
    for (auto& row : rows) {
        row->dispose();
        row->removeFromParent(true);
    }
    rows.clear();
    scroll->setVerticalScrollPosition(0);
    // A field whose value isTruthy rejects takes its fallback, so the rows find a complete set of
    // wallet fields.
    auto orDefault = [&](const char* key, const QJsonValue& fallback) {
        const QJsonValue v = data.value(key);
        return platform::json::isTruthy(v) ? v : fallback;
    };
    dataInfo = QJsonObject{{"type", type},
                           {"rid", orDefault("rid", 0)},
                           {"st", orDefault("st", 0)},
                           {"wn", orDefault("wn", "IAP")},
                           {"tc", orDefault("tc", "")},
                           {"icu", orDefault("icu", "")}};
    // Under the wallet strip except for the store.
    scroll->setY(type == pay::IAP_ID ? 0 : 126);
    // The presence of "il" decides, not its content: if it is there but is no array, the list is
    // empty and "wp" is not tried.
    const QJsonArray packets = data.contains("il") ? data.value("il").toArray() : data.value("wp").toArray();
    qsizetype count = packets.size();
    // During the tutorial at most four packets are listed; a shorter list stays as it is.
    if (popupBuyIAP && popupBuyIAP->isPlayTutorial)
        count = std::min<qsizetype>(count, 4);
    PopupManager* manager = popupBuyIAP ? popupBuyIAP->manager() : nullptr;
    double y = 0;
    for (qsizetype i = 0; i < count; ++i) {
        auto row = std::make_shared<PopupBuyIAPItem>(preloader, manager, popupBuyIAP, unsigned(i));
        row->updateData(dataInfo, packets.at(i).toObject());
        row->setY(y);
        // Rows are stacked with a gap of 5: at a height of 110 they start at 0, 115 and 230.
        y += row->height() + 5;
        scroll->addContent(row);
        rows.push_back(row);
    }
    std::vector<platform::DisplayObjectPtr> all(rows.begin(), rows.end());
    // Run by hand because the new rows have not been through a scroll event yet.
    pay::hideOutside(scroll.get(), {scroll->groupWidth(), scroll->groupHeight()}, all);
}

void PanelListItemPayIAP::dispose()
{
    // Rows are disposed explicitly so that their tokens expire even if a row is still referenced
    // elsewhere after the list is cleared.
    for (auto& row : rows)
        row->dispose();
    rows.clear();
    popupBuyIAP = nullptr;
    platform::Sprite::dispose();
}

} // namespace mirvo::lobby
