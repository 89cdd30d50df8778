#pragma once

#include "general/contract/ModuleOptions.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace mirvo {

class IPreloader;
class InfoSocketModel;
class SocketController;
class EffectTouch;

// The base of every module's main object: a display container the hub
// builds with itself and the options, places in its module layer and
// enters. It gives a game module its game-server plumbing (the hub's one
// socket client, the reconnect and time-out messages) and leaves for the
// Lobby exactly once.
class ModuleGame : public platform::Sprite {
public:
    explicit ModuleGame(IPreloader* hub, ModuleOptionsPtr options = nullptr);
    ~ModuleGame() override;

    IPreloader* preloader = nullptr;
    ModuleOptionsPtr moduleOptions;
    ModuleOptionsPtr moduleLobbyOptions;
    // The hub's socket client while the module holds it (enter to clear).
    SocketController* socketController = nullptr;
    bool isLoginSuccess = false;
    bool isReturnToLobby = false;
    bool isDestroyed = false;

    virtual void enter(ModuleOptionsPtr options = nullptr);
    virtual void connectServer();
    virtual void onConnected(const InfoSocketModel& info);
    virtual void onSocketClose(const InfoSocketModel& info);
    virtual void onSocketIOError(const InfoSocketModel& info);
    virtual void onReconnectError(const InfoSocketModel& info);
    virtual void onLoginSuccess(const QJsonObject& user = {});
    virtual void returnToLobby(bool isOpenPurchase = false);
    void returnToDeposit() { returnToLobby(true); }
    // The farewell step before leaving; the base goes straight on.
    virtual void userUp();
    virtual void onUserUp();
    virtual void clear();
    QString getMappedAvatar(const QString& avatar) const;
    void playEffectTouch(double x, double y);

    // Seconds the return waits for the farewell step (the module file's
    // TimeWaitReturnToLobby, 5 when absent).
    double returnWaitSeconds() const;

protected:
    virtual void onChangeStateNetwork(bool reachable = true, bool mobileData = false);
    virtual void initControllers();
    virtual void onRepeatReconnect(const InfoSocketModel& info);
    // Texts of the hub's general table.
    QString textGeneral(const QString& key) const;

    std::shared_ptr<EffectTouch> effectTouch;

private:
    // Handlers installed on shared services outlive nothing: wrapped by this
    // guard, they do nothing once the module is gone.
    platform::LifetimeGuard m_guard;
};

using ModuleGamePtr = std::shared_ptr<ModuleGame>;

} // namespace mirvo
