// Frame cost of the display framework against the plain QPainter loop that
// draws the same pictures and texts (the limit), at 500, 2,000 and 10,000
// moving images; and 200 alpha-masked images out of 2,000 against the same
// scene unmasked, with masks that move inside their images (the layer is
// composed again every frame) and with masks that move with them (the layer
// is kept). A framework frame is what the application's frame does: the
// tweens advance, the frame's walk finds what changed, the stage draws.
// Prints min, median and max of interleaved rounds and the ratio of the
// medians.
//
//   bench-display [--benchmark_filter=...]   (Google Benchmark runs first)
//   bench-display --profile framework|plain|masked|moving IMAGES FRAMES
//                 (one scene only, for perf or callgrind)
//   bench-display --compare IMAGES   (the interleaved rounds at one size only)
//   bench-display --masks            (the masked rounds only)
#include "platform/display/Image.h"
#include "platform/display/Juggler.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextureAtlas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QStaticText>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

// REGIONS has to stay 64 while the sheet is laid out as 8 x 8 cells: makeAtlas and the plain loop
// both turn a region number into a cell with % 8 and / 8.
constexpr int LABELS = 50, REGIONS = 64, CELL = 48, MASKED = 200;
// Both scenes step by this fixed time and not by the wall clock, so a slow machine still draws the
// same sequence of frames.
constexpr double FRAME = 1.0 / 60;

std::shared_ptr<TextureAtlas> makeAtlas()
{
    QImage img(8 * CELL, 8 * CELL, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size holds undefined pixels, and the gaps between the rounded
    // squares are not painted below.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < REGIONS; ++i) {
        p.setBrush(QColor::fromHsv(i * 360 / REGIONS, 200, 230));
        p.setPen(Qt::NoPen);
        // The square is inset by 2 px on each side, so its antialiased edge stays inside its own
        // cell. Region 9 has column 1 and row 1: its cell starts at (48, 48) and its 44 px square
        // at (50, 50).
        p.drawRoundedRect(QRectF((i % 8) * CELL + 2, (i / 8) * CELL + 2, CELL - 4, CELL - 4), 8, 8);
    }
    p.end();
    auto atlas = std::make_shared<TextureAtlas>(Texture::fromImage(img));
    // The names r0 to r63 are the ones FrameworkScene builds from Placement::region to look its
    // textures up.
    for (int i = 0; i < REGIONS; ++i)
        atlas->addRegion(QStringLiteral("r%1").arg(i), QRectF((i % 8) * CELL, (i / 8) * CELL, CELL, CELL));
    return atlas;
}

// One picture's path from (x0, y0) to (x1, y1) and the atlas cell it shows, 0 to 63. Both scenes
// are built from the same list, so they move the same pictures along the same lines.
struct Placement {
    double x0, y0, x1, y1, s1;
    int region;
};

std::vector<Placement> placements(int images)
{
    // The fixed seed gives every call the same sequence, and the braces below evaluate the draws
    // from left to right, so the two scenes get equal lists. Starts and ends stay below 1200 and
    // 660, so a 48 px picture drawn there lies wholly inside 1280 x 720.
    QRandomGenerator rng(42);
    std::vector<Placement> out;
    for (int i = 0; i < images; ++i)
        out.push_back({rng.bounded(1200.0), rng.bounded(660.0), rng.bounded(1200.0), rng.bounded(660.0),
                       0.8 + rng.bounded(0.4), int(rng.bounded(REGIONS))});
    return out;
}

QString labelText(int i) { return QStringLiteral("Player %1 - 1,250,000").arg(i); }

// The framework's frame: tweens advance, the stage draws into an image.
struct FrameworkScene {
    std::shared_ptr<TextureAtlas> atlas = makeAtlas();
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(1280, 720, QColor(20, 20, 40));
    // Each scene has its own juggler, as several scenes are alive at once in the comparisons and a
    // frame of one must not move the others.
    Juggler juggler;
    QImage target{1280, 720, QImage::Format_ARGB32_Premultiplied};

    // `masked`: that many of the images (spread evenly) carry a soft round
    // alpha mask in their own space; `moving`: each mask slides to and fro
    // inside its image.
    explicit FrameworkScene(int images, int masked = 0, bool moving = false)
    {
        // A white disc 40 px wide on a transparent cell. The masks share this one texture, but
        // each masked picture gets an Image of its own.
        QImage round(CELL, CELL, QImage::Format_ARGB32_Premultiplied);
        round.fill(Qt::transparent);
        {
            QPainter p(&round);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(4, 4, CELL - 8, CELL - 8));
        }
        const TexturePtr maskTexture = Texture::fromImage(round);
        // The distance between masked pictures: 2000 images with 200 masks give 10, so pictures 0,
        // 10 and so on up to 1990 are masked. With fewer images than masks the division gives 0
        // and no picture is masked.
        const int step = masked > 0 ? images / masked : 0;
        int index = 0;
        for (const Placement& pl : placements(images)) {
            auto img = std::make_shared<Image>(atlas->getTexture(QStringLiteral("r%1").arg(pl.region)));
            img->setPosition(pl.x0, pl.y0);
            // Testing step first keeps the modulo from dividing by zero. The last test caps the
            // number of masks when the division leaves a remainder: with 2050 images step is still
            // 10, and picture 2000 gives 200, which is not below 200.
            if (step > 0 && index % step == 0 && index / step < masked) {
                auto mask = std::make_shared<Image>(maskTexture);
                img->setMask(mask);
                if (moving) {
                    mask->setPosition(-8, -6);
                    // The duration grows with the index, from 1.5 s for picture 0 to 3.49 s for
                    // picture 1990, so the masks do not move in step with each other or with the 2
                    // s tweens of their images.
                    auto slide = std::make_shared<Tween>(mask, 1.5 + 0.001 * index, Transitions::EASE_IN_OUT);
                    slide->moveTo(8, 6);
                    slide->setRepeatCount(0);
                    slide->setReverse(true);
                    juggler.add(slide);
                }
            }
            ++index;
            stage->addChild(img);
            // PlainScene::frame computes this same motion by hand, 2 s out and 2 s back, so a
            // change of duration or transition here has to be made there too.
            auto t = std::make_shared<Tween>(img, 2.0, Transitions::EASE_IN_OUT);
            t->moveTo(pl.x1, pl.y1);
            t->setRepeatCount(0);
            t->setReverse(true);
            juggler.add(t);
        }
        // The labels join the stage after the images, as the plain loop draws its texts last. Four
        // columns of 320 px put label 49 in column 1 of row 12, at (320, 680), still inside the
        // 720 px height with its 30 px field.
        for (int i = 0; i < LABELS; ++i) {
            auto tf = std::make_shared<TextField>(300, 30, labelText(i), TextFormat{"UTM Neo Sans Intel", 18, Qt::white});
            tf->setPosition((i % 4) * 320, 20 + (i / 4) * 55);
            stage->addChild(tf);
            auto t = std::make_shared<Tween>(tf, 3.0);
            t->fadeTo(0.3);
            t->setRepeatCount(0);
            t->setReverse(true);
            juggler.add(t);
        }
    }
    // The tweens advance first, so that the damage walk and the drawing both see this frame's
    // positions. Being kept out of line, the function shows up under its own name in a profiler.
    [[gnu::noinline]] void frame()
    {
        juggler.advanceTime(FRAME);
        // The walk is part of a frame's cost, so it is timed although its result does not narrow
        // the drawing: the painter below gets no clip.
        benchmark::DoNotOptimize(stage->takeDamage());
        QPainter p(&target);
        stage->render(p, QTransform());
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
};

// The limit: the same pictures and texts drawn straight with QPainter, the
// animation computed inline.
struct PlainScene {
    std::shared_ptr<TextureAtlas> atlas = makeAtlas();
    std::vector<Placement> places;
    std::vector<QStaticText> texts;
    QFont font{QStringLiteral("Noto Sans")};
    QImage target{1280, 720, QImage::Format_ARGB32_Premultiplied};
    double time = 0;

    explicit PlainScene(int images) : places(placements(images))
    {
        font.setPixelSize(18);
        for (int i = 0; i < LABELS; ++i) {
            QStaticText st(labelText(i));
            // The layout is worked out here, with the pixel size already set, so that the first
            // timed frame does not pay for it.
            st.prepare(QTransform(), font);
            texts.push_back(st);
        }
    }
    [[gnu::noinline]] void frame()
    {
        const QImage& sheet = atlas->texture()->image();
        time += FRAME;
        // r runs from 0 to 1 and back over 4 s: at 1 s it is 0.5, at 2 s it is 1 and at 3 s it is
        // 0.5 again.
        const double cyc = std::fmod(time, 4.0), r = cyc < 2 ? cyc / 2 : 2 - cyc / 2;
        // A cubic ease in and out of r: 0.25 gives 0.0625, 0.75 gives 0.9375, and both branches
        // meet at 0.5.
        const double e = r < 0.5 ? 0.5 * (2 * r) * (2 * r) * (2 * r) : 0.5 * (std::pow(2 * r - 2, 3) + 1) + 0.5;
        const double t6 = std::fmod(time, 6.0);
        // The labels' opacity falls from 1 to 0.3 in 3 s and climbs back in the next 3 s, as their
        // tween does in FrameworkScene; at 1.5 s it is 0.65.
        const double a = 1 - 0.7 * (t6 < 3 ? t6 / 3 : 2 - t6 / 3);
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The opaque fill wipes the previous frame from the reused target. It comes before any
        // transform or opacity is set, so it covers the whole image at full strength.
        p.fillRect(QRect(0, 0, 1280, 720), QColor(20, 20, 40));
        for (const Placement& pl : places) {
            // setTransform replaces the previous matrix, so the offsets do not add up from picture
            // to picture and no save and restore is needed.
            p.setTransform(QTransform::fromTranslate(pl.x0 + (pl.x1 - pl.x0) * e, pl.y0 + (pl.y1 - pl.y0) * e));
            p.drawImage(QRectF(0, 0, CELL, CELL), sheet,
                        QRectF((pl.region % 8) * CELL, (pl.region / 8) * CELL, CELL, CELL));
        }
        p.setFont(font);
        p.setPen(Qt::white);
        // Set after the pictures, so that only the texts fade; the next frame's new painter starts
        // at full opacity again.
        p.setOpacity(a);
        for (int i = 0; i < LABELS; ++i) {
            p.setTransform(QTransform::fromTranslate((i % 4) * 320, 20 + (i / 4) * 55));
            p.drawStaticText(QPointF(60, 4), texts[i]);
        }
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
};

void BM_DisplayFrame(benchmark::State& state)
{
    // The scene is built before the timing loop, so atlas, tweens and texts are not part of the
    // measured time.
    FrameworkScene scene(int(state.range(0)));
    for (auto _ : state)
        scene.frame();
}

void BM_PlainQPainter(benchmark::State& state)
{
    PlainScene scene(int(state.range(0)));
    for (auto _ : state)
        scene.frame();
}

void BM_DisplayFrameMasked(benchmark::State& state)
{
    // Argument 0 leaves the masks at rest inside their images, and 1 makes them slide.
    FrameworkScene scene(2000, MASKED, state.range(0) != 0);
    for (auto _ : state)
        scene.frame();
}

// ms per frame of one round.
template <typename Scene>
double round(Scene& scene, int frames)
{
    // The result is the mean over the round, and frames must be above zero. A scene keeps its
    // animation time between calls, so a later round continues where the last one stopped.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        scene.frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

struct Series {
    std::vector<double> v;
    double at(double q) const
    {
        auto s = v;
        std::sort(s.begin(), s.end());
        // Picks the nearest rank from a sorted copy, which must not be empty. With 9 rounds, 0.5
        // gives 4.5, cut to index 4, the middle; 0 gives index 0 and 1 gives index 8.
        return s[size_t(q * (s.size() - 1) + 0.5)];
    }
};

// Interleaved rounds, so a busy machine slows both sides alike.
template <typename A, typename B>
void compare(const char* what, A& a, B& b, int frames, double target)
{
    Series sa, sb, ratios;
    for (int r = 0; r < 9; ++r) {
        sa.v.push_back(round(a, frames));
        sb.v.push_back(round(b, frames));
        ratios.v.push_back(sa.v.back() / sb.v.back());
    }
    // The main ratio divides the two medians, while the range in brackets comes from ratios taken
    // within single rounds. The target is printed for the reader and does not affect the exit
    // code.
    std::printf("%-34s %7.3f %7.3f %7.3f | %7.3f %7.3f %7.3f ms | ratio %.2f (rounds %.2f..%.2f, target <= %.2f)\n",
                what, sa.at(0), sa.at(0.5), sa.at(1), sb.at(0), sb.at(0.5), sb.at(1), sa.at(0.5) / sb.at(0.5),
                ratios.at(0), ratios.at(1), target);
}

BENCHMARK(BM_DisplayFrame)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainQPainter)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DisplayFrameMasked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so the default has
    // to be set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--profile") == 0) {
        const int images = std::atoi(argv[3]), frames = std::atoi(argv[4]);
        const std::string scene = argv[2];
        // Any name other than plain runs the framework scene, and one that is neither masked nor
        // moving runs it without masks.
        if (scene == "plain") {
            PlainScene s(images);
            std::printf("%.3f ms per frame\n", round(s, frames));
        } else {
            FrameworkScene s(images, scene == "masked" || scene == "moving" ? MASKED : 0, scene == "moving");
            std::printf("%.3f ms per frame\n", round(s, frames));
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) {
        const int images = std::atoi(argv[2]);
        FrameworkScene framework(images);
        PlainScene plain(images);
        compare("framework vs plain QPainter", framework, plain, images >= 10000 ? 20 : 60,
                images > 2000 ? 1.25 : 1.15);
        return 0;
    }
    // The unmasked scene serves as the limit for both comparisons. The three scenes are built in
    // full before the first round is timed.
    auto masks = [] {
        FrameworkScene moving(2000, MASKED, true), kept(2000, MASKED), unmasked(2000);
        compare("200 of 2000 masked, masks moving", moving, unmasked, 60, 1.30);
        compare("200 of 2000 masked, masks kept", kept, unmasked, 60, 1.30);
    };
    if (argc == 2 && std::strcmp(argv[1], "--masks") == 0) {
        masks();
        return 0;
    }
    // The project's own modes have returned by now, so Google Benchmark parses only the arguments
    // of a full run. Its filter does not affect the interleaved rounds that follow.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\ninterleaved, 9 rounds each: min median max (framework | limit), ratio of medians\n");
    const std::pair<int, double> sizes[] = {{500, 1.15}, {2000, 1.25}, {10000, 1.25}};
    for (const auto& [images, target] : sizes) {
        FrameworkScene framework(images);
        PlainScene plain(images);
        // The array has to live until compare returns, as constData points into it.
        const QByteArray what = QByteArray::number(images) + " images vs plain QPainter";
        compare(what.constData(), framework, plain, images >= 10000 ? 20 : 60, target);
    }
    masks();
    return 0;
}
