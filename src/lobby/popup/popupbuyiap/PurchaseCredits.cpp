/*
 * Takes purchases made in the store to credit on the signed-in account, by way of records on disk
 * that move through Bought, Sent, Credited and Consumed. A run sets up the shared billing service,
 * asks the store what is still owned, builds a work list from the records and handles it one item
 * at a time: the server is asked for the credit, then the store consumes the purchase. Runs and
 * purchase flows share one flow state, so a request made during one waits for its end. Server
 * replies, store events and deadlines all lead back to the same stepping method. Records left
 * unconsumed for the account bring on a later retry.
 */
#include "lobby/popup/popupbuyiap/PurchaseCredits.h"

#include "general/contract/IDeviceInfo.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/state/UserInfo.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/runtime/Crypto.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCredits, "mirvo.purchase.credits")

namespace mirvo::lobby {

using Billing = platform::InAppBilling;
using State = Billing::State;
using Stage = PurchaseRecord::Stage;

namespace {
// Held weakly on purpose: the handle lives only while someone holds it, and when the last holder
// lets go the billing service is disposed of. The next acquire then builds and sets up a new one.
std::weak_ptr<BillingHandle>& current()
{
    static std::weak_ptr<BillingHandle> handle;
    return handle;
}
platform::Clock& clock() { return platform::Clock::instance(); }
} // namespace

// ---- the shared billing service --------------------------------------------

BillingHandle::BillingHandle(std::shared_ptr<Billing> billing) : m_billing(std::move(billing)) {}

// The key counts only when a new handle is made; a caller who joins a living handle shares the
// setup already begun with the earlier key.
std::shared_ptr<BillingHandle> BillingHandle::acquire(const QString& publicKey)
{
    if (auto handle = current().lock())
        return handle;
    std::shared_ptr<BillingHandle> handle(new BillingHandle(Billing::current()));
    // Published before start, so code reached from an event during setup finds this handle and
    // does not make a second one.
    current() = handle;
    handle->start(publicKey);
    return handle;
}

void BillingHandle::start(const QString& publicKey)
{
    if (!m_billing->isSupported()) {
        // Set directly, without settle: acquire has not returned the handle yet, so nobody can be
        // waiting for the outcome.
        m_setup = Setup::Failed;
        return;
    }
    // The listener goes in before setup is called, so an answer given during that call is not
    // missed.
    m_listener = m_billing->addListener([this](const Billing::Event& e) {
        using T = Billing::Event::Type;
        if (e.type == T::SetupSucceeded)
            settle(Setup::Ready);
        else if (e.type == T::SetupFailed)
            settle(Setup::Failed);
        else
            PurchaseCredits::instance().onStoreEvent(e);
    });
    if (!m_billing->setup(Billing::SERVICE_TYPE, publicKey)) {
        m_setup = Setup::Failed;
        return;
    }
    m_deadline = clock().setTimeout(SETUP_MS, [this] {
        m_deadline = 0;
        if (m_setup == Setup::Starting)
            settle(Setup::Failed);
    });
}

// May run twice: a success that comes after the timeout turns Failed into Ready. By then the
// waiting list is empty, but later readers of the state see the new value. The list is swapped out
// before the callbacks run, so one that calls whenSetUp again is answered at once and does not
// change the list being walked.
void BillingHandle::settle(Setup setup)
{
    clock().clear(m_deadline);
    m_deadline = 0;
    m_setup = setup;
    for (auto& done : std::exchange(m_waiting, {}))
        done(setup == Setup::Ready);
}

// Once setup is settled the callback runs before this returns, so callers must have their state in
// place before the call.
void BillingHandle::whenSetUp(std::function<void(bool)> done)
{
    if (m_setup == Setup::Starting)
        m_waiting << std::move(done);
    else
        done(m_setup == Setup::Ready);
}

BillingHandle::~BillingHandle()
{
    clock().clear(m_deadline);
    // No listener means the service was unsupported and setup was never tried, so there is nothing
    // to dispose of.
    if (m_listener) {
        m_billing->removeListener(m_listener);
        m_billing->dispose();
    }
}

// ---- the answer table -------------------------------------------------------

PurchaseCredits::Answer PurchaseCredits::answerOf(const WebReply& reply)
{
    // Lost is kept apart from Refused because the server may have made the credit although no
    // reply arrived.
    if (!reply.received())
        return Answer::Lost;
    if (reply.handled()) {
        const auto d = reply.dataObject();
        const auto goldReal = d ? d->number("goldReal") : std::nullopt;
        // A goldReal of 0 is a valid balance and gives Credited; a missing one or -1 gives
        // CreditedNoData, for which settleCredit fetches the balance instead of using the reply's.
        return goldReal && *goldReal >= 0 ? Answer::Credited : Answer::CreditedNoData;
    }
    if (reply.codeIs(CODE_ALREADY_CREDITED))
        return Answer::AlreadyCredited;
    return Answer::Refused;
}

// ---- the credits ------------------------------------------------------------

PurchaseCredits& PurchaseCredits::instance()
{
    static PurchaseCredits credits;
    return credits;
}

void PurchaseCredits::resetForTests()
{
    // The timers are cleared first because the assignment below overwrites their ids. It also
    // replaces m_life, so callbacks still out find their weak pointer expired and return.
    PurchaseCredits& c = instance();
    c.clearDeadline();
    clock().clear(c.m_retry);
    c = PurchaseCredits();
}

void PurchaseCredits::attach(IPreloader* hub) { m_hub = hub; }

void PurchaseCredits::detach(IPreloader* hub)
{
    // A late detach from a former hub must not remove the one attached since.
    if (m_hub != hub)
        return;
    // A credit under way still settles its record; nothing else is sent
    // until a hub is attached again.
    m_hub = nullptr;
    clock().clear(m_retry);
    m_retry = 0;
}

// An empty result means signed out: no hub, no user, or an id of 0 or less. Callers must test for
// it before comparing accounts.
QString PurchaseCredits::account() const
{
    UserInfo* user = m_hub ? m_hub->userInfo() : nullptr;
    const int id = user ? user->UserID() : 0;
    return id > 0 ? QString::number(id) : QString();
}

std::shared_ptr<BillingHandle> PurchaseCredits::billing()
{
    const QString key = m_hub ? m_hub->getConfigData().value("GOOGLE_PLAY_INAPP_BILLING_KEY").toString() : QString();
    return BillingHandle::acquire(key);
}

void PurchaseCredits::creditPending()
{
    // Any number of calls during a flow merge into one more run, which finishRun starts.
    if (m_flow != Flow::None) {
        m_again = true;
        return;
    }
    if (!m_hub || account().isEmpty())
        return;
    m_flow = Flow::Run;
    run();
}

// The callback runs only after a full run over the older records, so earlier purchases are tried
// first. It gets false only when the store left the owned query unanswered until the deadline; a
// store that failed setup or cannot be queried still gives true. Once called back with the flow
// held, the caller must end it with endPurchase, or later runs keep waiting.
void PurchaseCredits::beginPurchase(std::function<void(bool)> ready)
{
    if (m_flow != Flow::None) {
        m_purchaseWaiting << std::move(ready);
        return;
    }
    m_flow = Flow::Run;
    m_purchaseWaiting << std::move(ready);
    run();
}

void PurchaseCredits::endPurchase()
{
    if (m_flow != Flow::Purchase || !m_held)
        return;
    m_held = false;
    m_buying.clear();
    // With a credit or consume still under way the handle is needed, so only the hold is dropped
    // here and next finishes the run later.
    if (!m_working)
        finishRun();
}

void PurchaseCredits::run()
{
    clock().clear(m_retry);
    m_retry = 0;
    m_handle = billing();
    m_storeAnswered = true;
    std::weak_ptr<int> life = m_life;
    m_handle->whenSetUp([this, life](bool ready) {
        if (life.expired() || !m_handle)
            return;
        Billing& store = m_handle->service();
        if (ready && store.isOwnedQuerySupported() && store.queryOwnedPurchases()) {
            // A store that never answers the query is passed by.
            m_querying = true;
            deadline(OWNED_MS, [this] {
                m_storeAnswered = false;
                afterOwned(std::nullopt);
            });
            return;
        }
        afterOwned(std::nullopt);
    });
}

// No value and an empty list mean different things: without a value the store's holdings are
// unknown, while an empty list says that it holds nothing. Only the second lets a Credited record
// be closed without a consume.
void PurchaseCredits::afterOwned(std::optional<QList<Purchase>> owned)
{
    clearDeadline();
    m_querying = false;
    const QString who = account();
    const bool ready = m_handle && m_handle->setup() == BillingHandle::Setup::Ready;
    QList<Purchase> bought = owned.value_or(QList<Purchase>{});
    if (ready)
        for (const Purchase& p : m_handle->service().pendingPurchases()) {
            m_handle->service().finishPurchase(p);
            if (p.state == State::Purchased)
                bought << p;
        }
    QSet<QString> ownedIds;
    for (const Purchase& p : bought) {
        if (p.state != State::Purchased || p.transactionId.isEmpty())
            continue;
        ownedIds.insert(p.transactionId);
        const auto known = PurchaseRecords::find(p.transactionId);
        if (known && known->stage == Stage::Consumed) {
            // Credited and consumed, yet the store holds it: consume again.
            PurchaseRecord again = *known;
            // Example: T1 is recorded as Consumed but is in the owned list. It goes back to
            // Credited, passes the filter below because its id is in ownedIds, and next consumes
            // it without asking the server again.
            again.stage = Stage::Credited;
            if (PurchaseRecords::put(again).ok() == false)
                qCWarning(lcCredits) << "could not note a purchase to consume again";
            continue;
        }
        if (known || who.isEmpty())
            continue;
        // Bought before purchases were recorded: the account signed in now.
        PurchaseRecord r{p.transactionId, p.token, p.productId, who, Stage::Bought};
        if (!PurchaseRecords::put(r).ok())
            qCWarning(lcCredits) << "could not record an owned purchase; it waits for the next run";
    }
    // The work comes from the records and not from the store's list, so a purchase left at Bought
    // or Sent by an earlier session is sent even when the query failed.
    m_work.clear();
    for (PurchaseRecord r : PurchaseRecords::all()) {
        if (r.stage == Stage::Consumed || r.accountId != who || who.isEmpty() || m_out.contains(r.transactionId))
            continue;
        // The store no longer holds a credited purchase: nothing to consume.
        if (owned && r.stage == Stage::Credited && !ownedIds.contains(r.transactionId)) {
            r.stage = Stage::Consumed;
            (void)PurchaseRecords::put(r);
            continue;
        }
        m_work << Work{r, {}};
    }
    next();
}

// Every finished, failed or timed-out step returns here, and it must be called once per step: a
// second call would start another item beside the running one. Checking the first item's account
// is enough, as the list holds records of a single account.
void PurchaseCredits::next()
{
    m_working = false;
    if (!m_work.isEmpty() && (!m_hub || account() != m_work.first().record.accountId))
        m_work.clear(); // signed out or another account: its records wait
    if (m_work.isEmpty()) {
        if (m_flow == Flow::Purchase && m_held)
            return; // the purchase flow goes on
        if (m_flow == Flow::Run && !m_purchaseWaiting.isEmpty()) {
            // The purchase flow that waited for these credits goes on now.
            m_flow = Flow::Purchase;
            m_held = true;
            // The state is set before this call because the callback may use creditPurchase or
            // endPurchase at once, and both turn away unless the flow is Purchase. One waiter is
            // served; the others stay queued until finishRun starts a run for them.
            m_purchaseWaiting.takeFirst()(m_storeAnswered);
            return;
        }
        finishRun();
        return;
    }
    Work w = m_work.takeFirst();
    m_working = true;
    if (w.record.stage == Stage::Credited)
        consume(w.record);
    else
        credit(std::move(w));
}

// Needs the flow opened by beginPurchase. The callback runs on every path: notSaved tells that
// nothing was sent for want of a flow, an account or a record, while a plain Outcome tells that
// this call had nothing to send.
void PurchaseCredits::creditPurchase(const Purchase& purchase, CreditDone done)
{
    const QString who = account();
    Outcome notSent;
    notSent.notSaved = true;
    if (m_flow != Flow::Purchase || who.isEmpty() || !m_handle) {
        done(notSent);
        return;
    }
    const auto known = PurchaseRecords::find(purchase.transactionId);
    PurchaseRecord r = known.value_or(PurchaseRecord{purchase.transactionId, purchase.token, purchase.productId, who,
                                                     Stage::Bought});
    // Written before anything else: a crash from here on leaves the record.
    const bool saved = known || PurchaseRecords::put(r).ok();
    m_handle->service().finishPurchase(purchase);
    if (!saved) {
        done(notSent); // unrecorded, it stays owned in the store; a later run records it
        return;
    }
    if (m_out.contains(r.transactionId) || r.stage == Stage::Consumed || r.accountId != who) {
        done(Outcome{}); // under way, done, or another account's: not sent again
        return;
    }
    // Set before the callback can run: if it calls endPurchase, the flag keeps the run and its
    // handle alive for the consume that follows.
    m_working = true;
    if (r.stage == Stage::Credited) {
        Outcome credited;
        credited.answer = Answer::AlreadyCredited;
        done(credited);
        consume(r);
        return;
    }
    credit(Work{r, std::move(done)});
}

void PurchaseCredits::credit(Work work)
{
    PurchaseRecord r = work.record;
    // Shared by the reply and the deadline and emptied on first use, so the caller is told once,
    // whichever comes first.
    auto done = std::make_shared<CreditDone>(std::move(work.done));
    auto answer = [done](const Outcome& o) {
        if (*done)
            std::exchange(*done, {})(o);
    };
    IWebService* ws = m_hub ? m_hub->webService() : nullptr;
    r.stage = Stage::Sent;
    if (!ws || !PurchaseRecords::put(r).ok()) {
        // The send is not on disk: it is not made.
        Outcome o;
        o.notSaved = ws != nullptr;
        answer(o);
        next();
        return;
    }
    // Taken out only when a reply arrives, not on the deadline, so later runs skip a send that is
    // still out. The set is in memory only: after a restart a record at Sent is sent again.
    m_out.insert(r.transactionId);
    IDeviceInfo* device = m_hub->deviceInfo();
    std::weak_ptr<int> life = m_life;
    // Decides whether the reply or the deadline moves the run on. The later one must not call
    // next, since the run may already be busy with another item.
    auto settled = std::make_shared<bool>(false);
    ws->call({QJsonObject{{"an", "CreditGoogleV2"}}, QJsonObject{{"PackageName", device ? device->BundleID() : QString()}},
              QJsonObject{{"ProductID", r.productId}},
              QJsonObject{{"TokenIAP", platform::crypto::escape(r.transactionId)}}},
             [this, life, r, done, settled](const WebReply& reply) {
                 if (life.expired())
                     return;
                 m_out.remove(r.transactionId);
                 // Done for late replies too, so the record and the shown balance follow the
                 // server's answer even after the run has moved on.
                 settleCredit(r, reply, done);
                 if (std::exchange(*settled, true)) {
                     // The deadline went on without this answer: a credit is consumed by the next run.
                     if (isCredited(answerOf(reply)))
                         creditPending();
                     return;
                 }
                 clearDeadline();
                 if (isCredited(answerOf(reply)) && m_handle) {
                     PurchaseRecord credited = r;
                     credited.stage = Stage::Credited;
                     consume(credited);
                 } else {
                     next();
                 }
             });
    deadline(CREDIT_MS, [this, done, settled] {
        if (std::exchange(*settled, true))
            return;
        // No answer in time: the send is still out, so it is not made again
        // until its answer comes; the record stays sent.
        Outcome o;
        o.message = QStringLiteral("timed out");
        if (*done)
            std::exchange(*done, {})(o);
        next();
    });
}

void PurchaseCredits::settleCredit(const PurchaseRecord& sent, const WebReply& reply,
                                   const std::shared_ptr<CreditDone>& done)
{
    const Answer a = answerOf(reply);
    Outcome o;
    o.answer = a;
    o.message = reply.received() ? reply.message().value_or(QString()) : reply.errorText();
    PurchaseRecord r = sent;
    if (isCredited(a)) {
        r.stage = Stage::Credited;
        if (!PurchaseRecords::put(r).ok())
            qCWarning(lcCredits) << "a credit could not be noted; the next send is answered as already credited";
        const auto d = reply.dataObject();
        // Credited is given only when the reply held data, so d has a value here. A missing or
        // negative gold is reported as 0.
        if (a == Answer::Credited)
            o.gold = std::max(0.0, d->number("gold").value_or(0));
        // The shown balance is the buyer's only while the buyer is signed in.
        if (m_hub && account() == r.accountId) {
            if (a == Answer::Credited) {
                if (UserInfo* user = m_hub->userInfo())
                    user->setBalance(d->number("goldReal"));
            } else {
                LoginApi::refreshBalance();
            }
        }
    } else if (a == Answer::Refused) {
        // Back to Bought, so a later run sends it again. Lost matches neither branch and leaves
        // the record at Sent, which is also sent again.
        r.stage = Stage::Bought;
        (void)PurchaseRecords::put(r);
    }
    qCInfo(lcCredits) << "credit of" << r.productId << "answered" << int(a);
    if (*done)
        std::exchange(*done, {})(o);
}

void PurchaseCredits::consume(const PurchaseRecord& record)
{
    if (!m_handle || m_handle->setup() != BillingHandle::Setup::Ready) {
        next(); // consumed by a later run, once the store answers
        return;
    }
    m_working = true;
    // Noted before the store is called, because its event is matched against this record. On the
    // deadline the note is dropped and the record stays Credited: a later run consumes it again,
    // or closes it if the store no longer lists it.
    m_consuming = record;
    m_handle->service().consumePurchase(record.purchase());
    deadline(CONSUME_MS, [this] {
        m_consuming.reset();
        next();
    });
}

void PurchaseCredits::consumed(bool ok)
{
    if (!m_consuming)
        return;
    PurchaseRecord r = *std::exchange(m_consuming, std::nullopt);
    clearDeadline();
    if (ok) {
        r.stage = Stage::Consumed;
        if (!PurchaseRecords::put(r).ok())
            qCWarning(lcCredits) << "a consume could not be noted; the store no longer holds it";
    }
    next();
}

void PurchaseCredits::onStoreEvent(const Billing::Event& e)
{
    using T = Billing::Event::Type;
    if (e.type == T::OwnedQueryComplete || e.type == T::OwnedQueryFailed) {
        // An answer that comes after the deadline is dropped, as the run has already gone on
        // without it.
        if (m_querying)
            afterOwned(e.type == T::OwnedQueryComplete ? std::optional(e.purchases) : std::nullopt);
        return;
    }
    if (e.type == T::ConsumeSucceeded || e.type == T::ConsumeFailed) {
        if (!m_consuming)
            return;
        // Only one consume is out at a time, so an event that names no purchase is taken as its
        // answer; otherwise one of the named products must match.
        bool ours = e.purchases.isEmpty();
        for (const Purchase& p : e.purchases)
            ours = ours || p.productId == m_consuming->productId;
        if (ours)
            consumed(e.type == T::ConsumeSucceeded);
        return;
    }
    if (e.type != T::PurchasesUpdated)
        return;
    bool fresh = false;
    for (const Purchase& p : e.purchases) {
        if (!m_buying.isEmpty() && p.productId == m_buying)
            continue; // the purchase flow's own
        if (p.state == State::Purchasing || p.state == State::Deferred)
            continue;
        auto handle = current().lock();
        if (!handle)
            continue;
        if (p.state != State::Purchased) {
            handle->service().finishPurchase(p);
            continue;
        }
        // A purchase completed outside a flow (a deferred one, or one whose
        // dialog outlived its flow): recorded for the account signed in now.
        if (PurchaseRecords::find(p.transactionId) || account().isEmpty())
            continue;
        // Finished only once the record is on disk. If the write fails, the purchase is left
        // unfinished in the store and starts no run.
        if (PurchaseRecords::put({p.transactionId, p.token, p.productId, account(), Stage::Bought}).ok()) {
            handle->service().finishPurchase(p);
            fresh = true;
        }
    }
    if (fresh)
        creditPending();
}

void PurchaseCredits::finishRun()
{
    m_flow = Flow::None;
    m_held = false;
    m_working = false;
    m_buying.clear();
    m_handle.reset();
    // Waiting purchases go first. Their run also handles the pending records, so a noted wish for
    // another run is already met and is cleared.
    if (!m_purchaseWaiting.isEmpty()) {
        m_again = false;
        m_flow = Flow::Run;
        run();
        return;
    }
    if (std::exchange(m_again, false)) {
        creditPending();
        // creditPending starts nothing without a hub or an account; then the flow is still None
        // and control goes on to the retry check.
        if (m_flow != Flow::None)
            return;
    }
    scheduleRetry();
}

// The wait doubles with each retry set: RETRY_MS, then 2 and 4 times that, up to RETRY_MAX_MS. It
// returns to RETRY_MS once the signed-in account has no open record, or when nobody is signed in.
void PurchaseCredits::scheduleRetry()
{
    const QString who = account();
    bool pending = false;
    for (const PurchaseRecord& r : PurchaseRecords::all())
        pending = pending || (r.stage != Stage::Consumed && r.accountId == who && !who.isEmpty());
    if (!pending) {
        m_retryMs = RETRY_MS;
        return;
    }
    clock().clear(m_retry);
    const double wait = m_retryMs;
    m_retryMs = std::min(RETRY_MAX_MS, m_retryMs * 2);
    std::weak_ptr<int> life = m_life;
    m_retry = clock().setTimeout(wait, [this, life] {
        if (life.expired())
            return;
        m_retry = 0;
        creditPending();
    });
}

// The query, the credit and the consume share this one timer, which works because they run one
// after another; setting it replaces the previous deadline.
void PurchaseCredits::deadline(double ms, std::function<void()> fn)
{
    clearDeadline();
    std::weak_ptr<int> life = m_life;
    m_deadline = clock().setTimeout(ms, [this, life, fn = std::move(fn)] {
        if (life.expired())
            return;
        // Cleared before the call, since fn may set the next step's deadline and its id must not
        // be overwritten.
        m_deadline = 0;
        fn();
    });
}

void PurchaseCredits::clearDeadline()
{
    clock().clear(m_deadline);
    m_deadline = 0;
}

} // namespace mirvo::lobby
