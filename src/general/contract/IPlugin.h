#pragma once

#include <QJsonObject>

#include <optional>

namespace mirvo {

// What the hub and game modules ask of the plugin module. The plugin's main
// object implements it beside ModuleGame; `plugin()` of IPreloader answers
// that object, and a caller takes this interface from it with a dynamic_cast.
class IPlugin {
public:
    virtual ~IPlugin();
    // The beginner-quest notice for a quest record (Current, Target, Award);
    // none shows nothing.
    virtual void showFishingAchievement(const std::optional<QJsonObject>& data = std::nullopt) = 0;
    virtual void showFishingCongrat(double coin = 0) = 0;
    virtual void showFishingDoneAchievement() = 0;
    // Ends every notice and overlay (the hub calls it on every return to the Lobby).
    virtual void clearPlugin() = 0;
    virtual void initAds() = 0;
    virtual void initBannerAdverts() = 0;
    virtual void initRewardedVideoAds() = 0;
    virtual void destroyAds() = 0;
    virtual void callAction() = 0;
};

} // namespace mirvo
