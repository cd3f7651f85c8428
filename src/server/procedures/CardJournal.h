#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::db {
class Connection;
}

namespace his::server {

// One row of the card business journal (IC_YWLS00) inside the caller's save: the card, the
// operation code ("1" given out with its fee, "3" lost, "4" void, "5" returned, "6" restored,
// "C" taken back at a change, "D" a void card taken back), the operator and the holder.
void journalCard(db::Connection& db, const QString& cardNo, const QString& code, Money amount, qint64 operatorId,
                 qint64 patientId);

} // namespace his::server
