#pragma once

#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Tween.h"

#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The Lobby's one busy overlay: the screen dimmed, a turning loading icon,
// every touch taken while shown; it hides itself 3 s after a show unless
// the show asks otherwise.
class WaitingScence : public platform::Sprite {
public:
    static constexpr double AUTO_HIDE_SECONDS = 3;

    explicit WaitingScence(IPreloader* preloader);
    ~WaitingScence() override;

    void show(bool autoHide = true);
    void hide();
    void destroy();

    std::shared_ptr<platform::Quad> overlay;
    std::shared_ptr<platform::Image> iconLoading;
    std::shared_ptr<platform::Tween> tweenLoading;
    std::shared_ptr<platform::Tween> _timeOutTween;

private:
    bool m_timerRunning = false;
};

} // namespace mirvo::lobby
