/*
 * Turns a signal into a normal end of the event loop: the handler sends its number through a pipe,
 * and a notifier on the loop reads it and calls exit; finishStores separately writes pending store
 * changes.
 */
#include "platform/runtime/ProcessEnd.h"

#include "platform/runtime/SharedStore.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void ProcessEnd::finishStores()
{
    // Named stores go first, as finishWrites can run an event loop while waiting for the keyring.
    SharedStore::flushAll();
    ProtectedStore::finishWrites();
}

namespace {
int signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: a write, a disposition reset.
void onSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    struct sigaction restore {};
    restore.sa_handler = SIG_DFL;
    sigemptyset(&restore.sa_mask);
    ::sigaction(signal, &restore, nullptr);
}
} // namespace

void ProcessEnd::quitOnSignals()
{
    // Does nothing without an application object or once the pipe exists.
    if (signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Read on the event loop: the quit runs there, as any other.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char number = 0;
        // The non-blocking read ends the loop when the pipe is empty; SIGTERM (15) gives exit code
        // 143.
        while (::read(signalPipe[0], &number, 1) == 1)
            QCoreApplication::exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace platform
