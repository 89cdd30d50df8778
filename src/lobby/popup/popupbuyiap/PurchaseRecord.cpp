/*
 * Turns purchase records into JSON and back and keeps them as one array in a shared store. A read
 * parses the whole array afresh, and a put rebuilds it, trims old finished entries, then writes
 * and flushes it. One table of stage names serves both directions of the conversion, so a stage
 * has to be in that table to survive a restart.
 */
#include "lobby/popup/popupbuyiap/PurchaseRecord.h"

#include "platform/runtime/SharedStore.h"

#include <QJsonArray>

namespace mirvo::lobby {

namespace {
constexpr const char* KEY_RECORDS = "records";
const QList<std::pair<PurchaseRecord::Stage, QString>>& stageNames()
{
    using S = PurchaseRecord::Stage;
    static const QList<std::pair<S, QString>> names{
        {S::Bought, "bought"}, {S::Sent, "sent"}, {S::Credited, "credited"}, {S::Consumed, "consumed"}};
    return names;
}
} // namespace

platform::InAppBilling::Purchase PurchaseRecord::purchase() const
{
    return {productId, transactionId, token, platform::InAppBilling::State::Purchased};
}

QString PurchaseRecord::stageName(Stage stage)
{
    for (const auto& [s, name] : stageNames())
        if (s == stage)
            return name;
    return {};
}

QJsonObject PurchaseRecord::toJson() const
{
    return {{"transactionId", transactionId}, {"token", token},           {"productId", productId},
            {"accountId", accountId},         {"stage", stageName(stage)}};
}

std::optional<PurchaseRecord> PurchaseRecord::fromJson(const QJsonObject& o)
{
    PurchaseRecord r;
    r.transactionId = o.value("transactionId").toString();
    r.token = o.value("token").toString();
    r.productId = o.value("productId").toString();
    r.accountId = o.value("accountId").toString();
    const QString stage = o.value("stage").toString();
    bool known = false;
    for (const auto& [s, name] : stageNames())
        if (name == stage) {
            r.stage = s;
            known = true;
        }
    // The token and the account may be empty, but without a known stage, a transaction id and a
    // product id there is no record.
    if (!known || r.transactionId.isEmpty() || r.productId.isEmpty())
        return std::nullopt;
    return r;
}

QList<PurchaseRecord> PurchaseRecords::all()
{
    QList<PurchaseRecord> out;
    // Entries that do not parse are skipped, and because put() starts from this list, the next
    // successful put also drops them from the store.
    for (const QJsonValue& v : platform::SharedStore::get(STORE).value(KEY_RECORDS).toArray())
        if (auto r = PurchaseRecord::fromJson(v.toObject()))
            out << *r;
    return out;
}

std::optional<PurchaseRecord> PurchaseRecords::find(const QString& transactionId)
{
    for (const PurchaseRecord& r : all())
        if (r.transactionId == transactionId)
            return r;
    return std::nullopt;
}

platform::Status PurchaseRecords::put(const PurchaseRecord& record)
{
    QList<PurchaseRecord> records = all();
    // Removing and appending moves an updated record to the end, so the list runs from the oldest
    // change to the newest. The trimming below relies on that order.
    records.removeIf([&](const PurchaseRecord& r) { return r.transactionId == record.transactionId; });
    records << record;
    // Only the newest consumed records are kept; pending ones always are.
    int consumed = 0;
    for (const PurchaseRecord& r : records)
        consumed += r.stage == PurchaseRecord::Stage::Consumed;
    // The index stays put after a removal because the next record slides into its place. With 52
    // consumed records the first two go.
    for (qsizetype i = 0; i < records.size() && consumed > CONSUMED_KEPT;)
        if (records[i].stage == PurchaseRecord::Stage::Consumed) {
            records.removeAt(i);
            --consumed;
        } else {
            ++i;
        }
    QJsonArray list;
    for (const PurchaseRecord& r : records)
        list << r.toJson();
    auto& store = platform::SharedStore::get(STORE);
    // Held so that a failed flush can put the old array back; otherwise find() would go on
    // returning a record that was never written.
    const QJsonValue before = store.value(KEY_RECORDS);
    store.setValue(KEY_RECORDS, list);
    platform::Status written = store.flush();
    if (!written.ok())
        store.setValue(KEY_RECORDS, before); // what is not on disk is not the record
    return written;
}

} // namespace mirvo::lobby
