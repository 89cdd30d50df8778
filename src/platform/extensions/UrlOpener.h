#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a URL outside the application (the system browser or mail client).
// Tests replace the opener to record what would be opened.
class UrlOpener {
public:
    static void open(const QString& url);
    static void setOpener(std::function<void(const QString&)> opener);
};

} // namespace platform
