/*
 * Wraps Qt's hashes and Base64 as text helpers, next to a hand-written escape()/unescape() pair
 * and a source of random bytes. The digests come out in lower-case hex, while escape() writes
 * upper case. The functions share no state and need no order of calls.
 */
#include "platform/runtime/Crypto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace platform::crypto {

QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

QString sha256Hex(const QByteArray& data) { return QString::fromLatin1(sha256(data).toHex()); }

QString base64Encode(const QByteArray& data) { return QString::fromLatin1(data.toBase64()); }

bool base64Decode(const QString& text, QByteArray& out)
{
    // Surrounding white space and missing padding are accepted, as servers
    // and browsers send both; a length of one more than a multiple of four
    // can be no encoding at all (a lone 6-bit group is not a byte).
    const QString trimmed = text.trimmed();
    qsizetype digits = trimmed.size();
    while (digits > 0 && trimmed[digits - 1] == QLatin1Char('='))
        --digits;
    auto result = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Padding is not counted: "QUI" has 3 digits and decodes to "AB", while 5 digits leave a
    // remainder of 1 and fail. Empty text succeeds with empty output, so the return value has to
    // tell failure.
    if (digits % 4 == 1 || !result) {
        out.clear();
        return false;
    }
    out = *result;
    return true;
}

QString escape(const QString& text)
{
    static const QString keep = QStringLiteral("@*_+-./");
    QString out;
    out.reserve(text.size() * 3);
    for (QChar c : text) {
        const ushort u = c.unicode();
        // A percent sign is not kept and becomes %25, which lets unescape() restore the text.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || keep.contains(c)) {
            out += c;
        } else if (u < 256) {
            out += QStringLiteral("%%1").arg(u, 2, 16, QChar('0')).toUpper();
        } else {
            // toUpper() also raises the u of the prefix, so it is put back: U+20AC gives %u20AC. A
            // surrogate pair is two code units and becomes two escapes.
            out += QStringLiteral("%u%1").arg(u, 4, 16, QChar('0')).toUpper().replace("%U", "%u");
        }
    }
    return out;
}

QString unescape(const QString& text)
{
    QString out;
    // Exactly n hex digits: no sign, blank or "0x" inside an escape.
    auto hex = [&](qsizetype from, int n, ushort& v) {
        if (from + n > text.size())
            return false;
        v = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            const char16_t c = text[i].unicode();
            const int d = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            v = static_cast<ushort>(v * 16 + d);
        }
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        ushort v = 0;
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'u' && hex(i + 2, 4, v)) {
            out += QChar(v);
            i += 5;
        } else if (text[i] == '%' && hex(i + 1, 2, v)) {
            out += QChar(v);
            i += 2;
        } else {
            // For a malformed escape just the % is copied here; the characters after it go through
            // the loop as usual.
            out += text[i];
        }
    }
    return out;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // Whole 32-bit words first, then the rest singly: for 10 bytes, 2 words fill bytes 0 to 7 and
    // the loop fills 8 and 9.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(out.data()), count / 4);
    for (int i = count - count % 4; i < count; ++i)
        out[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return out;
}

} // namespace platform::crypto
