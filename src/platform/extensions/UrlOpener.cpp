/*
 * Hands a URL to the installed opener if there is one, otherwise to the desktop's handler through
 * Qt; setting an empty function restores the latter.
 */
#include "platform/extensions/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
std::function<void(const QString&)>& opener()
{
    static std::function<void(const QString&)> fn;
    return fn;
}
} // namespace

void UrlOpener::open(const QString& url)
{
    if (opener()) {
        opener()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

void UrlOpener::setOpener(std::function<void(const QString&)> fn) { opener() = std::move(fn); }

} // namespace platform
