#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"

#include <optional>

namespace his::tables {

// The hand-in records: the payments' hand-in mark SF_BRJFB0.JKBID0 (0 while open), the sheets
// BM_JKB000 and their confirmations BM_JKQR00. The window's list and the registration procedure
// share these predicates, so what the cashier is shown is what the sheet takes.
struct HandIns {
    static constexpr QLatin1String ConfirmModule{"4JKQR0"};
    static constexpr QLatin1String Outpatient{"0"};   // BM_JKB000.MZBZ00 of a sheet made here

    // A cashier's open payments (SF_BRJFB0 as `alias`) up to a cut-off date "YYYYMMDD" and time
    // "HH:NN:SS", the date compared alone too so an index on it serves.
    static Fragment openPayments(QStringView alias, qint64 cashier, const QString& date, const QString& time);

    // "H:N:S" (or "H:N", no seconds) with one or two digits each, within a day, as "HH:NN:SS";
    // nothing otherwise.
    static std::optional<QString> normalTime(const QString& text);
    // An existing calendar day as "YYYYMMDD".
    static bool isDate(const QString& text);

    // Who may confirm sheets: the module right, and not of employee kind "5".
    static bool mayConfirm(db::Connection& db, qint64 operatorId);

    // Amount handed in (item "07") on the cashier's latest outpatient sheet; nothing without one.
    static std::optional<Money> lastHandedIn(db::Connection& db, qint64 cashier);
};

} // namespace his::tables
