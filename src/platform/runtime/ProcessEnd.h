#pragma once

namespace platform {

// How the process ends. Every way it can (its own quit, a handled signal,
// the end of main) finishes the stores first, so a change made just before
// is never lost: the named stores are written, and the protected store's
// changes the keyring has not answered yet are waited for (or moved to its
// owner-only file).
class ProcessEnd {
public:
    static void finishStores();
    // SIGINT, SIGTERM and SIGHUP end the event loop (with exit code 128 and
    // the signal's number) instead of the process, so what follows exec()
    // runs; the same signal a second time ends the process at once.
    static void quitOnSignals();
};

} // namespace platform
