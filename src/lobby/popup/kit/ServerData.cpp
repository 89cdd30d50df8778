#include "lobby/popup/kit/ServerData.h"

#include "general/state/AppInfo.h"

#include <QUrl>

namespace mirvo::lobby::kit {

bool isOpenableLink(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == "http" || scheme == "https") && !u.host().isEmpty();
}

bool openLink(const QString& url)
{
    if (!isOpenableLink(url))
        return false;
    AppInfo::getInstance().openUrl(url.trimmed());
    return true;
}

} // namespace mirvo::lobby::kit
