#pragma once

#include "platform/display/Button.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/ui/LayoutGroup.h"

namespace mirvo {
class IPreloader;
}
namespace platform {
class AssetManager;
}

namespace mirvo::lobby {

class PopupManager;

// The footer's jackpot button: a face on the Lobby's button plate with a
// localized caption, an animated face the footer starts and a badge with
// the jackpot count. A tap opens the jackpot game, or the login popup when
// nobody is signed in.
class ButtonJackpot : public platform::Sprite {
public:
    static constexpr int GAME_TYPE = 10;
    static constexpr int GAME_ID = 407;

    explicit ButtonJackpot(IPreloader* preloader);

    // 0 or more shows the badge ("99+" from 100 on); a negative count hides it.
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
    PopupManager* popupManager = nullptr;

private:
    void onTap();

    std::shared_ptr<platform::Button> _btnJackpot;
    std::shared_ptr<platform::SkeletonAnimation> _animSpin;
    std::shared_ptr<platform::Image> _imageTxtJackpot;
    std::shared_ptr<platform::LayoutGroup> _bgNoti;
    std::shared_ptr<platform::TextField> _txtNum;
};

} // namespace mirvo::lobby
