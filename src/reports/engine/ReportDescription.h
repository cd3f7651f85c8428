#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <vector>

namespace his::db {
class Connection;
class ResultSet;
class Row;
}

namespace his::reports {

struct StatisticResult;
struct ResultColumn;

// One choice of a filter: what the operator sees and what the statistic receives.
struct FilterEntry {
    QString text;
    QString value;
};

enum class FilterKind {
    ValueList,   // a drop-down list whose entries carry a hidden value (the value goes to the statistic)
    TypedList,   // a combo box the operator may also type into (the text goes to the statistic)
    Radio,       // a group of radio buttons, one per entry (the chosen entry's value)
    Check,       // a check box: entries[0] unticked, entries[1] ticked
};

// One control of the query group (or, with inResultPanel, of the result panel).
struct FilterDef {
    FilterKind kind = FilterKind::ValueList;
    QString objectName;          // the combo box or check box; radio buttons take entryNames
    QString label;               // the caption beside it (a check box's own caption)
    QString labelName;           // the label's objectName, when a Part names it
    QString parameter;           // the procedure input it feeds; empty when none
    std::vector<FilterEntry> entries;
    // TypedList: a look-up edit over this staff view (name first) in place of the combo box; its
    // text goes to the statistic as a typed one does.
    QString staffLookup;
    QStringList entryNames;      // Radio: one objectName per entry
    // Entries added after the fixed ones from a read: its first column the text (trimmed), its
    // second the value (the text when there is no second column).
    QString listSql;
    int initial = 0;             // the entry chosen on opening
    bool watched = true;         // a change closes the result
    bool visible = true;
    bool enabled = true;
    bool inResultPanel = false;
    // TypedList: a blank text at statistic time is set back to this first.
    QString blankText;
};

// A drop-down of `listSql`'s rows (text, value) after one entry of its own.
FilterDef listFilter(const QString& objectName, const QString& label, const QString& parameter, const QString& firstText,
                     const QString& firstValue, const QString& listSql);
// The frame's branch filter ("医院简称": "全部"/"0", then the branches) and department filter
// ("所有科室", then the departments that take income).
FilterDef branchFilter(const QString& objectName = QStringLiteral("edYYJC00"), const QString& parameter = QStringLiteral("AS_YYID00"));
FilterDef departmentFilter(const QString& objectName, const QString& parameter = QStringLiteral("AS_KSMC00"));
// The patients' fee classes (BM_BRFBB0, by number) after an entry for all of them ("-1").
FilterDef feeClassFilter(const QString& objectName, const QString& label, const QString& parameter, const QString& allText);
// The cashier typed or chosen by name from the staff list ("收费员", edCZY000; blank: every
// cashier); no procedure input.
FilterDef cashierFilter();
// The same filter picked from the staff look-up (badge or name) instead of the typed list.
FilterDef staffFilter();

// How the period is preset when the window shows.
enum class PeriodDefault {
    StatisticHours,   // today, from chargeParameters.lists.statStartTime to chargeParameters.lists.statEndTime
    CurrentMonth,     // first to last day of this month
    WholeDay,         // today, from 00:00:00 to 23:59:59
    PreviousMonth,    // first to last day of the month before this one
};

// How a result field shows: caption, width in characters, hidden. Fields not listed show
// under their own name; numbered fields (see numberedPrefix) take their caption from the batch.
struct ColumnRule {
    QString field;
    QString caption;
    int widthChars = 0;
    bool hidden = false;
    // A count, shown as a plain number; a numbered field keeps its caption from the batch.
    bool count = false;
};

enum class ListPrint { None, GridEh, PlainGrid };
enum class SpecialPrint { None, Sheet, Split, SplitOrFixed };
// Where the numbered columns' captions come from.
enum class CaptionSource {
    BatchCaptions /* BM_GHKSTJ_KSDY00 of the batch */,
    AccountingItems /* BM_PARAMS.XLH000 */,
    InvoiceItems /* BM_FPXM00.BH0000 */
};

// What the operator chose at statistic time: the period and each filter's value and text.
struct ReportInputs {
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    QHash<QString, QString> values;   // by filter objectName (a radio group by its first entry's name)
    QHash<QString, QString> texts;    // the shown text, by the same names
    QHash<QString, int> indexes;      // the chosen entry's position, by the same names
    QString suffix;                   // the title suffix taken at statistic time
    QString value(const QString& name) const { return values.value(name); }
    QString text(const QString& name) const { return texts.value(name); }
};

// What one layout of a window with several runs: its procedure, result select, captions and
// failure caption.
struct ReportVariant {
    QString procedure;
    QString resultSql;
    QString failureText;
    CaptionSource captionSource = CaptionSource::BatchCaptions;
    bool numbered = true;   // false: no numbered columns in this layout
    QHash<QString, QString> params;   // this layout's procedure inputs, over the filters' own
    QHash<QString, QString> resultBinds;   // values the result select binds besides :lvID0000
    bool periodInputs = true;   // false: the procedure takes none of AS_KSRQ00 ... AS_JSSJ00
    // A result select built from the batch the procedure wrote, in place of resultSql.
    std::function<QString(db::Connection&, qint64 batch)> batchResultSql;
    // Reads the result itself (a report without a procedure), in place of resultSql.
    std::function<db::ResultSet(db::Connection&)> readRows;
    // Reads the batch the procedure wrote and sums it itself, in place of resultSql.
    std::function<db::ResultSet(db::Connection&, qint64 batch)> readBatch;
};

// One statistics window, as data: the frame builds, runs and prints it from this alone.
struct ReportDescription {
    QString className;        // the window class the menu entry opens ("TfrmMZSF_MZSR00_RBB000")
    QString objectName;       // "frmMZSF_MZSR00_RBB000"
    QString caption;          // window caption
    QString failureText;      // caption of the error form when the statistic is refused
    QString procedure;        // the statistic procedure; empty: the result query reads the tables itself
    // Scratch tables the procedure writes: private to the run (see StatisticRun).
    QStringList scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
    // Reads the batch back; binds :lvID0000 (the batch number) and nothing else.
    QString resultSql;
    // Reads the batch back in code, in place of resultSql.
    std::function<db::ResultSet(db::Connection&, qint64 batch)> readBatch;
    QString numberedPrefix = QStringLiteral("SFXM");   // empty: no numbered columns
    CaptionSource captionSource = CaptionSource::BatchCaptions;
    std::vector<ColumnRule> columns;
    PeriodDefault period = PeriodDefault::StatisticHours;
    std::vector<FilterDef> filters;
    QString queryCaption = QStringLiteral("统计(&U)");
    QString printCaption = QStringLiteral("打印列表(&P)");
    QString specialCaption = QStringLiteral("特殊打印(&V)");
    ListPrint listPrint = ListPrint::GridEh;
    SpecialPrint specialPrint = SpecialPrint::Sheet;
    bool exportButton = true;
    bool columnChooser = true;
    bool gridFilter = false;
    // A click on a column title sorts the rows by it (again: the other way); with Ctrl held it
    // adds the column to the marks already set.
    bool titleSort = false;
    // A change of the period pickers disables the print buttons until the next statistic.
    bool periodDisablesPrint = false;
    // The fields whose column opens the grid filter on a double-click; empty: every column.
    QStringList gridFilterFields;
    // The auto-fit check box "查询结果列自动缩进" (objectName Cb_Auto); when clickRuns, a click on it runs the statistic.
    bool autoFit = false;
    bool autoFitClickRuns = false;
    // Split print: the fields whose texts, joined, label each record in sheet column 1.
    QStringList splitLabelFields;
    // The system parameter of the fixed-column split ("N" or "F,S[,X]").
    QString fixedSplitParameter = QStringLiteral("SF_EJBBCFGDLSYJMXZTDX");
    // The print title from the inputs (their suffix taken at statistic time).
    std::function<QString(const ReportInputs&)> title;
    // The title suffix, taken when the statistic runs.
    std::function<QString(const ReportInputs&)> titleSuffix;
    // Inputs the procedure receives besides the period, from the inputs (when the filters'
    // own parameters are not enough).
    std::function<void(const ReportInputs&, QHash<QString, QString>& params)> extraParams;
    // Runs before the statistic on the same connection (a table rebuilt first); false stops the
    // statistic quietly (the step has shown its own message).
    std::function<bool(const ReportInputs&)> beforeStatistic;
    // A procedure that sums one closed day of the period the statistic reads from (AS_RQ0000
    // the day it summed, empty when none was left); the run calls it with the period, each day in
    // a save of its own, before its scratch save.
    QString daySumProcedure;
    // The periods whose days it sums, each as its four inputs (AS_KSRQ00 ... AS_JSSJ00), from the
    // statistic's inputs (a comparison period besides the statistic's own); unset: its own period.
    std::function<std::vector<QHash<QString, QString>>(const QHash<QString, QString>&)> daySumPeriods;
    // Which rows of the batch the grid shows under the current choices (re-applied without a new
    // statistic when such a choice changes); empty: every row.
    std::function<bool(const db::Row&, const ReportInputs&)> rowFilter;
    // At this site (gSiteHospitalId) the auto-fit box is ticked at the end of the show, which
    // runs the statistic at once; empty: never.
    QString autoFitSite;
    // A window whose options pick the procedure and result select (several layouts); unset: the
    // description's own procedure, resultSql, failureText and captionSource.
    std::function<ReportVariant(db::Connection&, const ReportInputs&)> variant;
    // A statistic run once per value of this list (read on the statistic's connection), the
    // value going to repeatParameter; the runs' rows follow one another. Unset: one run.
    std::function<QStringList(db::Connection&, const ReportInputs&)> repeatOver;
    QString repeatParameter;
    // The grid's columns after the frame's rules, for options a caption rule cannot express
    // (a column shown by a check box, one hidden when its total is zero).
    std::function<void(const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>&)> adjustColumns;
    // The column chooser's button caption.
    QString chooserCaption = QStringLiteral("显示设置(&O)");
    // Whether the period has times besides its dates.
    bool periodTimes = true;
    // One moment instead of a period: the from-date and time go to AS_TJRQ00 and AS_TJSJ00, and
    // the to-pickers are hidden.
    bool singleMoment = false;
    // The captions before the period and above the result grid.
    QString periodLabel = QStringLiteral("统计时间");
    QString listLabel = QStringLiteral("结果列表:");
    // The period line of the prints, when not periodLine(); of the list print or the special
    // print alone, when they differ.
    std::function<QString(const ReportInputs&)> periodText;
    std::function<QString(const ReportInputs&)> listPeriodText;
    std::function<QString(const ReportInputs&)> specialPeriodText;
    // The special print's title, when not the list print's.
    std::function<QString(const ReportInputs&)> specialTitle;
    // A row whose text in this field is not blank is drawn in red.
    QString redRowField;
    // The colour a row's text is drawn in ("green", "#0000ff"); empty: the grid's own.
    std::function<QString(const db::Row&)> rowColour;
    // The procedure's output that carries the batch number.
    QString batchOutput = QStringLiteral("AD_ID0000");
    // The grid's footer row: footerText under footerTextField, and the sums of the fields named.
    // No sums: no footer row.
    QString footerTextField, footerText;
    QStringList footerSums;
    // The footer's count of the rows, under this field; empty: none.
    QString footerCountField;
    // Names the numbered columns of a batch (inside the run, the procedure's inputs at hand);
    // empty: the caption source above.
    std::function<QHash<QString, QString>(db::Connection&, qint64 batch, const QHash<QString, QString>& inputs)> readCaptions;
};

// The branch part of print titles: the chosen branch's text, or gHospitalShortName + "(全部)"
// when the first entry ("全部") is chosen.
QString branchTitlePart(const ReportInputs& in, const QString& branchFilterName = QStringLiteral("edYYJC00"));
// "统计时间:" + "YYYY-MM-DD HH:NN:SS 至 YYYY-MM-DD HH:NN:SS".
QString periodLine(const ReportInputs& in);
// "审核人:_________    制表人: " + operator + "   制表时间:" + today.
QString signatureFooter(const QString& operatorName, const QDate& today);

// A report read by one select of its own (no procedure, no scratch rows, no numbered columns):
// `query` writes the select and its binds from the inputs; a failure is told under the caption.
ReportDescription queryReport(const QString& className, const QString& objectName, const QString& caption,
                              std::function<QString(const ReportInputs&, QHash<QString, QString>& binds)> query);

} // namespace his::reports
