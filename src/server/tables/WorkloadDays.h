#pragma once

#include "IncomeDays.h"

#include <functional>
#include <vector>

namespace his::tables {

// The fee lines with their bill of closed days summed per day into SF_YSRHZ1 by what the doctor
// workload groups and filters them by: the ordering and executing doctors and departments, the
// item's invoice item (MZFPID) and accounting item (HSBH00), the drug mark (YPBZ00 '1') and the
// reduction flag (JMBZ00 '1' or '2', else '0'), with the amount (HJJE00) and the reduction
// (JMJE00). Only this class writes the table, from IncomeDays::summarise, so it holds exactly the
// days SF_SRRHZT lists and a save that drops a day there drops it here too.
struct WorkloadDays {
    // Writes the sums of the days `from` to `to` ("yyyyMMdd") from their lines in RunLines' table,
    // replacing what the table held for them. Called only by IncomeDays' summing, in its save.
    static void summarise(db::Connection& db, const QString& from, const QString& to);

    // The workload rows, a derived table to alias, of the lines `where` chooses (over SF_FYMX00 m
    // and SF_BRFY00 b): the columns above without the day.
    static Fragment fromLines(const Fragment& where);

    // Runs the statements `build` makes on the workload rows of the period: whole summed days read
    // from their sums, the rest (today, the edge days cut by a time, a dropped day) from the lines.
    // When a save drops a summed day meanwhile, `undo` takes back what they wrote and they run again.
    static void write(db::Connection& db, const HandIns::Period& p, const std::function<std::vector<Fragment>(const Fragment& rows)>& build,
                      const std::function<void()>& undo);
};

} // namespace his::tables
