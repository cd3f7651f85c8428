#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊专科项目统计": the period's income or quantity per item and specialty, read by item class:
// "发票项目" per invoice item, "所有项目" per charge item, or the charge items of the invoice item
// of that name; each with the row " 总 计".
const ReportDescription& clinicDisciplineItems();

} // namespace his::reports
