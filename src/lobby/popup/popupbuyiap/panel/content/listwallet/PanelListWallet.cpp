/*
 * Builds the horizontal wallet strip and passes the chosen wallet's record on to the packet list.
 * updateList turns each JSON record into an ItemWallet and marks the first as selected, but does
 * not itself tell the content panel; callUpdateListItemPay does that. A tap goes from the item
 * through cbOnTouch to onTap, which moves the selection and then forwards the record with the
 * stored pay type. The selection is kept only in the items' enabled flags.
 */
#include "lobby/popup/popupbuyiap/panel/content/listwallet/PanelListWallet.h"

#include "general/widgets/ButtonUtils.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"
#include "platform/display/Quad.h"

namespace mirvo::lobby {

namespace {
constexpr double ITEM_W = 200, ITEM_H = 110, STRIP_H = 126;
}

ItemWallet::ItemWallet(IPreloader* hub)
{
    auto plate = std::make_shared<platform::Quad>(ITEM_W, ITEM_H, QColor(0x2A0405));
    addChild(plate);
    icon = std::make_shared<platform::ImageLoader>();
    icon->setWidth(ITEM_W - 10);
    icon->setHeight(ITEM_H - 10);
    icon->setPosition(5, 5);
    icon->setTouchable(false);
    icon->setErrorTexture(kit::texture(hub, "popup-iap/ico-wallet"));
    icon->setLoadingTexture(kit::texture(hub, "popup-iap/ico-wallet"));
    addChild(icon);
    // Unselected icons are tinted 0x404040: a black veil at 0.75 multiplies by a quarter.
    m_tint = std::make_shared<platform::Quad>(ITEM_W - 10, ITEM_H - 10, QColor(0, 0, 0));
    m_tint->setAlpha(0.75);
    m_tint->setPosition(5, 5);
    m_tint->setTouchable(false);
    addChild(m_tint);
    // The flag is read at tap time, so tapping the wallet already selected does not send its
    // record again.
    ButtonUtils::addTap(this, [this] {
        if (!m_enabled && cbOnTouch)
            cbOnTouch(this);
    });
    // Must come after m_tint is created, because setIsEnabled uses it without a null test.
    setIsEnabled(false);
}

void ItemWallet::update(const QJsonObject& record)
{
    data = record;
    const QString address = record.value("icu").toString();
    if (!address.isEmpty())
        icon->setSource(address);
}

void ItemWallet::setIsEnabled(bool selected)
{
    m_enabled = selected;
    m_tint->setVisible(!selected);
}

PanelListWallet::PanelListWallet(IPreloader* hub, PopupBuyIAP* popup, PanelContentIAP* area)
    : preloader(hub), popupBuyIAP(popup), content(area)
{
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(popup ? popup->panelWidth() : 1017, STRIP_H);
    scroll->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
    scroll->setClipContent(true);
    scroll->setMinimumDragDistance(pay::LIST_DRAG_DISTANCE);
    addChild(scroll);
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        std::vector<platform::DisplayObjectPtr> all(items.begin(), items.end());
        pay::hideOutside(scroll.get(), {scroll->groupWidth(), scroll->groupHeight()}, all);
    });
}

void PanelListWallet::updateList(const QJsonArray& data, int payType)
{
    for (auto& item : items) {
        item->cbOnTouch = {};
        item->removeFromParent(true);
    }
    items.clear();
    type = payType;
    double x = 0;
    for (const QJsonValue& v : data) {
        auto item = std::make_shared<ItemWallet>(preloader);
        item->update(v.toObject());
        item->cbOnTouch = [this](ItemWallet* w) { onTap(w); };
        // Centres the item in the strip: (126 - 110) / 2 leaves 8 above and below. Items start 220
        // apart, so the third sits at x = 440.
        item->setPosition(x, (STRIP_H - ITEM_H) / 2);
        x += ITEM_W + 20;
        scroll->addContent(item);
        items.push_back(item);
    }
    if (!items.empty())
        items.front()->setIsEnabled(true);
}

void PanelListWallet::onTap(ItemWallet* tapped)
{
    for (auto& item : items)
        item->setIsEnabled(item.get() == tapped);
    callUpdateListItemPay(tapped);
}

void PanelListWallet::callUpdateListItemPay(ItemWallet* itemActive)
{
    // Null means the first wallet, not the selected one; the two differ once another wallet was
    // tapped. An empty strip sends nothing.
    if (!itemActive) {
        if (items.empty())
            return;
        itemActive = items.front().get();
    }
    if (content)
        content->updateListItemPay(itemActive->data, type);
}

void PanelListWallet::dispose()
{
    // The callbacks hold this list's raw pointer, so they are emptied before the items are let go.
    // With content null, a later callUpdateListItemPay does nothing.
    for (auto& item : items)
        item->cbOnTouch = {};
    items.clear();
    content = nullptr;
    platform::Sprite::dispose();
}

} // namespace mirvo::lobby
