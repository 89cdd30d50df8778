#pragma once

#include "game/api/ReplyReader.h"
#include "general/contract/WebReply.h"
#include "platform/runtime/Clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace mirvo {

// One call of the web-service client, from the moment it is made until it
// is finished. Created only by WebserviceApi.
class Request {
public:
    using Params = QList<QJsonObject>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using CallBack = std::function<void(const QJsonValue& reply)>;
    using ErrorCallBack = std::function<void(const QString& message)>;
    // The typed road: one WebReply, a reply or none, in place of both callbacks.
    using ReplyCallBack = std::function<void(const WebReply& reply)>;
    // The client's completion step: (request, the token had expired).
    using CompleteRequest = std::function<void(Request& request, bool tokenExpired)>;

    enum class State {
        Waiting,  // held while a token renewal is under way
        InFlight, // sent, no answer yet
        Expired,  // answered 1002, waits for the renewal to send it again
        Finished,
    };

    Request(Params params, CallBack callBack, ErrorCallBack errorCallBack, CompleteRequest completeRequest);

    // The load's outcomes.
    void callWsComplete(const QByteArray& body);
    void onLoadServiceIOError(const QString& message);
    void onLoadServiceSecurityError(const QString& message);
    // Calls errorCallBack (or answers onReply with no reply) with the text;
    // an error it raises is caught.
    void reportError(const QString& message);
    // The token expired and could not be renewed: onReply answers a refusal
    // that voids the sign-in (ReplyReader::signInLost); errorCallBack, of the
    // untyped road, gets the text.
    void reportSignInLost(const QString& message);
    // Drops the callbacks, the completion step and the headers.
    void dispose();

    Params params;
    CallBack callBack;
    ErrorCallBack errorCallBack;
    // When set, the call answers here (through ReplyReader with `decode`)
    // and callBack and errorCallBack are not used.
    ReplyCallBack onReply;
    ReplyReader::Decoder decode;
    CompleteRequest completeRequest;
    std::optional<Headers> header;
    bool isActive = true;
    int Id;

    // Kept so that a request sent again is built exactly as the first time.
    Params arrSign;
    QString macId;
    Params body;

    // The token renewal's own request: its reply goes to callBack whatever r holds.
    bool isRenewal = false;
    State state = State::Waiting;
    int sendCount = 0;
    QString tokenUsed;
    platform::TimerId timeoutTimer = 0;
    QPointer<QNetworkReply> reply;
    bool timedOut = false;

    QString action() const;

    static inline const QString API_DATA_EMPTY = QStringLiteral("Api data empty");
    static inline const QString API_DATA_INVALID = QStringLiteral("Api data invalid");

private:
    // Hands a parsed reply to the caller's callback, containing what it throws.
    void deliver(const QJsonValue& parsed);
    static int s_nextId;
};

} // namespace mirvo
