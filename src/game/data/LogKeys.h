#pragma once

#include "general/utils/LogCodes.h"

namespace mirvo {

// The hub's usage beacons (the codes are LogCodes').
class LogKeys : public LogCodes {
public:
    // numberUpdate: the Lobby's newest announced version, -1 when none.
    static void sendLogDownModule(int numberUpdate);
    static void sendLogLoadModule(int numberUpdate);
};

} // namespace mirvo
