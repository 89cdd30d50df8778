#pragma once

#include "platform/runtime/ByteBuffer.h"

#include <QByteArray>

#include <cstdint>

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
    Status next(Header& header);

    // Sized: `body` becomes a view of the message behind its size field (the
    // ids, then the payload) in the receive buffer, no copy; it ends with the
    // message and stands at the payload. The view holds until the receive
    // buffer changes: clear `body` once the message is handled.
    void readBody(platform::ByteBuffer& body);
    // Json: the message's text.
    QByteArray readText();

    // Done with the message read last: the next one starts behind it, or,
    // without a size field, where its controller stopped reading, never
    // before its ids (a controller stepping back would loop for ever).
    void consume();

    // Where the first message not consumed starts: what is carried over.
    qsizetype pending() const { return m_start; }

private:
    Status incomplete();

    platform::ByteBuffer& m_buffer;
    const Format m_format;
    const std::int32_t m_minSize;
    const std::int32_t m_maxSize;
    Header m_header;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};

} // namespace mirvo
