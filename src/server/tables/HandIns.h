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

    // A report period: "YYYYMMDD" dates and "HH:NN:SS" times, each end included.
    struct Period {
        QString fromDate, fromTime, toDate, toTime;
    };
    // `date` and `date || time` of a record within the period (the four conditions of the reports).
    static Fragment within(const Period& p, const QString& dateColumn, const QString& timeColumn, const QString& tag);
    // Outpatient sheets (BM_JKB000 as `alias`) made in the period, or confirmed in it.
    static Fragment sheetsIn(QStringView alias, const Period& p, bool byConfirmation);
    // The cashier's hand-in period of a sheet: the cut-off of his previous outpatient sheet with
    // a hand-in receipt, else the sheet's first payment; and the sheet's own cut-off, each as
    // "YYYYMMDD HH:NN:SS" (empty when unknown).
    static std::pair<QString, QString> sheetPeriod(db::Connection& db, qint64 sheet);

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
