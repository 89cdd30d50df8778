#pragma once

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonObject>

namespace mirvo {
class UserInfo;
}

namespace mirvo::lobby {

class PopupBuyIAP;
class PopupManager;

// One coin packet: coin picture, coins and the price button, which buys,
// withdraws ("lwd") or deposits ("ct") by the list's pay type.
class PopupBuyIAPItem : public platform::Sprite {
public:
    PopupBuyIAPItem(IPreloader* preloader, PopupManager* popupManager, PopupBuyIAP* popupBuyIAP, unsigned index);
    ~PopupBuyIAPItem() override;
    void updateData(const QJsonObject& data, const QJsonObject& product);
    // The packet choice record handed to the withdraw and deposit forms.
    QJsonObject getData() const;
    void onTapPrice();
    void dispose() override;

    unsigned index = 0;
    unsigned id = 0;
    QString amount, coin, currency, packetName;
    int type = 0;
    double reason = 0, subtype = 0;
    QString walletName, walletTelco, walletIcon;
    QString coinText() const { return m_coin ? m_coin->text() : QString(); }
    QString priceText() const { return m_price ? m_price->text() : QString(); }
    QString pictureName() const { return m_picName; }
    std::shared_ptr<platform::Sprite> btnPrice;

private:
    void _callWithdrawStep1();
    void _showPopupWithdrawStep1(const QJsonValue& dataRecieve);
    void _callDepositPay();
    void _showPopupDepositStep1(const QJsonValue& dataRecieve);
    // One step call ("lwd" or "ct"); `open` gets the reply's data while the row lives.
    void callStep(const IWebService::Params& params, std::function<void(const QJsonValue&)> open);

    IPreloader* preloader;
    PopupManager* popupManager;
    PopupBuyIAP* popupBuyIAP;
    UserInfo* userInfo = nullptr;
    QString m_picName;
    std::shared_ptr<platform::TextField> m_coin, m_price;
    // Expires with the row: a late "lwd" or "ct" reply then opens nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    platform::LifetimeGuard m_guard;
};

// The vertical packet list of the store tab or of the selected wallet.
class PanelListItemPayIAP : public platform::Sprite {
public:
    PanelListItemPayIAP(IPreloader* preloader, PopupBuyIAP* popupBuyIAP);
    void updateList(const QJsonObject& data, int type);
    void dispose() override;
    QJsonObject dataInfo;
    std::vector<std::shared_ptr<PopupBuyIAPItem>> rows;
    std::shared_ptr<platform::ScrollContainer> scroll;

private:
    IPreloader* preloader;
    PopupBuyIAP* popupBuyIAP;
};

} // namespace mirvo::lobby
