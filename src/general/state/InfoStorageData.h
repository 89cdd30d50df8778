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

    // Answers how the write went: ok when the value is on disk, else the
    // store's Pending or Failed (the value stays in memory either way).
    static platform::Status saveData(const QString& key, const QString& value);
    // Sets a value in memory (a secret is written at once); the next save
    // writes it.
    static void setData(const QString& key, const QString& value);
    static platform::Status save();
    static QString getData(const QString& key);
    static platform::Status saveDataCustom(const QString& key, const QString& value, const QString& storeName = STORAGE_KEY);
    static QString getDataCustom(const QString& key, const QString& storeName = STORAGE_KEY);
    static void clearData();
};

} // namespace mirvo
