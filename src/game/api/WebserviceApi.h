#pragma once

#include "game/api/Request.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Result.h"

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>

class QNetworkAccessManager;

namespace mirvo {

class IPreloader;

// The single client of the portal's web service. A call names its action and
// fields as an ordered list of one-key objects; the client adds the device and
// user fields and the MD5 signature `s`, sends the request, parses the JSON
// reply and hands it to the caller. When the sign-in token has expired (r
// 1002) it renews the token with "ReNewToken", holds the calls made meanwhile
// and sends the expired ones again with the new token.
//
// Every call ends in exactly one answer: callBack with a reply whose r is not
// 1002, or errorCallBack with a short text that holds neither the address nor
// the fields (a time-out, a failed load, a body that is not JSON, "null", a
// renewal that gave up). The service address must pass
// platform::Network::isAllowedAddress (HTTPS; loopback HTTP where tests allow it).
class WebserviceApi : public QObject {
public:
    using Params = Request::Params;
    using Headers = Request::Headers;
    using CallBack = Request::CallBack;
    using ErrorCallBack = Request::ErrorCallBack;
    using ReplyCallBack = Request::ReplyCallBack;

    static inline const QString AuthenLogin = QStringLiteral("lgapimob");
    static inline const QString AuthenLogout = QStringLiteral("LogoutApi");
    static inline const QString AuthenPlayNow = QStringLiteral("RegisterInstantPlayApi");
    static inline const QString AuthenRegister = QStringLiteral("RegisterApi");
    static inline const QString MiscCreateCaptCha = QStringLiteral("CreateCaptcha");
    static inline const QString DataGetEventBannerInfo = QStringLiteral("GetEventBannerInfo");
    static inline const QString DataGetHistoryCoin = QStringLiteral("GetHistoryCoin");
    static inline const QString DataEventBoxTop = QStringLiteral("EventBoxTop");
    static inline const QString DataGetOfflineMessage = QStringLiteral("GetOfflineMessage");
    static inline const QString EventsGiftCode = QStringLiteral("EventsGiftCode");
    static inline const QString EventsInfo = QStringLiteral("GetEventInfos");
    static inline const QString EventsInfoDetail = QStringLiteral("GetEventInfoDetail");
    static inline const QString UserGuideInfos = QStringLiteral("GetGuideInfos");

    static inline const QString RENEW_TOKEN = QStringLiteral("ReNewToken");
    static constexpr int RETRY_MAX = 3;
    static constexpr double RETRY_DELAY_MS = 1000;
    static constexpr double DEFAULT_TIMEOUT_MS = 30000;
    // A reply larger than this fails as a network error before more of it is read.
    static constexpr qint64 MAX_REPLY_BYTES = qint64(4) << 20;
    // Configuration key of the payload decoder's key (shared with the server).
    static inline const QString DECRYPT_KEY_SETTING = QStringLiteral("decryptKey");

    static inline const QString TEXT_RENEW_GAVE_UP = QStringLiteral("Do not try renew token!");
    static inline const QString TEXT_RENEW_FAILED = QStringLiteral("Server renew token fail!");
    static inline const QString TEXT_TIMED_OUT = QStringLiteral("Request timed out");
    static inline const QString TEXT_TOKEN_EXPIRED = QStringLiteral("Token expired");
    static inline const QString TEXT_INSECURE_ADDRESS = QStringLiteral("Service address is not secure");
    static inline const QString TEXT_TOO_LARGE = QStringLiteral("Network error (reply too large)");

    // Why a load gave no reply body.
    static inline const QString ERROR_TIMEOUT = QStringLiteral("timeout");
    static inline const QString ERROR_SECURITY = QStringLiteral("security");
    static inline const QString ERROR_NETWORK = QStringLiteral("network");
    // The body of a finished load, or why there is none (the text holds
    // neither the address nor the fields).
    static platform::Result<QByteArray> replyBody(QNetworkReply& reply, bool timedOut);

    static WebserviceApi& getInstance();
    // Tests: drops the instance (pending loads are abandoned without answers).
    static void resetForTests();

    ~WebserviceApi() override;

    void init(IPreloader* hub, const QString& wsFullPath, const QStringList& apiNontoken);

    void callWebService(Params params, CallBack callBack, ErrorCallBack errorCallBack,
                        std::optional<Headers> header = std::nullopt, Params arrSign = {}, QString macId = {});
    // As callWebService; `body` fields are added after signing and not signed.
    void callWebServiceUploadAvatar(Params params, CallBack callBack, ErrorCallBack errorCallBack,
                                    std::optional<Headers> header = std::nullopt, Params arrSign = {},
                                    Params body = {});

    // The typed road: as callWebService (with `body`, as the upload), but the
    // one answer is a WebReply, its envelope read by ReplyReader with this
    // client's decoder; a call without a reply answers WebReply::noReply.
    void call(Params params, ReplyCallBack onReply, std::optional<Headers> header = std::nullopt,
              Params arrSign = {}, QString macId = {}, Params body = {});

    // MD5 of the UTF-16LE bytes, lower-case hex: the form passwords are sent in.
    static QString md5HashPassword(const QString& text);
    // MD5 of the UTF-8 bytes, lower-case hex.
    static QString getMD5HashFromString(const QString& text);
    // Decodes an encoded payload with the configured key.
    QString Decrypt(const QString& text) const;
    void setDecryptKey(const QString& key) { m_decryptKey = key; }
    void setRequestTimeout(double ms) { m_timeoutMs = ms; }

    // The signing text: the values of the first signing-list object (or of
    // every params object), then pi, ui, av, hi and the token.
    static QString makeSigningText(const Params& params, const Params& arrSign, const QString& pi, const QString& ui,
                                   const QString& av, const QString& hi, const QString& token);

    const QString& wsFullPath() const { return m_wsFullPath; }
    const QStringList& apiNontoken() const { return m_apiNontoken; }
    bool isRenewToken() const { return m_isRenewToken; }
    int retryRenew() const { return m_retryRenew; }
    // The pending renewal retry's timer; 0 when none is pending.
    platform::TimerId timeOutId() const { return m_timeOutId; }
    qsizetype queueSize() const { return m_wsQueue.size(); }

private:
    // Only getInstance() makes one ("WebserviceApi ... use getInstance()"): a second
    // construction does not compile, so nothing throws across a library.
    WebserviceApi();
    using RequestPtr = std::shared_ptr<Request>;
    void enqueue(RequestPtr request);
    void send(const RequestPtr& request);
    void finishLoad(const std::weak_ptr<Request>& weak, QNetworkReply* reply);
    void completeRequest(Request& request, bool tokenExpired);
    void removeFromQueue(const Request& request);
    void reNewToken();
    void onRenewReply(const WebReply& reply);
    void onRenewFailed();
    void resetRenewal();
    // Ends a renewal: every held call answers once, as a void sign-in when
    // the server refused the renewal (`refused`), else as no reply.
    void giveUpRenewal(const QString& text, bool refused);
    QString currentToken() const;

    IPreloader* m_hub = nullptr;
    QString m_wsFullPath;
    QStringList m_apiNontoken;
    QString m_decryptKey;
    double m_timeoutMs = DEFAULT_TIMEOUT_MS;
    QList<RequestPtr> m_wsQueue;
    std::set<RequestPtr> m_inFlight;
    bool m_isRenewToken = false;
    int m_retryRenew = 0;
    platform::TimerId m_timeOutId = 0;
    QNetworkAccessManager* m_nam = nullptr;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo
