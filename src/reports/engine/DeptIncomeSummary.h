#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊科室收入汇总报表": the period's outpatient income by department, one amount column per
// invoice item or accounting item.
const ReportDescription& deptIncomeSummary();

// Its title: branch part + "门诊科室" + "(" payment class ")" + "收入汇总报表" + fee-kind suffix.
QString deptIncomeSummaryTitle(const ReportInputs& in);

} // namespace his::reports
