#pragma once

#include "general/socket/InfoSocketModel.h"
#include "general/socket/MessageRun.h"
#include "platform/runtime/ByteBuffer.h"

#include <QJsonValue>

#include <optional>

namespace mirvo {

// A message controller of a game module: receives the game server's messages
// of one main id. The buffer handed to a handler belongs to the socket client
// and is overwritten by the next message: a controller copies what it keeps.
// Reading past the end of the buffer reads zeros and marks the buffer overrun
// (ByteBuffer::overrun(), a controller may test it before it acts on what it
// read); the client takes the mark as "this message is not complete yet" in
// the modes without a size, and as a malformed message otherwise. In the
// sized mode the buffer is a view of the received bytes (copying it, or its
// data(), gives a copy that owns its bytes). Handlers do not throw: no
// exception crosses a module boundary, and the client does not catch one.
class IController {
public:
    virtual ~IController() = default;

    virtual int mainId() const = 0;
    // Called on every successful connection.
    virtual void connectHandler(const InfoSocketModel& info) = 0;
    // The buffer stands at the message's payload.
    virtual void dataHandler(int size, int mainId, int subId, platform::ByteBuffer& data) = 0;
    // Sized mode: a run of messages of this controller's main id that
    // arrived together, taken with run.next() or run.each(...). The default
    // hands each to dataHandler; a controller overrides it to handle many
    // small messages in one loop of its own, and must treat each message as
    // dataHandler would: the client may still hand some to dataHandler (the
    // ones a run handler returns without taking, or all of them while
    // per-message tracing is on).
    virtual void dataRunHandler(MessageRun& run)
    {
        run.each([this](MessageRun& m) {
            dataHandler(m.size(), m.mainId(), m.subId(), m.data());
            return m.heldByOwner();
        });
    }

    // Optional, for the mode that carries incomplete messages: true when the
    // message was complete and has been read, false when more bytes are
    // needed. The default (nullopt) means the controller does not offer it.
    virtual std::optional<bool> dataNotMessageSizeHandler(int size, int mainId, int subId, platform::ByteBuffer& data)
    {
        return std::nullopt;
    }
    // Optional, for the JSON mode: the parsed value of the message's text.
    // The default drops it.
    virtual void dataJsonHandler(int size, int mainId, int subId, const QJsonValue& value) {}
};

} // namespace mirvo
