#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace platform::json {

// The loose truth the system's records rely on: absent, null, false, 0, NaN
// and "" are false-like; everything else (objects and arrays included) is true.
bool isTruthy(const QJsonValue& v);
inline bool isFalseLike(const QJsonValue& v) { return !isTruthy(v); }

// The shortest decimal text that reads back to the same double, written the
// way the script runtime writes numbers: "1000", "0.5", "1e+21", "1.5e-7",
// "-0" becomes "0", NaN "NaN", infinities "Infinity" and "-Infinity".
QString numberText(double v);

// The text of a value as the runtime's String() gives it: texts as they are,
// numbers by numberText, true/false, "null", "undefined" for absent, and
// compact JSON for objects and arrays.
QString toText(const QJsonValue& v);

// A value read as the script runtime's Number() reads it: numbers as they
// are, numeric texts parsed (decimal, "0x"/"0o"/"0b", "Infinity"; the
// runtime's blanks trimmed, "" gives 0), true 1, false/null 0; anything else
// NaN.
double toNumber(const QJsonValue& v);
// toNumber truncated towards zero into 32 bits the way the runtime's int()
// does; NaN and infinities give 0.
int toInt(const QJsonValue& v);
// The `key` member read with the fallback used throughout the system: a
// false-like member gives `fallback`.
QString textOr(const QJsonObject& o, const QString& key, const QString& fallback = {});
double numberOr(const QJsonObject& o, const QString& key, double fallback = 0);
int intOr(const QJsonObject& o, const QString& key, int fallback = 0);
bool boolOr(const QJsonObject& o, const QString& key, bool fallback = false);

// Parses JSON text that must be an object; nullopt for anything else.
std::optional<QJsonObject> parseObject(const QByteArray& text);
std::optional<QJsonValue> parse(const QByteArray& text);
QString stringify(const QJsonObject& o);
QString stringify(const QJsonValue& v);

} // namespace platform::json
