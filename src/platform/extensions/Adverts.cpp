/*
 * Queues advert notices for the event loop and picks the advert service in use. The handler is
 * looked up at delivery, so one set after the post still gets the notice, and an unset one drops
 * it.
 */
#include "platform/extensions/Adverts.h"

namespace platform {

Advert::~Advert() = default;

void Advert::post(std::function<void(Advert&)> deliver)
{
    // The closure holds a raw this, so it goes through m_guard; the qualified name reaches the
    // free function that the member post hides.
    platform::post(m_guard.wrap([this, deliver = std::move(deliver)] { deliver(*this); }));
}

void Advert::postLoaded()
{
    post([](Advert& a) { if (a.onLoaded) a.onLoaded(); });
}

void Advert::postError(const QString& message)
{
    post([message](Advert& a) { if (a.onError) a.onError(message); });
}

void Advert::postShown()
{
    post([](Advert& a) { if (a.onShown) a.onShown(); });
}

void Advert::postDismissed()
{
    post([](Advert& a) { if (a.onDismissed) a.onDismissed(); });
}

void Advert::postReward()
{
    post([](Advert& a) { if (a.onReward) a.onReward(); });
}

namespace {
std::shared_ptr<Adverts>& installed()
{
    static std::shared_ptr<Adverts> s;
    return s;
}
} // namespace

Adverts& Adverts::service()
{
    static Adverts platformService; // a desktop: no advert service
    // The reference is good until the next setService, which may release the installed service.
    return installed() ? *installed() : platformService;
}

void Adverts::setService(std::shared_ptr<Adverts> service) { installed() = std::move(service); }

} // namespace platform
