#include "lobby/manager/WaitingScence.h"

#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"

namespace mirvo::lobby {

WaitingScence::WaitingScence(IPreloader* preloader)
{
    AppInfo& app = AppInfo::getInstance();
    const QPointF screen = app.getPointPositionToScreen(1280, 720);
    overlay = std::make_shared<platform::Quad>(screen.x(), screen.y(), Qt::black);
    overlay->setAlpha(0.4);
    addChild(overlay);
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    iconLoading = std::make_shared<platform::Image>(assets ? assets->getTexture("loadingIcon") : nullptr);
    iconLoading->alignPivot();
    iconLoading->setPosition(screen.x() / 2, screen.y() / 2);
    iconLoading->setTouchable(false);
    addChild(iconLoading);

    tweenLoading = std::make_shared<platform::Tween>(iconLoading, 1.0, platform::Transitions::LINEAR);
    tweenLoading->rotateTo(-6.28);
    tweenLoading->setRepeatCount(0);
    _timeOutTween = std::make_shared<platform::Tween>(overlay, AUTO_HIDE_SECONDS, platform::Transitions::LINEAR);
    setVisible(false);
}

WaitingScence::~WaitingScence() { destroy(); }

void WaitingScence::show(bool autoHide)
{
    setVisible(true);
    auto& juggler = platform::Juggler::main();
    if (tweenLoading && !juggler.contains(tweenLoading.get()))
        juggler.add(tweenLoading);
    if (autoHide && _timeOutTween) {
        juggler.remove(_timeOutTween.get());
        _timeOutTween->reset(overlay, AUTO_HIDE_SECONDS, platform::Transitions::LINEAR);
        // The overlay is the tween's target: once it is gone the timer stops without calling back.
        std::weak_ptr<platform::DisplayObject> self = weak_from_this();
        _timeOutTween->onComplete = [this, self] {
            if (self.lock())
                hide();
        };
        juggler.add(_timeOutTween);
    }
}

void WaitingScence::hide()
{
    setVisible(false);
    auto& juggler = platform::Juggler::main();
    if (tweenLoading)
        juggler.remove(tweenLoading.get());
    if (_timeOutTween)
        juggler.remove(_timeOutTween.get());
}

void WaitingScence::destroy()
{
    auto& juggler = platform::Juggler::main();
    if (tweenLoading)
        juggler.remove(tweenLoading.get());
    if (_timeOutTween) {
        _timeOutTween->onComplete = nullptr;
        juggler.remove(_timeOutTween.get());
    }
    tweenLoading.reset();
    _timeOutTween.reset();
    if (overlay)
        overlay->removeFromParent(true);
    if (iconLoading)
        iconLoading->removeFromParent(true);
    overlay.reset();
    iconLoading.reset();
}

} // namespace mirvo::lobby
