/*
 * Turns rows of SF_BRFY00 into FeeBills::Row values and builds the SQL conditions that other
 * statements put in their WHERE clauses. The column names come from the constants in the struct,
 * so reading and filtering use the same ones.
 */
#include "FeeBills.h"

namespace his::tables {

FeeBills::Row FeeBills::read(const db::Row& r)
{
    Row b;
    b.billNo = intOf(r, BillNo);
    b.settlementNo = intOf(r, SettlementNo);
    b.accountClass = intOf(r, AccountClass);
    b.visitId = intOf(r, VisitId);
    b.patientId = intOf(r, PatientId);
    b.feeClass = intOf(r, FeeClass);
    b.corrects = intOf(r, Corrects);
    b.regNo = textOf(r, RegNo);
    b.name = textOf(r, Name);
    b.insuranceDocNo = textOf(r, InsuranceDocNo);
    b.operatorName = textOf(r, OperatorName);
    b.total = moneyOf(r, Total);
    b.cash = moneyOf(r, Cash);
    b.account = moneyOf(r, Account);
    b.other = moneyOf(r, Other);
    // An unparseable date leaves `written` invalid, while a good date with an unparseable time
    // gives midnight of that day.
    b.written = QDateTime(QDate::fromString(textOf(r, Date), QStringLiteral("yyyyMMdd")),
                          QTime::fromString(textOf(r, Time), QStringLiteral("HH:mm:ss")));
    return b;
}

std::optional<FeeBills::Row> FeeBills::find(db::Connection& db, qint64 billNo)
{
    const db::ResultSet rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = :no").arg(Table, BillNo), {{QStringLiteral("no"), billNo}});
    if (rows.empty())
        return std::nullopt;
    return read(rows.first());
}

QString FeeBills::unsettled(QStringView alias)
{
    return qualified(alias, SettlementNo) + QStringLiteral(" = 0");
}

QString FeeBills::settled(QStringView alias)
{
    return qualified(alias, SettlementNo) + QStringLiteral(" <> 0");
}

QString FeeBills::notACorrection(QStringView alias)
{
    // In SQL, NULL = 0 is not true, so without COALESCE the bills whose column is NULL would drop
    // out.
    return QStringLiteral("COALESCE(%1, 0) = 0").arg(qualified(alias, Corrects));
}

Fragment FeeBills::ofVisit(qint64 visitId, QStringView alias)
{
    // The value name is fixed, so one statement can hold this condition for one visit only;
    // ofPatient binds another name and can stand beside it.
    return {qualified(alias, VisitId) + QStringLiteral(" = :bill_visit"), {{QStringLiteral("bill_visit"), visitId}}};
}

Fragment FeeBills::ofPatient(qint64 patientId, QStringView alias)
{
    return {qualified(alias, PatientId) + QStringLiteral(" = :bill_patient"), {{QStringLiteral("bill_patient"), patientId}}};
}

} // namespace his::tables
