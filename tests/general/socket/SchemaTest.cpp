/*
 * Checks how a binary record is decoded into JSON from a list of field descriptions, and how
 * 64-bit integers travel as doubles. A layout gives each field a type, and strings and arrays a
 * size that is either a fixed number or the type of a size field read from the buffer first;
 * arrays nest a layout for their elements. The table tests feed hex bytes through Schema::readData
 * and compare the JSON text and, where given, the final position. A field that cannot be read
 * makes the whole record undefined. The later tests call the single-value readers directly, where
 * position and overrun mark are part of the result.
 */
#include "general/socket/Schema.h"
#include "general/utils/NumberUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mirvo::NumberUtils;
using mirvo::Schema;
using mirvo::SchemaData;
using mirvo::SchemaLayout;
using platform::ByteBuffer;

namespace {

// Adjacent literals in the tables are joined into one hex string, so the gaps there just mark
// field borders. Low bytes come first: "0300" is 3.
ByteBuffer le(const QByteArray& hex)
{
    ByteBuffer b(QByteArray::fromHex(hex));
    b.setEndian(ByteBuffer::Endian::Little);
    return b;
}

// Makes any value comparable as text. A QJsonDocument holds an object or an array but no bare
// value, hence the wrapping array and the [ ] in the expected texts. Undefined is caught first
// because an array would store it as null, and a failure would then look like a real value.
QString text(const QJsonValue& v)
{
    if (v.isUndefined())
        return QStringLiteral("<none>");
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

struct Case {
    const char* name;
    QByteArray hex;
    SchemaLayout layout;
    // The record as JSON inside [ ], or "<none>" for a failure.
    QString expected;
    qsizetype endPosition; // -1: not checked
};

} // namespace

TEST(SchemaTest, ReadsRecordsFromHandMadeBuffers)
{
    // The last argument of "name" is a type, so the length is read from the buffer: 4 bytes of id,
    // 2 of length and 3 of text end at position 9. A number there, such as the 5 in "fixed string
    // length", is the length itself.
    const SchemaLayout idName{SchemaData("id", Schema::INT32), SchemaData("name", Schema::STRING, Schema::UINT16)};
    // A field with an empty key yields its bare value instead of an object, which turns a list of
    // such elements into [1,-2,3].
    const SchemaLayout bareInt16{SchemaData("", Schema::INT16)};
    const SchemaLayout pair{SchemaData("a", Schema::UINT8), SchemaData("b", Schema::INT8)};

    // QJsonObject keeps its keys sorted, so the expected texts are in alphabetical and not in
    // layout order: "i16" comes before "i8".
    const std::vector<Case> cases{
        {"int32 and sized string", "07000000" "0300" "616263", idName, R"([{"id":7,"name":"abc"}])", 9},
        {"every fixed type",
         "01" "ff" "ff" "feff" "feff" "feffffff" "feffffff" "0000c03f" "0000000001000000" "0000008000000000"
         "000000000000f83f",
         {SchemaData("bo", Schema::BOOLEAN), SchemaData("i8", Schema::INT8), SchemaData("u8", Schema::UINT8),
          SchemaData("i16", Schema::INT16), SchemaData("u16", Schema::UINT16), SchemaData("i32", Schema::INT32),
          SchemaData("u32", Schema::UINT32), SchemaData("f", Schema::FLOAT), SchemaData("i64", Schema::INT64),
          SchemaData("u64", Schema::UINT64), SchemaData("d", Schema::DOUBLE)},
         R"([{"bo":true,"d":1.5,"f":1.5,"i16":-2,"i32":-2,"i64":4294967296,"i8":-1,"u16":65534,"u32":4294967294,"u64":2147483648,"u8":255}])",
         43},
        {"fixed string length", "68656c6c6f21", {SchemaData("s", Schema::STRING, 5)}, R"([{"s":"hello"}])", 5},
        {"empty string", "0000", {SchemaData("s", Schema::STRING, Schema::UINT16)}, R"([{"s":""}])", 2},
        {"array of records", "02" "0100" "0200",
         {SchemaData("list", Schema::ARRAY, Schema::UINT8, {SchemaData("v", Schema::INT16)})},
         R"([{"list":[{"v":1},{"v":2}]}])", 5},
        {"array of bare values", "03" "0100" "feff" "0300",
         {SchemaData("list", Schema::ARRAY, Schema::UINT8, bareInt16)}, R"([{"list":[1,-2,3]}])", 7},
        {"fixed-count array", "0a0b" "0c0d", {SchemaData("list", Schema::ARRAY, 2, pair)},
         R"([{"list":[{"a":10,"b":11},{"a":12,"b":13}]}])", 4},
        {"nested arrays", "02" "01" "05" "00",
         {SchemaData("outer", Schema::ARRAY, Schema::UINT8,
                     {SchemaData("", Schema::ARRAY, Schema::UINT8, {SchemaData("", Schema::UINT8)})})},
         R"([{"outer":[[5],[]]}])", 4},
        {"empty array reads no element", "00" "ffff", {SchemaData("list", Schema::ARRAY, Schema::UINT8, bareInt16)},
         R"([{"list":[]}])", 1},
        {"negative count gives no elements", "ffffffff", {SchemaData("list", Schema::ARRAY, Schema::INT32, bareInt16)},
         R"([{"list":[]}])", 4},
        {"top-level unnamed field is the bare value", "2a00", bareInt16, "[42]", 2},
        {"empty layout reads nothing", "01", {}, "[{}]", 0},
        // Failures.
        {"string length -1", "ffff", {SchemaData("s", Schema::STRING, Schema::INT16)}, "<none>", -1},
        {"string longer than the buffer", "0500" "6162", {SchemaData("s", Schema::STRING, Schema::UINT16)}, "<none>",
         -1},
        {"missing size field", "", {SchemaData("s", Schema::STRING, Schema::UINT16)}, "<none>", -1},
        {"array of 3 with 2 bytes left fails before reading", "03" "0100",
         {SchemaData("list", Schema::ARRAY, Schema::UINT8, bareInt16)}, "<none>", 1},
        {"element that runs out", "02" "0100" "02", {SchemaData("list", Schema::ARRAY, Schema::UINT8, bareInt16)},
         "<none>", -1},
        {"array without element layout", "01" "00", {SchemaData("list", Schema::ARRAY, Schema::UINT8)}, "<none>", -1},
        {"short int32", "010203", {SchemaData("i", Schema::INT32)}, "<none>", -1},
        {"short int64", "01020304050607", {SchemaData("i", Schema::INT64)}, "<none>", -1},
        {"unknown type name", "01", {SchemaData("x", QStringLiteral("byte"))}, "<none>", -1},
        {"unknow has no reader", "", {SchemaData("x", Schema::UNKNOW)}, "<none>", -1},
        {"later field fails the record", "0700000001", idName, "<none>", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer b = le(c.hex);
        const QJsonValue v = Schema::readData(b, c.layout);
        EXPECT_EQ(text(v).toStdString(), c.expected.toStdString());
        // The position also shows how far a failed read went. The array that announces 3 elements
        // with 2 bytes left stops at 1, with just its count consumed.
        if (c.endPosition >= 0) {
            EXPECT_EQ(b.position(), c.endPosition);
        }
    }
}

TEST(SchemaTest, MissingLayoutAndUnnamedKeys)
{
    ByteBuffer b = le("01");
    // No layout at all is a failure, while a layout without fields gives an empty object, as in
    // the table above.
    EXPECT_TRUE(Schema::readData(b, std::optional<SchemaLayout>{}).isUndefined());
    EXPECT_EQ(b.position(), 0);
    // An empty key is stored as Schema::UNKNOW, so an unnamed field is recognised by that name and
    // not by an empty key.
    EXPECT_EQ(SchemaData("", Schema::INT8).key, Schema::UNKNOW);
    EXPECT_EQ(SchemaData("k", Schema::INT8).key, QStringLiteral("k"));
}

TEST(SchemaTest, SizesThatAreNotWholeInt32CountAsZero)
{
    // Two bytes are there, yet the string comes out empty: 2.5 is not cut to 2, and true does not
    // count as 1. The last value is a type name, but not one that a size can be read with.
    for (const QJsonValue& size : {QJsonValue(2.5), QJsonValue(-0.5), QJsonValue(4294967296.0), QJsonValue(true),
                                  QJsonValue(), QJsonValue(Schema::ARRAY)}) {
        ByteBuffer b = le("6162");
        const QJsonValue v = Schema::readData(b, SchemaLayout{SchemaData("s", Schema::STRING, size)});
        EXPECT_EQ(text(v), QStringLiteral(R"([{"s":""}])")) << text(size).toStdString();
    }
}

TEST(SchemaTest, BigEndianBufferReadsNumbersInItsOrderButInt64LittleEndian)
{
    // The bytes 01 02 give 258 in big-endian order and would give 513 in little-endian. The 64-bit
    // field has its 1 in the first byte, which is 1 when read low byte first.
    ByteBuffer b(QByteArray::fromHex("0102" "0100000000000000"));
    b.setEndian(ByteBuffer::Endian::Big);
    const QJsonValue v =
        Schema::readData(b, SchemaLayout{SchemaData("s", Schema::INT16), SchemaData("l", Schema::INT64)});
    EXPECT_EQ(text(v), QStringLiteral(R"([{"l":1,"s":258}])"));
}

TEST(SchemaTest, IsValidAndReadValueByType)
{
    const ByteBuffer three = le("010203");
    EXPECT_TRUE(Schema::isValid(three, Schema::UINT16));
    EXPECT_FALSE(Schema::isValid(three, Schema::INT32));
    // For a string or an array the third argument is the number of bytes needed. The unknown type
    // below passes with 0, so a true answer does not mean that the type can be read.
    EXPECT_TRUE(Schema::isValid(three, Schema::STRING, 3));
    EXPECT_FALSE(Schema::isValid(three, Schema::STRING, 4));
    EXPECT_FALSE(Schema::isValid(three, Schema::ARRAY, 4));
    EXPECT_TRUE(Schema::isValid(three, QStringLiteral("nothing"), 0));

    ByteBuffer b = le("010203");
    EXPECT_TRUE(Schema::readValueByType(b, Schema::ARRAY).isUndefined());
    EXPECT_TRUE(Schema::readValueByType(b, Schema::UNKNOW).isUndefined());
    EXPECT_TRUE(Schema::readValueByType(b, Schema::STRING, -1).isUndefined());
    EXPECT_TRUE(Schema::readValueByType(b, Schema::INT32).isUndefined());
    EXPECT_TRUE(Schema::readValueByType(b, Schema::STRING, 4).isUndefined());
    // A value that is not there leaves the caller's buffer unmarked.
    EXPECT_FALSE(b.overrun());
    // The bytes 01 02 are still the next ones, which shows that none of the failed reads above
    // moved the position.
    EXPECT_EQ(Schema::readValueByType(b, Schema::UINT16).toInt(), 0x0201);
    // An overrun buffer gives none.
    b.markOverrun();
    // One byte is left, enough for a UINT8, so it is the mark alone that stops this read.
    EXPECT_TRUE(Schema::readValueByType(b, Schema::UINT8).isUndefined());
    EXPECT_EQ(b.position(), 2);
}

TEST(SchemaTest, Int64ReadAndWrite)
{
    struct Row {
        QByteArray hex;
        double value;
    };
    // A double holds whole numbers exactly up to 2^53. The third row is 2^53 - 1 and the last is
    // -2^63, a power of two and so exact as well; this is why the rows can be compared with ==.
    const std::vector<Row> rows{
        {"0000008000000000", 2147483648.0},
        {"0000000001000000", 4294967296.0},
        {"ffffffffffff1f00", 9007199254740991.0},
        {"ffffffffffffffff", -1.0},
        {"0000000000000080", -9223372036854775808.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hex.toStdString());
        ByteBuffer in = le(r.hex);
        EXPECT_EQ(NumberUtils::readInt64(in, 0), r.value);
        EXPECT_EQ(in.position(), 8);
        ByteBuffer out;
        NumberUtils::writeInt64(r.value, out, 0);
        EXPECT_EQ(out.data().toHex(), r.hex);
        // Reading moves the position past the 8 bytes, while writing at an index leaves it where
        // it was.
        EXPECT_EQ(out.position(), 0);
    }
    // uint64 reads the same bytes unsigned.
    ByteBuffer top = le("0000000000000080");
    // With only the top bit set, the signed reading in the table is -2^63 and the unsigned one is
    // 2^63.
    EXPECT_EQ(NumberUtils::readUInt64(top, 0), 9223372036854775808.0);
    ByteBuffer low = le("0000000001000000");
    EXPECT_EQ(Schema::readValueByType(low, Schema::UINT64).toDouble(), 4294967296.0);

    // Reading by index, whatever the position and the buffer's byte order.
    ByteBuffer big(QByteArray::fromHex("aa" "0200000000000000"));
    big.setEndian(ByteBuffer::Endian::Big);
    big.setPosition(1);
    // The low byte comes first even in a big-endian buffer; in the buffer's own order these bytes
    // would give 2^57.
    EXPECT_EQ(NumberUtils::readInt64(big, 1), 2.0);
    EXPECT_EQ(big.position(), 9);
    // Bytes missing at the offset or at the position: a read past the end.
    ByteBuffer shortBuf = le("01020304050607");
    EXPECT_EQ(NumberUtils::readInt64(shortBuf, 0), 0.0);
    EXPECT_TRUE(shortBuf.overrun());
    EXPECT_EQ(shortBuf.position(), 0);
    ByteBuffer moved = le("0102030405060708");
    moved.setPosition(4);
    // Eight bytes exist from index 0, but only four from position 4, and that is enough to make
    // the read fail with 0.
    EXPECT_EQ(NumberUtils::readUInt64(moved, 0), 0.0);
    EXPECT_TRUE(moved.overrun());
    EXPECT_EQ(moved.position(), 4);

    // Writing past the end grows the buffer; odd values are clamped, not UB.
    ByteBuffer grow = le("ff");
    // The buffer grows from 1 byte to 3 + 8 = 11. The gap at 1 and 2 is filled with zeros, and
    // 258, which is 0x0102, is stored as 02 01.
    NumberUtils::writeInt64(258, grow, 3);
    EXPECT_EQ(grow.data().toHex(), QByteArray("ff00000201000000000000"));
    ByteBuffer odd;
    NumberUtils::writeInt64(std::numeric_limits<double>::quiet_NaN(), odd, 0);
    EXPECT_EQ(odd.data().toHex(), QByteArray("0000000000000000"));
    // The upper limit is that of an unsigned 64-bit number, hence eight ff bytes, which
    // readInt64() would give back as -1. The lower limit is the signed one, -2^63.
    NumberUtils::writeInt64(1e300, odd, 0);
    EXPECT_EQ(odd.data().toHex(), QByteArray("ffffffffffffffff"));
    NumberUtils::writeInt64(-1e300, odd, 0);
    EXPECT_EQ(odd.data().toHex(), QByteArray("0000000000000080"));
    // The fraction is cut off towards zero, so -2.7 is stored as -2. Each write at index 0
    // replaces the same eight bytes.
    NumberUtils::writeInt64(-2.7, odd, 0);
    EXPECT_EQ(odd.data().toHex(), QByteArray("feffffffffffffff"));
}
