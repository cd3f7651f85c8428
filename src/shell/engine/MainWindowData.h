#pragma once

#include <QString>

namespace his::db {
class Connection;
}

// What the main window reads and writes when an operator signs on.
namespace his::shell {

// Guarantees and arrears ending before `today` ("yyyyMMdd") leave the accounts' arrears allowed,
// in one save.
void ExpireGuaranteesAndArrears(db::Connection& db, const QString& today);
// How many integrated reports the operator holds.
qint64 HeldReportCount(db::Connection& db, qint64 operatorId);

} // namespace his::shell
