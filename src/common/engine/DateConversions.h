#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The database's "YYYYMMDD" dates, ages and resident identity numbers.
namespace his::common {

// Blank: the workstation's current date and time. Throws std::invalid_argument for a text that
// is no date (a part not a number, a day that does not exist).
QDateTime YmdToDate(const QString& ymd);
// "2024年03月05日"; blank gives "2000年01月01日"; other texts are cut without checks.
QString YmdToChineseDate(const QString& ymd);
// "2024.03.05" for an eight-character text; any other text unchanged.
QString YmdToDateText(const QString& ymd);
// "2024.03.05 09:30" (the time only when it has more than three characters); empty unless the
// date has exactly eight characters.
QString FormatYmdHm(const QString& ymd, const QString& hhmm);
QDate FirstDayOfMonth(const QDate& date);
QDate LastDayOfMonth(const QDate& date);

// Ages counted from full dates against today (the server's date when not given): whole years
// "34岁", with the further whole months "33岁06月"; under a year "02月"; under a month "5天".
// Empty for a text that is not a date or a birth date after today.
QString GetAgeText(const QString& birthYmd);
QString GetAgeText(const QString& birthYmd, const QDate& today);
// Years "33岁"; under a year, whole months of 7 or more "7月", otherwise days "60天".
QString GetAgeTextShort(const QString& birthYmd);
QString GetAgeTextShort(const QString& birthYmd, const QDate& today);
// Kind 1: the years of GetAgeText; any other kind the two-digit months ("" when none).
QString GetAgePart(int kind, const QDate& birth);
QString GetAgePart(int kind, const QDate& birth, const QDate& today);

// The eighteen-character form of a fifteen-digit resident identity number (GB 11643-1999): the
// century "19" after the sixth digit ("18" for the sequences 995 to 999, kept for centenarians),
// then the check character ("X" for ten). Empty unless the text is exactly fifteen digits. The one
// conversion of the program: every 15-to-18 upgrade goes through it.
QString ConvertIdNumber15To18(const QString& idNumber);

// A fifteen-character number (after trimming) as ConvertIdNumber15To18 gives it; other lengths
// unchanged. Throws std::invalid_argument when one of the fifteen is not a digit.
QString UpgradeIdNumberTo18(const QString& idNumber);

} // namespace his::common
