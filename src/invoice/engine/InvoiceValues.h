#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::invoice {

// Values one invoice print hands to the next: the total of the invoice last filled, the blank-paper
// switch of a full copy, and what the callers of the print entry set (the settlement sets how the
// settlement being printed ends).
struct InvoiceValues {
    Money gInvTotalAmount;
    bool gPrintOnBlankPaper = false;
    qint64 gCurrentInvoiceNo = 0;
    int gSettlementInvoiceCount = 0;
    QString gReissuedInvoicePreview = QStringLiteral("N");
    QString gSettleReturnCard = QStringLiteral("N"); // "Y": the settlement being printed takes the card back
    QString gSettleModeSuffix;                       // "(清账)" or "(退卡)" after the deposit balance

    bool operator==(const InvoiceValues&) const = default;
};

extern InvoiceValues invoiceValues;

inline Money& gInvTotalAmount = invoiceValues.gInvTotalAmount;
inline bool& gPrintOnBlankPaper = invoiceValues.gPrintOnBlankPaper;
inline qint64& gCurrentInvoiceNo = invoiceValues.gCurrentInvoiceNo;
inline int& gSettlementInvoiceCount = invoiceValues.gSettlementInvoiceCount;
inline QString& gReissuedInvoicePreview = invoiceValues.gReissuedInvoicePreview;
inline QString& gSettleReturnCard = invoiceValues.gSettleReturnCard;
inline QString& gSettleModeSuffix = invoiceValues.gSettleModeSuffix;

void resetInvoiceValues();

} // namespace his::invoice
