/*
 * Builds the jackpot button from layered children and turns a tap into a game launch. The
 * constructor takes its helpers from the hub and the Lobby once and keeps them as plain pointers;
 * a null hub leaves the pictures empty, so the tap path checks its helpers before use. A tap
 * passes the sign-in check in onTap, then the network and module checks in _validateEnterGame, and
 * the first check that fails ends it. updateNumber and _onUpdateLanguage may be called again later
 * to refresh the badge and the caption.
 */
#include "lobby/button/ButtonJackpot.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "general/widgets/SpineManager.h"
#include "lobby/Lobby.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"

namespace mirvo::lobby {

ButtonJackpot::ButtonJackpot(IPreloader* hub)
    : preloader(hub), assetManager(hub ? hub->assetManager() : nullptr), spineManager(hub ? hub->spineManager() : nullptr)
{
    if (Lobby* lobby = Lobby::getInstance())
        popupManager = lobby->popupManager.get();
    auto texture = [this](const QString& name) { return assetManager ? assetManager->getTexture(name) : nullptr; };
    _btnJackpot = std::make_shared<platform::Button>(texture("bg-btn-lobby"));
    _btnJackpot->setScaleWhenDown(1);
    _btnJackpot->alignPivot();
    addChild(_btnJackpot);
    const double w = _btnJackpot->width(), h = _btnJackpot->height();

    // The animation is optional: without a spine manager _animSpin stays null, and animBtnJackpot
    // then returns null too.
    if (spineManager)
        _animSpin = spineManager->getSpine(QStringLiteral("footer_btn"));
    if (_animSpin) {
        _animSpin->setName(QStringLiteral("jackpot"));
        _animSpin->setVisible(false);
        _animSpin->setTouchable(false);
        addChild(_animSpin);
    }
    _imageTxtJackpot = std::make_shared<platform::Image>();
    _imageTxtJackpot->setTouchable(false);
    addChild(_imageTxtJackpot);
    // Fills the caption, so _imageTxtJackpot must exist by now.
    _onUpdateLanguage();
    _iconJackpot = std::make_shared<platform::Image>(texture("icon-jackpot"));
    _iconJackpot->setName(QStringLiteral("icon-jackpot"));
    _iconJackpot->alignPivot();
    _iconJackpot->setPosition(0, -23);
    _iconJackpot->setTouchable(false);
    addChild(_iconJackpot);

    _bgNoti = std::make_shared<platform::Sprite>();
    auto badge = std::make_shared<platform::Image>(texture("icon-noti-mail"));
    _bgNoti->addChild(badge);
    _bgNoti->setPivot(badge->width() / 2, badge->height() / 2);
    // The face's origin is its centre: (face width - 10, 5) from its corner.
    _bgNoti->setPosition(w - 10 - w / 2, 5 - h / 2);
    platform::TextFormat f;
    f.font = QStringLiteral("FontVipNumberWhite");
    f.size = 18;
    f.color = QColor(0xFF, 0xFF, 0xFF);
    _txtNum = std::make_shared<platform::TextField>(10, 10, QStringLiteral("0"), f);
    _txtNum->setAutoSize(platform::TextField::AutoSize::BothDirections);
    _txtNum->setTouchable(false);
    _bgNoti->addChild(_txtNum);
    _bgNoti->setTouchable(false);
    _bgNoti->setVisible(false);
    addChild(_bgNoti);
    // This call leaves the badge showing "0", which is why it is hidden again right after.
    updateNumber(0);
    _bgNoti->setVisible(false);

    ButtonUtils::addTouchEffect(this, [this](platform::TouchEvent&) { onTap(); });
}

void ButtonJackpot::updateNumber(int num)
{
    // A negative count hides the badge, while 0 still shows it with "0".
    if (num < 0) {
        _bgNoti->setVisible(false);
        return;
    }
    // 99 is shown as it is; 100 and above become "99+", set 3 to the right of the badge's centre.
    const bool many = num >= 100;
    _txtNum->setText(many ? QStringLiteral("99+") : QString::number(num));
    // The field resizes with its text, so the pivot is centred again after a change of text.
    _txtNum->alignPivot();
    // Child 0 is the badge picture: the constructor adds it before the number.
    const platform::DisplayObjectPtr badge = _bgNoti->getChildAt(0);
    const double cx = badge ? badge->width() / 2 : 0, cy = badge ? badge->height() / 2 : 0;
    _txtNum->setPosition(cx + (many ? 3 : 0), cy);
    _bgNoti->setVisible(true);
}

void ButtonJackpot::_onUpdateLanguage()
{
    const QString name = AppInfo::getInstance().getKeyLanguage() + QStringLiteral("/localize-txt-jackpot");
    _imageTxtJackpot->setTexture(assetManager ? assetManager->getTexture(name) : nullptr);
    // Captions of different languages can differ in size, so the image takes the new texture's
    // size before its pivot is centred.
    _imageTxtJackpot->readjustSize();
    _imageTxtJackpot->alignPivot();
    _imageTxtJackpot->setPosition(0, 0);
}

void ButtonJackpot::onTap()
{
    if (!AppInfo::getInstance().hasLogin()) {
        if (popupManager)
            popupManager->showLogin();
        return;
    }
    _validateEnterGame();
}

// Does not check the sign-in itself; onTap does that before it calls here. Without a language
// manager the notices show the bare text key.
void ButtonJackpot::_validateEnterGame()
{
    ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
    if (!AppInfo::getInstance().isNetwork) {
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(texts ? texts->textGeneral("CheckInternet") : QStringLiteral("CheckInternet"));
        return;
    }
    Lobby* lobby = Lobby::getInstance();
    if (!lobby)
        return;
    if (lobby->getNameModuleByGameId(GAME_TYPE, GAME_ID).isEmpty()) {
        if (popupManager)
            popupManager->showNotifyError(texts ? texts->textGame("key_coming_soon") : QStringLiteral("key_coming_soon"));
        return;
    }
    lobby->loadModuleByCocosGame(GAME_TYPE, GAME_ID);
}

} // namespace mirvo::lobby
