/*
 * Builds zip packages in memory, hands them to PackageInstaller and PackageSignature, and checks
 * both the returned status code and what is left on disk. The usual path of a refusal test is
 * installBase(), a snapshot() of the storage folder, an install that must fail, and a second
 * snapshot that must equal the first. Tests of accepted packages read the installed files back and
 * ask the installer to verify them against its digest list. The signature tests need no folders:
 * they sign one package, then change one input of verify() at a time and look at which code comes
 * back.
 */
#include "general/delivery/PackageInstaller.h"
#include "general/delivery/PackageSignature.h"

#include "PackageKit.h"
#include "support/PeakMemory.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <tuple>
#include <unistd.h>

using mirvo::PackageIdentity;
using mirvo::PackageInstaller;
using mirvo::PackageSignature;
using packagekit::ZipEntry;

namespace {
using testsupport::peakResidentKiB;
using testsupport::resetPeakResident;

// Maps each path found below root, relative to it, to the file's bytes, so two states of a folder
// compare with ==. Folders are recorded as "<dir>", which makes a stray empty folder show up as a
// difference too, and a file that cannot be opened as "?". Hidden entries are included, so
// leftovers whose names begin with a dot are not missed. Times and permissions are not compared.
std::map<QString, QByteArray> snapshot(const QString& root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        out[QDir(root).relativeFilePath(p)] = it.fileInfo().isDir() ? QByteArray("<dir>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return out;
}

// The helpers install under the module name "Mod", so the tests find the results below
// storageDir() + "/Mod".
class PackageInstallerTest : public testsupport::TempFoldersTest {
protected:
    // Returns the status unchecked, so that a test can expect either success or one particular
    // refusal code.
    platform::Status install(const QList<ZipEntry>& entries, PackageInstaller::Options o = {})
    {
        return PackageInstaller::install(packagekit::makeZip(entries), storageDir(), "Mod", o);
    }
    void installBase()
    {
        // The ASSERT_ macros return from the function they stand in and so need one that returns
        // void; a failure here ends this helper, not the test that called it.
        ASSERT_TRUE(install({{"Mod.json", "{\"v\":1}"}, {"language/en.json", "{\"a\":\"1\"}"}, {"libMod_1.so", "code1"}}).ok());
    }
};

} // namespace

TEST_F(PackageInstallerTest, RefusesUnsafeEntriesBeforeWritingAnything)
{
    installBase();
    // Taken after the base install, so it holds real files that a half-applied package would
    // alter.
    const auto before = snapshot(storageDir());
    struct Case {
        const char* what;
        // The third field is the Unix mode stored for the entry: its high bits give the file type,
        // 0120000 for a symbolic link and 0010000 for a fifo. Names are judged by where they lead,
        // not by how they start: "language/../../x" begins in an ordinary folder, yet
        // "language/.." is back at Mod and the next ".." is above it.
        ZipEntry entry;
    } cases[] = {
        {"climbs out", {"../x", "evil"}},
        {"climbs out deeper", {"language/../../x", "evil"}},
        {"absolute", {"/tmp/x", "evil"}},
        {"backslash", {"language\\..\\x", "evil"}},
        {"drive letter", {"C:/x", "evil"}},
        {"link", {"link", "/etc/passwd", 0120777}},
        {"fifo", {"pipe", "", 0010644}},
        {"digest list", {PackageInstaller::DIGEST_LIST, "{}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad entry comes after a good one: nothing of either may land.
        const auto r = install({{"language/en.json", "{\"a\":\"2\"}"}, c.entry});
        EXPECT_EQ(r.code(), PackageInstaller::UnsafeEntry) << r.message().toStdString();
        // The good entry would have turned en.json from "1" to "2", so equality shows that entries
        // are checked before the first one is put in place.
        EXPECT_EQ(snapshot(storageDir()), before);
    }
    EXPECT_EQ(PackageInstaller::install("not a zip at all", storageDir(), "Mod", {}).code(), PackageInstaller::NotAZip);
    EXPECT_EQ(snapshot(storageDir()), before);
}

TEST_F(PackageInstallerTest, BoundsTheUnpackedTotalAndRefusesCodeWhereNoneIsAllowed)
{
    installBase();
    const auto before = snapshot(storageDir());
    PackageInstaller::Options small;
    // The limit is on the sum: 600 + 600 = 1200 exceeds 1000 although neither file does alone,
    // while the single 600-byte file below passes.
    small.maxUnpackedBytes = 1000;
    EXPECT_EQ(install({{"a.bin", QByteArray(600, 'a')}, {"b.bin", QByteArray(600, 'b')}}, small).code(),
              PackageInstaller::TooLarge);
    EXPECT_TRUE(install({{"a.bin", QByteArray(600, 'a')}}, small).ok());
    QFile::remove(storageDir() + "/Mod/a.bin");
    // Folder as it was apart from the digest list entry of a.bin.
    PackageInstaller::Options resource;
    resource.allowCode = false;
    // The content is the plain text "code", so the name has to give these away. The list covers a
    // version after the suffix (".so.1"), upper case (".DLL") and a library in a subfolder.
    for (const char* code : {"libMod_2.so", "x/lib.so.1", "plugin.DLL", "m.dylib"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(install({{"assets/ok.json", "{}"}, {code, "code"}}, resource).code(), PackageInstaller::CodeNotAllowed);
    }
    // ok.json comes first in the package and is allowed by itself, yet must not land. Single paths
    // are compared here, not whole snapshots, because a.bin was installed after `before` was
    // taken.
    EXPECT_EQ(snapshot(storageDir()).count("Mod/assets/ok.json"), 0u);
    // operator[] on the temporary map yields empty bytes for a missing file, so a lost library
    // fails the comparison instead of throwing.
    EXPECT_EQ(snapshot(storageDir())["Mod/libMod_1.so"], before.at("Mod/libMod_1.so"));
}

TEST_F(PackageInstallerTest, PatchReplacesItsFilesKeepsTheRestAndNeverWritesThroughTheOldCopy)
{
    installBase();
    // Another name for the installed file's content: must survive the patch.
    const QString outside = storageDir() + "/outside-link";
    // A hard link gives one file two names. If the installer opened en.json and wrote into it, the
    // new bytes would appear under outside-link as well; putting a new file in its place leaves
    // the link with the old content. A hard link cannot cross file systems, hence its place in the
    // same storage folder.
    ASSERT_EQ(::link(QFile::encodeName(storageDir() + "/Mod/language/en.json").constData(), QFile::encodeName(outside).constData()), 0);

    int reports = 0;
    double last = 0;
    const auto r = PackageInstaller::install(
        packagekit::makeZip({{"language/en.json", "{\"a\":\"3\"}"}, {"libMod_3.so", "code3"}, {"assets/", {}, 040755, true}}),
        storageDir(), "Mod", {}, [&](double ratio) {
            ++reports;
            last = ratio;
        });
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_GT(reports, 0);
    // However many reports there were, the last one has to say that the work is complete.
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_EQ(readFile(storageDir() + "/Mod/language/en.json"), "{\"a\":\"3\"}");
    // The patch does not mention this file or libMod_1.so: with default options, a file absent
    // from the package is kept, not removed.
    EXPECT_EQ(readFile(storageDir() + "/Mod/Mod.json"), "{\"v\":1}");
    EXPECT_EQ(readFile(storageDir() + "/Mod/libMod_1.so"), "code1");
    EXPECT_TRUE(QDir(storageDir() + "/Mod/assets").exists());
    // Still "1" while Mod/language/en.json reads "3": the two names no longer share one file.
    EXPECT_EQ(readFile(outside), "{\"a\":\"1\"}");
    EXPECT_FALSE(QDir(storageDir() + "/" + PackageInstaller::STAGING_FOLDER).exists());

    // The digest list covers the kept files and the new ones.
    EXPECT_TRUE(PackageInstaller::verifyInstalledFile(storageDir(), "Mod/libMod_3.so").ok());
    EXPECT_TRUE(PackageInstaller::verifyInstalledFile(storageDir(), "Mod/libMod_1.so").ok());
    writeFile(storageDir() + "/Mod/libMod_3.so", "tampered");
    writeFile(storageDir() + "/Mod/dropped.so", "not from a package");
    // Three different reasons to refuse: bytes that differ from the recorded digest, a file that
    // no package brought, and a path containing "..". The last resolves to libMod_1.so, which was
    // verified a few lines above, so it is the spelling of the path that is refused.
    for (const char* refused : {"Mod/libMod_3.so", "Mod/dropped.so", "Mod/../Mod/libMod_1.so"}) {
        SCOPED_TRACE(refused);
        const auto verified = PackageInstaller::verifyInstalledFile(storageDir(), refused);
        EXPECT_EQ(verified.code(), PackageInstaller::Unverified);
        EXPECT_FALSE(verified.message().isEmpty());
    }
}

TEST_F(PackageInstallerTest, APatchOverAnEarlierDigestListLeavesAFolderThatVerifies)
{
    // A digest list of an earlier build names every file, assets too.
    PackageInstaller::Options v1;
    v1.version = 1;
    ASSERT_TRUE(install({{"Mod.json", "{}"}, {"assets/a.json", "{\"a\":1}"}, {"libMod_1.so", "code1"}}, v1).ok());
    const QString list = storageDir() + "/Mod/" + PackageInstaller::DIGEST_LIST;
    auto earlier = QJsonDocument::fromJson(readFile(list)).object();
    // toObject() returns a copy. The changed object has to be inserted into `earlier` again below,
    // or the edit would be lost when the list is written.
    QJsonObject files = earlier.value("files").toObject();
    // The list maps a path relative to the module folder to the lower-case hex SHA-256 of the
    // file. The bytes hashed here must be those installed above, otherwise the folder would
    // already fail to verify before the patch.
    files.insert("assets/a.json", QString::fromLatin1(QCryptographicHash::hash("{\"a\":1}", QCryptographicHash::Sha256).toHex()));
    earlier.insert("files", files);
    writeFile(list, QJsonDocument(earlier).toJson());
    ASSERT_TRUE(PackageInstaller::verifyInstalledFolder(storageDir(), "Mod").ok());

    // The patch replaces the asset: no digest of its old bytes stays behind.
    PackageInstaller::Options patch;
    // Applies over version 1 and leaves version 2, which installedVersion() must report
    // afterwards.
    patch.patchesVersion = 1;
    patch.version = 2;
    ASSERT_TRUE(install({{"assets/a.json", "{\"a\":2}"}}, patch).ok());
    // A leftover digest of {"a":1} would be compared with the new {"a":2} and fail. Whether the
    // installer drops or refreshes that entry is left open; the folder just has to verify.
    EXPECT_TRUE(PackageInstaller::verifyInstalledFolder(storageDir(), "Mod").ok());
    EXPECT_TRUE(PackageInstaller::verifyInstalledFile(storageDir(), "Mod/libMod_1.so").ok());
    EXPECT_EQ(PackageInstaller::installedVersion(storageDir(), "Mod"), 2);
    // A library that no longer matches is found.
    writeFile(storageDir() + "/Mod/libMod_1.so", "changed");
    EXPECT_EQ(PackageInstaller::verifyInstalledFolder(storageDir(), "Mod").code(), PackageInstaller::Unverified);
}

TEST_F(PackageInstallerTest, CorruptEntryLeavesThePreviousVersion)
{
    installBase();
    const auto before = snapshot(storageDir());
    // b.txt is intact, so the test also covers a sound entry packed next to a damaged one: neither
    // may land.
    QByteArray zip = packagekit::makeZip({{"language/en.json", QByteArray(5000, 'q')}, {"b.txt", QByteArray(9000, 'r')}});
    // Damage the compressed data of the first entry (after its local header).
    zip[60] = char(zip[60] ^ 0xff);
    zip[61] = char(zip[61] ^ 0xff);
    const auto r = PackageInstaller::install(zip, storageDir(), "Mod", {});
    EXPECT_EQ(r.code(), PackageInstaller::CorruptEntry) << r.message().toStdString();
    EXPECT_EQ(snapshot(storageDir()), before);
}

namespace {

// The zip with one field of `entry`'s local and central headers (the CRC-32
// or the unpacked size) changed by `change`.
enum class Field { Crc = 14, Size = 22 }; // offsets in the local header
// Changes both copies of the field in the same way, so a refusal cannot come from the two headers
// merely disagreeing. The zip is taken by value, which leaves the caller's package intact for the
// next change.
QByteArray withHeaderField(QByteArray zip, const QByteArray& entry, Field field, quint32 (*change)(quint32))
{
    // Zip numbers are little-endian: the byte at `at` is the lowest. The quint8 cast matters where
    // char is signed, as a byte of 0xff would otherwise widen to 0xffffffff and spoil the higher
    // bytes.
    auto update = [&](qsizetype at) {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= quint32(quint8(zip[at + i])) << (8 * i);
        value = change(value);
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((value >> (8 * i)) & 0xff);
    };
    const int local = int(field);
    // The fixed part is 30 bytes in a local header and 46 in a central one, with the name right
    // after it. The central header has one more 2-byte field near its start, so the CRC moves from
    // 14 to 16 and the size from 22 to 24.
    for (const auto& [signature, nameAt, fieldAt] :
         {std::tuple{QByteArray("PK\x03\x04", 4), 30, local}, std::tuple{QByteArray("PK\x01\x02", 4), 46, local + 2}}) {
        // The signature bytes may also turn up by chance inside compressed data, so a hit counts
        // only if the entry's name follows at the right distance. Near the end of the zip mid()
        // returns fewer bytes, which do not match.
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            if (zip.mid(at + nameAt, entry.size()) == entry)
                update(at + fieldAt);
    }
    return zip;
}

} // namespace

// A deflated entry is checked against what the directory declares for it,
// small ones (inflated whole) and large ones (streamed) alike: a package
// whose headers lie about an entry is refused, and the previous version stays.
TEST_F(PackageInstallerTest, AnEntryThatIsNotWhatItsHeadersDeclareIsRefused)
{
    installBase();
    const auto before = snapshot(storageDir());
    for (const qsizetype size : {qsizetype(5000), qsizetype(9) << 20}) {
        QByteArray text;
        // Each piece starts with the length so far ("0 of the layout, ", then "17 of the layout,
        // "), so the text compresses well without being one repeated run. The loop overshoots, and
        // truncate() brings it to the exact size.
        while (text.size() < size)
            text += QByteArray::number(text.size()) + " of the layout, ";
        text.truncate(size);
        const QByteArray zip = packagekit::makeZip({{"Mod.json", "{}"}, {"layout.json", text}});
        // The unaltered package must install first, otherwise a refusal below would prove nothing.
        // It goes to a folder of its own, removed again so that `before` still describes the
        // storage folder.
        ASSERT_TRUE(PackageInstaller::install(zip, storageDir() + "/check", "Mod", {}).ok());
        EXPECT_EQ(readFile(storageDir() + "/check/Mod/layout.json"), text);
        QDir(storageDir() + "/check").removeRecursively();
        // The compressed data stays sound in all three cases. With a byte less declared the data
        // unpacks to more than promised, with a byte more it ends too early, and with the CRC
        // changed the length is right but the checksum is not.
        const struct {
            const char* what;
            Field field;
            quint32 (*change)(quint32);
        } lies[] = {{"another CRC", Field::Crc, [](quint32 v) { return v ^ 1; }},
                    {"a byte less", Field::Size, [](quint32 v) { return v - 1; }},
                    {"a byte more", Field::Size, [](quint32 v) { return v + 1; }}};
        for (const auto& lie : lies) {
            const auto r = PackageInstaller::install(withHeaderField(zip, "layout.json", lie.field, lie.change),
                                                     storageDir(), "Mod", {});
            EXPECT_EQ(r.code(), PackageInstaller::CorruptEntry) << size << " " << lie.what << ": " << r.message().toStdString();
            EXPECT_EQ(snapshot(storageDir()), before) << size << " " << lie.what;
        }
    }
}

TEST_F(PackageInstallerTest, InstallsFromAFileWithTheSameChecksAndWithoutHoldingItInMemory)
{
    const QString file = appDir() + "/package.zip";
    // Truncates, so the second and larger package replaces the first one completely. The file is
    // closed when f goes out of scope, before the installer opens it.
    auto save = [&](const QByteArray& zip) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(zip), zip.size());
    };
    save(packagekit::makeZip({{"Mod.json", "{}"}, {"../escape.txt", "x"}}));
    EXPECT_EQ(PackageInstaller::installFile(file, storageDir(), "Mod", {}).code(), PackageInstaller::UnsafeEntry);
    // There was no base install here, so even an empty module folder would be a trace of the
    // refused package.
    EXPECT_FALSE(QFileInfo::exists(storageDir() + "/Mod"));
    EXPECT_EQ(PackageInstaller::installFile(file + ".missing", storageDir(), "Mod", {}).code(), PackageInstaller::NotAZip);

    // 64 MiB that does not compress, so the file is as large as what it unpacks to.
    {
        // The entries and the zip made from them live only in this block; they are freed before
        // memory is measured.
        QList<ZipEntry> entries{{"Mod.json", "{}"}};
        for (int i = 0; i < 16; ++i) {
            QByteArray blob(4 << 20, 0);
            // Fixed seeds 1 to 16 give blobs that differ from one another but can be generated
            // again later. fillRange() counts 32-bit words, hence the division by 4.
            QRandomGenerator(i + 1).fillRange(reinterpret_cast<quint32*>(blob.data()), blob.size() / 4);
            entries.append({QString("assets/blob_%1.bin").arg(i), blob});
        }
        save(packagekit::makeZip(entries));
    }
    // 16 blobs of 4 MiB are 64 MiB, and the "{}" of Mod.json adds the 2 bytes.
    ASSERT_EQ(*PackageInstaller::declaredUnpackedSize(file), (qint64(64) << 20) + 2);
    // The reset must come after the package is built, or the peak of building it would hide what
    // the install uses.
    if (!resetPeakResident() || peakResidentKiB() < 0)
        GTEST_SKIP() << "the kernel offers no peak resident reset";
    const qint64 before = peakResidentKiB();
    PackageInstaller::Options one;
    // With several threads, entries are unpacked at the same time and the peak would depend on how
    // many.
    one.threads = 1;
    ASSERT_TRUE(PackageInstaller::installFile(file, storageDir(), "Mod", one).ok());
    // In KiB, so the bound is 32 MiB, half the size of the package: reading the whole file into
    // memory would break it.
    EXPECT_LT(peakResidentKiB() - before, 32 * 1024);
    QByteArray last(4 << 20, 0);
    // blob_15 was filled with seed 15 + 1 = 16. It is generated again only after the measurement,
    // so its 4 MiB do not count in it.
    QRandomGenerator(16).fillRange(reinterpret_cast<quint32*>(last.data()), last.size() / 4);
    EXPECT_EQ(readFile(storageDir() + "/Mod/assets/blob_15.bin"), last);
    QFile::remove(file);
}

// Only the entries asked for, whole and in the package's order; nothing is
// written, and an entry too large or of an unsafe name is left out.
TEST_F(PackageInstallerTest, ReadsTheEntriesAskedForFromAFileWithoutUnpacking)
{
    const QString file = appDir() + "/package.zip";
    const QByteArray big(5000, 'b');
    writeFile(file, packagekit::makeZip({{"Mod.json", "{}"},
                              {"res/AArt.json", "{\"a\":1}"},
                              {"res/deep/CArt.json", "{}"},
                              {"res/BArt.json", big},
                              {"../res/EvilArt.json", "{}"},
                              {"res/ZArt.json", ""}}));
    // Lets EvilArt.json through on purpose: its absence from the result is then the work of
    // readEntries(), not of this filter.
    const auto wanted = [](const QString& name) { return name.startsWith("res/") || name.contains("Evil"); };
    const auto read = PackageInstaller::readEntries(file, wanted, 4096);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    QStringList names;
    for (const auto& [name, bytes] : *read)
        names << name;
    // Package order differs from sorted order here: "res/ZArt.json" would sort before
    // "res/deep/CArt.json", since upper case comes before lower case. BArt.json is missing because
    // its 5000 bytes exceed 4096.
    EXPECT_EQ(names, QStringList({"res/AArt.json", "res/deep/CArt.json", "res/ZArt.json"}));
    EXPECT_EQ(read->front().second, QByteArray("{\"a\":1}"));
    // An empty entry is still returned, as a name with no bytes.
    EXPECT_TRUE(read->back().second.isEmpty());
    // The limit is inclusive: at exactly 5000 bytes BArt.json joins the other three, while
    // EvilArt.json stays out for its name.
    EXPECT_EQ(PackageInstaller::readEntries(file, wanted, big.size())->size(), 4u);
    EXPECT_FALSE(QFileInfo::exists(storageDir() + "/Mod"));

    writeFile(file, "not a zip at all");
    EXPECT_EQ(PackageInstaller::readEntries(file, wanted, 4096).code(), PackageInstaller::NotAZip);
    EXPECT_EQ(PackageInstaller::readEntries(file + ".missing", wanted, 4096).code(), PackageInstaller::NotAZip);
    QFile::remove(file);
}

// Entries unpacked on several threads report one running count: the
// ratios never go back, and the last is the whole.
TEST_F(PackageInstallerTest, ProgressFromSeveralThreadsNeverGoesBackAndEndsWhole)
{
    QList<ZipEntry> entries{{"Mod.json", "{}"}};
    for (int i = 0; i < 16; ++i) {
        QByteArray blob(1 << 20, 0);
        QRandomGenerator(i + 1).fillRange(reinterpret_cast<quint32*>(blob.data()), blob.size() / 4);
        entries.append({QString("assets/blob_%1.bin").arg(i), blob});
    }
    const QByteArray zip = packagekit::makeZip(entries);
    PackageInstaller::Options four;
    four.threads = 4;
    // Thread timing differs from run to run, so one pass could miss a wrong order. Later rounds
    // install over the files of the earlier ones.
    for (int round = 0; round < 12; ++round) {
        std::vector<double> ratios;
        // push_back() takes no lock, so the test relies on the installer making these calls one at
        // a time.
        const std::function<void(double)> progress = [&](double r) { ratios.push_back(r); };
        ASSERT_TRUE(PackageInstaller::install(zip, storageDir(), "Mod", four, progress).ok());
        ASSERT_FALSE(ratios.empty());
        // is_sorted() accepts equal neighbours: a ratio may be reported twice but must not fall.
        EXPECT_TRUE(std::is_sorted(ratios.begin(), ratios.end())) << "round " << round;
        EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
    }
}

// A file's digest is remembered while the file stays as it was; a file
// written again is hashed again.
TEST_F(PackageInstallerTest, ARememberedDigestHoldsOnlyForTheFileAsItWas)
{
    const QString file = appDir() + "/remembered.zip";
    writeFile(file, "first bytes");
    EXPECT_EQ(PackageSignature::sha256OfFileRemembered(file), PackageSignature::sha256("first bytes"));
    EXPECT_EQ(PackageSignature::sha256OfFileRemembered(file), PackageSignature::sha256("first bytes"));
    // Of the same size and written in place, so only its modification time
    // tells (set apart here: the file system's clock may not move between
    // two writes).
    writeFile(file, "other bytes");
    {
        QFile f(file);
        // ReadWrite, because QFile empties a file opened with WriteOnly alone, and setFileTime()
        // needs the file open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The new time is a minute earlier, so a check for "newer than remembered" would miss it:
        // a difference in either direction has to lead to a new hash.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(PackageSignature::sha256OfFileRemembered(file), PackageSignature::sha256("other bytes"));
    QFile::remove(file);
    // A remembered digest must not outlive its file: once that is gone the answer is empty.
    EXPECT_TRUE(PackageSignature::sha256OfFileRemembered(file).isEmpty());
}

TEST(PackageSignatureTest, BindsTheDigestToModuleKindAndVersions)
{
    const QByteArray pkg = packagekit::makeZip({{"a", "b"}});
    const auto id = PackageIdentity::update("Lobby", 1, 3);
    const QByteArray sig = packagekit::sign(id, pkg);
    const QByteArray key = PackageSignature::builtInPublicKey();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(PackageSignature::verify(key, id, pkg, sig).ok());

    QByteArray tampered = pkg;
    // Flips one bit and keeps the length, so only the content tells the packages apart.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    const auto [strangerPrivate, strangerPublic] = packagekit::strangerKey();
    const auto strangerSig = PackageSignature::sign(strangerPrivate, id, pkg);
    ASSERT_TRUE(strangerSig.ok()) << strangerSig.message().toStdString();
    // The stranger's signature is sound under the stranger's own key, so its Mismatch under the
    // built-in key below is due to the key alone.
    EXPECT_TRUE(PackageSignature::verify(strangerPublic, id, pkg, *strangerSig).ok());

    // The key's body, damaged or of another algorithm (X25519) under the same header.
    auto withKeyBody = [&](auto change) {
        const qsizetype from = key.indexOf("-----\n") + 6, to = key.indexOf("-----END");
        QByteArray body = QByteArray::fromBase64(key.mid(from, to - from));
        change(body);
        return key.left(from) + body.toBase64() + "\n" + key.mid(to);
    };
    // Byte 8 is the last one of the algorithm identifier, where 0x6e names X25519. The length
    // stays right, so only the algorithm can be the ground for BadKey.
    const QByteArray x25519 = withKeyBody([](QByteArray& b) { b[8] = char(0x6e); });
    const QByteArray shortKey = withKeyBody([](QByteArray& b) { b.chop(1); });
    // Still a key of the right form and length, so it counts as a key that does not match
    // (Mismatch) and not as an unusable one (BadKey).
    const QByteArray otherKey = withKeyBody([](QByteArray& b) { b[b.size() - 1] = char(b[b.size() - 1] ^ 1); });

    // The codes separate three grounds: BadKey for a key that cannot be used for verifying,
    // Malformed for a signature of the wrong length, and Mismatch where both are well formed but
    // do not belong to this identity and package. The private key is refused even with the
    // signature it made itself.
    struct Case {
        const char* what;
        QByteArray key;
        PackageIdentity id;
        QByteArray package;
        QByteArray signature;
        QString code;
    } cases[] = {
        {"tampered package", key, id, tampered, sig, PackageSignature::Mismatch},
        {"another module", key, PackageIdentity::update("Plugin", 1, 3), pkg, sig, PackageSignature::Mismatch},
        {"another version pair", key, PackageIdentity::update("Lobby", 1, 2), pkg, sig, PackageSignature::Mismatch},
        {"another kind", key, PackageIdentity::full("Lobby", 3), pkg, sig, PackageSignature::Mismatch},
        {"resource kind", key, PackageIdentity::resource("Lobby", "Lobby_update_1_3.zip"), pkg, sig, PackageSignature::Mismatch},
        {"signed by a stranger", key, id, pkg, *strangerSig, PackageSignature::Mismatch},
        {"no signature", key, id, pkg, {}, PackageSignature::Malformed},
        {"a byte short", key, id, pkg, sig.left(63), PackageSignature::Malformed},
        {"no public key", {}, id, pkg, sig, PackageSignature::BadKey},
        {"an X25519 key", x25519, id, pkg, sig, PackageSignature::BadKey},
        {"a key a byte short", shortKey, id, pkg, sig, PackageSignature::BadKey},
        {"a key's bits changed", otherKey, id, pkg, sig, PackageSignature::Mismatch},
        {"the private key", strangerPrivate, id, pkg, *strangerSig, PackageSignature::BadKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PackageSignature::verify(c.key, c.id, c.package, c.signature).code(), c.code);
    }
    EXPECT_EQ(PackageSignature::sign(key, id, pkg).code(), PackageSignature::BadKey); // a public key cannot sign
}

TEST(PackageSignatureTest, ResourceSignaturesAreBoundToThePackagesNameInTheirOwnStatementForm)
{
    const QByteArray pkg = packagekit::makeZip({{"assets/a.json", "{}"}});
    const auto id = PackageIdentity::resource("Lobby", "Lobby_resource_2.zip");
    const QByteArray sig = packagekit::sign(id, pkg);
    const QByteArray key = PackageSignature::builtInPublicKey();
    EXPECT_TRUE(PackageSignature::verify(key, id, pkg, sig).ok());
    EXPECT_EQ(PackageSignature::verify(key, PackageIdentity::resource("Lobby", "Lobby_resource_1.zip"), pkg, sig).code(),
              PackageSignature::Mismatch);
    EXPECT_EQ(PackageSignature::verify(key, PackageIdentity::resource("Plugin", "Lobby_resource_2.zip"), pkg, sig).code(),
              PackageSignature::Mismatch);
    // A name that would add a line to the statement is refused outright.
    EXPECT_EQ(PackageSignature::verify(key, PackageIdentity::resource("Lobby", "a\n0"), pkg, sig).code(),
              PackageSignature::Malformed);
    EXPECT_EQ(PackageSignature::verify(key, PackageIdentity::resource("Lobby", ""), pkg, sig).code(),
              PackageSignature::Malformed);
    // The statement forms: module packages keep theirs, resources have a tag of their own.
    const QByteArray digest(32, '\x11');
    // Pinned byte by byte: signatures cover this text, so a changed tag, order or final newline
    // would make existing signatures fail.
    EXPECT_EQ(PackageSignature::statement(PackageIdentity::update("Lobby", 1, 3), digest),
              "mirvo-package-v1\nupdate\nLobby\n1\n3\n" + digest.toHex() + "\n");
    EXPECT_EQ(PackageSignature::statement(id, digest),
              "mirvo-package-v2\nresource\nLobby\nLobby_resource_2.zip\n" + digest.toHex() + "\n");
}

TEST_F(PackageInstallerTest, RefusesRepeatedNamesEmptyPackagesAndPatchesWithoutTheirBase)
{
    installBase();
    const auto before = snapshot(storageDir());
    QByteArray dup = packagekit::makeZip({{"a.bin", QByteArray(200000, 'a')}, {"b.bin", QByteArray(200000, 'b')}});
    // Renames the second entry in its local header and in the directory at once. Both names have
    // five characters, so the offsets stored in the zip remain right.
    dup.replace("b.bin", "a.bin");
    PackageInstaller::Options full;
    full.full = true;
    full.codeModule = true;
    PackageInstaller::Options patch;
    patch.patchesVersion = 1;
    // "x" and "x/" are different strings in the zip but need the same path on disk, so they count
    // as a duplicate. The rows expecting Incomplete can be read without error; they just do not
    // bring what an install needs.
    struct Case {
        const char* what;
        QByteArray zip;
        PackageInstaller::Options options;
        QString code;
    } cases[] = {
        {"one name twice", dup, {}, PackageInstaller::DuplicateEntry},
        {"a file and a folder of one name", packagekit::makeZip({{"x", "1"}, {"x/", {}, 040755, true}}), {},
         PackageInstaller::DuplicateEntry},
        {"\"./\" before a name", packagekit::makeZip({{"x", "1"}, {"./x", "2"}}), {}, PackageInstaller::UnsafeEntry},
        {"no entries", packagekit::makeZip({}), {}, PackageInstaller::Incomplete},
        {"a full package of code without its module file", packagekit::makeZip({{"libMod_2.so", "code2"}}), full,
         PackageInstaller::Incomplete},
        {"a full package of folders only", packagekit::makeZip({{"assets/", {}, 040755, true}}), full,
         PackageInstaller::Incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = PackageInstaller::install(c.zip, storageDir(), "Mod", c.options);
        EXPECT_EQ(r.code(), c.code) << r.message().toStdString();
        EXPECT_EQ(snapshot(storageDir()), before);
    }
    // A patch applies only over the version it patches.
    PackageInstaller::Options v1;
    v1.version = 1;
    // The base install set no version; this one records version 1, which the patches below are
    // compared with.
    ASSERT_TRUE(install({{"Mod.json", "{\"v\":1}"}}, v1).ok());
    const auto atV1 = snapshot(storageDir());
    PackageInstaller::Options from2;
    from2.patchesVersion = 2;
    // The patch expects version 2 but finds 1. The next one differs only in patchesVersion = 1 and
    // is accepted.
    EXPECT_EQ(install({{"Mod.json", "{\"v\":3}"}}, from2).code(), PackageInstaller::NoBase);
    EXPECT_EQ(snapshot(storageDir()), atV1);
    EXPECT_TRUE(install({{"Mod.json", "{\"v\":3}"}}, patch).ok());
    QDir(storageDir() + "/Mod").removeRecursively();
    // The same patch that was just accepted is refused once the folder is gone, and must not
    // create the folder on the way.
    EXPECT_EQ(install({{"Mod.json", "{\"v\":3}"}}, patch).code(), PackageInstaller::NoBase);
    EXPECT_FALSE(QFileInfo::exists(storageDir() + "/Mod"));
}
