#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::schemes {

// A Panyu employee-scheme patient registered today for a cash visit: fee class "番禺医保", his
// identity number known to the bridge's stand-in, and the scheme's disease dictionary.
inline constexpr int DemoFeeClassPanyuEmployee = 81;
inline constexpr qint64 DemoPanyuEmployeePatient = 800681;
inline constexpr qint64 DemoPanyuEmployeeVisit = 800681;
inline constexpr auto DemoPanyuEmployeeIdNo = "440126197001011234";

void seedSchemesDemoData(db::Connection& c);

} // namespace his::schemes
