/*
 * Finds the reports an operator holds through one shared query, which joins each report to its
 * module and checks the rights of the operator's groups. The listing and the single check differ
 * only in their columns and in what they append, so both follow the same rights.
 */
#include "Reports.h"

namespace his::tables {

namespace {

// The join and the rights of a held report; `extra` narrows it further.
QString heldReportsSql(const QString& columns, const QString& extra)
{
    // Rights are tested with IN, so a module granted by two groups does not repeat its report. A
    // NULL BZ0000 passes as not '0'.
    return QStringLiteral("SELECT %1 FROM XT_XTMK00 A JOIN BB_FR3BB0 B ON TRIM(A.MKDM00) = '0@' || TRIM(B.BBID00) "
                          "JOIN BB_MBLX00 C ON C.MBLX00 = B.MBLX00 "
                          "WHERE A.XTDM00 = '0' AND B.ZT0000 = '0' AND COALESCE(A.BZ0000, ' ') <> '0' "
                          "AND A.MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00 WHERE XTDM00 = '0' AND ZBDM00 IN "
                          "(SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00 = :ygbh))%2")
        .arg(columns, extra);
}

} // namespace

db::ResultSet Reports::held(db::Connection& db, qint64 operatorId)
{
    return db.query(heldReportsSql(QStringLiteral("B.MBLX00, C.MBMC00, B.BBID00, B.BBNAME"),
                                   QStringLiteral(" ORDER BY C.MBBH00 NULLS LAST, B.BBBH00 NULLS LAST, B.BBID00")),
                    {{QStringLiteral("ygbh"), operatorId}});
}

bool Reports::holds(db::Connection& db, qint64 operatorId, const QString& reportId)
{
    return !db.query(heldReportsSql(QStringLiteral("B.BBID00"), QStringLiteral(" AND TRIM(B.BBID00) = :id")),
                     {{QStringLiteral("ygbh"), operatorId}, {QStringLiteral("id"), reportId.trimmed()}})
                .empty();
}

} // namespace his::tables
