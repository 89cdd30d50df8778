#include "platform/runtime/ByteBuffer.h"

#include <gtest/gtest.h>

using platform::ByteBuffer;

TEST(ByteBuffer, WritesAndReadsBothByteOrders)
{
    for (auto endian : {ByteBuffer::Endian::Big, ByteBuffer::Endian::Little}) {
        ByteBuffer b;
        b.setEndian(endian);
        b.writeInt(-2);
        b.writeShort(0x1234);
        b.writeByte(0xff);
        b.writeDouble(0.1);
        b.writeFloat(1.5f);
        b.writeInt64(-1234567890123LL);
        b.writeUTF(QString::fromUtf8("xin chào"));
        b.writeUTFBytes("tail");
        b.setPosition(0);
        EXPECT_EQ(b.readInt(), -2);
        EXPECT_EQ(b.readUnsignedShort(), 0x1234);
        EXPECT_EQ(b.readByte(), -1);
        EXPECT_EQ(b.readDouble(), 0.1);
        EXPECT_EQ(b.readFloat(), 1.5f);
        EXPECT_EQ(b.readInt64(), -1234567890123LL);
        EXPECT_EQ(b.readUTF(), QString::fromUtf8("xin chào"));
        EXPECT_EQ(b.readUTFBytes(4), "tail");
        EXPECT_EQ(b.bytesAvailable(), 0);
    }
    ByteBuffer big;
    big.writeInt(1);
    EXPECT_EQ(big.data(), QByteArray::fromHex("00000001"));
    ByteBuffer little;
    little.setEndian(ByteBuffer::Endian::Little);
    little.writeInt(1);
    EXPECT_EQ(little.data(), QByteArray::fromHex("01000000"));
}

TEST(ByteBuffer, ReadsPastTheEndFailWithoutMovingThePosition)
{
    ByteBuffer b(QByteArray::fromHex("000102"));
    EXPECT_THROW(b.readInt(), platform::EndOfBuffer);
    EXPECT_EQ(b.position(), 0);
    EXPECT_THROW(b.readBytes(4), platform::EndOfBuffer);
    EXPECT_THROW(b.readBytes(-1), platform::EndOfBuffer);
    // A 16-bit length that promises more than is there.
    ByteBuffer s(QByteArray::fromHex("0005616263"));
    EXPECT_THROW(s.readUTF(), platform::EndOfBuffer);
    EXPECT_EQ(s.position(), 0);
}

TEST(ByteBuffer, OverwritesInPlaceAndExtends)
{
    ByteBuffer b(QByteArray("abcdef"));
    b.setPosition(4);
    b.writeUTFBytes("XYZ");
    EXPECT_EQ(b.data(), QByteArray("abcdXYZ"));
    b.setLength(2);
    EXPECT_EQ(b.position(), 2);
    EXPECT_EQ(b.data(), QByteArray("ab"));
}
