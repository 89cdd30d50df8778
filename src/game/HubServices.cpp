#include "game/HubServices.h"
#include "general/delivery/ZipLoader.h"

#include "game/PNGCacheLoader.h"
#include "game/api/WebserviceApi.h"
#include "game/api/WebserviceLog.h"
#include "game/data/LanguageManager.h"
#include "game/device/DeviceInfo.h"
#include "game/extensions/OneSignal.h"
#include "game/extensions/VoiceChat.h"
#include "game/popups/PopupNotify.h"
#include "game/popups/PopupWeb.h"
#include "general/socket/SocketController.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/SpineManager.h"
#include "general/widgets/ToastManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Sprite.h"
#include "platform/extensions/MemoryInfo.h"
#include "platform/runtime/Json.h"

#include <QJsonArray>
#include <QStringList>

namespace mirvo {

HubServices::HubServices(IPreloader& hub, Layers layers)
    : m_hub(hub), m_layers(std::move(layers)), m_assetManager(std::make_shared<platform::AssetManager>())
{
    // The toasts take no touches.
    m_layers.toast->setTouchable(false);
    m_toastManager = std::make_shared<ToastManager>();
    m_layers.toast->addChild(m_toastManager);
    m_spineManager = std::make_shared<SpineManager>(m_assetManager.get());
}

HubServices::~HubServices() = default;

void HubServices::setSocketController(std::shared_ptr<SocketController> controller)
{
    m_socketController = std::move(controller);
}

ILanguageManager* HubServices::languageManager() const { return m_languageReady ? m_languageManager : nullptr; }

PopupNotify* HubServices::popupNotify()
{
    if (!m_popupNotify) {
        m_popupNotify = std::make_shared<PopupNotify>(&m_hub, m_languageManager, m_assetManager.get());
        m_popupNotify->setNetworkRetry(m_guard.wrap([this] {
            // The box the hub opened has gone; test the network again.
            m_lostNetworkShown = false;
            if (onNetworkRetry)
                onNetworkRetry();
        }));
        AppInfo::getInstance().scaleToScreen(*m_popupNotify);
        m_layers.popup->addChildAt(m_popupNotify, 0);
    }
    return m_popupNotify.get();
}

PopupWeb* HubServices::popupWeb()
{
    if (!m_popupWeb) {
        popupNotify(); // the page takes the box's published art
        m_popupWeb = std::make_shared<PopupWeb>(&m_hub, m_languageManager, m_assetManager.get(), m_nativeWebView);
        AppInfo::getInstance().scaleToScreen(*m_popupWeb);
        m_layers.web->addChild(m_popupWeb);
    }
    return m_popupWeb.get();
}

PNGCacheLoader* HubServices::pngCacheLoader()
{
    if (!m_pngCache)
        m_pngCache = std::make_shared<PNGCacheLoader>();
    return m_pngCache.get();
}

void HubServices::startSocket() { m_socketController = std::make_shared<SocketController>(); }

void HubServices::startDeviceInfo(const QJsonObject& config) { m_deviceInfo = std::make_shared<DeviceInfo>(config); }

LanguageManager& HubServices::startLanguage(std::function<QString()> currentModuleName)
{
    m_languageManager = &LanguageManager::getInstance();
    m_languageManager->currentModuleName = std::move(currentModuleName);
    return *m_languageManager;
}

void HubServices::startShared(const QJsonObject& config)
{
    m_languageReady = true;
    // The message box's art is for other screens too; the box itself is
    // built when first asked for (most starts show none).
    if (m_assetManager)
        PopupNotify::publishArt(*m_assetManager);
    m_userInfo = UserInfo::makeSignedInPlayer(platform::json::toInt(config.value("channelId")), &m_hub);
    QStringList nontoken;
    for (const QJsonValue& v : config.value("apiNontoken").toArray())
        nontoken << v.toString();
    WebserviceApi::getInstance().init(&m_hub, config.value("wsFullPath").toString(), nontoken);
    WebserviceLog::getInstance().init(&m_hub, config.value("logFullPath").toString());
    m_oneSignal = std::make_shared<OneSignal>(config.value("oneSignalId").toString(), &m_hub);
}

void HubServices::startOptionalServices(std::function<void()> onLowMemory)
{
    if (VoiceChat::isSupported())
        VoiceChat::init();
    PopupWeb::createNativeWebView(m_guard.wrap([this](platform::WebViewPtr view) {
        m_nativeWebView = std::move(view);
        // A page made before the view arrived gets it now.
        if (m_popupWeb)
            m_popupWeb->setBrowser(m_nativeWebView);
    }));
    if (platform::MemoryInfo::isSupported())
        platform::MemoryInfo::setLowMemoryHandler(m_guard.wrap(std::move(onLowMemory)));
}

void HubServices::showLoadFailure(std::function<void()> next)
{
    PopupNotify* box = popupNotify();
    const QString text = m_languageManager ? m_languageManager->textGeneral(AppInfo::getInstance().isNetwork ? "ConnectionTimeout" : "CheckInternet")
                                           : QStringLiteral("ConnectionTimeout");
    box->showNotifyAccept(
        text,
        m_guard.wrap([next] {
            if (next)
                next();
        }),
        false);
}

void HubServices::showLoadFailure(const platform::Error& why, std::function<void()> next)
{
    if (why.code == ZipLoader::NotEnoughSpace)
        return;
    showLoadFailure(std::move(next));
}

void HubServices::showNetworkState(bool reachable)
{
    if (!m_languageReady)
        return;
    if (reachable) {
        // Only the hub's own lost-network message goes, never one shown since.
        if (m_lostNetworkShown) {
            if (m_popupNotify && m_popupNotify->isShowLoseNetwork())
                m_popupNotify->hide();
            m_lostNetworkShown = false;
        }
    } else if (!m_lostNetworkShown) {
        popupNotify()->showNotifyLoseNetwork(m_languageManager->textGeneral("CheckInternet"), true);
        m_lostNetworkShown = true;
    }
}

} // namespace mirvo
