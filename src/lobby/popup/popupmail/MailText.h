#pragma once

// The texts of a mail row that come from its record: the title with its
// fallback, the 24-hour time stamp and the days left until the mail expires.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace mirvo::lobby::MailText {

// `tit`, or `sna` + " - " + `sid` when the title is empty or missing.
QString title(const QJsonObject& record);
// "h:mm:ssAM dd-mm-yyyy" -> "hh:mm:ss dd/mm/yyyy".
QString timeLabel(const QString& sde);
// Whole days from now to the local midnight that starts `dd`'s date, halves
// rounded up; an expired mail has 0 days left (never a count of days past).
int daysLeft(const QString& dd, const QDateTime& now);
QString daysLeftText(int n, const QString& lang);

} // namespace mirvo::lobby::MailText
