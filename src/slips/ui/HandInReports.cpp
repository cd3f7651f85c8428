#include "slips/ui/HandInReports.h"

#include "shell/Messages.h"

namespace his::slips {

void PrintCashierDailyReport(const QString&, const QString&) { shell::ShowNotBuilt(QStringLiteral("收费员日报表(门诊)")); }
void PreviewCashierDailyReport(const QString&, const QString&) { shell::ShowNotBuilt(QStringLiteral("收费员日报表(门诊)")); }
void PrintCashierDailyReportDirect(const QString&, const QString&) { shell::ShowNotBuilt(QStringLiteral("收费员日报表(门诊)")); }
void PrintVoidedInvoiceList(const QString&, const QString&) { shell::ShowNotBuilt(QStringLiteral("作废发票清单")); }
void PrintLowIncomeHandInReport(qint64) { shell::ShowNotBuilt(QStringLiteral("低保缴款报表")); }

} // namespace his::slips
