#pragma once

#include "general/socket/WireInt.h"
#include "platform/runtime/ByteBuffer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace mirvo {

class IController;
class SocketController;

// Consecutive whole sized messages of one main id, read in place from the
// socket client's receive buffer and handed to their controller at once
// (IController::dataRunHandler). next() moves to the next message and checks
// it as the client does: its size field in range, all of it arrived, the
// same main id; each() does the same for every message in one loop. The run
// also ends when the client was reset, closed or destroyed, or the
// controller's owner has let it go, and a change of the controller table
// ends it behind the message in hand; after the run has ended nothing of it
// may be read any more (its bytes may be gone with the client).
class MessageRun {
public:
    // The sized mode's bounds of a size field (SocketController's).
    static constexpr std::int32_t MinSize = 12;
    static constexpr std::int32_t MaxSize = 4 * 1024 * 1024;

    MessageRun() { m_data.setEndian(platform::ByteBuffer::Endian::Little); }
    MessageRun(const MessageRun&) = delete;
    MessageRun& operator=(const MessageRun&) = delete;

    // Moves to the next message; false once the run has ended, or when the
    // controller's owner has let it go.
    bool next()
    {
        if (!heldByOwner()) [[unlikely]] {
            finish();
            return false;
        }
        const char* const after = step(m_at, m_mainId);
        if (!after) [[unlikely]]
            return false;
        m_at = after;
        return true;
    }

    // `take(run)` for each message of the run, to its end or until `take`
    // answers false (run.size(), subId() and data() describe the message;
    // `take` does not call next()). For a controller that takes many small
    // messages in one loop: the loop keeps its place in registers, and
    // whether the controller's owner still holds it is asked once, before the
    // first message. A controller whose owner lets it go in `take` stays
    // alive to the run's end and is handed the rest of the run unless `take`
    // answers false (e.g. with heldByOwner()).
    template <class Take>
    void each(Take&& take)
    {
        if (!heldByOwner()) [[unlikely]] {
            finish();
            return;
        }
        const int mainId = m_mainId;
        for (const char* at = m_at;;) {
            at = step(at, mainId);
            if (!at) [[unlikely]]
                return;
            m_at = at;
            if constexpr (std::is_same_v<decltype(take(*this)), bool>) {
                if (!take(*this))
                    return;
            } else {
                take(*this);
            }
        }
    }

    // Whether the controller's owner still holds it (besides the client,
    // which holds it through the run).
    bool heldByOwner() const { return m_controller->use_count() > 1; }

    // The message next() moved to: its size field, ids and a view of it
    // standing at the payload (valid until the next call of next()).
    int size() const { return littleInt(m_message); }
    int mainId() const { return m_mainId; }
    int subId() const { return littleInt(m_message + 8); }
    platform::ByteBuffer& data() { return m_data; }

private:
    friend class SocketController;

    static std::int32_t littleInt(const char* p) { return littleInt32(p); }
    // Checks the message at `at` and makes it the current one; where the
    // one after it starts, or nullptr when the run has ended. Inline: a
    // controller's loop over small messages runs nothing else per message but
    // its own code.
    const char* step(const char* at, int mainId)
    {
        if (m_data.overrun()) [[unlikely]]
            warnOverrun();
        // An ended run has no bytes left (its end moved to where it stands),
        // so nothing is read after the client stopped it.
        const qsizetype left = m_end - at;
        if (left < MinSize) [[unlikely]]
            return finish();
        const std::int32_t size = littleInt(at);
        // Anything else than a whole message of this run is left to the
        // client, which reads it again (and closes on a bad size).
        if (size < MinSize || size > MaxSize || size > left || littleInt(at + 4) != mainId) [[unlikely]]
            return finish();
        m_message = at;
        // The view starts behind the size field, at the ids, and stands at the payload.
        m_data.moveView(at + 4, size - 4, 8);
        return at + size;
    }
    std::nullptr_t finish()
    {
        m_end = m_at;
        return nullptr;
    }
    // The message handled last read past its end: logged, the mark cleared.
    void warnOverrun();

    // For the client: a run from `at` (a whole message of `mainId`, `size`
    // bytes long) to `end`, for the controller `controller` holds.
    void begin(const char* at, const char* end, int mainId, std::int32_t size,
               const std::shared_ptr<IController>* controller)
    {
        m_controller = controller;
        m_at = at;
        m_end = end;
        m_first = at + size;
        m_mainId = mainId;
    }
    // For the client, when its controller table changed: the run ends with
    // the message in hand, or with its first one if none was taken yet (the
    // table named this controller for it), as one call per message would.
    void cut()
    {
        const char* const keep = m_at < m_first ? m_first : m_at;
        if (keep < m_end)
            m_end = keep;
    }
    // For the client, when it stops reading (reset, closed, destroyed): the
    // run ends at once, before any byte is read again.
    void stop() { m_end = m_at; }
    // Where the first message not handed out starts.
    const char* position() const { return m_at; }

    const char* m_at = nullptr; // where the message after the current one starts
    const char* m_end = nullptr;
    const char* m_first = nullptr; // the end of the run's first message
    int m_mainId = 0;
    const char* m_message = nullptr; // the current one
    platform::ByteBuffer m_data;
    // The client's reference to the run's controller (on the reading
    // stack), which holds it through its handler; the table keeps only a
    // weak reference, so its owner is the only other holder.
    const std::shared_ptr<IController>* m_controller = nullptr;
};

} // namespace mirvo
