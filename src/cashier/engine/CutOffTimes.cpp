/*
 * Loads, checks and saves the seven weekday cut-off times. Saving repeats the check first and
 * throws before any update when one time fails.
 */
#include "CutOffTimes.h"

#include "platform/core/Text.h"
#include "server/tables/HandIns.h"

#include <stdexcept>

namespace his::cashier {

std::vector<CutOffRow> loadCutOffTimes(db::Connection& db)
{
    std::vector<CutOffRow> rows;
    for (const db::Row& r : db.query(S("SELECT XQXH00, XQMC00, MRJKSJ FROM XT_MRJKSJ WHERE MZZYBZ = '0' ORDER BY XQXH00")))
        rows.push_back({int(r.integer(u"XQXH00")), r.str(u"XQMC00").trimmed(), r.str(u"MRJKSJ").trimmed()});
    return rows;
}

std::optional<int> firstBadCutOffTime(const QStringList& times)
{
    // Five good times in a list of five give index 5, the first one missing; entries after the
    // seventh are ignored.
    for (int i = 0; i < 7; ++i)
        if (i >= times.size() || !tables::HandIns::normalTime(times[i]))
            return i;
    return std::nullopt;
}

void saveCutOffTimes(db::Connection& db, const QStringList& times)
{
    if (firstBadCutOffTime(times))
        throw std::invalid_argument("a hand-in time is not a time of day");
    db::SaveScope save(db);
    // Index 0 updates XQXH00 1 and index 6 updates 7; the check above makes the dereference valid.
    for (int i = 0; i < 7; ++i)
        db.exec(S("UPDATE XT_MRJKSJ SET MRJKSJ = :sj WHERE MZZYBZ = '0' AND XQXH00 = :xh"),
                {{S("sj"), *tables::HandIns::normalTime(times[i])}, {S("xh"), i + 1}});
    save.commit();
}

} // namespace his::cashier
