/*
 * Runs a Plugin against a scripted advert service and reads from that service's own records which
 * adverts were made, loaded, shown and destroyed. The service is process-wide, so the fixture
 * installs it before building the Plugin and takes it out again afterwards. Load notices arrive
 * through the event loop, so a test spins the events before it looks at the effect of finishLoad()
 * or fail().
 */
#include "platform/extensions/ScriptedAdverts.h"
#include "plugin/Plugin.h"
#include "plugin/compoads/CompoAds.h"
#include "support/TestEnv.h"

#include "support/FakeHub.h"

using namespace mirvo;
using platform::ScriptedAdverts;

class AdvertsTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        ads = std::make_shared<ScriptedAdverts>();
        platform::Adverts::setService(ads);
        plugin = std::make_shared<Plugin>(&hub, nullptr);
    }
    void TearDown() override
    {
        // The plugin goes while the scripted service is still installed; resetting the service
        // afterwards keeps the next test from inheriting this one.
        plugin.reset();
        platform::Adverts::setService(nullptr);
        TempFoldersTest::TearDown();
    }
    testhub::FakeHub hub;
    std::shared_ptr<ScriptedAdverts> ads;
    std::shared_ptr<Plugin> plugin;
};

TEST_F(AdvertsTest, TheServiceIsSetUpOnceForTheProviderWhenItIsThere)
{
    plugin->initAds();
    plugin->initAds();
    EXPECT_EQ(ads->initialised, QStringList{"admob"});
    ads->providers.clear();
    auto other = std::make_shared<Plugin>(&hub, nullptr);
    other->initAds();
    // With the provider list emptied, a new plugin adds no entry: the single "admob" is still the
    // one from the first plugin.
    EXPECT_EQ(ads->initialised, QStringList{"admob"});
    other->compoAds->initRewardedInterstitialAds();
    EXPECT_EQ(ads->interstitialQueries, 1);
}

TEST_F(AdvertsTest, OneBannerAtTheBottomShownOnceLoaded)
{
    plugin->initBannerAdverts();
    plugin->initBannerAdverts();
    ASSERT_EQ(ads->banners.size(), 1u);
    auto banner = ads->banners.front();
    EXPECT_EQ(banner->adUnitId(), CompoAds::BANNER_UNIT_ID);
    EXPECT_EQ(ads->bannerSizes.front(), platform::Adverts::BannerSize::Adaptive);
    EXPECT_EQ(ads->bannerPositions.front(), platform::Adverts::BannerPosition::BottomCentre);
    EXPECT_EQ(banner->loads, 1);
    banner->finishLoad();
    EXPECT_EQ(banner->shows, 0); // notices come on the event loop
    testsupport::spinEvents();
    EXPECT_EQ(banner->shows, 1);
    banner->fail();
    // Without this spin the failure notice would still be queued, and the count below would prove
    // nothing.
    testsupport::spinEvents();
    EXPECT_EQ(banner->loads, 1); // not retried
    // Destroyed adverts are forgotten: the next request makes a new banner.
    plugin->destroyAds();
    EXPECT_EQ(banner->destroys, 1);
    EXPECT_EQ(plugin->compoAds->_adView, nullptr);
    plugin->initBannerAdverts();
    EXPECT_EQ(ads->banners.size(), 2u);
}

TEST_F(AdvertsTest, EachRewardedVideoReplacesAndReleasesTheEarlierOne)
{
    plugin->initRewardedVideoAds();
    ASSERT_EQ(ads->videos.size(), 1u);
    auto first = ads->videos.front();
    EXPECT_EQ(first->adUnitId(), CompoAds::REWARDED_VIDEO_UNIT_ID);
    plugin->initRewardedVideoAds();
    ASSERT_EQ(ads->videos.size(), 2u);
    // The second request destroys the first video before that one has even finished loading.
    EXPECT_EQ(first->destroys, 1);
    // A late notice of the released video shows nothing.
    first->finishLoad();
    testsupport::spinEvents();
    EXPECT_EQ(first->shows, 0);
    auto second = ads->videos.back();
    second->finishLoad();
    testsupport::spinEvents();
    EXPECT_EQ(second->shows, 1);
    second->reward();
    second->dismiss();
    testsupport::spinEvents(); // nothing granted, nothing happens
    // A video that is loaded right after its request shows at once.
    ads->loadsAtOnce = true;
    plugin->initRewardedVideoAds();
    // No events are spun between the request and this check, so the show must happen inside the
    // call itself.
    EXPECT_EQ(ads->videos.back()->shows, 1);
    plugin->destroyAds();
    EXPECT_EQ(ads->videos.back()->destroys, 1);
    EXPECT_EQ(plugin->compoAds->_rewardedVideoAds, nullptr);
}

TEST_F(AdvertsTest, ADeviceWithoutTheServiceGetsNothing)
{
    platform::Adverts::setService(nullptr); // the desktop's own service
    EXPECT_FALSE(platform::Adverts::service().isSupported());
    plugin->initBannerAdverts();
    plugin->initRewardedVideoAds();
    plugin->destroyAds();
    plugin->callAction();
    // The plugin was built while the scripted service was installed, yet its requests leave both
    // pointers null once that service is swapped out.
    EXPECT_EQ(plugin->compoAds->_adView, nullptr);
    EXPECT_EQ(plugin->compoAds->_rewardedVideoAds, nullptr);
    // Without rewarded videos a scripted service makes none either.
    ads->rewardedSupported = false;
    platform::Adverts::setService(ads);
    plugin->initRewardedVideoAds();
    // The list covers the whole test, so it also proves that the earlier requests did not reach
    // the scripted service.
    EXPECT_TRUE(ads->videos.empty());
}
