// The card reports over a month of card business: issues per cashier, card business with its total,
// the cards still lost, and the card sales run whose scratch rows do not stay.
#include "cards/engine/CardReports.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::cards {
namespace {

// Seeds one December of card business for all the tests below, so changing a single seed row can
// shift the expected figures of several reports at once.
class CardReportsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        // The second half of the sales run's selector 李四_L02 is the XKH000 value given here, so
        // the two must change together.
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (2001, 'Z01', '张三'), (2002, 'L02', '李四'), (2003, 'W03', '王五')"));
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        // The created date becomes the patient's JKRQ00. K2 and TJ002 have one earlier than their
        // issue day, while the other cards are issued on the day itself.
        struct Card {
            const char *card, *state, *category, *created;
        } cards[] = {{"K1", "2", "0", "20261201"}, {"K2", "1", "0", "20261201"}, {"K3", "1", "0", "20261202"},
                     {"K4", "4", "0", "20261201"}, {"K5", "5", "0", "20261201"}, {"K6", "1", "0", "20261231"},
                     {"K7", "1", "2", "20261207"}, {"TJ001", "1", "0", "20261203"}, {"TJ002", "1", "0", "20261202"}};
        int id = 660001;
        for (const Card& c : cards) {
            // Patient and card share one id, which moves on only in the card insert, so the pairs
            // stay matched. K1's patient alone gets class Q, for which no class row is added here.
            db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, JKRQ00) VALUES (:id, :blh, :xm, '女', 1, :yb, :rq)"),
                      {{S("id"), id}, {S("blh"), S("R") + S(c.card)}, {S("xm"), S("病人") + S(c.card)},
                       {S("yb"), id == 660001 ? S("Q") : QString()}, {S("rq"), S(c.created)}});
            db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, ICKLB0) VALUES (:kh, :id, :zt, :lb)"),
                      {{S("kh"), S(c.card)}, {S("id"), id++}, {S("zt"), S(c.state)}, {S("lb"), S(c.category)}});
        }
        // Rows are numbered in this order. K6 is issued at 18:00 on the last day to tell a report
        // that stops at an end time from one that takes whole days. K3 has a 3 and then a 6 a day
        // later, and its card row is back in state 1.
        struct Business {
            const char* card;
            const char* code;
            int amount;
            int staff;
            const char *date, *time;
        } journal[] = {{"K1", "1", 0, 2001, "20261201", "09:00:00"},    {"K2", "1", 5, 2001, "20261205", "10:00:00"},
                       {"TJ002", "1", 0, 2001, "20261203", "11:00:00"}, {"K6", "1", 0, 2001, "20261231", "18:00:00"},
                       {"K3", "1", 5, 2002, "20261202", "09:30:00"},    {"K7", "1", 0, 2002, "20261207", "10:00:00"},
                       {"TJ001", "1", 0, 2003, "20261203", "09:00:00"}, {"K1", "3", 0, 2002, "20261210", "10:00:00"},
                       {"K3", "3", 0, 2002, "20261211", "10:00:00"},    {"K3", "6", 0, 2002, "20261212", "10:00:00"},
                       {"K4", "4", 0, 2001, "20261213", "10:00:00"},    {"K5", "5", 0, 2002, "20261214", "10:00:00"}};
        int ywid = 1;
        for (const Business& b : journal)
            db().exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) VALUES (:id, :kh, :cz, :je, :yg, :rq, :sj)"),
                      {{S("id"), ywid++}, {S("kh"), S(b.card)}, {S("cz"), S(b.code)}, {S("je"), Money::fromYuan(b.amount)},
                       {S("yg"), b.staff}, {S("rq"), S(b.date)}, {S("sj"), S(b.time)}});
        // Committed before a report runs, so the seed rows stand apart from the scratch rows the
        // sales run rolls back.
        save.commit();
        period.from = QDate(2026, 12, 1);
        period.to = QDate(2026, 12, 31);
    }
    // Turns each row into one text such as 李四|1|1|2|0, with cells in the order of the given
    // columns. Comparing the lists therefore checks row order too, and trimming removes only outer
    // blanks, so the gap inside 合  计 still counts.
    static QStringList table(const db::ResultSet& rows, const QStringList& columns)
    {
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

// A cashier is listed for an issue of a card not numbered "TJ"; his counts include them. Issues
// after the period's end time do not count.
TEST_F(CardReportsTest, IssuesPerCashier)
{
    const QStringList columns{S("ZWXM00"), S("MFZS00"), S("SFZS00"), S("HJZS00"), S("BGKS00")};
    // 张三 has K1 and TJ002 at 0 and K2 at 5, giving 2 free, 1 paid and 3 in all; K6 falls after the
    // end time. His last figure, 2, fits K2 and TJ002, issued later than the patient's JKRQ00.
    EXPECT_EQ(table(CardIssueSummary(db(), period, {}), columns), (QStringList{S("张三|2|1|3|2"), S("李四|1|1|2|0")}));
    EXPECT_EQ(table(CardIssueSummary(db(), period, S("李四")), columns), (QStringList{S("李四|1|1|2|0")}));
    EXPECT_TRUE(CardIssueSummary(db(), period, S("王五")).empty());
    // The quotes are part of the name looked up. No cashier bears it, so the list must stay empty
    // and not widen to everyone.
    EXPECT_TRUE(CardIssueSummary(db(), period, S("张三' OR '1'='1")).empty());
}

TEST_F(CardReportsTest, CardBusinessWithItsTotal)
{
    const QStringList columns{S("SFYXM0"), S("SCSL"), S("SYBK"), S("HSSL"), S("GSSL"), S("ZFSL")};
    // Unlike the issue report, this one lists 王五, whose only issue is TJ001. 李四's two issues are
    // split: K3 in SCSL, and K7, of category 2, in SYBK. The last row adds up each column, as 3 +
    // 1 + 1 = 5.
    EXPECT_EQ(table(CardBusinessSummary(db(), period, {}), columns),
              (QStringList{S("张三|3|0|0|0|1"), S("李四|1|1|1|2|0"), S("王五|1|0|0|0|0"), S("合  计|5|1|1|2|1")}));
    EXPECT_EQ(table(CardBusinessSummary(db(), period, S("李四")), columns), (QStringList{S("李四|1|1|1|2|0")})) << "no total row";
}

// Only cards still lost are listed; a patient without an insurance class row is kept.
TEST_F(CardReportsTest, LostCards)
{
    const QStringList columns{S("BRXM00"), S("zwxm00"), S("CZRQ01"), S("CZSJ01"), S("FBMC00")};
    // K3 was also reported lost in the period, but its later 6 and state 1 keep it out.
    EXPECT_EQ(table(LostCardPatients(db(), period.from, period.to), columns), (QStringList{S("病人K1|李四|20261210|10:00:00|自费")}));
    EXPECT_TRUE(LostCardPatients(db(), QDate(2026, 12, 11), QDate(2026, 12, 31)).empty()) << "lost before the range";
}

TEST_F(CardReportsTest, SalesRunsAreOnlyRead)
{
    const QStringList columns{S("YGBH00"), S("ZMCS00"), S("ZTKS00"), S("ZBFS00"), S("ZYXS00")};
    CardSalesRun all = RunCardSales(db(), S("全部"), period.from, period.to);
    ASSERT_TRUE(all.ok) << all.message.toStdString();
    // K6 counts here, as only dates are passed, so 张三 has 4 issues. ZYXS00 is ZMCS00 less ZBFS00,
    // 4 - 1 = 3; ZTKS00 is not taken off, which leaves 李四 at 2.
    EXPECT_EQ(table(all.rows, columns), (QStringList{S("张三|4|0|1|3"), S("李四|2|1|0|2"), S("王五|1|0|0|1"), S("合计|7|1|1|6")}));
    CardSalesRun one = RunCardSales(db(), S("李四_L02"), period.from, period.to);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(table(one.rows, columns), (QStringList{S("李四|2|1|0|2")}));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_ICSYQK")).toInt(), 0) << "scratch rows rolled back";
    // An unknown cashier gives no rows at all, not even a total.
    EXPECT_TRUE(RunCardSales(db(), S("无此人_X"), period.from, period.to).rows.empty());
}

} // namespace
} // namespace his::cards
