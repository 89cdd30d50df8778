#pragma once

#include "general/contract/WebReply.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "lobby/popup/popupbuyiap/PurchaseCredits.h"
#include "platform/extensions/InAppBilling.h"
#include "platform/runtime/Async.h"

#include <QJsonValue>

#include <functional>
#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

class PopupManager;
class PopupBuyIAP;

// The payment centre's store purchase: the pending credits first, a server
// transaction, the store's purchase, then the purchase goes to the
// application's purchase credits (PurchaseCredits), which record it for the
// buyer, send it for credit and consume it once credited. The object is also
// the purchase overlay, shown while busy. Every busy stage has a deadline,
// after which the overlay goes and a notice says what happened.
class PurchaseIAP : public platform::Sprite {
public:
    using Purchase = platform::InAppBilling::Purchase;

    PurchaseIAP(IPreloader* preloader, PopupManager* popupManager, PopupBuyIAP* popupBuyIAP);
    ~PurchaseIAP() override;

    void setup();
    void startPurchase(const QString& productId);
    void getPurchases();
    void showWaiting();
    void hideWaiting();
    void dispose() override;

    bool isSetup() const;
    bool isBusy() const { return m_stage != Stage::Idle; }
    // The text a purchase is sent with: the server's percent escaping.
    static QString tokenIAP(const QString& transactionId);
    // The store public key: the build's setting in the application configuration.
    static inline const QString KEY_SETTING = QStringLiteral("GOOGLE_PLAY_INAPP_BILLING_KEY");

    // How long each busy stage may last.
    static constexpr double PENDING_MS = 120000;  // the credits before the purchase (each has its own deadlines)
    static constexpr double PRODUCTS_MS = 20000;
    static constexpr double DIALOG_MS = 300000;   // the store's purchase dialog

private:
    enum class Stage { Idle, Owned, InitTrans, Products, Buying, Crediting };

    void onEvent(const platform::InAppBilling::Event& e);
    void initCreditTrans();
    void onCredit(const PurchaseCredits::Outcome& outcome);
    void end(const QString& messageKey = {});
    void endWithText(const QString& text);
    void showMessage(const QString& text);
    QString text(const QString& key) const;
    void enter(Stage stage, double deadlineMs, const QString& expiredKey);

    IPreloader* preloader = nullptr;
    PopupManager* popupManager = nullptr;
    PopupBuyIAP* popupBuyIAP = nullptr;
    std::shared_ptr<BillingHandle> m_billing;
    platform::InAppBilling::ListenerId m_listener = 0;

    std::shared_ptr<platform::Quad> m_dim;
    std::shared_ptr<platform::Image> m_icon;
    std::shared_ptr<platform::TextField> m_label;

    bool m_disposed = false;
    Stage m_stage = Stage::Idle;
    QString m_productId;
    QString m_transId; // the server's, from "InitCreditTrans"
    platform::TimerId m_deadline = 0;
    int m_attempt = 0; // which purchase the credits' go-ahead is for
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
