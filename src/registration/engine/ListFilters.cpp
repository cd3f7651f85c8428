/*
 * Appends optional conditions to a caller's SQL and their bound values to its parameter list, so
 * the statement must already have a WHERE clause.
 */
#include "ListFilters.h"

namespace his::registration {

void addNameFilter(QString& sql, db::Params& params, const char* column, const char* param, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    sql += QStringLiteral(" AND %1 = :%2").arg(QString::fromLatin1(column), QString::fromLatin1(param));
    params.push_back({QString::fromLatin1(param), text.trimmed()});
}

void addHospitalFilter(QString& sql, db::Params& params, qint64 loginDepartment, const char* column)
{
    if (loginDepartment == 0)
        return;
    // The subquery turns the department into its YYID00; an unknown department leaves no rows.
    sql += QStringLiteral(" AND %1 IN (SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :loginDept)").arg(QString::fromLatin1(column));
    params.push_back({QStringLiteral("loginDept"), loginDepartment});
}

} // namespace his::registration
