/*
 * Declares a settings popup whose touch handlers and child widgets are public, so code holding the
 * popup can reach both. Showing, hiding, teardown and language changes arrive through overrides of
 * ContentGeneral's virtual methods. The sound and deletion states sit in private flags, and const
 * getters let callers read them without being able to change them.
 */
#pragma once

#include "lobby/components/compochooselang/CompoChooseLang.h"
#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/runtime/Async.h"

namespace mirvo::lobby {

// A forward declaration is enough because this header only passes a pointer to it.
class PopupManager;

// The settings: sound switch, language dropdown, the Facebook account's
// deletion, customer service, guide, coin history and sign-in / sign-out.
class PopupSetting : public ContentGeneral {
public:
    static constexpr double WIDTH = 858, HEIGHT = 500;

    PopupSetting(IPreloader* preloader, PopupManager* popupManager);

    void updateStatus();
    void updateStateBtnSignIO();
    void tweenStateBtnSwitch();
    void onTouchLanguageRow();
    void onTouchDelete();
    void onTouchSignIO();
    void onTouchSupport();
    void onTouchTutorial();
    void onTouchHistory();
    void reloadIconGame();

    void cbShowStart() override;
    void cbShowComplete() override;
    void cbHideStart() override;
    void cbHideComplete() override;

    // Reads the popup's own flag, not an audio device, so it is only as current as the last write
    // to m_soundOn.
    bool soundOn() const { return m_soundOn; }
    bool deleteRowShown() const;
    bool isDeleting() const { return m_deleting; }

    QString initKeyLang;
    std::shared_ptr<platform::Sprite> btnSwitchSound;
    std::shared_ptr<CompoChooseLang> compoLanguage;
    std::shared_ptr<platform::Sprite> btnSupport, btnTutorial, btnHistory;
    kit::LabelButton btnSignIO, btnDelete;
    std::shared_ptr<platform::TextField> txtVersion;
    using ContentGeneral::_subPopupManager;

protected:
    void teardown() override;
    void onUpdateLanguage(platform::Event*) override;

private:
    void build();
    std::shared_ptr<platform::Sprite> iconButton(const QString& name, double x);
    void setSwitch(bool on, bool immediate);
    void signOut();
    void tweenTxt(platform::Sprite& button);

    std::shared_ptr<platform::Sprite> m_rowSound, m_rowLang, m_rowDelete, m_langButton;
    std::shared_ptr<platform::Image> m_switchSkin, m_peg, m_arrow;
    std::shared_ptr<platform::TextField> m_switchText, m_titleSound, m_titleLang, m_titleDelete;
    // Starts as on, so soundOn() answers true until something writes the flag.
    bool m_soundOn = true;
    bool m_switchSet = false;
    // Starts false, so a new popup does not report a deletion in progress.
    bool m_deleting = false;
};

} // namespace mirvo::lobby
