/*
 * Declares a sprite that shows a coin total and counts towards each new one, keeping the number,
 * its text field and the running count together.
 */
#pragma once

#include "general/contract/IPreloader.h"
#include "general/utils/TweenCoinUtils.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

namespace mirvo::lobby {

// The payment centre's coin badge: counts from the last finished value.
class PanelCoinInfo : public platform::Sprite {
public:
    explicit PanelCoinInfo(IPreloader* preloader);
    void update(double userCoin);
    void dispose() override;
    // During a count this still holds the value the count started from.
    double coin = 0;
    QString shownText() const { return m_text ? m_text->text() : QString(); }

private:
    std::shared_ptr<platform::Image> m_bg, m_icon;
    std::shared_ptr<platform::TextField> m_text;
    TweenCoinUtils m_count;
};

} // namespace mirvo::lobby
