#pragma once

#include <QString>

namespace mirvo {

// The connection record handed to every game-socket callback; the user record
// keeps the game server's address in the same type.
class InfoSocketModel {
public:
    explicit InfoSocketModel(QString hostName = {}, int port = 0, QString socketKey = {}, bool isReconnected = false);

    QString hostName;
    int port = 0;
    // Host, ":" and port.
    QString socketKey;
    // The client's reconnected flag when the record was made.
    bool isReconnected = false;
    // The number of the reconnect attempt; set only for the attempt callback.
    int countRepeatReconnect = 0;
};

} // namespace mirvo
