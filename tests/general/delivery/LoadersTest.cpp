/*
 * Covers the loaders that bring JSON, fonts and pictures from the network, the application folder
 * or storage, and the rules for what a path may reach. The tests place files in temporary storage
 * or on a local TLS portal, run a loader, then look at its callbacks, the requests the portal
 * received and the files left on disk. JSON moves from address to portal to a cache of its own,
 * and later loads read the copy there. Storage's own files must stay out of reach for addresses,
 * module records and local paths alike.
 */
#include "game/FontLoader.h"
#include "general/delivery/JSONLoader.h"
#include "general/delivery/MirvoLoader.h"
#include "game/PNGCacheLoader.h"
#include "general/delivery/ConfigData.h"
#include "general/state/AppInfo.h"
#include "general/delivery/FileManager.h"

#include "TestPortal.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/SharedStore.h"
#include "support/StorageSnapshot.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

using mirvo::JSONLoader;
using mirvo::MirvoLoader;
using mirvo::PNGCacheLoader;

namespace {

class LoadersTest : public testsupport::TempFoldersTest {
protected:
    // The app state and the configuration belong to the whole process, so both are reset for each
    // test. The certificate lets https requests to the portal succeed.
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath());
        mirvo::AppInfo::resetForTests();
        mirvo::ConfigData::configData() = QJsonObject();
    }

    struct JsonOutcome {
        int successes = 0, errors = 0;
        QJsonObject object;
    };
    // Expects exactly one callback and never from inside load(): `returned` becomes true only
    // after the call is over, so a callback that runs earlier sets calledInside.
    std::shared_ptr<JsonOutcome> loadJson(const QString& path, bool cache)
    {
        auto out = std::make_shared<JsonOutcome>();
        bool returned = false;
        bool calledInside = false;
        // The test keeps no pointer to the loader, so the loader has to stay alive by itself until
        // it has answered.
        JSONLoader::create()->load(
            path,
            [out, &returned, &calledInside](const QJsonObject& o) {
                calledInside = calledInside || !returned;
                ++out->successes;
                out->object = o;
            },
            [out, &returned, &calledInside](const QString&) {
                calledInside = calledInside || !returned;
                ++out->errors;
            },
            cache);
        returned = true;
        EXPECT_TRUE(testsupport::spinUntil([out] { return out->successes + out->errors > 0; }));
        // Lets a second callback show up before the total is checked.
        testsupport::spinEvents();
        EXPECT_EQ(out->successes + out->errors, 1);
        EXPECT_FALSE(calledInside);
        return out;
    }

    testportal::TestPortal portal;
};

// Builds a real encoded picture in memory. The size is chosen by the caller so that a test can
// tell which saved picture came back.
QByteArray png(int w = 3, int h = 2)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

} // namespace

TEST_F(LoadersTest, StoragePathsFromNamesAndAddresses)
{
    MirvoLoader l;
    // The name is whatever follows the last slash: nothing after a trailing one, and the whole
    // text if there is none.
    EXPECT_EQ(l.getFileName("Lobby/Lobby.json"), "Lobby.json");
    EXPECT_EQ(l.getFileName("Lobby/"), "");
    EXPECT_EQ(l.getFileName("plain"), "plain");
    // Scheme and host are cut off while the query stays. An address without a path leaves nothing,
    // and text that is not an http or https address is returned as it is.
    EXPECT_EQ(l.removeDomain("https://cdn.example/Lobby/Lobby.json"), "Lobby/Lobby.json");
    EXPECT_EQ(l.removeDomain("http://cdn.example/a/b.json?x=1"), "a/b.json?x=1");
    EXPECT_EQ(l.removeDomain("https://cdn.example"), "");
    EXPECT_EQ(l.removeDomain("Lobby/Lobby.json"), "Lobby/Lobby.json");
    EXPECT_EQ(l.removeDomain("file:///etc/passwd#http"), "file:///etc/passwd#http"); // not an address

    // Empty content counts as a failed download: the save is refused and no file appears.
    EXPECT_FALSE(l.saveFile("a/empty.bin", {}));
    EXPECT_FALSE(QFile::exists(storageDir() + "/a/empty.bin"));
    EXPECT_TRUE(l.saveFile("a/b.bin", "bytes"));
    EXPECT_TRUE(l.checkExistFileInLocalPath("a/b.bin"));
    EXPECT_EQ(l.getFileLocalPath("a/b.bin"), QUrl::fromLocalFile(storageDir() + "/a/b.bin").toString());
    // These climb out of storage, start at the root or use a backslash. Saving, looking up and
    // naming must all turn them down, or one of them could reveal what another refuses. The third
    // goes down one folder and up two, which ends one level above storage.
    for (const char* outside : {"../x.bin", "/tmp/x.bin", "a/../../x.bin", "a\\x.bin"}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(l.saveFile(outside, "evil"));
        EXPECT_FALSE(l.checkExistFileInLocalPath(outside));
        EXPECT_EQ(l.getFileLocalPath(outside), "");
    }
    // Looks at the disk as well, since a false return alone would not show that nothing was
    // written.
    EXPECT_FALSE(QFile::exists(QDir(storageDir()).absoluteFilePath("../x.bin")));
    EXPECT_EQ(mirvo::FileManager::readFile(storageDir() + "/missing").code(), mirvo::FileManager::NotFound);
    EXPECT_EQ(mirvo::FileManager::readFile(storageDir() + "/a").code(), mirvo::FileManager::NotFound); // a folder
    EXPECT_EQ(mirvo::FileManager::readFile(storageDir() + "/a/b.bin").valueOr({}), "bytes");
    // a/b.bin is a file, so no folder can be made in its place and the write fails with a code.
    EXPECT_EQ(MirvoLoader::writeFile(storageDir() + "/a/b.bin/under-a-file", "x").code(), platform::WriteFailed);
    // An empty name is reported as existing, so callers can't read true as proof of a file.
    EXPECT_TRUE(mirvo::FileManager::checkExistFileName(""));
}

TEST_F(LoadersTest, JsonFromTheNetworkIsCachedAfterItParsesAndThenReadFromStorage)
{
    portal.putFile("/cfg/game.json", R"({"a":1})");
    const QString url = portal.httpsUrl("/cfg/game.json");
    EXPECT_EQ(loadJson(url, true)->object.value("a").toInt(), 1);
    ASSERT_EQ(portal.requests().size(), 1);
    // The request carries an extra v= query, while the cache path is worked out from the address
    // as the caller gave it.
    EXPECT_TRUE(portal.requests()[0].query.startsWith("v="));
    EXPECT_EQ(readFile(storageDir() + "/" + mirvo::JSONLoader::cachePath(url)), R"({"a":1})");
    EXPECT_TRUE(mirvo::JSONLoader::cachePath(url).startsWith("json_cache/"));

    // The portal's answer now differs from the cached one, so the value shows the source: 1 is
    // storage, 2 is the network.
    portal.putFile("/cfg/game.json", R"({"a":2})");
    EXPECT_EQ(loadJson(url, true)->object.value("a").toInt(), 1); // the stored copy
    EXPECT_EQ(portal.requests().size(), 1);
    EXPECT_EQ(loadJson(url, false)->object.value("a").toInt(), 2); // caching off: the network
    EXPECT_EQ(portal.requests().size(), 2);

    // Not JSON: an error, and nothing cached.
    portal.putFile("/cfg/bad.json", "{not json");
    // Parsing comes before caching. A broken answer stored first would be served again on every
    // later load.
    EXPECT_EQ(loadJson(portal.httpsUrl("/cfg/bad.json"), true)->errors, 1);
    EXPECT_FALSE(QFile::exists(storageDir() + "/" + mirvo::JSONLoader::cachePath(portal.httpsUrl("/cfg/bad.json"))));
}

TEST_F(LoadersTest, NoAddressReachesStorageFilesOutsideTheJsonCache)
{
    // Storage's own files that an address's path could once name.
    writeFile(storageDir() + "/stores/sgkey.json", R"({"secret":"s"})");
    writeFile(storageDir() + "/Lobby/.mirvo-digests.json", R"({"files":{}})");
    const auto before = storageSnapshot(storageDir());
    for (const QString& path : {QString("/stores/sgkey.json"), QString("/Lobby/.mirvo-digests.json"),
                                QString("/stores/protected.json"), QString("/image_cache/x.json")}) {
        SCOPED_TRACE(path.toStdString());
        portal.putFile(path, R"({"from":"network"})");
        // Cleared for each path so that the count below belongs to this load alone.
        portal.clearRequests();
        const auto got = loadJson(portal.httpsUrl(path), true);
        // The network's answer, never the local file in its place.
        EXPECT_EQ(got->object.value("from").toString(), "network");
        EXPECT_EQ(portal.requests().size(), 1);
    }
    // Storage outside the cache is as it was; the copies are in the cache.
    auto after = storageSnapshot(storageDir());
    // Drops the cache entries from the new snapshot so that the rest can be compared with the old
    // one. erase() returns the next entry, which is why the loop moves on only in the other
    // branch.
    for (auto it = after.begin(); it != after.end();)
        it = it->first.startsWith("json_cache") ? after.erase(it) : std::next(it);
    EXPECT_EQ(after, before);
    // Four addresses give four files, so no two of them share a copy.
    EXPECT_EQ(QDir(storageDir() + "/json_cache").entryList(QDir::Files).size(), 4);

    // A copy answers only for its own address: another host's is fetched.
    const QString other = portal.httpUrl("/stores/sgkey.json");
    // Plain http to this machine needs this process-wide permission; it is withdrawn below so that
    // later tests don't inherit it.
    platform::Network::setLoopbackHttpAllowed(true);
    portal.clearRequests();
    EXPECT_EQ(loadJson(other, true)->successes, 1);
    EXPECT_EQ(portal.requests().size(), 1);
    platform::Network::setLoopbackHttpAllowed(false);

    // A local path never reads storage's own folders.
    EXPECT_EQ(loadJson("stores/sgkey.json", true)->errors, 1);
    // Even a file that a load put into the cache cannot be read by naming its local path.
    EXPECT_EQ(loadJson("json_cache/" + QDir(storageDir() + "/json_cache").entryList(QDir::Files).first(), true)->errors, 1);
}

TEST_F(LoadersTest, AModulesFileFromTheNetworkComesOnlyOverAnAllowedAddress)
{
    // An https address and a path in the module's own folder are kept. The http and ftp addresses
    // come back as an empty path.
    const QJsonObject modules{{"A", QJsonObject{{"configPath", "https://cdn.example/A/A.json"}}},
                              {"B", QJsonObject{{"configPath", "http://cdn.example/B/B.json"}}},
                              {"C", QJsonObject{{"configPath", "ftp://cdn.example/C/C.json"}}},
                              {"D", QJsonObject{{"configPath", "D/D.json"}}}};
    mirvo::ConfigData::configData() = QJsonObject{{"modules", modules}};
    EXPECT_EQ(mirvo::ConfigData::moduleRecord("A")->configPath, "https://cdn.example/A/A.json");
    EXPECT_EQ(mirvo::ConfigData::moduleRecord("B")->configPath, "");
    EXPECT_EQ(mirvo::ConfigData::moduleRecord("C")->configPath, "");
    EXPECT_EQ(mirvo::ConfigData::moduleRecord("D")->configPath, "D/D.json");
}

TEST_F(LoadersTest, AModuleFileIsTheModulesOwnAndNoLocalPathReadsStoragesOwnFiles)
{
    // The files are really there, so a refused load below is down to the path rule and not to a
    // missing file.
    writeFile(storageDir() + "/protected-items.owner-only-unencrypted.json", R"({"sgkey.Token":"secret"})");
    writeFile(storageDir() + "/defaults.json", R"({"isFirstRun":"0"})");
    writeFile(storageDir() + "/stores/sgkey.json", R"({"UserID":"9001"})");
    writeFile(storageDir() + "/art_cache/kept.json", "{}");
    writeFile(storageDir() + "/Lobby/.mirvo-digests.json", R"({"files":{}})");
    writeFile(storageDir() + "/Other/Other.json", "{}");
    const auto before = storageSnapshot(storageDir());
    // Two rules are checked for each path: none may serve as the Lobby's module file, and only the
    // last may be read by a general JSON load. Other/Other.json shows the difference, as it is
    // ordinary content that belongs to another module.
    struct Case {
        const char* path;
        bool readable; // by a JSON load of that local path, for whoever asks
    } cases[] = {
        {"protected-items.owner-only-unencrypted.json", false},
        {"defaults.json", false},
        {"Defaults.JSON", false},
        {"stores/sgkey.json", false},
        {"art_cache/kept.json", false},
        {"Lobby/.mirvo-digests.json", false},
        {"Lobby/../defaults.json", false},
        {"/etc/passwd", false},
        {"Other/Other.json", true}, // another module's file: never the Lobby's module file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        mirvo::ConfigData::configData() =
            QJsonObject{{"modules", QJsonObject{{"Lobby", QJsonObject{{"v", 1}, {"configPath", c.path}}}}}};
        EXPECT_EQ(mirvo::ConfigData::moduleRecord("Lobby")->configPath, "");
        const auto got = loadJson(c.path, true);
        EXPECT_EQ(got->successes, c.readable ? 1 : 0);
        // Caching was asked for, yet reading a local path must write nothing to storage, whether
        // it succeeds or fails.
        EXPECT_EQ(storageSnapshot(storageDir()), before);
    }
    mirvo::ConfigData::configData() =
        QJsonObject{{"modules", QJsonObject{{"Lobby", QJsonObject{{"configPath", "Lobby/sub/Lobby.json"}}}}}};
    // A subfolder is fine as long as the path begins with the module's own folder.
    EXPECT_EQ(mirvo::ConfigData::moduleRecord("Lobby")->configPath, "Lobby/sub/Lobby.json");
    // No name that storage keeps for itself is a module's, in any letter case.
    for (const QString& name : platform::AppFolders::storageOwnNames()) {
        SCOPED_TRACE(name.toStdString());
        // The upper-case form is tried too, because some file systems treat both spellings as one
        // folder.
        for (const QString& spelled : {name, name.toUpper()}) {
            EXPECT_FALSE(mirvo::ConfigData::isValidModuleName(spelled));
            EXPECT_EQ(mirvo::ConfigData::getModulePath(spelled), "");
        }
    }
}

TEST_F(LoadersTest, JsonRetriesFiveTimesWithTheSameCachingAndThenFails)
{
    portal.putFile("/cfg/r.json", R"({"r":true})");
    // Only the first request fails, so the second succeeds and the caller sees one success for two
    // requests.
    portal.failWith("/cfg/r.json", 500, 1);
    EXPECT_EQ(loadJson(portal.httpsUrl("/cfg/r.json"), false)->successes, 1);
    EXPECT_EQ(portal.requests().size(), 2);
    EXPECT_FALSE(QFile::exists(storageDir() + "/cfg/r.json"));

    portal.clearRequests();
    // Without a count the failure lasts: one request and five retries make the 6 below, and just
    // one error is reported at the end.
    portal.failWith("/cfg/r.json", 500);
    EXPECT_EQ(loadJson(portal.httpsUrl("/cfg/r.json"), true)->errors, 1);
    EXPECT_EQ(portal.requests().size(), 6);
}

TEST_F(LoadersTest, RelativeJsonPrefersStorageOverTheApplicationFolder)
{
    // With nothing in storage, the copy shipped in the application folder answers.
    writeFile(appDir() + "/Lobby/Lobby.json", R"({"from":"app"})");
    EXPECT_EQ(loadJson("Lobby/Lobby.json", true)->object.value("from").toString(), "app");
    // A stored copy now exists under the same path and wins, which is how a downloaded update
    // replaces the shipped file.
    writeFile(storageDir() + "/Lobby/Lobby.json", R"({"from":"storage"})");
    EXPECT_EQ(loadJson("Lobby/Lobby.json", true)->object.value("from").toString(), "storage");
    EXPECT_EQ(loadJson("../Lobby/Lobby.json", true)->errors, 1);
}

TEST_F(LoadersTest, FontsRegisterOncePerModuleAndAlwaysCallBack)
{
    const QString font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    // The test relies on this font being installed on the machine and stops here if it is not.
    ASSERT_TRUE(QFile::exists(font));
    QDir().mkpath(appDir() + "/Lobby/fonts");
    QFile::copy(font, appDir() + "/Lobby/fonts/lobby.ttf");
    // Three situations side by side: a font that exists, a module that needs none, and a path with
    // no file behind it.
    mirvo::ConfigData::configData().insert(
        "configGame", QJsonObject{{"Lobby", QJsonObject{{"fontAssets", "Lobby/fonts/lobby.ttf"}}},
                                  {"Plugin", QJsonObject{{"fontAssets", ""}}},
                                  {"Broken", QJsonObject{{"fontAssets", "Broken/none.ttf"}}}});
    int first = 0, second = 0, plugin = 0, broken = 0;
    QStringList failures;
    // Makes a callback that adds to the given counter and notes the code of a failure. The
    // counters live in the test, so the references stay valid after this helper returns.
    auto count = [&](int& n) {
        return [&](const platform::Status& s) {
            ++n;
            if (!s)
                failures << s.code();
        };
    };
    // Each loader is a temporary that is gone before its callback runs, so the work can't depend
    // on it staying alive.
    mirvo::FontLoader().getFont("Lobby", count(first));
    // Asks again for the same module while the first answer is still pending; this caller must get
    // its own callback.
    mirvo::FontLoader().getFont("Lobby", count(second));
    mirvo::FontLoader().getFont("Plugin", count(plugin));
    mirvo::FontLoader().getFont("Broken", count(broken));
    EXPECT_EQ(first + second + plugin + broken, 0); // never inside the call
    ASSERT_TRUE(testsupport::spinUntil([&] { return first && second && plugin && broken; }));
    testsupport::spinEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(broken, 1);
    // Only the missing file fails; the module goes on with the fallback faces.
    EXPECT_EQ(failures, QStringList{mirvo::FontLoader::ERROR_UNREADABLE});
    // The family name comes from inside the font file, not from the name lobby.ttf.
    EXPECT_TRUE(mirvo::FontLoader::registeredFamilies("Lobby").contains("Noto Sans"));
}

TEST_F(LoadersTest, ImageCacheNamesVersionsAndFolders)
{
    PNGCacheLoader cache;
    mirvo::AppInfo::getInstance().setKeyLanguage("en");
    // The first number picks the folder: 4 the banners, 1 the game icons with a folder per
    // language, and an unlisted one such as 9 the cache's top folder. The version becomes part of
    // the file name, so promo.png at version 3 is promo_v3.png.
    EXPECT_EQ(cache.cachedPath(4, "https://img.example/x/promo.png?v=3", 3), "image_cache/banner/promo_v3.png");
    EXPECT_EQ(cache.cachedPath(1, "https://img.example/icon.png", 0), "image_cache/icon_game/en/icon_v0.png");
    EXPECT_EQ(cache.cachedPath(9, "https://img.example/a.png", 0), "image_cache/a_v0.png");
    // The version is the whole number at the start of the first v value: 7.9 gives 7, a repeated v
    // is ignored, and text without digits gives 0.
    EXPECT_EQ(PNGCacheLoader::versionOf("https://img.example/a.png?v=abc"), 0u);
    EXPECT_EQ(PNGCacheLoader::versionOf("https://img.example/a.png?v=7.9"), 7u);
    EXPECT_EQ(PNGCacheLoader::versionOf("https://img.example/a.png?v=5?v=6"), 5u);
    // The query is dropped before the last dot is looked for, and a name without a dot is returned
    // whole.
    EXPECT_EQ(cache.getExtension("file?x=1"), "file");
    EXPECT_EQ(cache.getExtension("https://img.example/a.b.jpg?v=2"), "jpg");
    // The name part is two dots, which would step up a folder, so there is no cache path at all.
    EXPECT_EQ(cache.cachedPath(0, "https://img.example/..?v=1", 1), "");

    // Game icons are per language.
    const QString icon = "https://img.example/icon.png?v=2";
    cache.saveImage(1, icon, png());
    EXPECT_TRUE(QFile::exists(storageDir() + "/image_cache/icon_game/en/icon_v2.png"));
    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    QStringList misses;
    // The icon was saved under "en", so after the switch to "vi" it must miss. A missing file is
    // reported within the call, with the address as it was asked for.
    cache.loadImage(1, icon, [](const QImage&) {}, [&](const QString& u) { misses << u; });
    EXPECT_EQ(misses, QStringList{icon});
}

TEST_F(LoadersTest, ImageCacheHitsMissesAndTheOlderVersion)
{
    PNGCacheLoader cache;
    const QString base = "https://img.example/b/promo.png";
    cache.saveImage(4, base + "?v=2", png());
    // Saving a newer version does not remove the older one: both files exist until the load below.
    cache.saveImage(4, base + "?v=3", png());
    int hits = 0;
    QSize size;
    // Version 4 is not there, so the load misses and deletes the version just before it, 4 - 1 =
    // 3. Version 2 stays, as no search for older files is made.
    cache.loadImage(4, base + "?v=4", [&](const QImage&) { ++hits; }, [](const QString&) {});
    EXPECT_TRUE(QFile::exists(storageDir() + "/image_cache/banner/promo_v2.png"));
    EXPECT_FALSE(QFile::exists(storageDir() + "/image_cache/banner/promo_v3.png"));

    // A 5 by 4 picture, unlike the 3 by 2 default of the earlier versions, so the size shows which
    // one was decoded.
    cache.saveImage(4, base + "?v=4", png(5, 4));
    cache.loadImage(4, base + "?v=4", [&](const QImage& img) { ++hits; size = img.size(); }, [](const QString&) {});
    EXPECT_EQ(hits, 0); // decoded after the call
    ASSERT_TRUE(testsupport::spinUntil([&] { return hits == 1; }));
    EXPECT_EQ(size, QSize(5, 4));

    // No bytes: nothing written, then a miss. Undecodable: removed and a miss.
    QStringList misses;
    // No bytes means no file, so the load that follows misses at once and no waiting is needed.
    cache.saveImage(0, "https://img.example/none.png", {});
    cache.loadImage(0, "https://img.example/none.png", [](const QImage&) {}, [&](const QString& u) { misses << u; });
    EXPECT_EQ(misses.size(), 1);
    // Here a file does exist, so the miss comes only after decoding has failed. Removing the file
    // keeps later loads from failing on it again.
    cache.saveImage(0, "https://img.example/junk.png", "not a picture");
    cache.loadImage(0, "https://img.example/junk.png", [&](const QImage&) { ++hits; }, [&](const QString& u) { misses << u; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return misses.size() == 2; }));
    EXPECT_FALSE(QFile::exists(storageDir() + "/image_cache/junk_v0.png"));
    // Still the one hit from the valid picture: a failed decode must not call the success
    // callback.
    EXPECT_EQ(hits, 1);

    cache.deleteCache(base + "?v=4", 4);
    EXPECT_FALSE(QFile::exists(storageDir() + "/image_cache/banner/promo_v4.png"));
}

TEST_F(LoadersTest, ImageCacheManifestRoundTripsAndRefusesWhatCannotFit)
{
    PNGCacheLoader cache;
    // Without a stored manifest the answer is empty text and not an error.
    EXPECT_EQ(cache.getCacheManifest(), "");
    const QJsonObject manifest{{"1", QJsonArray{"a", "b"}}, {"4", QJsonObject{{"x", 1}}}};
    cache.storeCacheManifest(0, manifest);
    EXPECT_EQ(cache.getCacheManifest(), QString::fromUtf8(QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
    const QByteArray raw = readFile(storageDir() + "/image_cache/manifest.json");
    // The file starts with the length of the JSON in two bytes, high byte first, so the number
    // read must equal the file size less those two.
    EXPECT_EQ((quint8(raw[0]) << 8) | quint8(raw[1]), raw.size() - 2);

    // Two bytes can count up to 65535, and 70000 characters do not fit. The store is refused as a
    // whole, and the earlier manifest is still there afterwards.
    cache.storeCacheManifest(0, QJsonObject{{"huge", QString(70000, 'x')}});
    EXPECT_EQ(cache.getCacheManifest(), QString::fromUtf8(QJsonDocument(manifest).toJson(QJsonDocument::Compact)));

    // The first two bytes announce 16 bytes but only 2 follow, so the content is rejected rather
    // than returned in part. The explicit size 4 is needed because the text begins with a zero
    // byte.
    writeFile(storageDir() + "/image_cache/manifest.json", QByteArray("\x00\x10{}", 4)); // cut short
    EXPECT_EQ(cache.getCacheManifest(), "");
}
