#pragma once

#include "game/IModuleSwitcher.h"
#include "general/contract/IPreloader.h"
#include "platform/display/DisplayObject.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirvo {

class CocosGameLauncher;
class HubContext;
class HubServices;
class ILoadingScene;
class IPlugin;
class Preloader;

// The hub's module switching: which module is on screen, the loading scene
// and the plugin it keeps resident, loading a module and adding it to the
// module layer, the fixed teardown order when a module goes, the return to
// a fresh Lobby, the bet gate and the script-game launch.
class ModuleSwitcher : public IModuleSwitcher {
public:
    ModuleSwitcher(Preloader& hub, HubContext& context, HubServices& services);
    ~ModuleSwitcher() override;
    ModuleSwitcher(const ModuleSwitcher&) = delete;
    ModuleSwitcher& operator=(const ModuleSwitcher&) = delete;

    // --- the resident modules (start-up chain steps E and F) ---
    // Each is reached through its typed operations; a module that offers
    // none is kept and shown, and the hub's calls to it do nothing.
    void setPlugin(std::shared_ptr<ModuleGame> plugin);
    void setLoadingScene(std::shared_ptr<ModuleGame> scene);
    const std::shared_ptr<ModuleGame>& plugin() const { return m_plugin; }
    const std::shared_ptr<ModuleGame>& loadingScene() const { return m_loadingScene; }

    std::shared_ptr<ModuleGame> currentModule() const { return m_currentModule; }
    const QString& moduleName() const { return m_moduleName; }
    std::optional<QJsonObject> cocosExitInfo() const { return m_cocosExitInfo; }

    void loadModuleGame(const QString& moduleName, IPreloader::ModuleLoadedCallback callback, int gameType, int gameId);
    void addChildModuleGame(const QString& moduleName, ModuleClass moduleClass, ModuleOptionsPtr options = nullptr);
    // The fixed teardown order: the module, its texts and asset sets, the
    // skeleton cache, toasts, the box's callbacks, the keyboard and push
    // callbacks, the app state's callbacks.
    void hideCurrentModule();
    // Loads the Lobby and adds it (after a failure the message box tries again).
    void loadLobby();
    void downResourceZipUrlByModuleName(const QString& moduleName, const QString& packageUrl,
                                        std::function<void(const QString&)> callback);
    void loadModuleGameCocos(const QJsonObject& launchRecord);

    // --- the bet gate ---
    // Takes the thresholds of the configuration's RULES_ACTION.
    void takeBetThresholds();
    bool isVipLevelByGameFlash(double bet, bool showPrompt);

    // --- IModuleSwitcher ---
    void showLoadingScene(int gameType = 0, int gameId = 0) override;
    void hideLoadingScene() override;
    bool isLoadingSceneShown() const override;
    void updateLoadingScene(double percent) override;
    void updatePhaseLoadingScene(const QString& text) override;
    void setHubVisible(bool visible) override;
    void setCocosExitInfo(std::optional<QJsonObject> record) override { m_cocosExitInfo = std::move(record); }
    void returnToLobby(ModuleOptionsPtr options = nullptr) override;

private:
    void thresholdForGame(int gameId);
    void retire(platform::DisplayObjectPtr object);

    Preloader& m_hub;
    HubContext& m_context;
    HubServices& m_services;
    std::shared_ptr<ModuleGame> m_plugin;
    IPlugin* m_pluginOps = nullptr;
    std::shared_ptr<ModuleGame> m_loadingScene;
    ILoadingScene* m_sceneOps = nullptr;
    std::shared_ptr<ModuleGame> m_currentModule;
    QString m_moduleName;
    ModuleClass m_moduleClass;
    IPreloader::ModuleLoadedCallback m_pendingLoad;
    ModuleOptionsPtr m_savedOptions;
    std::function<void(const QString&)> m_pendingResource;
    std::optional<QJsonObject> m_cocosExitInfo;
    std::unique_ptr<CocosGameLauncher> m_cocosLauncher;
    std::vector<platform::DisplayObjectPtr> m_retired;
    platform::ScopedTimer m_retireTimer;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
