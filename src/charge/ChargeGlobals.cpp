#include "ChargeGlobals.h"

namespace his::charge {

QString gProxyFeeEntry = QStringLiteral("N");
his::Money gPreSettleAmount;
QString gCurrentBookIssued;
QString gPrintInvoiceAfterBill = QStringLiteral("Y");

void resetChargeEntryValues()
{
    gProxyFeeEntry = QStringLiteral("N");
    gPreSettleAmount = his::Money();
    gCurrentBookIssued.clear();
    gPrintInvoiceAfterBill = QStringLiteral("Y");
}

} // namespace his::charge
