#pragma once

#include "general/contract/IPreloader.h"
#include "platform/display/Sprite.h"

#include <QJsonValue>

namespace mirvo::lobby {

class PopupBuyIAP;
class PanelListWallet;
class PanelListItemPayIAP;
class PanelHistory;

// A top-up panel that loads its own data when shown (SMS, scratch card).
class PanelTopUp : public platform::Sprite {
public:
    PanelTopUp(IPreloader* preloader, PopupBuyIAP* popup) : preloader(preloader), popupBuyIAP(popup) {}
    virtual void getApiData() {}

protected:
    IPreloader* preloader;
    PopupBuyIAP* popupBuyIAP;
};
class PanelSMS;
class PanelCard;

// The payment centre's content area: its five panels, at most one shown.
class PanelContentIAP : public platform::Sprite {
public:
    PanelContentIAP(IPreloader* preloader, PopupBuyIAP* popup);
    void updateListItemPay(const QJsonValue& data, int type);
    void updateListWallet(const QJsonValue& data, int type);
    void showSMS();
    void showCard();
    void showHistory();
    void hideContent();
    void dispose() override;

    std::shared_ptr<PanelSMS> panelSMS;
    std::shared_ptr<PanelCard> panelCard;
    std::shared_ptr<PanelListWallet> panelListWallet;
    std::shared_ptr<PanelListItemPayIAP> panelListItemPay;
    std::shared_ptr<PanelHistory> panelHistory;
};

} // namespace mirvo::lobby
