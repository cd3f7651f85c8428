/*
 * Gives the login-wide globals their single storage; the texts start empty, the number at 0.
 */
#include "session/LoginDepartment.h"

namespace his::session {

QString gDbSessionId;
qint64 gLoginLogRowNo = 0;
QString gDeptHospitalId;
QString gDeptHospitalFlag1;
QString gDeptHospitalFlag2;
QString gDeptHospitalFullName;
QString gDeptHospitalShortName;

} // namespace his::session
