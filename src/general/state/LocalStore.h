#pragma once

#include "platform/runtime/SharedStore.h"

#include <QJsonValue>
#include <QSet>
#include <QString>

namespace mirvo {

// One of the system's named local stores, with its secret keys kept in the
// protected item store (written at once) instead of the named store. Values
// are read through the registry on every call, so a test that points storage
// elsewhere sees that folder's stores.
class LocalStore {
public:
    LocalStore(QString name, QSet<QString> secretKeys = {});

    const QString& name() const { return m_name; }
    QJsonValue get(const QString& key) const;
    // The value as text; "" when absent or false-like.
    QString text(const QString& key) const;
    void set(const QString& key, const QJsonValue& value);
    void remove(const QString& key);
    // Empties the store in memory, on disk and its secrets.
    void clear();
    // Writes the store with `minDiskSpace` bytes reserved. A pending or failed
    // write (SharedStore::Pending / Failed) is noted in the diagnostic output;
    // the values stay in memory.
    platform::Status save(qint64 minDiskSpace = 0);

    // The protected-store item that holds a secret of this store.
    QString secretItemName(const QString& key) const { return m_name + "." + key; }
    bool isSecret(const QString& key) const { return m_secret.contains(key); }

private:
    platform::SharedStore& store() const { return platform::SharedStore::get(m_name); }

    QString m_name;
    QSet<QString> m_secret;
};

} // namespace mirvo
