#include "core/ShellServices.h"

#include "core/CoreLoader.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ZipLoader.h"
#include "platform/runtime/AppFolders.h"

namespace mirvo::core {

namespace {
// Hands the single CoreLoader out under the shell's ownership model.
class CoreLoaderHandle : public IShellModuleLoader {
public:
    void unzipModuleFromFolderBin(const QString& moduleName, std::function<void()> onComplete,
                                  Failed onError) override
    {
        CoreLoader::getInstance().unzipModuleFromFolderBin(moduleName, std::move(onComplete), std::move(onError));
    }
    void loadModule(const QString& moduleName, Loaded onLoaded, Failed onError) override
    {
        CoreLoader::getInstance().onProgressCallback = onProgressCallback;
        CoreLoader::getInstance().loadModule(moduleName, std::move(onLoaded), std::move(onError));
    }
};
} // namespace

std::unique_ptr<IShellModuleLoader> makeCoreLoader() { return std::make_unique<CoreLoaderHandle>(); }

ConfigFetch configFetch()
{
    return [](const QString& url, std::function<void(const QJsonObject&)> onSuccess, std::function<void()> onError) {
        // Never a storage copy: the remote record is fetched fresh every start.
        JSONLoader::create()->load(url, std::move(onSuccess), [onError](const QString&) { onError(); }, false);
    };
}

std::function<bool()> freeSpaceCheck()
{
    return [] {
        // Room for a package and its unpacked copy; the same probe the
        // package loader measures with.
        constexpr qint64 kNeeded = 32ll * 1024 * 1024;
        const qint64 free = ZipLoader::freeSpaceProbe()(platform::AppFolders::applicationStorageDirectory());
        return free < 0 || free >= kNeeded;
    };
}

} // namespace mirvo::core
