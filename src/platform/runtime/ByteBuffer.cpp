/*
 * Implements the copying, block and text operations on top of the class's inline integer reads. A
 * read first passes require(), which marks the overrun and stops it before the position moves. The
 * write methods end in putRaw(), which turns a view into owned bytes, grows the array and advances
 * the position. Reads and writes share m_pos, so code that writes and then reads back has to set
 * the position in between.
 */
#include "platform/runtime/ByteBuffer.h"

#include <QtGlobal>

#include <bit>
#include <cstring>

namespace platform {

// Copying a raw-data QByteArray would still point at the foreign bytes, so a view is copied
// deeply, while an owned array is shared implicitly. m_view keeps its default of false.
ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : m_data(other.m_view ? QByteArray(other.m_data.constData(), other.m_data.size()) : other.m_data),
      m_pos(other.m_pos), m_endian(other.m_endian), m_overrun(other.m_overrun)
{
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other) {
        m_data = other.m_view ? QByteArray(other.m_data.constData(), other.m_data.size()) : other.m_data;
        // The flag may still be set from an earlier view; left true, moveView() would patch the
        // pointer inside an array that owns its storage.
        m_view = false;
        m_pos = other.m_pos;
        m_endian = other.m_endian;
        m_overrun = other.m_overrun;
    }
    return *this;
}

void ByteBuffer::setLength(qsizetype n)
{
    own();
    if (n < 0)
        n = 0;
    const qsizetype old = m_data.size();
    m_data.resize(n);
    if (n > old)
        std::memset(m_data.data() + old, 0, static_cast<size_t>(n - old));
    if (m_pos > n)
        m_pos = n;
}

float ByteBuffer::readFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(readUInt(4))); }
double ByteBuffer::readDouble() { return std::bit_cast<double>(readUInt(8)); }

QByteArray ByteBuffer::readBytes(qsizetype count)
{
    if (!require(count))
        return {};
    // A deep copy: the bytes may be a view.
    QByteArray out(m_data.constData() + m_pos, count);
    m_pos += count;
    return out;
}

QString ByteBuffer::readUTFBytes(qsizetype count)
{
    QByteArray raw = readBytes(count);
    // The runtime stops a UTF-8 read at the first NUL byte.
    const qsizetype nul = raw.indexOf('\0');
    // The position has already moved over the full count: 5 bytes holding a, b, NUL, c, d give
    // "ab" and advance by 5.
    if (nul >= 0)
        raw.truncate(nul);
    return QString::fromUtf8(raw);
}

QString ByteBuffer::readUTF()
{
    const qsizetype save = m_pos;
    // When the length itself is missing this is 0 with the overrun set, so the require() below
    // fails as well.
    const auto len = readUnsignedShort();
    if (!require(len)) {
        m_pos = save; // the length too stays unread
        return {};
    }
    return readUTFBytes(len);
}

void ByteBuffer::readBytes(ByteBuffer& target, qsizetype offset, qsizetype count)
{
    if (offset < 0) {
        qWarning("ByteBuffer: readBytes into a negative offset (%lld)", static_cast<long long>(offset));
        return;
    }
    if (count == 0)
        count = bytesAvailable();
    if (!require(count))
        return;
    if (&target == this) {
        // Read first: writing may move the bytes being read.
        const QByteArray bytes(m_data.constData() + m_pos, count);
        m_pos += count;
        own();
        if (m_data.size() < offset + count)
            setLength(offset + count);
        std::memcpy(m_data.data() + offset, bytes.constData(), static_cast<size_t>(count));
        return;
    }
    target.own();
    const qsizetype old = target.m_data.size();
    // A target of 4 bytes with offset 6 and count 3 grows to 9, and bytes 4 and 5 are zeroed. The
    // target's own position does not move.
    if (old < offset + count) {
        // Only a gap before `offset` needs zeros; the rest is copied over.
        target.m_data.resize(offset + count);
        if (offset > old)
            std::memset(target.m_data.data() + old, 0, static_cast<size_t>(offset - old));
    }
    std::memcpy(target.m_data.data() + offset, m_data.constData() + m_pos, static_cast<size_t>(count));
    m_pos += count;
}

// The position may stand past the end: with length 4, position 6 and n 2 the length becomes 8 and
// bytes 4 and 5 are zeroed. The overrun mark is not tested. The source must not lie in m_data,
// since resize() may move the storage.
void ByteBuffer::putRaw(const char* bytes, qsizetype n)
{
    own();
    const qsizetype old = m_data.size();
    if (m_pos + n > old) {
        // Only a gap between the old end and the position needs zeros; the
        // rest is written over at once.
        m_data.resize(m_pos + n);
        if (m_pos > old)
            std::memset(m_data.data() + old, 0, static_cast<size_t>(m_pos - old));
    }
    std::memcpy(m_data.data() + m_pos, bytes, static_cast<size_t>(n));
    m_pos += n;
}

void ByteBuffer::writeByte(int v)
{
    const char c = static_cast<char>(v & 0xff);
    putRaw(&c, 1);
}

void ByteBuffer::writeUInt(std::uint64_t v, int size)
{
    char buf[8];
    for (int i = 0; i < size; ++i) {
        // The value 0x0102 in 2 bytes: big-endian shifts by 8 then 0 and gives 01 02,
        // little-endian shifts by 0 then 8 and gives 02 01.
        const int shift = (m_endian == Endian::Big) ? (size - 1 - i) * 8 : i * 8;
        buf[i] = static_cast<char>((v >> shift) & 0xff);
    }
    putRaw(buf, size);
}

void ByteBuffer::writeFloat(float v) { writeUInt(std::bit_cast<std::uint32_t>(v), 4); }
void ByteBuffer::writeDouble(double v) { writeUInt(std::bit_cast<std::uint64_t>(v), 8); }

void ByteBuffer::writeUTFBytes(const QString& s)
{
    const QByteArray u = s.toUtf8();
    putRaw(u.constData(), u.size());
}

void ByteBuffer::writeUTF(const QString& s)
{
    const QByteArray u = s.toUtf8();
    // Tested before the length is written, so no half record remains; the limit counts UTF-8
    // bytes, not characters.
    if (u.size() > 0xffff) {
        qWarning("ByteBuffer: writeUTF of %lld bytes, more than a 16-bit length holds; nothing written",
                 static_cast<long long>(u.size()));
        return;
    }
    writeShort(static_cast<int>(u.size()));
    putRaw(u.constData(), u.size());
}

void ByteBuffer::writeBytes(const QByteArray& bytes) { putRaw(bytes.constData(), bytes.size()); }

void ByteBuffer::writeBytes(const ByteBuffer& source, qsizetype offset, qsizetype count)
{
    if (offset >= 0 && offset <= source.length() && count == 0)
        count = source.length() - offset;
    if (offset < 0 || offset > source.length() || count < 0 || offset + count > source.length()) {
        qWarning("ByteBuffer: writeBytes of %lld bytes at %lld from a source of %lld; nothing written",
                 static_cast<long long>(count), static_cast<long long>(offset), static_cast<long long>(source.length()));
        return;
    }
    if (&source == this) {
        // putRaw() may reallocate the array this range lies in, hence the copy.
        const QByteArray bytes(m_data.constData() + offset, count);
        putRaw(bytes.constData(), count);
        return;
    }
    putRaw(source.m_data.constData() + offset, count);
}

} // namespace platform
