#include "plugin/compoads/CompoAds.h"

namespace mirvo {

namespace {
// A released advert answers nobody any more.
void release(platform::AdvertPtr& advert)
{
    if (!advert)
        return;
    advert->onLoaded = advert->onShown = advert->onDismissed = advert->onReward = nullptr;
    advert->onError = nullptr;
    advert->destroy();
    advert.reset();
}
} // namespace

CompoAds::CompoAds(IPreloader* hub) : preloader(hub)
{
    platform::Adverts& ads = platform::Adverts::service();
    if (ads.isSupported() && ads.isProviderSupported(PROVIDER))
        ads.initialise(PROVIDER);
}

CompoAds::~CompoAds() = default;

void CompoAds::initBannerAdverts()
{
    if (_adView)
        return;
    _adView = platform::Adverts::service().createBannerView(BANNER_UNIT_ID, platform::Adverts::BannerSize::Adaptive,
                                                            platform::Adverts::BannerPosition::BottomCentre);
    if (!_adView)
        return; // no advert service on this device
    platform::Advert* view = _adView.get();
    _adView->onLoaded = [view] { view->show(); };
    _adView->onError = [](const QString&) {}; // not retried
    _adView->load();
}

void CompoAds::initRewardedVideoAds()
{
    platform::Adverts& ads = platform::Adverts::service();
    if (!ads.isRewardedVideoSupported())
        return;
    // The video of an earlier request is released before its successor is made.
    release(_rewardedVideoAds);
    _rewardedVideoAds = ads.createRewardedVideo(REWARDED_VIDEO_UNIT_ID);
    if (!_rewardedVideoAds)
        return;
    platform::Advert* video = _rewardedVideoAds.get();
    video->onLoaded = [video] {
        if (video->isLoaded())
            video->show();
    };
    video->load();
    if (video->isLoaded())
        video->show();
}

void CompoAds::initRewardedInterstitialAds() { (void)platform::Adverts::service().isRewardedInterstitialSupported(); }

void CompoAds::destroy()
{
    // Released adverts are forgotten, so a later request makes new ones.
    release(_adView);
    release(_rewardedVideoAds);
}

} // namespace mirvo
