#pragma once

#include "general/contract/ModuleContract.h"
#include "general/contract/ModuleOptions.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace mirvo {
class IPreloader;
class WebReply;
} // namespace mirvo

namespace mirvo::lobby {

// A module game's launch after the Lobby has gone: the hub clears the Lobby
// as soon as it starts loading the game's module, so the join of the module
// and the game-start reply ("gs") lives here, held by the two callbacks, and
// speaks only through the hub. Whichever comes last adds the game, once.
class ModuleGameJoin : public std::enable_shared_from_this<ModuleGameJoin> {
public:
    ModuleGameJoin(IPreloader* hub, ModuleOptionsPtr options) : m_hub(hub), _moduleGameOptions(std::move(options)) {}

    // The module is in.
    void moduleGameFlashLoaded(const QString& name, ModuleClass moduleClass);
    // The reply, by the regular and by the fishing game's rules.
    void onGetFlashVarGameViaGameIdSuccess(const WebReply& reply);
    void onGetFlashVarGameFishingSuccess(const WebReply& reply);
    // No reply.
    void onGetFlashVarGameFail();

    bool added() const { return m_added; }
    ModuleOptionsPtr options() const { return _moduleGameOptions; }

    // A host and port a game server can be reached at: a host, a port 1-65535.
    static bool isUsableGameServer(const QString& host, const QJsonValue& port);
    // The port of a game-start reply (a whole number 1-65535, or its digits); none otherwise.
    static std::optional<int> gamePort(const QJsonValue& port);

private:
    // What the game-start reply said: the game may start, or the refusal's text.
    struct Answer {
        bool accepted = false;
        QString message;
    };
    void onReply(const WebReply& reply, bool fishing);
    void finish(const Answer& answer);
    void addChildModuleGameFlash();
    // The hub's message box; its button brings back a new Lobby.
    void refuse(const QString& messageWithNetwork);
    QString textGeneral(const QString& key) const;

    IPreloader* m_hub;
    bool _isLoadModuleDone = false;
    bool _isGetFlashvarGameDone = false;
    std::optional<Answer> _dataGetFlashvarGame;
    QString _moduleGameName;
    ModuleClass _moduleGame;
    ModuleOptionsPtr _moduleGameOptions;
    bool m_added = false;
    bool m_refused = false;
};

} // namespace mirvo::lobby
