// Times what the package loader does once a 64 MiB package has arrived
// (read it and its signature, verify, save the temporary file, unpack into a
// staging folder with the digest list, swap in, drop the temporary file)
// against `unzip -q -o` of the same zip into an empty folder.
//
//   bench-delivery [runs=5]
#include "general/delivery/PackageInstaller.h"
#include "general/delivery/PackageSignature.h"
#include "general/delivery/FileManager.h"
#include "platform/runtime/Crypto.h"
#include "platform/runtime/SharedStore.h"

#include "PackageKit.h"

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
#include <vector>

using mirvo::PackageIdentity;

namespace {

// A module-like mix: pictures (incompressible, stored) and text (JSON,
// layouts; compressible), 64 MiB unpacked in all.
QByteArray makePackage()
{
    QList<packagekit::ZipEntry> entries;
    auto* rng = QRandomGenerator::global();
    qint64 total = 0;
    int i = 0;
    while (total < (qint64(48) << 20)) {
        QByteArray pic(1 << 20, 0);
        rng->fillRange(reinterpret_cast<quint32*>(pic.data()), pic.size() / 4);
        entries.append({QString("assets/pic_%1.png").arg(i++), pic});
        total += pic.size();
    }
    i = 0;
    while (total < (qint64(64) << 20)) {
        QByteArray text;
        while (text.size() < (256 << 10))
            text += QString("{\"key_%1\": \"value %2 of the text table\", \"n\": %3},\n")
                        .arg(rng->bounded(100000)).arg(rng->bounded(1000)).arg(rng->bounded(1 << 30)).toUtf8();
        entries.append({QString("layouts/layout_%1.json").arg(i++), text});
        total += text.size();
    }
    return packagekit::makeZip(entries);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir work;
    const QString pkgPath = work.path() + "/Bench_full_1.zip";
    const PackageIdentity id = PackageIdentity::full("Bench", 1);
    {
        const QByteArray pkg = makePackage();
        QFile f(pkgPath);
        f.open(QIODevice::WriteOnly);
        f.write(pkg);
        QFile s(pkgPath + ".sig");
        s.open(QIODevice::WriteOnly);
        s.write(packagekit::sign(id, pkg));
        std::printf("package: %.1f MiB zipped, 64.0 MiB unpacked\n", double(pkg.size()) / (1 << 20));
    }
    const QByteArray key = mirvo::PackageSignature::builtInPublicKey();

    auto ours = [&](int threads) {
        const QString storage = work.path() + "/storage";
        QDir(storage).removeRecursively();
        QDir().mkpath(storage);
        QElapsedTimer t;
        t.start();
        QElapsedTimer phase;
        phase.start();
        auto lap = [&](const char* what) {
            if (qEnvironmentVariableIsSet("BENCH_PHASES"))
                std::printf("  %-8s %6.1f ms\n", what, double(phase.nsecsElapsed()) / 1e6);
            phase.restart();
        };
        const QByteArray pkg = *mirvo::FileManager::readFile(pkgPath);
        const QByteArray sig = *mirvo::FileManager::readFile(pkgPath + ".sig");
        lap("read");
        const QByteArray digest = mirvo::PackageSignature::sha256(pkg);
        if (!mirvo::PackageSignature::verifyDigest(key, id, digest, sig))
            qFatal("verification failed");
        lap("verify");
        const QString temp = storage + "/tempzip/Bench/Bench_full_1.zip";
        {
            // As the package loader saves its temporary file.
            QDir().mkpath(QFileInfo(temp).absolutePath());
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly) || f.write(pkg) != pkg.size() || !f.flush())
                qFatal("cannot save");
        }
        lap("save");
        mirvo::PackageInstaller::Options o;
        o.threads = threads;
        const auto r = mirvo::PackageInstaller::install(pkg, storage, "Bench", o);
        if (!r.ok())
            qFatal("install failed: %s", qPrintable(r.message()));
        lap("install");
        QFile::remove(temp);
        return double(t.nsecsElapsed()) / 1e6;
    };
    auto unzip = [&] {
        const QString out = work.path() + "/unzipped";
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QElapsedTimer t;
        t.start();
        const int rc = QProcess::execute("unzip", {"-q", "-o", pkgPath, "-d", out});
        if (rc != 0)
            qFatal("unzip failed (%d)", rc);
        return double(t.nsecsElapsed()) / 1e6;
    };

    ours(0); // warm the page cache and the code
    unzip();
    std::vector<double> a, b, c;
    for (int i = 0; i < runs; ++i) {
        a.push_back(ours(0));
        b.push_back(ours(1));
        c.push_back(unzip());
    }
    const double mine = median(a), single = median(b), limit = median(c);
    std::printf("verify + install (default threads): %8.1f ms  (%.2f x unzip)\n", mine, mine / limit);
    std::printf("verify + install (one thread):      %8.1f ms  (%.2f x unzip)\n", single, single / limit);
    std::printf("unzip -q -o into an empty folder:   %8.1f ms  (the limit: 1.2 x = %.1f ms)\n", limit, 1.2 * limit);
    std::printf("%s\n", mine <= 1.2 * limit ? "within the limit" : "OVER the limit");
    return 0;
}
