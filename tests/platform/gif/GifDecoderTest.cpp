/*
 * Checks the decoder against GIFs built in memory. Ordinary pictures come from the support writer,
 * while a small bit packer here builds streams that end early or carry odd code sizes. The tests
 * compare composed full-canvas frames pixel by pixel, then check that refused input gives an error
 * text and no frames. Input cut after complete frames still yields those frames.
 */
#include "platform/gif/GifDecoder.h"
#include "support/GifWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::GifWriterFrame;
using testsupport::solidImage;
using testsupport::writeGif;

namespace {

// The colour depends on both x and y, so rows put back in the wrong order after interlacing, or a
// shifted column, show up as a mismatch.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    return img;
}

// A 2 x 2 GIF with a four-colour table (black, red, blue, green) and one
// frame per list of 3-bit LZW codes (clear 4, end 5), so a test can write
// streams no encoder would.
QByteArray tinyGif(const std::vector<std::vector<int>>& frameCodes, int minCodeSize = 2)
{
    // The length is passed because the literal contains zero bytes, at which a plain C string
    // would stop. The same holds for the appended blocks below.
    QByteArray out("GIF89a\x02\x00\x02\x00\x81\x00\x00", 13);
    out.append("\x00\x00\x00\xff\x00\x00\x00\x00\xff\x00\xff\x00", 12);
    for (const auto& codes : frameCodes) {
        out.append("\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
        // Only this byte follows minCodeSize. The codes below are packed 3 bits wide whatever it
        // says, which matches a size of 2; other values serve to test refusal.
        out.append(char(minCodeSize));
        QByteArray data;
        std::uint32_t bits = 0;
        int count = 0;
        for (int c : codes) {
            // Codes go in from the lowest bit up. For {4, 2, 5} the sum is 4 + (2 << 3) + (5 << 6)
            // = 340, or 0x154: the loop emits 0x54 once 9 bits are held, and one bit stays behind.
            bits |= std::uint32_t(c) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        }
        // Writes the bits left over as a last byte padded with zeros; in the example above that is
        // 0x01.
        if (count > 0)
            data.append(char(bits & 0xFF));
        // One length byte covers the whole stream, so a code list must pack into at most 255
        // bytes. The zero byte after the data ends the chain of blocks.
        out.append(char(data.size()));
        out.append(data);
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// Four pixels of colour 1, with a clear before each. The clears keep the code table from growing,
// so the codes stay 3 bits wide, as tinyGif packs them.
const std::vector<int> allRed = {4, 1, 4, 1, 4, 1, 4, 1, 5};

// Converting first lets the tests compare plain ARGB values whatever pixel format the frame uses.
QRgb at(const GifFrame& f, int x, int y) { return f.image.convertToFormat(QImage::Format_ARGB32).pixel(x, y); }

} // namespace

TEST(GifDecoder, FullCanvasFramesWithPlacementDisposalAndDelay)
{
    // Frame 1 fills the canvas red; frame 2 paints a blue square at (2,2) and
    // is disposed to background; frame 3 paints green at (0,0) only: the
    // area of frame 2 must be transparent again, the rest still red.
    std::vector<GifWriterFrame> frames = {
        {solidImage(8, 8, Qt::red), {0, 0}, 5, 1},
        {solidImage(3, 3, Qt::blue), {2, 2}, 7, 2},
        {solidImage(2, 2, Qt::green), {0, 0}, 9, 1},
    };
    GifResult r = GifDecoder::decode(writeGif(8, 8, frames, 0));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.loopCount, 0);
    // The writer takes delays in hundredths of a second, so 5 comes back as 50 ms and 9 as 90 ms.
    EXPECT_EQ(r.frames[0].delayMs, 50);
    EXPECT_EQ(r.frames[2].delayMs, 90);
    // Frames come out composed on the canvas: even the 2 x 2 third picture is returned as 8 x 8.
    for (const auto& f : r.frames)
        EXPECT_EQ(f.image.size(), QSize(8, 8));
    EXPECT_EQ(at(r.frames[1], 3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(at(r.frames[1], 0, 0), qRgb(255, 0, 0));
    // (3,3) lies in the blue square, which covers 2 to 4 on both axes and was cleared by its
    // disposal. (7,7) lies outside it and keeps the red of frame 1.
    EXPECT_EQ(qAlpha(at(r.frames[2], 3, 3)), 0);
    EXPECT_EQ(at(r.frames[2], 0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(at(r.frames[2], 7, 7), qRgb(255, 0, 0));
}

TEST(GifDecoder, RestorePreviousAndTransparentPixels)
{
    QImage holey = solidImage(4, 4, Qt::yellow);
    holey.setPixel(1, 1, qRgba(0, 0, 0, 0));
    // Disposal 3 on the second frame asks for the canvas as it was before that frame, so the third
    // is drawn over red, not yellow.
    std::vector<GifWriterFrame> frames = {
        {solidImage(4, 4, Qt::red), {0, 0}, 1, 1},
        {holey, {0, 0}, 1, 3},
        {solidImage(1, 1, Qt::blue), {3, 3}, 1, 1},
    };
    GifResult r = GifDecoder::decode(writeGif(4, 4, frames));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(at(r.frames[1], 1, 1), qRgb(255, 0, 0)); // transparent index keeps what was below
    EXPECT_EQ(at(r.frames[1], 0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(at(r.frames[2], 0, 0), qRgb(255, 0, 0)); // frame 2 restored away
    EXPECT_EQ(at(r.frames[2], 3, 3), qRgb(0, 0, 255));
}

TEST(GifDecoder, AgreesWithQtOnLargerAndInterlacedPictures)
{
    // Enough pixels to pass several clear codes, plus an interlaced frame.
    const QImage img = pattern(67, 41);
    for (bool interlaced : {false, true}) {
        QByteArray bytes = writeGif(67, 41, {{img, {0, 0}, 10, 0, interlaced}});
        GifResult r = GifDecoder::decode(bytes);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // QBuffer reads from bytes through a pointer, so bytes must outlive the reader.
        QBuffer buf(&bytes);
        QImageReader reader(&buf, "gif");
        QImage ref = reader.read();
        if (ref.isNull())
            ref = img; // no Qt GIF plugin: compare with the source picture
        ref = ref.convertToFormat(QImage::Format_ARGB32);
        QImage got = r.frames[0].image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 67; ++x)
                ASSERT_EQ(got.pixel(x, y), ref.pixel(x, y)) << x << "," << y << " interlaced " << interlaced;
    }
}

TEST(GifDecoder, BadInputIsAnErrorWithText)
{
    QByteArray good = writeGif(6, 6, {{solidImage(6, 6, Qt::red)}, {solidImage(6, 6, Qt::blue)}});
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray badBlock = good;
    // The last byte is the trailer; another value there is read as the start of a block of unknown
    // type.
    badBlock[good.size() - 1] = char(0x99);
    QByteArray zeroCanvas = good;
    // Bytes 6 and 7 hold the canvas width, so the canvas becomes 0 wide while the rest of the file
    // stays valid.
    zeroCanvas[6] = 0;
    zeroCanvas[7] = 0;
    const Case cases[] = {
        {"empty", QByteArray()},
        {"png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"header only", good.left(10)},
        {"cut inside first frame", good.left(800 + 40)},
        {"unknown block", badBlock},
        {"empty canvas", zeroCanvas},
    };
    for (const auto& c : cases) {
        GifResult r = GifDecoder::decode(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_TRUE(r.frames.empty()) << c.what;
    }
    // A file that lost only its trailer still shows its complete frames.
    GifResult r = GifDecoder::decode(good.left(good.size() - 1));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.frames.size(), 2u);
}

TEST(GifDecoder, ACutAfterCompleteFramesKeepsThem)
{
    const QByteArray three = writeGif(6, 6, {{solidImage(6, 6, Qt::red)}, {solidImage(6, 6, Qt::blue)}, {solidImage(6, 6, Qt::green)}});
    // Serves only as a ruler: its length tells where the third frame of the longer file begins, so
    // the cut can be placed inside it.
    const QByteArray two = writeGif(6, 6, {{solidImage(6, 6, Qt::red)}, {solidImage(6, 6, Qt::blue)}});
    // Cut in the middle of the third frame's image data.
    GifResult r = GifDecoder::decode(three.left(two.size() + 20));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(at(r.frames[1], 0, 0), qRgb(0, 0, 255));
}

TEST(GifDecoder, AStreamThatEndsEarlyLeavesTheCanvasBelow)
{
    // The second frame's stream holds one blue pixel, then ends.
    GifResult r = GifDecoder::decode(tinyGif({allRed, {4, 2, 5}}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(at(r.frames[0], 1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(at(r.frames[1], 0, 0), qRgb(0, 0, 255));
    // The stream ended after pixel (0,0), so the other pixels show the red left by the first
    // frame, not colour 0 of the table.
    EXPECT_EQ(at(r.frames[1], 1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(at(r.frames[1], 1, 1), qRgb(255, 0, 0));
}

TEST(GifDecoder, CodeSizesOutsideTheFormatAreRefused)
{
    // The same bytes decode with the default size of 2, so the refusals below come from the size
    // byte alone.
    ASSERT_TRUE(GifDecoder::decode(tinyGif({allRed})).ok);
    for (int size : {0, 1, 12}) {
        GifResult r = GifDecoder::decode(tinyGif({allRed}, size));
        EXPECT_FALSE(r.ok) << size;
        EXPECT_TRUE(r.frames.empty()) << size;
    }
}

TEST(GifDecoder, LimitsRefuseCostlyFiles)
{
    std::vector<GifWriterFrame> five(5, GifWriterFrame{solidImage(10, 10, Qt::red)});
    QByteArray bytes = writeGif(10, 10, five);
    GifLimits frames;
    frames.maxFrames = 4;
    GifLimits canvas;
    canvas.maxWidth = 9;
    GifLimits memory;
    // Room for three frames of 10 x 10 pixels at 4 bytes, 1200 bytes, where the five frames need
    // 2000.
    memory.maxDecodedBytes = 10 * 10 * 4 * 3;
    GifLimits input;
    input.maxInputBytes = bytes.size() - 1;
    // Each entry tightens one limit just below what the file needs and leaves the others at their
    // defaults, so every limit has to refuse by itself.
    for (const GifLimits& l : {frames, canvas, memory, input}) {
        GifResult r = GifDecoder::decode(bytes, l);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.frames.empty());
    }
    // A tiny file that claims a huge canvas is refused before any pixel memory.
    QByteArray huge = bytes;
    // Sets width and height to 0xFFFF, that is 65535 each. The unchanged file is decoded
    // afterwards to show that the defaults accept it.
    huge[6] = char(0xFF); huge[7] = char(0xFF); huge[8] = char(0xFF); huge[9] = char(0xFF);
    EXPECT_FALSE(GifDecoder::decode(huge).ok);
    EXPECT_TRUE(GifDecoder::decode(bytes).ok);
}
