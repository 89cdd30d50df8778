#include "game/ModuleLoader.h"
#include "general/delivery/ZipLoader.h"

#include "game/FontLoader.h"
#include "game/HubContext.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "general/state/AppInfo.h"
#include "game/data/LanguageManager.h"
#include "platform/display/AssetManager.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Worker.h"
#include "general/utils/StringUtils.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <vector>

namespace mirvo {

struct ModuleLoader::Load {
    QString name;
    LoadCallback callback;
    ErrorCallback onError;
    bool isModuleSwf = true;
    QString swfPath;
    IModuleRoot* root = nullptr;
    bool done = false;
    // The library's digest check, made on a worker thread while the assets
    // load; the code step waits for it when it is not back yet.
    std::optional<PackageInstaller::VerifiedFile> ahead;
    bool aheadPending = false;
    std::function<void()> resumeCode;
};

struct ModuleLoader::EarlyCheck {
    bool pending = true;
    PackageInstaller::VerifiedFile result;
    std::vector<std::function<void()>> waiters;
};

namespace {

// Libraries stay loaded for the life of the process.
QString languageCode() { return AppInfo::getInstance().getKeyLanguage(); }

QJsonObject moduleFile(const QString& module)
{
    return ConfigData::configData().value("configGame").toObject().value(module).toObject();
}

} // namespace

ModuleLoader& ModuleLoader::getInstance()
{
    static ModuleLoader loader;
    return loader;
}

void ModuleLoader::resetForTests()
{
    assetManager = nullptr;
    onProgressCallback = nullptr;
    onProgressPhaseCallback = nullptr;
    onUsageLog = nullptr;
    progress = nullptr;
    moduleName.clear();
    swfPath.clear();
    module = nullptr;
    isModuleSwf = true;
    _isLoadZipFromBin = false;
    m_earlyChecks.clear();
    m_guard.nextStep();
}

// ---- progress -------------------------------------------------------------

ModuleLoader::ProgressShares ModuleLoader::currentShares() const
{
    const HubProgress flags = progress ? *progress : HubProgress{};
    ProgressShares s;
    s.isLoadGameCocos = flags.isLoadGameCocos;
    s.isDownloadAllCocos = flags.isDownloadAllCocos;
    s.numLoadGameCocos = flags.numLoadGameCocos;
    s.isDownloadFile = flags.isDownloadFile;
    s.isLoadZipFromBin = _isLoadZipFromBin;
    s.lengthModuleUnzip = flags.lengthModuleUnzip;
    s.countModuleUnzip = flags.countModuleUnzip;
    return s;
}

namespace {
bool firstRunShares(const ModuleLoader::ProgressShares& s) { return s.isLoadZipFromBin && s.lengthModuleUnzip > 0; }
double share(const ModuleLoader::ProgressShares& s) { return std::max(s.countModuleUnzip - 1, 0); }
} // namespace

double ModuleLoader::downloadPercent(double r, const ProgressShares& s)
{
    if (s.isLoadGameCocos)
        return s.isDownloadAllCocos ? (s.numLoadGameCocos - 1) * 50.0 + 25.0 * r : 50.0 * r;
    if (firstRunShares(s)) {
        const double w = 75.0 / s.lengthModuleUnzip;
        return w * share(s) + w * r;
    }
    return 75.0 * r;
}

double ModuleLoader::unpackPercent(double r, const ProgressShares& s)
{
    if (s.isLoadGameCocos)
        return s.isDownloadAllCocos ? 25.0 + (s.numLoadGameCocos - 1) * 50.0 + 25.0 * r : 50.0 + 50.0 * r;
    if (firstRunShares(s)) {
        const double w = 5.0 / s.lengthModuleUnzip;
        return 75.0 + w * share(s) + w * r;
    }
    return 75.0 + 5.0 * r;
}

double ModuleLoader::assetPercent(double r, const ProgressShares& s)
{
    if (!s.isDownloadFile)
        return 100.0 * r;
    if (firstRunShares(s)) {
        const double w = 20.0 / s.lengthModuleUnzip;
        return 80.0 + w * share(s) + w * r;
    }
    return 80.0 + 20.0 * r;
}

void ModuleLoader::onProgressGetFileDown(double ratio)
{
    if (onProgressCallback)
        onProgressCallback(downloadPercent(ratio, currentShares()));
}

void ModuleLoader::onProgressDownload(double ratio)
{
    if (onProgressCallback)
        onProgressCallback(unpackPercent(ratio, currentShares()));
}

void ModuleLoader::markDownload()
{
    if (progress)
        progress->isDownloadFile = true;
}

void ModuleLoader::onProgressPhaseText(const QString&)
{
    if (onProgressPhaseCallback)
        onProgressPhaseCallback("Loading...");
}

// ---- loads ----------------------------------------------------------------

QString ModuleLoader::localOrApplicationFile(const QString& path)
{
    const QString stored = storageFile(path);
    if (!stored.isEmpty() && QFileInfo(stored).isFile())
        return stored;
    return applicationFile(path);
}

void ModuleLoader::fail(const std::shared_ptr<Load>& load, platform::Error why)
{
    if (load->done)
        return;
    load->done = true;
    if (load->onError)
        load->onError(load->name, why);
}

void ModuleLoader::loadModule(const QString& name, LoadCallback callback, bool swf, ErrorCallback onError)
{
    auto load = std::make_shared<Load>();
    load->name = name;
    load->callback = std::move(callback);
    load->onError = std::move(onError);
    load->isModuleSwf = swf;
    moduleName = name;
    isModuleSwf = swf;
    if (!ConfigData::isValidModuleName(name)) {
        platform::post([this, load] { fail(load, {ERROR_MODULE_NAME, "module name is not acceptable"}); });
        return;
    }
    // An install the last run was killed in the middle of is put right first.
    ConfigData::settleModule(name);
    const auto record = ConfigData::moduleRecord(name); // read once for this load
    const bool due = record && record->updateDue;
    if (name == "Lobby" && onUsageLog)
        onUsageLog(record ? record->hotUpdate : -1, due ? "dl" : "rl");
    if (!due) {
        // A module file's load answers later anyway; only a load without one
        // needs a turn of the event loop before its answer.
        if (load->isModuleSwf)
            loadModuleFile(load);
        else
            platform::post([this, load] { afterInstall(load); });
        return;
    }
    _isLoadZipFromBin = false;
    const int v = record->version;
    auto zip = ZipLoader::create(false);
    zip->installOptions.codeModule = swf; // a script game's package is only installed
    zip->onDownloadStart = [this] { markDownload(); };
    zip->onProgressGetFileDown = [this](double r) { onProgressGetFileDown(r); };
    zip->onProgressDownload = [this](double r) { onProgressDownload(r); };
    zip->onProgressPhaseText = [this](const QString& t) { onProgressPhaseText(t); };
    zip->load(*record, [this, load, v](const platform::Status& installed) {
        if (!installed) {
            // Too little space keeps its code: its notice is the answer.
            fail(load, {installed.code() == ZipLoader::NotEnoughSpace ? ZipLoader::NotEnoughSpace : ERROR_PACKAGE,
                        installed.message()});
            return;
        }
        // A packaged first copy is version 1, whatever is announced.
        ConfigData::updateModuleToNewVersion(load->name, v == -1 ? 1 : 0);
        afterInstall(load);
    });
}

void ModuleLoader::afterInstall(const std::shared_ptr<Load>& load)
{
    if (!load->isModuleSwf) {
        load->done = true;
        if (load->callback)
            load->callback(load->name, nullptr);
        return;
    }
    loadModuleFile(load);
}

void ModuleLoader::loadModuleFile(const std::shared_ptr<Load>& load)
{
    const auto record = ConfigData::moduleRecord(load->name);
    const QString configPath = record ? record->configPath : QString();
    if (configPath.isEmpty()) {
        platform::post([this, load] { fail(load, {ERROR_MODULE_FILE, "the module has no module file"}); });
        return;
    }
    JSONLoader::create()->load(
        configPath,
        [this, load](const QJsonObject& file) {
            load->swfPath = file.value("swfPath").toString();
            swfPath = load->swfPath;
            QJsonObject configGame = ConfigData::configData().value("configGame").toObject();
            configGame.insert(load->name, file);
            ConfigData::configData().insert("configGame", configGame);
            verifyAhead(load);
            loadAssets(load);
        },
        [this, load](const QString& why) { fail(load, {ERROR_MODULE_FILE, "module file: " + why}); }, true);
}

void ModuleLoader::loadAssets(const std::shared_ptr<Load>& load)
{
    if (!assetManager) {
        fail(load, {ERROR_ASSETS, "no shared asset manager"});
        return;
    }
    const QJsonObject file = moduleFile(load->name);
    const QString code = languageCode();
    auto langSet = std::make_shared<platform::AssetManager>();
    auto assetSet = std::make_shared<platform::AssetManager>();
    int langCount = 0, assetCount = 0;
    for (const QJsonValue& p : file.value("languageAssets").toObject()) {
        const QString f = localOrApplicationFile(StringUtils::formatStringList(p.toString(), {code}));
        if (!f.isEmpty()) {
            langSet->enqueue(f);
            ++langCount;
        }
    }
    for (const QJsonValue& p : file.value("assets").toObject()) {
        const QString f = localOrApplicationFile(p.toString());
        if (!f.isEmpty()) {
            assetSet->enqueue(f);
            ++assetCount;
        }
    }
    assetManager->addChildManager(languageSetName(load->name), langSet);
    assetManager->addChildManager(assetSetName(load->name), assetSet);
    onProgressPhaseText("Loading...");

    // One progress stream over both sets.
    const double total = std::max(1, langCount + assetCount);
    auto report = [this](double r) {
        if (onProgressCallback)
            onProgressCallback(assetPercent(r, currentShares()));
    };
    std::weak_ptr<platform::AssetManager> weakLang = langSet, weakAssets = assetSet;
    auto finish = [this, load, weakLang, code] {
        if (load->done)
            return;
        if (auto lang = weakLang.lock()) {
            const QJsonValue table = lang->getObject(code);
            if (table.isObject())
                LanguageManager::getInstance().setLangGame(load->name, table.toObject());
        }
        loadCode(load);
    };
    langSet->loadQueue(
        [this, load, weakAssets, report, finish, langCount, assetCount, total] {
            auto assets = weakAssets.lock();
            if (!assets) {
                fail(load, {ERROR_ASSETS, "asset set removed during the load"});
                return;
            }
            report(langCount / total);
            assets->loadQueue(
                [report, finish] {
                    report(1.0);
                    finish();
                },
                {}, [report, langCount, assetCount, total](double r) { report((langCount + r * assetCount) / total); });
        },
        {}, [report, langCount, total](double r) { report(r * langCount / total); });
}

void ModuleLoader::checkAhead(const QStringList& names)
{
    for (const QString& name : names) {
        if (!ConfigData::isValidModuleName(name))
            continue;
        const auto record = ConfigData::moduleRecord(name);
        // An update replaces the library first; a remote module file waits on the network anyway.
        if (!record || record->updateDue || record->configPath.isEmpty() || isNetworkAddress(record->configPath))
            continue;
        JSONLoader::create()->load(
            record->configPath,
            [this](const QJsonObject& file) {
                const QString path = file.value("swfPath").toString();
                if (path.isEmpty() || m_earlyChecks.count(path))
                    return;
                auto early = std::make_shared<EarlyCheck>();
                m_earlyChecks[path] = early;
                platform::Worker::run(
                    m_guard, [path] { return PackageInstaller::verifyAhead(path, true); },
                    [early](PackageInstaller::VerifiedFile checked) {
                        early->result = std::move(checked);
                        early->pending = false;
                        for (auto& resume : std::exchange(early->waiters, {}))
                            resume();
                    });
            },
            [](const QString&) {}, true); // the load itself reports a missing module file
    }
}

void ModuleLoader::verifyAhead(const std::shared_ptr<Load>& load)
{
    if (load->swfPath.isEmpty())
        return;
    load->aheadPending = true;
    std::weak_ptr<Load> weak = load;
    if (auto it = m_earlyChecks.find(load->swfPath); it != m_earlyChecks.end()) {
        // Taken once: a later load of the module checks its library again.
        const auto early = it->second;
        m_earlyChecks.erase(it);
        auto take = [weak, early] {
            const auto load = weak.lock();
            if (!load)
                return;
            load->ahead = early->result;
            load->aheadPending = false;
            if (auto resume = std::exchange(load->resumeCode, nullptr))
                resume();
        };
        if (early->pending)
            early->waiters.push_back(std::move(take));
        else
            take();
        return;
    }
    platform::Worker::run(
        m_guard, [path = load->swfPath] { return PackageInstaller::verifyAhead(path); },
        [weak](PackageInstaller::VerifiedFile checked) {
            const auto load = weak.lock();
            if (!load)
                return;
            load->ahead = std::move(checked);
            load->aheadPending = false;
            if (auto resume = std::exchange(load->resumeCode, nullptr))
                resume();
        });
}

void ModuleLoader::loadCode(const std::shared_ptr<Load>& load)
{
    if (load->aheadPending) {
        load->resumeCode = [this, load] {
            if (!load->done)
                loadCode(load);
        };
        return;
    }
    // The check made ahead counts only while the file is the one it hashed.
    const auto entry = PackageInstaller::loadModuleEntry(load->swfPath, MIRVO_MODULE_ENTRY, true,
                                                         load->ahead ? &*load->ahead : nullptr);
    IModuleRoot* root = entry ? reinterpret_cast<ModuleEntryFunction>(*entry)() : nullptr;
    if (!root) {
        fail(load, {ERROR_CODE, entry ? QStringLiteral("module library has no code root") : entry.message()});
        return;
    }
    load->root = root;
    module = root;
    // A font that cannot be registered leaves the fallback faces.
    FontLoader().getFont(load->name, [load](const platform::Status&) {
        if (load->done)
            return;
        load->done = true;
        if (load->callback)
            load->callback(load->name, load->root->getClass());
    });
}

void ModuleLoader::unzipModuleFromFolderBin(const QString& name, std::function<void(const platform::Status&)> done)
{
    _isLoadZipFromBin = true;
    const QString location = ConfigData::getModuleZipUrl(name, -1, 1);
    auto zip = ZipLoader::create(true);
    zip->installOptions.codeModule = true; // the application folder's copies are the hub's modules
    zip->onDownloadStart = [this] { markDownload(); };
    zip->onProgressGetFileDown = [this](double r) { onProgressGetFileDown(r); };
    zip->onProgressDownload = [this](double r) { onProgressDownload(r); };
    zip->onProgressPhaseText = [this](const QString& t) { onProgressPhaseText(t); };
    zip->load(name, location, PackageIdentity::full(name, 1), [done](const platform::Status& unpacked) {
        if (done)
            done(unpacked.ok() ? platform::Status::success() : platform::Status::fail(ERROR_PACKAGE, unpacked.message()));
    });
}

void ModuleLoader::reloadAssetLanguage(const QString& name, std::function<void()> callback)
{
    auto done = [callback] {
        if (callback)
            callback();
    };
    if (!assetManager || !ConfigData::isValidModuleName(name)) {
        platform::post(done);
        return;
    }
    assetManager->removeChildManager(languageSetName(name));
    const QString code = languageCode();
    auto set = std::make_shared<platform::AssetManager>();
    for (const QJsonValue& p : moduleFile(name).value("languageAssets").toObject()) {
        const QString f = localOrApplicationFile(StringUtils::formatStringList(p.toString(), {code}));
        if (!f.isEmpty())
            set->enqueue(f);
    }
    assetManager->addChildManager(languageSetName(name), set);
    std::weak_ptr<platform::AssetManager> weak = set;
    set->loadQueue([weak, name, code, done] {
        if (auto s = weak.lock()) {
            const QJsonValue table = s->getObject(code);
            if (table.isObject())
                LanguageManager::getInstance().setLangGame(name, table.toObject());
        }
        done();
    });
}

} // namespace mirvo
