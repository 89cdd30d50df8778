#include "core/CoreLoader.h"

#include "core/LogKeys.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ZipLoader.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"

#include <utility>

namespace mirvo::core {

namespace {

using Bridge = platform::Result<PreloaderBridgeClass>;

// The notice a failed package step asks for.
platform::Error startFailureOf(const platform::Status& status)
{
    const QString& code = status.code();
    if (code == ZipLoader::Download)
        return {StartFailure::Network, status.message()};
    if (code == ZipLoader::NotEnoughSpace)
        return {StartFailure::DiskSpace, status.message()};
    return {StartFailure::Package, status.message()};
}

void wireProgress(ZipLoader& zip, CoreLoader& loader)
{
    zip.onProgressGetFileDown = [&loader](double r) { loader.onProgressGetFileDown(r); };
    zip.onProgressDownload = [&loader](double r) { loader.onProgressDownload(r); };
}

} // namespace

CoreLoader& CoreLoader::getInstance()
{
    static CoreLoader* instance = new CoreLoader;
    return *instance;
}

void CoreLoader::unzipModuleFromFolderBin(const QString& moduleName, Unpacked done)
{
    const auto record = ConfigData::moduleRecord(moduleName);
    if (!record || record->zipUrl.isEmpty()) {
        platform::post([done] { done(platform::Status::fail(StartFailure::Package, "no packaged copy is announced")); });
        return;
    }
    auto zip = ZipLoader::create(true);
    wireProgress(*zip, *this);
    zip->load(*record, [done](const platform::Status& unpacked) {
        if (unpacked.ok())
            done(unpacked);
        else
            done(startFailureOf(unpacked));
    });
}

void CoreLoader::loadModule(const QString& moduleName, Loaded done)
{
    // A second load replaces the first: the first's answers never run.
    m_guard.nextStep();
    m_loaded = std::move(done);
    m_moduleName = moduleName;

    // A swap the last run was killed in the middle of gives its folder back first.
    if (ConfigData::isValidModuleName(moduleName))
        PackageInstaller::recoverInterruptedInstall(platform::AppFolders::applicationStorageDirectory(), moduleName);
    // The record is read once and handed along the download.
    const auto record = ConfigData::moduleRecord(moduleName);
    const int hotUpdate = record ? record->hotUpdate : -1;
    if (record && record->updateDue) {
        if (moduleName == MainLogic::MODULE_NAME)
            LogKeys::sendLogDownModule(hotUpdate);
        download(*record);
        return;
    }
    if (moduleName == MainLogic::MODULE_NAME)
        LogKeys::sendLogLoadModule(hotUpdate);
    platform::post(m_guard.wrap([this, configPath = record ? record->configPath : QString()] { readModuleFile(configPath); }));
}

void CoreLoader::download(const ModuleRecord& record)
{
    const bool packaged = record.version == -1;
    auto zip = ZipLoader::create(packaged);
    wireProgress(*zip, *this);
    zip->load(record, m_guard.wrap([this, record, packaged](const platform::Status& installed) {
        if (!installed) {
            answer(startFailureOf(installed));
            return;
        }
        if (packaged) {
            // The packaged copy is version 1; a later announced version
            // is still due and comes next.
            MainLogic::markPackagedCopyInstalled(record.name);
            if (const auto next = ConfigData::moduleRecord(record.name); next && next->updateDue) {
                download(*next);
                return;
            }
        } else {
            ConfigData::updateModuleToNewVersion(record.name);
        }
        readModuleFile(record.configPath);
    }));
}

void CoreLoader::readModuleFile(const QString& configPath)
{
    JSONLoader::create()->load(
        configPath,
        m_guard.wrap([this](const QJsonObject& moduleFile) { loadCode(platform::json::textOr(moduleFile, "swfPath")); }),
        m_guard.wrap([this](const QString& why) { answer(platform::Error{StartFailure::Package, "module file: " + why}); }));
}

void CoreLoader::loadCode(const QString& swfPath)
{
    // Code runs only from a verified install: the file must be in storage and
    // match the digest written when its package was installed.
    const auto entry = PackageInstaller::loadModuleEntry(swfPath, MIRVO_PRELOADER_ENTRY, false);
    if (!entry) {
        answer(platform::Error{StartFailure::Package, entry.message()});
        return;
    }
    PreloaderBridgeClass* bridgeClass = reinterpret_cast<PreloaderEntryFunction>(*entry)();
    if (!bridgeClass || !*bridgeClass) {
        answer(platform::Error{StartFailure::Package, "the module library gives no bridge class"});
        return;
    }
    // Libraries stay loaded for the life of the process.
    answer(*bridgeClass);
}

void CoreLoader::answer(const Bridge& result)
{
    m_guard.nextStep();
    if (Loaded done = std::exchange(m_loaded, nullptr))
        done(result);
}

} // namespace mirvo::core
