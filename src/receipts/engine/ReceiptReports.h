#pragma once

#include "cashier/engine/HandInReports.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>

namespace his::db {
class Connection;
}

// The finance office's receipt reports: invoice usage per cashier, the daily usage report with its
// detail, the recovered receipts and the use and cancellation sheet. Read only: the daily report's
// scratch batch is read inside a save that is rolled back.
namespace his::receipts {

// ---- Invoice usage per cashier.
struct InvoiceUsageFilter {
    QString first, last;                      // serial numbers as typed; blank counts as "0"
    QString prefix;                           // book prefix; blank: every prefix
    QString branch = QStringLiteral("0");     // YYID00; "0": every branch
};
// One row per cashier, ordered by the first serial: CZYXM0, QYPJXH, QYSJ00, ZZPJXH, ZZSJ00,
// YXPJS0, YXPJJE, ZFPJS0, ZFPJJE and ZFPJXH (the voided serials, at most 250 GBK bytes).
// Serials compare as numbers of any width; one that is not a number is compared as text of its width.
db::ResultSet invoiceUsage(db::Connection& db, const InvoiceUsageFilter& f);
// The voided invoice serials a cashier wrote between two serials, in order, separated by commas.
QString voidedInvoiceSerials(db::Connection& db, const QString& cashierName, const QString& first, const QString& last);
inline constexpr int VoidedSerialsBytes = 250;

// ---- The daily usage report and its detail.
struct UsageReportFilter {
    cashier::ReportPeriod period;
    QString typeName;                         // empty: every type
    qint64 cashier = 0;                       // 0: every cashier
    QString branch = QStringLiteral("0");
    QString first, last;                      // serial range as typed; both empty: none
    bool outsideReceipts = false;             // SF_SFTXXTWSYFP "Y": the receipts of BM_PJHXMX too
};
struct UsageReport {
    bool counted = false;                     // false: a range message was shown
    QString message, detail;                  // the procedure's refusal that stops the report
    qint64 batch = 0;
    // The batch's receipts: GHRQ00, GHKS01, ZWXM00, GHKS10, GHKS99, BEIZH1, BEIZH2, BEIZH3, GHKS05.
    db::ResultSet receipts;
    // Per type, cashier and book: GHRQ00, PJQZMC, ZWXM00, GHKS01, GHKS02, GHKS11, GHKS03, GHKS12,
    // GHKS04, GHKS05, GHKS08, GHKS09, GHKS06, GHKS07; then the outside receipts; by type name.
    db::ResultSet rows;
    bool ok() const { return counted && message.isEmpty(); }
};
UsageReport receiptUsageReport(db::Connection& db, Ask& ask, const UsageReportFilter& f);
// The receipts of one type and cashier of a report, by serial, then a row "合  计" with their
// count and sum: GHRQ00, ZWXM00, BEIZH1, GHKS05, BEIZH2 ("正常" or "作废"). `state` 0 every
// receipt, 1 the valid ones, 2 the voided ones.
db::ResultSet receiptUsageDetail(const db::ResultSet& receipts, const QString& typeName, qint64 cashier, int state);

// ---- Recovered receipts: each receipt taken back beside the one that replaced it.
struct RecoveryFilter {
    cashier::ReportPeriod period;             // of the taking back, to the second
    QString typeName;                         // empty: every type
    QString operatorName;                     // who took it back; empty: anyone
    QString branch = QStringLiteral("0");
};
// PLMC00, HSCZXM, JPJRQ0, JCZY00, JPJXH0, JJE000, XPJXH0, XPJJE0, CE0000, BZ0000.
db::ResultSet receiptRecoveries(db::Connection& db, const RecoveryFilter& f);
// "共N张、合计差额:X元" of the listed rows.
QString recoveryTotalCaption(const db::ResultSet& rows);

// ---- The use and cancellation sheet.
struct SheetGeometry {
    double topMm = 10, leftMm = 10, widthMm = 194, lengthMm = 106.1;
};
// Both numbers of a "a,b" parameter; a part that is missing or not a number gives 0.
std::pair<double, double> geometryPair(const QString& value);
// The defaults, then SF_PJHXTOPLEFT (top, left) and SF_PJHXWIDTHHEIGH (width, length).
SheetGeometry sheetGeometry(db::Connection& db);

struct SheetQuery {
    QString typeCode, prefix, first, last;    // trimmed serials, compared as text
};
struct SheetCounts {
    QString usedCount = QStringLiteral("0"), usedAmount = QStringLiteral("0");
    QStringList voided;                       // serials of the voided receipts, those voided unprinted included
};
SheetCounts sheetCounts(db::Connection& db, const SheetQuery& q);

} // namespace his::receipts
