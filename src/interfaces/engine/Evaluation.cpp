/*
 * Asks the database whether evaluation applies to a module and stores one evaluation row through a
 * stored procedure. Both routines test the same charge parameter first and leave without touching
 * the database unless it is exactly "Y". The save does not look at the module switch, so that test
 * stays with the caller.
 */
#include "Evaluation.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"

namespace his::interfaces {

bool EvaluationEnabled(db::Connection& db, const QString& moduleCode)
{
    if (session::chargeParameters.interfaces.useEvaluationSystem != u"Y")
        return false;
    // Trimming lets a padded "1 " count as switched on; any other text counts as off.
    return db.queryValue(QStringLiteral("SELECT YXBZ00 FROM BM_TYZD00 WHERE ZDMC00 = :dict AND BH0000 = :code"),
                         {{QStringLiteral("dict"), QStringLiteral("评价系统模块维护")}, {QStringLiteral("code"), moduleCode}})
               .toString()
               .trimmed() == u"1";
}

std::optional<EvaluationFailure> SaveEvaluationRecord(db::Connection& db, const QString& address, const QString& operation,
                                                      qint64 patientId, qint64 operatorId, qint64 documentNo)
{
    if (session::chargeParameters.interfaces.useEvaluationSystem != u"Y")
        return std::nullopt;
    try {
        db::SaveScope save(db);
        db::StoredProc p(db, QStringLiteral("SP_SF_PJXTSJ"));
        p.set(QStringLiteral("PIPDZ00"), address);
        p.set(QStringLiteral("PBRID00"), patientId);
        p.set(QStringLiteral("PCZY000"), operatorId);
        p.set(QStringLiteral("PCZLX00"), operation);
        p.set(QStringLiteral("PCZDJH0"), documentNo);
        p.set(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        p.execProc();
        // The procedure reports a refusal through this text rather than by an exception; blank
        // means the row was accepted.
        const QString refusal = p.str(QStringLiteral("PTSXX00")).trimmed();
        if (!refusal.isEmpty()) {
            save.rollback();
            return EvaluationFailure{refusal, p.str(QStringLiteral("PXXXX00"))};
        }
        save.commit();
    } catch (const db::DbError& e) {
        // `save` is already destroyed, uncommitted, when this handler runs, so the failure is
        // built from the exception alone.
        return EvaluationFailure{e.message(), e.text()};
    }
    return std::nullopt;
}

} // namespace his::interfaces
