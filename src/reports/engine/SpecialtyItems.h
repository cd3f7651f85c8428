#pragma once

#include "ReportDescription.h"

namespace his::reports {

// "门诊专科项目统计": the period's income or quantity per item and specialty.
const ReportDescription& specialtyItems();
// The batch read by item class: "发票项目" per invoice item, "所有项目" per charge item, or the
// charge items of the invoice item of that name (bound as :AS_XMLB00); each with the row " 总 计".
ReportDescription specialtyItemsFor(const QString& itemClass);

} // namespace his::reports
