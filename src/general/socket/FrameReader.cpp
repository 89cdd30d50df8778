/*
 * Finds the message that starts at m_start, fills in its header and leaves the buffer at the
 * payload. nextSlow takes whatever the inline next() could not accept, so it checks size and
 * arrival again to tell a short message from a bad one. m_start moves only in consume() and
 * eachSized(), so an incomplete message is tried again from its first byte.
 */
#include "general/socket/FrameReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mirvo {

FrameReader::FrameReader(platform::ByteBuffer& received, Format format, std::int32_t minSize, std::int32_t maxSize)
    : m_buffer(received), m_format(format), m_minSize(minSize), m_maxSize(maxSize),
      m_fastSized(format == Format::Sized && minSize >= 12)
{
    m_buffer.setEndian(format == Format::Json ? platform::ByteBuffer::Endian::Big : platform::ByteBuffer::Endian::Little);
    m_buffer.clearOverrun();
    m_buffer.setPosition(0);
}

FrameReader::Status FrameReader::nextSlow(Header& header)
{
    if (m_fastSized) {
        // The common case read straight from the bytes: one bounds check for
        // the size field, one for the whole message (which holds the ids).
        const qsizetype avail = m_buffer.length() - m_start;
        const char* p = m_buffer.constBytes() + m_start;
        header = {};
        if (avail < 4)
            return incomplete();
        header.size = littleInt(p);
        // Tested before the wait for the body, since a size above the maximum would otherwise be
        // waited for instead of reported.
        if (header.size < m_minSize || header.size > m_maxSize)
            return Status::BadSize;
        if (avail < header.size)
            return incomplete();
        header.mainId = littleInt(p + 4);
        header.subId = littleInt(p + 8);
        m_end = m_start + header.size;
        m_buffer.clearOverrun();
        m_buffer.setPosition(m_start + 12);
        m_size = header.size;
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
        // A sized frame of 20 has 16 bytes left here, as its size counts the field just read; a
        // JSON frame of 20 still has all 20.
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
    // With 6 bytes arrived in the unsized mode, the main id is read but the sub id overruns, so
    // the message waits.
    if (b.overrun())
        return incomplete();
    m_size = header.size;
    return Status::Message;
}

FrameReader::Status FrameReader::incomplete()
{
    m_buffer.clearOverrun();
    m_buffer.setPosition(m_start);
    return Status::Incomplete;
}

QByteArray FrameReader::readText()
{
    // The text follows 4 size bytes and 2 id bytes; a size of 10 leaves 8 bytes of text.
    m_buffer.setPosition(m_start + 6);
    return m_buffer.readBytes(m_size - 2);
}

} // namespace mirvo
