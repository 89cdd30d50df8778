#pragma once

#include "general/delivery/MirvoLoader.h"
#include "general/delivery/ZipLoader.h"
#include "general/contract/ModuleContract.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace platform {
class AssetManager;
}

namespace mirvo {

struct HubProgress;

// The hub's one loader of modules: brings a module's package up to date,
// reads its module file, loads its language and asset sets into the shared
// asset manager, installs its text table, loads its library and fonts and
// hands back the module's main class.
//
// Each load keeps its own state, so a load started before an earlier one has
// answered does not redirect the earlier one; every load ends in exactly one
// answer: `callback` on success, `onError` (when given) otherwise.
class ModuleLoader : public MirvoLoader {
public:
    using LoadCallback = std::function<void(const QString& moduleName, ModuleClass moduleClass)>;
    using ErrorCallback = std::function<void(const QString& moduleName, const platform::Error& why)>;

    // Codes of the errors a load answers.
    static inline const QString ERROR_MODULE_NAME = QStringLiteral("module-name");
    static inline const QString ERROR_PACKAGE = QStringLiteral("package");
    static inline const QString ERROR_MODULE_FILE = QStringLiteral("module-file");
    static inline const QString ERROR_ASSETS = QStringLiteral("assets");
    static inline const QString ERROR_CODE = QStringLiteral("code");

    static ModuleLoader& getInstance();

    void loadModule(const QString& name, LoadCallback callback, bool isModuleSwf = true, ErrorCallback onError = {});
    // Unpacks the packaged first copy (the location while `v` is -1) into
    // the module's storage folder; `done` is called once with the outcome.
    void unzipModuleFromFolderBin(const QString& name, std::function<void(const platform::Status&)> done);
    // Starts the digest checks of the installed libraries of modules this
    // start loads later, each on a worker thread now, so their loads need
    // not wait for a check begun only when their turn comes. A load takes
    // such a check (once) only while its file is the one hashed; a module
    // with an update due, or whose module file is not local, is skipped. A
    // library that verified is loaded on that worker too (the start's own
    // modules, whose static data needs no thread of its own): its load on
    // the event loop's thread finds it in place.
    void checkAhead(const QStringList& names);
    // Reloads one module's language set and table, then calls `callback`.
    void reloadAssetLanguage(const QString& name, std::function<void()> callback);

    // The package loader's progress entry points.
    void onProgressGetFileDown(double ratio);
    void onProgressDownload(double ratio);
    void onProgressPhaseText(const QString& text);
    // A package download starts (each attempt).
    void markDownload();

    QString ModuleName() const { return moduleName; }

    // Percentages of the progress bar (see the module loader's arithmetic).
    struct ProgressShares {
        bool isLoadGameCocos = false;
        bool isDownloadAllCocos = false;
        int numLoadGameCocos = 0;
        bool isDownloadFile = false;
        bool isLoadZipFromBin = false;
        int lengthModuleUnzip = 0;
        int countModuleUnzip = 0;
    };
    static double downloadPercent(double ratio, const ProgressShares& s);
    static double unpackPercent(double ratio, const ProgressShares& s);
    static double assetPercent(double ratio, const ProgressShares& s);
    ProgressShares currentShares() const;

    // Set by the hub.
    platform::AssetManager* assetManager = nullptr;
    // The hub's progress flags (read for the progress shares; a package
    // download sets isDownloadFile). None: every flag reads as unset.
    HubProgress* progress = nullptr;
    std::function<void(double)> onProgressCallback;
    std::function<void(const QString&)> onProgressPhaseCallback;
    // The usage record sent when the Lobby loads: (version, "dl" or "rl").
    std::function<void(int version, const QString& code)> onUsageLog;

    // State of the load started last.
    QString moduleName;
    bool isModuleSwf = true;
    QString swfPath;
    IModuleRoot* module = nullptr;
    bool _isLoadZipFromBin = false;

    static QString languageSetName(const QString& module) { return "langAssetManager" + module; }
    static QString assetSetName(const QString& module) { return module + "AssetManager"; }

    void resetForTests();

private:
    ModuleLoader() = default;
    struct Load;
    struct EarlyCheck;
    // Checks started by checkAhead, by library path, until a load takes one.
    std::map<QString, std::shared_ptr<EarlyCheck>> m_earlyChecks;
    // Worker answers for a reset loader (tests) are dropped.
    platform::LifetimeGuard m_guard;
    void afterInstall(const std::shared_ptr<Load>& load);
    void loadModuleFile(const std::shared_ptr<Load>& load);
    void loadAssets(const std::shared_ptr<Load>& load);
    void loadCode(const std::shared_ptr<Load>& load);
    void verifyAhead(const std::shared_ptr<Load>& load);
    void fail(const std::shared_ptr<Load>& load, platform::Error why);
    QString localOrApplicationFile(const QString& path);
};

} // namespace mirvo
