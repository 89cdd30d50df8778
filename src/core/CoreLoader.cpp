#include "core/CoreLoader.h"

#include "core/LogKeys.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ZipLoader.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Worker.h"

#include <QFile>
#include <QFileInfo>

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
    zip->installOptions.codeModule = true;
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

    // An install the last run was killed in the middle of is put right first.
    ConfigData::settleModule(moduleName);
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

void CoreLoader::prepareLoad(const QString& moduleName)
{
    const auto record = ConfigData::moduleRecord(moduleName);
    if (m_ahead || !record || record->version < 1 || record->configPath.isEmpty())
        return;
    // The library the installed module file names; the load reads the module
    // file again and takes this check only for the same path.
    const QString moduleFile = platform::AppFolders::storagePath(record->configPath);
    if (moduleFile.isEmpty() || !QFileInfo(moduleFile).isFile())
        return;
    QFile f(moduleFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const auto parsed = platform::json::parseObject(f.readAll());
    const QString swfPath = parsed ? platform::json::textOr(*parsed, "swfPath") : QString();
    if (swfPath.isEmpty())
        return;
    m_ahead = Ahead{swfPath, std::nullopt, nullptr};
    platform::Worker::run(
        m_aheadGuard, [swfPath] { return PackageInstaller::verifyAhead(swfPath); },
        [this](const PackageInstaller::VerifiedFile& checked) {
            if (!m_ahead || m_ahead->swfPath != checked.storagePath)
                return;
            m_ahead->result = checked;
            if (auto resume = std::exchange(m_ahead->waiting, nullptr))
                resume();
        });
}

void CoreLoader::download(const ModuleRecord& record)
{
    // The install changes the files: a check made ahead no longer counts.
    m_aheadGuard.nextStep();
    m_ahead.reset();
    const bool packaged = record.version == -1;
    auto zip = ZipLoader::create(packaged);
    wireProgress(*zip, *this);
    zip->installOptions.codeModule = true;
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
    if (m_ahead && m_ahead->swfPath == swfPath && !m_ahead->result) {
        // The check made ahead is still hashing: the load goes on with its answer.
        m_ahead->waiting = m_guard.wrap([this, swfPath] { loadCode(swfPath); });
        return;
    }
    std::optional<PackageInstaller::VerifiedFile> ahead;
    if (m_ahead && m_ahead->swfPath == swfPath)
        ahead = m_ahead->result;
    // Taken once: every later load checks afresh.
    m_aheadGuard.nextStep();
    m_ahead.reset();
    const auto entry = PackageInstaller::loadModuleEntry(swfPath, MIRVO_PRELOADER_ENTRY, false, ahead ? &*ahead : nullptr);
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
