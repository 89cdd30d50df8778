#pragma once

#include "lobby/button/ButtonUI.h"
#include "lobby/popup/popuplogin/LoginWidgets.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/TextInput.h"

#include <QJsonObject>

#include <functional>
#include <map>
#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The name-and-password panel: two inputs checked before anything is sent,
// the remember box, the eye toggle, the sign-in button and the other ways
// in. A form that passes goes to onLoginWithUserPass; a failed check to
// onShowError.
class CompoLoginByUsernamePassword : public platform::LayoutGroup {
public:
    using TouchCallback = std::function<void(platform::TouchEvent&)>;
    explicit CompoLoginByUsernamePassword(IPreloader* preloader);
    ~CompoLoginByUsernamePassword() override;

    TouchCallback onTouchedBtnCreateNewAccount, onTouchedBtnPlayNow, onTouchedBtnLoginFb, onTouchedBtnLoginGG;
    std::function<void(const QString& username, const QString& password)> onLoginWithUserPass;
    std::function<void(const QString& message)> onShowError;

    void initUI();
    void onUpdateLanguage();
    double setPosYInputActiveKeyBoard();
    void destroy();

    // A sign-in attempt with the texts as they stand.
    void attemptSignIn();
    void toggleRemember();
    void toggleShowPassword();

    double pointInputActive = 0;
    bool isRememberPass() const { return _isRememberPass; }
    // The password field still holds the remembered password, not one typed now.
    bool holdsRememberedPassword() const { return m_prefilled; }

    std::shared_ptr<platform::Image> _bgSkinTextFieldUsername, _bgSkinTextFieldPassword;
    std::shared_ptr<platform::TextInput> _inputUsername, _inputPassword;
    std::shared_ptr<ButtonUI> iconShowPass;
    std::shared_ptr<platform::LayoutGroup> _panelRememberPass;
    std::shared_ptr<platform::Image> _iconCheckRememberPass;
    std::shared_ptr<platform::Label> _labelRememberPass;
    std::shared_ptr<loginui::SkinButton> _btnLoginWithUserPass, _btnCreateNewAccount, _btnPlayNow, _btnLoginFb,
        _btnLoginGG;
    QString _messagesError;

private:
    void buildInput(std::shared_ptr<platform::Image>& bg, std::shared_ptr<platform::TextInput>& input,
                    const QString& name, const QString& icon, bool password);
    void buildRemember();
    void layOutProviders();
    void refreshRememberIcon();
    void refreshEye();
    QString text(const QString& key) const;

    IPreloader* preloader = nullptr;
    platform::AssetManager* assetManager = nullptr;
    std::map<QString, QJsonObject> _dataTextInput;
    bool _isRememberPass = true;
    bool m_prefilled = false;
    kit::Styles m_button, m_iconLabel, m_input, m_remember;
    std::vector<std::shared_ptr<platform::Image>> m_inputIcons;
};

} // namespace mirvo::lobby
