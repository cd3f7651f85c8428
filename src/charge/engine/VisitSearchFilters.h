#pragma once

#include "platform/db/ResultSet.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

// The pieces of the visit searches that every search dialog shares: which registrations are still
// valid, and which may be corrected or refunded.
namespace his::charge {

// The charging day of `now` as "YYYY-MM-DD": the day turns at 06:00.
QString visitChargingDay(const QDateTime& now);

// SQL: the oldest registration date (YYYYMMDD) still valid on the charging day bound as
// `:dayParam`: a registration stays valid for its class's GHYXTS days (plus `extraDays`). Reads the
// registration under alias A.
QString visitValidSinceSql(db::Connection& db, const QString& dayParam, int extraDays);

// SQL added to a search over VW_SF_BRGH00 A in correction (settled false) or refund (settled true)
// mode: visits not cancelled whose reversed slips or prescriptions are still unsettled (settled),
// or that have no document at all.
QString correctedVisitsFilter(bool settled);

// The bill of an invoice number typed when refunding; nothing when there is none. Throws the
// conversion error for a text that is no whole number.
std::optional<db::Row> findInvoiceBill(db::Connection& db, const QString& invoiceText);

} // namespace his::charge
