#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::schemes {

// A Guangzhou insured patient registered today twice (Shift+F2 and Shift+F3), not matched yet,
// and the insurer's registrations of both visits on the exchange tables (the demo's exchange alias
// is the demo database itself).
inline constexpr qint64 DemoGuangzhouPatient = 800891;
inline constexpr qint64 DemoGuangzhouVisit = 800891;
inline constexpr qint64 DemoGuangzhouSpecialVisit = 800892;

void seedGuangzhouDemoData(db::Connection& c);

} // namespace his::schemes
