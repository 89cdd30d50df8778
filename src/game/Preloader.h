#pragma once

#include "general/contract/IPreloader.h"
#include "general/contract/ModuleGame.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace mirvo {

class HubContext;
class HubServices;
class ModuleSwitcher;
class StartupChain;

// The resident hub: the display framework's root object and the IPreloader
// every module is given. Its construction runs the start-up chain that ends
// with the Lobby on screen (StartupChain); module switching is the
// ModuleSwitcher's and the services behind the getters are HubServices'.
// The hub itself keeps the display layers and handles the application's
// events (keys, network changes, low memory).
class Preloader : public platform::Sprite, public IPreloader {
public:
    // The runtime's key codes of the device's back and menu keys.
    static constexpr int KEY_BACK = 0x1000016;
    static constexpr int KEY_MENU = 0x1000012;

    // `context`: the process state the bridge keeps for this hub.
    explicit Preloader(std::shared_ptr<HubContext> context);
    ~Preloader() override;

    // Takes the app state, gives it the screen record and opens its stores.
    static void setAppInfo(const QJsonObject& screen);
    // The network hook the bridge installs in the shell (and the message
    // box's Retry runs): the app state and the module hear of it, and the
    // hub's lost-network message opens or closes.
    void handleNetworkChange(bool isReachable = true, bool isWWAN = false);

    void loadConfigData();
    // Discards what it is given: diagnostics never carry requests or secrets.
    void log(const QString&) {}

    HubContext& context() const { return *m_context; }

    // --- IPreloader ---
    QJsonObject& getConfigData() override;
    std::optional<QJsonObject> configGame() const override;
    std::optional<QJsonObject> getConfigGame(const QString& moduleName) const override;
    QJsonObject configLobby() const override;
    UserInfo* userInfo() override;
    IOneSignal* oneSignal() override;
    IDeviceInfo* deviceInfo() override;
    std::optional<QJsonObject> memoryInfo() override;
    platform::AssetManager* assetManager() override;
    ILanguageManager* languageManager() override;
    SpineManager* spineManager() override;
    ToastManager* toastManager() override;
    IPopupNotify* popupNotify() override;
    IPopupWeb* popupWeb() override;
    IMirvoLoader* moduleLoader() override;
    std::shared_ptr<platform::DisplayObjectContainer> currentModule() const override;
    QString currentModuleName() const override;
    SocketController* socketController() override;
    void setSocketController(std::shared_ptr<SocketController> controller) override;
    JSONLoaderClass ClassJSONLoader() const override;
    std::optional<QJsonObject> cocosExitInfo() const override;
    std::shared_ptr<ModuleGame> plugin() const override;
    IPNGCacheLoader* getPNGCacheLoader() override;
    AppInfo* getAppInfo() override;
    IWebService* webService() override;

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
    std::shared_ptr<ModuleGame> loadingScene() const;
    // The steps of the start-up chain run so far ("A".."G"), for tests.
    const QStringList& chainTrace() const;

    HubServices& services() const { return *m_services; }
    ModuleSwitcher& switcher() const { return *m_switcher; }

    // The key handler (device back and menu keys; Escape on a desktop).
    // Returns true when the key's default action must be prevented.
    bool handleKeyDown(int key);
    void handleLowMemory();

private:
    std::shared_ptr<HubContext> m_context;
    std::shared_ptr<platform::Sprite> m_moduleLayer, m_loadingLayer, m_webLayer, m_popupLayer, m_toastLayer;
    std::unique_ptr<HubServices> m_services;
    std::unique_ptr<ModuleSwitcher> m_switcher;
    std::unique_ptr<StartupChain> m_chain;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
