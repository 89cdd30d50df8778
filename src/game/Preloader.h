#pragma once

#include "general/contract/IMainMirvo.h"
#include "general/contract/IPreloader.h"
#include "general/contract/ModuleGame.h"
#include "platform/display/Sprite.h"
#include "platform/extensions/WebView.h"
#include "platform/runtime/Clock.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {
class AssetManager;
class Event;
}

namespace mirvo {

class CocosGameLauncher;
class DeviceInfo;
class LanguageManager;
class ModuleLoader;
class OneSignal;
class PNGCacheLoader;
class PopupNotify;
class PopupWeb;

// The resident service hub. The display framework makes it as its root
// object; its construction runs the start-up chain that ends with the Lobby
// on screen, and it then switches between the Lobby and the games and hands
// its services to every module.
class Preloader : public platform::Sprite, public IPreloader {
public:
    Preloader();
    ~Preloader() override;

    // --- process-wide state read by the loaders and the shell's bridge ---
    static Preloader* instance;
    static IMainMirvo* mainMirvo;
    static QString EmbedConfig;
    // The progress state the module loader reads; one copy, shared with it.
    static bool& isFirstRun;
    static int& lengthModuleUnzip;
    static int& countModuleUnzip;
    static bool& isDownloadFile;
    static bool& isLoadGameCocos;
    static bool& isDownloadAllCocos;
    static int& numLoadGameCocos;
    static double betCoinCheck;
    static int vipLevelCheck;
    static inline const QString KEY_CONFIG = QStringLiteral("PreloaderConfigJson");
    // Reads (and consumes) the exit record the script-game runner left.
    static std::function<std::optional<QJsonObject>()> exitRecordReader;
    // The runtime's key codes of the device's back and menu keys.
    static constexpr int KEY_BACK = 0x1000016;
    static constexpr int KEY_MENU = 0x1000012;

    // Takes the app state, gives it the screen record and opens its stores.
    static void setAppInfo(const QJsonObject& screen);
    // Resets the process-wide state (tests build several hubs in one process).
    static void resetStaticsForTests();
    // The network hook the bridge installs in the shell.
    static void handleNetworkChange(bool isReachable = true, bool isWWAN = false);

    void loadConfigData();
    // Discards what it is given: diagnostics never carry requests or secrets.
    void log(const QString&) {}

    // --- IPreloader ---
    QJsonObject& getConfigData() override;
    std::optional<QJsonObject> configGame() const override;
    std::optional<QJsonObject> getConfigGame(const QString& moduleName) const override;
    QJsonObject configLobby() const override;
    UserInfo* userInfo() override { return m_userInfo; }
    IOneSignal* oneSignal() override;
    IDeviceInfo* deviceInfo() override;
    std::optional<QJsonObject> memoryInfo() override;
    platform::AssetManager* assetManager() override { return m_assetManager.get(); }
    ILanguageManager* languageManager() override;
    SpineManager* spineManager() override { return m_spineManager.get(); }
    ToastManager* toastManager() override { return m_toastManager.get(); }
    IPopupNotify* popupNotify() override;
    IPopupWeb* popupWeb() override;
    IMirvoLoader* moduleLoader() override;
    std::shared_ptr<platform::DisplayObjectContainer> currentModule() const override { return m_currentModule; }
    QString currentModuleName() const override { return m_moduleName; }
    SocketController* socketController() override { return m_socketController.get(); }
    void setSocketController(std::shared_ptr<SocketController> controller) override;
    JSONLoaderClass ClassJSONLoader() const override;
    std::optional<QJsonObject> cocosExitInfo() const override { return m_cocosExitInfo; }
    std::shared_ptr<ModuleGame> plugin() const override { return m_plugin; }
    IPNGCacheLoader* getPNGCacheLoader() override;
    AppInfo* getAppInfo() override;

    void returnToLobby(ModuleOptionsPtr options = nullptr) override;
    void loadModuleGame(const QString& moduleName, ModuleLoadedCallback callback, int gameType, int gameId) override;
    void downResourceZipUrlByModuleName(const QString& moduleName, const QString& packageUrl,
                                        std::function<void(const QString&)> callback) override;
    void loadModuleGameCocos(const QJsonObject& launchRecord) override;
    void addChildModuleGame(const QString& moduleName, ModuleClass moduleClass, ModuleOptionsPtr options = nullptr) override;
    void hideLoadingScene() override;
    void hideCurrentModule() override;
    void exit() override;
    bool isVipLevelByGameFlash(double bet, bool showPrompt = true) override;
    int getHotUpdateNumberByModuleName(const QString& moduleName) override;
    QString findModuleZipUrlByModuleName(const QString& moduleName) override;

    void showLoadingScene(int gameType = 0, int gameId = 0);
    void updateLoadingScene(double percent);
    void updatePhaseLoadingScene(const QString& text);

    // Layers, bottom to top.
    const std::shared_ptr<platform::Sprite>& moduleLayer() const { return m_moduleLayer; }
    const std::shared_ptr<platform::Sprite>& loadingLayer() const { return m_loadingLayer; }
    const std::shared_ptr<platform::Sprite>& webLayer() const { return m_webLayer; }
    const std::shared_ptr<platform::Sprite>& popupLayer() const { return m_popupLayer; }
    const std::shared_ptr<platform::Sprite>& toastLayer() const { return m_toastLayer; }
    std::shared_ptr<ModuleGame> loadingScene() const { return m_loadingScene; }
    // Which step of the start-up chain has run last ("A".."G"), for tests.
    const QStringList& chainTrace() const { return m_chainTrace; }

    // The key handler (device back and menu keys; Escape on a desktop).
    // Returns true when the key's default action must be prevented.
    bool handleKeyDown(int key);
    void handleLowMemory();

private:
    void chainFirstRunUnpack();
    void unpackStep();
    void chainClearList();
    void chainDeviceAndLanguage();
    void chainSharedServices();
    void chainLoadPlugin();
    void chainLoadLoadingScene();
    void chainLoadLobby();
    void chooseLanguage();
    // A module that cannot be loaded: the message box, whose button runs `next`.
    void reportLoadFailure(std::function<void()> next);
    void takeBetThresholds();
    void thresholdForGame(int gameId);
    void retire(platform::DisplayObjectPtr object);
    // The loading scene and the plugin are reached by operation name only.
    void callLoadingScene(const QString& operation, const QJsonValue& argument = {});
    void callPlugin(const QString& operation, const QJsonValue& argument = {});
    std::optional<QJsonObject> readCocosExitInfo();
    void startOptionalServices();
    void trace(const QString& step) { m_chainTrace << step; }

    std::shared_ptr<platform::Sprite> m_moduleLayer, m_loadingLayer, m_webLayer, m_popupLayer, m_toastLayer;
    std::shared_ptr<platform::AssetManager> m_assetManager;
    std::shared_ptr<ToastManager> m_toastManager;
    std::shared_ptr<SpineManager> m_spineManager;
    std::shared_ptr<SocketController> m_socketController;
    std::shared_ptr<DeviceInfo> m_deviceInfo;
    std::shared_ptr<OneSignal> m_oneSignal;
    LanguageManager* m_languageManager = nullptr;
    bool m_languageReady = false;
    UserInfo* m_userInfo = nullptr;
    std::shared_ptr<PopupNotify> m_popupNotify;
    std::shared_ptr<PopupWeb> m_popupWeb;
    platform::WebViewPtr m_nativeWebView;
    std::shared_ptr<PNGCacheLoader> m_pngCache;
    std::shared_ptr<ModuleGame> m_plugin;
    std::shared_ptr<ModuleGame> m_loadingScene;
    std::shared_ptr<ModuleGame> m_currentModule;
    QString m_moduleName;
    ModuleClass m_moduleClass;
    ModuleLoadedCallback m_pendingLoad;
    ModuleOptionsPtr m_savedOptions;
    std::function<void(const QString&)> m_pendingResource;
    std::optional<QJsonObject> m_cocosExitInfo;
    std::unique_ptr<CocosGameLauncher> m_cocosLauncher;
    QStringList m_unzipList;
    std::optional<QStringList> m_clearList;
    bool m_lostNetworkShown = false;
    bool m_storageFull = false;
    std::vector<platform::DisplayObjectPtr> m_retired;
    platform::ScopedTimer m_retireTimer;
    QStringList m_chainTrace;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    friend class PreloaderBridge;
    friend class CocosGameLauncher;
};

} // namespace mirvo
