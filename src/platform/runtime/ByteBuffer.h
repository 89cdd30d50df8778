#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace platform {

// Thrown when a read runs past the end of the buffer.
class EndOfBuffer : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A growable byte buffer with a read/write position and a byte order, in the
// manner of the runtime's byte array: writes at the position overwrite and
// extend, reads advance the position and never pass the end.
class ByteBuffer {
public:
    enum class Endian { Big, Little };

    ByteBuffer() = default;
    explicit ByteBuffer(QByteArray data) : m_data(std::move(data)) {}

    Endian endian() const { return m_endian; }
    void setEndian(Endian e) { m_endian = e; }

    qsizetype length() const { return m_data.size(); }
    // Shrinking clamps the position; growing pads with zero bytes.
    void setLength(qsizetype n);
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype p) { m_pos = p < 0 ? 0 : p; }
    qsizetype bytesAvailable() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }
    void clear() { m_data.clear(); m_pos = 0; }

    const QByteArray& data() const { return m_data; }
    QByteArray& data() { return m_data; }

    bool readBoolean() { return readUnsignedByte() != 0; }
    std::int8_t readByte() { return static_cast<std::int8_t>(readUnsignedByte()); }
    std::uint8_t readUnsignedByte();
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
    // Reads into `target` at `offset`, `count` bytes (0: all that remain).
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
    // Fails with std::length_error when the UTF-8 form exceeds 65535 bytes.
    void writeUTF(const QString& s);
    void writeBytes(const QByteArray& bytes);
    void writeBytes(const ByteBuffer& source, qsizetype offset = 0, qsizetype count = 0);

private:
    std::uint64_t readUInt(int size);
    void writeUInt(std::uint64_t v, int size);
    void require(qsizetype n) const;
    void putRaw(const char* bytes, qsizetype n);

    QByteArray m_data;
    qsizetype m_pos = 0;
    Endian m_endian = Endian::Big;
};

} // namespace platform
