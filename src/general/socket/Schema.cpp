/*
 * Decodes a buffer by walking a layout in order, one field after another. readData hands each
 * field to readValueObj, which settles its length or count, then reads one value or, for an array,
 * calls readData again for each element. An undefined value means failure and travels up through
 * every level, each readData on the way logging its own field. The buffer's position is the only
 * state carried between fields, and a failure does not rewind it.
 */
#include "general/socket/Schema.h"

#include "general/utils/NumberUtils.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcSchema, "mirvo.schema", QtInfoMsg)
}

namespace mirvo {

namespace {

// Byte width of a fixed-size type, 0 for texts, arrays and unknown names.
int widthOf(const QString& type)
{
    if (type == Schema::BOOLEAN || type == Schema::INT8 || type == Schema::UINT8)
        return 1;
    if (type == Schema::INT16 || type == Schema::UINT16)
        return 2;
    if (type == Schema::INT32 || type == Schema::UINT32 || type == Schema::FLOAT)
        return 4;
    if (type == Schema::INT64 || type == Schema::UINT64 || type == Schema::DOUBLE)
        return 8;
    return 0;
}

// A length or count: a whole number within the signed 32-bit range, else 0.
qint64 countOf(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined behaviour. 2.5 becomes 0, while -1 passes and is dealt with by the callers.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return static_cast<qint64>(d);
}

} // namespace

QJsonValue Schema::readData(platform::ByteBuffer& buffer, const std::optional<SchemaLayout>& layout)
{
    if (!layout)
        return QJsonValue(QJsonValue::Undefined);
    return readData(buffer, *layout);
}

QJsonValue Schema::readData(platform::ByteBuffer& buffer, const SchemaLayout& layout)
{
    QJsonObject object;
    std::optional<QJsonValue> bare;
    for (const SchemaData& field : layout) {
        if (!readValueObj(object, buffer, field)) {
            qCWarning(lcSchema).noquote() << "[Schema] readData: Invalid key:" << field.key << "type:" << field.type;
            qCWarning(lcSchema).noquote() << "[Schema] readData: buffer.position:" << buffer.position()
                                          << "buffer.bytesAvailable:" << buffer.bytesAvailable();
            return QJsonValue(QJsonValue::Undefined);
        }
        // The first unnamed value becomes the result and discards the members gathered so far.
        // Fields after it are still read, and can still fail the record, but their values are
        // dropped.
        if (field.key == UNKNOW && !bare) {
            bare = object.value(UNKNOW);
            object = QJsonObject();
        }
    }
    return bare ? *bare : QJsonValue(object);
}

bool Schema::readValueObj(QJsonObject& object, platform::ByteBuffer& buffer, const SchemaData& field)
{
    qint64 n = 0;
    if (field.size.isString()) {
        const QString sizeType = field.size.toString();
        // A type name without a reader passes this check, reads as undefined and so counts as 0.
        if (!isValid(buffer, sizeType))
            return false;
        n = countOf(readValueByType(buffer, sizeType));
    } else {
        n = countOf(field.size);
    }
    // For an array this compares the count with the bytes left, so a count of 1000 with 40 bytes
    // remaining fails before the loop starts. A negative length passes here: an array then comes
    // out empty, and a text is refused in readValueByType.
    if (!isValid(buffer, field.type, n))
        return false;

    if (field.type == ARRAY) {
        QJsonArray list;
        bool ok = true;
        for (qint64 i = 0; i < n; ++i) {
            // Without an element layout this is undefined at once, so such an array succeeds only
            // when it has no elements.
            const QJsonValue item = readData(buffer, field.data);
            if (item.isUndefined()) {
                ok = false;
                break;
            }
            list.append(item);
        }
        // A failed array still leaves its partial list in the object; readData throws that object
        // away, but a direct caller sees it.
        object.insert(field.key, list);
        return ok;
    }
    const QJsonValue value = readValueByType(buffer, field.type, n);
    if (value.isUndefined())
        return false;
    object.insert(field.key, value);
    return true;
}

QJsonValue Schema::readValueByType(platform::ByteBuffer& buffer, const QString& type, qint64 size)
{
    // Checked before reading, so a value that is not there leaves no overrun
    // mark on the caller's buffer; an overrun buffer reads nothing.
    if (buffer.overrun() || (type == STRING && size < 0) || !isValid(buffer, type, size))
        return QJsonValue(QJsonValue::Undefined);
    if (type == BOOLEAN)
        return buffer.readBoolean();
    if (type == INT8)
        return int(buffer.readByte());
    if (type == UINT8)
        return int(buffer.readUnsignedByte());
    if (type == INT16)
        return int(buffer.readShort());
    if (type == UINT16)
        return int(buffer.readUnsignedShort());
    if (type == INT32)
        return int(buffer.readInt());
    // Values up to 4294967295 exceed int, and a double holds them exactly.
    if (type == UINT32)
        return double(buffer.readUnsignedInt());
    if (type == FLOAT)
        return double(buffer.readFloat());
    if (type == INT64)
        return NumberUtils::readInt64(buffer, buffer.position());
    if (type == UINT64)
        return NumberUtils::readUInt64(buffer, buffer.position());
    if (type == DOUBLE)
        return buffer.readDouble();
    if (type == STRING)
        return buffer.readUTFBytes(size);
    return QJsonValue(QJsonValue::Undefined);
}

bool Schema::isValid(const platform::ByteBuffer& buffer, const QString& type, qint64 size)
{
    const int width = widthOf(type);
    // A fixed width overrides the size passed in, so an int32 needs 4 bytes whatever its field's
    // size says.
    return buffer.bytesAvailable() >= (width > 0 ? width : size);
}

} // namespace mirvo
