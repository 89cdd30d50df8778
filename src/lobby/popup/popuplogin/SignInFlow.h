#pragma once

#include <QString>

#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

class PopupManager;

// The login popup's four ways in (play now, user name and password,
// Facebook, Google), their common success path and their failure handler.
// It outlives the popup while a request runs: every answer is handled
// through the popup layers it holds weakly, so a reply after the popup was
// closed still signs the player in or shows its notice, and reaches nothing
// that was freed. The provider outcomes are heard only while the popup
// listens (until stopListening).
class SignInFlow : public std::enable_shared_from_this<SignInFlow> {
public:
    // `main`: the Lobby's popup layer; `own`: the login popup's own layer
    // (its busy-overlay calls go through it while it exists).
    SignInFlow(IPreloader* preloader, const std::shared_ptr<PopupManager>& main,
               const std::shared_ptr<PopupManager>& own);
    ~SignInFlow();

    void playNow();
    void signInWithUserPass(const QString& userName, const QString& password);
    void signInWithFacebook();
    void signInWithGoogle();

    // Kind 2 after "lf" or "rf": the flags and stores, then (unless the
    // caller closes itself) all popups closed. `typed` is the password the
    // player typed for this request, kept only while the remember box is on.
    void completeUserPassSignIn(const QString& nickName, const QString& passwordValue, const QString& typed,
                                bool closeAll = true);
    // Busy overlay off, then the result-code notice on the Lobby's layer.
    void onCallBackApiFailed(int code);

    // The popup is going: provider outcomes after this are not heard.
    void stopListening();

    // The kind stored last by this flow (0 until a success).
    int typeLogin() const { return _typeLogin; }

private:
    void busyOn();
    void busyOff();
    QString pushToken() const;
    void finishSignIn(int kind);
    void sendSocial(int providerId, int kind, const QString& token);

    IPreloader* preloader = nullptr;
    std::weak_ptr<PopupManager> m_main;
    std::weak_ptr<PopupManager> m_own;
    int _typeLogin = 0;
    QString _passwordNoneHash;
};

} // namespace mirvo::lobby
