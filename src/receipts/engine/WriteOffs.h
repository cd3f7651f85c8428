#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::receipts {

// Receipt write-offs (VW_SF_PJHXJL, written by SP_SF_PJHX00) of the outpatient and shared types.
struct WriteOffFilter {
    QDate from, to;              // the write-off day, both included
    QString typeNo;              // empty: every type
    qint64 cashier = 0;          // 0: every cashier
};

// The receipt types a write-off may be of (MZZYBZ "1" or "3"), by name: PLMC00, PLBH00.
db::ResultSet writeOffTypes(db::Connection& db);
db::ResultSet listWriteOffs(db::Connection& db, const WriteOffFilter& f);
// One write-off; no row when there is none.
std::optional<db::Row> loadWriteOff(db::Connection& db, qint64 writeOffId);

struct WriteOffEntry {
    QString operation = QStringLiteral("0");   // "0" write off, "1" change, "2" delete
    qint64 bookId = 0, writeOffId = 0;
    QString typeNo, typeName;
    qint64 cashier = 0;          // 0 until one is chosen
    QString prefix, start, end, count, total, validCount, validAmount, voidCount, voidAmount;
    QDate firstDay, lastDay;
};

// The count of a run from its numbers: end - start + 1, in general decimal form; empty while
// either is blank or not a number.
QString runCount(const QString& start, const QString& end);
// The first failing check's message, in the order the dialog checks; nothing when all pass.
std::optional<QString> checkWriteOff(const WriteOffEntry& e);

struct WriteOffSaved {
    bool ok = false;
    QString message;     // "核销成功!", "修改成功!", "删除成功!"; or the database's refusal
};
// SP_SF_PJHX00 in one save; a new write-off takes a fresh id and the book id 0.
WriteOffSaved saveWriteOff(db::Connection& db, const WriteOffEntry& e, qint64 operatorId);

} // namespace his::receipts
