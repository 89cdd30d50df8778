#include "TestPortal.h"
#include "core/Main.h"
#include "core/MirvoPopupNotify.h"
#include "general/delivery/PackageInstaller.h"
#include "general/delivery/ZipLoader.h"
#include "general/state/InfoStorageData.h"
#include "platform/extensions/NetworkReachability.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"
#include "general/utils/NativeDeviceInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <gtest/gtest.h>

using namespace mirvo::core;
using testportal::TestPortal;

namespace {

const QString kPrimary = "/korvel/v1_0_0/config_live_v1_0_0.json";
const QString kBackup = "/bucket/config_live_v1_0_0.json";

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString standInPackage(const QString& name) { return testsupport::buildDir() + "/packages/standin/Preloader/" + name; }

class ShellEndToEnd : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        ASSERT_TRUE(portal.isListening());
        ASSERT_TRUE(platform::Network::addTrustedCertificates(TestPortal::caCertificatePath()));
        network = std::make_shared<platform::ScriptedNetworkReachability>(true, true);
        platform::NetworkReachability::setInstance(network);
        savedProbe = mirvo::ZipLoader::freeSpaceProbe();

        // The first copy in the application folder, as the build places it.
        for (const QString f : {"Preloader_full_1.zip", "Preloader_full_1.zip.sig"})
            writeFile(appDir() + "/Preloader/" + f, fileBytes(standInPackage(f)));
        // The update the configuration announces.
        for (const QString f : {"Preloader_update_1_3.zip", "Preloader_update_1_3.zip.sig"})
            portal.putFile("/Preloader/" + f, fileBytes(standInPackage(f)));
        // The remote configuration: the primary address fails, the backup serves.
        announce(3);
        portal.failWith(kPrimary, 500);
        portal.addHandler("/api/r", [](const testportal::Request&) { return testportal::Response::text(""); });

        // The development build's embedded record, pointed at this portal.
        QString embed = QString::fromUtf8(fileBytes(testsupport::buildDir() + "/src/core/EmbedConfig.json"));
        embed.replace(QRegularExpression("https://127\\.0\\.0\\.1:\\d+/"), portal.httpsUrl("/"));
        options.embedConfig = embed;
        options.configUrl = portal.httpsUrl(kPrimary);
        options.backupConfigUrl = portal.httpsUrl(kBackup);
        options.development = true;
        options.screenSize = QSize(1280, 720);
        options.window = false;
        options.quit = [] {};
        QCoreApplication::instance()->setProperty("mirvo.standin.bridges", 0);
        QDir().mkpath(screenshots());
    }
    void TearDown() override
    {
        shell.reset();
        mirvo::ZipLoader::freeSpaceProbe() = savedProbe;
        platform::NetworkReachability::setInstance(nullptr);
        TempFoldersTest::TearDown();
    }

    // The remote configuration, announcing that version of the Preloader.
    void announce(int version)
    {
        const QString remote = QString(R"({"rootPath":"%1","logFullPath":"%2?","channelId":66,"appVersion":777,
            "modules":{"Preloader":{"v":%3,"vn":%3}}})")
                                   .arg(portal.httpsUrl("/"), portal.httpsUrl("/api/r"))
                                   .arg(version);
        portal.putFile(kBackup, remote.toUtf8());
    }

    // The stand-in hub's pictures, apart from the real road's (screenshots/road/).
    static QString screenshots() { return testsupport::buildDir() + "/screenshots/e2e"; }
    void screenshot(const QString& name) { shell->grabScreen().save(screenshots() + "/" + name + ".png"); }

    // Lets the network and the clock run until `done` or a time limit.
    bool runUntil(const std::function<bool()>& done, int steps = 4000)
    {
        for (int i = 0; i < steps && !done(); ++i) {
            testsupport::spinEvents();
            testsupport::spinUntil(done, 2);
            platform::Clock::instance().advance(5);
        }
        return done();
    }
    bool handedOver() { return shell->preloaderBridge() != nullptr; }
    void start() { shell = std::make_unique<Main>(options); }
    // A new process on the same storage.
    void restart()
    {
        shell.reset();
        platform::SharedStore::resetAll();
        platform::ProtectedStore::resetAll();
        portal.clearRequests();
        start();
    }
    void tap(const platform::DisplayObject& part)
    {
        const QPointF p = part.getBounds(nullptr).center();
        shell->stage()->processTouch(1, platform::TouchPhase::Began, p);
        shell->stage()->processTouch(1, platform::TouchPhase::Ended, p);
    }

    // The beacon codes the log endpoint received, in order.
    QStringList beacons() const
    {
        QStringList codes;
        for (const auto& r : portal.requestsFor("/api/r"))
            codes << QUrl::fromPercentEncoding(r.query.toUtf8()).section('|', -3, -3);
        return codes;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto& r : portal.requests())
            out << r.path;
        return out;
    }
    static QJsonObject stored()
    {
        return platform::json::parseObject(mirvo::InfoStorageData::getData("PreloaderConfigJson").toUtf8())
            .value_or(QJsonObject{});
    }
    static QJsonObject storedPreloader() { return stored()["modules"].toObject()["Preloader"].toObject(); }
    static QVariant standIn(const char* name) { return QCoreApplication::instance()->property(name); }

    TestPortal portal;
    std::shared_ptr<platform::ScriptedNetworkReachability> network;
    std::function<qint64(const QString&)> savedProbe;
    ShellOptions options;
    std::unique_ptr<Main> shell;
};

TEST_F(ShellEndToEnd, FirstRunUnpacksFetchesUpdatesAndHandsOverOnce)
{
    start();
    screenshot("01-loading-screen");
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    screenshot("02-hub-under-shell-loading");

    EXPECT_EQ(standIn("mirvo.standin.bridges").toInt(), 1);
    EXPECT_EQ(standIn("mirvo.standin.version").toInt(), 3);
    EXPECT_TRUE(runUntil([&] { return beacons().size() == 4; }));
    EXPECT_EQ(beacons(), (QStringList{"lch", "gc", "dlib", "clib"}));
    // Every beacon ends in the generated device id and the version text.
    const QString lch = QUrl::fromPercentEncoding(portal.requestsFor("/api/r").first().query.toUtf8());
    EXPECT_EQ(lch, "66|777|lch|" + mirvo::NativeDeviceInfo::HardwareID() + "|mirvo.1.0.BPhone.7.1.2");
    EXPECT_FALSE(mirvo::NativeDeviceInfo::HardwareID().isEmpty());

    // Six attempts on the primary, then the backup, then the update and its signature.
    const QStringList p = paths();
    EXPECT_EQ(p.count(kPrimary), 6);
    EXPECT_EQ(p.count(kBackup), 1);
    EXPECT_EQ(p.count("/Preloader/Preloader_update_1_3.zip"), 1);
    EXPECT_LT(p.lastIndexOf(kPrimary), p.indexOf(kBackup));
    EXPECT_LT(p.indexOf(kBackup), p.indexOf("/Preloader/Preloader_update_1_3.zip"));

    const QJsonObject preloader = storedPreloader();
    EXPECT_EQ(preloader["v"], 3);
    EXPECT_FALSE(preloader.contains("vn"));
    EXPECT_EQ(stored()["isFirstRun"], true);
    EXPECT_EQ(stored()["configPath"], portal.httpsUrl(kBackup));
    EXPECT_EQ(platform::DefaultsStore::getString("isFirstRun"), "0");
    EXPECT_FALSE(QFile::exists(storageDir() + "/tempzip/Preloader/Preloader_update_1_3.zip"));

    // The hub releases the shell's screens; then nothing of the shell shows.
    ASSERT_TRUE(runUntil([&] { return shell->loadingSprite() == nullptr; }));
    screenshot("03-hub");
    EXPECT_EQ(standIn("mirvo.standin.bridges").toInt(), 1);
}

TEST_F(ShellEndToEnd, SecondStartTakesTheStoredRecordAndAnOlderVersionIsWiped)
{
    start();
    ASSERT_TRUE(runUntil([&] { return handedOver() && beacons().size() == 4; }));

    // A second start: the stored record, no unpack, "rlib".
    restart();
    EXPECT_FALSE(shell->mainLogic()->getMobileFirstRun());
    ASSERT_TRUE(runUntil([&] { return handedOver() && beacons().size() == 4; }));
    EXPECT_EQ(beacons(), (QStringList{"lch", "gc", "rlib", "clib"}));
    EXPECT_FALSE(paths().contains("/Preloader/Preloader_update_1_3.zip"));
    EXPECT_EQ(standIn("mirvo.standin.bridges").toInt(), 2);

    // A stored appVersion below the embedded one: "sgkey" is wiped and the
    // start runs as a first run on the embedded record.
    QJsonObject old = stored();
    old["appVersion"] = 776;
    ASSERT_TRUE(mirvo::InfoStorageData::saveData("PreloaderConfigJson", platform::json::stringify(old)).ok());
    ASSERT_TRUE(mirvo::InfoStorageData::saveData("IsFirtsReg", "10").ok());
    restart();
    EXPECT_TRUE(shell->isClearVersionOld());
    EXPECT_TRUE(shell->mainLogic()->getMobileFirstRun());
    EXPECT_EQ(mirvo::InfoStorageData::getData("IsFirtsReg"), "");
    ASSERT_TRUE(runUntil([&] { return handedOver() && beacons().size() == 4; }));
    EXPECT_EQ(beacons(), (QStringList{"lch", "gc", "dlib", "clib"}));
    EXPECT_EQ(storedPreloader()["v"], 3);
}

TEST_F(ShellEndToEnd, AnInstalledLibraryThatNoLongerMatchesItsDigestIsNotLoaded)
{
    start();
    ASSERT_TRUE(runUntil([&] { return handedOver() && beacons().size() == 4; }));
    const QString lib = storageDir() + "/Preloader/libPreloader_3.so";
    ASSERT_TRUE(QFile::exists(lib));
    // A changed file under the same name (a new file: the loaded copy stays as it was).
    QByteArray bytes = fileBytes(lib);
    bytes.replace(bytes.size() / 2, 8, "tampered");
    ASSERT_TRUE(QFile::remove(lib));
    writeFile(lib, bytes);
    restart();
    ASSERT_TRUE(runUntil([&] { return shell->mainLogic()->isWaiting(); }));
    EXPECT_FALSE(handedOver());
    EXPECT_TRUE(shell->popupSprite()->visible());
    EXPECT_EQ(standIn("mirvo.standin.bridges").toInt(), 1);
}

TEST_F(ShellEndToEnd, NetworkDownShowsTheNoticeAndTheStartGoesOnWhenItReturns)
{
    network->setReachable(false);
    testsupport::spinEvents();
    start();
    ASSERT_TRUE(runUntil([&] { return shell->popupSprite()->visible(); }));
    EXPECT_EQ(shell->popupSprite()->content(), MirvoPopupNotify::TEXT_NETWORK);
    screenshot("04-notice-network");
    EXPECT_EQ(paths().count(kPrimary), 0);

    // Retry while still down: the notice comes back.
    tap(*shell->popupSprite()->retryLabel());
    EXPECT_FALSE(shell->popupSprite()->visible());
    ASSERT_TRUE(runUntil([&] { return shell->popupSprite()->visible(); }));

    network->setReachable(true);
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_FALSE(shell->popupSprite() && shell->popupSprite()->visible());
    EXPECT_EQ(paths().count(kBackup), 1);
    EXPECT_EQ(standIn("mirvo.standin.bridges").toInt(), 1);
}

TEST_F(ShellEndToEnd, AConfigurationThatDoesNotParseCountsAsAFailedRound)
{
    ASSERT_TRUE(platform::DefaultsStore::setString("isFirstRun", "0").ok());
    portal.putFile(kBackup, "{\"modules\": not json");
    start();
    ASSERT_TRUE(runUntil([&] { return shell->mainLogic()->isWaiting(); }));
    EXPECT_TRUE(shell->popupSprite()->visible());
    EXPECT_EQ(paths().count(kBackup), 1); // the round ends; no loop on the backup
    EXPECT_FALSE(shell->mainLogic()->isLoadConfigSuccess());

    portal.putFile(kBackup, QString(R"({"rootPath":"%1","modules":{"Preloader":{"v":3,"vn":3}}})")
                                .arg(portal.httpsUrl("/")).toUtf8());
    tap(*shell->popupSprite()->retryArea());
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_EQ(paths().count(kBackup), 2);
}

TEST_F(ShellEndToEnd, FullDiskShowsTheDiskSpaceTextAndRetryGoesOnOnceThereIsRoom)
{
    mirvo::ZipLoader::freeSpaceProbe() = [](const QString&) { return qint64(0); };
    start();
    ASSERT_TRUE(runUntil([&] { return shell->popupSprite()->visible(); }));
    EXPECT_EQ(shell->popupSprite()->mode(), MirvoPopupNotify::Mode::Storage);
    EXPECT_EQ(shell->popupSprite()->content(), MirvoPopupNotify::TEXT_STORAGE);
    screenshot("05-notice-disk-space");
    EXPECT_EQ(storedPreloader()["v"], QJsonValue()); // nothing recorded as installed
    EXPECT_EQ(platform::DefaultsStore::getString("isFirstRun"), "");

    // Retry with the disk still full: the notice comes back, nothing runs.
    tap(*shell->popupSprite()->retryArea());
    ASSERT_TRUE(runUntil([&] { return shell->popupSprite()->visible(); }));
    EXPECT_EQ(paths().count(kBackup), 0);

    mirvo::ZipLoader::freeSpaceProbe() = savedProbe;
    tap(*shell->popupSprite()->retryArea());
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_EQ(storedPreloader()["v"], 3);
}

// The child of the kill test below: one start of the shell on the folders and
// portal its parent names, killed at one step of one install's commit.
TEST(ShellKilledMidInstallChildProcess, StartsUntilItsStep)
{
    const QString step = qEnvironmentVariable("MIRVO_KILL_STEP");
    if (step.isEmpty())
        GTEST_SKIP() << "run by ShellEndToEnd.AKillAtAnyStepOfAnInstallLeavesEveryLaterStartOnAVersionItsRecordNames";
    const int version = qEnvironmentVariableIntValue("MIRVO_KILL_VERSION");
    platform::AppFolders::setApplicationDirectory(qEnvironmentVariable("MIRVO_KILL_APP_DIR"));
    platform::AppFolders::setApplicationStorageDirectory(qEnvironmentVariable("MIRVO_KILL_STORAGE_DIR"));
    ASSERT_TRUE(platform::Network::addTrustedCertificates(qEnvironmentVariable("MIRVO_KILL_CA")));
    platform::NetworkReachability::setInstance(std::make_shared<platform::ScriptedNetworkReachability>(true, true));
    mirvo::PackageInstaller::stepHook() = [step, version](const char* at, const QString& module, int to) {
        if (module == "Preloader" && to == version && step == QLatin1String(at))
            ::raise(SIGKILL);
    };
    ShellOptions options;
    options.embedConfig = QString::fromUtf8(fileBytes(qEnvironmentVariable("MIRVO_KILL_EMBED")));
    options.configUrl = qEnvironmentVariable("MIRVO_KILL_CONFIG_URL");
    options.backupConfigUrl = options.configUrl;
    options.development = true;
    options.screenSize = QSize(1280, 720);
    options.window = false;
    options.quit = [] {};
    Main shell(options);
    for (int i = 0; i < 4000 && !shell.preloaderBridge(); ++i) {
        testsupport::spinEvents();
        testsupport::spinUntil([&] { return shell.preloaderBridge() != nullptr; }, 2);
        platform::Clock::instance().advance(5);
    }
    FAIL() << "the start was not killed at " << step.toStdString() << " of version " << version
           << (shell.preloaderBridge() ? " (it reached the hub)" : " (it never reached the hub)");
}

// A power cut at any step of an install: before and after each rename of
// the swap and before and after the write of the record; for the packaged
// copy and the update that follows it on a first run, and for an update on a
// later start (the first run is redone until it has handed over, a later
// start is not). Two later starts each reach the hub, on the old or the new
// version, with the record naming the version the files hold.
TEST_F(ShellEndToEnd, AKillAtAnyStepOfAnInstallLeavesEveryLaterStartOnAVersionItsRecordNames)
{
    using mirvo::PackageInstaller;
    const QString embed = appDir() + "/embed.json";
    writeFile(embed, options.embedConfig.toUtf8());
    // The configuration's backup address answers from the first attempt.
    options.configUrl = options.backupConfigUrl;
    const struct {
        const char* step;
        int version;
        bool laterStart;
    } steps[] = {
        {PackageInstaller::BEFORE_SWAP, 1, false},     {PackageInstaller::AFTER_SWAP, 1, false},
        {PackageInstaller::BEFORE_RECORD, 1, false},   {PackageInstaller::AFTER_RECORD, 1, false},
        {PackageInstaller::BEFORE_SWAP, 3, false},     {PackageInstaller::BETWEEN_RENAMES, 3, false},
        {PackageInstaller::AFTER_SWAP, 3, false},      {PackageInstaller::BEFORE_RECORD, 3, false},
        {PackageInstaller::AFTER_RECORD, 3, false},    {PackageInstaller::BEFORE_SWAP, 3, true},
        {PackageInstaller::BETWEEN_RENAMES, 3, true},  {PackageInstaller::AFTER_SWAP, 3, true},
        {PackageInstaller::BEFORE_RECORD, 3, true},    {PackageInstaller::AFTER_RECORD, 3, true},
    };
    int run = 0;
    for (const auto& at : steps) {
        SCOPED_TRACE(QString("killed at %1 of version %2%3")
                         .arg(at.step)
                         .arg(at.version)
                         .arg(at.laterStart ? " on a later start" : " on the first run")
                         .toStdString());
        const QString storage = storageDir() + QString("/run-%1").arg(++run);
        QDir().mkpath(storage);
        platform::AppFolders::setApplicationStorageDirectory(storage);
        platform::SharedStore::resetAll();
        platform::ProtectedStore::resetAll();
        if (at.laterStart) {
            // A first run that found version 1 the newest, then a newer one announced.
            announce(1);
            start();
            ASSERT_TRUE(runUntil([&] { return handedOver(); }));
            shell.reset();
            platform::SharedStore::resetAll();
            platform::ProtectedStore::resetAll();
            ASSERT_EQ(storedPreloader()["v"], 1);
        }
        announce(3);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MIRVO_KILL_STEP", at.step);
        env.insert("MIRVO_KILL_VERSION", QString::number(at.version));
        env.insert("MIRVO_KILL_APP_DIR", appDir());
        env.insert("MIRVO_KILL_STORAGE_DIR", storage);
        env.insert("MIRVO_KILL_CA", TestPortal::caCertificatePath());
        env.insert("MIRVO_KILL_EMBED", embed);
        env.insert("MIRVO_KILL_CONFIG_URL", options.configUrl);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ShellKilledMidInstallChildProcess.StartsUntilItsStep"});
        ASSERT_TRUE(child.waitForStarted());
        // The portal answers on this process's event loop.
        ASSERT_TRUE(testsupport::spinUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was not killed at its step";

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(QString("start %1 after the kill").arg(start).toStdString());
            restart();
            ASSERT_TRUE(runUntil([&] { return handedOver(); }));
            const int recorded = storedPreloader()["v"].toInt();
            EXPECT_EQ(recorded, PackageInstaller::installedVersion(storage, "Preloader"));
            EXPECT_EQ(standIn("mirvo.standin.version").toInt(), recorded);
            EXPECT_TRUE(recorded == 1 || recorded == 3) << recorded;
            EXPECT_FALSE(QFileInfo::exists(storage + "/.staging"));
        }
        shell.reset();
    }
}

} // namespace
