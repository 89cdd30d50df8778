#pragma once

#include <QString>

#include <optional>

namespace mirvo {

// What the script-game runner is told about the game and the player.
struct CocosGameConfigGame {
    using Text = std::optional<QString>;

    qint64 gameId = 0;
    Text gameHost;
    qint64 gamePort = 0;
    Text gameFlashVar;
    Text countryCode;
    Text languageCode;
    bool isMusicEnabled = false;
    bool isSoundEnabled = false;
    qint64 userId = 0;
    Text userToken;
    Text userName;
    Text userDisplayName;
    // A JSON text, inserted as it stands.
    QString extras = QStringLiteral("{}");

    QString toJSONString() const;
};

} // namespace mirvo
