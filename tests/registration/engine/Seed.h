#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace his::registration::test {

// Two departments of hospital "01" and one of "02", three doctors, two classes and three periods
// (one past midnight).
void seedDictionaries(db::Connection& db);

// A schedule row written directly; returns its id.
qint64 addScheduleRow(db::Connection& db, qint64 doctor, qint64 dept, int weekday, const QString& period,
                      const QString& className = QStringLiteral("普通门诊"), int quota = 20, int booked = 5,
                      const QString& detail = QStringLiteral("3,2"));

struct TableRow {
    qint64 id;
    const char* date;
    const char* start;
    const char* end;
    int quota = 10;
    int used = 0;
    int booked = 0;
    int bookedUsed = 0;
    int advance = 0;
    const char* stop = "0";
    const char* extra = "0";
    qint64 doctor = 101;
};
void addTable(db::Connection& db, const TableRow& row);

int count(db::Connection& db, const QString& sql);

} // namespace his::registration::test
