/*
 * Defines the values of the current login and returns them all to their starting state in one
 * call; a new one also needs a line in resetLoginValues(), or it outlives the reset.
 */
#include "Globals.h"

namespace his::shell {

int gOperatorId = 0;
QString gOperatorBadgeNo;
QString gOperatorName;
int gDepartmentId = 0;
QString gDepartmentName;
QString gCashierWindowNo;
QString gHospitalId;
QString gHospitalShortName;
QString gHospitalFullName;
QString gSystemCode = QStringLiteral("4");
QString gWorkstationName;
QString gLoginUserName;
QString gLoginSiteHospitalId;

QString appTitle()
{
    return QString::fromUtf8(AppTitle);
}

void resetLoginValues()
{
    gOperatorId = 0;
    gOperatorBadgeNo.clear();
    gOperatorName.clear();
    gDepartmentId = 0;
    gDepartmentName.clear();
    gCashierWindowNo.clear();
    gHospitalId.clear();
    gHospitalShortName.clear();
    gHospitalFullName.clear();
    // Goes back to its initial value, not to empty, and must match the definition above.
    gSystemCode = QStringLiteral("4");
    gWorkstationName.clear();
    gLoginUserName.clear();
    gLoginSiteHospitalId.clear();
}

} // namespace his::shell
