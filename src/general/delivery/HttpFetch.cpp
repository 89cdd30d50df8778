#include "general/delivery/HttpFetch.h"

#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QMetaEnum>
#include <QPointer>

#include <utility>

namespace mirvo {

using Body = platform::Result<QByteArray>;

namespace {
// The error's name: Qt's own text names the address, query and all.
QString errorText(QNetworkReply::NetworkError e)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e);
    return QStringLiteral("network error (%1)").arg(name ? QString::fromLatin1(name) : QString::number(int(e)));
}
} // namespace

// Owned by the fetch's handle and, until it finishes, by the reply; a call
// out (progress, done) may drop the handle, so each holds the state itself.
struct HttpFetch::State : std::enable_shared_from_this<State> {
    QPointer<QNetworkReply> reply;
    platform::ScopedTimer stall;
    platform::ScopedTimer deadline;
    Limits limits{};
    QByteArray body;
    qint64 received = 0;
    Sink sink;
    Progress progress;
    Done done;
    // Drops the reply's and the timer's signals once the fetch has ended.
    platform::LifetimeGuard guard;

    void armStall()
    {
        stall.start(STALL_TIMEOUT_MS, guard.wrap([this] {
            const auto keep = shared_from_this();
            finish(Body::fail(Stalled, "no answer from the server"));
        }));
    }

    // Takes what has arrived; false (and the fetch has failed) past the cap.
    bool take(QNetworkReply* r)
    {
        const qint64 waiting = r->bytesAvailable();
        if (received + waiting > limits.maxBytes) {
            finish(Body::fail(TooLarge, QString("the answer is larger than %1 bytes").arg(limits.maxBytes)));
            return false;
        }
        received += waiting;
        if (!sink) {
            body += r->readAll();
            return true;
        }
        const QByteArray piece = r->readAll();
        // An answer outside 2xx is counted but never reaches the sink.
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299 || piece.isEmpty())
            return true;
        const Sink write = sink; // the sink may end the fetch, which drops its own
        if (const platform::Status written = write(piece); !written) {
            finish(Body::fail(written.code(), written.message()));
            return false;
        }
        return true;
    }

    void finish(const Body& result)
    {
        guard.invalidate();
        stall.cancel();
        deadline.cancel();
        body.clear();
        Done cb = std::exchange(done, nullptr);
        progress = nullptr;
        sink = nullptr;
        if (reply) {
            // The reply may be inside one of its own signals (a body over
            // the cap): it is aborted on the next turn, never from within.
            // Our handlers are already dropped by the guard; the reply keeps
            // its own connections, through which the abort reaches the network
            // thread and closes the connection (without them the connection
            // would stay taken, half read, and the host's later requests wait).
            platform::post([r = QPointer<QNetworkReply>(reply)] {
                if (r) {
                    r->abort();
                    r->deleteLater();
                }
            });
            reply = nullptr;
        }
        if (cb)
            cb(result);
    }
};

std::shared_ptr<HttpFetch> HttpFetch::get(const QString& url, Progress progress, Done done, Limits limits, Sink sink)
{
    auto fetch = std::shared_ptr<HttpFetch>(new HttpFetch);
    auto state = std::make_shared<State>();
    fetch->m_state = state;
    state->progress = std::move(progress);
    state->done = std::move(done);
    state->limits = limits;
    state->sink = std::move(sink);
    QNetworkRequest request = platform::Network::request(QUrl(url));
    QNetworkReply* reply = platform::Network::accessManager().get(request);
    // The network thread holds back what has not been taken yet: a sink
    // takes the body as it arrives, and a body kept in memory is measured
    // against its cap as it comes, so a slow event loop never lets the
    // network thread read far past the cap.
    reply->setReadBufferSize(qint64(1) << 20);
    state->reply = reply;
    state->armStall();
    State* s = state.get();
    s->deadline.start(limits.deadlineMs, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        s->finish(Body::fail(DeadlinePassed, "the answer did not arrive in time"));
    }));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        const QVariant length = s->reply ? s->reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        if (length.isValid() && length.toLongLong() > s->limits.maxBytes)
            s->finish(Body::fail(TooLarge, QString("the answer is larger than %1 bytes").arg(s->limits.maxBytes)));
    }));
    QObject::connect(reply, &QNetworkReply::readyRead, reply, s->guard.wrap([s] {
        const auto keep = s->shared_from_this();
        if (s->reply && s->take(s->reply))
            s->armStall();
    }));
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, s->guard.wrap([s](qint64 received, qint64 total) {
        const auto keep = s->shared_from_this();
        s->armStall();
        // A copy: the receiver may end the fetch, which drops its own.
        if (const Progress progress = s->progress)
            progress(received, total);
    }));
    // The state stays alive until the reply finishes (or the fetch is aborted).
    QObject::connect(reply, &QNetworkReply::finished, reply, s->guard.wrap([state] {
        QNetworkReply* r = state->reply;
        if (!r)
            return;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!state->take(r))
            return;
        const QByteArray bytes = state->body;
        const qint64 received = state->received;
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (r->error() != QNetworkReply::NoError)
            state->finish(Body::fail(NetworkError, errorText(r->error())));
        else if (status < 200 || status > 299)
            state->finish(Body::fail(HttpStatus, QString("HTTP status %1").arg(status)));
        else if (length.isValid() && length.toLongLong() != received)
            state->finish(Body::fail(Truncated, "the answer was cut short"));
        else
            state->finish(bytes);
    }));
    return fetch;
}

void HttpFetch::abort()
{
    if (m_state) {
        m_state->done = nullptr;
        m_state->finish(Body::fail(NetworkError, "aborted"));
    }
}

HttpFetch::~HttpFetch() = default;

} // namespace mirvo
