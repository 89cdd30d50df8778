#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace platform {

// Bounds on what one decode may cost. Remote pictures are untrusted: a small
// file can claim a huge canvas or thousands of frames, so every decode is
// checked against these before any pixel memory is reserved.
struct GifLimits {
    int maxWidth = 2048;
    int maxHeight = 2048;
    int maxFrames = 300;
    // Decoded pixel memory over all frames (each frame is a full canvas).
    qint64 maxDecodedBytes = 128ll * 1024 * 1024;
    // Size of the encoded file.
    qint64 maxInputBytes = 16ll * 1024 * 1024;
};

// One frame composed onto the full canvas, in ARGB32 premultiplied.
struct GifFrame {
    QImage image;
    int delayMs = 0;
};

struct GifResult {
    bool ok = false;
    QString error;
    int width = 0;
    int height = 0;
    // 0 = forever; -1 when the file has no loop extension.
    int loopCount = -1;
    std::vector<GifFrame> frames;
};

// Decoder for GIF87a and GIF89a: logical screen, global and local colour
// tables, interlacing, transparency and the three disposal methods. Every
// frame is delivered composed on the full canvas, as a viewer would show it.
// Malformed or truncated data is an error with a text; a file that ends
// after a complete frame without its trailer keeps the frames decoded so far.
class GifDecoder {
public:
    static GifResult decode(const QByteArray& bytes, const GifLimits& limits = {});
    // True when the bytes start with a GIF signature.
    static bool looksLikeGif(const QByteArray& bytes);
};

} // namespace platform
