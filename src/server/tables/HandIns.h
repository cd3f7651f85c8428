#pragma once

#include "Fragment.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <optional>

namespace his::tables {

// The hand-in records: the payments' hand-in mark SF_BRJFB0.JKBID0 (0 while open), the sheets
// BM_JKB000 and their confirmations BM_JKQR00. The window's list and the registration procedure
// share these predicates, so what the cashier is shown is what the sheet takes. The only writer
// of the sheets, their items BM_JKKJMX, their report lines BM_JKMXB0 and their confirmations.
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

    // One row of an outpatient sheet made here: the figures of one receipt kind.
    struct SheetRow {
        qint64 sheet = 0;
        QString registeredBy;           // CZY000: the operator's number as text
        QString date, time;             // the cut-off, "YYYYMMDD" and "HH:NN:SS"
        QString cashier, cashierName;   // SFY000 (number as text), SFYXM0
        QString operatorName;           // CZYXM0
        qint64 receipt = 0;             // PJH000: the sheet's own hand-in receipt
        QString kind, kindName;         // PJBH00, PJMC00
        QString hospital;               // YYID00
        Money handedIn, cash, transfer, card, wallet, insurance, total, received;   // JKJE00 .. PJHJJE
        Money settledAccount, settledOther;                                        // JZJE00, GFJE00
        Money cardRefunds, refundsPaidOut, accountRefunded, accountTaken;         // HSYHK0, TKXJ00, TKJZJE, SKJZJE
        QString firstNo, lastNo, serial;   // PJQSH0, PJZZH0, PJXH00
        int voided = 0;                    // PJZFH0
        Money voidedAmount;                // PJZFJE
        int refunds = 0;                   // HSZFH0
        Money cashRefunds;                 // HSZFJE
    };
    static void insertRow(db::Connection& db, const SheetRow& row);
    // The sheet's own hand-in receipt after a reprint on a new paper serial.
    static void setReceipt(db::Connection& db, qint64 sheet, qint64 receipt, const QString& serial);
    // The receipt audit's check mark on the sheet rows of hand-in receipt `receipt` of kind `kind`;
    // taken back (date, time and auditor empty) when not `audited`.
    static void setAudited(db::Connection& db, qint64 receipt, const QString& kind, bool audited, const QString& date,
                           const QString& time, qint64 auditor);
    // Item "07", the amount handed in, set or added.
    static void setHandedIn(db::Connection& db, qint64 sheet, Money amount);
    // A line of the sheet's daily report.
    static void addReportLine(db::Connection& db, qint64 sheet, const QString& item, Money amount);
    // The report lines but the one named `kept`.
    static void clearReportLines(db::Connection& db, qint64 sheet, const QString& kept);
    // The sheet confirmed, at most once (BM_JKQR00's key); and the confirmation taken back.
    static void confirm(db::Connection& db, qint64 sheet, const QString& date, const QString& time, qint64 confirmer,
                        const QString& confirmerName);
    static void unconfirm(db::Connection& db, qint64 sheet);
};

} // namespace his::tables
