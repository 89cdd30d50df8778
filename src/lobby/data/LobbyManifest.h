#pragma once

#include <QJsonObject>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The Lobby manifest in memory: the hub's module file of the Lobby, read
// once per process; the server configuration overwrites keys of it for the
// rest of the process. Nothing is written back to a store.
class LobbyManifest {
public:
    static QJsonObject& get();
    // Reads the hub's record the first time; later calls keep what is held.
    static void load(IPreloader* hub);
    static bool isReview();
    static QList<unsigned> listPopupHideLobby();
    // Tests: forget the record.
    static void reset();

private:
    static inline QJsonObject s_record;
    static inline bool s_loaded = false;
};

} // namespace mirvo::lobby
