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
    void unzipModuleFromFolderBin(const QString& moduleName, Unpacked done) override
    {
        CoreLoader::getInstance().unzipModuleFromFolderBin(moduleName, std::move(done));
    }
    void loadModule(const QString& moduleName, Loaded done) override
    {
        CoreLoader::getInstance().onProgressCallback = onProgressCallback;
        CoreLoader::getInstance().loadModule(moduleName, std::move(done));
    }
    void prepareLoad(const QString& moduleName) override { CoreLoader::getInstance().prepareLoad(moduleName); }
};
} // namespace

std::unique_ptr<IShellModuleLoader> makeCoreLoader() { return std::make_unique<CoreLoaderHandle>(); }

ConfigFetch configFetch()
{
    return [](const QString& url, std::function<void(const platform::Result<QJsonObject>&)> done) {
        // Never a storage copy: the remote record is fetched fresh every start.
        JSONLoader::create()->load(
            url, [done](const QJsonObject& record) { done(record); },
            [done](const QString& why) { done(platform::Error{StartFailure::Network, why}); }, false);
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
