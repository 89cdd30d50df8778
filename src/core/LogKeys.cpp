/*
 * Builds the start-up log lines and sends each as a GET request. The public calls choose a code,
 * sendModuleLog adds the configured channel and version, and sendLog joins everything into one
 * address. That goes to the replacement sender if one is set, otherwise into a queue that sends
 * one request at a time.
 */
#include "core/LogKeys.h"

#include "core/MainLogic.h"
#include "general/delivery/ConfigData.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace mirvo::core {

namespace {
// An empty slot means that lines go out over the network.
LogKeys::Sender& senderSlot()
{
    static LogKeys::Sender s;
    return s;
}
} // namespace

// The first field follows the base directly: base "u?", fields "a" and "b", device "d" and version
// "1" give "u?a|b|d|1". Only the last two parts are escaped here.
QString LogKeys::buildLine(const QString& logFullPath, const QStringList& fields, const QString& deviceId,
                           const QString& versionText)
{
    QString line = logFullPath;
    for (const QString& f : fields)
        line += f + "|";
    line += platform::crypto::escape(deviceId) + "|" + platform::crypto::escape(versionText);
    return line;
}

void LogKeys::sendLog(const QStringList& fields)
{
    const QJsonObject& config = ConfigData::configData();
    const QString base = platform::json::textOr(config, "logFullPath");
    // Without a configured base address, logging is silently off.
    if (base.isEmpty())
        return;
    const QString url = buildLine(base, fields, MainLogic::deviceID, MainLogic::airVersion);
    // A replacement sender gets the line as built, before the address check in sendGet.
    if (senderSlot())
        senderSlot()(url);
    else
        sendGet(url);
}

void LogKeys::sendModuleLog(const QString& code, int hotUpdate)
{
    const QJsonObject& config = ConfigData::configData();
    sendLog({platform::json::toText(config.value("channelId")), platform::json::toText(config.value("appVersion")),
             QString::number(hotUpdate), code});
}

void LogKeys::sendLogDownModule(int hotUpdate) { sendModuleLog(DOWN_LIB, hotUpdate); }
void LogKeys::sendLogLoadModule(int hotUpdate) { sendModuleLog(RUN_LIB, hotUpdate); }
void LogKeys::sendLogLoadCoreComplete()
{
    sendModuleLog(COMPLETE_LIB, ConfigData::getHotUpdateNumber(MainLogic::MODULE_NAME));
}

void LogKeys::setSender(Sender sender) { senderSlot() = std::move(sender); }

void LogKeys::sendGet(const QString& url)
{
    // The line is already in its sent form: keep its escapes as they are.
    const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode);
    if (!platform::Network::isAllowedAddress(address))
        return;
    // One beacon at a time, so the log endpoint receives them in the order of
    // the start; the start itself never waits for them.
    static QList<QUrl> queue;
    // The queue and this flag have no lock, so calls must stay on one thread.
    static bool sending = false;
    queue.append(address);
    // Static because the finished handler calls it again long after sendGet has returned.
    static std::function<void()> sendNext = [] {
        if (sending || queue.isEmpty())
            return;
        sending = true;
        QNetworkRequest request = platform::Network::request(queue.takeFirst());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = platform::Network::accessManager().get(request);
        // finished is also emitted after an error, so a failed request does not hold up those
        // behind it. The reply is removed with deleteLater because it is still emitting the
        // signal.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
            reply->deleteLater();
            sending = false;
            sendNext();
        });
    };
    sendNext();
}

} // namespace mirvo::core
