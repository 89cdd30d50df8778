#pragma once

#include <QString>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The usage-log codes the Lobby knows, and the one record it sends itself.
struct LogKeys {
    static inline const QString OPEN_APP = "lch", GET_CONFIG_APP = "gc", DOWN_LOBBY = "dl", RUN_LOBBY = "rl",
                                SHOW_LOBBY = "fl";
    // [numberUpdate, "fl"] to the hub's usage log; no answer.
    static void sendLogShowLobby(IPreloader* hub, int numberUpdate);
};

} // namespace mirvo::lobby
