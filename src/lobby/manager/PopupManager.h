/*
 * Declares the popup layer and the typed keys that tie each content field to its class. Show
 * operations fill a field and put its content in the shared frame, while the hide methods use the
 * weakly remembered content to step back. Callers reach an existing content through content(),
 * which casts by the key and never builds. The dimmer, the frame and the notices share state
 * through the overlay, touchOverlay and _isShow, so a change to one show or hide path has to keep
 * these in step.
 */
#pragma once

#include "general/contract/ComponentGeneral.h"
#include "lobby/popup/ContentTable.h"
#include "lobby/popup/PopupMain.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Async.h"

#include <QSize>

#include <array>
#include <memory>

namespace mirvo::lobby {

// Forward declarations are enough for the keys. Code that calls content() or the typed ensure()
// has to include the header of the class it names, because the downcast needs the complete type.
class ILobbyHost;
class PopupAwardCoin;
class PopupAwardSpin;
class PopupBanner;
class PopupBonus;
class PopupBuyIAP;
class PopupChangeLanguage;
class PopupChangePassword;
class PopupDepositPhStep1;
class PopupDepositStep1;
class PopupEditDisplayName;
class PopupEditProfile;
class PopupEditProfileFull;
class PopupEvent;
class PopupGiftCode;
class PopupHistory;
class PopupLogin;
class PopupMail;
class PopupMission;
class PopupObtain2;
class PopupProfile;
class PopupRank;
class PopupSelectAvatar;
class PopupService;
class PopupSetting;
class PopupTutorial;
class PopupUploadAvatar;
class PopupUserOnline;
class PopupVip;
class PopupWheel;
class PopupWithdrawStep1;
class PopupWithdrawStep2;

// One popup layer of the Lobby: a full-screen dimmer, one frame, one field
// per content kind. It shows one popup at a time, remembers one that the
// shown one covers and goes back to it; contents are built on first show
// and torn down after their hide. The layer owns its contents (one handle
// per field); the frame and the remembered slot hold them weakly, so a
// destroyed content is never reached again. A field is read through its
// key: `content(PopupManager::contentMail)` is the mail popup, if it exists.
class PopupManager : public ComponentGeneral {
public:
    // Has the same numbers as the corner used in wholeScreen(), which does not read this constant;
    // a new layout size has to be changed in both places.
    static inline const QSize SizeScreenPopup{1280, 720};

    // The fields, by content kind.
    static constexpr ContentKey<PopupAwardCoin> contentAwardCoin{ContentField::contentAwardCoin};
    // Two keys may name one class: the spin and roulette awards share PopupAwardSpin but have
    // separate fields, so both can exist at once.
    static constexpr ContentKey<PopupAwardSpin> contentAwardSpin{ContentField::contentAwardSpin};
    static constexpr ContentKey<PopupAwardSpin> contentAwardRoulette{ContentField::contentAwardRoulette};
    static constexpr ContentKey<PopupBanner> contentBanner{ContentField::contentBanner};
    static constexpr ContentKey<PopupBuyIAP> contentBuyIAP{ContentField::contentBuyIAP};
    static constexpr ContentKey<PopupDepositStep1> contentDepositStep1{ContentField::contentDepositStep1};
    static constexpr ContentKey<PopupWithdrawStep1> contentWithdrawStep1{ContentField::contentWithdrawStep1};
    static constexpr ContentKey<PopupWithdrawStep2> contentWithdrawStep2{ContentField::contentWithdrawStep2};
    static constexpr ContentKey<PopupChangeLanguage> contentChooseLang{ContentField::contentChooseLang};
    static constexpr ContentKey<PopupEvent> contentEvent{ContentField::contentEvent};
    static constexpr ContentKey<PopupGiftCode> contentGift{ContentField::contentGift};
    static constexpr ContentKey<PopupHistory> contentHistory{ContentField::contentHistory};
    static constexpr ContentKey<PopupLogin> contentLogin{ContentField::contentLogin};
    static constexpr ContentKey<PopupMail> contentMail{ContentField::contentMail};
    static constexpr ContentKey<PopupObtain2> contentObtain{ContentField::contentObtain};
    static constexpr ContentKey<PopupEditProfile> contentPopupEditProfile{ContentField::contentPopupEditProfile};
    // The user's own profile and another player's share a class in the same way.
    static constexpr ContentKey<PopupProfile> contentPopupProfile{ContentField::contentPopupProfile};
    static constexpr ContentKey<PopupProfile> contentPopupPlayerProfile{ContentField::contentPopupPlayerProfile};
    static constexpr ContentKey<PopupRank> contentPopupRank{ContentField::contentPopupRank};
    static constexpr ContentKey<PopupSetting> contentPopupSetting{ContentField::contentPopupSetting};
    static constexpr ContentKey<PopupTutorial> contentTutorial{ContentField::contentTutorial};
    static constexpr ContentKey<PopupVip> contentPopupVipClub{ContentField::contentPopupVipClub};
    static constexpr ContentKey<PopupEditProfileFull> contentPopupEditProfileFull{
        ContentField::contentPopupEditProfileFull};
    static constexpr ContentKey<PopupChangePassword> contentPopupChangePassword{
        ContentField::contentPopupChangePassword};
    static constexpr ContentKey<PopupService> contentService{ContentField::contentService};
    static constexpr ContentKey<PopupWheel> contentPopupWheel{ContentField::contentPopupWheel};
    static constexpr ContentKey<PopupMission> contentMission{ContentField::contentMission};
    static constexpr ContentKey<PopupSelectAvatar> contentSelecteAvatar{ContentField::contentSelecteAvatar};
    static constexpr ContentKey<PopupDepositPhStep1> contentPopupDepositPhStep1{
        ContentField::contentPopupDepositPhStep1};
    static constexpr ContentKey<PopupEditDisplayName> contentPopupEditDisplayName{
        ContentField::contentPopupEditDisplayName};
    static constexpr ContentKey<PopupUserOnline> contentPopupUserOnline{ContentField::contentPopupUserOnline};
    static constexpr ContentKey<PopupUploadAvatar> contentUploadAvatar{ContentField::contentUploadAvatar};
    static constexpr ContentKey<PopupBonus> contentPopupBonus{ContentField::contentPopupBonus};

    PopupManager(IPreloader* preloader, ILobbyHost* lobby);
    ~PopupManager() override;

    // A borrowed pointer: the layer keeps ownership, and it is null after destroy().
    PopupMain* getPopupMain() const { return popupMain.get(); }
    // The Lobby this layer belongs to.
    ILobbyHost* host() const { return lobby; }
    // True from showContent until a hide method starts, so it is already false while the frame is
    // still hiding.
    bool isShow() const { return _isShow; }
    // The dimmer behind the frame; null after destroy().
    std::shared_ptr<platform::Quad> overlay;
    // Whether a tap on the dimmer may close the popup. It belongs to the layer, not to a content,
    // so a value set for one popup stays in force until something writes it again.
    bool touchOverlay = true;

    // Closes the shown popup and goes back to the one it covers, if there is one. With the
    // keyboard active it only clears the keyboard flag.
    void hidePopup();
    // Closes the shown and the remembered popup together, whatever the keyboard's state.
    void hideAllPopup();

    // Show operations, one per content kind.
    void showPopupAwardCoin(double newCoin, int typeBroadcast = 0);
    void showPopupAwardSpin(int newSpin);
    void showPopupAwardRoulette(int newSpin);
    // Shows nothing until the server's list has come and the banner reports that it is loaded.
    void showBanner();
    // The flag is written on each call, so the default false also resets a content left from a
    // tutorial run.
    void showPopupBuyIAP(bool isPlayTutorial = false);
    void showPopupDepositStep1();
    void showPopupWithdrawStep1();
    void showPopupWithdrawStep2();
    void showChooseLanguage();
    void showPopupEvent();
    void showGiftCode();
    void showHistory();
    void showLogin();
    void showPopupMail();
    void showPopupObtain(const QJsonValue& data);
    void showPopupEditProfile();
    void showPopupProfile();
    // The request goes out on each call, so an open profile can be pointed at another player.
    void showPlayerProfile(int userId);
    void showPopupRank();
    void showPopupSetting();
    void showPopupTutorial();
    void showPopupVipClub();
    void showPopupEditProfileFull();
    void showPopupChangePassword();
    void showPopupService();
    // Destroys an existing wheel and builds a new one, so the data is taken up on each call.
    void showPopupWheel(const QJsonValue& data = QJsonValue());
    void showPopupMission();
    // Both callbacks go in with the args, so they reach the content only when this call creates
    // it.
    void showPopupSelecteAvatar(std::function<void(const QJsonValue&)> doneCallback,
                                std::function<void(const QJsonValue&)> errorCallback);
    void showPopupDepositPhStep1();
    void showPopupEditDisplayName();
    void showPopupUserOnline();
    void showPopupUploadAvatar(std::function<void(const QJsonValue&)> doneCallback,
                               std::function<void(const QJsonValue&)> errorCallback, std::function<void()> onTouchGIF);
    void showPopupBonus();

    // The setData methods hand a reply to a content that already exists and do nothing otherwise,
    // so the matching show operation has to come first.
    void setDataPopupWithdrawStep1(const QJsonValue& data, const QJsonValue& dataRecieve);
    void setDataPopupWithdrawStep2(const QJsonValue& dataRecieve);
    void setDataPopupDepositStep1(const QJsonValue& data, const QJsonValue& dataRecieve);
    void setDataPopupDepositPhStep1(const QJsonValue& data, const QJsonValue& dataRecieve);

    // Only autoHide has an effect; isTouchOverlay is ignored.
    void showWaiting(bool isTouchOverlay = false, bool autoHide = true);
    // isHideOverlay is ignored. isTouchOverlay is stored in touchOverlay, so a plain hideWaiting()
    // allows taps on the dimmer again.
    void hideWaiting(bool isHideOverlay = true, bool isTouchOverlay = true);

    // Notices, result codes and sign-out.
    void showNotifyAccept(const QString& msg, std::function<void()> accept = {}, bool isHideOtherPopup = true,
                          bool isCanClickOverlay = true);
    // With isHideOtherPopup true the popups disappear behind the notice; with false only the
    // dimmer does, until the notice hides.
    void showNotifyConfirm(const QString& msg, std::function<void()> accept = {}, std::function<void()> cancel = {},
                           bool isHideOtherPopup = true, bool isCanClickOverlay = true);
    // Prepares the notice's callbacks and shows nothing itself; the two methods above call it
    // before they open a notice.
    void setupShowPopupNotify(bool isHideOtherPopup = true);
    // With caseNetwork true, all popups are closed first and msg is shown as it is, even when
    // empty.
    void showNotifyError(const QString& msg = {}, bool caseNetwork = false);
    // Looks up the code's text and, for codes that end the session, signs out before the notice.
    void showNotifyByErrorCode(int code);
    void logout();
    // Differs from logout() in what follows success: AppInfo's own logout runs and the Lobby is
    // not called.
    void logoutFromSetting();

    void onClickOverlay();
    // No show operation may follow this, because the frame and the dimmer are released. Calling it
    // again finds empty slots and does nothing further.
    void destroy();

    // The content of a field, if it exists, as its key's class.
    template <class T>
    std::shared_ptr<T> content(ContentKey<T> key) const
    {
        // The cast is unchecked: the key's class has to match what makeContent builds for that
        // field. An empty field gives a null pointer.
        return std::static_pointer_cast<T>(m_contents[std::size_t(key.field)]);
    }
    // Called by a content's destroy: empties its field.
    void forgetContent(const ContentGeneral* content);
    // The content that hidePopup would go back to; null if there is none or it has been destroyed.
    ContentPtr prevPopupContent() const { return m_prev.lock(); }

private:
    // Returns the field's content, building it on first use; args count only for that build.
    ContentPtr ensure(ContentField field, const ContentArgs& args = {});
    template <class T>
    std::shared_ptr<T> ensure(ContentKey<T> key, const ContentArgs& args = {})
    {
        return std::static_pointer_cast<T>(ensure(key.field, args));
    }
    // Creates if needed, sizes, shows; the size is in layer units.
    void showField(ContentField field, QSizeF size, bool storeSize, bool isHideBackground,
                   const ContentArgs& args = {});
    // Puts a content in the frame and remembers the one it covers. The size is not touched here,
    // so callers set it themselves.
    void showContent(const ContentPtr& content, bool isHideBackground);
    void afterHideStep();
    QSizeF wholeScreen() const;

    // Not owned and possibly null, so it is checked before each use.
    ILobbyHost* lobby = nullptr;
    std::shared_ptr<PopupMain> popupMain;
    bool _isShow = false;
    // Weak, so that remembering a content doesn't keep it alive once its field is emptied.
    std::weak_ptr<ContentGeneral> m_prev;
    // Indexed straight by ContentField without a range check, so CONTENT_FIELDS has to cover each
    // enumerator.
    std::array<ContentPtr, CONTENT_FIELDS> m_contents;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
