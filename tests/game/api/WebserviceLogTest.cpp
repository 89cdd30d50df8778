#include "game/api/ServiceHub.h"
#include "game/api/WebserviceLog.h"
#include "game/data/LogKeys.h"
#include "platform/runtime/Crypto.h"
#include "support/TestEnv.h"

#include "TestPortal.h"
#include "WebServicePortal.h"

#include <QCoreApplication>
#include <QJsonArray>

using namespace mirvo;

namespace {

class WebserviceLogTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        AppInfo::resetForTests();
        AppInfo::getInstance().setConfigObj(std::make_shared<QJsonObject>());
        m_name = QCoreApplication::applicationName();
        m_version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationName("mirvo app");
        QCoreApplication::setApplicationVersion("1.0.3");
        hub = std::make_unique<testhub::ServiceHub>();
        ws = std::make_unique<testportal::WebServicePortal>(portal);
        WebserviceLog::resetForTests();
        WebserviceLog::getInstance().init(hub.get(), ws->logHttpUrl());
    }
    void TearDown() override
    {
        WebserviceLog::resetForTests();
        QCoreApplication::setApplicationName(m_name);
        QCoreApplication::setApplicationVersion(m_version);
        ws.reset();
        hub.reset();
        UserInfo::resetForTests();
        TempFoldersTest::TearDown();
    }
    QString nextBeacon()
    {
        const int n = int(m_seen++);
        EXPECT_TRUE(testsupport::spinUntil([&] { return ws->beacons().size() > n; }));
        return ws->beacons().value(n);
    }

    testportal::TestPortal portal;
    std::unique_ptr<testportal::WebServicePortal> ws;
    std::unique_ptr<testhub::ServiceHub> hub;
    qsizetype m_seen = 0;
    QString m_name, m_version;
};

} // namespace

TEST_F(WebserviceLogTest, BeaconLinesWithAndWithoutAUserId)
{
    hub->user->setUserID(501);
    LogKeys::sendLogDownModule(3);
    EXPECT_EQ(nextBeacon(), "66|777|3|dl|501");
    LogKeys::sendLogLoadModule(-1);
    EXPECT_EQ(nextBeacon(), "66|777|-1|rl|501");
    WebserviceLog::getInstance().send({});
    EXPECT_EQ(nextBeacon(), "66|777|501");

    // Nobody signed in: the escaped hardware id and version text close the line.
    UserInfo::clearSignedInIdentity();
    const QString air = hub->device->AirVersion();
    EXPECT_EQ(air, "mirvo app.1.0.3.BPhone.7.1.2");
    WebserviceLog::getInstance().send(QJsonArray{3, LogKeys::SHOW_LOBBY});
    const QString line = nextBeacon();
    EXPECT_EQ(line, "66|777|3|fl|" + platform::crypto::escape(hub->device->HardwareID()) + "|mirvo%20app.1.0.3.BPhone.7.1.2");
    EXPECT_EQ(portal.requests().last().method, "GET");
    EXPECT_TRUE(portal.requests().last().body.isEmpty());
}

TEST_F(WebserviceLogTest, ABeaconToAnInsecureOrDeadAddressIsDroppedQuietly)
{
    WebserviceLog::getInstance().init(hub.get(), "http://log.example/l?");
    LogKeys::sendLogDownModule(3);
    WebserviceLog::getInstance().init(hub.get(), "http://127.0.0.1:1/l?"); // nothing listens
    LogKeys::sendLogDownModule(3);
    testsupport::spinUntil([] { return false; }, 300);
    EXPECT_TRUE(portal.requests().isEmpty());
}
