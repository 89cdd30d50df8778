#pragma once

#include <QJsonObject>
#include <QString>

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

    // The sign-out notice that any of the Lobby's popup layers showed last:
    // the calls a void sign-in refused all at once say it once.
    QString shownSignOutNotice;
};

} // namespace mirvo::lobby
