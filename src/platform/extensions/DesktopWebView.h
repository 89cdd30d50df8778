#pragma once

#include "platform/extensions/WebView.h"

namespace platform {

// The desktop's web view. A desktop build has no embedded web engine, so a
// load hands the address to the system browser and reports completion with
// the address as its data value; an address that is not http or https is
// refused with an error notice and never leaves the application.
class DesktopWebView : public WebView {
public:
    using WebView::WebView;
    void load(const QString& url) override;
};

} // namespace platform
