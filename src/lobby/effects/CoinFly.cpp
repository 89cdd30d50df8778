/*
 * Flies one coin along a cubic curve with a tween that scales the clip and, on each update, places
 * it from the tween's progress. play() ends an earlier flight, then hands the motion and the clip
 * to the main juggler; on arrival the coin is hidden and onComplete runs. The tween's callbacks
 * hold a plain pointer to this object, so the tween has to leave the juggler before the object
 * goes away, which destroy() takes care of.
 */
#include "lobby/effects/CoinFly.h"

#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"

#include <array>

namespace mirvo::lobby {

namespace {
// Fractions of the horizontal distance for the two inner control points. A negative first share
// makes the coin swing away from the target first: from x 100 to 500, index 2 puts P1 at 40 and P2
// at 332.
constexpr std::array<std::pair<double, double>, 8> SHARES{{{0.3, 0.67},
                                                            {0.45, 0.7},
                                                            {-0.15, 0.58},
                                                            {0.3, 0.67},
                                                            {0.09, 0.67},
                                                            {-0.23, 0.58},
                                                            {-0.18, 0.6},
                                                            {0.09, 0.67}}};

QPointF cubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}
} // namespace

// An index outside the table uses its nearest end, so 9 gives the last pair.
std::pair<double, double> CoinFly::curveShares(int index) { return SHARES[std::size_t(std::clamp(index, 0, 7))]; }

CoinFly::CoinFly(IPreloader* preloader, bool isShowParicleStar)
{
    setTouchable(false);
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    _anim = std::make_shared<platform::MovieClip>(assets ? assets->getTextures("spine-coin_") : std::vector<platform::TexturePtr>{},
                                                  60);
    _anim->setLoop(true);
    _anim->alignPivot();
    AppInfo::getInstance().scaleToScreen(*_anim);
    if (isShowParicleStar) {
        _particleStar = std::make_shared<ParticleSystem>(ParticleDescription::fromAssets(assets, "ParticleStar"),
                                                         assets ? assets->getTexture("ParticleStar") : nullptr);
        // Added before the coin, so the trail is drawn behind it.
        addChild(_particleStar);
    }
    addChild(_anim);
}

void CoinFly::stopCoin()
{
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.removeTweens(this);
    // The clip's own driver is tied to the clip, like the motion.
    juggler.removeTweens(_anim.get());
    m_motion.reset();
}

void CoinFly::play(double fromX, double fromY, double toX, double toY, int index, double delay)
{
    const double dx = toX - fromX, dy = toY - fromY;
    const auto [a, b] = curveShares(index);
    // An earlier flight has to end first, or two tweens would move the same clip.
    stopCoin();
    setAlpha(1);
    setVisible(true);
    _anim->setVisible(true);
    _anim->setPosition(fromX, fromY);
    const QPointF p0(fromX, fromY), p1(fromX + a * dx, fromY + 0.08 * dy), p2(fromX + b * dx, fromY + 0.5 * dy),
        p3(toX, toY);
    // 36 px wide on arrival, whatever the frames' own size.
    const double endScale = 36.0 / std::max(1.0, _anim->texture() ? _anim->texture()->width() : 36.0);
    auto motion = std::make_shared<platform::Tween>(_anim, FLY_TIME, platform::Transitions::EASE_IN);
    motion->animate(QStringLiteral("scaleX"), endScale).animate(QStringLiteral("scaleY"), endScale);
    motion->setDelay(delay);
    // The update callback uses a plain pointer because a shared one, stored inside the tween
    // itself, would keep the tween alive forever.
    platform::Tween* raw = motion.get();
    motion->onStart = [this] {
        if (_particleStar) {
            _particleStar->clear();
            _particleStar->emitterX = _anim->x();
            _particleStar->emitterY = _anim->y();
            _particleStar->start(FLY_TIME);
        }
    };
    motion->onUpdate = [this, raw, p0, p1, p2, p3] {
        const QPointF p = cubic(p0, p1, p2, p3, raw->progress());
        _anim->setPosition(p.x(), p.y());
        if (_particleStar) {
            _particleStar->emitterX = p.x();
            _particleStar->emitterY = p.y();
        }
    };
    // The flight is taken down and the coin hidden before the callback runs, so the callback finds
    // the coin at rest.
    motion->onComplete = [this] {
        stopCoin();
        _anim->setVisible(false);
        if (onComplete)
            onComplete();
    };
    m_motion = motion;
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.add(motion);
    _anim->play();
    juggler.add(_anim->asAnimatable());
}

// The callback is cleared so that it cannot run after this. Leaving the parent comes last, as that
// may drop the last handle to this object.
void CoinFly::destroy()
{
    stopCoin();
    onComplete = nullptr;
    if (_particleStar)
        _particleStar->removeFromJuggler();
    removeFromParent(true);
}

} // namespace mirvo::lobby
