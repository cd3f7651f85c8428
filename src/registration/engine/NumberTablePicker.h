#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace his::registration {

// Which search code the typed text matches.
enum class SearchKey { Code, Pinyin, Wubi };

// What the number-table picker lists: the caller's mode, date and floor, and the clerk's filters.
struct PickerFilter {
    QString mode;            // "1" appointment numbers left, "2" advance numbers, anything else ordinary numbers
    QDate date;              // the clinic date; invalid means today
    QString minEndTime;      // "hh:mm:ss": today's tables must not end before it; empty is no floor
    QString department;      // department name of the combo
    QString className;       // registration class of the combo
    QString doctorText;      // typed doctor search
    SearchKey doctorKey = SearchKey::Pinyin;
    QString departmentText;  // typed department search
    SearchKey departmentKey = SearchKey::Pinyin;
    bool prefixMatch = false;    // the typed text starts the code; otherwise it may stand anywhere
    qint64 hospitalOfDepartment = 0; // not 0: only tables of this department's hospital
};

// The open number tables a registration may take, rows of VW_SF_YSGHHB. "Today", "yesterday" and the
// time of day come from `now` (the program's clock). On today's date a same-day period is listed
// until its end; a period that runs past midnight is listed from its own day on until its end on the
// next day, so a night clinic can be registered before and after midnight.
db::ResultSet listNumberTables(db::Connection& db, const PickerFilter& filter, const QDateTime& now);

// The same-day registration check of a patient before another day's tables are listed: asks whether
// to go on when the patient is already registered that day, and applies the public-medical limit
// (`limit` registrations a day, 0 for none; `selfPayAllowed` lets the clerk go on as self-pay).
// True means stop.
bool stopForDayRegistrations(db::Connection& db, Ask& ask, const QDate& date, const QDate& today, qint64 patientId,
                             int limit, bool selfPayAllowed);

} // namespace his::registration
