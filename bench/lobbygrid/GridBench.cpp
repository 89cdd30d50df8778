// Frame cost of the Lobby's game grid against the plain QPainter loop that
// draws the same visible pictures (the limit): 200 tiles in four groups, 30
// of them animated, the band scrolling up and down. Also the time to build
// the grid from a 200-game list with the tile pool cold (a new grid) and
// warm (a rebuild that takes the released tiles back). Prints min, median
// and max of interleaved rounds and the ratio of the medians.
//
//   bench-lobby-grid
#include "support/FakeHub.h"

#include "general/state/AppInfo.h"
#include "lobby/components/GameIcon.h"
#include "lobby/components/Middle.h"
#include "lobby/data/AppData.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Juggler.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Json.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace mirvo::lobby;

namespace {

// GAMES / ANIMATED is an integer division giving 6, the spacing of the animated tiles in gameList.
constexpr int GAMES = 200, ANIMATED = 30, ROUNDS = 9, FRAMES = 120;
constexpr double FRAME = 1.0 / 60;

QJsonArray gameList()
{
    const int animatedIds[] = {514, 467, 464, 463, 500};
    const int stills[] = {209, 444, 450, 458, 465, 424, 473, 480, 481, 600, 470, 471};
    QJsonArray groups;
    const char* names[] = {"t_5", "t_3", "t_2", "t_4"};
    int made = 0;
    for (int g = 0; g < 4; ++g) {
        QJsonArray data;
        // i restarts in each group of 50, while made counts through all 200 games, so the pattern
        // of pictures runs on across the groups.
        for (int i = 0; i < GAMES / 4; ++i, ++made) {
            // Every sixth game is animated until there are 30: game 174 gives 29 and is the last,
            // while game 180 gives 30 and stays still.
            const bool animated = made % (GAMES / ANIMATED) == 0 && made / (GAMES / ANIMATED) < ANIMATED;
            const int id = animated ? animatedIds[made % 5] : stills[made % 12];
            // A still game whose number divides by 7 gets sg 1, such as 7 or 14; game 42 also
            // divides by 6, so it is animated and gets 13.
            data.append(QJsonObject{{"gi", id}, {"sgt", 10}, {"sg", animated ? 13 : (made % 7 == 0 ? 1 : 0)}, {"on", i + 1}});
        }
        groups.append(QJsonObject{{"name", names[g]}, {"data", data}});
    }
    return groups;
}

double scrollAt(double t, double max) { return max * 0.5 * (1 - std::cos(t * 0.8)); }

struct Stats {
    double min, median, max;
};
// Sorts its own copy, so the caller's rounds keep their order. The list must not be empty; with 9
// rounds the median is index 4.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

template <typename F>
double msPerFrame(F&& frame)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES; ++i)
        frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / FRAMES;
}

// What the plain loop draws: each tile's picture (a still texture or its
// clip's frames) and badge at its place in the band's content.
struct PlainTile {
    // In stage coordinates, measured with the band scrolled to the top, so a frame only has to
    // shift it by the scroll offset.
    QRectF rect;
    std::vector<platform::TexturePtr> frames;
    // The default serves still tiles, where it has no effect: with one picture in frames, the
    // index modulo 1 is 0 at any rate.
    double fps = 30;
    platform::TexturePtr badge;
    QPointF badgeAt;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    testhub::FakeHub hub;
    QFile art(QStringLiteral(MIRVO_SOURCE_DIR "/assets/Lobby/res/LobbyGridArt.json"));
    art.open(QIODevice::ReadOnly);
    hub.assets.addObject("LobbyGridArt", platform::json::parseObject(art.readAll()).value_or(QJsonObject()));
    hub.config = QJsonObject{{"LANG_CODE", QJsonObject{{"VIETNAM", "vi"}, {"ENGLISH", "en"}, {"KHMER", "km"}, {"MYANMAR", "my"}}}};
    mirvo::AppInfo& info = mirvo::AppInfo::getInstance();
    info.setConfigObj(std::make_shared<QJsonObject>(hub.config));
    info.setKeyLanguage("en");
    const QJsonArray list = gameList();
    AppData::setListGames(list);

    // Build times: a new grid (cold pool of 10) and a rebuild (warm pool).
    std::vector<double> cold, warm;
    // Each round makes a new grid, so its first feed meets a cold pool and the second, on the same
    // grid, a warm one. The constructor runs before the clock starts and is not counted.
    for (int r = 0; r < ROUNDS; ++r) {
        auto grid = std::make_shared<Middle>(&hub, nullptr);
        auto t0 = std::chrono::steady_clock::now();
        grid->updateNewGamesData(list);
        cold.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        t0 = std::chrono::steady_clock::now();
        grid->updateNewGamesData(list);
        warm.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        grid->destroy();
    }

    auto stage = std::make_shared<platform::Stage>(1280, 720, QColor(20, 30, 50));
    auto grid = std::make_shared<Middle>(&hub, nullptr);
    stage->addChild(grid);
    grid->updateNewGamesData(list);
    // 150 steps of 1/60 s are 2.5 s of tween time, passed without drawing.
    for (int i = 0; i < 150; ++i)
        platform::Juggler::main().advanceTime(FRAME); // past the pool's fade-in
    auto& band = *grid->scrollContainer();
    // The layout is brought up to date here, so that the scroll limit read next belongs to the
    // filled grid.
    band.validate();
    const double maxScroll = band.maxVerticalScrollPosition();
    int animatedTiles = 0;

    // The plain scene: the same tiles at the same content places.
    std::vector<PlainTile> plain;
    const QRectF bandRect = band.getBounds(stage.get());
    // The tiles are measured below at scroll position 0; any other position would be added a
    // second time when plainFrame shifts them.
    band.setVerticalScrollPosition(0);
    for (const auto& view : grid->groupViews())
        for (const auto& tile : grid->groupTiles(view->name())) {
            if (!tile->isFilled())
                continue;
            PlainTile p;
            p.rect = tile->getBounds(stage.get());
            if (auto clip = tile->animatedPicture()) {
                ++animatedTiles;
                // Steps the real clip through its frames to collect their textures. The plain loop
                // holds these by shared pointer and so draws the very pictures the grid uses.
                for (int f = 0; f < clip->numFrames(); ++f) {
                    clip->setCurrentFrame(f);
                    p.frames.push_back(clip->texture());
                }
                p.fps = clip->fps();
                // An animated tile is drawn at its clip's bounds, while a still one keeps the
                // bounds of the whole tile.
                p.rect = clip->getBounds(stage.get());
            } else {
                p.frames.push_back(tile->stillPicture()->texture());
            }
            if (auto badge = tile->getChildByName("icon-download")) {
                // The cast is unchecked, so the child of this name has to be an Image.
                p.badge = std::static_pointer_cast<platform::Image>(badge)->texture();
                p.badgeAt = badge->getBounds(stage.get()).topLeft();
            }
            plain.push_back(p);
        }
    const double contentTop = bandRect.top();

    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double tGrid = 0, tPlain = 0;
    auto gridFrame = [&] {
        tGrid += FRAME;
        // Both sides take their offset from scrollAt with a clock of their own that starts at 0
        // and moves one FRAME per call, so frame n shows the same scroll position on either side.
        band.setVerticalScrollPosition(scrollAt(tGrid, maxScroll));
        platform::Juggler::main().advanceTime(FRAME);
        QPainter p(&target);
        stage->render(p, QTransform());
    };
    auto plainFrame = [&] {
        tPlain += FRAME;
        // Negative, as scrolling down by 100 px moves the content up by 100 px.
        const double dy = -scrollAt(tPlain, maxScroll);
        QPainter p(&target);
        p.fillRect(target.rect(), QColor(20, 30, 50));
        // Set after the fill, so that the background covers the whole image while tiles half out
        // of the band are cut at its edge.
        p.setClipRect(bandRect);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PlainTile& t : plain) {
            const QRectF r = t.rect.translated(0, dy);
            // Tiles wholly above or below the band are skipped before any drawing, and their
            // badges with them, so the limit pays for visible pictures only.
            if (r.bottom() < contentTop || r.top() > bandRect.bottom())
                continue;
            // Time gives the frame number, wrapped at the clip's length: at 2 s and 30 fps that is
            // 60, which in a clip of 24 frames is picture 12. The list must hold at least one
            // texture.
            const auto& tex = t.frames[size_t(tPlain * t.fps) % t.frames.size()];
            p.drawImage(r, tex->image());
            if (t.badge)
                p.drawImage(t.badgeAt + QPointF(0, dy), t.badge->image());
        }
    };

    std::vector<double> gridMs, plainMs;
    // The two sides alternate, so a spell of load on the machine tends to fall on both. Each
    // lambda's painter ends inside its call, so finishing the drawing is timed too.
    for (int r = 0; r < ROUNDS; ++r) {
        gridMs.push_back(msPerFrame(gridFrame));
        plainMs.push_back(msPerFrame(plainFrame));
    }
    const Stats g = stats(gridMs), l = stats(plainMs), c = stats(cold), w = stats(warm);
    // The animated count printed is the one found in the built grid, not the constant asked for.
    std::printf("lobby grid: %d tiles, %d animated, band scrolling; %d rounds of %d frames, ms per frame\n", GAMES, animatedTiles,
                ROUNDS, FRAMES);
    std::printf("  framework %.3f %.3f %.3f | limit %.3f %.3f %.3f | ratio %.2f\n", g.min, g.median, g.max, l.min, l.median,
                l.max, g.median / l.median);
    std::printf("build from a %d-game list, ms: cold pool %.2f %.2f %.2f | warm pool %.2f %.2f %.2f\n", GAMES, c.min, c.median,
                c.max, w.min, w.median, w.max);
    grid->destroy();
    return 0;
}
