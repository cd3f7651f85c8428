#pragma once

namespace his::db {
class Connection;
}

namespace his::accounts {

// Public-medical demo rows: two slip classes with their patient classes and certificate heads, a
// month of public-medical invoices, a contracted unit's public-expense patient with unsettled
// fees, and a cashier's public-medical cost rows.
void seedPublicMedicalDemoData(db::Connection& c);

} // namespace his::accounts
