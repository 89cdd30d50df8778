/*
 * Turns calls from the hub and the games into overlays on this layer and into advert requests. A
 * notice call first sees to the placeholder art, then scales the overlay to the screen, adds it as
 * a child and starts it. The progress notice is kept in fishingAchievement and reused until it
 * ends, while the reward and quest-done overlays are built anew for each call. clearPlugin takes
 * them all down, and the destructor runs it too.
 */
#include "plugin/Plugin.h"

#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "general/contract/IPreloader.h"
#include "general/widgets/PlaceholderArt.h"
#include "platform/display/AssetManager.h"
#include "plugin/compoads/CompoAds.h"
#include "plugin/notify/FishingCongrat.h"
#include "plugin/notify/FishingDoneAchievement.h"
#include "plugin/notify/FishingNotify.h"

namespace mirvo {

Plugin::Plugin(IPreloader* hub, ModuleOptionsPtr options) : ModuleGame(hub, std::move(options)) {}

// Has to run before an overlay is built, because the constructors look up their textures by name.
// The child store doubles as the mark that the art is in place; if "PluginArt" is not an object
// nothing is installed, and the next notice tries again.
void Plugin::installArt()
{
    if (!preloader || !preloader->assetManager())
        return;
    platform::AssetManager& assets = *preloader->assetManager();
    if (assets.getChildManager(ART_STORE))
        return;
    const QJsonValue art = assets.getObject("PluginArt");
    if (art.isObject())
        PlaceholderArt::install(assets, ART_STORE, art.toObject());
}

Plugin::~Plugin() { clearPlugin(); }

void Plugin::enter(ModuleOptionsPtr) {}

// --- adverts ----------------------------------------------------------------------

void Plugin::initAds()
{
    if (!compoAds)
        compoAds = std::make_unique<CompoAds>(preloader);
}

void Plugin::initBannerAdverts()
{
    initAds();
    compoAds->initBannerAdverts();
}

void Plugin::initRewardedVideoAds()
{
    initAds();
    compoAds->initRewardedVideoAds();
}

void Plugin::destroyAds()
{
    // Only the adverts go; the CompoAds object stays and serves the next init call.
    if (compoAds)
        compoAds->destroy();
}

// --- quest notices ---------------------------------------------------------------------

void Plugin::showFishingAchievement(const std::optional<QJsonObject>& data)
{
    // Without a record there is no progress to show.
    if (!data || !preloader)
        return;
    installArt();
    if (!fishingAchievement) {
        fishingAchievement = std::make_shared<FishingNotify>(preloader, this);
        AppInfo::getInstance().scaleToScreen(*fishingAchievement);
        addChild(fishingAchievement);
    }
    // Stored before play, so the completion is recorded even if the notice is cleared while it
    // still animates.
    if (FishingNotify::questOf(*data).complete())
        (void)InfoStorageData::saveData("IsFirtsReg", "11"); // a failed write is noted by the store
    fishingAchievement->play(*data);
}

void Plugin::showFishingCongrat(double coin)
{
    if (!preloader)
        return;
    installArt();
    auto congrat = std::make_shared<FishingCongrat>(preloader, this);
    AppInfo::getInstance().scaleToScreen(*congrat);
    addChild(congrat);
    congrat->play(coin);
}

void Plugin::showFishingDoneAchievement()
{
    if (!preloader)
        return;
    installArt();
    auto done = std::make_shared<FishingDoneAchievement>(preloader, this);
    AppInfo::getInstance().scaleToScreen(*done);
    addChild(done);
    done->play();
}

void Plugin::clearPlugin()
{
    // Every notice and overlay ends here with its pending animations and
    // timers, so none of them opens anything afterwards.
    const std::vector<platform::DisplayObjectPtr> shown = children();
    // Walks a copy, since release can take a child out of its parent during the loop. The copy
    // also keeps each child alive until the loop is done.
    for (const auto& child : shown) {
        if (auto overlay = std::dynamic_pointer_cast<PluginOverlay>(child))
            overlay->release();
    }
    removeChildren(0, -1, true);
    fishingAchievement = nullptr;
}

} // namespace mirvo
