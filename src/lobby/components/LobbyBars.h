#pragma once

// The least forms of the Lobby screen's bars (header, game grid, footer,
// news ticker, effect layer) with the operations the Lobby's core calls on
// them. The screen's own classes replace them.

#include "general/contract/ComponentGeneral.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <QJsonValue>
#include <QPointF>
#include <QStringList>

#include <functional>

namespace mirvo::lobby {

class Lobby;
class PopupManager;

// A bar drawn from the Lobby's placeholder art with one text of the Lobby's table.
class LobbyBar : public ComponentGeneral {
public:
    LobbyBar(IPreloader* preloader, const QString& texture, const QString& textKey, double textY);
    void setPopupManager(PopupManager* manager) { popupManager = manager; }
    virtual void destroy();

protected:
    void onUpdateLanguage(platform::Event*) override { refreshText(); }
    void refreshText();
    PopupManager* popupManager = nullptr;
    std::shared_ptr<platform::TextField> m_text;
    QString m_textKey;
};

class Header : public LobbyBar {
public:
    explicit Header(IPreloader* preloader);
    void initUserData();
    void initUserDataByCache();
    void isVisibleUserInfo(bool visible);
    void actionIsModeReview() { isModeReview = true; }
    // The stage point of the header's coin icon, where coin flies end.
    QPointF getGlobalPointSpineCoin() const { return localToGlobal(QPointF(120, 50)); }
    bool userInfoVisible() const { return m_userVisible; }
    QString shownName() const { return m_name ? m_name->text() : QString(); }
    bool isModeReview = false;
    std::function<void()> onHome;

private:
    void showUser(const QString& name);
    std::shared_ptr<platform::TextField> m_name;
    bool m_userVisible = false;
};

class Middle : public LobbyBar {
public:
    Middle(IPreloader* preloader, Lobby* lobby);
    void showListGame(const QJsonValue& list) { listGame = list; }
    void actionIsModeReview() { isModeReview = true; }
    QJsonValue listGame;
    bool isModeReview = false;
};

class Footer : public LobbyBar {
public:
    explicit Footer(IPreloader* preloader);
    void setDisableBtnWheel(bool disabled) { isDisableBtnWheel = disabled; }
    void setUserOnline(int count) { userOnline = count; }
    void setJackpotNumber(double n) { jackpotNumber = n; }
    void showListBanner(const QJsonValue& list) { listBanner = list; }
    bool isDisableBtnWheel = false;
    int userOnline = 0;
    double jackpotNumber = 0;
    QJsonValue listBanner;
};

class PanelBroadCast : public platform::Sprite {
public:
    void destroy() {}
    void showBroadCastRepeat(const QString& title, const QString& displayName, const QString& coin,
                             const QString& currency, int repeat) { lastBroadCast = {title, displayName, coin, currency, QString::number(repeat)}; }
    QStringList lastBroadCast;
};

class EffectManager : public platform::Sprite {
public:
    void destroy() {}
    // The least coin fly lands 3 s after it starts.
    void playCoinFly(double fromX, double fromY, double toX, double toY, std::function<void()> onComplete = {});
    void playNotifyCoin(const QString& msg, double coin) { lastNotifyCoin = {msg, QString::number(coin, 'f', 2)}; }
    int coinFlies = 0;
    QStringList lastNotifyCoin;
};

} // namespace mirvo::lobby
