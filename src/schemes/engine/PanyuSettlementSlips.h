#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}

// The Panyu schemes' settlement slips: the settled employee-scheme registrations of a period or
// of one visit, the slip's data prepared in a save of its own, and the template it prints with.
namespace his::schemes {

enum class PanyuSlipKind { Residents, Checks };

// The valid settlements of class '22': of the typed visit number when there is one (the dates
// then do not count), else of the charge dates, both ends included.
db::ResultSet listPanyuSettlements(db::Connection& db, PanyuSlipKind kind, const QDate& from, const QDate& to,
                                   const QString& visitNo);

struct SlipPreparation {
    bool ok = false;
    QString message, detail; // the procedure's refusal
};
// SP_SF_PYYBJSD for a listed settlement: committed when it succeeded, rolled back when it refused.
SlipPreparation prepareListedSlip(db::Connection& db, const db::Row& settlement);

// The print template of a listed settlement's slip.
QString panyuSlipTemplate(PanyuSlipKind kind, const db::Row& settlement);

} // namespace his::schemes
