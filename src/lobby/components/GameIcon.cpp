/*
 * Shows one game as a tile in a scrolling list, with a still picture or an animated clip, badges,
 * and a tap that opens the game, an article or a popup. A record or another tile fills the fields
 * and arms the tap, then loadTexture brings the game's own picture. Running clips are kept in a
 * list per tile and stepped by one shared clock object, which tiles join and leave through
 * updateClock. Hidden tiles and covered clips stop being stepped and later replay what they
 * missed. Animated clips are costly to lose, so they wait in a static cache by game and language
 * when a tile drops them.
 */
#include "lobby/components/GameIcon.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPopupNotify.h"
#include "general/contract/IPreloader.h"
#include "general/state/AppInfo.h"
#include "general/utils/AudioUtils.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/components/Middle.h"
#include "lobby/data/AppData.h"
#include "lobby/enum/GAME_SPECIAL.h"
#include "lobby/enum/GAME_STATUS.h"
#include "lobby/enum/GAME_TYPE.h"
#include "lobby/manager/PopupManager.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Json.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <deque>

namespace mirvo::lobby {

namespace json = platform::json;

namespace {

const QString DEFAULT_PICTURE = QStringLiteral("icon-game-default");
const QString HOT_PREFIX = QStringLiteral("fbf-icon-hot_");
const QString NEW_PREFIX = QStringLiteral("fbf-icon-new_");
const QString DOWNLOAD_PICTURE = QStringLiteral("icon-download");
constexpr double BADGE_FPS = 30;
constexpr double PRESS_SCALE = 0.9, PRESS_TIME = 0.1;

// Zero counts as absent, as does whatever converts to zero: an order of 0 under the key on becomes
// 1 in applyFields.
int intField(const QJsonObject& o, const QString& key, int fallback)
{
    const int v = json::toInt(o.value(key));
    return v == 0 ? fallback : v;
}

// Missing and false values give an empty text, not their written form.
QString textField(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (!json::isTruthy(v))
        return {};
    return json::toText(v);
}

bool statusHasHot(int s)
{
    using S = GAME_STATUS;
    return s == S::HOT || s == S::ICON_NORMAL_HOT || s == S::ICON_NORMAL_LIGHT_HOT || s == S::ICON_NORMAL_SPINE_HOT ||
           s == S::ICON_NORMAL_SPINE_LIGHT_HOT;
}

bool statusHasNew(int s)
{
    using S = GAME_STATUS;
    return s == S::NEW || s == S::ICON_NORMAL_NEW || s == S::ICON_NORMAL_LIGHT_NEW || s == S::ICON_NORMAL_SPINE_NEW ||
           s == S::ICON_NORMAL_SPINE_LIGHT_NEW;
}

// The result points into the table itself, so it is valid only as long as the table lives.
const GAME_SPECIAL::SpineIcon* spineRow(int gameId)
{
    for (const auto& row : GAME_SPECIAL::DATA_ICON_SPINE())
        if (row.id == gameId)
            return &row;
    return nullptr;
}

void scaleTile(const std::shared_ptr<platform::DisplayObject>& tile, double to)
{
    platform::Juggler& j = platform::Juggler::main();
    // A tween still running from the press would pull against the one for the release, so the old
    // one goes first.
    j.removeTweens(tile.get());
    auto t = std::make_shared<platform::Tween>(tile, PRESS_TIME, platform::Transitions::LINEAR);
    t->scaleTo(to);
    j.add(t);
}

} // namespace

// The clips of the tiles on screen, run as one object on the animation clock
// (a tile joins when its clips run and leaves when it hides, each at no cost
// to the clock's own list), and the clock's recent steps. A clip that waited
// off the clock is taken through the very steps it missed, one by one: the
// same sums in the same order give the same frame as a clip that ran all
// along (a single jump of the summed time can land on the other side of a
// frame's edge).
class GameIcon::TileClips : public platform::Animatable {
public:
    static TileClips& instance() { return *held(); }

    void join(GameIcon* tile)
    {
        // The clock is checked before the tile is added: after a teardown onClock empties the
        // list, and a tile pushed earlier would be dropped with the rest.
        onClock();
        tile->m_clockSlot = int(m_tiles.size());
        m_tiles.push_back(tile);
    }
    void leave(GameIcon* tile)
    {
        // Removal takes constant time because the last tile moves into the gap: from A, B, C,
        // removing A leaves C, B. Order among tiles is not kept. The slot is set to -1 last, since
        // a tile that is itself the last one has its slot rewritten just before. A tile that is
        // not in the list is ignored.
        const int at = tile->m_clockSlot;
        if (at < 0)
            return;
        m_tiles[std::size_t(at)] = m_tiles.back();
        m_tiles[std::size_t(at)]->m_clockSlot = at;
        m_tiles.pop_back();
        tile->m_clockSlot = -1;
    }
    // Records from the next step on, also while no tile runs.
    void onClock()
    {
        platform::Juggler& j = platform::Juggler::main();
        if (j.contains(this))
            return;
        // Having been on the clock once tells a teardown apart from the very first use, when there
        // is nothing to clear.
        if (m_wasOnClock) {
            // A module's teardown took everything off the clock: what ran then stays stopped.
            for (GameIcon* tile : m_tiles) {
                tile->m_clips.clear();
                tile->m_clockSlot = -1;
            }
            m_tiles.clear();
        }
        j.add(held());
        m_wasOnClock = true;
    }

    void advanceTime(double seconds) override
    {
        // The step is recorded before the tiles move, so a replay started by one of them during
        // this step already finds it.
        m_steps.push_back({platform::Juggler::main().elapsedTime(), seconds});
        while (m_steps.size() > KEPT)
            m_steps.pop_front();
        // By index: moving a clip changes no tile's place here.
        for (std::size_t i = 0; i < m_tiles.size(); ++i)
            m_tiles[i]->advanceClips(seconds);
    }

    // Advances `clip` from the clock's time `from` to its time `to`.
    void replay(platform::Animatable& clip, double from, double to) const
    {
        double at = from;
        // Finds the first step that ended after the given time. With steps ending at 1.0, 1.5 and
        // 2.0, a clip last moved at 1.2 gets 0.3 to reach 1.5 and then the whole 0.5. If older
        // steps have been dropped, the first one found covers the gap in one go.
        auto it = std::upper_bound(m_steps.begin(), m_steps.end(), from,
                                   [](double t, const Step& s) { return t < s.after; });
        for (; it != m_steps.end() && it->after <= to; ++it) {
            // A step seen whole from where the clip stands, or what is missing up to its end.
            const bool whole = std::abs(it->after - it->seconds - at) < 1e-9;
            clip.advanceTime(whole ? it->seconds : it->after - at);
            at = it->after;
        }
        // Covers time beyond the last recorded step, or all of it when no step fits.
        if (to > at)
            clip.advanceTime(to - at);
    }

private:
    // A minute of frames; a clip away longer jumps the older part.
    static constexpr std::size_t KEPT = 3600;
    struct Step {
        double after, seconds;
    };
    static std::shared_ptr<TileClips>& held()
    {
        static auto* clips = new std::shared_ptr<TileClips>(std::make_shared<TileClips>()); // outlives every tile
        return *clips;
    }
    // Bare pointers: a tile must leave before it dies, which both dispose and the destructor see
    // to. Each tile's slot is its index here.
    std::vector<GameIcon*> m_tiles;
    std::deque<Step> m_steps;
    bool m_wasOnClock = false;
};

// Holds only clips that wait. A clip taken by a tile is erased from it, so no two tiles share one.
// Games without language variants use an empty language as the key.
std::map<int, std::map<QString, std::shared_ptr<platform::MovieClip>>>& GameIcon::clipCache()
{
    static std::map<int, std::map<QString, std::shared_ptr<platform::MovieClip>>> cache;
    return cache;
}

std::size_t GameIcon::clipCacheSize()
{
    std::size_t n = 0;
    for (const auto& [id, byLang] : clipCache())
        n += byLang.size();
    return n;
}

// Every clip is disposed before the map lets go of it. No null check is needed, because
// parkAnimation stores nothing but existing clips.
void GameIcon::clearClipCache()
{
    // Parked clips are off the clock.
    for (auto& [id, byLang] : clipCache())
        for (auto& [lang, clip] : byLang)
            clip->dispose();
    clipCache().clear();
}

GameIcon::GameIcon(IPreloader* hub, PopupManager* popups, Lobby* owner)
    : preloader(hub), popupManager(popups), lobby(owner), assetManager(hub ? hub->assetManager() : nullptr)
{
    // The tile takes touches as one object, so a press on its picture is a press on the tile.
    setTouchGroup(true);
    m_still = std::make_shared<platform::Image>(assetManager ? assetManager->getTexture(DEFAULT_PICTURE) : nullptr);
    // A tile that never receives data stays blank; resetSize makes the picture visible.
    m_still->setVisible(false);
    addChild(m_still);
    // The event carries the container as an untyped pointer, so the sender must store it as a
    // DisplayObject pointer for the cast to hold. Without one the pointer is null and the scroll
    // is ignored.
    addEventListener(ON_SCROLL, [this](platform::Event& e) {
        _onScrollList(static_cast<const platform::DisplayObject*>(e.data().value<void*>()));
    });
    addEventListener(UPDATE_ICON_GAME_LANG, [this](platform::Event&) {
        // Blank tiles and games no longer in the list keep what they show when the language
        // changes.
        if (gameId != 0 && AppData::getGameDataById(gameId))
            loadTexture();
    });
}

GameIcon::~GameIcon()
{
    // The clock object keeps a bare pointer to the tile; after dispose this call finds nothing to
    // do.
    TileClips::instance().leave(this);
}

void GameIcon::applyFields(const QJsonObject& r)
{
    gameId = intField(r, "gi", 0);
    gameStyle = intField(r, "gts", 0);
    gameStatus = intField(r, "sg", 0);
    gameType = intField(r, "sgt", GAME_TYPE::GAME_FAKE);
    levelRequire = intField(r, "lvlreq", 0);
    gameTutorial = textField(r, "ui");
    gameAlias = textField(r, "as");
    iconURL = textField(r, "iu");
    gameOrder = intField(r, "on", 1);
    // Named after its game, so that tools driving the screen can find it.
    setName(QStringLiteral("game-%1").arg(gameId));
}

// Returns to the default picture at its natural size, which loadTexture then uses as the frame for
// the game's picture. The group has its fixed tile size from here on, and badges and clips are
// placed by that size.
void GameIcon::resetSize()
{
    m_still->setTexture(assetManager ? assetManager->getTexture(DEFAULT_PICTURE) : nullptr);
    m_still->readjustSize();
    m_still->setVisible(true);
    setSize(TILE_WIDTH, TILE_HEIGHT);
}

void GameIcon::parseData(const QJsonObject& record)
{
    applyFields(record);
    armTap();
    resetSize();
}

// Copies the game's fields only; the picture, badges and clips of the other tile stay with it, and
// loadTexture must be called for this one.
void GameIcon::parseDataFromIcon(const GameIcon& o)
{
    gameId = o.gameId;
    gameStyle = o.gameStyle;
    gameStatus = o.gameStatus;
    gameType = o.gameType;
    levelRequire = o.levelRequire;
    gameTutorial = o.gameTutorial;
    gameAlias = o.gameAlias;
    iconURL = o.iconURL;
    gameOrder = o.gameOrder;
    setName(o.name());
    armTap();
    resetSize();
}

// Uses the keys that applyFields reads but leaves out the level and the order, so a tile parsed
// from this record gets level 0 and order 1.
QJsonObject GameIcon::recentRecord() const
{
    return QJsonObject{{"gi", gameId},         {"gts", gameStyle},    {"sg", gameStatus}, {"sgt", gameType},
                       {"ui", gameTutorial}, {"as", gameAlias}, {"iu", iconURL}};
}

// --- badges ------------------------------------------------------------------

std::shared_ptr<platform::MovieClip> GameIcon::makeBadge(const QString& prefix)
{
    std::vector<platform::TexturePtr> frames = assetManager ? assetManager->getTextures(prefix) : std::vector<platform::TexturePtr>{};
    // Without frames there is no badge, and the callers must expect null.
    if (frames.empty())
        return nullptr;
    auto clip = std::make_shared<platform::MovieClip>(std::move(frames), BADGE_FPS);
    clip->setLoop(true);
    clip->alignPivot();
    // The centre lies 27 in from the right and 27 down, so a tile 200 wide has it at 173. The
    // group must have its size before this runs.
    clip->setPosition(groupWidth() - 27, 27);
    clip->setTouchable(false);
    addChild(clip);
    clip->play();
    runClip(clip);
    return clip;
}

void GameIcon::removeBadges()
{
    for (auto* clip : {&m_hot, &m_new})
        if (*clip) {
            // This must come before the removal, because the watch on the clip can be undone only
            // while the clip still has a stage. Catching up is pointless for a clip about to be
            // disposed.
            stopClip(*clip, false);
            (*clip)->removeFromParent(true);
            clip->reset();
        }
    if (m_download) {
        m_download->removeFromParent(true);
        m_download.reset();
    }
    m_isHot = m_isNew = m_isDownload = false;
}

void GameIcon::updateIconState()
{
    // The download badge is one picture: a rebuild takes the tile's last one again.
    std::shared_ptr<platform::Image> lastDownload = std::move(m_download);
    // Removed without disposal, and already moved out of the member, so removeBadges cannot free a
    // picture that may be used again below.
    if (lastDownload)
        lastDownload->removeFromParent();
    removeBadges();
    parkAnimation();

    if (statusHasHot(gameStatus)) {
        m_hot = makeBadge(HOT_PREFIX);
        if (m_hot)
            m_hot->setName("icon-hot");
        // Set by the status alone, even when the badge had no frames.
        m_isHot = true;
    } else if (statusHasNew(gameStatus)) {
        m_new = makeBadge(NEW_PREFIX);
        if (m_new)
            m_new->setName("icon-new");
        m_isNew = true;
    }

    // Games without a module entry (web articles, placeholders) show the badge too.
    bool download = true;
    const QJsonObject modules = preloader ? preloader->getConfigData().value("modules").toObject() : QJsonObject();
    // Both the game and its type must match, and the first matching entry decides. An installed
    // version of 3 with 4 on offer keeps the badge; equal versions, or an entry without vn, remove
    // it.
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        const QJsonObject m = it.value().toObject();
        if (json::toNumber(m.value("gi")) != gameId || json::toNumber(m.value("gt")) != gameType)
            continue;
        download = m.contains("vn") && json::toNumber(m.value("v")) < json::toNumber(m.value("vn"));
        break;
    }
    if (download) {
        const platform::TexturePtr picture = assetManager ? assetManager->getTexture(DOWNLOAD_PICTURE) : nullptr;
        if (lastDownload && lastDownload->texture() == picture) {
            m_download = std::move(lastDownload);
        } else {
            m_download = std::make_shared<platform::Image>(picture);
            m_download->setName("icon-download");
            m_download->setTouchable(false);
        }
        m_download->alignPivot();
        // The badge's right and bottom edges reach 7 past the tile. For a tile 200 wide and a
        // badge 40 wide the centre is at 200 + 7 - 20 = 187 and the edge at 207.
        m_download->setPosition(groupWidth() + 7 - m_download->imageWidth() / 2, groupHeight() + 7 - m_download->imageHeight() / 2);
        addChild(m_download);
        m_isDownload = true;
    }
    // Still set only when it was not used again, so it is freed here.
    if (lastDownload)
        lastDownload->dispose();
}

// --- pictures ----------------------------------------------------------------

void GameIcon::loadTexture()
{
    // When an animated clip takes over, the still picture and the badges are left as they are.
    if (_updateStateSpine())
        return;
    const QString lang = AppInfo::getInstance().getKeyLanguage();
    // The name joins game and language, so game 12 in en looks for game-12-en. If there is none,
    // the default picture stays.
    platform::TexturePtr still =
        assetManager ? assetManager->getTexture(QStringLiteral("game-%1-%2").arg(gameId).arg(lang)) : nullptr;
    if (!still)
        return;
    // The picture takes the default picture's frame.
    const double w = m_still->imageWidth(), h = m_still->imageHeight();
    // The size is read before the texture changes and written back after it, so pictures of any
    // resolution fill the same frame.
    m_still->setTexture(still);
    m_still->setWidth(w);
    m_still->setHeight(h);
    m_still->setVisible(true);
    updateIconState();
    setSize(m_still->width(), m_still->height());
}

void GameIcon::parkAnimation()
{
    if (!m_anim)
        return;
    // It waits in the cache as it stands now, whether or not it was running.
    stopClip(m_anim, true);
    // Follows stopClip, which needs the stage, and does not dispose, because the clip is to be
    // used again.
    m_anim->removeFromParent();
    // Under the game it was made for: a pooled tile may hold another game by now.
    auto& slot = clipCache()[m_animGameId][m_animLanguage];
    // One clip per game and language waits; a second one is freed.
    if (slot && slot != m_anim)
        slot->dispose();
    // The slot then keeps the only reference, and the still picture returns so the tile is not
    // left empty.
    slot = m_anim;
    m_anim.reset();
    m_still->setVisible(true);
}

// Answers true only when a clip is on the tile; on false the caller falls back to the still
// picture.
bool GameIcon::_updateStateSpine()
{
    if (!GAME_STATUS::isUsingSpine(gameStatus))
        return false;
    const GAME_SPECIAL::SpineIcon* row = spineRow(gameId);
    if (!row)
        return false;
    QString lang, prefix = row->name;
    if (!row->hasLanguage.isEmpty()) {
        lang = GAME_SPECIAL::getCurrentIconLanguage(row->hasLanguage);
        prefix = lang + "/" + row->name;
    }
    m_still->setVisible(true);
    // Parking comes before the search, so a tile reloaded with the same game and language finds
    // its own clip again and goes on from the same frame.
    parkAnimation();

    std::shared_ptr<platform::MovieClip> clip;
    auto byGame = clipCache().find(gameId);
    if (byGame != clipCache().end()) {
        auto it = byGame->second.find(lang);
        if (it != byGame->second.end()) {
            clip = it->second;
            // Taken out of the cache for as long as it is in use. A second tile with the same game
            // finds nothing here and builds its own clip.
            byGame->second.erase(it);
        }
    }
    if (!clip) {
        std::vector<platform::TexturePtr> frames = assetManager ? assetManager->getTextures(prefix) : std::vector<platform::TexturePtr>{};
        if (frames.empty())
            return false;
        clip = std::make_shared<platform::MovieClip>(std::move(frames), row->fps);
        clip->setName(lang);
    }
    clip->alignPivot();
    // The row's offsets count from the middle of the tile.
    clip->setPosition(groupWidth() / 2 + row->x, groupHeight() / 2 + row->y);
    clip->setLoop(true);
    clip->setTouchable(false);
    clip->play();
    // Index 1 is just above the still picture, which is child 0, and below badges added later.
    addChildAt(clip, 1);
    runClip(clip);
    m_anim = clip;
    // Kept apart from the tile's current fields, so that parkAnimation files the clip under the
    // game it shows.
    m_animLanguage = lang;
    m_animGameId = gameId;
    m_still->setVisible(false);
    return true;
}

// --- tap -----------------------------------------------------------------------

void GameIcon::armTap()
{
    // Tiles are filled again and again; without this check each fill would add another tap
    // handler. The same flag marks a tile as no blank filler for the scroll check.
    if (m_armed)
        return;
    m_armed = true;
    // The tile keeps its own face (about its top-left corner, in 0.1 s) and
    // its travel rule on top of the button model's press rule.
    ButtonUtils::TapOptions tile;
    tile.shrink = false;
    tile.click = false;
    tile.began = [this](platform::TouchEvent& e) {
        if (const platform::Touch* t = e.getTouch(this, platform::TouchPhase::Began))
            m_touchStart = t->getLocation(this);
        scaleTile(shared_from_this(), PRESS_SCALE);
    };
    tile.letGo = [this] { scaleTile(shared_from_this(), 1); };
    ButtonUtils::addTap(this, [this](platform::TouchEvent& e) { onRelease(e); }, std::move(tile));
}

void GameIcon::onRelease(platform::TouchEvent& e)
{
    // The face returns to full size first, whether or not the release counts as a tap.
    scaleTile(shared_from_this(), 1);
    const platform::Touch* t = e.getTouch(this);
    if (!t)
        return;
    const QPointF end = t->getLocation(this);
    const QPointF range = AppInfo::getInstance().getPointPositionToScreen(80, 80);
    // Either axis alone can rule out the tap, and the limit itself already does: with a range of
    // 80, a move of 79 is a tap and one of 80 is not.
    if (std::abs(end.x() - m_touchStart.x()) >= range.x() || std::abs(end.y() - m_touchStart.y()) >= range.y())
        return;
    // Played only for a release that passed the travel check.
    AudioUtils::playSoundClick();
    onTap();
}

platform::DisplayObject* GameIcon::hitTest(const QPointF& p)
{
    if (platform::DisplayObject* hit = LayoutGroup::hitTest(p))
        return hit;
    // Gaps between the children also belong to the tile, so its whole rectangle takes the tap,
    // provided it is visible and touchable.
    return visible() && touchable() && QRectF(0, 0, groupWidth(), groupHeight()).contains(p) ? this : nullptr;
}

void GameIcon::onTap()
{
    AppInfo& app = AppInfo::getInstance();
    // Every kind of game needs a login, so this comes before the type is looked at.
    if (!app.hasLogin()) {
        if (popupManager)
            popupManager->showLogin();
        return;
    }
    ILanguageManager* texts = preloader ? preloader->languageManager() : nullptr;
    if (gameType == GAME_TYPE::GAME_FLASH || gameType == GAME_TYPE::GAME_COCOS) {
        // Happens even if the network or module check below then stops the launch.
        if (lobby)
            lobby->resetTutorialStep10();
        if (!app.isNetwork) {
            if (IPopupNotify* notify = preloader ? preloader->popupNotify() : nullptr)
                notify->showNotifyAccept(texts ? texts->textGeneral("CheckInternet") : QStringLiteral("CheckInternet"));
            return;
        }
        // Also guards the calls on the lobby further down, which have no check of their own.
        if (!lobby || lobby->getNameModuleByGameId(gameType, gameId).isEmpty()) {
            if (popupManager)
                popupManager->showNotifyError(texts ? texts->textGame("key_coming_soon") : QStringLiteral("key_coming_soon"));
            return;
        }
        _checkThenAddToRecentGame();
        if (gameType == GAME_TYPE::GAME_FLASH)
            lobby->loadModuleByFlashGame(GAME_TYPE::GAME_FLASH, gameId, nullptr);
        else
            lobby->loadModuleByCocosGame(GAME_TYPE::GAME_COCOS, gameId);
        return;
    }
    if (gameType == GAME_TYPE::GAME_WEB) {
        // The game is noted as recent before the address is checked, so it is noted even if
        // nothing opens.
        _checkThenAddToRecentGame();
        const QString host = preloader ? preloader->getConfigData().value("OUT_LINK").toObject().value("ArticleHost").toString()
                                       : QString();
        if (host.isEmpty())
            return;
        // The alias comes from the server: the article must stay on the article host.
        const QUrl base(host), target(host + gameAlias);
        // Host and alias are joined as plain text, so the alias could change the scheme, host,
        // port or user part. Each is compared after parsing, and a mismatch ends the tap silently.
        if (!target.isValid() || target.scheme() != base.scheme() || target.host() != base.host() ||
            target.port() != base.port() || !target.userInfo().isEmpty())
            return;
        app.openUrl(host + gameAlias, QStringLiteral("_blank"));
    }
}

void GameIcon::_checkThenAddToRecentGame()
{
    Middle* grid = lobby ? lobby->middle.get() : nullptr;
    // A game already among the recent ones leaves the stored record alone; otherwise the new
    // record replaces it.
    if (!grid || grid->checkIconGameRecent(gameId))
        return;
    grid->dataGamesRecent = recentRecord();
}

// --- visibility ------------------------------------------------------------------

void GameIcon::_onScrollList(const platform::DisplayObject* container)
{
    // A blank filler stays hidden.
    if (!container || !m_armed)
        return;
    const QRectF b = getBounds(container);
    const double top = b.top(), height = b.height();
    const double limit = AppInfo::getInstance().getPointPositionToScreen(0, 450).y();
    if (!visible()) {
        // Showing and hiding use opposite strict comparisons, so a tile exactly on a limit keeps
        // its state. With a height of 200 and a limit of 450, a hidden tile appears between -200
        // and 450, and a shown one hides below -200 or above 450.
        if (-height < top && top < limit)
            setVisible(true);
    } else if (top < -height || top > limit) {
        setVisible(false);
    }
    // Off screen nothing of the tile moves; on screen it runs from where it would be.
    if (visible())
        resumeClips();
    else
        pauseClips();
}

// --- clips on the clock -------------------------------------------------------------

void GameIcon::runClip(const std::shared_ptr<platform::MovieClip>& clip)
{
    // The clip counts as up to date from now, so the time it spent waiting in the cache is not
    // replayed.
    m_clips.push_back({clip, platform::Juggler::main().elapsedTime()});
    updateClock();
}

void GameIcon::stopClip(const std::shared_ptr<platform::MovieClip>& clip, bool catchUp)
{
    const double now = platform::Juggler::main().elapsedTime();
    for (auto it = m_clips.begin(); it != m_clips.end(); ++it)
        if (it->clip == clip) {
            // The watch must be lifted while the clip is on the stage, so callers take the clip
            // off its parent only afterwards.
            if (it->watched)
                if (platform::Stage* s = clip->stage())
                    s->unwatchHiding(clip.get());
            // A clip that was paused or covered lags behind; this brings it to the present before
            // it is put away.
            if (catchUp && now > it->seenUntil)
                TileClips::instance().replay(*clip->asAnimatable(), it->seenUntil, now);
            m_clips.erase(it);
            break;
        }
    // If this was the last clip, the tile leaves the clock here.
    updateClock();
}

void GameIcon::advanceClips(double seconds)
{
    const double now = platform::Juggler::main().elapsedTime();
    // By index and on a copy of the handle: a clip's listener may change the list.
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        // A clip may have no stage yet when it starts, so the watch is tried at each step until it
        // succeeds.
        if (!m_clips[i].watched)
            if (platform::Stage* s = m_clips[i].clip->stage()) {
                // The weak pointer neither keeps the tile alive nor reaches it after its end; the
                // bare clip pointer serves only for comparison.
                std::weak_ptr<platform::DisplayObject> tile = weak_from_this();
                const platform::MovieClip* key = m_clips[i].clip.get();
                s->watchHiding(m_clips[i].clip, [tile, key](bool shown) {
                    if (auto t = tile.lock())
                        static_cast<GameIcon*>(t.get())->clipShown(key, shown);
                });
                m_clips[i].watched = true;
            }
        // A clip that joined during this step has seen it already.
        if (m_clips[i].covered || m_clips[i].seenUntil >= now)
            continue;
        // Marked before the clip moves, so a listener that stops the clip during this step does
        // not make it replay the same time. Covered clips skip this, and their older mark is what
        // clipShown replays from.
        m_clips[i].seenUntil = now;
        auto clip = m_clips[i].clip;
        clip->asAnimatable()->advanceTime(seconds);
    }
}

void GameIcon::clipShown(const platform::MovieClip* clip, bool shown)
{
    for (RunningClip& c : m_clips)
        if (c.clip.get() == clip) {
            c.covered = !shown;
            // Shown before the frame is painted: it catches up now (off
            // screen, the tile's own resume does that later).
            const double now = platform::Juggler::main().elapsedTime();
            if (shown && !m_clipsPaused && now > c.seenUntil) {
                // The new mark is set before the replay, so nothing called from it can replay the
                // same span twice.
                const double from = std::exchange(c.seenUntil, now);
                auto held = c.clip;
                TileClips::instance().replay(*held->asAnimatable(), from, now);
            }
            // Leaves at once, because the replay may have changed the list being walked.
            return;
        }
}

void GameIcon::pauseClips()
{
    if (m_clipsPaused)
        return;
    m_clipsPaused = true;
    TileClips::instance().onClock(); // the steps the clips miss are kept
    updateClock();
}

void GameIcon::resumeClips()
{
    // Called at every scroll of a visible tile, so it must cost nothing when the clips already
    // run.
    if (!m_clipsPaused)
        return;
    m_clipsPaused = false;
    const double now = platform::Juggler::main().elapsedTime();
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        // Each clip has its own mark: one last moved at 10.0 and resumed at 12.5 replays 2.5
        // seconds. Covered clips are brought up to date here as well.
        const double from = m_clips[i].seenUntil;
        m_clips[i].seenUntil = now;
        if (now > from) {
            auto clip = m_clips[i].clip;
            TileClips::instance().replay(*clip->asAnimatable(), from, now);
        }
    }
    updateClock();
}

// Keeps one rule: the tile has a slot exactly when it has clips and is not paused. Repeated calls
// change nothing, so every method that touches the list or the pause flag ends with it.
void GameIcon::updateClock()
{
    const bool run = !m_clips.empty() && !m_clipsPaused;
    if (run && m_clockSlot < 0)
        TileClips::instance().join(this);
    else if (!run && m_clockSlot >= 0)
        TileClips::instance().leave(this);
}

bool GameIcon::clipsRunning() const
{
    // The slot alone is not enough, since after a teardown it stays set until onClock next runs.
    return m_clockSlot >= 0 && platform::Juggler::main().contains(&TileClips::instance());
}

void GameIcon::dispose()
{
    platform::Juggler& j = platform::Juggler::main();
    // A press tween holds a reference to the tile and would keep scaling it.
    j.removeTweens(this);
    // The watches are lifted first, while the clips are still on the stage and the base class has
    // not yet disposed the children.
    for (const RunningClip& c : m_clips)
        if (c.watched)
            if (platform::Stage* s = c.clip->stage())
                s->unwatchHiding(c.clip.get());
    m_clips.clear();
    TileClips::instance().leave(this);
    // The clip is not parked here, so a disposed tile adds nothing to the cache.
    m_anim.reset();
    m_hot.reset();
    m_new.reset();
    m_download.reset();
    removeEventListeners();
    LayoutGroup::dispose();
}

} // namespace mirvo::lobby
