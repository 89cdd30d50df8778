/*
 * Builds, signs and sends the service calls, and renews the sign-in token when a reply says it has
 * expired. A call enters m_wsQueue, is sent unless a renewal is running, and leaves the queue once
 * answered; m_inFlight holds what is on the wire. The first expiry starts one renewal, during
 * which expired and new calls wait in the queue. When the renewal ends they are either sent again
 * with the new token or answered with an error. init() must come before the first call, since it
 * supplies the address and the hub.
 */
#include "game/api/WebserviceApi.h"

#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/contract/IDeviceInfo.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Network.h"
#include "general/utils/WebService.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <stdexcept>

namespace mirvo {

Q_LOGGING_CATEGORY(lcWebservice, "mirvo.webservice")

namespace {

// The pointer lives in a function so that it is initialised on first use, whatever the order of
// other static objects.
WebserviceApi*& instanceSlot()
{
    static WebserviceApi* instance = nullptr;
    return instance;
}

using Fields = QList<QPair<QString, QString>>;

// Replaces the value in place, so a name occurs once and the last value wins: setting "l" to "en"
// and then to "fr" leaves one "l" with "fr", at its first position.
void setField(Fields& fields, const QString& key, const QString& value)
{
    for (auto& f : fields) {
        if (f.first == key) {
            f.second = value;
            return;
        }
    }
    fields.append({key, value});
}

QByteArray formEncode(const Fields& fields)
{
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty())
            out += '&';
        // Both sides are encoded so that a value cannot break the field list: a = "x&y" and b =
        // "1" give a=x%26y&b=1.
        out += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return out;
}

constexpr const char* TOO_LARGE_PROPERTY = "mirvoReplyTooLarge";

bool isSecurityError(QNetworkReply::NetworkError e)
{
    return e == QNetworkReply::SslHandshakeFailedError || e == QNetworkReply::InsecureRedirectError;
}

// A short description of a failed load; never the address or the fields.
QString loadErrorText(QNetworkReply::NetworkError e)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e);
    // valueToKey gives null for a value without a name, and the number is shown instead. A refused
    // connection reads "Network error (ConnectionRefusedError)".
    const QString code = name ? QString::fromLatin1(name) : QString::number(int(e));
    return (isSecurityError(e) ? QStringLiteral("Security error (%1)") : QStringLiteral("Network error (%1)")).arg(code);
}

} // namespace

WebserviceApi& WebserviceApi::getInstance()
{
    // The result of new is not kept here because the constructor puts itself into the slot.
    if (!instanceSlot())
        new WebserviceApi;
    return *instanceSlot();
}

void WebserviceApi::resetForTests()
{
    delete instanceSlot();
    instanceSlot() = nullptr;
}

WebserviceApi::WebserviceApi()
{
    instanceSlot() = this;
}

// Ends the open loads without answering their callers.
WebserviceApi::~WebserviceApi()
{
    auto& clock = platform::Clock::instance();
    clock.clear(m_timeOutId);
    for (const auto& r : m_inFlight) {
        clock.clear(r->timeoutTimer);
        if (r->reply) {
            // abort() emits finished at once. Disconnecting first keeps finishLoad from running,
            // which would erase from m_inFlight during this loop.
            r->reply->disconnect(this);
            r->reply->abort();
        }
        r->dispose();
    }
    for (const auto& r : m_wsQueue)
        r->dispose();
    // Another instance may have taken the slot since, and it must stay registered.
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
}

void WebserviceApi::init(IPreloader* hub, const QString& wsFullPath, const QStringList& apiNontoken)
{
    m_hub = hub;
    m_wsFullPath = wsFullPath;
    m_apiNontoken = apiNontoken;
    if (hub) {
        const QJsonObject& config = hub->getConfigData();
        // Without this setting the key keeps the value it had.
        if (config.contains(DECRYPT_KEY_SETTING))
            m_decryptKey = platform::json::textOr(config, DECRYPT_KEY_SETTING);
    }
    // Only a warning here; send() checks the address again and answers the call with a security
    // error.
    if (!platform::Network::isAllowedAddress(wsFullPath))
        qCWarning(lcWebservice) << "the service address is not HTTPS; calls will fail";
}

void WebserviceApi::callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack,
                                   std::optional<Headers> header, Params arrSign, QString macId)
{
    auto r = std::make_shared<Request>(std::move(params), std::move(callBack), std::move(errorCallBack),
                                       [this](Request& req, bool expired) { completeRequest(req, expired); });
    r->header = std::move(header);
    r->arrSign = std::move(arrSign);
    r->macId = std::move(macId);
    enqueue(std::move(r));
}

void WebserviceApi::callWebServiceUploadAvatar(Params params, CallBack callBack, ErrorCallBack errorCallBack,
                                               std::optional<Headers> header, Params arrSign, Params body)
{
    auto r = std::make_shared<Request>(std::move(params), std::move(callBack), std::move(errorCallBack),
                                       [this](Request& req, bool expired) { completeRequest(req, expired); });
    r->header = std::move(header);
    r->arrSign = std::move(arrSign);
    r->body = std::move(body);
    enqueue(std::move(r));
}

void WebserviceApi::call(Params params, ReplyCallBack onReply, std::optional<Headers> header, Params arrSign,
                         QString macId, Params body)
{
    auto r = std::make_shared<Request>(std::move(params), nullptr, nullptr,
                                       [this](Request& req, bool expired) { completeRequest(req, expired); });
    r->onReply = std::move(onReply);
    r->decode = [this](const QString& text) { return Decrypt(text); };
    r->header = std::move(header);
    r->arrSign = std::move(arrSign);
    r->macId = std::move(macId);
    r->body = std::move(body);
    enqueue(std::move(r));
}

// The request joins the queue even when it is sent at once, because an expired call is found there
// again for its second send. While a renewal runs it is only held, as its token is about to be
// replaced.
void WebserviceApi::enqueue(RequestPtr request)
{
    m_wsQueue.append(request);
    if (m_isRenewToken) {
        request->state = Request::State::Waiting;
        return;
    }
    send(request);
}

QString WebserviceApi::currentToken() const
{
    UserInfo* user = m_hub ? m_hub->userInfo() : nullptr;
    return user ? user->Token() : QString();
}

// Joins the values without separators. QJsonObject iterates by sorted key, so the order of
// insertion does not matter: {"b":"7","an":"Login"} with pi "2", ui "15", av "1.0", hi "H" and
// token "T" gives "Login72151.0HT". A change in this order changes the signature.
QString WebserviceApi::makeSigningText(const Params& params, const Params& arrSign, const QString& pi,
                                       const QString& ui, const QString& av, const QString& hi, const QString& token)
{
    QString text;
    auto appendValues = [&text](const QJsonObject& o) {
        for (auto it = o.begin(); it != o.end(); ++it)
            text += platform::json::toText(it.value());
    };
    if (!arrSign.isEmpty()) {
        appendValues(arrSign.first());
    } else {
        for (const QJsonObject& o : params)
            appendValues(o);
    }
    return text + pi + ui + av + hi + token;
}

// Reads the user, device and language anew for every send, so a repeated call carries the current
// token and a matching signature. Missing hub objects give empty texts or 0 instead of stopping
// the call.
void WebserviceApi::send(const RequestPtr& request)
{
    UserInfo* user = m_hub ? m_hub->userInfo() : nullptr;
    IDeviceInfo* device = m_hub ? m_hub->deviceInfo() : nullptr;
    AppInfo* app = m_hub ? m_hub->getAppInfo() : nullptr;

    const QString ci = QString::number(user ? user->ChannelID() : 0);
    const QString pi = device ? device->PlatformID() : QString();
    const QString ui = QString::number(user ? user->UserID() : 0);
    const QString av = device ? device->AppVersion() : QString();
    const QString hi = device ? device->HardwareID() : QString();
    const QString token = user ? user->Token() : QString();

    Fields fields;
    setField(fields, "ci", ci);
    setField(fields, "pi", pi);
    setField(fields, "ui", ui);
    setField(fields, "av", av);
    setField(fields, "hi", hi);
    setField(fields, "s", getMD5HashFromString(makeSigningText(request->params, request->arrSign, pi, ui, av, hi, token)));
    setField(fields, "bi", device ? device->BundleID() : QString());
    setField(fields, "l", app ? app->getKeyLanguage() : QString());
    setField(fields, "ai", ci);
    setField(fields, "mn", device ? device->ModelName() : QString());
    setField(fields, "mv", device ? device->ModelVersion() : QString());
    setField(fields, "ipl", QString());
    setField(fields, "co", device ? device->SimCountry() : QString());
    if (!request->macId.isEmpty())
        setField(fields, "mid", request->macId);
    // Call fields replace common ones of the same name (the scratch-card
    // series `s` stands in place of the signature: the server defines it so).
    for (const QJsonObject& o : request->params)
        for (auto it = o.begin(); it != o.end(); ++it)
            setField(fields, it.key(), platform::json::toText(it.value()));
    // Body fields come last and so replace any earlier field of the same name; they are not part
    // of the signature text.
    for (const QJsonObject& o : request->body)
        for (auto it = o.begin(); it != o.end(); ++it)
            setField(fields, it.key(), platform::json::toText(it.value()));

    request->sendCount += 1;
    // Kept so that completeRequest can tell an expiry of the current token from one of a token
    // that has been replaced meanwhile.
    request->tokenUsed = token;
    request->state = Request::State::InFlight;
    request->timedOut = false;
    // For a renewal this is the only lasting owner, as it is not in m_wsQueue.
    m_inFlight.insert(request);

    // The timer and reply handlers hold only a weak pointer, so they do not keep a finished
    // request alive.
    const std::weak_ptr<Request> weak = request;
    if (!platform::Network::isAllowedAddress(m_wsFullPath)) {
        // Answer on the event loop, as a failed load would.
        platform::post(m_guard.wrap([this, weak] {
            if (auto r = weak.lock()) {
                m_inFlight.erase(r);
                r->onLoadServiceSecurityError(TEXT_INSECURE_ADDRESS);
            }
        }));
        return;
    }

    const QByteArray encoded = formEncode(fields);
    QNetworkReply* reply = nullptr;
    auto& nam = platform::Network::serviceAccessManager();
    if (!request->header) {
        // The fields are appended directly, with no question mark added, so the configured address
        // must already end where they can follow.
        QNetworkRequest req = platform::Network::request(QUrl(m_wsFullPath + QString::fromLatin1(encoded)));
        reply = nam.get(req);
    } else {
        QNetworkRequest req = platform::Network::request(QUrl(m_wsFullPath));
        req.setRawHeader("Content-type", "application/x-www-form-urlencoded");
        req.setRawHeader("DeviceInfo", hi.toUtf8());
        req.setRawHeader("Country", "en");
        // setRawHeader replaces a header of the same name, so the caller's headers override the
        // three above.
        for (const auto& [name, value] : *request->header)
            req.setRawHeader(name, value);
        reply = nam.post(req, encoded);
    }
    request->reply = reply;
    // The abort comes on the next turn: never from within the reply's own signal.
    auto capSize = [reply] {
        // The announced length stops a large reply early. The count of bytes received covers
        // replies that announce none or a smaller one.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->property(TOO_LARGE_PROPERTY).toBool()
            || !((length.isValid() && length.toLongLong() > MAX_REPLY_BYTES) || reply->bytesAvailable() > MAX_REPLY_BYTES))
            return;
        // Marked at once, so that further signals do not post a second abort and replyBody can
        // name the real cause.
        reply->setProperty(TOO_LARGE_PROPERTY, true);
        platform::post([r = QPointer<QNetworkReply>(reply)] {
            if (r)
                r->abort();
        });
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, capSize);
    connect(reply, &QNetworkReply::readyRead, this, capSize);
    request->timeoutTimer = platform::Clock::instance().setTimeout(m_timeoutMs, [weak] {
        if (auto r = weak.lock()) {
            r->timeoutTimer = 0;
            if (r->reply) {
                // Set before abort(), which runs finishLoad straight away; otherwise the timeout
                // would be reported as a cancelled load.
                r->timedOut = true;
                r->reply->abort();
            }
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, weak, reply] { finishLoad(weak, reply); });
}

void WebserviceApi::finishLoad(const std::weak_ptr<Request>& weak, QNetworkReply* reply)
{
    // Comes before the early return, so a reply nobody waits for is freed too.
    reply->deleteLater();
    auto request = weak.lock();
    // A request can be sent twice; a reply that is not its current one must not answer it.
    if (!request || request->reply != reply)
        return;
    request->reply = nullptr;
    platform::Clock::instance().clear(request->timeoutTimer);
    request->timeoutTimer = 0;
    // Must come before the outcome is handed over, since that may send the same request again and
    // insert it anew. The local pointer keeps the request alive until then.
    m_inFlight.erase(request);
    auto body = replyBody(*reply, request->timedOut);
    if (!body) {
        qCInfo(lcWebservice).noquote() << "call" << request->action() << "failed:" << body.message();
        if (body.code() == ERROR_SECURITY)
            request->onLoadServiceSecurityError(body.message());
        else
            request->onLoadServiceIOError(body.message());
        return;
    }
    request->callWsComplete(std::move(body).take());
}

platform::Result<QByteArray> WebserviceApi::replyBody(QNetworkReply& reply, bool timedOut)
{
    using R = platform::Result<QByteArray>;
    // Timeout and size come before the network error, because both end in abort() and would
    // otherwise show up as a cancelled load.
    if (timedOut)
        return R::fail(ERROR_TIMEOUT, TEXT_TIMED_OUT);
    if (reply.property(TOO_LARGE_PROPERTY).toBool())
        return R::fail(ERROR_NETWORK, TEXT_TOO_LARGE);
    const auto error = reply.error();
    if (error != QNetworkReply::NoError)
        return R::fail(isSecurityError(error) ? ERROR_SECURITY : ERROR_NETWORK, loadErrorText(error));
    return reply.readAll();
}

// Decides how a call ends. With any reply but an expired token it is disposed and dequeued; after
// an expiry it is refused, sent again at once, or left to wait for the renewal.
void WebserviceApi::completeRequest(Request& request, bool tokenExpired)
{
    if (!tokenExpired) {
        request.dispose();
        removeFromQueue(request);
        return;
    }
    // The first send makes sendCount 1 and the one after a renewal makes it 2, so a second 1002
    // ends the call instead of starting an endless round of renewals.
    if (request.sendCount >= 2) {
        // Already sent again with a renewed token: no third send.
        qCInfo(lcWebservice).noquote() << "call" << request.action() << "refused after a token renewal";
        request.reportSignInLost(TEXT_TOKEN_EXPIRED);
        request.dispose();
        removeFromQueue(request);
        return;
    }
    // Example: two calls leave with token T1, and the first one's expiry brings T2. When the
    // second one's 1002 arrives late, T1 differs from T2, so it is sent again without another
    // renewal.
    if (!m_isRenewToken && request.tokenUsed != currentToken()) {
        // Sent before the token was renewed: send it again with the new one.
        for (const auto& r : m_wsQueue)
            if (r.get() == &request) {
                send(r);
                return;
            }
    }
    request.state = Request::State::Expired;
    // Only the first expiry starts the renewal; later ones find the flag set and just wait as
    // Expired.
    if (!m_isRenewToken) {
        m_isRenewToken = true;
        m_retryRenew = 0;
        reNewToken();
    }
}

void WebserviceApi::removeFromQueue(const Request& request)
{
    // Compares addresses, not content, because dispose() has already emptied the request.
    for (qsizetype i = 0; i < m_wsQueue.size(); ++i) {
        if (m_wsQueue[i].get() == &request) {
            m_wsQueue.removeAt(i);
            return;
        }
    }
}

// Sends the renewal directly, past enqueue(), which would hold it back behind the very renewal it
// carries out. Its completion step does nothing because it has no queue entry to remove.
void WebserviceApi::reNewToken()
{
    m_timeOutId = 0;
    m_retryRenew += 1;
    auto r = std::make_shared<Request>(Params{QJsonObject{{"an", RENEW_TOKEN}}, QJsonObject{{"tk", currentToken()}}},
                                       nullptr, nullptr, [](Request&, bool) {});
    r->onReply = [this](const WebReply& reply) { onRenewReply(reply); };
    r->isRenewal = true;
    send(r);
}

void WebserviceApi::onRenewReply(const WebReply& reply)
{
    // A load that fails, or a body that is not usable JSON, ends the renewal at once; only a
    // refusal from the server is tried again.
    if (!reply.received()) {
        onRenewFailed();
        return;
    }
    const auto token = reply.dataText();
    if (reply.handled() && token && !token->isEmpty()) {
        // The token must be stored before the waiting calls go out, since send() reads it from the
        // user.
        if (UserInfo* user = m_hub ? m_hub->userInfo() : nullptr)
            user->setToken(*token);
        resetRenewal();
        // Only the expired and the held requests go again; those still in
        // flight keep their own answer.
        const QList<RequestPtr> queue = m_wsQueue;
        for (const auto& req : queue)
            if (req->isActive && (req->state == Request::State::Expired || req->state == Request::State::Waiting))
                send(req);
        return;
    }
    // The count goes up with each attempt, so RETRY_MAX is the total including the first. With 3,
    // refusals one and two schedule another attempt and the third gives up.
    if (m_retryRenew < RETRY_MAX) {
        platform::Clock::instance().clear(m_timeOutId);
        m_timeOutId = platform::Clock::instance().setTimeout(RETRY_DELAY_MS, [this] { reNewToken(); });
        return;
    }
    // The server refused every renewal: the waiting calls' sign-in is void.
    giveUpRenewal(TEXT_RENEW_GAVE_UP, true);
}

void WebserviceApi::onRenewFailed() { giveUpRenewal(TEXT_RENEW_FAILED, false); }

void WebserviceApi::resetRenewal()
{
    m_isRenewToken = false;
    m_retryRenew = 0;
    platform::Clock::instance().clear(m_timeOutId);
    m_timeOutId = 0;
}

void WebserviceApi::giveUpRenewal(const QString& text, bool refused)
{
    // Done before any callback runs, so that a call made from one is sent at once and not held for
    // a renewal that is over.
    resetRenewal();
    qCInfo(lcWebservice).noquote() << "token renewal ended:" << text;
    if (IPopupNotify* popup = m_hub ? m_hub->popupNotify() : nullptr)
        popup->showNotifyAccept(text, {}, false);
    // The requests that waited on the renewal get their one answer now.
    const QList<RequestPtr> queue = m_wsQueue;
    // Works on a copy, because removeFromQueue and the callbacks can change m_wsQueue during the
    // loop. Calls still in flight are passed over and keep their own answer.
    for (const auto& req : queue) {
        if (!req->isActive || (req->state != Request::State::Expired && req->state != Request::State::Waiting))
            continue;
        // A refusal voids the sign-in; a renewal that got no reply is reported as a plain error,
        // which says nothing about the account.
        if (refused)
            req->reportSignInLost(text);
        else
            req->reportError(text);
        // Must follow the report, as it drops the callbacks the report needs.
        req->dispose();
        removeFromQueue(*req);
    }
}

// Hashes the UTF-16 code units, low byte first and without a byte order mark: "A" gives the bytes
// 41 00 and the euro sign, U+20AC, gives AC 20. getMD5HashFromString hashes UTF-8 instead, so the
// two differ even for plain letters and cannot replace each other.
QString WebserviceApi::md5HashPassword(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return platform::crypto::md5Hex(bytes);
}

QString WebserviceApi::getMD5HashFromString(const QString& text) { return platform::crypto::md5Hex(text.toUtf8()); }

// Uses the key that init() took from the hub's configuration, so a text decoded earlier than that
// is decoded with the initial key.
QString WebserviceApi::Decrypt(const QString& text) const { return WebService::decrypt(text, m_decryptKey); }

} // namespace mirvo
