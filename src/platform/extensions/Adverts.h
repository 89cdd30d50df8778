#pragma once

#include "platform/runtime/Async.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// One advert shown by the device's advert service: a banner or a rewarded
// video. Notices (loaded, error, and for videos shown, dismissed, reward)
// are delivered on the event loop, never inside the call that caused them,
// and never after the advert is gone.
class Advert {
public:
    using Notice = std::function<void()>;
    using ErrorNotice = std::function<void(const QString& message)>;

    virtual ~Advert();
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    const QString& adUnitId() const { return m_adUnitId; }
    // Loads with a default advert request.
    virtual void load() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // Releases the advert; it shows nothing afterwards.
    virtual void destroy() = 0;

    Notice onLoaded, onShown, onDismissed, onReward;
    ErrorNotice onError;

protected:
    explicit Advert(QString adUnitId) : m_adUnitId(std::move(adUnitId)) {}
    // Queue a notice; the handler in place at delivery time receives it.
    void postLoaded();
    void postError(const QString& message);
    void postShown();
    void postDismissed();
    void postReward();

private:
    void post(std::function<void(Advert&)> deliver);
    QString m_adUnitId;
    LifetimeGuard m_guard;
};

using AdvertPtr = std::shared_ptr<Advert>;

// The device's advert service. A desktop has none: it answers "not
// supported" and makes nothing, exactly as a device without the service.
// Tests install a scripted service.
class Adverts {
public:
    enum class BannerSize { Adaptive, Standard };
    enum class BannerPosition { BottomCentre, TopCentre };

    virtual ~Adverts() = default;

    // The service in use (the platform's own unless a test installed one).
    static Adverts& service();
    // Installs a service for tests; null restores the platform's own.
    static void setService(std::shared_ptr<Adverts> service);

    virtual bool isSupported() const { return false; }
    virtual bool isProviderSupported(const QString& provider) const
    {
        Q_UNUSED(provider);
        return false;
    }
    // Sets the service up for the provider.
    virtual void initialise(const QString& provider) { Q_UNUSED(provider); }
    virtual AdvertPtr createBannerView(const QString& adUnitId, BannerSize size, BannerPosition position)
    {
        Q_UNUSED(adUnitId);
        Q_UNUSED(size);
        Q_UNUSED(position);
        return nullptr;
    }
    virtual bool isRewardedVideoSupported() const { return false; }
    virtual AdvertPtr createRewardedVideo(const QString& adUnitId)
    {
        Q_UNUSED(adUnitId);
        return nullptr;
    }
    virtual bool isRewardedInterstitialSupported() const { return false; }
};

} // namespace platform
