// The popup contents the layers build, by field: one row per content class.
#include "lobby/popup/ContentRegistry.h"
#include "lobby/popup/popupaward/PopupAwardCoin.h"
#include "lobby/popup/popupbanner/PopupBanner.h"
#include "lobby/popup/popupbonus/PopupBonus.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/PopupDeposit.h"
#include "lobby/popup/popupbuyiap/PopupWithdraw.h"
#include "lobby/popup/popupchanglelanguage/PopupChangeLanguage.h"
#include "lobby/popup/popupevent/PopupEvent.h"
#include "lobby/popup/popupgiftcode/PopupGiftCode.h"
#include "lobby/popup/popuphistory/PopupHistory.h"
#include "lobby/popup/popuplogin/PopupLogin.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "lobby/popup/popupmission/PopupMission.h"
#include "lobby/popup/popupobtain/PopupObtain2.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "lobby/popup/popupprofile/ProfileForms.h"
#include "lobby/popup/popuprank/PopupRank.h"
#include "lobby/popup/popupselectavatar/AvatarPickers.h"
#include "lobby/popup/popupservice/PopupService.h"
#include "lobby/popup/popupsetting/PopupSetting.h"
#include "lobby/popup/popuptutorial/PopupTutorial.h"
#include "lobby/popup/popupuseronline/PopupUserOnline.h"
#include "lobby/popup/popupvip/PopupVip.h"
#include "lobby/popup/popupwheel/PopupWheel.h"

namespace mirvo::lobby {

namespace {

template <class T>
ContentFactory own()
{
    return [](IPreloader* hub, PopupManager* manager, const ContentArgs&) -> ContentPtr {
        return std::make_shared<T>(hub, manager);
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
        return std::make_shared<PopupBanner>(hub, m);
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
    t["contentChooseLang"] = own<PopupChangeLanguage>();
    t["contentEvent"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupEvent>(hub, m);
    };
    t["contentGift"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupGiftCode>(hub, m);
    };
    t["contentHistory"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupHistory>(hub, m);
    };
    t["contentLogin"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupLogin>(hub, m);
    };
    t["contentMail"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupMail>(hub, m);
    };
    t["contentObtain"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupObtain2>(hub, m, a.data);
    };
    t["contentPopupEditProfile"] = own<PopupEditProfile>();
    t["contentPopupProfile"] = own<PopupProfile>();
    t["contentPopupPlayerProfile"] = own<PopupProfile>();
    t["contentPopupRank"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupRank>(hub, m);
    };
    t["contentPopupSetting"] = own<PopupSetting>();
    t["contentTutorial"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupTutorial>(hub, m);
    };
    t["contentPopupVipClub"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupVip>(hub, m);
    };
    t["contentPopupEditProfileFull"] = own<PopupEditProfileFull>();
    t["contentPopupChangePassword"] = own<PopupChangePassword>();
    t["contentService"] = own<PopupService>();
    t["contentPopupWheel"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupWheel>(hub, m, a.data);
    };
    t["contentMission"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupMission>(hub, m);
    };
    t["contentSelecteAvatar"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupSelectAvatar>(hub, m, a.doneCallback, a.errorCallback);
    };
    t["contentPopupDepositPhStep1"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupDepositPhStep1>(hub, m);
    };
    t["contentPopupEditDisplayName"] = own<PopupEditDisplayName>();
    t["contentPopupUserOnline"] = own<PopupUserOnline>();
    t["contentUploadAvatar"] = [](IPreloader* hub, PopupManager* m, const ContentArgs& a) -> ContentPtr {
        return std::make_shared<PopupUploadAvatar>(hub, m, a.doneCallback, a.errorCallback, a.onTouchGIF);
    };
    t["contentPopupBonus"] = [](IPreloader* hub, PopupManager* m, const ContentArgs&) -> ContentPtr {
        return std::make_shared<PopupBonus>(hub, m);
    };
}

} // namespace mirvo::lobby
