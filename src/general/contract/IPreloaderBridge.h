#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace platform {
class Display;
}

namespace mirvo {

class IMainMirvo;

// The hub as the start-up shell sees it after the hand-over: the shell
// forwards activation and deactivation to it.
class IPreloaderBridge {
public:
    virtual ~IPreloaderBridge() = default;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // The display the bridge started (for screenshots and the window).
    virtual platform::Display* display() const = 0;
};

// What the hub package's code root answers: the bridge class, built from
// the shell's window (none when running headless) and the shell itself.
using PreloaderBridgeClass = std::function<std::unique_ptr<IPreloaderBridge>(QWidget* nativeStage, IMainMirvo* shell)>;
using PreloaderEntryFunction = PreloaderBridgeClass* (*)();
inline constexpr const char* MIRVO_PRELOADER_ENTRY = "mirvo_preloader_bridge_class";

} // namespace mirvo
