#pragma once

#include "general/contract/ComponentGeneral.h"
#include "lobby/popup/ContentRegistry.h"
#include "lobby/popup/PopupMain.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Async.h"

#include <QSize>

#include <map>
#include <memory>

namespace mirvo::lobby {

class ILobbyHost;

// One popup layer of the Lobby: a full-screen dimmer, one frame, one field
// per content kind. It shows one popup at a time, remembers one that the
// shown one covers and goes back to it; contents are built on first show
// and torn down after their hide. The layer owns its contents (one handle
// per field); the frame and the remembered slot hold them weakly, so a
// destroyed content is never reached again.
class PopupManager : public ComponentGeneral {
public:
    static inline const QSize SizeScreenPopup{1280, 720};

    PopupManager(IPreloader* preloader, ILobbyHost* lobby);
    ~PopupManager() override;

    PopupMain* getPopupMain() const { return popupMain.get(); }
    // The Lobby this layer belongs to.
    ILobbyHost* host() const { return lobby; }
    bool isShow() const { return _isShow; }
    std::shared_ptr<platform::Quad> overlay;
    bool touchOverlay = true;

    void hidePopup();
    void hideAllPopup();

    // Show operations, one per content kind.
    void showPopupAwardCoin(double newCoin, int typeBroadcast = 0);
    void showPopupAwardSpin(int newSpin);
    void showPopupAwardRoulette(int newSpin);
    void showBanner();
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
    void showPlayerProfile(int userId);
    void showPopupRank();
    void showPopupSetting();
    void showPopupTutorial();
    void showPopupVipClub();
    void showPopupEditProfileFull();
    void showPopupChangePassword();
    void showPopupService();
    void showPopupWheel(const QJsonValue& data = QJsonValue());
    void showPopupMission();
    void showPopupSelecteAvatar(std::function<void(const QJsonValue&)> doneCallback,
                                std::function<void(const QJsonValue&)> errorCallback);
    void showPopupDepositPhStep1();
    void showPopupEditDisplayName();
    void showPopupUserOnline();
    void showPopupUploadAvatar(std::function<void(const QJsonValue&)> doneCallback,
                               std::function<void(const QJsonValue&)> errorCallback, std::function<void()> onTouchGIF);
    void showPopupBonus();

    void setDataPopupWithdrawStep1(const QJsonValue& data, const QJsonValue& dataRecieve);
    void setDataPopupWithdrawStep2(const QJsonValue& dataRecieve);
    void setDataPopupDepositStep1(const QJsonValue& data, const QJsonValue& dataRecieve);
    void setDataPopupDepositPhStep1(const QJsonValue& data, const QJsonValue& dataRecieve);

    void showWaiting(bool isTouchOverlay = false, bool autoHide = true);
    void hideWaiting(bool isHideOverlay = true, bool isTouchOverlay = true);

    // Notices, result codes and sign-out.
    void showNotifyAccept(const QString& msg, std::function<void()> accept = {}, bool isHideOtherPopup = true,
                          bool isCanClickOverlay = true);
    void showNotifyConfirm(const QString& msg, std::function<void()> accept = {}, std::function<void()> cancel = {},
                           bool isHideOtherPopup = true, bool isCanClickOverlay = true);
    void setupShowPopupNotify(bool isHideOtherPopup = true);
    void showNotifyError(const QString& msg = {}, bool caseNetwork = false);
    void showNotifyByErrorCode(int code);
    void logout();
    void logoutFromSetting();

    void onClickOverlay();
    void destroy();

    // The content of a field, if it exists.
    ContentPtr content(const QString& field) const;
    // Called by a content's destroy: empties its field.
    void forgetContent(const ContentGeneral* content);
    ContentPtr prevPopupContent() const { return m_prev.lock(); }

private:
    ContentPtr ensure(const QString& field, const ContentArgs& args = {});
    // Creates if needed, sizes, shows; the size is in layer units.
    ContentPtr showField(const QString& field, QSizeF size, bool storeSize, bool isHideBackground,
                         const ContentArgs& args = {});
    void showContent(const ContentPtr& content, bool isHideBackground);
    void afterHideStep();
    QSizeF wholeScreen() const;
    template <class T>
    T* contentAs(const QString& field) const
    {
        return dynamic_cast<T*>(content(field).get());
    }

    ILobbyHost* lobby = nullptr;
    std::shared_ptr<PopupMain> popupMain;
    bool _isShow = false;
    std::weak_ptr<ContentGeneral> m_prev;
    std::map<QString, ContentPtr> m_contents;
    platform::LifetimeGuard m_guard;
};

} // namespace mirvo::lobby
