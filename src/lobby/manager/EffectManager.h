#pragma once

#include <QStringList>

#include "platform/display/Sprite.h"

#include <functional>
#include <memory>

namespace mirvo {
class IPreloader;
class EffectTouch;
} // namespace mirvo

namespace mirvo::lobby {

class Lobby;

// The Lobby's effect layer, above everything else and not touchable: coin
// flights to the header's coin, the coin banner and the touch flash. Every
// flight and banner is a new child that releases itself, so several may run
// at once; nothing is queued.
class EffectManager : public platform::Sprite {
public:
    EffectManager(IPreloader* preloader, Lobby* lobby);
    ~EffectManager() override;

    // The start is in the coordinates of a layer scaled to the screen (a
    // mapped design point); the target is a stage point.
    void playCoinFly(double fromX, double fromY, double toX, double toY, std::function<void()> onComplete = {});
    void playNotifyCoin(const QString& msg, double coin);
    void playEffectTouch(double x, double y);
    // What the layer was last asked to show (for whoever follows the awards).
    int coinFlightsPlayed() const { return m_flights; }
    QStringList lastNotice() const { return m_lastNotice; }
    void destroy();

private:
    IPreloader* m_preloader;
    Lobby* m_lobby;
    std::shared_ptr<EffectTouch> _effectTouch;
    int m_flights = 0;
    QStringList m_lastNotice;
};

} // namespace mirvo::lobby
