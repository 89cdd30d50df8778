/*
 * Drives ImageLoader, and the PictureFetch requests beneath it, against a portal run by the test
 * itself. Pictures are put on the portal, a loader is given an address, and the event loop is spun
 * until a complete or error event arrives; the answer is never expected inside the call. The tests
 * then look at the loader's state, its drawn pixels, the bytes the portal sent and the memory
 * used. Picture limits and the permission for loopback HTTP are shared by the whole process, so
 * the fixture puts them back after each test.
 */
#include "PortalPictures.h"
#include "TestPortal.h"
#include "platform/ui/ImageLoader.h"
#include "support/DeviceFiles.h"
#include "support/PeakMemory.h"
#include "support/TestEnv.h"

#include "platform/display/RenderSupport.h"
#include "platform/runtime/Network.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// Counts what a loader reports. The listeners keep the address of this object, so it must neither
// move nor end while the loader can still send events.
struct Events {
    int complete = 0, errors = 0;
    QString lastError;
    void listen(ImageLoader& l)
    {
        l.addEventListener(Event::COMPLETE, [this](Event&) { ++complete; });
        l.addEventListener(ImageLoader::IO_ERROR, [this](Event& e) {
            ++errors;
            lastError = e.data().toString();
        });
    }
};

// Draws on white, so a pixel the picture does not cover can be told from one it does.
QImage drawn(ImageLoader& loader, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    RenderSupport support(&p);
    loader.render(support);
    return img;
}

class ImageLoaderTest : public ::testing::Test {
protected:
    // The portal is reached over plain HTTP on this machine, which the network layer accepts only
    // with this switch on.
    void SetUp() override { Network::setLoopbackHttpAllowed(true); }
    void TearDown() override
    {
        Network::setLoopbackHttpAllowed(false);
        // Some tests lower a limit through the reference pictureLimits returns. Assigning a new
        // value object restores the defaults, also when a test stopped at a failed assertion.
        pictureLimits() = PictureLimits();
    }
    testportal::TestPortal portal;
};

} // namespace

TEST_F(ImageLoaderTest, DownloadsShowsLoadingPictureAndFits)
{
    portal.putFile("/img/wide.png", png(200, 100, Qt::red));
    auto loading = Texture::fromColor(8, 8, Qt::gray);
    auto loader = std::make_shared<ImageLoader>();
    Events ev;
    ev.listen(*loader);
    loader->setLoadingTexture(loading);
    loader->setWidth(100);
    loader->setHeight(100);
    loader->setSource(portal.httpUrl("/img/wide.png"));
    // The loading picture must be in place as soon as setSource returns, before the event loop has
    // run.
    EXPECT_EQ(loader->texture(), loading);
    EXPECT_TRUE(loader->isLoading());
    ASSERT_TRUE(testsupport::spinUntil([&] { return ev.complete == 1; }));
    EXPECT_TRUE(loader->isLoaded());
    EXPECT_FALSE(loader->isLoading());
    EXPECT_DOUBLE_EQ(loader->originalSourceWidth(), 200);
    EXPECT_DOUBLE_EQ(loader->width(), 100);
    // Fitted inside the box, keeping the aspect: 100 x 50, centred.
    const QImage img = drawn(*loader, 100, 100);
    // At 100 by 50 and centred, the picture covers rows 25 to 75. Row 50 is therefore red and row
    // 10 still shows the white ground.
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(50, 10), QColor(Qt::white));
    loader->setMaintainAspectRatio(false);
    EXPECT_DOUBLE_EQ(loader->height(), 100);

    // Without scaling it keeps the natural size.
    loader->setScaleContent(false);
    // The box was set to 100 wide, but with scaling off the picture's own 200 counts.
    EXPECT_DOUBLE_EQ(loader->width(), 200);
}

TEST_F(ImageLoaderTest, APictureIsKeptAtMostTwiceItsBox)
{
    portal.putFile("/img/big.png", png(1600, 800, Qt::blue));
    auto loader = std::make_shared<ImageLoader>();
    Events ev;
    ev.listen(*loader);
    loader->setWidth(100);
    loader->setHeight(100);
    loader->setSource(portal.httpUrl("/img/big.png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return ev.complete == 1; }));
    // The 1600 by 800 picture fits the box at 100 by 50 and is kept at twice that. The original
    // size reported is that of the kept picture, 200 by 100, not that of the file.
    EXPECT_DOUBLE_EQ(loader->originalSourceWidth(), 200);
    EXPECT_DOUBLE_EQ(loader->originalSourceHeight(), 100);
    EXPECT_EQ(drawn(*loader, 100, 100).pixelColor(50, 50), QColor(Qt::blue));
}

TEST_F(ImageLoaderTest, FailuresAndReplacedRequests)
{
    portal.putFile("/img/a.png", png(10, 10, Qt::green));
    portal.putFile("/img/b.png", png(12, 12, Qt::blue));
    // Only 10,000 pixels in all, far fewer than the 1600 by 800 picture accepted elsewhere. Its
    // refusal as too large shows that the length of a side counts, not just the area.
    portal.putFile("/img/huge.png", png(5000, 2, Qt::blue));
    portal.putFile("/img/junk.png", QByteArray("junk"));
    auto errorTex = Texture::fromColor(4, 4, Qt::black);
    auto loader = std::make_shared<ImageLoader>();
    loader->setErrorTexture(errorTex);
    const std::pair<const char*, QString> cases[] = {
        {"/img/missing.png", picture::HttpStatus},
        {"/img/junk.png", picture::NotAPicture},
        {"/img/huge.png", picture::TooManyPixels},
    };
    // One loader goes through all the failures, so each new source also has to replace the error
    // state left by the one before.
    for (const auto& [bad, code] : cases) {
        Events ev;
        ev.listen(*loader);
        loader->setSource(portal.httpUrl(bad));
        ASSERT_TRUE(testsupport::spinUntil([&] { return ev.errors > 0; })) << bad;
        EXPECT_EQ(ev.complete, 0) << bad;
        EXPECT_EQ(loader->lastError().code, code) << bad;
        EXPECT_EQ(loader->texture(), errorTex) << bad;
        EXPECT_FALSE(loader->isLoaded()) << bad;
        EXPECT_FALSE(loader->isLoading()) << bad;
        // The loader outlives this round's Events object, and its listeners point into that
        // object. They have to go before it does.
        loader->removeEventListeners();
    }

    // A new source replaces the one under way: only the last one answers.
    Events ev2;
    auto l2 = std::make_shared<ImageLoader>();
    ev2.listen(*l2);
    // The delay keeps the first picture under way while the second is asked for and arrives. The
    // widths, 10 and 12, tell which of them was shown.
    portal.delay("/img/a.png", 500);
    l2->setSource(portal.httpUrl("/img/a.png"));
    l2->setSource(portal.httpUrl("/img/b.png"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return ev2.complete == 1; }));
    EXPECT_DOUBLE_EQ(l2->originalSourceWidth(), 12);
    // Going past the delay of 500 gives the replaced request time to answer, so the unchanged
    // counts below mean that its answer was dropped and not merely late.
    testsupport::advance(600);
    testsupport::spinEvents();
    EXPECT_EQ(ev2.complete, 1);
    EXPECT_EQ(ev2.errors, 0);

    // A loader disposed during a download is never called back.
    auto l3 = std::make_shared<ImageLoader>();
    Events ev3;
    ev3.listen(*l3);
    l3->setSource(portal.httpUrl("/img/b.png"));
    l3->dispose();
    l3.reset();
    // The condition is never true, so this simply runs the event loop for the whole 100, time in
    // which a stray callback would show up.
    testsupport::spinUntil([] { return false; }, 100);
    EXPECT_EQ(ev3.complete + ev3.errors, 0);
}

// Only web addresses the network layer allows are fetched; anything else is
// refused unread, after the call, and the loader shows nothing of it.
TEST_F(ImageLoaderTest, AnythingButAWebAddressIsRefusedUnread)
{
    testsupport::DeviceFiles device;
    ASSERT_TRUE(device.ready());
    // The two redirects start at an address that is allowed and lead to one that is not, so the
    // target has to be judged as well as the address first given.
    portal.addHandler("/redirect/elsewhere", [](const testportal::Request&) {
        testportal::Response r = testportal::Response::text({}, 302);
        r.headers << qMakePair(QByteArray("Location"), QByteArray("http://192.0.2.7/picture.png"));
        return r;
    });
    portal.addHandler("/redirect/file", [&](const testportal::Request&) {
        testportal::Response r = testportal::Response::text({}, 302);
        r.headers << qMakePair(QByteArray("Location"), QUrl::fromLocalFile(device.png).toEncoded());
        return r;
    });
    QStringList addresses = device.addresses();
    addresses << "data:image/png;base64," + QString::fromLatin1(png(8, 8, Qt::red).toBase64())
              << "ftp://127.0.0.1/picture.png" << "http://192.0.2.7/picture.png" << "picture.png"
              << portal.httpUrl("/redirect/elsewhere") << portal.httpUrl("/redirect/file");
    testsupport::resetPeakResident();
    // Taken once before the loop, so the limit of 16 MiB at the end covers all the addresses
    // together.
    const qint64 before = testsupport::peakResidentKiB();
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.left(60).toStdString());
        auto loader = std::make_shared<ImageLoader>();
        Events ev;
        ev.listen(*loader);
        loader->setSource(address);
        EXPECT_EQ(ev.errors + ev.complete, 0); // never inside the call
        ASSERT_TRUE(testsupport::spinUntil([&] { return ev.errors == 1; }));
        EXPECT_EQ(ev.complete, 0);
        // Qt's network layer refuses a redirect to a file before it reaches ours.
        EXPECT_EQ(loader->lastError().code, address.contains("/redirect/file") ? picture::NetworkError : picture::AddressRefused);
        // No error texture was set on this loader, so a refusal must leave it without any texture.
        EXPECT_FALSE(loader->texture());
    }
    EXPECT_TRUE(device.fifoUntouched());
    EXPECT_LT(testsupport::peakResidentKiB() - before, 16 * 1024); // /dev/zero was never read
}

// What a hostile portal serves as pictures ends in one failure within the
// picture deadline: nothing shown, the loader no longer loading, the portal
// sending no more than the byte cap allows, the process's resident memory
// rising by less than 64 MiB for every kind.
TEST_F(ImageLoaderTest, HostilePicturesFailWithinTheirBounds)
{
    // A cap of 2 MiB, which the pictures expected to be too large must run into.
    pictureLimits().maxBytes = qint64(2) << 20;
    const QMap<QString, QString> expected{
        {"endless", picture::TooLarge},  {"drip", picture::DeadlinePassed},       {"huge", picture::TooLarge},
        {"text", picture::NotAPicture}, {"enormous", picture::TooManyPixels},   {"wide", picture::TooManyPixels},
        {"silent", picture::DeadlinePassed}, {"missing", picture::HttpStatus},
    };
    const auto hostile = testportal::installHostilePictures(portal);
    // Keeps the table and the served pictures in step. A name missing from the table would
    // otherwise be compared with the empty string that QMap's value returns for an unknown key.
    ASSERT_EQ(hostile.size(), expected.size());
    for (const auto& row : hostile) {
        SCOPED_TRACE(row.name.toStdString());
        testsupport::resetPeakResident();
        // Memory and streamed bytes are measured afresh for each kind, so one kind cannot use up
        // or hide the rise of another.
        const qint64 before = testsupport::peakResidentKiB();
        const qint64 streamedBefore = portal.streamedBytes();
        auto loader = std::make_shared<ImageLoader>();
        Events ev;
        ev.listen(*loader);
        loader->setWidth(300);
        loader->setHeight(200);
        loader->setSource(portal.httpUrl(row.path));
        // What arrives at once is judged as it arrives; the rest by the clock.
        testsupport::spinUntil([&] { return ev.errors > 0; }, 1500);
        double waited = 0;
        // Time moves in steps of 250 and stops soon after the error. The extra 1000 leaves room
        // for an error that comes slightly after the deadline; a loader that never gives up fails
        // the assertion below instead of hanging the test.
        while (ev.errors == 0 && waited <= pictureLimits().deadlineMs + 1000) {
            testsupport::advance(250);
            waited += 250;
        }
        ASSERT_EQ(ev.errors, 1);
        EXPECT_EQ(ev.complete, 0);
        EXPECT_EQ(loader->lastError().code, expected.value(row.name));
        EXPECT_FALSE(loader->isLoading());
        EXPECT_FALSE(loader->texture());
        // The bound is eight times the cap of 2 MiB, since the portal may already have sent data
        // that the loader never took in.
        EXPECT_LT(portal.streamedBytes() - streamedBefore, qint64(16) << 20);
        EXPECT_LT(testsupport::peakResidentKiB() - before, 64 * 1024);
    }
}

TEST_F(ImageLoaderTest, EndedPicturesGiveTheirConnectionsBack)
{
    // More pictures than a host takes connections, refused, cut off at the
    // cap or past their deadline: a picture after them still comes at once.
    pictureLimits().maxBytes = qint64(2) << 20;
    testportal::installHostilePictures(portal);
    portal.putFile("/ok.png", testportal::encodedPicture({8, 8}));
    for (const char* name : {"huge", "endless", "silent", "drip"}) {
        SCOPED_TRACE(name);
        int answered = 0;
        // Holds the requests alive while they are waited for; letting go of a handle drops its
        // request, which the next test relies on.
        std::vector<PictureFetchPtr> fetches;
        for (int i = 0; i < 8; ++i)
            fetches.push_back(PictureFetch::getBytes(portal.httpUrl(QStringLiteral("/hostile/%1.png").arg(name)),
                                                     [&](const Result<QByteArray>& r) { answered += r ? 100 : 1; }));
        testsupport::spinUntil([&] { return answered == 8; }, 1500);
        for (double waited = 0; answered < 8 && waited <= pictureLimits().deadlineMs + 1000; waited += 250)
            testsupport::advance(250);
        // A failure adds 1 and a success 100, so 8 means eight failures. With one success among
        // them the sum would be 107.
        ASSERT_EQ(answered, 8);
        bool ok = false;
        auto fetch = PictureFetch::getBytes(portal.httpUrl("/ok.png"), [&](const Result<QByteArray>& r) { ok = r.ok(); });
        // The eight old handles still exist here, so the connections must have been freed by the
        // requests ending and not by the handles being destroyed.
        EXPECT_TRUE(testsupport::spinUntil([&] { return ok; }, 3000));
    }
}

TEST_F(ImageLoaderTest, DroppedPicturesGiveTheirConnectionsBack)
{
    // A view that lets go of its pictures (a page turned, a popup closed)
    // before the host answers: the next picture still comes at once.
    testportal::installHostilePictures(portal);
    portal.putFile("/ok.png", testportal::encodedPicture({8, 8}));
    // Covers both moments of letting go: before the event loop has run for the requests, and after
    // it has run so that they can reach the portal.
    for (bool sentFirst : {false, true}) {
        SCOPED_TRACE(sentFirst ? "dropped once asked" : "dropped at once");
        std::vector<PictureFetchPtr> fetches;
        for (int i = 0; i < 8; ++i)
            fetches.push_back(PictureFetch::getBytes(portal.httpUrl("/hostile/silent.png"), nullptr));
        if (sentFirst)
            testsupport::spinUntil([&] { return portal.requests().size() >= 6; }, 1500);
        // Destroying the handles is the only sign of lost interest; nothing is cancelled by name.
        // The silent picture would otherwise hold its connections until the deadline.
        fetches.clear();
        bool ok = false;
        auto fetch = PictureFetch::getBytes(portal.httpUrl("/ok.png"), [&](const Result<QByteArray>& r) { ok = r.ok(); });
        EXPECT_TRUE(testsupport::spinUntil([&] { return ok; }, 3000));
    }
}
