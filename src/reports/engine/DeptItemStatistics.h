#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊科室项目统计": the period's charges cross-tabulated, one line per charge item or item
// group, one column per department, as counts ("数量(&S)") or as income ("收入(&R)").
const ReportDescription& deptItemStatistics();

// Its title: branch part + "门诊科室" + "(" fee class ")" + "项目报表".
QString deptItemStatisticsTitle(const ReportInputs& in);

// The result select of an item kind ("发票项目", an invoice item's name, "一级核算项目",
// "二级核算项目", "所有项目"); the department columns 141 to 240 are read only when asked.
QString deptItemStatisticsSql(const QString& itemKind, bool middleColumns);
// The accounting-item lines (second level, or the first with `firstLevel`) and the total line,
// with the given department columns (", sum(A.SFXM01) SFXM01 ..." and ", A.SFXM01 ...").
QString secondLevelSql(const QString& summedColumns, const QString& plainColumns, bool firstLevel);

} // namespace his::reports
