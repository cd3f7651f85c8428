#pragma once

#include <QString>

namespace his::session {

// Values of the current login, filled by the shell's WriteLoginLog and kept for the rest of the run (it also
// fills gLoginSiteHospitalId of Globals.h).
extern QString gDbSessionId;            // the working connection's server session
extern qint64 gLoginLogRowNo;           // LSH000 of the open XT_XTRZ00 row; 0 before the first
extern QString gDeptHospitalId;         // YYID00 of the login department
extern QString gDeptHospitalFlag1;      // YYBZ10 of that hospital
extern QString gDeptHospitalFlag2;      // YYBZ20
extern QString gDeptHospitalFullName;   // YYQC00
extern QString gDeptHospitalShortName;  // YYJC00

} // namespace his::session
