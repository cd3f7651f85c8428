#pragma once

#include <QString>

namespace his::session {

// Login values: set by the login window, read by every window.
struct LoginValues {
    qint64 gOperatorId = 0;               // YGBH00 of the operator
    QString gOperatorBadgeNo;             // XKH000, the login name
    QString gOperatorName;
    qint64 gDepartmentId = 0;             // the login department
    QString gDepartmentName;
    QString gCashierWindowNo;
    QString gHospitalId;                  // the installation's row of XT_YYXX00
    QString gHospitalShortName;
    QString gHospitalFullName;
    QString gSystemCode = QStringLiteral("4");  // this system's code in the database
    QString gWorkstationName;             // host name taken at login
    QString gLoginUserName;               // the user name as typed, trimmed, upper case
    QString gLoginSiteHospitalId;         // the site identifier the login log read from the database

    bool operator==(const LoginValues&) const = default;
};

extern LoginValues loginValues;

// Every window names them as the single values they are.
inline qint64& gOperatorId = loginValues.gOperatorId;
inline QString& gOperatorBadgeNo = loginValues.gOperatorBadgeNo;
inline QString& gOperatorName = loginValues.gOperatorName;
inline qint64& gDepartmentId = loginValues.gDepartmentId;
inline QString& gDepartmentName = loginValues.gDepartmentName;
inline QString& gCashierWindowNo = loginValues.gCashierWindowNo;
inline QString& gHospitalId = loginValues.gHospitalId;
inline QString& gHospitalShortName = loginValues.gHospitalShortName;
inline QString& gHospitalFullName = loginValues.gHospitalFullName;
inline QString& gSystemCode = loginValues.gSystemCode;
inline QString& gWorkstationName = loginValues.gWorkstationName;
inline QString& gLoginUserName = loginValues.gLoginUserName;
inline QString& gLoginSiteHospitalId = loginValues.gLoginSiteHospitalId;

// The title of every window of the program.
inline constexpr auto AppTitle = "岚舟门诊收费管理台";
QString appTitle();

} // namespace his::session
