/*
 * Builds the whole file in memory. A first pass over the frames gathers one shared palette; a
 * second writes each frame's control block, descriptor and packed codes. Both passes must reduce a
 * pixel to the same colour key, or the lookup would miss the palette.
 */
#pragma once

// A small GIF89a writer for tests: frames of one size, a palette built from
// their colours (at most 255, index 255 is transparent), optional per-frame
// placement and disposal. The LZW stream uses literal codes only, with a
// clear code before the code width would grow, which every decoder accepts.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>

#include <map>
#include <vector>

namespace testsupport {

struct GifWriterFrame {
    QImage image;        // drawn at `at`; fully transparent pixels use the transparent index
    QPoint at{0, 0};
    // In hundredths of a second, so 10 is 0.1 s.
    int delayCs = 10;
    int disposal = 0;
    bool interlaced = false;
};

inline QByteArray writeGif(int width, int height, const std::vector<GifWriterFrame>& frames, int loop = 0)
{
    std::map<QRgb, int> index;
    std::vector<QRgb> palette;
    for (const auto& f : frames)
        for (int y = 0; y < f.image.height(); ++y)
            for (int x = 0; x < f.image.width(); ++x) {
                QRgb c = f.image.pixel(x, y);
                if (qAlpha(c) == 0)
                    continue;
                // Alpha is dropped, so a half-transparent red shares its entry with the opaque red
                // and is written as opaque.
                c = qRgb(qRed(c), qGreen(c), qBlue(c));
                if (!index.count(c) && palette.size() < 255) {
                    index[c] = int(palette.size());
                    palette.push_back(c);
                }
            }
    QByteArray out("GIF89a");
    // Low byte first, as GIF wants: 300 becomes 0x2C, 0x01.
    auto u16 = [&](int v) { out.append(char(v & 0xFF)); out.append(char((v >> 8) & 0xFF)); };
    u16(width);
    u16(height);
    out.append(char(0xF7)); // global table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        // Unused entries are filled with black, as the header promises all 256.
        QRgb c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        out.append(char(qRed(c))); out.append(char(qGreen(c))); out.append(char(qBlue(c)));
    }
    // A negative loop leaves the block out; 0 repeats for ever.
    if (loop >= 0) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        u16(loop);
        out.append(char(0));
    }
    for (const auto& f : frames) {
        out.append("\x21\xF9\x04", 3);
        // The low bit switches the transparent index on and disposal sits above it: disposal 2
        // gives 2 * 4 + 1 = 9.
        out.append(char(((f.disposal & 7) << 2) | 1));
        u16(f.delayCs);
        out.append(char(0xFF));
        out.append(char(0));
        out.append(char(0x2C));
        u16(f.at.x()); u16(f.at.y()); u16(f.image.width()); u16(f.image.height());
        out.append(char(f.interlaced ? 0x40 : 0));
        // Data of 8 bits makes 256 the clear code, 257 the end code and 9 bits the first code
        // width.
        out.append(char(8));
        std::vector<int> rows;
        if (f.interlaced) {
            // For 10 rows the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < f.image.height(); y += step[p])
                    rows.push_back(y);
        } else {
            for (int y = 0; y < f.image.height(); ++y)
                rows.push_back(y);
        }
        std::vector<int> codes;
        int run = 0;
        codes.push_back(256);
        for (int y : rows)
            for (int x = 0; x < f.image.width(); ++x) {
                QRgb c = f.image.pixel(x, y);
                int i = qAlpha(c) == 0 ? 255 : index[qRgb(qRed(c), qGreen(c), qBlue(c))];
                // After 254 literals a decoder has added 253 entries, 258 to 510. Clearing now
                // keeps its table below 512, where codes would widen to 10 bits.
                if (run == 254) {
                    codes.push_back(256);
                    run = 0;
                }
                codes.push_back(i);
                ++run;
            }
        codes.push_back(257);
        QByteArray data;
        unsigned bits = 0; int n = 0;
        for (int c : codes) {
            // Codes are packed from the low bit up; at most 7 bits are left over, so no more than
            // 16 are held.
            bits |= unsigned(c) << n;
            n += 9;
            while (n >= 8) { data.append(char(bits & 0xFF)); bits >>= 8; n -= 8; }
        }
        if (n > 0)
            data.append(char(bits & 0xFF));
        // A block's length is one byte, so 600 bytes go out as 255, 255 and 90; a zero length ends
        // the frame's data.
        for (qsizetype p = 0; p < data.size(); p += 255) {
            qsizetype len = std::min<qsizetype>(255, data.size() - p);
            out.append(char(len));
            out.append(data.mid(p, len));
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

inline QImage solidImage(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

} // namespace testsupport
