#include "general/socket/SocketController.h"

#include "platform/runtime/Json.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

// Connection steps are logged at info level; per-frame lines at debug level,
// off unless "mirvo.socket.debug=true" is set in QT_LOGGING_RULES.
namespace {
Q_LOGGING_CATEGORY(lcSocket, "mirvo.socket", QtInfoMsg)
}

namespace mirvo {

namespace {

// Runs a callback from a copy, so a callback that clears the client's
// callbacks (destroy) does not destroy itself while running.
void fire(const SocketController::Callback& callback, const InfoSocketModel& info)
{
    if (!callback)
        return;
    const SocketController::Callback copy = callback;
    copy(info);
}

} // namespace

SocketController::SocketController()
{
    m_receive.setEndian(platform::ByteBuffer::Endian::Little);
    m_message.setEndian(platform::ByteBuffer::Endian::Little);
    initSocket();
}

SocketController::~SocketController()
{
    if (m_gone)
        *m_gone = true;
    clearTimerReconnect();
    dropSocket();
}

InfoSocketModel SocketController::makeInfo() const
{
    return InfoSocketModel(_hostname, _port, _socketKey, _isReconnected);
}

// ---------------------------------------------------------------- socket

void SocketController::initSocket()
{
    if (_socket)
        dropSocket();
    _socket = new QTcpSocket;
    // Receives stay small enough to be framed from the cache, and the
    // socket's own buffer reuses its storage instead of mapping fresh pages
    // for every large batch; the rest waits in the system's buffer.
    _socket->setReadBufferSize(ReadBatch);
    m_connections.push_back(QObject::connect(_socket, &QTcpSocket::connected, _socket, [this] { connectHandler(); }));
    m_connections.push_back(QObject::connect(_socket, &QTcpSocket::disconnected, _socket, [this] { closeHandler(); }));
    m_connections.push_back(QObject::connect(_socket, &QTcpSocket::readyRead, _socket, [this] { dataHandler(); }));
    m_connections.push_back(QObject::connect(_socket, &QTcpSocket::errorOccurred, _socket,
                                             [this](QAbstractSocket::SocketError e) { onSocketError(e); }));
}

void SocketController::removeListenner()
{
    for (const auto& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

void SocketController::dropSocket()
{
    m_guard.nextStep();
    stopRun();
    clearTimeOut();
    m_connectPending = false;
    removeListenner();
    if (_socket) {
        QTcpSocket* old = _socket;
        _socket = nullptr;
        old->abort();
        // The old socket's own queued work goes with it; it may be inside
        // one of its own signals, so it is deleted later.
        QCoreApplication::removePostedEvents(old, QEvent::MetaCall);
        old->deleteLater();
    }
}

void SocketController::clearTimeOut()
{
    if (m_timeOutTimer) {
        platform::Clock::instance().clear(m_timeOutTimer);
        m_timeOutTimer = 0;
    }
}

bool SocketController::isConnected() const
{
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

void SocketController::connect(const QString& hostName, int port, int timeDelayToReconnect, int numRepeatReconnect,
                               int timeOut)
{
    const QString key = hostName + QLatin1Char(':') + QString::number(port);
    qCInfo(lcSocket).noquote() << "[SocketController] connect" << key;
    if (!_socket) {
        qCWarning(lcSocket).noquote() << "[SocketController] connect without a socket; reset() first";
        return;
    }
    _hostname = hostName;
    _port = port;
    _socketKey = key;
    _timeDelayToReconnect = timeDelayToReconnect;
    _numRepeatReconnect = numRepeatReconnect;
    _timeOut = timeOut;
    _isDisconnected = false;
    isWaitingConnect = true;
    dataMisssing.clear();
    // A second connect on a live socket starts over on a fresh one.
    if (_socket->state() != QAbstractSocket::UnconnectedState)
        initSocket();
    m_connectPending = true;

    if (hostName.isEmpty() || port <= 0 || port > 65535) {
        // The socket would refuse this at once; report it like any failed
        // connect, from the event loop rather than inside this call.
        qCWarning(lcSocket).noquote() << "[SocketController] connect refused:" << key;
        platform::post(m_guard.wrap([this] {
            if (!m_connectPending)
                return;
            m_connectPending = false;
            ioErrorHandler();
        }));
        return;
    }
    clearTimeOut();
    m_timeOutTimer = platform::Clock::instance().setTimeout(_timeOut, [this] {
        m_timeOutTimer = 0;
        onConnectTimeOut();
    });
    _socket->connectToHost(hostName, static_cast<quint16>(port));
}

void SocketController::onConnectTimeOut()
{
    if (!m_connectPending)
        return;
    qCInfo(lcSocket).noquote() << "[SocketController] connect timed out" << _socketKey;
    initSocket(); // abandons the pending connect without reporting it twice
    ioErrorHandler();
}

void SocketController::disconnect()
{
    qCInfo(lcSocket).noquote() << "[SocketController] disconnect" << _socketKey;
    _isDisconnected = true;
    stopReconnect();
    if (!_socket)
        return;
    if (isConnected()) {
        m_guard.nextStep();
        stopRun();
        _socket->disconnectFromHost();
    } else if (_socket->state() != QAbstractSocket::UnconnectedState || m_connectPending) {
        initSocket();
        isWaitingConnect = false;
    }
}

bool SocketController::send(const platform::ByteBuffer& data)
{
    if (!isConnected()) {
        qCInfo(lcSocket).noquote() << "[SocketController] =====> send " + _socketKey + " don't connect.";
        return false;
    }
    const QByteArray& bytes = data.data();
    const qint64 written = _socket->write(bytes);
    if (written != bytes.size()) {
        qCWarning(lcSocket).noquote() << "[SocketController] send failed:" << _socket->errorString();
        return false;
    }
    _socket->flush();
    return true;
}

platform::ByteBuffer SocketController::getDataSend(int mainId, int subId)
{
    platform::ByteBuffer b = getDataSendEmpty();
    b.writeInt(mainId);
    b.writeInt(subId);
    return b;
}

platform::ByteBuffer SocketController::getDataSendEmpty()
{
    platform::ByteBuffer b;
    b.setEndian(platform::ByteBuffer::Endian::Little);
    return b;
}

void SocketController::addController(const std::shared_ptr<IController>& controller)
{
    if (!controller)
        return;
    _listControllers[controller->mainId()] = controller;
    ++m_controllersVersion;
    cutRun();
}

IController* SocketController::lookUpController(int mainId)
{
    // A miss is kept as well: a main id nobody handles costs one look-up per
    // run, not one per message.
    m_lastController.reset();
    m_haveLast = true;
    m_lastMainId = mainId;
    m_lastControllersVersion = m_controllersVersion;
    const auto it = _listControllers.find(mainId);
    if (it != _listControllers.end())
        m_lastController = it->second.lock();
    return m_lastController.get();
}

// ---------------------------------------------------------------- lifecycle

void SocketController::destroy()
{
    qCInfo(lcSocket).noquote() << "[SocketController] destroy" << _socketKey;
    stopReconnect();
    dropSocket();
    _hostname.clear();
    _port = 0;
    _socketKey.clear();
    _timeDelayToReconnect = 5000;
    _numRepeatReconnect = 5;
    _timeOut = 20000;
    _isDisconnected = false;
    _isReconnected = false;
    enableReconnect = true;
    isWaitingConnect = false;
    callbackConnect = nullptr;
    callbackClose = nullptr;
    callbackIOError = nullptr;
    callbackSecurityError = nullptr;
    callbackTryToReconnect = nullptr;
    callbackRepeatReconnect = nullptr;
    callbackTryToReconnectComplete = nullptr;
    _listControllers.clear();
    ++m_controllersVersion;
    forgetController();
    dataMisssing.clear();
    m_resumeCount = 0;
}

void SocketController::reset()
{
    qCInfo(lcSocket).noquote() << "[SocketController] reset";
    destroy();
    initSocket();
}

// ---------------------------------------------------------------- events

void SocketController::onSocketError(QAbstractSocket::SocketError error)
{
    if (!m_connectPending) {
        // On an open connection the close that follows is the event.
        qCInfo(lcSocket).noquote() << "[SocketController] socket error" << _socketKey << _socket->errorString();
        return;
    }
    m_connectPending = false;
    if (error == QAbstractSocket::SocketAccessError)
        securityErrorHandler();
    else
        ioErrorHandler();
}

void SocketController::connectHandler()
{
    if (!m_connectPending)
        return;
    m_connectPending = false;
    clearTimeOut();
    qCInfo(lcSocket).noquote() << "[SocketController] connect success" << _socketKey;
    isWaitingConnect = false;
    const InfoSocketModel info = makeInfo();
    const auto ticket = m_guard.ticket();
    fire(callbackConnect, info);
    if (!ticket)
        return;
    std::vector<std::shared_ptr<IController>> controllers;
    controllers.reserve(_listControllers.size());
    for (const auto& [id, weak] : _listControllers)
        if (auto c = weak.lock())
            controllers.push_back(std::move(c));
    for (const auto& c : controllers) {
        c->connectHandler(info);
        if (!ticket)
            return;
    }
    m_resumeCount = _isReconnected ? _countRepeatReconnect : 0;
    m_connectedAt = platform::Clock::instance().now();
    _isReconnected = false;
    stopReconnect();
}

void SocketController::closeHandler()
{
    qCInfo(lcSocket).noquote() << "[SocketController] close" << _socketKey;
    clearTimeOut();
    m_guard.nextStep();
    stopRun();
    const InfoSocketModel info = makeInfo();
    fire(callbackClose, info);
    if (!_socket || _isDisconnected)
        return;
    const int resume = m_resumeCount;
    m_resumeCount = 0;
    if (enableReconnect && resume > 0 &&
        platform::Clock::instance().now() - m_connectedAt < _timeDelayToReconnect) {
        // The connection a reconnect attempt made dropped at once: go on
        // with that series after the usual delay instead of starting a new
        // one, so a server that accepts and drops cannot make us loop.
        qCInfo(lcSocket).noquote() << "[SocketController] tryToReconnect: continuing at attempt" << resume;
        _isRunningReconnect = true;
        _countRepeatReconnect = resume;
        delayToReconnect();
        return;
    }
    tryToReconnect();
}

void SocketController::ioErrorHandler()
{
    qCInfo(lcSocket).noquote() << "[SocketController] IO error" << _socketKey;
    clearTimeOut();
    isWaitingConnect = false;
    fire(callbackIOError, makeInfo());
    if (_isRunningReconnect)
        delayToReconnect();
}

void SocketController::securityErrorHandler()
{
    qCInfo(lcSocket).noquote() << "[SocketController] security error" << _socketKey;
    clearTimeOut();
    isWaitingConnect = false;
    fire(callbackSecurityError, makeInfo());
    if (_isRunningReconnect)
        delayToReconnect();
}

void SocketController::failConnection(const char* reason)
{
    qCWarning(lcSocket).noquote() << "[SocketController] closing" << _socketKey << "-" << reason;
    initSocket();
    dataMisssing.clear();
    ioErrorHandler();
}

// ---------------------------------------------------------------- reconnect

void SocketController::tryToReconnect()
{
    if (!enableReconnect)
        return;
    qCInfo(lcSocket).noquote() << "[SocketController] tryToReconnect";
    _isRunningReconnect = true;
    _countRepeatReconnect = 1;
    onReconnect();
    fire(callbackTryToReconnect, makeInfo());
}

void SocketController::onReconnect()
{
    if (isConnected() || !_isRunningReconnect)
        return;
    InfoSocketModel info = makeInfo();
    qCInfo(lcSocket).noquote() << "[SocketController] onReconnect" << _countRepeatReconnect;
    const int attempt = _countRepeatReconnect;
    if (attempt <= _numRepeatReconnect) {
        _isReconnected = true;
        reconnect();
        info.countRepeatReconnect = attempt;
        fire(callbackRepeatReconnect, info);
    } else {
        qCInfo(lcSocket).noquote() << "[SocketController] TryToReconnectComplete";
        fire(callbackTryToReconnectComplete, info);
        stopReconnect();
    }
    ++_countRepeatReconnect;
}

void SocketController::reconnect()
{
    qCInfo(lcSocket).noquote() << "[SocketController] reconnect";
    clearTimerReconnect();
    initSocket();
    connect(_hostname, _port, _timeDelayToReconnect, _numRepeatReconnect, _timeOut);
}

void SocketController::resetReconnect()
{
    _isRunningReconnect = true;
    _countRepeatReconnect = 1;
}

void SocketController::stopReconnect()
{
    if (_isRunningReconnect)
        qCInfo(lcSocket).noquote() << "[SocketController] stopReconnect";
    _isRunningReconnect = false;
    _countRepeatReconnect = 1;
    clearTimerReconnect();
}

void SocketController::delayToReconnect()
{
    clearTimerReconnect();
    _timerToReconnect = platform::Clock::instance().setTimeout(_timeDelayToReconnect, [this] {
        _timerToReconnect = 0;
        onReconnect();
    });
}

void SocketController::clearTimerReconnect()
{
    if (_timerToReconnect) {
        platform::Clock::instance().clear(_timerToReconnect);
        _timerToReconnect = 0;
    }
}

// ---------------------------------------------------------------- data

void SocketController::dataHandler()
{
    // A controller that spins a nested event loop must not start a second
    // reader over the same buffers: the bytes wait and are read after it.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // A controller may destroy the client: then nothing of it is touched again.
    bool gone = false;
    m_gone = &gone;
    do {
        m_readAgain = false;
        if (!_socket)
            break;
        switch (typeDataHandle) {
        case DataHaveMessageSize:
            handleDataHaveMessageSize();
            break;
        case DataNotMessageSize:
            handleDataNotMessageSize();
            break;
        case DataJSON:
            handleDataJSON();
            break;
        case DataNotMessageSizeReturn:
            handleDataNotMessageSizeReturn();
            break;
        default:
            break; // unknown mode: the bytes stay unread
        }
        if (gone)
            return;
    } while (m_readAgain && _socket && _socket->bytesAvailable() > 0);
    m_gone = nullptr;
    m_reading = false;
}

void SocketController::fillReceiveBuffer()
{
    // A large carry and the receive buffer trade places rather than copying,
    // so a large frame arriving in many pieces costs each byte one copy; a
    // small one is copied to the front of the receive buffer, which keeps its
    // capacity (no fresh allocation, and no fresh pages, per receive).
    // A view of the last sized receive is not copied.
    if (m_receive.isView())
        m_receive.clear();
    QByteArray& buf = m_receive.data();
    const qsizetype carried = dataMisssing.size();
    if (carried > 64 * 1024) {
        buf.swap(dataMisssing);
    } else {
        buf.resize(carried);
        if (carried > 0)
            std::memcpy(buf.data(), dataMisssing.constData(), static_cast<size_t>(carried));
    }
    dataMisssing.resize(0);
    const qsizetype carry = buf.size();
    const qint64 available = _socket ? _socket->bytesAvailable() : 0;
    if (available > 0) {
        // Grows by doubling, so a receive seldom moves the buffer.
        if (carry + available > buf.capacity())
            buf.reserve(std::max<qsizetype>(carry + available, 2 * buf.capacity()));
        buf.resize(carry + available);
        qint64 got = _socket->read(buf.data() + carry, available);
        buf.resize(carry + (got > 0 ? got : 0));
    }
}

void SocketController::keepCarry(qsizetype from)
{
    const qsizetype n = m_receive.length() - from;
    if (n <= 0)
        return;
    if (from == 0 && !m_receive.isView()) {
        dataMisssing.swap(m_receive.data());
        return;
    }
    dataMisssing.resize(n);
    std::memcpy(dataMisssing.data(), m_receive.constBytes() + from, static_cast<size_t>(n));
}

void SocketController::handleDataHaveMessageSize() { readMessages(FrameReader::Format::Sized); }

void SocketController::handleDataJSON() { readMessages(FrameReader::Format::Json); }

void SocketController::handleDataNotMessageSize() { handleUnsized(false); }

void SocketController::handleDataNotMessageSizeReturn() { handleUnsized(true); }

void SocketController::handleUnsized(bool withCompletionAnswer)
{
    // Both unsized modes carry an incomplete message to the next receive;
    // without a completion answer a controller signals one only by reading
    // past the end.
    readMessages(FrameReader::Format::Unsized, withCompletionAnswer);
}

void SocketController::readMessages(FrameReader::Format format, bool askComplete)
{
    // What a receive cut short left behind goes before the buffer changes.
    m_message.clear();
    forgetController();
    if (format == FrameReader::Format::Sized) {
        readSizedReceive();
        return;
    }
    fillReceiveBuffer();
    readReceived(format, askComplete);
}

void SocketController::readSizedReceive()
{
    const qint64 available = _socket ? _socket->bytesAvailable() : 0;
    if (available <= 0)
        return;
    // The socket's bytes as they are: the whole of its buffer when that is
    // one block, so nothing is copied; the last receive's view goes first.
    m_receive.clear();
    m_chunk = _socket->read(available);
    qsizetype from = 0;
    if (!dataMisssing.isEmpty()) {
        from = completeCarry();
        if (from < 0)
            return; // all of it went to the carried message, still not whole
        // The carried message, now whole (or its bad size field), read alone.
        m_receive.data().swap(dataMisssing);
        dataMisssing.clear();
        if (!readReceived(FrameReader::Format::Sized, false))
            return; // the client was reset, destroyed or closed: nothing of it is touched
        m_receive.clear();
    }
    m_receive.setView(m_chunk.constData() + from, m_chunk.size() - from);
    readReceived(FrameReader::Format::Sized, false);
}

qsizetype SocketController::completeCarry()
{
    // The carried message's size field, once its first four bytes are in.
    const qsizetype carried = dataMisssing.size();
    const qsizetype got = m_chunk.size();
    if (carried + got < 4) {
        dataMisssing.append(m_chunk);
        return -1;
    }
    char head[4];
    const qsizetype fromCarry = std::min<qsizetype>(carried, 4);
    std::memcpy(head, dataMisssing.constData(), size_t(fromCarry));
    std::memcpy(head + fromCarry, m_chunk.constData(), size_t(4 - fromCarry));
    std::int32_t size;
    std::memcpy(&size, head, 4);
    size = qFromLittleEndian(size);
    // A bad size field: the reader sees it in the carried bytes and closes.
    const qsizetype need = size < MinFrameSize || size > MaxFrameSize ? std::max<qsizetype>(0, 4 - carried)
                                                                      : qsizetype(size) - carried;
    if (need > got) {
        dataMisssing.append(m_chunk);
        return -1;
    }
    dataMisssing.append(m_chunk.constData(), need);
    return need;
}

bool SocketController::readReceived(FrameReader::Format format, bool askComplete)
{
    FrameReader reader(m_receive, format, format == FrameReader::Format::Json ? MinJsonFrameSize : MinFrameSize,
                       MaxFrameSize);
    const auto ticket = m_guard.ticket();
    const bool traced = lcSocket().isDebugEnabled();
    if (format == FrameReader::Format::Sized && !traced) {
        if (!readSized(reader))
            return false;
    } else {
        // Every other mode, and the sized one with per-message tracing.
        for (;;) {
            FrameReader::Header header;
            const FrameReader::Status status = reader.next(header);
            if (status == FrameReader::Status::BadSize) {
                failConnection("frame size out of range");
                return false;
            }
            if (status == FrameReader::Status::Incomplete)
                break;
            if (traced)
                qCDebug(lcSocket) << "[SocketController] message" << header.size << header.mainId << header.subId;
            bool complete = true;
            switch (format) {
            case FrameReader::Format::Sized:
                dispatchSized(reader, header);
                break;
            case FrameReader::Format::Json:
                dispatchJson(reader, header);
                break;
            case FrameReader::Format::Unsized:
                complete = dispatchUnsized(header, askComplete);
                break;
            }
            if (!ticket)
                return false; // a callback or controller reset, destroyed or disconnected the client
            if (!complete)
                break;
            reader.consume();
        }
    }
    if (reader.pending() < m_receive.length())
        qCDebug(lcSocket) << "[SocketController] message missing !!!!";
    // Neither the message view nor the controller outlive the receive.
    m_message.clear();
    forgetController();
    keepCarry(reader.pending());
    // A size field bounds a sized message; an unsized one is bounded here.
    if (format == FrameReader::Format::Unsized && dataMisssing.size() > MaxFrameSize) {
        failConnection("incomplete message too large");
        return false;
    }
    return true;
}

namespace {

// The controllers of the main ids one receive meets, held until its end, so
// switching between a few of them costs no reference counting. An entry
// holds one reference: with the owner's, its count is at least two.
class HeldControllers {
public:
    explicit HeldControllers(const std::unordered_map<int, std::weak_ptr<IController>>& table) : m_table(table) {}

    // The entry for `mainId` under the table of `version`: looked up again
    // when the table changed or the owner let its controller go (which then
    // goes before the table is asked). Its controller is null for a main id
    // nobody handles.
    const std::shared_ptr<IController>& hold(int mainId, std::uint64_t version)
    {
        if (version != m_version) {
            for (Entry& e : m_entries)
                e = {};
            m_used = 0;
            m_version = version;
        }
        Entry* entry = nullptr;
        for (int i = 0; i < m_used; ++i)
            if (m_entries[i].mainId == mainId)
                entry = &m_entries[i];
        if (!entry) {
            if (m_used < int(m_entries.size()))
                entry = &m_entries[m_used++];
            else
                entry = &m_entries[m_next++ % m_entries.size()];
            entry->controller.reset();
            entry->mainId = mainId;
            entry->looked = false;
        }
        if (!entry->looked || (entry->controller && entry->controller.use_count() <= 1)) {
            entry->controller.reset();
            const auto it = m_table.find(mainId);
            if (it != m_table.end())
                entry->controller = it->second.lock();
            entry->looked = true;
        }
        return entry->controller;
    }

private:
    struct Entry {
        int mainId = 0;
        bool looked = false;
        std::shared_ptr<IController> controller;
    };
    const std::unordered_map<int, std::weak_ptr<IController>>& m_table;
    std::array<Entry, 4> m_entries;
    int m_used = 0;
    unsigned m_next = 0;
    std::uint64_t m_version = 0;
};

} // namespace

bool SocketController::readSized(FrameReader& reader)
{
    const auto ticket = m_guard.ticket();
    HeldControllers held(_listControllers);
    MessageRun run;
    // The entry of the last run, kept while runs of its main id follow under
    // the same table and its owner holds it.
    const std::shared_ptr<IController>* last = nullptr;
    int lastId = 0;
    std::uint64_t version = 0;
    const FrameReader::Status status =
        reader.eachSized([&](const FrameReader::Header& header, const char* frame, const char* end) -> const char* {
            if (!last || header.mainId != lastId || version != m_controllersVersion
                || (*last && last->use_count() <= 1)) [[unlikely]] {
                version = m_controllersVersion;
                last = &held.hold(header.mainId, version);
                lastId = header.mainId;
            }
            IController* const controller = last->get();
            if (!controller)
                return frame + header.size; // nobody handles it: passed over
            run.begin(frame, end, header.mainId, header.size, last);
            m_run = &run;
            controller->dataRunHandler(run);
            // The handler may have reset or destroyed the client: the ticket
            // is checked before anything of the client is read.
            if (!ticket) [[unlikely]]
                return nullptr;
            // What the handler left goes to dataHandler one by one (nothing
            // when it took the run to its end).
            controller->IController::dataRunHandler(run);
            if (!ticket) [[unlikely]]
                return nullptr;
            return run.position();
        });
    if (status == FrameReader::Status::Message)
        return false; // the client was reset or destroyed: nothing of it is touched
    m_run = nullptr;
    if (status == FrameReader::Status::BadSize) {
        failConnection("frame size out of range");
        return false;
    }
    return true;
}

void MessageRun::warnOverrun()
{
    qCWarning(lcSocket).noquote() << "[SocketController] controller read past its frame" << m_mainId << subId()
                                  << "size" << size();
    m_data.clearOverrun();
}

void SocketController::dispatchSized(FrameReader& reader, const FrameReader::Header& header)
{
    IController* c = controllerFor(header.mainId);
    if (!c)
        return;
    reader.readBody(m_message);
    c->dataHandler(header.size, header.mainId, header.subId, m_message);
    if (m_message.overrun())
        warnOverrun(header);
}

void SocketController::warnOverrun(const FrameReader::Header& header)
{
    qCWarning(lcSocket).noquote() << "[SocketController] controller read past its frame" << header.mainId
                                  << header.subId << "size" << header.size;
}

void SocketController::dispatchJson(FrameReader& reader, const FrameReader::Header& header)
{
    const QByteArray text = reader.readText();
    QJsonValue value = QJsonObject();
    if (!text.isEmpty()) {
        const auto parsed = platform::json::parse(text);
        if (!parsed) {
            qCWarning(lcSocket).noquote() << "[SocketController] dropped a frame that is not JSON:" << header.mainId
                                          << header.subId << "size" << header.size;
            return;
        }
        value = *parsed;
    }
    if (IController* c = controllerFor(header.mainId))
        c->dataJsonHandler(header.size, header.mainId, header.subId, value);
}

bool SocketController::dispatchUnsized(const FrameReader::Header& header, bool askComplete)
{
    IController* c = controllerFor(header.mainId);
    if (!c)
        return true; // nothing can measure it: only its ids are passed over
    // The controller reads the receive buffer itself, from the payload on;
    // reading past what has arrived marks the message incomplete.
    const int total = int(m_receive.length());
    c->dataHandler(total, header.mainId, header.subId, m_receive);
    if (m_receive.overrun())
        return false;
    if (!askComplete)
        return true;
    bool answer = true;
    if (auto r = c->dataNotMessageSizeHandler(total, header.mainId, header.subId, m_receive))
        answer = *r;
    return answer && !m_receive.overrun();
}

} // namespace mirvo
