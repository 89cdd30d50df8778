#include "core/CoreLoader.h"

#include "core/LogKeys.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ZipLoader.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace mirvo::core {

struct CoreLoader::Load {
    QString moduleName;
    Loaded onLoaded;
    Failed onError;
    bool done = false;
};

namespace {

StartFailure failureOf(ZipLoader::Failure f)
{
    switch (f) {
    case ZipLoader::Failure::Download: return StartFailure::Network;
    case ZipLoader::Failure::NotEnoughSpace: return StartFailure::DiskSpace;
    case ZipLoader::Failure::Verification:
    case ZipLoader::Failure::Unpack: return StartFailure::Package;
    }
    return StartFailure::Package;
}

// The identity a package must be signed for, from the versions it goes between.
PackageIdentity identityFor(const QString& moduleName, int from, int to)
{
    if (from == -1)
        return PackageIdentity::full(moduleName, 1);
    if (from <= 0)
        return PackageIdentity::full(moduleName, to);
    return PackageIdentity::update(moduleName, from, to);
}

// Answers on the event loop, so no callback runs inside the call that asked.
void later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

} // namespace

CoreLoader& CoreLoader::getInstance()
{
    static CoreLoader* instance = new CoreLoader;
    return *instance;
}

void CoreLoader::unzipModuleFromFolderBin(const QString& moduleName, std::function<void()> onComplete,
                                          Failed onError)
{
    const QString path = ConfigData::findModuleZipUrl(moduleName);
    if (path.isEmpty()) {
        later([onError] { onError(StartFailure::Package); });
        return;
    }
    auto zip = ZipLoader::create(true);
    zip->onProgressGetFileDown = [this](double r) { onProgressGetFileDown(r); };
    zip->onProgressDownload = [this](double r) { onProgressDownload(r); };
    zip->load(moduleName, path, identityFor(moduleName, ConfigData::installedVersion(moduleName), 1),
              std::move(onComplete), [onError](ZipLoader::Failure f, const QString&) { onError(failureOf(f)); });
}

void CoreLoader::loadModule(const QString& moduleName, Loaded onLoaded, Failed onError)
{
    // A second load replaces the first: the first's callbacks never run.
    if (m_current)
        m_current->done = true;
    auto load = std::make_shared<Load>();
    load->moduleName = moduleName;
    load->onLoaded = std::move(onLoaded);
    load->onError = std::move(onError);
    m_current = load;
    m_moduleName = moduleName;

    if (ConfigData::isModuleHasUpdate(moduleName)) {
        if (moduleName == MainLogic::MODULE_NAME)
            LogKeys::sendLogDownModule();
        download(load);
        return;
    }
    if (moduleName == MainLogic::MODULE_NAME)
        LogKeys::sendLogLoadModule();
    later([this, load] { readModuleFile(load); });
}

void CoreLoader::download(const std::shared_ptr<Load>& load)
{
    const QString name = load->moduleName;
    const int from = ConfigData::installedVersion(name);
    const int to = ConfigData::newestVersion(name);
    const bool packaged = from == -1;
    auto fail = [load](StartFailure f) {
        if (load->done)
            return;
        load->done = true;
        load->onError(f);
    };
    auto zip = ZipLoader::create(packaged);
    zip->onProgressGetFileDown = [this](double r) { onProgressGetFileDown(r); };
    zip->onProgressDownload = [this](double r) { onProgressDownload(r); };
    zip->load(
        name, ConfigData::findModuleZipUrl(name), identityFor(name, from, to),
        [this, load, name, packaged] {
            if (load->done)
                return;
            if (packaged) {
                // The packaged copy is version 1; a later announced version
                // is still due and comes next.
                MainLogic::markPackagedCopyInstalled(name);
                if (ConfigData::isModuleHasUpdate(name)) {
                    download(load);
                    return;
                }
            } else {
                ConfigData::updateModuleToNewVersion(name);
            }
            readModuleFile(load);
        },
        [fail](ZipLoader::Failure f, const QString&) { fail(failureOf(f)); });
}

void CoreLoader::readModuleFile(const std::shared_ptr<Load>& load)
{
    if (load->done)
        return;
    const QString configPath =
        platform::json::textOr(ConfigData::moduleRecord(load->moduleName), "configPath");
    JSONLoader::create()->load(
        configPath,
        [this, load](const QJsonObject& moduleFile) {
            if (load->done)
                return;
            loadCode(load, platform::json::textOr(moduleFile, "swfPath"));
        },
        [load](const QString&) {
            if (load->done)
                return;
            load->done = true;
            load->onError(StartFailure::Package);
        });
}

void CoreLoader::loadCode(const std::shared_ptr<Load>& load, const QString& swfPath)
{
    auto fail = [load] {
        load->done = true;
        load->onError(StartFailure::Package);
    };
    // Code runs only from a verified install: the file must be in storage and
    // match the digest written when its package was installed.
    auto entry = reinterpret_cast<PreloaderEntryFunction>(
        PackageInstaller::loadModuleEntry(swfPath, MIRVO_PRELOADER_ENTRY, false));
    PreloaderBridgeClass* bridgeClass = entry ? entry() : nullptr;
    if (!bridgeClass || !*bridgeClass) {
        fail();
        return;
    }
    // Libraries stay loaded for the life of the process.
    load->done = true;
    load->onLoaded(load->moduleName, *bridgeClass);
}

} // namespace mirvo::core
