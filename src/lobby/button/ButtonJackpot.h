#pragma once

#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/spine/SkeletonAnimation.h"

namespace platform {
class AssetManager;
}

namespace mirvo {
class IPreloader;
class SpineManager;
} // namespace mirvo

namespace mirvo::lobby {

class PopupManager;

// The footer's jackpot button: a tap launches the one jackpot game (the
// script-engine game 407 of type 10) after the sign-in, network and module
// checks; a badge in its top-right corner shows the jackpot count.
class ButtonJackpot : public platform::Sprite {
public:
    static constexpr int GAME_TYPE = 10;
    static constexpr int GAME_ID = 407;

    explicit ButtonJackpot(IPreloader* preloader);

    void updateNumber(int num);
    const std::shared_ptr<platform::SkeletonAnimation>& animBtnJackpot() const { return _animSpin; }
    void _onUpdateLanguage();
    void _validateEnterGame();

    bool badgeVisible() const { return _bgNoti && _bgNoti->visible(); }
    QString badgeText() const { return _txtNum ? _txtNum->text() : QString(); }
    platform::TextField* badgeNumber() const { return _txtNum.get(); }
    platform::Image* caption() const { return _imageTxtJackpot.get(); }
    platform::Button* face() const { return _btnJackpot.get(); }

    IPreloader* preloader = nullptr;
    platform::AssetManager* assetManager = nullptr;
    SpineManager* spineManager = nullptr;
    PopupManager* popupManager = nullptr;

    std::shared_ptr<platform::Button> _btnJackpot;
    std::shared_ptr<platform::SkeletonAnimation> _animSpin;
    std::shared_ptr<platform::Image> _imageTxtJackpot, _iconJackpot;
    std::shared_ptr<platform::Sprite> _bgNoti;
    platform::TextFieldPtr _txtNum;

private:
    void onTap();
};

} // namespace mirvo::lobby
