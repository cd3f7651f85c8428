// The TCM special income: ordered from the fee lines, carried out from the executions, kept per
// branch, kind and period, and recomputed under exactly its own key.
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "reports/engine/TcmIncome.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::reports {
namespace {

// Checks that TCM fees are stored under a key of branch, kind, first day and last day, and shown
// per department with an ordered and an executed amount side by side. SetUp fills the tables, each
// test calls compute for its keys, and shown reads the result back as sorted text. A period shows
// nothing until compute has run for exactly that period, so the order of compute, added lines and
// shown matters. Kind "0" fills the ordered amount and kind "1" the executed one; branch "0"
// covers both departments, branch "2" just 推拿科.
class TcmIncomeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYJC00) VALUES ('1', '本院'), ('2', '分院')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (8501, '针灸科', '1', '1'), (8502, '推拿科', '1', '2')"));
        save.exec(S("INSERT INTO BM_ZYTS (ID00, MC0000) VALUES ('T1', '艾灸')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, GJBM00) VALUES (8601, '艾灸', 'T1'), (8602, '普通', NULL)"));
        addLine(save, 1, 8601, 50, 8501, "T1", "20261210");
        addLine(save, 2, 8601, 20, 8502, "T1", "20261211");
        addLine(save, 3, 8602, 100, 8501, nullptr, "20261210");
        addLine(save, 4, 8601, 30, 8501, "T1", "20261120");
        // Order 1 (charged, 2 ordered, line 2 x 25.00): executed twice at 针灸科 and once at 推拿科;
        // order 2 is not charged; order 3 has no ordered quantity.
        save.exec(S("INSERT INTO YJ_YW0000 (YJDJH0, SFDJH0, SL0000) VALUES (1, 900, 2), (2, 0, 1), (3, 901, 0)"));
        // Each execution of order 1 is worth 2 x 25 / 2 = 25 yuan. The 99 on orders 2 and 3 would
        // stand out in a sum if either order were counted.
        save.exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, SFXMID, SL0000, JJJE00, SFCS00) VALUES (1, 1, 8601, 2, 25, 1), "
                    "(2, 2, 8601, 1, 99, 1), (3, 3, 8601, 1, 99, 1)"));
        save.exec(S("INSERT INTO YJ_YWZXJL (YJDJH0, ZXRQ00, ZXKSBH, ZXCS00) VALUES (1, '20261212', 8501, 1), (1, '20261213', 8501, 1), "
                    "(1, '20261213', 8502, 1), (2, '20261213', 8501, 1), (3, '20261213', 8501, 1)"));
        save.commit();
    }
    static void addLine(db::SaveScope& save, int n, qint64 item, int amount, int dept, const char* tcm, const char* date)
    {
        // The bound n serves as both DJH000 and MXID00, so n = 5 gives 8605 in both columns.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, GJBM00, CZRQ00) VALUES (:n, :n, :xm, :je, :ks, :gj, :rq)"),
                  {{S("n"), 8600 + n}, {S("xm"), item}, {S("je"), Money::fromYuan(amount)}, {S("ks"), dept},
                   {S("gj"), tcm ? db::Value(S(tcm)) : db::Value()}, {S("rq"), S(date)}});
    }
    QStringList shown(const QString& branch, const char* from, const char* to)
    {
        QStringList out;
        for (const db::Row& r : TcmIncome(db()).show(branch, S("本院"), S(from), S(to)))
            out << r.str(u"KSMC00") + u' ' + r.money(u"KDJE00").toString() + u' ' + r.money(u"ZXJE00").toString();
        // Sorting frees the comparisons from the order in which show returns its rows; 推拿科 then
        // comes before 针灸科 by code point.
        out.sort();
        return out;
    }
};

TEST_F(TcmIncomeTest, OrderingAndExecutingFillTheSameDepartmentRows)
{
    TcmIncome tcm(db());
    const TcmIncome::Key ordered{S("0"), S("0"), S("20261201"), S("20261231")};
    EXPECT_FALSE(tcm.stored(ordered));
    tcm.compute(ordered);
    EXPECT_TRUE(tcm.stored(ordered));
    EXPECT_EQ(shown(S("0"), "20261201", "20261231"), (QStringList{S("推拿科 20.00 0.00"), S("针灸科 50.00 0.00")}));
    // Two executions give 针灸科 50 and one gives 推拿科 25, while the ordered 50 and 20 stay as they
    // were.
    tcm.compute({S("0"), S("1"), S("20261201"), S("20261231")});
    EXPECT_EQ(shown(S("0"), "20261201", "20261231"), (QStringList{S("推拿科 20.00 25.00"), S("针灸科 50.00 50.00")}));
    // A period is shown only as it was computed.
    EXPECT_TRUE(shown(S("0"), "20261201", "20261230").isEmpty());
}

TEST_F(TcmIncomeTest, ARecomputeReplacesOnlyItsOwnKey)
{
    TcmIncome tcm(db());
    tcm.compute({S("0"), S("0"), S("20261201"), S("20261215")});
    tcm.compute({S("2"), S("0"), S("20261201"), S("20261231")});
    tcm.compute({S("0"), S("0"), S("20261201"), S("20261231")});
    {
        db::SaveScope save(db());
        // Dated the 20th, this line lies outside the half-month key, and its department is not in
        // branch "2". The full month alone grows, from 50 to 57.
        addLine(save, 5, 8601, 7, 8501, "T1", "20261220");
        save.commit();
    }
    tcm.compute({S("0"), S("0"), S("20261201"), S("20261231")});
    EXPECT_EQ(shown(S("0"), "20261201", "20261231"), (QStringList{S("推拿科 20.00 0.00"), S("针灸科 57.00 0.00")}));
    // The first half of the month and the branch's own result are kept as they were.
    EXPECT_EQ(shown(S("0"), "20261201", "20261215"), (QStringList{S("推拿科 20.00 0.00"), S("针灸科 50.00 0.00")}));
    EXPECT_EQ(shown(S("2"), "20261201", "20261231"), (QStringList{S("推拿科 20.00 0.00")}));
    // Two rows for the half month, one for branch "2" and two for the full month make 5. A
    // recompute that added rows instead of replacing them would leave 7.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_ZYTSLF")).toInt(), 5);
}

} // namespace
} // namespace his::reports
