#include "general/delivery/HttpFetch.h"

#include "platform/runtime/Async.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <utility>

namespace mirvo {

using Body = platform::Result<QByteArray>;

// Owned by the fetch's handle and, until it finishes, by the reply; a call
// out (progress, done) may drop the handle, so each holds the state itself.
struct HttpFetch::State : std::enable_shared_from_this<State> {
    QPointer<QNetworkReply> reply;
    platform::ScopedTimer stall;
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

    void finish(const Body& body)
    {
        guard.invalidate();
        stall.cancel();
        Done cb = std::exchange(done, nullptr);
        progress = nullptr;
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        if (cb)
            cb(body);
    }
};

std::shared_ptr<HttpFetch> HttpFetch::get(const QString& url, Progress progress, Done done)
{
    auto fetch = std::shared_ptr<HttpFetch>(new HttpFetch);
    auto state = std::make_shared<State>();
    fetch->m_state = state;
    state->progress = std::move(progress);
    state->done = std::move(done);
    QNetworkRequest request = platform::Network::request(QUrl(url));
    QNetworkReply* reply = platform::Network::accessManager().get(request);
    state->reply = reply;
    state->armStall();
    State* s = state.get();
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, s->guard.wrap([s](qint64 received, qint64 total) {
        const auto keep = s->shared_from_this();
        s->armStall();
        if (s->progress)
            s->progress(received, total);
    }));
    // The state stays alive until the reply finishes (or the fetch is aborted).
    QObject::connect(reply, &QNetworkReply::finished, reply, s->guard.wrap([state] {
        QNetworkReply* r = state->reply;
        if (!r)
            return;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = r->readAll();
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (r->error() != QNetworkReply::NoError)
            state->finish(Body::fail(NetworkError, r->errorString()));
        else if (status < 200 || status > 299)
            state->finish(Body::fail(HttpStatus, QString("HTTP status %1").arg(status)));
        else if (length.isValid() && length.toLongLong() != bytes.size())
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
