#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::invoice {

// Values one invoice print hands to the next: the total of the invoice last filled, the blank-paper
// switch of a full copy, and what the callers of the print entry set.
struct InvoiceValues {
    Money gInvTotalAmount;
    bool gPrintOnBlankPaper = false;
    qint64 gCurrentInvoiceNo = 0;
    int gSettlementInvoiceCount = 0;
    QString gReissuedInvoicePreview = QStringLiteral("N");

    bool operator==(const InvoiceValues&) const = default;
};

extern InvoiceValues invoiceValues;

inline Money& gInvTotalAmount = invoiceValues.gInvTotalAmount;
inline bool& gPrintOnBlankPaper = invoiceValues.gPrintOnBlankPaper;
inline qint64& gCurrentInvoiceNo = invoiceValues.gCurrentInvoiceNo;
inline int& gSettlementInvoiceCount = invoiceValues.gSettlementInvoiceCount;
inline QString& gReissuedInvoicePreview = invoiceValues.gReissuedInvoicePreview;

void resetInvoiceValues();

} // namespace his::invoice
