/*
 * Runs HttpFetch against a local TLS portal that can serve files, stream without end, drip bytes
 * or answer with errors. Each fetch has to give exactly one answer, a body or an error code, and
 * stay within its byte cap and overall deadline, whether the body is collected or passed to a
 * sink. Most tests follow one pattern: prepare the portal, start a fetch, spin events until the
 * answer, then check the outcome. The file reader's cap and the wording of error messages are
 * covered as well.
 */
#include "general/delivery/HttpFetch.h"

#include "general/delivery/FileManager.h"
#include "platform/runtime/Network.h"
#include "support/TestEnv.h"
#include "TestPortal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

using mirvo::HttpFetch;

namespace {

// Starts out as an error, so a body looked at before any answer can't pass for a success.
struct Outcome {
    int answers = 0;
    platform::Result<QByteArray> body = platform::Error{"none", "no answer yet"};
    qint64 received = 0;
};

class HttpFetchTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        platform::Network::addTrustedCertificates(testportal::TestPortal::caCertificatePath());
    }
    // The callbacks share ownership of the outcome, so it stays valid however late they run. The
    // fetch is kept in m_fetch, and starting another replaces it, so tests wait for one answer
    // before the next start.
    std::shared_ptr<Outcome> start(const QString& path, HttpFetch::Limits limits, HttpFetch::Sink sink = {})
    {
        auto out = std::make_shared<Outcome>();
        m_fetch = HttpFetch::get(
            portal.httpsUrl(path), [out](qint64 received, qint64) { out->received = received; },
            [out](const platform::Result<QByteArray>& body) {
                ++out->answers;
                out->body = body;
            },
            limits, std::move(sink));
        return out;
    }
    // This is the highest use so far and never falls, so the difference of two readings shows only
    // growth past the earlier peak.
    static long peakKiB()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss;
    }

    testportal::TestPortal portal;
    std::shared_ptr<HttpFetch> m_fetch;
};

} // namespace

TEST_F(HttpFetchTest, AnEndlessBodyFailsAtTheCapWithMemoryBounded)
{
    portal.endless("/endless.bin");
    const long before = peakKiB();
    auto out = start("/endless.bin", HttpFetch::defaultLimits());
    ASSERT_TRUE(testsupport::spinUntil([out] { return out->answers > 0; }, 20000));
    // Gives a wrong second answer the chance to arrive before the count is checked.
    testsupport::spinEvents();
    EXPECT_EQ(out->answers, 1);
    EXPECT_EQ(out->body.code(), HttpFetch::TooLarge);
    // More was sent than the cap allows, so the fetch was ended by the cap and not by a short
    // body.
    EXPECT_GT(portal.streamedBytes(), HttpFetch::defaultLimits().maxBytes);
    // The fetch held at most its cap (4 MiB); allow for the network stack's buffers.
    EXPECT_LT(peakKiB() - before, 64 * 1024);

    // A length announced over the cap fails before the body is read; the cap
    // itself is still a body that arrives.
    portal.putFile("/sig", QByteArray(65, 's'));
    portal.putFile("/sig64", QByteArray(64, 's'));
    auto over = start("/sig", HttpFetch::signatureLimits());
    ASSERT_TRUE(testsupport::spinUntil([over] { return over->answers > 0; }));
    EXPECT_EQ(over->body.code(), HttpFetch::TooLarge);
    auto exact = start("/sig64", HttpFetch::signatureLimits());
    ASSERT_TRUE(testsupport::spinUntil([exact] { return exact->answers > 0; }));
    ASSERT_TRUE(exact->body.ok()) << exact->body.message().toStdString();
    EXPECT_EQ(exact->body->size(), 64);
}

TEST_F(HttpFetchTest, ARefusedOversizedAnswerLeavesTheHostsNextRequestClean)
{
    // A signature far over its cap, announced or not, then the next files of
    // the same host: each answers at once, on the clock as it stands (a
    // stalled request would only fail after the stall time-out).
    const QByteArray pkg(200000, 'p');
    portal.putFile("/Lobby/Lobby_full_2.zip", pkg);
    // 10 MiB against a cap of 64 bytes leaves plenty of unread body behind on the connection.
    portal.putFile("/Lobby/Lobby_full_2.zip.sig", QByteArray(10 << 20, 's'));
    portal.putFile("/next.json", "{}");
    // The first pass serves the stored file with its length; the second turns the same path into
    // an endless stream.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "no length announced");
        if (!announced)
            portal.endless("/Lobby/Lobby_full_2.zip.sig");
        // Repeated so that anything left over from a refused body has several chances to spoil the
        // request after it.
        for (int round = 0; round < 4; ++round) {
            auto refused = start("/Lobby/Lobby_full_2.zip.sig", HttpFetch::signatureLimits());
            ASSERT_TRUE(testsupport::spinUntil([refused] { return refused->answers > 0; }, 20000));
            EXPECT_EQ(refused->body.code(), HttpFetch::TooLarge);
            // Round 1 asks for the two-byte JSON and the other rounds for the package, so both a
            // small and a large answer follow a refusal.
            auto next = start(round == 1 ? "/next.json" : "/Lobby/Lobby_full_2.zip", HttpFetch::packageLimits());
            ASSERT_TRUE(testsupport::spinUntil([next] { return next->answers > 0; }, 10000)) << "round " << round;
            ASSERT_TRUE(next->body.ok()) << next->body.message().toStdString();
            EXPECT_EQ(next->body->size(), round == 1 ? 2 : pkg.size());
        }
        portal.clearFaults();
    }
}

TEST_F(HttpFetchTest, ASinkTakesTheBodyInPiecesAndItsFailureEndsTheFetch)
{
    // 3145731 bytes, below the 4 MiB cap yet too large for one piece; the different ending shows
    // that the tail arrives too.
    const QByteArray body = QByteArray(3 << 20, 'b') + "end";
    portal.putFile("/body.bin", body);
    portal.putFile("/missing.bin", "not found text");
    portal.failWith("/missing.bin", 404);
    portal.endless("/endless.bin");
    struct Case {
        const char* what;
        QString path;
        qint64 failAfter; // the sink fails once it has this many bytes; -1 never
        QString code;     // "" for success
        bool sinkSeesBytes;
    } cases[] = {
        {"whole body", "/body.bin", -1, "", true},
        {"the sink fails", "/body.bin", 1, "SinkFailed", true},
        {"an answer outside 2xx never reaches the sink", "/missing.bin", -1, HttpFetch::NetworkError, false},
        {"an endless body still ends at the cap", "/endless.bin", -1, HttpFetch::TooLarge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shared because the fetch in m_fetch holds on to the sink after this round's variables
        // are gone. The case is captured by copy for the same reason.
        auto taken = std::make_shared<QByteArray>();
        auto out = start(c.path, HttpFetch::defaultLimits(), [taken, c](QByteArrayView piece) {
            *taken += piece;
            // The piece is added before this check, so a limit of 1 fails on the first piece and
            // still leaves bytes in taken.
            if (c.failAfter >= 0 && taken->size() >= c.failAfter)
                return platform::Status::fail("SinkFailed", "disk full");
            return platform::Status();
        });
        ASSERT_TRUE(testsupport::spinUntil([out] { return out->answers > 0; }, 20000));
        testsupport::spinEvents();
        EXPECT_EQ(out->answers, 1);
        if (c.code.isEmpty()) {
            ASSERT_TRUE(out->body.ok()) << out->body.message().toStdString();
            EXPECT_TRUE(out->body->isEmpty()); // the body went to the sink
            EXPECT_EQ(*taken, body);
        } else {
            // A sink's own error code is passed on as the fetch's code.
            EXPECT_EQ(out->body.code(), c.code) << out->body.message().toStdString();
        }
        EXPECT_EQ(!taken->isEmpty(), c.sinkSeesBytes);
        // The cap also holds for a sink: it is never handed a byte beyond it, not even from the
        // endless body.
        EXPECT_LE(taken->size(), HttpFetch::defaultLimits().maxBytes);
    }
}

TEST_F(HttpFetchTest, ADripEndsAtTheOverallDeadlineOnVirtualTime)
{
    portal.putFile("/drip.json", QByteArray(1000, ' '));
    portal.drip("/drip.json", 2000);
    // At one byte every two seconds, 1000 bytes would need 2000 seconds, so the 60-second deadline
    // comes first, far below the 1 MiB cap.
    const HttpFetch::Limits limits{qint64(1) << 20, 60000};
    auto out = start("/drip.json", limits);
    // The clock stays still until the request has reached the portal, so the steps below are spent
    // on the body.
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.requests().size() == 1; }));
    double elapsed = 0;
    // Gives up at twice the deadline, so a fetch that never ends fails the test and doesn't hang
    // it.
    while (out->answers == 0 && elapsed < 2 * limits.deadlineMs) {
        const qint64 had = portal.streamedBytes();
        testsupport::advance(2000, 500);
        elapsed += 2000;
        // Each byte is sent, and has time to arrive, before the next two seconds pass.
        testsupport::spinUntil([&] { return portal.streamedBytes() > had || out->answers > 0; }, 2000);
        // The byte has been sent by now; this short real wait lets it reach the client.
        testsupport::spinUntil([] { return false; }, 20);
    }
    EXPECT_EQ(out->answers, 1);
    EXPECT_EQ(out->body.code(), HttpFetch::DeadlinePassed);
    // Never stalled (a byte every two seconds), ended by the deadline.
    EXPECT_GE(elapsed, limits.deadlineMs);
    // Time moves in steps of 2000 ms, so the end can show up as much as one step late: between
    // 60000 and 62000.
    EXPECT_LE(elapsed, limits.deadlineMs + 2000);
    // About 30 bytes fit into the minute; 25 leaves some room for timing.
    EXPECT_GE(portal.streamedBytes(), 25);
}

TEST(FileManagerCap, AFileOverItsCapIsRefusedWithoutReadingIt)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/p.zip.sig";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1 << 20, 's'));
    f.close();
    // The file is 1 MiB: a cap of 64 bytes refuses it, and a cap equal to its size lets it
    // through.
    EXPECT_EQ(mirvo::FileManager::readFile(file, 64).code(), mirvo::FileManager::TooLarge);
    EXPECT_EQ(mirvo::FileManager::readFile(file, 1 << 20).value().size(), 1 << 20);
}


TEST_F(HttpFetchTest, AFailedFetchNamesNoAddress)
{
    // A refused connection and a 404: Qt's own texts would name the address and its query.
    portal.failWith("/x", 404);
    // Both queries carry the same marker word, so one check finds either of them in a message.
    // Nothing is expected to listen on port 1, which gives the refused connection.
    for (const QString& address : {QString("https://127.0.0.1:1/x?pw=secretdigest"), portal.httpsUrl("/x") + "?tk=secrettoken"}) {
        SCOPED_TRACE(address.toStdString());
        auto out = std::make_shared<Outcome>();
        // No progress callback and no limits are passed, so this also runs the call with its
        // defaults.
        auto fetch = HttpFetch::get(address, {}, [out](const platform::Result<QByteArray>& body) {
            ++out->answers;
            out->body = body;
        });
        ASSERT_TRUE(testsupport::spinUntil([out] { return out->answers > 0; }));
        EXPECT_FALSE(out->body.ok());
        EXPECT_FALSE(out->body.message().contains("secret")) << out->body.message().toStdString();
        EXPECT_FALSE(out->body.message().contains("127.0.0.1")) << out->body.message().toStdString();
    }
}
