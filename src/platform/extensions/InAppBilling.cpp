/*
 * Delivers store events to listeners and scripts a store that answers from its settings. A
 * scripted operation logs itself first, then queues an event, or stays silent when set to hang.
 * Purchases reported through update join the owned list, which consuming shortens and owned
 * queries report. When a file is set, changes made by update and consumePurchase are written to
 * it, so a later process can load them.
 */
#include "platform/extensions/InAppBilling.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <vector>

namespace platform {

namespace {
std::shared_ptr<InAppBilling>& installed()
{
    static std::shared_ptr<InAppBilling> extension;
    return extension;
}
} // namespace

std::shared_ptr<InAppBilling> InAppBilling::current()
{
    static const auto host = std::make_shared<InAppBilling>();
    return installed() ? installed() : host;
}

InAppBilling& InAppBilling::instance() { return *current(); }

void InAppBilling::install(std::shared_ptr<InAppBilling> extension) { installed() = std::move(extension); }

InAppBilling::ListenerId InAppBilling::addListener(Listener listener)
{
    // Ids only grow from 1, so removing by an old id cannot hit a newer listener.
    const ListenerId id = m_nextId++;
    m_listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void InAppBilling::deliver(Event event)
{
    post(m_guard.wrap([this, event = std::move(event)] {
        // The map keeps the listeners alive, so erasing one expires its weak pointer here. Locking
        // holds a listener through its own call, even if it removes itself. One added during this
        // round waits for the next event.
        std::vector<std::weak_ptr<Listener>> listeners;
        for (auto& [id, fn] : m_listeners)
            listeners.push_back(fn);
        // A listener removed by an earlier one in this turn hears nothing.
        for (auto& weak : listeners)
            if (auto fn = weak.lock(); fn && *fn)
                (*fn)(event);
    }));
}

QString stateName(InAppBilling::State state)
{
    using S = InAppBilling::State;
    switch (state) {
    case S::Purchasing: return QStringLiteral("purchasing");
    case S::Deferred: return QStringLiteral("deferred");
    case S::Purchased: return QStringLiteral("purchased");
    case S::Cancelled: return QStringLiteral("cancelled");
    case S::Failed: return QStringLiteral("failed");
    case S::Refunded: return QStringLiteral("refunded");
    case S::Restored: return QStringLiteral("restored");
    case S::Removed: return QStringLiteral("removed");
    case S::NotAllowed: return QStringLiteral("notAllowed");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about an unnamed state.
    return {};
}

bool ScriptedInAppBilling::setup(const QString& serviceType, const QString& publicKey)
{
    log("setup:" + serviceType);
    // False means no event will follow; a hang returns true and then sends nothing, as a store
    // that started but never answers.
    if (!setupStarts)
        return false;
    if (setupHangs)
        return true;
    deliver(Event{setupSucceeds ? Event::Type::SetupSucceeded : Event::Type::SetupFailed});
    return true;
}

void ScriptedInAppBilling::getProducts(const QStringList& productIds)
{
    log("getProducts:" + productIds.join(','));
    if (productsHang)
        return;
    if (productsFail) {
        deliver(Event{Event::Type::ProductsFailed});
        return;
    }
    Event e{Event::Type::ProductsLoaded};
    // Unknown ids are left out silently. With products "a" and "b", asking for "a" and "c" loads
    // just "a"; asking for "c" alone, or for nothing, ends as ProductInvalid.
    for (const QString& id : productIds)
        if (products.contains(id))
            e.products.append(Product{id});
    if (e.products.isEmpty())
        e = Event{Event::Type::ProductInvalid};
    deliver(e);
}

bool ScriptedInAppBilling::queryOwnedPurchases()
{
    log("queryOwned");
    if (!ownedQueryStarts)
        return false;
    if (ownedQueryHangs)
        return true;
    if (ownedQueryFails) {
        deliver(Event{Event::Type::OwnedQueryFailed});
        return true;
    }
    Event e{Event::Type::OwnedQueryComplete};
    // The list is copied now, so a purchase consumed before delivery still appears in this event.
    e.purchases = owned;
    deliver(e);
    return true;
}

QList<InAppBilling::Purchase> ScriptedInAppBilling::pendingPurchases()
{
    log("pending");
    return pending;
}

bool ScriptedInAppBilling::isValidRequest(const Request& request)
{
    log("validate:" + request.productId);
    return requestValid;
}

void ScriptedInAppBilling::makePurchase(const Request& request)
{
    log("purchase:" + request.productId + ":" + request.applicationUsername);
    // The serial keeps ids distinct between purchases of one store object: the first, for user
    // "u", gets transaction "GPA.1-u" and token "token-1".
    ++m_serial;
    m_last = Purchase{request.productId, QStringLiteral("GPA.%1-%2").arg(m_serial).arg(request.applicationUsername),
                      QStringLiteral("token-%1").arg(m_serial), State::Purchasing};
    // With no outcome scripted the purchase stays open; the test can take it from lastRequested,
    // set a state and pass it to update.
    if (outcomes.isEmpty())
        return;
    const Outcome o = outcomes.takeFirst();
    if (!o.failCode.isEmpty()) {
        failPurchase(o.failCode, {m_last});
        return;
    }
    // The state is set on a copy, so m_last keeps Purchasing.
    Purchase p = m_last;
    p.state = o.state;
    update(p);
}

void ScriptedInAppBilling::update(const Purchase& purchase)
{
    if (purchase.state == State::Purchased) {
        // The transaction id decides whether a purchase is new. Reporting the same one twice sends
        // two events but adds one owned entry.
        bool known = false;
        for (const Purchase& o : owned)
            known = known || o.transactionId == purchase.transactionId;
        if (!known) {
            owned.append(purchase);
            saveOwned();
        }
    }
    Event e{Event::Type::PurchasesUpdated};
    e.purchases = {purchase};
    deliver(e);
}

void ScriptedInAppBilling::failPurchase(const QString& code, const QList<Purchase>& purchases)
{
    Event e{Event::Type::PurchaseFailed};
    e.errorCode = code;
    e.purchases = purchases;
    deliver(e);
}

void ScriptedInAppBilling::finishPurchase(const Purchase& purchase)
{
    log("finish:" + purchase.transactionId);
    deliver(Event{finishSucceeds ? Event::Type::FinishSucceeded : Event::Type::FinishFailed});
}

void ScriptedInAppBilling::consumePurchase(const Purchase& purchase)
{
    log("consume:" + purchase.productId);
    if (consumeHangs)
        return;
    if (consumeSucceeds) {
        for (qsizetype i = 0; i < owned.size(); ++i)
            if (owned[i].productId == purchase.productId &&
                (purchase.token.isEmpty() || owned[i].token == purchase.token)) {
                owned.removeAt(i);
                saveOwned();
                break;
            }
    }
    Event e{consumeSucceeds ? Event::Type::ConsumeSucceeded : Event::Type::ConsumeFailed};
    e.purchases = {purchase};
    deliver(e);
}

void ScriptedInAppBilling::log(const QString& call)
{
    // The call is recorded before onCall runs, and callers log before they act, so a test that
    // stops here sees the call but none of its effects.
    calls << call;
    if (onCall)
        onCall(call);
}

void ScriptedInAppBilling::keepOwnedIn(const QString& path)
{
    m_ownedFile = path;
    QFile f(path);
    // A file that cannot be opened, such as one not yet written, leaves owned as it was. One that
    // opens replaces the list, and content that is not a JSON array gives an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return;
    owned.clear();
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonObject o = v.toObject();
        owned.append(Purchase{o.value("p").toString(), o.value("t").toString(), o.value("k").toString(),
                              State::Purchased});
    }
}

void ScriptedInAppBilling::saveOwned()
{
    if (m_ownedFile.isEmpty())
        return;
    QJsonArray list;
    // The state is not stored; keepOwnedIn loads each entry as Purchased.
    for (const Purchase& p : owned)
        list.append(QJsonObject{{"p", p.productId}, {"t", p.transactionId}, {"k", p.token}});
    // QSaveFile replaces the old file only on commit, so a process that ends midway leaves the
    // previous list whole.
    QSaveFile f(m_ownedFile);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(list).toJson());
        f.commit();
    }
}

QStringList ScriptedInAppBilling::callsOf(const QString& prefix) const
{
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(prefix))
            out << c;
    return out;
}

} // namespace platform
