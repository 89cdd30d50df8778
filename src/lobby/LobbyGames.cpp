// The Lobby's game launches: script-engine games through the hub's runner,
// module games through the hub's module loader, and what a Lobby built by a
// game's return does with the runner's exit record.
#include "lobby/Lobby.h"

#include "general/contract/IDeviceInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ModuleGameJoin.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {

// The room kind and server kind of a launch's "gs".
struct StartKinds {
    int kid;
    int st;
};
constexpr int FISHING_GAME = 500;

QJsonObject moduleRecords(IPreloader* hub)
{
    return hub ? hub->getConfigData().value("modules").toObject() : QJsonObject();
}

} // namespace

QString Lobby::getNameModuleByGameId(int gameType, int gameId) const
{
    const QJsonObject modules = moduleRecords(preloader);
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        const QJsonObject record = it.value().toObject();
        if (json::toNumber(record.value(K::GAME_TYPE_IN_CONFIG)) == gameType &&
            json::toNumber(record.value(K::GAME_ID)) == gameId)
            return it.key();
    }
    return {};
}

QString Lobby::textGame(const QString& key) const
{
    ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
    return texts ? texts->textGame(key) : key;
}

void Lobby::addPendingRecentGame()
{
    if (!middle || !middle->dataGamesRecent)
        return;
    middle->loadIconGameRecent();
    middle->dataGamesRecent.reset();
}

void Lobby::sendGameStart(int gameId, int kid, int st, std::function<void(const WebReply&)> onReply,
                          std::function<void()> onFail)
{
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws) {
        platform::post(std::move(onFail));
        return;
    }
    ws->call({QJsonObject{{"an", "gs"}}, QJsonObject{{"gid", gameId}}, QJsonObject{{"kid", kid}},
              QJsonObject{{"st", st}}},
             [onReply = std::move(onReply), onFail = std::move(onFail)](const WebReply& reply) {
                 if (reply.received())
                     onReply(reply);
                 else
                     onFail();
             });
}

void Lobby::loadModuleByCocosGame(int gameType, int gameId)
{
    AppInfo& app = AppInfo::getInstance();
    if (!app.isNetwork) {
        ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(texts ? texts->textGeneral("CheckInternet") : QStringLiteral("CheckInternet"));
        return;
    }
    const QString moduleName = getNameModuleByGameId(gameType, gameId);
    if (moduleName.isEmpty()) {
        if (popupManager)
            popupManager->showNotifyError(textGame("key_coming_soon"));
        return;
    }
    if (_isGameLoading)
        return;
    _isGameLoading = true;
    sendGameStart(
        gameId, 0, 1,
        m_guard.wrap([this, gameType, gameId, moduleName](const WebReply& reply) {
            _isGameLoading = false;
            if (reply.enciphered())
                return;
            if (waitingScence)
                waitingScence->hide();
            if (!reply.codeIs(K::SUCCESS)) {
                if (popupManager)
                    popupManager->showNotifyByErrorCode(reply.noticeCode());
                return;
            }
            const QJsonObject d = reply.data().raw();
            const QJsonObject modules = moduleRecords(preloader);
            // Without the engine's or the game's record the runner cannot start: say so.
            if (!modules.contains("CocosCore") || !modules.contains(moduleName)) {
                if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
                    notify->showNotifyAccept(textGame("key_err_fail_run_js_game"));
                return;
            }
            // The runner connects to this address: an unusable one goes no further.
            if (!ModuleGameJoin::isUsableGameServer(d.value(K::API_GS_GAME_HOST).toString(),
                                                    d.value(K::API_GS_GAME_PORT))) {
                if (popupManager)
                    popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
                return;
            }
            launchCocosGame(gameType, gameId, d, modules.value("CocosCore").toObject().value("configPath").toString(),
                            modules.value(moduleName).toObject().value("configPath").toString());
        }),
        m_guard.wrap([this] {
            _isGameLoading = false;
            if (waitingScence)
                waitingScence->hide();
            if (popupManager)
                popupManager->showNotifyByErrorCode(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
        }));
}

QJsonObject Lobby::cocosLaunchRecord(int gameType, int gameId, const QJsonObject& d, const QString& corePath,
                                     const QString& gamePath) const
{
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    IDeviceInfo* device = preloader ? preloader->deviceInfo() : nullptr;
    const QJsonObject config = preloader ? preloader->getConfigData() : QJsonObject();
    const int channel = user ? user->ChannelID() : 0;
    return QJsonObject{
        {"appId", channel},
        {"channelId", channel},
        {"platformId", device ? device->PlatformID() : QString()},
        {"versionCode", 1},
        {"userId", user ? user->UserID() : 0},
        {"userName", user ? user->NickName() : QString()},
        {"userDisplayName", user ? user->DisplayName() : QString()},
        {"userToken", user ? user->Token() : QString()},
        {"userCoin", user ? user->Coin() : 0.0},
        {"userLevel", 0},
        {"userVipLevel", user ? user->VipLevel() : 0},
        {"userTotalExp", 0},
        {"userAvatar", user ? user->Avatar() : QString()},
        {"userAvatarChecksum", ""},
        {"userEmail", user ? user->email() : QString()},
        {"userPhone", user ? user->phone() : QString()},
        {"userExtras", ""},
        {"gameType", gameType},
        {"gameId", gameId},
        {"gameHost", d.value(K::API_GS_GAME_HOST)},
        {"gamePort", d.value(K::API_GS_GAME_PORT)},
        {"gameFlashVar", d.value(K::API_GS_GAME_FLASHVAR)},
        {"bundleId", device ? device->BundleID() : QString()},
        {"deviceId", device ? device->HardwareID() : QString()},
        {"deviceInfo", "Android"},
        {"deviceModel", device ? device->ModelName() : QString()},
        {"deviceOsVersion", device ? device->ModelVersion() : QString()},
        {"wsAPI", config.value("wsFullPath")},
        {"wsAdsKey", ""},
        {"wsAdsAPI", ""},
        {"versionName", config.value("appVersion")},
        {"versionGame", ""},
        {"countryCode", device ? device->SimCountry() : QString()},
        {"languageCode", AppInfo::getInstance().getKeyLanguage()},
        {"encryptDataKey", ""},
        {"encryptNameKey", ""},
        {"coreModulePath", corePath},
        {"gameModulePath", gamePath},
    };
}

void Lobby::launchCocosGame(int gameType, int gameId, const QJsonObject& d, const QString& corePath,
                            const QString& gamePath)
{
    addPendingRecentGame();
    AppInfo& app = AppInfo::getInstance();
    app.setKeyRunTypeGame(K::LAST_PLAY_TYPE_GAME_COCOS);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
    if (preloader)
        preloader->loadModuleGameCocos(cocosLaunchRecord(gameType, gameId, d, corePath, gamePath));
}

void Lobby::loadModuleByFlashGame(int gameType, int gameId, ModuleOptionsPtr options)
{
    if (_isGameLoading)
        return;
    _isGameLoading = true;
    if (!options)
        options = std::make_shared<ModuleOptions>();
    options->roomKind = 1;
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
        user->setGameId(gameId);
    // A fresh join: any earlier reply is dropped with the earlier one.
    auto join = std::make_shared<ModuleGameJoin>(preloader, options);
    m_moduleGameJoin = join;
    const bool fishing = gameId == FISHING_GAME;
    // The answer goes to the join; this Lobby, while it lives, only learns the launch is over.
    auto over = m_guard.wrap([this] { _isGameLoading = false; });
    sendGameStart(
        gameId, fishing ? 1 : 0, 0,
        [join, fishing, over](const WebReply& reply) mutable {
            over();
            if (fishing)
                join->onGetFlashVarGameFishingSuccess(reply);
            else
                join->onGetFlashVarGameViaGameIdSuccess(reply);
        },
        [join, over]() mutable {
            over();
            join->onGetFlashVarGameFail();
        });
    addPendingRecentGame();
    AppInfo& app = AppInfo::getInstance();
    app.setKeyRunTypeGame(K::LAST_PLAY_TYPE_GAME_FLASH);
    (void)app.saveValueSetting(); // a write that cannot happen now is noted by the store
    if (preloader)
        preloader->loadModuleGame(
            getNameModuleByGameId(gameType, gameId),
            [join](const QString& name, ModuleClass moduleClass) { join->moduleGameFlashLoaded(name, moduleClass); },
            gameType, gameId);
}

void Lobby::_cocosGameExit()
{
    if (AppInfo::getInstance().getKeyRunTypeGame() != unsigned(K::LAST_PLAY_TYPE_GAME_COCOS) || !preloader)
        return;
    const std::optional<QJsonObject> exit = preloader->cocosExitInfo();
    if (!exit)
        return;
    // The runner's record may hold the reason as a number or its text.
    const int reason = ReplyValue::int32(QJsonValue(json::toNumber(exit->value("reason")))).value_or(0);
    if (reason == 0)
        return;
    _cocosExitInfo = *exit;
    IPopupNotify* notify = preloader->popupNotify();
    switch (reason) {
    case K::REASON_CANT_RUN_GAME:
        if (notify)
            notify->showNotifyAccept(textGame("key_err_fail_run_js_game"));
        break;
    case K::REASON_DISCONNECTED:
        if (notify)
            notify->showNotifyAccept(textGame("key_cannot_play_game_error_network"));
        break;
    case K::REASON_PURCHASING:
        _isOpenPurchase = true;
        break;
    default:
        break;
    }
}

} // namespace mirvo::lobby
