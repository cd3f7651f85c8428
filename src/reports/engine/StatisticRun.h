#pragma once

#include "ReportDescription.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QHash>
#include <functional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::reports {

// Told after each run of days the day sums built: `done` days of at most `total` (the period's
// days), the last day summed ("yyyyMMdd"). False stops the summing; the days summed so far stay
// summed.
using DaySumProgress = std::function<bool(int done, int total, const QString& day)>;

// The most days summed in one save: each table is built over the run in one statement, and a
// cashier's save into a closed day waits for at most one run.
constexpr int DaysPerSumSave = 7;

// A statistic reads at most this many closed days not summed yet from their lines, as it reads
// today's, rather than waiting for their sums; the background summing (DaySumWorker) takes them up.
constexpr int LiveDaysAtMost = 31;

// Before a statistic over a period (AS_KSRQ00 ... AS_JSSJ00): when more than LiveDaysAtMost of its
// closed days are not summed, sums them through a day-sum procedure
// (ReportDescription::daySumProcedure) as sumEveryClosedDay does; otherwise leaves them to be read
// from their lines and hands the period to the running DaySumWorker. Nothing inside a save. False
// when `progress` stopped it before every day was summed.
bool sumClosedDays(db::Connection& db, const QString& procedure, const QHash<QString, QString>& period,
                   const DaySumProgress& progress = {});

// Sums every closed day of the period not summed yet, a run of at most `perSave` consecutive days
// in each save of its own. Nothing inside a save. False when `progress` stopped it first.
bool sumEveryClosedDay(db::Connection& db, const QString& procedure, const QHash<QString, QString>& period, int perSave,
                       const DaySumProgress& progress = {});

// What one statistic gave: its batch and captions read whole, or the procedure's refusal.
struct StatisticResult {
    bool ok = false;
    QString message;   // as_YHMSG0 of a refusal
    QString detail;    // as_SYSMSG
    qint64 batch = 0;
    db::ResultSet rows;
    // Captions of the numbered columns by their number text ("01", "101"), first row of each.
    QHash<QString, QString> captions;
    // What the run was asked with, and the failure caption of its layout.
    ReportInputs inputs;
    QString failureText;
    bool stopped = false;   // the day sums were stopped before the statistic ran
    bool empty() const { return rows.empty(); }
};

// One result field as the grid shows it.
struct ResultColumn {
    QString field;
    QString caption;
    int widthChars = 0;
    bool visible = true;
    bool amount = false;   // a floating-point field: "#,##0.00"
    bool count = false;    // an amount shown as a whole count: "#,###"
    bool plain = false;    // an amount shown as stored, without a display format
};

// Runs a report's statistic: the procedure called by name with the period and the filters'
// inputs, its batch and captions read into the result, then everything it wrote undone.
// The run is a scratch save of its own: nothing is committed, no window commits or rolls back
// the shared connection, and no scratch row outlives the run. On SQLite the save begins
// deferred and the scratch tables are private copies of this connection, so the run holds no
// write lock while it works and a cashier's save on another station commits meanwhile.
class StatisticRun {
public:
    StatisticRun(db::Connection& db, const ReportDescription& description);

    // The procedure's inputs: AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 from the period, then
    // each filter's parameter, then the description's extras.
    static QHash<QString, QString> procedureInputs(const ReportDescription& d, const ReportInputs& in);

    StatisticResult run(const ReportInputs& in);
    StatisticResult run(const QHash<QString, QString>& procedureInputs);

    // Runs `body` as run() runs a procedure: in a scratch save of its own with `tables` private
    // to it, everything it wrote undone when it returns. A write to a shared table throws.
    static StatisticResult inScratch(db::Connection& db, const QStringList& tables, const std::function<StatisticResult()>& body);

    // Called while the run's save is open, after the batch was read (tests put a second
    // station's work here).
    std::function<void()> whileOpen;

    // Told of the day sums a run builds first (more than LiveDaysAtMost days never summed); false
    // stops the run.
    DaySumProgress daySumProgress;

private:
    // The description's day sums for the period, before the scratch save; false when stopped.
    bool sumClosedDays(const QHash<QString, QString>& inputs);
    StatisticResult runOnce(const ReportVariant& v, const QHash<QString, QString>& procedureInputs);
    ReportVariant baseVariant() const;

    db::Connection& m_db;
    const ReportDescription& m_d;
};

// The captions a read gives for the numbered columns: BH0000 (the number the column name carries)
// to GHKSMC, both trimmed, the first of a number kept.
QHash<QString, QString> numberedCaptions(const db::ResultSet& rows);

// The read of a batch's slot captions named by accounting item of level "1" or "2" (the slots
// carry the item's code); binds :lvID0000.
QString accountingItemCaptionSql(const QString& level);

// The result with only the rows `keep` keeps (batch, messages and captions as they were).
StatisticResult filteredResult(const StatisticResult& all, const std::function<bool(const db::Row&)>& keep);

// A sort mark on a result column: the field and its way.
struct RowSortKey {
    QString field;
    bool descending = false;
};
// The result's rows ordered by the marks, the first mark first; rows equal under every mark keep
// their order. Numbers compare as numbers, texts by their GBK bytes (as the database orders
// names); an empty value sorts last ascending, first descending. A mark on a field the result
// lacks is left out.
void sortResultRows(StatisticResult& result, const std::vector<RowSortKey>& keys);

// The caption of a numbered column (characters 5 to 7 of its name are its number): the batch's
// caption of that number, or an empty text.
QString LookupItemColumnCaption(const StatisticResult& result, const QString& columnName);

// The grid's columns in field order: amounts formatted, the description's captions, widths and
// hidden fields, numbered columns captioned from the batch and hidden without a caption.
std::vector<ResultColumn> resultColumns(const ReportDescription& d, const StatisticResult& result);

// "#,##0.00" of an amount's text.
QString formatAmount(const db::Value& value);
// "#,###" of a count (empty for zero or none).
QString formatCount(const db::Value& value);
// The text a cell shows under its column's format.
QString cellText(const ResultColumn& column, const db::Value& value);
// The footer row's sums of a result, by field (see ReportDescription::footerSums).
QHash<QString, Money> footerSums(const ReportDescription& d, const db::ResultSet& rows);

} // namespace his::reports
