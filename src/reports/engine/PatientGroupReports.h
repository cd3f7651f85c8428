#pragma once

#include "ReportDescription.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <map>
#include <optional>

namespace his::reports {

struct StatisticResult;

// "门诊院内制剂药品统计": the hospital's own preparations dispensed in a period, per doctor and
// department, each doctor's subtotal and the total.
const ReportDescription& inHousePreparations();
// "门诊保健费用汇总日报": the health-care fund's part of the period's settlements per patient,
// then the number of patients and the total.
const ReportDescription& healthCareFees();
// "慈善医院特困病人门诊医疗明细表": each charity patient's fees by invoice item, with two columns
// left blank for the charity's clerk.
const ReportDescription& charityPatients();
// "本院离休病人统计（按病人）" and "本院外事诊疗病人统计（按病人）": the group's fees per patient by
// invoice item, the total row first, with the doctor in charge when any is assigned.
const ReportDescription& retiredCadres();
const ReportDescription& foreignAffairs();
// "职工家属医疗费统计": the staff and dependants' fees per patient by invoice or accounting item.
const ReportDescription& staffDependants();
// "门诊预交金审核表": the deposit account's audit items of a period of days.
const ReportDescription& depositAudit();
// "门诊病人结算查询": the period's settlements with their payers' parts.
const ReportDescription& settlementQuery();
// "病人结算费用报表": the settled fees per patient by invoice or accounting item.
const ReportDescription& settledFeeReport();
// "门诊住院医疗费用控制情况": the fee control table's lines.
const ReportDescription& feeControl();

// The settlement query's invoice item panel: up to four items per row on six rows (the first
// 24 items of the settlement), each as (name, amount text); none for settlement number 0.
struct InvoiceItemCell {
    int row = 0, column = 0;   // row 1..6, column 0..3
    QString name, amount;
};
std::optional<std::vector<InvoiceItemCell>> settlementInvoiceItems(db::Connection& db, qint64 settlementNo);

// The settled fee report's status text: "合计人数:" + the rows but the totals row + "人".
QString settledPatientCount(const StatisticResult& result);

// The fee control table as the window holds it: each line's two values by line number (none:
// blank), and the statistic's values of lines 1 and 17 as their bases.
struct FeeControlLines {
    std::map<int, std::optional<Money>> period, accumulated;
    Money base1Period, base1Accumulated, base17Period, base17Accumulated;
    static FeeControlLines fromResult(const db::ResultSet& rows);
    // Lines 1 and 17 from their bases and the entry lines, then the ratio lines 12, 15, 26 and
    // 29; a ratio whose denominator (V10, V24) or difference (V10 - V11, V24 - V25) is zero is
    // left blank.
    void recompute();
};
// Whether a line takes typed values (3, 4, 8, 9, 19, 23) or is recomputed (12, 13, 15, 26 to 29).
bool feeControlEntryLine(int line);
bool feeControlComputedLine(int line);
// The month period of the table (the previous month) and its day period (today).
std::pair<QDate, QDate> feeControlPeriod(const QDate& today, bool byDay);

} // namespace his::reports
