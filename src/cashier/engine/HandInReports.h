#pragma once

#include "HandIn.h"
#include "platform/db/StoredProc.h"
#include "server/tables/HandIns.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <optional>

// The hand-in reports: sheet query and reprint, confirmation statistics and edit, the provisional
// daily report, the cash advance and the summaries. Statistics and provisional sheets are built
// in a save that is rolled back once their rows are read: a report leaves nothing behind.
namespace his::cashier {

// A report period as the windows hold it.
struct ReportPeriod {
    QDate fromDate, toDate;
    QString fromTime = QStringLiteral("00:00:00"), toTime = QStringLiteral("23:59:59");   // "HH:NN:SS"
    tables::HandIns::Period period() const;
    // from-date + " " + from-time + `between` + to-date + " " + to-time, dates "YYYY-MM-DD".
    QString text(const QString& between = QStringLiteral(" 至 ")) const;
};

// A batch run: the rows read before the rollback, or the procedure's messages.
struct BatchRun {
    db::ResultSet rows;
    QString message, detail;
    qint64 batch = 0;
    std::map<QString, QString> captions;   // numbered column ("GHKS01") -> caption
    bool ok() const { return message.trimmed().isEmpty(); }
};

// The four period texts of a statistics procedure.
void setReportPeriod(db::StoredProc& p, const ReportPeriod& period);
// Runs a statistics procedure in a save, reads its batch (the number in `batchOut`) with `read`
// unless it refused, and rolls everything back.
BatchRun runReportBatch(db::Connection& db, db::StoredProc& p, const QString& batchOut, const std::function<void(BatchRun&)>& read);

// ---- The hand-in sheet query and reprint.
struct SheetQuery {
    ReportPeriod period;
    QString cashierName;   // exact name; empty: every cashier
    QString branch;        // YYID00; "0" or empty: every branch
};
db::ResultSet findSheets(db::Connection& db, const SheetQuery& f);
// The payments of a sheet on receipts of one receipt kind, newest first.
db::ResultSet sheetPayments(db::Connection& db, qint64 sheet, const QString& kind);
// The paper serial a reprint is printed on: the operator's hand-in sheet book's current number
// (read-only) when numbers are generated, else "0" to type over.
struct SerialField {
    QString text;
    bool readOnly = false;
};
SerialField handInSerial(db::Connection& db, bool autoSerial, qint64 operatorId);
// The reprint registered in a save of its own, committed before anything prints.
Confirmed reprintSheet(db::Connection& db, qint64 receipt, const QString& serial, qint64 operatorId, const QString& operatorName);

// What the hand-in sheet template shows of a sheet: the named texts (those marked as adding a
// line hold only the line), its rows by receipt kind and the one row of sums.
struct SheetTemplateData {
    std::map<QString, QString> texts;
    std::map<QString, QString> addedLines;
    db::ResultSet lines;
    db::ResultSet sums;
};
SheetTemplateData sheetTemplateData(db::Connection& db, qint64 sheet, const QString& hospitalShortName, bool patientNotes);

// ---- Confirmation statistics and edit.
BatchRun confirmationStatistics(db::Connection& db, const ReportPeriod& p, bool byConfirmation);
// "今日上交金额" typed: a number above zero; nothing otherwise.
std::optional<Money> handedInAmount(const QString& text);
// Confirm (`amount` empty) or change the amount handed in, each its own save.
Confirmed editConfirmation(db::Connection& db, qint64 sheet, std::optional<Money> amount, qint64 operatorId);
// One row per cashier of the outpatient sheets in the period (each sheet once) and a total row:
// SFY000, ZWXM00, XMJE00 (item "07"), XMJE01 (capitals), FPXH00, YJJXH0, QM0000.
db::ResultSet amountsPerCashier(db::Connection& db, const ReportPeriod& p, bool byConfirmation);

// ---- The provisional daily report: cashier text or empty for every cashier.
BatchRun dailyReport(db::Connection& db, const ReportPeriod& p, const QString& cashierText, bool perCashier, qint64 operatorId,
                     const QString& operatorName);

// The invoice items of the period's payments on receipts of one kind (by its name): XMMC00 and
// the summed XMJE00, and "其中:" with each payment mode's sum.
struct ItemBreakdown {
    db::ResultSet rows;
    QString modes;
};
ItemBreakdown receiptItemBreakdown(db::Connection& db, const ReportPeriod& p, const QString& receiptKindName);

// ---- The cash advance.
Money advancesOfDay(db::Connection& db, qint64 operatorId, const QDate& day);
// The typed amount: blank is 0; a refusal's words for one that is not a number or negative.
struct AdvanceAmount {
    Money amount;
    std::optional<Refusal> refusal;
};
AdvanceAmount advanceAmount(const QString& text);
Confirmed recordAdvance(db::Connection& db, qint64 operatorId, const QString& operatorName, Money amount);

// ---- The workload reports' period: today from the statistics times, or, when the cut-off times
// of `kind` ("1" inpatient, "0" outpatient) exist, from just after yesterday's outpatient cut-off
// to today's (a day without one: 00:00:01 and 00:00:00).
ReportPeriod cutOffPeriod(db::Connection& db, const QDate& today, const QString& kind, const QString& statStart,
                          const QString& statEnd);
// A date changed later: its day's outpatient cut-off (plus one second for the from-time), or
// nothing when that day has none.
std::optional<QString> cutOffTimeOf(const QDate& day, bool fromTime);

// ---- Summaries.
BatchRun handInSummary(db::Connection& db, const ReportPeriod& p, const QString& cashierName, const QString& branch);
BatchRun accountingStatistics(db::Connection& db, const ReportPeriod& p, qint64 cashier, bool byConfirmation);

} // namespace his::cashier
