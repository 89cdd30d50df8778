// The popup contents the layers build, by field. Each row is the least form
// until the content's own class exists; that class then takes its row here.
#include "general/state/AppInfo.h"
#include "lobby/popup/ContentRegistry.h"
#include "lobby/popup/LeastContent.h"
#include "lobby/popup/popupaward/PopupAwardCoin.h"
#include "lobby/popup/popupbonus/PopupBonus.h"
#include "lobby/popup/popupgiftcode/PopupGiftCode.h"
#include "lobby/popup/popupmission/PopupMission.h"
#include "lobby/popup/popupobtain/PopupObtain2.h"
#include "lobby/popup/popupwheel/PopupWheel.h"

namespace mirvo::lobby {

namespace {

using Cover = LeastContent::Cover;

template <class T = LeastContent>
ContentFactory least(unsigned id, QString title, QString name, Cover cover = Cover::Box)
{
    return [=](IPreloader* hub, PopupManager* manager, const ContentArgs&) -> ContentPtr {
        return std::make_shared<T>(hub, manager, id, title, name, cover);
    };
}

// Titles that name the current language.
ContentFactory leastLocalized(unsigned id, QString titlePrefix, QString name)
{
    return [=](IPreloader* hub, PopupManager* manager, const ContentArgs&) -> ContentPtr {
        return std::make_shared<LeastContent>(hub, manager, id, titlePrefix + AppInfo::getInstance().getKeyLanguage(),
                                              name);
    };
}

} // namespace

void installDefaultContents(std::map<QString, ContentFactory>& t)
{
    t["contentAwardCoin"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupAwardCoin>(hub, m, a.newCoin, unsigned(a.typeBroadcast));
    };
    t["contentAwardSpin"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupAwardSpin>(hub, m, a.newSpin, false);
    };
    t["contentAwardRoulette"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupAwardSpin>(hub, m, a.newSpin, true);
    };
    t["contentBanner"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<LeastBanner>(hub, m);
    };
    t["contentBuyIAP"] = least<LeastBuyIAP>(4, "", "PopupBuyIAP", Cover::AroundCentre);
    t["contentDepositStep1"] = least<LeastParserData>(5, "txt_deposit", "PopupDepositStep1");
    t["contentWithdrawStep1"] = least<LeastParserData>(6, "txt_withdraw", "PopupWithdrawStep1");
    t["contentWithdrawStep2"] = least<LeastParserData>(7, "txt_withdraw", "PopupWithdrawStep2");
    t["contentChooseLang"] = leastLocalized(9, "popup-choose-lang/localize-txt-language_", "PopupChangeLanguage");
    t["contentEvent"] = least(10, "", "PopupEvent");
    t["contentGift"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupGiftCode>(hub, m);
    };
    t["contentHistory"] = least(12, "", "PopupHistory");
    t["contentLogin"] = least(13, "", "PopupLogin", Cover::AroundCentre);
    t["contentMail"] = least(14, "", "PopupMail", Cover::AroundCentre);
    t["contentObtain"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupObtain2>(hub, m, a.data);
    };
    t["contentPopupEditProfile"] = least(17, "localize-title-edit-profile", "PopupEditProfile");
    t["contentPopupProfile"] = least<LeastProfile>(18, "localize-title-profile", "PopupProfile");
    t["contentPopupPlayerProfile"] = least<LeastProfile>(18, "localize-title-profile", "PopupProfile");
    t["contentPopupRank"] = least(19, "", "PopupRank", Cover::WholeScreen);
    t["contentPopupSetting"] = least(20, "", "PopupSetting");
    t["contentTutorial"] = least(21, "localize-txt-tutorial", "PopupTutorial");
    t["contentPopupVipClub"] = least(22, "", "PopupVip", Cover::WholeScreen);
    t["contentPopupEditProfileFull"] = least(24, "localize-title-edit-profile", "PopupEditProfileFull");
    t["contentPopupChangePassword"] = least(25, "localize-title-change-pass", "PopupChangePassword");
    t["contentService"] = least(26, "localize-txt-support", "PopupService");
    t["contentPopupWheel"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupWheel>(hub, m, a.data);
    };
    t["contentMission"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupMission>(hub, m);
    };
    t["contentSelecteAvatar"] = least(29, "txt_title_gif", "PopupSelectAvatar");
    t["contentPopupDepositPhStep1"] = least<LeastParserData>(31, "", "PopupDepositPhStep1", Cover::WholeScreen);
    t["contentPopupEditDisplayName"] = least(32, "localize-title-edit-displayname", "PopupEditDisplayName");
    t["contentPopupUserOnline"] = least(33, "", "PopupUserOnline", Cover::WholeScreen);
    t["contentUploadAvatar"] = least(0, "txt_choose", "PopupUploadAvatar");
    t["contentPopupBonus"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupBonus>(hub, m);
    };
}

} // namespace mirvo::lobby
