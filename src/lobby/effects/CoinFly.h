#pragma once

#include "lobby/effects/ParticleSystem.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tween.h"

#include <functional>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// One spinning coin of a coin flight: it spins at its start point through
// its delay, then flies a cubic curve to the target in 2 s (ease-in),
// growing or shrinking to 36 px wide, optionally with a star trail, and
// hides on arrival. The coin and its trail move inside this container, so
// the trail's particles stay where they were left.
class CoinFly : public platform::Sprite {
public:
    static constexpr double FLY_TIME = 2;

    explicit CoinFly(IPreloader* preloader, bool isShowParicleStar = false);

    void play(double fromX, double fromY, double toX, double toY, int index = 0, double delay = 0);
    void destroy();

    // The curve's horizontal shares (a at P1, b at P2) of the index.
    static std::pair<double, double> curveShares(int index);

    std::function<void()> onComplete;
    platform::MovieClipPtr _anim;
    std::shared_ptr<ParticleSystem> _particleStar;

private:
    void stopCoin();

    platform::TweenPtr m_motion;
};

} // namespace mirvo::lobby
