#pragma once

#include <memory>

#include <QJsonObject>
#include <QString>

namespace mirvo {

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
    static int getHotUpdateNumber(const QString& moduleName);
    static void updateModuleToNewVersion(const QString& moduleName, int newVersion = 0);
    static void resetModuleVersion(const QString& moduleName);
    static QString findModuleZipUrl(const QString& moduleName);
    static QString getModuleZipUrl(const QString& moduleName, int currentVersion, int newestVersion);
    static QString getModuleZipFilename(const QString& moduleName, int currentVersion, int newestVersion);
    // The module's folder in application storage; "" for a name that is not
    // a valid module name.
    static QString getModulePath(const QString& moduleName);
    static void saveConfigData();

    // Module names from the configuration become folder names: only
    // [A-Za-z0-9_]+ is accepted.
    static bool isValidModuleName(const QString& moduleName);
    // The module's record, or an empty object.
    static QJsonObject moduleRecord(const QString& moduleName);
    static bool hasModuleRecord(const QString& moduleName);
    // `v` read as a 32-bit integer (0 when missing); `vn` or -1 when absent/null.
    static int installedVersion(const QString& moduleName);
    static int newestVersion(const QString& moduleName);
};

} // namespace mirvo
