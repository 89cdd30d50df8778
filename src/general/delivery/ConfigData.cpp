#include "general/delivery/ConfigData.h"

#include "general/state/InfoStorageData.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"

#include <QDir>
#include <QRegularExpression>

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
    static const QRegularExpression valid("^[A-Za-z0-9_]+$");
    return valid.match(moduleName).hasMatch();
}

QJsonObject ConfigData::moduleRecord(const QString& moduleName)
{
    return configData().value("modules").toObject().value(moduleName).toObject();
}

bool ConfigData::hasModuleRecord(const QString& moduleName)
{
    return configData().value("modules").toObject().value(moduleName).isObject();
}

int ConfigData::installedVersion(const QString& moduleName) { return json::toInt(moduleRecord(moduleName).value("v")); }

int ConfigData::newestVersion(const QString& moduleName)
{
    const QJsonValue vn = moduleRecord(moduleName).value("vn");
    return vn.isUndefined() || vn.isNull() ? -1 : json::toInt(vn);
}

bool ConfigData::isModuleHasUpdate(const QString& moduleName)
{
    const QJsonObject r = moduleRecord(moduleName);
    const QJsonValue v = r.value("v");
    const QJsonValue vn = r.value("vn");
    if (!hasModuleRecord(moduleName) || vn.isUndefined() || vn.isNull() || v.isUndefined() || v.isNull())
        return false;
    return json::toInt(v) < json::toInt(vn);
}

int ConfigData::getHotUpdateNumber(const QString& moduleName) { return newestVersion(moduleName); }

namespace {
void writeRecord(const QString& moduleName, const QJsonObject& record)
{
    QJsonObject modules = ConfigData::configData().value("modules").toObject();
    modules.insert(moduleName, record);
    ConfigData::configData().insert("modules", modules);
}
} // namespace

void ConfigData::updateModuleToNewVersion(const QString& moduleName, int newVersion)
{
    if (!hasModuleRecord(moduleName))
        return;
    QJsonObject r = moduleRecord(moduleName);
    if (newVersion == 0) {
        const QJsonValue vn = r.value("vn");
        if (!vn.isUndefined() && !vn.isNull()) {
            r.insert("v", json::toInt(vn));
            r.remove("vn");
        }
    } else {
        r.insert("v", newVersion);
    }
    writeRecord(moduleName, r);
    saveConfigData();
}

void ConfigData::resetModuleVersion(const QString& moduleName)
{
    if (!hasModuleRecord(moduleName))
        return;
    QJsonObject r = moduleRecord(moduleName);
    r.insert("v", 0);
    writeRecord(moduleName, r);
    saveConfigData();
}

QString ConfigData::findModuleZipUrl(const QString& moduleName)
{
    if (!hasModuleRecord(moduleName))
        return {};
    const QJsonValue vn = moduleRecord(moduleName).value("vn");
    if (vn.isUndefined() || vn.isNull())
        return {};
    return getModuleZipUrl(moduleName, installedVersion(moduleName), json::toInt(vn));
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

void ConfigData::saveConfigData()
{
    InfoStorageData::saveData(KEY_CONFIG, json::stringify(configData()));
}

} // namespace mirvo
