/*
 * Creates web views through an installed factory or, without one, as a desktop view that passes
 * web addresses to UrlOpener. Both ways a load can end, completion and error, go through the event
 * loop and a lifetime guard before they reach a handler.
 */
#include "platform/extensions/WebView.h"

#include "platform/extensions/DesktopWebView.h"
#include "platform/extensions/UrlOpener.h"

#include <QUrl>

namespace platform {

namespace {
WebView::Factory& factory()
{
    static WebView::Factory f;
    return f;
}
} // namespace

WebView::WebView(const QRect& viewPort, Settings settings) : m_viewPort(viewPort), m_settings(std::move(settings)) {}

WebView::~WebView() = default;

bool WebView::isSupported() { return true; }

void WebView::initPlatform(const Settings&, std::function<void(bool)> done)
{
    // Calling an empty std::function would throw, so nothing is queued without a callback.
    if (!done)
        return;
    post([done = std::move(done)] { done(true); });
}

std::shared_ptr<WebView> WebView::create(const QRect& viewPort, const Settings& settings)
{
    if (factory())
        return factory()(viewPort, settings);
    return std::make_shared<DesktopWebView>(viewPort, settings);
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

bool WebView::isWebAddress(const QString& url)
{
    // Strict parsing refuses malformed text that the default mode would try to repair. A relative
    // address such as "page.html" has no host and fails as well.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void WebView::postComplete(const QString& data)
{
    post(m_guard.wrap([this, data] {
        if (m_onComplete) {
            auto handler = m_onComplete; // the handler may replace itself
            handler(data);
        }
    }));
}

void WebView::postError(const QString& message)
{
    post(m_guard.wrap([this, message] {
        if (m_onError) {
            auto handler = m_onError;
            handler(message);
        }
    }));
}

void DesktopWebView::load(const QString& url)
{
    if (!isWebAddress(url)) {
        postError(QStringLiteral("Only http and https addresses can be opened."));
        return;
    }
    UrlOpener::open(url);
    // Completion means the address was handed over; its data is the address itself.
    postComplete(url);
}

} // namespace platform
