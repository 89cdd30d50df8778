#pragma once

// The profile's edit forms: phone and e-mail ("uep"), the full profile
// ("up"), the password change ("cp") and the display name. The three
// account forms share one frame: rows of icon, field and input, an accept
// button, checks in a fixed order, one request at a time and the lift
// above the soft keyboard.
#include "general/contract/IWebService.h"
#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/Quad.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"
#include "platform/ui/TextInput.h"

#include <QMap>

#include <vector>

namespace mirvo::lobby {

// The forms' checks: the language key of the first failed check, "" when
// every check passes.
struct ProfileChecks {
    // The longest values the account's record takes: an international phone
    // number's 15 digits and an e-mail address's 254 units. Inputs stop
    // there, and a longer value (a prefill) fails the field's check.
    static constexpr int PHONE_MAX_UNITS = 15;
    static constexpr int EMAIL_MAX_UNITS = 254;
    static bool isEmail(const QString& text);
    static QString editProfile(const QString& phone, const QString& email);
    static QString editProfileFull(const QString& userName, const QString& displayName, const QString& phone,
                                   const QString& email, const QString& password, const QString& confirm);
    static QString changePassword(const QString& oldPass, const QString& newPass);
    // The display-name form's rule, as its rule text states it: 5 to 16
    // units, no special symbol.
    static constexpr int DISPLAY_NAME_MIN_LENGTH = 5, DISPLAY_NAME_MAX_LENGTH = 16;
    static QString displayName(const QString& name);
};

class ProfileForm : public ContentGeneral {
public:
    struct Row {
        QString icon, promptKey;
        double inputWidth = 390;
        bool password = false, digits = false, eye = false;
        int maxUnits = 0; // 0: no limit of its own
    };

    ProfileForm(IPreloader* preloader, PopupManager* popupManager, unsigned id, const QString& title, double width,
                double height);

    // The accept action: checks, then one request until its answer.
    void onTouchBtnEdit();
    void cbShowComplete() override;

    std::vector<std::shared_ptr<platform::TextInput>> inputs;
    std::vector<std::shared_ptr<platform::Image>> eyes;
    kit::LabelButton btnAccept;
    // The texts last shown by a failed check.
    QString _msgError;
    bool isSending() const { return m_sending; }
    // Vertical centre of row i in the form's space.
    double rowCentre(int i) const;

protected:
    void build(const std::vector<Row>& rows, double gap, const kit::Styles& acceptStyles);
    void onUpdateLanguage(platform::Event*) override;
    void teardown() override;
    virtual QString firstFailedCheck() const = 0;
    virtual IWebService::Params request() const = 0;
    // Signs "an" alone ("uep", "up") or every value ("cp").
    virtual bool signsActionOnly() const { return true; }
    virtual QString successKey() const { return QStringLiteral("key_text_updated_information_successfully"); }
    // After a success, once the layer's popups are closing; runs even when
    // the form is gone (the values are its own copies).
    virtual std::function<void()> successStep() const { return {}; }
    // Takes the watched point at the given y of the form.
    void watchPoint(double formY);
    void setPosYInputActiveKeyBoard() { watchPoint(m_watchY); }

    double m_watchY = 0;
    bool m_watchOnShow = true;

private:
    void finishSending();

    std::vector<Row> m_rows;
    QMap<platform::TextInput*, QString> m_prompts; // prompt map
    kit::Styles m_acceptStyles;
    kit::Styles m_inputStyles;
    bool m_sending = false;
    double m_width, m_height, m_gap = 20;
};

class PopupEditProfile : public ProfileForm {
public:
    PopupEditProfile(IPreloader* preloader, PopupManager* popupManager);
    std::shared_ptr<platform::TextInput> textPhone() const { return inputs[0]; }
    std::shared_ptr<platform::TextInput> textEmail() const { return inputs[1]; }

protected:
    QString firstFailedCheck() const override;
    IWebService::Params request() const override;
};

class PopupEditProfileFull : public ProfileForm {
public:
    PopupEditProfileFull(IPreloader* preloader, PopupManager* popupManager);

protected:
    QString firstFailedCheck() const override;
    IWebService::Params request() const override;
    std::function<void()> successStep() const override;
};

class PopupChangePassword : public ProfileForm {
public:
    PopupChangePassword(IPreloader* preloader, PopupManager* popupManager);
    // Flips the masking of row i and its eye picture.
    void toggleEye(int row);

protected:
    QString firstFailedCheck() const override;
    IWebService::Params request() const override;
    bool signsActionOnly() const override { return false; }
    QString successKey() const override { return QStringLiteral("key_text_password_changed_successfully"); }
    std::function<void()> successStep() const override;
};

// The display name under its rule text; the name is checked, then sent.
class PopupEditDisplayName : public ContentGeneral {
public:
    // The action that changes the display name, and its field.
    static inline const QString ACTION = QStringLiteral("udn");

    PopupEditDisplayName(IPreloader* preloader, PopupManager* popupManager);
    void onAccept();
    // The rule text of a language, lines joined by "\n", and its label height.
    static std::pair<QString, double> ruleText(const QString& lang);

    std::shared_ptr<platform::TextInput> _displayName;
    std::shared_ptr<platform::TextField> _txtRuleRename;
    kit::LabelButton btnAccept;
    bool isSending() const { return m_sending; }

protected:
    void onUpdateLanguage(platform::Event*) override;
    void teardown() override;

private:
    std::shared_ptr<platform::Sprite> _popup;
    std::shared_ptr<platform::Quad> m_ruleBack;
    bool m_sending = false;
};

} // namespace mirvo::lobby
