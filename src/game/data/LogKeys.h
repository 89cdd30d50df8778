#pragma once

#include <QString>

namespace mirvo {

// The codes of the usage beacons.
class LogKeys {
public:
    static inline const QString OPEN_APP = QStringLiteral("lch");
    static inline const QString GET_CONFIG_APP = QStringLiteral("gc");
    static inline const QString DOWN_LOBBY = QStringLiteral("dl");
    static inline const QString RUN_LOBBY = QStringLiteral("rl");
    static inline const QString SHOW_LOBBY = QStringLiteral("fl");

    // numberUpdate: the Lobby's newest announced version, -1 when none.
    static void sendLogDownModule(int numberUpdate);
    static void sendLogLoadModule(int numberUpdate);
};

} // namespace mirvo
