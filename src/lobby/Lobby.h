#pragma once

#include "general/contract/ModuleGame.h"
#include "lobby/components/LobbyBars.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/manager/WaitingScence.h"
#include "platform/display/Image.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>

#include <memory>

namespace mirvo {
class SpineManager;
}

namespace mirvo::lobby {

// The Lobby module's main object and the Lobby screen: background, bars,
// the popup layers, the busy overlay and the effect layer; it reads the
// server configuration and signs the player in with the cached record.
class Lobby : public ModuleGame, public ILobbyHost {
public:
    Lobby(IPreloader* hub, ModuleOptionsPtr options = nullptr);
    ~Lobby() override;

    // The most recently constructed Lobby, while it lives.
    static Lobby* getInstance() { return _instance; }
    static inline platform::AssetManager* _assetManager = nullptr;

    void enter(ModuleOptionsPtr options = nullptr) override;
    void clear() override;

    void showBehindLobby(bool isVisible) override;
    WaitingScence* waiting() override { return waitingScence.get(); }
    void logoutNotClearCache() override;
    void initDataUser();
    void updateDepositInfo();
    void openLinkTelegram();
    void _actionHandleBack();
    PanelBroadCast* broadCast() const { return _panelBroadcast.get(); }

    // The award layers, made on first need: the spin and VIP layers directly
    // below the banner layer, the wheel layer directly below the busy overlay.
    PopupManager* getSpinManager();
    PopupManager* getVipManager();
    PopupManager* getWheelManager();
    void onShowPopupAwardCoin(double coin, int typeBroadcast = 0);
    void onShowAwardCoinInOneSignal(double coin, int typeBroadcast = 0);
    void onShowPopupObtain(const QJsonValue& obj);
    void onShowPopupWheel(const QJsonValue& payload);
    // The user record takes LoginApi::myCoin and the header is refilled.
    void updateCoinAfterFlyBonusLogin();
    void _afterRegisterSuccess();

    platform::AssetManager* assetManager = nullptr;
    SpineManager* spineManager = nullptr;
    std::shared_ptr<PopupManager> popupManager;
    std::shared_ptr<PopupManager> bannerManager;
    std::shared_ptr<PopupManager> vipManager;
    std::shared_ptr<PopupManager> spinManager;
    std::shared_ptr<PopupManager> wheelManager;
    std::shared_ptr<WaitingScence> waitingScence;
    std::shared_ptr<EffectManager> effectManager;
    std::shared_ptr<Header> header;
    std::shared_ptr<Middle> middle;
    std::shared_ptr<Footer> footer;
    std::shared_ptr<platform::Image> bg;

    unsigned stepTutorialPlay = 0;
    bool isGetConfigSuccess() const { return _isGetConfigSuccess; }
    bool isOpenPurchase() const { return _isOpenPurchase; }
    // Addresses a reply may write into the configuration: http or https with a host.
    static bool isUsableAddress(const QString& url);
    // Applies a "gc" payload; `raw` is the reply's d (for "up" when enciphered).
    static void applyServerConfig(QJsonObject& config, const QJsonObject& payload, const QJsonObject& raw);

private:
    void _getConfigServer();
    void _getListGame();
    void _getListBanner();
    void _callLogin();
    void _onUpdateUserInfoFail(int code);
    void _afterLoginSuccessByCache();
    void _afterLoginSuccess(bool isUpdateHaveDeposit);
    std::shared_ptr<PopupManager> makeLayer(platform::DisplayObject* below);
    void _afterLogoutSuccess();
    void onChangeStateNetwork(bool reachable = true, bool mobileData = false) override;
    QString cachedToken() const;

    static inline Lobby* _instance = nullptr;
    std::shared_ptr<PanelBroadCast> _panelBroadcast;
    bool _isGetConfigSuccess = false;
    bool _isOpenPurchase = false;
    // The token is renewed at most once per sign-in attempt.
    bool m_renewedThisAttempt = false;
    bool m_cleared = false;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
