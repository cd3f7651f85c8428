#pragma once

#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::invoice {

// True when the employee books for a self-service terminal (listed in SST_YGBHDY): such a
// terminal's settlements and invoices are finished by any cashier.
bool IsSelfServiceOperator(db::Connection& db, qint64 employeeId);

} // namespace his::invoice
