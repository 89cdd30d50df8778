/*
 * Starts short effects as children of this layer, adding each to the display list before playing
 * it. Flights and banners are made anew on each call, while the touch flash is created once and
 * replayed.
 */
#include "lobby/manager/EffectManager.h"

#include "general/state/AppInfo.h"
#include "general/widgets/EffectTouch.h"
#include "lobby/Lobby.h"
#include "lobby/components/NotificationCoin.h"
#include "lobby/effects/GroupCoinFly.h"

namespace mirvo::lobby {

EffectManager::EffectManager(IPreloader* preloader, Lobby* lobby) : m_preloader(preloader), m_lobby(lobby)
{
    setTouchable(false);
}

EffectManager::~EffectManager() = default;

void EffectManager::playCoinFly(double fromX, double fromY, double toX, double toY, std::function<void()> onComplete)
{
    ++m_flights;
    // The popup layers are counter-scaled to the screen; this layer is not.
    const PopupManager* layer = m_lobby ? m_lobby->popupManager.get() : nullptr;
    // Only the start is converted: at a scale of 0.5, (200, 100) becomes (100, 50), while the
    // target is used as given.
    const double sx = layer ? layer->scaleX() : 1, sy = layer ? layer->scaleY() : 1;
    auto group = std::make_shared<GroupCoinFly>(m_preloader);
    group->onComplete = std::move(onComplete);
    addChild(group);
    group->play(fromX * sx, fromY * sy, toX, toY);
}

void EffectManager::playNotifyCoin(const QString& msg, double coin)
{
    m_lastNotice = {msg, QString::number(coin, 'f', 2)};
    auto banner = std::make_shared<NotificationCoin>(m_preloader);
    AppInfo::getInstance().scaleToScreen(*banner);
    addChild(banner);
    banner->play(msg, coin);
}

void EffectManager::playEffectTouch(double x, double y)
{
    // A failed creation leaves the pointer null, so the next touch tries again.
    if (!_effectTouch) {
        _effectTouch = EffectTouch::create(m_preloader);
        if (!_effectTouch)
            return;
        addChild(_effectTouch);
    }
    _effectTouch->play(x, y);
}

void EffectManager::destroy()
{
    removeChildren(0, -1, true);
    // Without this reset a later touch would replay a flash that is no longer a child of the
    // layer.
    _effectTouch.reset();
}

} // namespace mirvo::lobby
