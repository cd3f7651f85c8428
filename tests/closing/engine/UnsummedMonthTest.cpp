// A closed month whose day sums were never built is read from its lines by the statistics that
// otherwise read the sums: the insured settlement report, the income recheck, the department income
// by invoice item and the day sheet give the same figures read that way as once the month is summed.
#include "closing/engine/DailyIncome.h"
#include "closing/engine/DeptItemIncome.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/DaySumWorker.h"
#include "reports/engine/FeeAudits.h"
#include "reports/engine/InsuredSettlementReport.h"
#include "reports/engine/StatisticRun.h"
#include "ClosingMonthTest.h"
#include "support/ClosingMonth.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <vector>

namespace his::closing {
namespace {

using test::ClosingMonth;
using test::ReportMonth;

reports::ReportInputs november(std::initializer_list<std::pair<QString, QString>> values)
{
    reports::ReportInputs in;
    in.fromDate = QDate(2026, 11, 1);
    in.toDate = QDate(2026, 11, 30);
    in.fromTime = QTime(0, 0);
    in.toTime = QTime(23, 59, 59);
    for (const auto& [name, value] : values)
        in.values.insert(name, value);
    return in;
}

class UnsummedMonthTest : public ClosingMonthTest {
protected:
    void SetUp() override
    {
        ClosingMonthTest::SetUp();
        // A part of every third line charged to the account, so the charged column holds amounts too.
        db::SaveScope save(db());
        db().exec(S("UPDATE SF_FYMX00 SET JZJE00 = ROUND(HJJE00 / 4, 2), ZFJE00 = HJJE00 - ROUND(HJJE00 / 4, 2) "
                    "WHERE MXID00 % 3 = 0 AND COALESCE(JZJE00, 0) = 0"));
        save.commit();
    }
    int summedDays() { return int(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt()); }
    // Every cell of every row as text, the batch's number left out.
    std::vector<std::string> cells(const reports::ReportDescription& d, const reports::ReportInputs& in)
    {
        reports::StatisticRun run(db(), d);
        const reports::StatisticResult r = run.run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
        std::vector<std::string> out;
        for (const db::Row& row : r.rows) {
            QStringList texts;
            for (int i = 0; i < row.columnCount(); ++i)
                if (r.rows.columns()[i] != u"ID0000")
                    texts << r.rows.columns()[i] + u'=' + row.at(i).toString().trimmed();
            out.push_back(texts.join(u'|').toStdString());
        }
        return out;
    }
};

TEST_F(UnsummedMonthTest, AMonthNeverSummedGivesTheFiguresOfTheSameMonthSummed)
{
    fixedClock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    // Every money column the statistics read holds some amount, so a column read wrong shows.
    for (const char* column : {"HJJE00", "ZFJE00", "JZJE00", "JMJE00"})
        EXPECT_NE(db().queryValue(S("SELECT COALESCE(SUM(ABS(%1)), 0) FROM SF_FYMX00 WHERE CZRQ00 LIKE '202611%'").arg(S(column))).toMoney(),
                  Money())
            << "SF_FYMX00." << column;
    for (const char* column : {"HJJE00", "ZFJE00", "JZJE00", "TCJJZF", "GRZHZF"})
        EXPECT_NE(db().queryValue(S("SELECT COALESCE(SUM(ABS(%1)), 0) FROM SF_JZB000 WHERE JZRQ00 LIKE '202611%'").arg(S(column))).toMoney(),
                  Money())
            << "SF_JZB000." << column;

    reports::SettlementReportOptions settlement;
    settlement.itemColumns = true;
    const struct {
        const char* what;
        reports::ReportDescription description;
        reports::ReportInputs in;
    } cases[] = {
        {"insured settlement", reports::insuredSettlementReport(settlement),
         november({{S("edYYJC00"), S("0")}, {S("edbrlbmc"), S("-1")}, {S("CBGFBR"), S("0")}})},
        {"income recheck", reports::incomeRecheck(), november({{S("ksComboBox"), S("-1")}, {S("kdKS00"), S("0")}})},
        {"department income by invoice item", deptItemIncomeReport(),
         november({{S("edJBMC00"), S("0")}, {S("ExpandComboBox2"), S("00")}, {S("ECB_brlb"), S("-1")}, {S("edYYJC00"), S("0")}, {S("RBQB"), S("1")}})},
        {"day sheet", dailyIncomeReport(), november({{S("ComboBox1"), S("0")}, {S("EX_YBLB"), S("全部")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            db::SaveScope save(db());
            for (const char* table : {"SF_SRRHZT", "SF_SRRHYT"})
                db().exec(S("DELETE FROM ") + S(table));
            save.commit();
        }
        const std::vector<std::string> live = cells(c.description, c.in);
        EXPECT_EQ(summedDays(), 0) << "read from the lines, not summed first";
        EXPECT_GT(live.size(), 2u);
        EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 30);
        EXPECT_EQ(summedDays(), 30);
        EXPECT_EQ(cells(c.description, c.in), live);
    }
}

} // namespace
} // namespace his::closing
