#pragma once

#include "general/delivery/PackageSignature.h"
#include "platform/runtime/Result.h"

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace mirvo {

// One module's entry of the configuration record ("modules" → name), read
// once and handed along a download instead of being looked up again by name.
struct ModuleRecord {
    QString name;
    int version = 0;         // "v"; 0 when absent, -1 for "only the packaged copy"
    int hotUpdate = -1;      // "vn", the announced version; -1 when absent
    bool updateDue = false;  // both "v" and "vn" given and v < vn
    QString zipUrl;          // the address of the package that brings "vn" ("" when none is announced)
    QString configPath;      // the module file: an allowed address or a path in the module's own folder ("" otherwise)

    // The identity the package at zipUrl must be signed for: the packaged
    // copy is full version 1, a module not installed takes the whole newest
    // version, an installed one the patch from its version.
    PackageIdentity packageIdentity() const
    {
        if (version == -1)
            return PackageIdentity::full(name, 1);
        if (version <= 0)
            return PackageIdentity::full(name, hotUpdate);
        return PackageIdentity::update(name, version, hotUpdate);
    }
};

// The configuration record and the module version rules. The hub's
// `Preloader` keeps the record as its static `configData` and offers these
// rules as its static operations; they live here so every hub service uses
// one copy. The record is read once (load) and every change is written back
// at once under KEY_CONFIG in "sgkey".
class ConfigData {
public:
    static inline const QString KEY_CONFIG = QStringLiteral("PreloaderConfigJson");

    // The live record (the same object every time).
    static QJsonObject& configData();
    // The same record as a shared pointer (for the app state); the record
    // lives as long as the process.
    static std::shared_ptr<QJsonObject> configPointer();
    // Reads the stored record, or `embedConfig` when none can be read.
    static void load(const QString& embedConfig);

    static bool isModuleHasUpdate(const QString& moduleName);
    // The modules whose packaged first copy a first run unpacks: every record
    // of an acceptable name at `v` -1 with an update, in the record's order.
    static QStringList firstCopiesToUnpack();
    static int getHotUpdateNumber(const QString& moduleName);
    static void updateModuleToNewVersion(const QString& moduleName, int newVersion = 0);
    // Before a module is loaded: puts its folder and its record back in step
    // after a run that ended part-way through an install. A swap cut short is
    // undone; a record whose `v` is not the version the folder holds (the
    // record's write never came, or came before the unpack did) takes the
    // folder's version when every file matches the folder's digest list, and
    // otherwise (nothing, or nothing whole, installed) goes back to the
    // packaged copy (-1, due again) where the application folder has one, or
    // to 0. The record is saved when it changed.
    static void settleModule(const QString& moduleName);
    static void resetModuleVersion(const QString& moduleName);
    static QString findModuleZipUrl(const QString& moduleName);
    static QString getModuleZipUrl(const QString& moduleName, int currentVersion, int newestVersion);
    static QString getModuleZipFilename(const QString& moduleName, int currentVersion, int newestVersion);
    // The module's folder in application storage; "" for a name that is not
    // a valid module name.
    static QString getModulePath(const QString& moduleName);
    // Writes the record under KEY_CONFIG; the store's Pending or Failed when
    // it is not on disk (it stays in memory).
    static platform::Status saveConfigData();

    // Module names from the configuration become folder names: only
    // [A-Za-z0-9_]+ (the whole text) is accepted, and never one of storage's
    // own names (platform::AppFolders::storageOwnNames).
    static bool isValidModuleName(const QString& moduleName);
    // A module record's `configPath`: an address the network check allows
    // (its copy goes to the JSON cache), or a path inside the module's own
    // folder that names no hidden file (never a store, another module's file
    // or the installer's digest list).
    static bool isModuleFilePath(const QString& moduleName, const QString& path);
    // A version of the record: a whole number from -1 to 2^31-1, as a number
    // or as decimal digits; anything else (a fraction, "0x10", out of range)
    // is absent.
    static std::optional<int> versionNumber(const QJsonValue& value);
    // The module's entry; none when the record has no object under that name.
    static std::optional<ModuleRecord> moduleRecord(const QString& moduleName);
    static bool hasModuleRecord(const QString& moduleName);
    // `v` (0 when absent or no record).
    static int installedVersion(const QString& moduleName);
};

} // namespace mirvo
