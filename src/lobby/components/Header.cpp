/*
 * Builds the lobby's top bar and keeps the player's card in step with the user record. The
 * constructor stacks five layers and fills them, with the player's details hidden until fillCard
 * shows them. From then on the balance watch calls followBalance, which renews the VIP icon and
 * counts the coin figure on from the last stored amount, unless a CoinHold asks it to wait. Taps
 * that need an account open the login popup while nobody is signed in. The tutorial resets put
 * controls back on their layers, and destroy cuts the watch, the holds and the pointers that the
 * callbacks test.
 */
#include "lobby/components/Header.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/utils/StringUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"

#include <cmath>
#include <utility>

namespace mirvo::lobby {

namespace {
// Design places of the bar (x values are mapped).
constexpr double BAR_W = 1280, BAR_H = 110;
constexpr double PANEL_X = 166, PANEL_Y = 3;
// BUY_X is the button's middle, not its left edge: its pivot sits at half of BUY_W, and 640 is
// half of the 1280 bar.
constexpr double BUY_X = 640, BUY_W = 288, BUY_H = 111;
constexpr double BONUS_X = 807, BONUS_Y = 22, SOCIAL_STEP = 95;
// Left edges in design units. Half the picture's width is added after mapping, since each button
// turns about its centre pivot.
constexpr double FACEBOOK_X = 902, TELEGRAM_X = 997, MAIL_X = 1092, SETTING_X = 1186, BUTTON_Y = 7;
constexpr double HOME_H = 94;
// Inside the player panel.
constexpr double AVATAR_X = -26, AVATAR_Y = 2;
constexpr double CARD_X = 80;
constexpr double COIN_PANEL_Y = 48;
constexpr double NAME_MIDDLE_Y = 18, ID_Y = 30;
// The clock hangs this far below the home button's bottom edge.
constexpr double CLOCK_DROP = 8;
constexpr double VIP_WIDTH = 50;

platform::TextFormatPtr format(const QString& font, double size, QColor color)
{
    return platform::leftTextFormat(font, size, color);
}

platform::TextFieldPtr label(const platform::TextFormatPtr& f)
{
    // The 10 by 10 start size doesn't matter, as the field grows with its text in both directions.
    auto t = std::make_shared<platform::TextField>(10, 10, QString(), f);
    t->setAutoSize(platform::TextField::AutoSize::BothDirections);
    t->setTouchable(false);
    return t;
}

// Maps x alone. The y places of the panel and the buttons are used as they stand, while the bar's
// and home button's heights are mapped separately.
double mappedX(double x) { return AppInfo::getInstance().getPointPositionToScreen(x, 0).x(); }

// The buy frames: Vietnamese for the Vietnamese code, English for every other.
QString buyLanguage()
{
    return AppInfo::getInstance().getKeyLanguage() == AppInfo::getInstance().LANG_CODE_VIETNAM() ? QStringLiteral("vi")
                                                                                                 : QStringLiteral("en");
}
} // namespace

Header::Header(IPreloader* preloader) : ComponentGeneral(preloader)
{
    AppInfo& app = AppInfo::getInstance();
    // The callback holds a bare this, so the watch must not outlive the header; destroy resets it.
    // The record comes with the call and is read at once.
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
        m_balanceWatch = user->watchBalance([this](const UserInfo& record) { followBalance(record); });
    m_fmtLatin = format(QStringLiteral("UTM Helve"), 17, Qt::white);
    m_fmtKhmer = format(QStringLiteral("KhmerOS"), 17, Qt::white);
    m_fmtMyanmar = format(QStringLiteral("Padauk"), 17, Qt::white);

    // The order of this list is the drawing order, back to front. A control moved to another layer
    // therefore also changes what it covers.
    for (auto* layer : {&_layerBackground, &_layerFrame, &_layerBase, &_layerAnim, &_layerText}) {
        *layer = std::make_shared<platform::Sprite>();
        addChild(*layer);
    }
    // Name and id lie over the panel and must not swallow the taps meant for what is beneath.
    _layerText->setTouchable(false);

    // Background: the clock hangs under the home button, behind the bar.
    _boxTimeNow = std::make_shared<BoxTimeNow>(preloader);
    _boxTimeNow->setScale(1.2);
    _layerBackground->addChild(_boxTimeNow);
    const QPointF barSize = app.getPointPositionToScreen(BAR_W, BAR_H);
    _backgroundHeader = std::make_shared<platform::Image>(texture("lobby-bg-header"));
    _backgroundHeader->setWidth(barSize.x());
    _backgroundHeader->setHeight(barSize.y());
    _backgroundHeader->setTouchable(false);
    _layerBackground->addChild(_backgroundHeader);

    // Home.
    _btnHome = std::make_shared<platform::Image>(texture("btn-home"));
    const double homeH = app.getPointPositionToScreen(0, HOME_H).y();
    _btnHome->setHeight(homeH);
    _btnHome->alignPivot();
    // The pivot is now the picture's centre, so half the size plus a small margin of 4 and 2 puts
    // its corner near the screen's corner.
    _btnHome->setPosition(_btnHome->width() / 2 + 4, _btnHome->height() / 2 + 2);
    // Below the home button, and never wholly behind a bar that a taller screen stretched.
    const double clockTop = std::max(_btnHome->y() + _btnHome->height() / 2 + CLOCK_DROP, barSize.y() - 6);
    // Only the clock's x is centred on the home button, by its scaled width; it must be placed
    // after both the button and the scale are settled.
    _boxTimeNow->setPosition(_btnHome->x() - _boxTimeNow->width() / 2, clockTop);

    // Player panel with the coin panel.
    _panelUserInfo = std::make_shared<platform::Sprite>();
    _panelUserInfo->addChild(std::make_shared<platform::Image>(texture("frame-user-info")));
    _panelUserInfo->setPosition(mappedX(PANEL_X), PANEL_Y);
    _layerFrame->addChild(_panelUserInfo);
    _panelUserCoin = std::make_shared<platform::Sprite>();
    auto coinFrame = std::make_shared<platform::Image>(texture("frame-user-coin-header"));
    _panelUserCoin->addChild(coinFrame);
    // Without an asset manager the clip starts with no frames instead of reading through a null
    // pointer.
    _animCoin = std::make_shared<platform::MovieClip>(assetManager ? assetManager->getTextures("spine-coin_")
                                                                   : std::vector<platform::TexturePtr>{},
                                                      15);
    _animCoin->setLoop(true);
    _animCoin->alignPivot();
    _animCoin->setScale(0.35);
    // Centre pivot again: the coin's left edge lands 6 from the frame's edge, and anchorCoin later
    // derives the figure's place from this x and y.
    _animCoin->setPosition(6 + _animCoin->width() / 2, coinFrame->height() / 2);
    _panelUserCoin->addChild(_animCoin);
    platform::Juggler::main().add(_animCoin->asAnimatable());
    _txtUserCoin = label(format(QStringLiteral("font_coin_lobby_2"), 38, Qt::white));
    _panelUserCoin->addChild(_txtUserCoin);
    _panelUserCoin->setPosition(CARD_X - 8, COIN_PANEL_Y);
    _panelUserInfo->addChild(_panelUserCoin);
    ButtonUtils::addTouchEffect(_panelUserCoin, [this](platform::TouchEvent&) { onTapCoin(); });

    // Base layer: time bonus (lowest), avatar, VIP icon, then the buttons.
    _bonusTimer = std::make_shared<BoxTimeBonus>(preloader);
    _bonusTimer->setVisible(false);
    const QJsonObject manifest = LobbyManifest::get();
    const bool showFacebook = manifest.value("showHeaderFacebook").toBool(false);
    const bool showTelegram = manifest.value("showHeaderTelegram").toBool(false);
    // Each social button that is switched off moves the timer one step to the right. With both off
    // it stands at 807 + 95 + 95 = 997, with both on at 807.
    const double bonusX = BONUS_X + (showFacebook ? 0 : SOCIAL_STEP) + (showTelegram ? 0 : SOCIAL_STEP);
    _bonusTimer->setPosition(mappedX(bonusX) + BoxTimeBonus::SIZE / 2, BONUS_Y + BoxTimeBonus::SIZE / 2);
    _layerBase->addChild(_bonusTimer);

    const platform::TexturePtr mask = texture("avatar-mask");
    // The mask decides the avatar's size; 84 stands in for it when the atlas has none.
    const int avatarW = mask ? int(mask->width()) : 84, avatarH = mask ? int(mask->height()) : 84;
    _avatarGroup = std::make_shared<platform::Sprite>();
    _avatar = AvatarGIF::create(preloader, {}, texture("avatar-default-lobby"), avatarW, avatarH, true);
    auto frame = std::make_shared<platform::Image>(texture("avatar-frame"));
    frame->setTouchable(false);
    // Centres the picture in its frame: a frame of 100 round an avatar of 84 leaves 8 on each
    // side. A picture larger than the frame starts at the edge, never at a negative offset.
    const double inset = std::max(0.0, (frame->width() - avatarW) / 2);
    _avatar->setPosition(inset, std::max(0.0, (frame->height() - avatarH) / 2));
    _avatarGroup->addChild(_avatar);
    _avatarGroup->addChild(frame);
    _btnUserInfo = std::make_shared<platform::Image>(texture("icon-user-info"));
    _btnUserInfo->alignPivot();
    _btnUserInfo->setPosition(std::max(frame->width(), double(avatarW)) - 6, 6);
    _btnUserInfo->setTouchable(false);
    _btnUserInfo->setVisible(false);
    _avatarGroup->addChild(_btnUserInfo);
    // The group lives on the base layer, not in the panel, so the panel's place is added by hand.
    // Moving the panel later would not take the avatar along.
    _avatarGroup->setPosition(_panelUserInfo->x() + AVATAR_X, PANEL_Y + AVATAR_Y);
    _layerBase->addChild(_avatarGroup);
    ButtonUtils::addTouchEffect(_avatarGroup, [this](platform::TouchEvent&) {
        if (!popupManager)
            return;
        if (signedIn())
            popupManager->showPopupProfile();
        else
            popupManager->showLogin();
    });

    _iconVip = std::make_shared<ButtonUI>(texture("vip0"), nullptr, nullptr, nullptr, [this] {
        if (!popupManager)
            return;
        if (signedIn())
            popupManager->showPopupVipClub();
        else
            popupManager->showLogin();
    });
    setVipTexture(0);
    // Read after the group has its position and children, because the VIP icon hangs on the bottom
    // edge of this box.
    const QRectF groupBox = _avatarGroup->bounds();
    _iconVip->setPosition(groupBox.center().x(), groupBox.bottom() - 8);
    _iconVip->setVisible(false);
    _layerBase->addChild(_iconVip);

    // Makes one button of the right-hand row, wires its tap and adds it to the base layer. It
    // returns the picture so that the caller can hide it or remember its place.
    auto button = [&](const QString& name, double x, std::function<void()> tap) {
        auto b = std::make_shared<platform::Image>(texture(name));
        b->alignPivot();
        b->setPosition(mappedX(x) + b->width() / 2, BUTTON_Y + b->height() / 2);
        ButtonUtils::addTouchEffect(b, [tap = std::move(tap)](platform::TouchEvent&) { tap(); });
        _layerBase->addChild(b);
        return b;
    };
    _layerBase->addChild(_btnHome);
    // The callback is looked up at the tap, so the owner may set or replace it after construction,
    // and a null one does nothing.
    ButtonUtils::addTouchEffect(_btnHome, [this](platform::TouchEvent&) {
        if (callbackBtnHome)
            callbackBtnHome();
    });
    // Shows the text key itself when there is no language manager to translate it.
    auto comingSoon = [this] {
        if (popupManager)
            popupManager->showNotifyError(languageManager ? languageManager->textGame("key_coming_soon")
                                                          : QStringLiteral("key_coming_soon"));
    };
    _btnFacebook = button("btn-facebook", FACEBOOK_X, [this, comingSoon] {
        if (LobbyManifest::isReview()) {
            comingSoon();
            return;
        }
        // this-> picks the member over the constructor's parameter of the same name, so the tap
        // sees the null that destroy stores. A missing entry anywhere in the chain ends as an
        // empty string, which the check below gets to judge.
        const QString link =
            this->preloader ? this->preloader->getConfigData().value("OUT_LINK").toObject().value("LinkFanpage").toString() : QString();
        if (Lobby::isUsableAddress(link))
            AppInfo::getInstance().openUrl(link);
    });
    _btnFacebook->setVisible(showFacebook);
    _btnTelegram = button("btn-tele", TELEGRAM_X, [] {
        if (Lobby* lobby = Lobby::getInstance())
            lobby->openLinkTelegram();
    });
    _btnTelegram->setVisible(showTelegram);
    btnMail = button("btn-mail", MAIL_X, [this] {
        if (!popupManager)
            return;
        if (signedIn())
            popupManager->showPopupMail();
        else
            popupManager->showLogin();
    });
    btnSetting = button("btn-setting", SETTING_X, [this] {
        if (popupManager)
            popupManager->showPopupSetting();
    });
    // Kept for the tutorial resets, which must restore these places whatever position the buttons
    // have by then.
    m_mailPlace = QPointF(btnMail->x(), btnMail->y());
    m_settingPlace = QPointF(btnSetting->x(), btnSetting->y());

    // The buy button.
    btnBuy = std::make_shared<platform::Sprite>();
    // A see-through quad gives the button a fixed size, independent of the animation, which takes
    // no touches and is exchanged when the language changes.
    btnBuy->addChild(std::make_shared<platform::Quad>(BUY_W, BUY_H, QColor(0, 0, 0, 0)));
    btnBuy->setPivot(BUY_W / 2, 0);
    btnBuy->setPosition(mappedX(BUY_X), 0);
    m_buyPlace = QPointF(btnBuy->x(), btnBuy->y());
    _layerAnim->addChild(btnBuy);
    ButtonUtils::addTouchEffect(btnBuy, [this](platform::TouchEvent&) { onTapBuy(); });
    // Needs btnBuy to exist, as it hangs the animation on it.
    applyBuyLanguage();

    // Name and id.
    _txtUserName = label(m_fmtLatin);
    _txtUserName->setVisible(false);
    _layerText->addChild(_txtUserName);
    _txtUserId = label(format(QStringLiteral("UTM Helve"), 14, QColor(0xB6, 0xB6, 0xB6)));
    _txtUserId->setVisible(false);
    _layerText->addChild(_txtUserId);
    _txtUserCoin->setVisible(false);
}

Header::~Header() = default;

platform::TexturePtr Header::texture(const QString& name) const
{
    return assetManager ? assetManager->getTexture(name) : nullptr;
}

bool Header::signedIn() const { return AppInfo::getInstance().hasLogin(); }

// Tapping the coins opens the history. Review mode is checked at each tap too, not only when
// actionIsModeReview sets up the listener.
void Header::onTapCoin()
{
    if (LobbyManifest::isReview() || !popupManager)
        return;
    if (signedIn())
        popupManager->showHistory();
    else
        popupManager->showLogin();
}

void Header::onTapBuy()
{
    if (!popupManager)
        return;
    if (signedIn())
        popupManager->showPopupBuyIAP(false);
    else
        popupManager->showLogin();
}

void Header::applyBuyLanguage()
{
    const QString lang = buyLanguage();
    // Same language and a clip already there: keep it, so that a language notice doesn't restart
    // the animation. A change between two languages that both use the English frames ends here
    // too.
    if (_animBtnBuy && lang == m_buyLang)
        return;
    platform::Juggler& juggler = platform::Juggler::main();
    if (_animBtnBuy) {
        // The old clip goes before the new one is made, so the button never carries two.
        juggler.removeTweens(_animBtnBuy.get());
        _animBtnBuy->removeFromParent(true);
    }
    m_buyLang = lang;
    _animBtnBuy = std::make_shared<platform::MovieClip>(
        assetManager ? assetManager->getTextures(lang + QStringLiteral("/fbf-btn-buy_")) : std::vector<platform::TexturePtr>{},
        30);
    _animBtnBuy->setLoop(true);
    _animBtnBuy->setTouchable(false);
    btnBuy->addChild(_animBtnBuy);
    juggler.add(_animBtnBuy->asAnimatable());
}

void Header::onUpdateLanguage(platform::Event*)
{
    // The name follows its own script, not the language.
    applyBuyLanguage();
}

// Swaps the VIP picture and scales it to a width of 50, whatever size the atlas holds: a picture
// 200 wide gets scale 0.25. With no picture at all the scale is 1, and the lower bound of 1 keeps
// a zero width out of the division.
void Header::setVipTexture(int level)
{
    platform::TexturePtr t = texture(QStringLiteral("vip%1").arg(level));
    // A level the atlas has no picture for shows the lowest one.
    if (!t)
        t = texture(QStringLiteral("vip0"));
    _iconVip->onUpdateTexture(t);
    const double w = t ? t->width() : VIP_WIDTH;
    _iconVip->setScale(VIP_WIDTH / std::max(1.0, w));
}

// Shows or hides the account's details together. m_userVisible also gates followBalance, so a
// hidden card ignores balance changes. Hiding resets the avatar and hides the bonus timer as well;
// showing leaves both as they are.
void Header::isVisibleUserInfo(bool visible)
{
    m_userVisible = visible;
    for (platform::DisplayObject* o : {static_cast<platform::DisplayObject*>(_txtUserName.get()),
                                       static_cast<platform::DisplayObject*>(_txtUserId.get()),
                                       static_cast<platform::DisplayObject*>(_txtUserCoin.get()),
                                       static_cast<platform::DisplayObject*>(_iconVip.get()),
                                       static_cast<platform::DisplayObject*>(_btnUserInfo.get())})
        o->setVisible(visible);
    if (!visible) {
        _avatar->resetLogout();
        // The countdown runs on unseen.
        _bonusTimer->setVisible(false);
    }
}

void Header::placeName()
{
    // The texts are on their own layer, so the panel's x has to be added to reach the card.
    const double x = _panelUserInfo->x() + CARD_X;
    // Names in taller scripts keep their middle; the id stays put under them.
    _txtUserName->setPivot(0, _txtUserName->height() / 2);
    _txtUserName->setPosition(x, PANEL_Y + NAME_MIDDLE_Y);
    _txtUserId->setPosition(x, PANEL_Y + ID_Y);
}

// Fills the whole card from one record; a null record gives an empty name, id 0, level 0 and, when
// counting, 0 coins. With count the coin figure runs to the record's amount, without it the figure
// stays blank.
void Header::fillCard(UserInfo* user, bool count)
{
    isVisibleUserInfo(true);
    if (count) {
        updateCoin(user ? user->Coin() : 0);
    } else {
        // A count still running would write its numbers over the blanked text.
        if (_tweenUpdateCoin)
            platform::Juggler::main().removeTweens(_txtUserCoin.get());
        // The next count then starts from zero instead of from an amount that is no longer shown.
        _coin = 0;
        _txtUserCoin->setText(QString());
        anchorCoin();
    }
    const QString name = user ? user->DisplayName() : QString();
    _txtUserName->setText(name);
    Localize::fixLocalizeLabelByNickName(*_txtUserName, name, m_fmtLatin, m_fmtKhmer, m_fmtMyanmar, m_fmtLatin, m_fmtLatin);
    _txtUserId->setText(QStringLiteral("ID: ") + QString::number(user ? user->UserID() : 0));
    // Must follow the font choice above, because the name's height, and so its pivot, depends on
    // the script it is set in.
    placeName();
    setVipTexture(user ? user->VipLevel() : 0);
    const QString avatar = user ? user->Avatar() : QString();
    // A record without a picture address leaves the avatar that is already showing.
    if (!avatar.isEmpty())
        _avatar->load(avatar);
}

// Runs at each change of the watched record. The VIP icon follows at once, even under a hold; only
// the coin count can be put off.
void Header::followBalance(const UserInfo& record)
{
    if (!m_userVisible)
        return; // a hidden card is filled afresh when it shows
    setVipTexture(record.VipLevel());
    if (m_coinHolds > 0) {
        m_countWaiting = true; // counted when the coins have landed
        return;
    }
    updateCoin(record.Coin());
}

// Puts off coin counts for as long as the returned hold is unreleased. Holds add up, so several
// flights of coins may overlap. The ticket lets a hold outlast the header: once destroy has
// invalidated the guard, releasing it no longer touches the header.
std::shared_ptr<Header::CoinHold> Header::holdCoinCount()
{
    ++m_coinHolds;
    return std::shared_ptr<CoinHold>(new CoinHold(this, m_holdGuard.ticket()));
}

void Header::CoinHold::release()
{
    // Releasing twice must not lower the counter twice, which would end somebody else's hold too
    // early.
    if (m_released)
        return;
    m_released = true;
    if (m_ticket.valid())
        m_header->endCoinHold();
}

void Header::endCoinHold()
{
    // Only the last hold lets the count go on: with two out, the first release leaves 1 and
    // returns, the second reaches 0 and passes.
    if (m_coinHolds > 0 && --m_coinHolds > 0)
        return;
    // Clears the mark while testing it. If no balance change came in during the hold, there is
    // nothing to count.
    if (!std::exchange(m_countWaiting, false))
        return;
    // Reads the record afresh, so several changes during one hold end in a single count to the
    // latest amount. If the card was hidden meanwhile, followBalance drops it.
    if (UserInfo* user = preloader ? preloader->userInfo() : nullptr)
        followBalance(*user);
}

// Fills the card and counts the coins up. A null argument means the preloader's own record.
void Header::initUserData(UserInfo* userInfo)
{
    fillCard(userInfo ? userInfo : (preloader ? preloader->userInfo() : nullptr), true);
}

// Same as initUserData, but leaves the coin figure blank for a later count to fill.
void Header::initUserDataByCache(UserInfo* userInfo)
{
    fillCard(userInfo ? userInfo : (preloader ? preloader->userInfo() : nullptr), false);
}

// Keeps the figure 6 to the right of the coin and level with its middle. It has to run after each
// text change, since the pivot depends on the text's current height.
void Header::anchorCoin()
{
    const double left = _animCoin->x() + _animCoin->width() / 2 + 6;
    _txtUserCoin->setPivot(0, _txtUserCoin->height() / 2);
    _txtUserCoin->setPosition(left, _animCoin->y());
}

// Counts the figure from the stored amount to the new one in 0.3 seconds. Any earlier count is
// stopped first, as two of them would write to the same field.
void Header::updateCoin(double coin)
{
    platform::Juggler& juggler = platform::Juggler::main();
    juggler.removeTweens(_txtUserCoin.get());
    if (!_tweenUpdateCoin)
        _tweenUpdateCoin = std::make_unique<TweenCoinUtils>();
    // Taken before _coin is overwritten. With 500 stored, a call for 800 counts from 500 to 800;
    // one for 900 during that count starts at 800. An amount that isn't finite is stored as 0.
    const double from = _coin;
    // Stored at once: a second call during a count starts from this value.
    _coin = std::isfinite(coin) ? coin : 0;
    _tweenUpdateCoin->callbackOnUpdate = [this] { anchorCoin(); };
    _tweenUpdateCoin->callbackOnComplete = [this] {
        // Writes the exact stored amount at the end. The comparison turns a negative zero into a
        // plain 0, which would otherwise be formatted with its sign bit set.
        _txtUserCoin->setText(StringUtils::formatCoin(_coin == 0 ? 0 : _coin));
        anchorCoin();
    };
    // play may hand back no tween; then there is nothing to run, and the call below still puts the
    // text in place.
    if (platform::TweenPtr t = _tweenUpdateCoin->play(_txtUserCoin, from, _coin, 0.3))
        juggler.add(t);
    anchorCoin();
}

void Header::updateAvatar(const QString& url)
{
    // An empty address keeps the present picture.
    if (!url.isEmpty())
        _avatar->load(url);
}

void Header::requestGetTimeBonus()
{
    if (_bonusTimer)
        _bonusTimer->requestGetTimeBonus();
}

QPointF Header::getGlobalPointSpineCoin() const
{
    const double w = _animCoin->width();
    // Read as a point of the coin's own (unscaled) space, as the flights expect.
    return _animCoin->localToGlobal(QPointF(_animCoin->x() + w / 2, _animCoin->y()));
}

// Sets the coin panel's tap anew for the current mode. The old listener goes first in either case,
// so outside review mode one tap never opens the history twice.
void Header::actionIsModeReview()
{
    isModeReview = true;
    _panelUserCoin->removeEventListeners(platform::TouchEvent::TOUCH);
    if (!LobbyManifest::isReview())
        ButtonUtils::addTouchEffect(_panelUserCoin, [this](platform::TouchEvent&) { onTapCoin(); });
}

void Header::resetPlayTutorialStep1()
{
    // The avatar comes first and the VIP icon second: each addChild puts its object on top, and
    // the icon has to stay above the avatar it overlaps. The position is read before the move and
    // set again after it.
    for (const platform::DisplayObjectPtr& o : {std::static_pointer_cast<platform::DisplayObject>(_avatarGroup),
                                                std::static_pointer_cast<platform::DisplayObject>(_iconVip)}) {
        const QPointF at = QPointF(o->x(), o->y());
        _layerBase->addChild(o);
        o->setPosition(at.x(), at.y());
    }
    _iconVip->setTouchable(true);
}

void Header::resetPlayTutorialStep3()
{
    // Back to its layer and to the place stored by the constructor, not to wherever it stands now.
    _layerAnim->addChild(btnBuy);
    btnBuy->setPosition(m_buyPlace.x(), m_buyPlace.y());
    // Drops every touch listener the button has by now, then restores the one that opens the shop,
    // so a tap runs a single handler.
    btnBuy->removeEventListeners(platform::TouchEvent::TOUCH);
    ButtonUtils::addTouchEffect(btnBuy, [this](platform::TouchEvent&) { onTapBuy(); });
}

void Header::resetPlayTutorialStep5()
{
    const QPointF at = QPointF(_bonusTimer->x(), _bonusTimer->y());
    // Index 0 puts the timer back at the bottom of the base layer, where the constructor added it
    // first; a plain addChild would lift it over the buttons.
    _layerBase->addChildAt(_bonusTimer, 0);
    _bonusTimer->setPosition(at.x(), at.y());
    _bonusTimer->setTouchable(true);
    _layerBase->addChild(btnMail);
    btnMail->setPosition(m_mailPlace.x(), m_mailPlace.y());
}

void Header::resetTutorialStep7()
{
    // Goes to the top of the base layer, then back to its stored place.
    _layerBase->addChild(btnSetting);
    btnSetting->setPosition(m_settingPlace.x(), m_settingPlace.y());
}

// Takes the bar apart. The controls are detached and disposed of first, then the outside ties are
// cut, and the pointers are cleared last.
void Header::destroy()
{
    platform::Juggler& juggler = platform::Juggler::main();
    if (_animBtnBuy)
        juggler.removeTweens(_animBtnBuy.get());
    for (const platform::DisplayObjectPtr& o :
         {std::static_pointer_cast<platform::DisplayObject>(_backgroundHeader), std::static_pointer_cast<platform::DisplayObject>(_btnHome),
          std::static_pointer_cast<platform::DisplayObject>(btnMail), std::static_pointer_cast<platform::DisplayObject>(btnSetting),
          std::static_pointer_cast<platform::DisplayObject>(_btnFacebook), std::static_pointer_cast<platform::DisplayObject>(_animBtnBuy),
          std::static_pointer_cast<platform::DisplayObject>(btnBuy), std::static_pointer_cast<platform::DisplayObject>(_animCoin),
          std::static_pointer_cast<platform::DisplayObject>(_panelUserCoin),
          std::static_pointer_cast<platform::DisplayObject>(_panelUserInfo)})
        if (o)
            o->removeFromParent(true);
    // From here on no balance change can call into this header.
    m_balanceWatch.reset();
    // Holds still kept elsewhere turn into harmless handles: their release finds the ticket no
    // longer valid.
    m_holdGuard.invalidate();
    removeEventListeners();
    removeChildren(0, -1, true);
    _tweenUpdateCoin.reset();
    // Tap handlers test these pointers before use, so one that still fires after this does nothing
    // with them.
    popupManager = nullptr;
    callbackBtnHome = nullptr;
    preloader = nullptr;
    assetManager = nullptr;
}

} // namespace mirvo::lobby
