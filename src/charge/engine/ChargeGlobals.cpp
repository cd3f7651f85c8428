#include "ChargeGlobals.h"

namespace his::charge {

QString gProxyFeeEntry = QStringLiteral("N");
QString gInsCategory;
QString gInsuranceCentreName;
QDateTime gCardNoFirstKeyTime;
QString gCardNoSwiped = QStringLiteral("N");
QString gExecDeptFilter;

void resetChargeEntryValues()
{
    gProxyFeeEntry = QStringLiteral("N");
    gInsCategory.clear();
    gInsuranceCentreName.clear();
    gCardNoFirstKeyTime = QDateTime();
    gCardNoSwiped = QStringLiteral("N");
    gExecDeptFilter.clear();
}

} // namespace his::charge
