#include "core/MainLogic.h"

#include "core/LogKeys.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/MirvoLoader.h"
#include "general/delivery/PackageSignature.h"
#include "general/state/InfoStorageData.h"
#include "general/widgets/PlaceholderArt.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/SharedStore.h"

#include <QDebug>
#include <QUrl>

#include <cmath>

namespace mirvo::core {

using platform::json::toNumber;
using platform::json::toText;

namespace {
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

MainLogic::MainLogic(IShellHost& shell, Success success, Progress progress, IShellModuleLoader& loader,
                     ConfigFetch fetch, StartSettings settings)
    : m_shell(shell), m_success(std::move(success)), m_progress(std::move(progress)), m_loader(loader),
      m_fetch(std::move(fetch)), m_settings(std::move(settings))
{
    m_embedded = platform::json::parseObject(m_shell.embedConfig().toUtf8()).value_or(QJsonObject{});
    // The class-level facts belong to this start.
    ConfigData::configData() = {};
    isFirstRun = true;
    deviceID.clear();
    airVersion.clear();
    configPath = m_settings.configUrl;
    backupPath = m_settings.backupConfigUrl;
    platform::Network::setLoopbackHttpAllowed(m_settings.allowLoopbackHttp);
}

void MainLogic::start()
{
    if (m_started)
        return;
    m_started = true;

    // 1. First-run detection.
    isFirstRun = platform::DefaultsStore::getString(KEY_FIRST_RUN).isEmpty();

    // 2. An older version's store is wiped and the start becomes a first run.
    if (!isFirstRun) {
        if (auto stored = platform::json::parseObject(InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8())) {
            const double storedVersion = toNumber(stored->value("appVersion"));
            const double embeddedVersion = toNumber(m_embedded.value("appVersion"));
            if (std::isfinite(storedVersion) && std::isfinite(embeddedVersion) && storedVersion != 0
                && embeddedVersion != 0 && storedVersion < embeddedVersion) {
                isFirstRun = true;
                InfoStorageData::clearData();
                m_clearVersionOld = true;
            }
        }
    }

    // 3. The record in force. "isFirstRun" is written only once the first-run
    // work is done (at the hand-over), so an interrupted first run is redone.
    chooseRecord();

    // 4. Device id and version text of the beacons.
    deviceID = chooseDeviceId(m_settings.hardwareId, m_settings.servicesUniqueId);
    airVersion = m_settings.appFileName + "." + m_settings.appVersionNumber + "." + m_settings.modelName + "."
        + m_settings.osVersion;

    // 5. Beacon "lch".
    const QJsonObject& config = ConfigData::configData();
    LogKeys::sendLog({toText(config.value("channelId")), toText(config.value("appVersion")), LogKeys::OPEN_APP});

    // The art of the first copies the hub unpacks after this one is begun
    // from their packages now, while this copy unpacks and the network
    // answers.
    if (isFirstRun)
        prepareFirstCopiesArt();

    // 6. The packaged Preloader on a first run, then the fetch.
    const auto preloader = ConfigData::moduleRecord(MODULE_NAME);
    if (isFirstRun && preloader && preloader->version == -1 && preloader->updateDue)
        runStep(Step::Unpack);
    else
        runStep(Step::Fetch);
}

void MainLogic::prepareFirstCopiesArt()
{
    // The hub's own copy is this shell's to unpack; the hub unpacks the others.
    for (const QString& name : ConfigData::firstCopiesToUnpack()) {
        if (name == MODULE_NAME)
            continue;
        const QString package = MirvoLoader::applicationFile(ConfigData::getModuleZipUrl(name, -1, 1));
        if (!package.isEmpty())
            PlaceholderArt::preparePackaged(package, PackageIdentity::full(name, 1));
    }
}

void MainLogic::chooseRecord()
{
    if (!isFirstRun) {
        if (auto stored = platform::json::parseObject(InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8())) {
            ConfigData::configData() = *stored;
            return;
        }
    }
    ConfigData::configData() = m_embedded;
}

void MainLogic::runStep(Step step)
{
    m_guard.nextStep();
    switch (step) {
    case Step::Unpack: runFirstRunUnpack(); break;
    case Step::Fetch: fetchRound(); break;
    case Step::Save: saveAndLoad(); break;
    case Step::Load: loadPreloader(); break;
    }
}

void MainLogic::runFirstRunUnpack()
{
    m_state = State::Unpacking;
    m_loader.unzipModuleFromFolderBin(MODULE_NAME, m_guard.wrap([this](const platform::Status& unpacked) {
        if (m_state != State::Unpacking)
            return;
        if (unpacked.ok()) {
            // The record says installed only now that the copy is in place.
            markPackagedCopyInstalled(MODULE_NAME);
        } else if (unpacked.code() == StartFailure::DiskSpace) {
            fail(unpacked.code(), Step::Unpack);
            return;
        }
        // After a failure the record still says -1: the load after the merge
        // installs the packaged copy again (and reports if it fails again).
        runStep(Step::Fetch);
    }));
}

void MainLogic::loadConfig()
{
    if (m_state == State::Waiting && m_failedStep == Step::Fetch)
        runStep(Step::Fetch);
}

void MainLogic::fetchRound()
{
    if (m_shell.canObserveNetwork() && !m_shell.isNetworkReachable()) {
        fail(StartFailure::Network, Step::Fetch);
        return;
    }
    m_state = State::Fetching;
    auto onError = [this] {
        if (!m_onBackup) {
            // The backup serves the rest of this start.
            m_onBackup = true;
            configPath = backupPath;
            runStep(Step::Fetch);
            return;
        }
        // Both addresses failed: wait for Retry or the network instead of
        // looping at once.
        fail(StartFailure::Network, Step::Fetch);
    };
    // The configuration itself comes over HTTPS only, also where loopback
    // http is allowed for the addresses it names.
    if (QUrl(configPath).scheme() != QLatin1String("https") || !platform::Network::isAllowedAddress(configPath)) {
        onError();
        return;
    }
    // The installed hub's digest check runs while the fetch is in flight.
    m_loader.prepareLoad(MODULE_NAME);
    m_fetch(configPath, m_guard.wrap([this, onError](const platform::Result<QJsonObject>& remote) {
        if (m_state != State::Fetching)
            return;
        if (remote)
            onConfigReceived(*remote);
        else
            onError();
    }));
}

void MainLogic::onConfigReceived(const QJsonObject& remote)
{
    mergeConfig(ConfigData::configData(), remote);
    m_loadConfigSuccess = true;
    ConfigData::configData().insert("isFirstRun", isFirstRun);
    ConfigData::configData().insert("configPath", configPath);
    runStep(Step::Save);
}

void MainLogic::saveAndLoad()
{
    if (!ConfigData::saveConfigData()) {
        fail(StartFailure::DiskSpace, Step::Save);
        return;
    }
    const QJsonObject& config = ConfigData::configData();
    LogKeys::sendLog({toText(config.value("channelId")), toText(config.value("appVersion")), LogKeys::GET_CONFIG_APP});
    runStep(Step::Load);
}

void MainLogic::loadPreloader()
{
    m_state = State::LoadingModule;
    m_loader.onProgressCallback = m_progress;
    m_loader.loadModule(MODULE_NAME, m_guard.wrap([this](const platform::Result<PreloaderBridgeClass>& loaded) {
        if (m_state != State::LoadingModule)
            return;
        if (!loaded) {
            fail(loaded.code(), Step::Load);
            return;
        }
        if (!*loaded) {
            fail(StartFailure::Package, Step::Load);
            return;
        }
        m_state = State::HandedOver;
        if (isFirstRun)
            setMobileFirstRun("0");
        if (m_success)
            m_success(*loaded);
    }));
}

void MainLogic::fail(const QString& failure, Step step)
{
    m_state = State::Waiting;
    m_failure = failure;
    m_failedStep = step;
    if (failure == StartFailure::DiskSpace)
        m_shell.showPopupNotifyOverStorage({});
    else
        m_shell.showPopupNotifyLoseNetwork();
}

void MainLogic::retry()
{
    if (m_state != State::Waiting || m_failure == StartFailure::DiskSpace)
        return;
    runStep(m_failedStep);
}

bool MainLogic::retryAfterDiskSpace()
{
    if (m_state != State::Waiting || m_failure != StartFailure::DiskSpace)
        return false;
    if (hasFreeSpace && !hasFreeSpace())
        return false;
    runStep(m_failedStep);
    return true;
}

void MainLogic::setMobileFirstRun(const QString& value)
{
    // Not written: the next start is a first run again and redoes its work.
    if (const platform::Status written = platform::DefaultsStore::setString(KEY_FIRST_RUN, value); !written)
        qWarning().noquote() << "the first-run mark could not be written:" << written.message();
}

// --- the configuration record ---

void MainLogic::markPackagedCopyInstalled(const QString& moduleName)
{
    const auto record = ConfigData::moduleRecord(moduleName);
    if (!record)
        return;
    // A later announced version stays due; otherwise vn goes.
    if (record->hotUpdate <= 1)
        ConfigData::updateModuleToNewVersion(moduleName);
    ConfigData::updateModuleToNewVersion(moduleName, 1);
}

void MainLogic::mergeConfig(QJsonObject& local, const QJsonObject& remote)
{
    static const QStringList addressKeys = {"rootPath", "wsFullPath", "logFullPath"};
    for (auto it = remote.begin(); it != remote.end(); ++it) {
        const QString& key = it.key();
        if (key != "modules") {
            if (addressKeys.contains(key) && !platform::Network::isAllowedAddress(it.value().toString()))
                continue;
            local.insert(key, it.value());
            continue;
        }
        // A module file path that is not the module's own (a store, another
        // module's file, a refused address) is not taken.
        QJsonObject remoteModules = it.value().toObject();
        for (auto m = remoteModules.begin(); m != remoteModules.end(); ++m) {
            QJsonObject r = m.value().toObject();
            if (r.contains("configPath") && !ConfigData::isModuleFilePath(m.key(), r.value("configPath").toString())) {
                r.remove("configPath");
                m.value() = r;
            }
        }
        if (!local.contains("modules")) {
            local.insert("modules", remoteModules);
            continue;
        }
        QJsonObject localModules = local.value("modules").toObject();
        for (auto m = remoteModules.begin(); m != remoteModules.end(); ++m) {
            const QJsonObject r = m.value().toObject();
            if (localModules.contains(m.key())) {
                QJsonObject l = localModules.value(m.key()).toObject();
                for (auto f = r.begin(); f != r.end(); ++f)
                    if (f.key() != "v")
                        l.insert(f.key(), f.value());
                localModules.insert(m.key(), l);
            } else {
                QJsonObject l = r;
                l.insert("v", 0);
                l.insert("vn", r.value("v"));
                localModules.insert(m.key(), l);
            }
        }
        local.insert("modules", localModules);
    }
}

QString MainLogic::chooseDeviceId(const QString& hardwareId, const QString& servicesUniqueId)
{
    if (hardwareId.isEmpty() || allDigits(hardwareId))
        return servicesUniqueId;
    return hardwareId;
}

} // namespace mirvo::core
