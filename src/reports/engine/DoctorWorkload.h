#pragma once

#include "StatisticRun.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The outpatient doctors' workload of one or several periods: the amount per doctor and item,
// the registrations by up to three grouping levels, and the visits and fees per fee class. Each
// statistic runs in the frame's scratch save (StatisticRun::inScratch): what it writes is undone
// once its rows are read, and nothing of the shared connection is committed or rolled back.
namespace his::reports {

// The three grouping levels of the registration statistic, as the setup list names them.
inline const char* const WorkloadDeptItem = "挂号科室";
inline const char* const WorkloadDoctorItem = "就诊医生";
inline const char* const WorkloadClassItem = "挂号类别";
// The insurance class that stands for every patient.
inline const char* const AllPatients = "所有病人";

// One period row: its start and end as "YYYYMMDDHH:NN:SS".
struct WorkloadPeriod {
    QString start, end;
};

struct WorkloadContentItem {
    QString name;
    bool ticked = true;
    bool enabled = true;
};

struct WorkloadOptions {
    enum class Mode { Amount, Registration, FeeClass };
    Mode mode = Mode::Amount;
    bool executing = false;        // the executing doctor, else the prescribing one
    bool drugs = true;             // drug lines counted ("显示药品金额")
    bool reductions = false;       // reduction columns ("显示减免金额")
    bool byBadge = true;           // ordered by badge number ("按胸卡号排序")
    bool accountingItems = false;  // the accounting-item tab
    QString level = QStringLiteral("1");   // its level, "1" or "2"
    QString insuranceClass = QString::fromUtf8(AllPatients);
    QString branch;                // YYID00; empty or "0": every branch
    // The clinic time slot, on the registration's time of day; unset: the whole day.
    std::optional<std::pair<QString, QString>> slot;
    std::vector<WorkloadContentItem> contents;   // the setup list in its order
    std::vector<WorkloadPeriod> periods;         // row 1 the pickers, then the setup dialog's
    // The pickers' period (the registration counts of the amount statistic and the fee classes).
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    // System parameters: SF_MZYSGZLTJSFAZHTJ, SF_YSGZLSFAYSKS (not "N"), SF_YSGZLGHTJ.
    bool countAllPeriods = false;
    bool summedLayout = false;
    bool emptyRegistrations = false;
    // Loaded values: chargeParameters.reports.cjfy "Y", chargeParameters.reports.ghftc.
    bool averageColumns = false;
    bool commissionColumn = false;
};

// The setup list at opening: the three levels, all ticked.
std::vector<WorkloadContentItem> defaultWorkloadContents();
// Row 1 from the pickers.
WorkloadPeriod pickerPeriod(const QDate& fromDate, const QTime& fromTime, const QDate& toDate, const QTime& toTime);
// The rows that take part: both cells non-blank after trimming. A row whose cells are not real
// moments ("YYYYMMDDHH:NN:SS") refuses the statistic with its text.
std::optional<QString> badPeriodRow(const std::vector<WorkloadPeriod>& rows);
std::vector<WorkloadPeriod> countedPeriods(const std::vector<WorkloadPeriod>& rows);
// Each counted row as start + "至" + end + " ", joined.
QString workloadPeriodText(const std::vector<WorkloadPeriod>& rows);
// "挂号科室,就诊医生,": the ticked and enabled items other than the class, each followed by ",".
QString workloadContents(const std::vector<WorkloadContentItem>& items);

// What a workload statistic gave, with what its drill-downs need after its rows were undone.
struct WorkloadResult {
    StatisticResult statistic;
    WorkloadOptions options;
    QString periodText;
    QString contents;
    QHash<int, QString> accountingCodes;   // item column -> accounting item code
};

// The start and end time of day of clinic slot `id` (BM_MZSJB0); none for an unknown slot.
std::optional<std::pair<QString, QString>> clinicSlotBounds(db::Connection& db, qint64 id);

WorkloadResult amountStatistic(db::Connection& db, const WorkloadOptions& o);
WorkloadResult registrationStatistic(db::Connection& db, const WorkloadOptions& o);
WorkloadResult feeClassStatistic(db::Connection& db, const WorkloadOptions& o);
WorkloadResult workloadStatistic(db::Connection& db, const WorkloadOptions& o);

// The grid's columns of a result (captions, widths, hidden columns and formats by its mode).
void workloadColumns(const WorkloadResult& r, std::vector<ResultColumn>& columns);

// The print title: "门诊处方医生工作量统计表(class)", "门诊执行医生工作量统计表" or "门诊医生工作量统计表(class)".
QString workloadTitle(const QString& hospitalShortName, const WorkloadOptions& o);

// An item or reduction column a double-click opens: its full number (SFXM101 → 101); none for
// a column that is not an item's (the totals, the registration count).
std::optional<int> workloadItemColumn(const QString& field);
// The fee lines behind an amount cell: the row's doctor and department (none on the total rows),
// the item column's lines of the counted periods, of the insurance class and branch the
// statistic counted; a reduction column gives the reduced lines. Empty for a column without item.
db::ResultSet workloadFeeLines(db::Connection& db, const WorkloadResult& r, const db::Row& row, const QString& field);

// The registrations behind a row of the registration statistic.
struct WorkloadRegistrationCell {
    WorkloadPeriod period;   // the last counted row
    QString insuranceClass;  // empty: every class
    std::optional<std::pair<QString, QString>> slot;
    QString department, doctor, registrationClass;   // empty: not restricted
};
std::optional<WorkloadRegistrationCell> workloadRegistrationCell(const WorkloadResult& r, const db::Row& row);

} // namespace his::reports

namespace his::reports {

// "门诊医生工作量统计" (TfrmMZSF_YSGZL0_TJ0000): the frame's controls and captions; the window runs
// the statistics itself (workloadStatistic).
const ReportDescription& doctorWorkloadReport();
// The names its inputs carry the window's choices under.
inline const char* const WorkloadModeGroup = "ckJE";          // "amount" / "registration"
inline const char* const WorkloadDoctorGroup = "ckCFYS";      // "0" prescribing / "1" executing
inline const char* const WorkloadFeeClasses = "CBFBTJ";
inline const char* const WorkloadDrugs = "CB_SFXSYPF";
inline const char* const WorkloadBadgeOrder = "Chk_XKH";
inline const char* const WorkloadReductions = "cbjmje00";
inline const char* const WorkloadInsurance = "edYBLB00";
inline const char* const WorkloadSlot = "ECB_SJD";
inline const char* const WorkloadBranch = "edYYJC00";

} // namespace his::reports
