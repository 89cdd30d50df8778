#include "general/socket/FrameReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mirvo {

FrameReader::FrameReader(platform::ByteBuffer& received, Format format, std::int32_t minSize, std::int32_t maxSize)
    : m_buffer(received), m_format(format), m_minSize(minSize), m_maxSize(maxSize)
{
    m_buffer.setEndian(format == Format::Json ? platform::ByteBuffer::Endian::Big : platform::ByteBuffer::Endian::Little);
    m_buffer.clearOverrun();
    m_buffer.setPosition(0);
}

namespace {
std::int32_t littleInt(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return static_cast<std::int32_t>(v);
}
} // namespace

FrameReader::Status FrameReader::next(Header& header)
{
    if (m_format == Format::Sized && m_minSize >= 12) {
        // The common case read straight from the bytes: one bounds check for
        // the size field, one for the whole message (which holds the ids).
        const qsizetype avail = m_buffer.length() - m_start;
        const char* p = m_buffer.constBytes() + m_start;
        header = {};
        if (avail < 4)
            return incomplete();
        header.size = littleInt(p);
        if (header.size < m_minSize || header.size > m_maxSize)
            return Status::BadSize;
        if (avail < header.size)
            return incomplete();
        header.mainId = littleInt(p + 4);
        header.subId = littleInt(p + 8);
        m_end = m_start + header.size;
        m_buffer.clearOverrun();
        m_buffer.setPosition(m_start + 12);
        m_header = header;
        return Status::Message;
    }
    platform::ByteBuffer& b = m_buffer;
    b.clearOverrun();
    b.setPosition(m_start);
    header = {};
    if (m_format != Format::Unsized) {
        header.size = b.readInt();
        if (b.overrun())
            return incomplete();
        if (header.size < m_minSize || header.size > m_maxSize)
            return Status::BadSize;
        const qsizetype rest = m_format == Format::Sized ? qsizetype(header.size) - 4 : qsizetype(header.size);
        if (b.bytesAvailable() < rest)
            return incomplete();
        m_end = b.position() + rest;
    }
    if (m_format == Format::Json) {
        header.mainId = b.readByte();
        header.subId = b.readByte();
    } else {
        header.mainId = b.readInt();
        header.subId = b.readInt();
    }
    if (b.overrun())
        return incomplete();
    m_header = header;
    return Status::Message;
}

FrameReader::Status FrameReader::incomplete()
{
    m_buffer.clearOverrun();
    m_buffer.setPosition(m_start);
    return Status::Incomplete;
}

void FrameReader::readBody(platform::ByteBuffer& body)
{
    // next() has seen the whole message in the buffer.
    body.setView(m_buffer.constBytes() + m_start + 4, m_header.size - 4);
    body.setPosition(8);
    m_buffer.setPosition(m_end);
}

QByteArray FrameReader::readText()
{
    m_buffer.setPosition(m_start + 6);
    return m_buffer.readBytes(m_header.size - 2);
}

void FrameReader::consume()
{
    m_start = m_format == Format::Unsized ? std::max(m_buffer.position(), m_start + 8) : m_end;
}

} // namespace mirvo
