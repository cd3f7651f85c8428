/*
 * Turns order rows into typed values and builds the SQL conditions that tell an order's standing:
 * charged, a reversal, or reversed by another row. The conditions are plain text joined with AND,
 * so openOrder and changeable are made from the smaller ones and keep one reading of NULL and 0.
 * The caller's alias must match the one in its FROM clause.
 */
#include "Orders.h"

namespace his::tables {

Orders::Row Orders::read(const db::Row& r)
{
    Row o;
    o.slipNo = intOf(r, SlipNo);
    o.group = intOf(r, Group);
    o.patientId = intOf(r, PatientId);
    o.visitId = intOf(r, VisitId);
    o.itemId = intOf(r, ItemId);
    o.billNo = intOf(r, BillNo);
    o.reverses = intOf(r, Reverses);
    o.orderingDept = intOf(r, OrderingDept);
    o.executingDept = intOf(r, ExecutingDept);
    o.doctor = intOf(r, Doctor);
    o.regNo = textOf(r, RegNo);
    o.kind = textOf(r, Kind);
    o.state = textOf(r, State);
    // Text that is not a full yyyyMMdd date gives an invalid QDate, so check isValid() before
    // using it.
    o.orderDate = QDate::fromString(textOf(r, OrderDate), QStringLiteral("yyyyMMdd"));
    return o;
}

std::optional<Orders::Row> Orders::find(db::Connection& db, qint64 slipNo, bool lock)
{
    const db::ResultSet rows =
        db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = :no").arg(Table, SlipNo) + (lock ? db.dialect().forUpdate() : QString()),
                 {{QStringLiteral("no"), slipNo}});
    if (rows.empty())
        return std::nullopt;
    return read(rows.first());
}

bool Orders::isReversed(db::Connection& db, qint64 slipNo)
{
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :no").arg(Table, Reverses), {{QStringLiteral("no"), slipNo}})
               .toInt() > 0;
}

QString Orders::notAReversal(QStringView alias)
{
    return QStringLiteral("COALESCE(%1, 0) = 0").arg(qualified(alias, Reverses));
}

QString Orders::aReversal(QStringView alias)
{
    return QStringLiteral("COALESCE(%1, 0) <> 0").arg(qualified(alias, Reverses));
}

QString Orders::notReversed(QStringView alias, bool sameRegistration)
{
    // Inside the subquery a bare column name would bind to rv, so the outer table needs an alias
    // of its own, other than rv.
    QString sql = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 rv WHERE rv.%2 = %3").arg(Table, Reverses, qualified(alias, SlipNo));
    if (sameRegistration)
        sql += QStringLiteral(" AND rv.%1 = %2").arg(RegNo, qualified(alias, RegNo));
    return sql + u')';
}

QString Orders::uncharged(QStringView alias)
{
    return QStringLiteral("COALESCE(%1, 0) = 0").arg(qualified(alias, BillNo));
}

QString Orders::openOrder(QStringView alias)
{
    return uncharged(alias) + QStringLiteral(" AND ") + notAReversal(alias) + QStringLiteral(" AND %1 = '1'").arg(qualified(alias, State));
}

QString Orders::changeable(QStringView alias)
{
    // A NULL state counts as '1' here, while openOrder drops such a row because NULL = '1' is not
    // true.
    return uncharged(alias) + QStringLiteral(" AND ") + notAReversal(alias) +
           QStringLiteral(" AND COALESCE(%1, '1') IN ('0', '1') AND ").arg(qualified(alias, State)) + notReversed(alias);
}

Fragment Orders::ofPatient(qint64 patientId, QStringView alias)
{
    return {qualified(alias, PatientId) + QStringLiteral(" = :order_patient"), {{QStringLiteral("order_patient"), patientId}}};
}

} // namespace his::tables
