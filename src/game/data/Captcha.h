#pragma once

#include "platform/display/Texture.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace mirvo {

// Turns the captcha picture the web service sends as Base64 text into a
// texture and hands it to the callback given at construction (none when
// there is no picture). The answer arrives on the event loop, never inside
// the call; the texture belongs to the receiver.
class Captcha {
public:
    using TextureCallback = std::function<void(platform::TexturePtr)>;

    // Pictures above these bounds are refused before they are decoded.
    static constexpr qint64 MAX_PICTURE_BYTES = 1024 * 1024;
    static constexpr int MAX_PICTURE_SIDE = 2048;

    explicit Captcha(TextureCallback cbLoadTexture);
    ~Captcha();
    Captcha(const Captcha&) = delete;
    Captcha& operator=(const Captcha&) = delete;

    // Takes the picture's Base64 text. The functions stay safe to call after
    // the object is gone (they then do nothing).
    std::function<void(const QString& base64)> cbSuccess() const;
    // Calls the callback with none.
    std::function<void()> cbFail() const;
    // Drops the decoded bytes; an answer not yet delivered is dropped too.
    void dispose();

    // Why a picture is refused.
    static inline const QString ERROR_TOO_LARGE = QStringLiteral("too-large");
    static inline const QString ERROR_NOT_A_PICTURE = QStringLiteral("not-a-picture");

    // The picture in `bytes` when it is one the loader accepts (format and
    // size checked from its header before it is decoded).
    static platform::Result<QImage> decodePicture(const QByteArray& bytes);

private:
    // The texture of a Base64 text, or why there is none.
    static platform::Result<platform::TexturePtr> textureOf(const QString& base64, QByteArray& bytes);
    void answer(platform::TexturePtr texture) const;

    TextureCallback m_cbLoadTexture;
    mutable QByteArray m_bytes;
    // Moves on with dispose(): answers on their way are dropped.
    platform::LifetimeGuard m_answers;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
