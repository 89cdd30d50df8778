// The main of every test executable: a headless QApplication and the
// virtual clock, so no test waits in real time for a timer.
#include "platform/runtime/Clock.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("mirvo-tests");
    platform::Clock::instance().useVirtual();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
