#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace mirvo {

// One field of a binary record layout: a key, a type name of Schema and, for
// texts and arrays, a length or count that is either a number or the type
// name of a value read just before the field; arrays carry their element
// layout.
class SchemaData {
public:
    SchemaData(const QString& key, QString type, QJsonValue size = QJsonValue());
    SchemaData(const QString& key, QString type, QJsonValue size, std::vector<SchemaData> data);

    // An empty key becomes Schema::UNKNOW: the field's value then stands for
    // the whole record (it comes last in its layout).
    QString key;
    QString type;
    // A number, a type name, or null (0).
    QJsonValue size;
    std::optional<std::vector<SchemaData>> data;
};

using SchemaLayout = std::vector<SchemaData>;

} // namespace mirvo
