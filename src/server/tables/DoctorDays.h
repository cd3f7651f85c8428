#pragma once

#include "IncomeDays.h"

#include <functional>

namespace his::tables {

// The fee lines of closed days summed per day into SF_YSRHZ0 by ordering department and doctor,
// executing department, the bill's fee class, the item's invoice item and the drug mark: what
// the doctors' rewards and the cost per visit group and filter by. Only this class writes the
// table, from IncomeDays::summarise, so it holds exactly the days SF_SRRHZT lists and a save that
// drops a day there drops it here too.
struct DoctorDays {
    // Writes the sums of the days `from` to `to` ("yyyyMMdd") from their lines in RunLines' table,
    // replacing what the table held for them. Called only by IncomeDays' summing, in its save.
    static void summarise(db::Connection& db, const QString& from, const QString& to);

    // Runs the query `over` builds on the day rows of the whole days `from` to `to` ("yyyyMMdd"),
    // a derived table to alias: the summed days read from SF_YSRHZ0, the others (today, a dropped
    // day) grouped from their lines the same way. Its columns: CZRQ00, KDKS00, KDYS00, ZXKS00,
    // BRFB00, MZFPID, YPBZ00 ('1' a drug line), DJBZ00 ('1' the line's bill row exists), HJJE00
    // (the lines' sum); its values are bound under names starting with `tag`. When a save drops a
    // summed day while it runs, it runs again (the third time wholly from the lines).
    static db::ResultSet read(db::Connection& db, const QString& from, const QString& to, const QString& tag,
                              const std::function<Fragment(const Fragment& days)>& over);
};

} // namespace his::tables
