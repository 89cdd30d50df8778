/*
 * Offers static text access to local stores picked by name, with "sgkey" as the default. Calls go
 * through one map of LocalStore objects, created on first use and kept for the life of the
 * process. The save variants set the value first and then return the result of writing that store.
 */
#include "general/state/InfoStorageData.h"

#include "general/state/LocalStore.h"

#include <map>

namespace mirvo {

namespace {
LocalStore& storeNamed(const QString& name)
{
    // Secrets by store: only "sgkey" holds one here; other named stores reached
    // through the custom operations are plain.
    static std::map<QString, LocalStore> stores;
    auto it = stores.find(name);
    if (it == stores.end()) {
        // The secret keys are fixed when a name is first used. The last two sets match those in
        // AppInfo and must change together with them, or the two routes would look for the same
        // key in different places.
        QSet<QString> secret;
        if (name == InfoStorageData::STORAGE_KEY)
            secret = {"Token"};
        else if (name == "dataUserTelk6")
            secret = {"Token"};
        else if (name == "myAppMirvo")
            secret = {"password", "facebook", "google"};
        it = stores.emplace(name, LocalStore(name, secret)).first;
    }
    return it->second;
}
} // namespace

platform::Status InfoStorageData::saveData(const QString& key, const QString& value)
{
    return saveDataCustom(key, value, STORAGE_KEY);
}

void InfoStorageData::setData(const QString& key, const QString& value) { storeNamed(STORAGE_KEY).set(key, value); }

platform::Status InfoStorageData::save() { return storeNamed(STORAGE_KEY).save(); }

QString InfoStorageData::getData(const QString& key) { return getDataCustom(key, STORAGE_KEY); }

platform::Status InfoStorageData::saveDataCustom(const QString& key, const QString& value, const QString& storeName)
{
    LocalStore& s = storeNamed(storeName);
    s.set(key, value);
    return s.save();
}

QString InfoStorageData::getDataCustom(const QString& key, const QString& storeName)
{
    return storeNamed(storeName).text(key);
}

void InfoStorageData::clearData() { storeNamed(STORAGE_KEY).clear(); }

} // namespace mirvo
