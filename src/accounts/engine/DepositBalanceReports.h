#pragma once

#include "cashier/engine/HandInReports.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>

namespace his::db {
class Connection;
}

// The deposit reports beside the balance per cashier: the hospital's balance between two cut-off
// moments, the stored daily balances by day or by patient, receipts and refunds by mode, each
// cashier's daily takings, the deposit statistics by payment mode and the receipt numbers each
// cashier used.
namespace his::accounts {

using cashier::ReportPeriod;

// ---- the balance between two cut-off moments ----

// Deposits taken between two moments ("YYYYMMDD" + "HH:NN:SS", both inclusive; an empty lower
// moment reaches back to the first payment) under the deposit rule: deposit-account payments,
// modes 14 and 15 never, modes 10 and 11 of insurance class "Z" as 0. `beforeMoment` instead
// takes everything strictly before the moment.
Money DepositsTaken(db::Connection& db, const QString& fromMoment, const QString& toMoment);
Money DepositsTakenBefore(db::Connection& db, const QString& moment);
// What was settled from deposit accounts, alike.
Money DepositsSettled(db::Connection& db, const QString& fromMoment, const QString& toMoment);
Money DepositsSettledBefore(db::Connection& db, const QString& moment);

struct DepositCheckFigures {
    Money before, increase, decrease, after;
    bool beforeStored = false;   // the latest stored hospital-wide closing before the start
    Money difference() const { return increase - decrease; }
};
// before + increase - decrease = after. With `useStored` (SF_SFYJXGSJQY "Y") the balance before is
// the closing balance of the latest hospital-wide daily row before the start moment (a row
// without a time counting as its day's last second), 0 when there is none.
DepositCheckFigures DepositCheckFiguresOf(db::Connection& db, const ReportPeriod& period, bool useStored);

// The check table's title; any other title gives the summary table.
QString DepositCheckTitle();
// Check table: one row " 现  金 " with XMMC00, QQJC00, BQZJ00, BQJS00, BQJC00, BQYE00. Summary
// table: "收费处" with the four figures and the finance office's three empty rows.
db::ResultSet DepositCheckRows(const DepositCheckFigures& figures, bool checkTable);
// The site "970263" shows the difference before the balance after.
bool DepositCheckSwapsLastColumns(const QString& hospitalId);

// ---- the stored daily balances ----

enum class BalanceDetail { ByDay, ByPatient, SettledPatients };
// By day: JFRQ00, SQJC00, BQZJ00, BQJS00, BQJC00, YJJSR0, YJJTC0, YBZR00, DZQBSR, DZQBTC of the
// hospital-wide rows. By patient: BRBLH0, BRXM00 and the same figures, the total row "合计" first;
// patients whose four main figures are all 0 are left out. Settled patients: those with an increase
// or a settlement on a day of the period, whatever their figures.
db::ResultSet DepositBalanceDetails(db::Connection& db, const QString& fromDate, const QString& toDate, BalanceDetail detail);

// ---- receipts and refunds by mode ----

// Rows "收入" and "退出": XM, HJ, and amount and count of cash (XJJE, XJZS), transfer (YHJE, YHZS),
// insurance (YBJE, YBZS), bank card (KJE, KZS) and wallet (DZQBJE, DZQBZS). A group's rows go by
// the sign of their sum; insurance counts mode 3's payments only; modes 10 and 11 fill nothing.
db::ResultSet DepositInOutSummary(db::Connection& db, const ReportPeriod& period, const QString& cashierName);

// ---- daily takings per cashier ----

// CZRQ00, JFRQ00, CZYXM0, JFJE00, TFJE00, YE0000, SX: each day's cashiers (SX 1), its "小 计" (2),
// and the "合 计" of the period last (3, day "99999999").
db::ResultSet DailyDepositTakings(db::Connection& db, const QString& fromDate, const QString& toDate);

// ---- statistics by payment mode ----

struct DepositModeFilter {
    ReportPeriod period;
    QString cashierName;   // as typed; blank: every cashier
    QString hospital = QStringLiteral("0");
    bool received = true, refunded = false, voided = false;
    bool cash = true, transfer = false, bankCard = false, wallet = false;
};
// DJH000, PJXH00, BRBLH0, BRXM00, JFRQ00, JFSJ00, CZYXM0, JFJE00, ZFFSMC, JKBID0, ZPDWMC: the
// payments on deposit receipts (types 2 and 7) in modes 1, 2, 8 and 18; none or every flag box, and
// none or every mode box, narrow nothing.
db::ResultSet DepositModeStatistics(db::Connection& db, const DepositModeFilter& filter);

// ---- receipt numbers per cashier ----

// BMMC00, TEMP01..TEMP05 written by SP_SF_PJRTJB and read in a save that is rolled back: no
// scratch row stays. A refusal of the procedure throws.
db::ResultSet DepositInvoiceUsage(db::Connection& db, const ReportPeriod& period);

} // namespace his::accounts
