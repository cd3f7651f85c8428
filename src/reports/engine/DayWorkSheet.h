#pragma once

#include "ReportDescription.h"
#include "StatisticRun.h"

#include <QDate>

namespace his::reports {

// "各科室工作日报表": the three lists of the departments' day sheet from SP_SF_MZZYKSGZRB.
const ReportDescription& dayWorkSheet();
StatisticResult runDayWork(db::Connection& db, const QDate& from, const QDate& to);

// The line under the grid: admissions, discharges, average costs (SP_ZH_ZHRBXX) and the
// operations of the period by grade; or the failure of the summary procedure.
struct DayWorkSummary {
    bool ok = false;
    QString text;
    QString error;
};
DayWorkSummary dayWorkSummary(db::Connection& db, const QDate& from, const QDate& to);

// "2024年03月01日--2024年03月03日".
QString dayWorkPeriodText(const QDate& from, const QDate& to);

} // namespace his::reports
