#pragma once

#include <QString>

namespace mirvo {

// The codes of the usage beacons. The shell's start-up beacons and the hub's
// usage log send the same codes; each side's LogKeys adds its own operations.
struct LogCodes {
    static inline const QString OPEN_APP = QStringLiteral("lch");
    static inline const QString GET_CONFIG_APP = QStringLiteral("gc");
    static inline const QString DOWN_LIB = QStringLiteral("dlib");
    static inline const QString RUN_LIB = QStringLiteral("rlib");
    static inline const QString COMPLETE_LIB = QStringLiteral("clib");
    // Sent by the hub and the Lobby with their own usage log.
    static inline const QString DOWN_LOBBY = QStringLiteral("dl");
    static inline const QString RUN_LOBBY = QStringLiteral("rl");
    static inline const QString SHOW_LOBBY = QStringLiteral("fl");
};

} // namespace mirvo
