/*
 * Downloads pictures, checks them against size limits while they arrive and decodes them on worker
 * threads. The reply's signals and the deadline timer enter a shared State, and its finish method
 * is the one place that stops the transfer and hands over the result. The header is examined as
 * soon as enough of the body is there, so an unsuitable picture is refused early. getPicture
 * chains a decode onto getBytes through a queue whose bookkeeping stays on the event loop's
 * thread. Guards cut off callbacks that would come after a fetch has ended.
 */
#include "platform/ui/PictureFetch.h"

#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Network.h"
#include "platform/runtime/Worker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <deque>
#include <utility>
#include <vector>

namespace platform {

// One shared, changeable set of limits. A fetch copies it when it starts and a decode when it is
// queued, so later changes do not reach either.
PictureLimits& pictureLimits()
{
    static PictureLimits limits;
    return limits;
}

// --- the header -------------------------------------------------------------

namespace {

using State = PictureHeader::State;

PictureHeader refused(const QString& code, const QString& message)
{
    PictureHeader h;
    h.state = State::Refused;
    h.refusal = Error{code, message};
    return h;
}

// A Known header therefore has positive dimensions no larger than the limits; a dimension equal to
// its limit passes.
PictureHeader known(const char* format, int width, int height, const PictureLimits& limits)
{
    if (width <= 0 || height <= 0)
        return refused(picture::NotAPicture, QStringLiteral("the picture has no size"));
    if (width > limits.maxWidth || height > limits.maxHeight)
        return refused(picture::TooManyPixels, QStringLiteral("the picture is %1 x %2 pixels, more than %3 x %4")
                                                   .arg(width)
                                                   .arg(height)
                                                   .arg(limits.maxWidth)
                                                   .arg(limits.maxHeight));
    PictureHeader h;
    h.state = State::Known;
    h.format = format;
    h.size = QSize(width, height);
    return h;
}

// The readers do not check bounds, so callers test the size first. The quint8 casts keep bytes
// above 0x7F from turning negative where char is signed. The bytes 01 2C read as 300 here, and
// le16 reads 2C 01 as 300.
quint32 be16(QByteArrayView b, qsizetype at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); }
quint32 le16(QByteArrayView b, qsizetype at) { return quint8(b[at]) | (quint8(b[at + 1]) << 8); }
quint32 be32(QByteArrayView b, qsizetype at) { return (be16(b, at) << 16) | be16(b, at + 2); }

const QByteArrayView kPng("\x89PNG\r\n\x1a\n", 8);

// The frame header of a JPEG: markers are skipped by their lengths, so the
// scan costs the number of segments, not the number of bytes.
PictureHeader jpegHeader(QByteArrayView b, const PictureLimits& limits)
{
    // Skips the two-byte start marker, which the caller has already matched. The default header
    // returned below asks for more bytes, and the next call scans from here again.
    qsizetype at = 2;
    for (;;) {
        if (at >= b.size())
            return {};
        if (quint8(b[at]) != 0xFF)
            return refused(picture::NotAPicture, QStringLiteral("the JPEG stream is malformed"));
        // A marker may be preceded by any number of 0xFF fill bytes.
        while (at < b.size() && quint8(b[at]) == 0xFF)
            ++at;
        if (at >= b.size())
            return {};
        const quint8 marker = quint8(b[at++]);
        // These markers stand alone, with no length field to skip by.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // The image ends or its scan data begins here, and a frame header would have had to come
        // earlier.
        if (marker == 0xD9 || marker == 0xDA)
            return refused(picture::NotAPicture, QStringLiteral("the JPEG stream has no frame header"));
        if (at + 2 > b.size())
            return {};
        const quint32 length = be16(b, at);
        // The length counts its own two bytes, so a smaller value is invalid. From 2 up, each
        // segment moves the scan forward.
        if (length < 2)
            return refused(picture::NotAPicture, QStringLiteral("the JPEG stream is malformed"));
        // C4, C8 and CC lie within the range of frame markers but do not start a frame: they are
        // Huffman tables, a reserved code and arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 7 > b.size())
                return {};
            // After the length and one precision byte come height, then width. In 00 11 08 01 E0
            // 02 80 the height is 480 and the width 640.
            return known("jpeg", int(be16(b, at + 5)), int(be16(b, at + 3)), limits);
        }
        // This may point past the bytes at hand; the check at the top of the loop then asks for
        // more.
        at += length;
    }
}

} // namespace

PictureHeader readPictureHeader(QByteArrayView b, const PictureLimits& limits)
{
    // Tells a short buffer that may still become a picture from one that cannot. "GI" waits for
    // more, "GX" is refused, and an empty buffer matches every signature and waits.
    const auto prefixOf = [&](QByteArrayView signature) {
        return signature.startsWith(b.first(std::min(b.size(), signature.size())));
    };
    if (b.size() < 6 && (prefixOf(kPng) || prefixOf("GIF87a") || prefixOf("GIF89a") || prefixOf("\xFF\xD8\xFF")))
        return {};
    if (b.startsWith(kPng.first(std::min<qsizetype>(b.size(), 8)))) {
        if (b.size() < 24)
            return {};
        // The first chunk must be IHDR: its type follows the 8-byte signature and a 4-byte length,
        // then come width at 16 and height at 20, hence the 24 bytes asked for above.
        if (b.sliced(12, 4) != QByteArrayView("IHDR"))
            return refused(picture::NotAPicture, QStringLiteral("the PNG stream has no header"));
        const quint32 w = be32(b, 16), h = be32(b, 20);
        // Values that do not fit an int become -1, which known refuses.
        return known("png", w > 0x7fffffff ? -1 : int(w), h > 0x7fffffff ? -1 : int(h), limits);
    }
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) {
        if (b.size() < 10)
            return {};
        // GIF stores its logical screen size in little-endian order right after the six signature
        // bytes.
        return known("gif", int(le16(b, 6)), int(le16(b, 8)), limits);
    }
    if (b.startsWith("\xFF\xD8\xFF"))
        return jpegHeader(b, limits);
    return refused(picture::NotAPicture, QStringLiteral("not a PNG, JPEG or GIF picture"));
}

// --- decoding ---------------------------------------------------------------

Result<QImage> decodePicture(const QByteArray& bytes, QSize fitWithin, const PictureLimits& limits)
{
    using R = Result<QImage>;
    if (bytes.isEmpty())
        return R::fail(picture::NotAPicture, QStringLiteral("no picture"));
    if (bytes.size() > limits.maxBytes)
        return R::fail(picture::TooLarge, QStringLiteral("the picture is larger than %1 bytes").arg(limits.maxBytes));
    // The dimensions are judged from the raw bytes before an image reader is given them.
    const PictureHeader header = readPictureHeader(bytes, limits);
    if (header.state == State::Refused)
        return R(header.refusal);
    // No more bytes will follow here, so an incomplete header is final.
    if (header.state == State::NeedMore)
        return R::fail(picture::NotAPicture, QStringLiteral("the picture is cut short"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, header.format);
    // Qt must use the handler for the format found above and not choose another one by content.
    reader.setDecideFormatFromContent(false);
    // Qt's own bound on what one decode may allocate, in MiB.
    reader.setAllocationLimit(int(qint64(limits.maxWidth) * limits.maxHeight * 4 / (1 << 20)) + 1);
    // The reader's own idea of the size is held to the limits as well, as it need not agree with
    // the header.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return R::fail(picture::NotAPicture, QStringLiteral("the picture has no size"));
    if (size.width() > limits.maxWidth || size.height() > limits.maxHeight)
        return R::fail(picture::TooManyPixels, QStringLiteral("the picture is %1 x %2 pixels").arg(size.width()).arg(size.height()));
    // An invalid or empty size means no scaling.
    const bool fit = fitWithin.isValid() && !fitWithin.isEmpty();
    // Pictures are only ever made smaller: 4000 x 3000 within 800 x 800 becomes 800 x 600, while
    // 500 x 400 stays. In a reduced decode a very flat picture such as 4000 x 2 would round to a
    // height of 0, so each side is kept at 1 or more.
    const auto tooLarge = [&](QSize s) { return fit && (s.width() > fitWithin.width() || s.height() > fitWithin.height()); };
    // A reader that can decode smaller (JPEG) does; the others are scaled after.
    if (tooLarge(size) && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(size.scaled(fitWithin, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return R::fail(picture::NotAPicture, QStringLiteral("the picture cannot be decoded: ") + reader.errorString());
    if (tooLarge(image.size()))
        image = image.scaled(fitWithin, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Callers get one pixel format whatever the file held.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {
// At most two pictures are decoded at a time, which bounds what decoding may
// take beside what is kept; the rest wait their turn on the event loop's
// thread, where every use of this queue runs.
constexpr int MaxPictureJobs = 2;
struct PictureQueue {
    // Each entry runs on a worker and returns the function to call afterwards on the event loop's
    // thread, which may be empty.
    std::deque<std::function<std::function<void()>()>> waiting;
    int running = 0;
};
PictureQueue& pictureQueue()
{
    static PictureQueue queue;
    return queue;
}
void startWaitingPictureWork()
{
    PictureQueue& q = pictureQueue();
    while (q.running < MaxPictureJobs && !q.waiting.empty()) {
        auto work = std::move(q.waiting.front());
        q.waiting.pop_front();
        // Counted before the worker starts and counted down in the posted function, so both
        // changes happen on one thread and need no lock.
        ++q.running;
        // The work holds its owner's callbacks: it goes back with its answer,
        // to be let go on this thread, not on the pool's.
        Worker::start([work = std::move(work)]() mutable {
            std::function<void()> then = work();
            post([work = std::move(work), then = std::move(then)]() mutable {
                // The slot is freed before the answer runs, so work queued by the answer can start
                // at once.
                --pictureQueue().running;
                if (then)
                    then();
                // What the answer holds, such as a decoded image, is let go before the next job is
                // started from here.
                then = nullptr;
                work = nullptr;
                startWaitingPictureWork();
            });
        });
    }
}
} // namespace

void runPictureWork(std::function<std::function<void()>()> work)
{
    // Work starts in the order it was queued. Since the queue has no lock, this must be called on
    // the event loop's thread.
    pictureQueue().waiting.push_back(std::move(work));
    startWaitingPictureWork();
}

void decodePictureOffThread(QByteArray bytes, QSize fitWithin, std::function<void(const Result<QImage>&)> answer)
{
    // Copied on the calling thread, so the worker does not read the shared limits.
    const PictureLimits limits = pictureLimits();
    runPictureWork([bytes = std::move(bytes), fitWithin, limits, answer = std::move(answer)]() mutable -> std::function<void()> {
        // The shared pointer lets copies of the returned function refer to one result.
        auto result = std::make_shared<Result<QImage>>(decodePicture(bytes, fitWithin, limits));
        // The encoded bytes are not needed once decoded and are dropped without waiting for the
        // answer's turn.
        bytes.clear();
        return [result, answer = std::move(answer)] {
            if (answer)
                answer(*result);
        };
    });
}

// --- the fetch --------------------------------------------------------------

namespace {
using Bytes = Result<QByteArray>;

// The error's name: Qt's own text names the address.
QString networkErrorText(QNetworkReply::NetworkError e)
{
    // The lookup gives null for a value without a name; the number is shown then.
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e);
    return QStringLiteral("network error (%1)").arg(name ? QString::fromLatin1(name) : QString::number(int(e)));
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }
bool isRedirect(int status) { return status >= 300 && status <= 399; }
} // namespace

// Owned by the fetch's handle alone; signals and timers reach it through its
// guard, and every entry keeps it alive until it returns, since an answer may
// drop the handle.
struct PictureFetch::State : std::enable_shared_from_this<State> {
    // Becomes null by itself if the reply is destroyed elsewhere.
    QPointer<QNetworkReply> reply;
    ScopedTimer deadline;
    PictureLimits limits;
    QByteArray body;
    bool headerKnown = false;
    qsizetype nextHeaderCheck = 0;
    // Set while an answer is still owed; isRunning relies on this.
    BytesDone done;
    LifetimeGuard guard;
    std::vector<QMetaObject::Connection> links; // ours on the reply

    Bytes tooLarge() const
    {
        return Bytes::fail(picture::TooLarge, QStringLiteral("the picture is larger than %1 bytes").arg(limits.maxBytes));
    }

    // Reads the header again only once the body has doubled, so a header that
    // never completes costs a linear scan in all.
    bool checkHeader(bool whole)
    {
        // With whole set the body is complete, so the header is read whatever its size.
        if (headerKnown || (!whole && body.size() < nextHeaderCheck))
            return true;
        const PictureHeader h = readPictureHeader(body, limits);
        if (h.state == PictureHeader::State::Refused) {
            // The callback runs inside finish, so the false result tells callers to leave the
            // fetch alone.
            finish(Bytes(h.refusal));
            return false;
        }
        if (h.state == PictureHeader::State::Known) {
            headerKnown = true;
            return true;
        }
        if (whole) {
            finish(Bytes::fail(picture::NotAPicture, QStringLiteral("the picture is cut short")));
            return false;
        }
        // Below 64 bytes any new byte allows another try; after a try at 100 bytes the next ones
        // come at 200 and 400.
        nextHeaderCheck = body.size() < 64 ? body.size() + 1 : body.size() * 2;
        return true;
    }

    // Takes what has arrived; false once the fetch has ended.
    bool take()
    {
        if (!reply)
            return false;
        // Checked before reading, so the body does not grow past the limit even when no length was
        // announced.
        if (body.size() + reply->bytesAvailable() > limits.maxBytes) {
            finish(tooLarge());
            return false;
        }
        body += reply->readAll();
        return checkHeader(false);
    }

    void metaData()
    {
        if (!reply)
            return;
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.toInt();
        // Redirects pass, since the redirected signal decides on them. A reply without a status is
        // left for finished to judge.
        if (statusValue.isValid() && !isSuccess(status) && !isRedirect(status)) {
            finish(Bytes::fail(picture::HttpStatus, QStringLiteral("HTTP status %1").arg(status)));
            return;
        }
        // An announced length over the limit ends the fetch before the body is loaded; a missing
        // one leaves the check to take.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isSuccess(status) && length.isValid() && length.toLongLong() > limits.maxBytes)
            finish(tooLarge());
    }

    void finished()
    {
        // Collects the last bytes first, which may itself end the fetch.
        if (!reply || !take())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // The first check that fails names the reason: network error, then status, then a length
        // other than announced, then an incomplete header.
        if (reply->error() != QNetworkReply::NoError)
            finish(Bytes::fail(picture::NetworkError, networkErrorText(reply->error())));
        else if (!isSuccess(status))
            finish(Bytes::fail(picture::HttpStatus, QStringLiteral("HTTP status %1").arg(status)));
        else if (length.isValid() && length.toLongLong() != body.size())
            finish(Bytes::fail(picture::Truncated, QStringLiteral("the picture was cut short")));
        else if (checkHeader(true))
            finish(std::exchange(body, {}));
    }

    void finish(const Bytes& result, bool outsideReply = false)
    {
        // Goes first, so signals and timer calls still on their way no longer enter this state.
        guard.invalidate();
        deadline.cancel();
        body = QByteArray();
        // Taking the callback out makes a second finish silent and lets isRunning report false
        // during the answer. The local copy also survives if the callback drops the handle.
        BytesDone cb = std::exchange(done, nullptr);
        if (reply) {
            // Only our own links go: the reply's links to the network thread
            // carry the abort there, and without them its connection stays
            // taken for good. Inside one of the reply's own signals it goes
            // on the next turn, never from within; from outside at once (an
            // abort queued behind a request not yet sent stalls the host's
            // other requests).
            for (const QMetaObject::Connection& c : std::exchange(links, {}))
                QObject::disconnect(c);
            const auto end = [](QNetworkReply* r) {
                if (r->isRunning())
                    r->abort();
                r->deleteLater();
            };
            if (outsideReply)
                end(reply);
            else
                post([r = QPointer<QNetworkReply>(reply), end] {
                    // The reply may have been destroyed before this turn comes.
                    if (r)
                        end(r);
                });
            reply = nullptr;
        }
        // Comes last, because the callback may drop the handle. That leads back into finish, which
        // then finds neither a reply nor a callback.
        if (cb)
            cb(result);
    }
};

std::shared_ptr<PictureFetch> PictureFetch::getBytes(const QString& address, BytesDone done)
{
    auto fetch = std::shared_ptr<PictureFetch>(new PictureFetch);
    auto state = std::make_shared<State>();
    fetch->m_state = state;
    // The callbacks hold a plain pointer and so do not prolong the state's life; the guard stops
    // them once it is gone.
    State* s = state.get();
    s->done = std::move(done);
    s->limits = pictureLimits();
    const QUrl url(address);
    if (!Network::isAllowedAddress(url)) {
        // Refused unread, on the next turn like any other answer.
        post(s->guard.wrap([s] {
            const auto keep = s->shared_from_this();
            s->finish(Bytes::fail(picture::AddressRefused, QStringLiteral("not an address the application fetches pictures from")));
        }));
        return fetch;
    }
    QNetworkRequest request = Network::request(url);
    // Qt holds each redirect until redirectAllowed is emitted, so every target is checked before
    // it is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = Network::accessManager().get(request);
    // The network thread reads ahead only this far of what is not taken yet.
    reply->setReadBufferSize(qint64(256) << 10);
    s->reply = reply;
    // One deadline covers the whole transfer, redirects included, but not the decoding.
    s->deadline.start(s->limits.deadlineMs, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        s->finish(Bytes::fail(picture::DeadlinePassed, QStringLiteral("the picture did not arrive in time")), true);
    }));
    s->links.push_back(QObject::connect(reply, &QNetworkReply::redirected, reply, s->guard.wrap([s](const QUrl& to) {
        const auto keep = s->shared_from_this();
        if (!s->reply)
            return;
        if (Network::isAllowedAddress(to))
            emit s->reply->redirectAllowed();
        else
            s->finish(Bytes::fail(picture::AddressRefused, QStringLiteral("redirected to an address the application does not fetch")));
    })));
    s->links.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        s->metaData();
    })));
    s->links.push_back(QObject::connect(reply, &QNetworkReply::readyRead, reply, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        s->take();
    })));
    s->links.push_back(QObject::connect(reply, &QNetworkReply::finished, reply, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        s->finished();
    })));
    return fetch;
}

std::shared_ptr<PictureFetch> PictureFetch::getPicture(const QString& address, QSize fitWithin, PictureDone done)
{
    // The callback is set only afterwards, which is early enough: even a refused address is
    // answered on a later turn.
    auto fetch = getBytes(address, nullptr);
    PictureFetch* raw = fetch.get();
    // The state calls back only while the handle lives (dropping it aborts).
    fetch->m_state->done = [raw, fitWithin, done = std::move(done)](const Bytes& bytes) {
        if (!bytes) {
            if (done)
                done(Result<QImage>(bytes.error()));
            return;
        }
        // The state's callback is already taken at this point, so this flag keeps isRunning true
        // until the image is there.
        raw->m_decoding = true;
        // Wrapped by the handle's own guard, as finish has already invalidated the state's.
        decodePictureOffThread(bytes.value(), fitWithin, raw->m_guard.wrap([raw, done](const Result<QImage>& image) {
            // Cleared before the answer, which may start something new or drop the handle.
            raw->m_decoding = false;
            if (done)
                done(image);
        }));
    };
    return fetch;
}

bool PictureFetch::isRunning() const { return m_decoding || (m_state && m_state->done); }

void PictureFetch::abort()
{
    // A decode already queued or running still completes, but its result is dropped.
    m_guard.invalidate();
    m_decoding = false;
    if (m_state) {
        const auto keep = m_state;
        // Removed before finish, so an aborted fetch gives no answer and the error below reaches
        // nobody.
        keep->done = nullptr;
        keep->finish(Bytes::fail(picture::NetworkError, QStringLiteral("aborted")), true);
    }
}

// Dropping the last handle ends the fetch silently, so callers must keep it until the answer
// comes.
PictureFetch::~PictureFetch() { abort(); }

} // namespace platform
