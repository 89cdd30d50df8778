/*
 * Checks DeviceInfo against scripted platform extensions: the hardware id, the fixed device facts,
 * the keyboard notices and the photo helpers. The fixture installs the scripted objects before a
 * test builds its DeviceInfo, because the constructor already sets the display mode, starts the
 * keyboard support and adds a listener. Keyboard notices travel from the scripted services through
 * the event loop to the two callbacks, so a test must spin events before it looks at its counters.
 * The installed extensions are global to the process and are taken out again after each test.
 */
#include "game/device/DeviceInfo.h"
#include "platform/extensions/ApplicationServices.h"
#include "platform/extensions/DeviceInformation.h"
#include "platform/extensions/PhotoLibrary.h"
#include "platform/ui/TextInput.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"
#include "general/utils/NativeDeviceInfo.h"

#include <QCoreApplication>
#include <QDir>

using namespace mirvo;

namespace {

// Keeps shared pointers to the scripted extensions, so a test can change their answers and read
// their counters while they are installed. GoogleTest builds a new fixture for each test, so
// answers and counts start fresh.
class DeviceInfoTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::DeviceInformation::install(ext);
        platform::ApplicationServices::install(services);
        services->uniqueId = "svc-unique";
    }
    void TearDown() override
    {
        platform::DeviceInformation::install(nullptr);
        platform::ApplicationServices::install(nullptr);
        TempFoldersTest::TearDown();
    }
    std::shared_ptr<platform::ScriptedDeviceInformation> ext = std::make_shared<platform::ScriptedDeviceInformation>();
    std::shared_ptr<platform::ScriptedApplicationServices> services =
        std::make_shared<platform::ScriptedApplicationServices>();
};

} // namespace

TEST_F(DeviceInfoTest, HardwareIdFallsBackToTheUniqueIdWhenTheStoredOneIsNotUsable)
{
    DeviceInfo info(QJsonObject{{"appVersion", 777}});
    struct Case {
        QString stored;
        bool servicesSupported;
        QString expected;
    };
    const QList<Case> cases{
        {"a1b2c3", true, "a1b2c3"},              // holds a letter: used as it is
        {"358240051111110", true, "svc-unique"}, // digits only
        {"0123", false, ""},                     // no application services: empty
    };
    // The stored id is written anew in each round while info stays the same object, so HardwareID
    // must look at the store and at the services on each call and may not keep its first answer.
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::ProtectedStore::setItem(NativeDeviceInfo::DEVICE_ID_ITEM, c.stored));
        services->supported = c.servicesSupported;
        EXPECT_EQ(info.HardwareID(), c.expected) << c.stored.toStdString();
    }
}

TEST_F(DeviceInfoTest, FactsAreTheFixedAnswersWhateverTheDeviceSays)
{
    QCoreApplication::setOrganizationDomain("net.mirvo.app");
    ext->setAnswer("getPlatformId", 3);
    ext->setAnswer("getModelName", "Tab 9");
    ext->setAnswer("getOSVersion", "14.1");
    ext->setAnswer("getSimCountry", "kh");
    ext->setAnswer("getFingerprintDeviceId", R"({"deviceId":"fp-7"})");
    DeviceInfo info(QJsonObject{{"appVersion", 777}});
    // The domain is cleared before the checks, yet BundleID still has to give net.mirvo.app: it is
    // taken when DeviceInfo is built. Clearing it also keeps this global setting from reaching
    // other tests.
    QCoreApplication::setOrganizationDomain("");
    EXPECT_EQ(info.PlatformID(), "2");
    EXPECT_EQ(info.AppVersion(), "777");
    EXPECT_EQ(info.BundleID(), "net.mirvo.app");
    EXPECT_EQ(info.ModelName(), "BPhone");
    EXPECT_EQ(info.ModelVersion(), "7.1.2");
    EXPECT_EQ(info.OSVersion(), "7.1.2");
    EXPECT_EQ(info.SimCountry(), "");
    EXPECT_EQ(info.getSimCountry(), "");
    EXPECT_TRUE(info.MacAddressID().isNull());
    EXPECT_TRUE(info.FingerPrintID().isNull());
    EXPECT_EQ(info.FingerDeviceID(), "");
    EXPECT_EQ(info.AirVersion(), QCoreApplication::applicationName() + "." + QCoreApplication::applicationVersion()
                                     + ".BPhone.7.1.2");
    EXPECT_FALSE(DeviceInfo::isIOS());
    EXPECT_TRUE(DeviceInfo::isMobile());
    // The answers scripted above differ from the expected ones (Tab 9 against BPhone, kh against
    // an empty text). The zero sum also shows that these three native functions are not even
    // asked.
    EXPECT_EQ(ext->callCount("getPlatformId") + ext->callCount("getModelName") + ext->callCount("getSimCountry"), 0);
}

TEST_F(DeviceInfoTest, KeyboardNoticesReachTheInstalledCallbacksOnTheEventLoop)
{
    services->y = 400;
    services->height = 320;
    DeviceInfo info(QJsonObject{});
    EXPECT_EQ(info.getKeyboardY(), 400);
    EXPECT_EQ(info.getKeyboardHeight(), 320);
    EXPECT_EQ(services->mode, platform::ApplicationServices::DisplayMode::Immersive);
    EXPECT_EQ(services->keyboardInits, 1);
    EXPECT_EQ(info.AppVersion(), "");

    // Between modules nothing is installed: nothing happens.
    services->showKeyboard();
    // Runs the queued notice while both callbacks are still empty. Left in the queue, it would
    // arrive after the callbacks are set and raise shown to 2.
    testsupport::spinEvents();

    int shown = 0, hidden = 0;
    info.callBackKeyboardActive = [&] { ++shown; };
    info.callBackKeyboardDeActive = [&] { ++hidden; };
    services->showKeyboard();
    // Still zero straight after the call: the notice is queued, so a callback does not run inside
    // the extension's own call.
    EXPECT_EQ(shown, 0);
    testsupport::spinUntil([&] { return shown == 1; }, 500);
    services->hideKeyboard();
    testsupport::spinUntil([&] { return hidden == 1; }, 500);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
}

TEST_F(DeviceInfoTest, ADestroyedDeviceInfoHearsNoMoreNotices)
{
    auto info = std::make_unique<DeviceInfo>(QJsonObject{});
    EXPECT_EQ(services->keyboardListenerCount(), 1u);
    services->showKeyboard();
    // The notice sent just before is still queued when its receiver goes away. The wait below
    // gives it time to run, and it must then find nothing to call.
    info.reset();
    EXPECT_EQ(services->keyboardListenerCount(), 0u);
    testsupport::spinUntil([] { return false; }, 50);
}

TEST_F(DeviceInfoTest, PhotoPassThroughsWithoutAPhotoLibrary)
{
    auto library = std::make_shared<platform::ScriptedPhotoLibrary>();
    library->browsable = false;
    platform::PhotoLibrary::install(library);
    DeviceInfo info(QJsonObject{});
    QVariantMap error;
    bool completed = false;
    // The checks follow without spinning events, so the error callback has to run before
    // openMyGallery returns.
    info.openMyGallery([&](const QVariantMap&) { completed = true; }, [&](const QVariantMap& d) { error = d; }, 500000,
                       false);
    EXPECT_FALSE(completed);
    EXPECT_EQ(error.value("message").toString(), "up_avatar_no_permission");

    writeFile(storageDir() + "/a.gif", "GIF89a");
    EXPECT_EQ(info.getBytesFromFile(QFileInfo(storageDir() + "/a.gif")), "GIF89a");
    // A folder cannot be read as a file and gives empty bytes.
    EXPECT_TRUE(info.getBytesFromFile(QFileInfo(storageDir())).isEmpty());
    // Six bytes make exactly two groups of three, so the text has 2 * 4 = 8 characters and no
    // padding.
    EXPECT_EQ(info.getBase64FromByteArray("GIF89a"), "R0lGODlh");
    // The fixture's TearDown does not remove the photo library, so the test that installed it has
    // to.
    platform::PhotoLibrary::install(nullptr);
}

// A text input's focus raises the keyboard notices only on a device whose
// soft keyboard covers the screen; a desktop types on its own keyboard, so
// no screen makes room (lifts) for one.
TEST_F(DeviceInfoTest, AFocusRaisesKeyboardNoticesOnlyWhereTheKeyboardCoversTheScreen)
{
    struct Case {
        const char* name;
        std::shared_ptr<platform::ApplicationServices> services;
        int expected;
    };
    auto covering = std::make_shared<platform::ScriptedApplicationServices>();
    covering->keyboardCoversScreen = true;
    const Case cases[] = {
        {"desktop host", nullptr, 0},
        {"device without a covering keyboard", services, 0},
        {"device whose keyboard covers the screen", covering, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ApplicationServices::install(c.services);
        testsupport::spinEvents();
        // Built after the install, since the constructor attaches its keyboard listener to the
        // services in place at that time.
        DeviceInfo info(QJsonObject{});
        int shown = 0, hidden = 0;
        info.callBackKeyboardActive = [&] { ++shown; };
        info.callBackKeyboardDeActive = [&] { ++hidden; };
        auto field = std::make_shared<platform::TextInput>();
        field->setFocus();
        // Where a notice is due, the wait ends as soon as it comes and may last up to 1000. Where
        // none is due, the condition stays false and the full 100 passes, which gives an unwanted
        // notice time to show up.
        testsupport::spinUntil([&] { return shown > 0; }, c.expected ? 1000 : 100);
        field->clearFocus();
        testsupport::spinUntil([&] { return hidden > 0; }, c.expected ? 1000 : 100);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(hidden, c.expected);
        field->dispose();
    }
}
