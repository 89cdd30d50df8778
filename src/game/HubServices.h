#pragma once

#include "platform/display/Sprite.h"
#include "platform/extensions/WebView.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace platform {
class AssetManager;
}

namespace mirvo {

class DeviceInfo;
class ILanguageManager;
class IPreloader;
class LanguageManager;
class OneSignal;
class PNGCacheLoader;
class PopupNotify;
class PopupWeb;
class SocketController;
class SpineManager;
class ToastManager;
class UserInfo;

// The services the hub hands to every module through the IPreloader getters:
// the shared asset manager, toasts, skeleton cache, the one socket client,
// device identity, push, the text tables, the signed-in player, the message
// box and the web page, the image cache, and the hidden native web view.
// The start-up chain brings them up step by step (start... below); before
// its step a service's getter answers null.
class HubServices {
public:
    // The layers the message box, the page and the toasts are shown on.
    struct Layers {
        std::shared_ptr<platform::Sprite> web, popup, toast;
    };

    HubServices(IPreloader& hub, Layers layers);
    ~HubServices();
    HubServices(const HubServices&) = delete;
    HubServices& operator=(const HubServices&) = delete;

    platform::AssetManager* assetManager() const { return m_assetManager.get(); }
    ToastManager* toastManager() const { return m_toastManager.get(); }
    SpineManager* spineManager() const { return m_spineManager.get(); }
    SocketController* socketController() const { return m_socketController.get(); }
    void setSocketController(std::shared_ptr<SocketController> controller);
    DeviceInfo* deviceInfo() const { return m_deviceInfo.get(); }
    OneSignal* oneSignal() const { return m_oneSignal.get(); }
    UserInfo* userInfo() const { return m_userInfo; }
    // The text tables once the hub's own texts are in (null before).
    ILanguageManager* languageManager() const;
    // The text tables from the language step on, ready or not.
    LanguageManager* languageTables() const { return m_languageManager; }
    bool languageReady() const { return m_languageReady; }
    // Made on first use.
    PopupNotify* popupNotify();
    // The box if it has been made.
    PopupNotify* existingPopupNotify() const { return m_popupNotify.get(); }
    PopupWeb* popupWeb();
    PNGCacheLoader* pngCacheLoader();

    // --- brought up by the start-up chain ---
    // The one socket client (before the chain, so early modules find it).
    void startSocket();
    // The device identity from the configuration record.
    void startDeviceInfo(const QJsonObject& config);
    // The text tables; `currentModuleName` tells them the module on screen.
    LanguageManager& startLanguage(std::function<QString()> currentModuleName);
    // The hub's texts are in: the message box, the signed-in player, the web
    // service and usage log clients and push.
    void startShared(const QJsonObject& config);
    // Voice chat, the hidden web view and the memory warning, each only where
    // the device offers it.
    void startOptionalServices(std::function<void()> onLowMemory);

    // --- messages ---
    // A module that cannot be loaded: the message box, whose button runs `next`.
    void showLoadFailure(std::function<void()> next);
    // The same for a load that failed with `why`, except a package refused
    // for too little space: its own notice is showing and leads on.
    void showLoadFailure(const platform::Error& why, std::function<void()> next);
    // Opens the hub's lost-network message once, and closes only that one
    // when the network returns.
    void showNetworkState(bool reachable);
    // What the lost-network message's Retry runs (the hub's network check).
    std::function<void()> onNetworkRetry;

private:
    IPreloader& m_hub;
    Layers m_layers;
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
    bool m_lostNetworkShown = false;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
