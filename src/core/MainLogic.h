#pragma once

#include "general/contract/IPreloaderBridge.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace mirvo::core {

// Why a step of the start could not finish: the error codes of the shell's
// steps, each with its own notice.
struct StartFailure {
    // Nothing usable came back (transport, status, body that does not parse).
    static inline const QString Network = QStringLiteral("Network");
    // Too little free space or a write that failed.
    static inline const QString DiskSpace = QStringLiteral("DiskSpace");
    // A package or code file that does not verify or does not load.
    static inline const QString Package = QStringLiteral("Package");
};

// What the start-up chain asks of the shell.
class IShellHost {
public:
    virtual ~IShellHost() = default;
    virtual QString embedConfig() const = 0;
    // Whether reachability can be observed, and the last reachability known.
    virtual bool canObserveNetwork() const = 0;
    virtual bool isNetworkReachable() const = 0;
    virtual void showPopupNotifyLoseNetwork() = 0;
    virtual void showPopupNotifyOverStorage(const QString& message) = 0;
};

// The shell's loader of the Preloader module (unpack of the packaged copy,
// update download, module file and code). Every call ends in exactly one
// answer, whose errors carry a StartFailure code.
class IShellModuleLoader {
public:
    using Unpacked = std::function<void(const platform::Status&)>;
    using Loaded = std::function<void(const platform::Result<PreloaderBridgeClass>&)>;

    virtual ~IShellModuleLoader() = default;
    virtual void unzipModuleFromFolderBin(const QString& moduleName, Unpacked done) = 0;
    virtual void loadModule(const QString& moduleName, Loaded done) = 0;
    // The configuration fetch is starting: work that waits on nothing (the
    // digest check of the installed library) may start now, off the event
    // loop, for the load to use. Nothing by default.
    virtual void prepareLoad(const QString& moduleName) { (void)moduleName; }
    std::function<void(double percent)> onProgressCallback;
};

// Fetches one JSON object: the attempts of one round (six), then exactly one
// answer. A body that does not parse counts as a failed attempt.
using ConfigFetch =
    std::function<void(const QString& url, std::function<void(const platform::Result<QJsonObject>&)> done)>;

// The settings of the start: the two configuration addresses (HTTPS), whether
// loopback http is accepted for the configuration's addresses (development
// build; set on the network layer for the process), the device facts.
struct StartSettings {
    QString configUrl;
    QString backupConfigUrl;
    bool allowLoopbackHttp = false;
    QString hardwareId;     // the device-information hardware id
    QString servicesUniqueId; // the application services' unique id ("" when none)
    QString appFileName = QStringLiteral("mirvo");
    QString appVersionNumber;
    QString modelName;
    QString osVersion;
};

// The shell's start-up chain: first-run detection and the wipe of an older
// version's store, the choice of the record, the first-run unpack of the
// packaged Preloader, the remote configuration fetch and merge, and the load
// of the Preloader, as an explicit state machine so that no step runs twice.
class MainLogic {
public:
    static inline const QString MODULE_NAME = QStringLiteral("Preloader");
    static inline const QString KEY_FIRST_RUN = QStringLiteral("isFirstRun");

    enum class State {
        Detecting,
        Unpacking,      // first-run unpack of the packaged Preloader
        Fetching,       // one round of the remote configuration
        LoadingModule,  // download (when due), module file, code
        Waiting,        // a step failed; the notice is up, Retry re-runs it
        HandedOver,     // the bridge class went to the shell
    };

    // The facts of this start. (The record in force is ConfigData's, the one
    // record of the process, which the hub takes over at the hand-over.)
    static inline bool isFirstRun = true;
    static inline QString deviceID;
    static inline QString airVersion;
    static inline QString configPath;
    static inline QString backupPath;

    using Success = std::function<void(PreloaderBridgeClass)>;
    using Progress = std::function<void(double percent)>;

    MainLogic(IShellHost& shell, Success success, Progress progress, IShellModuleLoader& loader, ConfigFetch fetch,
              StartSettings settings);
    // Runs the chain from its first step; once only.
    void start();

    // Fetches the remote configuration now, when that is the step under way
    // or the one waiting for a retry; ignored otherwise.
    void loadConfig();
    // Runs again the step that failed (Retry on the notice, or the network
    // coming back). Ignored unless the chain is waiting.
    void retry();
    // Retry on the disk-space notice: re-measures free space; true when the
    // failed step was re-run.
    bool retryAfterDiskSpace();

    State state() const { return m_state; }
    bool isWaiting() const { return m_state == State::Waiting; }
    // The StartFailure code of the step that waits.
    const QString& waitingFor() const { return m_failure; }
    bool isLoadConfigSuccess() const { return m_loadConfigSuccess; }
    bool isLoadingConfig() const { return m_state == State::Fetching; }

    bool getMobileFirstRun() const { return isFirstRun; }
    // Writes the first-run mark of the defaults store (a failed write is noted).
    static void setMobileFirstRun(const QString& value);
    bool isClearVersionOld() const { return m_clearVersionOld; }

    // Free space check used by retryAfterDiskSpace (replaceable in tests).
    std::function<bool()> hasFreeSpace;

    // --- the configuration record (the version rules are ConfigData's) ---
    // After the packaged copy (version 1) of a module whose record says -1 is
    // installed: v := 1, and vn is dropped unless it announces a later version.
    static void markPackagedCopyInstalled(const QString& moduleName);
    // Merges a received record into the local one. Addresses the client will
    // talk to (rootPath, wsFullPath, logFullPath) are taken only when the
    // network layer allows them (HTTPS, or loopback http where allowed);
    // otherwise the local value stays.
    static void mergeConfig(QJsonObject& local, const QJsonObject& remote);
    // The device id of the beacons: the hardware id unless it is empty or all
    // digits, then the services' unique id.
    static QString chooseDeviceId(const QString& hardwareId, const QString& servicesUniqueId);

private:
    void chooseRecord();
    void prepareFirstCopiesArt();
    void runFirstRunUnpack();
    void fetchRound();
    void onConfigReceived(const QJsonObject& remote);
    void loadPreloader();
    enum class Step { Unpack, Fetch, Save, Load };
    void fail(const QString& failure, Step step);
    void runStep(Step step);
    void saveAndLoad();

    IShellHost& m_shell;
    Success m_success;
    Progress m_progress;
    IShellModuleLoader& m_loader;
    ConfigFetch m_fetch;
    StartSettings m_settings;
    QJsonObject m_embedded;

    State m_state = State::Detecting;
    QString m_failure = StartFailure::Network;
    Step m_failedStep = Step::Fetch;
    bool m_started = false;
    bool m_loadConfigSuccess = false;
    bool m_clearVersionOld = false;
    bool m_onBackup = false;
    // One step per runStep: answers for an earlier step (or after the chain
    // is gone) are dropped.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::core
