#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The cashiers' cash income audit: income items against cashiers, computed by
// SP_SF_JKKJXX_TJ0000, with the columns named and hidden as the audit shows them.
namespace his::closing {

inline constexpr const char* AllCashiers = "所有收费员";

struct CashAuditQuery {
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    QString cashier;              // "name_badge" or "所有收费员"; blank counts as all
    QString branch = QStringLiteral("0");
    bool withAmountsOnly = true;  // "显示有金额收费员"
    bool byFormula = false;       // the 实交现金 formula
};
// "1,0": the two check boxes as the procedure takes them.
QString CashAuditFlags(bool withAmountsOnly, bool byFormula);

struct CashAuditColumn {
    QString field, caption;
    bool visible = true;
    bool money = false;   // shown "#,##0.00"
    int width = 0;        // characters; 0 as it comes
};
struct CashAuditResult {
    QString refusal, detail;   // the procedure's messages; the rest is empty when refused
    qint64 batch = 0;
    db::ResultSet rows;        // without the totals row, in DYID00 order
    std::vector<CashAuditColumn> columns;   // one per field of the rows, in field order
};
// Runs the statistic, reads its batch and names the columns; the scratch rows are rolled back.
CashAuditResult RunCashAudit(db::Connection& db, const CashAuditQuery& q);

// The period and cashier of a hand-in slip: its payments' first and last time and its cashier;
// nothing when the slip has no payments.
struct HandInSlipPeriod {
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    QString cashier;
};
std::optional<HandInSlipPeriod> CashAuditSlipPeriod(db::Connection& db, qint64 slip);

// The cashier list of the report mode ("name_badge") and the branches (id, short name).
QStringList CashAuditCashiers(db::Connection& db);
std::vector<std::pair<QString, QString>> CashAuditBranches(db::Connection& db);

} // namespace his::closing
