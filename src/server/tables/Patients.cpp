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

Fragment Patients::byId(qint64 id, QStringView alias)
{
    return {qualified(alias, Id) + QStringLiteral(" = :patient_id"), {{QStringLiteral("patient_id"), id}}};
}

} // namespace his::tables
