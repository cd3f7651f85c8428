#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"

namespace his::tables {

// BB_FR3BB0: the integrated reports. Each is a module of system "0" whose code is "0@" and the
// report id; the operator's groups' rights decide which ones the operator holds.
struct Reports {
    static constexpr QLatin1String Table{"BB_FR3BB0"};
    static constexpr QLatin1String Id{"BBID00"};

    // The active reports the operator holds (a module not flagged "0", granted to one of the
    // operator's groups), by type order and report order: MBLX00, MBMC00, BBID00, BBNAME.
    // Every operator number, 0 included, is judged by its groups alone.
    static db::ResultSet held(db::Connection& db, qint64 operatorId);
    static bool holds(db::Connection& db, qint64 operatorId, const QString& reportId);
};

} // namespace his::tables
