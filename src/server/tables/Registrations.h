#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"

namespace his::tables {

// SF_BRXXB0: registrations (visits and appointments), one row each.
struct Registrations {
    static constexpr QLatin1String Table{"SF_BRXXB0"};
    static constexpr QLatin1String Id{"GHID00"};
    static constexpr QLatin1String RegNo{"GHH000"};
    static constexpr QLatin1String PatientId{"BRID00"};
    // "0" cancelled, "1" valid (or an appointment still pending), "2" an appointment taken over by
    // a registration. NULL counts as "0".
    static constexpr QLatin1String State{"THBZ00"};

    // The registration was cancelled: its state mark (as the views hand it on) is "0" or blank.
    static bool isCancelled(QStringView stateMark);
    // SQL: the row is not cancelled.
    static QString notCancelled(QStringView alias = {});
    // SQL: a visit the registration statistics count: not cancelled and not an appointment (an
    // appointment taken over is counted by the registration made from it).
    static QString countedVisit(QStringView alias = {});
    // SQL: the visit is an insured one: its fee class is an insurance patient class (IC_YBBRLB).
    static QString insured(QStringView alias = {});
    // A registration of that number that is not cancelled exists.
    static bool validNumber(db::Connection& db, const QString& regNo);
};

} // namespace his::tables
