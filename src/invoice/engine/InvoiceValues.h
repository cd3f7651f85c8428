#pragma once

#include <QString>
#include <QtGlobal>

namespace his::invoice {

// What the callers of the print entry hand it beside the arguments: the invoice row being printed
// and how many rows the saved settlement has (the Guangzhou format prints one row per call), and
// whether the preview shows a split or merged invoice.
struct InvoiceValues {
    qint64 gCurrentInvoiceNo = 0;
    int gSettlementInvoiceCount = 0;
    QString gReissuedInvoicePreview = QStringLiteral("N");
};

InvoiceValues& invoiceValues();
inline qint64& gCurrentInvoiceNo = invoiceValues().gCurrentInvoiceNo;
inline int& gSettlementInvoiceCount = invoiceValues().gSettlementInvoiceCount;
inline QString& gReissuedInvoicePreview = invoiceValues().gReissuedInvoicePreview;
void resetInvoiceValues();

} // namespace his::invoice
