/*
 * Builds, shows, stacks and tears down the Lobby's popups. A show operation packs its data into
 * ContentArgs and goes through showField: ensure finds or builds the content, showContent puts it
 * in the frame and notes what it covers, and the frame then gets its size. Closing goes through
 * hidePopup, which returns to the remembered content or leaves the layer empty, or through
 * hideAllPopup, which drops both. Notices and result codes run beside this path: they hide the
 * dimmer or the frame around a notice and can lead to a sign-out.
 */
#include "lobby/manager/PopupManager.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/ILobbyHost.h"
#include "lobby/manager/ResultCodes.h"
#include "lobby/manager/WaitingScence.h"
#include "lobby/data/AppData.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "general/contract/IWebService.h"
#include "lobby/popup/popupbanner/PopupBanner.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/PopupDeposit.h"
#include "lobby/popup/popupbuyiap/PopupWithdraw.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "general/contract/WebReply.h"
#include "platform/display/Touch.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

using K = JsonKeys;

// Dimmer and frame both start hidden; showContent turns them on. The dimmer is added first so that
// it lies beneath the frame, and it takes its size once, here.
PopupManager::PopupManager(IPreloader* preloader, ILobbyHost* host) : ComponentGeneral(preloader), lobby(host)
{
    const QSizeF screen = wholeScreen();
    overlay = std::make_shared<platform::Quad>(screen.width(), screen.height(), Qt::black);
    overlay->setAlpha(0.8);
    overlay->setVisible(false);
    ButtonUtils::addTap(overlay, [this] { onClickOverlay(); });
    addChild(overlay);
    popupMain = std::make_shared<PopupMain>(this, preloader);
    popupMain->setVisible(false);
    addChild(popupMain);
}

// Only the guard is cut here; emptying the fields and leaving the display tree is the work of
// destroy().
PopupManager::~PopupManager() { m_guard.invalidate(); }

// Converts the 1280x720 layout corner through AppInfo and reads the resulting point as a width and
// a height.
QSizeF PopupManager::wholeScreen() const
{
    const QPointF p = AppInfo::getInstance().getPointPositionToScreen(1280, 720);
    return {p.x(), p.y()};
}

// Compares identity, not just the field: when a successor already sits in the slot, or destroy()
// emptied it beforehand, a call for the old content changes nothing. c->field must hold the value
// ensure gave it, since it is the index.
void PopupManager::forgetContent(const ContentGeneral* c)
{
    // Released here: the caller keeps it alive to its end.
    if (c && m_contents[std::size_t(c->field)].get() == c)
        m_contents[std::size_t(c->field)].reset();
}

// The args reach makeContent only while the field is empty; an existing content comes back as it
// is and the new args are dropped. That is why showPopupBuyIAP also sets its value on the content,
// and showPopupWheel destroys the old one first.
ContentPtr PopupManager::ensure(ContentField field, const ContentArgs& args)
{
    ContentPtr& slot = m_contents[std::size_t(field)];
    if (!slot) {
        slot = makeContent(field, preloader, this, args);
        // forgetContent finds the slot through this value, so it is set before the content is
        // handed out.
        slot->field = field;
        slot->setName(QString::fromLatin1(fieldName(field)));
    }
    return slot;
}

// --- showing and hiding ------------------------------------------------------

void PopupManager::showContent(const ContentPtr& c, bool isHideBackground)
{
    if (!c || !popupMain)
        return;
    // With A shown, a call for B stores A in m_prev; a following call for C destroys A and stores
    // B. If A is asked for again while B covers it, A is both the older one and c, so it is kept
    // and B becomes the remembered one. Showing the content that is already in the frame leaves
    // m_prev alone.
    if (_isShow) {
        ContentPtr shown = popupMain->currentContent();
        if (shown && shown != c) {
            // One level deep: an older remembered content is freed, not left behind.
            ContentPtr older = m_prev.lock();
            if (older && older != shown && older != c)
                older->destroy();
            m_prev = shown;
        }
    }
    // Has to follow the block above, which needs the old flag and the frame's old content before
    // updateContent replaces it.
    _isShow = true;
    popupMain->updateContent(c, isHideBackground);
    overlay->setVisible(true);
    popupMain->show();
    // Passes false for the ids in listPopupHideLobby and true for the others. A show operation
    // that needs something else calls it again after showField.
    if (lobby)
        lobby->showBehindLobby(!LobbyManifest::listPopupHideLobby().contains(c->id));
}

void PopupManager::showField(ContentField field, QSizeF size, bool storeSize, bool isHideBackground,
                             const ContentArgs& args)
{
    ContentPtr c = ensure(field, args);
    // The stored size is what hidePopup reads when it comes back to this content; without it,
    // hidePopup picks a fallback by id.
    if (storeSize)
        c->setBackgroundSize(size.width(), size.height());
    showContent(c, isHideBackground);
    // The casts drop fractions, so a width of 1053.7 becomes 1053.
    popupMain->updateSizeBackground(int(size.width()), int(size.height()));
}

// Both hide methods hand this to popupMain->hide as a callback, so the dimmer goes when the frame
// calls back.
void PopupManager::afterHideStep()
{
    if (overlay)
        overlay->setVisible(false);
}

void PopupManager::hidePopup()
{
    AppInfo& app = AppInfo::getInstance();
    // One call takes one step: while the keyboard is active it only clears that flag and the popup
    // stays; the next call closes the popup.
    if (app.getKeyBoardActive()) {
        app.setKeyBoardActive(false);
        return;
    }
    if (!popupMain)
        return;
    // Cleared before the showContent call below. With the flag still set, showContent would take
    // the closing content, kept alive by the local handle, for a covered one and store it in
    // m_prev.
    _isShow = false;
    popupMain->hide(m_guard.wrap([this] { afterHideStep(); }));
    // Strong handles for the rest of the method: destroying a content empties the field that owns
    // it.
    ContentPtr remembered = m_prev.lock();
    ContentPtr current = popupMain->currentContent();
    if (remembered && remembered != current) {
        if (current)
            current->destroy();
        double w = remembered->backgroundWidth(), h = remembered->backgroundHeight();
        // No usable stored size, for instance a content shown with storeSize false. The IAP popup
        // gets 0x0, the same size showPopupBuyIAP passes; the banner gets 904x500 converted to the
        // screen; the others keep the frame's present size.
        if (!(w > 0 && h > 0)) {
            if (remembered->id == K::ID_POPUP_BUY_IAP) {
                w = h = 0;
            } else if (remembered->id == K::ID_POPUP_BANNER) {
                const QPointF p = app.getPointPositionToScreen(904, 500);
                w = p.x();
                h = p.y();
            } else {
                w = popupMain->frameWidth();
                h = popupMain->frameHeight();
            }
        }
        // The local handle carries the content from here. A slot left set would make
        // prevPopupContent() name the content that is now on screen.
        m_prev.reset();
        popupMain->updateSizeBackground(int(w), int(h));
        showContent(remembered, false);
        return;
    }
    // Nothing to go back to: the shown content is disposed of and the Lobby behind is turned on
    // again.
    m_prev.reset();
    if (current)
        current->dispose();
    if (lobby)
        lobby->showBehindLobby(true);
}

// Unlike hidePopup, an active keyboard does not stop this: the flag is cleared and the closing
// goes on. Nothing is restored, so both the covered and the shown content are disposed of.
void PopupManager::hideAllPopup()
{
    AppInfo::getInstance().setKeyBoardActive(false);
    if (!popupMain)
        return;
    if (ContentPtr remembered = m_prev.lock())
        remembered->dispose();
    // Cleared so that a later hidePopup can't come back to a disposed content.
    m_prev.reset();
    if (ContentPtr current = popupMain->currentContent())
        current->dispose();
    _isShow = false;
    popupMain->hide(m_guard.wrap([this] { afterHideStep(); }));
    if (lobby)
        lobby->showBehindLobby(true);
}

void PopupManager::onClickOverlay()
{
    ContentPtr current = popupMain ? popupMain->currentContent() : nullptr;
    if (!current)
        return;
    const unsigned id = current->id;
    // These contents ignore a tap beside them, whatever touchOverlay says.
    if (id == K::ID_POPUP_AWARD_COIN || id == K::ID_POPUP_AWARD_SPIN || id == K::ID_POPUP_OBTAIN ||
        id == K::ID_POPUP_AWARD_ROULETTE)
        return;
    // popupMain can't be null here, because current was read from it.
    if (!touchOverlay || popupMain->isBusy)
        return;
    hidePopup();
}

// --- show operations -----------------------------------------------------------

void PopupManager::showPopupAwardCoin(double newCoin, int typeBroadcast)
{
    ContentArgs a;
    a.newCoin = newCoin;
    a.typeBroadcast = typeBroadcast;
    showField(contentAwardCoin.field, wholeScreen(), true, true, a);
}

void PopupManager::showPopupAwardSpin(int newSpin)
{
    ContentArgs a;
    a.newSpin = newSpin;
    showField(contentAwardSpin.field, wholeScreen(), true, true, a);
}

void PopupManager::showPopupAwardRoulette(int newSpin)
{
    ContentArgs a;
    a.newSpin = newSpin;
    // The roulette award has its own field but the same class as the spin award; this flag is what
    // sets its args apart.
    a.flag = true;
    showField(contentAwardRoulette.field, wholeScreen(), true, true, a);
}

// Asks the web service for the list and shows nothing by itself. Without a service, or on a reply
// that is not SUCCESS or carries no list, it ends silently.
void PopupManager::showBanner()
{
    if (LobbyManifest::isReview())
        return;
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    if (!ws)
        return;
    ws->call({QJsonObject{{"an", "gbn"}}, QJsonObject{{"bnt", 4}}}, m_guard.wrap([this](const WebReply& reply) {
                 auto list = reply.codeIs(K::SUCCESS) ? reply.dataList() : std::nullopt;
                 if (!list)
                     return;
                 list = AppData::capEntries(*list, "popup banners");
                 // The popup banner's own slot; the footer's list stays untouched.
                 AppData::setListBanner(*list, AppData::SLOT_POPUP);
                 std::shared_ptr<PopupBanner> banner = ensure(contentBanner);
                 // The banner is placed in the frame here but made visible only by showContent,
                 // once it calls back.
                 popupMain->updateContent(banner, true);
                 // The callback is stored in the banner itself, so a strong handle in it would
                 // form a cycle and keep the banner alive after its field is emptied.
                 std::weak_ptr<ContentGeneral> weak = banner;
                 banner->cbBannerAfterLoad = m_guard.wrap([this, weak] {
                     if (ContentPtr shown = weak.lock())
                         showContent(shown, true);
                 });
                 popupMain->updateSizeBackground(904, 500);
                 // Comes last, so that a load that finishes during this call already finds its
                 // callback set.
                 banner->addDataBanner(*list);
             }));
}

void PopupManager::showPopupBuyIAP(bool isPlayTutorial)
{
    ContentArgs a;
    a.flag = isPlayTutorial; // in force while the tab column is built
    // Set on the content as well, because an existing one never sees the args. The showField call
    // below finds the field filled and so needs no args of its own.
    ensure(contentBuyIAP, a)->isPlayTutorial = isPlayTutorial;
    showField(contentBuyIAP.field, {0, 0}, false, false);
}

void PopupManager::showPopupDepositStep1() { showField(contentDepositStep1.field, {1090, 633}, true, false); }
void PopupManager::showPopupWithdrawStep1() { showField(contentWithdrawStep1.field, {1070, 633}, true, false); }
void PopupManager::showPopupWithdrawStep2() { showField(contentWithdrawStep2.field, {1090, 633}, true, false); }
void PopupManager::showChooseLanguage() { showField(contentChooseLang.field, {480, 480}, true, false); }

void PopupManager::showPopupEvent()
{
    showField(contentEvent.field, {1053, 539}, true, false);
    // Done after showField so that nothing in the frame's update or show can turn the button back
    // on. The other operations that hide a part of the frame keep this order.
    popupMain->btnClose->setVisible(false);
}

void PopupManager::showGiftCode() { showField(contentGift.field, {640, 348}, true, false); }
void PopupManager::showHistory() { showField(contentHistory.field, {1197, 640}, true, false); }
void PopupManager::showLogin() { showField(contentLogin.field, {0, 0}, false, true); }
void PopupManager::showPopupMail() { showField(contentMail.field, {0, 0}, false, true); }

void PopupManager::showPopupObtain(const QJsonValue& data)
{
    ContentArgs a;
    a.data = data;
    showField(contentObtain.field, wholeScreen(), true, true, a);
}

void PopupManager::showPopupEditProfile() { showField(contentPopupEditProfile.field, {532, 372}, true, false); }

void PopupManager::showPopupProfile()
{
    UserInfo* user = preloader ? preloader->userInfo() : nullptr;
    // The data is requested before the popup is shown. Without a preloader or a user the id asked
    // for is 0.
    ensure(contentPopupProfile)->callAPi(user ? user->UserID() : 0);
    showField(contentPopupProfile.field, {830, 416}, true, false);
}

void PopupManager::showPlayerProfile(int userId)
{
    ContentArgs a;
    a.flag = false;
    // Uses a field apart from contentPopupProfile, though the class is the same, so the two
    // profiles can exist together and one can cover the other. The flag counts only at creation,
    // while the id is passed on each call, so an existing content is asked for the new player.
    ensure(contentPopupPlayerProfile, a)->callAPi(userId);
    showField(contentPopupPlayerProfile.field, {890, 476}, true, false);
}

void PopupManager::showPopupRank() { showField(contentPopupRank.field, wholeScreen(), true, false); }

void PopupManager::showPopupSetting()
{
    touchOverlay = true;
    showField(contentPopupSetting.field, {858, 500}, true, false);
}

void PopupManager::showPopupTutorial() { showField(contentTutorial.field, {640, 600}, true, false); }

void PopupManager::showPopupVipClub()
{
    showField(contentPopupVipClub.field, wholeScreen(), true, false);
    popupMain->btnClose->setVisible(false);
}

void PopupManager::showPopupEditProfileFull() { showField(contentPopupEditProfileFull.field, {532, 670}, true, false); }
void PopupManager::showPopupChangePassword() { showField(contentPopupChangePassword.field, {532, 372}, true, false); }
void PopupManager::showPopupService() { showField(contentService.field, {624, 400}, true, false); }

void PopupManager::showPopupWheel(const QJsonValue& data)
{
    // The wheel is rebuilt on each call because ensure would otherwise return the old one and drop
    // the new data. The local handle keeps the old wheel alive while its destroy empties the
    // field.
    if (ContentPtr old = m_contents[std::size_t(contentPopupWheel.field)]) {
        // A wheel that is shown is not remembered as its own predecessor.
        if (m_prev.lock() == old)
            m_prev.reset();
        old->destroy();
    }
    ContentArgs a;
    a.data = data;
    // The wheel gets a bare pointer to the frame, which is one reason destroy() takes down the
    // contents before the frame.
    ensure(contentPopupWheel.field, a)->addPopupMain(popupMain.get());
    // From here a tap on the dimmer closes nothing. showPopupSetting sets the flag back to true,
    // and hideWaiting overwrites it with its argument.
    touchOverlay = false;
    showField(contentPopupWheel.field, {1134, 623}, true, false, a);
    popupMain->btnClose->setVisible(false);
}

void PopupManager::showPopupMission() { showField(contentMission.field, {0, 0}, false, false); }

void PopupManager::showPopupSelecteAvatar(std::function<void(const QJsonValue&)> doneCallback,
                                          std::function<void(const QJsonValue&)> errorCallback)
{
    ContentArgs a;
    a.doneCallback = std::move(doneCallback);
    a.errorCallback = std::move(errorCallback);
    showField(contentSelecteAvatar.field, {500, 500}, true, true, a);
    // Overrides the choice showContent made from listPopupHideLobby, so it has to follow
    // showField.
    if (lobby)
        lobby->showBehindLobby(false);
}

void PopupManager::showPopupDepositPhStep1()
{
    showField(contentPopupDepositPhStep1.field, wholeScreen(), true, false);
    // Keeps the Lobby visible behind this popup, even if its id is in listPopupHideLobby.
    if (lobby)
        lobby->showBehindLobby(true);
    popupMain->btnClose->setVisible(false);
}

void PopupManager::showPopupEditDisplayName()
{
    showField(contentPopupEditDisplayName.field, {532, 372}, true, false);
    popupMain->btnClose->setVisible(false);
}

void PopupManager::showPopupUserOnline() { showField(contentPopupUserOnline.field, wholeScreen(), true, false); }

void PopupManager::showPopupUploadAvatar(std::function<void(const QJsonValue&)> doneCallback,
                                         std::function<void(const QJsonValue&)> errorCallback,
                                         std::function<void()> onTouchGIF)
{
    ContentArgs a;
    a.doneCallback = std::move(doneCallback);
    a.errorCallback = std::move(errorCallback);
    a.onTouchGIF = std::move(onTouchGIF);
    showField(contentUploadAvatar.field, {655, 355}, true, true, a);
    // The pattern is hidden after showField, for the same reason as the close button elsewhere.
    popupMain->patternPopup->setVisible(false);
}

void PopupManager::showPopupBonus()
{
    showField(contentPopupBonus.field, {876, 492}, true, false);
    if (lobby)
        lobby->showBehindLobby(true);
}

void PopupManager::setDataPopupWithdrawStep1(const QJsonValue& data, const QJsonValue& dataRecieve)
{
    // Fills only a content that exists; it builds none, so data that comes before the popup's
    // first show is dropped. The other setData methods work alike.
    if (auto c = content(contentWithdrawStep1))
        c->parserData(data, dataRecieve);
}

void PopupManager::setDataPopupWithdrawStep2(const QJsonValue& dataRecieve)
{
    if (auto c = content(contentWithdrawStep2))
        c->parserData(dataRecieve, QJsonValue());
}

void PopupManager::setDataPopupDepositStep1(const QJsonValue& data, const QJsonValue& dataRecieve)
{
    if (auto c = content(contentDepositStep1))
        c->parserData(data, dataRecieve);
}

void PopupManager::setDataPopupDepositPhStep1(const QJsonValue& data, const QJsonValue& dataRecieve)
{
    if (auto c = content(contentPopupDepositPhStep1))
        c->parserData(data, dataRecieve);
}

// --- busy overlay --------------------------------------------------------------

void PopupManager::showWaiting(bool, bool autoHide)
{
    // The first argument is ignored; without a Lobby or a waiting screen nothing happens.
    if (WaitingScence* w = lobby ? lobby->waiting() : nullptr)
        w->show(autoHide);
}

void PopupManager::hideWaiting(bool, bool isTouchOverlay)
{
    // Written before the Lobby is looked up, so the flag changes even when there is no waiting
    // screen to hide.
    touchOverlay = isTouchOverlay;
    if (WaitingScence* w = lobby ? lobby->waiting() : nullptr)
        w->hide();
}

// --- notices ---------------------------------------------------------------------

void PopupManager::setupShowPopupNotify(bool isHideOtherPopup)
{
    IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr;
    if (!notify)
        return;
    // Here the popups vanish when the notice reports that it is shown. Only visibility changes:
    // _isShow, m_prev and the contents stay as they are.
    if (isHideOtherPopup) {
        notify->setCallBackShow(m_guard.wrap([this] {
            if (overlay)
                overlay->setVisible(false);
            if (popupMain)
                popupMain->setVisible(false);
        }));
    } else {
        // The popup stays under the notice, so only the dimmer goes, at once. It comes back when
        // the notice hides, but only if the frame is still visible then.
        overlay->setVisible(false);
        notify->setCallBackHide(m_guard.wrap([this] {
            if (overlay && popupMain && popupMain->visible())
                overlay->setVisible(true);
        }));
    }
}

void PopupManager::showNotifyAccept(const QString& msg, std::function<void()> accept, bool isHideOtherPopup,
                                    bool isCanClickOverlay)
{
    // The callbacks have to be in place before the notice opens, since its show callback is what
    // hides the popups.
    setupShowPopupNotify(isHideOtherPopup);
    if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
        notify->showNotifyAccept(msg, std::move(accept), isCanClickOverlay);
}

void PopupManager::showNotifyConfirm(const QString& msg, std::function<void()> accept, std::function<void()> cancel,
                                     bool isHideOtherPopup, bool isCanClickOverlay)
{
    setupShowPopupNotify(isHideOtherPopup);
    if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
        notify->showNotifyConfirm(msg, std::move(accept), std::move(cancel), isCanClickOverlay);
}

void PopupManager::showNotifyError(const QString& msg, bool caseNetwork)
{
    // Otherwise the next hidePopup would only clear this flag and leave its popup open.
    AppInfo::getInstance().setKeyBoardActive(false);
    // A network failure closes every popup and the waiting screen before its notice. Any other
    // error leaves the popups in place, and an empty msg is replaced by the no-reply text.
    if (caseNetwork) {
        hideAllPopup();
        hideWaiting();
        showNotifyAccept(msg, [] {}, true);
        return;
    }
    showNotifyAccept(msg.isEmpty() ? ResultCodes::noReplyText(languageManager) : msg, [] {}, false);
}

void PopupManager::showNotifyByErrorCode(int code)
{
    const ResultCodes::Notice n = ResultCodes::notice(code, languageManager, AppInfo::getInstance().isNetwork);
    if (n.signsOut) {
        IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr;
        // Read before logout(), which clears the login flag when it succeeds.
        const bool signedIn = AppInfo::getInstance().hasLogin();
        // The calls a void sign-in refused all at once say it once: the
        // sign-out this code asks for is done and its notice on screen.
        if (lobby) {
            // A second call with the same text stops here while the first notice is up and the
            // login is gone. A different text, or a notice already closed, goes through.
            if (!signedIn && notify && notify->isShow() && lobby->shownSignOutNotice == n.text)
                return;
            lobby->shownSignOutNotice = n.text;
        }
        if (signedIn)
            logout();
    }
    showNotifyError(n.text, n.networkCase);
}

void PopupManager::logout()
{
    // Only success clears the login flag and tells the Lobby; a refusal leaves the sign-in as it
    // was and shows its text.
    LoginApi::onCallLogout(
        [this] {
            AppInfo::getInstance().setHasLogin(false);
            if (lobby)
                lobby->logoutNotClearCache();
            hideWaiting();
            hidePopup();
        },
        [this](const QString& text) {
            hideWaiting();
            showNotifyError(text);
        });
}

void PopupManager::logoutFromSetting()
{
    LoginApi::onCallLogout(
        [this] {
            AppInfo& app = AppInfo::getInstance();
            // No Facebook sign-in service on this platform: nothing to sign out of there.
            app.setHasLogin(false);
            // Where logout() calls logoutNotClearCache on the Lobby, this path signs out through
            // AppInfo.
            app.logout();
            hideWaiting();
            hidePopup();
        },
        [this](const QString& text) {
            hideWaiting();
            showNotifyError(text);
        });
}

// --- teardown ----------------------------------------------------------------------

void PopupManager::destroy()
{
    // First, so that callbacks wrapped by the guard no longer reach members that are about to go.
    m_guard.invalidate();
    // These fields are torn down first, in this order. Each handle is a copy, so a content
    // outlives the emptying of its own slot.
    for (ContentField field :
         {contentWithdrawStep2.field, contentWithdrawStep1.field, contentDepositStep1.field, contentBuyIAP.field,
          contentPopupSetting.field, contentPopupRank.field, contentPopupVipClub.field, contentPopupProfile.field,
          contentPopupPlayerProfile.field, contentPopupEditProfile.field, contentPopupChangePassword.field,
          contentPopupEditProfileFull.field, contentLogin.field, contentBanner.field, contentGift.field,
          contentHistory.field, contentMail.field, contentEvent.field, contentTutorial.field, contentAwardCoin.field,
          contentAwardSpin.field, contentAwardRoulette.field, contentObtain.field, contentService.field,
          contentPopupBonus.field})
        if (ContentPtr c = m_contents[std::size_t(field)])
            c->destroy();
    // The other fields go too: a layer leaves nothing behind.
    for (ContentPtr& slot : m_contents)
        if (ContentPtr c = std::exchange(slot, nullptr))
            c->destroy();
    m_prev.reset();
    // The frame follows the contents, since a content may still use it while it is torn down.
    if (popupMain) {
        popupMain->destroy();
        popupMain->removeFromParent(true);
        popupMain.reset();
    }
    if (overlay) {
        // The tap listener holds a plain `this`, so it is removed before the dimmer is released.
        overlay->removeEventListeners();
        overlay->removeFromParent(true);
        overlay.reset();
    }
}

} // namespace mirvo::lobby
