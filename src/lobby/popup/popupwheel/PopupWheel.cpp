/*
 * Asks the server whether the player has a wheel turn, builds the wheel popup from the reply, and
 * carries a spin through to the award. A check that offers a turn opens the popup through the
 * lobby; a refused or unanswered one runs the stored continuation at once. With the popup open,
 * the server decides the result first, the wheel and footer then play it, and collecting hands the
 * award popup and the new balance on. The close button follows the same stages through
 * m_closeAction, and the continuation is released when the award is collected or the popup has
 * finished hiding.
 */
#include "lobby/popup/popupwheel/PopupWheel.h"

#include "general/contract/IPopupNotify.h"
#include "general/contract/IWebService.h"
#include "general/contract/WebReply.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Quad.h"
#include "platform/runtime/Json.h"

namespace mirvo::lobby {

namespace json = platform::json;
using K = JsonKeys;

namespace {
// Does nothing while there is no lobby or no footer, so replies that arrive at any time may call
// it.
void setWheelButtonDisabled(bool disabled)
{
    if (Lobby* lobby = Lobby::getInstance(); lobby && lobby->footer)
        lobby->footer->setDisableBtnWheel(disabled);
}

void showTicker(bool visible)
{
    if (Lobby* lobby = Lobby::getInstance(); lobby && lobby->broadCast())
        lobby->broadCast()->setVisible(visible);
}
} // namespace

// The wheel turns overlay taps off on its layer; the popups shown there after
// it (the registration reward) close by the overlay again.
void PopupWheel::rearmOverlay(PopupManager* layer)
{
    if (layer)
        layer->touchOverlay = true;
}

// May be called from several exits of the same flow: the first call takes the callback, and later
// ones find nothing to run.
void PopupWheel::runContinuation()
{
    auto next = std::move(callBackAfterCheckSpin);
    // Cleared before the call, because a moved-from callable need not be empty and the callback
    // may store a new continuation that must survive.
    callBackAfterCheckSpin = nullptr;
    if (next)
        next();
}

void PopupWheel::checkSpinBonus(bool isShowPopup)
{
    Lobby* lobby = Lobby::getInstance();
    IPreloader* hub = lobby ? lobby->preloader : nullptr;
    IWebService* ws = hub ? hub->webService() : nullptr;
    if (!ws)
        return;
    // Looks the lobby up again when it runs, since the reply comes later and the lobby may have
    // changed or gone by then.
    auto hideBusy = [] {
        if (Lobby* l = Lobby::getInstance(); l && l->waitingScence)
            l->waitingScence->hide();
    };
    // The handler touches static state and captures no popup, as the check runs before a wheel
    // exists.
    ws->call({QJsonObject{{"an", "edb"}}}, [isShowPopup, hideBusy](const WebReply& reply) {
        hideBusy();
        if (!reply.received()) {
            runContinuation();
            apiDataJson = QJsonValue();
            return;
        }
        Lobby* l = Lobby::getInstance();
        if (reply.ok()) {
            // The wheel is built from the reply's data.
            apiDataJson = reply.dataValue();
            // The continuation is not run on this path; it waits for onCollect or cbHideComplete,
            // so whatever follows sign-in does not start over the wheel.
            isHaveLuckySpin = true;
            setWheelButtonDisabled(false);
            if (l)
                l->onShowPopupWheel(reply.dataValue());
            return;
        }
        apiDataJson = QJsonValue();
        setWheelButtonDisabled(true);
        runContinuation();
        // The notice depends on isShowPopup, so a check made with false ends without a message.
        IPreloader* h = l ? l->preloader : nullptr;
        if (isShowPopup && h && h->popupNotify())
            h->popupNotify()->showNotifyAccept(kit::text(h, QStringLiteral("key_daily_award_no_more")), {});
    });
}

PopupWheel::PopupWheel(IPreloader* hub, PopupManager* manager, const QJsonValue& data) : ContentGeneral(hub, manager)
{
    id = K::ID_POPUP_WHEEL;
    isShowTitle = false;
    auto bg = kit::image(hub, QStringLiteral("bg-popup-wheel"));
    addChild(bg);

    auto banner = kit::image(hub, QStringLiteral("popup-wheel/wheel-banner"));
    banner->setScale(1.25);
    banner->alignPivot();
    banner->setPosition(WIDTH / 2, 28);
    banner->setTouchable(false);
    addChild(banner);
    const bool vi = kit::language() == AppInfo::getInstance().LANG_CODE_VIETNAM();
    auto title = kit::image(hub, vi ? QStringLiteral("popup-wheel/txt-banner-vi") : QStringLiteral("popup-wheel/txt-banner-en"));
    title->alignPivot();
    title->setPosition(WIDTH / 2, 24);
    title->setTouchable(false);
    addChild(title);

    dayBar = std::make_shared<PanelDailyBonus>(hub);
    dayBar->setPosition(WIDTH / 2 - dayBar->width() / 2, 92);
    addChild(dayBar);

    wheel = std::make_shared<Wheel>(hub);
    wheel->setPosition(WIDTH / 2, 322);
    addChild(wheel);

    btnSpin = std::make_shared<platform::Sprite>();
    auto skin = kit::image(hub, QStringLiteral("popup-wheel/wheel-btn-spin"));
    skin->alignPivot();
    btnSpin->addChild(skin);
    m_spinLabel = kit::languageField(skin->width(), 44, kit::text(hub, QStringLiteral("key_btn_spin")),
                                QStringLiteral("UTM Swiss CondensedBold"), 33, 31, 33);
    // The skin is centred on the sprite's origin, so the label starts half the skin's width to the
    // left and half of its own height of 44 above. For a skin 160 wide that is (-80, -22).
    m_spinLabel->setPosition(-skin->width() / 2, -22);
    btnSpin->addChild(m_spinLabel);
    // A black copy of the skin laid over skin and label; setSpinEnabled changes its alpha to dim
    // the button. It takes no touches itself, leaving them to the button.
    btnSpinCover = std::make_shared<platform::Image>(kit::tinted(skin->texture(), Qt::black));
    btnSpinCover->alignPivot();
    btnSpinCover->setTouchable(false);
    btnSpin->addChild(btnSpinCover);
    btnSpin->setName(QStringLiteral("btnSpin"));
    btnSpin->setPosition(wheel->x(), wheel->y());
    ButtonUtils::addTouchEffect(btnSpin, m_guard.wrap([this](platform::TouchEvent&) { onSpin(); }));
    addChild(btnSpin);
    // Off until data with a turn arrives below. This needs both the button and its cover to exist.
    setSpinEnabled(false);

    footer = std::make_shared<PanelWheelFooter>(hub);
    footer->setPosition(WIDTH / 2 - footer->width() / 2, HEIGHT - 12);
    footer->cbTouchBtnCollect = m_guard.wrap([this] { onCollect(); });
    footer->cbTouchBtnStopWheel = m_guard.wrap([this] { onStopNow(); });
    // hintOverlay is created further down; the callback reads the member when touched, not here.
    footer->cbTouchBtnHint = m_guard.wrap([this] { hintOverlay->setVisible(true); });
    addChild(footer);

    // The hint overlay covers the whole screen; any touch that ends on it closes it.
    const QPointF screen = AppInfo::getInstance().getPointPositionToScreen(1280, 720);
    hintOverlay = std::make_shared<platform::Sprite>();
    auto area = std::make_shared<platform::Quad>(screen.x(), screen.y(), Qt::black);
    area->setAlpha(0);
    hintOverlay->addChild(area);
    // Centres the area on the popup, then lifts it by 10. If the screen is 200 wider and 60 taller
    // than the popup, the position is (-100, -40).
    hintOverlay->setPosition(-(screen.x() - WIDTH) / 2, -(screen.y() - HEIGHT) / 2 - 10);
    hintVip = std::make_shared<PanelHintVip>(hub);
    hintOverlay->addChild(hintVip);
    hintOverlay->setVisible(false);
    hintOverlay->setName(QStringLiteral("hintOverlay"));
    ButtonUtils::addTap(hintOverlay, m_guard.wrap([this] { hintOverlay->setVisible(false); }));
    addChild(hintOverlay);

    btnClose = std::make_shared<platform::Sprite>();
    auto closeSkin = kit::image(hub, QStringLiteral("btnClose"));
    closeSkin->alignPivot();
    btnClose->addChild(closeSkin);
    btnClose->setName(QStringLiteral("btnCloseWheel"));
    btnClose->setPosition(WIDTH - 20, 20);
    ButtonUtils::addTouchEffect(btnClose, m_guard.wrap([this](platform::TouchEvent&) { onClose(); }));
    addChild(btnClose);

    wheel->cbSpinComplete = m_guard.wrap([this](const QJsonObject& result, bool isStop) { onSpinComplete(result, isStop); });

    // `data`: the data of a check that offered a turn (none: a wheel that cannot spin).
    if (data.isObject()) {
        // Missing or wrongly typed parts become empty objects or arrays, and a missing day count
        // becomes 0, so partial data still fills the panels.
        const QJsonObject d = data.toObject();
        const QJsonObject bi = d.value("bi").toObject();
        wheel->update(bi.value("rrb").toArray());
        hintVip->update(bi.value("vb").toArray());
        setSpinEnabled(true);
        dayBar->updateDayLogin(bi.value("dlb").toArray(), ReplyValue::int32(d.value("un").toObject().value("cdl")).value_or(0));
    }
    doneInit = true;
}

// The button's touchable flag is the stored state; there is no separate one to keep in step.
bool PopupWheel::spinEnabled() const { return btnSpin && btnSpin->touchable(); }

void PopupWheel::setSpinEnabled(bool on)
{
    btnSpin->setTouchable(on);
    btnSpinCover->setAlpha(on ? 0 : 0.6);
}

void PopupWheel::onUpdateLanguage(platform::Event*)
{
    if (m_spinLabel) {
        m_spinLabel->setText(kit::text(preloader, QStringLiteral("key_btn_spin")));
        kit::applyStyles(*m_spinLabel, kit::styles(33, 31, 33, Qt::white, QStringLiteral("center"), QStringLiteral("UTM Swiss CondensedBold")));
    }
    if (footer)
        footer->onUpdateLanguage();
}

// The ticker hidden here comes back in cbHideComplete, in teardown, or in onCollect before the
// award popup.
void PopupWheel::cbShowStart()
{
    ContentGeneral::cbShowStart();
    showTicker(false);
}

void PopupWheel::onSpin()
{
    // Disabled before the request goes out, so a second tap cannot ask for another turn while the
    // first is pending.
    setSpinEnabled(false);
    m_closeAction = CloseAction::Stop;
    IWebService* ws = preloader ? preloader->webService() : nullptr;
    // Undoes both changes made above, so the player can spin again or close the popup normally.
    auto refused = [this] {
        setSpinEnabled(true);
        m_closeAction = CloseAction::Close;
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(kit::text(preloader, QStringLiteral("key_daily_award_no_more")), {});
    };
    if (!ws) {
        refused();
        return;
    }
    ws->call({QJsonObject{{"an", "edbr"}}}, m_guard.wrap([this, refused](const WebReply& reply) {
                 const auto d = reply.ok() ? reply.dataObject() : std::nullopt;
                 if (!d) {
                     refused();
                     return;
                 }
                 // Stored before the wheel starts, because onStopNow does nothing until a result
                 // is here.
                 _apiSpinResult = d->raw();
                 wheel->spin(*_apiSpinResult);
                 footer->showBtnStopWheel();
                 isHaveLuckySpin = false;
             }));
}

void PopupWheel::takeResult(const QJsonObject& result)
{
    // A result without a balance or a total counts as none (no award popup).
    _userCurrentCoin = ReplyValue::number(result.value(K::A_COIN_CURRENT_COIN)).value_or(0);
    _awardCoin = ReplyValue::number(result.value("tta")).value_or(0);
}

void PopupWheel::onStopNow()
{
    // The close button already means Stop while the reply is pending; a tap then ends here and
    // changes nothing.
    if (!_apiSpinResult)
        return;
    takeResult(*_apiSpinResult);
    footer->animate(*_apiSpinResult);
    wheel->stopImmediately();
    m_closeAction = CloseAction::Collect;
}

void PopupWheel::onSpinComplete(const QJsonObject& result, bool isStop)
{
    // The button stays off after a finished spin, and closing now collects the award.
    setSpinEnabled(false);
    takeResult(result);
    m_closeAction = CloseAction::Collect;
    // For a stopped spin the footer is skipped, as onStopNow starts that animation itself.
    if (!isStop)
        footer->animate(result);
}

void PopupWheel::onClose()
{
    switch (m_closeAction) {
    case CloseAction::Close:
        if (popupManager)
            popupManager->hidePopup();
        break;
    case CloseAction::Stop:
        onStopNow();
        break;
    case CloseAction::Collect:
        onCollect();
        break;
    }
}

void PopupWheel::onCollect()
{
    m_closeAction = CloseAction::Close;
    setWheelButtonDisabled(true);
    PopupManager* layer = popupManager;
    if (!layer)
        return;
    // The wheel goes before the award popup is shown on the same layer, so that this call does not
    // hide the award too.
    layer->hideAllPopup();
    rearmOverlay(layer);
    // A missing balance was stored as 0, so a real 0 also takes the refresh branch. With a balance
    // of 12500 and an award of 500, the popup gets 500 and the user record then gets 12500.
    if (_userCurrentCoin != 0) {
        showTicker(true);
        layer->showPopupAwardCoin(_awardCoin, K::A_TYPE_BROADCAST_NOT_SHOW);
        // The win's balance, after the award that the header counts it with.
        if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
            user->setBalance(_userCurrentCoin);
    } else if (_apiSpinResult) {
        LoginApi::refreshBalance(); // a result without the balance
    }
    // The after-sign-in chain goes on now, also when the award popup takes the
    // wheel's place (its hide hook would never run).
    runContinuation();
}

void PopupWheel::cbHideComplete()
{
    rearmOverlay(popupManager);
    showTicker(true);
    if (Lobby* lobby = Lobby::getInstance())
        lobby->showBehindLobby(true);
    // Does nothing if onCollect has already run the continuation.
    runContinuation();
}

void PopupWheel::teardown()
{
    // The continuation stays: a wheel replaced by a newer one, or taken down
    // with its layer, must not drop the rest of the after-sign-in chain.
    showTicker(true);
    if (wheel)
        wheel->dispose();
    if (footer)
        footer->dispose();
    if (dayBar)
        dayBar->dispose();
    // Released after dispose, so a repeated teardown finds null pointers and skips the dispose
    // calls.
    wheel.reset();
    footer.reset();
    dayBar.reset();
}

} // namespace mirvo::lobby
