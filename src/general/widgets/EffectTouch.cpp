/*
 * Plays a short clip at a given point, reusing one clip for every tap. The clip sits in the main
 * juggler only while it runs: play adds it, and its COMPLETE listener or dispose takes it out.
 * Between runs the object stays in place but invisible.
 */
#include "general/widgets/EffectTouch.h"

#include "general/state/AppInfo.h"
#include "general/contract/IPreloader.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/runtime/Clock.h"

namespace mirvo {

std::shared_ptr<EffectTouch> EffectTouch::create(IPreloader* preloader, QString* error)
{
    platform::AssetManager* am = preloader ? preloader->assetManager() : nullptr;
    std::vector<platform::TexturePtr> frames = am ? am->getTextures(QStringLiteral("EffectTouch_")) : std::vector<platform::TexturePtr>();
    if (frames.empty()) {
        if (error)
            *error = QStringLiteral("no \"EffectTouch_\" textures are loaded");
        return nullptr;
    }
    return std::make_shared<EffectTouch>(preloader, std::move(frames));
}

EffectTouch::EffectTouch(IPreloader* preloader, std::vector<platform::TexturePtr> frames) : m_preloader(preloader)
{
    setTouchable(false);
    m_clip = std::make_shared<platform::MovieClip>(std::move(frames), 32);
    m_clip->setLoop(false);
    m_clip->alignPivot();
    m_clip->stop();
    addChild(m_clip);
    m_clip->addEventListener(platform::Event::COMPLETE, [this](platform::Event&) {
        setVisible(false);
        platform::Juggler::main().remove(m_clip->asAnimatable().get());
    });
    setVisible(false);
    // Without a preloader, or when it has no AppInfo, the shared instance supplies the scaling.
    AppInfo* app = preloader ? preloader->getAppInfo() : nullptr;
    (app ? *app : AppInfo::getInstance()).scaleToScreen(*this);
}

void EffectTouch::play(double x, double y)
{
    const double now = platform::Clock::instance().now();
    // Ignored taps do not move m_lastStart, so steady tapping cannot hold the effect back: with
    // taps at 0, 60 and 120 ms, the second is dropped and the third plays.
    if (m_lastStart && now - *m_lastStart < 100)
        return;
    m_lastStart = now;
    setPosition(x, y);
    m_clip->stop();
    m_clip->play();
    auto animatable = m_clip->asAnimatable();
    // A tap may arrive before the previous run has completed, when the clip is still in the
    // juggler.
    if (!platform::Juggler::main().contains(animatable.get()))
        platform::Juggler::main().add(animatable);
    setVisible(true);
}

// Disposal can come in the middle of a run, before COMPLETE has taken the clip out of the juggler.
void EffectTouch::dispose()
{
    if (m_clip)
        platform::Juggler::main().remove(m_clip->asAnimatable().get());
    DisplayObjectContainer::dispose();
}

} // namespace mirvo
