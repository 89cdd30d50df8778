#pragma once

#include "plugin/notify/FishingOverlay.h"

namespace mirvo {

// The quest-done overlay: the quest is complete; OK returns to the Lobby,
// the close button leaves the player in the game.
class FishingDoneAchievement : public FishingOverlay {
public:
    FishingDoneAchievement(IPreloader* hub, Plugin* owner);

    void play();
    void onClose();
    void onOk();

    platform::SpritePtr btnClose, btnOk;
    std::shared_ptr<platform::Label> txtTitle, txtContent;

private:
    bool _isReturned = false;
};

} // namespace mirvo
