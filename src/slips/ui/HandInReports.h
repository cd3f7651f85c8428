#pragma once

#include <QString>

// The cashier daily report of a hand-in sheet and the lists printed beside it. The sheet number is
// BM_JKB000.JKDH00; the caption is printed in the report's sheet-number label only.
namespace his::slips {

// Prints directly, or previews when the operator's MZRQD0 setting is "N".
void PrintCashierDailyReport(const QString& sheetNo, const QString& caption);
void PreviewCashierDailyReport(const QString& sheetNo, const QString& caption);
void PrintCashierDailyReportDirect(const QString& sheetNo, const QString& caption);
void PrintVoidedInvoiceList(const QString& preparer, const QString& sheetNo);
void PrintLowIncomeHandInReport(qint64 sheetNo);

} // namespace his::slips
