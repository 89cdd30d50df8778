// The code root of the hub package: it answers the bridge class.
#include "game/PreloaderBridge.h"

extern "C" __attribute__((visibility("default"))) mirvo::PreloaderBridgeClass* mirvo_preloader_bridge_class()
{
    static mirvo::PreloaderBridgeClass bridgeClass = [](QWidget* nativeStage, mirvo::IMainMirvo* shell) {
        return std::unique_ptr<mirvo::IPreloaderBridge>(std::make_unique<mirvo::PreloaderBridge>(nativeStage, shell));
    };
    return &bridgeClass;
}
