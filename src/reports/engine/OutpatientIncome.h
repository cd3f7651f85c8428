#pragma once

#include "ReportDescription.h"
#include "platform/core/Money.h"

namespace his::reports {

// "门诊收入报表": the period's outpatient income by invoice item or accounting item, run once per
// insurance patient class (or once for "所有病人").
const ReportDescription& outpatientIncome();

// The titles: the list print's (branch part + payment part + "门诊收入报表" + fee-kind suffix) and
// the special print's (without the payment part).
QString outpatientIncomeTitle(const ReportInputs& in);
QString outpatientIncomeSheetTitle(const ReportInputs& in);
// What follows the period on both prints: "    费别:" + the patient class, or "    所有病人".
QString outpatientIncomeClassPart(const ReportInputs& in);

// The visit-card deposit account of the period: the card-fee item's lines before it, its
// positive lines within it and its negative lines within it (a missing sum counts as zero).
struct CardDepositAccount {
    Money before, added, reduced;
    Money balance() const { return before + added + reduced; }
};
CardDepositAccount readCardDepositAccount(db::Connection& db, const ReportInputs& in, qint64 cardFeeItem);

// An amount as "#.00": no leading zero (zero is ".00").
QString hashDotZeroZero(const Money& m);

} // namespace his::reports
