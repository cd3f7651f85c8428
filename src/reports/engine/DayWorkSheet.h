#pragma once

#include "ReportDescription.h"
#include "StatisticRun.h"

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QHash>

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

// The grid's footer: each count column summed over its own list's department lines. A list's
// "合计" line is left out, so the footer equals it rather than doubling it.
QHash<QString, Money> dayWorkColumnSums(const db::ResultSet& rows);

// "2024年03月01日--2024年03月03日".
QString dayWorkPeriodText(const QDate& from, const QDate& to);

} // namespace his::reports
