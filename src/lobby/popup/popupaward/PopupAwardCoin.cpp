/*
 * Shows an award over the whole screen and closes it through a collect button. The base class
 * builds hidden controls, plays the "open" animation once the popup is shown, and reveals the
 * texts and the button when that animation ends. The coin award adds an amount and holds back the
 * header's coin count until its coins land, so the hold has to be released on every way out. The
 * spin award reuses the reveal for turns, while its roulette form builds still pictures and skips
 * the animation.
 */
#include "lobby/popup/popupaward/PopupAwardCoin.h"

#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/keys/JsonKeys.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/kit/PopupArt.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

using K = JsonKeys;

// Layout size of the popup: the far corner of a 1280 by 720 stage converted to screen coordinates.
double PopupAwardReveal::WIDTH() { return AppInfo::getInstance().getPointPositionToScreen(1280, 720).x(); }
double PopupAwardReveal::HEIGHT() { return AppInfo::getInstance().getPointPositionToScreen(1280, 720).y(); }

// An empty spineName builds no controls at all: banner, txtInfo and btnCollect stay null, and the
// subclass must create them itself. The base cbShowComplete uses banner without a test, so it must
// not run before that is done.
PopupAwardReveal::PopupAwardReveal(IPreloader* hub, PopupManager* manager, const QString& spineName, double infoAboveAnim)
    : ContentGeneral(hub, manager)
{
    isShowTitle = false;
    const double w = WIDTH(), h = HEIGHT();
    setY(-10); // the frame stands 10 px below the stage's centre
    m_animY = h - 150;
    m_btnY = h - 170;
    if (!spineName.isEmpty()) {
        anim = kit::spine(hub, spineName);
        if (anim) {
            anim->setPosition(w / 2, m_animY);
            anim->setVisible(false);
            anim->setTouchable(false);
        }
        banner = kit::image(hub, QStringLiteral("localize-text-congrats"));
        banner->alignPivot();
        banner->setPosition(w / 2, m_animY - 445);
        banner->setVisible(false);
        banner->setTouchable(false);
        addChild(banner);
        if (anim)
            addChild(anim);
        txtInfo = kit::languageField(w, 80, QString(), QStringLiteral("UTM Swiss Condensed"), 20, 20, 20);
        txtInfo->setPosition(0, m_animY - infoAboveAnim - 40);
        // Keeps the info line clear of the banner, whose centre is 445 above the skeleton's
        // origin. With infoAboveAnim 380 the line starts 420 above it: a banner 40 high ends at
        // 425 above and leaves the line alone, one 60 high ends at 415 above and pushes the line
        // down to 411 above. A banner without height is ignored.
        if (banner->height() > 0 && txtInfo->y() < banner->y() + banner->height() / 2)
            txtInfo->setY(banner->y() + banner->height() / 2 + 4);
        txtInfo->setVisible(false);
        addChild(txtInfo);
        btnCollect = makeCollectButton();
        btnCollect->setPosition(w / 2, m_btnY);
        btnCollect->setVisible(false);
        addChild(btnCollect);
    }
    doneInit = true;
}

std::shared_ptr<platform::Sprite> PopupAwardReveal::makeCollectButton()
{
    auto btn = std::make_shared<platform::Sprite>();
    auto skin = kit::image(preloader, QStringLiteral("popup-obtain/obtain-btn"));
    skin->alignPivot();
    btn->addChild(skin);
    auto caption = kit::image(preloader, QStringLiteral("localize-txt-collect-obtain"));
    caption->alignPivot();
    caption->setTouchable(false);
    btn->addChild(caption);
    btn->setName(QStringLiteral("btnCollect"));
    // onCollect is looked up when the tap arrives, so the base constructor can build this button
    // although the subclass that implements onCollect is not constructed yet.
    ButtonUtils::addTouchEffect(btn, m_guard.wrap([this](platform::TouchEvent&) { onCollect(); }));
    return btn;
}

void PopupAwardReveal::cbShowComplete()
{
    // Two timers start together: the skeleton shows after 0.15 s, the banner after 0.2 s.
    banner->setVisible(false);
    // Hidden and put back to its setup pose, so that "open" starts from a known picture and no
    // earlier pose flashes up before the delay is over.
    if (anim) {
        anim->setVisible(false);
        anim->skeleton().setToSetupPose();
    }
    kit::playOnce(anim, QStringLiteral("open"), m_guard.wrap([this] { onOpenComplete(); }));
    auto& juggler = platform::Juggler::main();
    juggler.delayCall(m_guard.wrap([this] {
        if (anim)
            anim->setVisible(true);
    }), 0.15, this);
    juggler.delayCall(m_guard.wrap([this] { banner->setVisible(true); }), 0.2, this);
}

// Runs when "open" has played. Subclasses that override it call this version first and then show
// their own controls.
void PopupAwardReveal::onOpenComplete()
{
    m_revealed = true;
    txtInfo->setVisible(true);
    btnCollect->setVisible(true);
    if (anim) {
        // The "idle" animation loops, and a looping track reports completion at the end of each
        // cycle. The old handler is removed first, or the reveal would be repeated on every cycle.
        anim->state().clearTracks();
        anim->state().onComplete = nullptr;
        anim->state().setAnimation(0, QStringLiteral("idle"), true);
    }
}

void PopupAwardReveal::teardown()
{
    // The delayed show and onOpenComplete both test anim, so a null pointer is fine for them from
    // here on.
    anim.reset();
}

// --- coin award -------------------------------------------------------------------

PopupAwardCoin::PopupAwardCoin(IPreloader* hub, PopupManager* manager, double amount, unsigned type)
    : PopupAwardReveal(hub, manager, QStringLiteral("award_coin"), 380), coin(amount),
      _typeBroadcast(type == unsigned(K::A_TYPE_BROADCAST_SHOW_EVENT_SPECIAL) ? type : 0)
{
    id = K::ID_POPUP_AWARD_COIN;
    txtInfo->setText(kit::text(hub, QStringLiteral("key_daily_award")));
    txtCoin = std::make_shared<platform::TextField>(WIDTH(), 56, StringUtils::formatCoin(coin),
                                                    kit::format(QStringLiteral("UTM Swiss CondensedBold"), 40,
                                                                   QColor(0xff, 0xd2, 0x3c)));
    txtCoin->setTouchable(false);
    // The amount's box is 56 high and ends 60 above the button. With m_btnY at 550 and a button 80
    // high, the button starts at 510, so the box runs from 394 to 450.
    const double btnTop = m_btnY - btnCollect->height() / 2;
    txtCoin->setPosition(0, btnTop - 60 - 56);
    txtCoin->setVisible(false);
    addChild(txtCoin);
    // Taken as soon as the popup is built, so the header does not show the new balance ahead of
    // the coins. Without a lobby or header there is no hold, and each release tests for that.
    if (Lobby* lobby = Lobby::getInstance(); lobby && lobby->header)
        m_coinHold = lobby->header->holdCoinCount();
}

void PopupAwardCoin::dispose()
{
    // A hold that is still here was not taken over by a collect, so no flight will release it.
    if (m_coinHold)
        m_coinHold->release();
    PopupAwardReveal::dispose();
}

void PopupAwardCoin::onOpenComplete()
{
    PopupAwardReveal::onOpenComplete();
    txtCoin->setVisible(true);
}

void PopupAwardCoin::onCollect()
{
    // One collect per popup: a second tap while the popup is hiding would start another flight and
    // another notice.
    btnCollect->setTouchable(false);
    AppInfo& app = AppInfo::getInstance();
    const QPointF from = app.getPointPositionToScreen(640, m_btnY);
    Lobby* lobby = Lobby::getInstance();
    const QPointF to = lobby && lobby->header ? lobby->header->getGlobalPointSpineCoin() : QPointF();
    // The button is off and there is no other way out: this hide must not be
    // swallowed by a soft-keyboard notice.
    app.setKeyBoardActive(false);
    // What the landing needs is copied to locals while the popup still exists. The flight's
    // callback captures these copies and not this, because it runs after the popup may have been
    // freed.
    IPreloader* hub = preloader;
    const double amount = coin;
    const unsigned type = _typeBroadcast;
    if (type != 0)
        _typeBroadcast = 0;
    // The move leaves m_coinHold null, so a dispose caused by the hide below does not release the
    // count before the coins have landed.
    std::shared_ptr<Header::CoinHold> hold = std::move(m_coinHold); // the flight carries it
    if (popupManager)
        popupManager->hidePopup(); // may free this popup: nothing of it is used below
    if (lobby && lobby->effectManager) {
        lobby->effectManager->playCoinFly(from.x(), from.y(), to.x(), to.y(), [hub, amount, type, hold] {
            // The hold is released before the lobby is asked to update its coins, so that update
            // is no longer held back.
            if (hold)
                hold->release();
            afterCoinsLanded(hub, amount, type);
        });
        lobby->effectManager->playNotifyCoin(kit::text(hub, QStringLiteral("key_text_you_got")), amount);
    } else {
        // With no effect manager there is no flight, so the landing steps run at once and the hold
        // is not left behind.
        if (hold)
            hold->release();
        afterCoinsLanded(hub, amount, type);
    }
}

// Static, because it runs without the popup. The lobby is looked up again here, since it may have
// gone during the flight; in that case nothing is updated or announced.
void PopupAwardCoin::afterCoinsLanded(IPreloader* hub, double amount, unsigned type)
{
    Lobby* lobby = Lobby::getInstance();
    if (!lobby)
        return;
    lobby->updateCoinAfterFlyBonusLogin();
    if (type != unsigned(K::A_TYPE_BROADCAST_SHOW_EVENT_SPECIAL) || !lobby->broadCast())
        return;
    UserInfo* user = hub ? hub->userInfo() : nullptr;
    const QString blank = QStringLiteral(" ");
    // The sentence is passed in pieces, with the formatted amount as a piece of its own and blanks
    // added around the others. Without a user record the name is simply empty.
    lobby->broadCast()->showBroadCastRepeat(
        kit::text(hub, QStringLiteral("key_text_configuration_broadcast")) + blank,
        (user ? user->DisplayName() : QString()) + blank + kit::text(hub, QStringLiteral("key_text_win_broadcast")) + blank,
        StringUtils::formatCoin(amount),
        blank + kit::text(hub, QStringLiteral("Coin")) + blank +
            kit::text(hub, QStringLiteral("key_a_type_broadcast_show_event_special")),
        5);
}

// --- spin and roulette award ---------------------------------------------------------

QString PopupAwardSpin::infoText(IPreloader* hub, double spin)
{
    // Only a count above 1 takes the plural text: 3 gives the "many" wording, 1 gives the "one"
    // wording, and so would 0.
    return StringUtils::formatString(QStringLiteral("{0} {1} {2}"), kit::text(hub, QStringLiteral("key_text_you_got")),
                                     spin,
                                     kit::text(hub, spin > 1 ? QStringLiteral("key_text_many_turn")
                                                                : QStringLiteral("key_text_one_turn")));
}

PopupAwardSpin::PopupAwardSpin(IPreloader* hub, PopupManager* manager, double turns, bool isRoulette)
    : PopupAwardReveal(hub, manager, isRoulette ? QString() : QStringLiteral("award_spin_turn"), 390), spin(turns),
      _isRoulette(isRoulette)
{
    id = isRoulette ? K::ID_POPUP_AWARD_ROULETTE : K::ID_POPUP_AWARD_SPIN;
    // The spin form already has its controls from the base constructor and only needs its text.
    // The roulette form passed an empty skeleton name, so everything below is built here.
    if (!isRoulette) {
        txtInfo->setText(infoText(hub, spin));
        return;
    }
    // Still pictures, all shown at once.
    const double w = WIDTH(), h = HEIGHT();
    auto light = kit::image(hub, QStringLiteral("popup-obtain/obtain-light_1"));
    light->alignPivot();
    light->setPosition(w / 2, h / 2);
    light->setTouchable(false);
    addChild(light);
    auto main = kit::image(hub, QStringLiteral("popup-obtain/award-roulette"));
    main->alignPivot();
    main->setPosition(w / 2 + 10, h / 2);
    main->setTouchable(false);
    addChild(main);
    const double mainTop = h / 2 - main->height() / 2, mainBottom = h / 2 + main->height() / 2;
    auto plate = kit::image(hub, QStringLiteral("popup-obtain/award-banner"));
    plate->alignPivot();
    plate->setPosition(w / 2, mainTop - 20 - plate->height() / 2);
    plate->setTouchable(false);
    addChild(plate);
    banner = kit::image(hub, QStringLiteral("localize-text-congrats"));
    banner->alignPivot();
    // Shrinks the banner to the plate's upper half less 4, and does not enlarge it. On a plate 120
    // high, a banner 80 high is scaled by 56 / 80 = 0.7 and one 40 high keeps its size. The inner
    // max avoids dividing by zero when the picture has no height.
    banner->setScale(std::min(1.0, (plate->height() / 2 - 4) / std::max(1.0, banner->height())));
    banner->setPosition(w / 2, plate->y() - plate->height() / 4);
    banner->setTouchable(false);
    addChild(banner);
    txtInfo = kit::languageField(w, 80, infoText(hub, spin), QStringLiteral("UTM Swiss Condensed"), 20, 20, 20);
    txtInfo->setVerticalAlign(QStringLiteral("bottom")); // under the banner's picture on the plate
    // The box is 80 high and ends 15 above the plate's lower edge; the bottom alignment keeps the
    // line at that end, away from the banner.
    txtInfo->setPosition(0, plate->y() + plate->height() / 2 - 15 - 80);
    addChild(txtInfo);
    btnCollect = makeCollectButton();
    btnCollect->setPosition(w / 2, mainBottom + 15 + btnCollect->height() / 2);
    addChild(btnCollect);
    // There is no animation to wait for, so the popup counts as revealed from the start.
    m_revealed = true;
}

void PopupAwardSpin::cbShowComplete()
{
    // The roulette form has no skeleton, and the base version would hide its banner and bring it
    // back 0.2 s later.
    if (!_isRoulette)
        PopupAwardReveal::cbShowComplete();
}

void PopupAwardSpin::onCollect()
{
    if (popupManager)
        popupManager->hidePopup();
}

} // namespace mirvo::lobby
