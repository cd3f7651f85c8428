/*
 * Groups the income lines of a date range once in the database, then rearranges those rows in
 * memory, so a new layout needs no new read. readIncomeAnalysis supplies the lines, analysisPivot
 * translates the operator's names into fields for buildPivot, and analysisChart turns the finished
 * pivot into series.
 */
#include "IncomeAnalysis.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::reports {

namespace {

// An unknown name gives an empty field, which analysisPivot takes as no dimension.
QString fieldOf(const QString& dimension)
{
    return dimension == u"操作日期" ? S("CZRQ00") : dimension == u"科室" ? S("BMMC00") : dimension == u"医生" ? S("ZWXM00") : QString();
}

} // namespace

QStringList analysisDimensions() { return {S("操作日期"), S("科室"), S("医生")}; }
QStringList analysisSummaries() { return {S("数量"), S("金额")}; }

db::ResultSet readIncomeAnalysis(db::Connection& db, const QDate& from, const QDate& to)
{
    // QB0000 holds the same text on every row, so a pivot on it has a single column.
    return db.query(S("SELECT CZRQ00, BMMC00, ZWXM00, COUNT(*) AS SL0000, SUM(HJJE00) AS JE0000, '' AS QB0000 "
                      "FROM VW_SF_KSSRFX "
                      "WHERE CZRQ00 >= :ks AND CZRQ00 <= :js GROUP BY CZRQ00, BMMC00, ZWXM00"),
                    {{S("ks"), from.toString(S("yyyyMMdd"))}, {S("js"), to.toString(S("yyyyMMdd"))}});
}

Pivot analysisPivot(const db::ResultSet& lines, const AnalysisLayout& layout)
{
    PivotSpec spec;
    // An unknown or repeated dimension is skipped, so no field groups the rows twice.
    for (const QString& d : layout.rows)
        if (const QString f = fieldOf(d); !f.isEmpty() && !spec.rowFields.contains(f))
            spec.rowFields << f;
    // Without a column dimension every line falls into the one column of the summary's name.
    spec.columnField = fieldOf(layout.column);
    // A column dimension already used in the rows falls back to the single column too.
    if (spec.columnField.isEmpty() || spec.rowFields.contains(spec.columnField))
        spec.columnField = S("QB0000");
    spec.valueField = layout.summary == u"数量" ? S("SL0000") : S("JE0000");
    Pivot p = buildPivot(lines, spec);
    if (spec.columnField == u"QB0000" && !p.empty())
        p.columns = {layout.summary};
    return p;
}

QString analysisCell(const Money& value, const QString& summary)
{
    // A zero count shows as "0", a zero amount as a blank cell.
    if (summary == u"数量")
        return value.toString(0);
    return value.isZero() ? QString() : value.toString(2);
}

AnalysisChart analysisChart(const Pivot& pivot)
{
    AnalysisChart c;
    std::vector<size_t> details;
    // Subtotals would distort the chart, so only detail lines are kept; their indexes align each
    // series with the categories.
    for (size_t i = 0; i < pivot.lines.size(); ++i)
        if (pivot.lines[i].kind == PivotLine::Detail) {
            details.push_back(i);
            c.categories << pivot.lines[i].keys.join(u'/');
        }
    for (int col = 0; col < pivot.columns.size(); ++col) {
        ChartSeries s{pivot.columns[col], {}};
        for (size_t i : details)
            s.values.push_back(pivot.cells[i][size_t(col)]);
        c.series.push_back(std::move(s));
    }
    return c;
}

} // namespace his::reports
