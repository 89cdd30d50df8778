#include "general/delivery/HttpFetch.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace mirvo {

struct HttpFetch::State {
    QPointer<QNetworkReply> reply;
    platform::ScopedTimer stall;
    Progress progress;
    Done done;
    bool finished = false;

    void finish(bool ok, const QByteArray& bytes, const QString& error)
    {
        if (finished)
            return;
        finished = true;
        stall.cancel();
        Done cb = std::move(done);
        progress = nullptr;
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        if (cb)
            cb(ok, bytes, error);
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
    std::weak_ptr<State> weak = state;
    auto armStall = [weak] {
        if (auto s = weak.lock())
            s->stall.start(STALL_TIMEOUT_MS, [weak] {
                if (auto s2 = weak.lock())
                    s2->finish(false, {}, "no answer from the server");
            });
    };
    armStall();
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [weak, armStall](qint64 received, qint64 total) {
        auto s = weak.lock();
        if (!s || s->finished)
            return;
        armStall();
        if (s->progress)
            s->progress(received, total);
    });
    // The state stays alive until the reply finishes (or the fetch is aborted).
    QObject::connect(reply, &QNetworkReply::finished, reply, [state] {
        QNetworkReply* r = state->reply;
        if (!r || state->finished)
            return;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = r->readAll();
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (r->error() != QNetworkReply::NoError)
            state->finish(false, {}, r->errorString());
        else if (status < 200 || status > 299)
            state->finish(false, {}, QString("HTTP status %1").arg(status));
        else if (length.isValid() && length.toLongLong() != bytes.size())
            state->finish(false, {}, "the answer was cut short");
        else
            state->finish(true, bytes, {});
    });
    return fetch;
}

void HttpFetch::abort()
{
    if (m_state) {
        m_state->done = nullptr;
        m_state->finish(false, {}, {});
    }
}

HttpFetch::~HttpFetch() = default;

} // namespace mirvo
