// The cashiers' cash income audit: cash by receipt kind per cashier, refunds and the cash to hand
// in, the columns named and hidden by the choices, and a hand-in slip's period.
#include "closing/engine/CashAudit.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::closing {
namespace {

// Seeds one set of payments that the tests read through RunCashAudit. Cashier 2001 has cash of
// both receipt kinds, a refund, an advance and a non-cash payment; 2002 has no cash, 2003 nets to
// zero, and 2004 sits in another branch. Changing a seeded amount shifts several expected totals
// at once.
class CashAuditTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (11, '收费处', '100001'), (12, '分院收费处', '100002')"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (2001, 'zs', '张三', 11), (2002, 'ls', '李四', 11), "
                    "(2003, 'ww', '王五', 11), (2004, 'zl', '赵六', 12)"));
        db().exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES ('1', '收费收据'), ('2', '挂号单')"));
        // The only receipt on file, of kind 2. Payments without a receipt are expected under kind
        // 1.
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PLBH00) VALUES (501, '2')"));
        struct P {
            qint64 id, cashier;
            const char *date, *time;
            int mode, accountClass;
            const char *amount, *refund;
            qint64 receipt, slip;
        };
        // Mode 1 is what the expectations count as cash, class 5 the advance, refund "1" a
        // returned payment. For cashier 2001 on 1 March: 100 + 20 - 30 - 40 = 50 to hand in, with
        // the 50 paid by mode 8 left out. Payment 9 falls on the next day, so its 999 would show
        // at once if the period were ignored.
        const P payments[] = {
            {1, 2001, "20260301", "09:00:00", 1, 2, "100", "0", 0, 77},   {2, 2001, "20260301", "10:00:00", 1, 2, "20", "0", 501, 77},
            {3, 2001, "20260301", "11:00:00", 1, 2, "-30", "1", 0, 77},  {4, 2001, "20260301", "12:00:00", 8, 2, "50", "0", 0, 77},
            {5, 2001, "20260301", "13:00:00", 1, 5, "40", "0", 0, 77},   {6, 2002, "20260301", "09:30:00", 8, 2, "70", "0", 0, 0},
            {7, 2003, "20260301", "10:30:00", 1, 2, "10", "0", 0, 0},    {8, 2003, "20260301", "10:40:00", 1, 2, "-10", "1", 0, 0},
            {9, 2001, "20260302", "08:00:00", 1, 2, "999", "0", 0, 0},   {10, 2004, "20260301", "09:00:00", 1, 2, "5", "0", 0, 0}};
        for (const P& p : payments)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JFCZY0, JFBZ00, PJH000, JKBID0) "
                        "VALUES (:id, 1, :lb, :je, :rq, :sj, :fs, :czy, :bz, :pj, :jk)"),
                      {{S("id"), p.id},
                       {S("lb"), p.accountClass},
                       {S("je"), *Money::parse(S(p.amount))},
                       {S("rq"), S(p.date)},
                       {S("sj"), S(p.time)},
                       {S("fs"), p.mode},
                       {S("czy"), p.cashier},
                       {S("bz"), S(p.refund)},
                       {S("pj"), p.receipt ? db::Value(p.receipt) : db::Value()},
                       {S("jk"), p.slip}});
        save.commit();
    }
    // The window of 1 March from 08:00 to 17:00 takes in every seeded payment but number 9. Tests
    // change the returned query to vary one choice at a time.
    CashAuditQuery day(const char* cashier = AllCashiers)
    {
        CashAuditQuery q;
        q.fromDate = q.toDate = QDate(2026, 3, 1);
        q.fromTime = QTime(8, 0);
        q.toTime = QTime(17, 0);
        q.cashier = S(cashier);
        return q;
    }
    // Field names match without regard to case. The pointer refers into r.columns, so the result
    // must outlive it; it is null when no field matches.
    static const CashAuditColumn* column(const CashAuditResult& r, const char* field)
    {
        for (const CashAuditColumn& c : r.columns)
            if (c.field.compare(S(field), Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
    // Keeps only visible columns whose field starts with GHKS, in result order, so the total and
    // remark columns are not counted among the cashiers.
    static QStringList shownCaptions(const CashAuditResult& r)
    {
        QStringList out;
        for (const CashAuditColumn& c : r.columns)
            if (c.visible && c.field.toUpper().startsWith(S("GHKS")))
                out << c.caption;
        return out;
    }
    // The amount of an item row in the column captioned `caption`.
    static Money amount(const CashAuditResult& r, const char* item, const char* caption)
    {
        // The column's position also indexes the row's values, so columns and values must be in
        // the same order. The name may be a caption or an upper-case field, and the last match
        // wins. With no match the amount is zero, while a missing row fails the test.
        int index = -1;
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].caption == S(caption) || (r.columns[i].field.toUpper() == S(caption)))
                index = int(i);
        for (const db::Row& row : r.rows)
            if (row.str(u"GHRQ00") == S(item))
                return index < 0 ? Money() : row.at(index).toMoney();
        ADD_FAILURE() << "no row " << item;
        return {};
    }
    static Money yuan(const char* t) { return *Money::parse(QString::fromUtf8(t)); }
};

// Every cashier: cash by receipt kind, refunds apart, card payments left out, and the advance
// passed to the finance office taken off the cash to hand in as the hand-in takes it off; a
// column whose cash nets to zero is hidden while only cashiers with amounts are asked for.
TEST_F(CashAuditTest, AllCashiersShowTheirCashByKindAndTheCashToHandIn)
{
    const CashAuditResult r = RunCashAudit(db(), day());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(shownCaptions(r), (QStringList{S("张三"), S("赵六")})) << "王五's cash nets to zero; 李四 took none";
    // One row each for the two receipt kinds, the refunds, the advance and the cash to hand in.
    ASSERT_EQ(r.rows.size(), 5);
    EXPECT_EQ(amount(r, "(1)收费收据现金", "张三"), yuan("100"));
    EXPECT_EQ(amount(r, "(2)挂号单现金", "张三"), yuan("20"));
    EXPECT_EQ(amount(r, "票据退款", "张三"), yuan("-30"));
    EXPECT_EQ(amount(r, "现金预交", "张三"), yuan("-40"));
    EXPECT_EQ(amount(r, "实交现金", "张三"), yuan("50"));
    EXPECT_EQ(amount(r, "实交现金", "赵六"), yuan("5"));
    // The total column adds the shown cashiers: 50 + 5.
    EXPECT_EQ(amount(r, "实交现金", "合计"), yuan("55"));
    EXPECT_TRUE(column(r, "XMHJ00")->visible);
    EXPECT_EQ(column(r, "XMHJ00")->width, 13);
    EXPECT_FALSE(column(r, "BEIZHU")->visible);
    EXPECT_FALSE(column(r, "DYID00")->visible);
    EXPECT_FALSE(column(r, "BEIZH1")->visible);
    EXPECT_EQ(column(r, "GHRQ00")->caption, S("项目名称"));
    EXPECT_TRUE(column(r, "GHKS01")->money);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0) << "the scratch batch is rolled back";
    // The audit must leave no save open on the connection, or later work would run inside it.
    EXPECT_FALSE(db().inSave());
}

TEST_F(CashAuditTest, TheChoicesChangeColumnsBranchAndFormula)
{
    CashAuditQuery every = day();
    // Brings back 李四, who has only a mode 8 payment, and 王五, whose 10 and -10 cancel out.
    every.withAmountsOnly = false;
    const CashAuditResult all = RunCashAudit(db(), every);
    EXPECT_EQ(shownCaptions(all).size(), 4) << "every cashier with a payment, cash or not";

    CashAuditQuery branch = day();
    branch.branch = S("100002");
    // Only 赵六 belongs to department 12, which carries the branch code 100002.
    EXPECT_EQ(shownCaptions(RunCashAudit(db(), branch)), (QStringList{S("赵六")}));

    CashAuditQuery formula = day();
    formula.byFormula = true;
    const CashAuditResult f = RunCashAudit(db(), formula);
    // 50 less the 20 on receipt 501.
    EXPECT_EQ(amount(f, "实交现金", "张三"), yuan("30")) << "the registration slips' cash is left out";

    // A single cashier is named as name, underscore and the XKH000 code. The amounts then stand in
    // one column captioned 金额, so the total column is hidden and the remark column appears.
    const CashAuditResult one = RunCashAudit(db(), day("张三_zs"));
    EXPECT_EQ(shownCaptions(one), (QStringList{S("金额")}));
    EXPECT_FALSE(column(one, "XMHJ00")->visible);
    EXPECT_TRUE(column(one, "BEIZHU")->visible);
    EXPECT_EQ(column(one, "BEIZHU")->caption, S("备注"));
    EXPECT_EQ(amount(one, "实交现金", "金额"), yuan("50"));

    const CashAuditResult blank = RunCashAudit(db(), day(" "));
    EXPECT_EQ(shownCaptions(blank).size(), 2) << "a blank cashier counts as every cashier";
}

TEST_F(CashAuditTest, ARefusedPeriodComesBackAsTheProceduresMessage)
{
    CashAuditQuery q = day();
    // A null date is refused through the result's message rather than an exception, with no rows
    // and no save left open.
    q.fromDate = QDate();
    const CashAuditResult r = RunCashAudit(db(), q);
    EXPECT_EQ(r.refusal, S("统计时间不正确!"));
    EXPECT_TRUE(r.rows.empty());
    EXPECT_FALSE(db().inSave());
}

// A hand-in slip fixes the period to its payments' first and last time and its cashier; the
// audit of that period equals the cash the slip marked, per receipt kind.
TEST_F(CashAuditTest, AHandInSlipFixesPeriodAndCashier)
{
    // Slip 77 marks payments 1 to 5, so the period runs from 09:00 to 13:00, the times of the
    // first and the last. No payment carries slip 78, which therefore gives no period.
    const std::optional<HandInSlipPeriod> p = CashAuditSlipPeriod(db(), 77);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->fromDate, QDate(2026, 3, 1));
    EXPECT_EQ(p->fromTime, QTime(9, 0));
    EXPECT_EQ(p->toTime, QTime(13, 0));
    EXPECT_EQ(p->cashier, S("张三_zs"));
    EXPECT_FALSE(CashAuditSlipPeriod(db(), 78));
    CashAuditQuery q;
    q.fromDate = p->fromDate;
    q.toDate = p->toDate;
    q.fromTime = p->fromTime;
    q.toTime = p->toTime;
    q.cashier = p->cashier;
    const CashAuditResult r = RunCashAudit(db(), q);
    // Takes the slip's cash by receipt kind straight from the payments, without the advance and
    // the refund, as the audit shows those in rows of their own. The groups are 100 for kind 1 and
    // 20 for kind 2; COALESCE puts payments without a receipt under kind 1.
    const db::ResultSet marked =
        db().query(S("SELECT COALESCE(q.PLBH00, '1') AS KIND, SUM(j.JFJE00) AS JE FROM SF_BRJFB0 j LEFT JOIN SF_PJSYQK q ON q.PJH000 = j.PJH000 "
                     "WHERE j.JKBID0 = 77 AND j.ZFFS00 = 1 AND j.JFLBID <> 5 AND j.JFBZ00 = '0' GROUP BY COALESCE(q.PLBH00, '1')"));
    ASSERT_EQ(marked.size(), 2);
    for (const db::Row& m : marked) {
        const QString item = m.str(u"KIND") == u"2" ? S("(2)挂号单现金") : S("(1)收费收据现金");
        EXPECT_EQ(amount(r, item.toUtf8().constData(), "金额"), m.money(u"JE")) << item.toStdString();
    }
    // The cash the slip asks: its cash receipts and refunds less the advance it marked.
    const Money asked = db().queryValue(S("SELECT SUM(CASE WHEN JFLBID = 5 THEN -JFJE00 ELSE JFJE00 END) FROM SF_BRJFB0 "
                                          "WHERE JKBID0 = 77 AND ZFFS00 = 1"))
                            .toMoney();
    EXPECT_EQ(asked, yuan("50"));
    EXPECT_EQ(amount(r, "实交现金", "金额"), asked);
}

} // namespace
} // namespace his::closing
