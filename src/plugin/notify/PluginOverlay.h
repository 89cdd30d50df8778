#pragma once

#include "platform/display/Sprite.h"

#include <memory>

namespace mirvo {

class IPreloader;
class Plugin;

// What the plugin shows: a display container that can be released at any
// stage; once released none of its pending animations or timers runs.
class PluginOverlay : public platform::Sprite {
public:
    PluginOverlay(IPreloader* hub, Plugin* owner) : preloader(hub), plugin(owner) {}
    ~PluginOverlay() override { *m_alive = false; }
    // Stops its animations, removes and releases its children and itself.
    virtual void release() = 0;
    bool isReleased() const { return m_released; }

    IPreloader* preloader;
    Plugin* plugin;

protected:
    // For handlers made while the overlay is being built (before anything
    // owns it): gone with the overlay.
    std::weak_ptr<bool> aliveToken() const { return m_alive; }
    bool m_released = false;

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirvo
