#include "core/CoreLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "PackageKit.h"
#include "support/InterruptedInstall.h"
#include "support/StorageSnapshot.h"
#include "support/TestEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using mirvo::ConfigData;
using mirvo::PreloaderBridgeClass;
using mirvo::core::CoreLoader;
using mirvo::core::StartFailure;

namespace {

class CoreLoaderTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        // Installed and current, but its module file is nowhere: a load ends
        // in a package failure once the module file cannot be read.
        ConfigData::configData() = QJsonObject{
            {"modules", QJsonObject{{"Preloader", QJsonObject{{"v", 1}, {"configPath", "Preloader/Preloader.json"}}}}}};
    }
    struct Answers {
        int count = 0;
        QString code;
        QString why;
    };
    CoreLoader::Loaded receiver(const std::shared_ptr<Answers>& answers)
    {
        return [answers](const platform::Result<PreloaderBridgeClass>& loaded) {
            ++answers->count;
            answers->code = loaded.code();
            answers->why = loaded.message();
        };
    }
};

} // namespace

TEST_F(CoreLoaderTest, ASecondLoadReplacesTheFirstWhoseAnswerNeverComes)
{
    auto first = std::make_shared<Answers>();
    auto second = std::make_shared<Answers>();
    CoreLoader::getInstance().loadModule("Preloader", receiver(first));
    CoreLoader::getInstance().loadModule("Preloader", receiver(second));
    EXPECT_EQ(second->count, 0); // never inside the call
    ASSERT_TRUE(testsupport::spinUntil([&] { return second->count > 0; }));
    testsupport::spinEvents();
    EXPECT_EQ(first->count, 0);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(second->code, StartFailure::Package);
}

TEST_F(CoreLoaderTest, AFirstRunUnpackWithoutAnAnnouncedCopyIsAPackageFailure)
{
    auto answers = std::make_shared<Answers>();
    CoreLoader::getInstance().unzipModuleFromFolderBin("Preloader", [answers](const platform::Status& unpacked) {
        ++answers->count;
        answers->code = unpacked.code();
    });
    EXPECT_EQ(answers->count, 0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return answers->count > 0; }));
    EXPECT_EQ(answers->code, StartFailure::Package);
}

TEST_F(CoreLoaderTest, AStartAfterAnInstallKilledMidSwapReadsThePreviousVersion)
{
    using mirvo::PackageInstaller;
    const QString root = storageDir();
    PackageInstaller::Options v1;
    v1.version = 1;
    ASSERT_TRUE(PackageInstaller::install(packagekit::makeZip({{"Preloader.json", R"({"swfPath":"Preloader/libNone_1.so"})"}}),
                                          root, "Preloader", v1));
    const auto installed = storageSnapshot(root + "/Preloader");
    const QByteArray patch = packagekit::makeZip({{"Preloader.json", R"({"swfPath":"Preloader/libNone_3.so"})"}});
    testsupport::installKilledBetweenRenames(patch, root, "Preloader", 1, 0);
    ASSERT_FALSE(QFileInfo::exists(root + "/Preloader"));

    // The shell's load finds version 1's module file again (its library is
    // not in this package, so the load ends there).
    auto answers = std::make_shared<Answers>();
    CoreLoader::getInstance().loadModule("Preloader", receiver(answers));
    ASSERT_TRUE(testsupport::spinUntil([&] { return answers->count > 0; }));
    EXPECT_EQ(answers->code, StartFailure::Package);
    EXPECT_TRUE(answers->why.contains("module library")) << answers->why.toStdString();
    EXPECT_EQ(storageSnapshot(root + "/Preloader"), installed);
}
