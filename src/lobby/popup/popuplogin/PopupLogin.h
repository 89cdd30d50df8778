#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/popuplogin/LoginWidgets.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Async.h"

#include <QJsonObject>

#include <memory>
#include <vector>

namespace mirvo::lobby {

class CompoLoginByUsernamePassword;
class CompoOtherWayToLogin;
class CompoRegister;
class PopupManager;
class SignInFlow;

// The login popup (id 13): the portal's background and logo, a content
// panel holding one of three sign-in panels, the back bar, the language
// flags, customer service on the popup's own layer, the version and the
// terms link. It switches panels, changes the language in place, lifts
// itself above the soft keyboard and, on closing, tells the Lobby about a
// language change. The requests are the SignInFlow's.
class PopupLogin : public ContentGeneral {
public:
    PopupLogin(IPreloader* preloader, PopupManager* popupManager);

    void cbHideStart() override;
    void cbHideComplete() override;

    // Panel switching.
    void openRegister();
    void openLoginByUserPass();
    void backToOtherWays();
    // A release on a flag (index in the flag table).
    void onTouchFlag(int index);
    void onTouchTerms();
    void onTouchService();

    bool isEnabledOtherWayLogin() const { return _isEnabledOtherWayLogin; }
    bool isOpenRegister() const { return _isOpenRegister; }
    bool isBusyLoadAsset() const { return _isBusyLoadAsset; }
    const QString& initialLanguage() const { return initKeyLang; }

    std::shared_ptr<CompoOtherWayToLogin> otherWay() const { return _compoOtherWay; }
    std::shared_ptr<CompoLoginByUsernamePassword> loginByUserPass() const { return _compoLogin; }
    std::shared_ptr<CompoRegister> registerPanel() const { return _compoRegister; }
    std::shared_ptr<PopupManager> subPopupManager() const { return _subPopupManager; }
    std::shared_ptr<SignInFlow> flow() const { return m_flow; }

    struct Flag {
        Flag(QString iconName, QString langCode) : icon(std::move(iconName)), code(std::move(langCode)) {}
        QString icon;
        QString code;
        std::shared_ptr<platform::Image> control;
        platform::TexturePtr white, grey; // untinted and tinted 0x808080
        bool tinted = false;
    };
    const std::vector<Flag>& flags() const { return _dataLang; }

    std::shared_ptr<platform::Image> background;
    std::shared_ptr<platform::MovieClip> logo;
    std::shared_ptr<platform::Image> btnClose;
    std::shared_ptr<platform::Sprite> layerText;
    std::shared_ptr<loginui::SkinButton> btnService;
    std::shared_ptr<platform::LayoutGroup> contentPanel;
    std::shared_ptr<platform::LayoutGroup> languageRow;
    std::shared_ptr<platform::Label> labelLanguage;
    std::shared_ptr<platform::LayoutGroup> backBar;
    std::shared_ptr<platform::Label> labelBack;
    std::shared_ptr<platform::Label> labelVersion, labelAgree, labelLink;
    std::shared_ptr<platform::LayoutGroup> linkGroup;
    std::shared_ptr<platform::Quad> linkUnderline;

protected:
    void onUpdateLanguage(platform::Event* event) override;
    void teardown() override;
    // The keyboard's watched point, taken at its notice from the visible panel.
    bool watchesKeyboardPoint() override;

private:
    void build();
    void buildPanels();
    void buildLanguageRow();
    void retext();
    void tintFlags();
    void openChange();
    QString text(const QString& key) const;

    QSizeF _sizePopup;
    QString initKeyLang;
    bool _isEnabledOtherWayLogin = true;
    bool _isOpenRegister = false;
    bool _isBusyLoadAsset = false;
    std::shared_ptr<CompoOtherWayToLogin> _compoOtherWay;
    std::shared_ptr<CompoLoginByUsernamePassword> _compoLogin;
    std::shared_ptr<CompoRegister> _compoRegister;
    std::shared_ptr<SignInFlow> m_flow;
    std::vector<Flag> _dataLang;
    kit::Styles m_service, m_language, m_terms, m_link, m_back;
    platform::TextFormatPtr m_version;
};

} // namespace mirvo::lobby
