#pragma once

#include "lobby/components/Header.h"
#include "lobby/popup/ContentGeneral.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"
#include "platform/spine/SkeletonAnimation.h"

namespace mirvo::lobby {

// The whole-screen award popups that reveal a skeleton ("open", then "idle"
// looping), a banner and their texts, and close by their collect button.
class PopupAwardReveal : public ContentGeneral {
public:
    PopupAwardReveal(IPreloader* preloader, PopupManager* manager, const QString& spineName, double infoAboveAnim);

    static double WIDTH();
    static double HEIGHT();

    void cbShowComplete() override;

    std::shared_ptr<platform::Image> banner;
    std::shared_ptr<platform::TextField> txtInfo;
    std::shared_ptr<platform::Sprite> btnCollect;
    platform::SkeletonAnimationPtr anim;
    bool revealed() const { return m_revealed; }

protected:
    void teardown() override;
    // The controls shown with the collect button once "open" has played.
    virtual void onOpenComplete();
    virtual void onCollect() = 0;
    std::shared_ptr<platform::Sprite> makeCollectButton();
    double m_animY = 0;
    double m_btnY = 0;
    bool m_revealed = false;
};

// Announces a coin award; the collect flies eight coins to the header's coin
// icon, shows the coin notice and has the header show the player record once
// they have landed (the reply that paid the award set the balance already).
class PopupAwardCoin : public PopupAwardReveal {
public:
    PopupAwardCoin(IPreloader* preloader, PopupManager* manager, double coin, unsigned typeBroadcast);

    const double coin;
    unsigned typeBroadcast() const { return _typeBroadcast; }
    std::shared_ptr<platform::TextField> txtCoin;

    // What the coin fly's landing does; the popup is gone by then.
    static void afterCoinsLanded(IPreloader* hub, double coin, unsigned typeBroadcast);

    // Closed without its flight (an obtain popup taking the layer down): the
    // header counts the new balance at once.
    void dispose() override;

protected:
    void onOpenComplete() override;
    void onCollect() override;

private:
    unsigned _typeBroadcast = 0;
    // The header counts the new balance once the coins have landed (or when
    // this popup goes without its flight).
    std::shared_ptr<Header::CoinHold> m_coinHold;
};

// Announces free turns: the spin variant (id 2) reveals like the coin award;
// the roulette variant (id 30) shows still pictures at once.
class PopupAwardSpin : public PopupAwardReveal {
public:
    PopupAwardSpin(IPreloader* preloader, PopupManager* manager, double spin, bool isRoulette = false);

    const double spin;
    const bool _isRoulette;
    static QString infoText(IPreloader* hub, double spin);

    void cbShowComplete() override;

protected:
    void onCollect() override;
};

} // namespace mirvo::lobby
