/*
 * Builds layout fields, giving an empty key the marker that readData tests for.
 */
#include "general/socket/SchemaData.h"

#include "general/socket/Schema.h"

#include <utility>

namespace mirvo {

// The element layout stays unset, so an array built this way fails at its first element.
SchemaData::SchemaData(const QString& key_, QString type_, QJsonValue size_)
    : key(key_.isEmpty() ? Schema::UNKNOW : key_), type(std::move(type_)), size(std::move(size_))
{
}

SchemaData::SchemaData(const QString& key_, QString type_, QJsonValue size_, std::vector<SchemaData> data_)
    : key(key_.isEmpty() ? Schema::UNKNOW : key_), type(std::move(type_)), size(std::move(size_)),
      data(std::move(data_))
{
}

} // namespace mirvo
