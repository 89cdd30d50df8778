#pragma once

#include "general/contract/IOneSignal.h"
#include "platform/extensions/PushNotifications.h"

#include <QString>

#include <memory>

namespace mirvo {

class IPreloader;

// The push client: sets the push service up with the configured application
// identifier, asks for the permission, registers the device and keeps its
// registration token; notifications go, parsed, to the module's callback.
// Where the extension is not supported nothing is set up and the token part
// stays "".
class OneSignal : public IOneSignal {
public:
    static inline const QString SERVICE = QStringLiteral("OneSignal");
    static inline const QString TOPIC = QStringLiteral("news");
    static inline const QString TAG = QStringLiteral("level");

    OneSignal(const QString& oneSignalId, IPreloader* hub);
    ~OneSignal() override;
    OneSignal(const OneSignal&) = delete;
    OneSignal& operator=(const OneSignal&) = delete;

    QString getToken() override;
    // Listens for the registration events and asks for a registration
    // (register() of the service; the name is taken in C++).
    void registerDevice();

    // Offered to game modules; nothing where the extension is unsupported.
    void requestAuthorisation();
    void authorisationStatus() {}
    void unregister();
    void cancelAll();
    void openDeviceSettings();
    void subscribeToTopic();
    void unsubscribeFromTopic();
    void getTags();
    void deleteTags();
    void grantConsent();
    void setBadgeNumber();
    void sendTags();
    // A test send through the push service's REST interface; the reply is not read.
    void sendNotification(const QString& playerId, const QString& appId);
    // The REST interface's base address (HTTPS).
    static void setRestAddress(const QString& address);
    static QString restAddress();

    const QString& serviceToken() const { return m_serviceToken; }

private:
    void setUp();
    void authorisationStep(platform::PushNotifications::Authorisation status);
    void notificationStep(const QString& payload);
    bool supported() const { return m_push && m_push->isSupported(); }

    QString m_oneSignalId;
    IPreloader* m_preloader = nullptr;
    QString m_serviceToken;
    std::shared_ptr<platform::PushNotifications> m_push;
    platform::PushNotifications::ListenerId m_eventsListener = 0;
    platform::PushNotifications::ListenerId m_registrationListener = 0;
};

} // namespace mirvo
