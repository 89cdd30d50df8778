#pragma once

#include "plugin/notify/FishingOverlay.h"
#include "platform/display/Juggler.h"

namespace platform {
class Image;
class SkeletonAnimation;
class TextField;
} // namespace platform

namespace mirvo {

// The quest reward overlay: the coins awarded with a coin animation and a
// COLLECT button. It closes by itself 3 s after popping in, or at COLLECT,
// and then has the plugin open the quest-done overlay, exactly once.
class FishingCongrat : public FishingOverlay {
public:
    static constexpr double CLOSE_DELAY = 3;

    FishingCongrat(IPreloader* hub, Plugin* owner);
    ~FishingCongrat() override;

    void play(double coin);
    void onCollect();
    void release() override;

    platform::SpritePtr _layerCoinEffect;
    std::shared_ptr<platform::TextField> _txtCoin;
    platform::SpritePtr _btnCollect;
    std::shared_ptr<platform::Image> _coinLight;
    std::shared_ptr<platform::SkeletonAnimation> _spineCoin;
    bool isClosing() const { return _isClosing; }

private:
    void close();
    platform::DelayedCallPtr _closeTimer;
    bool _isClosing = false;
};

} // namespace mirvo
