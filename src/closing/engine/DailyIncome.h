#pragma once

#include "platform/core/Money.h"
#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"

#include <QString>
#include <QStringList>

namespace his::db {
class Connection;
}

// The outpatient day sheet ("门诊日收入报表"): the settled income per item by cash, IC card,
// insurance and fee class, and under it the insurance fund lines of the same period.
namespace his::closing {

// The statistic's window: the report frame's description.
const reports::ReportDescription& dailyIncomeReport();
// The procedure the site option SF_MZRBBSFKCDWTJFY chooses ("N": SP_SF_MZSRTJHSXM).
QString dailyIncomeProcedure(const QString& deductUnitFees);
// Whether the result shows the IC card's insurance column: the second procedure with
// SF_ICYBYJJDDXS "Y".
bool dailyIncomeShowsCardInsurance(const QString& deductUnitFees, const QString& cardInsuranceApart);

// The fee-class captions of a result for the template's ten slots: slot n takes the caption
// of fee-class column n; a slot without a column keeps its earlier text.
QStringList dailyIncomeCaptionSlots(const reports::StatisticResult& result, QStringList earlier);

// The fund sums of the insured settlements of a period (zero when there are none).
struct DailyIncomeFunds {
    Money personalAccount, pooledFund, ruralFund, commercialAccount, commercialFund, civilServant, ownPayment, difference;
};
struct DailyIncomeSummary {
    DailyIncomeFunds all;        // filtered by the insurance class, unless "全部"
    DailyIncomeFunds byCard;     // the IC card's part (account class 1), unfiltered
    Money otherOwnPayments;      // own payments of bills of fee classes other than 1 and 3
    QString fundLine() const;    // lbtile00
    QString cardLine() const;    // lbtile01
    QString text() const;        // the print footer: fund line, other own payments, card line
};
DailyIncomeSummary dailyIncomeSummary(db::Connection& db, const reports::ReportInputs& in, const QString& insuranceClass);

// The texts of the prints.
QString dailyIncomeTitle(const QString& hospital);
QString dailyIncomeTemplatePeriod(const reports::ReportInputs& in);   // "统计时间:YYYY.MM.DD HH:NN:SS至..."
inline constexpr const char* DailyIncomeTemplate = "门诊收费日收入报表.fr3";

} // namespace his::closing
