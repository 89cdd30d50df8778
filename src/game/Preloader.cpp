#include "game/Preloader.h"

#include "game/ModuleLoader.h"
#include "game/extensions/CocosGame.h"
#include "game/extensions/VoiceChat.h"
#include "game/cocos/CocosGameLauncher.h"
#include "game/data/LanguageManager.h"
#include "game/PNGCacheLoader.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/ZipLoader.h"
#include "game/api/WebserviceApi.h"
#include "game/api/WebserviceLog.h"
#include "general/delivery/ConfigData.h"
#include "general/socket/SocketController.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "game/data/LogKeys.h"
#include "general/state/UserInfo.h"
#include "game/device/DeviceInfo.h"
#include "game/extensions/OneSignal.h"
#include "game/popups/PopupNotify.h"
#include "game/popups/PopupWeb.h"
#include "general/widgets/SpineManager.h"
#include "general/widgets/ToastManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"
#include "platform/display/Tween.h"
#include "platform/extensions/MemoryInfo.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mirvo {

using platform::json::isTruthy;
using platform::json::toInt;

Preloader* Preloader::instance = nullptr;
IMainMirvo* Preloader::mainMirvo = nullptr;
QString Preloader::EmbedConfig;
bool& Preloader::isFirstRun = HubProgress::isFirstRun;
int& Preloader::lengthModuleUnzip = HubProgress::lengthModuleUnzip;
int& Preloader::countModuleUnzip = HubProgress::countModuleUnzip;
bool& Preloader::isDownloadFile = HubProgress::isDownloadFile;
bool& Preloader::isLoadGameCocos = HubProgress::isLoadGameCocos;
bool& Preloader::isDownloadAllCocos = HubProgress::isDownloadAllCocos;
int& Preloader::numLoadGameCocos = HubProgress::numLoadGameCocos;
double Preloader::betCoinCheck = 10;
std::function<std::optional<QJsonObject>()> Preloader::exitRecordReader = &CocosGame::getExitGameInfo;
int Preloader::vipLevelCheck = 0;

void Preloader::resetStaticsForTests()
{
    instance = nullptr;
    HubProgress::reset();
    betCoinCheck = 10;
    vipLevelCheck = 0;
}

void Preloader::setAppInfo(const QJsonObject& screen)
{
    AppInfo& app = AppInfo::getInstance();
    app.setInfoScreen(screen);
    app.setStorage();
}

Preloader::Preloader()
    : m_moduleLayer(std::make_shared<platform::Sprite>()), m_loadingLayer(std::make_shared<platform::Sprite>()),
      m_webLayer(std::make_shared<platform::Sprite>()), m_popupLayer(std::make_shared<platform::Sprite>()),
      m_toastLayer(std::make_shared<platform::Sprite>()), m_assetManager(std::make_shared<platform::AssetManager>())
{
    // 1. The one hub.
    instance = this;
    // 2. "Angkor", which several modules' text formats name, resolves through
    // the font registry's aliases to an installed Khmer face.
    // 3. Loader progress goes to the loading scene and the shell's screen.
    ModuleLoader& loader = ModuleLoader::getInstance();
    loader.assetManager = m_assetManager.get();
    loader.onProgressCallback = [this](double p) { updateLoadingScene(p); };
    loader.onProgressPhaseCallback = [this](const QString& t) { updatePhaseLoadingScene(t); };
    loader.onUsageLog = [](int version, const QString& code) {
        if (code == "dl")
            LogKeys::sendLogDownModule(version);
        else
            LogKeys::sendLogLoadModule(version);
    };
    // Too little space for a package: in the first-run form the shell's
    // notice shows and the next start repeats the first run; the chain
    // stops there. Otherwise the message box leads back to the Lobby.
    ZipLoader::notEnoughSpaceNotice() = [](bool isBinZip, const QString& text) {
        Preloader* hub = instance;
        if (isBinZip) {
            if (hub)
                hub->m_storageFull = true;
            if (mainMirvo) {
                mainMirvo->setMobileFirstRun(QString());
                mainMirvo->showPopupNotifyOverStorage(text);
            }
        } else if (hub && hub->popupNotify()) {
            hub->popupNotify()->showNotifyAccept(
                text,
                [] {
                    if (instance)
                        instance->returnToLobby();
                },
                true);
        }
    };
    // 4. Layers, bottom to top; the toasts take no touches.
    addChild(m_moduleLayer);
    addChild(m_loadingLayer);
    addChild(m_webLayer);
    addChild(m_popupLayer);
    addChild(m_toastLayer);
    m_toastLayer->setTouchable(false);
    m_toastManager = std::make_shared<ToastManager>();
    m_toastLayer->addChild(m_toastManager);
    m_spineManager = std::make_shared<SpineManager>(m_assetManager.get());
    // 5. An older version's data went with the shell's wipe of "sgkey".
    if (mainMirvo && mainMirvo->isClearVersionOld())
        AppInfo::getInstance().clearData();
    // 6.-7. The configuration record, with the hub's own module file.
    loadConfigData();
    QJsonObject configGames = getConfigData().value("configGame").toObject();
    configGames.insert("Preloader", QJsonObject{{"languageAssets", QJsonObject{{"Text", "Preloader/language/{0}.json"}}}});
    getConfigData().insert("configGame", configGames);
    // 10. (before the chain so that early modules find it) The one socket client.
    m_socketController = std::make_shared<SocketController>();
    // 8. The chain: whatever runs without waiting runs here.
    if (isFirstRun)
        chainFirstRunUnpack();
    else
        chainClearList();
    // 9. The runner's exit record, read once.
    m_cocosExitInfo = readCocosExitInfo();
    if (m_cocosExitInfo) {
        const QJsonObject extras = m_cocosExitInfo->value("extras").toObject();
        if (extras.value("isMusicEnabled") == QJsonValue(true))
            AppInfo::getInstance().setKeyIsMute(false);
    }
    // 12. The bet gate.
    takeBetThresholds();
    // 13.-15. Optional services.
    startOptionalServices();
}

Preloader::~Preloader()
{
    *m_alive = false;
    ZipLoader::notEnoughSpaceNotice() = nullptr;
    if (instance == this)
        instance = nullptr;
}

// --- configuration --------------------------------------------------------

void Preloader::loadConfigData()
{
    isFirstRun = true; // until a stored record says otherwise
    const QString stored = InfoStorageData::getData(KEY_CONFIG);
    std::optional<QJsonObject> record;
    if (!stored.isEmpty()) {
        record = platform::json::parseObject(stored.toUtf8());
        if (record)
            isFirstRun = record->value("isFirstRun") == QJsonValue(true);
    }
    if (!record)
        record = platform::json::parseObject(EmbedConfig.toUtf8()).value_or(QJsonObject());
    ConfigData::configData() = *record;
}

QJsonObject& Preloader::getConfigData() { return ConfigData::configData(); }

std::optional<QJsonObject> Preloader::getConfigGame(const QString& moduleName) const
{
    const QJsonValue v = ConfigData::configData().value("configGame").toObject().value(moduleName);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonObject> Preloader::configGame() const
{
    if (m_moduleName.isEmpty())
        return std::nullopt;
    return getConfigGame(m_moduleName);
}

QJsonObject Preloader::configLobby() const { return getConfigGame("Lobby").value_or(QJsonObject()); }

int Preloader::getHotUpdateNumberByModuleName(const QString& moduleName) { return ConfigData::getHotUpdateNumber(moduleName); }

QString Preloader::findModuleZipUrlByModuleName(const QString& moduleName) { return ConfigData::findModuleZipUrl(moduleName); }

// --- start-up chain -------------------------------------------------------

void Preloader::chainFirstRunUnpack()
{
    trace("A");
    m_unzipList.clear();
    const QJsonObject modules = getConfigData().value("modules").toObject();
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        if (!ConfigData::isValidModuleName(it.key()))
            continue;
        if (toInt(it.value().toObject().value("v")) == -1 && ConfigData::isModuleHasUpdate(it.key()))
            m_unzipList << it.key();
    }
    countModuleUnzip = 0;
    lengthModuleUnzip = static_cast<int>(m_unzipList.size());
    unpackStep();
}

void Preloader::unpackStep()
{
    if (m_storageFull)
        return; // waits at the first-run unpack; the shell's notice is up
    ++countModuleUnzip;
    if (m_unzipList.isEmpty()) {
        chainClearList();
        return;
    }
    const QString name = m_unzipList.takeFirst();
    std::weak_ptr<bool> alive = m_alive;
    trace("A:" + name);
    // The record says version 1 only once the copy is unpacked: a copy that
    // could not be read stays at -1 and its first load unpacks it then.
    ModuleLoader::getInstance().unzipModuleFromFolderBin(
        name,
        [this, alive, name] {
            if (!alive.lock())
                return;
            ConfigData::updateModuleToNewVersion(name, 1);
            unpackStep();
        },
        [this, alive] {
            if (alive.lock())
                unpackStep();
        });
}

void Preloader::chainClearList()
{
    trace("B");
    if (!m_clearList) {
        m_clearList = QStringList();
        const QJsonObject modules = getConfigData().value("modules").toObject();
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
    chainDeviceAndLanguage();
}

void Preloader::chainDeviceAndLanguage()
{
    trace("C");
    m_deviceInfo = std::make_shared<DeviceInfo>(getConfigData());
    AppInfo::getInstance().setConfigObj(ConfigData::configPointer());
    chooseLanguage();
    std::weak_ptr<bool> alive = m_alive;
    m_languageManager = &LanguageManager::getInstance();
    m_languageManager->currentModuleName = [alive, this] { return alive.lock() ? m_moduleName : QString(); };
    m_languageManager->reloadAssetLanguage(
        [this, alive] {
            if (alive.lock())
                chainSharedServices();
        },
        "Preloader");
}

void Preloader::chooseLanguage()
{
    AppInfo& app = AppInfo::getInstance();
    if (!app.getKeyLanguage().isEmpty())
        return;
    const QString sim = m_deviceInfo ? m_deviceInfo->SimCountry() : QString();
    const QString lang = sim.isEmpty() ? getConfigData().value("LANGUAGE").toObject().value("Default").toString()
                                       : app.convertCountryCodeToLanguageCode(sim);
    app.setKeyLanguage(lang);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
}

void Preloader::chainSharedServices()
{
    trace("D");
    m_languageReady = true;
    popupNotify();
    const QJsonObject& config = getConfigData();
    m_userInfo = UserInfo::makeSignedInPlayer(toInt(config.value("channelId")), this);
    QStringList nontoken;
    for (const QJsonValue& v : config.value("apiNontoken").toArray())
        nontoken << v.toString();
    WebserviceApi::getInstance().init(this, config.value("wsFullPath").toString(), nontoken);
    WebserviceLog::getInstance().init(this, config.value("logFullPath").toString());
    m_oneSignal = std::make_shared<OneSignal>(config.value("oneSignalId").toString(), this);
    chainLoadPlugin();
}

void Preloader::chainLoadPlugin()
{
    trace("E");
    std::weak_ptr<bool> alive = m_alive;
    ModuleLoader::getInstance().loadModule(
        "Plugin",
        [this, alive](const QString&, ModuleClass cls) {
            if (!alive.lock())
                return;
            m_plugin = cls ? cls(this, nullptr) : nullptr;
            if (!m_plugin) {
                reportLoadFailure([this] { chainLoadPlugin(); });
                return;
            }
            m_popupLayer->addChild(m_plugin);
            chainLoadLoadingScene();
        },
        true,
        [this, alive](const QString&, const QString&) {
            if (alive.lock())
                reportLoadFailure([this] { chainLoadPlugin(); });
        });
}

void Preloader::chainLoadLoadingScene()
{
    trace("F");
    std::weak_ptr<bool> alive = m_alive;
    ModuleLoader::getInstance().loadModule(
        "LoadingScene",
        [this, alive](const QString&, ModuleClass cls) {
            if (!alive.lock())
                return;
            m_loadingScene = cls ? cls(this, nullptr) : nullptr;
            if (!m_loadingScene) {
                reportLoadFailure([this] { chainLoadLoadingScene(); });
                return;
            }
            showLoadingScene();
            isDownloadFile = false;
            chainLoadLobby();
        },
        true,
        [this, alive](const QString&, const QString&) {
            if (alive.lock())
                reportLoadFailure([this] { chainLoadLoadingScene(); });
        });
}

void Preloader::chainLoadLobby()
{
    trace("G");
    std::weak_ptr<bool> alive = m_alive;
    loadModuleGame(
        "Lobby",
        [this, alive](const QString& name, ModuleClass cls) {
            if (alive.lock())
                addChildModuleGame(name, std::move(cls));
        },
        0, 0);
}

// --- bet gate ---------------------------------------------------------------

void Preloader::takeBetThresholds()
{
    const QJsonObject rules = getConfigData().value("RULES_ACTION").toObject();
    if (isTruthy(rules.value("BetCoinCheck")))
        betCoinCheck = platform::json::toNumber(rules.value("BetCoinCheck"));
    if (isTruthy(rules.value("VipLevelCheck")))
        vipLevelCheck = toInt(rules.value("VipLevelCheck"));
}

void Preloader::thresholdForGame(int gameId)
{
    const QJsonObject rules = getConfigData().value("RULES_ACTION").toObject();
    if (!rules.value("GameNotCheck").isArray())
        return;
    bool listed = false;
    for (const QJsonValue& v : rules.value("GameNotCheck").toArray())
        if (v.isDouble() && v.toDouble() == gameId)
            listed = true;
    vipLevelCheck = toInt(listed ? rules.value("VipLevelCheck") : rules.value("VipLevelNotCheck"));
}

bool Preloader::isVipLevelByGameFlash(double bet, bool showPrompt)
{
    const int level = m_userInfo ? m_userInfo->HasUpdateInfo() : 0;
    if (!(level <= vipLevelCheck && bet > betCoinCheck))
        return true;
    if (showPrompt) {
        if (IPopupNotify* box = popupNotify()) {
            std::weak_ptr<bool> alive = m_alive;
            box->showNotifyWithBuy(
                m_languageManager ? m_languageManager->textGeneral("key_text_limit_by_vip_level")
                                  : QStringLiteral("key_text_limit_by_vip_level"),
                [this, alive] {
                    if (!alive.lock())
                        return;
                    auto options = std::make_shared<ModuleOptions>();
                    options->isOpenPurchase = true;
                    returnToLobby(options);
                },
                {}, true);
        }
    }
    return false;
}

// --- application events -----------------------------------------------------

void Preloader::handleNetworkChange(bool isReachable, bool isWWAN)
{
    AppInfo& app = AppInfo::getInstance();
    app.isNetwork = isReachable;
    if (app.callBackNetwork) {
        auto cb = app.callBackNetwork; // the callback may replace itself
        cb(isReachable, isWWAN);
    }
    Preloader* hub = instance;
    if (!hub || !hub->m_languageReady || !hub->m_popupNotify)
        return;
    if (isReachable) {
        // Only the hub's own lost-network message goes, never one shown since.
        if (hub->m_lostNetworkShown) {
            if (hub->m_popupNotify->isShowLoseNetwork())
                hub->m_popupNotify->hide();
            hub->m_lostNetworkShown = false;
        }
    } else if (!hub->m_lostNetworkShown) {
        hub->m_popupNotify->showNotifyLoseNetwork(hub->m_languageManager->textGeneral("CheckInternet"), true);
        hub->m_lostNetworkShown = true;
    }
}

bool Preloader::handleKeyDown(int key)
{
    if (key != KEY_BACK)
        return false;
    if (auto cb = AppInfo::getInstance().callBackHandleBack)
        cb();
    return true;
}

void Preloader::handleLowMemory()
{
    if (auto cb = AppInfo::getInstance().callBackLowMemory)
        cb();
}

void Preloader::exit() { QCoreApplication::exit(0); }

void Preloader::callLoadingScene(const QString& operation, const QJsonValue& argument)
{
    if (auto scene = m_loadingScene)
        scene->invoke(operation, argument);
}

void Preloader::callPlugin(const QString& operation, const QJsonValue& argument)
{
    if (auto p = m_plugin)
        p->invoke(operation, argument);
}

std::optional<QJsonObject> Preloader::readCocosExitInfo()
{
    return exitRecordReader ? exitRecordReader() : std::nullopt;
}

void Preloader::startOptionalServices()
{
    // Voice chat, the hidden web view and the memory warning are device
    // services; where one is not supported its step is skipped.
    if (VoiceChat::isSupported())
        VoiceChat::init();
    {
        std::weak_ptr<bool> alive = m_alive;
        PopupWeb::createNativeWebView([this, alive](platform::WebViewPtr view) {
            if (alive.lock())
                m_nativeWebView = std::move(view);
        });
    }
    if (platform::MemoryInfo::isSupported()) {
        std::weak_ptr<bool> alive = m_alive;
        platform::MemoryInfo::setLowMemoryHandler([this, alive] {
            if (alive.lock())
                handleLowMemory();
        });
    }
}

// --- services ---------------------------------------------------------------

ILanguageManager* Preloader::languageManager() { return m_languageReady ? m_languageManager : nullptr; }

IOneSignal* Preloader::oneSignal() { return m_oneSignal.get(); }
IDeviceInfo* Preloader::deviceInfo() { return m_deviceInfo.get(); }

std::optional<QJsonObject> Preloader::memoryInfo() { return platform::MemoryInfo::report(); }

IPopupNotify* Preloader::popupNotify()
{
    if (!m_popupNotify) {
        m_popupNotify = std::make_shared<PopupNotify>(this, m_languageManager, m_assetManager.get());
        std::weak_ptr<bool> alive = m_alive;
        m_popupNotify->setNetworkRetry([this, alive] {
            if (!alive.lock())
                return;
            // The box the hub opened has gone; test the network again.
            m_lostNetworkShown = false;
            handleNetworkChange(mainMirvo ? mainMirvo->isNetwork() : AppInfo::getInstance().isNetwork);
        });
        AppInfo::getInstance().scaleToScreen(*m_popupNotify);
        m_popupLayer->addChildAt(m_popupNotify, 0);
    }
    return m_popupNotify.get();
}

IPopupWeb* Preloader::popupWeb()
{
    if (!m_popupWeb) {
        popupNotify(); // the page takes the box's published art
        m_popupWeb = std::make_shared<PopupWeb>(this, m_languageManager, m_assetManager.get(), m_nativeWebView);
        AppInfo::getInstance().scaleToScreen(*m_popupWeb);
        m_webLayer->addChild(m_popupWeb);
    }
    return m_popupWeb.get();
}

IPNGCacheLoader* Preloader::getPNGCacheLoader()
{
    if (!m_pngCache)
        m_pngCache = std::make_shared<PNGCacheLoader>();
    return m_pngCache.get();
}

IMirvoLoader* Preloader::moduleLoader() { return &ModuleLoader::getInstance(); }

void Preloader::setSocketController(std::shared_ptr<SocketController> controller) { m_socketController = std::move(controller); }

JSONLoaderClass Preloader::ClassJSONLoader() const { return JSONLoader::loaderClass(); }

AppInfo* Preloader::getAppInfo() { return &AppInfo::getInstance(); }

void Preloader::downResourceZipUrlByModuleName(const QString& moduleName, const QString& packageUrl,
                                               std::function<void(const QString&)> callback)
{
    // A game may fill only its own folder.
    if (moduleName != m_moduleName || !ConfigData::isValidModuleName(moduleName))
        return;
    m_pendingResource = std::move(callback);
    std::weak_ptr<bool> alive = m_alive;
    InModuleLoader::getInstance().downLoadModuleUpdate(moduleName, packageUrl, [this, alive](const QString& name) {
        if (!alive.lock() || !m_pendingResource)
            return;
        auto cb = std::move(m_pendingResource);
        m_pendingResource = nullptr;
        cb(name);
    });
}

void Preloader::loadModuleGameCocos(const QJsonObject& launchRecord)
{
    if (!m_cocosLauncher)
        m_cocosLauncher = std::make_unique<CocosGameLauncher>(*this);
    m_cocosLauncher->launch(launchRecord);
}

// --- module switching -------------------------------------------------------

void Preloader::loadModuleGame(const QString& moduleName, ModuleLoadedCallback callback, int gameType, int gameId)
{
    thresholdForGame(gameId);
    if (!m_loadingScene)
        return;
    m_pendingLoad = std::move(callback);
    hideCurrentModule();
    showLoadingScene(gameType, gameId);
    ModuleLoader& loader = ModuleLoader::getInstance();
    loader.onProgressCallback = [this](double p) { updateLoadingScene(p); };
    loader.onProgressPhaseCallback = [this](const QString& t) { updatePhaseLoadingScene(t); };
    std::weak_ptr<bool> alive = m_alive;
    loader.loadModule(
        moduleName,
        [this, alive](const QString& name, ModuleClass cls) {
            if (!alive.lock())
                return;
            isDownloadFile = false;
            m_moduleName = name;
            m_moduleClass = cls;
            if (auto cb = std::move(m_pendingLoad)) {
                m_pendingLoad = nullptr;
                cb(name, cls);
            }
        },
        true,
        [this, alive, moduleName](const QString&, const QString&) {
            if (!alive.lock())
                return;
            // The previous module is gone already: the Lobby is tried again,
            // a game leads back to the Lobby.
            m_pendingLoad = nullptr;
            if (moduleName == "Lobby")
                reportLoadFailure([this] { chainLoadLobby(); });
            else
                reportLoadFailure([this] { returnToLobby(); });
        });
}

void Preloader::reportLoadFailure(std::function<void()> next)
{
    IPopupNotify* box = popupNotify();
    const QString text = m_languageManager ? m_languageManager->textGeneral(AppInfo::getInstance().isNetwork ? "ConnectionTimeout" : "CheckInternet")
                                           : QStringLiteral("ConnectionTimeout");
    std::weak_ptr<bool> alive = m_alive;
    box->showNotifyAccept(
        text,
        [alive, next] {
            if (alive.lock() && next)
                next();
        },
        false);
}

void Preloader::addChildModuleGame(const QString&, ModuleClass moduleClass, ModuleOptionsPtr options)
{
    if (!options && m_savedOptions) {
        options = m_savedOptions;
        m_savedOptions = nullptr;
    }
    if (!moduleClass)
        return;
    m_currentModule = moduleClass(this, options);
    if (!m_currentModule)
        return;
    m_moduleLayer->addChild(m_currentModule);
    // Held for the call: enter may leave again at once.
    auto module = m_currentModule;
    module->enter(options);
    // The runner's exit record is for the module entered next, once: a later
    // Lobby must not act on it again.
    m_cocosExitInfo.reset();
}

void Preloader::retire(platform::DisplayObjectPtr object)
{
    // A module removed from inside one of its own calls stays alive until
    // that call has returned.
    m_retired.push_back(std::move(object));
    m_retireTimer.start(0, [this] { m_retired.clear(); });
}

void Preloader::hideCurrentModule()
{
    if (m_currentModule) {
        auto module = m_currentModule;
        m_currentModule = nullptr;
        module->clear();
        module->removeFromParent(true);
        retire(module);
    }
    if (!m_moduleName.isEmpty()) {
        if (m_languageManager)
            m_languageManager->removeModuleData(m_moduleName);
        m_assetManager->removeChildManager("langAssetManager" + m_moduleName, false);
        m_assetManager->removeChildManager(m_moduleName + "AssetManager", true);
    }
    if (m_spineManager)
        m_spineManager->reset();
    if (m_toastManager)
        m_toastManager->hide();
    // The box must not call into the module that is gone.
    if (m_popupNotify)
        m_popupNotify->clearCallbacks();
    if (m_deviceInfo) {
        m_deviceInfo->callBackKeyboardActive = nullptr;
        m_deviceInfo->callBackKeyboardDeActive = nullptr;
    }
    if (m_oneSignal)
        m_oneSignal->callbackNotification = nullptr;
    AppInfo& app = AppInfo::getInstance();
    app.callBackHandleBack = nullptr;
    app.callBackNetwork = nullptr;
    app.callBackActiveApp = nullptr;
    m_moduleClass = nullptr;
    m_moduleName.clear();
}

void Preloader::showLoadingScene(int gameType, int gameId)
{
    if (!m_loadingScene)
        return;
    if (m_loadingScene->parent() != m_loadingLayer.get()) {
        m_loadingLayer->addChild(m_loadingScene);
        platform::Juggler::main().removeTweens(m_loadingScene.get());
        m_loadingScene->setVisible(true);
        m_loadingScene->setAlpha(0);
        auto tween = std::make_shared<platform::Tween>(m_loadingScene, 0.2, platform::Transitions::LINEAR);
        tween->fadeTo(1);
        tween->onComplete = [] {
            if (mainMirvo)
                mainMirvo->destroyLoading();
        };
        platform::Juggler::main().add(tween);
    } else if (!platform::Juggler::main().containsTweens(m_loadingScene.get())) {
        // A module's teardown stops every tween, a fade-out of the scene
        // included: show it whole rather than stuck half faded.
        m_loadingScene->setVisible(true);
        m_loadingScene->setAlpha(1);
    }
    if (gameType > 0 || gameId > 0) {
        QJsonObject record{{"gameType", gameType}, {"gameId", gameId}};
        if (mainMirvo) {
            if (IShellLoadingScreen* shell = mainMirvo->loadingSprite()) {
                record.insert("txtPercent", shell->txtPercent());
                record.insert("txtPhase", shell->txtPhase());
            }
        }
        callLoadingScene("parserDataLoading", record);
    }
}

void Preloader::hideLoadingScene()
{
    if (m_loadingScene) {
        auto scene = m_loadingScene;
        platform::Juggler::main().removeTweens(scene.get());
        if (mainMirvo)
            mainMirvo->destroyLoading();
        auto tween = std::make_shared<platform::Tween>(scene, 0.4, platform::Transitions::EASE_OUT);
        tween->fadeTo(0);
        std::weak_ptr<ModuleGame> weak = scene;
        tween->onComplete = [this, weak] {
            auto s = weak.lock();
            if (!s)
                return;
            callLoadingScene("destroy");
            s->removeFromParent(false);
            callLoadingScene("resetScene");
            s->setVisible(false);
        };
        platform::Juggler::main().add(tween);
    }
    if (isFirstRun)
        countModuleUnzip = 0;
}

void Preloader::returnToLobby(ModuleOptionsPtr options)
{
    m_savedOptions = std::move(options);
    if (m_plugin)
        callPlugin("clearPlugin");
    hideCurrentModule();
    callLoadingScene("returnToScene");
    showLoadingScene();
    chainLoadLobby();
}

void Preloader::updateLoadingScene(double percent)
{
    callLoadingScene("onProcess", percent);
    if (mainMirvo)
        if (IShellLoadingScreen* shell = mainMirvo->loadingSprite())
            shell->onProcess(percent);
}

void Preloader::updatePhaseLoadingScene(const QString& text)
{
    callLoadingScene("onPhaseText", text);
    if (mainMirvo)
        if (IShellLoadingScreen* shell = mainMirvo->loadingSprite())
            shell->onPhaseText(text);
}

} // namespace mirvo
