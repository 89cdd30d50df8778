/*
 * Pins down the byte buffer's contract: typed reads and writes share one position and follow the
 * chosen byte order. A read that does not fit returns an empty value, leaves the position alone
 * and sets a mark that blocks further reads until it is cleared. Writes that cannot be made leave
 * the buffer as it was. The last tests cover views, which read memory owned by someone else and
 * take a copy before they change anything.
 */
#include "platform/runtime/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
        // The text has a character outside ASCII, so its byte count and character count differ and
        // a length prefix counting characters would cut it short.
        b.writeUTF(QString::fromUtf8("xin chào"));
        b.writeUTFBytes("tail");
        // Reads use the position the writes moved, so it goes back to the start, and the values
        // must be read in the order written.
        b.setPosition(0);
        EXPECT_EQ(b.readInt(), -2);
        EXPECT_EQ(b.readUnsignedShort(), 0x1234);
        // The byte 0xff read as signed is -1; readUnsignedShort above is the unsigned counterpart
        // for two bytes.
        EXPECT_EQ(b.readByte(), -1);
        EXPECT_EQ(b.readDouble(), 0.1);
        EXPECT_EQ(b.readFloat(), 1.5f);
        EXPECT_EQ(b.readInt64(), -1234567890123LL);
        EXPECT_EQ(b.readUTF(), QString::fromUtf8("xin chào"));
        // writeUTFBytes stores no length, so the reader has to know the 4 bytes itself, unlike
        // readUTF.
        EXPECT_EQ(b.readUTFBytes(4), "tail");
        EXPECT_EQ(b.bytesAvailable(), 0);
    }
    // No byte order is set here, which shows that a new buffer is big-endian.
    ByteBuffer big;
    big.writeInt(1);
    EXPECT_EQ(big.data(), QByteArray::fromHex("00000001"));
    ByteBuffer little;
    little.setEndian(ByteBuffer::Endian::Little);
    little.writeInt(1);
    EXPECT_EQ(little.data(), QByteArray::fromHex("01000000"));
}

TEST(ByteBuffer, ReadPastTheEndReadsNothingAndMarksTheBuffer)
{
    struct Case {
        const char* name;
        std::function<bool(ByteBuffer&)> readsNothing;
    };
    const std::vector<Case> cases{
        {"int", [](ByteBuffer& b) { return b.readInt() == 0; }},
        {"unsigned int", [](ByteBuffer& b) { return b.readUnsignedInt() == 0; }},
        {"int64", [](ByteBuffer& b) { return b.readInt64() == 0; }},
        {"double", [](ByteBuffer& b) { return b.readDouble() == 0.0; }},
        {"float", [](ByteBuffer& b) { return b.readFloat() == 0.0f; }},
        {"bytes", [](ByteBuffer& b) { return b.readBytes(4).isEmpty(); }},
        {"negative count", [](ByteBuffer& b) { return b.readBytes(-1).isEmpty(); }},
        {"text bytes", [](ByteBuffer& b) { return b.readUTFBytes(9).isEmpty(); }},
        {"into a buffer", [](ByteBuffer& b) {
             // A failed read into another buffer must leave that buffer's old content in place.
             ByteBuffer target(QByteArray("keep"));
             b.readBytes(target, 0, 4);
             return target.data() == "keep";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer b(QByteArray::fromHex("000102"));
        // Two of three bytes remain, fewer than any of the positive sizes asked for. Starting at 1
        // also shows that the position is kept and not reset to 0.
        b.setPosition(1);
        EXPECT_TRUE(c.readsNothing(b));
        EXPECT_TRUE(b.overrun());
        EXPECT_EQ(b.position(), 1);
        EXPECT_EQ(b.length(), 3);
    }

    // A 16-bit length that promises more than is there leaves the length unread too.
    ByteBuffer s(QByteArray::fromHex("0005616263"));
    EXPECT_EQ(s.readUTF(), QString());
    EXPECT_TRUE(s.overrun());
    // The prefix promises 5 bytes and only 3 follow. The position returns to 0, not 2, so the
    // prefix can be read again once more data is there.
    EXPECT_EQ(s.position(), 0);
}

TEST(ByteBuffer, OverrunIsStickyUntilCleared)
{
    ByteBuffer b(QByteArray::fromHex("0102030405"));
    b.setEndian(ByteBuffer::Endian::Big);
    EXPECT_EQ(b.readUnsignedByte(), 1);
    // Needs 8 bytes with 4 left, so it sets the mark and stays at position 1.
    EXPECT_EQ(b.readInt64(), 0);
    // Bytes that are there read as nothing while the mark stands, so a reader
    // never takes a misaligned rest for values.
    EXPECT_EQ(b.readUnsignedShort(), 0);
    EXPECT_EQ(b.position(), 1);
    b.clearOverrun();
    EXPECT_EQ(b.readUnsignedShort(), 0x0203);
    EXPECT_FALSE(b.overrun());
    // Writes neither set nor clear it; clear() does.
    b.markOverrun();
    // The write goes through although the mark is set; only reads are held back by it.
    b.writeByte(9);
    EXPECT_TRUE(b.overrun());
    b.clear();
    EXPECT_FALSE(b.overrun());
}

TEST(ByteBuffer, WritesThatCannotBeMadeWriteNothing)
{
    ByteBuffer b(QByteArray("ab"));
    b.setPosition(2);
    b.writeUTF(QString(0x10000, QLatin1Char('x'))); // needs more than a 16-bit length
    EXPECT_EQ(b.data(), QByteArray("ab"));
    EXPECT_EQ(b.position(), 2);
    b.writeUTF(QString(0xffff, QLatin1Char('y')));
    // 65535 is the largest length 16 bits can hold: 2 old bytes, 2 for the prefix and the text.
    // One character more was refused whole above, prefix included.
    EXPECT_EQ(b.length(), 2 + 2 + 0xffff);

    const ByteBuffer source(QByteArray("0123456789"));
    ByteBuffer c;
    // The three refused calls start past the end (11 of 10), start below zero, and run over the
    // end (8 + 3 = 11).
    c.writeBytes(source, 11);
    c.writeBytes(source, -1, 2);
    c.writeBytes(source, 8, 3);
    EXPECT_EQ(c.length(), 0);
    // Without a length the copy runs to the end of the source, here "89"; the next call adds "234"
    // from offset 2.
    c.writeBytes(source, 8);
    c.writeBytes(source, 2, 3);
    EXPECT_EQ(c.data(), QByteArray("89234"));
    EXPECT_FALSE(c.overrun());
}

TEST(ByteBuffer, CopiesWithinOneBuffer)
{
    ByteBuffer b(QByteArray("abcdef"));
    b.setPosition(6);
    // A length of 0 means everything from the offset on. Source and target are the same bytes, so
    // growing the buffer must not lose what is still to be copied.
    b.writeBytes(b, 0, 0); // all of itself, appended
    EXPECT_EQ(b.data(), QByteArray("abcdefabcdef"));
    b.setPosition(1);
    b.readBytes(b, 10, 4); // "bcde" over the last two bytes and beyond
    EXPECT_EQ(b.data(), QByteArray("abcdefabcdbcde"));
    // Only the 4 bytes read move the position, from 1 to 5; writing at offset 10 of the same
    // buffer does not.
    EXPECT_EQ(b.position(), 5);
}

TEST(ByteBuffer, OverwritesInPlaceAndExtends)
{
    ByteBuffer b(QByteArray("abcdef"));
    b.setPosition(4);
    // Writing at 4 replaces "ef" with "XY" and adds "Z", so the length grows from 6 to 7.
    b.writeUTFBytes("XYZ");
    EXPECT_EQ(b.data(), QByteArray("abcdXYZ"));
    b.setLength(2);
    // Shortening pulls the position back from 7 to the new end, so it never points past the data.
    EXPECT_EQ(b.position(), 2);
    EXPECT_EQ(b.data(), QByteArray("ab"));
}

TEST(ByteBuffer, AViewReadsInPlaceAndNeverHandsItsBytesOut)
{
    QByteArray source("\x01\x02\x03\x04payload", 11);
    ByteBuffer view;
    view.setEndian(ByteBuffer::Endian::Little);
    // The view keeps a pointer into source, so source must stay alive and in place while the view
    // is in use.
    view.setView(source.constData(), source.size());
    EXPECT_TRUE(view.isView());
    EXPECT_EQ(view.readInt(), 0x04030201);
    EXPECT_EQ(view.readUTFBytes(3), "pay");

    // Copies and the bytes asked for own their bytes; the source may change.
    const ByteBuffer copy = view;
    const QByteArray bytes = view.readBytes(2);
    ByteBuffer written;
    written = view;
    // The assignment carried the position over, 4 + 3 + 2 = 9, so the "!" lands at index 9.
    written.writeByte('!');
    // Overwrites the memory the view points at; anything that still shared it would now show "x".
    source.fill('x');
    EXPECT_FALSE(copy.isView());
    EXPECT_EQ(copy.data(), QByteArray("\x01\x02\x03\x04payload", 11));
    EXPECT_EQ(copy.position(), 7);
    EXPECT_EQ(bytes, "lo");
    EXPECT_EQ(written.data().mid(9, 1), "!");

    // data() of a view takes a copy first; a write to a view changes only it.
    QByteArray other("abcd");
    ByteBuffer second;
    second.setView(other.constData(), other.size());
    // This call turns the view into an owner, so the write below changes neither the original
    // array nor the bytes handed out here.
    const QByteArray taken = second.data();
    EXPECT_FALSE(second.isView());
    second.setPosition(0);
    second.writeByte('z');
    EXPECT_EQ(other, "abcd");
    EXPECT_EQ(taken, "abcd");
    EXPECT_EQ(second.data(), "zbcd");
    second.clear();
    EXPECT_FALSE(second.isView());
}

TEST(ByteBuffer, MovingAViewFollowsTheNewBytesAndNeverTouchesAnOwnedCopy)
{
    const QByteArray source("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
    ByteBuffer b;
    b.setEndian(ByteBuffer::Endian::Little);
    b.setView(source.constData(), 4);
    b.readInt();
    b.readInt(); // past the end: overrun
    EXPECT_TRUE(b.overrun());
    // Points the view at the second half, with length 4 and position 0. It also clears the mark,
    // and the byte order set earlier still applies, so the next read gives 2.
    b.moveView(source.constData() + 4, 4, 0);
    EXPECT_FALSE(b.overrun());
    EXPECT_EQ(b.length(), 4);
    EXPECT_EQ(b.readInt(), 2);

    // A view that took a copy of its bytes (a write) becomes a view again.
    b.setPosition(0);
    b.writeByte(9);
    EXPECT_FALSE(b.isView());
    b.moveView(source.constData(), 8, 4);
    EXPECT_TRUE(b.isView());
    EXPECT_EQ(b.position(), 4);
    EXPECT_EQ(b.readInt(), 2);
    // The 9 went into the buffer's own copy, so the first source byte is still 1.
    EXPECT_EQ(source.at(0), '\x01');
}
