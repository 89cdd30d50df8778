/*
 * Lays out the reward overlay in one column, pops it in with the awarded sum and a coin animation,
 * and hands over to the quest-done overlay when it closes. play starts the pop-in, and the end of
 * the pop-in starts the close timer. The timer and the button both lead to close, which fades the
 * overlay out and then calls the plugin. release stops the timer and the animation if the overlay
 * is taken down earlier.
 */
#include "plugin/notify/FishingCongrat.h"

#include "general/contract/IPreloader.h"
#include "general/widgets/SpineManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/spine/SkeletonAnimation.h"
#include "plugin/Plugin.h"
#include "general/utils/StringUtils.h"

namespace mirvo {

FishingCongrat::FishingCongrat(IPreloader* hub, Plugin* owner) : FishingOverlay(hub, owner)
{
    platform::AssetManager* assets = preloader->assetManager();
    auto image = [assets](const QString& name) {
        auto i = std::make_shared<platform::Image>(assets->getTexture(name));
        i->alignPivot();
        return i;
    };
    // Added before the container, so the coins fly behind the texts and the button.
    _layerCoinEffect = std::make_shared<platform::Sprite>();
    addChild(_layerCoinEffect);
    addChild(_container);

    // Everything on one vertical line through x 0, placed top to bottom.
    auto titleBg = image("plugin-congrat-title-bg");
    // Images have their pivot in the centre, so half the height puts the top edge at 0. With a 100
    // px title background and a 40 px content, the title ends at 100, the content is centred at
    // 140 and spans 120 to 160, and the icon starts at 180: both gaps are half the content's
    // height.
    titleBg->setPosition(0, titleBg->height() / 2);
    const double titleBottom = titleBg->height();
    auto wingLeft = image("plugin-congrat-title-bg-wing");
    auto wingRight = image("plugin-congrat-title-bg-wing");
    wingLeft->setPosition(-(titleBg->width() / 2 + 50), titleBg->y() - 20);
    wingRight->setPosition(titleBg->width() / 2 + 50, titleBg->y() - 20);
    // Mirrors the shared wing texture about its centred pivot, so its position stays put.
    wingRight->setScaleX(-1);
    auto title = image("plugin-congrat-title_" + keyLang);
    title->setPosition(0, titleBg->y());
    auto content = image("plugin-congrat-content_" + keyLang);
    content->setPosition(0, titleBottom + content->height());
    auto icon = image("plugin-congrat-icon");
    const double contentBottom = content->y() + content->height() / 2;
    icon->setPosition(0, contentBottom + content->height() / 2 + icon->height() / 2);
    _coinLight = image("plugin-congrat-light");
    _coinLight->setScale(1.8);
    _coinLight->setPosition(icon->x(), icon->y());
    _txtCoin = std::make_shared<platform::TextField>(500, 40, QString());
    platform::TextFormat coinFormat;
    coinFormat.font = QStringLiteral("plugin-congrat-font");
    coinFormat.size = 35;
    coinFormat.color = Qt::white;
    _txtCoin->setFormat(coinFormat);
    _txtCoin->alignPivot();
    _txtCoin->setPosition(0, icon->y() + icon->height() / 2 + 40);
    _btnCollect = makeButton(text("plugin_text_fishing_congrat_button"), QStringLiteral("UTM Neo Sans IntelBold"),
                             guard().wrap([this] { onCollect(); }));
    // The first 20 is half of the 40 px text field, the second the gap below it.
    _btnCollect->setPosition(0, _txtCoin->y() + 20 + 20 + _btnCollect->height() / 2);

    // The order of adding is the drawing order: the light lies behind everything, the wings behind
    // the title background.
    _container->addChild(_coinLight);
    _container->addChild(wingLeft);
    _container->addChild(wingRight);
    _container->addChild(titleBg);
    _container->addChild(title);
    _container->addChild(content);
    _container->addChild(icon);
    _container->addChild(_txtCoin);
    _container->addChild(_btnCollect);
    centreContent();

    // The coin animation is optional: without a spine manager or the named spine, the overlay
    // works without it.
    if (SpineManager* spines = preloader->spineManager()) {
        _spineCoin = spines->getSpine(QStringLiteral("effect_coin"));
        if (_spineCoin) {
            _spineCoin->setVisible(false);
            _spineCoin->setTouchable(false);
            _spineCoin->setPosition(size.x() / 2, size.y() / 2);
            _layerCoinEffect->addChild(_spineCoin);
        }
    }
}

FishingCongrat::~FishingCongrat() = default;

void FishingCongrat::play(double coin)
{
    _txtCoin->setText("+" + StringUtils::formatCoin(coin));
    std::weak_ptr<FishingOverlay> self = weakOverlay();
    // The button can be pressed while the overlay still pops in. _isClosing then keeps this
    // callback from starting a timer for an overlay already on its way out. The weak pointer is
    // locked before any member is touched.
    popIn([this, self] {
        auto s = self.lock();
        if (!s || _isClosing)
            return;
        if (_spineCoin) {
            _spineCoin->setVisible(true);
            _spineCoin->state().setAnimation(0, QStringLiteral("Start"), false);
            _spineCoin->state().addAnimation(0, QStringLiteral("Loop"), true);
        }
        _closeTimer = platform::Juggler::main().delayCall(
            [this, self] {
                if (auto s2 = self.lock(); s2 && !isReleased())
                    close();
            },
            CLOSE_DELAY, static_cast<const platform::DisplayObject*>(this));
    });
}

void FishingCongrat::onCollect()
{
    // Ends the automatic close, pending or waiting for the pop-in alike.
    if (_closeTimer)
        platform::Juggler::main().remove(_closeTimer.get());
    _closeTimer.reset();
    close();
}

void FishingCongrat::close()
{
    _isClosing = true;
    Plugin* owner = plugin;
    // Captures the plugin pointer instead of this, so the last step reads nothing from the
    // overlay, which is released by the fade.
    fadeOutAndRelease([owner] {
        if (owner)
            owner->showFishingDoneAchievement();
    });
}

// Stops what this class started before the base class takes the overlay down; a timer left behind
// could still call close.
void FishingCongrat::release()
{
    if (_closeTimer)
        platform::Juggler::main().remove(_closeTimer.get());
    _closeTimer.reset();
    if (_spineCoin)
        _spineCoin->setPaused(true);
    FishingOverlay::release();
}

} // namespace mirvo
