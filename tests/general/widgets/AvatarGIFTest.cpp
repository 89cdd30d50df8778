#include "support/FakeHub.h"
#include "TestPortal.h"
#include "general/widgets/AvatarGIF.h"
#include "general/widgets/GIFLoader.h"
#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Network.h"
#include "support/GifWriter.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace mirvo;
using testsupport::GifWriterFrame;
using testsupport::solidImage;

namespace {

QByteArray pngBytes(QColor c, int w = 40, int h = 40)
{
    QImage img = solidImage(w, h, c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QByteArray twoFrameGif()
{
    return testsupport::writeGif(32, 48, {{solidImage(32, 48, QColor(240, 120, 20))}, {solidImage(32, 48, QColor(20, 120, 240))}});
}

class AvatarTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::Network::setLoopbackHttpAllowed(true);
        platform::Juggler::main().purge();
        AvatarGIF::stopLoadingQueue();
        AvatarGIF::listAvatarGIF.clear();
        GIFLoader::resetCacheAccounting();
        portal.putFile("/av/anim.gif", twoFrameGif());
        portal.putFile("/av/red.png", pngBytes(QColor(220, 30, 30)));
        portal.putFile("/av/green.png", pngBytes(QColor(30, 200, 60), 80, 40));
        portal.putFile("/av/broken.png", QByteArray("not a picture at all"));
        portal.putFile("/av/broken2.png", QByteArray("\x89PNG\r\n\x1a\n truncated"));
        portal.putFile("/av/broken.gif", QByteArray("GIF89a\x01\x00"));
    }
    void TearDown() override
    {
        platform::Network::setLoopbackHttpAllowed(false);
        TempFoldersTest::TearDown();
    }
    QString url(const char* path) const { return portal.httpUrl(path); }
    AvatarGIFPtr avatar(bool circle = false)
    {
        return std::make_shared<AvatarGIF>(&hub, QString(), defaultTexture, 100, 100, circle);
    }
    static bool showsDefault(const AvatarGIF& a) { return a.defaultAvatar->visible() && a.defaultAvatar->sourceAddress().isEmpty(); }

    testportal::TestPortal portal;
    testhub::FakeHub hub;
    platform::TexturePtr defaultTexture = platform::Texture::fromColor(50, 50, QColor(128, 128, 255));
};

} // namespace

TEST_F(AvatarTest, GifAndPngAvatarsFromTheServerWithOneFetchPerGif)
{
    auto gifA = AvatarGIF::create(&hub, QString(), defaultTexture);
    auto gifB = AvatarGIF::create(&hub, QString(), defaultTexture);
    auto png = AvatarGIF::create(&hub, QString(), defaultTexture, 100, 100, true);
    gifA->setUrl(url("/av/anim.gif"));
    gifB->setUrl(url("/av/anim.gif"));
    png->setUrl(url("/av/green.png"));
    std::vector<AvatarGIF*> done;
    for (auto& a : {gifA, gifB, png})
        a->callbackDoneLoad = [&](AvatarGIF& av) {
            EXPECT_FALSE(av.isLoaded); // the callback runs before the avatar counts as loaded
            done.push_back(&av);
        };
    AvatarGIF::startLoadingQueue();
    ASSERT_TRUE(testsupport::spinUntil([&] { return done.size() == 3; }));
    EXPECT_EQ(done, (std::vector<AvatarGIF*>{gifA.get(), gifB.get(), png.get()})); // one after another
    EXPECT_FALSE(AvatarGIF::isDoneLoadQueue());
    EXPECT_EQ(portal.requestsFor("/av/anim.gif").size(), 1);
    EXPECT_EQ(portal.requestsFor("/av/green.png").size(), 1);
    // The cached bytes stay whole after both decodes.
    EXPECT_EQ(hub.assets.getByteArray(url("/av/anim.gif")), twoFrameGif());

    for (auto& a : {gifA, gifB}) {
        EXPECT_TRUE(a->isLoaded);
        ASSERT_TRUE(a->movieClip);
        EXPECT_EQ(a->movieClip->numFrames(), 2);
        EXPECT_TRUE(a->movieClip->isPlaying());
        EXPECT_FALSE(a->defaultAvatar->visible());
        // Covers the box: the wider scale of 100/32 and 100/48, hung from the top centre.
        EXPECT_DOUBLE_EQ(a->movieClip->scaleX(), 100.0 / 32);
    }
    EXPECT_NE(gifA->vectorGIFFrames[0], gifB->vectorGIFFrames[0]); // each owns its frames
    EXPECT_TRUE(png->isLoaded);
    EXPECT_DOUBLE_EQ(png->defaultAvatar->scaleX(), 100.0 / 40); // 80 x 40 covers 100 x 100

    // Two frames apart in time, the animation has moved on.
    const int frame = gifA->movieClip->currentFrame();
    platform::Juggler::main().advanceTime(1.0 / 12 + 0.001);
    EXPECT_NE(gifA->movieClip->currentFrame(), frame);

    auto stage = std::make_shared<platform::Stage>(360, 140, QColor(30, 30, 30));
    double x = 10;
    for (auto& a : {gifA, gifB, png}) {
        a->setPosition(x, 20);
        x += 115;
        stage->addChild(a);
    }
    const QImage shot = stage->drawToImage();
    QDir().mkpath(testsupport::buildDir() + "/screenshots/widgets");
    shot.save(testsupport::buildDir() + "/screenshots/widgets/avatars.png");
    EXPECT_EQ(shot.pixelColor(10 + 50, 20 + 50).rgb() & 0xFFFFFF, QColor(20, 120, 240).rgb() & 0xFFFFFF);
    EXPECT_EQ(shot.pixelColor(240 + 50, 20 + 50).rgb() & 0xFFFFFF, QColor(30, 200, 60).rgb() & 0xFFFFFF);
    // The circle mask cuts the corners of the PNG avatar.
    EXPECT_EQ(shot.pixelColor(240 + 3, 20 + 3).rgb() & 0xFFFFFF, QColor(30, 30, 30).rgb() & 0xFFFFFF);
}

TEST_F(AvatarTest, BrokenFilesShowTheDefaultPictureAndTheQueueMovesOn)
{
    auto broken = AvatarGIF::create(&hub, QString(), defaultTexture);
    auto second = AvatarGIF::create(&hub, QString(), defaultTexture);
    auto third = AvatarGIF::create(&hub, QString(), defaultTexture);
    broken->setUrl(url("/av/broken.png"));
    second->setUrl(url("/av/red.png"));
    third->setUrl(url("/av/broken.gif")); // undecodable GIF: tried as a still, then the default
    AvatarGIF::startLoadingQueue();
    ASSERT_TRUE(testsupport::spinUntil([&] { return second->isLoaded && !AvatarGIF::isDoneLoadQueue(); }));
    testsupport::spinUntil([&] { return portal.requestsFor("/av/broken.gif").size() >= 1 && AvatarGIF::queueLoadGIF.empty(); }, 500);
    testsupport::spinEvents();
    EXPECT_FALSE(broken->isLoaded);
    EXPECT_TRUE(showsDefault(*broken));
    EXPECT_FALSE(third->isLoaded);
    EXPECT_TRUE(showsDefault(*third));
    EXPECT_FALSE(third->movieClip);
    EXPECT_TRUE(hub.notify.shown.isEmpty()); // no message box unless asked

    // A direct load that asks for the message box shows the general text.
    broken->load(url("/av/broken2.png"), true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !hub.notify.shown.isEmpty(); }));
    EXPECT_EQ(hub.notify.shown, (QStringList{"key_invalid_file"}));
    EXPECT_TRUE(showsDefault(*broken));
}

TEST_F(AvatarTest, AddressRulesAndQueueGate)
{
    auto a = avatar();
    EXPECT_EQ(a->url(), AppInfo::getInstance().getMappedAvatar(""));
    // An empty user avatar maps to the no-image address the avatar already
    // holds: marked loaded, nothing fetched.
    a->load(AppInfo::getInstance().getMappedAvatar(""));
    EXPECT_TRUE(a->isLoaded);
    a->load(std::nullopt);
    EXPECT_TRUE(a->isLoaded);
    EXPECT_TRUE(showsDefault(*a));

    for (const char* bad : {"/av/RED.PNG", "/av/pic.jpeg", "/av/plain"}) {
        auto b = avatar();
        b->load(url(bad));
        testsupport::spinEvents();
        EXPECT_FALSE(b->isLoaded) << bad;
        EXPECT_TRUE(portal.requestsFor(bad).isEmpty()) << bad;
    }

    // A direct load of an avatar waiting in a stopped queue waits for the queue.
    auto waiting = AvatarGIF::create(&hub, QString(), defaultTexture);
    waiting->load(url("/av/red.png"));
    testsupport::spinEvents();
    EXPECT_TRUE(portal.requestsFor("/av/red.png").isEmpty());
    EXPECT_EQ(waiting->url(), url("/av/red.png"));
    AvatarGIF::startLoadingQueue();
    ASSERT_TRUE(testsupport::spinUntil([&] { return waiting->isLoaded; }));

    // forceLoadPNG shows a GIF address as a still picture.
    auto still = avatar();
    still->forceLoadPNG = true;
    still->load(url("/av/anim.gif"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return still->isLoaded; }));
    EXPECT_FALSE(still->movieClip);
    EXPECT_TRUE(still->defaultAvatar->visible());
}

TEST_F(AvatarTest, QueueHoldsWeakHandlesAndDisposalIsSafe)
{
    auto kept = AvatarGIF::create(&hub, QString(), defaultTexture);
    {
        auto dropped = AvatarGIF::create(&hub, QString(), defaultTexture);
        EXPECT_EQ(AvatarGIF::queueLoadGIF.size(), 2u);
    }
    // Clearing the queue leaves the screen's avatar whole.
    AvatarGIF::clearQueueLoad();
    EXPECT_FALSE(kept->isDisposed());
    EXPECT_TRUE(kept->defaultAvatar);

    // Disposing an avatar waiting in the queue takes it out.
    AvatarGIF::addToLoadQueue(kept);
    kept->dispose();
    EXPECT_TRUE(AvatarGIF::queueLoadGIF.empty());

    // A download that ends after its avatar was disposed leaves it alone and
    // the queue still moves on.
    portal.delay("/av/red.png", 1000);
    auto going = avatar();
    going->load(url("/av/red.png"));
    auto next = AvatarGIF::create(&hub, QString(), defaultTexture);
    next->setUrl(url("/av/green.png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.requestsFor("/av/red.png").size() == 1; }));
    going->dispose();
    ASSERT_TRUE(testsupport::spinUntil([&] { return next->isLoaded; }));
    testsupport::advance(1100);
    testsupport::spinEvents();
    EXPECT_FALSE(going->isLoaded);

    // The registry disposes once, then finds nothing.
    auto listed = avatar();
    AvatarGIF::listAvatarGIF["u"] = listed;
    AvatarGIF::disposeAvatarGIFByUrl("u");
    EXPECT_TRUE(listed->isDisposed());
    AvatarGIF::disposeAvatarGIFByUrl("u");
    EXPECT_TRUE(AvatarGIF::listAvatarGIF.empty());
}

TEST_F(AvatarTest, MasksAndFrame)
{
    auto a = avatar();
    auto maskTex = platform::Texture::fromColor(100, 100, Qt::white);
    a->setAvatarMask(maskTex, QSizeF(80, 80));
    auto picture = a->avatarContainer->mask();
    ASSERT_TRUE(picture);
    a->setMaskCircle(true); // keeps the mask picture
    EXPECT_EQ(a->avatarContainer->mask(), picture);
    a->setMaskCircle(false);
    EXPECT_FALSE(a->avatarContainer->mask());
    a->setAvatarFrame(platform::Texture::fromColor(120, 120, Qt::yellow));
    a->setAvatarFrame(platform::Texture::fromColor(110, 110, Qt::yellow));
    EXPECT_EQ(a->getChildAt(0), a->avatarFrame);
    EXPECT_EQ(a->numChildren(), 2);
}

TEST_F(AvatarTest, GifLoaderCachesBytesAndReportsFailuresOnce)
{
    GIFLoader loader(&hub);
    int done = 0, errors = 0;
    bool loadedAtDecode = false;
    loader.doneCallback = [&](const GIFFrames& f) {
        ++done;
        loadedAtDecode = loader.isLoaded();
        EXPECT_EQ(f.size(), 2u);
    };
    loader.errorCallback = [&](const GIFErrorNotice&) { ++errors; };
    loader.loadUrl(url("/av/anim.gif"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return done == 1; }));
    EXPECT_TRUE(loadedAtDecode);
    GIFFrames first = loader.frames();
    loader.loadUrl(url("/av/anim.gif"));
    EXPECT_EQ(done, 1); // decoded off the application thread: never inside the call
    ASSERT_TRUE(testsupport::spinUntil([&] { return done == 2; })); // from the cache
    EXPECT_FALSE(first[0]->isReleased()); // a new request leaves the earlier frames to their owner
    EXPECT_EQ(portal.requestsFor("/av/anim.gif").size(), 1);

    for (const char* bad : {"/av/broken.gif", "/av/missing.gif"}) {
        loader.loadUrl(url(bad));
        testsupport::spinUntil([&] { return errors > 0; });
        EXPECT_EQ(errors, 1) << bad;
        errors = 0;
    }
    EXPECT_EQ(done, 2);

    // The byte cache is bounded: past the limit the oldest address goes.
    GIFLoader::cacheLimitBytes() = twoFrameGif().size() + 10;
    portal.putFile("/av/other.gif", twoFrameGif());
    GIFLoader::resetCacheAccounting();
    loader.loadUrl(url("/av/other.gif"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return done == 3; }));
    EXPECT_TRUE(hub.assets.hasByteArray(url("/av/other.gif")));
    GIFLoader::cacheLimitBytes() = 32ll * 1024 * 1024;
}
