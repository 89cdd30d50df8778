#include "general/delivery/ZipLoader.h"

#include "general/delivery/ConfigData.h"
#include "general/delivery/HttpFetch.h"
#include "general/delivery/PackageInstaller.h"

#include "PackageKit.h"
#include "support/PeakMemory.h"
#include "support/InterruptedInstall.h"
#include "support/StorageSnapshot.h"
#include "TestPortal.h"
#include "platform/runtime/Network.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

#include <csignal>
#include <cstdlib>

using mirvo::PackageIdentity;
using mirvo::ZipLoader;

namespace {
using testsupport::peakResidentKiB;
using testsupport::resetPeakResident;

struct Outcome {
    int successes = 0;
    int errors = 0;
    QString failure;
    QString why;
    int total() const { return successes + errors; }
};

ZipLoader::Done receiver(const std::shared_ptr<Outcome>& out)
{
    return [out](const platform::Status& status) {
        if (status.ok()) {
            ++out->successes;
            return;
        }
        ++out->errors;
        out->failure = status.code();
        out->why = status.message();
    };
}

class ZipLoaderTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath());
        portal.serveFolder(testsupport::buildDir() + "/packages");
        ZipLoader::freeSpaceProbe() = [](const QString&) { return qint64(1) << 40; };
        noticeCount = 0;
        ZipLoader::notEnoughSpaceNotice() = [this](bool, const QString& text) {
            ++noticeCount;
            noticeText = text;
        };
    }
    void TearDown() override
    {
        ZipLoader::notEnoughSpaceNotice() = nullptr;
        TempFoldersTest::TearDown();
    }

    std::shared_ptr<Outcome> start(const QString& path, const PackageIdentity& id, bool isBinZip = false,
                                   std::shared_ptr<ZipLoader>* keep = nullptr)
    {
        auto out = std::make_shared<Outcome>();
        auto loader = ZipLoader::create(isBinZip);
        loader->onProgressGetFileDown = [this](double r) { downloadRatios << r; };
        loader->onProgressDownload = [this](double r) { unpackRatios << r; };
        loader->onProgressPhaseText = [this](const QString& t) { phases << t; };
        loader->onDownloadStart = [this] { ++downloadStarts; };
        loader->load(id.moduleName, path, id, receiver(out));
        if (keep)
            *keep = loader;
        return out;
    }
    std::shared_ptr<Outcome> run(const QString& path, const PackageIdentity& id, bool isBinZip = false)
    {
        auto out = start(path, id, isBinZip);
        EXPECT_TRUE(testsupport::spinUntil([out] { return out->total() > 0; }, 20000));
        testsupport::spinEvents();
        EXPECT_EQ(out->total(), 1);
        return out;
    }
    QString url(const QString& file) { return portal.httpsUrl("/TestModule/" + file); }

    testportal::TestPortal portal;
    QList<double> downloadRatios, unpackRatios;
    QStringList phases;
    int downloadStarts = 0;
    int noticeCount = 0;
    QString noticeText;
};

} // namespace

TEST_F(ZipLoaderTest, InstallsAVerifiedPackageAndCleansUp)
{
    auto out = run(url("TestModule_full_3.zip"), PackageIdentity::full("TestModule", 3));
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_TRUE(QFile::exists(storageDir() + "/TestModule/libTestModule_3.so"));
    EXPECT_TRUE(mirvo::PackageInstaller::verifyInstalledFile(storageDir(), "TestModule/libTestModule_3.so").ok());
    EXPECT_FALSE(QDir(storageDir() + "/tempzip").exists());
    EXPECT_EQ(portal.requestLines(),
              (QStringList{"GET /TestModule/TestModule_full_3.zip", "GET /TestModule/TestModule_full_3.zip.sig"}));
    ASSERT_FALSE(downloadRatios.isEmpty());
    EXPECT_DOUBLE_EQ(downloadRatios.last(), 1.0);
    ASSERT_FALSE(unpackRatios.isEmpty());
    EXPECT_DOUBLE_EQ(unpackRatios.last(), 1.0);
    EXPECT_EQ(downloadStarts, 1);
    for (const QString& p : phases)
        EXPECT_EQ(p, "Loading...");
    EXPECT_EQ(phases.size(), 2); // the download, the unpack
}

TEST_F(ZipLoaderTest, RefusalsLeaveStorageAsItWas)
{
    // An installed version 1 that must keep working.
    ASSERT_EQ(run(url("TestModule_full_1.zip"), PackageIdentity::full("TestModule", 1))->successes, 1);
    const auto before = storageSnapshot(storageDir());

    const QByteArray evil = packagekit::makeZip({{"language/en.json", "{}"}, {"../x", "evil"}});
    portal.putFile("/TestModule/Evil_full_2.zip", evil);
    portal.putFile("/TestModule/Evil_full_2.zip.sig", packagekit::sign(PackageIdentity::full("TestModule", 2), evil));
    const QByteArray big = packagekit::makeZip({{"big.bin", QByteArray(3 << 20, 'x')}});
    portal.putFile("/TestModule/Big_full_2.zip", big);
    portal.putFile("/TestModule/Big_full_2.zip.sig", packagekit::sign(PackageIdentity::full("TestModule", 2), big));
    const auto stranger = packagekit::strangerKey();
    const QByteArray pkg3 = packagekit::builtPackage("TestModule_full_3.zip");
    portal.putFile("/TestModule/Stranger_full_3.zip", pkg3);
    portal.putFile("/TestModule/Stranger_full_3.zip.sig",
                   mirvo::PackageSignature::sign(stranger.first, PackageIdentity::full("TestModule", 3), pkg3).value());
    portal.putFile("/TestModule/Unsigned_full_3.zip", pkg3);
    auto putSigned = [&](const QString& file, const PackageIdentity& id, const QByteArray& zip) {
        portal.putFile("/TestModule/" + file, zip);
        portal.putFile("/TestModule/" + file + ".sig", packagekit::sign(id, zip));
    };
    // Two entries of one name: made with distinct names of equal length, then renamed in place.
    const QByteArray dup = packagekit::makeZip(
        {{"TestModule.json", "{}"}, {"dup.bin", QByteArray(300000, 'a')}, {"dup.biX", QByteArray(300000, 'b')}});
    putSigned("Dup_full_2.zip", PackageIdentity::full("TestModule", 2), QByteArray(dup).replace("dup.biX", "dup.bin"));
    putSigned("DupDir_full_2.zip", PackageIdentity::full("TestModule", 2),
              packagekit::makeZip({{"TestModule.json", "{}"}, {"dup.bin", "a"}, {"dup.bin/", {}, 040755, true}}));
    putSigned("Empty_full_2.zip", PackageIdentity::full("TestModule", 2), packagekit::makeZip({}));
    putSigned("Empty_update_1_2.zip", PackageIdentity::update("TestModule", 1, 2), packagekit::makeZip({}));
    putSigned("NoModuleFile_full_2.zip", PackageIdentity::full("TestModule", 2),
              packagekit::makeZip({{"assets/a.json", "{}"}, {"libTestModule_2.so", "code"}}));
    putSigned("WrongBase_update_2_3.zip", PackageIdentity::update("TestModule", 2, 3),
              packagekit::makeZip({{"assets/a.json", "{}"}}));
    // Names that show as others, or that would replace the installer's own file.
    const auto full2 = PackageIdentity::full("TestModule", 2);
    // (Made with a plain name of the same length, then changed in place.)
    putSigned("Control_full_2.zip", full2,
              packagekit::makeZip({{"TestModule.json", "{}"}, {"language/enX.json", "{}"}}).replace("enX.json", "en\x07.json"));
    putSigned("Bidi_full_2.zip", full2,
              packagekit::makeZip({{"TestModule.json", "{}"}, {QString::fromUtf8("assets/\u202Enosj.exe"), "{}"}}));
    putSigned("Digests_full_2.zip", full2,
              packagekit::makeZip({{"TestModule.json", "{}"}, {".Mirvo-Digests.json", R"({"files":{}})"}}));
    // Links, whatever system the entry says made it.
    putSigned("DosLink_full_2.zip", full2,
              packagekit::makeZip({{"TestModule.json", "{}"}, {"assets/link", "/etc/passwd", 0120777, false, 0}}));
    putSigned("Reparse_full_2.zip", full2,
              packagekit::makeZip({{"TestModule.json", "{}"}, {"assets/link", "C:/Windows", 0, false, 10, 0x400}}));
    {
        QList<packagekit::ZipEntry> many{{"TestModule.json", "{}"}};
        for (int i = 0; i < 100000; ++i)
            many.append({QString("assets/%1").arg(i), {}});
        putSigned("Many_full_2.zip", full2, packagekit::makeZip(many));
    }
    // Packages that would leave the installed module unable to load.
    putSigned("Folder_update_1_3.zip", PackageIdentity::update("TestModule", 1, 3),
              packagekit::makeZip({{"assets/", {}, 040755, true}}));
    putSigned("Text_full_3.zip", PackageIdentity::full("TestModule", 3), packagekit::makeZip({{"readme.txt", "text"}}));
    putSigned("Folder_resource.zip", PackageIdentity::resource("TestModule", "Folder_resource.zip"),
              packagekit::makeZip({{"assets/", {}, 040755, true}}));
    putSigned("Text_resource.zip", PackageIdentity::resource("TestModule", "Text_resource.zip"),
              packagekit::makeZip({{"TestModule.json", "plain text"}}));
    putSigned("Library_update_1_3.zip", PackageIdentity::update("TestModule", 1, 3),
              packagekit::makeZip({{"TestModule.json", R"({"swfPath":"TestModule/libTestModule_3.so"})"}}));
    // 64 MiB of zeros in a small package: the space it needs is what it unpacks to.
    const QByteArray zeros = packagekit::makeZip({{"TestModule.json", "{}"}, {"zeros.bin", QByteArray(64 << 20, '\0')}});
    putSigned("Zeros_full_2.zip", PackageIdentity::full("TestModule", 2), zeros);

    struct Case {
        const char* what;
        QString file;
        PackageIdentity id;
        std::function<void()> arrange;
        QString failure;
        int requests;
    } cases[] = {
        {"tampered package", "TestModule_full_3.zip", PackageIdentity::full("TestModule", 3),
         [&] { portal.tamper("/TestModule/TestModule_full_3.zip", 1); }, ZipLoader::Verification, 2},
        {"missing signature", "Unsigned_full_3.zip", PackageIdentity::full("TestModule", 3), {},
         ZipLoader::Download, 12},
        {"signed by another key", "Stranger_full_3.zip", PackageIdentity::full("TestModule", 3), {},
         ZipLoader::Verification, 2},
        {"an older version passed off as the newest", "TestModule_full_1.zip", PackageIdentity::full("TestModule", 3), {},
         ZipLoader::Verification, 2},
        {"a whole package passed off as the patch", "TestModule_full_3.zip", PackageIdentity::update("TestModule", 1, 3), {},
         ZipLoader::Verification, 2},
        {"entry ../x", "Evil_full_2.zip", PackageIdentity::full("TestModule", 2), {}, ZipLoader::Unpack, 2},
        {"oversized unpacked total", "Big_full_2.zip", PackageIdentity::full("TestModule", 2), [] {},
         ZipLoader::Unpack, 2},
        // A request sent on the connection the portal is closing may never be
        // logged there; the attempts are counted on the client side instead.
        {"download truncated halfway", "TestModule_full_3.zip", PackageIdentity::full("TestModule", 3),
         [&] { portal.truncate("/TestModule/TestModule_full_3.zip"); }, ZipLoader::Download, -1},
        // The network stack may send a request again by itself on a connection
        // the portal closed, so the portal can log one more: count on the client.
        {"six failed downloads", "TestModule_full_3.zip", PackageIdentity::full("TestModule", 3),
         [&] { portal.failWith("/TestModule/TestModule_full_3.zip", 503, -1); }, ZipLoader::Download, -1},
        // A known length is checked before the package is written: the signature is never asked for.
        {"less room than the package itself", "TestModule_full_3.zip", PackageIdentity::full("TestModule", 3),
         [&] { ZipLoader::freeSpaceProbe() = [size = pkg3.size()](const QString&) { return qint64(size - 1); }; },
         ZipLoader::NotEnoughSpace, 1},
        {"too little free space", "TestModule_full_3.zip", PackageIdentity::full("TestModule", 3),
         [&] { ZipLoader::freeSpaceProbe() = [size = pkg3.size()](const QString&) { return qint64(2 * size - 1); }; },
         ZipLoader::NotEnoughSpace, 2},
        {"a module named ../Lobby", "TestModule_full_3.zip", PackageIdentity::full("../Lobby", 3), {},
         ZipLoader::Download, 0},
        {"a module named after storage's stores", "TestModule_full_3.zip", PackageIdentity::full("stores", 3), {},
         ZipLoader::Download, 0},
        {"a module name with a trailing newline", "TestModule_full_3.zip", PackageIdentity::full("TestModule\n", 3), {},
         ZipLoader::Download, 0},
        {"two entries of one name", "Dup_full_2.zip", PackageIdentity::full("TestModule", 2), {}, ZipLoader::Unpack, 2},
        {"a file and a folder of one name", "DupDir_full_2.zip", PackageIdentity::full("TestModule", 2), {},
         ZipLoader::Unpack, 2},
        {"an empty full package", "Empty_full_2.zip", PackageIdentity::full("TestModule", 2), {}, ZipLoader::Unpack, 2},
        {"an empty patch", "Empty_update_1_2.zip", PackageIdentity::update("TestModule", 1, 2), {}, ZipLoader::Unpack, 2},
        {"a full package without its module file", "NoModuleFile_full_2.zip", PackageIdentity::full("TestModule", 2), {},
         ZipLoader::Unpack, 2},
        {"a patch from a version that is not installed", "WrongBase_update_2_3.zip",
         PackageIdentity::update("TestModule", 2, 3), {}, ZipLoader::Unpack, 2},
        {"an entry name with a control character", "Control_full_2.zip", full2, {}, ZipLoader::Unpack, 2},
        {"an entry name with a right-to-left override", "Bidi_full_2.zip", full2, {}, ZipLoader::Unpack, 2},
        {"the digest list's name in other letter case", "Digests_full_2.zip", full2, {}, ZipLoader::Unpack, 2},
        {"a link marked as made by DOS", "DosLink_full_2.zip", full2, {}, ZipLoader::Unpack, 2},
        {"a link marked as a Windows reparse point", "Reparse_full_2.zip", full2, {}, ZipLoader::Unpack, 2},
        {"100,000 entries", "Many_full_2.zip", full2, {}, ZipLoader::Unpack, 2},
        {"a patch of one folder", "Folder_update_1_3.zip", PackageIdentity::update("TestModule", 1, 3), {},
         ZipLoader::Unpack, 2},
        {"a patch whose module file names a library it does not bring", "Library_update_1_3.zip",
         PackageIdentity::update("TestModule", 1, 3), {}, ZipLoader::Unpack, 2},
        {"a full package of one text file", "Text_full_3.zip", PackageIdentity::full("TestModule", 3), {},
         ZipLoader::Unpack, 2},
        {"a resource package of one folder", "Folder_resource.zip",
         PackageIdentity::resource("TestModule", "Folder_resource.zip"), {}, ZipLoader::Unpack, 2},
        {"a resource package whose text replaces the module file", "Text_resource.zip",
         PackageIdentity::resource("TestModule", "Text_resource.zip"), {}, ZipLoader::Unpack, 2},
        {"a module named after storage's kept art", "TestModule_full_3.zip", PackageIdentity::full("Art_Cache", 3), {},
         ZipLoader::Download, 0},
        {"room for the package twice but not for what it unpacks to", "Zeros_full_2.zip",
         PackageIdentity::full("TestModule", 2),
         [&] { ZipLoader::freeSpaceProbe() = [size = zeros.size()](const QString&) { return qint64(4 * size + (32 << 20)); }; },
         ZipLoader::NotEnoughSpace, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal.clearFaults();
        portal.clearRequests();
        ZipLoader::freeSpaceProbe() = [](const QString&) { return qint64(1) << 40; };
        if (c.arrange)
            c.arrange();
        auto loader = ZipLoader::create(false);
        if (QString(c.what) == "oversized unpacked total")
            loader->installOptions.maxUnpackedBytes = 1 << 20;
        // As the hub loads them: the module is code; a resource package carries none.
        if (c.id.kind == PackageIdentity::Kind::Resource)
            loader->installOptions.allowCode = false;
        else
            loader->installOptions.codeModule = true;
        auto out = std::make_shared<Outcome>();
        auto attempts = std::make_shared<int>(0);
        loader->onProgressPhaseText = [attempts](const QString&) { ++*attempts; };
        loader->load(c.id.moduleName, url(c.file), c.id, receiver(out));
        loader.reset(); // the loader keeps itself alive until it answers
        ASSERT_TRUE(testsupport::spinUntil([out] { return out->total() > 0; }, 20000));
        testsupport::spinEvents();
        EXPECT_EQ(out->errors, 1);
        EXPECT_EQ(out->successes, 0);
        EXPECT_EQ(out->failure, c.failure) << out->why.toStdString();
        if (c.requests >= 0)
            EXPECT_EQ(portal.requests().size(), c.requests);
        else
            EXPECT_EQ(*attempts, 6);
        EXPECT_EQ(storageSnapshot(storageDir()), before);
        // The previous version still loads.
        EXPECT_TRUE(mirvo::PackageInstaller::verifyInstalledFile(storageDir(), "TestModule/libTestModule_1.so").ok());
    }
    EXPECT_EQ(noticeCount, 3);
    EXPECT_EQ(noticeText, ZipLoader::NOT_ENOUGH_SPACE_TEXT);
}

TEST_F(ZipLoaderTest, AnEndlessSignatureIsReadOnlyToItsCap)
{
    ASSERT_EQ(run(url("TestModule_full_1.zip"), PackageIdentity::full("TestModule", 1))->successes, 1);
    const auto before = storageSnapshot(storageDir());
    portal.endless("/TestModule/TestModule_full_3.zip.sig");
    auto out = run(url("TestModule_full_3.zip"), PackageIdentity::full("TestModule", 3));
    EXPECT_EQ(out->failure, ZipLoader::Download);
    EXPECT_TRUE(out->why.contains("larger than 64 bytes")) << out->why.toStdString();
    EXPECT_EQ(downloadStarts, 1 + 6);
    EXPECT_EQ(storageSnapshot(storageDir()), before);
    EXPECT_TRUE(mirvo::PackageInstaller::verifyInstalledFile(storageDir(), "TestModule/libTestModule_1.so").ok());

    // The refused answers left no connection taken: the host's next package
    // comes at once (a stalled request would wait for the stall time-out).
    portal.clearFaults();
    out = run(url("TestModule_full_3.zip"), PackageIdentity::full("TestModule", 3));
    EXPECT_EQ(out->successes, 1) << out->why.toStdString();
}

TEST_F(ZipLoaderTest, APackageArrivesUnderATemporaryNameAndACutDownloadLeavesNothing)
{
    ASSERT_EQ(run(url("TestModule_full_1.zip"), PackageIdentity::full("TestModule", 1))->successes, 1);
    const auto before = storageSnapshot(storageDir());
    auto dripping = std::make_unique<testportal::TestPortal>();
    const QByteArray pkg3 = packagekit::builtPackage("TestModule_full_3.zip");
    dripping->putFile("/TestModule/TestModule_full_3.zip", pkg3);
    dripping->putFile("/TestModule/TestModule_full_3.zip.sig", packagekit::sign(PackageIdentity::full("TestModule", 3), pkg3));
    dripping->drip("/TestModule/TestModule_full_3.zip", 1);
    downloadRatios.clear();
    std::shared_ptr<ZipLoader> loader;
    auto out = start(dripping->httpsUrl("/TestModule/TestModule_full_3.zip"), PackageIdentity::full("TestModule", 3),
                     false, &loader);
    // A byte per millisecond of real time as well as of the clock: the
    // network layer reports progress at most every 100 ms of real time, and
    // the whole package must not be in by then.
    QElapsedTimer pace;
    pace.start();
    ASSERT_TRUE(testsupport::spinUntil([&] {
        if (pace.elapsed() >= 1) {
            pace.restart();
            testsupport::advance(1, 1);
        }
        return !downloadRatios.isEmpty();
    }));
    EXPECT_LT(downloadRatios.last(), 1.0);
    // Part of the package is in; nothing has the package's name yet.
    EXPECT_FALSE(QFileInfo::exists(loader->temporaryFile()));

    dripping.reset(); // the server goes away mid-download; the retries find no server
    ASSERT_TRUE(testsupport::spinUntil([out] { return out->total() > 0; }, 20000));
    testsupport::spinEvents();
    EXPECT_EQ(out->failure, ZipLoader::Download);
    EXPECT_EQ(storageSnapshot(storageDir()), before);
    EXPECT_FALSE(QDir(storageDir() + "/tempzip").exists());
}

namespace {

// The measured side of the test below, run in a child of the test, so the
// portal's copy of the package is not counted: loads the package at
// MIRVO_STREAM_PACKAGE_URL (plain loopback HTTP: the portal's certificate
// authority is the parent's own) and prints how far the peak resident size grew.
class ZipLoaderChildProcess : public ZipLoaderTest {};
} // namespace

TEST_F(ZipLoaderChildProcess, LoadsOnePackageAndPrintsItsPeakGrowth)
{
    const QString address = qEnvironmentVariable("MIRVO_STREAM_PACKAGE_URL");
    if (address.isEmpty())
        GTEST_SKIP() << "run by PeakMemoryDoesNotGrowWithThePackage";
    platform::Network::setLoopbackHttpAllowed(true);
    if (!resetPeakResident() || peakResidentKiB() < 0) {
        std::printf("no-peak-reset\n");
        return;
    }
    const qint64 before = peakResidentKiB();
    auto out = start(address, PackageIdentity::full("Big", 2));
    ASSERT_TRUE(testsupport::spinUntil([out] { return out->total() > 0; }, 60000));
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    const qint64 growth = peakResidentKiB() - before;
    QByteArray last(4 << 20, 0);
    QRandomGenerator(16).fillRange(reinterpret_cast<quint32*>(last.data()), last.size() / 4);
    EXPECT_EQ(readFile(storageDir() + "/Big/assets/blob_15.bin"), last);
    std::printf("peak-growth-kib %lld\n", static_cast<long long>(growth));
}

TEST_F(ZipLoaderTest, PeakMemoryDoesNotGrowWithThePackage)
{
    // 64 MiB that does not compress, so the download is as large as what it unpacks to.
    QList<packagekit::ZipEntry> entries{{"Big.json", "{}"}};
    for (int i = 0; i < 16; ++i) {
        QByteArray blob(4 << 20, 0);
        QRandomGenerator(i + 1).fillRange(reinterpret_cast<quint32*>(blob.data()), blob.size() / 4);
        entries.append({QString("assets/blob_%1.bin").arg(i), blob});
    }
    const QByteArray zip = packagekit::makeZip(entries);
    ASSERT_GT(zip.size(), qint64(64) << 20);
    portal.putFile("/Big/Big_full_2.zip", zip);
    portal.putFile("/Big/Big_full_2.zip.sig", packagekit::sign(PackageIdentity::full("Big", 2), zip));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIRVO_STREAM_PACKAGE_URL", portal.httpUrl("/Big/Big_full_2.zip"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ZipLoaderChildProcess.LoadsOnePackageAndPrintsItsPeakGrowth"});
    ASSERT_TRUE(child.waitForStarted());
    // The portal answers on this process's event loop.
    ASSERT_TRUE(testsupport::spinUntil([&] { return child.state() == QProcess::NotRunning; }, 120000));
    const QByteArray output = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    if (output.contains("no-peak-reset"))
        GTEST_SKIP() << "the kernel offers no peak resident reset";
    const int at = output.indexOf("peak-growth-kib ");
    ASSERT_GE(at, 0) << output.toStdString();
    const qint64 growth = output.mid(at + 16).split('\n').first().trimmed().toLongLong();
    EXPECT_LT(growth, 32 * 1024) << output.toStdString();
    std::printf("peak resident growth of a 64 MiB download and install: %lld KiB\n", static_cast<long long>(growth));
    EXPECT_EQ(portal.requestLines(), (QStringList{"GET /Big/Big_full_2.zip", "GET /Big/Big_full_2.zip.sig"}));
}

TEST_F(ZipLoaderTest, FiveFailedFetchesThenOneThatWorks)
{
    portal.failWith("/TestModule/TestModule_full_3.zip", 500, 5);
    auto out = run(url("TestModule_full_3.zip"), PackageIdentity::full("TestModule", 3));
    EXPECT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_EQ(portal.requestsFor("/TestModule/TestModule_full_3.zip").size(), 6);
    EXPECT_EQ(phases.size(), 7); // six download attempts, one unpack
}

TEST_F(ZipLoaderTest, AServerThatNeverAnswersCountsAsAFailedFetch)
{
    portal.noAnswer("/TestModule/TestModule_full_3.zip");
    auto out = start(url("TestModule_full_3.zip"), PackageIdentity::full("TestModule", 3));
    for (int attempt = 1; attempt <= 6; ++attempt) {
        ASSERT_TRUE(testsupport::spinUntil([&] { return portal.requests().size() == attempt; }));
        EXPECT_EQ(out->total(), 0);
        testsupport::advance(mirvo::HttpFetch::STALL_TIMEOUT_MS + 100, 1000);
    }
    ASSERT_TRUE(testsupport::spinUntil([out] { return out->total() > 0; }));
    EXPECT_EQ(out->errors, 1);
    EXPECT_FALSE(QDir(storageDir() + "/TestModule").exists());
}

TEST_F(ZipLoaderTest, FirstRunFormVerifiesTheApplicationFoldersCopyAndTooLittleSpaceAsksForAFirstRunAgain)
{
    const QString copy = testsupport::buildDir() + "/app/TestModule/TestModule_full_1.zip";
    QDir().mkpath(appDir() + "/TestModule");
    QFile::copy(copy, appDir() + "/TestModule/TestModule_full_1.zip");
    QFile::copy(copy + ".sig", appDir() + "/TestModule/TestModule_full_1.zip.sig");

    bool firstRunFormNotice = false;
    ZipLoader::notEnoughSpaceNotice() = [&](bool isBinZip, const QString&) { firstRunFormNotice = isBinZip; };
    ZipLoader::freeSpaceProbe() = [](const QString&) { return qint64(10); };
    auto refused = run("TestModule/TestModule_full_1.zip", PackageIdentity::full("TestModule", 1), true);
    EXPECT_EQ(refused->failure, ZipLoader::NotEnoughSpace);
    EXPECT_TRUE(firstRunFormNotice);
    EXPECT_FALSE(QDir(storageDir() + "/TestModule").exists());

    ZipLoader::freeSpaceProbe() = [](const QString&) { return qint64(1) << 40; };
    auto ok = run("TestModule/TestModule_full_1.zip", PackageIdentity::full("TestModule", 1), true);
    EXPECT_EQ(ok->successes, 1) << ok->why.toStdString();
    EXPECT_TRUE(mirvo::PackageInstaller::verifyInstalledFile(storageDir(), "TestModule/libTestModule_1.so").ok());

    // A copy whose bytes do not match its signature is refused like a download.
    writeFile(appDir() + "/TestModule/TestModule_full_1.zip", packagekit::makeZip({{"x", "y"}}));
    EXPECT_EQ(run("TestModule/TestModule_full_1.zip", PackageIdentity::full("TestModule", 1), true)->failure,
              ZipLoader::Verification);
    EXPECT_TRUE(portal.requests().isEmpty());
}

TEST_F(ZipLoaderTest, ResourcePackagesGoOnlyIntoTheCallersFolderAndCarryNoCode)
{
    mirvo::ConfigData::configData() = QJsonObject{{"modules", QJsonObject{{"TestModule", QJsonObject{{"v", 1}, {"vn", 3}}}}}};
    const QJsonObject config = mirvo::ConfigData::configData();
    QStringList delivered;
    QStringList errors;
    auto& in = mirvo::InModuleLoader::getInstance();
    in.downLoadModuleUpdate("TestModule", url("TestModule_resource_1.zip"), [&](const QString& m) { delivered << m; },
                            [&](const QString& why) { errors << why; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return delivered.size() + errors.size() > 0; }));
    EXPECT_EQ(delivered, QStringList{"TestModule"});
    EXPECT_TRUE(QFile::exists(storageDir() + "/TestModule/assets/extra.json"));
    EXPECT_EQ(mirvo::ConfigData::configData(), config);

    // A validly signed module package is not a resource package; nor is a
    // resource package holding code.
    const QByteArray code = packagekit::makeZip({{"libTestModule_9.so", "code"}});
    portal.putFile("/TestModule/Code_resource.zip", code);
    portal.putFile("/TestModule/Code_resource.zip.sig",
                   packagekit::sign(PackageIdentity::resource("TestModule", "Code_resource.zip"), code));
    // An older resource package of the module passed off as a newer one.
    portal.putFile("/TestModule/TestModule_resource_2.zip", packagekit::builtPackage("TestModule_resource_1.zip"));
    portal.putFile("/TestModule/TestModule_resource_2.zip.sig", packagekit::builtPackage("TestModule_resource_1.zip.sig"));
    const auto before = storageSnapshot(storageDir());
    for (const QString& file :
         {QString("TestModule_full_3.zip"), QString("Code_resource.zip"), QString("TestModule_resource_2.zip")}) {
        errors.clear();
        delivered.clear();
        in.downLoadModuleUpdate("TestModule", url(file), [&](const QString& m) { delivered << m; },
                                [&](const QString& why) { errors << why; });
        ASSERT_TRUE(testsupport::spinUntil([&] { return delivered.size() + errors.size() > 0; }));
        EXPECT_EQ(errors.size(), 1) << file.toStdString();
        EXPECT_TRUE(delivered.isEmpty());
        EXPECT_EQ(storageSnapshot(storageDir()), before);
    }
}

TEST_F(ZipLoaderTest, AnInstallKilledBetweenItsRenamesGivesThePreviousVersionBack)
{
    ASSERT_EQ(run(url("TestModule_full_1.zip"), PackageIdentity::full("TestModule", 1))->successes, 1);
    const auto installed = storageSnapshot(storageDir() + "/TestModule");
    const QByteArray patch = packagekit::builtPackage("TestModule_update_1_3.zip");
    const QString root = storageDir();
    // A child process is killed after the installed folder was moved aside
    // and before the new one was moved in.
    auto killedMidSwap = [&] {
        testsupport::installKilledBetweenRenames(patch, root, "TestModule", 1, 3);
        EXPECT_FALSE(QFileInfo::exists(root + "/TestModule"));
        EXPECT_EQ(QDir(root + "/.staging").entryList({"TestModule-old-*"}, QDir::Dirs).size(), 1);
    };

    // A fresh start finds the previous version and loads it.
    killedMidSwap();
    mirvo::PackageInstaller::recoverInterruptedInstall(root, "TestModule");
    EXPECT_EQ(storageSnapshot(root + "/TestModule"), installed);
    EXPECT_FALSE(QFileInfo::exists(root + "/.staging"));
    const auto entry = mirvo::PackageInstaller::loadModuleEntry("TestModule/libTestModule_1.so", "mirvo_module_root", false);
    EXPECT_TRUE(entry.ok()) << entry.message().toStdString();

    // The next install of the module puts the previous version back before
    // it patches it.
    killedMidSwap();
    auto out = run(url("TestModule_update_1_3.zip"), PackageIdentity::update("TestModule", 1, 3));
    ASSERT_EQ(out->successes, 1) << out->why.toStdString();
    EXPECT_TRUE(mirvo::PackageInstaller::verifyInstalledFile(root, "TestModule/libTestModule_3.so").ok());
    EXPECT_TRUE(mirvo::PackageInstaller::verifyInstalledFile(root, "TestModule/libTestModule_1.so").ok());
    EXPECT_FALSE(QFileInfo::exists(root + "/.staging"));

    // With the previous version lost as well, the patch is refused, not
    // applied to an empty folder.
    QDir(root + "/TestModule").removeRecursively();
    const auto before = storageSnapshot(root);
    auto refused = run(url("TestModule_update_1_3.zip"), PackageIdentity::update("TestModule", 1, 3));
    EXPECT_EQ(refused->failure, ZipLoader::Unpack);
    EXPECT_EQ(storageSnapshot(root), before);
}
