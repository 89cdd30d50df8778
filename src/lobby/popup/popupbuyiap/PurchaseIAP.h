#pragma once

#include "general/contract/WebReply.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/extensions/InAppBilling.h"
#include "platform/runtime/Async.h"

#include <QJsonValue>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

class PopupManager;
class PopupBuyIAP;

// The payment centre's store purchase: owned purchases first, a server
// transaction, the store's purchase, the server's credit, the consume.
// The object is also the purchase overlay; it is shown while busy.
//
// Money rules: a store purchase is consumed only once the server credited
// it, so one the server did not credit stays owned and is sent for credit
// again by the next flow; the flow stays busy (one record at a time) from
// the tap until the credit's answer; a transaction id is credited at most
// once per flow. A credit under way when the payment centre is torn down
// still completes (consume and balance), showing nothing.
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

    bool isSetup() const { return m_isSetup; }
    bool isBusy() const { return m_stage != Stage::Idle; }
    // The text a purchase is sent with: the server's percent escaping.
    static QString tokenIAP(const QString& transactionId);
    // Transaction ids the server credited whose consume may not have gone
    // through; kept in the settings store so a later flow consumes them
    // without sending them for credit again (the newest 50).
    static QStringList creditedOnDevice();
    static inline const QString CREDITED_KEY = QStringLiteral("iap_credited");
    // The store public key: the build's setting in the application configuration.
    static inline const QString KEY_SETTING = QStringLiteral("GOOGLE_PLAY_INAPP_BILLING_KEY");

private:
    enum class Stage { Idle, Owned, InitTrans, Products, Buying, Crediting };
    // Why the flow is busy: a player's purchase, or the owned purchases found
    // at set-up (or reported by the store outside a purchase).
    enum class Mode { Purchase, Recovery };

    void onEvent(const platform::InAppBilling::Event& e);
    void onOwned(const QList<Purchase>& owned);
    void creditQueued();
    void initCreditTrans();
    void credit(const Purchase& record, bool isMain);
    void onCredited(const Purchase& record, bool isMain, const WebReply& reply);
    void onCreditLost(const Purchase& record, bool isMain, const QString& text);
    void end(const QString& messageKey = {});
    void endWithText(const QString& text);
    void showMessage(const QString& text);
    QString text(const QString& key) const;
    void queueForCredit(const Purchase& p);
    void releaseService();

    IPreloader* preloader = nullptr;
    PopupManager* popupManager = nullptr;
    PopupBuyIAP* popupBuyIAP = nullptr;
    std::shared_ptr<platform::InAppBilling> m_billing;
    platform::InAppBilling::ListenerId m_listener = 0;

    std::shared_ptr<platform::Quad> m_dim;
    std::shared_ptr<platform::Image> m_icon;
    std::shared_ptr<platform::TextField> m_label;

    bool m_isSetup = false;
    bool m_disposed = false;
    Stage m_stage = Stage::Idle;
    Mode m_mode = Mode::Purchase;
    QString m_productId;
    QString m_transId; // the server's, from "InitCreditTrans"
    QList<Purchase> m_toCredit;
    // Purchases the store reported while the flow was busy with another.
    QList<Purchase> m_late;
    // Transaction ids sent for credit by this flow (credited or not).
    QSet<QString> m_sent;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
