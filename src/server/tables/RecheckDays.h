#pragma once

#include "IncomeDays.h"

#include <functional>

namespace his::tables {

// The fee lines of closed days summed per day into SF_SRRHZ4 by what the income recheck groups and
// filters them by: the charge item, its name, unit and price as charged, and the ordering and
// executing departments, with the quantity and the recheck's amount (the line's amount, or its
// income where the amount is 0). Only this class writes the table, from IncomeDays::summarise, so
// it holds exactly the days SF_SRRHZT lists and is dropped with them.
struct RecheckDays {
    // Writes the sums of the days `from` to `to` ("yyyyMMdd"), replacing what the table held for
    // them. Called only by IncomeDays' summing, in its save.
    static void summarise(db::Connection& db, const QString& from, const QString& to);

    // Runs the query `over` builds on the recheck lines of the period, a derived table to alias:
    // whole summed months (all departments only) read from RecheckMonths' sums, whole summed days
    // from their day sums, the rest (today, the edge days cut by a time, a dropped day) from the lines. Its columns: FPXMBH, FPXMMC, XMMC00, DW0000, DJ0000, SL0000 and
    // JE0000 (the recheck's amount); `dept` filters both on KDKS00 or ZXKS00, unqualified.
    static db::ResultSet read(db::Connection& db, const HandIns::Period& p, const Fragment& dept,
                              const std::function<Fragment(const Fragment& lines)>& over);
};

} // namespace his::tables
