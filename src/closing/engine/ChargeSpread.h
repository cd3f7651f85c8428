#pragma once

#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"

#include <QHash>
#include <QString>

namespace his::db {
class Connection;
}

// The charge distribution per cashier ("门诊收费分布日报表"): each cashier's takings spread over the
// invoice items or the accounting items, by charge date (SP_SF_SFYMX0_BB0000) or by the date his
// hand-in was confirmed (SP_SF_SFJKMX_BB0000), with the cash, bank-card and transfer payments.
namespace his::closing {

const reports::ReportDescription& chargeSpreadReport();

// Whether the statistic runs by hand-in confirmation ("按缴款确认日期(&B)").
bool spreadByHandIn(const reports::ReportInputs& in);
// The payment class entries of each mode: blank, "现金", then "预交金" (charge date) or "记账" (hand-in).
QStringList spreadClassTexts(bool byHandIn);

// Captions of the item columns by number text ("01"): the invoice items by code, or the accounting
// items by column (BM_PARAMS.XLH000), only the chosen item ("name(code)") and those under it when one is chosen.
QHash<QString, QString> spreadCaptions(db::Connection& db, bool byAccounting, const QString& accountingItem);

// The rounding, cash and bank-card columns show at lettered sites only (a hospital id that does not
// sort before "A", compared byte-wise); the transfer column besides only by hand-in.
bool spreadPaymentColumnsShown(const QString& hospitalId);

} // namespace his::closing
