// CPU seconds the mirvo application spends in 10 s while the signed-in
// Lobby stands (news ticker running, animated tiles on screen), against the
// development portal on loopback (as tools/run serves it, the tutorial
// switched off by the remote configuration), over the CPU seconds of a
// minimal Qt program that moves one text strip the same way
// (bench-minimal-ticker) in the same 10 s. Both run offscreen. Each round
// times the two side by side over the same seconds; prints min, median and
// max of each and the ratio of the medians (goal: at most 2).
//
//   bench-lobby-idle [rounds=5] [seconds=10]
//
// The first start signs in as a guest by tapping (the language, the avatar,
// play now); every round then starts on that storage, where the shell signs
// in from its cached record.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

struct Series {
    std::vector<double> v;
    double min() const { return *std::min_element(v.begin(), v.end()); }
    double max() const { return *std::max_element(v.begin(), v.end()); }
    double median() const
    {
        auto s = v;
        std::sort(s.begin(), s.end());
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
};

bool copyTree(const QString& from, const QString& to)
{
    QDir src(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& e : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + e.fileName();
        if (e.isDir() ? !copyTree(e.filePath(), target) : !QFile::copy(e.filePath(), target))
            return false;
    }
    return true;
}

// User and system CPU seconds of a process so far, all its threads (those
// that ended too), to the nanosecond: the clock ticks of /proc/<pid>/stat
// would count a limit of a tenth of a second in a handful of steps.
double cpuSeconds(qint64 pid)
{
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A program started for a round, standing once it printed its `ready` line.
struct Standing {
    QProcess proc;
    QByteArray ready, out;
    bool stands() const { return out.contains(ready) && proc.state() == QProcess::Running; }
};

// Starts the programs side by side, waits until each prints its `ready`
// line, lets them settle, then answers the CPU seconds each spends in the
// same `seconds` (so both meet the same machine: its load and its clock
// speed); -1 for one that did not stand. The programs are then ended.
std::vector<double> cpuWhileStanding(const std::vector<std::pair<QString, QStringList>>& programs,
                                     const std::vector<QByteArray>& ready, int settleMs, int seconds,
                                     const QProcessEnvironment& env)
{
    std::vector<std::unique_ptr<Standing>> all;
    QEventLoop loop;
    auto allStand = [&] {
        return std::all_of(all.begin(), all.end(), [](const auto& p) { return p->out.contains(p->ready); });
    };
    for (std::size_t i = 0; i < programs.size(); ++i) {
        auto p = std::make_unique<Standing>();
        Standing* raw = p.get();
        raw->ready = ready[i];
        raw->proc.setProcessEnvironment(env);
        raw->proc.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&raw->proc, &QProcess::readyReadStandardOutput, [&, raw] {
            raw->out += raw->proc.readAllStandardOutput();
            if (allStand())
                loop.quit();
        });
        QObject::connect(&raw->proc, &QProcess::readyReadStandardError, [raw] { raw->proc.readAllStandardError(); });
        QObject::connect(&raw->proc, &QProcess::finished, &loop, &QEventLoop::quit);
        all.push_back(std::move(p));
    }
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    for (std::size_t i = 0; i < programs.size(); ++i)
        all[i]->proc.start(programs[i].first, programs[i].second);
    loop.exec();
    std::vector<double> used(all.size(), -1);
    if (std::all_of(all.begin(), all.end(), [](const auto& p) { return p->stands(); })) {
        wait(settleMs);
        std::vector<double> before;
        for (const auto& p : all)
            before.push_back(cpuSeconds(p->proc.processId()));
        wait(seconds * 1000);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const double after = cpuSeconds(all[i]->proc.processId());
            if (before[i] >= 0 && after >= 0 && all[i]->proc.state() == QProcess::Running)
                used[i] = after - before[i];
        }
    }
    for (const auto& p : all) {
        p->proc.kill();
        p->proc.waitForFinished();
    }
    return used;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const QString build = MIRVO_BUILD_DIR, bin = MIRVO_BIN_DIR, packages = build + "/packages";
    const QString ca = build + "/dev-portal/ca.pem";
    const QString port = QString::number(MIRVO_DEV_PORTAL_PORT);

    QTemporaryDir work;
    // The packaged copies run (nothing newer announced); no tutorial.
    const QString remoteConfig = work.path() + "/remote-config.json";
    {
        QFile f(remoteConfig);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"rootPath":"@ROOT@","logFullPath":"@ROOT@api/r?","wsFullPath":"@ROOT@api/ws?","channelId":66,"appVersion":777,"showTutorialNewBie":false})");
    }
    QProcess portal;
    portal.setProcessChannelMode(QProcess::MergedChannels);
    portal.start(bin + "/mirvo-dev-portal",
                 {"--port", port, "--packages", packages, "--ca-out", ca, "--config", remoteConfig});
    QByteArray portalOut;
    for (int i = 0; i < 100 && !portalOut.contains("listening"); ++i) {
        portal.waitForReadyRead(100);
        portalOut += portal.readAll();
    }
    if (!portalOut.contains("listening")) {
        std::fprintf(stderr, "the development portal did not start (is tools/run running?): %s\n",
                     portalOut.constData());
        return 1;
    }
    QObject::connect(&portal, &QProcess::readyRead, [&] { portal.readAll(); });

    const QString appDir = work.path() + "/app";
    if (!copyTree(build + "/app", appDir) || !QDir().mkpath(appDir + "/Preloader"))
        return 1;
    for (const QString f : {"Preloader_full_1.zip", "Preloader_full_1.zip.sig"}) {
        QFile::remove(appDir + "/Preloader/" + f);
        if (!QFile::copy(packages + "/Preloader/" + f, appDir + "/Preloader/" + f)) {
            std::fprintf(stderr, "no packaged hub under %s\n", qPrintable(packages));
            return 1;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MIRVO_SILENT_AUDIO", "1");
    const QString storage = work.path() + "/storage";
    const QStringList shell{"--app-dir", appDir, "--storage-dir", storage, "--screen", "1280x720", "--print-marks"};

    // Sign in once, as tools/run does on empty storage, with time to spare
    // for a busy machine.
    {
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(bin + "/mirvo", shell + QStringList{"--tap", "640,560@9000", "--tap", "188,53@12000", "--tap",
                                                        "957,217@15000", "--quit-after", "22000"});
        first.waitForFinished(40000);
        wait(300);
    }
    std::printf("rounds: %d, %d s each, offscreen (CPU seconds: user + system, all threads)\n", rounds, seconds);
    Series lobby, limit;
    for (int i = 0; i < rounds; ++i) {
        // The Lobby's first frame, then the signed-in chain's requests and
        // the pictures settle; the limit stands as long.
        const std::vector<double> used = cpuWhileStanding({{bin + "/bench-minimal-ticker", {}}, {bin + "/mirvo", shell}},
                                                          {"ready\n", "mark lobby-first-frame\n"}, 6000, seconds, env);
        const double m = used[0], a = used[1];
        if (m < 0 || a < 0) {
            std::fprintf(stderr, "round %d: a program did not stand (limit %.3f, application %.3f)\n", i + 1, m, a);
            return 1;
        }
        limit.v.push_back(m);
        lobby.v.push_back(a);
        std::printf("round %d: application %.3f s, limit %.3f s (%.2f x)\n", i + 1, a, m, a / m);
        std::fflush(stdout);
    }
    auto line = [](const char* what, const Series& s) {
        std::printf("%-44s min %6.3f  median %6.3f  max %6.3f s\n", what, s.min(), s.median(), s.max());
    };
    line("limit: one text strip moving", limit);
    line("application: signed-in Lobby standing", lobby);
    std::printf("ratio of medians %.2f (goal <= 2)\n", lobby.median() / limit.median());
    portal.kill();
    portal.waitForFinished();
    return 0;
}
