/*
 * Runs the keyring tests against a real Secret Service and turns its asynchronous answers into
 * plain return values. Calls into the store and QtKeychain put their answer in a shared slot while
 * spinUntil waits with a deadline, so a silent service gives a failure, not a hang. What was
 * stored is checked from outside, through secret-tool, dbus-send and the raw files. sessionProblem
 * belongs first, since the rest needs its bus and daemon.
 */
#include "support/KeyringSession.h"

#include "platform/runtime/SharedStore.h"
#include "support/TestEnv.h"

#include <QDirIterator>
#include <qt6keychain/keychain.h>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace testsupport::keyring {

QString sessionProblem()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsEmpty("MIRVO_TEST_KEYRING_PID"))
        return QStringLiteral("no session bus with a throwaway keyring: run this test through CTest or "
                              "tests/support/keyring-session (which need dbus-daemon and gnome-keyring, see tools/setup)");
    if (!secretServiceUp())
        return QStringLiteral("no Secret Service answers on the session bus");
    return {};
}

QString serviceForThisTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("mirvo-test-%1-%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
}

platform::Status openStore(int* answers)
{
    // Shared with the callback, which may still fire after the deadline below, when this call's
    // locals are gone. `answers` is a plain pointer, so the caller's counter must outlive any late
    // answer.
    auto result = std::make_shared<std::optional<platform::Status>>();
    platform::ProtectedStore::open([result, answers](platform::Status s) {
        if (answers)
            ++*answers;
        *result = std::move(s);
    });
    if (!spinUntil([&] { return result->has_value(); }, 20000))
        return platform::Status::fail("NoAnswer", "the protected store did not answer open()");
    return **result;
}

bool waitForWrites()
{
    auto done = std::make_shared<bool>(false);
    platform::ProtectedStore::whenWritten([done] { *done = true; });
    return spinUntil([&] { return *done; }, 20000);
}

QString lookup(const QString& service, const QString& item)
{
    QProcess p;
    p.start(QStringLiteral("secret-tool"), {"lookup", "server", service, "user", item});
    // A missing item, a failed secret-tool and a timeout all look the same to the caller: a null
    // string.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool storeEarlierForm(const QString& service, const QString& item, const QString& value)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setAutoDelete(true);
    // Without a Secret Service the write must fail, not fall back to unencrypted storage.
    job->setInsecureFallback(false);
    job->setKey(item);
    job->setTextData(value);
    auto result = std::make_shared<std::optional<bool>>();
    QObject::connect(job, &QKeychain::Job::finished, [result](QKeychain::Job* j) { *result = j->error() == QKeychain::NoError; });
    job->start();
    return spinUntil([&] { return result->has_value(); }, 20000) && **result;
}

bool secretServiceUp()
{
    QProcess p;
    p.start(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
    return p.waitForFinished(5000) && p.readAllStandardOutput().contains("boolean true");
}

bool stopDaemon()
{
    // An unset or unreadable variable gives 0, and kill(0) would signal the whole process group,
    // so only a positive pid goes on.
    const qint64 pid = qEnvironmentVariableIntValue("MIRVO_TEST_KEYRING_PID");
    if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    // SIGTERM only asks the daemon to go; up to 100 looks with 50 ms between them wait for its
    // name to leave the bus.
    for (int i = 0; i < 100; ++i) {
        if (!secretServiceUp())
            return true;
        spinUntil([] { return false; }, 50);
    }
    return false;
}

// Returns 0 when the daemon does not start or its name does not appear in time. stopDaemon knows
// only the pid in the environment, so this one is for killDaemon.
qint64 startDaemon()
{
    auto* p = new QProcess; // leaked on purpose: the daemon outlives the call
    p->start(QStringLiteral("gnome-keyring-daemon"), {"--foreground", "--unlock", "--components=secrets"});
    if (!p->waitForStarted(5000))
        return 0;
    p->write(qgetenv("MIRVO_TEST_KEYRING_PASSWORD"));
    // With --unlock the daemon reads the password from its input up to the end, so the channel
    // must be closed.
    p->closeWriteChannel();
    for (int i = 0; i < 100; ++i) {
        if (secretServiceUp())
            return p->processId();
        spinUntil([] { return false; }, 50);
    }
    return 0;
}

void killDaemon(qint64 pid)
{
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

QStringList filesHolding(const QString& folder, const QString& text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            found << path;
    }
    return found;
}

} // namespace testsupport::keyring
