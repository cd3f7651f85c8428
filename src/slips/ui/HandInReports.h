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

// The sheet's period: the cashier's previous outpatient sheet (or this sheet's first payment),
// "至", this sheet's hand-in time.
QString GetHandInPeriodText(const QString& sheetNo);
// The public-medical and insurance account amounts of the sheet's payments the cashier took.
void PrintPublicInsuranceChargeDetail(const QString& sheetNo, const QString& cashierNo, const QString& cashierName);
// The city public-medical patients' cost list of the sheet.
void PrintCityPublicMedicalCostList(const QString& sheetNo);
// The daily report through the workstation's template "门诊收费员缴款日报表.fr3".
void PrintCashierDailyReportFr3(const QString& sheetNo, const QString& caption);
// The report template this workstation ships, written into the folder when missing.
void InstallHandInTemplate(const QString& folder);
inline constexpr const char* HandInTemplateFile = "门诊收费员缴款日报表.fr3";

} // namespace his::slips
