#include "game/StartupChain.h"

#include "game/HubContext.h"
#include "game/HubServices.h"
#include "game/ModuleLoader.h"
#include "game/ModuleSwitcher.h"
#include "game/Preloader.h"
#include "game/data/LanguageManager.h"
#include "game/device/DeviceInfo.h"
#include "general/contract/ModuleGame.h"
#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/widgets/PlaceholderArt.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"

#include <QDir>
#include <QFileInfo>

namespace mirvo {


StartupChain::StartupChain(Preloader& hub, HubContext& context, HubServices& services, ModuleSwitcher& switcher)
    : m_hub(hub), m_context(context), m_services(services), m_switcher(switcher)
{
}

void StartupChain::loadConfigData()
{
    m_context.progress.isFirstRun = true; // until a stored record says otherwise
    const QString stored = InfoStorageData::getData(ConfigData::KEY_CONFIG);
    std::optional<QJsonObject> record;
    if (!stored.isEmpty()) {
        record = platform::json::parseObject(stored.toUtf8());
        if (record)
            m_context.progress.isFirstRun = record->value("isFirstRun") == QJsonValue(true);
    }
    if (!record)
        record = platform::json::parseObject(m_context.EmbedConfig.toUtf8()).value_or(QJsonObject());
    ConfigData::configData() = *record;
}

void StartupChain::start()
{
    if (m_context.progress.isFirstRun)
        firstRunUnpack();
    else
        clearList();
}

void StartupChain::firstRunUnpack()
{
    m_trace << "A";
    m_unzipList = ConfigData::firstCopiesToUnpack();
    m_context.progress.countModuleUnzip = 0;
    m_context.progress.lengthModuleUnzip = static_cast<int>(m_unzipList.size());
    unpackStep();
}

void StartupChain::unpackStep()
{
    if (m_storageFull)
        return; // waits at the first-run unpack; the shell's notice is up
    ++m_context.progress.countModuleUnzip;
    if (m_unzipList.isEmpty()) {
        clearList();
        return;
    }
    const QString name = m_unzipList.takeFirst();
    m_trace << "A:" + name;
    // The record says version 1 only once the copy is unpacked: a copy that
    // could not be read stays at -1 and its first load unpacks it then.
    ModuleLoader::getInstance().unzipModuleFromFolderBin(name, m_guard.wrap([this, name](const platform::Status& unpacked) {
        if (unpacked) {
            ConfigData::updateModuleToNewVersion(name, 1);
            // The art of what the start shows first is drawn while the
            // chain goes on, not as each module builds its first frame.
            if (name == QLatin1String("LoadingScene") || name == QLatin1String("Lobby"))
                PlaceholderArt::prepare(platform::AppFolders::storagePath(name));
        }
        unpackStep();
    }));
}

void StartupChain::clearList()
{
    m_trace << "B";
    if (!m_clearList) {
        m_clearList = QStringList();
        const QJsonObject modules = ConfigData::configData().value("modules").toObject();
        for (auto it = modules.begin(); it != modules.end(); ++it)
            if (it.value().toObject().value("isClear") == QJsonValue(true) && ConfigData::isValidModuleName(it.key()))
                *m_clearList << it.key();
    }
    for (const QString& name : *m_clearList) {
        const QString folder = platform::AppFolders::storagePath(name);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            QDir(folder).removeRecursively();
            ConfigData::resetModuleVersion(name);
        }
    }
    deviceAndLanguage();
}

void StartupChain::deviceAndLanguage()
{
    m_trace << "C";
    // The modules' libraries are hashed on workers while the hub's texts,
    // services and the earlier modules load (the cleared ones are gone by now).
    ModuleLoader::getInstance().checkAhead(
        {QStringLiteral("Plugin"), QStringLiteral("LoadingScene"), QStringLiteral("Lobby")});
    m_services.startDeviceInfo(ConfigData::configData());
    AppInfo::getInstance().setConfigObj(ConfigData::configPointer());
    chooseLanguage();
    m_services.startLanguage([ticket = m_guard.ticket(), this] { return ticket ? m_switcher.moduleName() : QString(); });
    // Only the hub's own texts: the other modules' come with their loads.
    ModuleLoader::getInstance().reloadAssetLanguage("Preloader", m_guard.wrap([this] { sharedServices(); }));
}

void StartupChain::chooseLanguage()
{
    AppInfo& app = AppInfo::getInstance();
    if (!app.getKeyLanguage().isEmpty())
        return;
    DeviceInfo* device = m_services.deviceInfo();
    const QString sim = device ? device->SimCountry() : QString();
    const QString lang = sim.isEmpty() ? ConfigData::configData().value("LANGUAGE").toObject().value("Default").toString()
                                       : app.convertCountryCodeToLanguageCode(sim);
    app.setKeyLanguage(lang);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
}

void StartupChain::sharedServices()
{
    m_trace << "D";
    m_services.startShared(ConfigData::configData());
    loadPlugin();
}

void StartupChain::loadPlugin()
{
    m_trace << "E";
    ModuleLoader::getInstance().loadModule(
        "Plugin",
        m_guard.wrap([this](const QString&, ModuleClass cls) {
            auto plugin = cls ? cls(&m_hub, nullptr) : nullptr;
            if (!plugin) {
                m_services.showLoadFailure([this] { loadPlugin(); });
                return;
            }
            m_switcher.setPlugin(plugin);
            // Above the message box; never entered.
            m_hub.popupLayer()->addChild(plugin);
            loadLoadingScene();
        }),
        true, m_guard.wrap([this](const QString&, const platform::Error& why) { m_services.showLoadFailure(why, [this] { loadPlugin(); }); }));
}

void StartupChain::loadLoadingScene()
{
    m_trace << "F";
    ModuleLoader::getInstance().loadModule(
        "LoadingScene",
        m_guard.wrap([this](const QString&, ModuleClass cls) {
            auto scene = cls ? cls(&m_hub, nullptr) : nullptr;
            if (!scene) {
                m_services.showLoadFailure([this] { loadLoadingScene(); });
                return;
            }
            m_switcher.setLoadingScene(scene);
            m_switcher.showLoadingScene();
            m_context.progress.isDownloadFile = false;
            loadLobby();
        }),
        true,
        m_guard.wrap([this](const QString&, const platform::Error& why) { m_services.showLoadFailure(why, [this] { loadLoadingScene(); }); }));
}

void StartupChain::loadLobby()
{
    m_trace << "G";
    m_switcher.loadLobby();
}

} // namespace mirvo
