/*
 * Splits one named store in two: ordinary keys go to the shared store, secret keys to protected
 * items named after store and key. Reads and writes choose the side through isSecret, so callers
 * use the same methods for both. Secrets are written immediately, while ordinary values wait for
 * save.
 */
#include "general/state/LocalStore.h"

#include "platform/runtime/Json.h"

#include <QDebug>

namespace mirvo {

using platform::ProtectedStore;
using platform::SharedStore;

LocalStore::LocalStore(QString name, QSet<QString> secretKeys) : m_name(std::move(name)), m_secret(std::move(secretKeys)) {}

QJsonValue LocalStore::get(const QString& key) const
{
    if (isSecret(key)) {
        const QString v = ProtectedStore::getItem(secretItemName(key));
        // An empty item counts as absent, so setting a secret to "" reads back like removing it.
        return v.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(v);
    }
    return store().value(key);
}

QString LocalStore::text(const QString& key) const
{
    const QJsonValue v = get(key);
    return platform::json::isTruthy(v) ? platform::json::toText(v) : QString();
}

void LocalStore::set(const QString& key, const QJsonValue& value)
{
    if (isSecret(key)) {
        const QString text = platform::json::isTruthy(value) ? platform::json::toText(value) : QString();
        // The warning names the store but leaves out the key and the value.
        if (!ProtectedStore::setItem(secretItemName(key), text))
            qWarning().noquote() << "protected item could not be written for store" << m_name;
        return;
    }
    store().setValue(key, value);
}

void LocalStore::remove(const QString& key)
{
    if (!isSecret(key)) {
        store().remove(key);
        return;
    }
    if (!ProtectedStore::removeItem(secretItemName(key)))
        qWarning().noquote() << "protected item could not be removed for store" << m_name;
}

void LocalStore::clear()
{
    store().clear();
    // The dot keeps the match to this store: prefix "app." leaves "app2.Token" alone.
    if (!ProtectedStore::removeItemsWithPrefix(m_name + "."))
        qWarning().noquote() << "protected items could not be removed for store" << m_name;
}

platform::Status LocalStore::save(qint64 minDiskSpace)
{
    auto status = store().flush(minDiskSpace);
    if (status.code() == SharedStore::Pending)
        qInfo().noquote() << "store" << m_name << "is waiting for disk space";
    else if (status.code() == SharedStore::Failed)
        qWarning().noquote() << "store" << m_name << "could not be written";
    return status;
}

} // namespace mirvo
