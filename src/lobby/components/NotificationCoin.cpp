/*
 * Builds a coin notice from a background, a coin picture, three texts and a star particle system,
 * then animates it across the stage. The constructor creates the children once; play() fills in
 * the texts, places them by their measured sizes and starts a slide-in tween linked to a slide-out
 * tween. When the second tween completes, release() stops the animation and takes the notice off
 * its parent.
 */
#include "lobby/components/NotificationCoin.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/utils/StringUtils.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Transitions.h"

#include <cmath>

namespace mirvo::lobby {

namespace {
constexpr QRgb COIN_YELLOW = 0xEADF16;

platform::TextFieldPtr makeText(const QString& font, double size, QColor color)
{
    // The 10 by 10 size is just a start: auto-sizing makes the field follow its text, and play()
    // relies on that when it measures widths and heights.
    auto t = std::make_shared<platform::TextField>(10, 10, QString(), platform::leftTextFormat(font, size, color));
    t->setAutoSize(platform::TextField::AutoSize::BothDirections);
    t->setTouchable(false);
    return t;
}
} // namespace

NotificationCoin::NotificationCoin(IPreloader* preloader) : m_preloader(preloader)
{
    setTouchable(false);
    platform::AssetManager* assets = preloader ? preloader->assetManager() : nullptr;
    // Without a preloader or asset manager this yields null, so the images are still created, with
    // no texture.
    auto texture = [&](const QString& name) { return assets ? assets->getTexture(name) : nullptr; };
    _bg = std::make_shared<platform::Image>(texture("notification-middle"));
    addChild(_bg);
    _item = std::make_shared<platform::Image>(texture("popup-mission/mission-award-coin"));
    addChild(_item);

    const QString lang = Localize::getCurrentLangCode();
    // The font is settled at construction, while play() reads the language again for the title's
    // height.
    QString titleFont = QStringLiteral("Angkor");
    if (lang == Localize::LANG_CODE_KHMER())
        titleFont = QStringLiteral("KhmerOS");
    else if (lang == Localize::LANG_CODE_VIETNAM())
        titleFont = QStringLiteral("UTM Helve");
    _txtTitle = makeText(titleFont, 30, QColor(0x66, 0xFF, 0xFF));
    addChild(_txtTitle);
    _txtCoin = makeText(QStringLiteral("font-my-coin"), 36, QColor::fromRgb(COIN_YELLOW));
    addChild(_txtCoin);
    _txtChips = makeText(QStringLiteral("UTM Helve"), 30, QColor::fromRgb(COIN_YELLOW));
    addChild(_txtChips);
    _particleStar = std::make_shared<ParticleSystem>(ParticleDescription::fromAssets(assets, "ParticleStar"),
                                                     texture("ParticleStar"));
    addChild(_particleStar);
}

void NotificationCoin::play(const QString& msg, double coin)
{
    ILanguageManager* texts = m_preloader ? m_preloader->languageManager() : nullptr;
    _txtTitle->setText(msg);
    _txtCoin->setText(StringUtils::formatCoin(coin));
    _txtChips->setText(texts ? texts->textGame(QStringLiteral("Coin")) : QStringLiteral("Coin"));
    _item->setPosition(400, 60);

    const QString lang = Localize::getCurrentLangCode();
    const double titleTop = lang == Localize::LANG_CODE_KHMER() ? 22 : lang == Localize::LANG_CODE_MYANMAR() ? 27 : 30;
    _txtTitle->setPosition(200, titleTop);
    // The amount and the word, centred as a pair under the title.
    const double centre = 200 + _txtTitle->width() / 2;
    const double amountW = _txtCoin->width(), wordW = _txtChips->width();
    _txtCoin->setPivot(0, _txtCoin->height() / 2);
    _txtChips->setPivot(0, _txtChips->height() / 2);
    // Half the pair's width plus 3 goes left of the centre. With a centre of 350, an amount 120
    // wide and a word 60 wide, the amount starts at 257 and the word at 382, ending at 442.
    _txtCoin->setPosition(centre - (3 + amountW / 2 + wordW / 2), 105);
    _txtChips->setPosition(_txtCoin->x() + amountW + 5, 105);

    platform::Juggler& juggler = platform::Juggler::main();
    setPosition(OUT_X, Y);
    setAlpha(0);
    setVisible(true);
    // Needs a shared_ptr to own this object already, so play() can't be called from the
    // constructor.
    auto self = std::static_pointer_cast<platform::DisplayObject>(shared_from_this());
    _tween = std::make_shared<platform::Tween>(self, 0.4, platform::Transitions::EASE_OUT_BACK);
    // Width is read after the texts are set, so a longer message rests further left and the right
    // edge stays near REST_RIGHT.
    _tween->moveTo(REST_RIGHT - std::floor(width()), Y).fadeTo(1);
    _tween->onComplete = [this] {
        _particleStar->clear();
        _particleStar->emitterX = 430;
        _particleStar->emitterY = 10;
        _particleStar->start(6);
    };
    _tweenOut = std::make_shared<platform::Tween>(self, 0.4, platform::Transitions::EASE_OUT_BACK);
    _tweenOut->setDelay(3);
    _tweenOut->moveTo(OUT_X, Y).fadeTo(0);
    _tweenOut->onComplete = [this] { release(); };
    // Just the first tween is handed to the juggler; this link starts the second on completion,
    // and its delay of 3 counts from there.
    _tween->nextTween = _tweenOut;
    juggler.add(_tween);
}

void NotificationCoin::release()
{
    // Holds a reference to the end of the function, since dropping the tweens and leaving the
    // parent may release the other owners.
    auto self = shared_from_this();
    setVisible(false);
    platform::Juggler& juggler = platform::Juggler::main();
    _particleStar->removeFromJuggler();
    juggler.removeTweens(this);
    _tween.reset();
    _tweenOut.reset();
    removeFromParent(true);
}

} // namespace mirvo::lobby
