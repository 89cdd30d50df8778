#include "game/extensions/OneSignal.h"

#include "game/api/WebserviceApi.h"
#include "general/state/UserInfo.h"
#include "general/contract/IPreloader.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>

#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcPush, "mirvo.push")
}

namespace mirvo {

using Push = platform::PushNotifications;

namespace {
QString& restBase()
{
    static QString base = QStringLiteral("https://onesignal.com");
    return base;
}
} // namespace

OneSignal::OneSignal(const QString& oneSignalId, IPreloader* hub)
    : m_oneSignalId(oneSignalId), m_preloader(hub), m_push(Push::current())
{
    try {
        setUp();
    } catch (...) {
        // The client then simply never gets a token.
        qCInfo(lcPush) << "push set-up failed";
    }
}

OneSignal::~OneSignal()
{
    if (m_push) {
        m_push->removeListener(m_eventsListener);
        m_push->removeListener(m_registrationListener);
    }
}

void OneSignal::setUp()
{
    if (!supported())
        return;
    if (!m_push->setup(SERVICE, m_oneSignalId, true))
        return;
    m_eventsListener = m_push->addListener([this](const Push::Event& e) {
        switch (e.type) {
        case Push::Event::Type::AuthorisationChanged:
            authorisationStep(e.status);
            break;
        case Push::Event::Type::NotificationReceived:
        case Push::Event::Type::NotificationSelected:
            notificationStep(e.payload);
            break;
        default:
            break;
        }
    });
    authorisationStep(m_push->authorisationStatus());
    m_push->isServiceAvailable(SERVICE);
}

void OneSignal::authorisationStep(Push::Authorisation status)
{
    switch (status) {
    case Push::Authorisation::Authorised:
        registerDevice();
        break;
    case Push::Authorisation::NotDetermined:
        m_push->requestAuthorisation();
        break;
    case Push::Authorisation::Denied:
        if (m_push->canOpenDeviceSettings())
            m_push->openDeviceSettings();
        break;
    default:
        break;
    }
}

void OneSignal::notificationStep(const QString& payload)
{
    const auto parsed = platform::json::parse(payload.toUtf8());
    if (!parsed) {
        qCInfo(lcPush) << "notification payload is not JSON; dropped";
        return;
    }
    const auto callback = callbackNotification;
    if (!callback)
        return;
    try {
        callback(*parsed);
    } catch (...) {
        qCInfo(lcPush) << "notification callback failed";
    }
}

QString OneSignal::getToken()
{
    UserInfo* user = m_preloader ? m_preloader->userInfo() : nullptr;
    return m_serviceToken + ":" + QString::number(user ? user->UserID() : 0) + ":"
           + QString::number(user ? user->ChannelID() : 0);
}

void OneSignal::registerDevice()
{
    if (!supported())
        return;
    m_push->removeListener(m_registrationListener);
    m_registrationListener = m_push->addListener([this](const Push::Event& e) {
        switch (e.type) {
        case Push::Event::Type::Registered:
        case Push::Event::Type::RegistrationFailed:
        case Push::Event::Type::RegistrationChanged:
        case Push::Event::Type::Registering:
        case Push::Event::Type::Unregistered:
            m_serviceToken = m_push->serviceToken();
            break;
        default:
            break;
        }
    });
    m_push->registerDevice();
}

void OneSignal::requestAuthorisation()
{
    if (supported())
        m_push->requestAuthorisation();
}

void OneSignal::unregister()
{
    if (supported())
        m_push->unregisterDevice();
}

void OneSignal::cancelAll()
{
    if (supported())
        m_push->cancelAll();
}

void OneSignal::openDeviceSettings()
{
    if (supported() && m_push->canOpenDeviceSettings())
        m_push->openDeviceSettings();
}

void OneSignal::subscribeToTopic()
{
    if (supported() && m_push->supportsTopics())
        m_push->subscribeToTopic(TOPIC);
}

void OneSignal::unsubscribeFromTopic()
{
    if (supported() && m_push->supportsTopics())
        m_push->unsubscribeFromTopic(TOPIC);
}

void OneSignal::getTags()
{
    if (supported())
        m_push->getTags();
}

void OneSignal::deleteTags()
{
    if (supported())
        m_push->deleteTag(TAG);
}

void OneSignal::grantConsent()
{
    if (supported())
        m_push->grantConsent();
}

void OneSignal::setBadgeNumber()
{
    if (supported())
        m_push->setBadgeNumber(int(QRandomGenerator::global()->bounded(10)));
}

void OneSignal::sendTags()
{
    if (supported())
        m_push->setTag(TAG, QString::number(QRandomGenerator::global()->bounded(100)));
}

void OneSignal::setRestAddress(const QString& address) { restBase() = address; }
QString OneSignal::restAddress() { return restBase(); }

void OneSignal::sendNotification(const QString& playerId, const QString& appId)
{
    if (!supported())
        return;
    const QString address = restBase() + "/api/v1/notifications";
    if (!platform::Network::isAllowedAddress(address))
        return;
    QNetworkRequest req = platform::Network::request(QUrl(address));
    req.setRawHeader("Content-type", "application/json; charset=UTF-8");
    const QJsonObject body{{"app_id", appId},
                           {"contents", QJsonObject{{"en", "Some data to send to user"}}},
                           {"include_player_ids", QJsonArray{playerId}}};
    QNetworkReply* reply =
        platform::Network::accessManager().post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace mirvo
