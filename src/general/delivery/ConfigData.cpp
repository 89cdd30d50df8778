#include "general/delivery/ConfigData.h"

#include "general/delivery/PackageInstaller.h"
#include "general/state/InfoStorageData.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace mirvo {

namespace json = platform::json;

QJsonObject& ConfigData::configData()
{
    static QJsonObject record;
    return record;
}

std::shared_ptr<QJsonObject> ConfigData::configPointer()
{
    return std::shared_ptr<QJsonObject>(std::shared_ptr<void>(), &configData());
}

void ConfigData::load(const QString& embedConfig)
{
    if (auto stored = json::parseObject(InfoStorageData::getData(KEY_CONFIG).toUtf8())) {
        configData() = *stored;
        return;
    }
    configData() = json::parseObject(embedConfig.toUtf8()).value_or(QJsonObject());
}

bool ConfigData::isValidModuleName(const QString& moduleName)
{
    static const QRegularExpression valid(QRegularExpression::anchoredPattern("[A-Za-z0-9_]+"));
    return valid.match(moduleName).hasMatch() && !platform::AppFolders::isStorageOwnName(moduleName);
}

bool ConfigData::isModuleFilePath(const QString& moduleName, const QString& path)
{
    if (path.contains("://"))
        return platform::Network::isAllowedAddress(path);
    if (!isValidModuleName(moduleName) || platform::AppFolders::storagePath(path).isEmpty())
        return false;
    const QStringList parts = path.split('/');
    if (parts.first() != moduleName)
        return false;
    for (const QString& part : parts.mid(1))
        if (part.isEmpty() || part.startsWith('.'))
            return false;
    return true;
}

std::optional<int> ConfigData::versionNumber(const QJsonValue& value)
{
    double d = 0;
    if (value.isDouble()) {
        d = value.toDouble();
    } else if (value.isString()) {
        // Decimal digits only: no sign but the -1 of the packaged copy, no
        // fraction, exponent, hexadecimal or surrounding space.
        static const QRegularExpression digits(QRegularExpression::anchoredPattern("-1|[0-9]{1,10}"));
        const QString text = value.toString();
        if (!digits.match(text).hasMatch())
            return std::nullopt;
        d = text.toDouble();
    } else {
        return std::nullopt;
    }
    if (!(d >= -1 && d <= double(std::numeric_limits<int>::max())) || d != std::floor(d))
        return std::nullopt;
    return int(d);
}

namespace {
QJsonObject modules() { return ConfigData::configData().value("modules").toObject(); }

void writeRecord(const QString& moduleName, const QJsonObject& record)
{
    QJsonObject all = modules();
    all.insert(moduleName, record);
    ConfigData::configData().insert("modules", all);
}
} // namespace

std::optional<ModuleRecord> ConfigData::moduleRecord(const QString& moduleName)
{
    const QJsonValue entry = modules().value(moduleName);
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject r = entry.toObject();
    const std::optional<int> v = versionNumber(r.value("v"));
    const std::optional<int> vn = versionNumber(r.value("vn"));
    ModuleRecord record;
    record.name = moduleName;
    record.version = v.value_or(0);
    record.hotUpdate = vn.value_or(-1);
    record.updateDue = v && vn && *v < *vn;
    if (vn)
        record.zipUrl = getModuleZipUrl(moduleName, record.version, *vn);
    record.configPath = json::textOr(r, "configPath");
    if (!isModuleFilePath(moduleName, record.configPath))
        record.configPath.clear();
    return record;
}

bool ConfigData::hasModuleRecord(const QString& moduleName) { return modules().value(moduleName).isObject(); }

int ConfigData::installedVersion(const QString& moduleName)
{
    const auto r = moduleRecord(moduleName);
    return r ? r->version : 0;
}

QStringList ConfigData::firstCopiesToUnpack()
{
    QStringList names;
    const QJsonObject modules = configData().value("modules").toObject();
    for (auto it = modules.begin(); it != modules.end(); ++it)
        if (isValidModuleName(it.key()) && installedVersion(it.key()) == -1 && isModuleHasUpdate(it.key()))
            names << it.key();
    return names;
}

bool ConfigData::isModuleHasUpdate(const QString& moduleName)
{
    const auto r = moduleRecord(moduleName);
    return r && r->updateDue;
}

int ConfigData::getHotUpdateNumber(const QString& moduleName)
{
    const auto r = moduleRecord(moduleName);
    return r ? r->hotUpdate : -1;
}

void ConfigData::updateModuleToNewVersion(const QString& moduleName, int newVersion)
{
    if (!hasModuleRecord(moduleName))
        return;
    QJsonObject r = modules().value(moduleName).toObject();
    if (newVersion == 0) {
        if (const std::optional<int> vn = versionNumber(r.value("vn"))) {
            r.insert("v", *vn);
            r.remove("vn");
        }
    } else {
        r.insert("v", newVersion);
    }
    writeRecord(moduleName, r);
    const int version = versionNumber(r.value("v")).value_or(0);
    if (const PackageInstaller::StepHook& hook = PackageInstaller::stepHook())
        hook(PackageInstaller::BEFORE_RECORD, moduleName, version);
    // A write that cannot happen now is noted by the store; the record in
    // memory is the one in force.
    (void)saveConfigData();
    if (const PackageInstaller::StepHook& hook = PackageInstaller::stepHook())
        hook(PackageInstaller::AFTER_RECORD, moduleName, version);
}

void ConfigData::settleModule(const QString& moduleName)
{
    if (!isValidModuleName(moduleName))
        return;
    const QString root = platform::AppFolders::applicationStorageDirectory();
    PackageInstaller::recoverInterruptedInstall(root, moduleName);
    if (!hasModuleRecord(moduleName))
        return;
    QJsonObject r = modules().value(moduleName).toObject();
    const int recorded = versionNumber(r.value("v")).value_or(0);
    const int onDisk = PackageInstaller::installedVersion(root, moduleName);
    if (onDisk == recorded || onDisk == -1 || (onDisk == 0 && recorded <= 0))
        return; // in step (or a list from before versions were recorded)
    if (onDisk >= 1 && PackageInstaller::verifyInstalledFolder(root, moduleName).ok()) {
        qInfo().noquote() << "module" << moduleName << "is installed at version" << onDisk
                          << "while its record said" << recorded << "- the record follows the files";
        r.insert("v", onDisk);
        if (const std::optional<int> vn = versionNumber(r.value("vn")); vn && *vn <= onDisk)
            r.remove("vn");
    } else {
        // Nothing whole is installed: what there is goes (its digest list
        // first, so a cut removal still reads as nothing installed).
        if (onDisk != 0) {
            const QString folder = platform::AppFolders::storagePath(moduleName);
            QFile::remove(folder + "/" + PackageInstaller::DIGEST_LIST);
            QDir(folder).removeRecursively();
        }
        const bool packaged = QFileInfo(platform::AppFolders::applicationPath(getModuleZipUrl(moduleName, -1, 1))).isFile();
        qInfo().noquote() << "module" << moduleName << "has no whole install while its record said version" << recorded
                          << (packaged ? "- its packaged copy is due again" : "- a whole package is due");
        r.insert("v", packaged ? -1 : 0);
        if (packaged && versionNumber(r.value("vn")).value_or(0) < 1)
            r.insert("vn", 1);
    }
    writeRecord(moduleName, r);
    (void)saveConfigData();
}

void ConfigData::resetModuleVersion(const QString& moduleName)
{
    if (!hasModuleRecord(moduleName))
        return;
    QJsonObject r = modules().value(moduleName).toObject();
    r.insert("v", 0);
    writeRecord(moduleName, r);
    (void)saveConfigData();
}

QString ConfigData::findModuleZipUrl(const QString& moduleName)
{
    const auto r = moduleRecord(moduleName);
    return r ? r->zipUrl : QString();
}

QString ConfigData::getModuleZipFilename(const QString& moduleName, int currentVersion, int newestVersion)
{
    if (!isValidModuleName(moduleName))
        return {};
    if (currentVersion == -1)
        newestVersion = 1;
    if (currentVersion <= 0)
        return moduleName + "_full_" + QString::number(newestVersion) + ".zip";
    return moduleName + "_update_" + QString::number(currentVersion) + "_" + QString::number(newestVersion) + ".zip";
}

QString ConfigData::getModuleZipUrl(const QString& moduleName, int currentVersion, int newestVersion)
{
    const QString file = getModuleZipFilename(moduleName, currentVersion, newestVersion);
    if (file.isEmpty())
        return {};
    const QString prefix = currentVersion == -1 ? QString() : json::textOr(configData(), "rootPath");
    return prefix + moduleName + "/" + file;
}

QString ConfigData::getModulePath(const QString& moduleName)
{
    if (!isValidModuleName(moduleName))
        return {};
    return QDir::toNativeSeparators(platform::AppFolders::storagePath(moduleName));
}

platform::Status ConfigData::saveConfigData()
{
    return InfoStorageData::saveData(KEY_CONFIG, json::stringify(configData()));
}

} // namespace mirvo
