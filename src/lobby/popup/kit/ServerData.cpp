/*
 * Checks an address from server text and hands it to AppInfo, trimming it the same way in both
 * steps so that the address checked is the one opened.
 */
#include "lobby/popup/kit/ServerData.h"

#include "general/state/AppInfo.h"
#include "platform/runtime/Network.h"

#include <QUrl>

namespace mirvo::lobby::kit {

bool isOpenableLink(const QString& url)
{
    return platform::Network::isAllowedAddress(QUrl(url.trimmed(), QUrl::StrictMode));
}

bool openLink(const QString& url)
{
    if (!isOpenableLink(url))
        return false;
    AppInfo::getInstance().openUrl(url.trimmed());
    return true;
}

} // namespace mirvo::lobby::kit
