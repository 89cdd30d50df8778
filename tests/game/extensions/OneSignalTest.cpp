/*
 * Checks the OneSignal client against a scripted push service and a test hub. Building a client
 * sets up the service, asks for permission and, once that is granted, registers the device; the
 * registration id then becomes part of the token text. Answers and notifications from the service
 * are handled on the event loop, so tests call settle before they check the effect. The test send
 * is the exception: it posts JSON over HTTP, which a local test portal receives.
 */
#include "game/extensions/OneSignal.h"
#include "game/api/ServiceHub.h"
#include "platform/extensions/PushNotifications.h"
#include "support/TestEnv.h"

#include "TestPortal.h"

#include <QJsonDocument>

#include <stdexcept>

using namespace mirvo;
using Auth = platform::PushNotifications::Authorisation;

namespace {

const QString APP_ID = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// A client gets the hub as a plain pointer. The clients are locals of the test bodies, so they are
// gone before TearDown resets the hub.
class OneSignalTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        // The configuration is put in place before the hub is built, and each test starts with an
        // empty one.
        AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>());
        hub = std::make_unique<testhub::ServiceHub>();
        platform::PushNotifications::install(push);
    }
    void TearDown() override
    {
        platform::PushNotifications::install(nullptr);
        hub.reset();
        UserInfo::resetForTests();
        TempFoldersTest::TearDown();
    }
    // The condition is false each time, so this runs the event loop for the full time. It suits
    // checks that something does not happen as well as checks that it does.
    static void settle() { testsupport::spinUntil([] { return false; }, 50); }

    std::shared_ptr<platform::ScriptedPushNotifications> push = std::make_shared<platform::ScriptedPushNotifications>();
    std::unique_ptr<testhub::ServiceHub> hub;
};

} // namespace

TEST_F(OneSignalTest, WithoutThePushServiceNothingIsSetUpAndTheTokenHasNoRegistration)
{
    push->supported = false;
    OneSignal client(APP_ID, hub.get());
    // The token is registration id, user id and a fixed 66, joined by colons. With no registration
    // the first part is empty, and without a user the second is 0.
    EXPECT_EQ(client.getToken(), ":0:66");
    hub->user->setUserID(501);
    // The user id was set after the client was built, so getToken reads it from the hub on each
    // call.
    EXPECT_EQ(client.getToken(), ":501:66");
    client.registerDevice();
    client.sendTags();
    EXPECT_TRUE(push->calls.isEmpty());
    EXPECT_EQ(push->listenerCount(), 0u);
}

TEST_F(OneSignalTest, AskingPermissionThenRegisteringGivesTheTokenText)
{
    hub->user->setUserID(501);
    OneSignal client(APP_ID, hub.get());
    // The whole list is compared, so the order counts too: set-up first, then the permission
    // request, then the availability question. Registering is not among them, as it waits for the
    // permission.
    EXPECT_EQ(push->calls, (QStringList{"setup:OneSignal:" + APP_ID + ":true", "requestAuthorisation",
                                        "isServiceAvailable:OneSignal"}));
    push->authorise(Auth::Authorised);
    settle();
    EXPECT_TRUE(push->calls.contains("register"));
    push->registered("reg-1");
    settle();
    EXPECT_EQ(client.getToken(), "reg-1:501:66");
    // Registering again does not double the listeners.
    const auto listeners = push->listenerCount();
    client.registerDevice();
    client.registerDevice();
    EXPECT_EQ(push->listenerCount(), listeners);
    push->registered("reg-2");
    settle();
    // A later registration replaces the earlier id in the token.
    EXPECT_EQ(client.getToken(), "reg-2:501:66");
}

TEST_F(OneSignalTest, ADeniedPermissionOpensTheSettingsAndARefusedSetUpStops)
{
    push->status = Auth::Denied;
    {
        OneSignal client(APP_ID, hub.get());
        EXPECT_TRUE(push->calls.contains("openDeviceSettings"));
        EXPECT_FALSE(push->calls.contains("register"));
        // The user may grant the permission later in the settings. The client keeps listening
        // after a refusal and registers then.
        push->authorise(Auth::Authorised);
        settle();
        EXPECT_TRUE(push->calls.contains("register"));
    }
    // The block above has destroyed the client, which must have removed its listeners from the
    // service.
    EXPECT_EQ(push->listenerCount(), 0u);

    push->calls.clear();
    // When the set-up is refused, the constructor stops there: the set-up itself is the single
    // call, and neither a permission request nor a listener follows.
    push->setupAccepted = false;
    OneSignal refused(APP_ID, hub.get());
    EXPECT_EQ(push->calls.size(), 1);
    EXPECT_EQ(push->listenerCount(), 0u);
}

TEST_F(OneSignalTest, NotificationsReachTheModuleCallbackParsedAndBadOnesAreDropped)
{
    push->status = Auth::Authorised;
    OneSignal client(APP_ID, hub.get());
    // Builds JSON in three layers, each carried as text inside the next: custom in rawPayload in
    // the payload. The checks below unpack them in reverse, parsing one text per layer.
    const QString custom = QJsonDocument(QJsonObject{{"a", QJsonObject{{"utm_campaign", QJsonObject{{"type", 1}}}}}})
                               .toJson(QJsonDocument::Compact);
    const QString raw = QJsonDocument(QJsonObject{{"custom", custom}}).toJson(QJsonDocument::Compact);
    const QString payload = QJsonDocument(QJsonObject{{"rawPayload", raw}}).toJson(QJsonDocument::Compact);

    push->notify(payload); // no module callback installed: dropped
    settle();

    QList<QJsonValue> got;
    client.callbackNotification = [&](const QJsonValue& v) { got << v; };
    push->notify(payload);
    EXPECT_TRUE(got.isEmpty()); // on the event loop, not inside the extension's call
    push->notify("{not json", true);
    push->notify(payload, true);
    settle();
    // Three notifications were sent since the callback was installed and the broken one was
    // dropped. The one sent before that is not delivered late.
    ASSERT_EQ(got.size(), 2);
    const auto inner = QJsonDocument::fromJson(got[0].toObject().value("rawPayload").toString().toUtf8());
    const auto c = QJsonDocument::fromJson(inner.object().value("custom").toString().toUtf8());
    EXPECT_EQ(c.object()["a"].toObject()["utm_campaign"].toObject()["type"].toInt(), 1);

    // The exception must not leave the client, as it would otherwise travel up through the event
    // loop. Coming back from settle is what is checked here.
    client.callbackNotification = [](const QJsonValue&) { throw std::runtime_error("module fault"); };
    push->notify(payload);
    settle();
}

TEST_F(OneSignalTest, ModuleOperationsReachTheServiceAndTheTestSendPostsJson)
{
    push->status = Auth::Authorised;
    OneSignal client(APP_ID, hub.get());
    // Drops the calls made by the constructor, so the positions below start at 0.
    push->calls.clear();
    client.subscribeToTopic();
    client.unsubscribeFromTopic();
    client.deleteTags();
    client.cancelAll();
    client.unregister();
    client.grantConsent();
    client.sendTags();
    client.setBadgeNumber();
    ASSERT_EQ(push->calls.size(), 8);
    EXPECT_EQ(push->calls.mid(0, 6), (QStringList{"subscribe:news", "unsubscribe:news", "deleteTag:level", "cancelAll",
                                                  "unregister", "grantConsent"}));
    const int level = push->calls[6].section('=', 1).toInt();
    // The level is checked by its range, not by one value. The prefix is checked as well, because
    // toInt also gives 0 for text that is no number.
    EXPECT_TRUE(push->calls[6].startsWith("setTag:level=") && level >= 0 && level <= 99);
    const int badge = push->calls[7].section(':', 1).toInt();
    EXPECT_TRUE(badge >= 0 && badge <= 9);

    testportal::TestPortal portal;
    const QString previous = OneSignal::restAddress();
    // The address is static and shared by all clients, so the previous one is kept and put back
    // after the request. The last character of the portal's URL is cut so that the path below
    // comes out right.
    OneSignal::setRestAddress(portal.httpUrl("").chopped(1));
    client.sendNotification("player-1", APP_ID);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !portal.requests().isEmpty(); }));
    OneSignal::setRestAddress(previous);
    const auto r = portal.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/v1/notifications");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=UTF-8");
    EXPECT_FALSE(r.headers.contains("authorization"));
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.value("app_id").toString(), APP_ID);
    EXPECT_EQ(body.value("contents").toObject().value("en").toString(), "Some data to send to user");
    EXPECT_EQ(body.value("include_player_ids").toArray().first().toString(), "player-1");
}
