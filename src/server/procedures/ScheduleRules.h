#pragma once

#include <QDate>
#include <QString>

namespace his::server {

// How a per-slot appointment quota text ("3,2") stands against the appointment quota.
enum class QuotaDetailCheck { Ok, NotWholeNumbers, WrongSum };

// A blank text is no detail and passes; otherwise every part between the commas must be a whole
// number of at least 0 and the parts must add up to the appointment quota.
QuotaDetailCheck checkQuotaDetail(const QString& detail, qint64 appointmentQuota);

// Weekday numbers of the schedule: 1 Sunday, 2 Monday … 7 Saturday.
int scheduleWeekday(const QDate& date);

// A time of day written "HH:mm:ss".
bool isClockText(const QString& text);

} // namespace his::server
