#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/runtime/ByteBuffer.h"
#include "platform/runtime/Json.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <type_traits>

namespace mirvo {

// The static text toolbox shared by every module: placeholders, coin
// amounts, countdowns, name trimming and text tests. Numbers are written in
// their shortest round-trip form (see platform::json::numberText).
class StringUtils {
public:
    static QString formatStringList(const QString& format, const QList<QString>& values);

    template <typename... Args>
    static QString formatString(const QString& format, const Args&... values)
    {
        return formatStringList(format, QList<QString>{valueText(values)...});
    }

    static QString formatCoin(double amount, const QString& delimiter = QStringLiteral(","));
    static QString formatCoinShort(double amount, const QString& delimiter = QStringLiteral(","));
    static QString formatTime(double seconds, const QString& format = QStringLiteral("mm:ss"));
    static QString pad(int n);
    static QString formatDate(const QString& text);
    static QString formatDateTimeStandard(const QDateTime& dateTime,
                                          const QString& pattern = QStringLiteral("yyyy-MM-dd hh:mm:ssa"));
    static QString trimName(const QString& name, int length = 12);
    static QString formatName(const QString& name) { return name; }
    static bool isNumber(const QString& text);
    static bool isNameNotEnglish(const QString& text);
    static bool checkUnicode(const QString& text);
    static bool checkUrlRegex(const QString& text);
    static QString encodeToByteString(const QString& text);
    static QString getByteStringFromByteArray(platform::ByteBuffer& bytes, const QString& separator = QStringLiteral(","));
    // Scrolls a text wider than its window back and forth without end
    // (speed in pixels per second). Other tweens of the text are stopped.
    static void tweenTextField(const platform::DisplayObjectPtr& text, int windowWidth, int speed = 100);
    // When the text is wider than its mask: starts the back-and-forth scroll
    // with a pause of 1 s between passes; otherwise only stops its tweens.
    static void fitTextField(const platform::DisplayObjectPtr& text, int margin = 0);

    // The text a value takes when joined into a message.
    static QString valueText(const QString& v) { return v; }
    static QString valueText(const char* v) { return QString::fromUtf8(v); }
    static QString valueText(const QJsonValue& v) { return platform::json::toText(v); }
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    static QString valueText(T v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v ? QStringLiteral("true") : QStringLiteral("false");
        else
            return platform::json::numberText(static_cast<double>(v));
    }
};

} // namespace mirvo
