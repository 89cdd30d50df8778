#pragma once

#include "general/contract/IPopupWeb.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/extensions/WebView.h"
#include "platform/ui/LayoutGroup.h"

#include <QPointF>

#include <functional>
#include <memory>

namespace platform {
class AssetManager;
class TouchEvent;
} // namespace platform

namespace mirvo {

class IPreloader;
class ILanguageManager;

// The full-screen web page: a header with close and reload, the hub's
// native web view below it, a spinning indicator while an address loads and
// an error text when it fails. The page's pivot is the middle of its bottom
// edge: y 0 is closed (just above the screen), y = its height is open.
class PopupWeb : public platform::LayoutGroup, public IPopupWeb {
public:
    static constexpr double HEADER_HEIGHT = 70;

    // `browser` is the hub's hidden native web view, or null where there is
    // none. The message box must have published its art already.
    PopupWeb(IPreloader* preloader, ILanguageManager* languageManager, platform::AssetManager* assetManager,
             platform::WebViewPtr browser);
    ~PopupWeb() override;

    // The hub's one native web view: the platform's web engine is prepared,
    // then a view covering the whole screen is made, white and invisible.
    // `ready` gets it (null where the platform has none) on the event loop.
    static void createNativeWebView(std::function<void(platform::WebViewPtr)> ready);

    IPreloader* preloader;
    ILanguageManager* languageManager;
    platform::AssetManager* assetManager;
    // The address last given to show, reloaded by the reload icon.
    QString urlPath;
    // Set while the page slides in and during a hide.
    bool isBusy = false;

    // IPopupWeb
    void show(const QString& url = {}) override;
    void hide(std::function<void()> callback = {}) override;
    bool isShow() const override { return visible(); }

    // Gives the page the hub's native web view when it arrives after the
    // page was made (or replaces it); an open page waiting for one loads.
    void setBrowser(platform::WebViewPtr view);

    // The reload icon's handler: on a touch's end, tries urlPath again.
    void onTouchReload(platform::TouchEvent& event);

    // Parts.
    QPointF sizePopup;
    platform::LayoutGroupPtr header;
    platform::ImagePtr btnClose;
    platform::ImagePtr btnReload;
    platform::WebViewPtr browser;
    platform::SpritePtr _layerWaiting;
    platform::ImagePtr loadingIcon;
    platform::TextFieldPtr _txtError;

private:
    void attachBrowser();
    void startWaiting();
    void removeWaiting();
    void showError();
    void hideError();
    void loadPage();
    void onComplete(const QString& data);
    void onError();

    platform::TweenPtr tween;
    platform::TweenPtr tweenLoading;
    // True from a load until the page closes or slides in again: notices of
    // the web view outside that time belong to a page nobody waits for.
    bool m_awaitingPage = false;
};

} // namespace mirvo
