#include "general/utils/StringUtils.h"

#include "platform/display/Juggler.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace mirvo {

using platform::json::numberText;

QString StringUtils::formatStringList(const QString& format, const QList<QString>& values)
{
    // Each index is applied to the result of the previous ones, so a value
    // holding "{1}" is filled by the next value in turn.
    QString out = format;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.replace(QStringLiteral("{%1}").arg(i), values[i]);
    return out;
}

QString StringUtils::formatCoin(double amount, const QString& delimiter)
{
    const QString text = numberText(amount);
    if (text.contains('e') || !std::isfinite(amount))
        return text;
    QString sign;
    QString whole = text;
    if (whole.startsWith('-')) {
        sign = "-";
        whole.remove(0, 1);
    }
    QString fraction;
    const qsizetype dot = whole.indexOf('.');
    if (dot >= 0) {
        fraction = whole.mid(dot, 3); // the point and at most two digits, cut not rounded
        whole.truncate(dot);
    }
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        grouped += whole[i];
        const qsizetype rest = whole.size() - 1 - i;
        if (rest > 0 && rest % 3 == 0)
            grouped += delimiter;
    }
    return sign + grouped + fraction;
}

QString StringUtils::formatCoinShort(double amount, const QString&)
{
    int cut = 0;
    QString suffix;
    if (amount > 999999999) {
        cut = 9;
        suffix = "B";
    } else if (amount > 999999) {
        cut = 6;
        suffix = "M";
    } else if (amount > 999) {
        cut = 3;
        suffix = "K";
    }
    QString text = numberText(amount);
    if (cut == 0)
        return text;
    if (text.size() <= cut) // exponent forms and the like: nothing sensible to cut
        return text;
    const QChar firstDropped = text[text.size() - cut];
    text.chop(cut);
    text += suffix;
    if (firstDropped != '0')
        text += firstDropped;
    return text;
}

QString StringUtils::pad(int n)
{
    if (n >= 0 && n <= 9)
        return "0" + QString::number(n);
    return QString::number(n);
}

QString StringUtils::formatTime(double secondsIn, const QString& format)
{
    const auto s = static_cast<long long>(std::trunc(std::isfinite(secondsIn) ? secondsIn : 0));
    const int minutes = static_cast<int>((s % 3600) / 60);
    const int seconds = static_cast<int>(s % 60);
    if (format == "dd:hh:mm:ss") {
        const long long days = s / 86400;
        const long long hours = s / 3600 - days * 24;
        return pad(static_cast<int>(days)) + ":" + pad(static_cast<int>(hours)) + ":" + pad(minutes) + ":" + pad(seconds);
    }
    if (format == "hh:mm:ss")
        return pad(static_cast<int>(s / 3600)) + ":" + pad(minutes) + ":" + pad(seconds);
    return pad(minutes) + ":" + pad(seconds);
}

QString StringUtils::formatDate(const QString& text)
{
    QString out = text;
    return out.replace('-', '/');
}

QString StringUtils::formatDateTimeStandard(const QDateTime& dateTime, const QString& pattern)
{
    // Unicode pattern letters to Qt's: "a" (the AM/PM marker) is "AP" in Qt,
    // whose presence also makes "hh" a 12-hour clock as "hh" is in Unicode.
    QString qtPattern;
    for (QChar c : pattern)
        qtPattern += (c == 'a') ? QStringLiteral("AP") : QString(c);
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(dateTime, qtPattern);
}

QString StringUtils::trimName(const QString& name, int length)
{
    if (length >= 0 && name.size() > length)
        return name.left(length) + "...";
    return name;
}

bool StringUtils::isNumber(const QString& text)
{
    for (QChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool StringUtils::isNameNotEnglish(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return true;
    return false;
}

bool StringUtils::checkUnicode(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 191)
            return true;
    return false;
}

bool StringUtils::checkUrlRegex(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("(https?|ftp)://[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+"));
    return re.match(text).hasMatch();
}

QString StringUtils::encodeToByteString(const QString& text)
{
    const QByteArray u = text.toUtf8();
    QStringList parts;
    for (char c : u)
        parts << QString::number(static_cast<unsigned char>(c));
    return parts.join(',');
}

QString StringUtils::getByteStringFromByteArray(platform::ByteBuffer& bytes, const QString& separator)
{
    QString out;
    for (char c : bytes.data())
        out += QString::number(static_cast<unsigned char>(c)) + separator;
    bytes.setPosition(0);
    return out;
}

void StringUtils::tweenTextField(const platform::DisplayObjectPtr& text, int windowWidth, int speed)
{
    if (!text)
        return;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(text.get());
    const double width = text->width();
    auto t = std::make_shared<platform::Tween>(text, width / (speed != 0 ? speed : 100));
    t->animate(QStringLiteral("x"), text->x() - std::abs(width - windowWidth));
    t->setRepeatCount(0);
    t->setReverse(true);
    juggler.add(t);
}

void StringUtils::fitTextField(const platform::DisplayObjectPtr& text, int margin)
{
    if (!text)
        return;
    auto& juggler = platform::Juggler::main();
    juggler.removeTweens(text.get());
    const platform::DisplayObjectPtr& mask = text->mask();
    if (!mask)
        return;
    const double width = text->width(), maskWidth = mask->width();
    if (width <= maskWidth)
        return;
    text->setX(text->x() + margin + std::abs(width / 2 - maskWidth / 2));
    auto t = std::make_shared<platform::Tween>(text, width / 100);
    t->animate(QStringLiteral("x"), text->x() - (margin + std::abs(width - maskWidth)));
    t->setDelay(1);
    t->setRepeatCount(0);
    t->setReverse(true);
    t->setRepeatDelay(1);
    juggler.add(t);
}

} // namespace mirvo
