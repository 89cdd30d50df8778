#include "lobby/popup/popuplogin/LoginApi.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/UserInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/Json.h"

#include <QUrl>

#include <cmath>

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {

IWebService* service() { return LoginApi::hub ? LoginApi::hub->webService() : nullptr; }

// Calls that carry a password go over HTTPS only.
bool serviceIsHttps()
{
    if (!LoginApi::hub)
        return false;
    const QUrl url(json::textOr(LoginApi::hub->getConfigData(), "wsFullPath"));
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Sends the call; a missing client answers as a transport failure on the next turn.
void send(IWebService::Params params, std::function<void(const WebReply&)> onReply,
          std::function<void()> onTransportFailure, bool withMacId)
{
    IWebService* ws = service();
    if (!ws) {
        platform::post(std::move(onTransportFailure));
        return;
    }
    IWebService::CallOptions options;
    if (withMacId)
        options.macId = LoginApi::macIdAddress;
    ws->call(std::move(params),
             [onReply = std::move(onReply), f = std::move(onTransportFailure)](const WebReply& reply) {
                 if (!reply.received())
                     f();
                 else
                     onReply(reply);
             },
             std::move(options));
}

// A sign-in reply: the account it signs in is taken on (true), or a refusal
// goes to onError; a reply for nobody does nothing.
bool takeSignIn(const QString& action, const WebReply& v, const LoginApi::OnError& onError,
                const LoginApi::OnNoAnswer& onNoAnswer)
{
    int code = 0;
    const auto outcome = LoginApi::classify(action, v, &code);
    if (outcome == LoginApi::Outcome::Ignored) {
        if (onNoAnswer)
            onNoAnswer();
        return false;
    }
    if (outcome == LoginApi::Outcome::Error) {
        if (onError)
            onError(code);
        return false;
    }
    LoginApi::signInFromReply(action, v, outcome == LoginApi::Outcome::SignInNewAccount);
    return true;
}
} // namespace

bool LoginApi::hasUsableUser(const ReplyFields& record)
{
    // The player id as a number or as the decimal text a cached record holds.
    std::optional<int> id = record.int32(K::USER_ID);
    if (!id)
        if (const auto text = record.text(K::USER_ID)) {
            bool ok = false;
            const int n = text->trimmed().toInt(&ok);
            if (ok)
                id = n;
        }
    return id && *id > 0;
}

double LoginApi::myCoin() { return userInfo ? userInfo->Coin() : 0; }

LoginApi::Outcome LoginApi::classify(const QString& action, const WebReply& reply, int* codeOut)
{
    if (codeOut)
        *codeOut = reply.noticeCode();
    if (reply.enciphered())
        return Outcome::Ignored;
    const auto outcome = [&] {
        if (action == QLatin1String("gu"))
            return reply.codeIs(K::SUCCESS) ? Outcome::SignIn : Outcome::Error; // r is not tested
        if (!reply.handled())
            return Outcome::Error;
        if (action == QLatin1String("lf"))
            return reply.codeIs(K::SUCCESS) ? Outcome::SignIn : Outcome::Error;
        if (action == QLatin1String("rf"))
            return reply.codeIs(K::SUCCESS) ? Outcome::SignInNewAccount : Outcome::Error;
        // "pn", "pf": an existing account (5) signs in, a new one (0) also registers.
        if (reply.codeIs(K::CODE_REGISTER))
            return Outcome::SignInNewAccount;
        if (reply.codeIs(K::CODE_LOGIN))
            return Outcome::SignIn;
        return Outcome::Error;
    }();
    const auto record = reply.dataObject();
    if (outcome != Outcome::Error && !(record && hasUsableUser(*record))) {
        // A success without the account's record (no d, null, a text, a list,
        // a record without its player id) signs nobody in: it would store
        // player 0 and lose the token. It is reported as no usable reply.
        if (codeOut)
            *codeOut = K::ERROR_CODE_API_NOT_RETURN_CALLBACK;
        return Outcome::Error;
    }
    return outcome;
}

void LoginApi::signInFromReply(const QString& action, const WebReply& reply, bool newAccount, const QString& token)
{
    QJsonObject d = reply.data().raw();
    const bool refresh = action == QLatin1String("gu");
    if (refresh)
        d.insert(K::TOKEN, token);
    if (userInfo)
        userInfo->parseDataLogin(d);
    if (refresh)
        jackpotNum = reply.data().int32(K::JACKPOT_NUMBER).value_or(0); // absent: 0
    if (callBackSuccess)
        callBackSuccess(!refresh);
    if (newAccount && callBackRegisterSuccess)
        callBackRegisterSuccess();
}

void LoginApi::refreshBalance(OnSuccess done)
{
    send({QJsonObject{{"an", "gu"}}},
         [done](const WebReply& reply) {
             if (!reply.enciphered() && reply.codeIs(K::SUCCESS) && userInfo)
                 userInfo->setBalance(reply.data().number(K::COIN), reply.data().int32(K::VIP_LEVEL));
             if (done)
                 done();
         },
         [done] {
             if (done)
                 done();
         },
         false);
}

void LoginApi::onUpdateUserInfo(const QString& token, OnSuccess onSuccess, OnError onError)
{
    send({QJsonObject{{"an", "gu"}}},
         [token, onSuccess, onError](const WebReply& v) {
             int code = 0;
             switch (classify("gu", v, &code)) {
             case Outcome::Ignored:
                 return;
             case Outcome::SignIn:
             case Outcome::SignInNewAccount:
                 signInFromReply("gu", v, false, token);
                 if (onSuccess)
                     onSuccess();
                 return;
             case Outcome::Error:
                 if (onError)
                     onError(code);
                 return;
             }
         },
         [onError] {
             if (onError)
                 onError(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
             if (callBackError)
                 callBackError();
         },
         false);
}

namespace {
void signInCall(const QString& action, IWebService::Params params, LoginApi::OnSignedIn onSuccess,
                LoginApi::OnError onError, bool reportTransport, LoginApi::OnNoAnswer onNoAnswer)
{
    if (!serviceIsHttps()) {
        // A password never leaves the device in the clear.
        platform::post([onError] {
            if (onError)
                onError(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
        });
        return;
    }
    send(std::move(params),
         [action, onSuccess, onError, onNoAnswer](const WebReply& v) {
             if (!takeSignIn(action, v, onError, onNoAnswer))
                 return;
             const ReplyFields d = v.data();
             if (onSuccess)
                 onSuccess(d.text(K::NICK_NAME).value_or(QString()), d.text(K::PASSWORD).value_or(QString()));
         },
         [onError, reportTransport] {
             if (onError)
                 onError(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
             if (reportTransport && LoginApi::callBackError)
                 LoginApi::callBackError();
         },
         true);
}
} // namespace

void LoginApi::onCallSignIn(const QString& userName, const QString& password, const QString& pushToken,
                            OnSignedIn onSuccess, OnError onError, OnNoAnswer onNoAnswer)
{
    signInCall("lf",
               {QJsonObject{{"an", "lf"}}, QJsonObject{{"nn", userName}}, QJsonObject{{"pw", password}},
                QJsonObject{{"pt", pushToken}}},
               std::move(onSuccess), std::move(onError), true, std::move(onNoAnswer));
}

void LoginApi::onCallSignUp(const QString& userName, const QString& displayName, const QString& password,
                            const QString& capchar, const QString& pushToken, OnSignedIn onSuccess, OnError onError,
                            OnNoAnswer onNoAnswer)
{
    signInCall("rf",
               {QJsonObject{{"an", "rf"}}, QJsonObject{{"nn", userName}}, QJsonObject{{"dn", displayName}},
                QJsonObject{{"pw", password}}, QJsonObject{{"cc", capchar}}, QJsonObject{{"pt", pushToken}}},
               std::move(onSuccess), std::move(onError), false, std::move(onNoAnswer));
}

namespace {
void plainSignIn(const QString& action, IWebService::Params params, LoginApi::OnSuccess onSuccess,
                 LoginApi::OnError onError, LoginApi::OnNoAnswer onNoAnswer)
{
    send(std::move(params),
         [action, onSuccess, onError, onNoAnswer](const WebReply& v) {
             if (takeSignIn(action, v, onError, onNoAnswer) && onSuccess)
                 onSuccess();
         },
         [onError] {
             if (onError)
                 onError(K::ERROR_CODE_API_NOT_RETURN_CALLBACK);
         },
         true);
}
} // namespace

void LoginApi::onCallPlayNow(const QString& pushToken, OnSuccess onSuccess, OnError onError, OnNoAnswer onNoAnswer)
{
    plainSignIn("pn", {QJsonObject{{"an", "pn"}}, QJsonObject{{"pt", pushToken}}}, std::move(onSuccess),
                std::move(onError), std::move(onNoAnswer));
}

void LoginApi::onCallFacebookStep2(int typeLogin, const QString& accessToken, const QString& pushToken,
                                   OnSuccess onSuccess, OnError onFail, OnNoAnswer onNoAnswer)
{
    plainSignIn("pf",
                {QJsonObject{{"an", "pf"}}, QJsonObject{{"at", accessToken}}, QJsonObject{{"pt", pushToken}},
                 QJsonObject{{"oid", typeLogin}}},
                std::move(onSuccess), std::move(onFail), std::move(onNoAnswer));
}

void LoginApi::onCallLoginByCache(const QJsonObject& dataObj)
{
    if (userInfo)
        userInfo->parseDataLogin(dataObj);
    if (callBackSuccessByCache)
        callBackSuccessByCache();
}

void LoginApi::onCallLogout(OnSuccess onSuccess, std::function<void(const QString&)>)
{
    if (userInfo)
        userInfo->setBalance(0.0);
    if (onSuccess)
        onSuccess();
    if (callBackLogout)
        callBackLogout();
}

void LoginApi::callServiceAPI(QJsonObject& option, OnSuccess, OnError)
{
    for (const char* key : {"PushToken", "AdsID", "utm_source", "utm_campaign"})
        option.insert(QString::fromLatin1(key), QString());
}

void LoginApi::reset()
{
    callBackSuccess = nullptr;
    callBackRegisterSuccess = nullptr;
    callBackSuccessByCache = nullptr;
    callBackLogout = nullptr;
    callBackError = nullptr;
    userInfo = nullptr;
    jackpotNum = 0;
    macIdAddress.clear();
    hub = nullptr;
}

} // namespace mirvo::lobby
