#pragma once

#include "platform/display/Sprite.h"
#include "platform/runtime/Async.h"

#include <memory>

namespace mirvo {

class IPreloader;
class Plugin;

// What the plugin shows: a display container that can be released at any
// stage; once released none of its pending animations or timers runs.
class PluginOverlay : public platform::Sprite {
public:
    PluginOverlay(IPreloader* hub, Plugin* owner) : preloader(hub), plugin(owner) {}
    // Stops its animations, removes and releases its children and itself.
    virtual void release() = 0;
    bool isReleased() const { return m_released; }

    IPreloader* preloader;
    Plugin* plugin;

protected:
    // For handlers made while the overlay is being built (before anything
    // owns it): they do nothing once the overlay is gone.
    const platform::LifetimeGuard& guard() const { return m_guard; }
    bool m_released = false;

private:
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
