#pragma once

#include <cstddef>

namespace mirvo::lobby {

// A popup layer's fields, one per content kind, named as the layer's fields.
enum class ContentField : unsigned char {
    contentAwardCoin,
    contentAwardSpin,
    contentAwardRoulette,
    contentBanner,
    contentBuyIAP,
    contentDepositStep1,
    contentWithdrawStep1,
    contentWithdrawStep2,
    contentChooseLang,
    contentEvent,
    contentGift,
    contentHistory,
    contentLogin,
    contentMail,
    contentObtain,
    contentPopupEditProfile,
    contentPopupProfile,
    contentPopupPlayerProfile,
    contentPopupRank,
    contentPopupSetting,
    contentTutorial,
    contentPopupVipClub,
    contentPopupEditProfileFull,
    contentPopupChangePassword,
    contentService,
    contentPopupWheel,
    contentMission,
    contentSelecteAvatar,
    contentPopupDepositPhStep1,
    contentPopupEditDisplayName,
    contentPopupUserOnline,
    contentUploadAvatar,
    contentPopupBonus,
};
inline constexpr std::size_t CONTENT_FIELDS = std::size_t(ContentField::contentPopupBonus) + 1;

// The field's name ("contentBuyIAP"): a shown content is named after its
// field, so that tools driving the screen can find it.
const char* fieldName(ContentField field);

// A field together with the class of the content it holds: the layer's
// typed lookup (`PopupManager::content(PopupManager::contentMail)` is a
// `PopupMail`). The content table makes every field's content of its key's
// class, so the lookup needs no cast that can fail.
template <class T>
struct ContentKey {
    using Content = T;
    ContentField field;
};

} // namespace mirvo::lobby
