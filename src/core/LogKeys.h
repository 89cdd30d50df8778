#pragma once

#include "general/utils/LogCodes.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mirvo::core {

// The start-up beacons: one-way GET requests to the configuration's log
// endpoint. Replies and failures are ignored and the start never waits. The
// codes are LogCodes'; DOWN_LOBBY, RUN_LOBBY and SHOW_LOBBY go with the hub's
// and the Lobby's usage log, never from here.
class LogKeys : public mirvo::LogCodes {
public:
    // The request address: logFullPath, each leading field and "|", then the
    // escaped device id, "|" and the escaped version text.
    static QString buildLine(const QString& logFullPath, const QStringList& fields, const QString& deviceId,
                             const QString& versionText);

    // Sends one beacon with the leading fields, from the configuration in force.
    static void sendLog(const QStringList& fields);
    // "dlib" and "rlib" with channelId, appVersion and the Preloader's
    // hot-update number as the download read it (-1 when none).
    static void sendLogDownModule(int hotUpdate);
    static void sendLogLoadModule(int hotUpdate);
    // "clib" with the Preloader's hot-update number now.
    static void sendLogLoadCoreComplete();

    // Where beacons go; by default a GET on the runtime's network access.
    // Tests may replace it.
    using Sender = std::function<void(const QString& url)>;
    static void setSender(Sender sender);
    // Only to an address the network layer allows.
    static void sendGet(const QString& url);

private:
    static void sendModuleLog(const QString& code, int hotUpdate);
};

} // namespace mirvo::core
