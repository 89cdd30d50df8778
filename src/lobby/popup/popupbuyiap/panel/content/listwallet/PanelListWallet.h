/*
 * Declares the wallet strip and its items. The list shares ownership of its ItemWallet objects but
 * holds the content panel as a plain pointer, which dispose clears. Each item keeps its own JSON
 * record, so a selection can be forwarded without a lookup.
 */
#pragma once

#include "general/contract/IPreloader.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace mirvo::lobby {

class PopupBuyIAP;
class PanelContentIAP;

// A wallet of a withdraw or deposit list: its icon; selected is enabled.
class ItemWallet : public platform::Sprite {
public:
    explicit ItemWallet(IPreloader* preloader);
    void update(const QJsonObject& data);
    void setIsEnabled(bool selected);
    bool isEnabled() const { return m_enabled; }
    QJsonObject data;
    // Receives the tapped item itself; may be empty, in which case a tap does nothing.
    std::function<void(ItemWallet*)> cbOnTouch;
    std::shared_ptr<platform::ImageLoader> icon;

    // The opposite of isEnabled after construction, since setIsEnabled changes both together.
    bool isTinted() const { return m_tint && m_tint->visible(); }

private:
    std::shared_ptr<platform::Quad> m_tint;
    bool m_enabled = false;
};

// The horizontal wallet strip above the packet list.
class PanelListWallet : public platform::Sprite {
public:
    PanelListWallet(IPreloader* preloader, PopupBuyIAP* popupBuyIAP, PanelContentIAP* pannelContentIAP);
    void updateList(const QJsonArray& data, int type);
    void callUpdateListItemPay(ItemWallet* itemActive = nullptr);
    void dispose() override;
    std::vector<std::shared_ptr<ItemWallet>> items;
    std::shared_ptr<platform::ScrollContainer> scroll;
    // Pay type given to the last updateList; sent along with the wallet's record.
    int type = 0;

private:
    void onTap(ItemWallet* tapped);
    IPreloader* preloader;
    PopupBuyIAP* popupBuyIAP;
    PanelContentIAP* content;
};

} // namespace mirvo::lobby
