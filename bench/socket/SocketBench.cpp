// One million frames of mixed sizes (16 B to 4 KiB) from a loopback server,
// read once by the game-socket client down to a controller and once by a
// plain loop that only drains the same kind of socket (the limit).
#include "fixtures/gameserver/GameServer.h"
#include "general/socket/SocketController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

constexpr int kDistinctFrames = 10000;
constexpr int kRepeat = 100; // 1,000,000 frames per run

const QByteArray& stream()
{
    static const QByteArray bytes = [] {
        std::mt19937 rng(20261226);
        std::uniform_int_distribution<int> size(16, 4096);
        QByteArray out;
        for (int i = 0; i < kDistinctFrames; ++i) {
            const int n = size(rng);
            out += testsupport::GameServer::frame(1 + i % 3, i, QByteArray(n - 12, char('a' + i % 26)));
        }
        return out;
    }();
    return bytes;
}

// Totals over all iterations: bytes and seconds.
double g_plainBytes = 0, g_plainSecs = 0;
double g_clientBytes = 0, g_clientSecs = 0;

class CountingController : public mirvo::IController {
public:
    explicit CountingController(int id) : m_id(id) {}
    int mainId() const override { return m_id; }
    void connectHandler(const mirvo::InfoSocketModel&) override {}
    void dataHandler(int size, int, int, platform::ByteBuffer& data) override
    {
        ++frames;
        bytes += size;
        if (data.bytesAvailable() > 0)
            checksum += static_cast<unsigned char>(data.data().at(data.position()));
    }
    static inline qint64 frames = 0;
    static inline qint64 bytes = 0;
    static inline quint64 checksum = 0;

private:
    int m_id;
};

template <typename Done>
void runUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void BM_PlainReadLoop(benchmark::State& state)
{
    for (auto _ : state) {
        testsupport::StreamServer server(stream(), kRepeat);
        QTcpSocket socket;
        QByteArray buf(64 * 1024, Qt::Uninitialized);
        qint64 got = 0;
        const auto start = std::chrono::steady_clock::now();
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
            while (socket.bytesAvailable() > 0) {
                const qint64 n = socket.read(buf.data(), buf.size());
                if (n <= 0)
                    break;
                got += n;
            }
        });
        socket.connectToHost("127.0.0.1", quint16(server.port()));
        runUntil([&] { return got >= server.totalBytes() || socket.state() == QAbstractSocket::UnconnectedState; });
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(secs);
        if (got != server.totalBytes())
            state.SkipWithError("stream incomplete");
        g_plainBytes += double(got);
        g_plainSecs += secs;
        socket.abort();
        state.SetBytesProcessed(state.bytes_processed() + got);
        state.SetItemsProcessed(state.items_processed() + qint64(kDistinctFrames) * kRepeat);
    }
}

void BM_SocketControllerToController(benchmark::State& state)
{
    for (auto _ : state) {
        testsupport::StreamServer server(stream(), kRepeat);
        mirvo::SocketController client;
        client.reset();
        std::vector<std::shared_ptr<CountingController>> controllers;
        for (int id = 1; id <= 3; ++id) {
            controllers.push_back(std::make_shared<CountingController>(id));
            client.addController(controllers.back());
        }
        CountingController::frames = 0;
        CountingController::bytes = 0;
        bool closed = false;
        client.callbackClose = [&](const mirvo::InfoSocketModel&) { closed = true; };
        client.callbackIOError = [&](const mirvo::InfoSocketModel&) { closed = true; };
        client.enableReconnect = false;
        const qint64 frames = qint64(kDistinctFrames) * kRepeat;
        const auto start = std::chrono::steady_clock::now();
        client.connect("127.0.0.1", server.port());
        runUntil([&] { return CountingController::frames >= frames || closed; });
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(secs);
        if (CountingController::bytes != server.totalBytes())
            state.SkipWithError("stream incomplete");
        g_clientBytes += double(CountingController::bytes);
        g_clientSecs += secs;
        client.destroy();
        state.SetBytesProcessed(state.bytes_processed() + CountingController::bytes);
        state.SetItemsProcessed(state.items_processed() + CountingController::frames);
    }
    benchmark::DoNotOptimize(CountingController::checksum);
}

} // namespace

BENCHMARK(BM_PlainReadLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SocketControllerToController)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("mirvo.socket.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plainSecs > 0 && g_clientSecs > 0) {
        const double plain = g_plainBytes / g_plainSecs;
        const double client = g_clientBytes / g_clientSecs;
        std::printf("client / plain loop throughput: %.2f (client %.0f MB/s, plain %.0f MB/s; target >= 0.50)\n",
                    client / plain, client / 1e6, plain / 1e6);
    }
    return 0;
}
