// Times the mirvo executable from process start to the first painted frame
// of the hub (and of the Lobby, once it is built), on a first run (empty
// storage) and a warm start (storage of a finished start), against the
// development portal (mirvo-dev-portal) on loopback serving the real hub's
// packages and announcing the patches tools/run announces (a first run
// downloads, verifies and installs them). The limit: a minimal Qt program that makes one
// HTTPS request to the same portal and paints one frame. The marks are the
// application's own diagnostic lines (--print-marks). Prints min, median and
// max of each series, the ratios of the medians and each round's own ratio;
// each round runs the three programs back to back, so the ratios compare like
// with like, and the load average says how busy the machine was.
//
//   bench-shell-startup [runs=15] [build-dir]
//
// build-dir (default: this build) times another build's bin/, app/ and
// packages/ (a saved copy, for before/after rounds; point LD_LIBRARY_PATH at
// its lib/).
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
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Runs a program until it has printed every mark in `marks`; answers the
// milliseconds from the start request to each mark (missing marks absent).
// The program is then ended: the figures stop at the marks.
std::map<QByteArray, double> timeToMarks(const QString& program, const QStringList& args,
                                         const QList<QByteArray>& marks, const QProcessEnvironment& env,
                                         bool letItFinish = false)
{
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QElapsedTimer clock;
    std::map<QByteArray, double> at;
    QByteArray out;
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, [&] {
        out += proc.readAllStandardOutput();
        const double now = clock.nsecsElapsed() / 1e6;
        for (const QByteArray& m : marks)
            if (!at.count(m) && out.contains("mark " + m + "\n"))
                at[m] = now;
        if (at.size() == size_t(marks.size()))
            loop.quit();
    });
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    proc.start(program, args);
    loop.exec();
    if (!letItFinish || !proc.waitForFinished(10000)) {
        proc.kill();
        proc.waitForFinished();
    }
    return at;
}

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

// The three load averages of /proc/loadavg.
QByteArray loadAverage()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + " " + parts[1] + " " + parts[2] : QByteArray("unknown");
}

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString build = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(MIRVO_BUILD_DIR);
    const QString bin = argc > 2 ? build + "/bin" : QString(MIRVO_BIN_DIR);
    const QString packages = build + "/packages";
    // Where the shell was built to look for the portal's authority (a saved
    // copy of this build looks there too).
    const QString ca = QString(MIRVO_BUILD_DIR) + "/dev-portal/ca.pem";
    const QString port = QString::number(MIRVO_DEV_PORTAL_PORT);
    const QString configUrl = QString("https://127.0.0.1:%1/korvel/v1_0_0/config_live_v1_0_0.json").arg(port);

    QTemporaryDir work;
    // tools/run's configuration for the real hub: a newer hub (v3) and loading
    // scene (v2) than the first copies, so a first run downloads their
    // patches, verifies and installs them before the Lobby; a warm start
    // finds them installed.
    const QString remoteConfig = work.path() + "/remote-config.json";
    {
        QFile f(remoteConfig);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"rootPath":"@ROOT@","logFullPath":"@ROOT@api/r?","wsFullPath":"@ROOT@api/ws?","channelId":66,)"
                R"("appVersion":777,"modules":{"Preloader":{"vn":3},"LoadingScene":{"vn":2}}})");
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
    // The portal's request lines are not needed; keep its pipe drained.
    QObject::connect(&portal, &QProcess::readyRead, [&] { portal.readAll(); });

    // The application folder as tools/run makes it: every first copy the
    // build placed, and the hub's packaged copy.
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

    // The Lobby's first painted frame is timed once the Lobby is built (the
    // application folder holds a stand-in until then) and prints its mark
    // ("lobby-first-frame"); until then only the hub's.
    QList<QByteArray> marks{"hub-first-frame"};
    const bool haveLobby = MIRVO_HAVE_LOBBY;
    if (haveLobby)
        marks << "lobby-first-frame";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto shellArgs = [&](const QString& storage, bool finish = false) {
        QStringList a{"--app-dir", appDir, "--storage-dir", storage, "--screen", "1280x720", "--print-marks"};
        if (finish)
            a << "--quit-after" << "2500";
        return a;
    };

    // One finished start gives the warm storage.
    const QString warm = work.path() + "/warm";
    if (timeToMarks(bin + "/mirvo", shellArgs(warm, true), marks, env, true).size() != size_t(marks.size())) {
        std::fprintf(stderr, "the shell did not reach its marks\n");
        return 1;
    }

    const QByteArray loadBefore = loadAverage();
    Series minimal;
    std::map<QByteArray, Series> first, warmRuns;
    // Each round's own ratios (its time over the limit's time of the same
    // round): on a shared machine they vary less than the medians do.
    std::map<QByteArray, Series> firstRatio, warmRatio;
    for (int i = 0; i < runs; ++i) {
        const auto m = timeToMarks(bin + "/bench-minimal-frame", {configUrl, ca}, {"first-frame"}, env);
        const QString fresh = work.path() + "/fresh" + QString::number(i);
        const auto f = timeToMarks(bin + "/mirvo", shellArgs(fresh), marks, env);
        QDir(fresh).removeRecursively();
        const auto w = timeToMarks(bin + "/mirvo", shellArgs(warm), marks, env);
        if (m.size() != 1 || f.size() != size_t(marks.size()) || w.size() != size_t(marks.size())) {
            std::fprintf(stderr, "run %d did not reach its marks\n", i + 1);
            return 1;
        }
        minimal.v.push_back(m.at("first-frame"));
        for (const QByteArray& mark : marks) {
            first[mark].v.push_back(f.at(mark));
            warmRuns[mark].v.push_back(w.at(mark));
            firstRatio[mark].v.push_back(f.at(mark) / m.at("first-frame"));
            warmRatio[mark].v.push_back(w.at(mark) / m.at("first-frame"));
        }
    }
    const QByteArray loadAfter = loadAverage();
    auto line = [&](const char* what, const Series& s, const Series& r) {
        std::printf("%-42s min %7.1f  median %7.1f  max %7.1f ms  ratio %.2f  (per round %.2f / %.2f / %.2f)\n", what,
                    s.min(), s.median(), s.max(), s.median() / minimal.median(), r.min(), r.median(), r.max());
    };
    std::printf("runs: %d (process start to the mark; ratio: median over the limit's median; per round: min / "
                "median / max of each round's time over that round's limit)\n",
                runs);
    std::printf("load average (1, 5, 15 min) before: %s; after: %s; %d cores\n", loadBefore.constData(),
                loadAfter.constData(), QThread::idealThreadCount());
    std::printf("%-42s min %7.1f  median %7.1f  max %7.1f ms\n", "limit: one HTTPS request, one frame", minimal.min(),
                minimal.median(), minimal.max());
    line("warm start -> hub first painted frame", warmRuns["hub-first-frame"], warmRatio["hub-first-frame"]);
    line("first run  -> hub first painted frame", first["hub-first-frame"], firstRatio["hub-first-frame"]);
    if (haveLobby) {
        line("warm start -> Lobby first painted frame", warmRuns["lobby-first-frame"], warmRatio["lobby-first-frame"]);
        line("first run  -> Lobby first painted frame", first["lobby-first-frame"], firstRatio["lobby-first-frame"]);
    } else {
        std::printf("Lobby first painted frame: not timed (the Lobby is not built yet)\n");
    }
    portal.kill();
    portal.waitForFinished();
    return 0;
}
