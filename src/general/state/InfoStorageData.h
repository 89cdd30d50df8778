#pragma once

#include "platform/runtime/SharedStore.h"

#include <QString>

namespace mirvo {

// Static text store over the named store "sgkey" for start-up data (the
// configuration, the tutorial file, ids). "Token" is a secret: it lives in
// the protected item store.
class InfoStorageData {
public:
    static inline const QString STORAGE_KEY = QStringLiteral("sgkey");

    // Answers how the write went (Flushed when the value is on disk).
    static platform::SharedStore::FlushStatus saveData(const QString& key, const QString& value);
    static QString getData(const QString& key);
    static platform::SharedStore::FlushStatus saveDataCustom(const QString& key, const QString& value, const QString& storeName = STORAGE_KEY);
    static QString getDataCustom(const QString& key, const QString& storeName = STORAGE_KEY);
    static void clearData();
};

} // namespace mirvo
