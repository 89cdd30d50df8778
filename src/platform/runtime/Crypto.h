#pragma once

#include <QByteArray>
#include <QString>

namespace platform::crypto {

QString md5Hex(const QByteArray& data);
inline QString md5Hex(const QString& text) { return md5Hex(text.toUtf8()); }
QString sha256Hex(const QByteArray& data);
QByteArray sha256(const QByteArray& data);
QString base64Encode(const QByteArray& data);
// Returns false (and leaves `out` empty) for text that is not Base64.
bool base64Decode(const QString& text, QByteArray& out);

// The classic escape(): A–Z a–z 0–9 and @*_+-./ stay, other code units
// below 256 become %XX, the rest %uXXXX, hex in upper case.
QString escape(const QString& text);
// Its inverse; malformed escapes stay as they are.
QString unescape(const QString& text);

// Fresh random bytes from the system's generator.
QByteArray randomBytes(int count);

} // namespace platform::crypto
