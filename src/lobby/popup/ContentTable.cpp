// The popup contents the layers build, by field: one row per content class.
#include "lobby/popup/ContentTable.h"

#include "lobby/manager/PopupManager.h"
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

// A new content of the key's own class. Each row below names its key twice,
// in the case and in the make, so a field always holds its key's class.
template <class T, class... A>
ContentPtr make(ContentKey<T>, IPreloader* hub, PopupManager* m, A&&... args)
{
    return std::make_shared<T>(hub, m, std::forward<A>(args)...);
}

} // namespace

const char* fieldName(ContentField field)
{
    switch (field) {
    case ContentField::contentAwardCoin:
        return "contentAwardCoin";
    case ContentField::contentAwardSpin:
        return "contentAwardSpin";
    case ContentField::contentAwardRoulette:
        return "contentAwardRoulette";
    case ContentField::contentBanner:
        return "contentBanner";
    case ContentField::contentBuyIAP:
        return "contentBuyIAP";
    case ContentField::contentDepositStep1:
        return "contentDepositStep1";
    case ContentField::contentWithdrawStep1:
        return "contentWithdrawStep1";
    case ContentField::contentWithdrawStep2:
        return "contentWithdrawStep2";
    case ContentField::contentChooseLang:
        return "contentChooseLang";
    case ContentField::contentEvent:
        return "contentEvent";
    case ContentField::contentGift:
        return "contentGift";
    case ContentField::contentHistory:
        return "contentHistory";
    case ContentField::contentLogin:
        return "contentLogin";
    case ContentField::contentMail:
        return "contentMail";
    case ContentField::contentObtain:
        return "contentObtain";
    case ContentField::contentPopupEditProfile:
        return "contentPopupEditProfile";
    case ContentField::contentPopupProfile:
        return "contentPopupProfile";
    case ContentField::contentPopupPlayerProfile:
        return "contentPopupPlayerProfile";
    case ContentField::contentPopupRank:
        return "contentPopupRank";
    case ContentField::contentPopupSetting:
        return "contentPopupSetting";
    case ContentField::contentTutorial:
        return "contentTutorial";
    case ContentField::contentPopupVipClub:
        return "contentPopupVipClub";
    case ContentField::contentPopupEditProfileFull:
        return "contentPopupEditProfileFull";
    case ContentField::contentPopupChangePassword:
        return "contentPopupChangePassword";
    case ContentField::contentService:
        return "contentService";
    case ContentField::contentPopupWheel:
        return "contentPopupWheel";
    case ContentField::contentMission:
        return "contentMission";
    case ContentField::contentSelecteAvatar:
        return "contentSelecteAvatar";
    case ContentField::contentPopupDepositPhStep1:
        return "contentPopupDepositPhStep1";
    case ContentField::contentPopupEditDisplayName:
        return "contentPopupEditDisplayName";
    case ContentField::contentPopupUserOnline:
        return "contentPopupUserOnline";
    case ContentField::contentUploadAvatar:
        return "contentUploadAvatar";
    case ContentField::contentPopupBonus:
        return "contentPopupBonus";
    }
    return "";
}

ContentPtr makeContent(ContentField field, IPreloader* hub, PopupManager* m, const ContentArgs& a)
{
    switch (field) {
    case PopupManager::contentAwardCoin.field:
        return make(PopupManager::contentAwardCoin, hub, m, a.newCoin, unsigned(a.typeBroadcast));
    case PopupManager::contentAwardSpin.field:
        return make(PopupManager::contentAwardSpin, hub, m, a.newSpin, false);
    case PopupManager::contentAwardRoulette.field:
        return make(PopupManager::contentAwardRoulette, hub, m, a.newSpin, true);
    case PopupManager::contentBanner.field:
        return make(PopupManager::contentBanner, hub, m);
    case PopupManager::contentBuyIAP.field:
        return make(PopupManager::contentBuyIAP, hub, m, a.flag);
    case PopupManager::contentDepositStep1.field:
        return make(PopupManager::contentDepositStep1, hub, m);
    case PopupManager::contentWithdrawStep1.field:
        return make(PopupManager::contentWithdrawStep1, hub, m);
    case PopupManager::contentWithdrawStep2.field:
        return make(PopupManager::contentWithdrawStep2, hub, m);
    case PopupManager::contentChooseLang.field:
        return make(PopupManager::contentChooseLang, hub, m);
    case PopupManager::contentEvent.field:
        return make(PopupManager::contentEvent, hub, m);
    case PopupManager::contentGift.field:
        return make(PopupManager::contentGift, hub, m);
    case PopupManager::contentHistory.field:
        return make(PopupManager::contentHistory, hub, m);
    case PopupManager::contentLogin.field:
        return make(PopupManager::contentLogin, hub, m);
    case PopupManager::contentMail.field:
        return make(PopupManager::contentMail, hub, m);
    case PopupManager::contentObtain.field:
        return make(PopupManager::contentObtain, hub, m, a.data);
    case PopupManager::contentPopupEditProfile.field:
        return make(PopupManager::contentPopupEditProfile, hub, m);
    case PopupManager::contentPopupProfile.field:
        return make(PopupManager::contentPopupProfile, hub, m);
    case PopupManager::contentPopupPlayerProfile.field:
        return make(PopupManager::contentPopupPlayerProfile, hub, m);
    case PopupManager::contentPopupRank.field:
        return make(PopupManager::contentPopupRank, hub, m);
    case PopupManager::contentPopupSetting.field:
        return make(PopupManager::contentPopupSetting, hub, m);
    case PopupManager::contentTutorial.field:
        return make(PopupManager::contentTutorial, hub, m);
    case PopupManager::contentPopupVipClub.field:
        return make(PopupManager::contentPopupVipClub, hub, m);
    case PopupManager::contentPopupEditProfileFull.field:
        return make(PopupManager::contentPopupEditProfileFull, hub, m);
    case PopupManager::contentPopupChangePassword.field:
        return make(PopupManager::contentPopupChangePassword, hub, m);
    case PopupManager::contentService.field:
        return make(PopupManager::contentService, hub, m);
    case PopupManager::contentPopupWheel.field:
        return make(PopupManager::contentPopupWheel, hub, m, a.data);
    case PopupManager::contentMission.field:
        return make(PopupManager::contentMission, hub, m);
    case PopupManager::contentSelecteAvatar.field:
        return make(PopupManager::contentSelecteAvatar, hub, m, a.doneCallback, a.errorCallback);
    case PopupManager::contentPopupDepositPhStep1.field:
        return make(PopupManager::contentPopupDepositPhStep1, hub, m);
    case PopupManager::contentPopupEditDisplayName.field:
        return make(PopupManager::contentPopupEditDisplayName, hub, m);
    case PopupManager::contentPopupUserOnline.field:
        return make(PopupManager::contentPopupUserOnline, hub, m);
    case PopupManager::contentUploadAvatar.field:
        return make(PopupManager::contentUploadAvatar, hub, m, a.doneCallback, a.errorCallback, a.onTouchGIF);
    case PopupManager::contentPopupBonus.field:
        return make(PopupManager::contentPopupBonus, hub, m);
    }
    return nullptr;
}

} // namespace mirvo::lobby
