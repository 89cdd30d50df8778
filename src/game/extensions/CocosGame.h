#pragma once

#include "game/extensions/CocosGameEvents.h"
#include "platform/extensions/NativeExtension.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace mirvo {

struct CocosGameConfigApp;
struct CocosGameConfigGame;

// The native script-game runner: starts a game with the application and
// game records, reads the exit record the runner leaves in its native
// storage, and turns its status notices into enter and exit events on one
// process-wide dispatcher. Where the runner is missing, startGame answers
// false and there is no exit record.
class CocosGame {
public:
    static inline const QString EXTENSION_ID = QStringLiteral("net.mirvo.extensions.ccjs");
    static inline const QString VERSION = QStringLiteral("0.0.4");
    static constexpr int LOBBY_MAIN = 0;
    static constexpr int LOBBY_EXPAND = 1;
    static constexpr int LOBBY_FISHING = 2;
    static constexpr int REASON_NORMAL = 0;
    static constexpr int REASON_PURCHASING = 1;
    static constexpr int REASON_DISCONNECTED = 2;
    static constexpr int REASON_CANT_RUN_GAME = 3;
    static inline const QString STORE_COCOS_ENTER_GAME = QStringLiteral("COCOS_ENTER_GAME");
    static inline const QString STORE_COCOS_EXIT_GAME = QStringLiteral("COCOS_EXIT_GAME");

    CocosGame() = delete;

    static platform::NativeExtension* context();
    static bool isSupported();

    static platform::ListenerId addEventListener(const QString& type, platform::Listener listener);
    static void removeEventListener(const QString& type, platform::ListenerId id);

    // The native result of starting the game; false without a runner.
    static bool startGame(const CocosGameConfigApp& app, const CocosGameConfigGame& game);
    // The exit record, removed from the native storage as it is read (so its
    // first reader consumes it); none when there is none or it is not JSON.
    static std::optional<QJsonObject> getExitGameInfo();
    static void clearExitGameInfo();

    static void resetForTests();

private:
    static void onStatus(const QString& code, const QString& level);
};

} // namespace mirvo
