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

QString gCheckupDiseaseCode;
QString gSpecialDiseaseText;
bool gSpecialDiseaseChosen = false;
QString gSpecialDiseaseSettleType;
int gSpecialDiseaseSettleMode = 0;
QString gChosenSpecialDisease;
bool gMaternityInsApplies = false;
QString gExecDeptFilter;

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
    gCheckupDiseaseCode.clear();
    gSpecialDiseaseText.clear();
    gSpecialDiseaseChosen = false;
    gSpecialDiseaseSettleType.clear();
    gSpecialDiseaseSettleMode = 0;
    gChosenSpecialDisease.clear();
    gMaternityInsApplies = false;
    gExecDeptFilter.clear();
}

} // namespace his::charge
