// Frame cost of the display framework against the plain QPainter loop that
// draws the same pictures and texts (the limit).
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

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace platform;

namespace {

constexpr int IMAGES = 500, LABELS = 50, REGIONS = 64, CELL = 48;
constexpr double FRAME = 1.0 / 60;

std::shared_ptr<TextureAtlas> makeAtlas()
{
    QImage img(8 * CELL, 8 * CELL, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < REGIONS; ++i) {
        p.setBrush(QColor::fromHsv(i * 360 / REGIONS, 200, 230));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF((i % 8) * CELL + 2, (i / 8) * CELL + 2, CELL - 4, CELL - 4), 8, 8);
    }
    p.end();
    auto atlas = std::make_shared<TextureAtlas>(Texture::fromImage(img));
    for (int i = 0; i < REGIONS; ++i)
        atlas->addRegion(QStringLiteral("r%1").arg(i), QRectF((i % 8) * CELL, (i / 8) * CELL, CELL, CELL));
    return atlas;
}

struct Placement {
    double x0, y0, x1, y1, s1;
    int region;
};

std::vector<Placement> placements()
{
    QRandomGenerator rng(42);
    std::vector<Placement> out;
    for (int i = 0; i < IMAGES; ++i)
        out.push_back({rng.bounded(1200.0), rng.bounded(660.0), rng.bounded(1200.0), rng.bounded(660.0),
                       0.8 + rng.bounded(0.4), int(rng.bounded(REGIONS))});
    return out;
}

QString labelText(int i) { return QStringLiteral("Player %1 - 1,250,000").arg(i); }

// The framework's frame: tweens advance, the stage draws into an image.
struct FrameworkScene {
    std::shared_ptr<TextureAtlas> atlas = makeAtlas();
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(1280, 720, QColor(20, 20, 40));
    Juggler juggler;
    QImage target{1280, 720, QImage::Format_ARGB32_Premultiplied};

    FrameworkScene()
    {
        for (const Placement& pl : placements()) {
            auto img = std::make_shared<Image>(atlas->getTexture(QStringLiteral("r%1").arg(pl.region)));
            img->setPosition(pl.x0, pl.y0);
            stage->addChild(img);
            auto t = std::make_shared<Tween>(img, 2.0, Transitions::EASE_IN_OUT);
            t->moveTo(pl.x1, pl.y1);
            t->setRepeatCount(0);
            t->setReverse(true);
            juggler.add(t);
        }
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
    void frame()
    {
        juggler.advanceTime(FRAME);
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
    std::vector<Placement> places = placements();
    std::vector<QStaticText> texts;
    QFont font{QStringLiteral("Noto Sans")};
    QImage target{1280, 720, QImage::Format_ARGB32_Premultiplied};
    double time = 0;

    PlainScene()
    {
        font.setPixelSize(18);
        for (int i = 0; i < LABELS; ++i) {
            QStaticText st(labelText(i));
            st.prepare(QTransform(), font);
            texts.push_back(st);
        }
    }
    void frame()
    {
        const QImage& sheet = atlas->texture()->image();
        time += FRAME;
        const double cyc = std::fmod(time, 4.0), r = cyc < 2 ? cyc / 2 : 2 - cyc / 2;
        const double e = r < 0.5 ? 0.5 * (2 * r) * (2 * r) * (2 * r) : 0.5 * (std::pow(2 * r - 2, 3) + 1) + 0.5;
        const double t6 = std::fmod(time, 6.0);
        const double a = 1 - 0.7 * (t6 < 3 ? t6 / 3 : 2 - t6 / 3);
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(QRect(0, 0, 1280, 720), QColor(20, 20, 40));
        for (const Placement& pl : places) {
            p.setTransform(QTransform::fromTranslate(pl.x0 + (pl.x1 - pl.x0) * e, pl.y0 + (pl.y1 - pl.y0) * e));
            p.drawImage(QRectF(0, 0, CELL, CELL), sheet,
                        QRectF((pl.region % 8) * CELL, (pl.region / 8) * CELL, CELL, CELL));
        }
        p.setFont(font);
        p.setPen(Qt::white);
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
    FrameworkScene scene;
    for (auto _ : state)
        scene.frame();
}

void BM_PlainQPainter(benchmark::State& state)
{
    PlainScene scene;
    for (auto _ : state)
        scene.frame();
}

// Interleaved rounds, best of each, so a busy machine slows both alike.
template <typename Scene>
double bestRound(Scene& scene, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        scene.frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

BENCHMARK(BM_DisplayFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FrameworkScene framework;
    PlainScene plain;
    double bestFramework = 1e9, bestPlain = 1e9;
    for (int round = 0; round < 15; ++round) {
        bestFramework = std::min(bestFramework, bestRound(framework, 100));
        bestPlain = std::min(bestPlain, bestRound(plain, 100));
    }
    std::printf("\ninterleaved, best of 15 rounds of 100 frames:\n"
                "framework %.3f ms/frame, plain QPainter %.3f ms/frame, ratio %.2f (target <= 1.30, < 4 ms)\n",
                bestFramework, bestPlain, bestFramework / bestPlain);
    return 0;
}
