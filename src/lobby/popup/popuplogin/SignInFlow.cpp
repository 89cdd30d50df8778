/*
 * Sends the sign-in requests and carries each answer to its end: finishSignIn or
 * completeUserPassSignIn on success, onCallBackApiFailed when the API refuses or does not reply.
 * Facebook and Google take two steps, first a provider token kept in AppInfo, then sendSocial,
 * which signs in with it. Request callbacks hold the flow by shared_ptr and so keep it alive until
 * they are dropped; provider listeners hold it weakly. The sign-in methods call shared_from_this,
 * so the flow must already be owned by a shared_ptr.
 */
#include "lobby/popup/popuplogin/SignInFlow.h"

#include "general/contract/IOneSignal.h"
#include "general/contract/IPreloader.h"
#include "general/contract/IWebService.h"
#include "general/state/AppInfo.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "lobby/popup/popuplogin/RememberPass.h"
#include "platform/extensions/SocialSignIn.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

using K = JsonKeys;

SignInFlow::SignInFlow(IPreloader* hub, const std::shared_ptr<PopupManager>& main,
                       const std::shared_ptr<PopupManager>& own)
    : preloader(hub), m_main(main), m_own(own)
{
}

// Both services know the listener by this object's address, so it has to be withdrawn before the
// address becomes invalid.
SignInFlow::~SignInFlow() { stopListening(); }

void SignInFlow::stopListening()
{
    platform::FacebookSignIn::service().unlisten(this);
    platform::GoogleSignIn::service().unlisten(this);
}

// The login popup's own layer comes first; the Lobby's layer is used only once the own one is
// gone.
void SignInFlow::busyOn()
{
    // Up until an answer or the popup's closing: no self-hide on these paths.
    if (auto own = m_own.lock())
        own->showWaiting(false, false);
    else if (auto main = m_main.lock())
        main->showWaiting(false, false);
}

// Looks the layer up afresh instead of remembering the one busyOn used, so a popup closed during
// the request moves this call to the Lobby's layer.
void SignInFlow::busyOff()
{
    if (auto own = m_own.lock())
        own->hideWaiting(true, false);
    else if (auto main = m_main.lock())
        main->hideWaiting(true, main->touchOverlay); // the popup is gone: the Lobby's rule stays
}

// Empty when there is no preloader or no push service; the sign-in then goes out without a token.
QString SignInFlow::pushToken() const
{
    IOneSignal* push = preloader ? preloader->oneSignal() : nullptr;
    return push ? push->getToken() : QString();
}

// Takes refusals with the server's code and missing replies alike. The login flags in AppInfo and
// _typeLogin are left as they were. If the Lobby's layer is gone too, the code is dropped quietly.
void SignInFlow::onCallBackApiFailed(int code)
{
    busyOff();
    if (auto main = m_main.lock())
        main->showNotifyByErrorCode(code);
}

// Success end of play now, Facebook and Google. The flags are set before the popups close, so
// whatever runs on closing already finds the player logged in with this kind.
void SignInFlow::finishSignIn(int kind)
{
    AppInfo& app = AppInfo::getInstance();
    _typeLogin = kind;
    app.setHasLogin(true);
    app.setKeyLogin(kind);
    (void)app.saveValueApp(); // a write that cannot happen now is noted by the store
    if (auto main = m_main.lock())
        main->hideAllPopup();
    // If closing the popups freed the login popup's layer, this falls back to the Lobby's.
    busyOff();
}

// --- play now ---------------------------------------------------------------------

void SignInFlow::playNow()
{
    busyOn();
    // The copies in the callbacks keep the flow alive after the popup has let go of it.
    auto self = shared_from_this();
    LoginApi::onCallPlayNow(
        pushToken(), [self] { self->finishSignIn(AppInfo::INSTANT); },
        [self](int code) { self->onCallBackApiFailed(code); },
        [self] { self->onCallBackApiFailed(K::ERROR_CODE_API_NOT_RETURN_CALLBACK); });
}

// --- user name and password -------------------------------------------------------

void SignInFlow::signInWithUserPass(const QString& userName, const QString& password)
{
    _passwordNoneHash = password;
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    const QString digest = ws ? ws->md5HashPassword(password) : QString();
    busyOn();
    auto self = shared_from_this();
    // The typed password travels with its own request, so a second attempt that overwrites
    // _passwordNoneHash cannot change what this one hands to RememberPass.
    LoginApi::onCallSignIn(
        userName, digest, pushToken(),
        [self, typed = password](const QString& nn, const QString& pw) { self->completeUserPassSignIn(nn, pw, typed); },
        [self](int code) { self->onCallBackApiFailed(code); },
        [self] { self->onCallBackApiFailed(K::ERROR_CODE_API_NOT_RETURN_CALLBACK); });
}

// The name and passwordValue from the reply go to AppInfo, while the password as typed goes only
// to RememberPass.
void SignInFlow::completeUserPassSignIn(const QString& nickName, const QString& passwordValue, const QString& typed,
                                        bool closeAll)
{
    AppInfo& app = AppInfo::getInstance();
    _typeLogin = AppInfo::USERNAME_PASSWORD;
    app.setHasLogin(true);
    app.setKeyLogin(AppInfo::USERNAME_PASSWORD);
    app.setLoginSuccessByUserPass(nickName, passwordValue);
    (void)app.saveValueApp(); // noted by the store when it cannot happen now
    RememberPass::save(nickName, typed);
    // A caller passing false has to close the popups and take down the busy overlay itself, since
    // both steps below are skipped.
    if (!closeAll)
        return;
    if (auto main = m_main.lock())
        main->hideAllPopup();
    busyOff();
}

// --- Facebook and Google ------------------------------------------------------------

void SignInFlow::sendSocial(int providerId, int kind, const QString& token)
{
    // providerId is what the API receives; kind is what AppInfo stores on success and what picks
    // the token to clear on refusal.
    auto self = shared_from_this();
    LoginApi::onCallFacebookStep2(
        providerId, token, pushToken(), [self, kind] { self->finishSignIn(kind); },
        [self, kind](int code) {
            // A missing reply says nothing about the token, so it is kept and the next attempt
            // sends it again without asking the provider.
            if (code != K::ERROR_CODE_API_NOT_RETURN_CALLBACK) {
                // Refused: the next attempt asks the provider for a new token.
                AppInfo& app = AppInfo::getInstance();
                // Only FACEBOOK and GOOGLE are passed in here, so the else branch is Google's.
                if (kind == AppInfo::FACEBOOK)
                    app.setKeyFacebook(QString());
                else
                    app.setKeyGoogle(QString());
                (void)app.saveValueApp(); // noted by the store when it cannot happen now
            }
            self->onCallBackApiFailed(code);
        },
        [self] { self->onCallBackApiFailed(K::ERROR_CODE_API_NOT_RETURN_CALLBACK); });
}

void SignInFlow::signInWithFacebook()
{
    busyOn();
    AppInfo& app = AppInfo::getInstance();
    // A token kept from an earlier attempt skips the provider altogether, even where its service
    // is not available.
    if (!app.getKeyFacebook().isEmpty()) {
        sendSocial(K::LOGIN_WITH_FACEBOOK, AppInfo::FACEBOOK, app.getKeyFacebook());
        return;
    }
    platform::FacebookSignIn& facebook = platform::FacebookSignIn::service();
    if (!facebook.isAvailable()) {
        // Ends without a notice: only the overlay goes.
        busyOff();
        return;
    }
    // A strong pointer here would let the service's listener keep the flow alive, and the
    // destructor that withdraws the listener could not run.
    std::weak_ptr<SignInFlow> weak = weak_from_this();
    facebook.listen(this, [weak](platform::FacebookSignIn::Outcome outcome) {
        auto self = weak.lock();
        if (!self)
            return;
        using O = platform::FacebookSignIn::Outcome;
        if (outcome == O::Cancel || outcome == O::Error) {
            if (auto main = self->m_main.lock())
                main->showNotifyByErrorCode(outcome == O::Cancel ? K::FACEBOOK_CANCEL_SERVICE
                                                                 : K::FACEBOOK_ERROR_SERVICE);
            self->busyOff();
            return;
        }
        platform::FacebookSignIn& service = platform::FacebookSignIn::service();
        const auto token = service.currentAccessToken();
        if (!token || token->token.isEmpty()) {
            // A success without a token cannot sign in: never sent empty.
            self->onCallBackApiFailed(K::FACEBOOK_ERROR_SERVICE);
            return;
        }
        AppInfo& app = AppInfo::getInstance();
        const auto profile = service.currentProfile();
        // Stored before the request goes out, because a refusal clears it and a missing reply
        // leaves it for the next attempt.
        app.setKeyFacebook(token->token);
        app.setKeyUserIdFacebook(token->userId);
        app.setKeyDisplayNameFacebook(profile ? profile->name : QString());
        (void)app.saveValueApp(); // noted by the store when it cannot happen now
        self->sendSocial(K::LOGIN_WITH_FACEBOOK, AppInfo::FACEBOOK, token->token);
    });
    // Started after listen, so an outcome delivered at once is heard as well.
    facebook.logInWithReadPermissions({QStringLiteral("public_profile"), QStringLiteral("email")});
}

// Follows the same course as Facebook: stored token first, then the provider, then sendSocial.
void SignInFlow::signInWithGoogle()
{
    busyOn();
    AppInfo& app = AppInfo::getInstance();
    if (!app.getKeyGoogle().isEmpty()) {
        sendSocial(K::LOGIN_WITH_GOOGLE, AppInfo::GOOGLE, app.getKeyGoogle());
        return;
    }
    platform::GoogleSignIn& google = platform::GoogleSignIn::service();
    if (!google.isAvailable()) {
        busyOff();
        return;
    }
    platform::GoogleSignIn::Options options;
    options.serverClientId =
        preloader ? platform::json::textOr(preloader->getConfigData(), "googleServiceId") : QString();
    google.setup(options);
    std::weak_ptr<SignInFlow> weak = weak_from_this();
    google.listen(this, [weak](platform::GoogleSignIn::Outcome outcome, const QString& idToken) {
        auto self = weak.lock();
        if (!self)
            return;
        // Any outcome that brings no id token ends here, whatever its value, with the same notice
        // as an error.
        if (outcome == platform::GoogleSignIn::Outcome::Error || idToken.isEmpty()) {
            // No id token is no sign-in either: the provider's error.
            if (auto main = self->m_main.lock())
                main->showNotifyByErrorCode(K::GOOGLE_CANCEL_SERVICE);
            self->busyOff();
            return;
        }
        AppInfo& app = AppInfo::getInstance();
        app.setKeyGoogle(idToken);
        (void)app.saveValueApp(); // noted by the store when it cannot happen now
        self->sendSocial(K::LOGIN_WITH_GOOGLE, AppInfo::GOOGLE, idToken);
    });
    google.signIn();
}

} // namespace mirvo::lobby
