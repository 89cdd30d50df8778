/*
 * Checks what can be told from the first bytes of a picture, then full decoding under limits, and
 * finally the work done off the application thread. The header reader answers with one of three
 * states: known, more bytes needed, or refused with a code. The threaded part waits for its
 * callbacks before comparing the threads on which the work ran and its captures were released.
 */
#include "PortalPictures.h"
#include "platform/ui/PictureFetch.h"
#include "support/GifWriter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using State = PictureHeader::State;

namespace {

QByteArray encoded(int w, int h, const char* format) { return testportal::encodedPicture({w, h}, format, QColor(20, 200, 90)); }

// A JPEG with a comment segment of `pad` bytes before its frame header.
QByteArray jpegWithComment(int pad)
{
    // The comment segment goes straight after the two-byte start marker. Its length field is
    // big-endian and counts its own two bytes, so a pad of 60000 is written as 60002, or EA 62.
    // Two bytes hold no more than 65535, so pad must stay at or below 65533.
    QByteArray j = encoded(40, 30, "JPG");
    QByteArray com("\xFF\xFE", 2);
    com.append(char(((pad + 2) >> 8) & 0xff));
    com.append(char((pad + 2) & 0xff));
    com.append(QByteArray(pad, 'c'));
    return j.left(2) + com + j.mid(2);
}

} // namespace

TEST(PictureHeader, FormatSizeOrRefusalFromTheFirstBytes)
{
    // NeedMore is for bytes that could still begin a supported picture, while a single "x" already
    // rules them all out. The limit holds for each side: 4096 x 4096 passes, but 1 x 4097 is
    // refused despite its few pixels.
    struct Case {
        const char* name;
        QByteArray bytes;
        State state;
        QByteArray format;
        // Left empty, this is QSize(), which is -1 x -1 and not 0 x 0; the header must report just
        // that when no size is known.
        QSize size;
        QString refusal;
    };
    const QByteArray pngBytes = encoded(200, 100, "PNG");
    const Case cases[] = {
        {"png", pngBytes, State::Known, "png", {200, 100}, {}},
        {"png signature only", pngBytes.left(10), State::NeedMore, {}, {}, {}},
        {"nothing yet", {}, State::NeedMore, {}, {}, {}},
        {"gif", testsupport::writeGif(30, 20, {{QImage(30, 20, QImage::Format_ARGB32)}}), State::Known, "gif", {30, 20}, {}},
        {"jpeg", encoded(40, 30, "JPG"), State::Known, "jpeg", {40, 30}, {}},
        {"jpeg with a long segment before its frame", jpegWithComment(60000), State::Known, "jpeg", {40, 30}, {}},
        {"jpeg cut before its frame", jpegWithComment(60000).left(3000), State::NeedMore, {}, {}, {}},
        {"text", "<html>no picture</html>", State::Refused, {}, {}, picture::NotAPicture},
        {"one wrong byte", "x", State::Refused, {}, {}, picture::NotAPicture},
        {"zeros", QByteArray(64, '\0'), State::Refused, {}, {}, picture::NotAPicture},
        {"bmp", encoded(8, 8, "BMP"), State::Refused, {}, {}, picture::NotAPicture},
        {"png claiming 100,000 x 100,000", testportal::pngClaiming({100000, 100000}), State::Refused, {}, {}, picture::TooManyPixels},
        {"png at the cap", testportal::pngClaiming({4096, 4096}), State::Known, "png", {4096, 4096}, {}},
        {"png one pixel past it", testportal::pngClaiming({1, 4097}), State::Refused, {}, {}, picture::TooManyPixels},
        {"png of no size", testportal::pngClaiming({0, 10}), State::Refused, {}, {}, picture::NotAPicture},
        {"gif screen of 5,600 x 5,600", testportal::gifWithScreen({5600, 5600}), State::Refused, {}, {}, picture::TooManyPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureHeader h = readPictureHeader(c.bytes);
        EXPECT_EQ(h.state, c.state);
        EXPECT_EQ(h.format, c.format);
        EXPECT_EQ(h.size, c.size);
        EXPECT_EQ(h.refusal.code, c.refusal);
    }
}

TEST(PictureDecode, WithinTheLimitsAndFittedOffTheApplicationThread)
{
    // The picture is fitted inside the box with its proportions kept: 1000 x 500 into 200 x 200
    // gives 200 x 100. Without a box it keeps its full size, as checked below.
    const Result<QImage> big = decodePicture(encoded(1000, 500, "PNG"), QSize(200, 200));
    ASSERT_TRUE(big);
    EXPECT_EQ(big.value().size(), QSize(200, 100));
    EXPECT_EQ(big.value().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(decodePicture(encoded(1000, 500, "PNG")).value().size(), QSize(1000, 500));
    // The first 200 bytes still hold a readable header, so this failure comes from decoding the
    // cut pixel data.
    EXPECT_EQ(decodePicture(encoded(300, 300, "PNG").left(200)).code(), picture::NotAPicture);
    PictureLimits small;
    small.maxBytes = 100;
    EXPECT_EQ(decodePicture(encoded(300, 300, "PNG"), {}, small).code(), picture::TooLarge);

    QThread* worker = nullptr;
    bool workBack = false, answeredOnTheApplicationThread = false;
    // What the work holds of its owner (here its last reference) is let go on the application thread.
    QThread* heldLetGoOn = nullptr;
    // The custom deleter notes the thread on which the last reference goes away.
    std::shared_ptr<int> held(new int(1), [&](int* p) {
        heldLetGoOn = QThread::currentThread();
        delete p;
    });
    // held has to be moved in. A copy would leave a reference in this test, and the deleter would
    // not run before the check at the end. The work runs on the other thread and returns a
    // function to be run once it is done.
    runPictureWork([&, held = std::move(held)]() -> std::function<void()> {
        worker = QThread::currentThread();
        return [&] { workBack = true; };
    });
    decodePictureOffThread(encoded(20, 20, "PNG"), {}, [&](const Result<QImage>& r) {
        answeredOnTheApplicationThread = QThread::currentThread() == qApp->thread() && r.ok();
    });
    EXPECT_FALSE(answeredOnTheApplicationThread); // never inside the call
    // Both callbacks write to locals of this test by reference, so the test has to wait for them
    // before it goes on.
    ASSERT_TRUE(testsupport::spinUntil([&] { return workBack && answeredOnTheApplicationThread; }));
    EXPECT_NE(worker, qApp->thread());
    EXPECT_EQ(heldLetGoOn, qApp->thread());
}
