#include "game/data/Captcha.h"

#include "platform/runtime/Crypto.h"

#include <QBuffer>
#include <QImageReader>

namespace mirvo {

Captcha::Captcha(TextureCallback cbLoadTexture) : m_cbLoadTexture(std::move(cbLoadTexture)) {}

Captcha::~Captcha() = default;

void Captcha::answer(platform::TexturePtr texture) const
{
    if (!m_cbLoadTexture)
        return;
    platform::post(m_answers.wrap([this, texture = std::move(texture)] {
        auto cb = m_cbLoadTexture; // the receiver may end this object
        if (cb)
            cb(texture);
    }));
}

platform::Result<platform::TexturePtr> Captcha::textureOf(const QString& base64, QByteArray& bytes)
{
    // Base64 of at most MAX_PICTURE_BYTES is at most this long.
    const qint64 maxText = (MAX_PICTURE_BYTES + 2) / 3 * 4;
    if (base64.size() > maxText)
        return platform::Result<platform::TexturePtr>::fail(ERROR_TOO_LARGE, "captcha text too long");
    if (!platform::crypto::base64Decode(base64, bytes) || bytes.isEmpty())
        return platform::Result<platform::TexturePtr>::fail(ERROR_NOT_A_PICTURE, "captcha text is not Base64");
    auto picture = decodePicture(bytes);
    if (!picture)
        return picture.error();
    return platform::Texture::fromImage(picture.value());
}

std::function<void(const QString&)> Captcha::cbSuccess() const
{
    return m_guard.wrap([this](const QString& base64) {
        if (!m_cbLoadTexture)
            return;
        QByteArray bytes;
        auto texture = textureOf(base64, bytes);
        if (!bytes.isEmpty())
            m_bytes = bytes;
        // A text that is no acceptable picture gives none.
        answer(texture.ok() ? texture.value() : nullptr);
    });
}

std::function<void()> Captcha::cbFail() const
{
    return m_guard.wrap([this] { answer(nullptr); });
}

void Captcha::dispose()
{
    m_bytes.clear();
    m_answers.nextStep();
}

platform::Result<QImage> Captcha::decodePicture(const QByteArray& bytes)
{
    using R = platform::Result<QImage>;
    if (bytes.isEmpty())
        return R::fail(ERROR_NOT_A_PICTURE, "no picture");
    if (bytes.size() > MAX_PICTURE_BYTES)
        return R::fail(ERROR_TOO_LARGE, "picture file too large");
    static const QList<QByteArray> formats{"png", "jpeg", "gif", "bmp"};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!formats.contains(reader.format()))
        return R::fail(ERROR_NOT_A_PICTURE, "not a PNG, JPEG, GIF or BMP picture");
    const QSize size = reader.size();
    if (size.isEmpty())
        return R::fail(ERROR_NOT_A_PICTURE, "picture has no size");
    if (size.width() > MAX_PICTURE_SIDE || size.height() > MAX_PICTURE_SIDE)
        return R::fail(ERROR_TOO_LARGE, "picture too large");
    QImage image = reader.read();
    if (image.isNull())
        return R::fail(ERROR_NOT_A_PICTURE, "picture cannot be decoded");
    return image;
}

} // namespace mirvo
