#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QtGlobal>

namespace his::invoice {

// The totals of a merged invoice the merge window hands to the reissued-invoice print (gMergedInv…).
struct MergedInvoiceTotals {
    Money patientTotal, selfPay, personalAccount, poolFund, socialPersonalAccount, socialPoolFund, publicMedical, billed,
        sbzfe0, bjzfe0;
};

// What the callers of the print entry hand it beside the arguments: the invoice row being printed
// and how many rows the saved settlement has (the Guangzhou format prints one row per call), and
// whether the preview shows a split or merged invoice.
struct InvoiceValues {
    qint64 gCurrentInvoiceNo = 0;
    int gSettlementInvoiceCount = 0;
    QString gReissuedInvoicePreview = QStringLiteral("N");
    MergedInvoiceTotals gMergedInv;
    // "1" lets the split window split; "3" hides its print button.
    QString gInvoiceFormMode = QStringLiteral("0");
    // "Y" while a check-up unit's invoices are split and printed.
    QString gCheckupInvoiceMode = QStringLiteral("N");
};

InvoiceValues& invoiceValues();
inline qint64& gCurrentInvoiceNo = invoiceValues().gCurrentInvoiceNo;
inline int& gSettlementInvoiceCount = invoiceValues().gSettlementInvoiceCount;
inline QString& gReissuedInvoicePreview = invoiceValues().gReissuedInvoicePreview;
inline MergedInvoiceTotals& gMergedInv = invoiceValues().gMergedInv;
inline QString& gInvoiceFormMode = invoiceValues().gInvoiceFormMode;
inline QString& gCheckupInvoiceMode = invoiceValues().gCheckupInvoiceMode;
void resetInvoiceValues();

} // namespace his::invoice
