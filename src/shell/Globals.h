#pragma once

#include <QString>

namespace his::shell {

// Login values: set by the login window, read by every window. A test fixture resets them.
extern int gOperatorId;              // YGBH00 of the operator
extern QString gOperatorBadgeNo;     // XKH000, the login name
extern QString gOperatorName;
extern int gDepartmentId;            // the login department
extern QString gDepartmentName;
extern QString gCashierWindowNo;
extern QString gHospitalId;          // the installation's row of XT_YYXX00
extern QString gHospitalShortName;
extern QString gHospitalFullName;
extern QString gSystemCode;          // "4": this system's code in the database
extern QString gWorkstationName;     // host name taken at login
extern QString gLoginUserName;       // the user name as typed, trimmed, upper case
extern QString gLoginSiteHospitalId; // the site identifier the login log read from the database

// The title of every window of the program.
inline constexpr auto AppTitle = "岚舟门诊收费管理台";
QString appTitle();

void resetLoginValues();

} // namespace his::shell
