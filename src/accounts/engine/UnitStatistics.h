#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// The contracted-unit patient statistics: SP_SF_TYBRFY_TJ0000 totals a time range into
// BM_GHKSTJ; the result rows with their record numbers and names, and the columns' labels.
namespace his::accounts {

struct UnitStatRange {
    QString fromDate, fromTime, toDate, toTime;   // "YYYYMMDD", "HH:NN:SS"
    QString unitName;                             // blank: every unit
};
struct UnitStatRun {
    bool done = false;
    QString message, detail;   // the procedure's refusal
    db::ResultSet rows;
};
// The run in a save of its own, committed, then its rows: BRBLH0 ("合计" on the total row),
// BRXM00, BRXB00, GHRQ00, XMHJ00, GHKS99, GHKS01..GHKS30, ordered by record number and date.
UnitStatRun RunUnitStatistics(db::Connection& db, const UnitStatRange& range);

// The label of each GHKS column by its invoice item's code; empty: hidden.
struct UnitStatColumn {
    QString field, label;
    bool hidden = false;
};
std::vector<UnitStatColumn> UnitStatColumns(db::Connection& db, const QStringList& fields);

} // namespace his::accounts
