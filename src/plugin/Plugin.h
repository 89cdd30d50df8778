#pragma once

#include "general/contract/IPlugin.h"
#include "general/contract/ModuleGame.h"

#include <QJsonObject>

#include <memory>

namespace mirvo {

class CompoAds;
class FishingNotify;

// The resident plugin: an empty layer on the hub's popup layer where game
// modules have the beginner-quest notice and its reward and quest-done
// overlays shown, and their way to the device's adverts. Game modules and
// the hub reach it through IPlugin.
class Plugin : public ModuleGame, public IPlugin {
public:
    static inline const QString ART_STORE = QStringLiteral("PluginPlaceholderArt");

    Plugin(IPreloader* hub, ModuleOptionsPtr options = nullptr);
    ~Plugin() override;

    void enter(ModuleOptionsPtr options = nullptr) override;

    // --- IPlugin ---
    void initAds() override;
    void initBannerAdverts() override;
    void initRewardedVideoAds() override;
    void destroyAds() override;
    void callAction() override {}
    void showFishingAchievement(const std::optional<QJsonObject>& data = std::nullopt) override;
    void showFishingCongrat(double coin = 0) override;
    void showFishingDoneAchievement() override;
    void clearPlugin() override;

    std::shared_ptr<FishingNotify> fishingAchievement;
    std::unique_ptr<CompoAds> compoAds;
    bool loginFlag = false;

private:
    // The placeholder art, drawn when the first notice is shown: the plugin
    // shows nothing until then, so start-up does not wait for it.
    void installArt();
};

} // namespace mirvo
