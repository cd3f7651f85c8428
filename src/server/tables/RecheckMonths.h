#pragma once

#include "IncomeDays.h"

namespace his::tables {

// The income recheck's whole closed months for all departments, summed from RecheckDays' day sums
// into SF_SRRHZ5 by charge item, name, unit and price; SF_SRRHYT lists the months held. A month is
// summed when IncomeDays sums its last missing day, and is dropped with any of its days, so it is
// read only while every day of it is summed as it was when the month was.
struct RecheckMonths {
    // Sums the month of `day` ("yyyyMMdd") when every day of it is summed now. Called only by
    // IncomeDays::summarise, in its save, after the day is listed.
    static void summariseIfWhole(db::Connection& db, const QString& day);
    // Drops the month of `day` ("yyyyMMdd"). Called by IncomeDays' drops of a summed day, in the
    // same save.
    static void forget(db::Connection& db, const QString& day);
    // The held months ("yyyyMM") whose every day lies in the run and is in `summed`, in order.
    static QStringList within(db::Connection& db, const HandIns::Period& run, const QStringList& summed);
};

} // namespace his::tables
