#pragma once

#include "general/contract/ComponentGeneral.h"
#include "general/state/UserInfo.h"
#include "general/utils/TweenCoinUtils.h"
#include "general/widgets/AvatarGIF.h"
#include "lobby/button/ButtonUI.h"
#include "lobby/components/BoxTimeBonus.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Async.h"

#include <QPointF>

#include <functional>
#include <memory>

namespace mirvo {
class UserInfo;
}

namespace mirvo::lobby {

class PopupManager;

// The Lobby's top bar: avatar and user card (name, id, VIP icon, coins), the
// home, Facebook, Telegram, mail and settings buttons, the animated buy
// button, the online time bonus and the clock. Built in code from the
// Lobby's textures; x places are mapped so that a screen that is not 16:9
// keeps each control's place across the width.
class Header : public ComponentGeneral {
public:
    explicit Header(IPreloader* preloader);
    ~Header() override;

    PopupManager* popupManager = nullptr;
    void setPopupManager(PopupManager* manager) { popupManager = manager; }
    std::function<void()> callbackBtnHome;

    // The user record defaults to the hub's.
    void initUserData(UserInfo* userInfo = nullptr);
    void initUserDataByCache(UserInfo* userInfo = nullptr);
    void isVisibleUserInfo(bool visible);
    void updateCoin(double coin);
    void updateAvatar(const QString& url);
    void requestGetTimeBonus();
    QPointF getGlobalPointSpineCoin() const;
    void actionIsModeReview();
    void destroy();

    std::shared_ptr<platform::Sprite> getAvatar() const { return _avatarGroup; }
    std::shared_ptr<ButtonUI> getIconVip() const { return _iconVip; }
    void resetPlayTutorialStep1();
    void resetPlayTutorialStep3();
    void resetPlayTutorialStep5();
    void resetTutorialStep7();

    bool userInfoVisible() const { return m_userVisible; }
    QString shownName() const { return _txtUserName ? _txtUserName->text() : QString(); }
    QString coinText() const { return _txtUserCoin ? _txtUserCoin->text() : QString(); }
    double storedCoin() const { return _coin; }
    // The language whose buy frames are shown ("vi" or "en").
    QString buyFramesLanguage() const { return m_buyLang; }
    // Set once the server configuration turned review mode on.
    bool isModeReview = false;

    std::shared_ptr<platform::Sprite> btnBuy;
    std::shared_ptr<platform::Image> btnMail, btnSetting;
    std::shared_ptr<BoxTimeBonus> _bonusTimer;

    std::shared_ptr<platform::Sprite> _layerBackground, _layerFrame, _layerBase, _layerAnim, _layerText;
    std::shared_ptr<platform::Image> _backgroundHeader, _btnHome, _btnFacebook, _btnTelegram, _btnUserInfo;
    std::shared_ptr<BoxTimeNow> _boxTimeNow;
    std::shared_ptr<platform::Sprite> _panelUserInfo, _panelUserCoin, _avatarGroup;
    AvatarGIFPtr _avatar;
    std::shared_ptr<ButtonUI> _iconVip;
    platform::TextFieldPtr _txtUserName, _txtUserId, _txtUserCoin;
    platform::MovieClipPtr _animCoin, _animBtnBuy;

    // A hold on the card's coin count while coins fly to it: balance changes
    // count once the last hold has ended (by release() or by dropping it, so
    // an award closed before its flight still brings the card to the record).
    class CoinHold {
    public:
        CoinHold(const CoinHold&) = delete;
        CoinHold& operator=(const CoinHold&) = delete;
        ~CoinHold() { release(); }
        void release();

    private:
        friend class Header;
        CoinHold(Header* header, platform::LifetimeGuard::Ticket ticket) : m_header(header), m_ticket(ticket) {}
        Header* m_header;
        platform::LifetimeGuard::Ticket m_ticket;
        bool m_released = false;
    };
    std::shared_ptr<CoinHold> holdCoinCount();

protected:
    void onUpdateLanguage(platform::Event*) override;

private:
    void fillCard(UserInfo* user, bool count);
    void followBalance(const UserInfo& record);
    void endCoinHold();
    void anchorCoin();
    void placeName();
    void applyBuyLanguage();
    void onTapCoin();
    void onTapBuy();
    void setVipTexture(int level);
    bool signedIn() const;
    platform::TexturePtr texture(const QString& name) const;

    double _coin = 0;
    std::unique_ptr<TweenCoinUtils> _tweenUpdateCoin;
    platform::TextFormatPtr m_fmtLatin, m_fmtKhmer, m_fmtMyanmar;
    QPointF m_buyPlace, m_mailPlace, m_settingPlace;
    QString m_buyLang;
    bool m_userVisible = false;
    // The card follows the player's balance (coins and VIP level) while it shows.
    UserInfo::BalanceWatch m_balanceWatch;
    int m_coinHolds = 0;
    bool m_countWaiting = false;
    platform::LifetimeGuard m_holdGuard;
};

} // namespace mirvo::lobby
