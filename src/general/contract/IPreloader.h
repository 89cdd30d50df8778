#pragma once

#include "general/contract/IJSONLoader.h"
#include "general/contract/ModuleContract.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class AssetManager;
class DisplayObjectContainer;
} // namespace platform

namespace mirvo {

class AppInfo;
class IDeviceInfo;
class ILanguageManager;
class IMirvoLoader;
class IOneSignal;
class IPNGCacheLoader;
class IPopupNotify;
class IPopupWeb;
class IWebService;
class SocketController;
class SpineManager;
class ToastManager;
class UserInfo;

// The hub as every module sees it. Modules are built against this contract,
// never against the hub's own classes. Getters answer the same object on
// every call unless noted.
class IPreloader {
public:
    using ModuleLoadedCallback = std::function<void(const QString& moduleName, ModuleClass moduleClass)>;

    virtual ~IPreloader() = default;

    // The live configuration record, the same object every time; what a
    // module writes into it is seen by the hub and by AppInfo.
    virtual QJsonObject& getConfigData() = 0;
    // The module file of the module last loaded through loadModuleGame.
    virtual std::optional<QJsonObject> configGame() const = 0;
    virtual std::optional<QJsonObject> getConfigGame(const QString& moduleName) const = 0;
    virtual QJsonObject configLobby() const = 0;
    virtual UserInfo* userInfo() = 0;
    virtual IOneSignal* oneSignal() = 0;
    virtual IDeviceInfo* deviceInfo() = 0;
    // A fresh memory report with totalMemory in bytes; absent where the
    // memory-information service is missing.
    virtual std::optional<QJsonObject> memoryInfo() = 0;
    virtual platform::AssetManager* assetManager() = 0;
    virtual ILanguageManager* languageManager() = 0;
    virtual SpineManager* spineManager() = 0;
    virtual ToastManager* toastManager() = 0;
    virtual IPopupNotify* popupNotify() = 0;
    virtual IPopupWeb* popupWeb() = 0;
    // Always absent.
    virtual std::optional<QJsonObject> listGameApiData() const { return std::nullopt; }
    virtual IMirvoLoader* moduleLoader() = 0;
    // The module object in the module layer; null between a hide and the next add.
    virtual std::shared_ptr<platform::DisplayObjectContainer> currentModule() const = 0;
    virtual QString currentModuleName() const = 0;
    virtual SocketController* socketController() = 0;
    virtual void setSocketController(std::shared_ptr<SocketController> controller) = 0;
    virtual JSONLoaderClass ClassJSONLoader() const = 0;
    // The exit record the script-game runner left, read once at hub start-up.
    virtual std::optional<QJsonObject> cocosExitInfo() const = 0;
    virtual std::shared_ptr<ModuleGame> plugin() const = 0;
    virtual IPNGCacheLoader* getPNGCacheLoader() = 0;
    virtual AppInfo* getAppInfo() = 0;
    // The web-service client and usage log; null where the hub offers none.
    virtual IWebService* webService() { return nullptr; }

    virtual void returnToLobby(ModuleOptionsPtr options = nullptr) = 0;
    virtual void loadModuleGame(const QString& moduleName, ModuleLoadedCallback callback, int gameType, int gameId) = 0;
    virtual void downResourceZipUrlByModuleName(const QString& moduleName, const QString& packageUrl,
                                                std::function<void(const QString& moduleName)> callback) = 0;
    virtual void loadModuleGameCocos(const QJsonObject& launchRecord) = 0;
    virtual void addChildModuleGame(const QString& moduleName, ModuleClass moduleClass,
                                    ModuleOptionsPtr options = nullptr) = 0;
    virtual void hideLoadingScene() = 0;
    virtual void hideCurrentModule() = 0;
    virtual void exit() = 0;
    virtual bool isVipLevelByGameFlash(double bet, bool showPrompt = true) = 0;
    // The newest announced version (vn) of the module, or -1 when none is.
    virtual int getHotUpdateNumberByModuleName(const QString& moduleName) = 0;
    // The URL of the module's pending package, or "" when none is announced.
    virtual QString findModuleZipUrlByModuleName(const QString& moduleName) = 0;
};

} // namespace mirvo
