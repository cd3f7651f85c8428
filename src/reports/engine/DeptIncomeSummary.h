#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊科室收入汇总报表": the period's outpatient income by department, one amount column per
// invoice item or accounting item.
const ReportDescription& deptIncomeSummary();

// "门诊专科工作量统计(广州)": the same income of the visits of one specialty clinic (or all), by
// department and item, with its split print.
const ReportDescription& specialtyWorkload();

// Its title: branch part + "门诊科室" + "(" payment class ")" + "收入汇总报表" + fee-kind suffix.
QString deptIncomeSummaryTitle(const ReportInputs& in);

} // namespace his::reports
