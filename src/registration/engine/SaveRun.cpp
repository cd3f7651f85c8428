/*
 * Wraps one stored procedure or one SQL statement in a save scope and decides whether it commits.
 */
#include "SaveRun.h"

namespace his::registration {

SaveOutcome runProcedure(db::Connection& db, db::StoredProc& proc)
{
    db::SaveScope save(db);
    proc.execProc();
    SaveOutcome outcome;
    // Success rests on this text being empty, so it is trimmed first: a message of blanks counts
    // as done.
    outcome.message = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
    outcome.systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
    outcome.ok = outcome.message.isEmpty();
    if (outcome.ok)
        save.commit();
    else
        save.rollback();
    return outcome;
}

int runUpdate(db::Connection& db, const QString& sql, const db::Params& params)
{
    db::SaveScope save(db);
    const int rows = db.exec(sql, params);
    save.commit();
    return rows;
}

} // namespace his::registration
