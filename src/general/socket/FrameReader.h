#pragma once

#include "general/socket/WireInt.h"
#include "platform/runtime/ByteBuffer.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace mirvo {

// Cuts the bytes received from a game server into messages, for every
// framing mode of the socket client. It reads the receive buffer with the
// buffer's own reads: a header or body that has not all arrived shows as the
// buffer's overrun, and the message waits, whole, for the next receive
// (pending() is where it starts).
class FrameReader {
public:
    enum class Format {
        // Little-endian: int32 size (counting itself and the ids), int32 main
        // id, int32 sub id, payload.
        Sized,
        // Big-endian: int32 size (counting the ids and the text), int8 main
        // id, int8 sub id, JSON text.
        Json,
        // Little-endian: int32 main id, int32 sub id, a payload only its
        // controller can measure.
        Unsized,
    };
    enum class Status { Message, Incomplete, BadSize };

    struct Header {
        std::int32_t size = 0; // the size field; 0 without one
        int mainId = 0;
        int subId = 0;
    };

    // `received` holds the bytes from the first unread one on; it is set to
    // the format's byte order and read from its start. Size fields outside
    // [minSize, maxSize] are bad.
    FrameReader(platform::ByteBuffer& received, Format format, std::int32_t minSize, std::int32_t maxSize);

    // The next message's header. Message: read, the buffer stands at the
    // payload, and with a size field the whole message has arrived.
    // Incomplete: not all there yet. BadSize: the size field is out of range.
    // The sized mode's whole message is read here, inline in the read loop;
    // everything else (other modes, a short or bad header) out of line.
    Status next(Header& header)
    {
        if (m_fastSized) {
            const qsizetype avail = m_buffer.length() - m_start;
            if (avail >= 12) {
                const char* p = m_buffer.constBytes() + m_start;
                const std::int32_t size = littleInt(p);
                if (size >= m_minSize && size <= m_maxSize && avail >= size) {
                    header.size = size;
                    header.mainId = littleInt(p + 4);
                    header.subId = littleInt(p + 8);
                    m_end = m_start + size;
                    m_size = size;
                    m_buffer.clearOverrun();
                    m_buffer.setPosition(m_start + 12);
                    return Status::Message;
                }
            }
        }
        return nextSlow(header);
    }

    // Sized frames, in a loop that keeps the bytes' address and length in
    // registers: `handle(header, frame, end)` gets each whole message
    // (`frame` at its size field, `end` where the bytes end) and answers where
    // the loop goes on: behind the message, further when it has handled the
    // messages after it too, at the message itself to look at it again (its
    // handler changed what takes it), or nullptr to stop (Message). The loop also ends when the bytes run out
    // (Incomplete) or a size field is out of range (BadSize). The buffer must
    // not change while the loop runs; pending() follows the messages handled.
    template <class Handle>
    Status eachSized(Handle&& handle)
    {
        const char* const base = m_buffer.constBytes();
        const char* const end = base + m_buffer.length();
        const char* p = base + m_start;
        Status status = Status::Incomplete;
        while (end - p >= 4) {
            const std::int32_t size = littleInt(p);
            if (size < m_minSize || size > m_maxSize) [[unlikely]] {
                status = Status::BadSize;
                break;
            }
            if (end - p < size)
                break;
            const Header header{size, littleInt(p + 4), littleInt(p + 8)};
            const char* const after = handle(header, p, end);
            if (!after) [[unlikely]] {
                p += size;
                status = Status::Message;
                break;
            }
            p = after;
        }
        m_start = p - base;
        m_end = m_start;
        return status;
    }

    // Sized: `body` becomes a view of the message behind its size field (the
    // ids, then the payload) in the receive buffer, no copy; it ends with the
    // message and stands at the payload. The view holds until the receive
    // buffer changes: clear `body` once the message is handled.
    void readBody(platform::ByteBuffer& body)
    {
        // next() has seen the whole message in the buffer.
        body.setView(m_buffer.constBytes() + m_start + 4, m_size - 4);
        body.setPosition(8);
        m_buffer.setPosition(m_end);
    }
    // Json: the message's text.
    QByteArray readText();

    // Done with the message read last: the next one starts behind it, or,
    // without a size field, where its controller stopped reading, never
    // before its ids (a controller stepping back would loop for ever).
    void consume()
    {
        m_start = m_format == Format::Unsized ? std::max(m_buffer.position(), m_start + 8) : m_end;
    }

    // Where the first message not consumed starts: what is carried over.
    qsizetype pending() const { return m_start; }

private:
    static std::int32_t littleInt(const char* p) { return littleInt32(p); }
    Status nextSlow(Header& header);
    Status incomplete();

    platform::ByteBuffer& m_buffer;
    const Format m_format;
    const std::int32_t m_minSize;
    const std::int32_t m_maxSize;
    // Sized frames whose smallest size holds both ids.
    const bool m_fastSized;
    std::int32_t m_size = 0; // the size field of the message read last
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};

} // namespace mirvo
