#include "SettlementValues.h"

namespace his::settle {

bool gCheckUnbilledPrescriptions = true;
bool gInsSplitDiseaseKeys = false;
bool gMaternityInsApplies = false;
QString gInvoiceBookIssued;
QString gInvoicePrintAllowed = QStringLiteral("Y");
int gSpecialDiseaseSettleMode = 0;
QString gSpecialDiseaseSettleType;
bool gSpecialDiseaseChosen = false;
QString gPrintPaperInvoice = QStringLiteral("Y");
double gDepositRefundAmount = 0;

void resetSettlementValues()
{
    gCheckUnbilledPrescriptions = true;
    gInsSplitDiseaseKeys = false;
    gMaternityInsApplies = false;
    gSettleReturnCard = QStringLiteral("N");
    gInvoiceBookIssued.clear();
    gInvoicePrintAllowed = QStringLiteral("Y");
    gSpecialDiseaseSettleMode = 0;
    gSpecialDiseaseSettleType.clear();
    gSpecialDiseaseChosen = false;
    gSettleModeSuffix.clear();
    gPrintPaperInvoice = QStringLiteral("Y");
    gDepositRefundAmount = 0;
}

} // namespace his::settle
