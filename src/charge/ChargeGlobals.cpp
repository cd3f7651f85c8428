#include "ChargeGlobals.h"

namespace his::charge {

QString gProxyFeeEntry = QStringLiteral("N");
his::Money gPreSettleAmount;
QString gCurrentBookIssued;
QString gPrintInvoiceAfterBill = QStringLiteral("Y");
QString gInsCategory;
QString gInsuranceCentreName;

void resetChargeEntryValues()
{
    gProxyFeeEntry = QStringLiteral("N");
    gPreSettleAmount = his::Money();
    gCurrentBookIssued.clear();
    gPrintInvoiceAfterBill = QStringLiteral("Y");
    gInsCategory.clear();
    gInsuranceCentreName.clear();
}

} // namespace his::charge
