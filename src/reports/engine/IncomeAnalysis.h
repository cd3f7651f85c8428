#pragma once

#include "CrossTable.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
}

// "门诊动态分析查询": the income lines of a date range by day, department and doctor (VW_SF_KSSRFX,
// whole days), counted and summed, and the cross table the operator arranges from them.
namespace his::reports {

// The dimensions and summaries by the names the operator sees.
QStringList analysisDimensions();   // "操作日期", "科室", "医生"
QStringList analysisSummaries();    // "数量", "金额"

// The grouped lines: CZRQ00, BMMC00, ZWXM00, SL0000 (the count), JE0000 (the sum).
db::ResultSet readIncomeAnalysis(db::Connection& db, const QDate& from, const QDate& to);

// The operator's arrangement: dimensions in rows (outer first) and in the columns (none: one
// column), and the summary shown.
struct AnalysisLayout {
    QStringList rows = {QStringLiteral("科室"), QStringLiteral("医生")};
    QString column = QStringLiteral("操作日期");
    QString summary = QStringLiteral("金额");
};
Pivot analysisPivot(const db::ResultSet& lines, const AnalysisLayout& layout);
// A cell as the grid shows it: a count whole, an amount as "#.00".
QString analysisCell(const Money& value, const QString& summary);

// The chart of a cross table: one series per column value, a value per detail line.
struct ChartSeries {
    QString name;
    std::vector<Money> values;
};
struct AnalysisChart {
    QStringList categories;   // the detail lines' keys, joined by "/"
    std::vector<ChartSeries> series;
};
AnalysisChart analysisChart(const Pivot& pivot);

} // namespace his::reports
