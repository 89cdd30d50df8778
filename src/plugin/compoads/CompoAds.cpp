#include "plugin/compoads/CompoAds.h"

namespace mirvo {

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
    if (_rewardedVideoAds) {
        _rewardedVideoAds->destroy();
        _rewardedVideoAds.reset();
    }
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
    if (_adView)
        _adView->destroy();
    if (_rewardedVideoAds)
        _rewardedVideoAds->destroy();
    _adView.reset();
    _rewardedVideoAds.reset();
}

} // namespace mirvo
