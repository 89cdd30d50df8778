#pragma once

#include <QJsonObject>

namespace mirvo::lobby {

class WaitingScence;

// What a popup layer needs of the Lobby that owns it.
class ILobbyHost {
public:
    virtual ~ILobbyHost() = default;
    virtual void showBehindLobby(bool isVisible) = 0;
    // The busy overlay; null once the Lobby is cleared.
    virtual WaitingScence* waiting() = 0;
    virtual void logoutNotClearCache() = 0;
};

} // namespace mirvo::lobby
