// The card reports over the demo's month of citizen-card business.
#include "cards/engine/CardReports.h"
#include "demo/cards/CitizenCardDemoData.h"
#include "demo/shell/DemoData.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace his::cards {
namespace {

// Seeds the demo data before each test and sets the period that the reports are asked for.
class CitizenDemoMonth : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope save(db());
        // Both sets of demo data go into one save, so they are committed together.
        shell::seedDemoData(db());
        seedCitizenCardDemoData(db());
        save.commit();
        period.from = QDate(2026, 12, 1);
        period.to = QDate(2026, 12, 31);
    }
    static QStringList demoTable(const db::ResultSet& rows, const QStringList& columns)
    {
        // Joins the chosen columns of each row with bars, so a report can be compared with short
        // literal lines. Trimming drops padding around the values.
        QStringList out;
        for (const db::Row& r : rows) {
            QStringList cells;
            for (const QString& c : columns)
                cells << r.str(c).trimmed();
            out << cells.join(u'|');
        }
        return out;
    }
    CardPeriod period;
};

TEST_F(CitizenDemoMonth, TheCardReportsOverTheDemoMonth)
{
    // The fourth column is the sum of the two before it, 2 + 4 = 6 and 2 + 2 = 4. The last column
    // is not part of it.
    EXPECT_EQ(demoTable(CardIssueSummary(db(), period, {}), {S("ZWXM00"), S("MFZS00"), S("SFZS00"), S("HJZS00"), S("BGKS00")}),
              (QStringList{S("张敏|2|4|6|1"), S("苏志华|2|2|4|0")}));
    // The closing row adds up each column, so 6 + 4 = 10 in the first.
    EXPECT_EQ(demoTable(CardBusinessSummary(db(), period, {}), {S("SFYXM0"), S("SCSL"), S("SYBK"), S("HSSL"), S("GSSL"), S("ZFSL")}),
              (QStringList{S("张敏|6|0|1|1|0"), S("苏志华|4|0|0|1|1"), S("合  计|10|0|1|2|1")}));
    EXPECT_EQ(demoTable(LostCardPatients(db(), period.from, period.to), {S("BRXM00"), S("zwxm00"), S("CZRQ01")}),
              QStringList{S("龚志远|苏志华|20261211")});
    const CardSalesRun run = RunCardSales(db(), S("全部"), period.from, period.to);
    // Stops here with the report's own message if the run failed, before its rows are compared.
    ASSERT_TRUE(run.ok) << run.message.toStdString();
    // The totals row again sums the rows above: 6 + 4 = 10 and 5 + 2 = 7.
    EXPECT_EQ(demoTable(run.rows, {S("YGBH00"), S("ZMCS00"), S("ZTKS00"), S("ZBFS00"), S("ZYXS00")}),
              (QStringList{S("张敏|6|1|0|5"), S("苏志华|4|0|1|2"), S("合计|10|1|1|7")}));
}

} // namespace
} // namespace his::cards
