// The main of every test executable: a headless QApplication and the
// virtual clock, so no test waits in real time for a timer.
#include "platform/runtime/Clock.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace {

// A crash (an abort from the allocator, a bad access) prints the stack it
// happened on before the process dies: one that comes once in thousands of
// runs, after the test has passed, leaves nothing else to go on.
void printStackAndDie(int sig)
{
    static const char head[] = "\n*** the test process died on a signal; its stack:\n";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void printStacksOnCrashes()
{
    // The first call loads the unwinder: done here, not in a dying process.
    void* frame[1];
    (void)backtrace(frame, 1);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, printStackAndDie);
}

} // namespace

int main(int argc, char** argv)
{
    printStacksOnCrashes();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("mirvo-tests");
    platform::Clock::instance().useVirtual();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
