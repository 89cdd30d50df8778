// The Lobby's cached image view against the hub's real image cache and the
// loopback portal, and the skeletal animation item on the test skeleton.
#include "lobby/LobbyTestHub.h"

#include "TestPortal.h"
#include "game/PNGCacheLoader.h"
#include "lobby/components/ImageLoaderCache.h"
#include "lobby/components/ItemSpine.h"
#include "platform/runtime/Network.h"
#include "support/TestSkeleton.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

using mirvo::lobby::ImageLoaderCache;
using mirvo::lobby::ItemSpine;

namespace {

// Encodes a plain picture in memory. The format is passed on to the save because a buffer has no
// file name to take it from.
QByteArray picture(const char* format, QColor color = Qt::red)
{
    // The width of 8 is what later checks look for: a live texture reports 8, a freed one 0.
    QImage img(8, 6, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// Hands the views a loader that the tests can also reach as hub.cache, so a test can plant a file
// behind a view's back.
class CacheHub : public lobbytest::LobbyHub {
public:
    mirvo::PNGCacheLoader cache;
    mirvo::IPNGCacheLoader* getPNGCacheLoader() override { return &cache; }
};

// Each callback adds one word to answers, so that list is the order of events a test checks. The
// callbacks capture the fixture, and the views are locals of the test body, released before
// TearDown.
class ImageView : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        mirvo::AppInfo::resetForTests();
        mirvo::lobby::AppData::reset();
        mirvo::AppInfo::getInstance().setKeyLanguage("en");
        // The portal is addressed over https, so its certificate authority has to be trusted
        // before the first load. A failure here skips the test body.
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        portal.putFile("/b/promo.png", picture("PNG"));
        portal.putFile("/b/photo.jpg", picture("JPG"));
        // Encoded as JPG just like photo.jpg; the two addresses differ in the extension, which is
        // what decides whether the picture is cached.
        portal.putFile("/b/photo.jpeg", picture("JPG", Qt::blue));
    }
    void TearDown() override
    {
        // The made textures are counted per class, not per view, so any left here would add to the
        // next test's count.
        ImageLoaderCache::disposeTexture();
        mirvo::lobby::AppData::dispseTextureCache();
        TempFoldersTest::TearDown();
    }
    QString url(const QString& path) { return portal.httpsUrl(path); }
    std::shared_ptr<ImageLoaderCache> view()
    {
        auto v = std::make_shared<ImageLoaderCache>(&hub);
        v->hasCacheCallback = [this](ImageLoaderCache&) { answers << "cache"; };
        v->hasNoCacheCallback = [this](ImageLoaderCache&) { answers << "download"; };
        v->hasFailCallback = [this](ImageLoaderCache&, const platform::Error& e) { answers << "fail:" + e.code; };
        return v;
    }
    // Compares the path without its query, so requests for ?v=3 and ?v=4 of one picture add up to
    // 2.
    int downloads(const QString& path) const
    {
        int n = 0;
        for (const auto& r : portal.requests())
            n += r.path == path;
        return n;
    }
    // n is the total since the test began, not since the last load. Reaching more than n also ends
    // the wait, so surplus answers are left for the list comparisons to catch.
    bool waitAnswers(int n) { return testsupport::spinUntil([&] { return answers.size() >= n; }); }
    // Paths are relative to the storage folder and come in no fixed order, so tests look for one
    // name or compare a list of at most one.
    QStringList cachedFiles() const
    {
        QStringList out;
        QDirIterator it(storageDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(storageDir()).relativeFilePath(it.next());
        return out;
    }

    testportal::TestPortal portal;
    CacheHub hub;
    QStringList answers;
};

TEST_F(ImageView, APngIsDownloadedOnceThenShownFromTheCacheUntilItsVersionChanges)
{
    auto v = view();
    // The address and type together give the file name: BANNER picks the banner folder and ?v=3
    // the _v3 suffix, hence banner/promo_v3.png.
    v->loadImageURL(url("/b/promo.png") + "?v=3", ImageLoaderCache::BANNER);
    EXPECT_EQ(v->imageUrlPath, url("/b/promo.png") + "?v=3");
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(answers, QStringList{"download"});
    EXPECT_TRUE(cachedFiles().contains("image_cache/banner/promo_v3.png")) << cachedFiles().join(" ").toStdString();
    EXPECT_EQ(v->originalSourceWidth(), 8);

    v->loadImageURL(url("/b/promo.png") + "?v=3", ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(answers.last(), "cache");
    EXPECT_EQ(downloads("/b/promo.png"), 1);
    EXPECT_EQ(ImageLoaderCache::madeTextureCount(), 1u);

    // Two answers from the cache on one view leave one live texture of it.
    const platform::TexturePtr first = v->texture();
    // The test's own pointer to the old texture keeps the object readable after the view has
    // replaced it.
    v->loadImageURL(url("/b/promo.png") + "?v=3", ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(ImageLoaderCache::madeTextureCount(), 1u);
    EXPECT_EQ(first->width(), 0); // freed
    EXPECT_EQ(v->texture()->width(), 8);

    // A new version misses the cache, and filing it removes the file of the version before, so one
    // picture does not pile up copies.
    v->loadImageURL(url("/b/promo.png") + "?v=4", ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(4));
    EXPECT_EQ(answers.last(), "download");
    EXPECT_EQ(downloads("/b/promo.png"), 2);
    EXPECT_TRUE(cachedFiles().contains("image_cache/banner/promo_v4.png"));
    EXPECT_FALSE(cachedFiles().contains("image_cache/banner/promo_v3.png"));

    ImageLoaderCache::disposeTexture();
    EXPECT_EQ(ImageLoaderCache::madeTextureCount(), 0u);
    EXPECT_EQ(v->texture()->width(), 8); // a downloaded picture is not the view's cached-file texture
}

TEST_F(ImageView, OnlyJpegAndPngAreCachedAndAJpgIsDownloadedEveryTime)
{
    auto v = view();
    for (int i = 0; i < 2; ++i) {
        v->loadImageURL(url("/b/photo.jpg"), ImageLoaderCache::BANNER);
        ASSERT_TRUE(waitAnswers(i + 1));
    }
    // The inner parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(answers, (QStringList{"download", "download"}));
    EXPECT_EQ(downloads("/b/photo.jpg"), 2);
    v->loadImageURL(url("/b/photo.jpeg"), ImageLoaderCache::OTHER);
    ASSERT_TRUE(waitAnswers(3));
    // Comparing the whole list also proves that the two jpg loads left no file. An address without
    // a version is filed as v0, and OTHER has no subfolder.
    EXPECT_EQ(cachedFiles(), QStringList{"image_cache/photo_v0.jpeg"});
    v->loadImageURL(url("/b/photo.jpeg"), ImageLoaderCache::OTHER);
    ASSERT_TRUE(waitAnswers(4));
    EXPECT_EQ(answers.last(), "cache");
}

TEST_F(ImageView, FailuresAnswerOnceAndSaveNothing)
{
    auto v = view();
    v->loadImageURL(url("/b/missing.png") + "?v=1", ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(1));
    // The download itself succeeds here, but bytes that do not decode are reported with the same
    // code as a missing file.
    portal.putFile("/b/junk.png", "not a picture");
    v->loadImageURL(url("/b/junk.png"), ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(2));
    // A cached file that does not decode is dropped by the cache and fetched again.
    hub.cache.saveImage(ImageLoaderCache::BANNER, url("/b/junk2.png"), "garbage");
    // The fresh copy is broken too, so the answer must be a failure; a good picture here would
    // give "download".
    portal.putFile("/b/junk2.png", "still not a picture");
    v->loadImageURL(url("/b/junk2.png"), ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(3));
    // The condition is never true, so this runs for its whole limit and gives a wrongly repeated
    // answer time to show up.
    testsupport::spinUntil([] { return false; }, 50);
    EXPECT_EQ(answers, (QStringList{"fail:download-failed", "fail:download-failed", "fail:download-failed"}));
    EXPECT_TRUE(cachedFiles().isEmpty()) << cachedFiles().join(" ").toStdString();

    // An address whose name would leave the cache folder is shown but never filed.
    portal.putFile("/b/..%2F..%2Fescape.png", picture("PNG"));
    // %2F is an encoded slash, so the name decodes to ../../escape.png. From image_cache/banner
    // that climbs to the storage folder itself, where the prefix check below would catch it.
    v->loadImageURL(url("/b/..%2F..%2Fescape.png"), ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(4));
    for (const QString& f : cachedFiles())
        EXPECT_TRUE(f.startsWith("image_cache/")) << f.toStdString();
}

TEST_F(ImageView, AnswersForAnEarlierRequestOrAGoneViewReachNothing)
{
    // Holds the first answer back so that the second load replaces a request still under way.
    portal.delay("/b/promo.png", 200);
    auto v = view();
    v->loadImageURL(url("/b/promo.png"), ImageLoaderCache::BANNER);
    v->loadImageURL(url("/b/photo.jpg"), ImageLoaderCache::BANNER);
    ASSERT_TRUE(waitAnswers(1));
    // 300 passes the delay of 200, so the late answer falls due before the list is checked.
    testsupport::advance(300, 20);
    testsupport::spinUntil([] { return false; }, 100);
    EXPECT_EQ(answers, QStringList{"download"});
    EXPECT_EQ(v->sourceAddress(), url("/b/photo.jpg"));

    auto gone = view();
    portal.delay("/b/promo.png", 200);
    gone->loadImageURL(url("/b/promo.png") + "?v=9", ImageLoaderCache::BANNER);
    gone->dispose();
    // Drops the test's last pointer while the download is pending. The callbacks write to the
    // fixture, so an answer that still got through would be seen in the list.
    gone.reset();
    testsupport::advance(300, 20);
    testsupport::spinUntil([] { return false; }, 100);
    EXPECT_EQ(answers, QStringList{"download"});
    EXPECT_FALSE(cachedFiles().contains("image_cache/banner/promo_v9.png"));
}

// --- skeletal item ----------------------------------------------------------------------

class SkeletonItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Atlas, page and skeleton data share one name, since the item is given a single name to
        // find them all.
        assets.addByteArray("hero", testsupport::testSkeletonAtlas().toUtf8());
        assets.addTexture("hero", platform::Texture::fromImage(testsupport::testSkeletonPage()));
        assets.addObject("hero", platform::json::parse(testsupport::testSkeletonJson()).value_or(QJsonValue()));
    }
    platform::AssetManager assets;
};

TEST_F(SkeletonItem, ReportsTheDataSizeAtItsScaleAndPlaysNamedAnimations)
{
    ItemSpine full(&assets, "hero");
    ItemSpine half(&assets, "hero", 0.5);
    ASSERT_TRUE(half.isReady());
    EXPECT_DOUBLE_EQ(full.width(), 80);
    EXPECT_DOUBLE_EQ(half.width(), 40);
    EXPECT_DOUBLE_EQ(half.height(), 50);

    half.startAnimation("wave", true);
    ASSERT_TRUE(half.state()->current());
    EXPECT_EQ(half.state()->current()->name(), "wave");
    EXPECT_TRUE(half.state()->current()->loop);

    // An item without assets can still be built; it reports the problem through isReady and error.
    ItemSpine missing(&assets, "nobody");
    EXPECT_FALSE(missing.isReady());
    EXPECT_FALSE(missing.error().isEmpty());
    missing.startAnimation("wave"); // nothing to play, nothing breaks
    EXPECT_EQ(missing.width(), 0);
}

TEST_F(SkeletonItem, ASkinShowsAtOnceWithoutRestartingTheAnimationAndDisposeRunsOnce)
{
    auto item = std::make_shared<ItemSpine>(&assets, "hero");
    item->startAnimation("wave", true);
    auto* view = dynamic_cast<platform::SkeletonAnimation*>(item->getChildAt(0).get());
    ASSERT_TRUE(view);
    // Moves the animation off its start, so a restart caused by the skin change would show as a
    // different time.
    view->advanceTime(0.3);
    const double time = item->state()->current()->time;
    // Nothing advances between this and the checks, so the new attachment has to be in place when
    // the call returns.
    item->setSkin("red");
    auto* arm = view->skeleton().findSlot("arm");
    ASSERT_TRUE(arm && arm->attachment);
    EXPECT_EQ(arm->attachment->path, "arm_red");
    EXPECT_DOUBLE_EQ(item->state()->current()->time, time);
    EXPECT_NE(view->skeleton().findBone("arm")->rotation, 90); // still in the waving pose

    int completes = 0;
    // Set before the dispose because state() is null afterwards. Disposing must not count as the
    // animation completing.
    item->state()->onComplete = [&](const platform::TrackEntry&) { ++completes; };
    item->dispose();
    item->dispose();
    EXPECT_TRUE(item->isDisposed());
    EXPECT_EQ(item->numChildren(), 0);
    EXPECT_EQ(item->state(), nullptr);
    EXPECT_EQ(completes, 0);
}

} // namespace
