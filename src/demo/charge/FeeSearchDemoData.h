#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::charge {

// What the fee search needs beyond the charge demo data: registration classes, departments and
// account classes on the demo registrations, patient cards, a settled bill with its invoice and a
// walk-in bill without registration. Runs inside the caller's save, after seedChargeDemoData.
void seedFeeSearchDemoData(db::Connection& c);

// Invoice numbers of the demo bills.
inline constexpr qint64 DemoInvoiceOfVisit = 7000001;
inline constexpr qint64 DemoInvoiceWalkIn = 7000002;

} // namespace his::charge
