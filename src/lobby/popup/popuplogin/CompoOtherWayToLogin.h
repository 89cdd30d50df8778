#pragma once

#include "lobby/popup/popuplogin/LoginWidgets.h"
#include "platform/ui/LayoutGroup.h"

#include <functional>
#include <memory>

namespace mirvo {
class IPreloader;
}

namespace mirvo::lobby {

// The first panel of the login popup: play now, Facebook, Google, create an
// account and a switch to the name-and-password panel, laid out by which
// providers are on. It holds no sign-in logic: every tap goes to the
// callback the popup set before initUI.
class CompoOtherWayToLogin : public platform::LayoutGroup {
public:
    using TouchCallback = std::function<void(platform::TouchEvent&)>;
    explicit CompoOtherWayToLogin(IPreloader* preloader);
    ~CompoOtherWayToLogin() override;

    TouchCallback onTouchedBtnPlayNow, onTouchedBtnLoginFb, onTouchedBtnLoginGG, onTouchedBtnCreateNewAccount,
        onTouchedBtnSwitchToLogin;

    void initUI();
    void onUpdateLanguage();
    void destroy();

    std::shared_ptr<platform::Label> _labelTitle, _labelAccount;
    std::shared_ptr<loginui::SkinButton> _btnPlayNow, _btnLoginFb, _btnLoginGG, _btnCreateNewAccount, _btnAccountLogin;

private:
    int providersOn() const;

    IPreloader* preloader = nullptr;
    platform::AssetManager* assetManager = nullptr;
    kit::Styles m_button, m_title, m_account;
    bool m_fbOn = true, m_ggOn = true;
};

} // namespace mirvo::lobby
