#pragma once

#include "core/MainLogic.h"
#include "general/delivery/ConfigData.h"
#include "platform/runtime/Async.h"

#include <QString>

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

    const QString& ModuleName() const { return m_moduleName; }
    void onProgressGetFileDown(double) {}
    void onProgressDownload(double) {}

private:
    CoreLoader() = default;
    void download(const ModuleRecord& record);
    void readModuleFile(const QString& configPath);
    void loadCode(const QString& swfPath);
    void answer(const platform::Result<PreloaderBridgeClass>& result);

    QString m_moduleName;
    Loaded m_loaded;
    // One step per load: a second load replaces the first, whose answers
    // never arrive.
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::core
