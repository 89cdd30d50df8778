#include "lobby/popup/kit/ServerData.h"

#include "general/state/AppInfo.h"
#include "platform/runtime/Json.h"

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

namespace mirvo::lobby::info {

double num(const QJsonValue& v) { return platform::json::toNumber(v); }

bool replyOk(const QJsonObject& reply)
{
    return num(reply.value("r")) == 1 && reply.contains("d") && !reply.value("d").isNull() &&
           !reply.value("d").isUndefined();
}

int replyCode(const QJsonObject& reply) { return int(num(reply.value("c"))); }

} // namespace mirvo::lobby::info
