#pragma once

#include "HandInReports.h"

#include <vector>

// The audit lists of the takings: payments already handed in, cash income, department income, and
// the cashiers' cash journal and bank-card reconciliation. They only read.
namespace his::cashier {

// ---- Hand-in audit: payments on a hand-in sheet, with the sums per payment mode.
struct AuditList {
    db::ResultSet rows;
    QString totals;   // "合计: " and "mode:sum元  " per payment mode, in the database's order
};
// `cashierName` compared exactly as typed; empty: every cashier.
AuditList handInAudit(db::Connection& db, const ReportPeriod& p, const QString& cashierName);
db::ResultSet handInSheetRows(db::Connection& db, qint64 sheet);
// Payments in cash, transfer or bank card (modes 1, 2, 8); of one operator by name when given.
db::ResultSet cashIncomeAudit(db::Connection& db, const ReportPeriod& p, const QString& operatorName);
// Charged items by executing department; "所有科室" or empty: every department.
db::ResultSet departmentIncomeAudit(db::Connection& db, const ReportPeriod& p, const QString& department);
QStringList incomeDepartments(db::Connection& db);

// ---- Cash journal and bank-card reconciliation.
struct JournalCashier {
    QString text;   // name "_" badge
    qint64 id = 0;
};
// The cashiers with payments in the period (bank cards only, or any with an amount).
std::vector<JournalCashier> journalCashiers(db::Connection& db, const ReportPeriod& p, bool bankCards);
struct Journal {
    db::ResultSet rows;
    Money total;
};
// The payments of the cashier whose node text is given ("所有收费员" or empty: every cashier with
// a badge); his badge, the text after the first "_", is matched exactly.
Journal cashJournal(db::Connection& db, const ReportPeriod& p, const QString& node, bool cashOnly);
Journal bankCardJournal(db::Connection& db, const ReportPeriod& p, const QString& node);

} // namespace his::cashier
