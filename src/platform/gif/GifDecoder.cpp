/*
 * Turns GIF bytes into full-canvas frames under fixed cost limits. A bounds-checked reader feeds
 * the block loop in decode(), which collects the control values for the next image, expands its
 * LZW data to colour indexes and paints them on one shared canvas. A snapshot of that canvas
 * becomes the frame, and only then is the frame's disposal applied, so that the next image starts
 * from the right background. Running out of bytes and breaking the format are thrown as two
 * different types, because decode() can keep finished frames after the first but drops them after
 * the second.
 */
#include "platform/gif/GifDecoder.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

struct Truncated {};
struct Malformed {
    QString text;
};

// A forward cursor over bytes it does not own: the QByteArray must outlive it and stay unchanged.
// Reads are checked before the position moves, and a read past the end throws Truncated.
class Reader {
public:
    explicit Reader(const QByteArray& b) : m_data(reinterpret_cast<const std::uint8_t*>(b.constData())), m_size(b.size()) {}
    bool atEnd() const { return m_pos >= m_size; }
    std::uint8_t u8()
    {
        if (m_pos >= m_size)
            throw Truncated{};
        return m_data[m_pos++];
    }
    int u16()
    {
        // The low byte is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated. Bytes 0x40 0x01 give 0x0140, which is 320.
        int lo = u8();
        return lo | (u8() << 8);
    }
    const std::uint8_t* take(qsizetype n)
    {
        // Comparing with the bytes left, instead of adding to the position first, keeps the
        // position within the data.
        if (n > m_size - m_pos)
            throw Truncated{};
        const std::uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    void skipSubBlocks()
    {
        // A sub-block is a length byte followed by that many bytes; a zero length ends the chain
        // and is consumed too.
        for (int n = u8(); n != 0; n = u8())
            take(n);
    }

private:
    const std::uint8_t* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

using Palette = std::array<QRgb, 256>;

Palette readPalette(Reader& r, int count)
{
    // Entries past `count` stay zero, which is fully transparent, so any byte-sized index can be
    // looked up even with a short table.
    Palette p{};
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* c = r.take(3);
        p[i] = qRgb(c[0], c[1], c[2]);
    }
    return p;
}

// LZW image data into `count` colour indexes; `decoded` tells how many the
// stream really held. A stream may end early (some encoders write them): the
// pixels it lacks are not drawn, so the canvas below shows through.
std::vector<std::uint8_t> decodeLzw(Reader& r, int minCodeSize, qsizetype count, qsizetype& decoded)
{
    // 2 is the smallest code size the format allows, even for two colours.
    if (minCodeSize < 2 || minCodeSize > 11)
        throw Malformed{QStringLiteral("bad LZW code size %1").arg(minCodeSize)};
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<size_t>(count));

    // With a code size of 2, codes 0 to 3 are colours, 4 clears the table, 5 ends the data, 6 is
    // the first free entry, and codes start 3 bits wide.
    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    // An entry is stored as the code of its string without the last index (prefix), that last
    // index (suffix) and the string's length, so long strings cost no extra memory.
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{};
    std::array<std::uint16_t, 4096> length{};
    for (int i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
        length[i] = 1;
    }
    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int prev = -1;
    std::uint32_t bits = 0;
    int bitCount = 0;
    bool ended = false;
    std::vector<std::uint8_t> stack(4096);

    // The prefix chain yields a string from its end, so it is written backwards into `stack` and
    // then copied out in order. Output stops at `count`, whatever the stream still holds.
    auto putCode = [&](int code) {
        int len = length[code];
        int c = code;
        for (int i = len - 1; i >= 0; --i) {
            stack[i] = suffix[c];
            c = prefix[c];
        }
        for (int i = 0; i < len && static_cast<qsizetype>(out.size()) < count; ++i)
            out.push_back(stack[i]);
    };

    for (int block = r.u8(); block != 0; block = r.u8()) {
        const std::uint8_t* p = r.take(block);
        // Blocks after the end are still read, so that the reader stops at the next tag and not
        // inside the image data.
        if (ended)
            continue;
        for (int i = 0; i < block && !ended; ++i) {
            // Codes are packed from the lowest bit up and may cross byte and sub-block borders, so
            // leftover bits stay in `bits` between rounds.
            bits |= std::uint32_t(p[i]) << bitCount;
            bitCount += 8;
            while (bitCount >= codeSize && !ended) {
                int code = int(bits & ((1u << codeSize) - 1));
                bits >>= codeSize;
                bitCount -= codeSize;
                // The old entries need no erasing: once `next` is reset, a code above it is
                // refused until it is defined again.
                if (code == clear) {
                    codeSize = minCodeSize + 1;
                    next = clear + 2;
                    prev = -1;
                    continue;
                }
                if (code == eoi) {
                    ended = true;
                    break;
                }
                // The first code after a clear, or at the start, must be a plain colour. It adds
                // no entry, since there is no previous string to extend.
                if (prev < 0) {
                    if (code >= clear)
                        throw Malformed{QStringLiteral("bad first LZW code")};
                    putCode(code);
                    prev = code;
                    continue;
                }
                int first;
                if (code < next) {
                    putCode(code);
                    int c = code;
                    while (length[c] > 1)
                        c = prefix[c];
                    first = suffix[c];
                } else if (code == next) {
                    // The code names the entry about to be made, which is the previous string plus
                    // its own first index. With code size 2, code 1 followed by code 6 defines 6
                    // as "1 1" and prints it.
                    int c = prev;
                    while (length[c] > 1)
                        c = prefix[c];
                    first = suffix[c];
                } else {
                    throw Malformed{QStringLiteral("bad LZW code")};
                }
                // A full table of 4096 entries takes no more; decoding goes on with the existing
                // ones until a clear code arrives.
                if (next < 4096) {
                    prefix[next] = static_cast<std::uint16_t>(prev);
                    suffix[next] = static_cast<std::uint8_t>(first);
                    length[next] = static_cast<std::uint16_t>(length[prev] + 1);
                    if (code == next)
                        putCode(next);
                    ++next;
                    // The width grows as soon as the next free code no longer fits: when `next`
                    // reaches 8, codes go from 3 to 4 bits. It stays at 12 bits at most.
                    if (next == (1 << codeSize) && codeSize < 12)
                        ++codeSize;
                } else if (code == next) {
                    throw Malformed{QStringLiteral("bad LZW code")};
                }
                prev = code;
                if (static_cast<qsizetype>(out.size()) >= count)
                    ended = true;
            }
        }
    }
    // The real count is taken before padding, so that the caller can tell drawn pixels from filler
    // zeros, which are also a valid colour index.
    decoded = static_cast<qsizetype>(out.size());
    out.resize(static_cast<size_t>(count), 0);
    return out;
}

} // namespace

bool GifDecoder::looksLikeGif(const QByteArray& b)
{
    return b.startsWith("GIF87a") || b.startsWith("GIF89a");
}

GifResult GifDecoder::decode(const QByteArray& bytes, const GifLimits& limits)
{
    GifResult res;
    if (bytes.size() > limits.maxInputBytes) {
        res.error = QStringLiteral("GIF file too large (%1 bytes)").arg(bytes.size());
        return res;
    }
    if (!looksLikeGif(bytes)) {
        res.error = QStringLiteral("not a GIF file");
        return res;
    }
    Reader r(bytes);
    try {
        r.take(6);
        const int w = r.u16();
        const int h = r.u16();
        const int flags = r.u8();
        const int bgIndex = r.u8();
        r.u8(); // aspect ratio
        Q_UNUSED(bgIndex); // backgrounds are transparent, as viewers show them
        if (w <= 0 || h <= 0) {
            res.error = QStringLiteral("GIF has an empty canvas");
            return res;
        }
        if (w > limits.maxWidth || h > limits.maxHeight) {
            res.error = QStringLiteral("GIF canvas %1x%2 exceeds the limit").arg(w).arg(h);
            return res;
        }
        const qint64 frameBytes = qint64(w) * h * 4;
        res.width = w;
        res.height = h;
        Palette global{};
        bool hasGlobal = flags & 0x80;
        // The low three bits give the table size: 0 means 2 colours, 7 means 256.
        if (hasGlobal)
            global = readPalette(r, 2 << (flags & 7));

        QImage canvas(w, h, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        // These three values come from a graphic control block, which precedes the image it
        // applies to, so they must survive until that image is read.
        int delayMs = 0;
        int transparent = -1;
        int disposal = 0;

        while (true) {
            if (r.atEnd()) {
                if (res.frames.empty())
                    throw Truncated{};
                break; // missing trailer after complete frames
            }
            const int tag = r.u8();
            if (tag == 0x3B)
                break;
            if (tag == 0x21) {
                const int label = r.u8();
                if (label == 0xF9) {
                    const int size = r.u8();
                    const std::uint8_t* g = r.take(size);
                    if (size >= 4) {
                        // A flag byte of 0x09 gives disposal 2 and has the transparency bit set.
                        // The delay is in hundredths of a second, so bytes 10 and 0 become 100 ms.
                        disposal = (g[0] >> 2) & 7;
                        delayMs = (g[1] | (g[2] << 8)) * 10;
                        transparent = (g[0] & 1) ? g[3] : -1;
                    }
                    r.skipSubBlocks();
                } else if (label == 0xFF) {
                    const int size = r.u8();
                    const std::uint8_t* id = r.take(size);
                    const bool netscape = size == 11 && (std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0);
                    for (int n = r.u8(); n != 0; n = r.u8()) {
                        const std::uint8_t* d = r.take(n);
                        // The count is stored low byte first after an identifying 1; data 1, 0, 0
                        // gives 0, which means forever.
                        if (netscape && n >= 3 && d[0] == 1)
                            res.loopCount = d[1] | (d[2] << 8);
                    }
                } else {
                    r.skipSubBlocks();
                }
                continue;
            }
            if (tag != 0x2C)
                throw Malformed{QStringLiteral("unknown block 0x%1").arg(tag, 2, 16, QLatin1Char('0'))};

            const int fx = r.u16();
            const int fy = r.u16();
            const int fw = r.u16();
            const int fh = r.u16();
            const int fflags = r.u8();
            Palette local{};
            const bool hasLocal = fflags & 0x80;
            if (hasLocal)
                local = readPalette(r, 2 << (fflags & 7));
            else if (!hasGlobal)
                throw Malformed{QStringLiteral("frame without a colour table")};
            const Palette& pal = hasLocal ? local : global;
            const bool interlaced = fflags & 0x40;

            if (int(res.frames.size()) >= limits.maxFrames) {
                res.error = QStringLiteral("GIF has more than %1 frames").arg(limits.maxFrames);
                res.frames.clear();
                return res;
            }
            // Checked before the image is decoded, counting the frame to come. At the default
            // limits a 2048x2048 canvas takes 16 MiB per frame, so eight frames fit and the ninth
            // is refused.
            if (frameBytes * qint64(res.frames.size() + 1) > limits.maxDecodedBytes) {
                res.error = QStringLiteral("GIF frames exceed the decoded size limit");
                res.frames.clear();
                return res;
            }
            // A frame's rectangle is independent of the canvas and may be larger, so its area is
            // bounded before decodeLzw() reserves one byte per pixel.
            if (qint64(fw) * fh > qint64(limits.maxWidth) * limits.maxHeight)
                throw Malformed{QStringLiteral("frame larger than the limit")};

            const int minCode = r.u8();
            qsizetype decoded = 0;
            std::vector<std::uint8_t> idx = decodeLzw(r, minCode, qsizetype(fw) * fh, decoded);

            QImage before;
            // Saved before drawing, since disposal 3 brings back the canvas as it was without this
            // frame.
            if (disposal == 3)
                before = canvas.copy();

            // Row order of interlaced frames: passes of 8, 8 (from 4), 4 (from 2), 2 (from 1).
            std::vector<int> rows(static_cast<size_t>(fh));
            // `rows` maps the order in which rows arrive to their place in the frame. For a height
            // of 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            if (interlaced) {
                int k = 0;
                static const int start[4] = {0, 4, 2, 1};
                static const int step[4] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = start[pass]; y < fh; y += step[pass])
                        rows[static_cast<size_t>(k++)] = y;
            } else {
                for (int y = 0; y < fh; ++y)
                    rows[static_cast<size_t>(y)] = y;
            }
            for (int i = 0; i < fh; ++i) {
                const int cy = fy + rows[static_cast<size_t>(i)];
                if (cy < 0 || cy >= h)
                    continue;
                QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
                const qsizetype rowStart = qsizetype(i) * fw;
                const std::uint8_t* src = idx.data() + rowStart;
                for (int x = 0; x < fw; ++x) {
                    const int cx = fx + x;
                    // Both conditions hold for the rest of the row as well: it lies right of the
                    // canvas, or the stream ended before it.
                    if (cx >= w || rowStart + x >= decoded)
                        break;
                    if (src[x] == transparent)
                        continue;
                    line[cx] = pal[src[x]];
                }
            }
            // The conversion makes a separate image, so later drawing on the canvas leaves this
            // frame alone.
            res.frames.push_back({canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied), delayMs});

            if (disposal == 2) {
                // Only the part of the frame that lies on the canvas is cleared, to transparent
                // and not to the file's background colour.
                for (int y = std::max(0, fy); y < std::min(h, fy + fh); ++y) {
                    QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                    for (int x = std::max(0, fx); x < std::min(w, fx + fw); ++x)
                        line[x] = 0;
                }
            } else if (disposal == 3) {
                canvas = before;
            }
            // Control values hold for one image; a following image without its own control block
            // gets the defaults.
            delayMs = 0;
            transparent = -1;
            disposal = 0;
        }
    } catch (const Truncated&) {
        // A cut after complete frames keeps them: the picture still animates
        // as far as it arrived.
        if (res.frames.empty()) {
            res.error = QStringLiteral("GIF data is truncated");
            return res;
        }
    } catch (const Malformed& m) {
        res.error = QStringLiteral("GIF data is malformed: ") + m.text;
        // Unlike a cut, broken data discards the frames already decoded.
        res.frames.clear();
        return res;
    }
    res.ok = true;
    return res;
}

} // namespace platform
