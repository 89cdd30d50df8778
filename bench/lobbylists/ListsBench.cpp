/*
 * Times two Lobby routines at growing input sizes: the diff of a cached banner list against a
 * fresh one, and the cut of a mail title to two lines. Inputs are built outside the timed loops,
 * and each case reports its n for the complexity fit. main creates the Qt application before the
 * cases run.
 */
#include "lobby/data/AppData.h"
#include "lobby/popup/popupmail/PopupMail.h"
#include "platform/display/TextField.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QJsonObject banner(int n)
{
    return QJsonObject{{"k", n}, {"i", QStringLiteral("https://cdn.example.test/b/%1.png").arg(n)},
                       {"tb", QStringLiteral("https://cdn.example.test/b/%1-tb.png").arg(n)}, {"at", 101}};
}

// The cached list against a new one shifted by a tenth: new, removed and kept entries.
void BM_BannerDiff(benchmark::State& state)
{
    const int n = int(state.range(0));
    QJsonArray cached, fresh;
    for (int i = 0; i < n; ++i) {
        cached << banner(i);
        // With n = 2000 the cached keys are 0 to 1999 and the fresh ones 200 to 2199: 200 removed,
        // 200 new, 1800 kept.
        fresh << banner(i + n / 10);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(mirvo::lobby::AppData::checkDiffDataBannerCache(cached, fresh));
    state.SetComplexityN(n);
}
BENCHMARK(BM_BannerDiff)->Arg(2000)->Arg(4000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_MailTitleCut(benchmark::State& state)
{
    const int n = int(state.range(0));
    // The phrase is 49 characters; n = 2000 gives 41 repeats, 2009 characters, cut to exactly
    // 2000.
    const QString title = QStringLiteral("Reward for the spring fishing cup, claim it soon ").repeated(n / 49 + 1).left(n);
    platform::TextFormat format;
    format.font = QStringLiteral("UTM Swiss Condensed");
    format.size = 24;
    platform::TextField field(650, 92, {}, format);
    field.setWordWrap(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(mirvo::lobby::MailItem::cutToTwoLines(field, title));
    state.SetComplexityN(n);
}
BENCHMARK(BM_MailTitleCut)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
