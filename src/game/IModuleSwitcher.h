#pragma once

#include "general/contract/ModuleOptions.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace mirvo {

// What the script-game launch uses of the hub's module switching: the loading
// scene over the Lobby while the packages arrive, the hub's display hidden
// while the runner shows the game, and the return to a fresh Lobby after it.
class IModuleSwitcher {
public:
    virtual ~IModuleSwitcher() = default;
    virtual void showLoadingScene(int gameType = 0, int gameId = 0) = 0;
    virtual void hideLoadingScene() = 0;
    virtual bool isLoadingSceneShown() const = 0;
    virtual void updateLoadingScene(double percent) = 0;
    virtual void updatePhaseLoadingScene(const QString& text) = 0;
    // Shows or hides the hub's whole display tree.
    virtual void setHubVisible(bool visible) = 0;
    // The record the next module entered sees as `cocosExitInfo`.
    virtual void setCocosExitInfo(std::optional<QJsonObject> record) = 0;
    virtual void returnToLobby(ModuleOptionsPtr options = nullptr) = 0;
};

} // namespace mirvo
