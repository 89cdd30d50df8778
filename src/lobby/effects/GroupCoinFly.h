#pragma once

#include "lobby/effects/CoinFly.h"
#include "platform/display/Image.h"
#include "platform/display/Sound.h"

#include <functional>
#include <vector>

namespace mirvo::lobby {

// One coin flight: eight coins leave the start 0.15 s apart (the last one
// first) and fly to the target; the first arrival bursts there (sound,
// sparks, two growing rings), the whole flight fades out from 3 s to 4 s,
// then calls onComplete and releases itself from its layer.
class GroupCoinFly : public platform::Sprite {
public:
    static constexpr int MAX_LENGTH = 8;
    static constexpr double COIN_GAP = 0.15;

    explicit GroupCoinFly(IPreloader* preloader);

    void play(double fromX, double fromY, double toX, double toY);

    std::function<void()> onComplete;
    std::vector<std::shared_ptr<CoinFly>> _listAnim;
    double _toX = 0, _toY = 0;
    platform::SoundPtr _soundCoin;
    std::shared_ptr<platform::Sprite> _panelParticle;
    std::shared_ptr<ParticleSystem> _particle;
    std::shared_ptr<platform::Image> _overlay1, _overlay2;

private:
    void burst();
    void release();

    IPreloader* m_preloader;
};

} // namespace mirvo::lobby
