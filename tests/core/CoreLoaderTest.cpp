#include "core/CoreLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "PackageKit.h"
#include "platform/runtime/Crypto.h"
#include "support/InterruptedInstall.h"
#include "support/StorageSnapshot.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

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
        QString message;
    };
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CoreLoader::Loaded receiver(const std::shared_ptr<Answers>& answers)
    {
        return [answers](const platform::Result<PreloaderBridgeClass>& loaded) {
            ++answers->count;
            answers->code = loaded.code();
            answers->message = loaded.message();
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
    EXPECT_TRUE(answers->message.contains("module library")) << answers->message.toStdString();
    EXPECT_EQ(storageSnapshot(root + "/Preloader"), installed);
}

// The digest check made while the configuration is fetched stands in for the
// one before the load only while the library is the file it hashed.
TEST_F(CoreLoaderTest, TheCheckMadeAheadCountsOnlyForTheUnchangedFile)
{
    for (const bool changedAfterwards : {false, true}) {
        SCOPED_TRACE(changedAfterwards ? "changed after the check" : "unchanged");
        const QString folder = storageDir() + "/Preloader";
        // Not a real library: a load that passes the check fails in the loader.
        const QByteArray library(4096, 'L');
        write(folder + "/Preloader.json", R"({"swfPath":"Preloader/libPreloader_1.so"})");
        write(folder + "/libPreloader_1.so", library);
        write(folder + "/.mirvo-digests.json",
              QJsonDocument(QJsonObject{{"files", QJsonObject{{"libPreloader_1.so", platform::crypto::sha256Hex(library)}}}})
                  .toJson());
        CoreLoader::getInstance().prepareLoad("Preloader");
        testsupport::spinEvents();
        if (changedAfterwards)
            write(folder + "/libPreloader_1.so", QByteArray(4097, 'X'));
        auto answers = std::make_shared<Answers>();
        CoreLoader::getInstance().loadModule("Preloader", receiver(answers));
        ASSERT_TRUE(testsupport::spinUntil([&] { return answers->count > 0; }));
        EXPECT_EQ(answers->code, StartFailure::Package);
        if (changedAfterwards)
            EXPECT_TRUE(answers->message.contains("does not match its recorded digest")) << answers->message.toStdString();
        else
            EXPECT_TRUE(answers->message.contains("does not load")) << answers->message.toStdString();
    }
}
