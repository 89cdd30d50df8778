#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// A growable byte buffer with a read/write position and a byte order, in the
// manner of the runtime's byte array: writes at the position overwrite and
// extend, reads advance the position and never pass the end.
//
// A read that would pass the end reads nothing: it answers 0 (or an empty
// text or byte array), leaves the position where it was and marks the buffer
// overrun. The mark is sticky: every later read answers 0 the same way until
// clearOverrun(), so a reader can run through a whole message and test once
// at the end whether all of it was there. Nothing here throws: buffers are
// handed across module boundaries.
class ByteBuffer {
public:
    enum class Endian { Big, Little };

    ByteBuffer() = default;
    explicit ByteBuffer(QByteArray data) : m_data(std::move(data)) {}
    // A copy always owns its bytes, also the copy of a view.
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

    // Reads `size` bytes at `bytes` in place, without copying them, from
    // position 0 (the overrun mark cleared). The bytes must stay as they are
    // until the buffer is cleared or given other bytes: a view is for handing
    // a received message to its reader. Anything that writes, or asks for
    // data(), first takes a copy, so the buffer never hands out the view.
    // Inline: the socket client sets one up per received message.
    void setView(const char* bytes, qsizetype size)
    {
        m_data = QByteArray::fromRawData(bytes, size < 0 ? 0 : size);
        m_view = true;
        m_pos = 0;
        m_overrun = false;
    }
    // setView for a buffer that is usually a view already (the socket
    // client's message, once per message): then only the bytes move, with
    // no array to release. Stands at `position`.
    void moveView(const char* bytes, qsizetype size, qsizetype position)
    {
        if (m_view) [[likely]] {
            auto& d = m_data.data_ptr();
            d.ptr = const_cast<char*>(bytes);
            d.size = size < 0 ? 0 : size;
        } else {
            m_data = QByteArray::fromRawData(bytes, size < 0 ? 0 : size);
            m_view = true;
        }
        m_pos = position < 0 ? 0 : position;
        m_overrun = false;
    }
    bool isView() const { return m_view; }
    // The bytes, without taking a copy of a view.
    const char* constBytes() const { return m_data.constData(); }

    Endian endian() const { return m_endian; }
    void setEndian(Endian e) { m_endian = e; }

    qsizetype length() const { return m_data.size(); }
    // Shrinking clamps the position; growing pads with zero bytes.
    void setLength(qsizetype n);
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype p) { m_pos = p < 0 ? 0 : p; }
    qsizetype bytesAvailable() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }
    void clear()
    {
        m_data.clear();
        m_view = false;
        m_pos = 0;
        m_overrun = false;
    }

    // Whether a read ran past the end since the last clearOverrun().
    bool overrun() const { return m_overrun; }
    void clearOverrun() { m_overrun = false; }
    // Marks the overrun, as a read past the end does (for readers built on
    // the buffer's bytes).
    void markOverrun() { m_overrun = true; }

    const QByteArray& data() const
    {
        own();
        return m_data;
    }
    QByteArray& data()
    {
        own();
        return m_data;
    }

    bool readBoolean() { return readUnsignedByte() != 0; }
    std::int8_t readByte() { return static_cast<std::int8_t>(readUnsignedByte()); }
    std::uint8_t readUnsignedByte()
    {
        if (!require(1))
            return 0;
        return static_cast<std::uint8_t>(*readAt(m_pos++));
    }
    std::int16_t readShort() { return static_cast<std::int16_t>(readUnsignedShort()); }
    std::uint16_t readUnsignedShort() { return static_cast<std::uint16_t>(readUInt(2)); }
    std::int32_t readInt() { return static_cast<std::int32_t>(readUnsignedInt()); }
    std::uint32_t readUnsignedInt() { return static_cast<std::uint32_t>(readUInt(4)); }
    std::int64_t readInt64() { return static_cast<std::int64_t>(readUInt(8)); }
    float readFloat();
    double readDouble();
    // Reads `count` bytes as UTF-8 text.
    QString readUTFBytes(qsizetype count);
    // A 16-bit length (in the buffer's byte order) followed by UTF-8 bytes.
    QString readUTF();
    QByteArray readBytes(qsizetype count);
    // Reads into `target` at `offset`, `count` bytes (0: all that remain);
    // `target` is left alone when they are not all there.
    void readBytes(ByteBuffer& target, qsizetype offset = 0, qsizetype count = 0);

    void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
    void writeByte(int v);
    void writeShort(int v) { writeUInt(static_cast<std::uint16_t>(v), 2); }
    void writeInt(std::int32_t v) { writeUInt(static_cast<std::uint32_t>(v), 4); }
    void writeUnsignedInt(std::uint32_t v) { writeUInt(v, 4); }
    void writeInt64(std::int64_t v) { writeUInt(static_cast<std::uint64_t>(v), 8); }
    void writeFloat(float v);
    void writeDouble(double v);
    void writeUTFBytes(const QString& s);
    // A text whose UTF-8 form exceeds 65535 bytes is not written (a warning).
    void writeUTF(const QString& s);
    void writeBytes(const QByteArray& bytes);
    // `count` bytes of `source` from `offset` (0: all from there on); a range
    // outside the source writes nothing (a warning).
    void writeBytes(const ByteBuffer& source, qsizetype offset = 0, qsizetype count = 0);

private:
    // The reads are inline: controllers read small messages field by field.
    std::uint64_t readUInt(int size)
    {
        if (!require(size))
            return 0;
        std::uint64_t v = 0;
        const auto* p = reinterpret_cast<const unsigned char*>(readAt(m_pos));
        if (m_endian == Endian::Big) {
            for (int i = 0; i < size; ++i)
                v = (v << 8) | p[i];
        } else {
            for (int i = size - 1; i >= 0; --i)
                v = (v << 8) | p[i];
        }
        m_pos += size;
        return v;
    }
    void writeUInt(std::uint64_t v, int size);
    // Whether `n` bytes can be read; marks the overrun when not.
    bool require(qsizetype n)
    {
        if (m_overrun || n < 0 || bytesAvailable() < n) {
            m_overrun = true;
            return false;
        }
        return true;
    }
    void putRaw(const char* bytes, qsizetype n);
    // The byte at `pos`, once require() has passed: an array with bytes to
    // read has its storage, so its pointer needs no test for the empty one.
    const char* readAt(qsizetype pos) const { return m_data.data_ptr().data() + pos; }

    // A view becomes a copy of its own bytes.
    void own() const
    {
        if (m_view) {
            m_data = QByteArray(m_data.constData(), m_data.size());
            m_view = false;
        }
    }

    mutable QByteArray m_data;
    mutable bool m_view = false;
    qsizetype m_pos = 0;
    Endian m_endian = Endian::Big;
    bool m_overrun = false;
};

} // namespace platform
