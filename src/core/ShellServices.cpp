#include "core/ShellServices.h"

#include "platform/runtime/AppFolders.h"

#include <QStorageInfo>

namespace mirvo::core {

namespace {
class UnavailableLoader : public IShellModuleLoader {
public:
    void unzipModuleFromFolderBin(const QString&, std::function<void()>, Failed onError) override
    {
        onError(StartFailure::Package);
    }
    void loadModule(const QString&, Loaded, Failed onError) override { onError(StartFailure::Package); }
};
} // namespace

std::unique_ptr<IShellModuleLoader> makeCoreLoader() { return std::make_unique<UnavailableLoader>(); }

ConfigFetch configFetch()
{
    return [](const QString&, std::function<void(const QJsonObject&)>, std::function<void()> onError) { onError(); };
}

std::function<bool()> freeSpaceCheck()
{
    return [] {
        // Room for a package, its unpacked copy and the stores.
        constexpr qint64 kNeeded = 64ll * 1024 * 1024;
        QStorageInfo info(platform::AppFolders::applicationStorageDirectory());
        return !info.isValid() || info.bytesAvailable() >= kNeeded;
    };
}

} // namespace mirvo::core
