#include "platform/extensions/Adverts.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

Advert::~Advert() { *m_alive = false; }

void Advert::post(std::function<void(Advert&)> deliver)
{
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, deliver] {
            auto a = alive.lock();
            if (a && *a)
                deliver(*this);
        },
        Qt::QueuedConnection);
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
    return installed() ? *installed() : platformService;
}

void Adverts::setService(std::shared_ptr<Adverts> service) { installed() = std::move(service); }

} // namespace platform
