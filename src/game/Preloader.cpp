/*
 * Builds the resident hub and then mostly forwards calls to its three helpers: the services, the
 * module switcher and the start-up chain. The constructor connects the shared loader and the
 * storage notice, stacks the layers and loads the configuration before it starts the chain,
 * because the chain's first steps already use them. Application events update the shared AppInfo
 * state and run the callback registered there. The destructor takes back the storage notice and
 * the loader's progress pointer.
 */
#include "game/Preloader.h"

#include "game/HubContext.h"
#include "game/HubServices.h"
#include "game/ModuleLoader.h"
#include "game/ModuleSwitcher.h"
#include "game/PNGCacheLoader.h"
#include "game/StartupChain.h"
#include "game/api/HubWebService.h"
#include "game/data/LogKeys.h"
#include "game/device/DeviceInfo.h"
#include "game/extensions/OneSignal.h"
#include "game/popups/PopupNotify.h"
#include "game/popups/PopupWeb.h"
#include "general/contract/IMainMirvo.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ZipLoader.h"
#include "general/state/AppInfo.h"
#include "platform/extensions/MemoryInfo.h"

#include <QCoreApplication>

namespace mirvo {

// Static because the bridge calls it before the display makes the hub; the constructor already
// works with this state.
void Preloader::setAppInfo(const QJsonObject& screen)
{
    AppInfo& app = AppInfo::getInstance();
    app.setInfoScreen(screen);
    app.setStorage();
}

Preloader::Preloader(std::shared_ptr<HubContext> context)
    : m_context(context ? std::move(context) : std::make_shared<HubContext>()),
      m_moduleLayer(std::make_shared<platform::Sprite>()), m_loadingLayer(std::make_shared<platform::Sprite>()),
      m_webLayer(std::make_shared<platform::Sprite>()), m_popupLayer(std::make_shared<platform::Sprite>()),
      m_toastLayer(std::make_shared<platform::Sprite>())
{
    // The order follows the references: the services need the layers made above, the switcher
    // needs the services, and the chain needs both.
    m_services = std::make_unique<HubServices>(*this, HubServices::Layers{m_webLayer, m_popupLayer, m_toastLayer});
    m_switcher = std::make_unique<ModuleSwitcher>(*this, *m_context, *m_services);
    m_chain = std::make_unique<StartupChain>(*this, *m_context, *m_services, *m_switcher);
    // Retry asks the shell for its present state, or reuses the last known flag without a shell,
    // and takes the same path as a real network change.
    m_services->onNetworkRetry = [this] {
        handleNetworkChange(m_context->mainMirvo ? m_context->mainMirvo->isNetwork() : AppInfo::getInstance().isNetwork);
    };

    // 1. "Angkor", which several modules' text formats name, resolves through
    // the font registry's aliases to an installed Khmer face.
    // 2. Loader progress goes to the loading scene and the shell's screen.
    ModuleLoader& loader = ModuleLoader::getInstance();
    loader.assetManager = m_services->assetManager();
    // The loader gets a bare pointer into this hub's context, which the destructor clears again.
    loader.progress = &m_context->progress;
    loader.onProgressCallback = [this](double p) { updateLoadingScene(p); };
    loader.onProgressPhaseCallback = [this](const QString& t) { updatePhaseLoadingScene(t); };
    // Each code other than "dl" is logged as a load.
    loader.onUsageLog = [](int version, const QString& code) {
        if (code == "dl")
            LogKeys::sendLogDownModule(version);
        else
            LogKeys::sendLogLoadModule(version);
    };
    // Too little space for a package: in the first-run form the shell's
    // notice shows and the next start repeats the first run; the chain
    // stops there. Otherwise the message box leads back to the Lobby.
    ZipLoader::notEnoughSpaceNotice() = m_guard.wrap([this](bool isBinZip, const QString& text) {
        if (isBinZip) {
            // The chain is stopped before the shell is told, so unpackStep does not go on to the
            // next package while the notice is up.
            m_chain->stopForStorage();
            if (IMainMirvo* shell = m_context->mainMirvo) {
                shell->setMobileFirstRun(QString());
                shell->showPopupNotifyOverStorage(text);
            }
        } else if (IPopupNotify* box = popupNotify()) {
            box->showNotifyAccept(text, m_guard.wrap([this] { returnToLobby(); }), true);
        }
    });
    // 3. Layers, bottom to top (the services put the toasts on theirs).
    addChild(m_moduleLayer);
    addChild(m_loadingLayer);
    addChild(m_webLayer);
    addChild(m_popupLayer);
    addChild(m_toastLayer);
    // 4. An older version's data went with the shell's wipe of "sgkey".
    if (m_context->mainMirvo && m_context->mainMirvo->isClearVersionOld())
        AppInfo::getInstance().clearData();
    // 5. The configuration record, with the hub's own module file.
    loadConfigData();
    // toObject() returns a copy, so the changed object has to be inserted again below. A record
    // without "configGame" starts from an empty object. The chain asks for the texts of
    // "Preloader" in step C, so this entry must be in place before it starts.
    QJsonObject configGames = getConfigData().value("configGame").toObject();
    configGames.insert("Preloader", QJsonObject{{"languageAssets", QJsonObject{{"Text", "Preloader/language/{0}.json"}}}});
    getConfigData().insert("configGame", configGames);
    // 6. (before the chain so that early modules find it) The one socket client.
    m_services->startSocket();
    // 7. The chain: whatever runs without waiting runs here.
    m_chain->start();
    // 8. The runner's exit record, read once.
    auto exitInfo = m_context->exitRecordReader ? m_context->exitRecordReader() : std::nullopt;
    if (exitInfo) {
        const QJsonObject extras = exitInfo->value("extras").toObject();
        // Only a JSON true unmutes; a missing value, false or the text "true" leaves the mute
        // setting as it was.
        if (extras.value("isMusicEnabled") == QJsonValue(true))
            AppInfo::getInstance().setKeyIsMute(false);
    }
    // The record is moved away here, so its extras have to be read first.
    m_switcher->setCocosExitInfo(std::move(exitInfo));
    // 9. The bet gate.
    m_switcher->takeBetThresholds();
    // 10. Optional services.
    m_services->startOptionalServices([this] { handleLowMemory(); });
}

Preloader::~Preloader()
{
    ZipLoader::notEnoughSpaceNotice() = nullptr;
    ModuleLoader& loader = ModuleLoader::getInstance();
    // Cleared only if the loader still points at this hub's progress, so that one set by another
    // hub is kept.
    if (loader.progress == &m_context->progress)
        loader.progress = nullptr;
}

// Sets isFirstRun, by which the chain's start() chooses between unpacking and clearing, so it must
// run first. It replaces the whole record, which is why the constructor adds the hub's own entry
// afterwards.
void Preloader::loadConfigData() { m_chain->loadConfigData(); }

// A first run begins with "A" and an "A:" entry per unpacked name; later runs begin with "B".
// Retrying a failed plugin or loading scene adds its letter again.
const QStringList& Preloader::chainTrace() const { return m_chain->trace(); }

// --- configuration --------------------------------------------------------

QJsonObject& Preloader::getConfigData() { return ConfigData::configData(); }

// Hands out a copy, so changing the result does not change the configuration. A missing entry and
// one that is not an object both give nullopt.
std::optional<QJsonObject> Preloader::getConfigGame(const QString& moduleName) const
{
    const QJsonValue v = ConfigData::configData().value("configGame").toObject().value(moduleName);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonObject> Preloader::configGame() const
{
    const QString name = m_switcher->moduleName();
    // An empty name means the switcher has no module to look up.
    if (name.isEmpty())
        return std::nullopt;
    return getConfigGame(name);
}

QJsonObject Preloader::configLobby() const { return getConfigGame("Lobby").value_or(QJsonObject()); }

int Preloader::getHotUpdateNumberByModuleName(const QString& moduleName) { return ConfigData::getHotUpdateNumber(moduleName); }

QString Preloader::findModuleZipUrlByModuleName(const QString& moduleName) { return ConfigData::findModuleZipUrl(moduleName); }

// --- application events -----------------------------------------------------

void Preloader::handleNetworkChange(bool isReachable, bool isWWAN)
{
    AppInfo& app = AppInfo::getInstance();
    // Set before the callback runs, so a module that reads the flag from there sees the new state.
    // The hub's own message follows last.
    app.isNetwork = isReachable;
    if (app.callBackNetwork) {
        auto cb = app.callBackNetwork; // the callback may replace itself
        cb(isReachable, isWWAN);
    }
    m_services->showNetworkState(isReachable);
}

// Back counts as handled even with no callback registered, since the bridge's event filter passes
// on whatever gets false here. Escape arrives as KEY_BACK and gives true; the menu key gives false
// and goes on to Qt.
bool Preloader::handleKeyDown(int key)
{
    if (key != KEY_BACK)
        return false;
    if (auto cb = AppInfo::getInstance().callBackHandleBack)
        cb();
    return true;
}

// Called through the function handed to the optional services at the end of construction.
void Preloader::handleLowMemory()
{
    if (auto cb = AppInfo::getInstance().callBackLowMemory)
        cb();
}

// Only asks the event loop to end, so code after this call still runs.
void Preloader::exit() { QCoreApplication::exit(0); }

// --- services ---------------------------------------------------------------

UserInfo* Preloader::userInfo() { return m_services->userInfo(); }
IOneSignal* Preloader::oneSignal() { return m_services->oneSignal(); }
IDeviceInfo* Preloader::deviceInfo() { return m_services->deviceInfo(); }
std::optional<QJsonObject> Preloader::memoryInfo() { return platform::MemoryInfo::report(); }
platform::AssetManager* Preloader::assetManager() { return m_services->assetManager(); }
ILanguageManager* Preloader::languageManager() { return m_services->languageManager(); }
SpineManager* Preloader::spineManager() { return m_services->spineManager(); }
ToastManager* Preloader::toastManager() { return m_services->toastManager(); }
IPopupNotify* Preloader::popupNotify() { return m_services->popupNotify(); }
IPopupWeb* Preloader::popupWeb() { return m_services->popupWeb(); }
IPNGCacheLoader* Preloader::getPNGCacheLoader() { return m_services->pngCacheLoader(); }
// The loader is a process-wide singleton, not one of this hub's services, so settings made on it
// outlast the hub.
IMirvoLoader* Preloader::moduleLoader() { return &ModuleLoader::getInstance(); }
SocketController* Preloader::socketController() { return m_services->socketController(); }
void Preloader::setSocketController(std::shared_ptr<SocketController> controller) { m_services->setSocketController(std::move(controller)); }
JSONLoaderClass Preloader::ClassJSONLoader() const { return JSONLoader::loaderClass(); }
AppInfo* Preloader::getAppInfo() { return &AppInfo::getInstance(); }

IWebService* Preloader::webService()
{
    // Made on the first call and shared by every hub in the process; it is not destroyed with this
    // one.
    static HubWebService service;
    return &service;
}

// --- module switching -------------------------------------------------------

std::shared_ptr<platform::DisplayObjectContainer> Preloader::currentModule() const { return m_switcher->currentModule(); }
QString Preloader::currentModuleName() const { return m_switcher->moduleName(); }
std::optional<QJsonObject> Preloader::cocosExitInfo() const { return m_switcher->cocosExitInfo(); }
// The chain hands the plugin to the switcher in step E and the loading scene in step F.
std::shared_ptr<ModuleGame> Preloader::plugin() const { return m_switcher->plugin(); }
std::shared_ptr<ModuleGame> Preloader::loadingScene() const { return m_switcher->loadingScene(); }

// Also the way out of the message box for too little space, which passes no options.
void Preloader::returnToLobby(ModuleOptionsPtr options) { m_switcher->returnToLobby(std::move(options)); }

void Preloader::loadModuleGame(const QString& moduleName, ModuleLoadedCallback callback, int gameType, int gameId)
{
    m_switcher->loadModuleGame(moduleName, std::move(callback), gameType, gameId);
}

void Preloader::downResourceZipUrlByModuleName(const QString& moduleName, const QString& packageUrl,
                                               std::function<void(const QString&)> callback)
{
    m_switcher->downResourceZipUrlByModuleName(moduleName, packageUrl, std::move(callback));
}

void Preloader::loadModuleGameCocos(const QJsonObject& launchRecord) { m_switcher->loadModuleGameCocos(launchRecord); }

void Preloader::addChildModuleGame(const QString& moduleName, ModuleClass moduleClass, ModuleOptionsPtr options)
{
    m_switcher->addChildModuleGame(moduleName, std::move(moduleClass), std::move(options));
}

// The chain calls the switcher directly to show the loading scene and load the Lobby. Logic added
// to these forwarding methods would miss those calls, so it belongs in the switcher.
void Preloader::hideLoadingScene() { m_switcher->hideLoadingScene(); }
void Preloader::hideCurrentModule() { m_switcher->hideCurrentModule(); }
bool Preloader::isVipLevelByGameFlash(double bet, bool showPrompt) { return m_switcher->isVipLevelByGameFlash(bet, showPrompt); }
void Preloader::showLoadingScene(int gameType, int gameId) { m_switcher->showLoadingScene(gameType, gameId); }
// The loader's callbacks are connected before the chain starts, so progress may arrive while the
// plugin loads, before a loading scene has been set. The switcher has to accept these calls
// without a scene.
void Preloader::updateLoadingScene(double percent) { m_switcher->updateLoadingScene(percent); }
void Preloader::updatePhaseLoadingScene(const QString& text) { m_switcher->updatePhaseLoadingScene(text); }

} // namespace mirvo
