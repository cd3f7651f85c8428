#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊科室收入日报表": the period's outpatient income by department with one column per invoice
// item or accounting item ("显示科室"), or one line per item and department ("显示项目").
const ReportDescription& deptIncomeDaily();

// Its title: branch part + "门诊科室收入日报表(" + insurance class + "," + department basis + ")" + fee-kind suffix.
QString deptIncomeDailyTitle(const ReportInputs& in);

// The department layout's select: by invoice item (SFXM01 to SFXM30 and SFXM98) or by accounting item (to SFXM98).
QString deptIncomeDailySql(bool byAccounting);

} // namespace his::reports
