/*
 * Draws a coin badge centred on its own origin and animates its number. Each update takes any
 * running count off the juggler before it starts another, so two counts never write to the text
 * together.
 */
#include "lobby/popup/popupbuyiap/panel/coininfo/PanelCoinInfo.h"

#include "general/utils/StringUtils.h"
#include "lobby/popup/popupbuyiap/PayCommon.h"
#include "platform/display/Juggler.h"

namespace mirvo::lobby {

PanelCoinInfo::PanelCoinInfo(IPreloader* hub)
{
    m_bg = kit::decoration(hub, "popup-iap/bg-coin-info");
    const double w = m_bg->width(), h = m_bg->height();
    m_bg->setPosition(-w / 2, -h / 2);
    addChild(m_bg);
    m_icon = kit::decoration(hub, "icon-coin");
    m_icon->setScale(0.7);
    // The centred pivot lets the icon straddle the left edge of the background.
    m_icon->setPivot(m_icon->width() / 2, m_icon->height() / 2);
    m_icon->setPosition(-w / 2, 0);
    addChild(m_icon);
    platform::TextFormat f;
    f.font = QStringLiteral("font_coin_lobby_2");
    f.size = 45;
    f.color = Qt::white;
    m_text = kit::field(w - 50, h, StringUtils::formatCoin(0), platform::makeTextFormat(f));
    m_text->setPosition(-w / 2 + 35, -h / 2);
    addChild(m_text);
    setTouchable(false);
}

void PanelCoinInfo::update(double userCoin)
{
    if (m_count.tween)
        platform::Juggler::main().remove(m_count.tween.get());
    // The stored value moves only on completion: if a count from 100 to 500 is cut short by 800,
    // the next one starts at 100 again.
    m_count.callbackOnComplete = [this, userCoin] {
        coin = userCoin;
        if (m_text)
            m_text->setText(StringUtils::formatCoin(userCoin));
    };
    if (auto tween = m_count.play(m_text, coin, userCoin, 0.3))
        platform::Juggler::main().add(tween);
}

void PanelCoinInfo::dispose()
{
    if (m_count.tween)
        platform::Juggler::main().remove(m_count.tween.get());
    // The callback captures this, so it must not outlive the badge.
    m_count.callbackOnComplete = {};
    platform::Sprite::dispose();
}

} // namespace mirvo::lobby
