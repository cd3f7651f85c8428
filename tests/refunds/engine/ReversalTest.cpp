// Reversals of charged orders at the desk, their correction before settlement or refund after it,
// the undo, the checker, the refund request and the cancel of a whole settlement.
#include "refunds/engine/FeeCorrection.h"
#include "refunds/engine/ItemReversal.h"
#include "refunds/engine/PrescriptionRefundRequest.h"
#include "refunds/engine/RefundDesk.h"
#include "refunds/engine/SettlementCancel.h"

#include "platform/core/Text.h"
#include "session/ChargeParameters.h"
#include "platform/db/Connection.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>

namespace his::refunds {
namespace {

// These ids are repeated as literals in the SQL of SetUp and in several queries of the tests, such
// as BRID00 = 7101 and GHID00 = 71, so a change here must be made there too.
constexpr qint64 RevPatient = 7101;
constexpr qint64 RevCashier = 21;
constexpr qint64 RevChecker = 22;
constexpr qint64 RevVisit = 71;

// The parse result is dereferenced unchecked, so the text must be a valid amount; the callers here
// pass fixed literals.
Money yuanOf(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Scripted answers to the questions a reversal asks, with a log of the calls in the order they
// came. The log is what shows that a step was skipped: a reversal without a checker leaves no
// "verify" entry, and one whose print question was answered No leaves no "slip:" entry.
class CheckHooks : public ReversalHooks {
public:
    bool verified = true;
    // The default of one unit makes a reversal partial for an order of two and complete for an
    // order of one, so a test only sets this when it wants another quantity or text that is no
    // number.
    std::optional<QString> typed = S("1");
    QStringList calls;
    bool verifyReversalUser() override
    {
        calls << S("verify");
        return verified;
    }
    std::optional<QString> quantity(const QString& caption, const QString& proposed) override
    {
        calls << S("quantity:") + caption + u'|' + proposed;
        return typed;
    }
    void showForm(const QString& caption, const QString& message) override { calls << S("form:") + caption + u'|' + message; }
    void printSlip(const QString& reg, const QString& no) override { calls << S("slip:") + reg + u'/' + no; }
};

// Lets the auditor and card checks pass and logs what the correction reports back. The forms, the
// database errors and the evaluation share one list, so comparing the whole list also proves that
// none of the other kinds appeared.
class CorrectHooks : public CorrectionHooks {
public:
    QStringList calls;
    bool prompt = true;
    bool checkAuditor() override { return true; }
    bool cardMatchesPatient(const QString&) override { return true; }
    std::optional<CorrectionApproval> approvalPrompt() override
    {
        // Clearing prompt plays the operator closing the approval window: no approval comes back,
        // which is different from an approval with an empty reason.
        if (!prompt)
            return std::nullopt;
        return CorrectionApproval{S("开错项目"), S("张审核")};
    }
    void showForm(const QString& caption, const QString& message, const QString&) override { calls << S("form:") + caption + u'|' + message; }
    void showDbError(const QString& caption, const QString& message, const QString&) override { calls << S("dberror:") + caption + u'|' + message; }
    void saveEvaluation(qint64) override { calls << S("evaluation"); }
};

// Agrees to everything the refund desk asks and ignores payout and printing, so the outcome
// depends on the database work alone. The logged forms serve as the failure text when a refund
// does not go through.
class RefundFormHooks : public RefundHooks {
public:
    QStringList calls;
    bool cardMatchesPatient() override { return true; }
    bool checkAuditor(QString&) override { return true; }
    std::optional<RefundApproval> approvalPrompt() override { return RefundApproval{S("退药"), S("张审核")}; }
    void showForm(const QString& c, const QString& m, const QString&) override { calls << S("form:") + c + u'|' + m; }
    void payOut(const PayoutSetup&) override {}
    void printInvoice(const QString&, const QString&, qint64, const std::optional<Money>&) override {}
};

// The insurer's side of a cancel: each reversal sent is counted and answered.
class InsurerFake : public CancelDesk {
public:
    int sent = 0;
    // The value waitInsurance hands back: 1 lets the cancel go on, 0 makes it fail.
    int result = 1;
    QStringList forms;
    void promptInsertCard() override {}
    int waitInsurance(interfaces::SplashTimer, interfaces::InsuranceReply& reply) override
    {
        // Counted before the answer is given, so a refused reversal counts as sent as well. The
        // tests use this to tell a repeated send from a resumed cancel.
        ++sent;
        reply.docSerialNo = S("CX000001");
        return result;
    }
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u'|' + message; }
};

// Fixture with one patient, one visit and three employees, plus builders that write bills, orders
// and prescriptions directly into the tables. Since those rows bypass the charging code, each
// builder has to keep the amounts and the links between bill, order, prescription and settlement
// consistent itself.
class ReversalTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        run("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, DLMM00) VALUES (21, 'C21', '王冲销', '1', 'x'), "
            "(22, 'C22', '李核对', '1', 'x'), (23, 'C23', '赵收费', '1', 'x')");
        run("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00) VALUES (301, '内科', '1'), (302, '放射科', '1')");
        run("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费')");
        run("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0')");
        run("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, YBID00, BRCSRQ) VALUES "
            "(7101, 'B7101', '孙冲销', '男', 1, '0', '0', '19800101')");
        run("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, LBBH00, SFYY00, YBGHH0) VALUES "
            "(71, 'R7101', 7101, '20261214', 301, 1, 'N', '0')");
        run("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '4XMCY', '项目冲销核对', '1'), "
            "('4', '4YJCX0', '医技冲销', '1')");
        // Only group HD holds the right 4XMCY, and both 21 and 22 belong to it while 23 does not.
        // The operator therefore has the right himself, so his refusal as his own checker can only
        // come from being the same person.
        run("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'HD', '4XMCY')");
        run("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (22, 'HD'), (21, 'HD')");
        save.commit();
    }
    // Opens and commits a scope of its own, so it can be called alone, or inside a wider scope as
    // SetUp and several tests do.
    void run(const char* sql, const db::Params& p = {})
    {
        db::SaveScope save(db());
        db().exec(S(sql), p);
        save.commit();
    }
    // Reads the first value of the query as an integer. It is used for plain columns too, such as
    // CXSL00 or JZDH00, not just for COUNT(*).
    qint64 count(const char* sql, const db::Params& p = {}) { return db().queryValue(S(sql), p).toInt(); }
    Money money(const char* sql, const db::Params& p = {}) { return db().queryValue(S(sql), p).toMoney(); }
    session::Operator cashier() const { return {RevCashier, S("王冲销"), 301, S("C21")}; }

    // A bill of the visit with one line per amount; settled under a new settlement when asked.
    qint64 bill(const std::vector<const char*>& amounts, bool settled, qint64* settlementOut = nullptr, const char* line = "检查费")
    {
        // One scope spans the lines, the settlement rows and the bill itself, and is committed
        // only at the end, so an insert that throws does not leave a bill committed in part.
        db::SaveScope save(db());
        // The bill number is drawn first because the lines refer to it, while the bill row is
        // written last because it needs their total. Amounts 35.00 and 12.50 give two lines and a
        // bill of 47.50.
        const qint64 djh = db().nextValue(S("SQ_SF_BRJFB0_DJH000"));
        Money total;
        for (const char* a : amounts) {
            total += yuanOf(a);
            // Each line is one unit, with the same parameter as price, total and self-paid part
            // and zero in the other shares. Tests that need a reduction or another split update
            // the rows afterwards.
            db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                        "CXBZ00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, 1, :mc, :je, 1, :je, :je, 0, 0, 'Z', '1', '20261214', "
                        "'09:00:00')"),
                      {{S("djh"), djh}, {S("id"), db().nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("mc"), S(line)}, {S("je"), yuanOf(a)}});
        }
        // Zero in JZDH00 marks an open bill. The tests find unsettled and reopened bills by
        // exactly this value.
        qint64 jz = 0;
        if (settled) {
            // A settlement needs three rows that agree: the invoice, the settlement pointing at
            // it, and a cash payment of the full total. Tests that sum JFJE00 over the patient
            // expect the payment to be balanced to zero by a refund or a cancel.
            jz = db().nextValue(S("SQ_SF_JZB000_JZDH00"));
            const qint64 pj = db().nextValue(S("SQ_SF_PJSYQK_PJH000"));
            db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00) "
                        "VALUES (:pj, :pj, :xh, '0', '1', 'N', '孙冲销', :brid, :hj, 0)"),
                      {{S("pj"), pj}, {S("xh"), S("F%1").arg(pj)}, {S("brid"), RevPatient}, {S("hj"), total}});
            db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, "
                        "BRZJE0, ZFJE00, JZJE00, GFJE00, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (:jz, :pj, 0, :brid, "
                        "'20261214', '09:00:00', :gh, '0', 0, :hj, :hj, :hj, 0, 0, :czy, '王冲销', 1, '0', 'N')"),
                      {{S("jz"), jz}, {S("pj"), pj}, {S("brid"), RevPatient}, {S("gh"), RevVisit}, {S("hj"), total}, {S("czy"), RevCashier}});
            // The payment takes its DJH000 from the same sequence as the bills, so the number it
            // gets differs from that of the bill being built.
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0) "
                        "VALUES (:djh, :brid, 0, :je, '20261214', '09:00:00', 1, '现金', :jz, :czy)"),
                      {{S("djh"), db().nextValue(S("SQ_SF_BRJFB0_DJH000"))}, {S("brid"), RevPatient}, {S("je"), total}, {S("jz"), jz},
                       {S("czy"), RevCashier}});
        }
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                    "GFJE00, YBDJH0, CZY000, CZRQ00, CZSJ00) VALUES (:djh, :jz, 1, 'R7101', :gh, :brid, '孙冲销', 1, :hj, :hj, 0, 0, "
                    "'0', :czy, '20261214', '09:00:00')"),
                  {{S("djh"), djh}, {S("jz"), jz}, {S("gh"), RevVisit}, {S("brid"), RevPatient}, {S("hj"), total}, {S("czy"), RevCashier}});
        save.commit();
        // An unsettled bill hands back 0 here, the same value its JZDH00 carries.
        if (settlementOut)
            *settlementOut = jz;
        return djh;
    }
    // A charged order of `quantity` units at 40.00 each on its bill.
    qint64 order(qint64 no, int quantity, bool settled, qint64* settlement = nullptr)
    {
        // Kept in a local so that the pointer passed to bill() stays valid during the call. A
        // quantity of 2 gives "80.00".
        const QByteArray total = QByteArray::number(40 * quantity) + ".00";
        const qint64 djh = bill({total.constData()}, settled, settlement, "CT检查");
        db::SaveScope save(db());
        // SFDJH0 ties the order to the bill just written. SL0000 is the ordered quantity and
        // CXSL00 what has been reversed of it, starting at 0; the difference is what a reversal
        // may still take.
        db().exec(S("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, ZLXMJC, SFDJH0, XMZT00, KDKSBH, YJKSBH, KDYSXM, "
                    "KDRQ00, KDSJ00, SL0000, CXSL00) VALUES (:no, :no, :brid, :gh, 'R7101', 'CT检查', :djh, '1', 301, 302, '钱医生', "
                    "'20261214', '08:00:00', :sl, 0)"),
                  {{S("no"), no}, {S("brid"), RevPatient}, {S("gh"), RevVisit}, {S("djh"), djh}, {S("sl"), quantity}});
        // The fee row holds the unit price of 40 in JJJE00, the quantity in SFCS00 and their
        // product in ZFJE00. A reversal is later checked through the sum of JJJE00 * SFCS00, so
        // price and quantity must stay separate here.
        db().exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFCS00, JJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, QZFJE0, CXBZ00) "
                    "VALUES (:id, :no, :no, 1, :sl, 40, :je, 0, 0, 0, 0, '0')"),
                  {{S("id"), db().nextValue(S("SQ_YJ_YWJJ00_ID0000"))}, {S("no"), no}, {S("sl"), quantity}, {S("je"), Money::fromYuan(40 * quantity)}});
        save.commit();
        return djh;
    }
    // A charged, undispensed prescription of two drug lines (12.00 and 8.00) on its bill.
    qint64 prescription(const char* no, bool settled, qint64* settlement = nullptr)
    {
        // The two bill lines must match the drug lines below one for one, 12.00 and 8.00, and add
        // up to the 20 written in CFZJE0. A change to one of these places has to be made in the
        // others.
        const qint64 djh = bill({"12.00", "8.00"}, settled, settlement, "阿莫西林");
        db::SaveScope save(db());
        db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, SRRQ00, SRSJ00, CFZJE0, DJH000, "
                    "SSKS00, GHKS00, CZY000, SFKSLY, YSXM00, YPDLBH, YFBMBH) VALUES (:no, '1', :brid, :gh, 'R7101', '孙冲销', '男', "
                    "'20261214', '08:10:00', 20, :djh, 301, 301, 21, 'N', '钱医生', '1', 302)"),
                  {{S("no"), S(no)}, {S("brid"), RevPatient}, {S("gh"), RevVisit}, {S("djh"), djh}});
        for (const auto& [name, price] : {std::pair{"阿莫西林", 12}, std::pair{"甘草片", 8}})
            db().exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPMC00, LSDJ00, YPZSL0, SFZBY0, CFDW00) VALUES (:id, :no, :mc, :dj, 1, 'N', '盒')"),
                      {{S("id"), db().nextValue(S("SQ_YS_CFMX00_CFID00"))}, {S("no"), S(no)}, {S("mc"), S(name)}, {S("dj"), price}});
        save.commit();
        return djh;
    }
    // The month covers 20261214, the day on which the builders date their rows, so that they are
    // listed. "4" is the system code under which SetUp registers the reversal modules and the
    // right.
    ItemReversal reversal()
    {
        ItemReversal r(db(), ask, cashier(), S("4"));
        r.filter.fromDate = S("20261201");
        r.filter.toDate = S("20261231");
        return r;
    }
    // Finds a listed item by number; orders and prescriptions both carry theirs in CFLSH0, which
    // is trimmed before the comparison. The pointer leads into the given result set, so that set
    // must outlive its use: a temporary one is good only within the same expression. Null means
    // the item is not listed.
    static const db::Row* rowOf(const db::ResultSet& rows, const char* no)
    {
        for (const db::Row& r : rows)
            if (r.str(u"CFLSH0").trimmed() == S(no))
                return &r;
        return nullptr;
    }
    // Builds a correction desk for the patient with the unsettled fees already loaded. The check
    // is an EXPECT because the fatal ASSERT macros return without a value and so cannot be used in
    // a function that returns something.
    FeeCorrection correction()
    {
        FeeCorrection c(db(), ask, cashier());
        c.PatientId = RevPatient;
        c.registrationNo = S("R7101");
        c.patientName = S("孙冲销");
        c.sex = S("男");
        EXPECT_TRUE(c.LoadUnsettledFees(RevPatient));
        return c;
    }
};

// Reversing one unit of two must leave the order in the pending list and add a row of its own to
// the reversed list.
TEST_F(ReversalTest, AnOrderIsReversedInPartWithTheCheckerAndListedUntilItsQuantityIsUsed)
{
    order(9001, 2, false);
    ItemReversal r = reversal();
    db::ResultSet pending = r.LoadPendingItems();
    ASSERT_NE(rowOf(pending, "9001"), nullptr);
    CheckHooks hooks;
    // The first answer confirms the reversal, the second declines the printing, which is why no
    // slip appears among the calls.
    ask.answer(Answer::Yes).answer(Answer::No);
    EXPECT_EQ(r.reverse(*rowOf(pending, "9001"), hooks), ReversalOutcome::Done);
    // The password check comes before the quantity question, and the proposed quantity is the 2
    // units still open.
    EXPECT_EQ(hooks.calls, (QStringList{S("verify"), S("quantity:请确认冲销:\"CT检查\"数量!|2")}));
    EXPECT_EQ(ask.shown()[0].text, S("确实要冲销\"CT检查\"诊疗单吗?"));
    EXPECT_EQ(ask.shown()[1].caption, S("打印确认"));
    EXPECT_EQ(count("SELECT CXSL00 FROM YJ_YW0000 WHERE YJDJH0 = 9001"), 1);
    // The reversal is an order row of its own that names the original in CXDJH0. Its fee rows must
    // come to one unit at 40.00, taken negatively.
    EXPECT_EQ(money("SELECT SUM(ROUND(JJJE00 * SFCS00, 2)) FROM YJ_YWJJ00 WHERE YJDJH0 = (SELECT YJDJH0 FROM YJ_YW0000 WHERE CXDJH0 = 9001)"),
              yuanOf("-40"));
    // One unit is left to reverse; the reversal row is on the other page, negative.
    pending = r.LoadPendingItems();
    ASSERT_NE(rowOf(pending, "9001"), nullptr);
    const db::ResultSet reversed = r.LoadReversedItems();
    ASSERT_EQ(reversed.size(), 1u);
    EXPECT_TRUE(IsReversalRow(reversed.first()));
    EXPECT_EQ(reversed.first().str(u"CXCFH0").trimmed(), S("9001"));
}

// Bad quantities are refused in two ways. Text that is no number stops with a warning in a dialog,
// while a number out of range, here 2 or 0 with one unit left, fails and is reported through the
// hooks' form. In neither case may a reversal row remain.
TEST_F(ReversalTest, QuantitiesBeyondWhatRemainsOrNotNumbersWriteNothing)
{
    order(9002, 1, false);
    ItemReversal r = reversal();
    const db::ResultSet pending = r.LoadPendingItems();
    struct Case {
        const char* typed;
        ReversalOutcome outcome;
        const char* shown;
    };
    const Case cases[] = {{"2", ReversalOutcome::Failed, nullptr},
                          {"abc", ReversalOutcome::Stopped, "冲消数量不正确请重新输入"},
                          {"0", ReversalOutcome::Failed, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The same pending rows serve all the cases, which works because none of them writes
        // anything. Only the script of answers has to start afresh.
        ask.clear();
        CheckHooks hooks;
        hooks.typed = S(c.typed);
        ask.answer(Answer::Yes);
        // An answer for the warning is scripted only where a dialog is expected; the failures are
        // shown by the hooks and need none.
        if (c.shown)
            ask.answer(Answer::Ok);
        EXPECT_EQ(r.reverse(*rowOf(pending, "9002"), hooks), c.outcome);
        if (c.shown)
            EXPECT_EQ(ask.last().text, S(c.shown));
        else
            EXPECT_TRUE(hooks.calls.last().startsWith(S("form:冲销时出错|"))) << hooks.calls.join(u'\n').toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YW0000 WHERE CXDJH0 = 9002"), 0);
    }
}

// The cases go through the refusals one at a time: an empty badge, an unknown badge, a failed
// password, the operator himself and an employee without the right. The badge is accepted as "c22"
// although it is stored as C22.
TEST_F(ReversalTest, TheCheckerPassesThePasswordHoldsTheRightAndIsNotTheOperator)
{
    struct Case {
        const char* badge;
        int verified;
        const char* refusal;
    };
    const Case cases[] = {{"", 22, "请输入用户名（胸卡号）！"},
                          {"NOBODY", 22, "胸卡号错误，请重新输入"},
                          {"c22", 0, "密码错误!"},
                          {"C21", 21, "身份核对错误，请确认是否有权限冲销"},   // the operator himself
                          {"C23", 23, "身份核对错误，请确认是否有权限冲销"},   // without 4XMCY
                          {"c22", 22, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badge);
        // Starts at -1 so that the check below proves the function itself sets the id to 0 on a
        // refusal, rather than leaving it untouched.
        qint64 id = -1;
        QString name;
        // The callback stands for the password check and returns an employee id, or 0 when the
        // password is wrong.
        const QString refusal = CheckReversalUser(db(), S("4"), RevCashier, S(c.badge), S("pw"),
                                                  [&](const QString&, const QString&) { return c.verified; }, id, name);
        EXPECT_EQ(refusal, S(c.refusal));
        EXPECT_EQ(id, refusal.isEmpty() ? RevChecker : 0);
    }
}

// An undo removes the reversal row and gives the quantity back, but only as long as no correction
// has been built on it.
TEST_F(ReversalTest, AReversalIsUndoneUntilItIsCorrectedAndTheFailedUndoRollsBack)
{
    order(9003, 2, false);
    ItemReversal r = reversal();
    CheckHooks hooks;
    ask.answer(Answer::Yes).answer(Answer::No);
    ASSERT_EQ(r.reverse(*rowOf(r.LoadPendingItems(), "9003"), hooks), ReversalOutcome::Done);
    const db::ResultSet reversed = r.LoadReversedItems();
    ASSERT_EQ(reversed.size(), 1u);
    // Yes confirms the undo and Ok closes the message of success.
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_EQ(r.undo(reversed.first(), hooks), ReversalOutcome::Done);
    EXPECT_EQ(ask.last().text, S("撤消完成！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YW0000 WHERE CXDJH0 = 9003"), 0);
    EXPECT_EQ(count("SELECT CXSL00 FROM YJ_YW0000 WHERE YJDJH0 = 9003"), 0);

    // Reversed again and corrected: the undo is refused and leaves everything as it was.
    ask.answer(Answer::Yes).answer(Answer::No);
    ASSERT_EQ(r.reverse(*rowOf(r.LoadPendingItems(), "9003"), hooks), ReversalOutcome::Done);
    FeeCorrection c = correction();
    // The list is asserted to hold one entry before index 0 is approved, since approve() takes
    // positions in this list and not order numbers.
    ASSERT_EQ(c.list(CorrectionPage::Orders).size(), 1u);
    CorrectHooks ch;
    ask.answer(Answer::Ok);
    c.approve(CorrectionPage::Orders, {0}, QString(), ch);
    EXPECT_EQ(ask.last().text, S("非处方项目更正处理成功1条,失败0条"));
    // Only the confirmation is scripted. After the refusal the reversal row must still exist and
    // CXSL00 must still be 1; losing either of the two alone would mean a half-done undo.
    ask.answer(Answer::Yes);
    EXPECT_EQ(r.undo(r.LoadReversedItems().first(), hooks), ReversalOutcome::Failed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YJ_YW0000 WHERE CXDJH0 = 9003"), 1);
    EXPECT_EQ(count("SELECT CXSL00 FROM YJ_YW0000 WHERE YJDJH0 = 9003"), 1);
}

// One of two units was reversed, so the correction must negate only that unit's share of the bill
// and not the bill as a whole.
TEST_F(ReversalTest, AnUnsettledReversedOrderIsCorrectedInItsShareAndLeavesTheList)
{
    const qint64 djh = order(9004, 2, false);
    ItemReversal r = reversal();
    CheckHooks hooks;
    ask.answer(Answer::Yes).answer(Answer::No);
    ASSERT_EQ(r.reverse(*rowOf(r.LoadPendingItems(), "9004"), hooks), ReversalOutcome::Done);
    FeeCorrection c = correction();
    ASSERT_EQ(c.list(CorrectionPage::Orders).size(), 1u);
    EXPECT_EQ(c.detail(CorrectionPage::Orders, 0).first().money(u"AMOUNT"), yuanOf("-40"));
    CorrectHooks ch;
    ask.answer(Answer::Ok);
    c.approve(CorrectionPage::Orders, {0}, QString(), ch);
    EXPECT_TRUE(c.list(CorrectionPage::Orders).empty());
    // Half of the 80.00 bill is negated on a new unsettled bill; the rest stays to settle.
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = 0 AND BRID00 = 7101"), yuanOf("40"));
    // The negating bill names the bill it corrects in CXDJH0. Together with the original 80.00 it
    // leaves 40.00 open, which is what the sum over JZDH00 = 0 shows.
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_BRFY00 WHERE CXDJH0 = :d", {{S("d"), djh}}), yuanOf("-40"));
    // Comparing the full list shows that the evaluation was saved once and that no form or
    // database error came up.
    EXPECT_EQ(ch.calls, QStringList{S("evaluation")});
}

// A settled bill cannot be corrected any more, so the same reversal has to turn up on the refund
// desk instead. The path runs from the reversal through the list of pending refunds and the
// approval to the refund itself.
TEST_F(ReversalTest, ASettledReversedPrescriptionGoesToTheRefundWindowAndIsRefunded)
{
    qint64 settlement = 0;
    prescription("CF7101", true, &settlement);
    ItemReversal r = reversal();
    CheckHooks hooks;
    test::setSystemParameter(db(), "SF_XMCXSFYFYZ", "N");
    // Both questions are answered with Yes, the reversal and the printing, so the slip with
    // registration and prescription number is the one hook called. A prescription is reversed
    // whole, without a question about the quantity.
    ask.answer(Answer::Yes).answer(Answer::Yes);
    ASSERT_EQ(r.reverse(*rowOf(r.LoadPendingItems(), "CF7101"), hooks), ReversalOutcome::Done);
    EXPECT_EQ(hooks.calls, QStringList{S("slip:R7101/CF7101")});   // no checker with the parameter "N"
    EXPECT_EQ(money("SELECT CFZJE0 FROM YF_MZCF00 WHERE BCCFH0 = 'CF7101'"), yuanOf("-20"));
    // Not in the correction window: its bill is settled.
    FeeCorrection c = correction();
    EXPECT_TRUE(c.list(CorrectionPage::Prescriptions).empty());

    RefundDesk d(db(), ask, cashier());
    // The desk gets the patient's identity and fee class before the settled fees are loaded, since
    // no search has filled them in.
    d.PatientId = RevPatient;
    d.registrationNo = S("R7101");
    d.patientName = S("孙冲销");
    d.feeClassNo = S("1");
    d.feeClassName = S("自费");
    d.accountClass = S("0");
    ASSERT_TRUE(d.LoadSettledFees(RevPatient));
    ASSERT_EQ(d.pending(RefundPage::Prescriptions).size(), 1u);
    ASSERT_TRUE(d.ApproveRefundLines(RefundPage::Prescriptions, {0}));
    RefundFormHooks rh;
    ask.answer(Answer::Ok);
    ASSERT_EQ(d.btnOKClick(rh), RefundResult::Refunded) << rh.calls.join(u'\n').toStdString();
    EXPECT_EQ(db().queryValue(S("SELECT CFZT00 FROM YF_MZCF00 WHERE BCCFH0 = 'CF7101'")).toString(), S("1"));
    // The original payment of 20.00 and what the refund books against it must cancel out over the
    // patient's payments.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 7101"), Money());
    // The refund leaves two settlement rows that name the original one in CXJZDH.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :jz", {{S("jz"), settlement}}), 2);
}

// The pharmacy's queue decides whether a charged prescription may be reversed: under "Y" one the
// pharmacy printed must come back first, under "M" (and "T" with doses) a printed herbal one never.
TEST_F(ReversalTest, ThePharmacyQueueStopsTheReversalOfAPrintedOrUnreturnedPrescription)
{
    // The cases come in pairs that differ in the deciding field. Under "Y" it is the print date,
    // with the same state "1" in both rows. Under "M" it is the state, with no date in either row,
    // and then the kind. Under "T" it is the doses, 3 against 0. The last row has everything that
    // stops a reversal elsewhere and goes on under "N".
    struct Case {
        const char* rule;
        const char* kind;       // YPDLBH: "2" herbal
        int doses;              // ZYDJS0
        const char* printedOn;  // DYRQ00 of the queue row, "" for none
        const char* state;      // ZT0000 of the queue row
        const char* stopped;    // the warning, "" when it goes on
    } cases[] = {
        {"Y", "1", 0, "20261214", "1", "该处方未由药房退回，无法作冲销操作！"},
        {"Y", "1", 0, "", "1", ""},
        {"M", "2", 0, "", "1", "该中药处方已经打印，无法作冲销操作！"},
        {"M", "2", 0, "", "0", ""},
        {"M", "1", 0, "", "1", ""},
        {"T", "2", 3, "", "1", "该中药处方已经打印，无法作冲销操作！"},
        {"T", "2", 0, "", "1", ""},
        {"N", "2", 3, "20261214", "1", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a prescription of its own, CF7201, CF7202 and so on, so that the rows of
        // earlier cases cannot satisfy or block a later one.
        const QString no = S("CF72%1").arg(++n, 2, 10, QLatin1Char('0'));
        prescription(no.toUtf8().constData(), false);
        {
            db::SaveScope save(db());
            save.exec(S("UPDATE YF_MZCF00 SET YPDLBH = :kind, ZYDJS0 = :doses, THBZ00 = '0' WHERE CFLSH0 = :no"),
                      {{S("kind"), S(c.kind)}, {S("doses"), c.doses}, {S("no"), no}});
            // An empty print date is stored as null and not as an empty text. The queue id is
            // built from the case number to stay unique.
            save.exec(S("INSERT INTO YF_CFDL00 (DLXH00, CFLSH0, DYRQ00, ZT0000) VALUES (:id, :no, :rq, :zt)"),
                      {{S("id"), 7200 + n}, {S("no"), no}, {S("rq"), *c.printedOn ? db::Value(S(c.printedOn)) : db::Value()},
                       {S("zt"), S(c.state)}});
            save.commit();
        }
        test::setSystemParameter(db(), "YS_SFTHHCCX", c.rule);
        test::setSystemParameter(db(), "SF_XMCXSFYFYZ", "N");
        ItemReversal r = reversal();
        CheckHooks hooks;
        // The rows are kept in a named set because the pointer from rowOf leads into it and is
        // used several statements later.
        const db::ResultSet pending = r.LoadPendingItems();
        const db::Row* row = rowOf(pending, no.toUtf8().constData());
        ASSERT_TRUE(row) << c.rule << c.kind;
        // A stopped reversal is given a single Ok for its warning and no Yes, because the queue is
        // checked before the confirmation is asked.
        if (*c.stopped) {
            ask.answer(Answer::Ok);
            EXPECT_EQ(r.reverse(*row, hooks), ReversalOutcome::Stopped) << c.rule << c.kind << c.doses;
            EXPECT_EQ(ask.last().text, S(c.stopped)) << c.rule << c.kind << c.doses;
            EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE BCCFH0 = :no", {{S("no"), no}}), 0);
        } else {
            ask.answer(Answer::Yes).answer(Answer::Yes);
            EXPECT_EQ(r.reverse(*row, hooks), ReversalOutcome::Done) << c.rule << c.kind << c.doses;
        }
    }
}

// The list is loaded first and the rows are changed behind it, so the correction has to check the
// database again for each line instead of relying on what it listed.
TEST_F(ReversalTest, CorrectionsCountTheirFailuresAndASingleFailureShowsTheForm)
{
    const qint64 djh = bill({"10.00", "20.00", "30.00"}, false);
    FeeCorrection c = correction();
    ASSERT_EQ(c.list(CorrectionPage::FeeLines).size(), 3u);
    // The second line is corrected by another station first.
    run("UPDATE SF_FYMX00 SET CXBZ00 = 'T' WHERE DJH000 = :d AND HJJE00 = 20", {{S("d"), djh}});
    CorrectHooks ch;
    ask.answer(Answer::Ok);
    // The three lines are handled one by one: the failure of the second does not undo the first or
    // the third. Of 60.00 open, 10.00 and 30.00 are negated, which leaves the 20.00 checked below.
    c.approve(CorrectionPage::FeeLines, {0, 1, 2}, QString(), ch);
    EXPECT_EQ(ask.last().caption, S("恭喜"));
    EXPECT_EQ(ask.last().text, S("未结算的费用更正处理成功2条,失败1条"));
    EXPECT_TRUE(c.list(CorrectionPage::FeeLines).empty());
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = 0 AND BRID00 = 7101"), yuanOf("20"));

    const qint64 second = bill({"5.00"}, false);
    // The new bill was written after the last load, so it is not listed until the fees are loaded
    // again.
    c.LoadUnsettledFees(RevPatient);
    ASSERT_EQ(c.list(CorrectionPage::FeeLines).size(), 1u);
    // Settles the bill behind the loaded list; any number other than 0 is enough for that.
    run("UPDATE SF_BRFY00 SET JZDH00 = 99 WHERE DJH000 = :d", {{S("d"), second}});
    ch.calls.clear();
    // With a single line that fails, the reason goes to the form and no summary of counts is
    // shown, so no answer is scripted. The message names the id of the fee line, not of the bill.
    c.approve(CorrectionPage::FeeLines, {0}, QString(), ch);
    EXPECT_EQ(ch.calls.value(0), S("form:操作失败|费用明细[%1]已经结算,请到退款处理中退款!")
                                     .arg(db().queryValue(S("SELECT MXID00 FROM SF_FYMX00 WHERE DJH000 = :d"), {{S("d"), second}}).toInt()));
    // A cancelled prompt runs nothing.
    ch.prompt = false;
    c.approve(CorrectionPage::FeeLines, {0}, QString(), ch);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00 WHERE CXDJH0 = :d", {{S("d"), second}}), 0);
}

// Two kinds of negative result must be kept apart: without a name, case number or registration
// number the search gives no result at all, while a search that ran and found nobody gives a
// result whose found is false. A range of days does not count as a field.
TEST_F(ReversalTest, TheCorrectionSearchNeedsAFieldAndClearsWhenNothingIsFound)
{
    test::setSystemParameter(db(), "SF_MZFYGZTFCL", "N");
    FeeCorrection c(db(), ask, cashier());
    ask.answer(Answer::Ok);
    EXPECT_FALSE(c.searchByFields(S("20261214"), S("20261214"), QString(), QString(), QString()));
    EXPECT_EQ(ask.last().text, S("病人姓名、病历号、挂号号 不能同时为空"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(c.searchByFields(S("20261214"), S("20261214"), S("NOPE"), QString(), QString())->found);
    EXPECT_EQ(ask.last().text, S("系统未找到该持卡病人的信息,请稍候再试!"));
    bill({"10.00"}, false);
    const std::optional<CorrectionSearch> found = c.searchByFields(S("20261214"), S("20261214"), S("R7101"), QString(), QString());
    ASSERT_TRUE(found && found->found);
    // A successful search has already loaded the fees, so the lines are listed without a separate
    // call of LoadUnsettledFees.
    EXPECT_EQ(c.list(CorrectionPage::FeeLines).size(), 1u);
}

// No bill, order or prescription is written here, so the registration alone has to decide whether
// the visit is found.
TEST_F(ReversalTest, TheCorrectionSearchOfVisitsWithoutOrdersKeepsTheValidRegistrationAndDropsACancelledOne)
{
    test::setSystemParameter(db(), "SF_MZFYGZTFCL", "N");
    test::setSystemParameter(db(), "SF_SFGLGZGHD", "Y");
    // A valid registration of the day with neither a prescription nor an order is listed.
    run("UPDATE SF_BRXXB0 SET THBZ00 = '1' WHERE GHID00 = 71");
    FeeCorrection c(db(), ask, cashier());
    std::optional<CorrectionSearch> found = c.searchByFields(S("20261214"), S("20261214"), S("R7101"), QString(), QString());
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->found);
    // Cancelled (state "0") it is not, even before its cancellation day is written.
    run("UPDATE SF_BRXXB0 SET THBZ00 = '0' WHERE GHID00 = 71");
    ask.answer(Answer::Ok);
    found = c.searchByFields(S("20261214"), S("20261214"), S("R7101"), QString(), QString());
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->found);
}

// A request writes a reversing prescription at once, for the negative of the full 20.00 and linked
// through BCCFH0. That row is what keeps the prescription from being offered a second time.
TEST_F(ReversalTest, ARefundRequestIsFiledOnceForACharegedPrescription)
{
    prescription("CF7102", true);
    PrescriptionRefundRequest q(db(), ask, cashier());
    ASSERT_TRUE(q.lookUp(RequestLookup::Registration, S("R7101")));
    ASSERT_EQ(q.prescriptions().size(), 1u);
    EXPECT_EQ(q.drugLines(0).size(), 2u);
    ask.answer(Answer::Ok);
    ASSERT_TRUE(q.file(0, QString()));
    EXPECT_EQ(ask.last().text, S("退费申请,保存成功"));
    EXPECT_EQ(money("SELECT CFZJE0 FROM YF_MZCF00 WHERE BCCFH0 = 'CF7102'"), yuanOf("-20"));
    // Requested once: the prescription no longer lists.
    ask.answer(Answer::Ok);
    // The search is now by the prescription's own number, yet it is not found, and the message
    // differs from that for a registration that does not exist.
    EXPECT_FALSE(q.lookUp(RequestLookup::Prescription, S("CF7102")));
    EXPECT_EQ(ask.last().text, S("该病人没有可退费的处方！"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(q.lookUp(RequestLookup::Registration, S("R9999")));
    EXPECT_EQ(ask.last().text, S("该挂号号不存在！"));
}

TEST_F(ReversalTest, ARequestsListsShowTheirCodesAsTextsAndTheDrugsOtherNames)
{
    struct Case {
        const char16_t* field;
        const char* code;
        const char* text;
    };
    // The last two cases show the fallback: an unknown code of a translated field, and a field
    // without a translation, both come back unchanged.
    for (const Case& c : {Case{u"CFZT00", "1", "已记账"}, Case{u"CFZT00", "4", "未审核"}, Case{u"THBZ00", "2", "缺药"},
                          Case{u"YBLB00", "5", "乙类"}, Case{u"YBLB00", "7", "非医保"}, Case{u"YBLB00", "9", "9"},
                          Case{u"YPMC00", "1", "1"}})
        EXPECT_EQ(PrescriptionRefundRequest::pickText(QStringView(c.field), S(c.code)), S(c.text)) << c.code;
    prescription("CF7103", true);
    {
        db::SaveScope save(db());
        run("UPDATE YF_MZCFMX SET YPNM00 = 71031, YBLB00 = '7' WHERE CFLSH0 = 'CF7103' AND YPMC00 = '阿莫西林'");
        run("UPDATE YF_MZCFMX SET YPNM00 = 71032, YBLB00 = '4' WHERE CFLSH0 = 'CF7103' AND YPMC00 = '甘草片'");
        // Only the first drug gets other names, and it gets two; the second has none, so its
        // status line must be the bare prompt.
        run("INSERT INTO BM_YPBM00 (YPNM00, BMMC00) VALUES (71031, '阿莫仙'), (71031, 'AMXL')");
        save.commit();
    }
    PrescriptionRefundRequest q(db(), ask, cashier());
    ASSERT_TRUE(q.lookUp(RequestLookup::Prescription, S("CF7103")));
    const db::ResultSet lines = q.drugLines(0);
    ASSERT_EQ(lines.size(), 2u);
    for (const db::Row& line : lines) {
        const bool amoxicillin = line.str(u"YPMC00") == S("阿莫西林");
        // Code "7" marks the one line that is not insured, the amoxicillin; the other line has "4"
        // and counts as insured.
        EXPECT_EQ(PrescriptionRefundRequest::isInsuredLine(line), !amoxicillin);
        const QString status = q.drugAliasStatus(line);
        if (amoxicillin) {
            EXPECT_TRUE(status.startsWith(S("请输入挂号号然后回车     药品别名:"))) << status.toStdString();
            // The names are checked separately because their order is not fixed by the test. Each
            // one is followed by a comma and a blank.
            EXPECT_TRUE(status.contains(S("阿莫仙, ")) && status.contains(S("AMXL, "))) << status.toStdString();
        } else {
            EXPECT_EQ(status, S("请输入挂号号然后回车"));
        }
    }
    // A line's amount rounds as prescription lines do: by the loaded mode and places.
    {
        db::SaveScope save(db());
        run("UPDATE YF_MZCFMX SET LSDJ00 = 1.2345, YPZSL0 = 3 WHERE CFLSH0 = 'CF7103' AND YPMC00 = '甘草片'");
        save.commit();
    }
    // Reads the lines anew on each call, so a changed rounding setting takes effect. If the drug
    // were not listed the result would be zero and the expectations below would fail.
    const auto amount = [&q] {
        for (const db::Row& line : q.drugLines(0))
            if (line.str(u"YPMC00") == S("甘草片"))
                return line.money(u"C_YPJE");
        return Money();
    };
    // The price 1.2345 times 3 is 3.7035. With two places, mode 0 gives 3.70 and mode 1 gives
    // 3.71, so mode 1 rounds up even where the next digit is below five.
    session::chargeParameters.rounding.rxAmountDigits = 2;
    session::chargeParameters.rounding.rxAmountRounding = 0;
    EXPECT_EQ(amount(), yuanOf("3.70"));
    session::chargeParameters.rounding.rxAmountRounding = 1;
    EXPECT_EQ(amount(), yuanOf("3.71"));
    // The usage joins its three texts; a line no longer refundable is not listed.
    {
        db::SaveScope save(db());
        // The blanks after the first text and before the second must vanish in the joined usage,
        // and the third text, left unset here, adds nothing.
        run("UPDATE YF_MZCFMX SET YFSMMC = '口服 ', YPYFMC = ' 饭后' WHERE CFLSH0 = 'CF7103' AND YPMC00 = '阿莫西林'");
        run("UPDATE YF_MZCFMX SET CXBZ00 = 'N' WHERE CFLSH0 = 'CF7103' AND YPMC00 = '甘草片'");
        save.commit();
    }
    const db::ResultSet left = q.drugLines(0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.first().str(u"YYFF00"), S("口服饭后"));
}

// Uses the same patient, staff and builders as the reversals, and adds what a cancel needs: a desk
// for a chosen cashier, the settlement row as the window lists it, and the insurance data of a
// settlement.
class CancelTest : public ReversalTest {
protected:
    // Employee 21 is the one who settles in bill(), so the default is the rightful cashier;
    // another id stands for a colleague. The filter is narrowed to the day of the settlement.
    SettlementCancel cancelDesk(qint64 op = RevCashier)
    {
        SettlementCancel c(db(), ask, {op, op == RevCashier ? S("王冲销") : S("赵收费"), 301, S("C")});
        c.filter.fromDate = S("20261214");
        c.filter.toDate = S("20261214");
        return c;
    }
    // Reads the row from the view again on each call, so a cancel that is repeated gets the state
    // after the first one and not an old copy.
    db::Row settlementRow(qint64 jz)
    {
        return db().query(S("SELECT * FROM VW_SF_FP0000 WHERE JZDH00 = :jz"), {{S("jz"), jz}}).first();
    }
    // Call this after the settlement exists, because the bills are found by its number. It gives
    // them an insurance number instead of '0' and the patient a card, which makes the cancel turn
    // to the insurer first. The client's directory is pointed at the fixture's own folder.
    void insure(qint64 jz)
    {
        db::SaveScope save(db());
        run("UPDATE SF_BRFY00 SET YBDJH0 = 'DJ000777' WHERE JZDH00 = :jz", {{S("jz"), jz}});
        run("UPDATE BM_BRXXB0 SET YBKH00 = '440100000001', YBID00 = 'P1' WHERE BRID00 = 7101");
        save.commit();
        session::loginIni.insuranceClient.defaultDir = workstationDir.path();
    }
};

// Cancelling writes a negative settlement and payment and reopens the fees as a new bill, and the
// prescription must follow to that bill.
TEST_F(CancelTest, ASelfPaySettlementIsCancelledOnceItsFeesOpenAgainAndTheCashIsPaidBack)
{
    qint64 jz = 0;
    prescription("CF7103", true, &jz);
    SettlementCancel c = cancelDesk();
    ask.answer(Answer::Ok);
    InsurerFake desk;
    ASSERT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Cancelled);
    EXPECT_EQ(ask.last().text, S("恭喜! 病人结算取消操作成功!"));
    EXPECT_EQ(desk.sent, 0);
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_JZB000 WHERE CXJZDH = :jz", {{S("jz"), jz}}), yuanOf("-20"));
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 7101"), Money());
    // The fees are open again, and the prescription points at the reopened bill.
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = 0 AND BRID00 = 7101"), yuanOf("20"));
    // Joined through the prescription's own bill number: a 0 proves that it points at the open
    // bill, since the old one still belongs to the settlement.
    EXPECT_EQ(count("SELECT b.JZDH00 FROM YF_MZCF00 c JOIN SF_BRFY00 b ON b.DJH000 = c.DJH000 WHERE c.CFLSH0 = 'CF7103'"), 0);
    // A second cancel is refused and writes nothing.
    ask.answer(Answer::Ok);
    // The count is taken over all settlements, so a further negation would be noticed whichever
    // row it referred to.
    const qint64 before = count("SELECT COUNT(*) FROM SF_JZB000");
    EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Refused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), before);
    ask.clear();
}

// A settlement on the deposit account took its money from the account, not the drawer: its
// cancellation gives the self-paid part back to the account and pays nothing out.
TEST_F(CancelTest, ASettlementOnTheDepositAccountIsCancelledBackIntoTheAccount)
{
    qint64 jz = 0;
    bill({"35.00", "12.50"}, true, &jz);
    {
        db::SaveScope save(db());
        // Turns the cash settlement into one on the account: the whole self-paid 47.50 is marked
        // as taken from there, and the cash payment that bill() wrote is deleted because no money
        // reached the drawer.
        run("UPDATE SF_JZB000 SET JFLBID = 1, ZHKKJE = ZFJE00 WHERE JZDH00 = :jz", {{S("jz"), jz}});
        run("DELETE FROM SF_BRJFB0 WHERE JZDH00 = :jz", {{S("jz"), jz}});
        // The balance is what is left of 100.00 after 47.50 was taken, namely 52.50, split into
        // 40.00 and 12.50. After the cancel it must be 100.00 again, both as the balance and as
        // the sum of the two parts.
        run("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
            "VALUES (:brid, 1, 52.50, 40.00, 12.50, 0, '0', 0, 0)",
            {{S("brid"), RevPatient}});
        save.commit();
    }
    SettlementCancel c = cancelDesk();
    ask.answer(Answer::Ok);
    InsurerFake desk;
    ASSERT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Cancelled);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRJFB0"), 0) << "nothing was paid out of the drawer";
    const db::Row account =
        db().query(S("SELECT ZYE000, XJYE00, ZZYE00 FROM SF_BRZHXX WHERE BRID00 = :brid AND JFLBID = 1"), {{S("brid"), RevPatient}}).first();
    EXPECT_EQ(account.money(u"ZYE000"), yuanOf("100.00"));
    EXPECT_EQ(account.money(u"XJYE00") + account.money(u"ZZYE00"), yuanOf("100.00"));
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = 0 AND BRID00 = :brid", {{S("brid"), RevPatient}}), yuanOf("47.50"));
}

// A line reduced before its settlement: the cancellation takes the reduction back with the line
// and the line open again keeps it, so the patient is not asked for it when he settles again.
TEST_F(CancelTest, AReducedLineKeepsItsReductionThroughTheCancellation)
{
    qint64 jz = 0;
    const qint64 djh = bill({"35.00", "12.50"}, true, &jz);
    {
        db::SaveScope save(db());
        // The line of 12.50 becomes 10.00 self-paid and 2.50 reduced, its total unchanged. The
        // settlement has to follow with 45.00 and 2.50, or its amounts would no longer agree with
        // its lines.
        run("UPDATE SF_FYMX00 SET JMJE00 = 2.50, ZFJE00 = 10.00, JMBZ00 = '1', JMYY00 = '困难减免' WHERE DJH000 = :djh AND HJJE00 = 12.50",
            {{S("djh"), djh}});
        run("UPDATE SF_JZB000 SET ZFJE00 = 45.00, JMJE00 = 2.50 WHERE JZDH00 = :jz", {{S("jz"), jz}});
        save.commit();
    }
    SettlementCancel c = cancelDesk();
    ask.answer(Answer::Ok);
    InsurerFake desk;
    ASSERT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Cancelled);
    const qint64 negation = db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :jz"), {{S("jz"), jz}}).toInt();
    // Adds up the lines of the bills that match the condition. An aggregate always gives one row,
    // and COALESCE turns a missing sum into zero, so first() has a row to return even when no bill
    // matches.
    const auto lines = [&](const char* bills) {
        return db().query(S("SELECT COALESCE(SUM(m.HJJE00), 0) AS HJ, COALESCE(SUM(m.ZFJE00), 0) AS ZF, COALESCE(SUM(m.JMJE00), 0) AS JM "
                            "FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE ") + S(bills),
                          {{S("neg"), negation}, {S("brid"), RevPatient}}).first();
    };
    const db::Row negated = lines("b.JZDH00 = :neg");
    EXPECT_EQ(negated.money(u"HJ"), yuanOf("-47.50"));
    EXPECT_EQ(negated.money(u"ZF"), yuanOf("-45.00"));
    EXPECT_EQ(negated.money(u"JM"), yuanOf("-2.50")) << "the reduction goes back with its line";
    const db::Row reopened = lines("b.JZDH00 = 0 AND b.BRID00 = :brid");
    EXPECT_EQ(reopened.money(u"HJ"), yuanOf("47.50"));
    EXPECT_EQ(reopened.money(u"ZF"), yuanOf("45.00"));
    EXPECT_EQ(reopened.money(u"JM"), yuanOf("2.50")) << "the line open again keeps its reduction";
    EXPECT_EQ(db().queryValue(S("SELECT MAX(m.JMYY00) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.JZDH00 = 0 "
                                "AND b.BRID00 = :brid"),
                              {{S("brid"), RevPatient}}).toString(),
              S("困难减免"));
}

// The right to cancel goes by the settling employee's id in JZY000, which stays 21, and not by the
// name stored beside it. With the parameter set to "Y" the same desk may cancel the same
// settlement.
TEST_F(CancelTest, AnotherCashiersSettlementIsRefusedByIdUnlessAllowed)
{
    qint64 jz = 0;
    bill({"15.00"}, true, &jz);
    // The name shown matches the other cashier's, the settling id does not.
    run("UPDATE SF_JZB000 SET CZYXM0 = '赵收费' WHERE JZDH00 = :jz", {{S("jz"), jz}});
    SettlementCancel c = cancelDesk(23);
    InsurerFake desk;
    ask.answer(Answer::Ok);
    EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Refused);
    EXPECT_EQ(ask.last().text, S("取消结算应该由该发票的结算人结算,您的身份不合法!!"));
    test::setSystemParameter(db(), "SF_SFJSYQXJS", "Y");
    ask.answer(Answer::Ok);
    EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Cancelled);
}

// Cashier 23 did not settle this bill and the parameter is not set; the cancel is allowed only
// because the settling employee is entered in SST_YGBHDY.
TEST_F(CancelTest, ASelfServiceTerminalsSettlementIsCancelledByAnyCashier)
{
    qint64 jz = 0;
    bill({"15.00"}, true, &jz);
    run("INSERT INTO SST_YGBHDY (YGBH00) SELECT JZY000 FROM SF_JZB000 WHERE JZDH00 = :jz", {{S("jz"), jz}});
    SettlementCancel c = cancelDesk(23);
    InsurerFake desk;
    ask.answer(Answer::Ok);
    EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Cancelled);
}

// Both stations start from the same row, read before either of them cancels, so each sees a
// settlement that is still valid. Only a check made in the database during the cancel can turn the
// second one away.
TEST_F(CancelTest, TwoStationsCancellingTogetherCancelOnce)
{
    qint64 jz = 0;
    bill({"15.00"}, true, &jz);
    const db::Row row = settlementRow(jz);
    // Atomic because both stations may add to it at the same time.
    std::atomic<int> cancelled{0};
    test::runStations(2, [&](db::Connection& c, int) {
        // Each station has its own script and its own insurer, since the fixture's script is not
        // meant to be shared between them. Two answers are enough for the winner as well as for
        // the one refused.
        test::ScriptedAnswers quiet;
        quiet.answer(Answer::Ok).answer(Answer::Ok);
        SettlementCancel s(c, quiet, {RevCashier, S("王冲销"), 301, S("C")});
        InsurerFake desk;
        if (s.cancel(row, desk) == CancelResult::Cancelled)
            ++cancelled;
    });
    EXPECT_EQ(cancelled.load(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :jz", {{S("jz"), jz}}), 1);
}

// The insurer's acceptance cannot be rolled back with the local work, so it is kept in BM_YBJS00
// with state '1' before the local part is written. The next attempt finds it there, skips the
// sending, finishes the cancel and moves the state to '2'.
TEST_F(CancelTest, AnInsuredCancelKeepsTheAcceptedReversalThroughALocalFailureAndSendsItOnce)
{
    qint64 jz = 0;
    bill({"50.00"}, true, &jz);
    insure(jz);
    SettlementCancel c = cancelDesk();
    InsurerFake desk;
    {
        // Inserts into the settlement table fail until this block ends, which breaks the cancel
        // after the insurer has accepted but before the negation is stored.
        test::FailingInserts failing("SF_JZB000");
        ask.answer(Answer::Ok);
        EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Failed);
    }
    EXPECT_EQ(desk.sent, 1);
    EXPECT_EQ(ask.last().text, S("医保中心已冲销该结算,本地取消结算未完成,请重新取消结算(不会再次发送医保冲销)!"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE JSZT00 = '1' AND YBDJH0 = 'DJ000777'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :jz", {{S("jz"), jz}}), 0);
    ask.answer(Answer::Ok);
    EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Cancelled);
    // The count is still 1 over both attempts with the same desk: the second one did not go to the
    // insurer again.
    EXPECT_EQ(desk.sent, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE JSZT00 = '2' AND YBDJH0 = 'DJ000777'"), 1);
    EXPECT_EQ(db().queryValue(S("SELECT YBDJH0 FROM SF_JZB000 WHERE CXJZDH = :jz"), {{S("jz"), jz}}).toString(), S("DJ000777"));
}

// A refusal comes before any local writing, so there is neither a kept acceptance in BM_YBJS00 to
// resume from nor a negating settlement, and a later attempt would start from the beginning.
TEST_F(CancelTest, AnInsurerRefusalWritesNothing)
{
    qint64 jz = 0;
    bill({"50.00"}, true, &jz);
    insure(jz);
    SettlementCancel c = cancelDesk();
    InsurerFake desk;
    desk.result = 0;
    EXPECT_EQ(c.cancel(settlementRow(jz), desk), CancelResult::Failed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :jz", {{S("jz"), jz}}), 0);
}

} // namespace
} // namespace his::refunds
