#pragma once

#include "game/cocos/CocosGameConfigApp.h"
#include "game/cocos/CocosGameConfigGame.h"
#include "platform/display/Event.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace mirvo {

class CocosGameExitEvent;
class HubContext;
class IModuleSwitcher;
class IPreloader;

// The hub's launch of a script-engine game: installs the shared core and
// the game package as modules, describes the application and the game to
// the runner, pauses the hub's display while the runner shows the game and
// returns to a fresh Lobby when it ends.
class CocosGameLauncher {
public:
    // `hub`'s services, the progress flags and bet gate of `context`, and
    // `switcher` for the loading scene and the return to the Lobby.
    CocosGameLauncher(IPreloader& hub, HubContext& context, IModuleSwitcher& switcher);
    ~CocosGameLauncher();
    CocosGameLauncher(const CocosGameLauncher&) = delete;
    CocosGameLauncher& operator=(const CocosGameLauncher&) = delete;

    void launch(const QJsonObject& launchRecord);

    // The module a launch record's path names: the module of that name, or
    // the module whose configPath it is; none when no module record with an
    // acceptable name matches.
    static std::optional<QString> resolveModule(const QJsonValue& path);

    // The records of the last launch (filled on every launch).
    const CocosGameConfigApp& appRecord() const { return m_app; }
    const CocosGameConfigGame& gameRecord() const { return m_game; }

    // Error codes shown with the general "system_error" text.
    static constexpr int ERROR_UNKNOWN_MODULE = 1;
    static constexpr int ERROR_RUNNER_REFUSED = 2;

private:
    void installed(const QJsonObject& record, const QString& core, const QString& game);
    void fail(const QString& message);
    QString generalText(const QString& key) const;
    QString systemError(int code) const;
    void onEnter();
    void onExit(const CocosGameExitEvent& event);

    IPreloader& m_hub;
    HubContext& m_context;
    IModuleSwitcher& m_switcher;
    CocosGameConfigApp m_app;
    CocosGameConfigGame m_game;
    bool m_listening = false;
    platform::ListenerId m_enterListener = 0;
    platform::ListenerId m_exitListener = 0;
    // From a start the runner accepted until its exit.
    bool m_running = false;
    // Moves on with every launch: answers of an earlier launch's loads are dropped.
    platform::LifetimeGuard m_launchGuard;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
