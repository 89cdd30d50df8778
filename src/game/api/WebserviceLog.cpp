/*
 * Turns usage data into a single GET and does not wait for the outcome. init() supplies the hub
 * and the log address, and send() checks that address before beaconLine() reads the user and
 * device. The one instance lives in a slot that its constructor fills and its destructor empties.
 */
#include "game/api/WebserviceLog.h"

#include "game/api/WebserviceApi.h"
#include "general/state/UserInfo.h"
#include "general/contract/IDeviceInfo.h"
#include "general/contract/IPreloader.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <stdexcept>

namespace {
Q_LOGGING_CATEGORY(lcUsageLog, "mirvo.usagelog")
}

namespace mirvo {

namespace {
WebserviceLog*& instanceSlot()
{
    static WebserviceLog* instance = nullptr;
    return instance;
}
} // namespace

WebserviceLog& WebserviceLog::getInstance()
{
    // The pointer is not kept here because the constructor stores it in the slot read below.
    if (!instanceSlot())
        new WebserviceLog;
    return *instanceSlot();
}

void WebserviceLog::resetForTests()
{
    delete instanceSlot();
    instanceSlot() = nullptr;
}

WebserviceLog::WebserviceLog()
{
    instanceSlot() = this;
}

WebserviceLog::~WebserviceLog()
{
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
}

void WebserviceLog::init(IPreloader* hub, const QString& logFullPath)
{
    // Not owned: the hub must outlive every later beaconLine() call.
    m_hub = hub;
    m_wsFullPath = logFullPath;
}

QString WebserviceLog::beaconLine(const QJsonArray& params) const
{
    UserInfo* user = m_hub ? m_hub->userInfo() : nullptr;
    IDeviceInfo* device = m_hub ? m_hub->deviceInfo() : nullptr;
    const int userId = user ? user->UserID() : 0;

    QStringList items;
    items << QString::number(user ? user->ChannelID() : 0) << (device ? device->AppVersion() : QString());
    // Channel 5, version "1.2", params ["open"] and user 42 give "5|1.2|open|42". A missing user
    // or device leaves "0" or an empty item, so positions hold.
    for (const QJsonValue& v : params)
        items << platform::json::toText(v);
    if (userId > 0) {
        items << QString::number(userId);
    } else {
        items << platform::crypto::escape(device ? device->HardwareID() : QString())
              << platform::crypto::escape(device ? device->AirVersion() : QString());
    }
    return items.join('|');
}

void WebserviceLog::send(const QJsonArray& params)
{
    if (!platform::Network::isAllowedAddress(m_wsFullPath)) {
        qCInfo(lcUsageLog) << "beacon dropped: the log address is not HTTPS";
        return;
    }
    // Parsed as already encoded, so escaped items are not escaped twice; tolerant mode accepts the
    // bare "|".
    const QUrl url = QUrl::fromEncoded((m_wsFullPath + beaconLine(params)).toUtf8(), QUrl::TolerantMode);
    QNetworkReply* reply = platform::Network::accessManager().get(platform::Network::request(url));
    // The lambda captures only the reply, so deleting this instance leaves a pending beacon
    // unharmed.
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError)
            qCInfo(lcUsageLog) << "beacon lost, error" << int(reply->error());
        reply->deleteLater();
    });
}

} // namespace mirvo
