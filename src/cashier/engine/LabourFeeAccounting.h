#pragma once

#include "HandInReports.h"

#include <optional>

// The outpatient labour fees of the departments: the table of a period and the lines behind a cell.
namespace his::cashier {

struct LabourFeeFilter {
    ReportPeriod period;
    QString branch = QStringLiteral("%");   // YYID00, "%" every branch
    qint64 item = 0;                         // SFXMID, 0 every item
    qint64 department = 0;                   // BMBH00, 0 every department
};

// The period as the prints and the drill-down show it: "YYYYMMDDHH:NN:SS至YYYYMMDDHH:NN:SS ".
QString labourPeriodText(const ReportPeriod& p);
// Through SP_SF_MZKSHS_TJ0000: BMBH00, YYJC00, BMMC00, SFXM01-04, SFXM11-14, XMHJ00, the total
// row (BMBH00 -1, " 总 计") last.
BatchRun labourFees(db::Connection& db, const LabourFeeFilter& f);
// The departments of a branch for the department list: BMMC00, BMBH00 by name.
db::ResultSet labourDepartments(db::Connection& db, const QString& branch);

// The money columns a cell can be drilled into.
bool isLabourFeeColumn(const QString& column);
// The lines behind a department's cell (`column` one of the eight money columns): fee lines for
// SFXM04 / SFXM14, execution records otherwise, each with DJH000, XMMC00, XMDW00, XMSL00, XMDJ00,
// HJJE00, CZRQ00, CZSJ00, KDKSMC, KSYSXM, ZXKSMC, ZXYSXM. Of the chosen item only when one is given.
db::ResultSet labourFeeLines(db::Connection& db, const QString& column, qint64 department, const ReportPeriod& p, qint64 item);

} // namespace his::cashier
