#include "game/data/Captcha.h"

#include "platform/runtime/Crypto.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

namespace mirvo {

struct Captcha::State {
    TextureCallback cbLoadTexture;
    QByteArray bytes;
    // Bumped by dispose(): answers of earlier calls are dropped.
    int generation = 0;

    static void answer(const std::weak_ptr<State>& weak, platform::TexturePtr texture)
    {
        auto state = weak.lock();
        if (!state || !state->cbLoadTexture)
            return;
        const int generation = state->generation;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, generation, texture = std::move(texture)] {
                auto s = weak.lock();
                if (!s || s->generation != generation)
                    return;
                auto cb = s->cbLoadTexture;
                if (cb)
                    cb(texture);
            },
            Qt::QueuedConnection);
    }
};

Captcha::Captcha(TextureCallback cbLoadTexture) : m_state(std::make_shared<State>())
{
    m_state->cbLoadTexture = std::move(cbLoadTexture);
}

Captcha::~Captcha() = default;

std::function<void(const QString&)> Captcha::cbSuccess() const
{
    return [weak = std::weak_ptr<State>(m_state)](const QString& base64) {
        auto state = weak.lock();
        if (!state || !state->cbLoadTexture)
            return;
        platform::TexturePtr texture;
        // Base64 of at most MAX_PICTURE_BYTES is at most this long.
        const qint64 maxText = (MAX_PICTURE_BYTES + 2) / 3 * 4;
        QByteArray bytes;
        if (base64.size() <= maxText && platform::crypto::base64Decode(base64, bytes) && !bytes.isEmpty()) {
            state->bytes = bytes;
            const QImage picture = decodePicture(bytes);
            if (!picture.isNull())
                texture = platform::Texture::fromImage(picture);
        }
        State::answer(weak, std::move(texture));
    };
}

std::function<void()> Captcha::cbFail() const
{
    return [weak = std::weak_ptr<State>(m_state)] { State::answer(weak, nullptr); };
}

void Captcha::dispose()
{
    m_state->bytes.clear();
    ++m_state->generation;
}

QImage Captcha::decodePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > MAX_PICTURE_BYTES)
        return {};
    static const QList<QByteArray> formats{"png", "jpeg", "gif", "bmp"};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!formats.contains(reader.format()))
        return {};
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > MAX_PICTURE_SIDE || size.height() > MAX_PICTURE_SIDE)
        return {};
    return reader.read();
}

} // namespace mirvo
