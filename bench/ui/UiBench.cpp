/*
 * Times three things with Google Benchmark: the platform's GIF decoder, Qt's own GIF reader on the
 * same bytes as a yardstick, and the drawing of a long scrolling list. Each benchmark builds its
 * input ahead of its timing loop, so only the loop body is measured. The list is drawn into an
 * in-memory image, and main sets up Qt before the benchmarks run.
 */
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/gif/GifDecoder.h"
#include "platform/ui/Label.h"
#include "platform/ui/List.h"
#include "support/GifWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QByteArray animatedGif()
{
    std::vector<testsupport::GifWriterFrame> frames;
    for (int i = 0; i < 30; ++i) {
        QImage img(240, 240, QImage::Format_ARGB32);
        // The hue climbs 12 degrees per frame, from 0 to 348, which stays inside the 0 to 359 that
        // fromHsv accepts and gives each frame its own background.
        img.fill(QColor::fromHsv(i * 12, 160, 220));
        QPainter p(&img);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(120 + 80 * std::cos(i * 0.2), 120 + 80 * std::sin(i * 0.2)), 30, 30);
        // Painting ends before the image is copied into the list, so the copy can share the
        // pixels; QImage makes a deep copy while a painter is active.
        p.end();
        frames.push_back({img, {0, 0}, 4, 1});
    }
    return testsupport::writeGif(240, 240, frames);
}

void BM_GifDecoder(benchmark::State& state)
{
    const QByteArray bytes = animatedGif();
    for (auto _ : state) {
        auto r = platform::GifDecoder::decode(bytes);
        benchmark::DoNotOptimize(r.frames.size());
    }
    state.SetLabel("240x240, 30 frames");
}
BENCHMARK(BM_GifDecoder)->Unit(benchmark::kMillisecond);

void BM_QtGifReader(benchmark::State& state)
{
    QByteArray bytes = animatedGif();
    for (auto _ : state) {
        // Buffer and reader are new in each pass, because a reader that has gone through the last
        // frame yields nothing more.
        QBuffer buf(&bytes);
        QImageReader reader(&buf, "gif");
        int n = 0;
        QImage img;
        while (reader.read(&img))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetLabel("reference: Qt's reader, same file");
}
BENCHMARK(BM_QtGifReader)->Unit(benchmark::kMillisecond);

class Row : public platform::ListItemRenderer {
public:
    Row()
    {
        setBackgroundSkin(std::make_shared<platform::Quad>(10, 10, QColor(40, 40, 60)));
        m_label = std::make_shared<platform::Label>();
        m_label->setFontSize(22);
        m_label->setColor(Qt::white);
        addChild(m_label);
    }
    void setData(const QJsonValue& item, int index) override
    {
        ListItemRenderer::setData(item, index);
        m_label->setText(item.toString());
    }

private:
    std::shared_ptr<platform::Label> m_label;
};

void BM_ListScrollFrame(benchmark::State& state)
{
    auto stage = std::make_shared<platform::Stage>();
    auto list = std::make_shared<platform::List>();
    list->setSize(1280, 720);
    list->setItemHeight(60);
    list->setItemRendererFactory([] { return std::make_shared<Row>(); });
    QJsonArray items;
    for (int i = 0; i < 1000; ++i)
        items.append(QStringLiteral("Player %1 — 12,345,678 coins").arg(i));
    list->setDataProvider(items);
    stage->addChild(list);
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double pos = 0;
    for (auto _ : state) {
        // 37 shares no factor with the row height of 60, so the offset into a row keeps changing:
        // 37, 14, 51, 28 and so on.
        pos += 37; // more than half a row per frame
        if (pos > list->maxVerticalScrollPosition())
            pos = 0;
        list->setVerticalScrollPosition(pos);
        QPainter p(&frame);
        stage->render(p, QTransform());
    }
    state.SetLabel("1000 rows, 1280x720, budget 16.7 ms");
}
BENCHMARK(BM_ListScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
