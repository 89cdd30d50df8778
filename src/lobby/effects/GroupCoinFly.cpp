/*
 * Sends a group of coins to one target, starts a burst of particles and rings when the first coin
 * lands, then fades out and releases itself. play() stores the target for burst(), and burst()
 * ends by scheduling release() through the fade's completion. The group has to be owned by a
 * shared pointer, since both burst() and release() call shared_from_this(). After release() the
 * coin list is empty, so play() must not be called again.
 */
#include "lobby/effects/GroupCoinFly.h"

#include "general/contract/IPreloader.h"
#include "general/utils/AudioUtils.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

GroupCoinFly::GroupCoinFly(IPreloader* preloader) : m_preloader(preloader)
{
    setTouchable(false);
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    for (int i = 0; i < MAX_LENGTH; ++i) {
        // Only the coins at index 4 and 7 carry a star trail.
        auto coin = std::make_shared<CoinFly>(preloader, i == 4 || i == 7);
        _listAnim.push_back(coin);
        addChild(coin);
    }
    _soundCoin = assets ? assets->getSound("sound_main_award_coin") : nullptr;
}

void GroupCoinFly::play(double fromX, double fromY, double toX, double toY)
{
    _toX = toX;
    _toY = toY;
    // The coin with the last index gets delay 0 and each lower index waits one COIN_GAP more. All
    // flights last equally long, so the last index also lands first, and its arrival starts the
    // burst while later coins are still on their way.
    for (int i = MAX_LENGTH - 1; i >= 0; --i) {
        if (i == MAX_LENGTH - 1)
            _listAnim[std::size_t(i)]->onComplete = [this] { burst(); };
        _listAnim[std::size_t(i)]->play(fromX, fromY, toX, toY, i, COIN_GAP * (MAX_LENGTH - 1 - i));
    }
}

void GroupCoinFly::burst()
{
    if (_soundCoin)
        AudioUtils::playSoundEffect(_soundCoin);
    platform::AssetManager* assets = m_preloader ? m_preloader->assetManager() : nullptr;
    // Built at the first burst and kept for later ones. It is added after the coins, so it is
    // drawn above them.
    if (!_panelParticle) {
        _panelParticle = std::make_shared<platform::Sprite>();
        _panelParticle->setTouchable(false);
        _particle = std::make_shared<ParticleSystem>(ParticleDescription::fromAssets(assets, "ParticleCircle"),
                                                     assets ? assets->getTexture("ParticleStar") : nullptr);
        const platform::TexturePtr ring = assets ? assets->getTexture("CoinWinOverlay") : nullptr;
        _overlay1 = std::make_shared<platform::Image>(ring);
        _overlay2 = std::make_shared<platform::Image>(ring);
        for (const auto& o : {_overlay1, _overlay2}) {
            o->alignPivot();
            o->setTouchable(false);
        }
        _panelParticle->addChild(_particle);
        _panelParticle->addChild(_overlay1);
        _panelParticle->addChild(_overlay2);
        addChild(_panelParticle);
    }
    _panelParticle->setPosition(_toX, _toY);
    _panelParticle->setVisible(true);
    _panelParticle->setScale(0.3);
    _particle->clear();
    _particle->start(1.5);

    platform::Juggler& juggler = platform::Juggler::main();
    // Each pass grows a ring from nothing to scale 12 while it fades. Inside the panel's scale of
    // 0.3 that is 3.6 times the picture's own size.
    auto ring = [&](const std::shared_ptr<platform::Image>& o, double delay, int times) {
        o->setScale(0);
        o->setAlpha(1);
        auto t = std::make_shared<platform::Tween>(o, 0.3);
        t->scaleTo(12).fadeTo(0);
        t->setDelay(delay);
        t->setRepeatCount(times);
        juggler.add(t);
    };
    ring(_overlay1, 0, 4);
    // A pass lasts 0.3 s, so the delay of 0.15 s keeps this ring half a pass behind the first.
    ring(_overlay2, 0.15, 3);

    // The fade targets the whole group, coins and burst together. It waits 1 s and lasts 1 s, so
    // the release comes about 2 s after the first landing.
    auto fade = std::make_shared<platform::Tween>(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), 1);
    fade->fadeTo(0);
    fade->setDelay(1);
    // The owner's callback runs before release(), which clears it and takes the group off its
    // parent.
    fade->onComplete = [this] {
        if (onComplete)
            onComplete();
        release();
    };
    juggler.add(fade);
}

void GroupCoinFly::release()
{
    // The layer held the last handle; keep this alive to the end of the release.
    auto self = shared_from_this();
    onComplete = nullptr;
    for (auto it = _listAnim.rbegin(); it != _listAnim.rend(); ++it)
        (*it)->destroy();
    _listAnim.clear();
    platform::Juggler& juggler = platform::Juggler::main();
    if (_particle)
        _particle->removeFromJuggler();
    // The rings are null when no burst has taken place, hence the test. Their tweens target the
    // images rather than the group, so removing the group's own tweens would not stop them.
    for (const auto& o : {_overlay1, _overlay2})
        if (o)
            juggler.removeTweens(o.get());
    juggler.removeTweens(this);
    removeFromParent(true);
}

} // namespace mirvo::lobby
