#pragma once

#include "core/MainLogic.h"
#include "core/MirvoLoadingScreen.h"
#include "core/MirvoPopupNotify.h"
#include "general/contract/IMainMirvo.h"
#include "general/contract/IPreloaderBridge.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {
class NetworkReachability;
}

namespace mirvo::core {

class ShellView;

// How a shell is set up; every field left as is takes the build's own.
struct ShellOptions {
    QString embedConfig;                   // "" : the built-in record
    QString configUrl, backupConfigUrl;    // "" : the built-in addresses
    std::optional<bool> development;       // unset: the build's kind
    std::optional<QSize> screenSize;       // unset: measured from the main screen
    bool window = true;                    // false: headless (no window)
    IShellModuleLoader* loader = nullptr;  // null: the shell's CoreLoader
    ConfigFetch fetch;                     // empty: the JSON fetch without storage copy
    std::function<void()> quit;            // empty: ends the event loop
    std::function<bool()> hasFreeSpace;    // empty: the storage volume's free space
    std::function<void()> beforeChain;     // empty: nothing; runs once just before the chain starts
};

// The application's first code: screen set-up, the shell's loading screen
// and notice, the start-up chain and the hand-over to the hub's bridge.
// After the hand-over it stays alive to forward activation, deactivation and
// network changes and to serve what the hub asks of it.
class Main : public QObject, public IMainMirvo, public IShellHost, public INoticeOwner {
public:
    static constexpr int STAGE_WIDTH = 1280;
    static constexpr int STAGE_HEIGHT = 720;

    using Options = ShellOptions;

    Main();
    explicit Main(Options options);
    ~Main() override;

    // --- what the hub uses ---
    QString EmbedConfig() const override { return m_embedConfig; }
    bool isNetwork() const override { return m_isNetwork; }
    void setNetworkFunction(NetworkFunction fn) override { networkFunction = std::move(fn); }
    IShellLoadingScreen* loadingSprite() override { return m_loadingSprite.get(); }
    void destroyLoading() override;
    void showPopupNotifyOverStorage(const QString& msg) override;
    bool isClearVersionOld() const override { return m_mainLogic && m_mainLogic->isClearVersionOld(); }
    void setMobileFirstRun(const QString& value) override;

    // --- inside the shell ---
    void showPopupNotifyLoseNetwork() override;
    void retryLoadConfig() override;
    void retryCheckStorage() override;
    void exitApp() override;

    // Application activation (forwarded to the bridge after the hand-over).
    void onActivate();
    void onDeactivate();

    // --- state, for the application and its tests ---
    NetworkFunction networkFunction;
    MainLogic* mainLogic() const { return m_mainLogic.get(); }
    IPreloaderBridge* preloaderBridge() const { return m_preloaderBridge.get(); }
    const std::shared_ptr<MirvoLoadingScreen>& loadingScreen() const { return m_loadingSprite; }
    // The shell's notice, made when first asked for while the shell's screens
    // are up (most starts never show it); null once they are gone.
    const std::shared_ptr<MirvoPopupNotify>& popupSprite();
    const platform::StagePtr& stage() const { return m_stage; }
    QWidget* window() const { return m_window.get(); }
    QSize screenSize() const { return m_screen; }
    bool isRetryPending() const { return m_timeOutId != 0; }
    // What the player sees: the hub's display (once there) under the shell's screens.
    QImage grabScreen() const;
    // Landscape size of a screen's visible bounds.
    static QSize landscape(QSize visible);

private:
    // IShellHost
    QString embedConfig() const override { return m_embedConfig; }
    bool canObserveNetwork() const override;
    bool isNetworkReachable() const override { return m_isNetwork; }

    void onNetworkChange(bool reachable, bool mobileData);
    void retryCheck();
    void handOver(PreloaderBridgeClass bridgeClass);
    void startTimer(std::function<void()> fn);
    void cancelTimer();
    void refresh();
    QRect backdropArea() const;

    Options m_options;
    QString m_embedConfig;
    QSize m_screen;
    bool m_isNetwork = true;
    platform::StagePtr m_stage;
    std::unique_ptr<QWidget> m_window;
    ShellView* m_view = nullptr;
    std::shared_ptr<MirvoLoadingScreen> m_loadingSprite;
    std::shared_ptr<MirvoPopupNotify> m_popupSprite;
    QString m_storageMessage;
    std::unique_ptr<IShellModuleLoader> m_ownLoader;
    std::unique_ptr<MainLogic> m_mainLogic;
    std::unique_ptr<IPreloaderBridge> m_preloaderBridge;
    platform::TimerId m_timeOutId = 0;
};

} // namespace mirvo::core
