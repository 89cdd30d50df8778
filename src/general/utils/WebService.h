#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace mirvo {

// Decoder of the web service's encoded payloads, with the key given by the
// caller: each group of four hexadecimal digits is one 16-bit code unit,
// XORed with the key's character at the group's position.
class WebService {
public:
    // The value of each character code below 128 as a hex digit; -1 otherwise.
    static const std::array<int, 128> DEHEX_TABLE;

    // "" when the data is not a text, its length is not a multiple of 4, the
    // key is empty, or a character lies outside the digit table.
    static QString decrypt(const QJsonValue& data, const QString& key);
    static QString decrypt(const QString& data, const QString& key);
    // The digits read through the table; nullopt for a character outside it.
    static std::optional<int> hexToDecimal(QStringView hex);
};

} // namespace mirvo
