#pragma once

#include <QSet>
#include <QString>

namespace his::db {
class Connection;
}

namespace his::accounts {

// The patient's visits whose unbilled charges the deposit desk counts: those of the last days the
// setting names (SF_MZYJJJKJMHQDJZJETS), or with "N" those still valid on the server's today.
QSet<qint64> CurrentVisits(db::Connection& db, qint64 patientId, const QString& pendingDays);

// The conditions of the patient's (":id") charges not billed yet, on the prescription view or
// table and on the order view of that alias: prescriptions not billed and open, orders neither
// cancelled nor billed and executed.
QString UnbilledPrescriptions(const QString& alias);
QString UnbilledOrders(const QString& alias);

} // namespace his::accounts
