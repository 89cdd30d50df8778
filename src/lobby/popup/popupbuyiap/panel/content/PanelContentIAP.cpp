/*
 * Stacks the payment panels in one sprite, all hidden at first, and shows them on request. Each
 * show or update method fills its panel before making it visible and leaves the others alone, so
 * switching panels takes a hideContent() first.
 */
#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"

#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelHistory.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelCard.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelSMS.h"
#include "lobby/popup/popupbuyiap/panel/content/listitempay/PanelListItemPayIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/listwallet/PanelListWallet.h"

#include <QJsonArray>

namespace mirvo::lobby {

namespace {
// Every panel of the content area; one not made is null.
std::vector<platform::DisplayObject*> panels(const PanelContentIAP& c)
{
    // Hiding and disposal both walk this list, so a new panel has to be added here too. The
    // pointers are borrowed from the shared pointers of the content area.
    return {c.panelSMS.get(), c.panelCard.get(), c.panelListWallet.get(), c.panelListItemPay.get(),
            c.panelHistory.get()};
}
} // namespace

PanelContentIAP::PanelContentIAP(IPreloader* hub, PopupBuyIAP* popup)
{
    panelSMS = std::make_shared<PanelSMS>(hub, popup);
    panelCard = std::make_shared<PanelCard>(hub, popup);
    // This panel receives the content area while panelListItemPay and panelHistory are still null,
    // so its constructor cannot use them.
    panelListWallet = std::make_shared<PanelListWallet>(hub, popup, this);
    panelListItemPay = std::make_shared<PanelListItemPayIAP>(hub, popup);
    panelHistory = std::make_shared<PanelHistory>(hub, popup);
    for (const platform::DisplayObjectPtr& p :
         {platform::DisplayObjectPtr(panelSMS), platform::DisplayObjectPtr(panelCard),
          platform::DisplayObjectPtr(panelListWallet), platform::DisplayObjectPtr(panelListItemPay),
          platform::DisplayObjectPtr(panelHistory)}) {
        p->setVisible(false);
        addChild(p);
    }
}

void PanelContentIAP::updateListItemPay(const QJsonValue& data, int type)
{
    // A value that is not an object becomes an empty one, so the panel is updated in either case.
    panelListItemPay->updateList(data.toObject(), type);
    panelListItemPay->setVisible(true);
}

void PanelContentIAP::updateListWallet(const QJsonValue& data, int type)
{
    panelListWallet->updateList(data.toArray(), type);
    // Called after the wallets are replaced, so it works from the new list.
    panelListWallet->callUpdateListItemPay();
    panelListWallet->setVisible(true);
}

void PanelContentIAP::showSMS()
{
    panelSMS->getApiData();
    panelSMS->setVisible(true);
}

void PanelContentIAP::showCard()
{
    panelCard->getApiData();
    panelCard->setVisible(true);
}

void PanelContentIAP::showHistory()
{
    panelHistory->getApiData();
    panelHistory->setVisible(true);
}

void PanelContentIAP::hideContent()
{
    for (platform::DisplayObject* p : panels(*this))
        if (p)
            p->setVisible(false);
}

void PanelContentIAP::dispose()
{
    // The panels are disposed before the sprite that holds them.
    for (platform::DisplayObject* p : panels(*this))
        if (p)
            p->dispose();
    platform::Sprite::dispose();
}

} // namespace mirvo::lobby
