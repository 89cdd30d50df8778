#pragma once

#include "lobby/effects/ParticleSystem.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The banner that slides in at the right edge when the player receives
// coins: a title, the amount and the word for coins, with a coin picture and
// a sparkle. It rests 3 s and then removes itself; it takes no touches.
class NotificationCoin : public platform::Sprite {
public:
    static constexpr double OUT_X = 1290;   // just past the stage's right edge
    static constexpr double REST_RIGHT = 1350; // the resting right edge
    static constexpr double Y = 130;

    explicit NotificationCoin(IPreloader* preloader);

    void play(const QString& msg, double coin);

    std::shared_ptr<platform::Image> _bg, _item;
    platform::TextFieldPtr _txtTitle, _txtCoin, _txtChips;
    std::shared_ptr<ParticleSystem> _particleStar;
    platform::TweenPtr _tween, _tweenOut;

private:
    void release();

    IPreloader* m_preloader;
};

} // namespace mirvo::lobby
