#pragma once

#include "general/socket/FrameReader.h"
#include "general/socket/IController.h"
#include "general/socket/InfoSocketModel.h"
#include "platform/runtime/Async.h"
#include "platform/runtime/ByteBuffer.h"
#include "platform/runtime/Clock.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QTcpSocket;

namespace mirvo {

// The one TCP client through which game modules talk to their game server.
// It frames incoming bytes in one of four modes, dispatches messages to the
// controllers registered by main id, reports connection events through its
// callbacks and repairs an unplanned close with a bounded series of
// reconnect attempts. Every timer (retry delay, connect time-out) is a timer
// of platform::Clock.
//
// Expected use: reset(), set callbacks, register controllers, set
// typeDataHandle, connect(...), send(...) while connected, destroy().
class SocketController {
public:
    // Values of typeDataHandle.
    static constexpr int DataHaveMessageSize = 0;      // LE frames with an int32 size (default)
    static constexpr int DataNotMessageSize = 1;       // LE messages without size
    static constexpr int DataJSON = 2;                 // BE frames, one-byte ids, JSON text
    static constexpr int DataNotMessageSizeReturn = 3; // as 1, the controller says when a message is complete

    // A size field above this closes the connection instead of buffering,
    // and so does an incomplete message that grows past it.
    static constexpr std::int32_t MaxFrameSize = 4 * 1024 * 1024;
    // Smallest valid size fields: mode 0 counts the size and both ids, the
    // JSON mode counts the two one-byte ids.
    static constexpr std::int32_t MinFrameSize = 12;
    static constexpr std::int32_t MinJsonFrameSize = 2;
    static_assert(MinFrameSize == MessageRun::MinSize && MaxFrameSize == MessageRun::MaxSize);
    // At most this much is taken from the socket per receive.
    static constexpr qint64 ReadBatch = 256 * 1024;

    using Callback = std::function<void(const InfoSocketModel& info)>;

    SocketController();
    virtual ~SocketController();
    SocketController(const SocketController&) = delete;
    SocketController& operator=(const SocketController&) = delete;

    int typeDataHandle = DataHaveMessageSize;
    // false makes tryToReconnect do nothing.
    bool enableReconnect = true;
    // A connect was started and has neither succeeded nor failed.
    bool isWaitingConnect = false;

    Callback callbackConnect;
    Callback callbackClose;
    Callback callbackIOError;
    Callback callbackSecurityError;
    Callback callbackTryToReconnect;
    Callback callbackRepeatReconnect;
    Callback callbackTryToReconnectComplete;

    void connect(const QString& hostName, int port, int timeDelayToReconnect = 5000, int numRepeatReconnect = 5,
                 int timeOut = 20000);
    // A planned close: no reconnect series starts, a running one ends and a
    // pending connect is abandoned.
    void disconnect();
    bool isConnected() const;
    // Writes the whole buffer from its first byte. False (and nothing sent)
    // when not connected or the socket refuses the bytes.
    bool send(const platform::ByteBuffer& data);
    // A little-endian buffer holding int32 mainId and int32 subId, positioned
    // behind them for the payload.
    static platform::ByteBuffer getDataSend(int mainId, int subId);
    static platform::ByteBuffer getDataSendEmpty();
    // Registers the controller under its mainId, replacing an earlier one.
    // The client keeps a weak reference: the game module owns its controllers.
    void addController(const std::shared_ptr<IController>& controller);

    void tryToReconnect();
    void reconnect();
    void resetReconnect();
    void stopReconnect();
    bool isRunningReconnect() const { return _isRunningReconnect; }

    // Back to the defaults without a socket; only reset() makes it usable again.
    void destroy();
    void reset();

protected:
    virtual void closeHandler();
    virtual void connectHandler();
    virtual void ioErrorHandler();
    virtual void securityErrorHandler();
    virtual void dataHandler();
    virtual void handleDataHaveMessageSize();
    virtual void handleDataNotMessageSize();
    virtual void handleDataJSON();
    virtual void handleDataNotMessageSizeReturn();
    void handleUnsized(bool withCompletionAnswer);

    void initSocket();
    void removeListenner();
    void delayToReconnect();
    void onReconnect();
    void clearTimerReconnect();
    InfoSocketModel makeInfo() const;

    QString _hostname;
    int _port = 0;
    QString _socketKey;
    int _timeDelayToReconnect = 5000;
    int _numRepeatReconnect = 5;
    int _countRepeatReconnect = 1;
    bool _isRunningReconnect = false;
    int _timeOut = 20000;
    bool _isDisconnected = false;
    bool _isReconnected = false;
    platform::TimerId _timerToReconnect = 0;
    // Changed through addController (which the look-up's cache follows).
    std::unordered_map<int, std::weak_ptr<IController>> _listControllers;
    // Bytes of an incomplete message kept for the next receive.
    QByteArray dataMisssing;
    QTcpSocket* _socket = nullptr;

private:
    enum class Step { Next, Stop };

    void onSocketError(QAbstractSocket::SocketError error);
    void onConnectTimeOut();
    // Drops the socket without reporting a close (handlers removed first).
    void dropSocket();
    // The stream cannot be framed any more: close it and report through the
    // IO-error path.
    void failConnection(const char* reason);
    void clearTimeOut();
    // The controller of `mainId`, or nullptr. The last one found is kept
    // while messages of the same main id follow each other in one receive,
    // so a run of small frames looks it up once.
    // The check is inline: it runs for every message.
    IController* controllerFor(int mainId)
    {
        // The kept answer stands while the list is unchanged and, for a
        // controller, someone besides this cache still holds it (the look-up's
        // weak reference would still lock).
        if (m_haveLast && m_lastMainId == mainId && m_lastControllersVersion == m_controllersVersion
            && (!m_lastController || m_lastController.use_count() > 1))
            return m_lastController.get();
        return lookUpController(mainId);
    }
    IController* lookUpController(int mainId);
    void forgetController()
    {
        m_haveLast = false;
        m_lastController.reset();
    }
    // Carry + every available byte into the receive buffer.
    void fillReceiveBuffer();
    void keepCarry(qsizetype from);
    // The one read loop of every mode: frames what has arrived and hands
    // each message to its controller.
    void readMessages(FrameReader::Format format, bool askComplete = false);
    // Sized mode: reads the socket's bytes in place (m_chunk); a message
    // carried from the last receive is completed from their front and read
    // first, on its own.
    void readSizedReceive();
    // How many of m_chunk's first bytes went into the carried message to
    // make it whole (or to show its size field); -1 when all of them did and
    // it is still not whole.
    qsizetype completeCarry();
    // Frames m_receive. False: the client was reset, destroyed or closed.
    bool readReceived(FrameReader::Format format, bool askComplete);
    // The sized mode's loop: hands each run of messages of one main id to
    // its controller at once (IController::dataRunHandler). False: the
    // client was reset or destroyed, or the stream failed.
    bool readSized(FrameReader& reader);
    // The running MessageRun ends at once (the read stops) / behind the
    // message in hand (the controller table changed).
    void stopRun()
    {
        if (m_run) {
            m_run->stop();
            m_run = nullptr;
        }
    }
    void cutRun()
    {
        if (m_run)
            m_run->cut();
    }
    void dispatchSized(FrameReader& reader, const FrameReader::Header& header);
    void warnOverrun(const FrameReader::Header& header);
    void dispatchJson(FrameReader& reader, const FrameReader::Header& header);
    // A message without size: false when its controller says (or shows, by
    // reading past the end) that it has not all arrived.
    bool dispatchUnsized(const FrameReader::Header& header, bool askComplete);

    // The received bytes: the unsized and JSON modes' own buffer (carry
    // and new bytes), or in the sized mode a view of m_chunk, the socket's.
    platform::ByteBuffer m_receive;
    QByteArray m_chunk;
    platform::ByteBuffer m_message;
    // controllerFor's last answer; the strong reference keeps the controller
    // alive through its handler, as the look-up did.
    bool m_haveLast = false;
    int m_lastMainId = 0;
    std::shared_ptr<IController> m_lastController;
    std::uint64_t m_lastControllersVersion = 0;
    std::uint64_t m_controllersVersion = 1;
    std::vector<QMetaObject::Connection> m_connections;
    platform::TimerId m_timeOutTimer = 0;
    // Moves to a new step whenever the connection is replaced, closed by us
    // or the client destroyed, so a read loop, a callback chain or a posted
    // answer of an earlier connection stops at once.
    platform::LifetimeGuard m_guard;
    bool m_connectPending = false;
    // The run of the read in progress (on readSized's stack), and the read's
    // flag that the client was destroyed (on dataHandler's stack): what a
    // handler does to the client reaches the read without the read looking
    // at the client again.
    MessageRun* m_run = nullptr;
    bool* m_gone = nullptr;
    bool m_reading = false;
    bool m_readAgain = false;
    // A connection made by a reconnect attempt that drops again before the
    // retry delay has passed continues its series from this attempt number.
    int m_resumeCount = 0;
    double m_connectedAt = 0;
};

} // namespace mirvo
