#pragma once

#include "platform/extensions/InAppBilling.h"
#include "platform/runtime/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace mirvo::lobby {

// One store purchase from the store's success until its consume, bound to
// the account that bought it.
struct PurchaseRecord {
    enum class Stage { Bought, Sent, Credited, Consumed };

    QString transactionId; // the store's
    QString token;         // the store's purchase token
    QString productId;
    QString accountId;     // the buyer's user id
    Stage stage = Stage::Bought;

    platform::InAppBilling::Purchase purchase() const;
    QJsonObject toJson() const;
    static std::optional<PurchaseRecord> fromJson(const QJsonObject& o);
    static QString stageName(Stage stage);
};

// The pending purchases, kept in application storage (a store of their own)
// so that they survive a restart and a crash. Every change is written at
// once and the write is checked: a caller does not send a purchase for
// credit unless its record is on disk.
class PurchaseRecords {
public:
    static inline const QString STORE = QStringLiteral("iap_purchases");
    // Consumed records kept, newest last, so a purchase the store reports
    // again after its consume is known.
    static constexpr int CONSUMED_KEPT = 50;

    static QList<PurchaseRecord> all();
    static std::optional<PurchaseRecord> find(const QString& transactionId);
    // Adds or replaces the record of its transaction and writes the store.
    static platform::Status put(const PurchaseRecord& record);
};

} // namespace mirvo::lobby
