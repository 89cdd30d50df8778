#pragma once

#include "general/contract/ComponentGeneral.h"
#include "lobby/components/GameIcon.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollContainer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirvo::lobby {

class GridGroup;
class Lobby;
class PopupManager;

// The Lobby's middle band: a vertically scrolling list of game groups (the
// player's recent games on top, then one group per type of the server's game
// list), each a title bar over five-column rows of tiles with row numbers on
// the left, and a filter bar above the band's right end. Tiles are pooled
// across rebuilds; off-screen tiles hide themselves as the band scrolls.
class Middle : public ComponentGeneral {
public:
    static constexpr int COLUMNS = 5;
    static constexpr int MAX_RECENT = 5;
    static constexpr int SPARE_TILES_AHEAD = 10;
    static inline const QString ALL = QStringLiteral("-1");

    Middle(IPreloader* preloader, Lobby* lobby);
    ~Middle() override;

    void handleAllGamesData(const std::function<void()>& callback = {});
    void updateNewGamesData(const QJsonValue& list, const QJsonValue& reply = {});
    // What the Lobby's game-list handling calls today: a rebuild from the list.
    void showListGame(const QJsonValue& list) { updateNewGamesData(list); }
    void loadIconGameRecent();
    bool checkIconGameRecent(int gameId) const;
    std::shared_ptr<GameIcon> getGameIconByGameId(int gameId) const;
    void resetTutorialStep10();
    bool isMainLobby() const { return true; }
    // The grid looks the same in review mode.
    void actionIsModeReview() {}
    void actionIsModeNormal() {}
    void destroy();

    // The pending recent-game record: written by tiles, cleared by the Lobby.
    std::optional<QJsonObject> dataGamesRecent;
    Lobby* lobby = nullptr;
    PopupManager* popupManager = nullptr;

    // What the band shows, for its owner and its tests.
    const std::shared_ptr<platform::ScrollContainer>& scrollContainer() const { return m_scroll; }
    std::vector<std::shared_ptr<platform::LayoutGroup>> groupViews() const { return m_groupViews; }
    std::vector<std::shared_ptr<platform::LayoutGroup>> shownGroupViews() const;
    std::shared_ptr<platform::DisplayObjectContainer> filterBar() const { return m_filterBar; }
    // Called after every build of the filter bar (its width follows the
    // groups and the language).
    std::function<void()> onFilterBarBuilt;
    std::shared_ptr<platform::Label> filterLabel(const QString& type) const;
    QString chosenFilter() const { return m_filterType; }
    void chooseFilter(const QString& type);
    std::size_t spareTileCount() const { return m_spare.size(); }
    const QJsonArray& recentRecords() const { return m_recentRecords; }
    const std::vector<std::shared_ptr<GameIcon>>& recentTiles() const { return m_recentTiles; }
    std::vector<std::shared_ptr<GameIcon>> groupTiles(const QString& name) const;
    // Row numbers shown by a group view, top to bottom.
    static QStringList rowNumbers(const platform::LayoutGroup& view);
    // Runs the tiles' visibility window, as a scroll movement does.
    void notifyScroll();

private:
    struct ServerGroup {
        QString type;
        std::vector<std::shared_ptr<GameIcon>> d;
    };
    struct FilterEntry {
        QString type;
        QString text;
    };

    void rebuild(const QJsonValue& list);
    void reSortIcon();
    void _loadGameType(const std::vector<std::shared_ptr<GameIcon>>& tiles, const QString& name);
    std::shared_ptr<platform::DisplayObjectContainer> _createTitleGroupGame(const QString& groupName);
    void _createNumLine(GridGroup& column, int childCount);
    void _filterGame(const QString& type);
    void _updateFilterGame();
    void showGroup(const std::shared_ptr<platform::LayoutGroup>& view);
    void remeasure();
    void loadRecentGroup();
    std::shared_ptr<GameIcon> takeTile();
    std::shared_ptr<GameIcon> makeTile();
    void onUpdateLanguage(platform::Event* event) override;
    std::vector<FilterEntry> filterEntries() const;
    double headerBottom() const;
    double mappedX(double x) const;

    QJsonArray m_recentRecords;
    std::vector<std::shared_ptr<GameIcon>> m_recentTiles;
    std::vector<ServerGroup> m_serverGroups;
    std::vector<std::shared_ptr<platform::LayoutGroup>> m_groupViews;
    QSet<const platform::DisplayObject*> m_laidOut; // the views the running layout placed
    QString m_titlesLanguage;
    std::vector<std::shared_ptr<GameIcon>> m_spare;
    QString m_filterType; // "" until the first bar build chooses
    std::weak_ptr<platform::Label> m_chosenLabel;
    int m_rowCounter = 0;
    std::shared_ptr<platform::ScrollContainer> m_scroll;
    std::shared_ptr<platform::DisplayObject> m_spacer;
    std::shared_ptr<platform::DisplayObjectContainer> m_filterBar;
    platform::TextFormatPtr m_filterFormat, m_filterChosenFormat, m_numberFormat;
    double m_headerBottom = 100;
    bool m_destroyed = false;
};

} // namespace mirvo::lobby
