/*
 * Runs the socket client against a local game server and checks how it cuts the byte stream into
 * messages, hands them to the controller registered for their main id, and reconnects after a lost
 * connection. Bytes the server writes pass through the client's receive handler to recording
 * controllers, while connection events land as lines in a log. There are two kinds of waiting:
 * socket traffic is awaited with spinUntil(), while connect timeouts and retry delays run on a
 * clock that moves by advance(). A log that stays empty after a long advance() therefore shows
 * that no retry was still due.
 */
#include "fixtures/gameserver/GameServer.h"
#include "general/socket/SocketController.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <climits>

using mirvo::IController;
using mirvo::InfoSocketModel;
using mirvo::SocketController;
using platform::ByteBuffer;
using testsupport::GameServer;
using testsupport::advance;
using testsupport::spinUntil;

namespace {

struct Message {
    int mainId;
    int subId;
    QByteArray payload;
    bool operator==(const Message&) const = default;
};

// Lets gtest print a message when a comparison fails. It has to stay in the namespace of Message
// to be found. The payload is shown as hex because it may hold bytes that do not print.
std::ostream& operator<<(std::ostream& os, const Message& m)
{
    return os << "(" << m.mainId << "," << m.subId << "," << m.payload.toHex().toStdString() << ")";
}

// Records what the client hands it. The payload layout depends on the mode:
// mode 0 frames carry their payload's length; modes 1 and 3 use a 16-bit
// length in front of the payload; the JSON mode records the value's text.
class Recorder : public IController {
public:
    explicit Recorder(int id) : m_id(id) {}
    int mainId() const override { return m_id; }
    void connectHandler(const InfoSocketModel&) override { ++connects; }
    void dataHandler(int size, int mainId, int subId, ByteBuffer& data) override
    {
        ++calls;
        if (mode == SocketController::DataHaveMessageSize) {
            // The size counts a 12-byte head of size, main id and sub id, and the buffer arrives
            // positioned behind the head. A payload of 3 bytes has size 15.
            EXPECT_EQ(data.bytesAvailable(), size - 12);
            got.push_back({mainId, subId, data.readBytes(data.bytesAvailable())});
            if (alsoInto)
                alsoInto->push_back(got.back());
        } else if (mode == SocketController::DataNotMessageSize) {
            if (alwaysIncomplete)
                data.readBytes(data.bytesAvailable() + 1); // past the end: not all there yet
            // The length and the payload are read without asking first whether they are there; the
            // overrun mark tells afterwards. Recording before looking at the mark would store a
            // cut-off payload, and the message once more when it is offered again.
            const int n = data.readUnsignedShort();
            const QByteArray payload = data.readBytes(n);
            if (data.overrun())
                return; // the client offers the message again with more bytes
            got.push_back({mainId, subId, payload});
        }
        // Runs after the message is recorded, so a hook can decide by what is in `got`. An
        // incomplete message has returned before this point and does not trigger it.
        if (onData)
            onData();
    }
    std::optional<bool> dataNotMessageSizeHandler(int, int mainId, int subId, ByteBuffer& data) override
    {
        // No answer outside mode 3; the other modes record in dataHandler() or dataJsonHandler().
        // Within mode 3, false asks for more bytes and true says that the message has been
        // consumed.
        if (mode != SocketController::DataNotMessageSizeReturn)
            return std::nullopt;
        if (alwaysIncomplete || data.bytesAvailable() < 2)
            return false;
        const qsizetype start = data.position();
        const int n = data.readUnsignedShort();
        if (data.bytesAvailable() < n) {
            // Takes back the read of the length before asking for more. With 03 00 61 in the
            // buffer the length is 3 but one byte is there, so the position returns to the start
            // and the next offer begins at the length again.
            data.setPosition(start);
            return false;
        }
        got.push_back({mainId, subId, data.readBytes(n)});
        return true;
    }
    void dataJsonHandler(int, int mainId, int subId, const QJsonValue& value) override
    {
        // The value is wrapped in an array because a QJsonDocument cannot hold a bare one, and the
        // brackets are cut off again: 5 becomes [5] and then 5.
        got.push_back(
            {mainId, subId, QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1)});
    }
    // With a run limit it takes its runs itself with next(), at most that
    // many messages a call, and leaves the rest to the client; with EachLimit
    // through each(), stopping where `stopEach` says.
    static constexpr int EachLimit = -1;
    void dataRunHandler(mirvo::MessageRun& run) override
    {
        // Fires at every call, before a message is taken. With a run limit of 1 a run of three
        // messages can take several calls, so a hook that should act once has to guard itself.
        if (onRun)
            onRun();
        if (runLimit == EachLimit) {
            // Returning true asks for the next message and false ends the run. Without a
            // `stopEach` the whole run is taken.
            run.each([this](mirvo::MessageRun& m) {
                dataHandler(m.size(), m.mainId(), m.subId(), m.data());
                return !stopEach || !stopEach();
            });
        } else if (runLimit == 0) {
            IController::dataRunHandler(run);
        } else {
            // The count is tested before next() is called. The other way round, next() would take
            // one more message after the limit was reached, and nobody would record it.
            for (int taken = 0; taken < runLimit && run.next(); ++taken)
                dataHandler(run.size(), run.mainId(), run.subId(), run.data());
        }
    }

    int mode = SocketController::DataHaveMessageSize;
    int runLimit = 0;
    std::function<void()> onRun;
    std::function<bool()> stopEach;
    // Where the sized messages are also recorded (outlives the recorder).
    std::vector<Message>* alsoInto = nullptr;
    bool alwaysIncomplete = false;
    std::vector<Message> got;
    // Counts the calls of dataHandler(), including those that found an incomplete message, while
    // `got` holds complete messages.
    int calls = 0;
    int connects = 0;
    std::function<void()> onData;

private:
    int m_id;
};

// The client with a count of the bytes each receive brings, so a test can
// wait until a piece it wrote has been taken in.
class ProbeClient : public SocketController {
public:
    qint64 bytesSeen = 0;
    int receives = 0;
    // Bytes of an unfinished message that are kept for the next receive; 0 means that nothing is
    // half read.
    qsizetype carried() const { return dataMisssing.size(); }

protected:
    // The bytes are counted before the base class reads them, since bytesAvailable() would be too
    // low afterwards. The base class dispatches within this same call, so a test that has waited
    // for its bytes also finds the messages delivered.
    void dataHandler() override
    {
        if (_socket)
            bytesSeen += _socket->bytesAvailable();
        ++receives;
        SocketController::dataHandler();
    }
};

// Every callback as one line, in order.
struct EventLog {
    std::vector<std::string> lines;
    // Grows together with `lines`, but take() does not empty it. Tests index it from the end:
    // after close, repeat:1, try and connect, the record of the close is at size() - 4.
    std::vector<InfoSocketModel> records;
    // Replaces all seven callbacks by ones that write to this log. The attempt number is part of a
    // repeat line, such as "repeat:2", so one comparison of lines checks both order and numbering.
    // After a reset() of the client the log has to be attached again, because the callbacks are
    // dropped.
    void attach(SocketController& c)
    {
        auto add = [this](const char* name) {
            return [this, name](const InfoSocketModel& info) {
                std::string line = name;
                if (line == "repeat")
                    line += ":" + std::to_string(info.countRepeatReconnect);
                lines.push_back(line);
                records.push_back(info);
            };
        };
        c.callbackConnect = add("connect");
        c.callbackClose = add("close");
        c.callbackIOError = add("ioerror");
        c.callbackSecurityError = add("security");
        c.callbackTryToReconnect = add("try");
        c.callbackRepeatReconnect = add("repeat");
        c.callbackTryToReconnectComplete = add("complete");
    }
    int count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    // Lines already in the log count too, so an older line of the same name must be taken out with
    // take() before waiting for a new one.
    bool waitFor(const std::string& line, int n = 1)
    {
        return spinUntil([&] { return count(line) >= n; });
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

class SocketControllerTest : public testsupport::TempFoldersTest {
protected:
    void SetUp() override
    {
        TempFoldersTest::SetUp();
        ASSERT_TRUE(server.listen());
        log.attach(client);
    }

    // Waits for both ends, because the client can report its connection before the server has
    // accepted it, and a send() or drop() right after would find no client there. The log is
    // emptied at the end, so tests start without a "connect" line; the records keep theirs. A
    // failed ASSERT here leaves this helper but not the test that called it.
    void connectClient()
    {
        const int before = server.acceptedCount();
        client.connect(server.host(), server.port());
        ASSERT_TRUE(log.waitFor("connect"));
        ASSERT_TRUE(server.waitForAccepted(before + 1));
        ASSERT_TRUE(spinUntil([&] { return server.hasClient(); }));
        log.take();
    }

    // Writes bytes and waits until the client has taken all of them in.
    void deliver(const QByteArray& bytes)
    {
        // The count runs on over all deliveries and connections, so the target is set relative to
        // it, and before the bytes are sent.
        const qint64 target = client.bytesSeen + bytes.size();
        server.send(bytes);
        ASSERT_TRUE(spinUntil([&] { return client.bytesSeen >= target; })) << "delivered " << client.bytesSeen;
    }

    GameServer server;
    ProbeClient client;
    EventLog log;
};

// ----------------------------------------------------------------- framing

struct Stream {
    QByteArray bytes;
    std::vector<Message> expected;
};

// Puts a 16-bit length in front, low byte first: "abc" becomes 03 00 61 62 63.
QByteArray sized(const QByteArray& payload)
{
    QByteArray out;
    out.append(char(payload.size() & 0xff));
    out.append(char(payload.size() >> 8));
    return out + payload;
}

// A short stream for a mode: messages for two controllers, one for an id
// nobody registered, an empty payload and ids the mode must read signed.
Stream streamFor(int mode)
{
    Stream s;
    const QByteArray big(40, 'x');
    switch (mode) {
    case SocketController::DataHaveMessageSize:
        // Runs of one main id, also one nobody handles.
        s.bytes = GameServer::frame(1, 10, "abc") + GameServer::frame(1, 11) + GameServer::frame(1, 12, "de") +
                  GameServer::frame(9, 0, "unseen") + GameServer::frame(9, 1) + GameServer::frame(2, 20) +
                  GameServer::frame(2, 21, "fg") + GameServer::frame(1, -3, big);
        // The frames for main id 9 are missing here because no controller has that id. The two for
        // main id 2 are a run of their own between runs for 1, and the last frame checks a
        // negative sub id.
        s.expected = {{1, 10, "abc"}, {1, 11, ""}, {1, 12, "de"}, {2, 20, ""}, {2, 21, "fg"}, {1, -3, big}};
        break;
    case SocketController::DataNotMessageSize:
    case SocketController::DataNotMessageSizeReturn:
        // An unregistered id has no payload the client could skip.
        s.bytes = GameServer::message(1, 10, sized("abc")) + GameServer::message(9, 0) +
                  GameServer::message(2, 20, sized("")) + GameServer::message(1, -3, sized(big));
        s.expected = {{1, 10, "abc"}, {2, 20, ""}, {1, -3, big}};
        break;
    case SocketController::DataJSON:
        s.bytes = GameServer::jsonFrame(1, 10, R"({"a":1})") + GameServer::jsonFrame(9, 0, "[1,2]") +
                  GameServer::jsonFrame(2, 20, "") + GameServer::jsonFrame(1, 200, R"("t\u00e9xt")") +
                  GameServer::jsonFrame(2, 255, " 5 ");
        // The ids are single signed bytes here, so 200 arrives as 200 - 256 = -56 and 255 as -1.
        // An empty text is handed over as an empty object, and the blanks around 5 are not part of
        // the value.
        s.expected = {{1, 10, R"({"a":1})"}, {2, 20, "{}"}, {1, -56, "\"t\xc3\xa9xt\""}, {2, -1, "5"}};
        break;
    }
    return s;
}

// A mode, and in the sized mode how many messages of a run the controllers
// take themselves per call (0: one call per message).
struct Framing {
    int mode;
    int runLimit;
    const char* name;
};

class FramingTest : public SocketControllerTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(FramingTest, SplitAndMergedAtEveryByteArriveWholeAndInOrder)
{
    const int mode = GetParam().mode;
    auto one = std::make_shared<Recorder>(1);
    auto two = std::make_shared<Recorder>(2);
    one->mode = two->mode = mode;
    one->runLimit = two->runLimit = GetParam().runLimit;
    // The mode is set on both sides: the client cuts the stream by it, and the recorder reads the
    // payload by it. They have to agree.
    client.typeDataHandle = mode;
    client.addController(one);
    client.addController(two);
    connectClient();

    const Stream s = streamFor(mode);
    // What the two controllers saw, put back in the order of `expected`.
    auto seen = [&](const std::vector<Message>& expected) {
        // Walks through the expected messages and takes the next one from the recorder that the
        // main id names. This checks the order within each controller, not between the two. A
        // missing message makes the result shorter than expected.
        std::vector<Message> all;
        size_t i = 0, j = 0;
        for (const Message& m : expected) {
            const auto& src = m.mainId == 1 ? one->got : two->got;
            size_t& k = m.mainId == 1 ? i : j;
            if (k < src.size())
                all.push_back(src[k++]);
        }
        // An index that stops before the end means that a controller got more messages than
        // expected. The recorders are then cleared for the next round.
        EXPECT_EQ(i, one->got.size());
        EXPECT_EQ(j, two->got.size());
        one->got.clear();
        two->got.clear();
        return all;
    };

    // Cuts at 1 to size - 1, so neither piece is empty. All rounds share one connection, and a
    // byte too many or too few taken in one round would spoil the next.
    for (qsizetype cut = 1; cut < s.bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // deliver() returns once the first piece has been taken in. Two plain sends in a row could
        // reach the client as one receive, and the cut would not be tested.
        deliver(s.bytes.left(cut));
        deliver(s.bytes.mid(cut));
        ASSERT_EQ(seen(s.expected), s.expected);
        ASSERT_EQ(client.carried(), 0);
    }
    // One byte per receive.
    for (char c : s.bytes)
        deliver(QByteArray(1, c));
    EXPECT_EQ(seen(s.expected), s.expected);
    // Three streams merged into one write, cut off inside the last message.
    const QByteArray merged = s.bytes + s.bytes + s.bytes;
    // Two whole streams and most of a third go out in one write, so many messages have to come out
    // of it while the unfinished one is kept for the last 3 bytes.
    deliver(merged.left(merged.size() - 3));
    deliver(merged.right(3));
    std::vector<Message> thrice;
    for (int r = 0; r < 3; ++r)
        thrice.insert(thrice.end(), s.expected.begin(), s.expected.end());
    EXPECT_EQ(seen(thrice), thrice);
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(log.lines.empty());
}

// A sized stream has at most three messages in a run, so a limit of 2 leaves a remainder and 1000
// takes the run whole. In the merged write the last frame of one stream and the first three of the
// next share main id 1 and can form a run of four.
INSTANTIATE_TEST_SUITE_P(Modes, FramingTest,
                         ::testing::Values(Framing{SocketController::DataHaveMessageSize, 0, "SizedFrames"},
                                           Framing{SocketController::DataHaveMessageSize, 1, "SizedRunsOneACall"},
                                           Framing{SocketController::DataHaveMessageSize, 2, "SizedRunsTwoACall"},
                                           Framing{SocketController::DataHaveMessageSize, 1000, "SizedRunsWhole"},
                                           Framing{SocketController::DataHaveMessageSize, Recorder::EachLimit,
                                                   "SizedRunsEach"},
                                           Framing{SocketController::DataNotMessageSize, 0, "Unsized"},
                                           Framing{SocketController::DataJSON, 0, "Json"},
                                           Framing{SocketController::DataNotMessageSizeReturn, 0, "UnsizedWithAnswer"}),
                         [](const ::testing::TestParamInfo<Framing>& info) { return std::string(info.param.name); });

struct BadSize {
    const char* name;
    int mode;
    QByteArray head;
};

TEST_F(SocketControllerTest, SizeFieldOutOfRangeClosesThroughTheIoErrorPath)
{
    // The limits are tried from both sides: 11 is one less than the 12-byte head, and MaxFrameSize
    // + 1 is one more than the cap. A JSON size of 1 is too small for the two one-byte ids.
    const std::vector<BadSize> cases{
        {"size 11", SocketController::DataHaveMessageSize, GameServer::frameHead(11, 1, 0)},
        {"size 0", SocketController::DataHaveMessageSize, GameServer::frameHead(0, 1, 0)},
        {"negative size", SocketController::DataHaveMessageSize, GameServer::frameHead(-20, 1, 0)},
        {"above the cap", SocketController::DataHaveMessageSize,
         GameServer::frameHead(SocketController::MaxFrameSize + 1, 1, 0)},
        {"int max", SocketController::DataHaveMessageSize, GameServer::frameHead(INT_MAX, 1, 0)},
        {"json size 1", SocketController::DataJSON, GameServer::jsonFrameHead(1) + "\x01"},
        {"json negative", SocketController::DataJSON, GameServer::jsonFrameHead(-1)},
        {"json above the cap", SocketController::DataJSON,
         GameServer::jsonFrameHead(SocketController::MaxFrameSize + 1)},
    };
    for (const BadSize& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = std::make_shared<Recorder>(1);
        rec->mode = c.mode;
        client.reset();
        // Must come after reset(), which would drop the callbacks again.
        log.attach(client);
        client.typeDataHandle = c.mode;
        client.addController(rec);
        connectClient();
        const QByteArray good = c.mode == SocketController::DataJSON ? GameServer::jsonFrame(1, 2, "{}")
                                                                     : GameServer::frame(1, 2, "ok");
        // The good frame in front has to be delivered although the same write ends in an error.
        // The zeros behind the head give the client more bytes to read, so the failure comes from
        // the size field and not from waiting.
        server.send(good + c.head + QByteArray(64, '\0'));
        ASSERT_TRUE(log.waitFor("ioerror"));
        EXPECT_EQ(rec->got.size(), 1u);
        EXPECT_FALSE(client.isConnected());
        EXPECT_FALSE(client.isWaitingConnect);
        EXPECT_EQ(client.carried(), 0);
        // The server sees the connection go; no reconnect series starts.
        EXPECT_TRUE(spinUntil([&] { return !server.hasClient(); }));
        // Thirty seconds cover six of the 5-second retry delays, so a series started by mistake
        // would show up in the log.
        advance(30000, 1000);
        EXPECT_EQ(log.take(), (Lines{"ioerror"}));
    }
}

TEST_F(SocketControllerTest, FrameOfExactlyTheCapIsRead)
{
    auto rec = std::make_shared<Recorder>(1);
    client.addController(rec);
    connectClient();
    // With the 12-byte head the size field is exactly MaxFrameSize; one byte more is the "above
    // the cap" case of the test before.
    const QByteArray payload(SocketController::MaxFrameSize - 12, 'p');
    server.send(GameServer::frame(1, 2, payload));
    ASSERT_TRUE(spinUntil([&] { return !rec->got.empty(); }, 20000));
    EXPECT_EQ(rec->got[0].payload, payload);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(SocketControllerTest, IncompleteUnsizedMessageThatOutgrowsTheCapCloses)
{
    for (int mode : {SocketController::DataNotMessageSize, SocketController::DataNotMessageSizeReturn}) {
        SCOPED_TRACE(mode);
        auto rec = std::make_shared<Recorder>(1);
        rec->mode = mode;
        rec->alwaysIncomplete = true;
        client.reset();
        log.attach(client);
        client.typeDataHandle = mode;
        client.addController(rec);
        connectClient();
        // Mode 1: a length the payload never reaches.
        server.send(GameServer::message(1, 0, QByteArray("\xff\xff", 2)));
        const QByteArray chunk(1024 * 1024, 'z');
        // The recorder calls the message incomplete at every offer, so the client keeps
        // collecting. Up to 5 MiB goes out in 1 MiB pieces, and the loop ends early once the
        // client has reported the error.
        for (int i = 0; i < 5 && log.lines.empty(); ++i)
            server.send(chunk);
        ASSERT_TRUE(log.waitFor("ioerror"));
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(client.carried(), 0);
        EXPECT_EQ(log.take(), (Lines{"ioerror"}));
    }
}

TEST_F(SocketControllerTest, JsonTextThatDoesNotParseIsDroppedAndLaterFramesRead)
{
    auto rec = std::make_shared<Recorder>(1);
    client.typeDataHandle = SocketController::DataJSON;
    client.addController(rec);
    connectClient();
    // "1,2" is no single JSON value and is dropped like the broken object. Unlike a bad size, a
    // bad text leaves the end of its frame known, so the third frame is still found.
    server.send(GameServer::jsonFrame(1, 1, "{broken") + GameServer::jsonFrame(1, 2, "1,2") +
                GameServer::jsonFrame(1, 3, "[true]"));
    ASSERT_TRUE(spinUntil([&] { return !rec->got.empty(); }));
    EXPECT_EQ(rec->got, (std::vector<Message>{{1, 3, "[true]"}}));
    EXPECT_TRUE(client.isConnected());
}

TEST_F(SocketControllerTest, JsonModeRequestAndAnswer)
{
    // The server answers each request (main id, sub id, JSON text) with the
    // same ids and a JSON object echoing the request.
    server.setResponder([](QByteArray& inbox) {
        QByteArray reply;
        // Fewer than 8 bytes cannot hold both ids. The inbox is left as it is, so the bytes can
        // add up until a later call.
        if (inbox.size() < 8)
            return reply;
        ByteBuffer b(inbox);
        b.setEndian(ByteBuffer::Endian::Little);
        const int mainId = b.readInt();
        const int subId = b.readInt();
        // A request carries no length of its own, so whatever follows the ids is taken as its
        // text. This works here because the test sends a single request.
        const QByteArray text = b.readBytes(b.bytesAvailable());
        inbox.clear();
        return GameServer::jsonFrame(mainId, subId, R"({"echo":)" + text + "}");
    });
    auto rec = std::make_shared<Recorder>(4);
    client.typeDataHandle = SocketController::DataJSON;
    client.addController(rec);
    connectClient();
    ByteBuffer req = SocketController::getDataSend(4, 7);
    // The two ids are already written and the position is behind them, so the text is appended.
    // Requests start with the ids, while the frames of the answers start with a size.
    EXPECT_EQ(req.position(), 8);
    req.writeUTFBytes(R"({"bet":10})");
    ASSERT_TRUE(client.send(req));
    ASSERT_TRUE(spinUntil([&] { return !rec->got.empty(); }));
    EXPECT_EQ(rec->got[0], (Message{4, 7, R"({"echo":{"bet":10}})"}));
    EXPECT_EQ(server.received(), QByteArray::fromHex("0400000007000000") + R"({"bet":10})");
}

TEST_F(SocketControllerTest, ControllerThatReadsPastItsFrameDoesNotDerailTheStream)
{
    struct Greedy : IController {
        int mainId() const override { return 1; }
        void connectHandler(const InfoSocketModel&) override {}
        void dataHandler(int, int, int subId, ByteBuffer& data) override
        {
            subIds.push_back(subId);
            markedOnArrival.push_back(data.overrun());
            // The payload has 2 bytes and the read wants 8. The result must be 0 even when the
            // next frame's bytes follow in the same receive: the buffer ends with its own frame.
            values.push_back(data.readInt64()); // more than the payload holds
            EXPECT_TRUE(data.overrun());
        }
        void dataRunHandler(mirvo::MessageRun& run) override
        {
            if (!byRuns)
                return IController::dataRunHandler(run);
            while (run.next())
                dataHandler(run.size(), run.mainId(), run.subId(), run.data());
        }
        bool byRuns = false;
        std::vector<int> subIds;
        std::vector<bool> markedOnArrival;
        std::vector<std::int64_t> values;
    };
    auto greedy = std::make_shared<Greedy>();
    client.addController(greedy);
    connectClient();
    for (bool byRuns : {false, true}) {
        SCOPED_TRACE(byRuns ? "by runs" : "one a call");
        greedy->byRuns = byRuns;
        greedy->subIds.clear();
        greedy->markedOnArrival.clear();
        greedy->values.clear();
        // Two frames share a write and the third comes on its own, so an overrun mark could leak
        // either within a receive or into the next one.
        deliver(GameServer::frame(1, 1, "ab") + GameServer::frame(1, 2, "cd"));
        deliver(GameServer::frame(1, 3, "ef"));
        EXPECT_EQ(greedy->subIds, (std::vector<int>{1, 2, 3}));
        // Each frame arrives unmarked, whatever the one before did.
        EXPECT_EQ(greedy->markedOnArrival, (std::vector<bool>{false, false, false}));
        EXPECT_EQ(greedy->values, (std::vector<std::int64_t>{0, 0, 0}));
        EXPECT_TRUE(client.isConnected());
    }
}

TEST_F(SocketControllerTest, ControllerTableKeepsTheLastAndForgetsReleasedOnes)
{
    auto first = std::make_shared<Recorder>(1);
    auto second = std::make_shared<Recorder>(1);
    auto released = std::make_shared<Recorder>(2);
    client.addController(first);
    client.addController(second);
    client.addController(released);
    connectClient();
    // Both have main id 1 and the later registration took the place of the earlier, so the first
    // is not even told about the connection.
    EXPECT_EQ(first->connects, 0);
    EXPECT_EQ(second->connects, 1);
    // The test holds the one owning pointer and the client does not keep the controller alive.
    // After this the frame for main id 2 is skipped like one for an id nobody registered.
    released.reset();
    deliver(GameServer::frame(2, 0, "gone") + GameServer::frame(1, 5, "x"));
    EXPECT_TRUE(first->got.empty());
    EXPECT_EQ(second->got, (std::vector<Message>{{1, 5, "x"}}));
}

// Within one receive, a run of frames of one main id keeps its controller
// only while the table and its owner keep it; a copy of the handed buffer
// outlives the message.
TEST_F(SocketControllerTest, ControllerChangedOrReleasedInsideABurstTakesEffectAtTheNextFrame)
{
    auto first = std::make_shared<Recorder>(1);
    auto replacement = std::make_shared<Recorder>(1);
    auto dropped = std::make_shared<Recorder>(2);
    std::vector<ByteBuffer> kept;
    struct Keeper : IController {
        std::vector<ByteBuffer>* into;
        int mainId() const override { return 3; }
        void connectHandler(const InfoSocketModel&) override {}
        void dataHandler(int, int, int, ByteBuffer& data) override { into->push_back(data); }
    };
    auto keeper = std::make_shared<Keeper>();
    keeper->into = &kept;
    client.addController(first);
    client.addController(dropped);
    client.addController(keeper);
    // Registers the replacement while the first message is still being handled. The second frame
    // is in the same receive and has the same main id, but must already go to the new controller.
    first->onData = [&] {
        if (first->got.size() == 1)
            client.addController(replacement);
    };
    // Lets go of the controller from inside its own handler. The client has to hold it until the
    // handler has returned.
    dropped->onData = [&] { dropped.reset(); };
    connectClient();
    // One write, so the frames arrive in one receive.
    deliver(GameServer::frame(1, 1, "a") + GameServer::frame(1, 2, "b") + GameServer::frame(2, 3, "c")
            + GameServer::frame(2, 4, "d") + GameServer::frame(3, 5, "kept"));
    EXPECT_EQ(first->got, (std::vector<Message>{{1, 1, "a"}}));
    EXPECT_EQ(replacement->got, (std::vector<Message>{{1, 2, "b"}}));
    EXPECT_EQ(dropped, nullptr); // it saw "c", then its owner let it go and "d" found nobody
    // The copy owns its bytes: later receives do not change it.
    deliver(GameServer::frame(3, 6, "next") + QByteArray(64, 'z'));
    ASSERT_GE(kept.size(), 1u);
    // The handed buffer begins behind the 4-byte size field, so it holds the two ids and the
    // payload; hence mid(4).
    EXPECT_EQ(kept[0].data(), GameServer::frame(3, 5, "kept").mid(4));
}

// What a controller does to the client or to itself in the middle of a run
// of its messages, whether it takes the run itself (any number a call) or
// one message per call: the rest of the run goes where one call per message
// would have sent it, and a client it destroyed is not touched again.
TEST_F(SocketControllerTest, ClientEndedOrControllerChangedMidRun)
{
    using Subs = std::vector<int>;
    struct Case {
        const char* name;
        // Runs once, on the first message (or before it is taken).
        std::function<void()> act;
        // True hangs the act on onRun, before the first message is taken; false hangs it on
        // onData, after that message is recorded.
        bool beforeTaking;
        // The sub ids each recorder should end up with. Frames 1, 2 and 3 go to main id 1, and
        // frame 4 to main id 2.
        Subs first, replacement, other;
        // The run limits it runs with (by default all of them); through
        // each() the recorder stops once the test has let it go, unless it
        // keeps taking.
        std::vector<int> limits = {0, 1, 1000, Recorder::EachLimit};
        // Leaves `stopEach` unset, so the recorder goes on through each() after its owner has
        // released it.
        bool keepTaking = false;
    };
    // The acts capture these variables by reference. They are declared before the cases and filled
    // anew in each round, so an act always works on the current client and recorders.
    std::unique_ptr<SocketController> doomed;
    std::shared_ptr<Recorder> first, replacement, other;
    std::weak_ptr<Recorder> firstSeen;
    // A recorder replaced before taking still gets message 1, because the run has already been
    // handed to it; the table decides again for the next message. When the client is destroyed at
    // that point, there is no message left to take.
    const std::vector<Case> cases{
        {"reset", [&] { doomed->reset(); }, false, {1}, {}, {}},
        {"destroyed", [&] { doomed.reset(); }, false, {1}, {}, {}},
        {"destroyed before taking", [&] { doomed.reset(); }, true, {}, {}, {}},
        {"replaced", [&] { doomed->addController(replacement); }, false, {1}, {2, 3}, {4}},
        {"replaced before taking", [&] { doomed->addController(replacement); }, true, {1}, {2, 3}, {4}},
        {"released by its owner", [&] { first.reset(); }, false, {1}, {}, {4}},
        // each() asks about the owner once a call: the run goes on unless
        // the controller stops it.
        {"released, each() takes the rest", [&] { first.reset(); }, false, {1, 2, 3}, {}, {4},
         {Recorder::EachLimit}, true},
    };
    auto subs = [](const std::vector<Message>& got) {
        Subs out;
        for (const Message& m : got)
            out.push_back(m.subId);
        return out;
    };
    for (const Case& c : cases) {
        for (int runLimit : c.limits) {
            SCOPED_TRACE(std::string(c.name) + ", run limit " + std::to_string(runLimit));
            first = std::make_shared<Recorder>(1);
            replacement = std::make_shared<Recorder>(1);
            other = std::make_shared<Recorder>(2);
            for (const auto& r : {first, replacement, other})
                r->runLimit = runLimit;
            if (!c.keepTaking)
                first->stopEach = [&] { return !first; };
            // The messages are collected outside the recorder, because in some cases the recorder
            // is gone by the time they are checked.
            std::vector<Message> firstGot;
            first->alsoInto = &firstGot;
            firstSeen = first;
            bool acted = false;
            auto once = [&] {
                // The hooks fire for every message or call, and the flag lets the act run the
                // first time only. It is set before the act, so a hook that fires again finds it
                // up.
                if (!std::exchange(acted, true))
                    c.act();
            };
            (c.beforeTaking ? first->onRun : first->onData) = once;
            doomed = std::make_unique<SocketController>();
            doomed->addController(first);
            doomed->addController(other);
            const int before = server.acceptedCount();
            doomed->connect(server.host(), server.port());
            ASSERT_TRUE(server.waitForAccepted(before + 1));
            // The client must be connected and the server must see it before the write, so that
            // all four frames travel over a finished connection.
            ASSERT_TRUE(spinUntil([&] { return server.hasClient() && doomed->isConnected(); }));
            // One write: the frames arrive in one receive.
            server.send(GameServer::frame(1, 1, "a") + GameServer::frame(1, 2, "b") + GameServer::frame(1, 3, "c") +
                        GameServer::frame(2, 4, "d"));
            ASSERT_TRUE(spinUntil([&] { return acted; }));
            // The condition never holds, so this waits out its limit. Frames dispatched by mistake
            // after the act get the chance to show up in the lists.
            spinUntil([] { return false; }, 20);
            EXPECT_EQ(subs(firstGot), c.first);
            EXPECT_EQ(subs(replacement->got), c.replacement);
            EXPECT_EQ(subs(other->got), c.other);
            if (!first) {
                EXPECT_TRUE(firstSeen.expired()); // gone with the receive that held it
            }
            // Does nothing where the act has already destroyed the client. Otherwise it ends the
            // client before the next round puts new recorders in place.
            doomed.reset();
        }
    }
}

TEST_F(SocketControllerTest, UnknownModeLeavesTheBytesUnread)
{
    auto rec = std::make_shared<Recorder>(1);
    client.addController(rec);
    client.typeDataHandle = 7;
    connectClient();
    deliver(GameServer::frame(1, 1, "a"));
    EXPECT_TRUE(rec->got.empty());
    // Once a known mode is set, the next receive reads what was left.
    client.typeDataHandle = SocketController::DataHaveMessageSize;
    server.send(GameServer::frame(1, 2, "b"));
    // Two messages are awaited although one was sent: the frame that arrived under the unknown
    // mode was kept and is read first.
    ASSERT_TRUE(spinUntil([&] { return rec->got.size() == 2; }));
    EXPECT_EQ(rec->got[0], (Message{1, 1, "a"}));
}

// ----------------------------------------------------------------- sending

TEST_F(SocketControllerTest, SendWritesTheWholeBufferOnlyWhenConnected)
{
    ByteBuffer msg = SocketController::getDataSend(3, -1);
    msg.writeShort(0x0102);
    // A refused message is not queued either. After connecting, the server receives exactly 10
    // bytes, which is one message: two ids of 4 bytes and a short of 2.
    EXPECT_FALSE(client.send(msg));
    connectClient();
    // The position is at the end of the buffer after the writes, yet everything from byte 0 on is
    // sent.
    EXPECT_TRUE(client.send(msg));
    ASSERT_TRUE(spinUntil([&] { return server.received().size() == 10; }));
    EXPECT_EQ(server.received().toHex(), QByteArray("03000000ffffffff0201"));
    ByteBuffer empty = SocketController::getDataSendEmpty();
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.endian(), ByteBuffer::Endian::Little);

    client.disconnect();
    EXPECT_FALSE(client.send(msg));
    // Gives bytes sent by mistake time to arrive before the count is compared again.
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(server.received().size(), 10);
}

// ----------------------------------------------------------------- connecting

TEST_F(SocketControllerTest, ConnectReportsToControllersAfterTheCallback)
{
    auto rec = std::make_shared<Recorder>(1);
    client.addController(rec);
    // Starts at -1, so the 0 expected below can only come from the callback having run, and having
    // run before the controllers were told.
    int controllerConnectsAtCallback = -1;
    client.callbackConnect = [&](const InfoSocketModel& info) {
        controllerConnectsAtCallback = rec->connects;
        EXPECT_EQ(info.hostName, server.host());
        EXPECT_EQ(info.port, server.port());
        EXPECT_EQ(info.socketKey, server.host() + ":" + QString::number(server.port()));
        EXPECT_FALSE(info.isReconnected);
    };
    client.connect(server.host(), server.port());
    EXPECT_TRUE(client.isWaitingConnect);
    ASSERT_TRUE(spinUntil([&] { return rec->connects == 1; }));
    EXPECT_EQ(controllerConnectsAtCallback, 0);
    EXPECT_FALSE(client.isWaitingConnect);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(SocketControllerTest, SecondConnectStartsOverWithoutReportingAClose)
{
    connectClient();
    client.connect(server.host(), server.port());
    EXPECT_TRUE(client.isWaitingConnect);
    ASSERT_TRUE(log.waitFor("connect"));
    // The server counts every connection it has accepted, so the second one proves that connect()
    // opened a new socket instead of keeping the old one.
    ASSERT_TRUE(server.waitForAccepted(2));
    advance(30000, 1000);
    EXPECT_EQ(log.take(), (Lines{"connect"}));
    EXPECT_TRUE(client.isConnected());
}

TEST_F(SocketControllerTest, RefusedConnectsReachTheIoErrorCallbackOnce)
{
    const int closedPort = [] {
        // Borrows a free port and gives it back when the probe is destroyed at the end of the
        // lambda. Nothing listens there afterwards, so a connect is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return int(probe.serverPort());
    }();
    struct Target {
        QString host;
        int port;
    };
    for (const Target& t : {Target{"127.0.0.1", closedPort}, Target{"127.0.0.1", 0}, Target{"127.0.0.1", 70000},
                            Target{"127.0.0.1", -1}, Target{"", 1234}}) {
        SCOPED_TRACE(t.host.toStdString() + ":" + std::to_string(t.port));
        client.connect(t.host, t.port);
        // Even an impossible target such as port 70000 or an empty host is not reported from
        // inside connect(). The flag is still up on return, and the error arrives later through
        // the event loop.
        EXPECT_TRUE(client.isWaitingConnect);
        ASSERT_TRUE(log.waitFor("ioerror"));
        EXPECT_FALSE(client.isWaitingConnect);
        // The first connect is not retried.
        advance(30000, 1000);
        EXPECT_EQ(log.take(), (Lines{"ioerror"}));
    }
}

TEST_F(SocketControllerTest, ConnectTimesOutOnTheClock)
{
    testsupport::UnansweredListener silent;
    ASSERT_TRUE(silent.isOpen());
    // The last three arguments are the retry delay, the number of attempts and the connect
    // timeout. Nothing may happen at 19990 ms, and the error has to come at exactly 20000.
    client.connect("127.0.0.1", silent.port(), 5000, 5, 20000);
    advance(19990, 1000);
    EXPECT_TRUE(client.isWaitingConnect);
    EXPECT_TRUE(log.lines.empty());
    advance(10);
    EXPECT_EQ(log.take(), (Lines{"ioerror"}));
    EXPECT_FALSE(client.isWaitingConnect);
    advance(60000, 1000);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SocketControllerTest, ResetReconnectTurnsAPendingConnectIntoASeries)
{
    testsupport::UnansweredListener silent;
    ASSERT_TRUE(silent.isOpen());
    client.connect("127.0.0.1", silent.port(), 5000, 2, 1000);
    // Turns the pending first connect into part of a series, so its failure is retried, unlike in
    // the tests above. With a timeout of 1000 and a delay of 5000 the errors come at 1000, 7000
    // and 13000 ms, the attempts at 6000 and 12000, and the end of the series at 18000.
    client.resetReconnect();
    EXPECT_TRUE(client.isRunningReconnect());
    advance(1000, 100);
    EXPECT_EQ(log.take(), (Lines{"ioerror"}));
    advance(5000, 100);
    EXPECT_EQ(log.take(), (Lines{"repeat:1"}));
    advance(1000, 100);
    advance(5000, 100);
    EXPECT_EQ(log.take(), (Lines{"ioerror", "repeat:2"}));
    advance(1000, 100);
    advance(5000, 100);
    EXPECT_EQ(log.take(), (Lines{"ioerror", "complete"}));
    EXPECT_FALSE(client.isRunningReconnect());
}

// ----------------------------------------------------------------- reconnecting

TEST_F(SocketControllerTest, UnplannedCloseRunsFiveAttemptsThenGivesUp)
{
    connectClient();
    // Drops the record of the first connect, so index 0 is the close, 1 the first attempt and 2
    // the "try" event.
    log.records.clear();
    // Has to come before the drop, because the first attempt starts at once and would otherwise be
    // accepted.
    server.refuse();
    server.drop();
    ASSERT_TRUE(log.waitFor("ioerror"));
    EXPECT_EQ(log.take(), (Lines{"close", "repeat:1", "try", "ioerror"}));
    EXPECT_TRUE(client.isRunningReconnect());
    for (int attempt = 2; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        // Each further attempt is due 5000 ms after the last failure. Stopping at 4990 shows that
        // it does not start early.
        advance(4990, 1000);
        EXPECT_TRUE(log.lines.empty());
        advance(10);
        ASSERT_TRUE(log.waitFor("ioerror"));
        EXPECT_EQ(log.take(), (Lines{"repeat:" + std::to_string(attempt), "ioerror"}));
        // The last record belongs to the error, so the one before it is the attempt.
        EXPECT_TRUE(log.records[log.records.size() - 2].isReconnected);
    }
    // The fifth failure is followed by one more full delay before the series is reported as over.
    advance(5000, 1000);
    EXPECT_EQ(log.take(), (Lines{"complete"}));
    EXPECT_FALSE(client.isRunningReconnect());
    advance(60000, 1000);
    EXPECT_TRUE(log.lines.empty());
    // The attempt records carry their numbers; the first was made before the
    // reconnected flag went up.
    EXPECT_EQ(log.records[1].countRepeatReconnect, 1);
    EXPECT_FALSE(log.records[1].isReconnected);
    EXPECT_TRUE(log.records[2].isReconnected);
    // The attempt number is carried by the repeat records; the "try" record in the same series has
    // 0.
    EXPECT_EQ(log.records[2].countRepeatReconnect, 0);
}

TEST_F(SocketControllerTest, AttemptThatConnectsReportsReconnectedOnce)
{
    auto rec = std::make_shared<Recorder>(1);
    client.addController(rec);
    connectClient();
    // Ten bytes are less than the 12-byte head, so the client cannot even know the size yet and
    // has to keep them.
    server.send(GameServer::frame(1, 0, "head-only").left(10)); // half a frame, then the drop
    ASSERT_TRUE(spinUntil([&] { return client.carried() == 10; }));
    server.drop();
    ASSERT_TRUE(log.waitFor("connect"));
    EXPECT_EQ(log.take(), (Lines{"close", "repeat:1", "try", "connect"}));
    EXPECT_TRUE(log.records.back().isReconnected);
    EXPECT_FALSE(client.isRunningReconnect());
    EXPECT_EQ(rec->connects, 2);
    // The old connection's half frame is not put in front of the new one's.
    ASSERT_TRUE(spinUntil([&] { return server.hasClient(); }));
    server.send(GameServer::frame(1, 4, "fresh"));
    ASSERT_TRUE(spinUntil([&] { return !rec->got.empty(); }));
    EXPECT_EQ(rec->got, (std::vector<Message>{{1, 4, "fresh"}}));

    // A connection that held beyond the retry delay is stable: its drop
    // starts a new series at attempt 1, and its records say false.
    advance(6000, 1000);
    server.drop();
    ASSERT_TRUE(log.waitFor("connect"));
    EXPECT_EQ(log.take(), (Lines{"close", "repeat:1", "try", "connect"}));
    EXPECT_FALSE(log.records[log.records.size() - 4].isReconnected);
}

TEST_F(SocketControllerTest, ServerThatDropsEveryConnectionCannotMakeTheClientLoop)
{
    connectClient();
    // Set before the drop, since the first attempt follows it immediately and must already meet a
    // server that hangs up.
    server.setDropOnAccept(true);
    server.drop();
    // Attempt 1 at once; it connects and is dropped again.
    ASSERT_TRUE(log.waitFor("close", 2));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(log.take(), (Lines{"close", "repeat:1", "try", "connect", "close"}));
    // A connection that is lost again before the retry delay has passed does not count as stable.
    // The numbering goes on from 2 to 5 instead of starting over, and that is what brings the
    // series to an end.
    for (int attempt = 2; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        advance(4990, 1000);
        EXPECT_TRUE(log.lines.empty());
        advance(10);
        ASSERT_TRUE(log.waitFor("close"));
        EXPECT_EQ(log.take(), (Lines{"repeat:" + std::to_string(attempt), "connect", "close"}));
    }
    advance(5000, 1000);
    EXPECT_EQ(log.take(), (Lines{"complete"}));
    // The server's count is compared as well as the log, so a connection made without any callback
    // would also be noticed.
    const int accepted = server.acceptedCount();
    advance(60000, 1000);
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(server.acceptedCount(), accepted);
}

TEST_F(SocketControllerTest, PlannedClosesStartNoSeries)
{
    // disconnect(): the close is reported, nothing is retried.
    connectClient();
    client.disconnect();
    ASSERT_TRUE(spinUntil([&] { return !server.hasClient(); }));
    advance(30000, 1000);
    EXPECT_EQ(log.take(), (Lines{"close"}));

    // enableReconnect false: an unplanned close is only reported.
    client.enableReconnect = false;
    // The same client connects again after disconnect() without a reset().
    connectClient();
    server.drop();
    ASSERT_TRUE(log.waitFor("close"));
    advance(30000, 1000);
    EXPECT_EQ(log.take(), (Lines{"close"}));
}

TEST_F(SocketControllerTest, DisconnectEndsARunningSeries)
{
    connectClient();
    server.refuse();
    server.drop();
    ASSERT_TRUE(log.waitFor("ioerror"));
    log.take();
    // The connection is already gone and the series is waiting for its second attempt. No second
    // "close" may be reported for it, so the log stays empty.
    client.disconnect();
    EXPECT_FALSE(client.isRunningReconnect());
    advance(60000, 1000);
    EXPECT_TRUE(log.lines.empty());

    // Disconnect during a pending attempt abandons it too.
    testsupport::UnansweredListener silent;
    client.connect("127.0.0.1", silent.port());
    client.disconnect();
    EXPECT_FALSE(client.isWaitingConnect);
    advance(60000, 1000);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SocketControllerTest, ResetDuringASeriesStopsItAndDropsTheCallbacks)
{
    connectClient();
    server.refuse();
    server.drop();
    ASSERT_TRUE(log.waitFor("ioerror"));
    log.take();
    client.reset();
    EXPECT_FALSE(client.isRunningReconnect());
    EXPECT_FALSE(client.isConnected());
    log.attach(client); // would record anything that still fired
    advance(60000, 1000);
    EXPECT_TRUE(log.lines.empty());
    // Stronger than a silent log: no timer is left on the clock at all, not even one that would do
    // nothing.
    EXPECT_EQ(platform::Clock::instance().pendingCount(), 0u);

    // After destroy() only reset() makes the client usable.
    client.destroy();
    EXPECT_TRUE(log.lines.empty());
    log.attach(client);
    // The server was told to refuse earlier in this test, so it has to listen again. Otherwise the
    // connect below could fail for that reason and not because the client is destroyed.
    server.listen();
    client.connect(server.host(), server.port());
    // The call is ignored: the waiting flag does not go up, and no error is reported later.
    EXPECT_FALSE(client.isWaitingConnect);
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(log.lines.empty());
    client.reset();
    log.attach(client);
    connectClient();
    EXPECT_TRUE(client.isConnected());
}

TEST_F(SocketControllerTest, TearingDownFromInsideCallbacksAndControllers)
{
    // destroy() inside callbackClose: no series, no crash.
    connectClient();
    // Replaces the log's own callback, so it writes its line itself. The client is destroyed while
    // it is still handling the close, so it must check its state after the callback before it
    // starts a series.
    client.callbackClose = [&](const InfoSocketModel&) {
        log.lines.push_back("close");
        client.destroy();
    };
    server.drop();
    ASSERT_TRUE(log.waitFor("close"));
    advance(30000, 1000);
    EXPECT_EQ(log.take(), (Lines{"close"}));

    // reset() inside a controller with more frames in the same receive: the
    // rest of that receive is not dispatched to anyone.
    client.reset();
    log.attach(client);
    auto rec = std::make_shared<Recorder>(1);
    // The test still owns the recorder after the reset, so `calls` can be read afterwards. Of the
    // three frames in the write only the first may reach it.
    rec->onData = [&] { client.reset(); };
    client.addController(rec);
    connectClient();
    server.send(GameServer::frame(1, 1) + GameServer::frame(1, 2) + GameServer::frame(1, 3));
    ASSERT_TRUE(spinUntil([&] { return rec->calls > 0; }));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(rec->calls, 1);
    EXPECT_FALSE(client.isConnected());

    // A refusal still queued when the client is reset, or deleted, goes
    // nowhere.
    client.connect("", 1);
    // Runs before the event loop has had a chance to deliver the refusal, so the report is still
    // queued when the client is reset.
    client.reset();
    log.attach(client);
    auto doomed = std::make_unique<SocketController>();
    doomed->connect("", 1);
    // This client has no callbacks attached, so the log cannot speak for it. What counts is that
    // the event loop below runs without the queued report reaching a deleted object.
    doomed.reset();
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
