#pragma once

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <QString>
#include <functional>

namespace his::registration {

// How a maintenance procedure or direct update ended: refused with the procedure's own words, or done.
struct SaveOutcome {
    bool ok = true;
    QString message;       // AS_YHMSG0 of a refusal
    QString systemMessage; // AS_SYSMSG
};

// Runs one procedure in a save of its own: committed when it refuses nothing, rolled back when
// AS_YHMSG0 comes back not blank, so a refusal leaves no row behind. Database errors propagate
// after the rollback.
SaveOutcome runProcedure(db::Connection& db, db::StoredProc& proc);

// One direct update as its own save.
int runUpdate(db::Connection& db, const QString& sql, const db::Params& params);

} // namespace his::registration
