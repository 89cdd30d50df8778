// Times what the package loader does once a package has arrived, on one
// thread, against `unzip -q -o` of the same zip into an empty folder, for
// packages of 16, 64 and 256 MiB unpacked; and the peak resident memory of
// each install (VmHWM of the child process that runs it).
//
// Two forms of our install, each in a child process of its own:
//   memory  the body in memory as a fetch hands it over: read it, hash it,
//           verify, save the temporary file, drop the body, unpack the file;
//   file    the body already in a file: hash the file in pieces, verify,
//           unpack the file (no whole-package byte array).
//
//   bench-delivery [runs=3] [sizes in MiB, default 16 64 256]
#include "general/delivery/FileManager.h"
#include "general/delivery/PackageInstaller.h"
#include "general/delivery/PackageSignature.h"

#include "PackageKit.h"

#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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


// The child: one install, then "<ms> <peak KiB before> <peak KiB after>".
int child(const QString& mode, const QString& pkgPath, const QString& storage)
{
    const PackageIdentity id = PackageIdentity::full("Bench", 1);
    const QByteArray key = mirvo::PackageSignature::builtInPublicKey();
    QDir(storage).removeRecursively();
    QDir().mkpath(storage);
    const qint64 before = peakResidentKiB();
    QElapsedTimer t;
    t.start();
    mirvo::PackageInstaller::Options o;
    o.threads = 1;
    const QByteArray sig = *mirvo::FileManager::readFile(pkgPath + ".sig");
    const QString temp = storage + "/tempzip/Bench/Bench_full_1.zip";
    QString unpackFrom = pkgPath;
    if (mode == "memory") {
        QByteArray pkg = *mirvo::FileManager::readFile(pkgPath);
        if (!mirvo::PackageSignature::verifyDigest(key, id, mirvo::PackageSignature::sha256(pkg), sig))
            qFatal("verification failed");
        if (!mirvo::PackageInstaller::declaredUnpackedSize(pkg))
            qFatal("no declared size");
        QDir().mkpath(QFileInfo(temp).absolutePath());
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || f.write(pkg) != pkg.size() || !f.flush())
            qFatal("cannot save");
        f.close();
        pkg = QByteArray();
        unpackFrom = temp;
    } else {
        const QByteArray digest = mirvo::PackageSignature::sha256OfFile(pkgPath);
        if (digest.isEmpty() || !mirvo::PackageSignature::verifyDigest(key, id, digest, sig))
            qFatal("verification failed");
        if (!mirvo::PackageInstaller::declaredUnpackedSize(pkgPath))
            qFatal("no declared size");
    }
    const auto r = mirvo::PackageInstaller::installFile(unpackFrom, storage, "Bench", o);
    if (!r.ok())
        qFatal("install failed: %s", qPrintable(r.message()));
    QFile::remove(temp);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%.3f %lld %lld\n", ms, static_cast<long long>(before), static_cast<long long>(peakResidentKiB()));
    return 0;
}

struct Run {
    double ms;
    qint64 growthKiB;
};

Run runChild(const QString& mode, const QString& pkgPath, const QString& storage)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--child", mode, pkgPath, storage});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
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
    if (args.size() == 5 && args[1] == "--child")
        return child(args[2], args[3], args[4]);
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    QList<qint64> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << args[i].toLongLong();
    if (sizes.isEmpty())
        sizes = {16, 64, 256};
    QTemporaryDir work;
    std::printf("min / median / max of %d interleaved rounds; ratios taken within each round\n", runs);
    std::map<qint64, qint64> fileGrowth;
    for (const qint64 mib : sizes) {
        const QString pkgPath = work.path() + QString("/Bench_full_%1.zip").arg(mib);
        {
            const QByteArray pkg = makePackage(mib);
            QFile f(pkgPath);
            f.open(QIODevice::WriteOnly);
            f.write(pkg);
            QFile s(pkgPath + ".sig");
            s.open(QIODevice::WriteOnly);
            s.write(packagekit::sign(PackageIdentity::full("Bench", 1), pkg));
            std::printf("%lld MiB unpacked, %.1f MiB zipped\n", static_cast<long long>(mib), double(pkg.size()) / (1 << 20));
        }
        const QString storage = work.path() + "/storage", out = work.path() + "/unzipped";
        runChild("file", pkgPath, storage); // warm the page cache and the code
        unzipOnce(pkgPath, out);
        Stats fileMs, memMs, unzipMs, fileRatio, memRatio, fileMem, memMem;
        for (int i = 0; i < runs; ++i) {
            const Run f = runChild("file", pkgPath, storage);
            const Run m = runChild("memory", pkgPath, storage);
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
        std::vector<double> s = fileMem.v;
        std::sort(s.begin(), s.end());
        fileGrowth[mib] = qint64(s[s.size() / 2] * 1024);
    }
    if (fileGrowth.size() > 1)
        std::printf("install from the file: peak resident %+.1f MiB from %lld to %lld MiB (median)\n",
                    double(fileGrowth.rbegin()->second - fileGrowth.begin()->second) / 1024,
                    static_cast<long long>(fileGrowth.begin()->first), static_cast<long long>(fileGrowth.rbegin()->first));
    return 0;
}
