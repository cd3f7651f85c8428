// Reductions and discounts of unsettled fees per line, in a batch and on the total, and the
// approver's reductions by invoice item on charged and uncharged items.
#include "refunds/engine/FeeReduction.h"
#include "refunds/engine/ReductionApproval.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace his::refunds {
namespace {

// The SQL texts below spell the patient, cashier and approver ids as the literals 7601, 61 and 62,
// so a constant cannot be changed alone: the rows of SetUp, the insert in bill and the queries
// have to change with it.
constexpr qint64 CutPatient = 7601;
constexpr qint64 CutVisit = 76;
constexpr qint64 CutCashier = 61;
constexpr qint64 CutApprover = 62;

// The parse result is dereferenced unchecked, so the text must be a valid amount. A sign is
// allowed: one test passes "-50.01" to build a negative line.
Money cutYuan(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// One object stands in for both hook interfaces and keeps what it is told in call order, so a test
// can compare the whole list and so prove that nothing else was shown. The card check agrees with
// any card and leaves no entry.
class CutHooks : public ReductionHooks, public ApprovalHooks {
public:
    QStringList calls;
    // Employee 62 is in SetUp's rows and is not the cashier, so this default passes the approver
    // check. Tests reset it for no approver or put the cashier here to be refused.
    std::optional<ReductionApprover> who = ReductionApprover{CutApprover, S("李批准")};
    bool cardMatchesPatient(const QString&) override { return true; }
    std::optional<ReductionApprover> approver() override
    {
        // The request is noted before the answer is given, so it is listed also when there is no
        // approver to return.
        calls << S("approver");
        return who;
    }
    // The entry is the prefix, caption and message joined as "form:caption|message"; the third
    // argument is dropped, so no test can check it.
    void showForm(const QString& caption, const QString& message, const QString&) override { calls << S("form:") + caption + u'|' + message; }
    void showDbError(const QString& caption, const QString& message, const QString&) override
    {
        calls << S("dberror:") + caption + u'|' + message;
    }
};

// Base of all reduction tests here: SetUp lays down one set of master data, the helpers add
// unsettled bills and read the totals back from the tables, so a check rests on what was stored
// and not on what an engine object remembers.
class ReductionTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // Both the operator and the approver must exist as employees. Id 99 must stay absent,
        // since the approver test uses it as an unknown employee.
        run("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, DLMM00) VALUES (61, 'J61', '王收费', '1', 'x'), "
            "(62, 'J62', '李批准', '1', 'x')");
        run("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (3, '医保')");
        run("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0'), ('1', 3, '市医保', '1', '0')");
        // The second patient is in the insured category 3, the first in the self-paying category
        // 1; the search test depends on that difference.
        run("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, BRCSRQ) VALUES "
            "(7601, 'B7601', '周减免', '女', 1, '0', '19700101'), (7602, 'B7602', '吴医保', '男', 3, '1', '19700101')");
        run("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('K7601', 7601, '1'), ('K7602', 7602, '1')");
        // Patient 7602 gets no visit here and no bill later, so a search that does accept him
        // still ends without fees.
        run("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, SFYY00, YBGHH0, GHYXTS) VALUES "
            "(76, 'R7601', 7601, 1, '20261214', '08:00:00', 'N', '0', 1)");
        run("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '检查费', '01'), (2, '治疗费', '02')");
        // The JMJE00 of item 101 is the 5.00 the adjust window holds a raised reduction against.
        // Items 901, 902 and 909 are the ones reductions are posted under, and the tests look for
        // their lines by these ids.
        run("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, FLAG00, JMJE00) VALUES (101, 'B超', 1, '1', 5), (102, '换药', 2, '1', 0), "
            "(901, '检查减免', 1, '1', 0), (902, '治疗减免', 2, '1', 0), (900, '总额减免', 0, '1', 0), (909, '项目总额减免费', 0, '1', 0)");
        // Ties each reduction item to an invoice item: a grant on invoice item 1 is posted as 901,
        // one on invoice item 2 as 902.
        run("INSERT INTO BM_JMXMSX (SFXMID, FPXMID, JMYXSX) VALUES (901, 1, 1), (902, 2, 2), (900, 0, 3)");
    }
    // Commits its own save, so the change is stored before the next statement of the test. That is
    // what lets a test call it between opening a window and using it, as if another desk had
    // written.
    void run(const char* sql, const db::Params& p = {})
    {
        db::SaveScope save(db());
        db().exec(S(sql), p);
        save.commit();
    }
    // Also used for COUNT queries, where a count of zero compares equal to an empty Money.
    Money money(const char* sql, const db::Params& p = {}) { return db().queryValue(S(sql), p).toMoney(); }
    session::Operator cashier() const { return {CutCashier, S("王收费"), 301, S("J61")}; }

    // One unsettled bill of the visit with a line per amount (item 101 unless given).
    void bill(const std::vector<const char*>& amounts, qint64 item = 101)
    {
        // Lines and bill header go into one save, so a failed insert cannot leave lines without
        // their bill.
        db::SaveScope save(db());
        const qint64 djh = db().nextValue(S("SQ_SF_BRJFB0_DJH000"));
        Money total;
        for (const char* a : amounts) {
            // The header total is summed from the same amounts as the lines and inserted last, so
            // bill and lines agree from the start; visitSelfPaid checks that this still holds
            // after each reduction.
            total += cutYuan(a);
            // Each line has count 1, and its price, total and self-paid amount are equal, with
            // nothing reduced yet. An amount in a test is therefore exactly what can be taken off
            // that line.
            db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, "
                        "JMJE00, JMBZ00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, :item, :name, :je, 1, :je, :je, 0, 0, 1, 0, "
                        "'0', 'Z', '1', '20261214', '09:00:00')"),
                      {{S("djh"), djh},
                       {S("id"), db().nextValue(S("SQ_SF_FYMX00_MXID00"))},
                       {S("item"), item},
                       {S("name"), item == 101 ? S("B超") : S("换药")},
                       {S("je"), cutYuan(a)}});
        }
        // JZDH00 is 0 for an open bill, the condition the later sums filter on. The visit is fixed
        // at 76; a test that needs another visit moves the bill afterwards.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                    "YBDJH0, CZY000, CZYXM0, CZRQ00, CZSJ00) VALUES (:djh, 0, 1, 'R7601', 76, 7601, '周减免', 1, :hj, :hj, 0, 0, '0', 61, "
                    "'王收费', '20261214', '09:00:00')"),
                  {{S("djh"), djh}, {S("hj"), total}});
        save.commit();
    }
    // The lines' and the bills' self-paid sums agree, and what they add up to.
    Money visitSelfPaid()
    {
        // The filter is the patient and not one visit, so with two visits this is the sum over
        // both. The comparison is an EXPECT: a mismatch is reported, and the lines' sum is
        // returned all the same.
        const Money lines = money("SELECT SUM(m.ZFJE00) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.BRID00 = 7601");
        EXPECT_EQ(money("SELECT SUM(ZFJE00) FROM SF_BRFY00 WHERE BRID00 = 7601"), lines);
        return lines;
    }
    // runLineReduction takes positions in the loaded lines, not line ids, so the result fits only
    // the object it was built from and only until its lines are loaded again.
    std::vector<int> all(const FeeReduction& r)
    {
        std::vector<int> rows;
        for (int i = 0; i < int(r.lines().size()); ++i)
            rows.push_back(i);
        return rows;
    }
    // Fills what a reduction by amount needs, with a valid approver. For a ratio the caller sets
    // byRatio and percent on top, and the amount no longer counts.
    LineReductionEntry byAmount(const char* amount)
    {
        LineReductionEntry e;
        e.amount = cutYuan(amount);
        e.approver = {CutApprover, S("李批准")};
        e.reason = S("减免");
        e.approvalDate = S("20261214");
        return e;
    }
};

TEST_F(ReductionTest, ARatioIsTakenToTheFenRoundingHalfUp)
{
    struct Case {
        const char* total;
        int percent;
        const char* sent;
    };
    // Half of 12.35 is 6.175 and goes up to 6.18; half of 12.33 is 6.165 and goes up to 6.17; half
    // of 0.01 is 0.005 and becomes a whole 0.01. One percent of 3.00 is exactly 0.03 and needs no
    // rounding.
    for (const Case& c : {Case{"12.35", 50, "6.18"}, Case{"12.33", 50, "6.17"}, Case{"0.01", 50, "0.01"}, Case{"9.99", 100, "9.99"},
                          Case{"3.00", 1, "0.03"}}) {
        LineReductionEntry e;
        e.byRatio = true;
        e.percent = c.percent;
        EXPECT_EQ(FeeReduction::lineReduction(cutYuan(c.total), e), cutYuan(c.sent)) << c.total << " " << c.percent;
    }
    bill({"12.35"});
    FeeReduction r(db(), ask, cashier());
    ASSERT_TRUE(r.LoadPatientFees(S("K7601"), {}));
    CutHooks hooks;
    LineReductionEntry e = byAmount("0");
    e.byRatio = true;
    e.percent = 50;
    ASSERT_TRUE(r.runLineReduction({0}, e, hooks));
    EXPECT_EQ(money("SELECT JMJE00 FROM SF_FYMX00 WHERE DJH000 IN (SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = 7601)"), cutYuan("6.18"));
    // The rounding favours the reduction: 6.18 comes off 12.35 and 6.17 stays, so the two parts
    // still add up to the line.
    EXPECT_EQ(visitSelfPaid(), cutYuan("6.17"));
    // The approver is the employee, by his id, with his own name.
    EXPECT_EQ(db().queryValue(S("SELECT JMSHID FROM SF_FYMX00 WHERE JMBZ00 = '1'")).toInt(), CutApprover);
    EXPECT_EQ(db().queryValue(S("SELECT JMSHR0 FROM SF_FYMX00 WHERE JMBZ00 = '1'")).toString(), S("李批准"));
    // ReducibleTotal carries the opposite sign: 6.17 still payable reads as -6.17.
    EXPECT_EQ(r.ReducibleTotal(), -cutYuan("6.17"));
}

TEST_F(ReductionTest, ABatchIsAllLinesOrNone)
{
    // The 8.00 line comes first: it would be reduced before the 3.00 line is refused.
    bill({"8.00", "3.00", "9.00"});
    FeeReduction r(db(), ask, cashier());
    ASSERT_TRUE(r.LoadPatientFees(S("K7601"), {}));
    EXPECT_EQ(r.SelfPayTotal(), cutYuan("20"));
    CutHooks hooks;
    // 5.00 on each line: the 3.00 line cannot carry it, so no line is reduced, the 8.00 one neither.
    EXPECT_FALSE(r.runLineReduction(all(r), byAmount("5.00"), hooks));
    // The refusal is reported once for the batch, not once per line.
    EXPECT_EQ(hooks.calls, QStringList{S("form:操作失败|减免金额不能大于该费用明细未减免的金额!")});
    EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_FYMX00"), Money());
    EXPECT_EQ(visitSelfPaid(), cutYuan("20"));
    // 3.00 on each: every line reduced, the bill following its lines.
    hooks.calls.clear();
    // The 3.00 line is taken to exactly zero, which is allowed; 20.00 less three times 3.00 leaves
    // 11.00.
    EXPECT_TRUE(r.runLineReduction(all(r), byAmount("3.00"), hooks));
    EXPECT_TRUE(hooks.calls.isEmpty());
    EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_FYMX00"), cutYuan("9"));
    EXPECT_EQ(visitSelfPaid(), cutYuan("11"));
    // The lines are read without a reload, so a successful batch has to refresh the object's own
    // rows as well as the tables.
    for (const db::Row& l : r.lines())
        EXPECT_EQ(l.str(u"JMBZ00"), S("1"));
    // Nothing is left to reduce.
    ask.answer(Answer::Ok);
    // 11.00 is still payable at this point, yet no dialog is set up: each of the lines already
    // carries the reduction flag checked above.
    EXPECT_FALSE(r.startLineReduction(0, {0}));
    EXPECT_EQ(ask.last().text, S("病人没有必要进行免收操作!"));
}

TEST_F(ReductionTest, TheApproverIsAnotherEmployee)
{
    bill({"8.00"});
    FeeReduction r(db(), ask, cashier());
    ASSERT_TRUE(r.LoadPatientFees(S("K7601"), {}));
    // The operator himself, no id at all, and an id that is no employee. The name is the same
    // valid one each time, so it is the id that decides.
    for (qint64 id : {CutCashier, qint64(0), qint64(99)}) {
        // Fresh hooks for each id keep the exact comparison of the list from seeing the refusal of
        // the round before.
        CutHooks hooks;
        LineReductionEntry e = byAmount("1.00");
        e.approver = {id, S("李批准")};
        EXPECT_FALSE(r.runLineReduction({0}, e, hooks)) << id;
        EXPECT_EQ(hooks.calls, QStringList{S("form:操作失败|批准人必须是系统中的职工,且不能是操作员本人!")});
    }
    EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_FYMX00"), Money());
}

TEST_F(ReductionTest, TheLineDialogChecksItsEntry)
{
    bill({"10.00", "4.00"});
    FeeReduction r(db(), ask, cashier());
    ASSERT_TRUE(r.LoadPatientFees(S("K7601"), {}));
    const std::optional<LineReductionSetup> one = r.startLineReduction(0, {0});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->total, cutYuan("10"));
    EXPECT_EQ(one->kindFlag, S("1"));
    const std::optional<LineReductionSetup> both = r.startLineReduction(0, {0, 1});
    ASSERT_TRUE(both);
    // With several lines chosen the setup shows a batch title in place of an item name, and the
    // total is the sum of the choice, 10.00 + 4.00.
    EXPECT_EQ(both->itemName, S("批量减免"));
    EXPECT_EQ(both->total, cutYuan("14"));
    struct Case {
        const char* typed;
        const char* said;
    };
    // An empty expected text means the entry is accepted. Numbers finer than a fen, such as 5.0001
    // and 0.005, count as invalid and are not rounded. The line of 10.00 may be reduced by 10.00
    // but not by 10.01.
    for (const Case& c : {Case{"", "提示|请输入减免金额!"}, Case{"abc", "提示|您所输入的减免金额不是有效的数值,请重新输入!"},
                          Case{"5.0001", "提示|您所输入的减免金额不是有效的数值,请重新输入!"},
                          Case{"0.005", "提示|您所输入的减免金额不是有效的数值,请重新输入!"},
                          Case{"0", "提示|减免金额应为大于零的数值,请重新输入!"}, Case{"10.01", "form:操作失败|减免的累计金额不能大于原合计金额!"},
                          Case{"10.00", ""}}) {
        CutHooks hooks;
        ask.clear();
        // Refusals arrive by two ways: those written with "form:" go to the hooks, the others are
        // questions that need a scripted answer. The first letter tells them apart, and an
        // accepted entry needs no answer.
        if (*c.said && c.said[0] != 'f')
            ask.answer(Answer::Ok);
        const bool ok = r.checkLineEntry(*one, S("K7601"), S(c.typed), hooks);
        EXPECT_EQ(ok, !*c.said) << c.typed;
        if (*c.said && c.said[0] == 'f') {
            EXPECT_EQ(hooks.calls, QStringList{S(c.said)});
        } else if (*c.said) {
            EXPECT_EQ(ask.last().caption + u'|' + ask.last().text, S(c.said));
        }
    }
    // Above what the patient pays in all: refused.
    LineReductionSetup limited = *one;
    // 9.99 is below the line's own 10.00, so the entry passes the check against the line and can
    // only fail on the patient's limit.
    limited.selfPayLimit = cutYuan("9.99");
    CutHooks hooks;
    ask.answer(Answer::Ok);
    EXPECT_FALSE(r.checkLineEntry(limited, S("K7601"), S("10.00"), hooks));
    EXPECT_EQ(ask.last().text, S("减免金额超过可减免数值,请重新输入!"));
}

TEST_F(ReductionTest, TheTotalReductionStopsAtTheAvailableTotal)
{
    bill({"3.00", "8.00", "9.00"});
    FeeReduction r(db(), ask, cashier());
    ASSERT_TRUE(r.LoadPatientFees(S("K7601"), {}));
    CutHooks hooks;
    std::optional<TotalReductionSetup> s = r.startTotalReduction(0, true, hooks);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->available, cutYuan("20"));
    // A minute ahead of the engine's clock, so the question about an approval time in the past
    // does not come up in the calls that use it.
    const QDateTime later = his::clock().now().addSecs(60);
    // 0.01 more than available: refused by the dialog, and by the procedure when the dialog's figure was stale.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(r.confirmTotalReduction(*s, S("K7601"), S("20.01"), S("困难"), later, hooks));
    EXPECT_EQ(ask.last().text, S("您所输入的减免金额不能大于可减免的总额,请重新输入!"));
    TotalReductionSetup stale = *s;
    // Raising the window's own figure lets 20.01 past the dialog's check. The same text then comes
    // through the hooks as a failed operation and not as a question, which shows that the refusal
    // came from further down.
    stale.available = cutYuan("20.01");
    EXPECT_FALSE(r.confirmTotalReduction(stale, S("K7601"), S("20.01"), S("困难"), later, hooks));
    EXPECT_EQ(hooks.calls.last(), S("form:操作失败|您所输入的减免金额不能大于可减免的总额,请重新输入!"));
    EXPECT_EQ(visitSelfPaid(), cutYuan("20"));
    // An approval time before now asks first; No ends it.
    ask.answer(Answer::No);
    // The amount is the one accepted just below, so the No to the question on the time is the only
    // thing that stops this call.
    EXPECT_FALSE(r.confirmTotalReduction(*s, S("K7601"), S("20.00"), S("困难"), his::clock().now().addSecs(-60), hooks));
    // Exactly the available total: accepted, as one negative line of the total-reduction item.
    EXPECT_TRUE(r.confirmTotalReduction(*s, S("K7601"), S("20.00"), S("困难"), later, hooks));
    EXPECT_EQ(visitSelfPaid(), Money());
    // The original lines stay as they are; the new line of -20.00 brings the sum of the bills to
    // zero.
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE BRID00 = 7601"), Money());
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_FYMX00 WHERE XMBH00 = 909"), -cutYuan("20"));
    r.reload();
    ask.answer(Answer::Ok);
    EXPECT_FALSE(r.startTotalReduction(0, true, hooks));
    EXPECT_EQ(ask.last().text, S("该病人没有可减少的项目!"));
}

TEST_F(ReductionTest, PatientsAreFoundByModeAndTheTotalButtonByParameter)
{
    bill({"8.00"});
    FeeReduction r(db(), ask, cashier());
    ask.answer(Answer::Ok);
    // In the default mode an insured patient is not found at all. After the switch below the same
    // card gets one step further and fails only for want of fees.
    EXPECT_FALSE(r.LoadPatientFees(S("K7602"), {}));
    EXPECT_EQ(ask.last().text, S("查找不到该病人的信息或该病人的为医保病人,请重新输入条件查询!"));
    r.SetMode(S("优惠"));
    EXPECT_EQ(r.caption(), S("病人费用优惠处理"));
    EXPECT_FALSE(r.totalButtonShown());
    ask.answer(Answer::Ok);
    EXPECT_FALSE(r.LoadPatientFees(S("K7602"), {}));
    EXPECT_EQ(ask.last().text, S("该病人没有可以免收的费用!"));
    // With an empty card number the registration number finds the patient, here in the discount
    // mode set above.
    EXPECT_TRUE(r.LoadPatientFees({}, S("R7601")));
    run("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_FYYFNFAZEYF', 'Y', '999')");
    // Created after the parameter row is inserted, so that the row is there to be read. The object
    // is global, hence the reset below: left in place it would reach into later tests. The check
    // between them is an EXPECT, so the reset runs even when it fails.
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("999"));
    EXPECT_TRUE(r.totalButtonShown());
    session::gParameter.reset();
}

// ---- approval by invoice item ----

class ApprovalTest : public ReductionTest {
protected:
    ReductionApproval approval(ApprovalKind kind)
    {
        ReductionApproval a(db(), ask, cashier(), kind);
        // An EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
        // value. The range must hold SetUp's visit of 2026-12-14.
        EXPECT_TRUE(a.FindPatientVisits(S("K7601"), QDate(2026, 12, 1), QDate(2026, 12, 31)));
        return a;
    }
    // An uncharged order of the visit: one line of item 101 at `price` x `count`.
    void order(qint64 no, const char* price, int count)
    {
        db::SaveScope save(db());
        // SFDJH0 is 0 while the order is not charged; the tests on outdated windows set it to
        // another number to play a charge made meanwhile.
        db().exec(S("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, SFDJH0, KDKSBH, KDYSXM, KDRQ00, KDSJ00) VALUES "
                    "(:no, :no, 7601, 76, 'R7601', 0, 301, '钱医生', '20261214', '08:30:00')"),
                  {{S("no"), no}});
        // timesRatio counts in ten-thousandths, so a count of 1 is passed as 10000: 40.00 times 1
        // stays 40.00.
        const Money amount = cutYuan(price).timesRatio(qint64(count) * 10000);
        db().exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFCS00, JJJE00, ZFBL00, ZFJE00, JZJE00, GFJE00, JMJE00, CXBZ00) "
                    "VALUES (:id, :no, :no, 101, :sl, :price, 1, :je, 0, 0, 0, '0')"),
                  {{S("id"), no * 10}, {S("no"), no}, {S("sl"), count}, {S("price"), cutYuan(price)}, {S("je"), amount}});
        save.commit();
    }
};

TEST_F(ApprovalTest, AChargedInvoiceItemIsReducedUpToItsAmount)
{
    // Both lines are item 101 and fall under the first invoice item as 50.00; item 102 in the next
    // bill makes the second with 15.00.
    bill({"30.00", "20.00"});
    bill({"15.00"}, 102);
    ReductionApproval a = approval(ApprovalKind::Charged);
    ASSERT_EQ(a.invoiceItems().size(), 2u);
    EXPECT_EQ(a.VisitTotal(), cutYuan("65"));
    EXPECT_EQ(a.itemDetail(0).at(0).money(u"HJJE00"), cutYuan("50"));
    CutHooks hooks;
    // Ratio 1.01 refused; 1 reduces the whole item, by the approver's id.
    ask.type(S("1.01")).answer(Answer::Ok);
    EXPECT_FALSE(a.grant(GrantBasis::ItemRatio, 1, hooks));
    EXPECT_EQ(ask.last().caption + u'|' + ask.last().text, S("警告|减免比例应该在0~1之间,请重新操作!"));
    ask.type(S("1")).answer(Answer::Ok);
    EXPECT_TRUE(a.grant(GrantBasis::ItemRatio, 1, hooks));
    EXPECT_EQ(ask.last().text, S("费用减免成功！"));
    // A single entry after two attempts: the ratio of 1.01 was refused before an approver was
    // asked for.
    EXPECT_EQ(hooks.calls, QStringList{S("approver")});
    ASSERT_EQ(a.reducedItems().size(), 1u);
    EXPECT_EQ(a.reducedItems()[0].money(u"JE0000"), cutYuan("15"));
    EXPECT_EQ(a.VisitTotal(), cutYuan("50"));
    EXPECT_EQ(db().queryValue(S("SELECT JMSHID FROM SF_FYMX00 WHERE XMBH00 = 902")).toInt(), CutApprover);
    // The visit total plus 0.01 refused; a ratio of a third taken to the fen.
    ask.type(S("50.01")).answer(Answer::Ok);
    // A reduction of the total belongs to no invoice item, so the row is -1. The limit is the
    // 50.00 left after the first grant, not the original 65.00.
    EXPECT_FALSE(a.grant(GrantBasis::Total, -1, hooks));
    EXPECT_EQ(ask.last().text, S("总额减免金额不能大于该病人的总费用,请重新操作!"));
    ask.type(S("0.3333")).answer(Answer::Ok);
    EXPECT_TRUE(a.grant(GrantBasis::ItemRatio, 0, hooks));
    // 50.00 times 0.3333 is 16.665, rounded half up to 16.67. That leaves 33.33 for the visit, and
    // 15.00 + 16.67 makes the reduced total of 31.67.
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_FYMX00 WHERE XMBH00 = 901"), -cutYuan("16.67"));
    EXPECT_EQ(a.VisitTotal(), cutYuan("33.33"));
    EXPECT_EQ(a.reducedTotal(), cutYuan("31.67"));
    // Cancelling more than was reduced is refused; a part of it comes back.
    ask.type(S("16.68")).answer(Answer::Ok);
    // Row 0 is now the reduction of 16.67 on the first invoice item; the one of 15.00 held row 0
    // only while it was alone. Row numbers must be looked up again after each grant.
    EXPECT_FALSE(a.cancelReduction(0, hooks));
    EXPECT_EQ(ask.last().text, S("取消减免金额不能大于该发票项目已减免的金额,请重新操作!"));
    ask.type(S("6.67")).answer(Answer::Ok);
    EXPECT_TRUE(a.cancelReduction(0, hooks));
    // 16.67 less 6.67 leaves 10.00 reduced, and the visit pays 33.33 + 6.67 = 40.00.
    EXPECT_EQ(a.reducedItems()[0].money(u"JE0000"), cutYuan("10"));
    EXPECT_EQ(a.VisitTotal(), cutYuan("40"));
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE BRID00 = 7601 AND JZDH00 = 0"), cutYuan("40"));
    EXPECT_EQ(money("SELECT SUM(ZFJE00) FROM SF_FYMX00"), cutYuan("40"));
}

TEST_F(ApprovalTest, WithoutAnApproverNothingIsWritten)
{
    bill({"30.00"});
    ReductionApproval a = approval(ApprovalKind::Charged);
    CutHooks hooks;
    // With no approver the grant ends without a message, so only the amount is scripted.
    hooks.who.reset();
    ask.type(S("5"));
    EXPECT_FALSE(a.grant(GrantBasis::Total, -1, hooks));
    // The operator named as approver: refused by the procedure after a rollback.
    hooks.who = ReductionApprover{CutCashier, S("王收费")};
    ask.type(S("5"));
    EXPECT_FALSE(a.grant(GrantBasis::Total, -1, hooks));
    EXPECT_EQ(hooks.calls.last(), S("form:费用减免出错!|批准人必须是系统中的职工,且不能是操作员本人!"));
    // Only the bill made above is left: the refused grant must not leave a bill of its own behind.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00")).toInt(), 1);
}

TEST_F(ApprovalTest, UnchargedItemsAreReducedCancelledAndAdjusted)
{
    order(7701, "40.00", 1);
    ReductionApproval a = approval(ApprovalKind::Uncharged);
    ASSERT_EQ(a.invoiceItems().size(), 1u);
    EXPECT_EQ(a.VisitTotal(), cutYuan("40"));
    CutHooks hooks;
    ask.type(S("40.01")).answer(Answer::Ok);
    EXPECT_FALSE(a.grant(GrantBasis::ItemAmount, 0, hooks));
    EXPECT_EQ(ask.last().text, S("项目减免金额不能大于该病人该项目的总金额,请重新操作!"));
    ask.type(S("10")).answer(Answer::Ok);
    // 10.00 is more than the 5.00 allowed for item 101 and still passes: a grant is held against
    // the item's total, while the allowed amount counts in the adjust window further down.
    EXPECT_TRUE(a.grant(GrantBasis::ItemAmount, 0, hooks));
    ASSERT_EQ(a.reducedItems().size(), 1u);
    EXPECT_EQ(a.reducedItems()[0].money(u"JE0000"), cutYuan("10"));
    // JE0000 is what was reduced, ZJE000 what remains payable; together they give the line's
    // 40.00.
    EXPECT_EQ(a.reducedItems()[0].money(u"ZJE000"), cutYuan("30"));
    // Cancel 4: the price takes it back and the reduction shrinks.
    ask.type(S("4")).answer(Answer::Ok);
    EXPECT_TRUE(a.cancelReduction(0, hooks));
    EXPECT_EQ(money("SELECT JJJE00 FROM YJ_YWJJ00 WHERE ID0000 = 77010"), cutYuan("34"));
    EXPECT_EQ(money("SELECT JMJE00 FROM YJ_YWJJ00 WHERE ID0000 = 77010"), cutYuan("6"));

    // Opened only after the cancellation, so this window starts from the stored reduction of 6.00.
    ReductionApproval adjust = approval(ApprovalKind::Adjust);
    ASSERT_EQ(adjust.reducedItems().size(), 1u);
    // The item allows 5: raising 6 to 7 is refused, lowering to 2 needs no limit.
    ask.type(S("7")).answer(Answer::Ok);
    EXPECT_FALSE(adjust.adjustReduction(0, hooks));
    EXPECT_EQ(ask.last().text, S("新减免金额不能大于该项目允许减免的金额,请重新操作!"));
    ask.type(S("6")).answer(Answer::Ok);
    EXPECT_FALSE(adjust.adjustReduction(0, hooks));
    EXPECT_EQ(ask.last().text, S("新减免金额跟旧减免金额一样,请重新操作!"));
    ask.type(S("2")).answer(Answer::Ok);
    EXPECT_TRUE(adjust.adjustReduction(0, hooks));
    EXPECT_EQ(ask.last().text, S("调整减免金额成功！"));
    // The price moves against the reduction: from 6.00 down to 2.00 it rises from 34.00 to 38.00.
    // JJJE00 plus JMJE00 stays 40.00 through each cancellation and adjustment.
    EXPECT_EQ(money("SELECT JJJE00 FROM YJ_YWJJ00 WHERE ID0000 = 77010"), cutYuan("38"));
    EXPECT_EQ(money("SELECT JMJE00 FROM YJ_YWJJ00 WHERE ID0000 = 77010"), cutYuan("2"));
    // Raised within the allowed 5: accepted.
    ask.type(S("5")).answer(Answer::Ok);
    EXPECT_TRUE(adjust.adjustReduction(0, hooks));
    EXPECT_EQ(money("SELECT JJJE00 FROM YJ_YWJJ00 WHERE ID0000 = 77010"), cutYuan("35"));
}


// An uncharged line reduced by 6.00 on 40.00 (JJJE00 34, JMJE00 6), the windows opened on it,
// then another desk's change: the stale window's write is refused and what is stored stays.
TEST_F(ApprovalTest, AStaleAdjustmentOrCancelWritesNothing)
{
    struct Case {
        const char* meanwhile;
        ApprovalKind kind;
        const char* refusal;
    };
    // Two kinds of refusal: a changed amount or count says that the reduction was modified, while
    // a charged order or a line that is gone says that the fee was settled. Adjusting and
    // cancelling have to give the same text for the same cause.
    const Case cases[] = {
        {"UPDATE YJ_YWJJ00 SET JJJE00 = 36, JMJE00 = 4", ApprovalKind::Adjust, "该项目的减免已被其他操作员修改,请重新查询!"},
        {"UPDATE YJ_YWJJ00 SET JJJE00 = 36, JMJE00 = 4", ApprovalKind::Uncharged, "该项目的减免已被其他操作员修改,请重新查询!"},
        {"UPDATE YJ_YWJJ00 SET SFCS00 = 2", ApprovalKind::Adjust, "该项目的减免已被其他操作员修改,请重新查询!"},
        {"UPDATE YJ_YW0000 SET SFDJH0 = 5501", ApprovalKind::Adjust, "费用已被其他操作员结算,请重新查询!"},
        {"UPDATE YJ_YW0000 SET SFDJH0 = 5501", ApprovalKind::Uncharged, "费用已被其他操作员结算,请重新查询!"},
        {"DELETE FROM YJ_YWJJ00", ApprovalKind::Adjust, "费用已被其他操作员结算,请重新查询!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        // Each case creates order 7701 again under the same ids, so the rows of the case before
        // have to go first.
        run("DELETE FROM YJ_YWJJ00");
        run("DELETE FROM YJ_YW0000");
        order(7701, "40.00", 1);
        run("UPDATE YJ_YWJJ00 SET JJJE00 = 34, JMJE00 = 6");
        // The window must load before the next statement changes the tables; the other way round
        // it would show the new state and the write would be accepted.
        ReductionApproval stale = approval(c.kind);
        ASSERT_EQ(stale.reducedItems().size(), 1u);
        run(c.meanwhile);
        // MAX folds the result into one row and COALESCE gives an empty text when the line was
        // deleted, so the comparison before and after works in that case too.
        const QString before = db().queryValue(S("SELECT COALESCE(MAX(CAST(JJJE00 AS TEXT) || '/' || CAST(JMJE00 AS TEXT)), '') FROM YJ_YWJJ00")).toString();
        CutHooks hooks;
        // 2 is valid either way, as a new reduction below 6.00 and as a part of 6.00 to cancel, so
        // only the change made meanwhile can cause the refusal.
        ask.type(S("2")).answer(Answer::Ok);
        EXPECT_FALSE(c.kind == ApprovalKind::Adjust ? stale.adjustReduction(0, hooks) : stale.cancelReduction(0, hooks));
        EXPECT_EQ(ask.last().caption + u'|' + ask.last().text, S("警告|") + S(c.refusal));
        EXPECT_EQ(db().queryValue(S("SELECT COALESCE(MAX(CAST(JJJE00 AS TEXT) || '/' || CAST(JMJE00 AS TEXT)), '') FROM YJ_YWJJ00")).toString(),
                  before);
    }
}

// Two stations adjust one line from windows both opened on a reduction of 6.00: one writes,
// the other is refused under the lock, and the price stays that of the one written.
TEST_F(ApprovalTest, TwoStationsAdjustingOneLineTakeTurns)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        run("DELETE FROM YJ_YWJJ00");
        run("DELETE FROM YJ_YW0000");
        order(7701, "40.00", 1);
        run("UPDATE YJ_YWJJ00 SET JJJE00 = 34, JMJE00 = 6");
        std::atomic<int> loaded{0}, saved{0}, refused{0};
        EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int station) {
                      // Each station scripts its own answers and uses its own connection; the
                      // fixture's shared script would mix up the entries of the two threads.
                      test::ScriptedAnswers answers;
                      ReductionApproval a(c, answers, cashier(), ApprovalKind::Adjust);
                      if (!a.FindPatientVisits(S("K7601"), QDate(2026, 12, 1), QDate(2026, 12, 31)))
                          throw std::runtime_error("no visit");
                      ++loaded;
                      // Both stations wait here until both windows are loaded. Without this one
                      // could open after the other's save, see the new reduction and also succeed,
                      // and the counts of one saved and one refused would not hold.
                      while (loaded.load() < 2)
                          std::this_thread::yield();
                      CutHooks hooks;
                      // Both figures are below 6.00 and differ from it, so each station's entry
                      // would be accepted if it were alone. A refusal with another text raises
                      // neither counter and fails the counts below.
                      answers.type(station == 0 ? S("2") : S("3")).answer(Answer::Ok);
                      if (a.adjustReduction(0, hooks))
                          ++saved;
                      else if (answers.last().text == S("该项目的减免已被其他操作员修改,请重新查询!"))
                          ++refused;
                  }),
                  0);
        EXPECT_EQ(saved.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        // Whichever wrote, price and reduction still add up to the line's 40.00.
        EXPECT_EQ(money("SELECT JJJE00 + JMJE00 FROM YJ_YWJJ00"), cutYuan("40"));
    }
}

// ---- reductions stacked on one visit ----

// Each way of reducing a visit's charges, from a window opened before any of them ran (what it
// shows is stale): the procedures check every reduction against what is stored, under the lock.
class StackedReductionTest : public ApprovalTest {
protected:
    // The windows of one desk, opened on the visit before any reduction ran.
    struct Windows {
        // The three parts are loaded together and then left alone, so each goes on showing the
        // 50.00 of the moment it was opened, whatever is saved through other windows.
        std::unique_ptr<ReductionApproval> approval;
        std::unique_ptr<FeeReduction> lines;
        std::optional<TotalReductionSetup> totalSetup;
    };
    struct Kind {
        const char* name;
        // Reduces `amount` of the 50.00 bill from the desk's windows; true when saved.
        std::function<bool(StackedReductionTest&, Windows&, const char* amount)> reduce;
    };
    // The order is part of the contract: one test below picks the kinds by index, 0 for the
    // approved total up to 3 for the line.
    static std::vector<Kind> kinds()
    {
        const auto grantBy = [](GrantBasis basis) {
            return [basis](StackedReductionTest& t, Windows& w, const char* amount) {
                CutHooks hooks;
                // A ratio of the item's 50.00 as the window shows it.
                const QString typed = basis == GrantBasis::ItemRatio ? cutYuan(amount).timesRatio(200).plainText() : S(amount);
                t.ask.type(typed).answer(Answer::Ok);
                const bool saved = w.approval->grant(basis, basis == GrantBasis::Total ? -1 : 0, hooks);
                // The amount asked, then success; a refusal comes from what is stored, past the
                // window's own figures.
                EXPECT_EQ(t.ask.shown().size(), saved ? 2u : 1u) << t.ask.last().text.toStdString();
                if (saved) {
                    EXPECT_EQ(t.ask.last().text, S("费用减免成功！"));
                } else {
                    EXPECT_TRUE(!hooks.calls.isEmpty() && hooks.calls.last().startsWith(S("form:费用减免出错!|")))
                        << hooks.calls.join(u'|').toStdString();
                }
                // After a refusal the scripted Ok is still unused, and the count of shown prompts
                // must start again at zero for the next reduction, which expects exactly one or
                // two.
                t.ask.clear();
                return saved;
            };
        };
        return {
            {"approved total", grantBy(GrantBasis::Total)},
            {"approved item", grantBy(GrantBasis::ItemAmount)},
            {"approved item ratio", grantBy(GrantBasis::ItemRatio)},
            {"line", [](StackedReductionTest& t, Windows& w, const char* amount) {
                 CutHooks hooks;
                 return w.lines->runLineReduction({0}, t.byAmount(amount), hooks);
             }},
            {"patient total", [](StackedReductionTest&, Windows& w, const char* amount) {
                 CutHooks hooks;
                 // The setup is the one taken when the windows were opened, so its available
                 // amount does not stop an entry that is too large by now; the refusal has to come
                 // from the stored fees.
                 return w.lines->confirmTotalReduction(*w.totalSetup, S("K7601"), S(amount), S("困难"), his::clock().now().addSecs(60),
                                                       hooks);
             }},
        };
    }
    // All windows share one connection and one script. They are out of date only because they
    // loaded their figures earlier, not because of an open transaction.
    Windows openWindows()
    {
        Windows w;
        w.approval = std::make_unique<ReductionApproval>(db(), ask, cashier(), ApprovalKind::Charged);
        EXPECT_TRUE(w.approval->FindPatientVisits(S("K7601"), QDate(2026, 12, 1), QDate(2026, 12, 31)));
        w.lines = std::make_unique<FeeReduction>(db(), ask, cashier());
        EXPECT_TRUE(w.lines->LoadPatientFees(S("K7601"), {}));
        CutHooks hooks;
        w.totalSetup = w.lines->startTotalReduction(0, true, hooks);
        EXPECT_TRUE(w.totalSetup);
        return w;
    }
    void freshBill()
    {
        // Clears the whole tables, including the bills and lines that earlier reductions added, so
        // the patient again owes exactly 50.00.
        run("DELETE FROM SF_FYMX00");
        run("DELETE FROM SF_BRFY00");
        bill({"50.00"});
    }
    // Every visit of the patient pays zero or more on its open bills.
    void expectNoVisitBelowZero()
    {
        // The inner query returns only visits below zero, so the count must be zero. The check per
        // visit is needed because a sum over the patient would hide -5.00 on one visit behind 5.00
        // on another.
        EXPECT_EQ(money("SELECT COUNT(*) FROM (SELECT MZID00 FROM SF_BRFY00 WHERE BRID00 = 7601 AND JZDH00 = 0 GROUP BY MZID00 "
                        "HAVING SUM(ZFJE00) < 0) v"),
                  Money());
        EXPECT_GE(visitSelfPaid(), Money());
    }
};

// Every kind after every kind, on a 50.00 bill: 45.00, then 5.01 of the other kind is one fen past
// what the visit still pays and refused; 5.00 brings it to exactly zero.
TEST_F(StackedReductionTest, NoOrderOfReductionsTakesAVisitBelowZero)
{
    for (const Kind& first : kinds()) {
        for (const Kind& second : kinds()) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            freshBill();
            // Both desks open before the first reduction, so the second still shows 50.00 when
            // only 5.00 is left.
            Windows one = openWindows(), other = openWindows();
            EXPECT_TRUE(first.reduce(*this, one, "45"));
            EXPECT_EQ(visitSelfPaid(), cutYuan("5"));
            EXPECT_FALSE(second.reduce(*this, other, "5.01"));
            EXPECT_EQ(visitSelfPaid(), cutYuan("5"));
            EXPECT_TRUE(second.reduce(*this, other, "5"));
            EXPECT_EQ(visitSelfPaid(), Money());
            expectNoVisitBelowZero();
            // A scripted answer left over here would be given to the next pair's first question
            // and shift its whole script.
            EXPECT_EQ(ask.pending(), 0);
            ask.clear();
        }
    }
}

// What was seen: the whole 50.00 bill reduced, then by item and by the item's ratio, each from a
// window that still showed 50.00.
TEST_F(StackedReductionTest, AWholeVisitReductionLeavesNothingForItsItems)
{
    freshBill();
    Windows one = openWindows(), other = openWindows();
    const std::vector<Kind> all = kinds();
    EXPECT_TRUE(all[0].reduce(*this, one, "50"));
    EXPECT_FALSE(all[1].reduce(*this, other, "5"));
    // 50 is turned into the ratio 1, the highest a grant accepts, so the entry itself is valid and
    // only the empty visit can refuse it.
    EXPECT_FALSE(all[2].reduce(*this, other, "50"));
    EXPECT_FALSE(all[3].reduce(*this, other, "10"));
    EXPECT_EQ(visitSelfPaid(), Money());
    expectNoVisitBelowZero();
}

// A patient's total spread over his visits: each visit takes what it pays, none goes below zero.
TEST_F(StackedReductionTest, APatientTotalIsSpreadOverHisVisits)
{
    run("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, SFYY00, YBGHH0, GHYXTS) VALUES "
        "(77, 'R7602', 7601, 1, '20261214', '10:00:00', 'N', '0', 1)");
    bill({"30.00"});
    bill({"20.00"});
    // bill writes to visit 76 only, so the second bill is moved to visit 77 afterwards; it is
    // found as the one with the highest number, which holds as long as the sequence rises.
    run("UPDATE SF_BRFY00 SET MZID00 = 77 WHERE DJH000 = (SELECT MAX(DJH000) FROM SF_BRFY00)");
    Windows w = openWindows();
    CutHooks hooks;
    // 40.00 over visits of 30.00 and 20.00: the first gives its whole 30.00, the second the
    // remaining 10.00, and 10.00 stays payable there.
    EXPECT_TRUE(w.lines->confirmTotalReduction(*w.totalSetup, S("K7601"), S("40"), S("困难"), his::clock().now().addSecs(60), hooks));
    EXPECT_EQ(money("SELECT SUM(ZFJE00) FROM SF_BRFY00 WHERE MZID00 = 76"), Money());
    EXPECT_EQ(money("SELECT SUM(ZFJE00) FROM SF_BRFY00 WHERE MZID00 = 77"), cutYuan("10"));
    expectNoVisitBelowZero();
}

// Bills whose self-paid sum is below zero are never settled as a payout into the account.
TEST_F(StackedReductionTest, ANegativeSelectionIsNotSettled)
{
    run("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')");
    // The account starts with an XJYE00 of 80, so money paid into it by a settlement would show up
    // as a changed balance.
    run("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
        "VALUES (7601, 1, 100, 80, 20, 0, '0', 0, 0)");
    // Adds up to -0.01, the smallest negative amount and the figure the refusal quotes.
    bill({"50.00", "-50.01"});
    // Returns the procedure's message, empty when the settlement went through. Only then is the
    // save committed; on a refusal the scope ends without a commit, so the bill stays open for the
    // second attempt.
    const auto settle = [&] {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRFY00_JS0000"));
        p.set(S("AD_BRID00"), CutPatient);
        p.set(S("AD_JFLBID"), 1);
        p.set(S("AS_KSRQ00"), S("20261201"));
        p.set(S("AS_JSRQ00"), S("20261231"));
        p.set(S("AD_JZY000"), CutCashier);
        p.set(S("AS_JZYXM0"), S("王收费"));
        p.execProc();
        const QString refusal = p.str(S("AS_YHMSG0"));
        if (refusal.isEmpty())
            save.commit();
        return refusal;
    };
    EXPECT_EQ(settle(), S("该病人所选费用的自付金额为负数[-0.01],不能结算!"));
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 7601"), cutYuan("80"));
    EXPECT_EQ(money("SELECT COUNT(*) FROM SF_JZB000"), Money());
    // Exactly zero is settled.
    run("UPDATE SF_FYMX00 SET HJJE00 = -50, ZFJE00 = -50 WHERE HJJE00 < 0");
    // The header is set to zero together with the change of the line to -50.00, since bill and
    // lines must agree before the second settlement.
    run("UPDATE SF_BRFY00 SET HJJE00 = 0, ZFJE00 = 0");
    EXPECT_EQ(settle(), QString());
    // A net of zero is settled without moving the balance.
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 7601"), cutYuan("80"));
}

// Two stations reduce one patient's total at once, each from a line of another bill: one takes
// 60.00 of the 100.00, the other is refused under the lock.
TEST_F(StackedReductionTest, TwoStationsReducingOnePatientTakeTurns)
{
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        run("DELETE FROM SF_FYMX00");
        run("DELETE FROM SF_BRFY00");
        bill({"50.00"});
        bill({"50.00"});
        // Sorted by line id, which follows the order of creation, so the two stations get lines of
        // different bills and do not meet on one line or one bill.
        const std::vector<qint64> lines = [&] {
            std::vector<qint64> v;
            for (const db::Row& r : db().query(S("SELECT MXID00 FROM SF_FYMX00 ORDER BY MXID00")))
                v.push_back(r.integer(u"MXID00"));
            return v;
        }();
        ASSERT_EQ(lines.size(), 2u);
        std::atomic<int> saved{0}, refused{0};
        EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int station) {
                      // Calls the procedure directly, without a window in front of it, so no
                      // dialog check can refuse first.
                      db::SaveScope save(c);
                      db::StoredProc p(c, S("SP_SF_FYXX00_XMZJE0"));
                      p.set(S("AD_CZY000"), CutCashier);
                      p.set(S("AS_CZYXM0"), S("王收费"));
                      p.set(S("AD_MXID00"), lines[size_t(station)]);
                      // 60.00 is more than the 50.00 of the named line, so the reduction has to
                      // reach into the other bill as well. Twice 60.00 would take the patient to
                      // -20.00.
                      p.set(S("AD_JMJE00"), cutYuan("60"));
                      p.set(S("AD_PZRID0"), CutApprover);
                      p.set(S("AS_CZBZ00"), S("1"));
                      // Both stations claim 100.00 as available. For the one that comes second
                      // this is no longer true, so the procedure has to go by the stored fees and
                      // not by this figure.
                      p.set(S("ad_KJMJE0"), cutYuan("100"));
                      p.execProc();
                      // An empty message means success, and only then is the save committed; the
                      // refused station leaves the scope without a commit.
                      if (p.str(S("AS_YHMSG0")).isEmpty()) {
                          save.commit();
                          ++saved;
                      } else {
                          ++refused;
                      }
                  }),
                  0);
        EXPECT_EQ(saved.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        // 100.00 less one reduction of 60.00. The helper also compares the bills with their lines,
        // which matters here because the reduction spans two bills.
        EXPECT_EQ(visitSelfPaid(), cutYuan("40"));
        expectNoVisitBelowZero();
    }
}

} // namespace
} // namespace his::refunds
