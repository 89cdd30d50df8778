/*
 * Covers the lobby with a dim overlay and leads the player through ten steps. A step borrows real
 * controls: _switchParent moves them onto the overlay with touch off, callouts explain them, and a
 * control meant to be tapped gets its touch back after a fade or delay. A step's fades and delayed
 * actions collect in m_pending, so clearing a step cancels them first. Step 6 follows the mail
 * popup through hooks on its list and detail card, and step 10 shows a copy of a game tile.
 * hideStep10 takes the overlay apart; destroy cancels what is left.
 */
#include "lobby/scene/TutorialScence.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/components/GameIcon.h"
#include "lobby/popup/PopupMain.h"
#include "lobby/popup/popupbuyiap/PopupBuyIAP.h"
#include "lobby/popup/popupbuyiap/panel/content/PanelContentIAP.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "lobby/popup/popupprofile/PopupProfile.h"
#include "lobby/popup/popupsetting/PopupSetting.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"

#include <algorithm>

namespace mirvo::lobby {

namespace {

// Seconds for one fade. after adds it to its delay, so an action scheduled with the same delay as
// a fade waits until that fade is over.
constexpr double FADE = 0.2;

// The Lobby's main layer's content of the field, if it exists.
template <typename T>
T* lobbyContent(ContentKey<T> key)
{
    Lobby* lobby = Lobby::getInstance();
    if (!lobby || !lobby->popupManager)
        return nullptr;
    // The pointer owns nothing and is meant for the current call; delayed code such as
    // _showStep6_1 asks for the content again when it runs.
    return lobby->popupManager->content(key).get();
}

// Null when there is no Lobby or it has no popup manager, so callers check before reaching for the
// close button.
PopupMain* mainFrame()
{
    Lobby* lobby = Lobby::getInstance();
    return lobby && lobby->popupManager ? lobby->popupManager->getPopupMain() : nullptr;
}

platform::TextFormatPtr calloutFormat(const QString& font, double leading = 0)
{
    auto f = std::make_shared<platform::TextFormat>();
    f->font = font;
    f->size = 28;
    f->color = QColor(0xFF, 0xFF, 0xFF);
    f->leading = leading;
    return f;
}

} // namespace

TutorialScence::TutorialScence(IPreloader* preloader) : m_hub(preloader)
{
    AppInfo& app = AppInfo::getInstance();
    const QPointF screen = app.getPointPositionToScreen(1280, 720);
    // Two full-screen quads lie over the lobby, one invisible and one dim. Step 6 has to switch
    // both off before a tap can reach the mail card beneath them.
    overlayNoClick = std::make_shared<platform::Quad>(screen.x(), screen.y(), Qt::black);
    overlayNoClick->setAlpha(0);
    addChild(overlayNoClick);
    overlay = std::make_shared<platform::Quad>(screen.x(), screen.y(), Qt::black);
    overlay->setAlpha(0.7);
    addChild(overlay);

    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    std::vector<platform::TexturePtr> frames = assets ? assets->getTextures("pay_hand_") : std::vector<platform::TexturePtr>{};
    _animHand = std::make_shared<platform::MovieClip>(frames, 20);
    _animHand->alignPivot();
    _animHand->setTouchable(false);
    _animHand->setVisible(false);
    // The juggler drives the hand's frames from here on, even while the hand is hidden; hideStep10
    // and destroy take it off again.
    platform::Juggler::main().add(_animHand->asAnimatable());

    // A group that _showMask centres on the hand: _mask is the square used as the mask of the dim
    // quad, and the picture lies over the same place.
    _hitFocus = std::make_shared<platform::Sprite>();
    _hitFocus->setTouchable(false);
    _hitFocus->setVisible(false);
    _mask = std::make_shared<platform::Quad>(223, 223, Qt::black);
    _mask->setTouchable(false);
    _mask->setAlpha(0);
    _hitFocus->addChild(_mask);
    _overlay_tutorial = std::make_shared<platform::Image>(assets ? assets->getTexture("overlay_tutorial") : nullptr);
    _overlay_tutorial->setTouchable(false);
    _hitFocus->addChild(_overlay_tutorial);
    addChild(_hitFocus);

    for (auto* g : {&_spriteStep1, &_spriteStep2, &_spriteStep3, &_spriteStep4}) {
        *g = std::make_shared<platform::Sprite>();
        (*g)->setTouchable(false);
        addChild(*g);
    }
    // Added last, so the hand is on top and _switchParent, which inserts just below it, puts
    // lifted controls above the callout groups.
    addChild(_animHand);
}

TutorialScence::~TutorialScence() { destroy(); }

// Falls back to the key itself when there is no hub or no language manager.
QString TutorialScence::text(const QString& key) const
{
    ILanguageManager* texts = m_hub ? m_hub->languageManager() : nullptr;
    return texts ? texts->textGame(key) : key;
}

// --- mechanics ---------------------------------------------------------------------

void TutorialScence::_switchParent(const platform::DisplayObjectPtr& control, const platform::DisplayObject* below)
{
    if (!control || m_destroyed)
        return;
    // Until the step hands the control over, a tap on it must not start anything.
    control->setTouchable(false);
    // The screen position has to be read before the move, while the old parent is still known. A
    // control at (10, 20) in a parent whose origin is at (300, 0) has the global point (310, 20),
    // which is then converted to the overlay's coordinates. Without a parent its own x and y are
    // taken as global.
    QPointF global(control->x(), control->y());
    if (platform::DisplayObjectContainer* parent = control->parent())
        global = parent->localToGlobal(global);
    const platform::DisplayObject* anchor = below ? below : _animHand.get();
    const int index = getChildIndex(anchor);
    // With the anchor not on the overlay the index is negative, and the control goes on top.
    addChildAt(control, index < 0 ? numChildren() : index);
    const QPointF here = globalToLocal(global);
    control->setPosition(here.x(), here.y());
    m_lifted.push_back(control);
}

// Bounds in the overlay's coordinates. The callout groups are not moved from the overlay's origin,
// so the same numbers can be used inside them.
QRectF TutorialScence::boundsHere(const platform::DisplayObject& control) const { return control.getBounds(this); }

// Adds a label and the line that joins it to the point from. The label is placed first, at the
// distance length in the direction of line, then pushed back onto the screen if needed; the line
// is cut to fit what remains. The control itself is not touched.
void TutorialScence::callout(const std::shared_ptr<platform::Sprite>& group, QPointF from, Line line, double length,
                             const QString& key)
{
    auto label = std::make_shared<platform::TextField>(10, 10, text(key), calloutFormat(QStringLiteral("UTM Neo Sans Intel")));
    Localize::fixFontLocalizeLabel(*label, calloutFormat(QStringLiteral("UTM Neo Sans Intel")),
                                   calloutFormat(QStringLiteral("KhmerOS"), -30), calloutFormat(QStringLiteral("Padauk")));
    // The label has to take its final size from the text before width and height are read, because
    // the whole placement depends on them.
    label->setAutoSize(platform::TextField::AutoSize::BothDirections);
    label->setTouchable(false);
    const double w = label->width(), h = label->height();
    // The label at the line's far end.
    QPointF at;
    switch (line) {
    case Line::Below:
        // From (600, 100) with length 200, a label 240 wide and 40 high goes to (480, 300),
        // centred under the line.
        at = QPointF(from.x() - w / 2, from.y() + length);
        break;
    case Line::Above:
        at = QPointF(from.x() - w / 2, from.y() - length - h);
        break;
    case Line::Right:
        at = QPointF(from.x() + length + LABEL_GAP, from.y() - h / 2);
        break;
    case Line::UpLabelRight:
        // The label's left edge is in line with the stroke here, and its right edge in the next
        // case, so labels of neighbouring buttons can spread away from each other.
        at = QPointF(from.x(), from.y() - length - h);
        break;
    case Line::UpLabelLeft:
        at = QPointF(from.x() - w, from.y() - length - h);
        break;
    }
    // A label kept on the screen, whatever the language's length.
    const QPointF screen = AppInfo::getInstance().getPointPositionToScreen(1280, 720);
    // On a screen 1280 wide a label of 200 may start between 6 and 1074, so one centred on 1250
    // moves from 1150 to 1074. The inner max keeps the upper limit from falling below the lower
    // one when a label is wider than the screen, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), 6.0, std::max(6.0, screen.x() - w - 6)));
    at.setY(std::clamp(at.y(), 2.0, std::max(2.0, screen.y() - h - 2)));
    label->setPosition(at.x(), at.y());
    // The line runs from the control to the label and stops short of it: a label pushed back onto
    // the screen shortens the line rather than sit on it.
    QRectF stroke;
    switch (line) {
    case Line::Below:
        // Normally the label starts at from.y + length and the line ends LABEL_GAP before it. A
        // label pushed up by the clamp has a smaller y, and min then shortens the line to match.
        stroke = QRectF(QPointF(from.x() - 1, from.y()), QPointF(from.x() + 1, std::min(from.y() + length, at.y() - LABEL_GAP)));
        break;
    case Line::Above:
    case Line::UpLabelRight:
    case Line::UpLabelLeft:
        stroke = QRectF(QPointF(from.x() - 1, std::max(from.y() - length, at.y() + h + LABEL_GAP)), QPointF(from.x() + 1, from.y()));
        break;
    case Line::Right:
        stroke = QRectF(QPointF(from.x(), from.y() - 1), QPointF(std::min(from.x() + length, at.x() - LABEL_GAP), from.y() + 1));
        break;
    }
    // When the clamp pushed the label over the starting point the rectangle has no positive size,
    // and the label stands without a line.
    if (stroke.width() > 0 && stroke.height() > 0) {
        auto quad = std::make_shared<platform::Quad>(stroke.width(), stroke.height(), Qt::white);
        quad->setTouchable(false);
        quad->setPosition(stroke.x(), stroke.y());
        group->addChild(quad);
    }
    group->addChild(label);
}

void TutorialScence::calloutBelow(const std::shared_ptr<platform::Sprite>& group, const platform::DisplayObject& control,
                                  double length, const QString& key)
{
    const QRectF b = boundsHere(control);
    callout(group, QPointF(b.center().x(), b.bottom()), Line::Below, length, key);
}

void TutorialScence::calloutAbove(const std::shared_ptr<platform::Sprite>& group, const platform::DisplayObject& control,
                                  double length, const QString& key)
{
    const QRectF b = boundsHere(control);
    callout(group, QPointF(b.center().x(), b.top()), Line::Above, length, key);
}

void TutorialScence::_showGuideButton(const platform::DisplayObjectPtr& control, const std::shared_ptr<platform::Sprite>& group,
                                      double length, bool labelRight, const QString& key)
{
    if (!control)
        return;
    // Lifted before it is measured, so the line starts from where the control sits on the overlay.
    // It keeps its touch off: these buttons are explained, not tapped.
    _switchParent(control);
    const QRectF b = boundsHere(*control);
    callout(group, QPointF(b.center().x(), b.top()), labelRight ? Line::UpLabelRight : Line::UpLabelLeft, length, key);
}

// Hides the target at once and brings it in after delay; done runs when the fade ends, 0.7 s after
// a call with a delay of 0.5. For a null target nothing is scheduled and done is not run. The
// tween goes into m_pending, so a cancelled step does not run done either.
void TutorialScence::fadeIn(const platform::DisplayObjectPtr& target, double delay, std::function<void()> done)
{
    if (!target)
        return;
    target->setAlpha(0);
    target->setVisible(true);
    auto tween = std::make_shared<platform::Tween>(target, FADE);
    tween->fadeTo(1);
    tween->setDelay(delay);
    if (done)
        tween->onComplete = std::move(done);
    m_pending.push_back(tween);
    platform::Juggler::main().add(tween);
}

// Runs action at delay plus one fade: after(1.0) fires at 1.2 s, when a fade started at 0.5 has
// long ended, and after(0) fires at 0.2 s. cancelPending drops it like a fade.
void TutorialScence::after(double delay, std::function<void()> action)
{
    auto call = platform::Juggler::main().delayCall(std::move(action), delay + FADE, this);
    m_pending.push_back(call);
}

// Removes the step's fades and delayed calls from the juggler without running their callbacks, so
// nothing from an old step can lift a control or switch on a touch later. Entries that have
// already finished stay in the list until this clears it.
void TutorialScence::cancelPending()
{
    platform::Juggler& juggler = platform::Juggler::main();
    for (const auto& a : m_pending)
        juggler.remove(a.get());
    m_pending.clear();
    // The overlay's own fade-in is one of the pending fades: a step cut short shows the overlay.
    setAlpha(1);
}

void TutorialScence::placeHand(QPointF at)
{
    addChild(_animHand); // on top of whatever was lifted
    _animHand->setPosition(at.x(), at.y());
}

// Places the highlight from the hand's position, so placeHand has to come first, even in a step
// that keeps the hand hidden.
void TutorialScence::_showMask(bool visible)
{
    if (!visible) {
        _hitFocus->setVisible(false);
        overlay->setMask(nullptr);
        return;
    }
    _hitFocus->setVisible(true);
    _hitFocus->setPosition(_animHand->x() - _overlay_tutorial->width() / 2, _animHand->y() - _overlay_tutorial->height() / 2);
    overlay->setMask(_mask, true);
}

void TutorialScence::emptyGroup(const std::shared_ptr<platform::Sprite>& group)
{
    if (!group)
        return;
    group->removeChildren(0, -1, true);
    // A fade cut short leaves the group partly or fully transparent, so it is made visible again
    // for the next step.
    group->setAlpha(1);
    group->setVisible(true);
}

// Ends a step: pending work is cancelled before the groups are emptied, so no fade is left working
// on a callout that is gone. groups says how many of the four groups to empty, counted from the
// first. Lifted controls are not moved back here.
void TutorialScence::clearStep(int groups)
{
    m_shown = 0;
    cancelPending();
    if (_animHand)
        _animHand->setVisible(false);
    const std::shared_ptr<platform::Sprite> all[] = {_spriteStep1, _spriteStep2, _spriteStep3, _spriteStep4};
    for (int i = 0; i < groups && i < 4; ++i)
        emptyGroup(all[i]);
    _showMask(false);
}

// Undoes the touch that _switchParent took away, for controls their owners have already taken
// back. A control still on the overlay, or without a parent, is left as it is.
void TutorialScence::giveBackTouch()
{
    for (const auto& w : m_lifted)
        if (auto c = w.lock(); c && c->parent() && c->parent() != this)
            c->setTouchable(true);
}

std::vector<platform::DisplayObject*> TutorialScence::liftedControls() const
{
    std::vector<platform::DisplayObject*> out;
    for (const auto& w : m_lifted)
        if (auto c = w.lock(); c && c->parent() == this)
            if (std::find(out.begin(), out.end(), c.get()) == out.end())
                out.push_back(c.get());
    // The copy of the game tile never goes through _switchParent, so it has to be added
    // separately.
    if (_gameCopy && _gameCopy->parent() == this)
        out.push_back(_gameCopy.get());
    return out;
}

QStringList TutorialScence::calloutTexts() const
{
    QStringList out;
    for (platform::TextField* t : calloutLabels())
        out << t->text();
    return out;
}

// Searches the groups to any depth, because steps 8 and 9 nest further sprites inside them. The
// labels come in group order, which is not the order in which a step shows them. The pointers are
// good until the groups are emptied.
std::vector<platform::TextField*> TutorialScence::calloutLabels() const
{
    std::vector<platform::TextField*> out;
    std::function<void(const platform::DisplayObjectContainer&)> walk = [&](const platform::DisplayObjectContainer& c) {
        for (const auto& child : c.children()) {
            if (auto* t = dynamic_cast<platform::TextField*>(child.get()))
                out.push_back(t);
            else if (auto* sub = dynamic_cast<platform::DisplayObjectContainer*>(child.get()))
                walk(*sub);
        }
    };
    for (const auto& g : {_spriteStep1, _spriteStep2, _spriteStep3, _spriteStep4})
        if (g)
            walk(*g);
    return out;
}

// --- the steps ----------------------------------------------------------------------

void TutorialScence::showStep1()
{
    // Each step records its number before the early returns, so it counts as shown even when the
    // lobby lacks what it needs.
    m_shown = 1;
    Lobby* lobby = Lobby::getInstance();
    if (!lobby || !lobby->header || m_destroyed)
        return;
    auto avatar = lobby->header->getAvatar();
    auto vip = lobby->header->getIconVip();
    _switchParent(avatar);
    _switchParent(vip);
    // This step fades the overlay as a whole, with the controls it lifted, rather than each group.
    setAlpha(0);
    if (avatar) {
        const QRectF b = boundsHere(*avatar);
        // The hand stays hidden in this step and is placed only because _showMask reads its
        // position.
        placeHand(b.center());
        calloutBelow(_spriteStep1, *avatar, 200, "key_tutorial_avatar_step_1");
    }
    _animHand->setVisible(false);
    // A weak reference, so a waiting tween doesn't keep the lobby's avatar alive. The avatar can
    // be tapped only when the fade is over; the VIP icon stays without touch.
    std::weak_ptr<platform::DisplayObject> a = avatar;
    auto tween = std::make_shared<platform::Tween>(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()), FADE);
    tween->fadeTo(1);
    tween->onComplete = [a] {
        if (auto c = a.lock())
            c->setTouchable(true);
    };
    // This tween bypasses fadeIn, so it has to be recorded here for cancelPending to find it.
    m_pending.push_back(tween);
    platform::Juggler::main().add(tween);
    _showMask(true);
}

void TutorialScence::showStep2()
{
    m_shown = 2;
    auto* profile = lobbyContent(PopupManager::contentPopupProfile);
    PopupMain* frame = mainFrame();
    if (profile) {
        // The picture and edit buttons are lifted for show and stay without touch; the step goes
        // on through the close button.
        _switchParent(profile->btnUpload);
        _switchParent(profile->btnEdit.root);
        if (profile->btnUpload)
            calloutAbove(_spriteStep1, *profile->btnUpload, 300, "key_tutorial_change_avatar_step_2");
        if (profile->btnEdit.root)
            calloutBelow(_spriteStep2, *profile->btnEdit.root, 110, "key_tutorial_change_profile_step_2");
        fadeIn(_spriteStep1, 0);
        fadeIn(_spriteStep2, 0.5);
    }
    _animHand->setVisible(false);
    if (!frame || !frame->btnClose)
        return;
    // Blocked at once but lifted only at 1.2 s, so the player can't close the profile before both
    // callouts have appeared.
    frame->btnClose->setTouchable(false);
    std::weak_ptr<platform::DisplayObject> close = frame->btnClose;
    after(1.0, [this, close] {
        auto c = close.lock();
        if (!c)
            return;
        _switchParent(c);
        const QRectF b = boundsHere(*c);
        placeHand(b.topLeft());
        // The hand may still carry the alpha of a fade that was cut short, so being visible is not
        // enough.
        _animHand->setAlpha(1);
        _animHand->setVisible(true);
        // Has to follow _switchParent, which turned the touch off.
        c->setTouchable(true);
        _showMask(true);
    });
}

void TutorialScence::showStep3()
{
    m_shown = 3;
    Lobby* lobby = Lobby::getInstance();
    if (!lobby || !lobby->header || !lobby->header->btnBuy)
        return;
    auto buy = lobby->header->btnBuy;
    _switchParent(buy);
    // The button's own tap listeners are removed, so a tap in this step goes to _onTouchedBtnBuy
    // alone. They are not put back here.
    buy->removeEventListeners(platform::TouchEvent::TOUCH);
    ButtonUtils::addTouchEffect(buy, [this](platform::TouchEvent&) { _onTouchedBtnBuy(); });
    calloutBelow(_spriteStep1, *buy, 200, "key_tutorial_buy_step_3");
    fadeIn(_spriteStep1, 0);
    placeHand(boundsHere(*buy).center());
    std::weak_ptr<platform::DisplayObject> b = buy;
    // The tap is accepted from 0.7 s on, when the hand has finished appearing.
    fadeIn(_animHand, 0.5, [b] {
        if (auto c = b.lock())
            c->setTouchable(true);
    });
}

void TutorialScence::_onTouchedBtnBuy()
{
    Lobby* lobby = Lobby::getInstance();
    if (lobby && lobby->popupManager)
        lobby->popupManager->showPopupBuyIAP(true);
}

void TutorialScence::showStep4()
{
    m_shown = 4;
    auto* buy = lobbyContent(PopupManager::contentBuyIAP);
    if (!buy)
        return;
    if (buy->panelContent) {
        auto panel = std::static_pointer_cast<platform::DisplayObject>(buy->panelContent);
        // The whole panel is lifted and keeps its touch off, so the player can look at the offers
        // but not buy during the step.
        _switchParent(panel);
        const QRectF b = boundsHere(*panel);
        // Both lines start inside the panel: 50 in from the right edge and 40 down, then 400 in
        // from the left and 30 up from the bottom.
        callout(_spriteStep1, QPointF(b.right() - 50, b.top() + 40), Line::Above, 80, "key_tutorial_buy_iap_1_step_4");
        callout(_spriteStep2, QPointF(b.left() + 400, b.bottom() - 30), Line::Below, 60, "key_tutorial_buy_iap_2_step_4");
        fadeIn(_spriteStep1, 0.5);
        fadeIn(_spriteStep2, 1.0);
    }
    _animHand->setVisible(false);
    std::weak_ptr<platform::DisplayObject> home = buy->btnHome;
    // At 1.7 s, after the second callout has finished fading at 1.2 s. Without a home button the
    // weak reference is empty and the step stays as it is.
    after(1.5, [this, home] {
        auto c = home.lock();
        if (!c)
            return;
        _switchParent(c);
        placeHand(boundsHere(*c).center());
        _animHand->setAlpha(1);
        _animHand->setVisible(true);
        c->setTouchable(true);
        _showMask(true);
    });
}

void TutorialScence::showStep5()
{
    m_shown = 5;
    Lobby* lobby = Lobby::getInstance();
    if (!lobby || !lobby->header)
        return;
    Header& header = *lobby->header;
    // A hidden reward timer is passed over; the mail part below doesn't depend on it and keeps its
    // own delays.
    if (header._bonusTimer && header._bonusTimer->visible()) {
        _switchParent(header._bonusTimer);
        calloutBelow(_spriteStep2, *header._bonusTimer, 60, "key_tutorial_button_online_reward");
        fadeIn(_spriteStep2, 0);
    }
    auto mail = header.btnMail;
    if (!mail)
        return;
    _switchParent(mail);
    calloutBelow(_spriteStep3, *mail, 130, "key_tutorial_button_mail_step_7");
    fadeIn(_spriteStep3, 0.5);
    placeHand(boundsHere(*mail).center());
    std::weak_ptr<platform::DisplayObject> m = mail;
    // The highlight waits for the hand as well, so the dim changes in the same moment the mail
    // button starts to take taps.
    fadeIn(_animHand, 1.0, [this, m] {
        if (auto c = m.lock())
            c->setTouchable(true);
        _showMask(true);
    });
}

// Two ways lead to the home button that ends this step. With a visible mail row, the row is
// lifted, and its tap opens the detail card, whose showing and hiding drive _showStep6_2 and
// _showStep6_3. With no row, or a card that doesn't open, _showStep6_1 is reached directly.
// hideStep6 undoes the hooks set here.
void TutorialScence::showStep6()
{
    m_shown = 6;
    auto* mail = lobbyContent(PopupManager::contentMail);
    if (!mail) {
        _animHand->setVisible(false);
        return;
    }
    MailItem* row = mail->getMailItem();
    if (!row || !row->parent() || !row->visible()) {
        _animHand->setAlpha(0);
        emptyGroup(_spriteStep1);
        _showStep6_1();
        return;
    }
    auto item = std::static_pointer_cast<MailItem>(row->shared_from_this());
    _mailItem = item;
    platform::DisplayObjectContainer* parent = row->parent();
    // Parent, index and position have to be saved before _switchParent changes all three; they are
    // what puts the row back into its list. The weak reference is the one used for that, as the
    // list may be gone by then.
    m_mailParent = parent;
    m_mailParentRef = std::static_pointer_cast<platform::DisplayObjectContainer>(parent->shared_from_this());
    m_mailIndex = parent->getChildIndex(row);
    _mailPoint = QPointF(row->x(), row->y());
    // Placed below the callout group, unlike other lifted controls, because the line starts at the
    // row's centre and would otherwise be hidden by the row.
    _switchParent(item, _spriteStep1.get());
    const QRectF b = boundsHere(*item);
    callout(_spriteStep1, b.center(), Line::Above, 60, "key_tutorial_detail_mail_step_8");
    fadeIn(_spriteStep1, 0);
    // Moved right by 0.3 of the hand's width: 30 for a hand 100 wide.
    placeHand(QPointF(b.center().x() + 0.3 * _animHand->width(), b.center().y()));
    std::weak_ptr<platform::DisplayObject> r = item;
    fadeIn(_animHand, 0.5, [r] {
        if (auto c = r.lock())
            c->setTouchable(true);
    });
    if (PanelMailDetail* detail = mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr) {
        detail->onShowComplete = [this] { _showStep6_2(); };
        detail->onHideStart = [this] { _showStep6_3(); };
    }
    // Takes the place of the popup's own handler, so a tap goes through _onTouchMailRow first,
    // which then calls mail->onTouchItem itself.
    if (mail->panelContent)
        mail->panelContent->onTouchItem = [this](MailItem& tapped) { _onTouchMailRow(tapped); };
}

void TutorialScence::_onTouchMailRow(MailItem& row)
{
    _animHand->setAlpha(0);
    auto* mail = lobbyContent(PopupManager::contentMail);
    auto lifted = _mailItem.lock();
    // Back into the list first: the popup opens the row where it belongs.
    if (lifted) {
        auto parent = m_mailParentRef.lock();
        if (parent) {
            // The saved index and position restore the row's old place, so the list looks as it
            // did before the step.
            parent->addChildAt(lifted, m_mailIndex);
            lifted->setPosition(_mailPoint.x(), _mailPoint.y());
        }
        _mailItem.reset();
    }
    emptyGroup(_spriteStep1);
    // Set before the popup handles the tap: if the card were shown within that call, _showStep6_2
    // would clear the flag, and the watch below would end at once.
    m_waitingDetail = true;
    if (mail)
        mail->onTouchItem(row);
    watchMailDetail(0);
}

// Checks again every MAIL_DETAIL_CHECK, with waited adding up the time so far. It ends in one of
// three ways: the card is shown and the flag is cleared, nothing is under way any more, or
// MAIL_DETAIL_TIMEOUT is reached. The first check follows directly on the tap, so a tap that
// starts nothing moves on without waiting.
void TutorialScence::watchMailDetail(double waited)
{
    if (!m_waitingDetail)
        return;
    // A detail that never opens (no reply, a refusal) must not leave the player with nothing to
    // tap: the card opening or its request still under way (the busy overlay) is worth the wait.
    auto* mail = lobbyContent(PopupManager::contentMail);
    PanelMailDetail* detail = mail && mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr;
    Lobby* lobby = Lobby::getInstance();
    const bool asking = lobby && lobby->waitingScence && lobby->waitingScence->visible();
    const bool opening = detail && detail->_isBusy;
    if (waited >= MAIL_DETAIL_TIMEOUT || (!asking && !opening)) {
        handOnWithoutDetail();
        return;
    }
    auto call = platform::Juggler::main().delayCall([this, waited] { watchMailDetail(waited + MAIL_DETAIL_CHECK); },
                                                    MAIL_DETAIL_CHECK, this);
    // Recorded like any other pending work, so leaving the step also ends the watch.
    m_pending.push_back(call);
}

void TutorialScence::handOnWithoutDetail()
{
    m_waitingDetail = false;
    // A card that opens late opens as the mail popup's own, under the overlay.
    auto* mail = lobbyContent(PopupManager::contentMail);
    if (PanelMailDetail* detail = mail && mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr) {
        // With the hooks gone, a late card can't open the overlay or start the home button part a
        // second time when it closes.
        detail->onShowComplete = nullptr;
        detail->onHideStart = nullptr;
    }
    _showStep6_1();
}

void TutorialScence::_showStep6_2()
{
    m_waitingDetail = false;
    // The card's back button is not lifted, so the overlay has to let taps through: the dim quad
    // turns transparent and untouchable, and the invisible one is hidden.
    overlay->setAlpha(0);
    overlay->setTouchable(false);
    overlayNoClick->setVisible(false);
    auto* mail = lobbyContent(PopupManager::contentMail);
    PanelMailDetail* detail = mail && mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr;
    if (detail) {
        // The hook is meant for one showing; onHideStart stays set, because it brings the overlay
        // back.
        detail->onShowComplete = nullptr;
        if (detail->btnBack) {
            const QRectF b = detail->btnBack->getBounds(this);
            placeHand(b.center());
            fadeIn(_animHand, 0.5);
        }
    }
}

void TutorialScence::_showStep6_3()
{
    // Puts back the cover that _showStep6_2 opened, before the card has gone, so the list beneath
    // can't be tapped.
    overlay->setAlpha(0.7);
    overlay->setTouchable(true);
    _animHand->setVisible(false);
    overlayNoClick->setVisible(true);
    auto* mail = lobbyContent(PopupManager::contentMail);
    if (PanelMailDetail* detail = mail && mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr)
        detail->onHideStart = nullptr;
    _showStep6_1();
}

// The common end of step 6: shortly afterwards the home button is lifted and becomes the one thing
// to tap. The popup is looked up inside the delayed call, since it may have closed by then.
void TutorialScence::_showStep6_1()
{
    after(0, [this] {
        auto* mail = lobbyContent(PopupManager::contentMail);
        if (!mail || !mail->_btnHome)
            return;
        auto home = mail->_btnHome;
        _switchParent(home);
        home->setTouchable(true);
        placeHand(boundsHere(*home).center());
        _animHand->setAlpha(1);
        _animHand->setVisible(true);
        _showMask(true);
    });
}

// Keeps a lifted row over its place in the list while the list scrolls. _mailPoint is in the
// scroll container's coordinates, so converting it again gives the current spot. Does nothing once
// the row is back in the list.
void TutorialScence::updateStep6()
{
    auto row = _mailItem.lock();
    auto* mail = lobbyContent(PopupManager::contentMail);
    PanelListMail* list = mail ? mail->getPanelListMail() : nullptr;
    if (!row || row->parent() != this || !list || !list->scrollContainer())
        return;
    const QPointF global = list->scrollContainer()->localToGlobal(_mailPoint);
    const QPointF here = globalToLocal(global);
    row->setPosition(here.x(), here.y());
}

// Can be called at any point of step 6, also with the row still lifted or the card open, so it
// resets the overlay, the row and the hooks without asking how far the step got.
void TutorialScence::hideStep6()
{
    clearStep(4);
    m_waitingDetail = false;
    overlay->setAlpha(0.7);
    overlay->setTouchable(true);
    overlayNoClick->setVisible(true);
    // A row still lifted goes back into its list (the popup is closing).
    if (auto row = _mailItem.lock()) {
        if (auto parent = m_mailParentRef.lock()) {
            parent->addChildAt(row, m_mailIndex);
            row->setPosition(_mailPoint.x(), _mailPoint.y());
            // _switchParent took the touch away, and a step cut short may not have returned it.
            row->setTouchable(true);
        }
        _mailItem.reset();
    }
    if (auto* mail = lobbyContent(PopupManager::contentMail))
        if (mail->panelContent) {
            // Gives the list its normal handler back in place of the one showStep6 set.
            mail->panelContent->onTouchItem = [mail](MailItem& item) { mail->onTouchItem(item); };
            if (PanelMailDetail* detail = mail->panelContent->panelMailDetail()) {
                detail->onShowComplete = nullptr;
                detail->onHideStart = nullptr;
            }
        }
}

void TutorialScence::showStep7()
{
    m_shown = 7;
    Lobby* lobby = Lobby::getInstance();
    if (!lobby || !lobby->header || !lobby->header->btnSetting)
        return;
    auto setting = lobby->header->btnSetting;
    _switchParent(setting);
    placeHand(boundsHere(*setting).center());
    // The highlight is there from the start here, while the hand fades in later and then lets the
    // button be tapped.
    _showMask(true);
    calloutBelow(_spriteStep1, *setting, 80, "key_tutorial_click_setting_step_5");
    fadeIn(_spriteStep1, 0);
    std::weak_ptr<platform::DisplayObject> s = setting;
    fadeIn(_animHand, 0.5, [s] {
        if (auto c = s.lock())
            c->setTouchable(true);
    });
}

// Explains up to five settings, one every half second from 0 to 2.0, then hands over the close
// button at 2.7 s. A control that doesn't exist is skipped and leaves its time slot empty.
void TutorialScence::showStep8()
{
    m_shown = 8;
    auto* setting = lobbyContent(PopupManager::contentPopupSetting);
    if (setting) {
        // The last two callouts share the fourth group, so each gets a sprite of its own to fade
        // separately. Emptying the group removes both.
        auto sub4a = std::make_shared<platform::Sprite>();
        auto sub4b = std::make_shared<platform::Sprite>();
        _spriteStep4->addChild(sub4a);
        _spriteStep4->addChild(sub4b);
        if (auto c = setting->btnSwitchSound) {
            _switchParent(c);
            calloutAbove(_spriteStep3, *c, 140, "key_tutorial_sound_setting_step_6");
            fadeIn(_spriteStep3, 0);
        }
        if (auto c = std::static_pointer_cast<platform::DisplayObject>(setting->compoLanguage)) {
            _switchParent(c);
            const QRectF b = boundsHere(*c);
            callout(_spriteStep2, QPointF(b.right(), b.center().y()), Line::Right, 70, "key_tutorial_language_setting_step_6");
            fadeIn(_spriteStep2, 0.5);
        }
        if (auto c = setting->btnSignIO.root) {
            _switchParent(c);
            calloutBelow(_spriteStep1, *c, 60, "key_tutorial_logout_setting_step_6");
            fadeIn(_spriteStep1, 1.0);
        }
        if (auto c = setting->btnTutorial) {
            _switchParent(c);
            calloutBelow(sub4a, *c, 50, "key_tutorial_setting_btn_tutorial");
            fadeIn(sub4a, 1.5);
        }
        if (auto c = setting->btnSupport) {
            _switchParent(c);
            calloutBelow(sub4b, *c, 85, "key_tutorial_button_support_tele_step_9");
            fadeIn(sub4b, 2.0);
        }
    }
    _animHand->setVisible(false);
    PopupMain* frame = mainFrame();
    if (!frame || !frame->btnClose)
        return;
    std::weak_ptr<platform::DisplayObject> close = frame->btnClose;
    // Later than the last callout, which has faded in by 2.2 s.
    after(2.5, [this, close] {
        auto c = close.lock();
        if (!c)
            return;
        c->setTouchable(false);
        _switchParent(c);
        placeHand(boundsHere(*c).topLeft());
        _animHand->setAlpha(1);
        _animHand->setVisible(true);
        c->setTouchable(true);
        _showMask(true);
    });
}

void TutorialScence::showStep9()
{
    m_shown = 9;
    Lobby* lobby = Lobby::getInstance();
    if (!lobby || !lobby->footer)
        return;
    Footer& footer = *lobby->footer;
    struct Guide {
        platform::DisplayObjectPtr button;
        double start, length;
        bool labelRight;
        const char* key;
    };
    // The labels that run left get lines of 55, 110, 165 and 220, so they stand one above the
    // other instead of overlapping. The wheel's label runs right and can use 55 as well.
    const Guide guides[] = {
        {footer._btnWheel, 0, 55, true, "key_tutorial_button_wheel"},
        {footer._btnJackpot, 0.5, 55, false, "key_tutorial_button_jackpot"},
        {footer._btnRank, 1.0, 110, false, "key_tutorial_button_rank_step_7"},
        {footer._btnEvent, 1.5, 165, false, "key_tutorial_button_events_step_7"},
        {footer._btnMission, 2.0, 220, false, "key_tutorial_button_mission"},
    };
    _animHand->setVisible(false);
    for (const Guide& g : guides) {
        auto group = std::make_shared<platform::Sprite>();
        group->setAlpha(0);
        _spriteStep1->addChild(group);
        std::weak_ptr<platform::DisplayObject> button = g.button;
        std::weak_ptr<platform::Sprite> weakGroup = group;
        const double length = g.length;
        const bool right = g.labelRight;
        const QString key = QString::fromLatin1(g.key);
        // An empty group is faded, which serves as a timer: the button is lifted and its callout
        // built when the fade ends, so the button set for 0.5 appears at 0.7 s, already fully
        // visible. A button that is gone by then is skipped.
        fadeIn(group, g.start, [this, button, weakGroup, length, right, key] {
            auto b = button.lock();
            auto grp = weakGroup.lock();
            if (b && grp)
                _showGuideButton(b, grp, length, right, key);
        });
    }
    // Step 10 needs no tap to begin: the Lobby is asked for it at 2.7 s, half a second after the
    // last button appeared.
    after(2.5, [] {
        if (Lobby* l = Lobby::getInstance())
            l->playTutorialStep10();
    });
}

void TutorialScence::showStep10()
{
    m_shown = 10;
    Lobby* lobby = Lobby::getInstance();
    m_step10WithoutTile = false;
    std::shared_ptr<GameIcon> tile = lobby && lobby->middle ? lobby->middle->getGameIconByGameId(GAME_FISHING) : nullptr;
    if (!lobby || !tile || !tile->parent()) {
        // Records that the step had nothing to point at, because the game's tile is absent or not
        // on display.
        m_step10WithoutTile = true;
        return;
    }
    _gameFishing = tile;
    // The tile stays in its place in the lobby, hidden, and a copy is shown on the overlay.
    // hideStep10 and destroy make it visible again.
    tile->setVisible(false);
    tile->setTouchable(false);
    auto copy = std::make_shared<GameIcon>(m_hub, lobby->popupManager.get(), lobby);
    copy->parseDataFromIcon(*tile);
    copy->updateIconState();
    copy->loadTexture();
    // The copy takes its tap over the whole tile, whether or not its picture has come yet.
    auto area = std::make_shared<platform::Quad>(std::max(tile->width(), GameIcon::TILE_WIDTH),
                                                 std::max(tile->height(), GameIcon::TILE_HEIGHT), Qt::black);
    area->setAlpha(0);
    copy->addChildAt(area, 0);
    copy->alignPivot();
    const QPointF global = tile->parent()->localToGlobal(QPointF(tile->x(), tile->y()));
    const QPointF here = globalToLocal(global);
    // The copy's pivot is its centre, so half its size is added to the tile's corner: a corner at
    // (100, 200) and a copy of 180 by 220 give (190, 310).
    copy->setPosition(here.x() + copy->width() / 2, here.y() + copy->height() / 2);
    addChildAt(copy, getChildIndex(_animHand.get()));
    _gameCopy = copy;
    // Uses the second group, so callouts that step 9 left in the first are not touched here.
    calloutAbove(_spriteStep2, *copy, 40, "key_tutorial_game_fishing_step_11");
    fadeIn(_spriteStep2, 0);
    const QRectF b = boundsHere(*copy);
    placeHand(b.bottomRight());
    std::weak_ptr<GameIcon> t = tile;
    fadeIn(_animHand, 0.5, [t] {
        if (auto c = t.lock())
            c->setTouchable(true);
    });
}

// Ends the tutorial for good: the lobby's tile comes back, pending work stops, and the overlay's
// own children are removed and disposed of. No step can be shown on this object afterwards.
void TutorialScence::hideStep10()
{
    m_shown = 0;
    cancelPending();
    if (_gameFishing) {
        _gameFishing->setVisible(true);
        _gameFishing->setTouchable(true);
        _gameFishing.reset();
    }
    if (_animHand)
        _animHand->setVisible(false);
    emptyGroup(_spriteStep1);
    emptyGroup(_spriteStep2);
    emptyGroup(_spriteStep3);
    _showMask(false);
    // The juggler would otherwise go on advancing the hand after it is disposed of.
    platform::Juggler::main().remove(_animHand->asAnimatable().get());
    // What the overlay owns goes; lifted controls still here belong to their owners.
    for (const auto& own : std::initializer_list<platform::DisplayObjectPtr>{
             overlayNoClick, overlay, _animHand, _hitFocus, _spriteStep1, _spriteStep2, _spriteStep3, _spriteStep4})
        if (own)
            own->removeFromParent(true);
    // The copy may be the tile whose tap ends the tutorial: it goes once that tap is over.
    if (_gameCopy) {
        _gameCopy->removeFromParent();
        // The posted call holds its own reference to the copy, so it outlives the reset below.
        platform::post([copy = _gameCopy] { copy->dispose(); });
        _gameCopy.reset();
    }
    setVisible(false);
}

// Runs from the destructor or earlier; the flag makes a second call return at once and stops
// _switchParent from lifting anything more.
void TutorialScence::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    cancelPending();
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.removeTweens(this);
    if (_animHand)
        juggler.remove(_animHand->asAnimatable().get());
    // Needed when the tutorial is dropped during step 10, before hideStep10 could bring the tile
    // back.
    if (_gameFishing) {
        _gameFishing->setVisible(true);
        _gameFishing->setTouchable(true);
        _gameFishing.reset();
    }
    if (auto* mail = lobbyContent(PopupManager::contentMail))
        if (PanelMailDetail* detail = mail->panelContent ? mail->panelContent->panelMailDetail() : nullptr) {
            // These hooks capture this, and the mail popup can live longer than the overlay.
            detail->onShowComplete = nullptr;
            detail->onHideStart = nullptr;
        }
    if (overlay)
        overlay->setMask(nullptr);
}

} // namespace mirvo::lobby
