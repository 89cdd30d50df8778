#pragma once

#include "general/contract/WebReply.h"
#include "lobby/popup/popupbuyiap/PurchaseRecord.h"
#include "platform/extensions/InAppBilling.h"
#include "platform/runtime/Clock.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The billing service as its users share it: the first user sets it up, the
// last one to let go unregisters and disposes it. Purchases the store
// reports and consume answers go to the application's purchase credits.
class BillingHandle {
public:
    enum class Setup { Starting, Ready, Failed };
    using Billing = platform::InAppBilling;

    // The handle in use, or a new one set up with the store key.
    static std::shared_ptr<BillingHandle> acquire(const QString& publicKey);
    ~BillingHandle();
    BillingHandle(const BillingHandle&) = delete;
    BillingHandle& operator=(const BillingHandle&) = delete;

    Billing& service() { return *m_billing; }
    Setup setup() const { return m_setup; }
    // Answers once: at the set-up's answer, at once when it has one, or false
    // after SETUP_MS without one.
    void whenSetUp(std::function<void(bool ready)> done);

    static constexpr double SETUP_MS = 15000;

private:
    explicit BillingHandle(std::shared_ptr<Billing> billing);
    void start(const QString& publicKey);
    void settle(Setup setup);

    std::shared_ptr<Billing> m_billing;
    Billing::ListenerId m_listener = 0;
    Setup m_setup = Setup::Starting;
    QList<std::function<void(bool)>> m_waiting;
    platform::TimerId m_deadline = 0;
};

// Every pending purchase of the application, from the store's success to its
// consume, one at a time. Each purchase is a record in application storage
// bound to the account that bought it; it is sent for credit only while that
// account is signed in, never while an earlier send of it is out, and
// consumed only once the server credited it. The server's answer decides by
// one table (`answerOf`). Credits run after every sign-in, when a purchase
// starts, when the store reports a purchase outside one, and again later
// while any record of the signed-in account is not consumed.
class PurchaseCredits {
public:
    using Purchase = platform::InAppBilling::Purchase;

    // What one credit answer means.
    enum class Answer {
        Credited,        // r 1 with a usable d.goldReal: the balance is set from it
        CreditedNoData,  // r 1 without one: the balance is asked for
        AlreadyCredited, // 109: credited by an earlier send
        Refused,         // any other refusal: stays bought, credited later
        Lost,            // no answer, or none in time: stays sent, retried later
    };
    static constexpr int CODE_ALREADY_CREDITED = 109;
    static Answer answerOf(const WebReply& reply);
    static bool isCredited(Answer a) { return a == Answer::Credited || a == Answer::CreditedNoData || a == Answer::AlreadyCredited; }

    struct Outcome {
        Answer answer = Answer::Lost;
        double gold = 0;      // the coins the purchase brought, when the answer says
        QString message;      // the server's `m` or why no answer came
        bool notSaved = false; // the record could not be written: nothing was sent
    };
    using CreditDone = std::function<void(const Outcome&)>;

    static constexpr double OWNED_MS = 15000;
    static constexpr double CREDIT_MS = 40000;
    static constexpr double CONSUME_MS = 15000;
    static constexpr double RETRY_MS = 30000;
    static constexpr double RETRY_MAX_MS = 600000;

    static PurchaseCredits& instance();
    // Tests: forget every state and timer (the records stay in storage).
    static void resetForTests();

    // The hub whose web service, user and configuration the credits use.
    void attach(IPreloader* hub);
    void detach(IPreloader* hub);

    // Sends the signed-in account's pending purchases for credit, one at a
    // time, after what is under way.
    void creditPending();
    // A purchase flow: the pending credits run first, then `ready` (told
    // whether the store answered the owned-purchase query in time); the flow
    // is held for the caller until endPurchase (credits asked for meanwhile
    // wait for it).
    void beginPurchase(std::function<void(bool storeAnswered)> ready);
    void endPurchase();
    // Purchases the store reports for this product are the flow's own.
    void setBuying(const QString& productId) { m_buying = productId; }
    // The flow's bought purchase: recorded for the signed-in account,
    // finished, sent for credit; `done` answers once with the outcome.
    void creditPurchase(const Purchase& purchase, CreditDone done);

    bool isBusy() const { return m_flow != Flow::None; }
    bool isSending(const QString& transactionId) const { return m_out.contains(transactionId); }
    std::shared_ptr<BillingHandle> billing();

    // From the billing handle.
    void onStoreEvent(const platform::InAppBilling::Event& e);

private:
    enum class Flow { None, Run, Purchase };
    struct Work {
        PurchaseRecord record;
        CreditDone done;
    };

    PurchaseCredits() = default;
    QString account() const;
    void run();
    void afterOwned(std::optional<QList<Purchase>> owned);
    void next();
    void credit(Work work);
    void settleCredit(const PurchaseRecord& sent, const WebReply& reply, const std::shared_ptr<CreditDone>& done);
    void consume(const PurchaseRecord& record);
    void consumed(bool ok);
    void finishRun();
    void scheduleRetry();
    void clearDeadline();
    void deadline(double ms, std::function<void()> fn);

    IPreloader* m_hub = nullptr;
    Flow m_flow = Flow::None;
    bool m_held = false;     // a purchase flow holds the credits
    bool m_again = false;    // credits asked for while busy
    bool m_working = false;  // a credit or a consume of this flow is out
    bool m_querying = false; // the owned-purchase query is out
    QList<std::function<void(bool)>> m_purchaseWaiting;
    bool m_storeAnswered = true; // the last run's owned-purchase query
    QList<Work> m_work;
    std::shared_ptr<BillingHandle> m_handle;
    QSet<QString> m_out; // transactions whose credit is out
    std::optional<PurchaseRecord> m_consuming;
    QString m_buying;
    platform::TimerId m_deadline = 0;
    platform::TimerId m_retry = 0;
    double m_retryMs = RETRY_MS;
    // Ends the answers of a reset's earlier state.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace mirvo::lobby
