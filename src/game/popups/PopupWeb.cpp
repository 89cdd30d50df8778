/*
 * Runs a web page popup as a small state machine around a native web view that may arrive late or
 * not at all. Showing starts the spinner and a slide, and the slide's end starts the load; the
 * view's complete and error handlers then swap the spinner for the page or an error text. Two
 * pieces of state tie this together: m_awaitingPage decides whether a notice from the view still
 * counts, and a non-null loadingIcon means the page is still waiting. Hiding clears both, so a
 * late answer changes nothing.
 */
#include "game/popups/PopupWeb.h"

#include "general/state/AppInfo.h"
#include "game/popups/NotifyArt.h"
#include "general/localize/Localize.h"
#include "general/contract/ILanguageManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/display/Touch.h"
#include "platform/display/Transitions.h"
#include "general/widgets/ButtonUtils.h"

#include <algorithm>
#include <cmath>

namespace mirvo {

using platform::TouchPhase;

namespace {
constexpr double SLIDE_TIME = 0.2;
constexpr double SPIN_TIME = 1;
constexpr double SPIN_END = -6.28;
const QString USER_AGENT = QStringLiteral("Mirvo/webview");

platform::TextFormatPtr errorFormat(const QString& font)
{
    platform::TextFormat f;
    f.font = font;
    f.size = 28;
    f.color = Qt::black;
    return platform::makeTextFormat(f);
}
} // namespace

void PopupWeb::createNativeWebView(std::function<void(platform::WebViewPtr)> ready)
{
    // Without platform support, ready runs before this function returns, so a caller must have its
    // own state in place before calling.
    if (!platform::WebView::isSupported()) {
        if (ready)
            ready(nullptr);
        return;
    }
    platform::WebView::Settings settings;
    settings.userAgent = USER_AGENT;
    settings.mediaPlaybackRequiresUserAction = false;
    settings.backgroundEnabled = true;
    settings.backgroundColor = QColor(0xFF, 0xFF, 0xFF);
    // The view is made once the engine answers, whatever the answer.
    platform::WebView::initPlatform(settings, [settings, ready = std::move(ready)](bool) {
        const AppInfo& app = AppInfo::getInstance();
        auto view = platform::WebView::create(
            QRect(0, 0, int(std::lround(app.appScreenWidth)), int(std::lround(app.appScreenHeight))), settings);
        if (view)
            view->setVisible(false);
        // A failed creation is passed on as null too, so ready must accept null even where web
        // views are supported.
        if (ready)
            ready(view);
    });
}

PopupWeb::PopupWeb(IPreloader* hub, ILanguageManager* languages, platform::AssetManager* assets,
                   platform::WebViewPtr nativeView)
    : preloader(hub), languageManager(languages), assetManager(assets), browser(std::move(nativeView))
{
    // Must come before the getTexture("btnReload") call below, which looks the texture up by this
    // name.
    assetManager->addTexture("btnReload", platform::Texture::fromImage(NotifyArt::draw("btnReload")));

    AppInfo& app = AppInfo::getInstance();
    sizePopup = app.getPointPositionToScreen(1280, 720);
    setSize(sizePopup.x(), sizePopup.y());
    setBackgroundSkin(std::make_shared<platform::Quad>(sizePopup.x(), sizePopup.y(), Qt::white));

    header = std::make_shared<platform::LayoutGroup>();
    header->setSize(sizePopup.x(), HEADER_HEIGHT);
    header->setBackgroundSkin(std::make_shared<platform::Quad>(sizePopup.x(), HEADER_HEIGHT, QColor(34, 40, 64)));
    btnClose = std::make_shared<platform::Image>(assetManager->getTexture("btnClose"));
    btnClose->alignPivot();
    btnClose->setPosition(btnClose->width() + 10, HEADER_HEIGHT / 2);
    header->addChild(btnClose);
    btnReload = std::make_shared<platform::Image>(assetManager->getTexture("btnReload"));
    btnReload->alignPivot();
    btnReload->setPosition(sizePopup.x() - btnReload->width() - 10, HEADER_HEIGHT / 2);
    header->addChild(btnReload);
    addChild(header);
    ButtonUtils::addTouchEffect(btnClose, [this](platform::TouchEvent&) { hide(); });
    ButtonUtils::addTouchEffect(btnReload, [this](platform::TouchEvent& e) { onTouchReload(e); });

    // Handlers may be installed before the waiting layer exists because m_awaitingPage is still
    // false, so a notice would return at once.
    attachBrowser();

    _layerWaiting = std::make_shared<platform::Sprite>();
    addChild(_layerWaiting);
    setPivot(sizePopup.x() / 2, sizePopup.y());

    // Both tweens start without a target: an object under construction cannot yet hand out a
    // shared pointer to itself, and the spinner icon is made per wait. The reset calls in show and
    // startWaiting supply the targets.
    tween = std::make_shared<platform::Tween>(nullptr, SLIDE_TIME);
    tweenLoading = std::make_shared<platform::Tween>(nullptr, SPIN_TIME);
}

void PopupWeb::attachBrowser()
{
    if (!browser)
        return;
    // The view sits below the header, which keeps its height on screen.
    const AppInfo& app = AppInfo::getInstance();
    const int top = int(std::lround(std::min(app.scaleX, app.scaleY) * HEADER_HEIGHT));
    // Left edge and width are kept from the current port. QRect::setTop moves the top edge alone
    // and so changes the height, which is why the height is set after it. With scales 1.5 and 1.6
    // and a screen 1080 high, top is 105 and the height 975.
    QRect r = browser->viewPort();
    r.setTop(top);
    r.setHeight(int(std::lround(app.appScreenHeight)) - top);
    browser->setViewPort(r);
    browser->setCompleteHandler([this](const QString& data) { onComplete(data); });
    browser->setErrorHandler([this](const QString&) { onError(); });
}

void PopupWeb::setBrowser(platform::WebViewPtr view)
{
    if (view == browser)
        return;
    if (browser) {
        // The handlers capture this page, so the old view must lose them before it is let go; it
        // may live on elsewhere and would otherwise report into the new view's load.
        browser->setCompleteHandler({});
        browser->setErrorHandler({});
        browser->setVisible(false);
    }
    browser = std::move(view);
    attachBrowser();
    // A page open and spinning for want of a view loads now.
    if (browser && isShow() && !isBusy && loadingIcon)
        loadPage();
}

PopupWeb::~PopupWeb()
{
    auto& juggler = platform::Juggler::main();
    // The juggler is shared and the slide's callbacks capture this, so both tweens must leave it
    // before the page is gone.
    juggler.remove(tween.get());
    juggler.remove(tweenLoading.get());
    if (browser) {
        browser->setCompleteHandler({});
        browser->setErrorHandler({});
    }
}

void PopupWeb::show(const QString& url)
{
    urlPath = url;
    // Cleared first, so that an answer to the previous address cannot stop the new spinner or
    // bring up an error during the slide.
    m_awaitingPage = false;
    startWaiting();
    hideError();
    setVisible(true);
    setPosition(640, 0);

    auto& juggler = platform::Juggler::main();
    juggler.remove(tween.get());
    tween->reset(sharedAs<platform::DisplayObject>(), SLIDE_TIME, platform::Transitions::LINEAR);
    tween->animate(QStringLiteral("y"), sizePopup.y());
    tween->onStart = [this] { isBusy = true; };
    tween->onComplete = [this] {
        isBusy = false;
        // With no view yet the spinner simply keeps turning, and setBrowser starts the load later.
        if (browser)
            loadPage();
    };
    juggler.add(tween);
}

void PopupWeb::hide(std::function<void()> callback)
{
    // A close during the slide also cancels the load the slide would start.
    platform::Juggler::main().remove(tween.get());
    m_awaitingPage = false;
    setY(0);
    if (browser)
        browser->setVisible(false);
    setVisible(false);
    isBusy = true;
    removeWaiting();
    // Also ends the busy state of a slide cut short above, whose onComplete will not run. The
    // callback comes last, so it finds the page fully closed and may call show again.
    isBusy = false;
    if (callback)
        callback();
}

void PopupWeb::onTouchReload(platform::TouchEvent& event)
{
    if (!event.getTouch(btnReload.get(), TouchPhase::Ended))
        return;
    hideError();
    startWaiting();
    // Without a view the spinner stays on, which is the state setBrowser looks for.
    if (browser) {
        browser->setVisible(false);
        loadPage();
    }
}

void PopupWeb::loadPage()
{
    // Only web pages open here: any other address fails like a page that
    // does not load, and never reaches the web view.
    if (!platform::WebView::isWebAddress(urlPath)) {
        // Needed even though nothing is loaded: onError returns early while this is false, and the
        // spinner would turn on with no error shown.
        m_awaitingPage = true;
        onError();
        return;
    }
    // Set before the load, so that a notice arriving during the call itself is accepted.
    m_awaitingPage = true;
    browser->load(urlPath);
}

void PopupWeb::onComplete(const QString& data)
{
    // The flag stays true after a finished load, so later notices from the open page are handled
    // as well: an error then hides the view and shows the text.
    if (!m_awaitingPage)
        return;
    removeWaiting();
    browser->setVisible(true);
    // Completion with empty data counts as a failure, and the view is hidden again so the error
    // text can be seen.
    if (!data.isEmpty()) {
        hideError();
    } else {
        showError();
        browser->setVisible(false);
    }
}

void PopupWeb::onError()
{
    if (!m_awaitingPage)
        return;
    removeWaiting();
    if (browser)
        browser->setVisible(false);
    showError();
}

void PopupWeb::startWaiting()
{
    auto& juggler = platform::Juggler::main();
    // An icon left from a wait still in progress is reused, so repeated reloads do not stack
    // spinners.
    if (!loadingIcon) {
        loadingIcon = std::make_shared<platform::Image>(assetManager->getTexture("loadingIcon"));
        loadingIcon->alignPivot();
        const QPointF centre = AppInfo::getInstance().getPointPositionToScreen(640, 360);
        loadingIcon->setPosition(centre.x(), centre.y());
        _layerWaiting->addChild(loadingIcon);
    }
    loadingIcon->setVisible(true);
    juggler.removeTweens(loadingIcon.get());
    juggler.remove(tweenLoading.get());
    tweenLoading->reset(loadingIcon, SPIN_TIME, platform::Transitions::LINEAR);
    tweenLoading->rotateTo(SPIN_END);
    tweenLoading->setRepeatCount(0);
    juggler.add(tweenLoading);
}

void PopupWeb::removeWaiting()
{
    if (!loadingIcon)
        return;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(loadingIcon.get());
    juggler.remove(tweenLoading.get());
    loadingIcon->removeFromParent(true);
    // Dropping the pointer marks the wait as over; the next startWaiting builds a new icon.
    loadingIcon.reset();
}

void PopupWeb::showError()
{
    // Built at the first failure and then kept, only shown or hidden.
    if (!_txtError) {
        const auto en = errorFormat(QStringLiteral("Angkor"));
        _txtError = std::make_shared<platform::TextField>(0, 0, languageManager->textGeneral("ConnectionTimeout"), en);
        Localize::fixFontLocalizeLabel(*_txtError, en, errorFormat(QStringLiteral("KhmerOS")),
                                       errorFormat(QStringLiteral("Angkor")));
        _txtError->setAutoSize(platform::TextField::AutoSize::BothDirections);
        _txtError->setWordWrap(false);
        _txtError->setTouchable(false);
        // The pivot depends on the text's size, so this follows the font and auto-size settings.
        _txtError->alignPivot();
        const QPointF centre = AppInfo::getInstance().getPointPositionToScreen(640, 360);
        _txtError->setPosition(centre.x(), centre.y());
        addChild(_txtError);
    }
    _txtError->setVisible(true);
}

void PopupWeb::hideError()
{
    if (_txtError)
        _txtError->setVisible(false);
}

} // namespace mirvo
