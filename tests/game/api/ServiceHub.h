#pragma once

// A hub for service tests: the members the web-service client, the usage log
// and the push client read (user record, device identity, app state, message
// box), everything else absent.

#include "game/api/WebserviceApi.h"
#include "game/data/AppInfo.h"
#include "game/data/UserInfo.h"
#include "game/device/DeviceInfo.h"
#include "general/IPopupNotify.h"
#include "general/IPreloader.h"

#include <QStringList>

#include <ostream>

#include <memory>

namespace testhub {

// Records the messages shown.
class RecordingPopup : public mirvo::IPopupNotify {
public:
    QStringList shown;
    QList<bool> overlayCloses;

    void onClickClose() override {}
    void setVericleMode(bool) override {}
    void showNotifyAccept(const QString& message, Callback, bool overlay) override
    {
        shown << message;
        overlayCloses << overlay;
    }
    void showNotifyConfirm(const QString& message, Callback, Callback, bool) override { shown << message; }
    void showNotifyWithBuy(const QString& message, Callback, Callback, bool) override { shown << message; }
    void showNotifyLoseNetwork(const QString& message, bool) override { shown << message; }
    void showNotifyCustom(const QString& message, const QString&, Callback, const QString&, Callback, bool) override
    {
        shown << message;
    }
    void show(bool) override {}
    void hide() override {}
    bool isShow() const override { return !shown.isEmpty(); }
    void setCallBackHide(Callback) override {}
    void setCallBackShow(Callback) override {}
    void updateContent(const QString&) override {}
};

class ServiceHub : public mirvo::IPreloader {
public:
    explicit ServiceHub(QJsonObject configRecord = QJsonObject{{"appVersion", 777}, {"channelId", 66}})
        : config(std::move(configRecord))
    {
        // The test portal also answers over loopback HTTP.
        mirvo::WebserviceApi::setLoopbackHttpAllowed(true);
        mirvo::UserInfo::resetForTests();
        user = mirvo::UserInfo::makeSignedInPlayer(66, this);
        device = std::make_unique<mirvo::DeviceInfo>(config);
    }

    QJsonObject config;
    mirvo::UserInfo* user = nullptr;
    std::unique_ptr<mirvo::DeviceInfo> device;
    RecordingPopup popup;
    bool withPopup = true;

    QJsonObject& getConfigData() override { return config; }
    std::optional<QJsonObject> configGame() const override { return std::nullopt; }
    std::optional<QJsonObject> getConfigGame(const QString&) const override { return std::nullopt; }
    QJsonObject configLobby() const override { return {}; }
    mirvo::UserInfo* userInfo() override { return user; }
    mirvo::IOneSignal* oneSignal() override { return nullptr; }
    mirvo::IDeviceInfo* deviceInfo() override { return device.get(); }
    std::optional<QJsonObject> memoryInfo() override { return std::nullopt; }
    platform::AssetManager* assetManager() override { return nullptr; }
    mirvo::ILanguageManager* languageManager() override { return nullptr; }
    mirvo::SpineManager* spineManager() override { return nullptr; }
    mirvo::ToastManager* toastManager() override { return nullptr; }
    mirvo::IPopupNotify* popupNotify() override { return withPopup ? &popup : nullptr; }
    mirvo::IPopupWeb* popupWeb() override { return nullptr; }
    mirvo::IMirvoLoader* moduleLoader() override { return nullptr; }
    std::shared_ptr<platform::DisplayObjectContainer> currentModule() const override { return nullptr; }
    QString currentModuleName() const override { return {}; }
    mirvo::SocketController* socketController() override { return nullptr; }
    void setSocketController(std::shared_ptr<mirvo::SocketController>) override {}
    mirvo::JSONLoaderClass ClassJSONLoader() const override { return {}; }
    std::optional<QJsonObject> cocosExitInfo() const override { return std::nullopt; }
    std::shared_ptr<mirvo::ModuleGame> plugin() const override { return nullptr; }
    mirvo::IPNGCacheLoader* getPNGCacheLoader() override { return nullptr; }
    mirvo::AppInfo* getAppInfo() override { return &mirvo::AppInfo::getInstance(); }
    void returnToLobby(mirvo::ModuleOptionsPtr) override {}
    void loadModuleGame(const QString&, ModuleLoadedCallback, int, int) override {}
    void downResourceZipUrlByModuleName(const QString&, const QString&, std::function<void(const QString&)>) override {}
    void loadModuleGameCocos(const QJsonObject&) override {}
    void addChildModuleGame(const QString&, mirvo::ModuleClass, mirvo::ModuleOptionsPtr) override {}
    void hideLoadingScene() override {}
    void hideCurrentModule() override {}
    void exit() override {}
    bool isVipLevelByGameFlash(double, bool) override { return true; }
    int getHotUpdateNumberByModuleName(const QString&) override { return -1; }
    QString findModuleZipUrlByModuleName(const QString&) override { return {}; }
};

} // namespace testhub

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
