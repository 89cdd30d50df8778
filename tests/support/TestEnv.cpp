/*
 * Isolates tests from each other and drives their two kinds of time. The fixture points the
 * application at temporary folders and clears stores and clock before and after each test. Waiting
 * for real events goes by a real deadline, while timers move only when the virtual clock is
 * advanced.
 */
#include "support/TestEnv.h"

#include "platform/runtime/AppFolders.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SharedStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace testsupport {

void TempFoldersTest::SetUp()
{
    ASSERT_TRUE(m_app.isValid());
    ASSERT_TRUE(m_storage.isValid());
    platform::AppFolders::setApplicationDirectory(m_app.path());
    platform::AppFolders::setApplicationStorageDirectory(m_storage.path());
    platform::SharedStore::resetAll();
    platform::ProtectedStore::resetAll();
    platform::Clock::instance().clearAll();
    platform::Clock::instance().useVirtual();
}

void TempFoldersTest::TearDown()
{
    platform::Clock::instance().clearAll();
    platform::SharedStore::resetAll();
    platform::ProtectedStore::resetAll();
}

void TempFoldersTest::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray TempFoldersTest::readFile(const QString& path)
{
    // A file that cannot be opened and an empty one both give empty bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The condition is asked several times a round and once more after the deadline, so it must bear
// repeated calls.
bool spinUntil(const std::function<bool()>& done, int maxMs)
{
    QDeadlineTimer deadline(maxMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void spinEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

void advance(double ms, double stepMs)
{
    auto& clock = platform::Clock::instance();
    double left = ms;
    // The last step is the remainder: 40 ms in steps of 16 go 16, 16, 8. A step must be above zero
    // or the loop never ends; zero ms only spins the events once.
    while (left > 0) {
        const double step = left < stepMs ? left : stepMs;
        spinEvents();
        clock.advance(step);
        left -= step;
    }
    // Lets events posted by the last step's timers run before the caller looks.
    spinEvents();
}

QString buildDir()
{
    const QByteArray env = qgetenv("MIRVO_BUILD_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
}

} // namespace testsupport
