#pragma once

#include <QDate>
#include <QtGlobal>

namespace his::db {
class Connection;
}

namespace his::invoice {

// True when the employee books for a self-service terminal (listed in SST_YGBHDY): such a
// terminal's settlements and invoices are finished by any cashier.
bool IsSelfServiceOperator(db::Connection& db, qint64 employeeId);

// The patient's valid, unprinted invoices of self-service operators (the same SST_YGBHDY list):
// 0 none, 1 this month only, 2 only in the twelve months before it, 3 both. Always 0 unless
// SF_FYDJTSZZJFP is "Y" and SST_ZZJSFY is set (not "N", "0" or empty).
int CheckSelfServiceUnprintedInvoices(db::Connection& db, qint64 patientId, const QDate& today);

} // namespace his::invoice
