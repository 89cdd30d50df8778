#pragma once

#include "core/MainLogic.h"

#include <QString>

#include <memory>

namespace mirvo::core {

// The shell's loader of the Preloader module, over the shared delivery
// pieces (package download with its retries, signature check, checked and
// staged unpack, the JSON loader, the installed files' digest list). Only a
// library that was installed from a verified package, and still matches its
// digest, is loaded. One load at a time; each call ends in exactly one of its
// callbacks, after the call has returned.
class CoreLoader : public IShellModuleLoader {
public:
    static CoreLoader& getInstance();
    CoreLoader(const CoreLoader&) = delete;
    CoreLoader& operator=(const CoreLoader&) = delete;

    void unzipModuleFromFolderBin(const QString& moduleName, std::function<void()> onComplete,
                                  Failed onError) override;
    void loadModule(const QString& moduleName, Loaded onLoaded, Failed onError) override;

    const QString& ModuleName() const { return m_moduleName; }
    void onProgressGetFileDown(double) {}
    void onProgressDownload(double) {}

private:
    CoreLoader() = default;
    struct Load;
    void download(const std::shared_ptr<Load>& load);
    void readModuleFile(const std::shared_ptr<Load>& load);
    void loadCode(const std::shared_ptr<Load>& load, const QString& swfPath);

    QString m_moduleName;
    std::shared_ptr<Load> m_current;
};

} // namespace mirvo::core
