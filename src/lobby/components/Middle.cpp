/*
 * Shows the game tiles in a scrolling band, one view per game group, under a filter bar that picks
 * one group or all. A new list goes through rebuild: server tiles return to a pool and are filled
 * again, reSortIcon and _loadGameType lay the groups out, _filterGame puts the chosen views in the
 * band, and remeasure fits the scroll position. Each scroll ends in notifyScroll, which tells the
 * tiles near the window. The choice in m_filterType outlives rebuilds. After destroy, rebuilds and
 * language changes do nothing.
 */
#include "lobby/components/Middle.h"

#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "general/widgets/PlaceholderArt.h"
#include "lobby/Lobby.h"
#include "lobby/components/GridGroup.h"
#include "lobby/data/AppData.h"
#include "platform/display/AssetManager.h"
#include "platform/display/BitmapFont.h"
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Json.h"

#include <algorithm>
#include <cmath>

namespace mirvo::lobby {

namespace json = platform::json;

namespace {

const QString NUMBER_FONT = QStringLiteral("font_number_middle_lobby");
const QString GRID_ART = QStringLiteral("LobbyGridArt");
const QString GRID_ART_STORE = QStringLiteral("LobbyGridPlaceholderArt");
const QString TILE_GRID = QStringLiteral("icon-game");
const QString NUM_LINE = QStringLiteral("num-line");
const QString TITLE = QStringLiteral("title");
const QString RECENT = QStringLiteral("recent");
constexpr double TITLE_WIDTH = 1180, TITLE_HEIGHT = 58, GRID_Y = 60, GRID_MIN_HEIGHT = 196, ROW_GAP = 20;
constexpr double BAND_WIDTH = 1280, BAND_HEIGHT = 440, FILTER_X = 1250;
constexpr unsigned CHOSEN_COLOR = 0xFFD303;

QString titleName(const QString& group)
{
    static const QHash<QString, QString> names{{"t_2", "cardgame"},     {"t_3", "slotgame"}, {"t_4", "betgame"},
                                               {"t_5", "shootinggame"}, {"t_10", "freegame"}, {"recent", "recentgame"}};
    // A group missing from the table, such as "t_7", gets the slotgame title.
    return names.value(group, QStringLiteral("slotgame"));
}

// The group type of a name "t_<n>": the number after the "_".
int typeOf(const QString& name)
{
    const qsizetype at = name.indexOf('_');
    // "t_10" gives 10; a name without "_", such as "recent", or without a number after it gives 0,
    // for which filterEntries makes no entry.
    return at < 0 ? 0 : name.mid(at + 1).toInt();
}

platform::TextFormatPtr filterFormat(unsigned color)
{
    return platform::leftTextFormat(QStringLiteral("Verdana"), 20, QColor::fromRgb(color));
}

} // namespace

Middle::Middle(IPreloader* hub, Lobby* owner) : ComponentGeneral(hub), lobby(owner)
{
    // Set before any tile is made, because makeTile hands it to each tile.
    popupManager = lobby ? lobby->popupManager.get() : nullptr;
    if (assetManager) {
        const QJsonValue art = assetManager->getObject(GRID_ART);
        if (art.isObject())
            PlaceholderArt::install(*assetManager, GRID_ART_STORE, art.toObject());
    }
    // Measured once: the band below and each later build of the filter bar are placed from this
    // stored value.
    m_headerBottom = headerBottom();

    // Text styles.
    m_filterFormat = filterFormat(0xFFFFFF);
    m_filterChosenFormat = filterFormat(CHOSEN_COLOR);
    platform::TextFormat n;
    n.font = NUMBER_FONT;
    const auto font = platform::BitmapFont::getFont(NUMBER_FONT);
    // 24 is used when the bitmap font is not registered.
    n.size = font ? font->size() : 24;
    n.color = Qt::white;
    n.horizontalAlign = QStringLiteral("right");
    n.verticalAlign = QStringLiteral("center");
    m_numberFormat = platform::makeTextFormat(n);

    // The scrolling band.
    AppInfo& app = AppInfo::getInstance();
    const QPointF size = app.getPointPositionToScreen(BAND_WIDTH, BAND_HEIGHT);
    m_scroll = std::make_shared<platform::ScrollContainer>();
    m_scroll->setSize(size.x(), size.y());
    // The pivot at half the width, placed at the mapped 640 of a 1280 design, centers the band.
    m_scroll->setPivot(size.x() / 2, 0);
    const QPointF at = app.getPointPositionToScreen(640, m_headerBottom + 20);
    m_scroll->setPosition(at.x(), at.y());
    m_scroll->setHorizontalScrollPolicy(platform::ScrollContainer::ScrollPolicy::Off);
    platform::LayoutSpec stack;
    stack.type = platform::LayoutSpec::Type::Vertical;
    stack.gap = 10;
    stack.horizontalAlign = QStringLiteral("center");
    m_scroll->setContentLayout(stack);
    m_scroll->setClipContent(true);
    m_scroll->addEventListener(platform::ScrollContainer::SCROLL, [this](platform::Event&) { notifyScroll(); });
    addChild(m_scroll);

    // Recent games, newest first, before any game list is known.
    m_recentRecords = app.getRecentGame();
    // With no records this still makes a view with a title; the _filterGame(ALL) call made by
    // _updateFilterGame below takes such an empty view out of the band again.
    loadRecentGroup();

    // The first bar build chooses the all-groups entry and applies it.
    _updateFilterGame();

    for (int i = 0; i < SPARE_TILES_AHEAD; ++i) {
        auto tile = makeTile();
        // Spare tiles start transparent, so a list that arrives early shows tiles still fading in;
        // tiles made later by takeTile do not fade.
        tile->setAlpha(0);
        // The fade belongs to the grid, not the tile: a tile's own tweens (its
        // press) are stopped when it is pressed or released into the pool, and
        // the fade must run on to opaque whatever happens to the tile meanwhile.
        auto fade = std::make_shared<platform::Tween>(tile, 2.0);
        fade->fadeTo(1);
        fade->setTargetKey(this);
        platform::Juggler::main().add(fade);
        m_spare.push_back(tile);
    }

    // The spacer stays last in the band, since showGroup inserts views before it; it leaves 20
    // units free under the last group.
    auto spacer = std::make_shared<platform::Quad>(mappedX(BAND_WIDTH), 20, QColor(0, 0, 0, 0));
    spacer->setTouchable(false);
    m_spacer = spacer;
    m_scroll->addContent(m_spacer);
    remeasure();
}

Middle::~Middle() = default;

double Middle::mappedX(double x) const { return AppInfo::getInstance().getPointPositionToScreen(x, 0).x(); }

double Middle::headerBottom() const
{
    // The header shares the grid's origin and scale: its bottom in the grid's own units.
    const auto& header = lobby ? lobby->header : nullptr;
    // 100 is used when there is no header.
    if (!header)
        return 100;
    // A header at y 0 that is 150 high at scale 1.5 has its bottom at 150 / 1.5 = 100; a scale of
    // 0 counts as 1, which avoids a division by zero.
    const double scale = header->scaleY() != 0 ? header->scaleY() : 1;
    return (header->y() + header->height()) / scale;
}

std::shared_ptr<GameIcon> Middle::makeTile() { return std::make_shared<GameIcon>(preloader, popupManager, lobby); }

std::shared_ptr<GameIcon> Middle::takeTile()
{
    if (m_spare.empty())
        return makeTile();
    // The tile released last is taken first and still carries its earlier record, so the caller
    // must fill it again, as rebuild does.
    auto tile = m_spare.back();
    m_spare.pop_back();
    return tile;
}

// --- rebuilds -------------------------------------------------------------------

void Middle::handleAllGamesData(const std::function<void()>& callback)
{
    // The callback runs even when rebuild returned early because the grid is destroyed.
    rebuild(AppData::getListGames());
    if (callback)
        callback();
}

void Middle::updateNewGamesData(const QJsonValue& list, const QJsonValue&) { rebuild(list); }

void Middle::rebuild(const QJsonValue& listValue)
{
    if (m_destroyed)
        return;
    // A value that is not an array counts as an empty list: all server groups go, and the stored
    // recent games are emptied as well.
    const QJsonArray list = listValue.toArray();

    // Recent games keep only the games of the new list.
    QSet<int> ids;
    for (const QJsonValue& g : list)
        for (const QJsonValue& r : g.toObject().value("data").toArray())
            ids.insert(json::toInt(r.toObject().value("gi")));
    QJsonArray kept;
    for (const QJsonValue& r : m_recentRecords)
        if (ids.contains(json::toInt(r.toObject().value("gi"))))
            kept.append(r);
    m_recentRecords = kept;
    AppInfo::getInstance().setRecentGame(m_recentRecords);

    // Release the server tiles into the pool.
    for (auto& group : m_serverGroups)
        for (auto& tile : group.d) {
            // The tile's tweens stop before its scale is reset; a press tween still running would
            // change the scale again after the reset.
            platform::Juggler::main().removeTweens(tile.get());
            tile->setScale(1);
            tile->removeFromParent();
            m_spare.push_back(tile);
        }
    m_serverGroups.clear();

    for (const QJsonValue& g : list) {
        const QJsonObject group = g.toObject();
        std::vector<QJsonObject> records;
        for (const QJsonValue& r : group.value("data").toArray())
            records.push_back(r.toObject());
        // Records go by ascending "on", where 0 counts as 1: the values 2, 0, 1 become 0, 1, 2.
        // The sort is stable, so equal records keep the order of the list.
        std::stable_sort(records.begin(), records.end(), [](const QJsonObject& a, const QJsonObject& b) {
            auto order = [](const QJsonObject& o) {
                const int on = json::toInt(o.value("on"));
                return on == 0 ? 1 : on;
            };
            return order(a) < order(b);
        });
        ServerGroup sg{group.value("name").toString(), {}};
        for (const QJsonObject& record : records) {
            auto tile = takeTile();
            tile->parseData(record);
            tile->updateIconState();
            tile->loadTexture();
            tile->setVisible(true);
            sg.d.push_back(tile);
        }
        m_serverGroups.push_back(std::move(sg));
    }

    // The order matters: the filter picks among the views laid out by reSortIcon, and the scroll
    // range is measured once the band holds its final views. The filter bar is built again because
    // its entries may have changed; they are read from AppData, not from the list passed here.
    reSortIcon();
    _filterGame(m_filterType.isEmpty() ? ALL : m_filterType);
    _updateFilterGame();
    remeasure();
}

void Middle::loadRecentGroup()
{
    m_recentTiles.clear();
    // Records are stored oldest first, since loadIconGameRecent appends, so the walk starts at the
    // end: records A, B, C give tiles C, B, A.
    for (qsizetype i = m_recentRecords.size() - 1; i >= 0; --i) {
        // Recent tiles are made new and never enter the pool, because reSortIcon disposes them
        // together with their grid.
        auto tile = makeTile();
        tile->parseData(m_recentRecords.at(i).toObject());
        tile->loadTexture();
        m_recentTiles.push_back(tile);
    }
    _loadGameType(m_recentTiles, RECENT);
}

void Middle::reSortIcon()
{
    // The server tiles must already be out of the grids, as rebuild sees to: one still inside
    // would be disposed with its grid while the pool holds it for reuse.
    for (const auto& view : m_groupViews) {
        view->setVisible(false);
        // Released server tiles are no longer in the grids; recent tiles and
        // fillers go with them. The title bar and the row numbers stay for
        // the view's next layout, which finds them as they are needed.
        if (auto grid = view->getChildByName(TILE_GRID))
            view->removeChild(grid.get(), true);
        view->removeFromParent();
    }
    m_recentTiles.clear();
    // _loadGameType enters each view it lays out here; what is still missing at the end belongs to
    // a group that is gone.
    m_laidOut.clear();
    // Titles stay only in the language they were made in.
    if (m_titlesLanguage != AppInfo::getInstance().getKeyLanguage())
        for (const auto& view : m_groupViews)
            if (auto title = view->getChildByName(TITLE))
                view->removeChild(title.get(), true);
    if (!m_recentRecords.isEmpty())
        loadRecentGroup();
    for (const auto& group : m_serverGroups)
        _loadGameType(group.d, group.type);
    // Views of groups missing from the list, and the recent view without records, go.
    std::erase_if(m_groupViews, [this](const auto& view) {
        if (m_laidOut.contains(view.get()))
            return false;
        // The test also disposes the content of a view about to be dropped; std::erase_if asks it
        // once per view.
        view->removeChildren(0, -1, true);
        return true;
    });
}

void Middle::_loadGameType(const std::vector<std::shared_ptr<GameIcon>>& tiles, const QString& name)
{
    std::shared_ptr<platform::LayoutGroup> view;
    // Each group name has one view, which is used again at every layout; m_groupViews also sets
    // the order in which _filterGame shows the groups.
    for (const auto& v : m_groupViews)
        if (v->name() == name) {
            view = v;
            break;
        }
    if (!view) {
        view = std::make_shared<GridGroup>();
        view->setName(name);
        m_groupViews.push_back(view);
    }
    m_laidOut.insert(view.get());
    const double width = mappedX(BAND_WIDTH);
    // A title bar kept from the last layout is the one this would make.
    auto title = view->getChildByNameAs<platform::DisplayObjectContainer>(TITLE);
    if (!title)
        title = _createTitleGroupGame(name);

    auto grid = std::make_shared<GridGroup>();
    grid->setName(TILE_GRID);
    grid->passOn(GameIcon::UPDATE_ICON_GAME_LANG);
    std::vector<std::shared_ptr<GameIcon>> shown = tiles;
    if (shown.size() == 1) {
        // Never a single tile alone: a blank filler that is never filled.
        auto blank = makeTile();
        blank->setVisible(false);
        blank->setSize(GameIcon::TILE_WIDTH, GameIcon::TILE_HEIGHT);
        blank->setTouchable(false);
        shown.push_back(blank);
    }
    // With a mapped width of 1280 the gap is (1280 - 1180) / 4 = 25.
    const double hGap = (width - TITLE_WIDTH) / 4;
    double cellW = GameIcon::TILE_WIDTH, cellH = GameIcon::TILE_HEIGHT;
    for (const auto& t : shown) {
        // All cells share the size of the largest tile, and never less than the standard one, so
        // that columns and rows line up.
        cellW = std::max(cellW, t->groupWidth());
        cellH = std::max(cellH, t->groupHeight());
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& tile = shown[i];
        // The blank filler is not filled, so it stays hidden although it takes up a cell.
        if (tile->isFilled()) {
            tile->setVisible(true);
            tile->loadTexture();
        }
        // Tiles fill row by row: if COLUMNS were 5, index 7 would land in column 2 of row 1, both
        // counted from 0.
        const int c = int(i) % COLUMNS, r = int(i) / COLUMNS;
        tile->setPosition(c * (cellW + hGap), r * (cellH + ROW_GAP));
        grid->addChild(tile);
    }
    // The division rounds up: with 5 columns, 11 tiles would need (11 + 4) / 5 = 3 rows. An empty
    // group has 0 rows, and its grid still gets the minimum height.
    const int rows = int((shown.size() + COLUMNS - 1) / COLUMNS);
    const double gridW = COLUMNS * cellW + (COLUMNS - 1) * hGap;
    const double gridH = std::max(GRID_MIN_HEIGHT, rows > 0 ? rows * cellH + (rows - 1) * ROW_GAP : 0);
    grid->setSize(gridW, gridH);
    // A tile or row number draws within a cell's height or so of its place.
    const double reach = 2 * (cellH + ROW_GAP);
    grid->drawNear(m_scroll, reach);

    auto column = view->getChildByNameAs<GridGroup>(NUM_LINE);
    if (!column) {
        column = std::make_shared<GridGroup>();
        column->setName(NUM_LINE);
    }
    column->drawNear(m_scroll, reach);
    // These numbers are provisional: the _filterGame call that follows each layout starts
    // m_rowCounter at 0 again and numbers the shown groups afresh.
    _createNumLine(*column, grid->numChildren());

    // Title bar, tile grid, row numbers, bottom to top.
    view->addChildAt(title, 0);
    view->addChildAt(grid, 1);
    view->addChildAt(column, 2);
    view->setSize(width, TITLE_HEIGHT + gridH);
    title->setX((width - mappedX(TITLE_WIDTH)) / 2);
    grid->setPosition((width - gridW) / 2, GRID_Y);
    column->setPosition(grid->x() - 20, GRID_Y);
    showGroup(view);
}

std::shared_ptr<platform::DisplayObjectContainer> Middle::_createTitleGroupGame(const QString& groupName)
{
    const double width = mappedX(TITLE_WIDTH);
    auto bar = std::make_shared<platform::LayoutGroup>();
    bar->setName(TITLE);
    bar->setSize(width, TITLE_HEIGHT);
    bar->setTouchable(false);
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    // Remembered so that reSortIcon can tell whether the kept titles are in the current language.
    m_titlesLanguage = lang;
    // Group "t_2" in "en" asks for "en/localize-text-cardgame-lobby".
    const QString pictureName = QStringLiteral("%1/localize-text-%2-lobby").arg(lang, titleName(groupName));
    platform::TexturePtr picture = assetManager ? assetManager->getTexture(pictureName) : nullptr;
    // Without its picture the title shows the two rules meeting in the middle.
    const double pictureW = picture ? picture->width() : 0;
    if (picture) {
        auto image = std::make_shared<platform::Image>(picture);
        image->setName(pictureName);
        image->alignPivot();
        image->setPosition(width / 2, TITLE_HEIGHT / 2);
        bar->addChild(image);
    }
    platform::TexturePtr line = assetManager ? assetManager->getTexture("line-middle") : nullptr;
    // With a bar 1180 wide and a picture 300 wide each rule is 590 - 150 - 15 = 425 long; a
    // picture too wide for the bar gives 0, not a negative length.
    const double ruleW = std::max(0.0, width / 2 - pictureW / 2 - 15);
    for (int side = 0; side < 2; ++side) {
        auto rule = std::make_shared<platform::Image>(line);
        // Lengthwise only the one-unit strip at x 70 stretches, so the ends of the rule keep their
        // shape.
        rule->setScale9Grid(QRectF(70, 0, 1, 1));
        rule->setWidth(ruleW);
        // The pivot is the rule's right end, the end that touches the picture. The first rule runs
        // left from there; the second is mirrored by the scale of -1 and runs right.
        rule->setPivot(ruleW, 0);
        rule->setY(TITLE_HEIGHT / 2);
        if (side == 0) {
            rule->setX(width / 2 - pictureW / 2);
        } else {
            rule->setScaleX(-1);
            rule->setX(width / 2 + pictureW / 2);
        }
        bar->addChild(rule);
    }
    return bar;
}

void Middle::_createNumLine(GridGroup& column, int childCount)
{
    // The blank filler counts as a child here, but never adds a row: one game and its filler are
    // still one row.
    const int rows = (childCount + COLUMNS - 1) / COLUMNS;
    // The labels of the last numbering are taken again, as they stand or with their new number.
    if (column.numChildren() > rows)
        column.removeChildren(rows, -1, true);
    column.everyMayShow();
    double y = 0;
    for (int i = 0; i < rows; ++i) {
        // The counter runs on from group to group: after a group with 2 rows the next one starts
        // at 3.
        ++m_rowCounter;
        const QString number = QString::number(m_rowCounter);
        // The code relies on getChildAt giving null past the last kept label, which leads to a new
        // label.
        auto label = std::dynamic_pointer_cast<platform::TextField>(column.getChildAt(i));
        if (!label) {
            label = std::make_shared<platform::TextField>(10, 10, number, m_numberFormat);
            label->setAutoSize(platform::TextField::AutoSize::BothDirections);
            label->setScale(0.5);
            label->setTouchable(false);
            column.addChild(label);
        } else {
            if (label->text() != number)
                label->setText(number);
            // notifyScroll may have hidden a kept label that was outside the band; the next pass
            // decides again.
            label->setVisible(true);
        }
        const double h = label->fieldHeight();
        // The pivot uses the measured size, as the field grows with its text. Its right edge sits
        // at x 0, so numbers of different lengths line up on the right.
        label->setPivot(label->fieldWidth(), h / 2);
        label->setPosition(0, y + h * 0.5 / 2);
        // A field 40 high is drawn 20 high at half scale: the first label's center is at 10 and
        // the second's at 20 + 196 + 10 = 226.
        y += h * 0.5 + GRID_MIN_HEIGHT;
    }
}

void Middle::showGroup(const std::shared_ptr<platform::LayoutGroup>& view)
{
    view->setVisible(true);
    const auto& content = m_scroll->content();
    // A view already in the band keeps its place; only one that was taken out is inserted.
    if (view->parent() == content.get())
        return;
    // During construction the first views are shown before the spacer exists and are simply
    // appended.
    const int at = m_spacer ? content->getChildIndex(m_spacer.get()) : -1;
    if (at >= 0)
        content->addChildAt(view, at);
    else
        content->addChild(view);
}

// --- filter ------------------------------------------------------------------------

void Middle::_filterGame(const QString& type)
{
    // Every view leaves the band first, so that those put back follow the order of m_groupViews
    // and the others take no room in the layout.
    for (const auto& view : m_groupViews) {
        view->setVisible(false);
        view->removeFromParent();
    }
    m_rowCounter = 0;
    auto renumber = [this](const std::shared_ptr<platform::LayoutGroup>& view) {
        auto grid = view->getChildByNameAs<GridGroup>(TILE_GRID);
        auto column = view->getChildByNameAs<GridGroup>(NUM_LINE);
        if (grid && column)
            _createNumLine(*column, grid->numChildren());
        if (grid)
            grid->everyMayShow();
        // Scrolling hides tiles outside the window. All filled tiles are turned on again here, and
        // the notifyScroll pass run by the caller's remeasure sends them their new scroll notice.
        if (grid)
            for (const auto& child : grid->children())
                if (auto tile = std::dynamic_pointer_cast<GameIcon>(child); tile && tile->isFilled())
                    tile->setVisible(true);
    };
    if (type == ALL) {
        for (const auto& view : m_groupViews) {
            auto grid = view->getChildByNameAs<platform::DisplayObjectContainer>(TILE_GRID);
            // Under the all-groups choice a group without tiles shows no title either.
            if (!grid || grid->numChildren() == 0)
                continue;
            showGroup(view);
            renumber(view);
        }
        return;
    }
    // Group types are matched exactly: type 2 is not the group of type 12.
    const QString wanted = QStringLiteral("t_") + type;
    // An empty group is shown here with its title, unlike under the all-groups choice. Recent
    // games never match, and a type without a view leaves the band empty.
    for (const auto& view : m_groupViews)
        if (view->name() == wanted) {
            showGroup(view);
            renumber(view);
            return;
        }
}

std::vector<Middle::FilterEntry> Middle::filterEntries() const
{
    AppInfo& app = AppInfo::getInstance();
    const bool vi = app.getKeyLanguage() == app.LANG_CODE_VIETNAM();
    // The all-groups entry comes first even without a game list; languages other than Vietnamese
    // use the English words.
    std::vector<FilterEntry> out{{ALL, vi ? QStringLiteral("TẤT CẢ") : QStringLiteral("All")}};
    for (const QJsonValue& g : AppData::getListGames().toArray()) {
        // The entries follow the order of the list. A group of another type, such as "t_10", gets
        // no entry and is reached only through the all-groups choice.
        switch (typeOf(g.toObject().value("name").toString())) {
        case 5:
            out.push_back({"5", vi ? QStringLiteral("BẮN CÁ") : QStringLiteral("ARCADE")});
            break;
        case 2:
            out.push_back({"2", vi ? QStringLiteral("GAME BÀI") : QStringLiteral("CARD GAME")});
            break;
        case 4:
            out.push_back({"4", vi ? QStringLiteral("GAME BET") : QStringLiteral("BET GAME")});
            break;
        case 3:
            out.push_back({"3", QStringLiteral("SLOTS")});
            break;
        default:
            break;
        }
    }
    return out;
}

void Middle::_updateFilterGame()
{
    AppInfo& app = AppInfo::getInstance();
    if (!m_filterBar) {
        m_filterBar = std::make_shared<platform::Sprite>();
        m_filterBar->setName("filter_game");
        const QPointF max = app.getPointPositionToScreen(1280, 720);
        // The larger stretch of the two axes is used, but never less than 1: a screen mapped to
        // 1600 by 720 gives 1.25.
        m_filterBar->setScale(std::max({max.x() / 1280, max.y() / 720, 1.0}));
        m_filterBar->setX(mappedX(FILTER_X));
        addChild(m_filterBar);
    }
    const QString lang = app.getKeyLanguage();
    const double lift = lang == app.LANG_CODE_KHMER() ? 10 : lang == app.LANG_CODE_MYANMAR() ? 7 : 5;
    m_filterBar->setY(m_headerBottom - lift);
    m_filterBar->removeChildren(0, -1, true);
    // The label it pointed to has just been disposed and must not be restyled by chooseFilter.
    m_chosenLabel.reset();

    const std::vector<FilterEntry> entries = filterEntries();
    double right = 0;
    std::vector<std::shared_ptr<platform::Label>> labels(entries.size());
    // Built from the last entry to the first, because each label ends where the next one starts:
    // with widths 80 and 60 the last sits at -60 and the one before it at -140, so the bar's own x
    // is its right edge.
    for (std::size_t k = entries.size(); k-- > 0;) {
        const bool last = k + 1 == entries.size();
        auto label = std::make_shared<platform::Label>(last ? entries[k].text : entries[k].text + QStringLiteral(" | "));
        label->setName(entries[k].type);
        const auto& f = entries[k].type == m_filterType ? m_filterChosenFormat : m_filterFormat;
        Localize::fixFontLocalizeLabel(*label, f, f, f, f, f);
        // The width is read after the font fix, since the font changes it.
        label->setX(right - label->width());
        right = label->x();
        // A plain pointer, because a shared one held by the label's own tap handler would keep the
        // label alive forever.
        platform::Label* raw = label.get();
        ButtonUtils::addTap(label, [this, raw] {
            const QString type = raw->name(); // the choice rebuilds the bar
            chooseFilter(type);
        });
        labels[k] = label;
    }
    for (const auto& label : labels)
        m_filterBar->addChild(label);
    if (m_filterType.isEmpty()) {
        // The first build chooses the all-groups entry.
        m_filterType = ALL;
        if (auto all = filterLabel(ALL)) {
            Localize::fixFontLocalizeLabel(*all, m_filterChosenFormat, m_filterChosenFormat, m_filterChosenFormat,
                                           m_filterChosenFormat, m_filterChosenFormat);
            m_chosenLabel = all;
        }
        _filterGame(ALL);
    } else {
        // If the chosen type has no entry any more, no label is marked, while m_filterType keeps
        // the choice for a later list.
        m_chosenLabel = filterLabel(m_filterType);
    }
    if (onFilterBarBuilt)
        onFilterBarBuilt();
}

std::shared_ptr<platform::Label> Middle::filterLabel(const QString& type) const
{
    return m_filterBar ? m_filterBar->getChildByNameAs<platform::Label>(type) : nullptr;
}

void Middle::chooseFilter(const QString& type)
{
    auto label = filterLabel(type);
    if (!label)
        return;
    auto chosen = m_chosenLabel.lock();
    // A tap on the entry already chosen changes nothing, so the scroll position and the row
    // numbers stay.
    if (chosen == label)
        return;
    if (chosen)
        Localize::fixFontLocalizeLabel(*chosen, m_filterFormat, m_filterFormat, m_filterFormat, m_filterFormat, m_filterFormat);
    Localize::fixFontLocalizeLabel(*label, m_filterChosenFormat, m_filterChosenFormat, m_filterChosenFormat,
                                   m_filterChosenFormat, m_filterChosenFormat);
    m_chosenLabel = label;
    // Stored before filtering, so that the next rebuild applies the same choice.
    m_filterType = type;
    _filterGame(type);
    remeasure();
}

// --- recent games ------------------------------------------------------------------

void Middle::loadIconGameRecent()
{
    if (!dataGamesRecent)
        return;
    // The oldest records go until there is room for one more, so the list never ends up longer
    // than MAX_RECENT.
    while (m_recentRecords.size() >= MAX_RECENT)
        m_recentRecords.removeFirst();
    // Duplicates are not looked for here; checkIconGameRecent answers that question for a caller.
    // The band shows the new record at the next rebuild, not at once.
    m_recentRecords.append(*dataGamesRecent);
    AppInfo::getInstance().setRecentGame(m_recentRecords);
}

bool Middle::checkIconGameRecent(int gameId) const
{
    for (const QJsonValue& r : m_recentRecords)
        if (json::toInt(r.toObject().value("gi")) == gameId)
            return true;
    return false;
}

std::shared_ptr<GameIcon> Middle::getGameIconByGameId(int gameId) const
{
    // A game in both places answers with its recent tile. Among the server groups only "t_5" is
    // searched, so a game of another group that was not played recently gives null.
    for (const auto& tile : m_recentTiles)
        if (tile->gameId == gameId)
            return tile;
    for (const auto& group : m_serverGroups)
        if (group.type == QLatin1String("t_5"))
            for (const auto& tile : group.d)
                if (tile->gameId == gameId)
                    return tile;
    return nullptr;
}

void Middle::resetTutorialStep10()
{
    if (m_scroll)
        m_scroll->scrollToPosition(0, 0, 0.2);
}

// --- language, scrolling, teardown ------------------------------------------------

void Middle::onUpdateLanguage(platform::Event*)
{
    if (m_destroyed)
        return;
    // The type is already chosen by now, so this builds the bar anew without filtering again; the
    // views stay in the band and only their titles are replaced below.
    _updateFilterGame();
    for (const auto& view : m_groupViews) {
        auto old = view->getChildByName(TITLE);
        // The new title takes the old one's index, which keeps it beneath the grid and the row
        // numbers.
        const int at = old ? view->getChildIndex(old.get()) : 0;
        if (old)
            view->removeChild(old.get(), true);
        auto title = _createTitleGroupGame(view->name());
        title->setX((view->groupWidth() - mappedX(TITLE_WIDTH)) / 2);
        view->addChildAt(title, std::max(0, at));
    }
}

void Middle::remeasure()
{
    if (!m_scroll)
        return;
    // Layout may still be pending after views were added or removed; without this the maximum
    // below could be that of the old content.
    m_scroll->validate();
    // The position stays where the player left it, within the new content:
    // a shorter band never shows an empty stretch past its end.
    const double max = std::max(0.0, m_scroll->maxVerticalScrollPosition());
    // At position 600, content whose new maximum is 250 moves the band to 250; a position within
    // the range is left alone.
    if (m_scroll->verticalScrollPosition() > max)
        m_scroll->setVerticalScrollPosition(max);
    // Runs even when the position did not change, because the views under the window may have.
    notifyScroll();
}

void Middle::notifyScroll()
{
    if (!m_scroll)
        return;
    // One event serves all tiles and carries the container as a plain pointer.
    platform::Event e(GameIcon::ON_SCROLL, false, QVariant::fromValue(static_cast<void*>(m_scroll.get())));
    // The limit is the mapped 450, a little more than the band's height of 440.
    const double limit = AppInfo::getInstance().getPointPositionToScreen(0, 450).y();
    const platform::DisplayObject* band = m_scroll.get();
    for (const auto& child : m_scroll->content()->children()) {
        auto view = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(child);
        // The spacer is a plain quad and drops out here.
        if (!view)
            continue;
        // The notice goes to the tiles that may show now or showed before: a
        // tile further than a cell from the window stays hidden, so the pass
        // costs what the band shows, not what the list holds.
        if (auto grid = view->getChildByNameAs<GridGroup>(TILE_GRID)) {
            const double reach = grid->reach() + 1;
            grid->visitNear(band, -reach, limit + reach, [&e](platform::DisplayObject& tile) { tile.dispatchEvent(e); });
        }
        // Row numbers outside the band are not drawn either.
        if (auto column = view->getChildByNameAs<GridGroup>(NUM_LINE)) {
            const double reach = column->reach() + 1;
            column->visitNear(band, -reach, limit + reach, [&](platform::DisplayObject& label) {
                // The bounds are taken in the band's own coordinates, where 0 is its top edge; a
                // label that is partly inside stays visible.
                const QRectF b = label.getBounds(band);
                label.setVisible(b.bottom() > 0 && b.top() < limit);
            });
        }
    }
}

std::vector<std::shared_ptr<platform::LayoutGroup>> Middle::shownGroupViews() const
{
    std::vector<std::shared_ptr<platform::LayoutGroup>> out;
    if (!m_scroll)
        return out;
    for (const auto& child : m_scroll->content()->children())
        if (auto view = std::dynamic_pointer_cast<platform::LayoutGroup>(child); view && view->visible())
            out.push_back(view);
    return out;
}

std::vector<std::shared_ptr<GameIcon>> Middle::groupTiles(const QString& name) const
{
    // The blank filler is included, so a group with a single game gives two tiles.
    std::vector<std::shared_ptr<GameIcon>> out;
    for (const auto& view : m_groupViews)
        if (view->name() == name)
            if (auto grid = view->getChildByNameAs<platform::DisplayObjectContainer>(TILE_GRID))
                for (const auto& child : grid->children())
                    if (auto tile = std::dynamic_pointer_cast<GameIcon>(child))
                        out.push_back(tile);
    return out;
}

QStringList Middle::rowNumbers(const platform::LayoutGroup& view)
{
    QStringList out;
    if (auto column = view.getChildByNameAs<platform::DisplayObjectContainer>(NUM_LINE))
        for (const auto& child : column->children())
            if (auto label = std::dynamic_pointer_cast<platform::TextField>(child))
                out << label->text();
    return out;
}

void Middle::destroy()
{
    if (m_destroyed)
        return;
    // Set first, so that a rebuild or a language event arriving during the teardown returns at
    // once.
    m_destroyed = true;
    platform::Juggler::main().removeTweens(this); // the pool's fades
    removeEventListeners();
    if (m_scroll) {
        m_scroll->removeEventListeners();
        m_scroll->removeFromParent(true);
    }
    // Pooled tiles have no parent, so nothing else would dispose them.
    for (auto& tile : m_spare)
        tile->dispose();
    // The view of a filtered-out group is not in the band, so disposing the band does not reach
    // its tiles; they are disposed here through the group lists.
    for (auto& group : m_serverGroups)
        for (auto& tile : group.d)
            tile->dispose();
    m_spare.clear();
    m_serverGroups.clear();
    m_recentTiles.clear();
    m_groupViews.clear();
    // Once this is null, remeasure, notifyScroll and shownGroupViews return early.
    m_scroll.reset();
    m_spacer.reset();
    if (m_filterBar)
        m_filterBar->removeFromParent(true);
    m_filterBar.reset();
    GameIcon::clearClipCache();
}

} // namespace mirvo::lobby
