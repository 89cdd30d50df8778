/*
 * Builds the tab column of the payment popup and turns a tab choice into the matching popup call.
 * filterTabs cuts the fixed table down by user flags and configuration; the constructor makes one
 * ItemTabIAP per remaining record and selects the first scrolled tab without starting its request.
 * A tap runs through cbOnTouch to onTap, which moves the selection across the scrolled tabs and
 * History, then calls callApi, where the tab's type picks the popup method.
 */
#include "lobby/popup/popupbuyiap/panel/listtab/PanelListTabIAP.h"

#include "general/state/UserInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

ItemTabIAP::ItemTabIAP(IPreloader* hub) : preloader(hub)
{
    m_highlight = kit::decoration(hub, "tab-highlight");
    // A highlight without a size falls back to 255 by 84, so the touch plate made from these
    // values still has an area.
    const double w = m_highlight->width() > 0 ? m_highlight->width() : 255;
    const double h = m_highlight->height() > 0 ? m_highlight->height() : 84;
    // The unselected tab's fully transparent plate takes the touches.
    m_hit = std::make_shared<platform::Quad>(w, h, QColor(0, 0, 0));
    m_hit->setAlpha(0);
    addChild(m_hit);
    // Child order matters: the highlight lies above the plate but below the icon and label, which
    // update() adds later.
    addChild(m_highlight);
    m_highlight->setVisible(false);
    ButtonUtils::addTap(this, [this] {
        if (!m_enabled && cbOnTouch)
            cbOnTouch(this);
    });
}

void ItemTabIAP::update(const TabRecord& data)
{
    type = data.type;
    const double h = m_hit->height();
    // update() may run again, so the old icon, and further down the old label, is removed before
    // its replacement is added.
    if (m_icon)
        m_icon->removeFromParent(true);
    m_icon = kit::decoration(preloader, "popup-iap/ico-" + data.ico + "-iap");
    // With the pivot in the icon's middle, (44, h / 2) is its centre, and icons of different sizes
    // line up.
    m_icon->setPivot(m_icon->width() / 2, m_icon->height() / 2);
    m_icon->setPosition(44, h / 2);
    addChild(m_icon);
    if (m_label)
        m_label->removeFromParent(true);
    // On a plate 255 wide the label is 165 wide; starting at 84 it ends at 249, 6 short of the
    // edge.
    m_label = kit::field(m_hit->width() - 90, h - 8, kit::text(preloader, data.txt),
                         kit::scriptFormat("UTM Swiss CondensedBold", 24, Qt::white, "left", 20, 20));
    m_label->setPosition(84, 4);
    addChild(m_label);
}

void ItemTabIAP::setIsEnabled(bool selected)
{
    m_enabled = selected;
    m_highlight->setVisible(selected);
}

const QList<TabRecord>& PanelListTabIAP::tabTable()
{
    // Row order is the order on screen, and filterTabs takes the third row by index, so moving
    // rows changes the tutorial's tab too.
    static const QList<TabRecord> table{{"key_payment_sms", "sms", pay::SMS_ID},
                                        {"key_payment_card", "card", pay::CARD_ID},
                                        {"key_payment_google", "google", pay::IAP_ID},
                                        {"key_withdraw", "withdraw", pay::WITHDRAW_ID},
                                        {"txtHistory", "history", pay::HISTORY_ID}};
    return table;
}

QList<TabRecord> PanelListTabIAP::filterTabs(bool isPlayTutorial, IPreloader* hub)
{
    // The tutorial gets the google tab alone, whatever the flags say, and leaves the user's flags
    // untouched.
    if (isPlayTutorial)
        return {tabTable().at(2)};
    UserInfo* user = AppData::user() ? AppData::user() : (hub ? hub->userInfo() : nullptr);
    bool history = true;
    if (LobbyManifest::isReview()) {
        // The flags must be lowered before the tests below read them. The change is made on the
        // shared user object, so it outlasts this call.
        if (user) {
            user->setIsShowDeposit(false);
            user->setIsShowWithdraw(false);
        }
        history = false;
    }
    QStringList excluded;
    if (!user || !user->IsShowDeposit())
        excluded << "key_payment_deposit" << "key_payment_sms" << "key_payment_card";
    if (!history)
        excluded << "txtHistory";
    if (!platform::json::isTruthy(LobbyManifest::get().value("isShowIAP")))
        excluded << "key_payment_google";
    if (!user || !user->IsShowWithdraw())
        excluded << "key_withdraw";
    // Table order is kept. For example, deposit shown, withdraw hidden and a falsy isShowIAP leave
    // sms, card and history while the history flag is still true.
    QList<TabRecord> out;
    for (const TabRecord& r : tabTable())
        if (!excluded.contains(r.txt))
            out << r;
    return out;
}

PanelListTabIAP::PanelListTabIAP(IPreloader* hub, PopupBuyIAP* owner, double width, double height) : popup(owner)
{
    listTab = filterTabs(owner ? owner->isPlayTutorial : false, hub);
    scroll = std::make_shared<platform::ScrollContainer>();
    scroll->setSize(width, height - 200);
    scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    scroll->setVerticalScrollPolicy(platform::ScrollContainer::ScrollPolicy::On);
    scroll->setHasElasticEdges(false);
    scroll->setClipContent(true);
    scroll->setMinimumDragDistance(pay::LIST_DRAG_DISTANCE);
    addChild(scroll);
    double y = 0;
    for (const TabRecord& r : listTab) {
        auto tab = std::make_shared<ItemTabIAP>(hub);
        tab->update(r);
        tab->cbOnTouch = [this](ItemTabIAP* t) { onTap(t); };
        // History stays out of tabs, so neither selectFirst nor callApi without an argument can
        // pick it, and it takes no space in the scrolled column.
        if (r.type == pay::HISTORY_ID) {
            historyTab = tab;
            continue;
        }
        tab->setPosition((width - tab->width()) / 2, y);
        y += tab->height();
        scroll->addContent(tab);
        tabs.push_back(tab);
    }
    if (historyTab) {
        const double th = historyTab->height();
        // The two halves make one full tab height: with height 600 and a tab 84 high, y is 600 -
        // 42 - 84 - 42 = 432, which leaves 84 free below the tab.
        historyTab->setPosition((width - historyTab->width()) / 2, height - th / 2 - 84 - th / 2);
        addChild(historyTab);
    }
    scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) {
        std::vector<platform::DisplayObjectPtr> items(tabs.begin(), tabs.end());
        pay::hideOutside(scroll.get(), {scroll->groupWidth(), scroll->groupHeight()}, items);
    });
    selectFirst();
}

ItemTabIAP* PanelListTabIAP::selectFirst()
{
    if (historyTab)
        historyTab->setIsEnabled(false);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setIsEnabled(i == 0);
    // Null when no scrolled tab is left, even if History exists.
    return tabs.empty() ? nullptr : tabs.front().get();
}

void PanelListTabIAP::onTap(ItemTabIAP* tapped)
{
    for (auto& t : tabs)
        t->setIsEnabled(t.get() == tapped);
    if (historyTab)
        historyTab->setIsEnabled(historyTab.get() == tapped);
    callApi(tapped);
}

void PanelListTabIAP::callApi(ItemTabIAP* itemActive)
{
    if (!itemActive) {
        if (tabs.empty())
            return;
        itemActive = tabs.front().get();
    }
    if (!popup)
        return;
    switch (itemActive->type) {
    case pay::DEPOSIT_ID: popup->callDeposit(); break;
    case pay::IAP_ID: popup->callIAP(); break;
    case pay::WITHDRAW_ID: popup->callWithdraw(); break;
    case pay::HISTORY_ID: popup->callHistroy(); break;
    case pay::SMS_ID: popup->callSMS(); break;
    case pay::CARD_ID: popup->callCard(); break;
    default: break;
    }
}

void PanelListTabIAP::showAndHideComponent(int type, bool value)
{
    // Only the scrolled tabs are searched, so History is not affected. Positions are not
    // recomputed here.
    for (auto& t : tabs)
        if (t->type == type)
            t->setVisible(value);
}

void PanelListTabIAP::dispose()
{
    // With popup null, callApi returns before its switch, so a late call starts no request.
    popup = nullptr;
    for (auto& t : tabs)
        t->cbOnTouch = {};
    if (historyTab)
        historyTab->cbOnTouch = {};
    platform::Sprite::dispose();
}

} // namespace mirvo::lobby
