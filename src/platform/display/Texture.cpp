#include "platform/display/Texture.h"

#include <QFile>
#include <QPainter>

namespace platform {

TexturePtr Texture::fromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    TexturePtr t(new Texture);
    t->m_image = std::make_shared<QImage>(image.format() == QImage::Format_ARGB32_Premultiplied
                                              ? image
                                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    t->m_region = QRectF(0, 0, image.width(), image.height());
    return t;
}

TexturePtr Texture::fromFile(const QString& path)
{
    QImage img;
    if (!img.load(path))
        return nullptr;
    return fromImage(img);
}

TexturePtr Texture::fromData(const QByteArray& bytes)
{
    QImage img;
    if (!img.loadFromData(bytes))
        return nullptr;
    return fromImage(img);
}

TexturePtr Texture::fromColor(int width, int height, QColor color)
{
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return fromImage(img);
}

TexturePtr Texture::fromTexture(const TexturePtr& parent, const QRectF& region, std::optional<QRectF> frame)
{
    if (!parent)
        return nullptr;
    TexturePtr t(new Texture);
    t->m_image = parent->m_image;
    const QRectF base = parent->m_region;
    t->m_region = QRectF(base.x() + region.x(), base.y() + region.y(), region.width(), region.height())
                      .intersected(base);
    t->m_frame = frame;
    return t;
}

QRectF Texture::drawRect() const
{
    if (!m_frame)
        return QRectF(0, 0, m_region.width(), m_region.height());
    return QRectF(-m_frame->x(), -m_frame->y(), m_region.width(), m_region.height());
}

QImage Texture::toImage() const
{
    if (!m_frame)
        return m_image->copy(m_region.toAlignedRect());
    QImage out(int(width()), int(height()), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(drawRect(), *m_image, m_region);
    return out;
}

namespace {
quint64 s_generation = 0;
} // namespace

quint64 Texture::generation() { return s_generation; }
void Texture::noteChangedInPlace() { ++s_generation; }

void Texture::dispose()
{
    noteChangedInPlace();
    // Regions share the image; only this texture lets go of it.
    m_opaqueView = QImage();
    m_image = std::make_shared<QImage>();
    m_region = QRectF();
    m_frame.reset();
}

} // namespace platform

namespace platform {

bool Texture::isOpaque() const
{
    if (m_opaqueSeen == generation())
        return m_opaque;
    m_opaqueSeen = generation();
    m_opaque = false;
    const QImage& img = *m_image;
    if (img.isNull())
        return false;
    if (!img.hasAlphaChannel()) {
        m_opaque = true;
        return true;
    }
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_ARGB32)
        return false;
    const QRect r = m_region.toAlignedRect().intersected(img.rect());
    if (r.isEmpty())
        return false;
    // A row's pixels are and-ed together, four lanes at once (the compiler
    // makes vector code of it): its alpha is 255 only if every pixel's is.
    // A texture is asked once, on its first drawing, often before a first
    // frame.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y)) + r.left();
        QRgb a0 = 0xffffffffu, a1 = a0, a2 = a0, a3 = a0;
        const int n = r.width();
        int x = 0;
        for (; x + 4 <= n; x += 4) {
            a0 &= line[x];
            a1 &= line[x + 1];
            a2 &= line[x + 2];
            a3 &= line[x + 3];
        }
        for (; x < n; ++x)
            a0 &= line[x];
        if (qAlpha(a0 & a1 & a2 & a3) != 255)
            return false;
    }
    m_opaque = true;
    return true;
}

const QImage& Texture::drawnImage() const
{
    const QImage& img = *m_image;
    if (img.format() != QImage::Format_ARGB32_Premultiplied || !isOpaque()) {
        m_opaqueView = QImage();
        return img;
    }
    // Premultiplied pixels of alpha 255 are RGB32 pixels as they stand. The
    // view is made again whenever the bytes moved (an image drawn into
    // after a copy was taken detaches).
    if (m_opaqueView.isNull() || m_opaqueView.constBits() != img.constBits() || m_opaqueView.size() != img.size())
        m_opaqueView = QImage(img.constBits(), img.width(), img.height(), img.bytesPerLine(), QImage::Format_RGB32);
    return m_opaqueView;
}

} // namespace platform
