/*
 * Swaps the module on screen: a load tears down the old module, raises the loading scene and hands
 * the request to the ModuleLoader singleton, whose answer comes back through a pending callback. A
 * module's name and class are recorded when its load succeeds, and the teardown later uses that
 * name to find the texts and asset sets to drop. A failed load ends in a prompt that leads to the
 * Lobby. Options meant for the next Lobby wait in a member until a module is added without options
 * of its own. The bet gate compares the user's level and bet with thresholds kept in the hub
 * context, which each load may change.
 */
#include "game/ModuleSwitcher.h"

#include "game/HubContext.h"
#include "game/HubServices.h"
#include "game/ModuleLoader.h"
#include "game/Preloader.h"
#include "game/cocos/CocosGameLauncher.h"
#include "game/data/LanguageManager.h"
#include "game/device/DeviceInfo.h"
#include "game/extensions/OneSignal.h"
#include "game/popups/PopupNotify.h"
#include "general/contract/IMainMirvo.h"
#include "general/contract/ILoadingScene.h"
#include "general/contract/IPlugin.h"
#include "general/contract/ModuleGame.h"
#include "general/delivery/ConfigData.h"
#include "general/delivery/ZipLoader.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/PlaceholderArt.h"
#include "general/widgets/SpineManager.h"
#include "general/widgets/ToastManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Display.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Json.h"

#include <QJsonArray>
#include <QLoggingCategory>

namespace mirvo {

Q_LOGGING_CATEGORY(lcHub, "mirvo.hub")

using platform::json::isTruthy;
using platform::json::toInt;

namespace {

// Stand in for a resident module that offers no typed operations.
class NoLoadingScene final : public ILoadingScene {
public:
    void onProcess(double) override {}
    void onPhaseText(const QString&) override {}
    void parserDataLoading(const QJsonObject&) override {}
    void returnToScene() override {}
    void destroy() override {}
    void resetScene() override {}
};

class NoPlugin final : public IPlugin {
public:
    void showFishingAchievement(const std::optional<QJsonObject>&) override {}
    void showFishingCongrat(double) override {}
    void showFishingDoneAchievement() override {}
    void clearPlugin() override {}
    void initAds() override {}
    void initBannerAdverts() override {}
    void initRewardedVideoAds() override {}
    void destroyAds() override {}
    void callAction() override {}
};

NoLoadingScene noLoadingScene;
NoPlugin noPlugin;

// The module's typed operations, or the no-op stand-in with a warning.
template <class Ops>
Ops* operationsOf(const std::shared_ptr<ModuleGame>& module, Ops* none, const char* moduleName)
{
    if (!module)
        return nullptr;
    // The result points into the module itself, so it is good only while the setter's shared
    // pointer keeps that module alive.
    if (auto* ops = dynamic_cast<Ops*>(module.get()))
        return ops;
    qCWarning(lcHub) << "The" << moduleName << "module offers none of its operations; the hub's calls to it do nothing.";
    return none;
}

} // namespace

ModuleSwitcher::ModuleSwitcher(Preloader& hub, HubContext& context, HubServices& services)
    : m_hub(hub), m_context(context), m_services(services)
{
}

ModuleSwitcher::~ModuleSwitcher() = default;

void ModuleSwitcher::setPlugin(std::shared_ptr<ModuleGame> plugin)
{
    // The operations are looked up before the move: afterwards the parameter would be empty and
    // the lookup would give null. Setting both members together lets the rest of the class test
    // one and use the other.
    m_pluginOps = operationsOf<IPlugin>(plugin, &noPlugin, "Plugin");
    m_plugin = std::move(plugin);
}

void ModuleSwitcher::setLoadingScene(std::shared_ptr<ModuleGame> scene)
{
    m_sceneOps = operationsOf<ILoadingScene>(scene, &noLoadingScene, "LoadingScene");
    m_loadingScene = std::move(scene);
}

// --- loading a module -------------------------------------------------------

void ModuleSwitcher::loadModuleGame(const QString& moduleName, IPreloader::ModuleLoadedCallback callback, int gameType,
                                    int gameId)
{
    // The threshold is set ahead of the early return, so it changes even when there is no loading
    // scene and the load is not started. In that case neither the callback nor the failure prompt
    // runs.
    thresholdForGame(gameId);
    if (!m_loadingScene)
        return;
    m_pendingLoad = std::move(callback);
    hideCurrentModule();
    showLoadingScene(gameType, gameId);
    ModuleLoader& loader = ModuleLoader::getInstance();
    loader.onProgressCallback = [this](double p) { updateLoadingScene(p); };
    loader.onProgressPhaseCallback = [this](const QString& t) { updatePhaseLoadingScene(t); };
    loader.loadModule(
        moduleName,
        m_guard.wrap([this](const QString& name, ModuleClass cls) {
            m_context.progress.isDownloadFile = false;
            // Recorded before the callback runs, so that a teardown started from inside it, or one
            // that comes before the module is added, still knows which texts and asset sets to
            // remove.
            m_moduleName = name;
            m_moduleClass = cls;
            // The callback is moved out and the member emptied before the call, because the
            // callback may start another load that fills the member again. The explicit null is
            // needed since a moved-from std::function has no specified content.
            if (auto cb = std::move(m_pendingLoad)) {
                m_pendingLoad = nullptr;
                cb(name, cls);
            }
        }),
        true,
        m_guard.wrap([this, moduleName](const QString&, const platform::Error& why) {
            // The previous module is gone already: the Lobby is tried again,
            // a game leads back to the Lobby.
            m_pendingLoad = nullptr;
            if (moduleName == "Lobby")
                m_services.showLoadFailure(why, [this] { loadLobby(); });
            else
                m_services.showLoadFailure(why, [this] { returnToLobby(); });
        }));
}

void ModuleSwitcher::loadLobby()
{
    // With both ids at 0 the loading scene gets no game record, and the level threshold is chosen
    // as for game id 0.
    loadModuleGame(
        "Lobby", m_guard.wrap([this](const QString& name, ModuleClass cls) { addChildModuleGame(name, std::move(cls)); }),
        0, 0);
}

void ModuleSwitcher::addChildModuleGame(const QString& moduleName, ModuleClass moduleClass, ModuleOptionsPtr options)
{
    // Options given by the caller win and leave the saved ones waiting. Otherwise the saved ones
    // are used up here, so they reach one module only.
    if (!options && m_savedOptions) {
        options = m_savedOptions;
        m_savedOptions = nullptr;
    }
    if (!moduleClass)
        return;
    m_currentModule = moduleClass(&m_hub, options);
    // The start's art begun ahead that the Lobby, now built, and the loading
    // scene did not take is not wanted.
    if (moduleName == "Lobby")
        PlaceholderArt::forgetPrepared();
    if (!m_currentModule)
        return;
    m_hub.moduleLayer()->addChild(m_currentModule);
    // Start-up timing: the first frame painted with the Lobby on its layer.
    if (moduleName == "Lobby")
        if (auto* display = platform::Display::current())
            display->markNextPaint(QStringLiteral("lobby-first-frame"));
    // Held for the call: enter may leave again at once.
    auto module = m_currentModule;
    module->enter(options);
    // The runner's exit record is for the module entered next, once: a later
    // Lobby must not act on it again.
    m_cocosExitInfo.reset();
}

void ModuleSwitcher::downResourceZipUrlByModuleName(const QString& moduleName, const QString& packageUrl,
                                                    std::function<void(const QString&)> callback)
{
    // A game may fill only its own folder.
    if (moduleName != m_moduleName || !ConfigData::isValidModuleName(moduleName))
        return;
    m_pendingResource = std::move(callback);
    // The package's download starts within the call.
    m_context.progress.isDownloadFile = true;
    InModuleLoader::getInstance().downLoadModuleUpdate(moduleName, packageUrl, m_guard.wrap([this](const QString& name) {
        // The slot is emptied before the call, so a repeated answer finds nothing to do and the
        // callback is free to request another package.
        if (!m_pendingResource)
            return;
        auto cb = std::move(m_pendingResource);
        m_pendingResource = nullptr;
        cb(name);
    }));
}

void ModuleSwitcher::loadModuleGameCocos(const QJsonObject& launchRecord)
{
    // Built at the first launch and kept for later ones. It holds references to the hub, the
    // context and this switcher.
    if (!m_cocosLauncher)
        m_cocosLauncher = std::make_unique<CocosGameLauncher>(m_hub, m_context, *this);
    m_cocosLauncher->launch(launchRecord);
}

// --- teardown ---------------------------------------------------------------

void ModuleSwitcher::retire(platform::DisplayObjectPtr object)
{
    // A module removed from inside one of its own calls stays alive until
    // that call has returned.
    m_retired.push_back(std::move(object));
    // The zero delay puts the release off to a later turn of the event loop, after the module's
    // own call has unwound.
    m_retireTimer.start(0, [this] { m_retired.clear(); });
}

void ModuleSwitcher::hideCurrentModule()
{
    if (m_currentModule) {
        auto module = m_currentModule;
        // Cleared before the module's own teardown, so that a call coming back here from clear()
        // finds no current module and does not tear it down twice. The local pointer keeps the
        // object alive meanwhile.
        m_currentModule = nullptr;
        module->clear();
        module->removeFromParent(true);
        retire(module);
    }
    // Empty when nothing has loaded since the last teardown. On the way to the Lobby this method
    // runs twice, from returnToLobby and again from loadModuleGame; the second pass skips this
    // block and only repeats the resets below.
    if (!m_moduleName.isEmpty()) {
        if (LanguageManager* texts = m_services.languageTables())
            texts->removeModuleData(m_moduleName);
        // These names must match ModuleLoader's languageSetName and assetSetName: for "Lobby" they
        // are "langAssetManagerLobby" and "LobbyAssetManager".
        m_services.assetManager()->removeChildManager("langAssetManager" + m_moduleName, false);
        m_services.assetManager()->removeChildManager(m_moduleName + "AssetManager", true);
    }
    if (SpineManager* spines = m_services.spineManager())
        spines->reset();
    if (ToastManager* toasts = m_services.toastManager())
        toasts->hide();
    // The box must not call into the module that is gone.
    if (PopupNotify* box = m_services.existingPopupNotify())
        box->clearCallbacks();
    if (DeviceInfo* device = m_services.deviceInfo()) {
        device->callBackKeyboardActive = nullptr;
        device->callBackKeyboardDeActive = nullptr;
    }
    if (OneSignal* push = m_services.oneSignal())
        push->callbackNotification = nullptr;
    // AppInfo is a singleton that outlives every module, so a callback left here could still reach
    // into the one just removed.
    AppInfo& app = AppInfo::getInstance();
    app.callBackHandleBack = nullptr;
    app.callBackNetwork = nullptr;
    app.callBackActiveApp = nullptr;
    m_moduleClass = nullptr;
    // Cleared last, because the removals above need it. From here on a resource request naming the
    // old module is refused until a load sets the name again.
    m_moduleName.clear();
}

void ModuleSwitcher::returnToLobby(ModuleOptionsPtr options)
{
    // Parked here because loadLobby takes no options; addChildModuleGame picks them up once the
    // Lobby's class arrives. A return without options also discards any that were still waiting.
    m_savedOptions = std::move(options);
    if (m_plugin)
        m_pluginOps->clearPlugin();
    hideCurrentModule();
    if (m_sceneOps)
        m_sceneOps->returnToScene();
    showLoadingScene();
    loadLobby();
}

// --- the loading scene --------------------------------------------------------

void ModuleSwitcher::showLoadingScene(int gameType, int gameId)
{
    if (!m_loadingScene)
        return;
    const auto& layer = m_hub.loadingLayer();
    // A scene outside the layer is faded in from alpha 0, after its old tweens are removed so that
    // they cannot pull against the new one. A repeated call during that fade changes nothing, so
    // the second call made by loadModuleGame does not restart it.
    if (m_loadingScene->parent() != layer.get()) {
        layer->addChild(m_loadingScene);
        platform::Juggler::main().removeTweens(m_loadingScene.get());
        m_loadingScene->setVisible(true);
        m_loadingScene->setAlpha(0);
        auto tween = std::make_shared<platform::Tween>(m_loadingScene, 0.2, platform::Transitions::LINEAR);
        tween->fadeTo(1);
        // The shell's loading screen goes only when the scene has reached full alpha, so that it
        // covers the background during the fade.
        tween->onComplete = m_guard.wrap([this] {
            if (m_context.mainMirvo)
                m_context.mainMirvo->destroyLoading();
        });
        platform::Juggler::main().add(tween);
    } else if (!platform::Juggler::main().containsTweens(m_loadingScene.get())) {
        // A module's teardown stops every tween, a fade-out of the scene
        // included: show it whole rather than stuck half faded.
        m_loadingScene->setVisible(true);
        m_loadingScene->setAlpha(1);
    }
    // One positive id is enough: type 0 with game 12 sends a record, while 0 and 0 sends none and
    // leaves the scene's data as it was.
    if (gameType > 0 || gameId > 0) {
        QJsonObject record{{"gameType", gameType}, {"gameId", gameId}};
        if (m_context.mainMirvo) {
            if (IShellLoadingScreen* shell = m_context.mainMirvo->loadingSprite()) {
                record.insert("txtPercent", shell->txtPercent());
                record.insert("txtPhase", shell->txtPhase());
            }
        }
        m_sceneOps->parserDataLoading(record);
    }
}

void ModuleSwitcher::hideLoadingScene()
{
    if (m_loadingScene) {
        auto scene = m_loadingScene;
        // This may cut a fade-in short, so destroyLoading is called directly below instead of
        // being left to that fade's completion.
        platform::Juggler::main().removeTweens(scene.get());
        if (m_context.mainMirvo)
            m_context.mainMirvo->destroyLoading();
        auto tween = std::make_shared<platform::Tween>(scene, 0.4, platform::Transitions::EASE_OUT);
        tween->fadeTo(0);
        std::weak_ptr<ModuleGame> weak = scene;
        tween->onComplete = m_guard.wrap([this, weak] {
            auto s = weak.lock();
            if (!s)
                return;
            m_sceneOps->destroy();
            // Taking the scene off its parent makes the next showLoadingScene fade it in afresh.
            // The object itself is kept in the member for reuse.
            s->removeFromParent(false);
            m_sceneOps->resetScene();
            s->setVisible(false);
        });
        platform::Juggler::main().add(tween);
    }
    if (m_context.progress.isFirstRun)
        m_context.progress.countModuleUnzip = 0;
}

// Goes by the parent and not by alpha, so the scene still counts as shown throughout its fade-out.
bool ModuleSwitcher::isLoadingSceneShown() const { return m_loadingScene && m_loadingScene->parent(); }

void ModuleSwitcher::updateLoadingScene(double percent)
{
    // Progress goes to the scene and to the shell's screen alike, since both can be present while
    // the scene fades in.
    if (m_sceneOps)
        m_sceneOps->onProcess(percent);
    if (m_context.mainMirvo)
        if (IShellLoadingScreen* shell = m_context.mainMirvo->loadingSprite())
            shell->onProcess(percent);
}

void ModuleSwitcher::updatePhaseLoadingScene(const QString& text)
{
    if (m_sceneOps)
        m_sceneOps->onPhaseText(text);
    if (m_context.mainMirvo)
        if (IShellLoadingScreen* shell = m_context.mainMirvo->loadingSprite())
            shell->onPhaseText(text);
}

void ModuleSwitcher::setHubVisible(bool visible) { m_hub.setVisible(visible); }

// --- bet gate ---------------------------------------------------------------

void ModuleSwitcher::takeBetThresholds()
{
    const QJsonObject rules = ConfigData::configData().value("RULES_ACTION").toObject();
    // A missing or otherwise untruthy value keeps the threshold already in the context, and the
    // two are judged separately.
    if (isTruthy(rules.value("BetCoinCheck")))
        m_context.betCoinCheck = platform::json::toNumber(rules.value("BetCoinCheck"));
    if (isTruthy(rules.value("VipLevelCheck")))
        m_context.vipLevelCheck = toInt(rules.value("VipLevelCheck"));
}

void ModuleSwitcher::thresholdForGame(int gameId)
{
    const QJsonObject rules = ConfigData::configData().value("RULES_ACTION").toObject();
    // Without a list the current level threshold stays as it is.
    if (!rules.value("GameNotCheck").isArray())
        return;
    bool listed = false;
    for (const QJsonValue& v : rules.value("GameNotCheck").toArray())
        if (v.isDouble() && v.toDouble() == gameId)
            listed = true;
    // With GameNotCheck [3, 7], VipLevelCheck 2 and VipLevelNotCheck 5, game 7 gets threshold 2
    // and game 4 gets 5.
    m_context.vipLevelCheck = toInt(listed ? rules.value("VipLevelCheck") : rules.value("VipLevelNotCheck"));
}

bool ModuleSwitcher::isVipLevelByGameFlash(double bet, bool showPrompt)
{
    UserInfo* user = m_services.userInfo();
    const int level = user ? user->HasUpdateInfo() : 0;
    // A bet is refused only when both conditions hold. With level threshold 2 and coin threshold
    // 1000, level 2 betting 1001 is refused, level 2 betting 1000 passes, and level 3 passes with
    // any bet. Without user data the level counts as 0.
    if (!(level <= m_context.vipLevelCheck && bet > m_context.betCoinCheck))
        return true;
    if (showPrompt) {
        LanguageManager* texts = m_services.languageTables();
        // The box does not hold up the answer: false is returned at once, and the callback later
        // takes the user to a Lobby whose options ask for the purchase view. Without language
        // tables the text key itself is shown.
        m_services.popupNotify()->showNotifyWithBuy(
            texts ? texts->textGeneral("key_text_limit_by_vip_level") : QStringLiteral("key_text_limit_by_vip_level"),
            m_guard.wrap([this] {
                auto options = std::make_shared<ModuleOptions>();
                options->isOpenPurchase = true;
                returnToLobby(options);
            }),
            {}, true);
    }
    return false;
}

} // namespace mirvo
