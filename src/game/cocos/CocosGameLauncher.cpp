#include "game/cocos/CocosGameLauncher.h"
#include "general/delivery/ZipLoader.h"

#include "game/extensions/CocosGame.h"
#include "game/ModuleLoader.h"
#include "game/HubContext.h"
#include "game/IModuleSwitcher.h"
#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/ModuleOptions.h"
#include "platform/display/Display.h"
#include "platform/runtime/Json.h"
#include "general/utils/StringUtils.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <cmath>

namespace mirvo {

Q_LOGGING_CATEGORY(lcLaunch, "mirvo.cocos")

namespace {

// A text field of the launch record; absent and null stay unset.
std::optional<QString> text(const QJsonObject& record, const QString& key)
{
    const QJsonValue v = record.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return platform::json::toText(v);
}

// A whole number from a number or a decimal text; 0 otherwise.
qint64 integer(const QJsonObject& record, const QString& key)
{
    const QJsonValue v = record.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

} // namespace

CocosGameLauncher::CocosGameLauncher(IPreloader& hub, HubContext& context, IModuleSwitcher& switcher)
    : m_hub(hub), m_context(context), m_switcher(switcher)
{
}

CocosGameLauncher::~CocosGameLauncher()
{
    if (m_listening) {
        CocosGame::removeEventListener(CocosGameEvents::ENTER_GAME, m_enterListener);
        CocosGame::removeEventListener(CocosGameEvents::EXIT_GAME, m_exitListener);
    }
}

std::optional<QString> CocosGameLauncher::resolveModule(const QJsonValue& path)
{
    if (!path.isString())
        return std::nullopt;
    const QString name = path.toString();
    if (ConfigData::isValidModuleName(name) && ConfigData::hasModuleRecord(name))
        return name;
    // The Lobby hands over the records' configPath: find the module it belongs to.
    const QJsonObject modules = ConfigData::configData().value("modules").toObject();
    for (auto it = modules.begin(); it != modules.end(); ++it)
        if (ConfigData::isValidModuleName(it.key()) && it.value().toObject().value("configPath") == path)
            return it.key();
    return std::nullopt;
}

void CocosGameLauncher::launch(const QJsonObject& record)
{
    // 1. One pair of handlers for every launch, so each runner event is handled once.
    if (!m_listening) {
        m_listening = true;
        m_enterListener = CocosGame::addEventListener(CocosGameEvents::ENTER_GAME,
                                                      m_guard.wrap([this](platform::Event&) { onEnter(); }));
        m_exitListener = CocosGame::addEventListener(
            CocosGameEvents::EXIT_GAME, m_guard.wrap([this](platform::Event& e) { onExit(static_cast<CocosGameExitEvent&>(e)); }));
        // Opening the context routes the runner's notices to the handlers.
        CocosGame::context();
    }
    m_launchGuard.nextStep();
    m_running = false;

    // 2. Both packages are modules named by the record.
    const auto core = resolveModule(record.value("coreModulePath"));
    const auto game = resolveModule(record.value("gameModulePath"));
    if (!core || !game) {
        qCWarning(lcLaunch) << "Script-game launch names no known module.";
        fail(systemError(ERROR_UNKNOWN_MODULE));
        return;
    }

    // 3. Progress shares of the loader.
    const bool allDue = ConfigData::isModuleHasUpdate(*core) && ConfigData::isModuleHasUpdate(*game);
    HubProgress& progress = m_context.progress;
    progress.isDownloadAllCocos = allDue;
    progress.isLoadGameCocos = true;
    progress.numLoadGameCocos = 1;

    // 4.-5. The loading scene over the Lobby, which stays where it is.
    m_switcher.showLoadingScene(platform::json::toInt(record.value("gameType")),
                                platform::json::toInt(record.value("gameId")));
    ModuleLoader& loader = ModuleLoader::getInstance();
    IModuleSwitcher* switcher = &m_switcher;
    loader.onProgressCallback = [switcher](double p) { switcher->updateLoadingScene(p); };
    loader.onProgressPhaseCallback = [switcher](const QString& t) { switcher->updatePhaseLoadingScene(t); };

    // 6.-7. The core, then the game, each brought up to date without code.
    auto onError = m_launchGuard.wrap([this](const QString& name, const platform::Error& why) {
        qCWarning(lcLaunch) << "Script-game package" << name << "not delivered.";
        if (why.code == ZipLoader::NotEnoughSpace) {
            // The disk-space notice is showing and leads back to the Lobby.
            m_running = false;
            return;
        }
        fail(generalText(AppInfo::getInstance().isNetwork ? "ConnectionTimeout" : "CheckInternet"));
    });
    const QString coreName = *core, gameName = *game;
    loader.loadModule(
        coreName,
        m_launchGuard.wrap([this, record, coreName, gameName, onError](const QString&, ModuleClass) {
            m_context.progress.numLoadGameCocos = 2;
            ModuleLoader::getInstance().loadModule(
                gameName,
                m_launchGuard.wrap([this, record, coreName, gameName](const QString&, ModuleClass) {
                    installed(record, coreName, gameName);
                }),
                false, onError);
        }),
        false, onError);
}

void CocosGameLauncher::installed(const QJsonObject& r, const QString& core, const QString& game)
{
    // 8. The application record: the two storage folders and the launch record's fields.
    m_app = CocosGameConfigApp{};
    m_app.coreModulePath = ConfigData::getModulePath(core);
    m_app.gameModulePath = ConfigData::getModulePath(game);
    m_app.encryptDataKey = text(r, "encryptDataKey");
    m_app.encryptNameKey = text(r, "encryptNameKey");
    m_app.appId = integer(r, "appId");
    m_app.channelId = integer(r, "channelId");
    m_app.platformId = integer(r, "platformId");
    m_app.versionCode = integer(r, "versionCode");
    m_app.bundleId = text(r, "bundleId");
    m_app.deviceId = text(r, "deviceId");
    m_app.deviceInfo = text(r, "deviceInfo");
    m_app.deviceModel = text(r, "deviceModel");
    m_app.deviceOsVersion = text(r, "deviceOsVersion");
    m_app.pushToken = text(r, "pushToken");
    m_app.wsAPI = text(r, "wsAPI");
    m_app.wsAdsKey = text(r, "wsAdsKey");
    m_app.wsAdsAPI = text(r, "wsAdsAPI");
    m_app.versionName = text(r, "versionName");
    m_app.versionGame = text(r, "versionGame");
    m_app.countryCode = text(r, "countryCode");
    m_app.languageCode = text(r, "languageCode");

    // 9. The game record, with the bet gate and the configuration's links as extras.
    const QJsonObject& config = m_hub.getConfigData();
    UserInfo* user = m_hub.userInfo();
    QJsonObject extras{{"RULES_ACTION", compact(QJsonObject{{"vipLevel", user ? user->VipLevel() : 0},
                                                            {"vipLevelCheck", m_context.vipLevelCheck},
                                                            {"betCoinCheck", m_context.betCoinCheck}})}};
    for (const char* key : {"OUT_LINK", "TUTORIAL_LINK"})
        if (config.value(key).isObject())
            extras.insert(key, compact(config.value(key).toObject()));
    m_game = CocosGameConfigGame{};
    m_game.extras = compact(extras);
    m_game.gameId = integer(r, "gameId");
    m_game.gameHost = text(r, "gameHost");
    m_game.gameFlashVar = text(r, "gameFlashVar");
    m_game.countryCode = text(r, "countryCode");
    m_game.languageCode = text(r, "languageCode");
    m_game.userId = integer(r, "userId");
    m_game.userToken = text(r, "userToken");
    m_game.userName = text(r, "userName");
    m_game.userDisplayName = text(r, "userDisplayName");
    m_game.gamePort = integer(r, "gamePort");
    const bool sound = !AppInfo::getInstance().getKeyIsMute();
    m_game.isMusicEnabled = m_game.isSoundEnabled = sound;

    // 10. Start the runner.
    m_context.progress.isDownloadFile = false;
    if (!CocosGame::startGame(m_app, m_game)) {
        fail(systemError(ERROR_RUNNER_REFUSED));
        return;
    }
    m_running = true;
}

QString CocosGameLauncher::generalText(const QString& key) const
{
    ILanguageManager* texts = m_hub.languageManager();
    return texts ? texts->textGeneral(key) : key;
}

QString CocosGameLauncher::systemError(int code) const
{
    return StringUtils::formatString(generalText("system_error"), code);
}

void CocosGameLauncher::fail(const QString& message)
{
    m_running = false;
    // The Lobby is still under the loading scene: the message leads back to it.
    m_hub.popupNotify()->showNotifyAccept(message, m_guard.wrap([this] {
        if (m_switcher.isLoadingSceneShown())
            m_switcher.hideLoadingScene();
    }),
                                          false);
}

void CocosGameLauncher::onEnter()
{
    if (!m_running)
        return;
    if (platform::Display* display = platform::Display::current())
        display->stop();
    m_switcher.setHubVisible(false);
}

void CocosGameLauncher::onExit(const CocosGameExitEvent& event)
{
    // Only the game this hub started ends here, once.
    if (!m_running)
        return;
    m_running = false;
    if (platform::Display* display = platform::Display::current())
        display->start();
    m_switcher.setHubVisible(true);
    // The exit record of the game that just ended replaces whatever the hub
    // read at start; its copy in the runner's storage is consumed so that the
    // next start does not see it again.
    m_switcher.setCocosExitInfo(event.toRecord());
    CocosGame::clearExitGameInfo();
    auto options = std::make_shared<ModuleOptions>();
    options->isOpenPurchase = event.reason == CocosGame::REASON_PURCHASING;
    m_switcher.returnToLobby(options);
}

} // namespace mirvo
