/*
 * Reads and prints JSON values by the loose rules of a script runtime, on top of Qt's JSON
 * classes. isTruthy() decides whether a field counts as given, and toText(), toNumber() and
 * toInt() convert whatever type arrived. The readers with a fallback combine the two: look the key
 * up, fall back when the value is falsy, convert it otherwise. parse() and parseObject() report
 * bad input as an empty optional, and stringify() writes compact JSON. No state is kept between
 * calls.
 */
#include "platform/runtime/Json.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform::json {

// A non-empty text is true even when it reads "0" or "false", and so are empty arrays and objects.
bool isTruthy(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return false;
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    case QJsonValue::String:
        return !v.toString().isEmpty();
    default:
        return true;
    }
}

QString numberText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Catches -0 as well, which prints without its sign.
    if (v == 0)
        return QStringLiteral("0");

    // Shortest round-trip digits in scientific form: d[.ddd]e±x.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = false;
    if (sci[0] == '-') {
        negative = true;
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exp10 = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    const int k = static_cast<int>(digits.size()); // significant digits
    const int n = exp10 + 1;                         // position of the decimal point

    std::string out;
    // An integer with trailing zeros: 1500 is 1.5e+03, so the digits are 15, k is 2, n is 4 and
    // two zeros are added.
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // 123.45 has the digits 12345 and n 3, so the point goes after the third digit.
        out = digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00012 is 1.2e-04, so n is -3 and three zeros go before the 12.
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        // Reached from 1e21 upwards and below 1e-6: 1e21 has n 22 and prints as 1e+21, 1e-7 has n
        // -6 and prints as 1e-7.
        const int e = n - 1;
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += (e >= 0 ? "+" : "-");
        out += std::to_string(std::abs(e));
    }
    if (negative)
        out.insert(0, "-");
    return QString::fromLatin1(out.c_str());
}

QString toText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Undefined:
        return QStringLiteral("undefined");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberText(v.toDouble());
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
        // QJsonDocument holds just an array or an object at its top level, so scalars are printed
        // by the cases above.
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

namespace {

// The script runtime's white space and line terminators, which Number()
// trims; NEL (U+0085) is not among them, the byte-order mark is.
bool isScriptSpace(char16_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

int digitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than the radixes in use, so the caller's d >= radix test rejects the character.
    return 99;
}

// Number() of a text: blanks trimmed, "" is 0, "0x"/"0o"/"0b" integers
// (unsigned), "Infinity" with an optional sign, and decimal literals whose
// overflow is an infinity; anything else NaN.
double textToNumber(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isScriptSpace(text[b].unicode()))
        ++b;
    while (e > b && isScriptSpace(text[e - 1].unicode()))
        --e;
    const QStringView s = text.mid(b, e - b);
    if (s.isEmpty())
        return 0;
    const double nan = std::nan("");

    // A sign rules this form out: "-0x10" goes on to the decimal part and ends as NaN, as does a
    // bare "0x". "0x1F" gives 1 * 16 + 15 = 31.
    if (s.size() > 2 && s[0] == QLatin1Char('0')) {
        const char16_t kind = s[1].unicode() | 0x20;
        const int radix = kind == 'x' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
        if (radix) {
            double value = 0;
            for (QChar c : s.mid(2)) {
                const int d = digitValue(c.unicode());
                if (d >= radix)
                    return nan;
                value = value * radix + d;
            }
            return value;
        }
    }

    qsizetype i = 0;
    const bool negative = s[0] == QLatin1Char('-');
    if (negative || s[0] == QLatin1Char('+'))
        ++i;
    if (s.mid(i) == QLatin1String("Infinity"))
        return negative ? -INFINITY : INFINITY;

    // StrDecimalLiteral: digits [. digits] | . digits, then [eE][+-]digits.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(s.size()));
    // Copies a run of digits into ascii, moves i past it and returns its length, so that an empty
    // run can be told.
    auto digits = [&] {
        const qsizetype from = i;
        while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
            ascii.push_back(char(s[i++].unicode()));
        return i - from;
    };
    // A leading plus is dropped, as from_chars() does not accept one.
    if (negative)
        ascii.push_back('-');
    qsizetype mantissa = digits();
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ascii.push_back('.');
        ++i;
        mantissa += digits();
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
    if (mantissa == 0)
        return nan;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ascii.push_back(char(s[i++].unicode()));
        if (digits() == 0)
            return nan;
    }
    // Leftover characters spoil the whole text: "12px" is NaN, not 12.
    if (i != s.size())
        return nan;
    double value = 0;
    const auto [end, err] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (err == std::errc::result_out_of_range) {
        // Too large is an infinity, too small a zero, as in the runtime.
        const auto ePos = ascii.find('e');
        const bool tiny = ePos != std::string::npos && ePos + 1 < ascii.size() && ascii[ePos + 1] == '-';
        return tiny ? (negative ? -0.0 : 0.0) : (negative ? -INFINITY : INFINITY);
    }
    return err == std::errc() && end == ascii.data() + ascii.size() ? value : nan;
}

} // namespace

double toNumber(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    case QJsonValue::Null:
        return 0;
    case QJsonValue::String:
        return textToNumber(v.toString());
    // Undefined, arrays and objects end here; toInt() turns the NaN into 0.
    default:
        return std::nan("");
    }
}

int toInt(const QJsonValue& v)
{
    const double d = toNumber(v);
    if (!std::isfinite(d))
        return 0;
    // Modulo 2^32 as the runtime's int() conversion.
    const double t = std::trunc(d);
    const double m = std::fmod(t, 4294967296.0);
    // fmod() keeps the sign of t, so a negative remainder is first lifted into the unsigned range.
    // The cast to signed then folds the upper half to negatives: 3000000000 becomes -1294967296,
    // while 4294967297 becomes 1.
    auto u = static_cast<std::uint32_t>(static_cast<std::int64_t>(m < 0 ? m + 4294967296.0 : m));
    return static_cast<std::int32_t>(u);
}

// An absent key reads as undefined, which is falsy; a stored 0, false or empty text gives the
// fallback too.
QString textOr(const QJsonObject& o, const QString& key, const QString& fallback)
{
    const QJsonValue v = o.value(key);
    return isTruthy(v) ? toText(v) : fallback;
}

double numberOr(const QJsonObject& o, const QString& key, double fallback)
{
    const QJsonValue v = o.value(key);
    if (!isTruthy(v))
        return fallback;
    // A truthy text may still be no number: "abc" gives the fallback, whereas "0" gives 0.
    const double d = toNumber(v);
    return std::isnan(d) ? fallback : d;
}

// Unlike in numberOr(), a truthy text that is no number gives 0 and not the fallback, since
// toInt() maps NaN to 0.
int intOr(const QJsonObject& o, const QString& key, int fallback)
{
    const QJsonValue v = o.value(key);
    return isTruthy(v) ? toInt(v) : fallback;
}

bool boolOr(const QJsonObject& o, const QString& key, bool fallback)
{
    const QJsonValue v = o.value(key);
    if (!isTruthy(v))
        return fallback;
    // The comparison is exact, so "False" counts as true.
    if (v.isString()) // "false" and "0" as texts are the server's way to say no
        return v.toString() != "false" && v.toString() != "0";
    return true;
}

std::optional<QJsonValue> parse(const QByteArray& text)
{
    QJsonParseError err{};
    // Qt only parses documents; wrap to accept any JSON value.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &err);
    // The size test refuses empty text, which becomes [], and "1,2", which becomes two elements.
    // The text null yields a Null value, not an empty optional.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

std::optional<QJsonObject> parseObject(const QByteArray& text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    // Valid JSON with an array at its top level is refused as well.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString stringify(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QString stringify(const QJsonValue& v)
{
    if (v.isObject() || v.isArray())
        return toText(v);
    if (v.isUndefined())
        return QStringLiteral("null");
    // A scalar is wrapped in an array to get Qt's quoting and escaping, then the two brackets are
    // cut off. A text therefore keeps its quotes here, where toText() returns it bare.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

} // namespace platform::json
