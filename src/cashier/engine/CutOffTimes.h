#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The outpatient automatic hand-in time of each weekday (XT_MRJKSJ, MZZYBZ "0").
namespace his::cashier {

struct CutOffRow {
    int order = 0;      // XQXH00, 1 to 7
    QString day, time;
};
std::vector<CutOffRow> loadCutOffTimes(db::Connection& db);

// The first of the seven times (0-based) that is not a time of day; nothing when all are.
std::optional<int> firstBadCutOffTime(const QStringList& times);
// The seven times saved as "HH:NN:SS" by weekday order 1 to 7, in a save of their own. The times
// must pass firstBadCutOffTime.
void saveCutOffTimes(db::Connection& db, const QStringList& times);

} // namespace his::cashier
