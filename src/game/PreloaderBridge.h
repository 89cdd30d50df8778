#pragma once

#include "general/contract/IPreloaderBridge.h"
#include "platform/runtime/Async.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace platform {
class Display;
class StageView;
}

namespace mirvo {

class HubContext;
class IMainMirvo;
class Preloader;

// What the start-up shell constructs once the hub package is loaded: it
// keeps the hub's process state (HubContext), starts the display framework
// with the hub as its root at 60 frames per second, sets up the app state
// and routes the shell's network changes and the application's keys to the
// hub.
class PreloaderBridge : public QObject, public IPreloaderBridge {
public:
    static constexpr int STAGE_WIDTH = 1280;
    static constexpr int STAGE_HEIGHT = 720;

    // `nativeStage`: the shell's window, or null when running headless.
    PreloaderBridge(QWidget* nativeStage, IMainMirvo* shell);
    ~PreloaderBridge() override;

    void activate() override;
    void deactivate() override;
    platform::Display* display() const override { return m_display.get(); }
    Preloader* hub() const;
    HubContext& context() const { return *m_context; }

    // A desktop host runs in a normal window (the system's "local" host).
    bool isLocal = true;

    // The runtime's code of a Qt key as the hub's key handler knows it (the
    // desktop's Escape stands for the device's back key), or 0.
    static int runtimeKeyCode(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onNetworkChange(bool reachable, bool mobileData);

    std::shared_ptr<HubContext> m_context;
    std::unique_ptr<platform::Display> m_display;
    QPointer<platform::StageView> m_view;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
