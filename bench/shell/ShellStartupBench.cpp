// Times the mirvo executable from process start to the hub's first frame, on
// a first run (empty storage) and a warm start (storage of a finished start),
// against the test portal on the development port with the stand-in
// Preloader packages; and, as the limit, a minimal Qt program that opens an
// offscreen window and draws one frame. Prints the medians and the ratios.
//
//   bench-shell-startup [runs=15]
#include "TestPortal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs a program until it prints `mark`; answers the milliseconds from the
// start request to the mark, or -1.
double timeToMark(const QString& program, const QStringList& args, const QByteArray& mark,
                  const QProcessEnvironment& env)
{
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QElapsedTimer clock;
    double at = -1;
    QByteArray out;
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, [&] {
        out += proc.readAllStandardOutput();
        if (at < 0 && out.contains(mark)) {
            at = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    proc.start(program, args);
    loop.exec();
    if (!proc.waitForFinished(5000)) {
        proc.kill();
        proc.waitForFinished();
    }
    return at;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString bin = MIRVO_BIN_DIR;
    const QString packages = MIRVO_STANDIN_PACKAGES;

    testportal::TestPortal portal;
    if (!portal.listenOn(0, MIRVO_DEV_PORTAL_PORT)) {
        std::fprintf(stderr, "port %d is taken (is tools/run running?)\n", MIRVO_DEV_PORTAL_PORT);
        return 1;
    }
    QDir().mkpath(QFileInfo(MIRVO_DEV_PORTAL_CA).absolutePath());
    QFile ca(MIRVO_DEV_PORTAL_CA);
    if (!ca.open(QIODevice::WriteOnly) || ca.write(testportal::TestPortal::caCertificatePem()) < 0)
        return 1;
    ca.close();
    const QString root = portal.httpsUrl("/");
    const QByteArray config = QString(R"({"rootPath":"%1","logFullPath":"%1api/r?","channelId":66,"appVersion":777,
        "modules":{"Preloader":{"v":3,"vn":3}}})").arg(root).toUtf8();
    portal.putFile("/korvel/v1_0_0/config_live_v1_0_0.json", config);
    portal.serveFolder(packages);
    portal.addHandler("/api/r", [](const testportal::Request&) { return testportal::Response::text(""); });

    QTemporaryDir work;
    const QString appDir = work.path() + "/app";
    QDir().mkpath(appDir + "/Preloader");
    for (const QString f : {"Preloader_full_1.zip", "Preloader_full_1.zip.sig"})
        QFile::copy(packages + "/Preloader/" + f, appDir + "/Preloader/" + f);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MIRVO_STANDIN_EXIT_ON_FIRST_FRAME", "1");
    auto shellArgs = [&](const QString& storage) {
        return QStringList{"--app-dir", appDir, "--storage-dir", storage, "--screen", "1280x720"};
    };

    // One finished start gives the warm storage.
    const QString warm = work.path() + "/warm";
    if (timeToMark(bin + "/mirvo", shellArgs(warm), "hub-first-frame", env) < 0) {
        std::fprintf(stderr, "the shell did not reach the hub's first frame\n");
        return 1;
    }

    std::vector<double> minimal, first, warmRuns;
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(timeToMark(bin + "/bench-minimal-frame", {}, "first-frame", env));
        const QString fresh = work.path() + "/fresh" + QString::number(i);
        first.push_back(timeToMark(bin + "/mirvo", shellArgs(fresh), "hub-first-frame", env));
        warmRuns.push_back(timeToMark(bin + "/mirvo", shellArgs(warm), "hub-first-frame", env));
    }
    for (const auto* v : {&minimal, &first, &warmRuns})
        if (std::count(v->begin(), v->end(), -1.0) > 0) {
            std::fprintf(stderr, "a run did not reach its mark\n");
            return 1;
        }
    const double m = median(minimal), f = median(first), w = median(warmRuns);
    std::printf("runs: %d (medians, process start to first frame)\n", runs);
    std::printf("minimal Qt window, one frame (limit): %8.1f ms\n", m);
    std::printf("shell first run -> hub first frame:   %8.1f ms  ratio %.2f\n", f, f / m);
    std::printf("shell warm start -> hub first frame:  %8.1f ms  ratio %.2f\n", w, w / m);
    return 0;
}
