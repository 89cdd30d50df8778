#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"

#include <vector>

namespace mirvo::lobby {

// The registration reward (876 x 492, on the wheel layer): the reward of a
// new account in its own four languages, switched by its flags without
// changing the app's language. OK sends "rrwer" once; every other way out
// only closes it.
class PopupBonus : public ContentGeneral {
public:
    static constexpr double widthPopup = 876;
    static constexpr double heightPopup = 492;

    struct LanguageRecord {
        QString icon, code, txtAccept, txtCancel, txtContent;
        std::shared_ptr<platform::Sprite> item;
        std::shared_ptr<platform::Image> active, flag;
        platform::TexturePtr colours, grey;
    };

    PopupBonus(IPreloader* preloader, PopupManager* manager);


    double coinRewards = 0;
    bool isSend() const { return _isSend; }
    const QString& languageCodeCurrent() const { return _languageCodeCurrent; }
    const std::vector<LanguageRecord>& listDataLang() const { return _listDataLang; }
    QString contentText() const;
    void _onChangeLanguage(const QString& code);

    std::shared_ptr<platform::TextField> txtContent, txtAccept, txtCancel;
    std::shared_ptr<platform::Sprite> btnAccept, btnCancel;

protected:
    void teardown() override;

private:
    void _onUpdateLanguage();
    void _onTouchedBtnAccept();
    void _onTouchedBtnClose();
    void setActive(LanguageRecord& record, bool active);

    std::vector<LanguageRecord> _listDataLang;
    QString _languageCodeCurrent;
    bool _isSend = false;
};

} // namespace mirvo::lobby
