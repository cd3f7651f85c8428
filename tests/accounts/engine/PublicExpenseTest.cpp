// A contracted unit's public-expense fees settled once in a summary settlement, and public-medical
// cost rows split into a new row with the next serial of its day and cashier.
#include "accounts/engine/PublicExpense.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace his::accounts {
namespace {

Money expYuan(const char* t) { return *Money::parse(QString::fromUtf8(t)); }

class PublicExpenseTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWMC00, SFYX00) VALUES (61, '港务集团', 'Y'), (62, '纺织厂', 'Y')"));
        db().exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (2, '检查费', '02'), (3, '卡费', '03')"));
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (11, '阿莫西林', 1), (12, 'CT', 2), (99, '就诊卡', 3)"));
        // 901 public expense of unit 61; 902 (class 1) and 903 (class 3) of the same unit; 904 of unit 62.
        const struct {
            qint64 id;
            int fee;
            qint64 unit;
        } patients[] = {{901, 2, 61}, {902, 1, 61}, {903, 3, 61}, {904, 2, 62}};
        for (const auto& p : patients)
            db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, TYDWID) VALUES (:id, :bl, '病人', :fb, :dw)"),
                      {{S("id"), p.id}, {S("bl"), S("B%1").arg(p.id)}, {S("fb"), p.fee}, {S("dw"), p.unit}});
        save.commit();
    }
    // Bills numbered apart from what the bill sequence hands out.
    void bill(qint64 no, qint64 patient, std::initializer_list<std::tuple<qint64, const char*, const char*, const char*, const char*>> lines,
              const char* date = "20261214")
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, CZRQ00, CZSJ00, CZYXM0) VALUES (:no, 0, :br, :rq, '10:00:00', '张收费')"),
                  {{S("no"), 800000 + no}, {S("br"), patient}, {S("rq"), S(date)}});
        for (const auto& [item, total, self, account, reduction] : lines)
            db().exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, HJJE00, ZFJE00, JZJE00, GFJE00, CZRQ00, CZSJ00) "
                        "VALUES (:no, :xm, 'x', :hj, :zf, :jz, :gf, :rq, '10:00:00')"),
                      {{S("no"), 800000 + no}, {S("xm"), item}, {S("hj"), expYuan(total)}, {S("zf"), expYuan(self)}, {S("jz"), expYuan(account)},
                       {S("gf"), expYuan(reduction)}, {S("rq"), S(date)}});
        save.commit();
    }
    void seedFees()
    {
        bill(1, 901, {{11, "10", "1", "9", "0"}, {12, "5.50", "0", "5", "0.50"}, {99, "2", "2", "0", "0"}});
        bill(2, 901, {{11, "-3", "0", "-3", "0"}});
        bill(3, 902, {{11, "100", "100", "0", "0"}});
        bill(4, 903, {{11, "200", "0", "200", "0"}});
        bill(5, 904, {{11, "300", "0", "300", "0"}});
        bill(6, 901, {{11, "400", "0", "400", "0"}}, "20261101");
    }
    const UnitFeeRange range{61, S("20261201"), S("20261231"), 99};
};

// The settlement's totals and item lines are the sums of the listed lines; the class 1 and 3
// patients, other units, other dates and the card fee stay out; a second run finds nothing.
TEST_F(PublicExpenseTest, TheSettlementEqualsTheListedLinesAndSettlesThemOnce)
{
    seedFees();
    const db::ResultSet lines = UnitFeeLines(db(), range);
    ASSERT_EQ(lines.size(), 3);
    const UnitFeeTotals t = SumUnitFees(lines);
    EXPECT_EQ(t.total, expYuan("12.50"));
    EXPECT_EQ(t.self, expYuan("1"));
    EXPECT_EQ(t.account, expYuan("11"));
    EXPECT_EQ(t.reduction, expYuan("0.50"));
    const db::ResultSet summary = UnitItemSummary(db(), range, t.total);
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary[0].str(u"XMMC00"), S("合计"));
    EXPECT_EQ(summary[1].money(u"JE0000"), expYuan("7"));
    EXPECT_EQ(summary[2].money(u"JE0000"), expYuan("5.50"));

    const UnitSettlement done = SettleUnitFees(db(), range, 1001);
    ASSERT_GT(done.number, 0);
    const SummaryReceipt r = ReadSummarySettlement(db(), done.number);
    EXPECT_EQ(r.unitName, S("港务集团"));
    EXPECT_EQ(r.total, expYuan("12.50"));
    EXPECT_EQ(r.account, expYuan("11"));
    EXPECT_EQ(r.reduction, expYuan("0.50"));
    EXPECT_EQ(r.from, S("20261201"));
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].name, S("西药费"));
    EXPECT_EQ(r.items[0].amount, expYuan("7"));
    EXPECT_EQ(r.items[1].amount, expYuan("5.50"));
    // The bills are marked with exactly what was settled: the card fee they held is left out of
    // the settlement and stays open on a bill of its own, to be settled later.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = :no"), {{S("no"), -done.number}}).toInt(), 2);
    EXPECT_EQ(db().queryValue(S("SELECT SUM(m.HJJE00) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.JZDH00 = :no"),
                              {{S("no"), -done.number}})
                  .toMoney(),
              r.total);
    const db::ResultSet card = db().query(S("SELECT b.JZDH00, b.HJJE00, b.ZFJE00, b.BRID00 FROM SF_FYMX00 m JOIN SF_BRFY00 b "
                                            "ON b.DJH000 = m.DJH000 WHERE m.XMBH00 = 99"));
    ASSERT_EQ(card.size(), 1);
    EXPECT_EQ(card.first().integer(u"JZDH00"), 0);
    EXPECT_EQ(card.first().money(u"HJJE00"), expYuan("2"));
    EXPECT_EQ(card.first().money(u"ZFJE00"), expYuan("2"));
    EXPECT_EQ(card.first().integer(u"BRID00"), 901);
    EXPECT_TRUE(UnitFeeLines(db(), range).empty());
    EXPECT_EQ(SettleUnitFees(db(), range, 1001).number, 0);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_TYBRJZ")).toInt(), 1);
}

// Two stations settling the same unit at once: one settlement, the fees counted once.
TEST_F(PublicExpenseTest, TwoStationsSettleTheSameFeesOnce)
{
    seedFees();
    std::atomic<int> settled{0};
    test::runStations(2, [&](db::Connection& c, int) {
        if (SettleUnitFees(c, range, 1001).number > 0)
            settled++;
    });
    EXPECT_EQ(settled.load(), 1);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_TYBRJZ")).toInt(), 1);
    EXPECT_EQ(db().queryValue(S("SELECT SUM(TYXMJE) FROM SF_TYJZMX")).toMoney(), expYuan("12.50"));
}

class PublicMedicalSplitTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00, YYBH00, RQ0000, XM0000, YLZH00, ZYF000, XYF000, ZLF000, "
                    "HJJE00, GRZFJE, ZFBL00) VALUES (:s, 801, 1001, 5, 'H1', '20261214', '甲', 'A123', 30, 20, 10, 60, 60, 0.1)"),
                  {{S("s"), old}});
        save.commit();
    }
    db::Row row(const QString& serial)
    {
        const db::ResultSet r = db().query(S("SELECT * FROM SF_GYBB00 WHERE SXH000 = :s"), {{S("s"), serial}});
        EXPECT_EQ(r.size(), 1) << serial.toStdString();
        return r.empty() ? db::Row() : r.first();
    }
    const QString old = S("20261214ZHANG019");
};

// Moving the row's whole medicine fees leaves 0 in the old row; both rows sum to the original.
TEST_F(PublicMedicalSplitTest, MovingTheWholeFeesLeavesZeroAndKeepsTheSum)
{
    const FeeSplit s = SplitCostRow(db(), old, expYuan("30"), expYuan("20"));
    ASSERT_TRUE(s.refusal.isEmpty()) << s.refusal.toStdString();
    EXPECT_EQ(s.newSerial, S("20261214ZHANG020"));
    const db::Row a = row(old), b = row(s.newSerial);
    EXPECT_EQ(a.money(u"ZYF000"), Money());
    EXPECT_EQ(a.money(u"XYF000"), Money());
    EXPECT_EQ(a.money(u"HJJE00"), expYuan("10"));
    EXPECT_EQ(b.money(u"HJJE00"), expYuan("50"));
    EXPECT_EQ(b.money(u"GRZFJE"), expYuan("50"));
    EXPECT_EQ(a.money(u"HJJE00") + b.money(u"HJJE00"), expYuan("60"));
    EXPECT_EQ(b.str(u"YSXH00"), old);
    EXPECT_EQ(b.str(u"YLZH00"), S("A123"));
    EXPECT_EQ(b.integer(u"JKDH00"), 5);
}

// 0 and 0 still makes a row of 0; amounts above the row's or below zero write nothing.
TEST_F(PublicMedicalSplitTest, EdgesOfTheSplit)
{
    const FeeSplit zero = SplitCostRow(db(), old, Money(), Money());
    ASSERT_TRUE(zero.refusal.isEmpty());
    EXPECT_EQ(row(zero.newSerial).money(u"HJJE00"), Money());
    EXPECT_EQ(row(old).money(u"HJJE00"), expYuan("60"));
    const struct {
        const char* chinese;
        const char* western;
        const char* refusal;
    } refused[] = {{"30.01", "0", "你输入的中药费大于所要拆分的记录的中药费金额"},
                   {"0", "20.01", "你输入的西药费大于所要拆分的记录的西药费金额"},
                   {"-1", "0", "拆分金额不能为负数!"}};
    for (const auto& k : refused)
        EXPECT_EQ(SplitCostRow(db(), old, expYuan(k.chinese), expYuan(k.western)).refusal, S(k.refusal)) << k.chinese;
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GYBB00")).toInt(), 2);
    EXPECT_EQ(row(old).money(u"ZYF000"), expYuan("30"));
}

// Two splits of one row the same day, and a split beside a fee-window bill of the same cashier,
// get distinct serials.
TEST_F(PublicMedicalSplitTest, SplitsAndBillsOfOneDayGetDistinctSerials)
{
    std::set<QString> serials{old};
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int) { SplitCostRow(c, old, expYuan("1"), expYuan("1")); }), 0);
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_GYBRFYBB_RZ0000"));
        p.set(S("AS_SXH000"), S("20261214ZHANG001"));
        p.set(S("AS_SFYJK0"), S("1"));
        p.set(S("AD_BRID00"), 801);
        p.set(S("AD_CZY000"), 1001);
        p.execProc();
        save.commit();
    }
    const FeeSplit third = SplitCostRow(db(), old, expYuan("1"), Money());
    ASSERT_TRUE(third.refusal.isEmpty());
    for (const db::Row& r : db().query(S("SELECT SXH000 FROM SF_GYBB00")))
        serials.insert(r.str(u"SXH000"));
    EXPECT_EQ(serials, (std::set<QString>{old, S("20261214ZHANG020"), S("20261214ZHANG021"), S("20261214ZHANG022"),
                                          S("20261214ZHANG023")}));
    EXPECT_EQ(row(old).money(u"ZYF000"), expYuan("27"));
}

} // namespace
} // namespace his::accounts
