/*
 * Runs the module loader against an HTTPS portal inside the test, with temporary application and
 * storage folders. Each fixture test sets up two things that may agree or not, the version record
 * in ConfigData and the files on disk, and then starts a load. Answers come through callbacks
 * while the event loop turns, so start() only begins a load and load() also waits for its one
 * answer. Results are judged by that answer, the portal's request log, the record and snapshots of
 * the storage folder. The loader, the configuration and the language tables are shared by the
 * whole process, which is why the fixture resets or refills them.
 */
#include "game/ModuleLoader.h"

#include "game/HubContext.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/PackageInstaller.h"
#include "general/state/AppInfo.h"
#include "general/state/InfoStorageData.h"
#include "game/data/LanguageManager.h"
#include "general/contract/ModuleGame.h"
#include "platform/display/AssetManager.h"
#include "platform/runtime/Json.h"

#include "PackageKit.h"
#include "support/InterruptedInstall.h"
#include "support/StorageSnapshot.h"
#include "TestPortal.h"
#include "platform/runtime/Network.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <dlfcn.h>
#include <cstdlib>

using mirvo::ConfigData;
using mirvo::ModuleLoader;

namespace {

// Lends its own members to the process-wide loader by pointer and through callbacks that capture
// `this`. TearDown therefore resets the loader while the fixture still exists.
class ModuleLoaderTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        // The portal's certificate comes from a test authority that the system does not know, so
        // it has to be trusted before the first HTTPS request.
        platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath());
        portal.serveFolder(testsupport::buildDir() + "/packages");
        mirvo::AppInfo::resetForTests();
        mirvo::AppInfo::getInstance().setKeyLanguage("en");
        mirvo::LanguageManager::getInstance().resetForTests();
        auto& loader = ModuleLoader::getInstance();
        loader.resetForTests();
        loader.assetManager = &assets;
        loader.progress = &hubProgress;
        loader.onProgressCallback = [this](double p) { progress << p; };
        loader.onProgressPhaseCallback = [this](const QString& t) { phases << t; };
        // The starting record: v -1 means nothing is installed, and vn 1 that version 1 is due.
        ConfigData::configData() = QJsonObject{
            {"rootPath", portal.httpsUrl("/")},
            {"modules", QJsonObject{{"TestModule", QJsonObject{{"gt", 9}, {"gi", 7777},
                                                               {"configPath", "TestModule/TestModule.json"}, {"v", -1}, {"vn", 1}}}}}};
        // The packaged first copy in the application folder.
        const QString copy = testsupport::buildDir() + "/app/TestModule/TestModule_full_1.zip";
        QDir().mkpath(appDir() + "/TestModule");
        QFile::copy(copy, appDir() + "/TestModule/TestModule_full_1.zip");
        // The signature travels beside its archive under the same name plus ".sig", as it does on
        // the portal.
        QFile::copy(copy + ".sig", appDir() + "/TestModule/TestModule_full_1.zip.sig");
    }
    void TearDown() override
    {
        ModuleLoader::getInstance().resetForTests();
        TempFoldersTest::TearDown();
    }
    // Changes the record only, not the files, which lets a test make the two disagree. (1, 3)
    // means version 1 installed with 3 due; a negative vn removes the key, so nothing is due.
    // QJsonObject hands out copies, so each changed level has to be put back into its parent.
    void setVersions(int v, int vn)
    {
        QJsonObject modules = ConfigData::configData().value("modules").toObject();
        QJsonObject r = modules.value("TestModule").toObject();
        r.insert("v", v);
        if (vn < 0)
            r.remove("vn");
        else
            r.insert("vn", vn);
        modules.insert("TestModule", r);
        ConfigData::configData().insert("modules", modules);
    }
    // Unpacks the packaged archive directly, without loadModule, so no library is loaded yet. The
    // version is recorded by hand afterwards.
    void installFirstCopy()
    {
        bool done = false, failed = false;
        ModuleLoader::getInstance().unzipModuleFromFolderBin("TestModule", [&](const platform::Status& s) { (s ? done : failed) = true; });
        // Waiting for either flag ends the wait at once on a failure instead of running to the
        // time-out.
        ASSERT_TRUE(testsupport::spinUntil([&] { return done || failed; }));
        ASSERT_TRUE(done);
        ConfigData::updateModuleToNewVersion("TestModule", 1); // as the hub's first-run step does
    }

    // Counters rather than flags, so that a callback which comes twice shows up.
    struct Outcome {
        int successes = 0, errors = 0;
        QString name, why, code;
        mirvo::ModuleClass moduleClass;
    };
    std::shared_ptr<Outcome> start(const QString& name, bool isModuleSwf = true)
    {
        // Both callbacks hold a share of the outcome, so an answer that arrives after the test has
        // stopped waiting still writes to live memory.
        auto out = std::make_shared<Outcome>();
        ModuleLoader::getInstance().loadModule(
            name,
            [out](const QString& n, mirvo::ModuleClass c) {
                ++out->successes;
                out->name = n;
                out->moduleClass = std::move(c);
            },
            isModuleSwf,
            [out](const QString& n, const platform::Error& why) {
                ++out->errors;
                out->name = n;
                out->why = why.message;
                out->code = why.code;
            });
        return out;
    }
    std::shared_ptr<Outcome> load(const QString& name, bool isModuleSwf = true)
    {
        auto out = start(name, isModuleSwf);
        EXPECT_TRUE(testsupport::spinUntil([out] { return out->successes + out->errors > 0; }, 20000));
        // One more turn of the loop gives a second, unwanted answer the chance to arrive before
        // the count is checked.
        testsupport::spinEvents();
        EXPECT_EQ(out->successes + out->errors, 1);
        return out;
    }

    testportal::TestPortal portal;
    platform::AssetManager assets;
    QList<double> progress;
    mirvo::HubProgress hubProgress;
    QStringList phases;
};

} // namespace

TEST(ModuleLoaderProgress, SharesOfTheProgressBar)
{
    using S = ModuleLoader::ProgressShares;
    // The first-run rows divide each stage's share by the number of modules. For the 3rd of 4,
    // download runs from 75 * 2/4 = 37.5 to 75 * 3/4 = 56.25, unpacking from 75 + 5 * 2/4 = 77.5
    // to 78.75, and assets from 80 + 20 * 2/4 = 90 to 95. Count 0 gives the same shares as the 1st
    // of 4. With no number of modules the flag has no effect, which avoids a division by zero.
    struct Case {
        const char* what;
        S s;
        double download0, download1, unpack0, unpack1, asset0, asset1;
    } cases[] = {
        {"plain load", S{}, 0, 75, 75, 80, 0, 100},
        {"plain load after a download", S{false, false, 0, true}, 0, 75, 75, 80, 80, 100},
        {"script core, both due", S{true, true, 1}, 0, 25, 25, 50, 0, 100},
        {"script game, both due", S{true, true, 2}, 50, 75, 75, 100, 0, 100},
        {"script game only", S{true, false, 2}, 0, 50, 50, 100, 0, 100},
        {"first run, 3rd of 4", S{false, false, 0, true, true, 4, 3}, 37.5, 56.25, 77.5, 78.75, 90, 95},
        {"first run, count 0", S{false, false, 0, true, true, 4, 0}, 0, 18.75, 75, 76.25, 80, 85},
        {"first run flag without a count of modules", S{false, false, 0, true, true, 0, 3}, 0, 75, 75, 80, 80, 100},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; the checks below look the same for all rows.
        SCOPED_TRACE(c.what);
        // Fractions 0 and 1 are the two ends of a stage, so each pair pins where its share of the
        // bar starts and stops. With both script packages due, the core fills 0 to 50 and the game
        // 50 to 100.
        EXPECT_DOUBLE_EQ(ModuleLoader::downloadPercent(0, c.s), c.download0);
        EXPECT_DOUBLE_EQ(ModuleLoader::downloadPercent(1, c.s), c.download1);
        EXPECT_DOUBLE_EQ(ModuleLoader::unpackPercent(0, c.s), c.unpack0);
        EXPECT_DOUBLE_EQ(ModuleLoader::unpackPercent(1, c.s), c.unpack1);
        EXPECT_DOUBLE_EQ(ModuleLoader::assetPercent(0, c.s), c.asset0);
        EXPECT_DOUBLE_EQ(ModuleLoader::assetPercent(1, c.s), c.asset1);
    }
}

TEST_F(ModuleLoaderTest, UpdatesOverHttpsInstallsLoadsTheLibraryAndItsTexts)
{
    installFirstCopy();
    setVersions(1, 3);
    // Cleared after the first copy is in, so that the log, the progress and the phases below
    // belong to the update alone.
    portal.clearRequests();
    progress.clear();
    phases.clear();

    auto out = load("TestModule");
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_EQ(out->name, "TestModule");

    // The request log shows exactly the patch and its signature.
    EXPECT_EQ(portal.requestLines(), (QStringList{"GET /TestModule/TestModule_update_1_3.zip",
                                                  "GET /TestModule/TestModule_update_1_3.zip.sig"}));
    for (const auto& r : portal.requests())
        EXPECT_TRUE(r.secure);

    // v 3 recorded in "sgkey", vn gone.
    EXPECT_EQ(ConfigData::installedVersion("TestModule"), 3);
    EXPECT_EQ(ConfigData::getHotUpdateNumber("TestModule"), -1);
    // The stored text is parsed and compared with the record in memory: an update kept only in
    // memory would be forgotten at the next start.
    const auto stored = platform::json::parseObject(mirvo::InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("modules"), ConfigData::configData().value("modules"));

    // The new library under its own name, the main class constructs.
    EXPECT_EQ(ModuleLoader::getInstance().swfPath, "TestModule/libTestModule_3.so");
    ASSERT_TRUE(out->moduleClass);
    auto options = std::make_shared<mirvo::ModuleOptions>();
    // A made-up address, used only to see that the same pointer is passed through. Nothing may
    // dereference it.
    auto hub = reinterpret_cast<mirvo::IPreloader*>(0x1234);
    std::shared_ptr<mirvo::ModuleGame> main = out->moduleClass(hub, options);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->preloader, hub);
    EXPECT_EQ(main->moduleOptions, options);

    // Its text table and assets, the patched file and the kept one.
    auto& lang = mirvo::LanguageManager::getInstance();
    // The patch changed "title" but left "only_v1" from version 1 in place, so the update was
    // merged into the installed files. A key without a text answers itself.
    EXPECT_EQ(lang.textModule("TestModule", "title"), "Version three");
    EXPECT_EQ(lang.textModule("TestModule", "only_v1"), "kept");
    EXPECT_EQ(lang.textModule("TestModule", "missing_key"), "missing_key");
    EXPECT_EQ(assets.getObject("data").toObject().value("level").toInt(), 1);
    EXPECT_TRUE(assets.getChildManager("langAssetManagerTestModule"));
    EXPECT_TRUE(assets.getChildManager("TestModuleAssetManager"));
    EXPECT_EQ(ConfigData::configData().value("configGame").toObject().value("TestModule").toObject().value("version").toInt(), 3);

    // Progress: download 0..75, unpack 75..80, assets 80..100.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 100.0);
    // contains() compares doubles exactly, so the end of the download and of the unpacking must
    // each be reported as such and not merely passed.
    EXPECT_TRUE(progress.contains(75.0));
    EXPECT_TRUE(progress.contains(80.0));
    for (double p : progress) {
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 100.0);
    }
    EXPECT_EQ(phases, (QStringList{"Loading...", "Loading...", "Loading..."}));

    // A second load in the same run downloads nothing.
    portal.clearRequests();
    // The record now says 3 with nothing due, so the installed files are enough.
    EXPECT_EQ(load("TestModule")->successes, 1);
    EXPECT_TRUE(portal.requests().isEmpty());
}

TEST_F(ModuleLoaderTest, RefusesATamperedLibraryABadNameAndAMissingRecordWithOneError)
{
    installFirstCopy();
    // With nothing due, the loader has no download that could replace the damaged library and must
    // judge the installed file itself.
    setVersions(1, -1);
    writeFile(storageDir() + "/TestModule/libTestModule_1.so", "swapped after install");
    // Taken after the tampering, so the comparison shows that a refused load neither repairs nor
    // removes anything.
    const auto before = storageSnapshot(storageDir());
    auto tampered = load("TestModule");
    EXPECT_EQ(tampered->errors, 1);
    EXPECT_EQ(tampered->code, ModuleLoader::ERROR_CODE);
    EXPECT_TRUE(tampered->why.contains("digest")) << tampered->why.toStdString();
    EXPECT_EQ(storageSnapshot(storageDir()), before);

    QJsonObject modules = ConfigData::configData().value("modules").toObject();
    // The bad name gets a complete record with an update due, so it is the name that is refused
    // and not a missing entry. "NoSuchModule" below covers the missing entry and has its own error
    // code.
    modules.insert("../Lobby", QJsonObject{{"configPath", "Lobby/Lobby.json"}, {"v", 0}, {"vn", 2}});
    ConfigData::configData().insert("modules", modules);
    portal.clearRequests();
    EXPECT_EQ(load("../Lobby")->code, ModuleLoader::ERROR_MODULE_NAME);
    EXPECT_EQ(load("NoSuchModule")->code, ModuleLoader::ERROR_MODULE_FILE);
    EXPECT_TRUE(portal.requests().isEmpty());
    EXPECT_EQ(storageSnapshot(storageDir()), before);
}

// A library hashed ahead of its load (checkAhead) counts only while it is
// the file that was hashed: one replaced after the check is refused.
TEST_F(ModuleLoaderTest, ALibraryCheckedAheadIsTakenOnlyWhileItIsTheFileHashed)
{
    installFirstCopy();
    setVersions(1, -1);
    auto& loader = ModuleLoader::getInstance();
    // The unknown and the malformed name go into the same batch to show that they do not disturb
    // the check.
    loader.checkAhead({"TestModule", "NoSuchModule", "../Lobby"});
    testsupport::spinEvents(); // the module file read; the hash may still be running
    // Another file put in its place (not written over in place: the worker
    // may have the checked one mapped by now).
    const QString library = storageDir() + "/TestModule/libTestModule_1.so";
    writeFile(library + ".new", "swapped after the check");
    // QFile::rename does not overwrite, so the old library has to go first.
    ASSERT_TRUE(QFile::remove(library));
    ASSERT_TRUE(QFile::rename(library + ".new", library));
    auto swapped = load("TestModule");
    EXPECT_EQ(swapped->errors, 1);
    EXPECT_EQ(swapped->code, ModuleLoader::ERROR_CODE);
    EXPECT_TRUE(swapped->why.contains("digest")) << swapped->why.toStdString();

    // The real library again: the check made ahead of this load lets it in.
    QDir(storageDir() + "/TestModule").removeRecursively();
    installFirstCopy();
    setVersions(1, -1);
    // The load follows without a pause, so it may meet the check while that is still running and
    // has to cope with either case.
    loader.checkAhead({"TestModule"});
    auto loaded = load("TestModule");
    EXPECT_EQ(loaded->successes, 1) << loaded->why.toStdString();
}

// The start's libraries checked ahead are loaded on the worker too, but only
// one that verified: another library in its place is never loaded.
TEST_F(ModuleLoaderTest, ALibraryCheckedAheadIsLoadedThereOnlyOnceItVerified)
{
    installFirstCopy();
    const QString path = "TestModule/libTestModule_1.so";
    // dlopen takes bytes in the file system's encoding, not a QString.
    const QByteArray file = QFile::encodeName(storageDir() + "/" + path);
    auto loaded = [&] {
        // RTLD_NOLOAD only asks: it gives a handle if the library is already in the process and
        // loads nothing. A handle it does give adds a reference, which dlclose takes back.
        void* handle = dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    };
    ASSERT_FALSE(loaded());
    // Without the second argument the file is verified but not loaded.
    EXPECT_TRUE(mirvo::PackageInstaller::verifyAhead(path).status.ok());
    EXPECT_FALSE(loaded()); // not asked to

    QFile installed(QString::fromLocal8Bit(file));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QByteArray real = installed.readAll();
    installed.close();
    // A real, loadable library on purpose: dlopen would reject random bytes anyway, and the test
    // would not show that the failed check is what kept it out.
    QFile other(testsupport::buildDir() + "/lib/libSampleGame.so");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    writeFile(QString::fromLocal8Bit(file), other.readAll());
    EXPECT_FALSE(mirvo::PackageInstaller::verifyAhead(path, true).status.ok());
    EXPECT_FALSE(loaded());

    // The original bytes pass the same call that refused the other library, so the content alone
    // decides.
    writeFile(QString::fromLocal8Bit(file), real);
    EXPECT_TRUE(mirvo::PackageInstaller::verifyAhead(path, true).status.ok());
    EXPECT_TRUE(loaded());
    // The module's load takes the library in place.
    setVersions(1, -1);
    auto out = load("TestModule");
    EXPECT_EQ(out->successes, 1) << out->why.toStdString();
}

TEST_F(ModuleLoaderTest, InstallOnlyLoadsAnswerWithNoClassAndReadNothing)
{
    // Storage is empty although the record claims version 2, so a success shows that an
    // install-only load does not look for the library. With vn equal to v nothing is downloaded
    // either.
    setVersions(2, 2);
    // A value no usage record would plausibly carry; it is still there at the end if the callback
    // was not called.
    int usage = -99;
    QString code;
    ModuleLoader::getInstance().onUsageLog = [&](int v, const QString& c) {
        usage = v;
        code = c;
    };
    auto out = load("TestModule", false);
    EXPECT_EQ(out->successes, 1);
    EXPECT_FALSE(out->moduleClass);
    EXPECT_TRUE(portal.requests().isEmpty());
    EXPECT_EQ(usage, -99); // only the Lobby sends a usage record
}

TEST_F(ModuleLoaderTest, APackagedFirstCopyRecordsVersionOneAndLeavesThePatchDue)
{
    // Nothing is installed and version 4 is due. The packaged version 1 is taken first, and 4
    // stays due for a later load.
    setVersions(-1, 4);
    auto out = load("TestModule");
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_TRUE(portal.requests().isEmpty()); // read from the application folder
    EXPECT_EQ(ConfigData::installedVersion("TestModule"), 1);
    EXPECT_EQ(ConfigData::getHotUpdateNumber("TestModule"), 4);
    // The address is built from both numbers: 1 is now installed and 4 is due, hence update_1_4.
    EXPECT_EQ(ConfigData::findModuleZipUrl("TestModule"), portal.httpsUrl("/TestModule/TestModule_update_1_4.zip"));
}

TEST_F(ModuleLoaderTest, AFreshStartAfterAnInstallKilledMidSwapLoadsThePreviousVersion)
{
    installFirstCopy();
    // The state to come back to, taken before the interrupted update touches the folder.
    const auto installed = storageSnapshot(storageDir() + "/TestModule");
    const QByteArray patch = packagekit::builtPackage("TestModule_update_1_3.zip");
    const QString root = storageDir();
    // A child process dies after moving the installed folder aside, before moving the new one in.
    testsupport::installKilledBetweenRenames(patch, root, "TestModule", 1, 0);
    // Makes sure the child really died between the two renames; with the folder still there the
    // recovery below would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(root + "/TestModule"));

    // The next start loads version 1 with nothing due: its folder is back.
    setVersions(1, -1);
    auto out = load("TestModule");
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_TRUE(out->moduleClass);
    EXPECT_EQ(storageSnapshot(root + "/TestModule"), installed);
    // Recovery also has to clear the staging folder away, not just put the module back.
    EXPECT_FALSE(QFileInfo::exists(root + "/" + mirvo::PackageInstaller::STAGING_FOLDER));
    EXPECT_TRUE(portal.requests().isEmpty());
}

TEST_F(ModuleLoaderTest, ARecordThatDisagreesWithTheInstalledFilesFollowsThem)
{
    // Version 3 is swapped in; the record's write never came: version 1, with 3 due.
    installFirstCopy();
    // Installing directly goes past the loader's record keeping. `patchesVersion` is the version
    // the patch starts from and `version` the one it leads to.
    mirvo::PackageInstaller::Options patch;
    patch.patchesVersion = 1;
    patch.version = 3;
    ASSERT_TRUE(mirvo::PackageInstaller::install(packagekit::builtPackage("TestModule_update_1_3.zip"), storageDir(),
                                                 "TestModule", patch)
                    .ok());
    setVersions(1, 3);
    auto out = load("TestModule");
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    // The files already hold version 3, so the update that the record calls due is not fetched
    // again.
    EXPECT_TRUE(portal.requests().isEmpty());
    EXPECT_EQ(ModuleLoader::getInstance().swfPath, "TestModule/libTestModule_3.so");
    EXPECT_EQ(ConfigData::installedVersion("TestModule"), 3);
    EXPECT_EQ(ConfigData::getHotUpdateNumber("TestModule"), -1);
    // The correction has to reach the stored record too, or the next start would begin from the
    // wrong version again.
    const auto stored = platform::json::parseObject(mirvo::InfoStorageData::getData(ConfigData::KEY_CONFIG).toUtf8());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("modules"), ConfigData::configData().value("modules"));

    // A record written before its files came, and they never did: the
    // packaged copy is due again, then the update.
    QDir(storageDir() + "/TestModule").removeRecursively();
    // The reverse case: the record claims version 1 but the folder is gone.
    setVersions(1, 3);
    out = load("TestModule");
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_TRUE(portal.requests().isEmpty()); // the application folder's copy
    EXPECT_EQ(ConfigData::installedVersion("TestModule"), 1);
    EXPECT_EQ(ConfigData::getHotUpdateNumber("TestModule"), 3);
    // Read from the installed files, so it confirms that the record and the disk agree again.
    EXPECT_EQ(mirvo::PackageInstaller::installedVersion(storageDir(), "TestModule"), 1);
}

TEST_F(ModuleLoaderTest, OverlappingLoadsEachGetTheirOwnAnswer)
{
    installFirstCopy();
    setVersions(1, 3);
    // Holds the patch back to keep the first load unfinished while the second one runs.
    portal.delay("/TestModule/TestModule_update_1_3.zip", 500, 1);
    auto first = start("TestModule");
    // Once the request has reached the portal, the first load is certain to be under way when the
    // second starts.
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.requests().size() == 1; }));
    auto second = start("Missing");
    // The second load fails on its own while the first still waits for its download.
    ASSERT_TRUE(testsupport::spinUntil([second] { return second->errors == 1; }));
    testsupport::advance(600, 50);
    ASSERT_TRUE(testsupport::spinUntil([first] { return first->successes + first->errors > 0; }, 20000));
    testsupport::spinEvents();
    // The names show that the answers were not crossed: a loader with a single shared pair of
    // callbacks would give one caller the other's result.
    EXPECT_EQ(first->successes, 1) << first->why.toStdString();
    EXPECT_EQ(first->name, "TestModule");
    EXPECT_EQ(second->name, "Missing");
    EXPECT_EQ(second->successes, 0);
}

TEST_F(ModuleLoaderTest, LanguageChainReloadsEveryTableInOrderAndCallsBackOnce)
{
    // The hub's own table, the loading scene, the plugin and the module.
    for (const QString& m : {QString("Preloader"), QString("LoadingScene"), QString("Plugin")}) {
        // Each text names its module and language, so a check below shows exactly which table
        // answered.
        writeFile(appDir() + "/" + m + "/language/en.json", QString(R"({"who":"%1 en"})").arg(m).toUtf8());
        writeFile(appDir() + "/" + m + "/language/vi.json", QString(R"({"who":"%1 vi"})").arg(m).toUtf8());
    }
    QJsonObject configGame;
    // {0} stands where the language key goes: "en" leads to en.json and "vi" to vi.json.
    for (const QString& m : {QString("Preloader"), QString("LoadingScene"), QString("Plugin")})
        configGame.insert(m, QJsonObject{{"languageAssets", QJsonObject{{"t", m + "/language/{0}.json"}}}});
    // This replaces the whole "configGame" object, so it has to happen before the load, which adds
    // the entry for TestModule.
    ConfigData::configData().insert("configGame", configGame);
    installFirstCopy();
    setVersions(1, -1);
    ASSERT_EQ(load("TestModule")->successes, 1);

    auto& lang = mirvo::LanguageManager::getInstance();
    int calls = 0;
    // A first pass in English sets the starting point, so the Vietnamese texts below can only come
    // from the second reload.
    lang.reloadAssetLanguage([&] { ++calls; }, "TestModule");
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(lang.textGeneral("who"), "Preloader en");

    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    lang.reloadAssetLanguage([&] { ++calls; }, "TestModule");
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls > 1; }));
    testsupport::spinEvents();
    // Two reloads, two callbacks: one for the whole chain, not one for each table.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lang.textGeneral("who"), "Preloader vi");
    EXPECT_EQ(lang.textLoading("who"), "LoadingScene vi");
    EXPECT_EQ(lang.textModule("Plugin", "who"), "Plugin vi");
    EXPECT_EQ(lang.textModule("TestModule", "title"), "Phien ban mot");

    // No file for the language: the earlier table stays.
    mirvo::AppInfo::getInstance().setKeyLanguage("km");
    // The callback must still come when no table can be found, or a caller waiting for it would
    // hang.
    lang.reloadAssetLanguage([&] { ++calls; }, "TestModule");
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls > 2; }));
    EXPECT_EQ(lang.textModule("TestModule", "title"), "Phien ban mot");

    // textGame follows the hub's current module; none shown answers the key.
    EXPECT_EQ(lang.textGame("title"), "title");
    // The name is asked for through this callback, so textGame() answers from the module's table
    // as soon as one is reported.
    lang.currentModuleName = [] { return QString("TestModule"); };
    EXPECT_EQ(lang.textGame("title"), "Phien ban mot");
    lang.removeModuleData("TestModule");
    // With its table removed the module is back to answering the key itself.
    EXPECT_EQ(lang.textModule("TestModule", "title"), "title");
    EXPECT_EQ(lang.moduleData(), "");
}
