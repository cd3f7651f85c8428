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

} // namespace his::accounts
