#include "general/state/InfoStorageData.h"
#include "platform/extensions/DeviceInformation.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"
#include "general/utils/NativeDeviceInfo.h"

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

TEST_F(NativeDeviceInfoTest, AnInstalledExtensionIsNeverAsked)
{
    auto ext = std::make_shared<platform::ScriptedDeviceInformation>();
    platform::DeviceInformation::install(ext);
    for (const char* call : {"getHardwareId", "getModelName", "getOSVersion", "getSimCountry", "getPlatformId",
                             "getMacAddress", "getFingerprint", "getFingerprintDeviceId"})
        ext->setAnswer(call, "from-the-device");
    ext->setAnswer("isEmulator", true);
    EXPECT_EQ(NativeDeviceInfo::PlatformID(), 2);
    EXPECT_FALSE(NativeDeviceInfo::isEmulator());
    EXPECT_EQ(NativeDeviceInfo::ModelName(), "BPhone");
    EXPECT_EQ(NativeDeviceInfo::OSVersion(), "7.1.2");
    EXPECT_EQ(NativeDeviceInfo::SimCountry(), "");
    EXPECT_TRUE(NativeDeviceInfo::MacAddress().isNull());
    EXPECT_TRUE(NativeDeviceInfo::getFingerprint(4, 1).isNull());
    EXPECT_FALSE(NativeDeviceInfo::getFingerprintDeviceId(4).has_value());
    const QString id = NativeDeviceInfo::HardwareID();
    EXPECT_EQ(id, platform::ProtectedStore::getItem("UDID_V2"));
    for (const char* call : {"getHardwareId", "getModelName", "getOSVersion", "getSimCountry", "getPlatformId",
                             "getMacAddress", "getFingerprint", "getFingerprintDeviceId", "isEmulator"})
        EXPECT_EQ(ext->callCount(call), 0) << call;
}
