// A fresh process for the network manager's teardown: starts an HTTPS
// request to a test portal that holds its answer, lets the portal go (its
// sockets close under the manager's worker thread), then destroys the
// application object. Exits 0 when the worker thread ran while the request
// was out and is gone once the application object is, as it must be before
// exit() tears down the TLS backend, and OpenSSL is still up in the last exit
// handler; prints what it saw.
#include "TestPortal.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/Network.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTextStream>
#include <QThread>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// Qt names the manager's worker "QNetworkAccessManager thread"; the system
// keeps the first 15 bytes.
bool workerRuns()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccessM"))
            return true;
    }
    return false;
}

// Runs after every exit handler registered later, among them one OpenSSL
// would register for its clean-up: that clean-up frees the per-thread state
// of threads that may still be ending. OpenSSL still answers here.
void opensslStillUpAtExit()
{
    if (OPENSSL_init_crypto(0, nullptr) != 1) {
        std::fputs("OpenSSL was cleaned up by an exit handler\n", stdout);
        std::fflush(stdout);
        _exit(5);
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::atexit(opensslStillUpAtExit);
    auto* app = new QCoreApplication(argc, argv);
    platform::Clock::instance().useReal();
    bool asked = false;
    {
        testportal::TestPortal portal;
        platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath());
        portal.putFile("/held.txt", "late");
        portal.delay("/held.txt", 60000);
        platform::Network::accessManager().get(platform::Network::request(QUrl(portal.httpsUrl("/held.txt"))));
        const QDeadlineTimer deadline(20000);
        while (!asked && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            asked = !portal.requestsFor("/held.txt").isEmpty();
        }
    }
    const bool ranWhileAsking = workerRuns();
    delete app;
    // The thread has finished its run once the manager is gone; give the
    // system a moment to retire it.
    const QDeadlineTimer settle(5000);
    bool runsAfter = workerRuns();
    while (runsAfter && !settle.hasExpired()) {
        QThread::msleep(10);
        runsAfter = workerRuns();
    }
    QTextStream(stdout) << "asked=" << asked << " worker=" << ranWhileAsking << " after=" << runsAfter << "\n";
    return asked && ranWhileAsking && !runsAfter ? 0 : 1;
}
