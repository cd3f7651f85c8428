#pragma once

#include "ReportDescription.h"
#include "platform/core/Money.h"

namespace his::reports {

struct StatisticResult;

// "门诊医保病人报表": one statistic shown on pages: 1 the patients, 2 the sums by insurance centre
// (kinds 1, 2, 3, 10), 3 by independent sub-centre (6, 7, 8), 4 by rural scheme (4), 5 by
// out-of-town insurance (5). The result holds every page's rows, each with its page in PAGE.
const ReportDescription& insuredPatientReport();
// The fields and titles of a page, in the page's order.
std::vector<ColumnRule> insuredPatientPageColumns(int page);

// "医保费用报表统计(蔚汀医院)": the insured fees of a period by fee kind, as outpatient, inpatient
// and special outpatient fees and their total.
const ReportDescription& insuredFeeReport();
// The fee report's total line: the rows but the total row ("合计") summed.
Money feeReportTotal(const StatisticResult& result);

// "医保病人次均费用报表": per insurance class and item, one figure per calendar month.
const ReportDescription& insuredMonthlyAverages();

} // namespace his::reports
