#pragma once

#include "core/MainLogic.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "platform/runtime/Async.h"

#include <QString>

#include <functional>
#include <optional>

namespace mirvo::core {

// The shell's loader of the Preloader module, over the shared delivery
// pieces (package download with its retries, signature check, checked and
// staged unpack, the JSON loader, the installed files' digest list). Only a
// library that was installed from a verified package, and still matches its
// digest, is loaded. One load at a time; each call ends in exactly one
// answer, after the call has returned.
class CoreLoader : public IShellModuleLoader {
public:
    static CoreLoader& getInstance();
    CoreLoader(const CoreLoader&) = delete;
    CoreLoader& operator=(const CoreLoader&) = delete;

    void unzipModuleFromFolderBin(const QString& moduleName, Unpacked done) override;
    void loadModule(const QString& moduleName, Loaded done) override;
    // Starts the digest check of the module's installed library on a worker
    // thread; its answer comes back on the event loop, and the next load of
    // that same, unchanged file takes it instead of hashing again.
    void prepareLoad(const QString& moduleName) override;

    const QString& ModuleName() const { return m_moduleName; }
    void onProgressGetFileDown(double) {}
    void onProgressDownload(double) {}

private:
    CoreLoader() = default;
    void download(const ModuleRecord& record);
    void readModuleFile(const QString& configPath);
    void loadCode(const QString& swfPath);
    void answer(const platform::Result<PreloaderBridgeClass>& result);

    // The check made ahead of the load, while it runs and once it is in.
    struct Ahead {
        QString swfPath;
        std::optional<PackageInstaller::VerifiedFile> result;
        std::function<void()> waiting; // a load that waits for the answer
    };
    std::optional<Ahead> m_ahead;
    // An install drops the check made ahead (its answer no longer counts).
    platform::LifetimeGuard m_aheadGuard;

    QString m_moduleName;
    Loaded m_loaded;
    // One step per load: a second load replaces the first, whose answers
    // never arrive.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::core
