#include "general/state/InfoStorageData.h"
#include "platform/extensions/DeviceInformation.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"
#include "general/utils/NativeDeviceInfo.h"

#include <QLoggingCategory>
#include <QRegularExpression>

using namespace mirvo;

namespace {

class NativeDeviceInfoTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        NativeDeviceInfo::resetForTests();
    }
    void TearDown() override
    {
        platform::DeviceInformation::install(nullptr);
        NativeDeviceInfo::resetForTests();
        TempFoldersTest::TearDown();
    }
};

QStringList* g_lines = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    if (g_lines)
        *g_lines << msg;
}

} // namespace

TEST_F(NativeDeviceInfoTest, WithoutTheExtensionTheFixedFactsAnswer)
{
    EXPECT_EQ(NativeDeviceInfo::PlatformID(), 2);
    EXPECT_TRUE(NativeDeviceInfo::isAndroid());
    EXPECT_TRUE(NativeDeviceInfo::isMobile());
    EXPECT_FALSE(NativeDeviceInfo::isIOS());
    EXPECT_FALSE(NativeDeviceInfo::isWeb());
    EXPECT_FALSE(NativeDeviceInfo::isEmulator());
    EXPECT_EQ(NativeDeviceInfo::ModelName(), "BPhone");
    EXPECT_EQ(NativeDeviceInfo::OSVersion(), "7.1.2");
    EXPECT_EQ(NativeDeviceInfo::SimCountry(), "");
    EXPECT_FALSE(NativeDeviceInfo::SimCountry().isNull());
    EXPECT_TRUE(NativeDeviceInfo::MacAddress().isNull());
    EXPECT_TRUE(NativeDeviceInfo::LocalIPAddress().isNull());
    EXPECT_TRUE(NativeDeviceInfo::getFingerprint(4, 1).isNull());
    EXPECT_FALSE(NativeDeviceInfo::getFingerprintDeviceId(4).has_value());
}

TEST_F(NativeDeviceInfoTest, TheDeviceIdSurvivesARestartAndAWipeOfTheStartUpStore)
{
    const QString id = NativeDeviceInfo::HardwareID();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_FALSE(QRegularExpression("^[0-9]+$").match(id).hasMatch());
    EXPECT_EQ(platform::ProtectedStore::getItem("UDID_V2"), id);
    EXPECT_EQ(NativeDeviceInfo::HardwareID(), id);

    ASSERT_TRUE(InfoStorageData::saveData("PreloaderConfigJson", "{}").ok());
    InfoStorageData::clearData();
    EXPECT_EQ(InfoStorageData::getData("PreloaderConfigJson"), "");
    // A new process reads the stores from disk again.
    platform::SharedStore::resetAll();
    platform::ProtectedStore::resetAll();
    NativeDeviceInfo::resetForTests();
    EXPECT_EQ(NativeDeviceInfo::HardwareID(), id);
}

TEST_F(NativeDeviceInfoTest, TheExtensionIsAskedAgainOnEveryReadAndWrongKindsCountAsNone)
{
    auto ext = std::make_shared<platform::ScriptedDeviceInformation>();
    platform::DeviceInformation::install(ext);
    ext->setAnswer("getHardwareId", "hw-1");
    ext->setAnswer("getModelName", 5); // not a text
    ext->setAnswer("getSimCountry", "kh");
    ext->setAnswer("isEmulator", "yes"); // not a boolean
    EXPECT_EQ(NativeDeviceInfo::HardwareID(), "hw-1");
    EXPECT_EQ(NativeDeviceInfo::HardwareID(), "hw-1");
    EXPECT_EQ(ext->callCount("getHardwareId"), 2);
    EXPECT_TRUE(NativeDeviceInfo::ModelName().isNull());
    EXPECT_EQ(NativeDeviceInfo::SimCountry(), "kh");
    EXPECT_FALSE(NativeDeviceInfo::isEmulator());
    EXPECT_EQ(NativeDeviceInfo::PlatformID(), 0); // no answer

    struct Case {
        int platform;
        bool web, ios, android, mobile;
    };
    for (const Case& c : {Case{1, true, false, false, false}, Case{2, false, false, true, true},
                          Case{3, false, true, false, true}, Case{4, true, false, false, false}}) {
        ext->setAnswer("getPlatformId", c.platform);
        EXPECT_EQ(NativeDeviceInfo::isWeb(), c.web) << c.platform;
        EXPECT_EQ(NativeDeviceInfo::isIOS(), c.ios) << c.platform;
        EXPECT_EQ(NativeDeviceInfo::isAndroid(), c.android) << c.platform;
        EXPECT_EQ(NativeDeviceInfo::isMobile(), c.mobile) << c.platform;
    }

    ext->setAnswer("getFingerprint", "fp-text");
    EXPECT_EQ(NativeDeviceInfo::getFingerprint(4, 1), "fp-text");
    EXPECT_EQ(ext->lastArgs("getFingerprint"), (QVariantList{4, 1}));
    for (const char* answer : {"null", "not json"}) {
        ext->setAnswer("getFingerprintDeviceId", answer);
        EXPECT_FALSE(NativeDeviceInfo::getFingerprintDeviceId(4).has_value()) << answer;
    }
    ext->setAnswer("getFingerprintDeviceId", R"({"deviceId":"d-1"})");
    EXPECT_EQ(NativeDeviceInfo::getFingerprintDeviceId(4)->toObject().value("deviceId").toString(), "d-1");
}

TEST_F(NativeDeviceInfoTest, TraceNoticesBecomeDiagnosticLines)
{
    auto ext = std::make_shared<platform::ScriptedDeviceInformation>();
    platform::DeviceInformation::install(ext);
    NativeDeviceInfo::ModelName(); // opens the context
    QLoggingCategory::setFilterRules("mirvo.device=true");
    QStringList lines;
    g_lines = &lines;
    const auto previous = qInstallMessageHandler(capture);
    ext->sendStatus("boot-1", "TRACE");
    ext->sendStatus("quiet", "INFO");
    EXPECT_TRUE(lines.isEmpty()); // delivered on the event loop
    testsupport::spinUntil([] { return false; }, 50);
    qInstallMessageHandler(previous);
    g_lines = nullptr;
    QLoggingCategory::setFilterRules("");
    EXPECT_EQ(lines, QStringList{"[net.mirvo.extensions.device] boot-1"});
}
