#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊收入汇总日报表": the period's outpatient income per invoice item, a line per department
// and the item's subtotal line first.
const ReportDescription& incomeSummaryDaily();

// Its title: gHospitalShortName + "门诊收入" + "(" payment class ")" + "汇总日报表" + fee-kind suffix.
QString incomeSummaryDailyTitle(const ReportInputs& in);

// Its batch as the grid and the print form read it: the item name on the subtotal line only.
QString incomeSummaryDailySql();

} // namespace his::reports
