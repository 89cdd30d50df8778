// The Lobby's game grid and its tiles on a real Lobby: layout, row numbers,
// filters, recent games, the tile pool and clip cache, badges, taps, the
// visibility window, language changes, and screenshots against the portal.
#include "lobby/LobbyTestHub.h"

#include "LobbyPortal.h"
#include "TestPortal.h"
#include "WebServicePortal.h"
#include "lobby/components/GameIcon.h"
#include "lobby/components/GridGroup.h"
#include "lobby/components/Middle.h"
#include "lobby/manager/PopupManager.h"
#include "lobby/popup/popuplogin/PopupLogin.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Touch.h"
#include "platform/extensions/UrlOpener.h"
#include "platform/runtime/Network.h"
#include "support/LayoutAudit.h"

#include <gtest/gtest.h>

#include <set>

using namespace mirvo::lobby;
using platform::TouchPhase;

namespace {

QJsonObject record(int id, int kind = 10, int status = 0, int order = 0)
{
    QJsonObject r{{"gi", id}, {"sgt", kind}, {"sg", status}};
    if (order)
        r.insert("on", order);
    return r;
}

QJsonObject group(const QString& name, const QList<int>& ids, int kind = 10)
{
    QJsonArray data;
    for (int id : ids)
        data.append(record(id, kind));
    return QJsonObject{{"name", name}, {"data", data}};
}

QStringList names(const std::vector<std::shared_ptr<platform::LayoutGroup>>& views)
{
    QStringList out;
    for (const auto& v : views)
        out << v->name();
    return out;
}

class GameGrid : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        hub.offerWebService = false; // the tests feed the lists themselves
        platform::UrlOpener::setOpener([this](const QString& url) { opened << url; });
    }
    void TearDown() override
    {
        platform::UrlOpener::setOpener({});
        LobbyTest::TearDown();
    }
    Middle& grid() { return *lobby->middle; }
    // Feeds a list the way the Lobby's list handling does: the cache, then the grid.
    void feed(const QJsonArray& list)
    {
        AppData::setListGames(list);
        grid().updateNewGamesData(list);
    }
    void storeRecent(const QList<int>& ids)
    {
        QJsonArray recent;
        for (int id : ids)
            recent.append(QJsonObject{{"gi", id}, {"sgt", 10}});
        mirvo::AppInfo::getInstance().setRecentGame(recent);
    }
    QStringList rows() const
    {
        QStringList out;
        for (const auto& v : lobby->middle->shownGroupViews())
            out << v->name() + ":" + Middle::rowNumbers(*v).join(",");
        return out;
    }
    // A touch that begins at the tile's centre and ends `dx`, `dy` (tile units) away.
    void touch(GameIcon& tile, double dx = 0, double dy = 0)
    {
        const QPointF from = tile.localToGlobal({tile.groupWidth() / 2, tile.groupHeight() / 2});
        stage->processTouch(1, TouchPhase::Began, from);
        frames(3);
        const QPointF to = tile.localToGlobal({tile.groupWidth() / 2 + dx, tile.groupHeight() / 2 + dy});
        stage->processTouch(1, TouchPhase::Ended, to);
        frames(10);
    }
    std::shared_ptr<GameIcon> firstTile(const QString& groupName)
    {
        auto tiles = grid().groupTiles(groupName);
        return tiles.empty() ? nullptr : tiles.front();
    }

    QStringList opened;
};

// --- layout and row numbers ---------------------------------------------------------

TEST_F(GameGrid, OneGameLaysOutTwoTilesInOneRowWithOneNumber)
{
    makeLobby();
    feed(QJsonArray{group("t_5", {500})});
    const auto tiles = grid().groupTiles("t_5");
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(tiles[0]->visible());
    EXPECT_FALSE(tiles[1]->visible());
    EXPECT_FALSE(tiles[1]->isFilled()); // the filler has no picture and no tap
    EXPECT_EQ(rows(), QStringList{"t_5:1"});
}

TEST_F(GameGrid, RowsAreNumberedAcrossTheShownGroupsOnEveryRebuild)
{
    storeRecent({1, 2, 3});
    makeLobby();
    const QJsonArray list{group("t_2", {1, 2, 3, 4, 5, 6, 7}), group("t_3", {8, 9, 10})};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        feed(list);
        EXPECT_EQ(rows(), (QStringList{"recent:1", "t_2:2,3", "t_3:4"}));
    }
    // Newest first; ordered by "on" as numbers inside a group.
    std::vector<int> recent;
    for (const auto& t : grid().recentTiles())
        recent.push_back(t->gameId);
    EXPECT_EQ(recent, (std::vector<int>{3, 2, 1}));
    feed(QJsonArray{QJsonObject{{"name", "t_3"},
                                {"data", QJsonArray{record(9, 10, 0, 10), record(8, 10, 0, 2), record(7, 10, 0, 0)}}}});
    std::vector<int> order;
    for (const auto& t : grid().groupTiles("t_3"))
        order.push_back(t->gameId);
    EXPECT_EQ(order, (std::vector<int>{7, 8, 9})); // "on" absent reads 1
}

TEST_F(GameGrid, GroupsKeepTheirFirstPlaceAndNewGroupsJoinAtTheEnd)
{
    makeLobby();
    feed(QJsonArray{group("t_2", {1}), group("t_3", {2})});
    feed(QJsonArray{group("t_4", {3}), group("t_3", {2}), group("t_2", {1})});
    EXPECT_EQ(names(grid().groupViews()), (QStringList{"t_2", "t_3", "t_4"}));
    EXPECT_EQ(names(grid().shownGroupViews()), (QStringList{"t_2", "t_3", "t_4"}));
    // A group missing from a list is dropped; with no recent games the recent view goes too.
    feed(QJsonArray{group("t_3", {2})});
    EXPECT_EQ(names(grid().groupViews()), QStringList{"t_3"});
    // An empty group has a title and an empty area; the all-groups filter hides it.
    feed(QJsonArray{group("t_3", {2}), QJsonObject{{"name", "t_2"}, {"data", QJsonArray{}}}});
    EXPECT_EQ(names(grid().shownGroupViews()), QStringList{"t_3"});
    grid().chooseFilter("2");
    EXPECT_EQ(names(grid().shownGroupViews()), QStringList{"t_2"});
}

// --- filter bar ------------------------------------------------------------------------

TEST_F(GameGrid, TheFilterBarListsTheKnownTypesAndMatchesTypesExactly)
{
    makeLobby();
    struct Case {
        QJsonArray list;
        QStringList labels;
    };
    const std::vector<Case> cases{
        {QJsonArray{group("t_5", {1}), group("t_2", {2}), group("t_3", {3})}, {"All | ", "ARCADE | ", "CARD GAME | ", "SLOTS"}},
        {QJsonArray{group("t_10", {1}), group("t_3", {2}), group("t_6", {3})}, {"All | ", "SLOTS"}},
        {QJsonArray{group("t_4", {1})}, {"All | ", "BET GAME"}},
    };
    for (const Case& c : cases) {
        feed(c.list);
        QStringList shown;
        double right = -1e9;
        for (const auto& child : grid().filterBar()->children()) {
            auto label = std::dynamic_pointer_cast<platform::Label>(child);
            ASSERT_TRUE(label);
            shown << label->text();
            EXPECT_GE(label->x(), right - 0.5); // left to right, each after the one before
            right = label->x() + label->width();
        }
        EXPECT_EQ(shown, c.labels);
        EXPECT_NEAR(right, 0, 0.5); // the last label ends at the bar's origin
    }

    // A touch that ends on a label chooses it, however far it moved; one that ends elsewhere does not.
    feed(QJsonArray{group("t_5", {1}), group("t_3", {2})});
    auto tapLabel = [&](const QString& type, QPointF endOffset) {
        auto label = grid().filterLabel(type);
        const QPointF at = label->localToGlobal({label->width() / 4, 10});
        stage->processTouch(7, TouchPhase::Began, at);
        stage->processTouch(7, TouchPhase::Moved, at + QPointF(30, 0));
        stage->processTouch(7, TouchPhase::Ended, at + endOffset);
    };
    tapLabel("3", {0, 200});
    EXPECT_EQ(grid().chosenFilter(), "-1");
    tapLabel("3", {4, 2});
    EXPECT_EQ(grid().chosenFilter(), "3");
    EXPECT_EQ(names(grid().shownGroupViews()), QStringList{"t_3"});
    grid().chooseFilter("-1");

    // Type 2 is the card games, not the group of type 12 that stands first.
    feed(QJsonArray{group("t_12", {1}), group("t_2", {2})});
    grid().chooseFilter("2");
    EXPECT_EQ(names(grid().shownGroupViews()), QStringList{"t_2"});
    EXPECT_EQ(grid().filterLabel("2")->format().color, QColor::fromRgb(0xFFD303));
    EXPECT_EQ(grid().filterLabel("-1")->format().color, QColor(Qt::white));
    EXPECT_EQ(rows(), QStringList{"t_2:1"});

    // A new list without the chosen group shows none and highlights none.
    feed(QJsonArray{group("t_3", {3})});
    EXPECT_TRUE(grid().shownGroupViews().empty());
    for (const auto& child : grid().filterBar()->children())
        EXPECT_EQ(std::static_pointer_cast<platform::Label>(child)->format().color, QColor(Qt::white));
}

TEST_F(GameGrid, ALanguageChangeReTextsTheBarAndSwapsTheTitlePictures)
{
    makeLobby();
    feed(QJsonArray{group("t_5", {500}), group("t_2", {209})});
    grid().chooseFilter("2");
    auto titlePicture = [&](const QString& groupName) {
        for (const auto& v : grid().groupViews())
            if (v->name() == groupName) {
                auto title = v->getChildByNameAs<platform::DisplayObjectContainer>("title");
                return title ? title->getChildAt(0)->name() : QString();
            }
        return QString();
    };
    EXPECT_EQ(titlePicture("t_2"), "en/localize-text-cardgame-lobby");
    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    stage->broadcastEventWith("updateLanguage");
    EXPECT_EQ(titlePicture("t_2"), "vi/localize-text-cardgame-lobby");
    EXPECT_EQ(titlePicture("t_5"), "vi/localize-text-shootinggame-lobby");
    EXPECT_EQ(grid().filterLabel("5")->text(), "BẮN CÁ | ");
    EXPECT_EQ(grid().filterLabel("2")->text(), "GAME BÀI");
    EXPECT_EQ(grid().filterLabel("-1")->text(), "TẤT CẢ | ");
    EXPECT_EQ(grid().filterLabel("2")->format().color, QColor::fromRgb(0xFFD303));
    EXPECT_EQ(names(grid().shownGroupViews()), QStringList{"t_2"});

    // The tiles follow the Lobby's notice after the list came in the new language.
    auto tile = firstTile("t_2");
    EXPECT_EQ(tile->stillPicture()->texture(), hub.assets.getTexture("game-209-en"));
    stage->broadcastEventWith(GameIcon::UPDATE_ICON_GAME_LANG);
    EXPECT_EQ(tile->stillPicture()->texture(), hub.assets.getTexture("game-209-vi"));
}

// --- recent games --------------------------------------------------------------------------

TEST_F(GameGrid, RecentGamesKeepFiveNewestFirstAndFollowTheServersList)
{
    storeRecent({1, 2, 3, 4, 5});
    makeLobby();
    grid().dataGamesRecent = QJsonObject{{"gi", 6}, {"sgt", 10}};
    grid().loadIconGameRecent();
    QList<int> stored;
    for (const QJsonValue& r : mirvo::AppInfo::getInstance().getRecentGame())
        stored << r.toObject().value("gi").toInt();
    EXPECT_EQ(stored, (QList<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(grid().recentTiles().size(), 5u); // the band is not rebuilt until the next Lobby

    // A game gone from the server's list leaves the recent games at the next rebuild.
    feed(QJsonArray{group("t_3", {2, 3, 5, 6})});
    stored.clear();
    for (const QJsonValue& r : mirvo::AppInfo::getInstance().getRecentGame())
        stored << r.toObject().value("gi").toInt();
    EXPECT_EQ(stored, (QList<int>{2, 3, 5, 6}));
    std::vector<int> shown;
    for (const auto& t : grid().recentTiles())
        shown.push_back(t->gameId);
    EXPECT_EQ(shown, (std::vector<int>{6, 5, 3, 2}));
    EXPECT_EQ(grid().getGameIconByGameId(6), grid().recentTiles().front());
    EXPECT_EQ(grid().getGameIconByGameId(99), nullptr);
}

// --- pool and clips ----------------------------------------------------------------------

TEST_F(GameGrid, RebuildsReuseThePooledTilesAndReleasedTilesAreLeftAlone)
{
    makeLobby();
    EXPECT_EQ(grid().spareTileCount(), 10u);
    EXPECT_EQ(grid().groupTiles("t_3").size(), 0u);
    feed(QJsonArray{group("t_3", {1, 2, 3, 4})});
    EXPECT_EQ(grid().spareTileCount(), 6u);
    auto first = grid().groupTiles("t_3");

    // A tile pressed when the list is replaced: its tween must not reach it in the pool.
    stage->processTouch(1, TouchPhase::Began, first[0]->localToGlobal({50, 50}));
    frames(2);
    feed(QJsonArray{group("t_2", {5, 6, 7, 8})});
    EXPECT_EQ(grid().spareTileCount(), 6u); // four released, four taken again
    auto second = grid().groupTiles("t_2");
    std::set<GameIcon*> before, after;
    for (auto& t : first)
        before.insert(t.get());
    for (auto& t : second)
        after.insert(t.get());
    EXPECT_EQ(before, after);
    frames(20);
    for (auto& t : second)
        EXPECT_DOUBLE_EQ(t->scaleX(), 1);
    stage->processTouch(1, TouchPhase::Ended, {0, 0});
}

TEST_F(GameGrid, PooledTilesFadeInFullyThroughRebuildsAndPressesInTheFirstSeconds)
{
    makeLobby();
    feed(QJsonArray{group("t_3", {1, 2, 3, 4, 5, 6})});
    frames(30); // half a second into the pool's fade
    const double early = grid().groupTiles("t_3").front()->alpha();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 1);

    // A press and a rebuild while the tiles still fade in.
    stage->processTouch(1, TouchPhase::Began, grid().groupTiles("t_3").front()->localToGlobal({50, 50}));
    frames(3);
    stage->processTouch(1, TouchPhase::Ended, {0, 0});
    feed(QJsonArray{group("t_2", {7, 8, 9}), group("t_3", {1, 2, 3, 4})});
    frames(30);
    feed(QJsonArray{group("t_3", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})});
    frames(150); // past the fade's 2 s
    for (const auto& t : grid().groupTiles("t_3"))
        EXPECT_DOUBLE_EQ(t->alpha(), 1) << t->gameId;
}

TEST_F(GameGrid, AnimatedPicturesComeFromTheClipCacheAndEachTileGetsItsOwn)
{
    storeRecent({500});
    makeLobby();
    const QJsonArray list{QJsonObject{{"name", "t_5"}, {"data", QJsonArray{record(500, 9, 13)}}}};
    feed(list);
    auto recent = grid().recentTiles().front();
    auto inGroup = firstTile("t_5");
    recent->gameStatus = 13; // the stored record kept no status of an animated icon
    recent->loadTexture();
    ASSERT_TRUE(recent->animatedPicture());
    ASSERT_TRUE(inGroup->animatedPicture());
    EXPECT_NE(recent->animatedPicture(), inGroup->animatedPicture());
    EXPECT_EQ(inGroup->animatedPicture()->name(), "en");
    EXPECT_FALSE(inGroup->stillPicture()->visible());
    EXPECT_GT(inGroup->animatedPicture()->numFrames(), 1);

    // A rebuild parks the group tile's clip and hands the same clip back.
    const auto clip = inGroup->animatedPicture();
    feed(list);
    EXPECT_EQ(firstTile("t_5")->animatedPicture(), clip);
    EXPECT_EQ(GameIcon::clipCacheSize(), 0u);
    // The Lobby's teardown frees what waits in the cache.
    inGroup->updateIconState();
    EXPECT_EQ(GameIcon::clipCacheSize(), 1u);
    lobby->clear();
    EXPECT_EQ(GameIcon::clipCacheSize(), 0u);
}

// --- badges ---------------------------------------------------------------------------------

TEST_F(GameGrid, BadgesFollowTheStatusAndTheModuleRecords)
{
    hub.config.insert("modules", QJsonObject{{"Old", QJsonObject{{"gt", 10}, {"gi", 1}, {"v", -1}, {"vn", 1}}},
                                              {"Current", QJsonObject{{"gt", 10}, {"gi", 2}, {"v", 2}, {"vn", 2}}},
                                              {"Installed", QJsonObject{{"gt", "10"}, {"gi", "3"}, {"v", 1}}}});
    makeLobby();
    struct Case {
        int id, kind, status;
        bool hot, isNew, animated, download;
    };
    const std::vector<Case> cases{
        {1, 10, 1, true, false, false, true},     // hot; v -1 below vn 1
        {2, 10, 12, false, true, false, false},   // new; v 2 = vn 2
        {3, 10, 0, false, false, false, false},   // numbers as texts; no vn
        {514, 10, 18, true, false, true, true},   // animated with the hot badge
        {2, 10, 18, true, false, false, false},   // 18 outside the animated table: still picture
        {467, 10, 22, false, true, true, true},   // animated with the new badge
        {2, 10, 150, false, false, false, false}, // other statuses change nothing
        {2, 11, 0, false, false, false, true},    // a web article has no module entry
        {2, 9, 0, false, false, false, true},     // same id, other kind: no entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1/%2/%3").arg(c.id).arg(c.kind).arg(c.status).toStdString());
        feed(QJsonArray{QJsonObject{{"name", "t_3"}, {"data", QJsonArray{record(c.id, c.kind, c.status), record(99)}}}});
        auto tile = firstTile("t_3");
        EXPECT_EQ(tile->hasHotBadge(), c.hot);
        EXPECT_EQ(tile->hasNewBadge(), c.isNew);
        EXPECT_EQ(tile->hasDownloadBadge(), c.download);
        EXPECT_EQ(tile->animatedPicture() != nullptr, c.animated);
        EXPECT_EQ(tile->getChildByName("icon-hot") != nullptr, c.hot);
        if (auto badge = tile->getChildByName("icon-download")) {
            const QRectF b = badge->getBounds(tile.get());
            EXPECT_NEAR(b.right(), tile->groupWidth() + 7, 0.5);
            EXPECT_NEAR(b.bottom(), tile->groupHeight() + 7, 0.5);
        }
    }
    // A game without a picture in the atlases keeps the default one.
    EXPECT_EQ(grid().groupTiles("t_3")[1]->stillPicture()->texture(), hub.assets.getTexture("icon-game-default"));
}

// --- taps ------------------------------------------------------------------------------------

class GameTap : public GameGrid {
protected:
    void SetUp() override
    {
        GameGrid::SetUp();
        hub.config.insert("modules", QJsonObject{{"Fishing", QJsonObject{{"gt", 9}, {"gi", 500}, {"v", 1}}},
                                                  {"Slot464", QJsonObject{{"gt", 10}, {"gi", 464}, {"v", 1}}}});
        QJsonObject outLink = hub.config.value("OUT_LINK").toObject();
        outLink.insert("ArticleHost", "https://articles.example.test/");
        hub.config.insert("OUT_LINK", outLink);
    }
    void start()
    {
        makeLobby();
        feed(QJsonArray{QJsonObject{{"name", "t_3"},
                                    {"data", QJsonArray{record(464, 10, 0, 1), record(463, 10, 0, 2), record(500, 9, 0, 3),
                                                        QJsonObject{{"gi", 471}, {"sgt", 11}, {"as", "guide/slots"}, {"on", 4}},
                                                        record(470, 12, 0, 5)}}}});
        frames(130); // the pooled tiles have faded in
    }
    std::shared_ptr<GameIcon> tile(int id)
    {
        for (const auto& t : grid().groupTiles("t_3"))
            if (t->gameId == id)
                return t;
        return nullptr;
    }
};

TEST_F(GameTap, SignedOutTapsOpenTheLoginWhateverTheKind)
{
    start();
    touch(*tile(470));
    EXPECT_TRUE(lobby->popupManager->content(PopupManager::contentLogin));
    EXPECT_FALSE(lobby->isGameLoading());
    EXPECT_TRUE(hub.moduleGameLoads.empty());
}

TEST_F(GameTap, ASignedInTapLaunchesByKindAndParksTheRecentGame)
{
    start();
    mirvo::AppInfo::getInstance().setHasLogin(true);
    touch(*tile(464));
    // No portal here: the script game's start request fails, and the launch with it.
    ASSERT_TRUE(runUntil([&] { return !lobby->isGameLoading(); }));
    touch(*tile(500));
    ASSERT_EQ(hub.moduleGameLoads.size(), 1u);
    EXPECT_EQ(hub.moduleGameLoads[0].type, 9);
    EXPECT_EQ(hub.moduleGameLoads[0].id, 500);
    // A module game's record is stored at its launch, a script game's only once its runner starts.
    QList<int> stored;
    for (const QJsonValue& r : mirvo::AppInfo::getInstance().getRecentGame())
        stored << r.toObject().value("gi").toInt();
    EXPECT_EQ(stored, (QList<int>{500}));
    EXPECT_FALSE(grid().dataGamesRecent);

    // A game already among the recent games leaves the pending record as it is.
    grid().dataGamesRecent = QJsonObject{{"gi", 1}};
    touch(*tile(471));
    EXPECT_EQ(grid().dataGamesRecent->value("gi").toInt(), 471); // the article parks its record
    EXPECT_EQ(opened, QStringList{"https://articles.example.test/guide/slots"});
    grid().dataGamesRecent = QJsonObject{{"gi", 1}};
    tile(471)->gameType = 9;
    tile(471)->gameId = 500; // a recent game since its launch above
    ASSERT_TRUE(runUntil([&] { return !lobby->isGameLoading(); }));
    touch(*tile(500));
    EXPECT_EQ(grid().dataGamesRecent->value("gi").toInt(), 1);

    // A placeholder does nothing more.
    const auto before = hub.moduleGameLoads.size();
    touch(*tile(470));
    EXPECT_EQ(hub.moduleGameLoads.size(), before);
}

TEST_F(GameTap, NoNetworkAndNoModuleStopTheLaunchWithTheirMessages)
{
    start();
    auto& app = mirvo::AppInfo::getInstance();
    app.setHasLogin(true);
    app.isNetwork = false;
    touch(*tile(464));
    ASSERT_EQ(hub.notify.shown.size(), 1);
    EXPECT_EQ(hub.notify.shown.last(), "Please check your network connection and try again later");
    app.isNetwork = true;
    touch(*tile(463)); // no module record
    ASSERT_EQ(hub.notify.shown.size(), 2);
    EXPECT_EQ(hub.notify.shown.last(), hub.lobbyLanguage.textGame("key_coming_soon"));
    EXPECT_FALSE(lobby->isGameLoading());
    EXPECT_FALSE(grid().dataGamesRecent);
}

TEST_F(GameTap, ATouchThatMovedTheMappedEightyIsNoTapButStillScalesBack)
{
    start();
    mirvo::AppInfo::getInstance().setHasLogin(true);
    auto t = tile(464);
    const QPointF from = t->localToGlobal({100, 100});
    stage->processTouch(1, TouchPhase::Began, from);
    frames(10);
    EXPECT_NEAR(t->scaleX(), 0.9, 1e-9);
    // 80 in the tile's own units, measured as the tile stands when released.
    const QPointF startLocal = t->globalToLocal(from);
    const QPointF at = t->localToGlobal({startLocal.x() + 80, startLocal.y()});
    stage->processTouch(1, TouchPhase::Ended, at);
    frames(10);
    EXPECT_NEAR(t->scaleX(), 1, 1e-9);
    EXPECT_FALSE(grid().dataGamesRecent);
    touch(*t, 60, 0);
    EXPECT_TRUE(grid().dataGamesRecent); // the tap parked its record for the launch
    grid().dataGamesRecent.reset();
    ASSERT_TRUE(runUntil([&] { return !lobby->isGameLoading(); })); // no portal: the start request fails

    // In a band long enough to scroll, a drag that the band takes over is no tap either.
    QList<int> many;
    for (int i = 0; i < 30; ++i)
        many << 464;
    feed(QJsonArray{group("t_3", many)});
    frames(10);
    t = grid().groupTiles("t_3").front();
    const QPointF down = t->localToGlobal({100, 100});
    stage->processTouch(2, TouchPhase::Began, down);
    for (int i = 1; i <= 5; ++i) {
        stage->processTouch(2, TouchPhase::Moved, down + QPointF(0, -8.0 * i));
        frames(1);
    }
    stage->processTouch(2, TouchPhase::Ended, down + QPointF(0, -40));
    frames(40);
    EXPECT_FALSE(grid().dataGamesRecent);
    EXPECT_NEAR(t->scaleX(), 1, 1e-9);
}

TEST_F(GameTap, AnArticleAliasCannotLeaveTheArticleHost)
{
    // A host written without its closing "/" would let an alias name another host.
    QJsonObject outLink = hub.config.value("OUT_LINK").toObject();
    outLink.insert("ArticleHost", "https://articles.example.test");
    hub.config.insert("OUT_LINK", outLink);
    start();
    mirvo::AppInfo::getInstance().setHasLogin(true);
    for (const QString alias : {"@evil.example.test/x", ".evil.example.test/", ":8443@evil.example.test"}) {
        tile(471)->gameAlias = alias;
        touch(*tile(471));
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(" ").toStdString();
    tile(471)->gameAlias = "/guide/slots";
    touch(*tile(471));
    EXPECT_EQ(opened, QStringList{"https://articles.example.test/guide/slots"});
}

// --- scrolling --------------------------------------------------------------------------------

TEST_F(GameGrid, TilesOutsideTheBandHideAndComeBackAsItScrolls)
{
    makeLobby();
    QList<int> ids;
    for (int i = 1; i <= 30; ++i)
        ids << i;
    feed(QJsonArray{group("t_3", ids)});
    auto tiles = grid().groupTiles("t_3");
    EXPECT_TRUE(tiles.front()->visible());
    EXPECT_FALSE(tiles.back()->visible()); // six rows down, beyond the band
    auto& band = *grid().scrollContainer();
    band.setVerticalScrollPosition(band.maxVerticalScrollPosition());
    EXPECT_FALSE(tiles.front()->visible());
    EXPECT_TRUE(tiles.back()->visible());
    grid().resetTutorialStep10();
    frames(15);
    EXPECT_DOUBLE_EQ(band.verticalScrollPosition(), 0);
    EXPECT_TRUE(tiles.front()->visible());

    // A filter keeps the position, within the shorter content.
    feed(QJsonArray{group("t_3", ids), group("t_2", {40, 41})});
    band.setVerticalScrollPosition(300);
    grid().chooseFilter("2");
    EXPECT_DOUBLE_EQ(band.verticalScrollPosition(), std::max(0.0, band.maxVerticalScrollPosition()));
    EXPECT_TRUE(grid().groupTiles("t_2").front()->visible());
    band.setVerticalScrollPosition(0);
    grid().chooseFilter("-1");
    band.setVerticalScrollPosition(150);
    grid().chooseFilter("3");
    EXPECT_DOUBLE_EQ(band.verticalScrollPosition(), 150);
}

// --- what the player sees ---------------------------------------------------------------------

class GameGridScreens : public GameGrid {
protected:
    void SetUp() override
    {
        GameGrid::SetUp();
        hub.offerWebService = true;
        ASSERT_TRUE(platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath()));
        hub.config.insert("wsFullPath", ws.httpsUrl());
        hub.config.insert("decryptKey", lobbyPortal.decryptKey());
        hub.config.insert("modules", QJsonObject{{"Fishing", QJsonObject{{"gt", 9}, {"gi", 500}, {"v", 1}}},
                                                  {"Slot464", QJsonObject{{"gt", 10}, {"gi", 464}, {"v", 2}, {"vn", 2}}},
                                                  {"Sesku", QJsonObject{{"gt", 10}, {"gi", 209}, {"v", 1}}},
                                                  {"Tongits", QJsonObject{{"gt", 10}, {"gi", 450}, {"v", 1}, {"vn", 3}}}});
        mirvo::WebserviceApi::getInstance().init(&hub, ws.httpsUrl(), {});
        mirvo::WebserviceLog::getInstance().init(&hub, ws.logHttpsUrl());
    }
    // Row numbers cut by the band's edge are clipped by design.
    void shoot(const QString& name, const QString& lang)
    {
        testsupport::LayoutAudit audit;
        const QRectF band = grid().scrollContainer()->getBounds(nullptr);
        for (const auto& view : grid().shownGroupViews())
            if (auto column = view->getChildByNameAs<platform::DisplayObjectContainer>("num-line"))
                for (const auto& label : column->children())
                    if (!band.contains(label->getBounds(nullptr)))
                        audit.exempt(label.get(), "a row number scrolled partly out of the band is cut by its clip");
        lobbytest::shootLobbyScreen(name, lang, *stage, {}, &audit);
    }

    void clearLobby()
    {
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
    }

    testportal::TestPortal portal;
    testportal::WebServicePortal ws{portal};
    testportal::LobbyPortal lobbyPortal{ws};
};

TEST_F(GameGridScreens, TheGridWithTheSeedsGamesInEveryLanguage)
{
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage(lang);
        QJsonArray recent;
        for (int id : {464, 500, 209})
            recent.append(QJsonObject{{"gi", id}, {"sgt", id == 500 ? 9 : 10}, {"sg", id == 500 ? 13 : 0}});
        mirvo::AppInfo::getInstance().setRecentGame(recent);
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return grid().groupViews().size() >= 4; }));
        frames(150); // past the pool's fade-in
        shoot("grid_top", lang);
        auto& band = *grid().scrollContainer();
        band.setVerticalScrollPosition(520);
        frames(2);
        shoot("grid_scrolled", lang);
        band.setVerticalScrollPosition(band.maxVerticalScrollPosition());
        frames(2);
        shoot("grid_bottom", lang);
        grid().chooseFilter("2");
        frames(2);
        shoot("grid_card_filter", lang);
        clearLobby();
    }
}

TEST_F(GameGridScreens, TheGridOnAFourByThreeScreen)
{
    // A 1024 x 768 screen: the stage is stretched to it, the Lobby's layers counter-scale.
    auto& app = mirvo::AppInfo::getInstance();
    app.scaleX = 0.8;
    app.scaleY = 768.0 / 720;
    app.appScale = 768.0 / 720;
    const QPointF mapped = app.getPointPositionToScreen(1280, 720);
    ASSERT_GT(mapped.y(), 720);
    for (const QString lang : {"vi", "en", "ph", "km", "my"}) {
        SCOPED_TRACE(lang.toStdString());
        app.setKeyLanguage(lang);
        makeLobby();
        ASSERT_TRUE(runUntil([&] { return grid().groupViews().size() >= 4; }));
        frames(150);
        // The band keeps its design place on the stretched stage and shows more rows.
        const QRectF band = grid().scrollContainer()->getBounds(nullptr);
        // Below the header (whose clock hangs under the bar on a taller screen).
        EXPECT_GE(band.top(), lobby->header->getBounds(nullptr).bottom());
        EXPECT_NEAR(band.height(), 440, 1);
        EXPECT_NEAR(band.width(), 1280, 1);
        testsupport::LayoutAudit audit;
        for (const auto& view : grid().shownGroupViews())
            if (auto column = view->getChildByNameAs<platform::DisplayObjectContainer>("num-line"))
                for (const auto& label : column->children())
                    if (!band.contains(label->getBounds(nullptr)))
                        audit.exempt(label.get(), "a row number scrolled partly out of the band is cut by its clip");
        const QImage screen = stage->drawToImage().scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        lobbytest::shootLobbyScreen("grid_4x3", lang, *stage, screen, &audit);
        clearLobby();
    }
}

} // namespace

namespace {

// --- long lists ---------------------------------------------------------------------------

class LongGrid : public GameGrid {
protected:
    // Two groups of `games` each; every seventh game animated with the hot badge (game 514), the rest still.
    void feedLong(int games)
    {
        QJsonArray groups;
        int made = 0;
        for (const char* name : {"t_3", "t_2"}) {
            QJsonArray data;
            for (int i = 0; i < games; ++i, ++made)
                data.append(made % 7 == 0 ? record(514, 10, 18, i + 1) : record(209, 10, 0, i + 1));
            groups.append(QJsonObject{{"name", name}, {"data", data}});
        }
        feed(groups);
    }
    std::vector<std::shared_ptr<GameIcon>> allTiles()
    {
        auto tiles = grid().groupTiles("t_3");
        for (auto& t : grid().groupTiles("t_2"))
            tiles.push_back(t);
        return tiles;
    }
    // What the visibility window says of each tile and row number where the band stands.
    void expectWindowHolds(const std::string& where)
    {
        SCOPED_TRACE(where);
        const platform::DisplayObject* band = grid().scrollContainer().get();
        const double limit = mirvo::AppInfo::getInstance().getPointPositionToScreen(0, 450).y();
        int shown = 0;
        std::vector<std::shared_ptr<GameIcon>> tiles;
        for (const auto& view : grid().shownGroupViews())
            for (const auto& t : grid().groupTiles(view->name()))
                tiles.push_back(t);
        for (const auto& tile : tiles) {
            if (!tile->isFilled())
                continue;
            const QRectF b = tile->getBounds(band);
            if (b.top() > -b.height() && b.top() < limit) {
                EXPECT_TRUE(tile->visible()) << b.top();
                EXPECT_TRUE(!tile->animatedPicture() || tile->clipsRunning()) << b.top();
                ++shown;
            } else if (b.top() < -b.height() || b.top() > limit) {
                EXPECT_FALSE(tile->visible()) << b.top();
                EXPECT_FALSE(tile->clipsRunning()) << b.top();
            }
        }
        EXPECT_GT(shown, 0);
        for (const auto& view : grid().shownGroupViews())
            for (const auto& label : view->getChildByNameAs<platform::DisplayObjectContainer>("num-line")->children()) {
                const QRectF b = label->getBounds(band);
                EXPECT_EQ(label->visible(), b.bottom() > 0 && b.top() < limit) << b.top();
            }
    }
};

TEST_F(LongGrid, TheWindowHoldsForEveryTileAndRowNumberWhereverTheBandStands)
{
    makeLobby();
    feedLong(150); // 60 rows
    auto& band = *grid().scrollContainer();
    const double max = band.maxVerticalScrollPosition();
    expectWindowHolds("built");
    // Steps, jumps both ways, an edge, and the filter's shorter band.
    for (double at : {40.0, 97.5, max, max - 300, max / 2, max / 2 + 216, 10.0, max / 3})
        band.setVerticalScrollPosition(at), expectWindowHolds("at " + std::to_string(at));
    // A throw runs on the clock: the window follows every step of it.
    band.setVerticalScrollPosition(max);
    grid().resetTutorialStep10();
    for (int i = 0; i < 14; ++i) {
        frames(1);
        expectWindowHolds("throw step " + std::to_string(i));
    }
    EXPECT_DOUBLE_EQ(band.verticalScrollPosition(), 0);
    band.setVerticalScrollPosition(max / 2);
    grid().chooseFilter("2");
    expectWindowHolds("card filter");
    band.setVerticalScrollPosition(band.maxVerticalScrollPosition() / 3);
    grid().chooseFilter("-1");
    expectWindowHolds("all again");
    feedLong(150);
    expectWindowHolds("rebuilt where it stood");
}

TEST_F(LongGrid, ADrawShowsWhatTheWholeTreeShowsAndTapsReachTheTiles)
{
    makeLobby();
    feedLong(150);
    frames(150); // past the pool's fade-in
    auto& band = *grid().scrollContainer();
    // Grids that draw everything, for the picture to compare with.
    auto drawAll = [&](bool all) {
        for (const auto& view : grid().groupViews())
            for (const char* part : {"icon-game", "num-line"})
                if (auto g = view->getChildByNameAs<GridGroup>(part))
                    g->drawNear(all ? nullptr : band.sharedAs<platform::LayoutGroup>(), 2 * (GameIcon::TILE_HEIGHT + 20));
    };
    for (double at : {0.0, 1234.5, band.maxVerticalScrollPosition()}) {
        SCOPED_TRACE(at);
        band.setVerticalScrollPosition(at);
        frames(1);
        const QImage near = stage->drawToImage();
        drawAll(true);
        const QImage whole = stage->drawToImage();
        drawAll(false);
        EXPECT_TRUE(near == whole);
    }
    // A tap in the middle of the list finds its tile; signed out, it asks to sign in.
    band.setVerticalScrollPosition(band.maxVerticalScrollPosition() / 2);
    frames(2);
    std::shared_ptr<GameIcon> inView;
    const QRectF window = band.getBounds(nullptr);
    for (const auto& tile : allTiles())
        if (tile->visible() && window.contains(tile->getBounds(nullptr)))
            inView = tile;
    ASSERT_TRUE(inView);
    touch(*inView);
    EXPECT_TRUE(lobby->popupManager->content(PopupManager::contentLogin));
}

TEST_F(LongGrid, AnAnimatedTileOffScreenStopsAndComesBackOnTheFrameItWouldShow)
{
    makeLobby();
    feedLong(150);
    auto top = grid().groupTiles("t_3").front();
    ASSERT_TRUE(top->animatedPicture());
    auto badge = std::static_pointer_cast<platform::MovieClip>(top->getChildByName("icon-hot"));
    // Twins of the tile's clips that never stop, started with them.
    auto copyOf = [](platform::MovieClip& clip) {
        std::vector<platform::TexturePtr> frames;
        const int at = clip.currentFrame();
        for (int f = 0; f < clip.numFrames(); ++f) {
            clip.setCurrentFrame(f);
            frames.push_back(clip.texture());
        }
        clip.setCurrentFrame(at);
        auto c = std::make_shared<platform::MovieClip>(std::move(frames), clip.fps());
        platform::Juggler::main().add(c->asAnimatable());
        return c;
    };
    auto picture = copyOf(*top->animatedPicture()), hot = copyOf(*badge);

    frames(7);
    auto& band = *grid().scrollContainer();
    band.setVerticalScrollPosition(band.maxVerticalScrollPosition());
    ASSERT_FALSE(top->visible());
    EXPECT_FALSE(top->clipsRunning());
    const double stoppedAt = top->animatedPicture()->currentTime();
    frames(53);
    EXPECT_EQ(top->animatedPicture()->currentTime(), stoppedAt);
    // Back on a throw, which runs on the clock; frames of 1/60 s land on the clips' frame edges.
    grid().resetTutorialStep10();
    frames(15);
    ASSERT_TRUE(top->visible());
    EXPECT_TRUE(top->clipsRunning());
    EXPECT_EQ(top->animatedPicture()->currentTime(), picture->currentTime());
    EXPECT_EQ(top->animatedPicture()->currentFrame(), picture->currentFrame());
    EXPECT_EQ(badge->currentTime(), hot->currentTime());
    EXPECT_EQ(badge->currentFrame(), hot->currentFrame());
}

TEST_F(LongGrid, AnOffScreenTileFollowsTheLanguageNotice)
{
    makeLobby();
    feedLong(150);
    auto far = grid().groupTiles("t_2").back();
    ASSERT_FALSE(far->visible());
    EXPECT_EQ(far->stillPicture()->texture(), hub.assets.getTexture("game-209-en"));
    mirvo::AppInfo::getInstance().setKeyLanguage("vi");
    lobby->broadcastEventWith(GameIcon::UPDATE_ICON_GAME_LANG);
    EXPECT_EQ(far->stillPicture()->texture(), hub.assets.getTexture("game-209-vi"));
    EXPECT_EQ(grid().groupTiles("t_3")[1]->stillPicture()->texture(), hub.assets.getTexture("game-209-vi")); // on screen
}

TEST_F(GameGrid, ARebuildLaysOutWhatAFreshGridWould)
{
    // What the band shows of a grid: views with their titles, row numbers and tiles.
    auto shown = [](Middle& m) {
        QStringList out;
        for (const auto& view : m.shownGroupViews()) {
            auto title = view->getChildByNameAs<platform::DisplayObjectContainer>("title");
            out << view->name() + " " + (title && title->numChildren() ? title->getChildAt(0)->name() : QString()) + " " +
                       Middle::rowNumbers(*view).join(",") + " children " + QString::number(view->numChildren());
            for (const auto& t : m.groupTiles(view->name()))
                out << QString("  %1/%2 %3%4%5 %6").arg(t->gameId).arg(t->gameStatus).arg(t->hasHotBadge()).arg(t->hasNewBadge())
                           .arg(t->hasDownloadBadge()).arg(t->stillPicture()->texture() ? t->stillPicture()->texture()->width() : 0);
        }
        return out;
    };
    QList<int> many;
    for (int i = 0; i < 23; ++i)
        many << 464 + i % 3;
    const QJsonArray before{group("t_5", {500, 501}), group("t_3", many), group("t_2", {209, 444, 450})};
    struct Case {
        QString what;
        QJsonArray after;
        QString language;
    };
    const std::vector<Case> cases{
        {"the same list", before, "en"},
        {"fewer rows, a group gone, a new one",
         QJsonArray{group("t_5", {500, 501, 502, 503, 504, 505, 506}), group("t_3", {464, 465}), group("t_4", {458})}, "en"},
        {"other badges", QJsonArray{QJsonObject{{"name", "t_3"}, {"data", QJsonArray{record(464, 10, 1), record(465, 10, 12)}}}},
         "en"},
        {"another language without a notice", before, "vi"},
    };
    storeRecent({500, 209});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        mirvo::AppInfo::getInstance().setKeyLanguage("en");
        makeLobby();
        feed(before);
        mirvo::AppInfo::getInstance().setKeyLanguage(c.language);
        feed(c.after);
        const QStringList rebuilt = shown(grid());
        lobby->clear();
        lobby->removeFromParent(true);
        storeRecent({500, 209});
        makeLobby();
        feed(c.after);
        EXPECT_EQ(rebuilt, shown(grid()));
        lobby->clear();
        lobby->removeFromParent(true);
        lobby.reset();
        storeRecent({500, 209});
    }
}

} // namespace

namespace {

TEST_F(LongGrid, AnAnimatedTileUnderAnOpaquePictureWaitsAndShowsTheFrameItWouldShowOnceUncovered)
{
    makeLobby();
    feedLong(150);
    auto top = grid().groupTiles("t_3").front();
    ASSERT_TRUE(top->animatedPicture());
    auto clip = top->animatedPicture();
    // A twin that never waits, started with it.
    std::vector<platform::TexturePtr> pictures;
    const int at = clip->currentFrame();
    for (int f = 0; f < clip->numFrames(); ++f) {
        clip->setCurrentFrame(f);
        pictures.push_back(clip->texture());
    }
    clip->setCurrentFrame(at);
    auto twin = std::make_shared<platform::MovieClip>(std::move(pictures), clip->fps());
    platform::Juggler::main().add(twin->asAnimatable());
    // Frames as the window takes them: each one's damage, hidden changes
    // found (with the window's margin for smoothed edges).
    const QTransform toWindow;
    auto shownFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            stage->takeDamage(&toWindow, 2);
        }
    };
    shownFrames(180); // the tiles faded in: the clip's pictures are its own changes
    auto cover = std::make_shared<platform::Quad>(1280, 720, Qt::darkBlue);
    stage->addChild(cover);
    shownFrames(20); // past its next picture, the first change the cover hides
    const double waitedAt = clip->currentTime();
    shownFrames(40);
    EXPECT_EQ(clip->currentTime(), waitedAt) << "nothing of it shows: it waits";
    EXPECT_NE(twin->currentTime(), waitedAt);

    // Uncovered: the frame that could show it takes it to the twin's frame first.
    cover->setAlpha(0.6);
    frame();
    stage->takeDamage(&toWindow, 2);
    EXPECT_EQ(clip->currentTime(), twin->currentTime());
    EXPECT_EQ(clip->currentFrame(), twin->currentFrame());
    shownFrames(20);
    EXPECT_EQ(clip->currentFrame(), twin->currentFrame()) << "and runs on";
}

} // namespace
