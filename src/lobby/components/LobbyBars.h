#pragma once

// The least forms of the Lobby screen's bars (header, game grid, footer,
// news ticker, effect layer) with the operations the Lobby's core calls on
// them. The screen's own classes replace them.

#include "general/contract/ComponentGeneral.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <QJsonObject>
#include <QJsonValue>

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

class Middle : public LobbyBar {
public:
    Middle(IPreloader* preloader, Lobby* lobby);
    void showListGame(const QJsonValue& list) { listGame = list; }
    // The grid from a whole list, and updated with a fresh one.
    void handleAllGamesData(const QJsonValue& list) { showListGame(list); }
    void updateNewGamesData(const QJsonValue& list, const QJsonValue& = QJsonValue()) { showListGame(list); }
    void actionIsModeReview() { isModeReview = true; }
    // The record a launching tile leaves, added to the stored recent games at launch.
    void loadIconGameRecent();
    QJsonObject dataGamesRecent;
    QJsonValue listGame;
    bool isModeReview = false;
};

} // namespace mirvo::lobby
