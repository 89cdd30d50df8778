#pragma once

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Touch.h"
#include "platform/ui/LayoutGroup.h"

#include <QJsonObject>
#include <QPointF>

#include <map>
#include <memory>
#include <vector>

namespace mirvo {
class IPreloader;
}

namespace platform {
class AssetManager;
}

namespace mirvo::lobby {

class Lobby;
class PopupManager;

// One game's tile in the game grid: its still or animated picture, the hot or
// new badge, the download badge, and the tap that signs in, launches the game
// through the Lobby or opens a web article. The grid pools tiles: a tile is
// filled again for another game at later rebuilds.
class GameIcon : public platform::LayoutGroup {
public:
    static constexpr double TILE_WIDTH = 197, TILE_HEIGHT = 196;
    static inline const QString ON_SCROLL = QStringLiteral("onScroll");
    static inline const QString UPDATE_ICON_GAME_LANG = QStringLiteral("updateIconGameLang");

    GameIcon(IPreloader* preloader, PopupManager* popupManager, Lobby* lobby);
    ~GameIcon() override;

    int gameId = 0;
    int gameStyle = 0;
    int gameStatus = 0;
    int gameType = 12;
    int levelRequire = 0;
    QString gameTutorial;
    QString gameAlias;
    QString iconURL;
    int gameOrder = 1;

    void parseData(const QJsonObject& record);
    void parseDataFromIcon(const GameIcon& other);
    void updateIconState();
    void loadTexture();
    void dispose() override;
    // The whole tile takes the tap, also while an animation stands in for its picture.
    platform::DisplayObject* hitTest(const QPointF& p) override;

    // The record the recent games keep for this tile.
    QJsonObject recentRecord() const;

    bool hasHotBadge() const { return m_isHot; }
    bool hasNewBadge() const { return m_isNew; }
    bool hasDownloadBadge() const { return m_isDownload; }
    bool isFilled() const { return m_armed; }
    const std::shared_ptr<platform::Image>& stillPicture() const { return m_still; }
    const std::shared_ptr<platform::MovieClip>& animatedPicture() const { return m_anim; }

    // Whether the tile's clips (animated picture, hot or new badge) are on
    // the animation clock: a tile the visibility window hid has them off.
    bool clipsRunning() const;

    // Animated pictures off their tile, by game id and then language.
    static std::size_t clipCacheSize();
    static void clearClipCache();

private:
    void armTap();
    // The end of a press that the button model counts as a tap.
    void onRelease(platform::TouchEvent& e);
    void onTap();
    void _checkThenAddToRecentGame();
    bool _updateStateSpine();
    void parkAnimation();
    void _onScrollList(const platform::DisplayObject* container);
    void removeBadges();
    std::shared_ptr<platform::MovieClip> makeBadge(const QString& prefix);
    void applyFields(const QJsonObject& record);
    void resetSize();

    // The tile's clips run on the animation clock while the tile is on
    // screen (TileClips drives them). Each clip keeps the clock's time it has
    // seen, so one that waited off the clock is brought up to the clock's
    // time when it is shown or parked: it shows the frame it would have shown
    // had it run all along.
    class TileClips;
    // A clip that nothing of shows (the stage found it all under opaque
    // pictures drawn over it) waits off the clock too, until the stage
    // shows it again.
    struct RunningClip {
        std::shared_ptr<platform::MovieClip> clip;
        double seenUntil;
        bool covered = false;
        bool watched = false; // the stage tells it when it is covered
    };
    void runClip(const std::shared_ptr<platform::MovieClip>& clip);
    void stopClip(const std::shared_ptr<platform::MovieClip>& clip, bool catchUp);
    void advanceClips(double seconds);
    void clipShown(const platform::MovieClip* clip, bool shown);
    void pauseClips();
    void resumeClips();
    void updateClock();

    IPreloader* preloader = nullptr;
    PopupManager* popupManager = nullptr;
    Lobby* lobby = nullptr;
    platform::AssetManager* assetManager = nullptr;

    std::shared_ptr<platform::Image> m_still;
    std::shared_ptr<platform::MovieClip> m_anim;
    QString m_animLanguage;
    int m_animGameId = 0;
    std::shared_ptr<platform::MovieClip> m_hot, m_new;
    std::shared_ptr<platform::Image> m_download;
    bool m_isHot = false, m_isNew = false, m_isDownload = false;
    bool m_armed = false;
    std::vector<RunningClip> m_clips;
    int m_clockSlot = -1; // the tile's place among the running ones
    bool m_clipsPaused = false;
    QPointF m_touchStart;

    static std::map<int, std::map<QString, std::shared_ptr<platform::MovieClip>>>& clipCache();
};

} // namespace mirvo::lobby
