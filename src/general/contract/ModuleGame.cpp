#include "general/contract/ModuleGame.h"

#include "general/socket/SocketController.h"
#include "general/state/AppInfo.h"
#include "general/socket/InfoSocketModel.h"
#include "general/state/UserInfo.h"
#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "platform/display/Juggler.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/EffectTouch.h"

#include <QDebug>

namespace mirvo {

ModuleGame::ModuleGame(IPreloader* hub, ModuleOptionsPtr options)
    : preloader(hub), moduleOptions(std::move(options)), moduleLobbyOptions(std::make_shared<ModuleOptions>())
{
    AppInfo::getInstance().callBackNetwork =
        m_guard.wrap([this](bool reachable, bool mobileData) { onChangeStateNetwork(reachable, mobileData); });
}

ModuleGame::~ModuleGame() = default;

QString ModuleGame::textGeneral(const QString& key) const
{
    ILanguageManager* lm = preloader ? preloader->languageManager() : nullptr;
    return lm ? lm->textGeneral(key) : key;
}

void ModuleGame::onChangeStateNetwork(bool reachable, bool)
{
    if (!reachable || !socketController || socketController->isConnected())
        return;
    if (socketController->isWaitingConnect)
        socketController->resetReconnect();
    else
        socketController->tryToReconnect();
}

void ModuleGame::initControllers()
{
    if (!preloader)
        return;
    socketController = preloader->socketController();
    if (!socketController)
        return;
    socketController->reset();
    auto guard = [this](void (ModuleGame::*handler)(const InfoSocketModel&)) {
        return m_guard.wrap([this, handler](const InfoSocketModel& info) {
            if (!isDestroyed)
                (this->*handler)(info);
        });
    };
    socketController->callbackConnect = guard(&ModuleGame::onConnected);
    socketController->callbackClose = guard(&ModuleGame::onSocketClose);
    socketController->callbackIOError = guard(&ModuleGame::onSocketIOError);
    socketController->callbackSecurityError = guard(&ModuleGame::onSocketIOError);
    socketController->callbackTryToReconnectComplete = guard(&ModuleGame::onReconnectError);
    socketController->callbackRepeatReconnect = guard(&ModuleGame::onRepeatReconnect);
}

void ModuleGame::enter(ModuleOptionsPtr)
{
    initControllers();
    connectServer();
}

void ModuleGame::connectServer()
{
    if (!socketController || !preloader)
        return;
    QString host;
    int port = 0;
    if (UserInfo* user = preloader->userInfo()) {
        host = user->ServerGame().hostName;
        port = user->ServerGame().port;
    }
    if (const auto config = preloader->configGame()) {
        const QJsonValue custom = config->value("CustomServer");
        // Only the Boolean true switches the server; the text "true" does not.
        if (custom.isObject() && custom.toObject().value("Enable") == QJsonValue(true)) {
            host = custom.toObject().value("HostName").toString();
            port = platform::json::toInt(custom.toObject().value("Port"));
        }
    }
    socketController->connect(host, port);
}

void ModuleGame::onConnected(const InfoSocketModel&) {}
void ModuleGame::onSocketClose(const InfoSocketModel&) {}

void ModuleGame::onSocketIOError(const InfoSocketModel&)
{
    if (socketController && socketController->isRunningReconnect())
        return;
    onReconnectError(InfoSocketModel());
}

void ModuleGame::onReconnectError(const InfoSocketModel&)
{
    if (!preloader || !preloader->popupNotify())
        return;
    preloader->popupNotify()->showNotifyAccept(textGeneral("ConnectionTimeout"), m_guard.wrap([this] { returnToLobby(); }));
}

void ModuleGame::onRepeatReconnect(const InfoSocketModel& info)
{
    if (!preloader || !preloader->popupNotify())
        return;
    preloader->popupNotify()->showNotifyCustom(
        StringUtils::formatString(textGeneral("ReconnectMessage"), info.countRepeatReconnect), textGeneral("txtClose"), {},
        textGeneral("txtQuit"), m_guard.wrap([this] { returnToLobby(); }));
}

void ModuleGame::onLoginSuccess(const QJsonObject&)
{
    if (preloader)
        preloader->hideLoadingScene();
    isLoginSuccess = true;
}

double ModuleGame::returnWaitSeconds() const
{
    if (preloader) {
        if (const auto config = preloader->configGame()) {
            const QJsonValue v = config->value("TimeWaitReturnToLobby");
            if (!v.isUndefined() && !v.isNull())
                return std::max(0.0, platform::json::toNumber(v));
        }
    }
    return 5;
}

void ModuleGame::returnToLobby(bool isOpenPurchase)
{
    if (isReturnToLobby)
        return;
    isReturnToLobby = true;
    moduleLobbyOptions->isOpenPurchase = isOpenPurchase;
    const double wait = returnWaitSeconds();
    if (isLoginSuccess && socketController && socketController->isConnected()) {
        userUp();
        if (isDestroyed)
            return;
        platform::Juggler::main().delayCall(m_guard.wrap([this] { onUserUp(); }), wait, this);
        return;
    }
    onUserUp();
}

void ModuleGame::userUp() { onUserUp(); }

void ModuleGame::onUserUp()
{
    if (isDestroyed || !preloader)
        return;
    // Keep the box state before the hub tears this module down.
    IPopupNotify* box = preloader->popupNotify();
    preloader->returnToLobby(moduleLobbyOptions);
    if (box && box->isShow())
        box->hide();
}

void ModuleGame::clear()
{
    if (isDestroyed)
        return;
    isDestroyed = true;
    if (socketController) {
        socketController->destroy();
        socketController = nullptr;
    }
    platform::Juggler::main().purge();
}

QString ModuleGame::getMappedAvatar(const QString& avatar) const
{
    const QString host = AppInfo::getInstance().getConfigObj().value("OUT_LINK").toObject().value("ImageHost").toString();
    if (avatar.isEmpty())
        return host + "noimage.gif";
    if (avatar.contains("http://") || avatar.contains("https://"))
        return avatar;
    return host + avatar;
}

void ModuleGame::playEffectTouch(double x, double y)
{
    if (!effectTouch) {
        QString error;
        effectTouch = EffectTouch::create(preloader, &error);
        if (!effectTouch) {
            qWarning().noquote() << "tap flash not shown:" << error;
            return;
        }
        addChild(effectTouch);
    }
    effectTouch->play(x, y);
}

} // namespace mirvo
