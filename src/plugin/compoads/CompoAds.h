#pragma once

#include "platform/extensions/Adverts.h"

namespace mirvo {

class IPreloader;

// The plugin's way to the device's advert service ("admob"): one banner at
// the bottom centre and rewarded videos. Nothing is granted for a watched
// video.
class CompoAds {
public:
    static inline const QString PROVIDER = QStringLiteral("admob");
    // The advert unit identifiers of the application.
    static inline const QString BANNER_UNIT_ID = QStringLiteral("mirvo-banner-bottom");
    static inline const QString REWARDED_VIDEO_UNIT_ID = QStringLiteral("mirvo-rewarded-video");

    explicit CompoAds(IPreloader* hub);
    ~CompoAds();

    void initBannerAdverts();
    void initRewardedVideoAds();
    void initRewardedInterstitialAds();
    void destroy();

    IPreloader* preloader;
    platform::AdvertPtr _adView;
    platform::AdvertPtr _rewardedVideoAds;
};

} // namespace mirvo
