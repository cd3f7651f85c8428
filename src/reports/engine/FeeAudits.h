#pragma once

#include "ReportDescription.h"
#include "platform/db/ResultSet.h"

namespace his::db {
class Connection;
}

// The finance office's audits of what was charged and changed: the fee changes by reason, the
// charge items with their reductions, the contracted units' fees and the income recheck. Each is
// a plain read of the charge tables or their views, every typed value bound.
namespace his::reports {

// The inputs the windows add besides the frame's filters: the operator edit's text (the
// audit's only when an operator was chosen from the look-up), the contracted unit edit's text.
inline constexpr const char* OperatorInput = "edCZY000";
inline constexpr const char* UnitInput = "edTYDWMC";

// ---- Fee changes ("门诊费用变动稽核", "门诊费用变动日报表")
// The four reasons in their order, and the view of one; empty for any other text.
QStringList feeChangeReasons();
QString feeChangeView(const QString& reason);
const ReportDescription& feeChangeAudit();   // TfrmZYSF_FYYHTJ: whole days, the branch filter
const ReportDescription& feeChangeDaily();   // TfrmMZSF_FYBD00_RBB000: dates and times

// ---- Charge item audit ("门诊收费项目稽核"): the summary by item and reduction mark, and the lines.
struct ChargeItemCriteria {
    QString fromDate, fromTime, toDate, toTime;   // "YYYYMMDD", "HH:NN:SS"
    QString operatorName;                         // trimmed; empty: every operator
    QString department = QStringLiteral("所有科室");   // the ordering department's name as typed
};
db::ResultSet chargeItemSummary(db::Connection& db, const ChargeItemCriteria& c);
db::ResultSet chargeItemLines(db::Connection& db, const ChargeItemCriteria& c);

// ---- Contracted units ("特约单位费用报表", "特约单位费用明细报表"); the check box
// "显示结账后费用" is the filter ckbsfjz ("1" by settlement time).
const ReportDescription& unitFees();
const ReportDescription& unitFeeDetails();
// "合计:" + the sum of Amount as "0.00" + " 元".
QString unitTotalText(const db::ResultSet& rows);

// ---- Income recheck ("门诊收入稽核统计"): the lines per invoice and charge item, the drug and
// medical subtotals and the total.
const ReportDescription& incomeRecheck();

} // namespace his::reports
