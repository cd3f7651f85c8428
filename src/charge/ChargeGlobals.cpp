/*
 * Holds the module-wide values of one fee entry and puts them back to their starting state in one
 * call. A default changed in a definition must change in resetChargeEntryValues() too.
 */
#include "ChargeGlobals.h"

namespace his::charge {

QString gProxyFeeEntry = QStringLiteral("N");
his::Money gPreSettleAmount;
QString gCurrentBookIssued;
QString gPrintInvoiceAfterBill = QStringLiteral("Y");
QString gInsCategory;
QString gInsuranceCentreName;
QDateTime gCardNoFirstKeyTime;
QString gCardNoSwiped = QStringLiteral("N");

void resetChargeEntryValues()
{
    gProxyFeeEntry = QStringLiteral("N");
    gPreSettleAmount = his::Money();
    gCurrentBookIssued.clear();
    gPrintInvoiceAfterBill = QStringLiteral("Y");
    gInsCategory.clear();
    gInsuranceCentreName.clear();
    gCardNoFirstKeyTime = QDateTime();
    gCardNoSwiped = QStringLiteral("N");
}

} // namespace his::charge
