// The whole Lobby's scrolled frame with 50, 200, 2,000 and 10,000 games in
// its grid, against the 50-game frame (the limit: a frame must not grow with
// the games that are not on screen). Every list starts with the same group
// of 50 games and the band scrolls within it, so each size shows the same
// screens; the other games lie below, in three more groups. A frame is what the frame driver runs:
// the clock's timers, the band moved by the finger, the tween clock, the
// stage's ENTER_FRAME and the stage drawn into a 1280 x 720 image. Also the
// grid's build from each list with the tile pool cold (the first list of a
// new Lobby) and warm (the same list again, as the fetched list follows the
// cached one). Each round builds every size afresh in turn, so the sizes are
// paired; prints min, median and max of the rounds.
//
//   bench-lobby-grid-sizes [rounds] [sizes...]
#include "support/FakeHub.h"

#include "general/state/AppInfo.h"
#include "general/state/UserInfo.h"
#include "general/widgets/PlaceholderArt.h"
#include "lobby/Lobby.h"
#include "lobby/components/Middle.h"
#include "lobby/data/AppData.h"
#include "lobby/data/LobbyManifest.h"
#include "lobby/popup/popuplogin/LoginApi.h"
#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/SharedStore.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace mirvo::lobby;

namespace {

constexpr int FRAMES = 120, SETTLE_FRAMES = 150;
constexpr double FRAME = 1.0 / 60;
// A steady drag: the band moves this far each frame, back and forth over the
// top SPAN of the list, which the first group fills.
constexpr double SPEED = 24, SPAN = 1700;
constexpr int FIRST_GROUP = 50;

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return platform::json::parseObject(f.readAll()).value_or(QJsonObject());
}

QString asset(const QString& rel) { return QStringLiteral(MIRVO_SOURCE_DIR "/assets/") + rel; }

// The Lobby's own art, layout and texts; no web service, so the Lobby shows
// what it is fed.
class BenchHub : public testhub::FakeHub {
public:
    BenchHub()
    {
        mirvo::PlaceholderArt::install(assets, "LoadingSceneArtForBench", readJson(asset("LoadingScene/res/LoadingSceneArt.json")));
        assets.addObject("LobbyArt", readJson(asset("Lobby/res/LobbyArt.json")));
        assets.addObject("LobbyGridArt", readJson(asset("Lobby/res/LobbyGridArt.json")));
    }
    QJsonObject configLobby() const override { return readJson(asset("Lobby/Lobby.json")); }
    mirvo::UserInfo* userInfo() override { return mirvo::UserInfo::signedInPlayer(); }
};

// The first group of 50 games, the rest in three groups below; one game in
// seven animated, one in seven with the hot badge.
QJsonArray gameList(int games)
{
    const int animatedIds[] = {514, 467, 464, 463, 500};
    const int stills[] = {209, 444, 450, 458, 465, 424, 473, 480, 481, 600, 470, 471};
    const char* names[] = {"t_5", "t_3", "t_2", "t_4"};
    QJsonArray groups;
    int made = 0;
    const int first = std::min(games, FIRST_GROUP), rest = games - first;
    for (int g = 0; g < 4; ++g) {
        QJsonArray data;
        const int count = g == 0 ? first : rest / 3 + (g - 1 < rest % 3 ? 1 : 0);
        if (count == 0)
            continue;
        for (int i = 0; i < count; ++i, ++made) {
            const bool animated = made % 7 == 3;
            const int id = animated ? animatedIds[made % 5] : stills[made % 12];
            data.append(QJsonObject{{"gi", id}, {"sgt", 10}, {"sg", animated ? 13 : (made % 7 == 0 ? 1 : 0)}, {"on", i + 1}});
        }
        groups.append(QJsonObject{{"name", names[g]}, {"data", data}});
    }
    return groups;
}

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Round {
    double frame = 0, cold = 0, warm = 0;
};

// One size: a new signed-out Lobby, its grid fed twice, the pool's fade-in
// waited out, then FRAMES scrolled frames timed.
Round measure(BenchHub& hub, int games, QImage& target)
{
    auto& app = mirvo::AppInfo::getInstance();
    auto& clock = platform::Clock::instance();
    auto stage = std::make_shared<platform::Stage>(1280, 720);
    auto lobby = std::make_shared<Lobby>(&hub, nullptr);
    stage->addChild(lobby);
    lobby->enter(nullptr);
    const QJsonArray list = gameList(games);
    AppData::setListGames(list);
    Round r;
    auto t0 = std::chrono::steady_clock::now();
    lobby->middle->updateNewGamesData(list);
    r.cold = msSince(t0);
    t0 = std::chrono::steady_clock::now();
    lobby->middle->updateNewGamesData(list);
    r.warm = msSince(t0);

    auto frame = [&](double scroll) {
        clock.advance(FRAME * 1000);
        if (scroll >= 0)
            lobby->middle->scrollContainer()->setVerticalScrollPosition(scroll);
        platform::Juggler::main().advanceTime(FRAME);
        stage->advanceTime(FRAME);
        QPainter p(&target);
        stage->render(p, QTransform());
    };
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        frame(-1);

    auto& band = *lobby->middle->scrollContainer();
    band.validate();
    const double span = std::min(SPAN, band.maxVerticalScrollPosition());
    const double from = 0;
    band.setVerticalScrollPosition(from);
    double at = 0, step = SPEED;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES; ++i) {
        if (at + step > span || at + step < 0)
            step = -step;
        at += step;
        frame(from + at);
    }
    r.frame = msSince(t0) / FRAMES;

    lobby->clear();
    lobby->removeFromParent(true);
    lobby.reset();
    stage.reset();
    platform::Juggler::main().purge();
    app.setKeyLanguage("en");
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {50, 200, 2000, 10000};

    QTemporaryDir appDir, storage;
    platform::AppFolders::setApplicationDirectory(appDir.path());
    platform::AppFolders::setApplicationStorageDirectory(storage.path());
    platform::SharedStore::resetAll();
    platform::ProtectedStore::resetAll();
    platform::Clock::instance().useVirtual();

    BenchHub hub;
    hub.config = *platform::json::parseObject(R"({
        "channelId": 66, "appVersion": 777,
        "LANG_CODE": {"VIETNAM": "vi", "KHMER": "km", "MYANMAR": "my", "ENGLISH": "en", "PHILIPPINES": "ph"}
    })");
    auto& app = mirvo::AppInfo::getInstance();
    app.setConfigObj(std::make_shared<QJsonObject>(hub.config));
    app.setKeyLanguage("en");
    app.setIsChooseLanguage(true);
    mirvo::UserInfo::makeSignedInPlayer(66, &hub);

    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::vector<Round>> results(sizes.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t s = 0; s < sizes.size(); ++s)
            results[s].push_back(measure(hub, sizes[s], target));

    std::printf("whole Lobby, grid scrolling %.0f px a frame over the first %d games; %d rounds of %d frames; ms (min median "
                "max)\n",
                SPEED, FIRST_GROUP, rounds, FRAMES);
    std::vector<double> base;
    for (const Round& x : results[0])
        base.push_back(x.frame);
    const double baseMedian = stats(base).median;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        std::vector<double> frame, cold, warm, ratio;
        for (std::size_t r = 0; r < results[s].size(); ++r) {
            frame.push_back(results[s][r].frame);
            cold.push_back(results[s][r].cold);
            warm.push_back(results[s][r].warm);
        }
        const Stats f = stats(frame), c = stats(cold), w = stats(warm);
        std::printf("%6d games: frame %.3f %.3f %.3f (x%.2f of %d) | build cold %.2f %.2f %.2f | warm %.2f %.2f %.2f\n",
                    sizes[s], f.min, f.median, f.max, f.median / baseMedian, sizes[0], c.min, c.median, c.max, w.min,
                    w.median, w.max);
    }
    return 0;
}
