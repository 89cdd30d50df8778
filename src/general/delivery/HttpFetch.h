#pragma once

#include "platform/runtime/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace mirvo {

// One GET of an address as raw bytes. Exactly one `done` call ends it: with
// the body only for a 2xx answer whose body arrived whole (as long as its
// Content-Length says). A server that sends nothing for STALL_TIMEOUT_MS of
// the platform clock counts as a failed fetch, so a hung server cannot stall
// a load for ever; nor can one that sends slowly, since every fetch also has
// an overall deadline, and one that sends without end, since the body is
// held to a size cap (checked as it arrives, and against Content-Length
// before any of it is read).
//
// With a sink the body is not held: each piece of a 2xx answer goes to the
// sink as it arrives (a failing sink ends the fetch with its error), the cap
// counts what has arrived, and `done` answers with an empty body.
class HttpFetch {
public:
    static constexpr double STALL_TIMEOUT_MS = 30000;

    struct Limits {
        qint64 maxBytes;
        double deadlineMs;
    };
    // Module files, configuration and other JSON.
    static constexpr Limits defaultLimits() { return {qint64(4) << 20, 120000}; }
    // A detached package signature: 64 bytes.
    static constexpr Limits signatureLimits() { return {64, 60000}; }
    // A package (the installer bounds what it unpacks to separately).
    static constexpr Limits packageLimits() { return {qint64(256) << 20, 30 * 60000}; }

    // Error codes.
    static inline const QString NetworkError = QStringLiteral("NetworkError"); // transport or TLS
    static inline const QString HttpStatus = QStringLiteral("HttpStatus");     // an answer outside 2xx
    static inline const QString Truncated = QStringLiteral("Truncated");       // shorter than its Content-Length
    static inline const QString Stalled = QStringLiteral("Stalled");           // silent for STALL_TIMEOUT_MS
    static inline const QString TooLarge = QStringLiteral("TooLarge");         // a body over the cap
    static inline const QString DeadlinePassed = QStringLiteral("DeadlinePassed"); // not done within the deadline

    using Progress = std::function<void(qint64 received, qint64 total)>;
    using Done = std::function<void(const platform::Result<QByteArray>& body)>;
    using Sink = std::function<platform::Status(QByteArrayView piece)>;

    static std::shared_ptr<HttpFetch> get(const QString& url, Progress progress, Done done,
                                          Limits limits = defaultLimits(), Sink sink = {});
    // Drops the fetch without a `done` call.
    void abort();
    ~HttpFetch();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace mirvo
