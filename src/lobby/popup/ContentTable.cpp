// The popup contents the layers build, by field. Each row is the least form
// until the content's own class exists; that class then takes its row here.
#include "general/state/AppInfo.h"
#include "lobby/popup/ContentRegistry.h"
#include "lobby/popup/LeastContent.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/PopupDeposit.h"
#include "lobby/popup/popupbuyiap/PopupWithdraw.h"
#include "lobby/popup/popuphistory/PopupHistory.h"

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
    t["contentAwardCoin"] = least(1, "", "PopupAwardCoin", Cover::WholeScreen);
    t["contentAwardSpin"] = least(2, "", "PopupAwardSpin", Cover::WholeScreen);
    t["contentAwardRoulette"] = least(30, "", "PopupAwardSpin", Cover::WholeScreen);
    t["contentBanner"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<LeastBanner>(hub, m);
    };
    t["contentBuyIAP"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupBuyIAP>(hub, m, a.flag);
    };
    t["contentDepositStep1"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupDepositStep1>(hub, m);
    };
    t["contentWithdrawStep1"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupWithdrawStep1>(hub, m);
    };
    t["contentWithdrawStep2"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupWithdrawStep2>(hub, m);
    };
    t["contentChooseLang"] = leastLocalized(9, "popup-choose-lang/localize-txt-language_", "PopupChangeLanguage");
    t["contentEvent"] = least(10, "", "PopupEvent");
    t["contentGift"] = least(11, "txt_giftcode", "PopupGiftCode");
    t["contentHistory"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupHistory>(hub, m);
    };
    t["contentLogin"] = least(13, "", "PopupLogin", Cover::AroundCentre);
    t["contentMail"] = least(14, "", "PopupMail", Cover::AroundCentre);
    t["contentObtain"] = least(16, "", "PopupObtain2", Cover::WholeScreen);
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
    t["contentPopupWheel"] = least(27, "", "PopupWheel");
    t["contentMission"] = least(28, "", "PopupMission", Cover::AroundCentre);
    t["contentSelecteAvatar"] = least(29, "txt_title_gif", "PopupSelectAvatar");
    t["contentPopupDepositPhStep1"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupDepositPhStep1>(hub, m);
    };
    t["contentPopupEditDisplayName"] = least(32, "localize-title-edit-displayname", "PopupEditDisplayName");
    t["contentPopupUserOnline"] = least(33, "", "PopupUserOnline", Cover::WholeScreen);
    t["contentUploadAvatar"] = least(0, "txt_choose", "PopupUploadAvatar");
    t["contentPopupBonus"] = leastLocalized(0, "popup-bonus/txt_bonus_", "PopupBonus");
}

} // namespace mirvo::lobby
