#pragma once

#include "ReportDescription.h"

namespace his::reports {

// The department income share window in one of its modes: "科室收入" (report kind "0") or
// "奖金收入" (kind "1"); any other mode text is the share mode.
ReportDescription deptIncomeShare(const QString& mode = QStringLiteral("科室收入"));
// The batch read of the share window, with or without the doctor-group column.
QString deptIncomeShareSql(bool byDoctorGroup);
// The doctors' bonus distribution window.
const ReportDescription& doctorBonusShare();

} // namespace his::reports
