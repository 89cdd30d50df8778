// Times the package loader's install of 16, 64 and 256 MiB packages on one
// thread against `unzip -q -o` of the same zip into an empty folder (the
// limit), in one run, with the peak resident memory of each install (VmHWM
// of the child process that runs it, less what it held before the load).
//
// Both forms are the loader's own (ZipLoader), each in a child process:
//   file    the packaged copy in the application folder (the first-run form):
//           copied in pieces to its temporary file, hashed as it goes;
//   memory  the body arriving in memory, piece by piece, from a loopback HTTP
//           server in this process (the network form): each piece goes to
//           the temporary file and the hash as it comes, never held whole.
// Then, in both, the signature check over that one digest, the free-space
// check and the unpack from the file (only code is hashed there), so every
// byte passes SHA-256 once.
//
//   bench-delivery [runs=5] [sizes in MiB, default 16 64 256]
#include "general/delivery/ZipLoader.h"
#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Network.h"

#include "PackageKit.h"
#include "TestPortal.h"

#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using mirvo::PackageIdentity;

namespace {
using testsupport::peakResidentKiB;

// A module-like mix: pictures (incompressible, stored) and text (JSON,
// layouts; compressible), three quarters pictures.
QByteArray makePackage(qint64 mib)
{
    QList<packagekit::ZipEntry> entries;
    auto* rng = QRandomGenerator::global();
    const qint64 size = mib << 20;
    qint64 total = 0;
    int i = 0;
    while (total < size * 3 / 4) {
        QByteArray pic(1 << 20, 0);
        rng->fillRange(reinterpret_cast<quint32*>(pic.data()), pic.size() / 4);
        entries.append({QString("assets/pic_%1.png").arg(i++), pic});
        total += pic.size();
    }
    i = 0;
    while (total < size) {
        QByteArray text;
        while (text.size() < (256 << 10))
            text += QString("{\"key_%1\": \"value %2 of the text table\", \"n\": %3},\n")
                        .arg(rng->bounded(100000)).arg(rng->bounded(1000)).arg(rng->bounded(1 << 30)).toUtf8();
        entries.append({QString("layouts/layout_%1.json").arg(i++), text});
        total += text.size();
    }
    return packagekit::makeZip(entries);
}

// The child: one load by the package loader, then "<ms> <peak KiB before> <peak KiB after>".
int child(const QString& mode, const QString& appDir, const QString& storage, const QString& path)
{
    platform::AppFolders::setApplicationDirectory(appDir);
    QDir(storage).removeRecursively();
    QDir().mkpath(storage);
    platform::AppFolders::setApplicationStorageDirectory(storage);
    platform::Network::setLoopbackHttpAllowed(true);
    const qint64 before = peakResidentKiB();
    QElapsedTimer t;
    t.start();
    auto loader = mirvo::ZipLoader::create(mode == "file");
    loader->installOptions.threads = 1;
    QEventLoop wait;
    platform::Status result = platform::Status::fail("NoAnswer");
    loader->load("Bench", path, PackageIdentity::full("Bench", 1), [&](const platform::Status& s) {
        result = s;
        wait.quit();
    });
    loader.reset(); // a load keeps its loader until it answers
    wait.exec();
    if (!result.ok())
        qFatal("install failed: %s", qPrintable(result.message()));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%.3f %lld %lld\n", ms, static_cast<long long>(before), static_cast<long long>(peakResidentKiB()));
    return 0;
}

struct Run {
    double ms;
    qint64 growthKiB;
};

// The child runs while this process's event loop serves the package.
Run runChild(const QString& mode, const QString& appDir, const QString& storage, const QString& path)
{
    QProcess p;
    QEventLoop wait;
    QObject::connect(&p, &QProcess::finished, &wait, &QEventLoop::quit);
    p.start(QCoreApplication::applicationFilePath(), {"--child", mode, appDir, storage, path});
    if (!p.waitForStarted())
        qFatal("child did not start");
    if (p.state() != QProcess::NotRunning)
        wait.exec();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("child failed: %s", p.readAllStandardError().constData());
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    return {f.value(0).toDouble(), f.value(2).toLongLong() - f.value(1).toLongLong()};
}

double unzipOnce(const QString& pkgPath, const QString& out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute("unzip", {"-q", "-o", pkgPath, "-d", out});
    if (rc != 0)
        qFatal("unzip failed (%d)", rc);
    return double(t.nsecsElapsed()) / 1e6;
}

struct Stats {
    std::vector<double> v;
    double median() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    void line(const char* what, const char* unit) const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        std::printf("  %-34s %9.2f / %9.2f / %9.2f %s\n", what, s.front(), s[s.size() / 2], s.back(), unit);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == "--child")
        return child(args[2], args[3], args[4], args[5]);
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    QList<qint64> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << args[i].toLongLong();
    if (sizes.isEmpty())
        sizes = {16, 64, 256};
    QTemporaryDir work;
    testportal::TestPortal portal;
    portal.serveFolder(work.path());
    std::printf("min / median / max of %d interleaved rounds; ratios taken within each round\n", runs);
    std::map<qint64, double> growth[2];
    for (const qint64 mib : sizes) {
        // The application folder of this size: Bench/Bench_full_1.zip and its signature.
        const QString appDir = work.path() + QString("/app-%1").arg(mib);
        const QString pkgPath = appDir + "/Bench/Bench_full_1.zip";
        {
            QDir().mkpath(appDir + "/Bench");
            const QByteArray pkg = makePackage(mib);
            QFile f(pkgPath);
            f.open(QIODevice::WriteOnly);
            f.write(pkg);
            QFile s(pkgPath + ".sig");
            s.open(QIODevice::WriteOnly);
            s.write(packagekit::sign(PackageIdentity::full("Bench", 1), pkg));
            std::printf("%lld MiB unpacked, %.1f MiB zipped\n", static_cast<long long>(mib), double(pkg.size()) / (1 << 20));
        }
        const QString address = portal.httpUrl(QString("/app-%1/Bench/Bench_full_1.zip").arg(mib));
        const QString storage = work.path() + "/storage", out = work.path() + "/unzipped";
        runChild("file", appDir, storage, "Bench/Bench_full_1.zip"); // warm the page cache and the code
        unzipOnce(pkgPath, out);
        Stats fileMs, memMs, unzipMs, fileRatio, memRatio, fileMem, memMem;
        for (int i = 0; i < runs; ++i) {
            const Run f = runChild("file", appDir, storage, "Bench/Bench_full_1.zip");
            const Run m = runChild("memory", appDir, storage, address);
            const double u = unzipOnce(pkgPath, out);
            fileMs.v.push_back(f.ms);
            memMs.v.push_back(m.ms);
            unzipMs.v.push_back(u);
            fileRatio.v.push_back(f.ms / u);
            memRatio.v.push_back(m.ms / u);
            fileMem.v.push_back(double(f.growthKiB) / 1024);
            memMem.v.push_back(double(m.growthKiB) / 1024);
        }
        unzipMs.line("unzip -q -o", "ms");
        fileMs.line("install from the file", "ms");
        fileRatio.line("  x unzip", "");
        fileMem.line("  peak resident growth", "MiB");
        memMs.line("install from a body in memory", "ms");
        memRatio.line("  x unzip", "");
        memMem.line("  peak resident growth", "MiB");
        growth[0][mib] = fileMem.median();
        growth[1][mib] = memMem.median();
        QDir(appDir).removeRecursively();
    }
    if (sizes.size() > 1)
        for (int form = 0; form < 2; ++form)
            std::printf("install from %s: peak resident %+.1f MiB from %lld to %lld MiB (median)\n",
                        form == 0 ? "the file" : "a body in memory",
                        growth[form].rbegin()->second - growth[form].begin()->second,
                        static_cast<long long>(growth[form].begin()->first),
                        static_cast<long long>(growth[form].rbegin()->first));
    return 0;
}
