#pragma once

#include "general/socket/SchemaData.h"
#include "platform/runtime/ByteBuffer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace mirvo {

// Reads the payload of a binary game-server message into a plain record by
// following a layout of SchemaData fields. Numbers other than the 64-bit
// integers are read in the buffer's byte order. "None" is an undefined
// QJsonValue. Nothing here throws: a layout that does not match the bytes
// gives none and two diagnostic lines naming the field and the position
// (never the values read).
class Schema {
public:
    static inline const QString UNKNOW = QStringLiteral("unknow");
    static inline const QString BOOLEAN = QStringLiteral("boolean");
    static inline const QString INT8 = QStringLiteral("int8");
    static inline const QString UINT8 = QStringLiteral("uint8");
    static inline const QString INT16 = QStringLiteral("int16");
    static inline const QString UINT16 = QStringLiteral("uint16");
    static inline const QString INT32 = QStringLiteral("int32");
    static inline const QString UINT32 = QStringLiteral("uint32");
    static inline const QString FLOAT = QStringLiteral("float");
    static inline const QString INT64 = QStringLiteral("int64");
    static inline const QString UINT64 = QStringLiteral("uint64");
    static inline const QString DOUBLE = QStringLiteral("double");
    static inline const QString STRING = QStringLiteral("string");
    static inline const QString ARRAY = QStringLiteral("array");

    // The record read from the buffer's position on: an object with one
    // member per named field, the bare value when the layout ends with an
    // unnamed field, none when the layout is missing or a field fails (the
    // position is then wherever the failing field left it).
    static QJsonValue readData(platform::ByteBuffer& buffer, const std::optional<SchemaLayout>& layout);
    static QJsonValue readData(platform::ByteBuffer& buffer, const SchemaLayout& layout);
    // Reads one field into the object under its key; true on success.
    static bool readValueObj(QJsonObject& object, platform::ByteBuffer& buffer, const SchemaData& field);
    // One value of a type (size: the byte length of a text); none when the
    // bytes are not there (nothing is read then, and the buffer is not marked
    // overrun), the buffer is already overrun, the length is negative or the
    // type has no reader.
    static QJsonValue readValueByType(platform::ByteBuffer& buffer, const QString& type, qint64 size = 0);
    // Whether the bytes left suffice: the type's width, or `size` for texts
    // and every other name.
    static bool isValid(const platform::ByteBuffer& buffer, const QString& type, qint64 size = 0);
};

} // namespace mirvo
