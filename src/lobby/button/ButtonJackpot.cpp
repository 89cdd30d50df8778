#include "lobby/button/ButtonJackpot.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "general/widgets/SpineManager.h"
#include "lobby/Lobby.h"
#include "platform/display/AssetManager.h"

namespace mirvo::lobby {

namespace {
platform::TexturePtr tex(platform::AssetManager* a, const QString& name) { return a ? a->getTexture(name) : nullptr; }
} // namespace

ButtonJackpot::ButtonJackpot(IPreloader* hub) : preloader(hub), assetManager(hub ? hub->assetManager() : nullptr)
{
    if (Lobby* lobby = Lobby::getInstance())
        popupManager = lobby->popupManager.get();
    _btnJackpot = std::make_shared<platform::Button>(tex(assetManager, "bg-btn-lobby"));
    _btnJackpot->setScaleWhenDown(1);
    const double w = _btnJackpot->width(), h = _btnJackpot->height();
    _btnJackpot->setPivot(w / 2, h / 2);
    _btnJackpot->setPosition(w / 2, h / 2);
    addChild(_btnJackpot);

    if (SpineManager* spines = hub ? hub->spineManager() : nullptr)
        _animSpin = spines->getSpine(QStringLiteral("footer_btn"));
    if (_animSpin) {
        _animSpin->setName(QStringLiteral("jackpot"));
        _animSpin->setVisible(false);
        _animSpin->setTouchable(false);
        _animSpin->setPosition(w / 2, h / 2);
        _btnJackpot->addChild(_animSpin);
    }
    _imageTxtJackpot = std::make_shared<platform::Image>(nullptr);
    _imageTxtJackpot->setTouchable(false);
    _btnJackpot->addChild(_imageTxtJackpot);
    _onUpdateLanguage();

    auto icon = std::make_shared<platform::Image>(tex(assetManager, "icon-jackpot"));
    icon->setName(QStringLiteral("icon-jackpot"));
    icon->alignPivot();
    icon->setPosition(w / 2, h / 2 - 23);
    icon->setTouchable(false);
    _btnJackpot->addChild(icon);

    _bgNoti = std::make_shared<platform::LayoutGroup>();
    auto notiSkin = std::make_shared<platform::Image>(tex(assetManager, "icon-noti-mail"));
    _bgNoti->setSize(notiSkin->width(), notiSkin->height());
    _bgNoti->setBackgroundSkin(notiSkin);
    _bgNoti->setPivot(notiSkin->width() / 2, notiSkin->height() / 2);
    _bgNoti->setPosition(w - 10, 5);
    _bgNoti->setTouchable(false);
    _bgNoti->setVisible(false);
    platform::TextFormat f;
    f.font = QStringLiteral("FontVipNumberWhite");
    f.size = 18;
    f.color = QColor(0xFFFFFF);
    f.horizontalAlign = QStringLiteral("center");
    f.verticalAlign = QStringLiteral("center");
    _txtNum = std::make_shared<platform::TextField>(0, 0, QStringLiteral("0"), platform::makeTextFormat(f));
    _txtNum->setAutoSize(platform::TextField::AutoSize::BothDirections);
    _bgNoti->addChild(_txtNum);
    _btnJackpot->addChild(_bgNoti);
    updateNumber(0);
    _bgNoti->setVisible(false);

    ButtonUtils::addTouchEffect(this, [this](platform::TouchEvent&) { onTap(); });
}

void ButtonJackpot::updateNumber(int num)
{
    if (num < 0) {
        _bgNoti->setVisible(false);
        return;
    }
    _txtNum->setText(num < 100 ? QString::number(num) : QStringLiteral("99+"));
    _txtNum->alignPivot();
    _txtNum->setPosition(_bgNoti->groupWidth() / 2 + (num < 100 ? 0 : 3), _bgNoti->groupHeight() / 2);
    _bgNoti->setVisible(true);
}

void ButtonJackpot::_onUpdateLanguage()
{
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    _imageTxtJackpot->setTexture(tex(assetManager, lang + QStringLiteral("/localize-txt-jackpot")));
    _imageTxtJackpot->readjustSize();
    _imageTxtJackpot->alignPivot();
    _imageTxtJackpot->setPosition(_btnJackpot->background() ? _btnJackpot->background()->width() / 2 : 0,
                                  _btnJackpot->background() ? _btnJackpot->background()->height() / 2 : 0);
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

void ButtonJackpot::_validateEnterGame()
{
    ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
    if (!AppInfo::getInstance().isNetwork) {
        if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
            notify->showNotifyAccept(texts ? texts->textGeneral("CheckInternet") : QStringLiteral("CheckInternet"), {});
        return;
    }
    // The game's launch comes with the Lobby's game launch; until then a
    // missing module record is all this button can tell.
    const QJsonObject modules = preloader ? preloader->getConfigData().value("modules").toObject() : QJsonObject();
    bool known = false;
    for (const QJsonValue& record : modules)
        known = known || (record.toObject().value("gt").toInt() == GAME_TYPE && record.toObject().value("gi").toInt() == GAME_ID);
    if (!known && popupManager)
        popupManager->showNotifyError(texts ? texts->textGame("key_coming_soon") : QStringLiteral("key_coming_soon"));
}

} // namespace mirvo::lobby
