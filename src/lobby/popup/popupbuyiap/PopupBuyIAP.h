#pragma once

#include "general/state/UserInfo.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>

#include <optional>

namespace mirvo::lobby {

class PanelCoinInfo;
class PanelListTabIAP;
class PanelContentIAP;
class PurchaseIAP;

// The payment centre (popup 4): a full-screen popup with the coin badge, a
// tab per payment kind the player may use, the content area of the chosen
// tab, the store purchase flow and a support footer.
class PopupBuyIAP : public ContentGeneral {
public:
    PopupBuyIAP(IPreloader* preloader, PopupManager* popupManager, bool isPlayTutorial = false);
    ~PopupBuyIAP() override;

    void callDeposit();
    void callIAP();
    void callWithdraw();
    void callHistroy();
    void callSMS();
    void callCard();
    void visibleWithdraw(bool value = false);
    void playTutorialStep4() {}
    void resetPlayTutorialStep4();
    // Opened by the first-run tutorial (its tab column is then cut down).
    bool isPlayTutorial = false;

    void cbShowStart() override;
    void cbShowComplete() override;
    void cbHideStart() override;
    void cbHideComplete() override;

    IPreloader* hub() const { return preloader; }
    double headerHeight() const;
    double footerHeight() const;
    // The panels' size: the content area's width and the height between header and footer.
    double panelWidth() const { return sizePopup.x() - 263; }
    double panelHeight() const { return sizePopup.y() - headerHeight() - footerHeight(); }
    bool hasStoreCache() const { return m_storeCache.has_value(); }

    QPointF sizePopup;
    std::shared_ptr<platform::Image> header;
    std::shared_ptr<platform::Image> btnHome;
    std::shared_ptr<PanelCoinInfo> panelCoinInfo;
    std::shared_ptr<PanelListTabIAP> panelListTab;
    std::shared_ptr<PanelContentIAP> panelContent;
    std::shared_ptr<PurchaseIAP> purchaseIAP;
    std::shared_ptr<platform::Sprite> bgFooter;

protected:
    void teardown() override;
    bool watchesKeyboardPoint() override;

private:
    void buildFooter();
    // "gw", "gi", "gwd": the action alone; the reply's d goes to the content area.
    void loadList(const QString& action, int type, bool cache);
    // The coin badge counts to the player's balance.
    void refreshCoin();

    std::shared_ptr<platform::TextField> m_support;
    // The store's list ("gi" data), kept after its first good reply.
    std::optional<QJsonValue> m_storeCache;
    UserInfo::BalanceWatch m_balanceWatch;
};

} // namespace mirvo::lobby
