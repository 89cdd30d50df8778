#pragma once

#include "platform/runtime/Async.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// How the platform's web engine and a view are set up.
struct WebViewSettings {
    QString userAgent;
    bool mediaPlaybackRequiresUserAction = true;
    bool backgroundEnabled = false;
    QColor backgroundColor = Qt::white;
};

// The native web view: one rectangle of the screen (in screen pixels) above
// the stage that loads web addresses. Every load ends in a completion notice,
// which carries the page's data value (empty when the page gave nothing), or
// in an error notice. Notices are delivered on the event loop, never inside
// the call that caused them, and never after the view is gone.
class WebView {
public:
    using Settings = WebViewSettings;
    using CompleteHandler = std::function<void(const QString& data)>;
    using ErrorHandler = std::function<void(const QString& message)>;
    using Factory = std::function<std::shared_ptr<WebView>(const QRect& viewPort, const Settings& settings)>;

    explicit WebView(const QRect& viewPort = {}, Settings settings = {});
    virtual ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Whether this platform offers a web view at all.
    static bool isSupported();
    // Prepares the platform's web engine; `done` runs once on the event loop
    // with whether that worked.
    static void initPlatform(const Settings& settings, std::function<void(bool ok)> done);
    // A new view, invisible until shown; nullptr where none is supported.
    static std::shared_ptr<WebView> create(const QRect& viewPort, const Settings& settings);
    // Tests install a maker of scripted views; an empty one restores the
    // platform's own.
    static void setFactory(Factory factory);

    // Whether the address is one the view may open: http or https with a host.
    static bool isWebAddress(const QString& url);

    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    const QRect& viewPort() const { return m_viewPort; }
    virtual void setViewPort(const QRect& rect) { m_viewPort = rect; }
    const Settings& settings() const { return m_settings; }

    virtual void load(const QString& url) = 0;

    // One handler of each notice; setting one replaces the earlier one.
    void setCompleteHandler(CompleteHandler handler) { m_onComplete = std::move(handler); }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

protected:
    // Queue a notice for the event loop; the handler in place at delivery
    // time receives it.
    void postComplete(const QString& data);
    void postError(const QString& message);

private:
    bool m_visible = false;
    QRect m_viewPort;
    Settings m_settings;
    CompleteHandler m_onComplete;
    ErrorHandler m_onError;
    LifetimeGuard m_guard;
};

using WebViewPtr = std::shared_ptr<WebView>;

} // namespace platform
