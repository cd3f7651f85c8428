/*
 * Reads, checks and locks patient rows by id, and writes the log row for a changed fee class. The
 * lookups share the condition from byId, so its text and its bound value must be passed on
 * together. Nothing here updates the patient row itself: the caller changes the fee class and
 * calls the log with both the old and the new value.
 */
#include "Patients.h"

namespace his::tables {

Patients::Row Patients::read(const db::Row& r)
{
    Row p;
    p.id = intOf(r, Id);
    p.feeClass = intOf(r, FeeClass);
    p.caseNo = textOf(r, CaseNo);
    p.name = textOf(r, Name);
    p.sex = textOf(r, Sex);
    p.insuranceCategory = textOf(r, InsuranceCategory);
    p.insuranceId = textOf(r, InsuranceId);
    p.insuranceCardNo = textOf(r, InsuranceCardNo);
    p.insuredClass = textOf(r, InsuredClass);
    p.inpatientState = textOf(r, InpatientState);
    p.birthDate = QDate::fromString(textOf(r, BirthDate), QStringLiteral("yyyyMMdd"));
    return p;
}

std::optional<Patients::Row> Patients::find(db::Connection& db, qint64 id)
{
    const Fragment where = byId(id);
    const db::ResultSet rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE ").arg(Table) + where.sql, where.params);
    if (rows.empty())
        return std::nullopt;
    return read(rows.first());
}

bool Patients::exists(db::Connection& db, qint64 id)
{
    const Fragment where = byId(id);
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(Table) + where.sql, where.params).toInt() > 0;
}

bool Patients::lock(db::Connection& db, qint64 id)
{
    const Fragment where = byId(id);
    // Selecting the id alone is enough, as the lock falls on the row; an empty result means there
    // was no row to lock.
    return !db.query(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(Id, Table) + where.sql + db.dialect().forUpdate(), where.params)
                .empty();
}

Fragment Patients::byId(qint64 id, QStringView alias)
{
    return {qualified(alias, Id) + QStringLiteral(" = :patient_id"), {{QStringLiteral("patient_id"), id}}};
}

void Patients::logFeeClassChange(db::Connection& db, qint64 patientId, qint64 oldFeeClass, qint64 newFeeClass,
                                  qint64 operatorId, const QString& operatorName)
{
    // Saving a patient with the class unchanged leaves no log row and uses no sequence number.
    if (oldFeeClass == newFeeClass)
        return;
    // The log keeps the class name as text, so renaming a class later does not alter old entries.
    auto className = [&db](qint64 feeClass) {
        return db.queryValue(QStringLiteral("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = :fb"), {{QStringLiteral("fb"), feeClass}})
            .toString();
    };
    // One reading of the server clock gives both date and time, so the pair cannot straddle
    // midnight.
    const QDateTime now = db.serverNow();
    db.exec(QStringLiteral("INSERT INTO BM_BRCZRZ (CZID00, BRID00, BZ0000, CZRQ00, CZSJ00, CZY000, CZYXM0, NEWXX0, OLDXX0) "
                           "VALUES (:id, :brid, :bz, :rq, :sj, :czy, :czyxm, :new, :old)"),
            {{QStringLiteral("id"), db.nextValue(QStringLiteral("SQ_BM_BRCZRZ_CZID00"))},
             {QStringLiteral("brid"), patientId},
             {QStringLiteral("bz"), QStringLiteral("门诊费别修改")},
             {QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("sj"), now.toString(QStringLiteral("HH:mm:ss"))},
             {QStringLiteral("czy"), operatorId},
             {QStringLiteral("czyxm"), operatorName},
             {QStringLiteral("new"), className(newFeeClass)},
             {QStringLiteral("old"), className(oldFeeClass)}});
}

} // namespace his::tables
