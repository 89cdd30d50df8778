#pragma once

#include "general/contract/ModuleGame.h"

#include <QJsonObject>

#include <memory>

namespace mirvo {

class CompoAds;
class FishingNotify;

// The resident plugin: an empty layer on the hub's popup layer where game
// modules have the beginner-quest notice and its reward and quest-done
// overlays shown, and their way to the device's adverts. Game modules and
// the hub reach it by operation name (invoke).
class Plugin : public ModuleGame {
public:
    static inline const QString ART_STORE = QStringLiteral("PluginPlaceholderArt");

    Plugin(IPreloader* hub, ModuleOptionsPtr options = nullptr);
    ~Plugin() override;

    void enter(ModuleOptionsPtr options = nullptr) override;
    QJsonValue invoke(const QString& operation, const QJsonValue& argument = {}) override;

    void initAds();
    void initBannerAdverts();
    void initRewardedVideoAds();
    void destroyAds();
    void callAction() {}
    void showFishingAchievement(const std::optional<QJsonObject>& data = std::nullopt);
    void showFishingCongrat(double coin = 0);
    void showFishingDoneAchievement();
    void clearPlugin();

    std::shared_ptr<FishingNotify> fishingAchievement;
    std::unique_ptr<CompoAds> compoAds;
    bool loginFlag = false;
};

} // namespace mirvo
