#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>

namespace his::db {
class Connection;
}

// The deposit reports: receipts, refunds and voided receipts of a period with their totals by
// payment mode, and the deposit balance rolled forward over a period with each cashier's takings.
namespace his::accounts {

// ---- receipts, refunds and voids ----

// Kinds "0" to "5": receipts, refunds, voids, each as a list and as a daily report per cashier.
QString DepositReportCaption(const QString& kind);
bool DepositReportHasCashier(const QString& kind);   // the cashier filter and column
bool DepositReportVoidsInRed(const QString& kind);
// The title of the date column; the site "970114" calls the refunds' and voids' date a void date.
QString DepositReportDateTitle(const QString& kind, const QString& deptHospitalId);

// One filter set, read by the list and the totals alike. Every value is bound.
struct DepositReportFilter {
    QString kind = QStringLiteral("1");
    QString fromDate, toDate;   // "YYYYMMDD"
    QString fromTime, toTime;   // "HH:NN:SS"
    QString cashier;            // the cashier's name as typed; blank: every cashier
    QString receiptType;        // a receipt type's name; blank: every type
    QString hospital = QStringLiteral("0");   // YYID00; "0": every hospital
};

// PJXH00, BRXM00, BRBLH0, ZFFSMC, JFJE00, JFRQ00, CZYXM0, JFBZ00, PLMC00, DYRQ00: the payments of
// the kind and, for refunds and voids, the receipts taken back in the period.
db::ResultSet DepositReportList(db::Connection& db, const DepositReportFilter& filter);

struct DepositReportTotals {
    Money total, cash, bankCard, wallet;
};
// The payments of the kind by mode plus the invoices and slips taken back in the period; the
// hospital narrows the list only.
DepositReportTotals DepositReportSums(db::Connection& db, const DepositReportFilter& filter);
QString DepositReportStatusText(const DepositReportFilter& filter, const DepositReportTotals& totals);

// The receipt types the reports choose from (registration slips, invoices, deposit receipts).
QStringList DepositReportReceiptTypes(db::Connection& db);

// ---- the balance per cashier ----

struct DepositBalanceRequest {
    QString fromDate, toDate;                   // "YYYYMMDD"
    QString hospital = QStringLiteral("0");     // "0": every hospital
    bool receiptsApart = false;                 // SF_YJJYEQKBSTFK "Y"
    bool useStoredBalances = false;             // SF_SFYJXGSJQY "Y"
};

struct DepositBalanceReport {
    QString message, detail;     // the procedure's refusal; nothing else is filled then
    // CZYXM0, BQSR00, BQTC00, BQJC00, XJSR00, ZZSR00, YHKSR0, XJS000, ZZS000, YHKS00, DZQBSR, DZQBS0
    db::ResultSet rows;
    bool totalRowFound = false;  // without the "合计" row the period's takings count 0
    Money opening, settled, inOut, closing;
    bool openingStored = false, closingStored = false;
};

// Runs SP_SF_YJJYE0_QKBB00 in a save that is rolled back once its rows are read (the scratch
// rows never stay), then rolls the balance forward: opening + in/out - settled = closing, where
// the stored daily balances replace the computed ones when asked for and present.
DepositBalanceReport RunDepositBalanceReport(db::Connection& db, const DepositBalanceRequest& request);

// The balance before a day computed from the payments and the settlements before it: deposit
// payments less modes 14 and 15 (and modes 10 and 11 of insurance class "Z"), less what was
// settled from deposit accounts.
Money ComputedDepositBalanceBefore(db::Connection& db, const QString& date);

} // namespace his::accounts
