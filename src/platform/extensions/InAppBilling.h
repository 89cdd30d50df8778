#pragma once

#include "platform/runtime/Async.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

// The store's in-app billing extension. A desktop host has no store: the
// service is unsupported and every operation answers false or nothing.
// Tests install a scripted one. Events arrive on the event loop, never
// inside the call that caused them.
class InAppBilling {
public:
    enum class State { Purchasing, Deferred, Purchased, Cancelled, Failed, Refunded, Restored, Removed, NotAllowed };

    struct Product {
        QString id;
    };
    struct Purchase {
        QString productId;
        QString transactionId;
        QString token; // the store's purchase token
        State state = State::Purchasing;
    };
    struct Request {
        QString productId;
        int quantity = 1;
        QString applicationUsername;
    };
    struct Event {
        enum class Type {
            SetupSucceeded,
            SetupFailed,
            ProductsLoaded,
            ProductsFailed,
            ProductInvalid,
            PurchasesUpdated,
            PurchaseFailed,
            OwnedQueryComplete,
            OwnedQueryFailed,
            ConsumeSucceeded,
            ConsumeFailed,
            FinishSucceeded,
            FinishFailed,
        };
        explicit Event(Type t) : type(t) {}
        Type type;
        QList<Product> products;
        QList<Purchase> purchases;
        QString errorCode;
    };
    using Listener = std::function<void(const Event&)>;
    using ListenerId = std::uint64_t;

    static inline const QString SERVICE_TYPE = QStringLiteral("google_play_inapp_billing");

    virtual ~InAppBilling() = default;

    static InAppBilling& instance();
    static std::shared_ptr<InAppBilling> current();
    // Replaces the current extension (null: back to the host's).
    static void install(std::shared_ptr<InAppBilling> extension);

    virtual bool isSupported() const { return false; }
    // Starts the set-up; false when it cannot start. Reports SetupSucceeded or SetupFailed.
    virtual bool setup(const QString& serviceType, const QString& publicKey) { return false; }
    // Reports ProductsLoaded, ProductsFailed or ProductInvalid.
    virtual void getProducts(const QStringList& productIds) {}
    virtual bool isOwnedQuerySupported() const { return false; }
    // Starts the owned-purchase query; false when it cannot start.
    virtual bool queryOwnedPurchases() { return false; }
    virtual QList<Purchase> pendingPurchases() { return {}; }
    virtual bool isValidRequest(const Request& request) { return false; }
    // The result arrives as PurchasesUpdated or PurchaseFailed.
    virtual void makePurchase(const Request& request) {}
    virtual void finishPurchase(const Purchase& purchase) {}
    // Reports ConsumeSucceeded or ConsumeFailed, with the purchase in the event.
    virtual void consumePurchase(const Purchase& purchase) {}
    virtual void dispose() {}

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id) { m_listeners.erase(id); }
    std::size_t listenerCount() const { return m_listeners.size(); }

protected:
    void deliver(Event event);

private:
    std::map<ListenerId, std::shared_ptr<Listener>> m_listeners;
    ListenerId m_nextId = 1;
    LifetimeGuard m_guard;
};

QString stateName(InAppBilling::State state);

// A scripted store for tests. It keeps the owned purchases as a store does
// (a purchase stays owned until consumed), answers each operation by its
// settings and logs every call in order.
class ScriptedInAppBilling : public InAppBilling {
public:
    bool supported = true;
    bool setupStarts = true;
    bool setupSucceeds = true;
    // Products the store knows; a request for another is ProductInvalid.
    QStringList products;
    bool productsFail = false;
    bool ownedQuerySupported = true;
    bool ownedQueryStarts = true;
    bool ownedQueryFails = false;
    bool requestValid = true;
    bool finishSucceeds = true;
    bool consumeSucceeds = true;
    // A store that never answers these.
    bool setupHangs = false;
    bool ownedQueryHangs = false;
    bool productsHang = false;
    bool consumeHangs = false;
    // What the store answers to the next purchases, in order (front first):
    // a state, or a purchase-failed code when failCode is set. Empty: the
    // purchase waits until the test calls update().
    struct Outcome {
        State state = State::Purchased;
        QString failCode;
    };
    QList<Outcome> outcomes;
    QList<Purchase> owned;
    QList<Purchase> pending;
    QStringList calls; // "setup:<type>", "getProducts:<id>", "purchase:<id>:<user>", "finish:<txn>", "consume:<id>", ...
    // Runs after each call is logged (a test may end the process there).
    std::function<void(const QString& call)> onCall;
    // A store that outlives the process: the owned purchases are read from
    // this file when it is set and written to it on every change.
    void keepOwnedIn(const QString& path);

    bool isSupported() const override { return supported; }
    bool setup(const QString& serviceType, const QString& publicKey) override;
    void getProducts(const QStringList& productIds) override;
    bool isOwnedQuerySupported() const override { return ownedQuerySupported; }
    bool queryOwnedPurchases() override;
    QList<Purchase> pendingPurchases() override;
    bool isValidRequest(const Request& request) override;
    void makePurchase(const Request& request) override;
    void finishPurchase(const Purchase& purchase) override;
    void consumePurchase(const Purchase& purchase) override;
    void dispose() override { log("dispose"); }

    // The store reports a purchase in this state (purchased: it becomes owned).
    void update(const Purchase& purchase);
    void failPurchase(const QString& code, const QList<Purchase>& purchases = {});
    void send(Event event) { deliver(std::move(event)); }
    // Calls that begin with prefix.
    QStringList callsOf(const QString& prefix) const;
    Purchase lastRequested() const { return m_last; }

private:
    void log(const QString& call);
    void saveOwned();

    int m_serial = 0;
    Purchase m_last;
    QString m_ownedFile;
};

} // namespace platform
