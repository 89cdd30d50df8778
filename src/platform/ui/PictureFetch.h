#pragma once

#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The bounds on every picture the application takes from outside (remote
// pictures, avatars, banners, GIFs, pictures a player uploads). One setting
// for the whole application; tests may lower it and must restore it.
struct PictureLimits {
    qint64 maxBytes = qint64(8) << 20;
    int maxWidth = 4096;
    int maxHeight = 4096;
    // A fetch that has not ended by then fails, however its bytes arrive.
    double deadlineMs = 20000;
};
PictureLimits& pictureLimits();

// Why a picture was refused or failed; the codes of every picture answer.
namespace picture {
inline const QString AddressRefused = QStringLiteral("AddressRefused"); // not an address the network layer allows
inline const QString NetworkError = QStringLiteral("NetworkError");
inline const QString HttpStatus = QStringLiteral("HttpStatus");
inline const QString Truncated = QStringLiteral("Truncated");
inline const QString TooLarge = QStringLiteral("TooLarge");           // more bytes than the cap
inline const QString TooManyPixels = QStringLiteral("TooManyPixels"); // wider or higher than the cap
inline const QString NotAPicture = QStringLiteral("NotAPicture");
inline const QString DeadlinePassed = QStringLiteral("DeadlinePassed");
} // namespace picture

// What a picture's first bytes say. PNG, JPEG and GIF are the formats the
// application takes from outside; anything else is refused as soon as its
// first bytes show it, and a picture whose header gives a size over the cap
// is refused before the rest of it is read.
struct PictureHeader {
    enum class State { NeedMore, Known, Refused };
    State state = State::NeedMore;
    QByteArray format; // "png", "jpeg", "gif"
    QSize size;
    Error refusal;
};
PictureHeader readPictureHeader(QByteArrayView bytes, const PictureLimits& limits = pictureLimits());

// Decodes a whole picture within the limits (checked from the header before
// any pixel is decoded). A picture larger than `fitWithin` (when valid) is
// scaled down into it, keeping its aspect ratio, so what is kept is bounded
// by where it is shown. ARGB32 premultiplied; a GIF gives its first frame.
Result<QImage> decodePicture(const QByteArray& bytes, QSize fitWithin = {}, const PictureLimits& limits = pictureLimits());

// The one place where picture work leaves the application thread: `work`
// runs on the runtime's worker (two pictures at a time; call this on the
// application thread), and the function it returns runs afterwards on the
// application thread's event loop (guard it: its owner may be gone by then).
// `work` itself, with what it holds, is let go there too.
void runPictureWork(std::function<std::function<void()>()> work);

// decodePicture on the worker; `answer` on the application thread.
void decodePictureOffThread(QByteArray bytes, QSize fitWithin, std::function<void(const Result<QImage>&)> answer);

// One GET of a picture. The address must pass the network layer's one check
// (`Network::isAllowedAddress`); anything else is refused, never read as a
// path, and so is a redirect to such an address. The body is held to the
// byte cap (a Content-Length over it is refused before anything is read; a
// body that grows past it is cut off), its first bytes must be a picture
// within the pixel cap, and the whole fetch ends within the deadline on the
// platform clock. Exactly one answer, always after the call returned, unless
// the fetch is aborted or its handle dropped first.
class PictureFetch {
public:
    using BytesDone = std::function<void(const Result<QByteArray>&)>;
    using PictureDone = std::function<void(const Result<QImage>&)>;

    static std::shared_ptr<PictureFetch> getBytes(const QString& address, BytesDone done);
    // The bytes, then decoded off the application thread (see decodePicture).
    static std::shared_ptr<PictureFetch> getPicture(const QString& address, QSize fitWithin, PictureDone done);

    bool isRunning() const;
    // Ends the fetch without an answer.
    void abort();
    ~PictureFetch();

    struct State;

private:
    PictureFetch() = default;
    std::shared_ptr<State> m_state;
    bool m_decoding = false;
    // Drops the decoded picture's answer once the fetch is aborted.
    LifetimeGuard m_guard;
};
using PictureFetchPtr = std::shared_ptr<PictureFetch>;

} // namespace platform
