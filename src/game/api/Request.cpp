/*
 * Carries one call from its load's outcome to the caller's callback and then to the client's
 * completion step. A parsed reply is delivered unless it says the token expired; in that case the
 * caller hears nothing yet and the completion step decides what happens next. The flag isActive
 * guards both ends, and dispose() clears it, so a finished request ignores later outcomes.
 */
#include "game/api/Request.h"

#include "platform/runtime/Json.h"

#include <QLoggingCategory>

#include <exception>

namespace mirvo {

Q_DECLARE_LOGGING_CATEGORY(lcWebservice)

int Request::s_nextId = 0;

Request::Request(Params params_, CallBack callBack_, ErrorCallBack errorCallBack_, CompleteRequest completeRequest_)
    : params(std::move(params_)),
      callBack(std::move(callBack_)),
      errorCallBack(std::move(errorCallBack_)),
      completeRequest(std::move(completeRequest_)),
      Id(s_nextId++)
{
}

QString Request::action() const
{
    return params.isEmpty() ? QString() : platform::json::toText(params.first().value("an"));
}

void Request::callWsComplete(const QByteArray& body)
{
    if (!isActive)
        return;
    bool expired = false;
    const auto parsed = platform::json::parse(body);
    if (!parsed) {
        qCInfo(lcWebservice).noquote() << "reply to" << action() << "is not JSON";
        reportError(API_DATA_INVALID);
    } else if (parsed->isNull()) {
        reportError(API_DATA_EMPTY);
    } else {
        // A renewal's own reply is delivered even when it says 1002; otherwise a refused renewal
        // would ask for another renewal.
        expired = !isRenewal && ReplyReader::isTokenExpired(*parsed);
        if (!expired)
            deliver(*parsed);
    }
    // Checked again because the callback may have ended this request, for example by destroying
    // the client that the completion step points to.
    if (isActive && completeRequest) {
        const CompleteRequest step = completeRequest;
        step(*this, expired);
    }
}

void Request::deliver(const QJsonValue& parsed)
{
    // The caller's callback must not take the client down with it.
    try {
        if (onReply) {
            // The copy keeps the function alive while it runs, since dispose() called from inside
            // it would clear the member.
            const ReplyCallBack cb = onReply;
            cb(ReplyReader::read(parsed, decode));
        } else if (callBack) {
            const CallBack cb = callBack;
            cb(parsed);
        }
    } catch (const std::exception& e) {
        qCWarning(lcWebservice).noquote() << "callback of" << action() << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcWebservice).noquote() << "callback of" << action() << "failed";
    }
}

void Request::onLoadServiceIOError(const QString& message)
{
    if (!isActive)
        return;
    reportError(message);
    if (isActive && completeRequest) {
        const CompleteRequest step = completeRequest;
        step(*this, false);
    }
}

void Request::onLoadServiceSecurityError(const QString& message) { onLoadServiceIOError(message); }

void Request::reportError(const QString& message)
{
    try {
        if (onReply) {
            const ReplyCallBack cb = onReply;
            cb(WebReply::noReply(message));
        } else if (errorCallBack) {
            const ErrorCallBack cb = errorCallBack;
            cb(message);
        }
    } catch (...) {
        qCWarning(lcWebservice).noquote() << "error callback of" << action() << "failed";
    }
}

void Request::reportSignInLost(const QString& message)
{
    // The untyped callbacks have no envelope to carry a code, so they get the text alone.
    if (!onReply) {
        reportError(message);
        return;
    }
    try {
        const ReplyCallBack cb = onReply;
        cb(ReplyReader::signInLost(message));
    } catch (...) {
        qCWarning(lcWebservice).noquote() << "callback of" << action() << "failed";
    }
}

// Repeating this is harmless, as it only clears. It also empties params, so action() gives an
// empty text afterwards.
void Request::dispose()
{
    callBack = nullptr;
    errorCallBack = nullptr;
    onReply = nullptr;
    decode = nullptr;
    completeRequest = nullptr;
    header.reset();
    params.clear();
    body.clear();
    arrSign.clear();
    isActive = false;
    state = State::Finished;
}

} // namespace mirvo
