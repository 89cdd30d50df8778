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

class PopupManager;

// The registration panel: user name, display name and password, checked
// only for being empty before "rf" goes out; the server's refusals are
// explained field by field. Its answer is handled through copies of the
// popup's callbacks, so one that arrives after the panel was freed still
// signs in or shows its notice.
class CompoRegister : public platform::LayoutGroup {
public:
    using TouchCallback = std::function<void(platform::TouchEvent&)>;
    CompoRegister(IPreloader* preloader, const std::shared_ptr<PopupManager>& popupManager);
    ~CompoRegister() override;

    TouchCallback onTouchedBtnPlayNow;
    std::function<void(const QString& message)> onShowError;
    std::function<void()> onHide;
    // From the login popup: refusal codes outside the panel's table.
    std::function<void(int code)> onCallBackApiFailed;
    // From the login popup: the common success path of a user-name sign-in
    // (stores and remember record), without closing.
    std::function<void(const QString& nickName, const QString& passwordValue, const QString& typed)> onSignedUp;

    void initUI();
    void onUpdateLanguage();
    double setPosYInputActiveKeyBoard();
    void destroy();

    void attemptRegister();
    void toggleShowPassword();

    double pointInputActive = 0;
    QString _messagesError;
    std::shared_ptr<platform::Image> _bgSkinTextFieldUsername, _bgSkinTextFieldDisplayName, _bgSkinTextFieldPassword;
    std::shared_ptr<platform::TextInput> _inputUsername, _inputDisplayName, _inputPassword;
    std::shared_ptr<ButtonUI> iconShowPass;
    std::shared_ptr<loginui::SkinButton> _btnRegister, _btnPlayNow;

private:
    QString text(const QString& key) const;

    IPreloader* preloader = nullptr;
    platform::AssetManager* assetManager = nullptr;
    std::weak_ptr<PopupManager> _popupManager;
    std::map<QString, QJsonObject> _dataTextInput;
    kit::Styles m_input, m_submit, m_playNow;
    std::vector<std::shared_ptr<platform::Image>> m_inputIcons;
};

} // namespace mirvo::lobby
