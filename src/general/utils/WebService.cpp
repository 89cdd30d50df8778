/*
 * Turns hexadecimal text back into characters: decrypt cuts it into groups of four digits,
 * hexToDecimal reads each group through the table, and the result is combined with the key. One
 * unreadable group discards the whole text.
 */
#include "general/utils/WebService.h"

namespace mirvo {

namespace {
constexpr std::array<int, 128> makeTable()
{
    std::array<int, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = c - '0';
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] = c - 'A' + 10;
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = c - 'a' + 10;
    return t;
}
} // namespace

// Filled from a constexpr function, so it is ready before any dynamic initialisation runs.
const std::array<int, 128> WebService::DEHEX_TABLE = makeTable();

std::optional<int> WebService::hexToDecimal(QStringView hex)
{
    int value = 0;
    bool first = true;
    for (QChar c : hex) {
        const ushort u = c.unicode();
        // This check must come before the lookup, since the code is used directly as the table
        // index.
        if (u >= DEHEX_TABLE.size())
            return std::nullopt;
        // Each digit shifts the earlier ones up by 16: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = first ? DEHEX_TABLE[u] : value * 16 + DEHEX_TABLE[u];
        first = false;
    }
    return value;
}

QString WebService::decrypt(const QJsonValue& data, const QString& key)
{
    return data.isString() ? decrypt(data.toString(), key) : QString("");
}

QString WebService::decrypt(const QString& data, const QString& key)
{
    if (data.size() % 4 != 0 || key.isEmpty())
        return QStringLiteral("");
    QString out;
    out.reserve(data.size() / 4);
    for (qsizetype i = 0; i * 4 < data.size(); ++i) {
        const auto value = hexToDecimal(QStringView(data).mid(i * 4, 4));
        if (!value)
            return QStringLiteral("");
        // A key shorter than the text repeats: with 3 characters, group 4 uses character 1.
        const int code = *value ^ key.at(i % key.size()).unicode();
        out += QChar(static_cast<char16_t>(code & 0xFFFF));
    }
    return out;
}

} // namespace mirvo
