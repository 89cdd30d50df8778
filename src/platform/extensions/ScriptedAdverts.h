#pragma once

#include "platform/extensions/Adverts.h"

#include <QStringList>

#include <vector>

namespace platform {

// An advert service for tests: what it supports is set by the test, it
// records what it was asked, and its adverts answer only when the test says
// so, through the event loop like a device's notices.
class ScriptedAdvert : public Advert {
public:
    ScriptedAdvert(QString adUnitId, QString kind) : Advert(std::move(adUnitId)), kind(std::move(kind)) {}
    void load() override { ++loads; }
    bool isLoaded() const override { return loaded; }
    void show() override { ++shows; }
    void destroy() override { ++destroys; }

    // Test side: queue the notices.
    void finishLoad()
    {
        loaded = true;
        postLoaded();
    }
    void fail(const QString& message = QStringLiteral("no fill")) { postError(message); }
    void dismiss() { postDismissed(); }
    void reward() { postReward(); }

    QString kind; // "banner" or "rewarded"
    bool loaded = false;
    int loads = 0, shows = 0, destroys = 0;
};

class ScriptedAdverts : public Adverts {
public:
    bool isSupported() const override { return supported; }
    bool isProviderSupported(const QString& provider) const override { return supported && providers.contains(provider); }
    void initialise(const QString& provider) override { initialised << provider; }
    AdvertPtr createBannerView(const QString& adUnitId, BannerSize size, BannerPosition position) override
    {
        if (!supported)
            return nullptr;
        auto b = std::make_shared<ScriptedAdvert>(adUnitId, QStringLiteral("banner"));
        banners.push_back(b);
        bannerSizes.push_back(size);
        bannerPositions.push_back(position);
        return b;
    }
    bool isRewardedVideoSupported() const override { return supported && rewardedSupported; }
    AdvertPtr createRewardedVideo(const QString& adUnitId) override
    {
        if (!isRewardedVideoSupported())
            return nullptr;
        auto v = std::make_shared<ScriptedAdvert>(adUnitId, QStringLiteral("rewarded"));
        v->loaded = loadsAtOnce;
        videos.push_back(v);
        return v;
    }
    bool isRewardedInterstitialSupported() const override
    {
        ++interstitialQueries;
        return false;
    }

    bool supported = true;
    bool rewardedSupported = true;
    bool loadsAtOnce = false; // a video that is loaded right after its request
    QStringList providers{QStringLiteral("admob")};
    QStringList initialised;
    std::vector<std::shared_ptr<ScriptedAdvert>> banners, videos;
    std::vector<BannerSize> bannerSizes;
    std::vector<BannerPosition> bannerPositions;
    mutable int interstitialQueries = 0;
};

} // namespace platform
