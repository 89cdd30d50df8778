// Frames from a loopback server, read once by the game-socket client down to
// a controller and once by a plain loop that only drains the same kind of
// socket (the limit): one million frames of mixed sizes (16 B to 4 KiB), and
// two million 16-byte frames. Prints min, median and max throughput of
// interleaved runs and the ratio of the medians.
//
//   socket_bench [runs=5]   (Google Benchmark first: --benchmark_filter=...)
#include "fixtures/gameserver/GameServer.h"
#include "general/socket/SocketController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kDistinctFrames = 10000;

// 0: mixed sizes, one million frames; 1: 16-byte frames, two million.
struct Stream {
    QByteArray bytes;
    int repeat;
    qint64 frames() const { return qint64(kDistinctFrames) * repeat; }
};

const Stream& stream(int kind)
{
    static const Stream mixed = [] {
        std::mt19937 rng(20261226);
        std::uniform_int_distribution<int> size(16, 4096);
        QByteArray out;
        for (int i = 0; i < kDistinctFrames; ++i) {
            const int n = size(rng);
            out += testsupport::GameServer::frame(1 + i % 3, i, QByteArray(n - 12, char('a' + i % 26)));
        }
        return Stream{out, 100};
    }();
    static const Stream small = [] {
        QByteArray out;
        // Runs of one main id, as a game's updates come.
        for (int i = 0; i < kDistinctFrames; ++i)
            out += testsupport::GameServer::frame(1 + (i / 50) % 3, i, QByteArray(4, char('a' + i % 26)));
        return Stream{out, 200};
    }();
    return kind == 0 ? mixed : small;
}


// What a controller counts of the messages it is handed.
struct Counts {
    qint64 frames = 0;
    qint64 bytes = 0;
    quint64 checksum = 0;

    void take(int size, platform::ByteBuffer& data)
    {
        ++frames;
        bytes += size;
        // A controller reads its payload through the buffer.
        if (data.bytesAvailable() > 0)
            checksum += data.readUnsignedByte();
    }
};

class CountingController : public mirvo::IController {
public:
    explicit CountingController(int id) : m_id(id) {}
    int mainId() const override { return m_id; }
    void connectHandler(const mirvo::InfoSocketModel&) override {}
    void dataHandler(int size, int, int, platform::ByteBuffer& data) override { total.take(size, data); }
    // A run of small messages in one loop, as a game's update controller
    // would take a burst of them: its running counts stay local to the loop.
    void dataRunHandler(mirvo::MessageRun& run) override
    {
        Counts counts;
        run.each([&counts](mirvo::MessageRun& m) { counts.take(m.size(), m.data()); });
        total.frames += counts.frames;
        total.bytes += counts.bytes;
        total.checksum += counts.checksum;
    }
    static inline Counts total;

private:
    int m_id;
};

template <typename Done>
void runUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Seconds to drain the stream with a plain read loop.
double plainRun(const Stream& st)
{
    testsupport::StreamServer server(st.bytes, st.repeat);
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
    socket.abort();
    return got == server.totalBytes() ? secs : -1;
}

// Seconds for the client to hand every frame to its controller.
double clientRun(const Stream& st)
{
    testsupport::StreamServer server(st.bytes, st.repeat);
    mirvo::SocketController client;
    client.reset();
    std::vector<std::shared_ptr<CountingController>> controllers;
    for (int id = 1; id <= 3; ++id) {
        controllers.push_back(std::make_shared<CountingController>(id));
        client.addController(controllers.back());
    }
    CountingController::total = {};
    bool closed = false;
    client.callbackClose = [&](const mirvo::InfoSocketModel&) { closed = true; };
    client.callbackIOError = [&](const mirvo::InfoSocketModel&) { closed = true; };
    client.enableReconnect = false;
    const auto start = std::chrono::steady_clock::now();
    client.connect("127.0.0.1", server.port());
    runUntil([&] { return CountingController::total.frames >= st.frames() || closed; });
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    client.destroy();
    benchmark::DoNotOptimize(CountingController::total.checksum);
    return CountingController::total.bytes == server.totalBytes() ? secs : -1;
}

void BM_PlainReadLoop(benchmark::State& state)
{
    const Stream& st = stream(int(state.range(0)));
    for (auto _ : state) {
        const double secs = plainRun(st);
        if (secs < 0)
            state.SkipWithError("stream incomplete");
        state.SetIterationTime(std::max(secs, 1e-9));
        state.SetBytesProcessed(state.bytes_processed() + st.bytes.size() * st.repeat);
        state.SetItemsProcessed(state.items_processed() + st.frames());
    }
}

void BM_SocketControllerToController(benchmark::State& state)
{
    const Stream& st = stream(int(state.range(0)));
    for (auto _ : state) {
        const double secs = clientRun(st);
        if (secs < 0)
            state.SkipWithError("stream incomplete");
        state.SetIterationTime(std::max(secs, 1e-9));
        state.SetBytesProcessed(state.bytes_processed() + st.bytes.size() * st.repeat);
        state.SetItemsProcessed(state.items_processed() + st.frames());
    }
}

double at(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[size_t(q * (v.size() - 1) + 0.5)];
}

} // namespace

BENCHMARK(BM_PlainReadLoop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SocketControllerToController)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("mirvo.socket.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // 0 runs: the Google Benchmark cases only.
    const int runs = argc > 1 ? std::max(0, atoi(argv[1])) : 5;
    if (runs == 0)
        return 0;
    std::printf("\ninterleaved, %d runs each: throughput MB/s min median max (client | plain loop)\n", runs);
    const std::pair<const char*, double> kinds[] = {{"mixed 16 B - 4 KiB", 0.9}, {"16-byte frames", 0.5}};
    for (int kind = 0; kind < 2; ++kind) {
        const Stream& st = stream(kind);
        const double mb = double(st.bytes.size()) * st.repeat / 1e6;
        std::vector<double> client, plain;
        for (int r = 0; r < runs; ++r) {
            const double p = plainRun(st), c = clientRun(st);
            if (p < 0 || c < 0) {
                std::fprintf(stderr, "a stream arrived incomplete\n");
                return 1;
            }
            plain.push_back(mb / p);
            client.push_back(mb / c);
        }
        std::printf("%-20s %8.0f %8.0f %8.0f | %8.0f %8.0f %8.0f  ratio %.2f (target >= %.2f)\n", kinds[kind].first,
                    at(client, 0), at(client, 0.5), at(client, 1), at(plain, 0), at(plain, 0.5), at(plain, 1),
                    at(client, 0.5) / at(plain, 0.5), kinds[kind].second);
    }
    return 0;
}
