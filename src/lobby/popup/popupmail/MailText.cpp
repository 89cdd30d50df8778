/*
 * Turns the raw fields of a mail record into display text and a day count. The functions keep no
 * state, and input they cannot split or parse yields an empty string, zero or the text unchanged.
 */
#include "lobby/popup/popupmail/MailText.h"

#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace mirvo::lobby::MailText {

QString title(const QJsonObject& r)
{
    // Through QVariant a numeric field also becomes text, where QJsonValue::toString would give an
    // empty string.
    const QString t = r.value("tit").toVariant().toString();
    if (!t.isEmpty())
        return t;
    return r.value("sna").toVariant().toString() + " - " + r.value("sid").toVariant().toString();
}

namespace {
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The date token ("dd-mm-yyyy") of a time stamp "time date".
QString dateToken(const QString& stamp)
{
    const QStringList parts = stamp.trimmed().split(' ', Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts.at(1) : QString();
}
} // namespace

QString timeLabel(const QString& sde)
{
    const QStringList parts = sde.trimmed().split(' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString time = parts.at(0);
    const QStringList hms = time.split(':');
    QString out;
    if (hms.size() >= 3) {
        const QString marker = time.right(2).toUpper();
        int hour = hms.at(0).toInt();
        // 12:05:09AM becomes 00:05:09, 1:05:09PM becomes 13:05:09, and 12 PM stays 12.
        if (marker == "AM") {
            if (hour == 12)
                hour = 0;
        } else if (hour >= 1 && hour <= 11) {
            hour += 12;
        }
        // left(2) cuts the marker off the seconds: "09PM" gives 09.
        out = two(hour) + ":" + two(hms.at(1).toInt()) + ":" + two(hms.at(2).left(2).toInt());
    } else {
        out = time;
    }
    if (parts.size() >= 2)
        out += " " + QString(parts.at(1)).replace('-', '/');
    return out;
}

int daysLeft(const QString& dd, const QDateTime& now)
{
    const QStringList dmy = dateToken(dd).split('-');
    if (dmy.size() < 3)
        return 0;
    // The token runs day, month, year, while QDate takes the year first.
    const QDate day(dmy.at(2).toInt(), dmy.at(1).toInt(), dmy.at(0).toInt());
    if (!day.isValid())
        return 0;
    const QDateTime midnight(day, QTime(0, 0), now.timeZone());
    const double diff = double(now.msecsTo(midnight)) / 86400000.0;
    // With 38 hours to go, 1.58 days gives 2; with 30 hours, 1.25 gives 1. A midnight already past
    // gives a negative figure, raised to 0.
    return std::max(0, int(std::floor(diff + 0.5)));
}

QString daysLeftText(int n, const QString& lang)
{
    const QString num = QString::number(n);
    if (lang == "km")
        return QStringLiteral("នៅសល់ ") + num + QStringLiteral(" ថ្ងៃ។");
    if (lang == "my")
        return QStringLiteral("ရက် ") + num + QStringLiteral(" ကျန်တယ်။");
    if (lang == "ph" || lang == "en")
        return num + " days left";
    // Every other language code gets the Vietnamese text.
    return QStringLiteral("Còn ") + num + QStringLiteral(" ngày");
}

} // namespace mirvo::lobby::MailText
