/*
 * Holds the shared charge-entry values and their reset, which repeats the starting values given
 * here; change both together.
 */
#include "ChargeGlobals.h"

namespace his::charge {

QString gProxyFeeEntry = QStringLiteral("N");
QDateTime gCardNoFirstKeyTime;
QString gCardNoSwiped = QStringLiteral("N");
QString gExecDeptFilter;

void resetChargeEntryValues()
{
    gProxyFeeEntry = QStringLiteral("N");
    gCardNoFirstKeyTime = QDateTime();
    gCardNoSwiped = QStringLiteral("N");
    gExecDeptFilter.clear();
}

} // namespace his::charge
