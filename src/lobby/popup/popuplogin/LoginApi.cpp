#include "lobby/popup/popuplogin/LoginApi.h"

#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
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

int codeOf(const QJsonObject& reply) { return int(json::toNumber(reply.value(K::CODE))); }

// Sends the call; a missing client answers as a transport failure on the next turn.
void send(IWebService::Params params, IWebService::CallBack onReply, std::function<void()> onTransportFailure,
          bool withMacId)
{
    IWebService* ws = service();
    if (!ws) {
        platform::post(std::move(onTransportFailure));
        return;
    }
    ws->callWebService(std::move(params), std::move(onReply),
                       [f = std::move(onTransportFailure)](const QString&) { f(); },
                       withMacId ? LoginApi::macIdAddress : QString());
}

// A sign-in reply: the account it signs in is taken on (true), or a refusal
// goes to onError; a reply for nobody does nothing.
bool takeSignIn(const QString& action, const QJsonValue& v, const LoginApi::OnError& onError,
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
    LoginApi::signInFromReply(action, v.toObject(), outcome == LoginApi::Outcome::SignInNewAccount);
    return true;
}
} // namespace

LoginApi::Outcome LoginApi::classify(const QString& action, const QJsonValue& replyValue, int* codeOut)
{
    const QJsonObject reply = replyValue.toObject();
    const int code = codeOf(reply);
    if (codeOut)
        *codeOut = code;
    if (K::isEnciphered(reply.value(K::DATA)))
        return Outcome::Ignored;
    const bool r1 = json::toNumber(reply.value(K::RESULT)) == 1;
    if (action == QLatin1String("gu"))
        return code == K::SUCCESS ? Outcome::SignIn : Outcome::Error; // r is not tested
    if (!r1)
        return Outcome::Error;
    if (action == QLatin1String("lf"))
        return code == K::SUCCESS ? Outcome::SignIn : Outcome::Error;
    if (action == QLatin1String("rf"))
        return code == K::SUCCESS ? Outcome::SignInNewAccount : Outcome::Error;
    // "pn", "pf": an existing account (5) signs in, a new one (0) also registers.
    if (code == K::CODE_REGISTER)
        return Outcome::SignInNewAccount;
    if (code == K::CODE_LOGIN)
        return Outcome::SignIn;
    return Outcome::Error;
}

void LoginApi::signInFromReply(const QString& action, const QJsonObject& reply, bool newAccount, const QString& token)
{
    QJsonObject d = reply.value(K::DATA).toObject();
    const bool refresh = action == QLatin1String("gu");
    if (refresh)
        d.insert(K::TOKEN, token);
    if (userInfo)
        userInfo->parseDataLogin(d);
    myCoin = json::toNumber(d.value(K::COIN));
    if (!std::isfinite(myCoin))
        myCoin = 0;
    if (refresh) {
        jackpotNum = json::toNumber(d.value(K::JACKPOT_NUMBER));
        if (!std::isfinite(jackpotNum))
            jackpotNum = 0;
    }
    if (callBackSuccess)
        callBackSuccess(!refresh);
    if (newAccount && callBackRegisterSuccess)
        callBackRegisterSuccess();
}

void LoginApi::onUpdateUserInfo(const QString& token, OnSuccess onSuccess, OnError onError)
{
    send({QJsonObject{{"an", "gu"}}},
         [token, onSuccess, onError](const QJsonValue& v) {
             int code = 0;
             switch (classify("gu", v, &code)) {
             case Outcome::Ignored:
                 return;
             case Outcome::SignIn:
             case Outcome::SignInNewAccount:
                 signInFromReply("gu", v.toObject(), false, token);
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
         [action, onSuccess, onError, onNoAnswer](const QJsonValue& v) {
             if (!takeSignIn(action, v, onError, onNoAnswer))
                 return;
             const QJsonObject d = v.toObject().value(K::DATA).toObject();
             if (onSuccess)
                 onSuccess(json::textOr(d, K::NICK_NAME), json::textOr(d, K::PASSWORD));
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
         [action, onSuccess, onError, onNoAnswer](const QJsonValue& v) {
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
    myCoin = json::toNumber(dataObj.value(K::COIN));
    if (!std::isfinite(myCoin))
        myCoin = 0;
    if (callBackSuccessByCache)
        callBackSuccessByCache();
}

void LoginApi::onCallLogout(OnSuccess onSuccess, std::function<void(const QString&)>)
{
    myCoin = 0;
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
    myCoin = 0;
    jackpotNum = 0;
    macIdAddress.clear();
    hub = nullptr;
}

} // namespace mirvo::lobby
