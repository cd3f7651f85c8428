#pragma once

#include <QString>

// The insurance scheme's exchange database: the connection "yb-his", opened on first use from the
// settings of ybjklogin.ini and kept open for the rest of the run.
namespace his::interfaces {

struct InsuranceFrontDbSettings {
    QString alias;    // SERVERNAME: an alias of aliases.ini
    QString database; // DBName: the schema the exchange tables live in
    QString user;     // USERNAME: no built-in login
};

// ybjklogin.ini of the workstation folder, section MAIN; a missing file gives the defaults.
InsuranceFrontDbSettings ReadInsuranceFrontDbIni();
// Opens "yb-his" with the login's password from XT_DBMS00; false after the error boxes.
bool OpenInsuranceFrontDb(const InsuranceFrontDbSettings& settings);
// Makes sure "yb-his" is open: nothing when it is; otherwise reads the settings and opens it. False
// (after the boxes) abandons the caller's operation.
bool ConnectInsuranceFrontDb();

inline constexpr auto InsuranceFrontDbName = "yb-his";

} // namespace his::interfaces
