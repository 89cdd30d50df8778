#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

// A picture to draw: a whole decoded image or a region of one (an atlas
// entry). A region may carry a frame: the untrimmed size and where the
// region sits inside it (x, y are the negative offsets).
class Texture {
public:
    static TexturePtr fromImage(const QImage& image);
    // nullptr when the file cannot be read or decoded.
    static TexturePtr fromFile(const QString& path);
    static TexturePtr fromData(const QByteArray& bytes);
    static TexturePtr fromColor(int width, int height, QColor color);
    // A region of a texture (in its coordinates); it shares the pixels.
    static TexturePtr fromTexture(const TexturePtr& parent, const QRectF& region,
                                  std::optional<QRectF> frame = std::nullopt);

    // The size the texture is drawn at (the frame's, when it has one).
    double width() const { return m_frame ? m_frame->width() : m_region.width(); }
    double height() const { return m_frame ? m_frame->height() : m_region.height(); }
    // The pixels (shared by every region of one image) and this texture's
    // part of them.
    const QImage& image() const { return *m_image; }
    const QRectF& region() const { return m_region; }
    const std::optional<QRectF>& frame() const { return m_frame; }
    // Where the region is drawn within (0, 0, width, height).
    QRectF drawRect() const;
    // The texture's pixels as a separate image (region only).
    QImage toImage() const;
    // Releases the pixels; a disposed texture has size 0 and draws nothing.
    void dispose();
    bool isDisposed() const { return m_image->isNull(); }
    // Whether every pixel of the region is opaque (looked at once, and again
    // after pixels changed in place).
    bool isOpaque() const;
    // The pixels to draw: for an opaque texture the same bytes seen as
    // RGB32 (no copy), which the painter copies instead of blending.
    const QImage& drawnImage() const;

    // Counts disposals and changes made to any texture's pixels in place
    // (the images showing them are not told): a frame that sees it move
    // draws everything again.
    static quint64 generation();
    static void noteChangedInPlace();

private:
    Texture() = default;
    std::shared_ptr<QImage> m_image;
    QRectF m_region;
    std::optional<QRectF> m_frame;
    mutable quint64 m_opaqueSeen = ~quint64(0); // the generation m_opaque was found at
    mutable bool m_opaque = false;
    mutable QImage m_opaqueView; // over m_image's bytes while they are opaque
};

} // namespace platform
