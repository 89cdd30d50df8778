#pragma once

#include "general/contract/ModuleGame.h"
#include "lobby/components/Footer.h"
#include "lobby/components/Header.h"
#include "lobby/components/Middle.h"
#include "lobby/components/broadcast/PanelBroadCast.h"
#include "lobby/manager/EffectManager.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/manager/WaitingScence.h"
#include "lobby/scene/TutorialScence.h"
#include "platform/display/Image.h"
#include "platform/runtime/Async.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace mirvo {
class ReplyFields;
class SpineManager;
class WebReply;
} // namespace mirvo

namespace mirvo::lobby {

class ModuleGameJoin;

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
    // The first-run tutorial's step machine: each operation acts only at its
    // own step (a play at the step before it), so hooks of popups opened
    // outside the tutorial change nothing.
    void initTutorialScene(unsigned step = 0);
    void playTutorialStep1();
    void playTutorialStep2();
    void playTutorialStep3();
    void playTutorialStep4();
    void playTutorialStep5();
    void playTutorialStep6();
    void playTutorialStep7();
    void playTutorialStep8();
    void playTutorialStep9();
    void playTutorialStep10();
    void resetTutorialStep1();
    void resetTutorialStep2();
    void resetTutorialStep3();
    void resetTutorialStep4();
    void resetTutorialStep5();
    void resetTutorialStep6();
    void resetTutorialStep7();
    void resetTutorialStep8();
    void resetTutorialStep10();
    void updateTutorialStep6();
    std::shared_ptr<TutorialScence> tutorialScence;
    // Room kept between the news ticker's end and the filter bar.
    static constexpr double TICKER_GAP = 12.0;
    // Step 6 starts on the mail list's reply; one that never comes starts it after this time.
    static constexpr double TUTORIAL_MAIL_TIMEOUT = 8.0;
    // Step 10 waits this long for the grid's tile of its game, then ends the tutorial.
    static constexpr double TUTORIAL_TILE_TIMEOUT = 5.0;
    void _actionHandleBack();
    PanelBroadCast* broadCast() const { return _panelBroadcast.get(); }

    // Game launches (tiles and the jackpot button).
    // The module record of (type, id), both compared as numbers; "" when none.
    QString getNameModuleByGameId(int gameType, int gameId) const;
    void loadModuleByCocosGame(int gameType, int gameId);
    void loadModuleByFlashGame(int gameType, int gameId, ModuleOptionsPtr options = nullptr);
    bool isGameLoading() const { return _isGameLoading; }

    // Device events, installed by enter.
    void _actionHandleNetwork(bool isReachable = true, bool isWWAN = false);
    void _actionKeyboardActive();
    void _actionKeyboardDeActive();
    void onNotification(const QJsonValue& payload);

    // Awards on their own layers.
    void onShowPopupAwardCoin(double coin, unsigned typeBroadcast = 0);
    void onShowPopupObtain(const QJsonValue& obj);
    void onShowAwardCoinInOneSignal(double coin, unsigned typeBroadcast = 0);
    void updateCoinAfterFlyBonusLogin();
    // The award layers, created on first use.
    PopupManager* vipLayer();
    PopupManager* spinLayer();
    PopupManager* wheelLayer();
    PopupManager* getSpinManager() { return spinLayer(); }
    PopupManager* getVipManager() { return vipLayer(); }
    PopupManager* getWheelManager() { return wheelLayer(); }
    bool isOneSignalUpdateIAP() const { return _isOneSignalUpdateIAP; }

    // The after-sign-in chain and the lists it loads.
    void _afterLoginSuccess(bool isUpdateHaveDeposit = true);
    // The account calls' registration callback.
    void _afterRegisterSuccess();
    void onShowPopupWheel(const QJsonValue& payload);
    // Loads or reloads the game list; an event's data {isReload: true} skips the cached grid.
    void getListGameAll(const platform::Event* event = nullptr);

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
    // Addresses a reply may write into the configuration or open: the network
    // layer's one address check (https with a host; loopback http where allowed).
    static bool isUsableAddress(const QString& url);
    // Applies a "gc" payload; `raw` is the reply's d (for "up" when enciphered).
    static void applyServerConfig(QJsonObject& config, const ReplyFields& payload, const ReplyFields& raw);

private:
    void _getConfigServer();
    void _processBanner();
    void _callLogin();
    void _onUpdateUserInfoFail(int code);
    void _afterLoginSuccessByCache();
    void _updateIsHaveDeposit();
    void _callRecieveAward();
    // Starts the first-run tutorial for a player the server does not count as done.
    void _callActionTutorial();
    void _showTutorialStep10(double waited);
    void _endTutorial();
    // The popup that was to bring the step after `opener` went before that step began: the
    // opener's control is lifted again (false when the opener is not the step, or still shows).
    bool _tutorialBackTo(unsigned opener);
    bool _isShownOnMainLayer(const ContentGeneral* content) const;
    void _cancelTutorialTimers();
    std::vector<std::shared_ptr<platform::Animatable>> m_tutorialTimers;
    void _afterLogoutSuccess();
    QString cachedToken() const;
    QString textGame(const QString& key) const;

    void addPendingRecentGame();
    void sendGameStart(int gameId, int kid, int st, std::function<void(const WebReply&)> onReply,
                       std::function<void()> onFail);
    QJsonObject cocosLaunchRecord(int gameType, int gameId, const QJsonObject& d, const QString& corePath,
                                  const QString& gamePath) const;
    void launchCocosGame(int gameType, int gameId, const QJsonObject& d, const QString& corePath,
                         const QString& gamePath);
    void _cocosGameExit();
    void _processNotification(const QJsonValue& payload);
    void _processObtained();
    std::shared_ptr<PopupManager> makeLayer(const std::shared_ptr<platform::DisplayObject>& below);

    static inline Lobby* _instance = nullptr;
    std::shared_ptr<PanelBroadCast> _panelBroadcast;
    bool _isGetConfigSuccess = false;
    bool _isOpenPurchase = false;
    bool _isOneSignalUpdateIAP = false;
    bool _isGameLoading = false;
    // The payment centre was opened for this Lobby's entry: no popup banner from its award steps.
    bool m_openedPurchaseForEntry = false;
    std::shared_ptr<ModuleGameJoin> m_moduleGameJoin;
    QJsonObject _cocosExitInfo;
    QJsonArray _arrayObtained;
    // The token is renewed at most once per sign-in attempt.
    bool m_renewedThisAttempt = false;
    bool m_cleared = false;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
