#pragma once

#include <QJsonObject>
#include <QString>

namespace mirvo {

// What the hub asks of the loading scene module. The scene's main object
// implements it beside ModuleGame; the hub takes it from the loaded module
// with a dynamic_cast, so the two sides are checked against one declaration.
class ILoadingScene {
public:
    virtual ~ILoadingScene();
    // The loader's percentage (0..100).
    virtual void onProcess(double percent) = 0;
    // The loader's phase text ("Loading..." is shown in the scene's language).
    virtual void onPhaseText(const QString& text) = 0;
    // A game is opened: `gameType`, `gameId` and the shell screen's
    // `txtPercent` / `txtPhase` when it is still up.
    virtual void parserDataLoading(const QJsonObject& obj) = 0;
    // The return to the Lobby begins.
    virtual void returnToScene() = 0;
    // The scene has faded out: its game's slides and files go.
    virtual void destroy() = 0;
    // After destroy, before the scene is next shown.
    virtual void resetScene() = 0;
};

} // namespace mirvo
