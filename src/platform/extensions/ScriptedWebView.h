#pragma once

#include "platform/extensions/WebView.h"

#include <QStringList>

namespace platform {

// A web view for tests. It records what it was asked to load and answers
// only when the test says so; the answers travel through the event loop
// like a real view's notices.
class ScriptedWebView : public WebView {
public:
    using WebView::WebView;

    void load(const QString& url) override { m_loads.append(url); }

    const QStringList& loads() const { return m_loads; }
    void clearLoads() { m_loads.clear(); }

    // Queue a completion (with its data value) or an error notice.
    void complete(const QString& data) { postComplete(data); }
    void fail(const QString& message = QStringLiteral("error")) { postError(message); }

private:
    QStringList m_loads;
};

} // namespace platform
