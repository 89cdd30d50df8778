#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace mirvo {
class IPreloader;
class UserInfo;
class ReplyFields;
class WebReply;
} // namespace mirvo

namespace mirvo::lobby {

// The Lobby's account calls ("gu", "lf", "rf", "pn", "pf"), the local
// sign-out and the take-over of a cached user record. Class-level state that
// lives as long as the loaded Lobby module.
class LoginApi {
public:
    using Hook = std::function<void()>;
    using SuccessHook = std::function<void(bool isUpdateHaveDeposit)>;
    using OnSuccess = std::function<void()>;
    using OnSignedIn = std::function<void(const QString& nickName, const QString& password)>;
    using OnError = std::function<void(int code)>;
    // A reply that is neither a sign-in nor a refusal (an enciphered payload).
    using OnNoAnswer = std::function<void()>;

    static inline SuccessHook callBackSuccess;
    static inline Hook callBackRegisterSuccess;
    static inline Hook callBackSuccessByCache;
    static inline Hook callBackLogout;
    static inline Hook callBackError;
    static inline UserInfo* userInfo = nullptr;
    // The last known coin balance: the user record's (0 without one), which
    // every reply that carries a balance sets.
    static double myCoin();
    static inline double jackpotNum = 0;
    static inline QString macIdAddress;
    // The hub whose web-service client carries the calls; set by the Lobby.
    static inline IPreloader* hub = nullptr;

    static void onUpdateUserInfo(const QString& token, OnSuccess onSuccess, OnError onError);
    // `password` is the digest the server expects (md5HashPassword), never the typed text.
    static void onCallSignIn(const QString& userName, const QString& password, const QString& pushToken,
                             OnSignedIn onSuccess, OnError onError, OnNoAnswer onNoAnswer = {});
    static void onCallSignUp(const QString& userName, const QString& displayName, const QString& password,
                             const QString& capchar, const QString& pushToken, OnSignedIn onSuccess, OnError onError,
                             OnNoAnswer onNoAnswer = {});
    static void onCallPlayNow(const QString& pushToken, OnSuccess onSuccess, OnError onError,
                              OnNoAnswer onNoAnswer = {});
    static void onCallFacebookStep2(int typeLogin, const QString& accessToken, const QString& pushToken,
                                    OnSuccess onSuccess, OnError onFail, OnNoAnswer onNoAnswer = {});
    static void onCallLoginByCache(const QJsonObject& dataObj);
    static void onCallLogout(OnSuccess onSuccess, std::function<void(const QString&)> onFail = {});

    static void getCaptchaRegister(OnSuccess, OnError) {}
    static QJsonObject* getOptionRegister(const QString&, const QString&, const QString&, const QString&)
    {
        return nullptr;
    }
    static void callServiceAPI(QJsonObject& option, OnSuccess, OnError);

    // What one reply means for one action (the reply table). A success
    // whose d is no usable user record is no sign-in: it is refused with the
    // 6666 code.
    enum class Outcome { Ignored, SignIn, SignInNewAccount, Error };
    static Outcome classify(const QString& action, const WebReply& reply, int* code);
    // A user record names its player: `ui` a whole number above 0.
    static bool hasUsableUser(const ReplyFields& record);

    // "Sign in" of the reply table: the user record parses d (for "gu" with
    // the cached token put in), which sets the balance, then the Lobby's hooks.
    static void signInFromReply(const QString& action, const WebReply& reply, bool newAccount,
                                const QString& token = {});

    // Asks the server for the balance ("gu") after a change whose reply did
    // not carry it; the record takes `oi` and `vl` of the answer when they
    // are numbers, and nothing else changes. `done` runs after the answer.
    static void refreshBalance(OnSuccess done = {});

    // Tests: forget hooks, user and balances.
    static void reset();
};

} // namespace mirvo::lobby
