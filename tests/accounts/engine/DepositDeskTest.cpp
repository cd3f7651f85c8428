// The deposit desk: finding the patient and his account, the pending charges, the checks of a
// receipt or refund and its booking through the account procedure.
#include "accounts/engine/DepositDesk.h"
#include "platform/core/Text.h"
#include "accounts/engine/DepositQuery.h"
#include "accounts/engine/DepositVoid.h"
#include "accounts/engine/RefundApprover.h"
#include "common/engine/Lookups.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"
#include "settle/engine/WalletCard.h"
#include "interfaces/engine/WalletPayment.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace his::accounts {
namespace {


// Stands in for the window behind the desk. The callbacks append a text of their name and
// arguments to calls, and the tests compare that list or its last entry, so the text format is
// part of the assertions: changing a prefix here breaks them. The answers come from public fields
// which a test sets before the click.
class Hooks : public DepositHooks {
public:
    // With these left true the card check, the VIP right and the POS refund pass, so a test has to
    // touch just the one it wants to see refused.
    bool cardOk = true, vip = true, pos = true;
    // Grows over the whole test, across several desks. A test that cares about the calls of one
    // click clears it first or reads last().
    QStringList calls;
    QStringList slip;
    bool cardMatchesPatient(const QString& cardNo) override
    {
        calls << S("card:") + cardNo;
        return cardOk;
    }
    void rereadCard() override { calls << S("reread"); }
    bool vipRight(const QString& feeClassId, const QString& right) override
    {
        calls << S("vip:") + feeClassId + u':' + right;
        return vip;
    }
    bool posRefund(const QString& business, qint64 patientId, const QString& amount) override
    {
        calls << S("pos:") + business + u':' + QString::number(patientId) + u':' + amount;
        return pos;
    }
    // Caption and message are joined with '|', which is the form the tests spell out, as in
    // "form:提示|...". The third argument is dropped here, so no test can check it.
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        calls << S("form:") + caption + u'|' + message;
    }
    void cashChange(const QString& amount) override { calls << S("change:") + amount; }
    // The list of calls gets just the kind of slip; its texts and the card fee are kept in fields
    // that the next slip overwrites. Check them right after the click that printed.
    void printSlip(bool refund, const QStringList& texts, const Money& cardFeeAside) override
    {
        calls << (refund ? S("refundSlip") : S("receipt"));
        slip = texts;
        slipCardFeeAside = cardFeeAside;
    }
    Money slipCardFeeAside;
    void openFeeSearch() override { calls << S("feeSearch"); }
    // 0 stands for nobody having approved; another value is the employee number of the approver.
    // ARefundWithoutTheCardWaitsForTheApprover runs through 0, a second person and the operator
    // himself.
    qint64 approver = 0;
    qint64 refundApprover() override
    {
        calls << S("approver");
        return approver;
    }
    void notBuilt(const QString& what) override { calls << S("notBuilt:") + what; }
    void posCancelLastSale() override { calls << S("posCancel"); }
    // The terminal's refund: what it approves (nothing: refused), journalled in the booking's save.
    std::optional<TerminalRefund> terminal;
    // Starts at -1 so that a terminal that was not called differs from one called while the table
    // held no payment.
    qint64 paymentsWhenCalled = -1;
    // Answers as the bank would, from inside the booking's open save. It counts the payment rows
    // through that save's own connection, so a row the booking has written but not yet committed
    // is included. This is how a test proves that the refund row comes before the call to the
    // bank.
    std::optional<TerminalRefund> refundAtTerminal(db::SaveScope& save, Money amount) override
    {
        calls << S("terminal:") + amount.toString(2);
        paymentsWhenCalled = save.db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toInt();
        // Written through the save handed in, so the journal row shares the fate of that save. The
        // sign is turned: an approved 30.00 is stored as -30.00 with type '02' and state '0',
        // which a successful booking changes to '1'. Patient 502 is fixed in the text, so terminal
        // suits tests that refund that patient.
        if (terminal)
            save.db().exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, JYLX00, XTCKH0, JYJE00, ZT0000) VALUES (99, 502, '02', :ck, :je, '0')"),
                           {{S("ck"), terminal->reference}, {S("je"), -terminal->amount}});
        return terminal;
    }
};

// The common ground of the database tests here: one operator with two receipt books, three
// patients and one account, on which the later fixtures build. The usual path is settings first,
// then desk() for a mode, found() for the entry, a queued answer for the box to come, and
// confirm(). The results are read back from the tables, not from the desk alone.
class DepositDeskTest : public test::EngineDbTest {
protected:
    // The base class comes first because the rest writes through db(). The seeding runs in one
    // save and counts once it is committed at the end. A derived fixture calls this SetUp first
    // and then adds its own rows in a save of its own.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // Must be the number the receipt books below are issued to (PJSYR0 '1001'), since the desk
        // gets this operator through loggedInOperator(). With another number the desk would find
        // no book for its receipts.
        session::gOperatorId = 1001;
        session::gOperatorName = S("王收费");
        db::SaveScope save(db());
        for (const auto& [id, name] : {std::pair{1, "自费"}, {3, "医保"}, {9, "无卡"}})
            db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (:id, :mc, 'Y')"), {{S("id"), id}, {S("mc"), S(name)}});
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        // The numbers matter, not just the names: 1 is cash, 8 the bank card and 18 the wallet in
        // the payment rows the tests read. A cheque is 9 in this table but is booked under 2, with
        // the transfers.
        for (const auto& [id, name] : {std::pair{1, "现金"}, {7, "转账"}, {8, "银行卡"}, {9, "支票"}, {18, "电子钱包"}})
            db().exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (:id, :mc)"), {{S("id"), id}, {S("mc"), S(name)}});
        db().exec(S("INSERT INTO BM_YHKDM0 (YHKBH0, YHKMC0) VALUES (1, '工商银行')"));
        db().exec(S("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, YXBZ00) VALUES (1, '02', '预交金转账单位维护', '市医保中心', '1'), "
                    "(2, '01', '预交金转账单位维护', '钢铁公司', '1'), (3, '03', '预交金转账单位维护', '已停用单位', '0')"));
        // Two books of one operator: type '7' for receipts, type '2' for refunds. PJDQH0 is the
        // next number to hand out, not the last one used: the first receipt gets 0000007 and
        // leaves 0000008 behind, the first refund gets 0000050 and leaves 0000051.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '7', '0000007', '0000001', '0000999'), (2, '1001', 'Y', '2', '0000050', '0000001', '0000999')"));
        // 501 holds card 66910001 and an account with 80.00 cash and 20.00 transfer; 502 has a card
        // and no account; 503 is a cardless patient of the cardless fee class.
        patient(501, "赵建国", "A0001", 1, "13800000001");
        patient(502, "钱小红", "A0002", 1, "13800000002");
        patient(503, "孙无卡", "A0003", 9, "13800000003");
        card("66910001", 501);
        card("66910002", 502);
        card("0", 503);
        // ZYE000 is the sum of XJYE00 (cash, 80) and ZZYE00 (transfer, 20), and the tests count on
        // that staying true. TYJE00 is the stop amount that a refund must leave in the account, so
        // 80 - 10 = 70.00 is the most a cash refund can take. BJJE00 is the alarm amount.
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
                    "VALUES (501, 1, 100, 80, 20, 0, '0', 10, 5)"));
        // The parameter names charge item 990002, whose price of 5 is in the next insert. Together
        // they give the card fee of 5.00 that the card deposit test expects; changing either row
        // changes that figure.
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_SFDM', '990002', '999')"));
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (990002, '诊疗卡', 5)"));
        save.commit();
        // Cheques under 100 are refused with this in force, on receipts and refunds alike. Tests
        // that pay or refund small sums by card set it back to Money() before they build the desk.
        settings.nonCashMinimum = Money::fromYuan(100);
    }
    // The certificate number is built as "4401" plus the patient number, so 501 gets 4401501, the
    // text a refund slip carries. The one phone number fills both the home and the contact field,
    // and sex, birth date and address are the same for everybody.
    void patient(qint64 id, const char* name, const char* record, int feeClass, const char* phone)
    {
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, FBBH00, BRBLH0, BRZJLX, BRZJBH, BRDH00, BRLXDH, "
                    "BRLXDZ, BRZY00, BRJTDZ) VALUES (:id, :xm, '男', '19800506', :fb, :blh, '身份证', :zj, :dh, :dh, '芸台路1号', "
                    "'工人', '芸台路1号')"),
                  {{S("id"), id}, {S("xm"), S(name)}, {S("fb"), feeClass}, {S("blh"), S(record)},
                   {S("zj"), S("4401") + QString::number(id)}, {S("dh"), S(phone)}});
    }
    // The one number fills both ICKH00 and ICKNBH. The patient without a card gets a row too, with
    // the number "0".
    void card(const char* no, qint64 patientId)
    {
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0) VALUES (:kh, :kh, :id, '1', '0')"),
                  {{S("kh"), S(no)}, {S("id"), patientId}});
    }
    // Builds a new desk in m_desk and destroys the one before, so a reference from an earlier call
    // is dead after the next call. Settings go in here and should be set beforehand. Tests that
    // need two desks at once build them as locals. Afterwards m_desk still gives access to the
    // desk, for instance for documentNo().
    DepositDesk& desk(const char* mode = "收预交金")
    {
        m_desk = std::make_unique<DepositDesk>(db(), ask, settings, session::loggedInOperator());
        m_desk->setMode(S(mode));
        return *m_desk;
    }
    // A search by card, then the entry the window would hand over for that patient.
    DepositEntry found(DepositDesk& d, const char* cardNo, const char* recordNo = "")
    {
        const DepositFind f = d.findPatient(S(cardNo), S(recordNo), hooks);
        EXPECT_TRUE(f.found);
        DepositEntry e;
        e.cardNo = S(cardNo);
        e.kind = S("现金");
        e.accountClass = S("门诊预交金");
        e.cash = f.account.cash;
        e.transfer = f.account.transfer;
        e.alarm = f.account.alarm;
        e.stop = f.account.stop;
        e.arrears = f.account.arrears;
        e.receiptNo = d.receiptNumber();
        e.name = f.patient.name;
        e.recordNo = f.patient.recordNo;
        e.certNo = f.patient.certNo;
        e.homePhone = f.patient.homePhone;
        e.contactPhone = f.patient.contactPhone;
        return e;
    }
    // A refund of `amount` to the bank card of the patient holding `cardNo`; true when booked.
    bool refundToCard(const char* cardNo, const char* amount)
    {
        // A new desk and a new search per call, so a series of refunds starts each time from the
        // balance the last one left. One Ok is queued, which serves either the success box or the
        // box of a refusal; the caller clears what remains.
        DepositDesk& d = desk("退预交金");
        DepositEntry e = found(d, cardNo);
        e.kind = S("银行卡");
        e.chequeNo = S("T1");
        e.amount = S(amount);
        ask.answer(Answer::Ok);
        return d.confirm(e, hooks).saved;
    }
    // Meant for queries that yield one value. Where a table may hold several rows the tests narrow
    // the query by patient, document or reference, or sort it and take one.
    QString text(const char* sql) { return db().queryValue(S(sql)).toString(); }
    Money money(const char* sql) { return db().queryValue(S(sql)).toMoney(); }
    // Counts the rows of every patient, seeded ones included. After cardDeposit() an unchanged
    // count is therefore 1 and not 0.
    int payments() { return db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toInt(); }

    DepositSettings settings;
    Hooks hooks;
    std::unique_ptr<DepositDesk> m_desk;
};

TEST_F(DepositDeskTest, ACashReceiptIsBookedOnTheAccountWithItsReceiptAndSlip)
{
    settings.receiptNoFromBook = true;
    DepositDesk& d = desk();
    DepositEntry e = found(d, "66910001");
    EXPECT_EQ(e.receiptNo, S("0000007"));
    EXPECT_EQ(d.accountStateText(), S("账户有效"));
    e.amount = S("100.50");
    // Answers are queued before the click because confirm() runs to its end without returning to
    // the test. This one is for the box with the caption 恭喜, checked below as the last box shown.
    ask.answer(Answer::Ok);
    const DepositClick click = d.confirm(e, hooks);
    EXPECT_TRUE(click.saved);
    EXPECT_TRUE(click.closeWindow);
    EXPECT_EQ(ask.last().caption, S("恭喜"));
    // fromUnits() counts in ten-thousandths of a yuan: 1805000 units are 180.50. The form is handy
    // for sums with fen, where fromYuan() takes whole yuan.
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromUnits(1805000));
    EXPECT_EQ(money("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(20));
    EXPECT_EQ(money("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(10)) << "an account keeps its limits";
    const db::Row row = db().query(S("SELECT * FROM SF_BRJFB0")).first();
    EXPECT_EQ(row.integer(u"DJH000"), d.documentNo());
    EXPECT_EQ(row.money(u"JFJE00"), Money::fromUnits(1005000));
    EXPECT_EQ(row.integer(u"ZFFS00"), 1);
    EXPECT_EQ(row.str(u"JFBZ00"), S("0"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000008"));
    // The booked 100.5 matches the typed 100.50: the receipt prints.
    EXPECT_EQ(hooks.calls, (QStringList{S("card:66910001"), S("vip:1:4VIPCZ"), S("change:100.50"), S("receipt")}));
    // The positions are fixed: 0 kind, 1 name, 2 record number, 3 amount, 8 document number, 9
    // receipt number, 10 balance, 11 card deposit, 12 the card fee flag. The balance at 10 is the
    // cash part, 80 + 100.5 = 180.5, not the total of 200.5.
    EXPECT_EQ(hooks.slip, (QStringList{S("现金"), S("赵建国"), S("A0001"), S("100.5"), QString(), QString(), QString(), QString(),
                                       QString::number(d.documentNo()), S("0000007"), S("180.5"), QString(), S("0")}));
    EXPECT_EQ(click.cardFee, Money());
    EXPECT_EQ(hooks.slipCardFeeAside, Money());
}

// A refund is typed as a positive amount and the desk turns the sign: 30 becomes -30 on the
// screen, in the payment row and on the slip. The row gets flag '1' instead of '0', and the number
// comes from the second book, so the receipt book does not move.
TEST_F(DepositDeskTest, ARefundIsBookedNegativeOnTheRefundBook)
{
    settings.receiptNoFromBook = true;
    DepositDesk& d = desk("退预交金");
    EXPECT_EQ(d.caption(), S("门诊预交金退款处理"));
    DepositEntry e = found(d, "66910001");
    EXPECT_EQ(e.receiptNo, S("0000050"));
    e.amount = S("30");
    ask.answer(Answer::Ok);
    const DepositClick click = d.confirm(e, hooks);
    EXPECT_TRUE(click.saved);
    EXPECT_EQ(click.amountShown, S("-30"));
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(50));
    EXPECT_EQ(money("SELECT JFJE00 FROM SF_BRJFB0"), -Money::fromYuan(30));
    EXPECT_EQ(text("SELECT JFBZ00 FROM SF_BRJFB0"), S("1"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 2"), S("0000051"));
    EXPECT_EQ(hooks.calls.last(), S("refundSlip")) << "no change dialog for money paid out";
    EXPECT_EQ(hooks.slip.value(3), S("-30"));
    // On a refund slip place 4 carries the certificate number, which a receipt leaves empty. Place
    // 10 is again the cash after the booking, 80 - 30 = 50.
    EXPECT_EQ(hooks.slip.value(4), S("4401501"));
    EXPECT_EQ(hooks.slip.value(10), S("50"));
}

// A receipt and a refund on a new account: signed payment rows, each on its own book, the numbers
// following on without a gap.
TEST_F(DepositDeskTest, AReceiptThenARefundLeaveTheDifferenceOnGaplessBooks)
{
    settings.receiptNoFromBook = true;
    // Each call builds a desk and searches again, so the receipt number and the balances in the
    // entry are those left by the booking before. Reusing one entry would carry the old number
    // along.
    const auto book = [&](const char* mode, const char* amount) {
        DepositDesk& d = desk(mode);
        DepositEntry e = found(d, "66910002");
        e.amount = S(amount);
        ask.answer(Answer::Ok);
        EXPECT_TRUE(d.confirm(e, hooks).saved) << mode << amount;
        ask.clear();
    };
    // The first call also creates the account, since patient 502 has none. The sum is 100.00 -
    // 30.00 + 0.01 = 70.01, or 700100 units, and it stands in both the cash and the total balance
    // because the three bookings are in cash.
    book("收预交金", "100.00");
    book("退预交金", "30.00");
    book("收预交金", "0.01");
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 502"), Money::fromUnits(700100));
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 502"), Money::fromUnits(700100));
    QStringList rows;
    // Sorting by document number gives the order of booking. The two receipts take 0000007 and
    // 0000008 although a refund lies between them, because the refund draws on the other book.
    for (const db::Row& r : db().query(S("SELECT JFJE00, JFBZ00, PJXH00 FROM SF_BRJFB0 ORDER BY DJH000")))
        rows << r.money(u"JFJE00").plainText() + u'/' + r.str(u"JFBZ00") + u'/' + r.str(u"PJXH00");
    EXPECT_EQ(rows, (QStringList{S("100/0/0000007"), S("-30/1/0000050"), S("0.01/0/0000008")}));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000009"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 2"), S("0000051"));
}

// The booking fails at its last write, after the account and the book moved: nothing of it stays.
TEST_F(DepositDeskTest, AFailureAtThePaymentRowLeavesNoTrace)
{
    settings.receiptNoFromBook = true;
    // In force as long as the object lives, here to the end of the test, so that both the receipt
    // and the refund run into it.
    const test::FailingInserts fails("SF_BRJFB0");
    for (const char* mode : {"收预交金", "退预交金"}) {
        SCOPED_TRACE(mode);
        DepositDesk& d = desk(mode);
        DepositEntry e = found(d, "66910001");
        e.amount = S("30");
        ask.answer(Answer::Ok);
        const DepositClick click = d.confirm(e, hooks);
        EXPECT_FALSE(click.saved);
        // The desk leaves OK enabled after a failed booking, so the cashier can try again with
        // what is on the screen.
        EXPECT_TRUE(click.enableOk);
        // Just the beginning is compared; the rest of the message is the text of the failing
        // insert.
        EXPECT_TRUE(hooks.calls.last().startsWith(S("form:错误|门诊预交金操作失败"))) << hooks.calls.last().toStdString();
        ask.clear();
    }
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(80));
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(100));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000007"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 2"), S("0000050"));
    EXPECT_FALSE(hooks.calls.contains(S("receipt")));
}

// The counterpart to the existing account, which keeps its limits: here there is none, so the
// typed alarm and stop amounts are written on the new row. The 200 by cheque goes to the transfer
// balance and leaves the cash at 0. It needs a cheque number and has to reach the minimum of 100.
TEST_F(DepositDeskTest, APatientWithoutAccountGetsOneWithTheTypedLimits)
{
    DepositDesk& d = desk();
    DepositEntry e = found(d, "66910002");
    EXPECT_EQ(d.accountStateText(), S("新增加账户"));
    EXPECT_EQ(e.cash, S("0"));
    e.amount = S("200");
    e.kind = S("支票");
    e.chequeNo = S("ZP001");
    e.alarm = S("10");
    e.stop = S("5");
    ask.answer(Answer::Ok);
    ASSERT_TRUE(d.confirm(e, hooks).saved);
    const db::Row a = db().query(S("SELECT * FROM SF_BRZHXX WHERE BRID00 = 502")).first();
    EXPECT_EQ(a.money(u"XJYE00"), Money());
    EXPECT_EQ(a.money(u"ZZYE00"), Money::fromYuan(200));
    EXPECT_EQ(a.money(u"TYJE00"), Money::fromYuan(5));
    EXPECT_EQ(a.money(u"BJJE00"), Money::fromYuan(10));
    EXPECT_EQ(text("SELECT ZFFS00 FROM SF_BRJFB0"), S("2")) << "a cheque counts with the transfers";
}

// The rule behind the table: a card number is enough, a record number is not when the patient
// holds a card, unless a parameter allows it or the fee class counts as cardless. If both are
// typed they must belong to one patient, as 66910001 with A0002 shows.
TEST_F(DepositDeskTest, SearchesFindThePatientOnlyWhereTheRulesAllow)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* card;
        const char* record;
        bool receiveByRecordNo;
        bool found;
        const char* message;
    };
    const Case cases[] = {
        {"card", "收预交金", "66910001", "", false, true, nullptr},
        {"record of a card holder", "收预交金", "", "A0001", false, false, "该病人是持卡病人，请输入就诊卡号进行操作!"},
        {"record allowed by parameter", "收预交金", "", "A0001", true, true, nullptr},
        {"card and record of two patients", "收预交金", "66910001", "A0002", false, false, "系统查找不到病人信息,请重新输入查询条件！"},
        {"unknown card", "收预交金", "66919999", "", false, false, "系统查找不到病人信息,请重新输入查询条件！"},
        {"a cardless fee class by record", "收预交金", "", "A0003", false, true, nullptr},
        {"a refund by record of a card holder", "退预交金", "", "A0001", false, false, "该病人是持卡病人，请输入就诊卡号进行操作!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.receiveByRecordNo = c.receiveByRecordNo;
        // 9 is the fee class of patient 503 from the fixture, which is why A0003 is found by
        // record number while A0001, of class 1, is turned away.
        settings.cardlessFeeClass = S("9");
        DepositDesk& d = desk(c.mode);
        // An answer is queued for the cases that put up a box; a successful search shows none.
        if (c.message)
            ask.answer(Answer::Ok);
        const DepositFind f = d.findPatient(S(c.card), S(c.record), hooks);
        EXPECT_EQ(f.found, c.found);
        // After a failed search the desk holds no patient: patientId() is 0, so a later step
        // cannot work on somebody found earlier.
        EXPECT_EQ(d.patientId() != 0, c.found);
        if (c.message) {
            EXPECT_EQ(ask.last().text, S(c.message));
            EXPECT_TRUE(f.clear);
        }
        ask.clear();
    }
}

// The proposed amount is cash plus transfer, 80 + 20 = 100.00, written with two decimals. It is a
// proposal for the field; the limits of a refund are checked when the refund is confirmed.
TEST_F(DepositDeskTest, ARefundPrefillsTheWholeBalanceWhereAsked)
{
    settings.refundWholeBalance = true;
    DepositDesk& d = desk("退预交金");
    const DepositFind f = d.findPatient(S("66910001"), QString(), hooks);
    EXPECT_EQ(f.prefillAmount, S("100.00"));
}

// One row per reason for refusal, and the message tells which check stopped the click. The amounts
// are chosen so that the earlier checks pass: the cheque refund of 150 is above the minimum of 100
// and so gets as far as the comparison with the transfer balance of 20.
TEST_F(DepositDeskTest, RefusalsBookNothing)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* kind;
        const char* amount;
        const char* cheque;
        const char* context;
        const char* message;
        // False in just one case, the top-up below the debt. After the other refusals the cashier
        // can correct the entry and press OK again.
        bool enableOk;
    };
    // Amounts are refused, not rounded: 0.005 and 48.50100 fail because a digit other than zero
    // stands in the third decimal. The largest amount that counts as a number is 999999999999.99;
    // it passes that check and then fails on the limit of 5000, while 1000000000000.00 already
    // fails as a number.
    const Case cases[] = {
        {"zero", "收预交金", "现金", "0", "", "", "病人的预交金额不能为零!", true},
        {"no number", "收预交金", "现金", "12a", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"beyond any amount", "收预交金", "现金", "12345678901234.56", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"a fen over the bound", "收预交金", "现金", "1000000000000.00", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"at the bound", "收预交金", "现金", "999999999999.99", "", "", "交入的预交金超过限额,请重新输入!", true},
        {"a tenth of a fen", "收预交金", "现金", "0.001", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"half a fen", "收预交金", "现金", "0.005", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"a third decimal after zeros", "收预交金", "现金", "48.50100", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"a refund below a fen", "退预交金", "现金", "0.001", "", "", "您所输入的金额不是有效的数值型数据，请重新输入！!", true},
        {"over the limit", "收预交金", "现金", "5001", "", "", "交入的预交金超过限额,请重新输入!", true},
        {"non-cash without a cheque", "收预交金", "支票", "200", "", "", "请输入支票号码!", true},
        {"non-cash below the minimum", "收预交金", "支票", "50", "ZP1", "", "不能收/退金额小于100的支票金额,请重新输入!", true},
        {"refund beyond cash less stop", "退预交金", "现金", "95", "", "", "您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!", true},
        {"refund beyond the transfer", "退预交金", "支票", "150", "ZP1", "", "您所输入的退款金额超过病人的转账余额,请重新输入!", true},
        {"top-up below the debt", "收预交金", "现金", "50", "", "预交金补交", "该病人至少要补交 80 元 请重新输入金额!", false},
    };
    settings.depositLimit = Money::fromYuan(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepositDesk& d = desk(c.mode);
        // The context is set after the mode and before the search. An empty text is the normal
        // desk; "预交金补交" turns the click into a top-up with a minimum amount.
        d.setCallerContext(S(c.context));
        DepositEntry e = found(d, "66910001");
        e.kind = S(c.kind);
        e.amount = S(c.amount);
        e.chequeNo = S(c.cheque);
        ask.answer(Answer::Ok);
        const DepositClick click = d.confirm(e, hooks);
        EXPECT_FALSE(click.saved);
        EXPECT_EQ(click.enableOk, c.enableOk);
        EXPECT_EQ(ask.last().text, S(c.message));
        EXPECT_EQ(payments(), 0);
        ask.clear();
    }
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(80));
}

// A cash refund may take the cash balance less the amount held back (80.00 - 10.00), not more.
TEST_F(DepositDeskTest, ACashRefundStopsAtTheCashLessTheAmountHeldBack)
{
    // The refused amount comes first and changes nothing, so the second pass meets the same 80.00
    // and shows that the limit itself, 70.00, is still allowed. That leaves the 10.00 checked at
    // the end.
    for (const auto& [amount, saved] : {std::pair{"70.01", false}, {"70", true}}) {
        SCOPED_TRACE(amount);
        DepositDesk& d = desk("退预交金");
        DepositEntry e = found(d, "66910001");
        e.amount = S(amount);
        ask.answer(Answer::Ok);
        EXPECT_EQ(d.confirm(e, hooks).saved, saved);
        if (!saved) {
            EXPECT_EQ(ask.last().text, S("您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!"));
        }
        ask.clear();
    }
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(10));
}

// Two desks found 80.00 cash; the second refund of 70.00 is refused by the booking, which
// checks the stored account, and nothing of it is kept.
TEST_F(DepositDeskTest, TwoDesksCannotRefundTheSameMoney)
{
    // Two locals instead of desk(), which would destroy the first desk while making the second.
    DepositDesk first(db(), ask, settings, session::loggedInOperator()), second(db(), ask, settings, session::loggedInOperator());
    first.setMode(S("退预交金"));
    second.setMode(S("退预交金"));
    DepositEntry a = found(first, "66910001");
    DepositEntry b = found(second, "66910001");
    a.amount = b.amount = S("70");
    // One answer is enough: it goes to the success box of the first desk. The refusal of the
    // second comes through the showForm hook and asks nothing.
    ask.answer(Answer::Ok);
    EXPECT_TRUE(first.confirm(a, hooks).saved);
    EXPECT_FALSE(second.confirm(b, hooks).saved);
    EXPECT_EQ(hooks.calls.last(), S("form:门诊预交金操作失败!|您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!"));
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(10));
    EXPECT_EQ(payments(), 1);
}

// A refusal by the procedure reaches the cashier through showForm, with the procedure's message as
// the text, so no answer is queued. The account class does not exist in BM_BRJFLB. Patient 502 had
// no account before, and the last check shows that none is left behind.
TEST_F(DepositDeskTest, ARefusedBookingIsRolledBackAndShown)
{
    DepositDesk& d = desk();
    DepositEntry e = found(d, "66910002");
    e.amount = S("100");
    e.accountClass = S("住院预交金");
    const DepositClick click = d.confirm(e, hooks);
    EXPECT_FALSE(click.saved);
    EXPECT_TRUE(click.enableOk);
    EXPECT_EQ(hooks.calls.last(), S("form:门诊预交金操作失败!|账户类别[住院预交金]不存在!"));
    EXPECT_EQ(payments(), 0);
    EXPECT_TRUE(db().query(S("SELECT * FROM SF_BRZHXX WHERE BRID00 = 502")).empty());
}

// Shows what stops a click before the amount is looked at: a card that does not match asks for it
// to be read again, and a missing VIP right puts the focus back on the OK button. The same entry
// serves both clicks, since the first one changed nothing.
TEST_F(DepositDeskTest, TheCardCheckAndTheRightsComeFirst)
{
    DepositDesk& d = desk();
    DepositEntry e = found(d, "66910001");
    e.amount = S("10");
    hooks.cardOk = false;
    EXPECT_TRUE(d.confirm(e, hooks).reread);
    hooks.cardOk = true;
    hooks.vip = false;
    EXPECT_EQ(d.confirm(e, hooks).focus, S("btnOK"));
    EXPECT_EQ(payments(), 0);
}

// With a card deposit of 20 the payment has to be larger than the deposit, so 10 is refused. Of
// the 50 paid next, the slip shows 50 - 20 = 30 as the balance and the 20 in a place of its own.
TEST_F(DepositDeskTest, ACardDepositReceiptCarriesTheDepositAndTheCardFeeIsKept)
{
    DepositDesk& d = desk();
    // These fields are set on the desk directly, before the search, as the caller that changes a
    // card would do; they are not part of the settings or of the entry.
    d.CardDepositCheck = 1;
    d.CardDeposit = Money::fromYuan(20);
    d.ChargeCardFee = S("1");
    DepositEntry e = found(d, "66910002");
    e.amount = S("10");
    ask.answer(Answer::Ok);
    EXPECT_FALSE(d.confirm(e, hooks).saved);
    EXPECT_EQ(ask.last().text, S("您所输入的交款金额应该为大于诊疗卡押金值,请重新输入!"));
    e.amount = S("50");
    ask.answer(Answer::Ok);
    const DepositClick click = d.confirm(e, hooks);
    ASSERT_TRUE(click.saved);
    EXPECT_EQ(hooks.slip.value(10), S("30"));
    EXPECT_EQ(hooks.slip.value(11), S("20"));
    EXPECT_EQ(hooks.slip.value(12), S("1"));
    // The card fee goes back to the card-change caller and to this receipt only.
    EXPECT_EQ(click.cardFee, Money::fromYuan(5));
    EXPECT_EQ(hooks.slipCardFeeAside, Money::fromYuan(5));
}

// SF_JYJJSFTSJFCG "N": the cash confirmed before the booking, for a receipt (F9) and a refund (F11).
TEST_F(DepositDeskTest, WithoutTheSuccessMessageTheCashIsConfirmedFirst)
{
    settings.successShown = false;
    const struct {
        const char *mode, *question, *printed;
    } cases[] = {{"收预交金", "应收现金:10.00\n\r实收现金:10.00\n\r现金找零:0.00，是否确认", "receipt"},
                 {"退预交金", "应收现金:-10.00\n\r实收现金:-10.00\n\r现金找零:0.00，是否确认", "refundSlip"}};
    int booked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DepositDesk& d = desk(c.mode);
        DepositEntry e = found(d, "66910001");
        e.amount = S("10");
        ask.answer(Answer::No);
        EXPECT_FALSE(d.confirm(e, hooks).saved);
        EXPECT_EQ(ask.last().caption, S("确认"));
        EXPECT_EQ(ask.last().text, S(c.question));
        EXPECT_EQ(payments(), booked);
        ask.clear();
        // Typed anew so that the second click starts from the cashier's amount, whatever the first
        // click left in the entry.
        e.amount = S("10");
        ask.answer(Answer::Yes);
        EXPECT_TRUE(d.confirm(e, hooks).saved);
        // Counts up before comparing: 1 after the receipt and 2 after the refund. The check after
        // the No above uses the count as it was.
        EXPECT_EQ(payments(), ++booked);
        EXPECT_EQ(hooks.calls.last(), S(c.printed)) << "no change dialog and no success box";
        ask.clear();
    }
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(80));
}

// A receipt that would carry a balance past what the columns hold is refused by the booking;
// exactly at the bound it is booked. Account 501 holds 80.00 cash and 20.00 transfer.
TEST_F(DepositDeskTest, ABalancePastTheColumnsIsRefused)
{
    // The columns hold up to 999999999999.99 and the account starts at 100.00. So 999999999900.00
    // would give 1000000000000.00, a fen too much, while 999999999899.99 lands exactly on the
    // bound. The cash part then is 80.00 + 999999999899.99 = 999999999979.99.
    const struct {
        const char* amount;
        bool saved;
    } cases[] = {{"999999999900.00", false}, {"999999999999.99", false}, {"999999999899.99", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        DepositDesk& d = desk();
        DepositEntry e = found(d, "66910001");
        e.amount = S(c.amount);
        ask.answer(Answer::Ok);
        EXPECT_EQ(d.confirm(e, hooks).saved, c.saved);
        // A refusal in the middle of the booking must close its save as well; one left open would
        // catch the writes of the next booking.
        EXPECT_FALSE(db().inSave());
        if (!c.saved) {
            EXPECT_EQ(hooks.calls.last(), S("form:门诊预交金操作失败!|金额溢出."));
            EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(100));
        }
        ask.clear();
    }
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), *Money::parse(u"999999999999.99"));
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501"), *Money::parse(u"999999999979.99"));
    EXPECT_EQ(payments(), 1);
}

// The balance is assigned to the payments from the newest back, until it is used up. For 60 that
// is the 30 cash and then 30 of the 50 by card, "30|30". For 150 it is 30 cash, 50 card and 70 of
// the oldest cash, "100|50". What exceeds the payments, as with 500, belongs to neither side:
// "130|50".
TEST_F(DepositDeskTest, TheBalanceIsSplitByPaymentKindNewestFirst)
{
    db::SaveScope save(db());
    // Oldest first: 100 cash, 50 by card, 30 cash.
    int djh = 0;
    // The document numbers 1, 2, 3 follow the order of the list. They are what makes the last row
    // the newest, since no date is given.
    for (const auto& [kind, amount] : {std::pair{1, 100}, {8, 50}, {1, 30}})
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, ZFFS00) VALUES (:d, 502, 1, :je, :k)"),
                  {{S("d"), ++djh}, {S("je"), Money::fromYuan(amount)}, {S("k"), kind}});
    save.commit();
    struct Case {
        int balance;
        const char* split;
    };
    for (const Case& c : {Case{20, "20|0"}, Case{60, "30|30"}, Case{80, "30|50"}, Case{150, "100|50"}, Case{500, "130|50"}}) {
        SCOPED_TRACE(c.balance);
        // The last argument is the kind asked for, 8 for the bank card. The result has everything
        // else before the bar and this kind behind it.
        EXPECT_EQ(SplitBalanceByKind(db(), Money::fromYuan(c.balance), 502, 8), S(c.split));
    }
}

// A refund to the bank card: within the cash less the stop amount, within what the card paid in
// and within the card's part of the balance (80.00 cash, 20.00 transfer, 10.00 held back).
TEST_F(DepositDeskTest, ABankCardRefundStaysWithinWhatTheCardPaidIn)
{
    // The amounts below are under 100, so the minimum for non-cash payments would otherwise stop
    // them before the checks meant here.
    settings.nonCashMinimum = Money();
    struct Case {
        const char* amount;
        const char* message;   // empty: booked
    };
    // An empty message means that the refund is expected to go through. The last box is compared
    // just for a refusal, because a success puts up a box of its own.
    const auto refund = [&](const Case& c) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(refundToCard("66910001", c.amount), *c.message == 0);
        if (*c.message) {
            EXPECT_EQ(ask.last().text, S(c.message));
        }
        ask.clear();
    };
    // Has to run before the rows below are inserted: with no card payment on record the bank card
    // is refused as a way of refunding, whatever the balance.
    refund({"30", "病人未使用银行卡缴款过，退款时不能选择银行卡退款方式！"});
    {
        // 50.00 paid by card, then 60.00 in cash: the newest money is the cash.
        db::SaveScope save(db());
        // Payment rows alone; the account keeps its 80 and 20. The document numbers put the 60
        // cash after the 50 by card, so the split of the 100 held gives 60 to the cash and 40 to
        // the card. That 40 is the final limit in the cases below.
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, ZFFS00) VALUES (91, 501, 1, 50, 8), (92, 501, 1, 60, 1)"));
        save.commit();
    }
    // Three limits, from the widest to the narrowest: 100 - 10 = 90 for the account, 50 paid in by
    // card, 40 left for the card after the split. 90.01 meets the first, 70.01, 70 and 50.01 the
    // second, 40.01 the third. The accepted 40 stands last because it changes the balance to 60.
    const Case cases[] = {
        // Card money is what the account holds in all (80 cash, 20 transfer) less the 10 held back.
        {"90.01", "您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!"},
        {"70.01", "病人历史银行卡缴款仅: 50 元\r 请核对退款操作!"},
        {"70", "病人历史银行卡缴款仅: 50 元\r 请核对退款操作!"},
        {"50.01", "病人历史银行卡缴款仅: 50 元\r 请核对退款操作!"},
        {"40.01", "病人可退余额信息:\r  非银行卡可退：60元\r  银行卡可退  ：40元\r请分别进行退款操作!"},
        {"40", ""},
    };
    for (const Case& c : cases)
        refund(c);
    EXPECT_EQ(money("SELECT JFJE00 FROM SF_BRJFB0 WHERE JFBZ00 = '1'"), -Money::fromYuan(40));
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(60));
}

// A deposit paid by card sits on the transfer balance: 钱小红 paid 100.00 by card and nothing else.
void cardDeposit(db::Connection& c, qint64 patient, const char* amount)
{
    db::SaveScope save(c);
    // Creates the account, so the patient must not have one yet; that suits 502 and not 501. The
    // stop amount is 0, which makes the whole deposit refundable. The row goes in together with
    // its payment, as the refund rules read both tables.
    c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
             "VALUES (:id, 1, :je, 0, :je, 0, '0', 0, 0)"),
           {{S("id"), patient}, {S("je"), *Money::parse(S(amount))}});
    c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, ZFFS00) VALUES (95, :id, 1, :je, 8)"),
           {{S("id"), patient}, {S("je"), *Money::parse(S(amount))}});
    save.commit();
}

// Refunded to the card in part, then the rest in whole; a fen more is refused.
TEST_F(DepositDeskTest, ACardDepositGoesBackToTheCardInPartAndInWhole)
{
    // Refunds of 30 and 70 by card need the minimum switched off.
    settings.nonCashMinimum = Money();
    cardDeposit(db(), 502, "100");
    struct Case {
        const char* amount;
        const char* message;   // empty: booked
        const char* left;
    };
    // The cases build on each other: 100 - 30 leaves 70, so 70.01 fails and 70 empties the
    // account, after which even 0.01 is too much. The refused ones must leave the balance as it
    // was. Changing the order changes the expected figures.
    for (const Case& c : {Case{"30", "", "70"}, Case{"70.01", "您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!", "70"},
                          Case{"70", "", "0"}, Case{"0.01", "您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!", "0"}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(refundToCard("66910002", c.amount), *c.message == 0);
        if (*c.message) {
            EXPECT_EQ(ask.last().text, S(c.message));
        }
        EXPECT_EQ(money("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 502"), *Money::parse(S(c.left)));
        ask.clear();
    }
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 502 AND JFBZ00 = '1'"), -Money::fromYuan(100));
}

// A card payment with the POS interface books the terminal's approved sale of its reference, once.
class DepositPosTest : public DepositDeskTest {
protected:
    void SetUp() override
    {
        DepositDeskTest::SetUp();
        settings.posInterface = true;
        settings.nonCashMinimum = Money();
        db::SaveScope save(db());
        // RF1 is an open sale of 50, the default amount of payByCard(), so it can be booked. RF2
        // carries state '2', and a payment that names it is refused.
        db().exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, JYLX00, XTCKH0, JYJE00, ZT0000) VALUES "
                    "(1, 501, '00', 'RF1', 50, '0'), (2, 501, '00', 'RF2', 30, '2')"));
        save.commit();
    }
    // The reference of the terminal travels in the field for the cheque number. No answer is
    // queued here, because the box differs from case to case: a success, a refusal or a question.
    DepositClick payByCard(DepositDesk& d, const char* reference, const char* amount = "50")
    {
        DepositEntry e = found(d, "66910001");
        e.kind = S("银行卡");
        e.chequeNo = S(reference);
        e.bank = S("工商银行");
        e.amount = S(amount);
        return d.confirm(e, hooks);
    }
    // Reads the journal state for one reference. The references are unique within a test, so one
    // value comes back.
    QString state(const char* reference)
    {
        return db().queryValue(S("SELECT ZT0000 FROM SF_POSLSZ WHERE XTCKH0 = :ck"), {{S("ck"), S(reference)}}).toString();
    }
};

// Booking a sale sets its journal row to '1' and writes the document number on it, and that is
// what keeps the reference from being used twice. An unknown reference is not refused outright:
// the cashier decides, and with No nothing is booked, so one payment remains.
TEST_F(DepositPosTest, TheApprovedSaleOfTheReferenceIsBookedOnce)
{
    ask.answer(Answer::Ok);   // 病人预交金处理成功
    // desk() is called in the argument, but the desk lives on in m_desk, so its document number
    // can be compared afterwards.
    ASSERT_TRUE(payByCard(desk(), "RF1").saved);
    EXPECT_EQ(state("RF1"), S("1"));
    EXPECT_EQ(text("SELECT DJH000 FROM SF_POSLSZ WHERE XTCKH0 = 'RF1'"), QString::number(m_desk->documentNo()));
    ask.clear();

    struct Case {
        const char* reference;
        const char* message;
    };
    for (const Case& c : {Case{"RF1", "该系统参考号[RF1]已交款,无法操作！"}, Case{"RF2", "该系统参考号[RF2]已撤销,无法操作！"}}) {
        SCOPED_TRACE(c.reference);
        ask.answer(Answer::Ok);
        EXPECT_FALSE(payByCard(desk(), c.reference).saved);
        EXPECT_EQ(ask.last().caption, S("POS系统参考号错误"));
        EXPECT_EQ(ask.last().text, S(c.message));
        ask.clear();
    }
    // A reference the journal does not know is booked only when the cashier says so.
    ask.answer(Answer::No);
    EXPECT_FALSE(payByCard(desk(), "RF9").saved);
    EXPECT_EQ(ask.last().text, S("该系统参考号[RF9]所对应POS刷卡的记录未找到,[是][否]继续做交款操作？"));
    ask.clear();
    EXPECT_EQ(payments(), 1);
}

// The void window calls no terminal: a card deposit the terminal took is refused there, with the
// account, the payment and the journal as they were (the terminal's refund pays it back); a card
// deposit booked without a terminal sale is voided.
TEST_F(DepositPosTest, TheVoidLeavesADepositTheTerminalTookToTheTerminalsRefund)
{
    ask.answer(Answer::Ok);   // 病人预交金处理成功
    ASSERT_TRUE(payByCard(desk(), "RF1").saved);
    ask.clear();
    // Two answers in the order of the boxes: Yes to booking a reference the journal does not know,
    // then Ok for the success box.
    ask.answer(Answer::Yes).answer(Answer::Ok);   // not in the journal: booked all the same
    ASSERT_TRUE(payByCard(desk(), "RF9", "20").saved);
    ask.clear();
    const auto balance = [&] { return money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"); };
    const Money before = balance();
    DepositVoidFilter f;
    // The day on which the bookings of these fixtures are dated. With another date the list would
    // come back empty.
    f.from = f.to = QDate(2026, 12, 14);
    f.cardNo = S("66910001");
    struct Case {
        const char* reference;
        DepositVoidOutcome::Kind kind;
        const char* message;
        Money taken;
    };
    // The balance before is 100 + 50 + 20 = 170. Taken is measured from there and not from the
    // case before, so the refused one has to come first: 170 after RF1, 150 after RF9.
    const Case cases[] = {
        {"RF1", DepositVoidOutcome::Failed, "该预交金是POS刷卡交款,作废不能退回银行卡,请在退预交金中用刷卡退款(F2)退款!", Money()},
        {"RF9", DepositVoidOutcome::Voided, "", Money::fromYuan(20)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        std::optional<db::Row> row;
        // The reference is read back from ZPH000, trimmed because the column may carry blanks.
        // ASSERT_TRUE guards the use of *row below.
        for (const db::Row& r : DepositsToVoid(db(), f))
            if (r.str(u"ZPH000").trimmed() == S(c.reference))
                row = r;
        ASSERT_TRUE(row);
        ask.answer(Answer::Yes);   // 确定作废该预交金票据吗?
        // The operator is taken from the payment itself, so the check of the cashier passes and
        // the refusal can come just from the POS rule.
        const DepositVoidOutcome out = VoidDeposit(db(), ask, *row, row->integer(u"JFCZY0"), S("王收费"));
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.message, S(c.message));
        EXPECT_EQ(balance(), before - c.taken);
        ask.clear();
    }
    EXPECT_EQ(state("RF1"), S("1"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM SF_BRJFB0 WHERE BRID00 = 501 AND JFBZ00 = '0' AND ZPH000 = 'RF1'"), S("1"));
}

// The booking refused after the terminal took the money: nothing is kept and the cashier may
// cancel the sale at once.
TEST_F(DepositPosTest, ARefusedBookingOffersToCancelTheSale)
{
    DepositDesk& d = desk();
    DepositEntry e = found(d, "66910001");
    e.kind = S("银行卡");
    e.chequeNo = S("RF1");
    e.amount = S("50");
    e.accountClass = S("住院预交金");
    ask.answer(Answer::Yes);   // 门诊预交金操作失败,[是][否]撤销消费刷卡?
    EXPECT_FALSE(d.confirm(e, hooks).saved);
    EXPECT_EQ(ask.last().text, S("门诊预交金操作失败,[是][否]撤销消费刷卡?"));
    EXPECT_EQ(hooks.calls.last(), S("posCancel"));
    EXPECT_EQ(state("RF1"), S("0")) << "the sale stays unbooked";
    EXPECT_EQ(payments(), 0);
}

// A refund asked at the panel: the terminal is called only once the booking passed every check,
// inside its save; what the bank approved is booked there, or the cashier is told.
TEST_F(DepositPosTest, TheTerminalRefundsOnlyWhatTheBookingTakes)
{
    cardDeposit(db(), 502, "100");
    // Clears the recorded calls after the search, so that they hold what confirm() itself
    // triggers. terminalRefund tells the desk to call the terminal instead of looking for a refund
    // made earlier.
    const auto refundAtTerminal = [&](const char* amount) {
        DepositDesk& d = desk("退预交金");
        DepositEntry e = found(d, "66910002");
        e.kind = S("银行卡");
        e.chequeNo = S("RF7");   // the sale refunded
        e.amount = S(amount);
        e.terminalRefund = true;
        hooks.calls.clear();
        return d.confirm(e, hooks).saved;
    };
    // Beyond what the account holds: refused before the bank is called.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(refundAtTerminal("100.01"));
    EXPECT_FALSE(hooks.calls.join(u'|').contains(S("terminal:")));
    ask.clear();
    // The bank refuses: nothing booked.
    hooks.terminal.reset();
    EXPECT_FALSE(refundAtTerminal("30"));
    EXPECT_TRUE(hooks.calls.contains(S("terminal:30.00")));
    EXPECT_EQ(payments(), 1);
    // The bank approves another amount: the booking is undone and the cashier told.
    hooks.terminal = TerminalRefund{S("RF8"), Money::fromYuan(40)};
    EXPECT_FALSE(refundAtTerminal("30"));
    EXPECT_EQ(hooks.calls.last(), S("form:POS刷卡退款门诊预交金操作失败|银行已退款40.00元,院内退款30.00元未能入账,该笔银行退款已记入POS流水账,请核对后用[POS补退]入账!"));
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(money("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 502"), Money::fromYuan(100));
    // Approved as asked: booked with its journal row, the refund row already written when the bank was called.
    hooks.terminal = TerminalRefund{S("RF9"), Money::fromYuan(30)};
    ask.answer(Answer::Ok);   // 病人预交金处理成功
    EXPECT_TRUE(refundAtTerminal("30"));
    // One seeded deposit plus the refund row that is already written in the open save makes 2. A
    // count of 1 would mean that the bank was called before the booking was sure to go through.
    EXPECT_EQ(hooks.paymentsWhenCalled, 2);
    EXPECT_EQ(state("RF9"), S("1"));
    EXPECT_EQ(text("SELECT DJH000 FROM SF_POSLSZ WHERE XTCKH0 = 'RF9'"), QString::number(m_desk->documentNo()));
    EXPECT_EQ(money("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 502"), Money::fromYuan(70));
    ask.clear();
}

// "POS补退": a refund the terminal made earlier and nobody booked is booked from its journal row,
// within the card money the account holds.
TEST_F(DepositPosTest, AnEarlierTerminalRefundIsBookedFromItsJournalRow)
{
    cardDeposit(db(), 502, "100");
    {
        db::SaveScope save(db());
        // The amount is stored negative, as for the refunds of the terminal, while the cashier
        // types 100 without a sign. State '0' marks it as not yet booked.
        db().exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, JYLX00, XTCKH0, JYJE00, ZT0000) VALUES (98, 502, '02', 'RB1', -100, '0')"));
        save.commit();
    }
    // terminalRefund is not set here, unlike in the test above. The reference RB1 leads the desk
    // to the journal row, which ends in state '1' with the account emptied.
    DepositDesk& d = desk("退预交金");
    DepositEntry e = found(d, "66910002");
    e.kind = S("银行卡");
    e.chequeNo = S("RB1");
    e.amount = S("100");
    ask.answer(Answer::Ok);   // 病人预交金处理成功
    EXPECT_TRUE(d.confirm(e, hooks).saved);
    EXPECT_EQ(state("RB1"), S("1"));
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 502"), Money());
}

// Two stations book the same approved sale at once: one deposit is kept, the other refused.
TEST_F(DepositPosTest, TwoStationsBookingOneSaleBookItOnce)
{
    // Answers by the kind of buttons and keeps no queue, so that each station can have its own.
    // The fixture's scripted ask is meant for one sequence of boxes and would be shared between
    // the two.
    class Yes : public Ask {
    public:
        Answer message(const QString&, const QString&, Icon, Buttons b, Answer) override
        {
            return b == Buttons::YesNo ? Answer::Yes : Answer::Ok;
        }
        std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    };
    std::atomic<int> saved{0};
    // Each station works on its own connection with its own desk and hooks. The entry is filled by
    // hand because found() reports through the fixture's hooks, which both stations would then
    // write to at once.
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int) {
                  Yes yes;
                  Hooks own;
                  DepositDesk d(c, yes, settings, session::loggedInOperator());
                  d.setMode(S("收预交金"));
                  const DepositFind f = d.findPatient(S("66910001"), QString(), own);
                  DepositEntry e;
                  e.cardNo = S("66910001");
                  e.kind = S("银行卡");
                  e.accountClass = S("门诊预交金");
                  e.cash = f.account.cash;
                  e.transfer = f.account.transfer;
                  e.alarm = f.account.alarm;
                  e.stop = f.account.stop;
                  e.arrears = f.account.arrears;
                  e.chequeNo = S("RF1");
                  e.amount = S("50");
                  if (d.confirm(e, own).saved)
                      saved++;
              }),
              0);
    // Which of the two succeeds is open, so the test looks at the count and at the balance: 100 +
    // 50 = 150 and not 200.
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(150));
}

// A pure function of the switch, the mode, the patient and the rights, so no database is needed.
// In order, the arguments are the POS interface, refund mode, a patient being found, and the check
// for a right.
TEST(DepositPosPanel, ButtonsFollowTheRightsThePatientAndTheMode)
{
    // The returned check holds its own copy of the list; a reference would point to a local that
    // is gone when the panel asks.
    const auto holds = [](std::initializer_list<const char*> rights) {
        QStringList held;
        for (const char* r : rights)
            held << S(r);
        return [held](const QString& right) { return held.contains(right); };
    };
    const auto all = holds({"4POS00", "4POS01", "4POS02", "4POS03", "4POS04", "4POS05", "4POS06", "4POS07"});
    // Without the interface the panel is hidden even for somebody with all rights, and the window
    // keeps its narrow width of 580. With the panel it is 683.
    EXPECT_FALSE(DepositPosPanel(false, false, true, all).shown);
    EXPECT_EQ(DepositPosPanel(false, false, true, all).width, 580);
    EXPECT_FALSE(DepositPosPanel(true, false, true, holds({"4POS01"})).shown) << "the panel needs 4POS00";

    // Signing in and settling belong to the terminal and work without a patient. The other five
    // buttons need one.
    const DepositPosButtons noPatient = DepositPosPanel(true, false, false, all);
    EXPECT_EQ(noPatient.width, 683);
    EXPECT_TRUE(noPatient.signIn && noPatient.settle);
    EXPECT_FALSE(noPatient.sale || noPatient.cancel || noPatient.balance || noPatient.reprint || noPatient.payIn);

    const DepositPosButtons receive = DepositPosPanel(true, false, true, all);
    EXPECT_TRUE(receive.sale && receive.cancel && receive.payIn);
    EXPECT_EQ(receive.saleCaption, S("刷卡消费(F2)"));
    EXPECT_EQ(receive.payInCaption, S("POS补交(F7)"));
    // The same button turns from sale to refund with the mode, and so does the right it needs:
    // holding 4POS02 alone is no help in refund mode, where 4POS03 is asked for.
    const DepositPosButtons refund = DepositPosPanel(true, true, true, holds({"4POS00", "4POS03", "4POS04"}));
    EXPECT_TRUE(refund.sale);
    EXPECT_FALSE(refund.cancel) << "a refund is never cancelled here";
    EXPECT_EQ(refund.saleCaption, S("刷卡退款(F2)"));
    EXPECT_EQ(refund.payInCaption, S("POS补退(F7)"));
    EXPECT_FALSE(DepositPosPanel(true, true, true, holds({"4POS00", "4POS02"})).sale) << "refunds need 4POS03";
}

// Deposits from the card's wallet (赵建国's card carries one): the card debited in whole fen inside
// the booking's save, refunds journalled without a card call, and the refund rule of SF_DZQBTKFS.
class DepositWalletTest : public DepositDeskTest {
protected:
    void SetUp() override
    {
        DepositDeskTest::SetUp();
        settings.walletInUse = true;
        // Registers a pointer to a member of the fixture in a global place. It has to be taken
        // back in TearDown, or the next test would reach a card that is already destroyed.
        interfaces::setCardLibrary(&card);
        db::SaveScope save(db());
        db().exec(S("UPDATE SF_BRZHXX SET YBSBK0 = '1' WHERE BRID00 = 501"));
        save.commit();
    }
    void TearDown() override
    {
        // Before the base class and before the members go, so that nothing can call the card after
        // its end.
        interfaces::setCardLibrary(nullptr);
        DepositDeskTest::TearDown();
    }
    DepositClick byWallet(const char* mode, const char* amount, const char* kind = "电子钱包")
    {
        DepositDesk& d = desk(mode);
        DepositEntry e = found(d, "66910001");
        e.kind = S(kind);
        // Cash is sent without a number; the wallet gets the placeholder "QB" in the field for the
        // cheque number. The kind is a parameter because the refund rules also treat cash from an
        // account that was filled from the wallet.
        e.chequeNo = S(kind) == u"现金" ? QString() : S("QB");
        e.amount = S(amount);
        return d.confirm(e, hooks);
    }
    // Adds a payment row of kind 18 without raising the balance of the account. The document
    // number is fixed at 90, so call it once in a test.
    void walletPaidIn(int yuan)
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, ZFFS00, ZFFSMC) VALUES (90, 501, 1, :je, 18, '电子钱包')"),
                  {{S("je"), Money::fromYuan(yuan)}});
        save.commit();
    }
    // Hides the method card() of the base class in this fixture. A test here that wants to seed a
    // card row has to write DepositDeskTest::card().
    test::WalletCard card;
};

// The card counts in whole fen, and 0.29 is the telling case: in binary floating point 0.29 * 100
// comes out just under 29 and would be cut to 28. The sums add up to 100 + 25.60 + 0.29 = 125.89,
// or 1258900 units.
TEST_F(DepositWalletTest, ADebitTakesWholeFenFromTheCardInTheBookingsSave)
{
    for (const auto& [amount, fen] : {std::pair{"25.60", 2560}, {"0.29", 29}}) {
        SCOPED_TRACE(amount);
        ask.answer(Answer::Ok);
        ASSERT_TRUE(byWallet("收预交金", amount).saved);
        EXPECT_EQ(card.purchases.back(), fen);
        const db::ResultSet rows =
            db().query(S("SELECT * FROM SF_DZQBLS WHERE DJH000 = :d"), {{S("d"), QString::number(m_desk->documentNo())}});
        ASSERT_EQ(rows.size(), 1);
        const db::Row& row = rows.first();
        // The wallet journal keeps the amount in fen, as text: "2560" for 25.60. CZBZ00 is '0' for
        // a debit; a refund writes '1' and a negative amount.
        EXPECT_EQ(row.str(u"JYJE00"), QString::number(fen));
        EXPECT_EQ(row.str(u"CZQYE0"), S("0"));
        EXPECT_EQ(row.str(u"CZBZ00"), S("0"));
        EXPECT_EQ(text("SELECT ZFFS00 FROM SF_BRJFB0 ORDER BY DJH000 DESC LIMIT 1"), S("18"));
        // The recovery record covers the time between the debit and the commit, when the card has
        // paid and the database does not know it yet. Once the booking is committed it must be
        // gone, or the money would be credited a second time.
        EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty()) << "the record goes with the commit";
        ask.clear();
    }
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromUnits(1258900));
}

// The card refuses: nothing is booked. The journal refuses after the card paid: nothing is booked
// and the record stays for the recovery, which credits the money at the next wallet payment.
TEST_F(DepositWalletTest, AFailedDebitBooksNothingAndMoneyTakenIsRecovered)
{
    // A value other than 0 makes the card refuse. Since no money has left the card, there is no
    // recovery record either, and the refused debit does not appear in purchases.
    card.refuse = 27;
    ask.answer(Answer::Ok);   // the card's refusal
    EXPECT_FALSE(byWallet("收预交金", "10").saved);
    EXPECT_EQ(hooks.calls.last(), S("form:提示|电子钱包扣费不成功!操作失败"));
    EXPECT_EQ(payments(), 0);
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
    ask.clear();

    card.refuse = 0;
    {
        // The block ends the failure before the next payment, which has to write its own journal
        // row.
        const test::FailingInserts fails("SF_DZQBLS");
        EXPECT_FALSE(byWallet("收预交金", "10").saved);
    }
    // The debit cannot be rolled back with the save: the 10.00, 1000 fen, are off the card while
    // the account shows nothing. The record is what bridges this gap.
    EXPECT_EQ(card.purchases, std::vector<int>{1000}) << "the card paid";
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(interfaces::WalletRecovery().records().size(), 1) << "the money taken is on record";
    ask.clear();

    // The next wallet payment first credits what the card paid, once the cashier agrees.
    ask.answer(Answer::Yes);   // credit what the card paid
    ask.answer(Answer::Ok);    // 病人预交金处理成功
    // One click books two things: first the 10.00 from the record, then the 5.00 typed now.
    // Together with the 100.00 already there this makes 115.00, and the record is used up.
    EXPECT_TRUE(byWallet("收预交金", "5").saved);
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501"), Money::fromYuan(115));
}

TEST_F(DepositWalletTest, ARefundToTheWalletCallsNoCardAndFollowsTheRefundRule)
{
    // The only payment on record is 10 from the wallet, so the split finds 0 for other kinds, even
    // though the account holds 80 cash.
    walletPaidIn(10);
    struct Case {
        const char* rule;
        const char* kind;
        const char* amount;
        Answer answer;       // to the question or box the rule puts, when it puts one
        bool saved;
        const char* message; // the last box or form
    };
    // Rule 0 refuses the refund of 5 to the wallet. Under rule 1 the wallet gets back at most what
    // it paid in, so 10.01 fails, and a cash refund that touches wallet money is refused. Rule 2
    // puts the same finding as a question, answered with No here. The one success comes last,
    // because the checks below expect a single journal row.
    const Case cases[] = {
        {"0", "电子钱包", "5", Answer::Ok, false, "form:提示|所扣电子钱包金额不足以退还!"},
        {"1", "电子钱包", "10.01", Answer::Ok, false, "电子钱包最高退款限额：10\r请输入小等于该限额的金额才可操作!"},
        {"1", "现金", "5", Answer::Ok, false,
         "所退款金额之中包含:\r  非电子钱包可退：0元\r  电子钱包可退  ：10元\r请分别进行退款操作!"},
        {"2", "现金", "5", Answer::No, false,
         "所退款金额之中包含:\r  非电子钱包可退：0元\r  电子钱包可退  ：10元\r请分别进行退款操作!\r\r是否继续退款？"},
        {"1", "电子钱包", "5", Answer::Ok, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + c.kind + " " + c.amount);
        settings.walletRefundRule = S(c.rule);
        ask.answer(c.answer);
        const DepositClick click = byWallet("退预交金", c.amount, c.kind);
        EXPECT_EQ(click.saved, c.saved);
        if (!c.saved) {
            // A refusal may come as a box or through showForm. The prefix "form:" in the expected
            // text decides where to look.
            const QString shown = QString::fromUtf8(c.message).startsWith(u"form:") ? hooks.calls.last() : ask.last().text;
            EXPECT_EQ(shown, S(c.message));
        }
        ask.clear();
    }
    EXPECT_TRUE(card.purchases.empty()) << "a refund never calls the card";
    const db::Row row = db().query(S("SELECT * FROM SF_DZQBLS")).first();
    // -500 fen are the 5.00 paid back. The row is a journal entry alone: the list of debits on the
    // card is still empty.
    EXPECT_EQ(row.str(u"JYJE00"), S("-500"));
    EXPECT_EQ(row.str(u"CZBZ00"), S("1"));
    EXPECT_EQ(row.str(u"DZQBZH"), S("0"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM SF_DZQBLS"), S("1"));
}

// Judges one key press from the text, the cursor and the character. The position matters: in
// "100.50" a further digit is refused at the end, where it would be a third decimal, but allowed
// at place 2, in front of the point. A minus sign is refused as well, since refunds are typed
// without a sign.
TEST(DepositAmount, DigitsAndOnePointWithTwoDecimalsAtMost)
{
    struct Case {
        const char* text;
        int cursor;
        char c;
        bool allowed;
    };
    const Case cases[] = {
        {"100", 3, '5', true},  {"100", 3, '.', true},   {"100.5", 5, '.', false}, {"100.50", 6, '5', false},
        {"100.50", 2, '5', true}, {"100.5", 5, '0', true}, {"100", 3, 'x', false},  {"100", 0, '-', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DepositAmountCharAllowed(QString::fromLatin1(c.text), c.cursor, QChar::fromLatin1(c.c)), c.allowed);
    }
}

TEST_F(DepositDeskTest, PendingChargesCountTheCurrentVisitsOnly)
{
    db::SaveScope save(db());
    // A visit of today (valid one day) and one of last week: only today's prescription counts.
    db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHYXTS) VALUES (1, 'GH1', 501, '20261214', 1), "
                "(2, 'GH2', 501, '20261207', 1)"));
    for (const auto& [id, visit] : {std::pair{11, 1}, {12, 2}}) {
        db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, BRID00, CFZT00, ZYDJFY) VALUES (:id, :gh, 501, '0', 2)"),
                  {{S("id"), QString::number(id)}, {S("gh"), visit}});
        db().exec(S("INSERT INTO YF_MZCFMX (CFLSH0, CFID00, YPNM00, LSDJ00, YPZSL0, ZFBL00) VALUES (:id, :id, 1, 10, 3, 0.5)"),
                  {{S("id"), QString::number(id)}});
    }
    save.commit();
    DepositDesk& d = desk();
    // Called for its search alone: the pending charges are those of the patient the desk holds.
    // The entry is not needed.
    found(d, "66910001");
    const PendingCharges p = d.pendingCharges(S("80.00"), S("20.00"));
    // Price 10 times 3 units is 30, plus the decoction fee of 2: 32.00. The full price counts
    // here, without the self-paid share of 0.5.
    EXPECT_EQ(p.prescriptions, S("32.00"));
    // Self-paid 15 + decoction 2 - cash 80 - transfer 20 + stop 10 is below 0.
    EXPECT_EQ(p.difference, S("0.00"));
    EXPECT_EQ(d.pendingCharges(QString(), QString()).difference, S("25.00"));
}

} // namespace
} // namespace his::accounts

namespace his::accounts {
namespace {

// Adds employees and the chain by which a right is found: employee to group, group to module,
// module within a system. 2001 reaches the refund module 4TYJJ0 through group CW; 2002 has just
// the receipt module through SF. Employee 0 exists on purpose, for the case in which a refusal
// code could be taken for a person.
class RefundApproverTest : public DepositDeskTest {
protected:
    void SetUp() override
    {
        DepositDeskTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (2001, 'AB01', '审核员'), (2002, 'AB02', '收费员'), "
                    "(0, 'ROOT', '系统')"));
        db().exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '4TYJJ0', '预交金退款', '1'), "
                    "('4', '4SFDJ0', '收费登记', '1')"));
        db().exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'CW', '4TYJJ0'), ('4', 'SF', '4SFDJ0')"));
        db().exec(S("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (2001, 'CW'), (2002, 'SF')"));
        save.commit();
    }
};

// The badge gives an employee number and the login check gives another; the approver is confirmed
// when both agree. A check that succeeds for 2002 is no help for badge AB01, which is 2001. The
// focus goes back to the field at fault: the user for the badge, the password for the login.
TEST_F(RefundApproverTest, OnlyAVerifiedLoginConfirmsTheApprover)
{
    struct Case {
        const char* name;
        const char* badge;
        int verified;   // what the login check answers
        bool confirmed;
        const char* error;
        const char* focus;
    };
    const Case cases[] = {
        {"confirmed", "AB01", 2001, true, "", ""},
        {"empty badge", "  ", 2001, false, "请输入用户名（胸卡号）！", "edtUser"},
        {"unknown badge", "ZZ99", 2001, false, "胸卡号错误，请重新输入", "edtUser"},
        {"lower case is not the badge", "ab01", 2001, false, "胸卡号错误，请重新输入", "edtUser"},
        {"wrong password", "AB01", -3, false, "密码错误!", "edtPasswd"},
        {"another person's login", "AB01", 2002, false, "密码错误!", "edtPasswd"},
        // Employee 0 and a refusal code 0 must not meet.
        {"a refusal is no employee number", "ROOT", 0, false, "密码错误!", "edtPasswd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback ignores the name and password it receives and answers with the number of
        // the case, so the comparison is tested apart from the real login.
        const ApproverEntry e = ConfirmApprover(db(), S(c.badge), S("pw"), [&](const QString&, const QString&) { return c.verified; });
        EXPECT_EQ(e.confirmed, c.confirmed);
        EXPECT_EQ(e.error, S(c.error));
        EXPECT_EQ(e.focus, S(c.focus));
        EXPECT_EQ(e.approverId, c.confirmed ? 2001 : 0);
    }
}

// The right is tied to the system as well: 2001 holds it in system 4 and not in 5. An employee
// number of 0, as left by a failed confirmation, is turned down here too.
TEST_F(RefundApproverTest, TheApproverNeedsTheRefundModule)
{
    EXPECT_TRUE(ApproverHoldsRefundRight(db(), 2001, S("4")));
    EXPECT_FALSE(ApproverHoldsRefundRight(db(), 2002, S("4")));
    EXPECT_FALSE(ApproverHoldsRefundRight(db(), 2001, S("5")));
    EXPECT_FALSE(ApproverHoldsRefundRight(db(), 0, S("4"))) << "employee 0 gets no pass";
}

TEST_F(RefundApproverTest, ARefundWithoutTheCardWaitsForTheApprover)
{
    // Opens the refund by record number, which SearchesFindThePatientOnlyWhereTheRulesAllow shows
    // as refused without it. The price is the second person asked for below.
    settings.refundByRecordNo = true;
    // Whoever approves: none, a second person, the operator himself.
    for (const qint64 approver : {qint64(0), qint64(2001), qint64(1001)}) {
        SCOPED_TRACE(approver);
        const bool approved = approver == 2001;
        hooks.approver = approver;
        // The box appears just for the operator approving himself. With nobody approving, the
        // search ends quietly and clears the fields.
        if (approver == 1001)
            ask.answer(Answer::Ok);
        DepositDesk& d = desk("退预交金");
        const DepositFind f = d.findPatient(QString(), S("A0001"), hooks);
        EXPECT_EQ(f.found, approved);
        EXPECT_EQ(f.clear, !approved);
        EXPECT_EQ(hooks.calls.last(), S("approver"));
        if (approver == 1001) {
            EXPECT_EQ(ask.last().text, S("审核人不能是当前操作员本人!"));
        }
        ask.clear();
    }
    // With the card typed no approver is asked.
    hooks.calls.clear();
    DepositDesk& d = desk("退预交金");
    EXPECT_TRUE(d.findPatient(S("66910001"), QString(), hooks).found);
    EXPECT_TRUE(hooks.calls.isEmpty());
}

// The approver of a refund without the card is written on the refund row; a refund with the
// card has none.
TEST_F(RefundApproverTest, TheApproverIsWrittenOnTheRefundRow)
{
    settings.refundByRecordNo = true;
    hooks.approver = 2001;
    DepositDesk& d = desk("退预交金");
    // The entry comes from a search by card; the search by record number that follows on the same
    // desk is the one that asks for the approver. The row gets 2001 although the entry still has
    // the card number, so the approver comes from the desk's last search and not from the entry.
    DepositEntry e = found(d, "66910001");
    ASSERT_TRUE(d.findPatient(QString(), S("A0001"), hooks).found);
    e.amount = S("30");
    ask.answer(Answer::Ok);
    EXPECT_TRUE(d.confirm(e, hooks).saved);
    EXPECT_EQ(text("SELECT SHCZY0 FROM SF_BRJFB0"), S("2001"));

    DepositDesk& withCard = desk("退预交金");
    DepositEntry e2 = found(withCard, "66910001");
    e2.amount = S("10");
    ask.answer(Answer::Ok);
    EXPECT_TRUE(withCard.confirm(e2, hooks).saved);
    // The amount picks the second refund; the first one, of 30, has the approver. NULL and not 0
    // is what a refund without an approver leaves.
    EXPECT_TRUE(db().queryValue(S("SELECT SHCZY0 FROM SF_BRJFB0 WHERE JFJE00 = -10")).isNull());
}

// The booking refuses an approver who is the operator himself, whatever the caller hands it.
TEST_F(RefundApproverTest, TheOperatorCannotApproveHisOwnRefund)
{
    db::SaveScope save(db());
    // Calls the procedure without the desk, whose search would already have stopped this approver.
    // The amount is handed over negative and with '1' for a refund, as the procedure expects it,
    // and the save is rolled back after the refusal.
    db::StoredProc p(db(), S("SP_SF_BRZHXX"));
    p.set(S("AD_BRID00"), 501);
    p.set(S("AD_CZY000"), 1001);
    p.set(S("AS_JFLBMC"), S("门诊预交金"));
    p.set(S("AD_XJYE00"), -Money::fromYuan(10));
    p.set(S("AS_ZFFSMC"), S("现金"));
    p.set(S("AS_CZBZ00"), S("1"));
    p.set(S("AD_SHCZY0"), 1001);
    p.execProc();
    EXPECT_EQ(p.str(S("AS_YHMSG0")), S("审核人不能是当前操作员本人!"));
    save.rollback();
}

TEST_F(RefundApproverTest, TheUnbilledChargesOfTheCurrentVisitsAreListed)
{
    db::SaveScope save(db());
    db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHYXTS) VALUES (1, 'GH1', 501, '20261214', 1), "
                "(2, 'GH2', 501, '20261201', 1)"));
    db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, BRID00, CFZT00, ZYDJFY) VALUES ('RX1', 1, 501, '0', 0), "
                "('RX2', 2, 501, '0', 0)"));
    // The first medicine is the one expected: 1.5 times 4 is 6.00. The second is marked 'Y' in
    // SFZBY0 and is left out of the list in both calls; the third hangs on the older visit.
    db().exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPMC00, YPGG00, LSDJ00, YPZSL0, SFZBY0) VALUES "
                "(1, 'RX1', '阿莫西林', '0.25g', 1.5, 4, 'N'), (2, 'RX1', '自带药', '', 9, 1, 'Y'), (3, 'RX2', '旧药', '', 5, 1, 'N')"));
    save.commit();
    // "N" goes by the validity of the visits, so just the one of today counts. A number such as
    // "14" below is taken as days to look back, which brings in the visit of 1 December as well.
    db::ResultSet rows = PendingChargeDetails(db(), 501, S("N"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(u"YPMC00"), S("阿莫西林"));
    EXPECT_EQ(rows[0].money(u"ZFJE00"), Money::fromYuan(6));
    // A decoction fee adds its row; the visit of two weeks ago counts within fourteen days.
    db::SaveScope fee(db());
    db().exec(S("UPDATE YF_MZCF00 SET ZYDJFY = 3 WHERE CFLSH0 = 'RX1'"));
    fee.commit();
    rows = PendingChargeDetails(db(), 501, S("14"));
    // Three rows are the two medicines and the decoction fee, which has no medicine row behind it
    // and is added at the end with its own name.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].str(u"YPMC00"), S("中药待煎费"));
    EXPECT_EQ(rows[2].money(u"ZFJE00"), Money::fromYuan(3));
    EXPECT_TRUE(PendingChargeDetails(db(), 502, S("N")).empty());
}

} // namespace
} // namespace his::accounts

namespace his::accounts {
namespace {

// Works on payment rows written directly, without receipts and without touching the accounts,
// which is enough for the list and its filters. The row numbers 1 to 6 are the document numbers
// the cases expect.
class DepositQueryTest : public DepositDeskTest {
protected:
    void SetUp() override
    {
        DepositDeskTest::SetUp();
        db::SaveScope save(db());
        struct Row {
            int djh;
            qint64 patient;
            const char* kind;
            int amount;
            const char* date;
            int mode;
            int operatorId;
        };
        // Kind "0" is a receipt, "1" a refund, "2" a voided payment. Some rows are there to be
        // left out: 4 is the negative half of a void, 5 lies a day earlier, and 6 has payment mode
        // 3, which the list does not take.
        const Row rows[] = {{1, 501, "0", 100, "20261214", 1, 1001}, {2, 501, "1", -30, "20261214", 1, 1001},
                            {3, 502, "2", 50, "20261214", 2, 1002},  {4, 502, "2", -50, "20261214", 2, 1002},
                            {5, 502, "0", 80, "20261213", 8, 1002},  {6, 501, "0", 20, "20261214", 3, 1001}};
        for (const Row& r : rows)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JFCZY0, CZYXM0, JFBZ00) "
                        "VALUES (:d, :b, 1, :je, :rq, '09:00:00', :fs, :czy, :xm, :bz)"),
                      {{S("d"), r.djh}, {S("b"), r.patient}, {S("je"), Money::fromYuan(r.amount)}, {S("rq"), S(r.date)},
                       {S("fs"), r.mode}, {S("czy"), r.operatorId}, {S("xm"), r.operatorId == 1001 ? S("王收费") : S("李收费")},
                       {S("bz"), S(r.kind)}});
        save.commit();
    }
    // Returns the document numbers in the order of the query. The expected lists are therefore
    // also a check of the sorting, with the highest number first.
    QList<qint64> run(const DepositFilter& f)
    {
        QList<qint64> out;
        for (const db::Row& r : RunDepositQuery(db(), f))
            out << r.integer(u"DJH000");
        return out;
    }
};

TEST_F(DepositQueryTest, TheFiltersNarrowTheList)
{
    // The function of a case changes a filter already set to the one day, so a case names just
    // what it adds. Amounts from 0 to 60 find the voided 50 and miss the refund of -30. A text
    // that is no amount finds nothing instead of being ignored.
    struct Case {
        const char* name;
        std::function<void(DepositFilter&)> set;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"the day, voided only above 0, payment kinds 1 2 8 18", [](DepositFilter&) {}, {3, 2, 1}},
        {"two days", [](DepositFilter& f) { f.from = QDate(2026, 12, 13); }, {5, 3, 2, 1}},
        {"by card", [](DepositFilter& f) { f.cardNo = S("66910001"); }, {2, 1}},
        {"by name prefix", [](DepositFilter& f) { f.name = S("钱"); }, {3}},
        {"a quote is only a character", [](DepositFilter& f) { f.name = S("钱' OR '1'='1"); }, {}},
        {"by amount", [](DepositFilter& f) { f.amountFrom = S("0"); f.amountTo = S("60"); }, {3}},
        {"an amount that is no number", [](DepositFilter& f) { f.amountFrom = S("abc"); }, {}},
        {"by collector", [](DepositFilter& f) { f.collector = S("王收费"); }, {2, 1}},
        {"by record number", [](DepositFilter& f) { f.recordFrom = S("A0002"); f.recordTo = S("A0002"); }, {3}},
        {"receipts", [](DepositFilter& f) { f.receipts = true; }, {1}},
        {"refunds and voided", [](DepositFilter& f) { f.refunds = f.voided = true; }, {3, 2}},
        {"all kinds as none", [](DepositFilter& f) { f.receipts = f.refunds = f.voided = true; }, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepositFilter f;
        f.from = f.to = QDate(2026, 12, 14);
        c.set(f);
        EXPECT_EQ(run(f), c.expected);
    }
}

TEST_F(DepositQueryTest, OnlyTheCollectorReprintsAValidDepositSlip)
{
    DepositFilter f;
    f.from = QDate(2026, 12, 13);
    f.to = QDate(2026, 12, 14);
    const db::ResultSet rows = RunDepositQuery(db(), f);
    // An empty text means that the reprint is allowed, so a row that is not in the list gets
    // "missing" to keep the two apart.
    const auto refusalOf = [&](qint64 djh, qint64 op) {
        for (const db::Row& r : rows)
            if (r.integer(u"DJH000") == djh)
                return DepositReprintRefusal(r, op);
        return S("missing");
    };
    EXPECT_EQ(refusalOf(1, 1001), QString());
    // A refund may be printed again like a receipt. A voided payment may not, even by the cashier
    // who took it, as the case of 3 shows.
    EXPECT_EQ(refusalOf(2, 1001), QString());
    EXPECT_EQ(refusalOf(1, 1002), S("补打预交金票据需要原操作员进行补打,你的身份不合法!"));
    EXPECT_EQ(refusalOf(3, 1002), S("您所要补打的预交金票据已作废,系统不能再进行票据补打!"));
}

// The first flag says whether numbers come from the books at all; without it the number is "0".
// The second says whether refunds have their own book; without it they draw on the receipt book
// and get 0000007 too. An operator without a book, 1002, gets "0".
TEST_F(DepositQueryTest, TheCurrentNumbersComeFromTheOperatorsBooks)
{
    EXPECT_EQ(CurrentDepositReceiptNumbers(db(), 1001, false, true).receipt, S("0"));
    const DepositReceiptNumbers both = CurrentDepositReceiptNumbers(db(), 1001, true, true);
    EXPECT_EQ(both.receipt, S("0000007"));
    EXPECT_EQ(both.refund, S("0000050"));
    EXPECT_EQ(CurrentDepositReceiptNumbers(db(), 1001, true, false).refund, S("0000007"));
    EXPECT_EQ(CurrentDepositReceiptNumbers(db(), 1002, true, true).receipt, S("0"));
}

} // namespace
} // namespace his::accounts

namespace his::accounts {
namespace {

// The void of a deposit payment: 钱小红 (card 66910002) pays in 100.00 and takes 30.00 back at
// the desk of 王收费 (1001); the void window lists both and voids them.
class DepositVoidTest : public DepositDeskTest {
protected:
    // Leaves the account at 100 - 30 = 70.00 in cash, with receipt 0000007 and refund 0000050
    // given out. The tests below start from exactly this.
    void SetUp() override
    {
        DepositDeskTest::SetUp();
        settings.receiptNoFromBook = true;
        book("收预交金", "100");
        book("退预交金", "30");
    }
    void book(const char* mode, const char* amount)
    {
        DepositDesk& d = desk(mode);
        DepositEntry e = found(d, "66910002");
        e.amount = S(amount);
        ask.answer(Answer::Ok);
        ASSERT_TRUE(d.confirm(e, hooks).saved);
        ask.clear();
    }
    // Queries anew at each call, newest first: at the start [0] is the refund and [1] the receipt.
    // A voided payment is no longer in it.
    db::ResultSet listed()
    {
        DepositVoidFilter f;
        f.from = f.to = QDate(2026, 12, 14);
        f.cardNo = S("66910002");
        return DepositsToVoid(db(), f);
    }
    // The listed payment of that amount voided by the operator, his confirmation given.
    DepositVoidOutcome voidListed(Money amount, qint64 operatorId = 1001)
    {
        for (const db::Row& r : listed())
            if (r.money(u"JFJE00") == amount) {
                if (operatorId == r.integer(u"JFCZY0"))
                    ask.answer(Answer::Yes);   // 确定作废该预交金票据吗?
                else
                    ask.answer(Answer::Ok);   // 非法操作
                return VoidDeposit(db(), ask, r, operatorId, S("王收费"));
            }
        ADD_FAILURE() << "not listed";
        return {};
    }
    Money total() { return money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 502"); }
    // Sums all rows of the patient, voided ones and their counter rows included. It has to equal
    // the account total, since a void adds a row of opposite sign and deletes nothing.
    Money paymentsSum() { return db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 502")).toMoney(); }
};

TEST_F(DepositVoidTest, AVoidTakesThePaymentOutAndTheReceiptBack)
{
    const db::ResultSet rows = listed();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].money(u"JFJE00"), -Money::fromYuan(30)) << "newest first";
    EXPECT_EQ(rows[1].str(u"PJXH00"), S("0000007"));

    // 70.00 left cannot give the 100.00 back.
    DepositVoidOutcome out = voidListed(Money::fromYuan(100));
    EXPECT_EQ(out.kind, DepositVoidOutcome::Failed);
    EXPECT_EQ(out.message, S("病人预交金余额不足,不能作废该预交金!"));
    EXPECT_EQ(total(), Money::fromYuan(70));

    // The refund voided puts its 30.00 back; then the receipt can go.
    EXPECT_EQ(voidListed(-Money::fromYuan(30)).kind, DepositVoidOutcome::Voided);
    EXPECT_EQ(total(), Money::fromYuan(100));
    EXPECT_EQ(voidListed(Money::fromYuan(100)).kind, DepositVoidOutcome::Voided);
    EXPECT_EQ(total(), Money());
    EXPECT_EQ(money("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 502"), Money());
    EXPECT_EQ(paymentsSum(), total()) << "the payment rows still add up to the account";
    QStringList flags;
    for (const db::Row& r : db().query(S("SELECT JFBZ00, JFJE00 FROM SF_BRJFB0 ORDER BY DJH000")))
        flags << r.str(u"JFBZ00") + u':' + r.money(u"JFJE00").plainText();
    // A void marks both the original and its counter row: '2' for a receipt, '3' for a refund. The
    // counter rows stand in the order of the voids, 30 before -100, and the four amounts add up to
    // 0.
    EXPECT_EQ(flags, (QStringList{S("2:100"), S("3:-30"), S("3:30"), S("2:-100")}));
    EXPECT_EQ(text("SELECT COUNT(*) FROM SF_BRJFB0 WHERE PJXH00 LIKE '-%'"), S("2")) << "the counter rows are marked";
    EXPECT_EQ(text("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJZT00 = '1' AND HSCZXM = '王收费'"), S("2"));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(ask.unexpected(), 0);
}

TEST_F(DepositVoidTest, OnlyTheCashierWhoTookItVoidsAnOpenPayment)
{
    // Another cashier, also operator 0, is refused before any question.
    for (const qint64 other : {qint64(1002), qint64(0)}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(voidListed(Money::fromYuan(100), other).kind, DepositVoidOutcome::NotTheCashier);
        EXPECT_EQ(ask.last().text, S("非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"));
        ask.clear();
    }
    // Not confirmed: nothing happens.
    const db::Row receipt = listed()[1];
    ask.answer(Answer::No);
    EXPECT_EQ(VoidDeposit(db(), ask, receipt, 1001, S("王收费")).kind, DepositVoidOutcome::NotConfirmed);
    ask.clear();

    // The procedure refuses what the window's list may no longer show.
    const auto refusal = [&](qint64 document, qint64 op) {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRYJJ0_ZUOFEI"));
        p.set(S("AD_DJH000"), document);
        p.set(S("AD_CZY000"), op);
        p.set(S("AS_CZYXM0"), S("王收费"));
        p.execProc();
        const QString message = p.str(S("AS_YHMSG0"));
        message.isEmpty() ? save.commit() : save.rollback();
        return message;
    };
    const qint64 document = receipt.integer(u"DJH000");
    EXPECT_EQ(refusal(document, 1002), S("非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"));
    {
        db::SaveScope save(db());
        // A number in JKBID0 marks the payment as handed in with the cashier's takings, after
        // which it cannot be voided. It is set back to 0 afterwards.
        db().exec(S("UPDATE SF_BRJFB0 SET JKBID0 = 9 WHERE DJH000 = :d"), {{S("d"), document}});
        save.commit();
    }
    EXPECT_EQ(refusal(document, 1001), S("该预交金已缴款,不能作废!"));
    {
        db::SaveScope save(db());
        db().exec(S("UPDATE SF_BRJFB0 SET JKBID0 = 0 WHERE DJH000 = :d"), {{S("d"), document}});
        save.commit();
    }
    const qint64 refund = listed()[0].integer(u"DJH000");
    // The first call succeeds and commits, the second finds the payment voided. The 30.00 is put
    // back once: 70 + 30 = 100.
    EXPECT_EQ(refusal(refund, 1001), QString());
    EXPECT_EQ(refusal(refund, 1001), S("该预交金记录已作废,不能重复作废!"));
    EXPECT_EQ(total(), Money::fromYuan(100));
}

// A slip printed again takes the next number of the operator's book; the old receipt is voided
// and points to the new one, which the payment now carries.
TEST_F(DepositVoidTest, AReprintTakesANewNumberAndRetiresTheOldReceipt)
{
    const db::Row receipt = listed()[1];
    // The last arguments are the number shown to the cashier and whether numbers come from the
    // book. Another operator is refused first, and the check of the book shows that no number was
    // used up.
    DepositReprint r = RegisterDepositReprint(db(), receipt, 1002, S("李收费"), S("0000008"), true);
    EXPECT_EQ(r.message, S("补打预交金票据需要原操作员进行补打,你的身份不合法!"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000008")) << "nothing taken";

    r = RegisterDepositReprint(db(), receipt, 1001, S("王收费"), S("0000008"), true);
    ASSERT_EQ(r.message, QString());
    EXPECT_FALSE(r.refund);
    EXPECT_EQ(r.texts, (QStringList{S("现金"), S("钱小红"), S("A0002"), S("100"), QString(), QString(), QString(), QString(),
                                    receipt.str(u"DJH000"), S("0000008"), S("70"), QString(), S("0")}));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000009"));
    // Follows the link from the old receipt to the new one through NEWPJH. The old one is voided
    // with PJZT00 '1'; the new one is valid with '0' and marked as a reprint with 'Y'.
    const db::Row old = db().query(S("SELECT * FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), receipt.integer(u"PJH000")}}).first();
    EXPECT_EQ(old.str(u"PJZT00"), S("1"));
    const db::Row fresh = db().query(S("SELECT * FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), old.integer(u"NEWPJH")}}).first();
    EXPECT_EQ(fresh.str(u"PJXH00"), S("0000008"));
    EXPECT_EQ(fresh.str(u"PJZT00"), S("0"));
    EXPECT_EQ(fresh.str(u"SFBD00"), S("Y"));
    EXPECT_EQ(text("SELECT PJXH00 FROM SF_BRJFB0 WHERE JFJE00 = 100"), S("0000008"));

    // A refund slip goes on the refund book; the retired receipt cannot be printed again.
    r = RegisterDepositReprint(db(), listed()[0], 1001, S("王收费"), QString(), true);
    ASSERT_EQ(r.message, QString());
    EXPECT_TRUE(r.refund);
    EXPECT_EQ(r.texts.value(9), S("0000051"));
    EXPECT_EQ(RegisterDepositReprint(db(), receipt, 1001, S("王收费"), QString(), true).message,
              S("您所要补打的预交金票据已作废,系统不能再进行票据补打!"));
    // The void window finds the payment by its new receipt.
    EXPECT_EQ(listed()[1].str(u"PJXH00"), S("0000008"));
}

// Two stations void the same refund at once: one puts the 30.00 back, the other is refused.
TEST_F(DepositVoidTest, TwoStationsVoidingOnePaymentVoidItOnce)
{
    const qint64 refund = listed()[0].integer(u"DJH000");
    std::atomic<int> voided{0}, refused{0};
    // Goes to the procedure directly, each station with its own connection and save. The refund is
    // used because putting it back twice would show at once: the total would be 130 instead of
    // 100.
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int) {
                  db::SaveScope save(c);
                  db::StoredProc p(c, S("SP_SF_BRYJJ0_ZUOFEI"));
                  p.set(S("AD_DJH000"), refund);
                  p.set(S("AD_CZY000"), 1001);
                  p.execProc();
                  if (p.str(S("AS_YHMSG0")).isEmpty()) {
                      save.commit();
                      voided++;
                  } else {
                      save.rollback();
                      refused++;
                  }
              }),
              0);
    EXPECT_EQ(voided.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(total(), Money::fromYuan(100));
    EXPECT_EQ(paymentsSum(), total());
}

} // namespace
} // namespace his::accounts

#include "accounts/engine/DepositReports.h"

namespace his::accounts {
namespace {

// A scripted day, 14 December, of two cashiers: 王收费 (1001, department 11 of hospital 01) and
// 李收费 (1002, department 21 of hospital 02).
//   A 赵建国 pays 100.00 cash at 王收费's desk; the slip is printed again later (0000007 -> 0000010)
//   B 钱小红 200.00 by transfer, C 300.00 by bank card (王收费)
//   D 赵建国 25.60 from the wallet, F 钱小红 50.00 cash, voided by 李收费 (-0000101)
//   E 赵建国 takes 30.00 back in cash at 王收费's desk
//   H 1.00 cash at 17:00:00 and X 7.00 at 17:00:01; Y 80.00 moved in from insurance; mode 10
//     of the class "Z" patient and mode 14 never count
//   an invoice of 15.00 (12.00 cash, 3.00 other) taken back by 王收费 at 11:00
//   the day before: P 1000.00 cash, class "Z" mode 11 500.00, mode 15 40.00, 5.00 settled
//   bills settled from the account today: 40.00 (30.00 ordered in department 11, 10.00 in 21)
class DepositReportTest : public DepositDeskTest {
protected:
    void SetUp() override
    {
        DepositDeskTest::SetUp();
        settings.receiptNoFromBook = true;
        {
            db::SaveScope save(db());
            db().exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('01', '一院', '一院', '1'), ('02', '二院', '二院', '0')"));
            db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (11, '收费处', '01'), (21, '二院收费处', '02')"));
            db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (1001, '1001', '王收费', 11), "
                        "(1002, '1002', '李收费', 21)"));
            db().exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES ('0', '挂号票据'), ('1', '门诊发票'), ('2', '预交金退款单'), "
                        "('7', '门诊预交金票据')"));
            // Books for the second cashier, starting at 0000100 and 0000200. The sequence of the
            // bookings below decides the numbers: A, B and C take 7, 8 and 9 and the reprint 10
            // for 1001, while D and F take 100 and 101 for 1002.
            db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                        "VALUES (3, '1002', 'Y', '7', '0000100', '0000100', '0000199'), (4, '1002', 'Y', '2', '0000200', '0000200', '0000299')"));
            db().exec(S("UPDATE BM_BRXXB0 SET YBLB00 = 'Z' WHERE BRID00 = 503"));
            save.commit();
        }
        book("收预交金", "100");                                 // A
        bookProc(502, 1001, "王收费", "转账", Money::fromYuan(200));   // B
        bookProc(502, 1001, "王收费", "银行卡", Money::fromYuan(300)); // C
        bookProc(501, 1002, "李收费", "电子钱包", Money::fromUnits(256000));   // D
        // Keeps the document number, because this payment is voided further down by the same
        // cashier, who is the one allowed to do it.
        const qint64 f = bookProc(502, 1002, "李收费", "现金", Money::fromYuan(50));   // F
        book("退预交金", "30");                                  // E
        {
            db::SaveScope save(db());
            db::StoredProc p(db(), S("SP_SF_BRYJJ0_ZUOFEI"));
            p.set(S("AD_DJH000"), f);
            p.set(S("AD_CZY000"), 1002);
            p.set(S("AS_CZYXM0"), S("李收费"));
            p.execProc();
            ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
            save.commit();
        }
        {
            db::SaveScope save(db());
            db::StoredProc p(db(), S("SP_SF_FPBD00_REG000"));
            // Finds the receipt of A by its number 0000007. The reprint has to run after B and C,
            // which is why it gets 0000010.
            p.set(S("AD_PJH000"), db().queryValue(S("SELECT PJH000 FROM SF_BRJFB0 WHERE PJXH00 = '0000007'")));
            p.set(S("AD_CZY000"), 1001);
            p.set(S("AS_CZYXM0"), S("王收费"));
            p.set(S("AS_CZBZ00"), S("2"));
            p.set(S("as_ZDQH00"), S("Y"));
            p.execProc();
            ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
            save.commit();
        }
        db::SaveScope save(db());
        struct Seeded {
            int djh;
            qint64 patient;
            const char* date;
            const char* time;
            int mode;
            const char* amount;
            const char* serial;
        };
        // H lies exactly on the end time of 17:00:00 and X one second later, to fix the bound as
        // inclusive. These rows have no receipt of their own in SF_PJSYQK, which matters as soon
        // as a report filters by type of receipt.
        const Seeded seeded[] = {{9101, 501, "20261214", "17:00:00", 1, "1", "H0001"},   {9102, 501, "20261214", "17:00:01", 1, "7", "X0001"},
                                 {9103, 502, "20261214", "09:00:00", 3, "80", "Y0001"},  {9104, 503, "20261214", "09:00:00", 10, "60", "Z0001"},
                                 {9105, 501, "20261214", "09:00:00", 14, "70", "Z0002"}, {9106, 501, "20261213", "09:00:00", 1, "1000", "P0001"},
                                 {9107, 503, "20261213", "09:00:00", 11, "500", "Z0003"}, {9108, 501, "20261213", "09:00:00", 15, "40", "Z0004"}};
        for (const Seeded& s : seeded)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFCZY0, CZYXM0, JFBZ00, "
                        "PJXH00, CZYKS0) VALUES (:d, :b, 1, :je, :rq, :sj, :fs, '现金', 1001, '王收费', '0', :xh, 11)"),
                      {{S("d"), s.djh}, {S("b"), s.patient}, {S("je"), *Money::parse(QString::fromLatin1(s.amount))},
                       {S("rq"), S(s.date)}, {S("sj"), S(s.time)}, {S("fs"), s.mode}, {S("xh"), S(s.serial)}});
        // Printed on the 10th and taken back on the 14th: the reports of the 14th find it, so the
        // day of taking back counts. 12 + 3 gives the 15.00 that appears in the totals.
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, BRID00, XJJE00, ZZJE00, HSRQ00, HSSJ00, HSCZXM, DYRQ00) "
                    "VALUES (9201, 'I0001', '1', '1', 501, 12, 3, '20261214', '11:00:00', '王收费', '20261210')"));
        // The third bill has JFLBID 0, so it was not paid from the deposit account, and its 99
        // must not turn up in the settlement. The 40 of the first is split below into 30 and 10 by
        // ordering department.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JFLBID, BRID00, ZFJE00, CZRQ00, CZSJ00) VALUES (8001, 1, 501, 40, '20261214', '10:00:00'), "
                    "(8002, 1, 501, 5, '20261213', '10:00:00'), (8003, 0, 501, 99, '20261214', '10:00:00')"));
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, ZFJE00, KDKS00) VALUES (8001, 30, 11), (8001, 10, 21), (8003, 99, 11)"));
        save.commit();
    }
    void book(const char* mode, const char* amount)
    {
        DepositDesk& d = desk(mode);
        DepositEntry e = found(d, "66910001");
        e.amount = S(amount);
        ask.answer(Answer::Ok);
        ASSERT_TRUE(d.confirm(e, hooks).saved);
        ask.clear();
    }
    // A receipt through the account procedure, the number from the operator's book.
    qint64 bookProc(qint64 patient, qint64 op, const char* name, const char* kind, Money amount)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRZHXX"));
        p.set(S("AD_BRID00"), patient);
        p.set(S("AD_CZY000"), op);
        p.set(S("AS_CZYXM0"), S(name));
        p.set(S("AS_JFLBMC"), S("门诊预交金"));
        p.set(S(kind) == u"现金" ? S("AD_XJYE00") : S("AD_ZZYE00"), amount);
        p.set(S("AS_ZFFSMC"), S(kind));
        p.set(S("as_ZDQH00"), S("Y"));
        p.execProc();
        EXPECT_EQ(p.str(S("AS_YHMSG0")), QString());
        save.commit();
        return p.integer(S("AD_PJH000"));
    }
    // The working day from 08:00:00 to 17:00:00, both ends included. The cases change single
    // fields of it.
    DepositReportFilter day(const char* kind)
    {
        DepositReportFilter f;
        f.kind = S(kind);
        f.fromDate = f.toDate = S("20261214");
        f.fromTime = S("08:00:00");
        f.toTime = S("17:00:00");
        return f;
    }
    // Brings a row to "number:amount:flag" and sorts the list, so these tests say nothing about
    // the order of the report. Receipts taken back have an empty flag.
    QStringList listed(const DepositReportFilter& f)
    {
        QStringList out;
        for (const db::Row& r : DepositReportList(db(), f))
            out << r.str(u"PJXH00") + u':' + r.money(u"JFJE00").plainText() + u':' + r.str(u"JFBZ00");
        out.sort();
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    static Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
};

TEST_F(DepositReportTest, EachKindListsAndTotalsItsPaymentsByMode)
{
    struct Case {
        const char* kind;
        QStringList rows;
        const char *total, *cash, *bankCard, *wallet;
    };
    // The totals of every kind hold the 15.00 invoice taken back in the period.
    const Case cases[] = {
        {"1", {"0000010:100:0", "0000008:200:0", "0000009:300:0", "0000100:25.6:0", "0000101:50:2", "-0000101:-50:2", "H0001:1:0"},
         "641.6", "101", "300", "25.6"},
        {"0", {"0000010:100:0", "0000008:200:0", "0000009:300:0", "0000100:25.6:0", "0000101:50:2", "-0000101:-50:2", "H0001:1:0"},
         "641.6", "101", "300", "25.6"},
        {"3", {"0000050:-30:1", "0000101:50:", "0000007:100:", "I0001:15:"}, "-15", "-30", "0", "0"},
        {"4", {"0000101:50:2", "-0000101:-50:2", "0000101:50:", "0000007:100:", "I0001:15:"}, "15", "0", "0", "0"},
        // The daily void report leaves the counter rows out, in the list and in the totals.
        {"5", {"0000101:50:2", "0000101:50:", "0000007:100:", "I0001:15:"}, "65", "50", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const DepositReportFilter f = day(c.kind);
        EXPECT_EQ(listed(f), sorted(c.rows));
        const DepositReportTotals t = DepositReportSums(db(), f);
        EXPECT_EQ(t.total, yuan(c.total));
        EXPECT_EQ(t.cash, yuan(c.cash));
        EXPECT_EQ(t.bankCard, yuan(c.bankCard));
        EXPECT_EQ(t.wallet, yuan(c.wallet));
    }
    EXPECT_EQ(DepositReportStatusText(day("1"), DepositReportSums(db(), day("1"))), S("合计:641.60元,红色为作废记录"));
    EXPECT_EQ(DepositReportStatusText(day("5"), DepositReportSums(db(), day("5"))), S("合计:65.00元"));
}

TEST_F(DepositReportTest, TheFiltersNarrowListAndTotalsAlike)
{
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(DepositReportFilter&)> set;
        int rows;
        const char* total;
    };
    // The cashier narrows the totals as well: 25.6 + 50 - 50 without the invoice, which the other
    // cashier took back. The type of receipt drops the invoice and H, which has no receipt: 641.6
    // - 15 - 1 = 625.6. From 09:30:01 on just H and the invoice are left, 1 + 15 = 16.
    const Case cases[] = {
        {"cashier", "1", [](DepositReportFilter& f) { f.cashier = S("李收费"); }, 3, "25.6"},
        {"cashier of the receipts taken back", "3", [](DepositReportFilter& f) { f.cashier = S("李收费"); }, 1, "0"},
        {"a quote is only a character", "1", [](DepositReportFilter& f) { f.cashier = S("王收费' OR '1'='1"); }, 0, "0"},
        // The hospital narrows the list only.
        {"hospital", "1", [](DepositReportFilter& f) { f.hospital = S("02"); }, 3, "641.6"},
        {"hospital of the void report", "5", [](DepositReportFilter& f) { f.hospital = S("02"); }, 2, "65"},
        // The receipt lists leave the type to the totals.
        {"type of the receipts", "1", [](DepositReportFilter& f) { f.receiptType = S("门诊预交金票据"); }, 7, "625.6"},
        {"type of the refunds", "3", [](DepositReportFilter& f) { f.receiptType = S("门诊预交金票据"); }, 2, "0"},
        {"the start time", "1", [](DepositReportFilter& f) { f.fromTime = S("09:30:01"); }, 1, "16"},
        {"the end time", "1", [](DepositReportFilter& f) { f.toTime = S("17:00:01"); }, 8, "648.6"},
        {"the day before", "1", [](DepositReportFilter& f) { f.fromDate = f.toDate = S("20261213"); }, 1, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepositReportFilter f = day(c.kind);
        c.set(f);
        EXPECT_EQ(listed(f).size(), c.rows);
        EXPECT_EQ(DepositReportSums(db(), f).total, yuan(c.total));
    }
    DepositReportFilter f = day("1");
    f.receiptType = S("门诊预交金票据");
    EXPECT_EQ(DepositReportStatusText(f, DepositReportSums(db(), f)),
              S("合计:625.60 元(其中现金:100.00 元,银行卡:300.00元,电子钱包:25.60元),红色为作废记录"));
}

TEST_F(DepositReportTest, TheKindsHaveTheirCaptionsColumnsAndColours)
{
    // An unknown kind such as "6" has an empty caption. The title of the date for refunds depends
    // on a second code, compared without its trailing blanks; for receipts that code makes no
    // difference.
    EXPECT_EQ(DepositReportCaption(S("3")), S("门诊预交金退款日报表"));
    EXPECT_EQ(DepositReportCaption(S("5")), S("发票作废日报表"));
    EXPECT_EQ(DepositReportCaption(S("6")), QString());
    EXPECT_TRUE(DepositReportHasCashier(S("5")));
    EXPECT_FALSE(DepositReportHasCashier(S("4")));
    EXPECT_TRUE(DepositReportVoidsInRed(S("3")));
    EXPECT_FALSE(DepositReportVoidsInRed(S("4")));
    EXPECT_EQ(DepositReportDateTitle(S("1"), S("970114")), S("收款日期"));
    EXPECT_EQ(DepositReportDateTitle(S("3"), S("970114 ")), S("作废日期"));
    EXPECT_EQ(DepositReportDateTitle(S("3"), S("01")), S("退款日期"));
    // The list starts with an empty entry, the choice of no type, and leaves out the refund form
    // of type '2'.
    EXPECT_EQ(DepositReportReceiptTypes(db()), (QStringList{QString(), S("挂号票据"), S("门诊发票"), S("门诊预交金票据")}));
}

// The balance rolled forward: 995.00 before the day (1000.00 less 5.00 settled; class "Z" modes
// 10 and 11 and modes 14 and 15 never count), 683.60 taken in (633.60 received, -30.00
// refunded, 80.00 from insurance), 40.00 settled: 1638.60, what the next day starts from.
TEST_F(DepositReportTest, TheBalanceRollsForwardFromTheCashiersTakings)
{
    DepositBalanceRequest r;
    r.fromDate = r.toDate = S("20261214");
    const DepositBalanceReport report = RunDepositBalanceReport(db(), r);
    ASSERT_EQ(report.message, QString());
    EXPECT_TRUE(report.totalRowFound);
    QStringList rows;
    for (const db::Row& row : report.rows)
        rows << row.str(u"CZYXM0") + u'/' + row.money(u"BQSR00").plainText() + u'/' + row.money(u"BQTC00").plainText() + u'/'
                    + row.money(u"BQJC00").plainText() + u'/' + row.money(u"XJSR00").plainText() + u'/'
                    + row.money(u"ZZSR00").plainText() + u'/' + row.money(u"YHKSR0").plainText() + u'/'
                    + row.money(u"DZQBSR").plainText();
    // The fields are received, refunded, insurance, then cash, transfer, bank card and wallet. The
    // 608 of 王收费 is 100 + 200 + 300 + 1 + 7, since this report covers the whole day and so
    // includes X. His cash is 108 - 30 = 78. The 50 voided by 李收费 cancels out.
    EXPECT_EQ(rows, (QStringList{S("李收费/25.6/0/0/0/0/0/25.6"), S("王收费/608/-30/80/78/200/300/0"),
                                 S("合计/633.6/-30/80/78/200/300/25.6")}));
    EXPECT_EQ(report.opening, yuan("995"));
    EXPECT_EQ(report.inOut, yuan("683.6"));
    EXPECT_EQ(report.settled, yuan("40"));
    EXPECT_EQ(report.closing, yuan("1638.6"));
    // Ties two ways of counting together: the closing balance rolled forward must be the opening
    // balance computed for the next day.
    EXPECT_EQ(report.closing, ComputedDepositBalanceBefore(db(), S("20261215")));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0) << "the scratch rows never stay";

    // Apart: receipts by mode, the refunds alone.
    r.receiptsApart = true;
    const DepositBalanceReport apart = RunDepositBalanceReport(db(), r);
    const db::Row& wang = apart.rows[1];
    EXPECT_EQ(wang.money(u"XJS000"), yuan("108"));
    EXPECT_EQ(wang.money(u"XJSR00"), yuan("-30"));
    EXPECT_EQ(wang.money(u"YHKS00"), yuan("300"));
    EXPECT_EQ(apart.rows[0].money(u"DZQBS0"), yuan("25.6"));
    EXPECT_EQ(apart.closing, report.closing);

    // A hospital changes the cashiers' rows and the settlement, not the opening balance.
    r.receiptsApart = false;
    // Hospital 02 has 李收费 and the 10 ordered in department 21, plus the total row. The opening
    // balance stays 995, as the computation does not divide it: 995 + 25.6 - 10 = 1010.6.
    r.hospital = S("02");
    const DepositBalanceReport second = RunDepositBalanceReport(db(), r);
    ASSERT_EQ(second.rows.size(), 2);
    EXPECT_EQ(second.rows[0].str(u"CZYXM0"), S("李收费"));
    EXPECT_EQ(second.opening, yuan("995"));
    EXPECT_EQ(second.settled, yuan("10"));
    EXPECT_EQ(second.closing, yuan("995") + yuan("25.6") - yuan("10"));
}

TEST_F(DepositReportTest, StoredDailyBalancesReplaceTheComputedOnesOnlyWhereAskedAndPresent)
{
    {
        db::SaveScope save(db());
        // SQJC00 serves as the opening balance of its day and BQJC00 as the closing one. The first
        // day of the period supplies the former, the last day the latter; the 13th has no row, so
        // a period starting there opens with 0.
        db().exec(S("INSERT INTO SF_YJJYE0 (BRID00, CZRQ00, SQJC00, BQJC00) VALUES (0, '20261214', 900, 1500), (0, '20261215', 1500, 1600)"));
        save.commit();
    }
    struct Case {
        const char* name;
        bool stored;
        const char *from, *to;
        const char *opening, *closing;
    };
    const Case cases[] = {
        {"computed", false, "20261214", "20261214", "995", "1638.6"},
        // Stored: the closing balance need not equal opening + in/out - settled.
        {"stored", true, "20261214", "20261214", "900", "1500"},
        {"no stored row for the start", true, "20261213", "20261215", "0", "1600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepositBalanceRequest r;
        r.fromDate = S(c.from);
        r.toDate = S(c.to);
        r.useStoredBalances = c.stored;
        const DepositBalanceReport report = RunDepositBalanceReport(db(), r);
        EXPECT_EQ(report.opening, yuan(c.opening));
        EXPECT_EQ(report.closing, yuan(c.closing));
    }
}

// Without the "合计" row the period's takings count 0 and the report says so; a refusal of the
// procedure leaves nothing.
TEST_F(DepositReportTest, AMissingTotalRowCountsNothingAndIsFlagged)
{
    // Wraps the real procedure: its body runs in full and then the total row is deleted, so just
    // that row is missing. The original is kept by value in the lambda, independent of the
    // registration it replaces.
    const auto original = db::findProcedure(S("SP_SF_YJJYE0_QKBB00"));
    ASSERT_TRUE(original);
    db::ProcedureDef withoutTotal = *original;
    withoutTotal.body = [original](db::ProcCall& call) {
        original->body(call);
        call.db().exec(S("DELETE FROM BM_GHKSTJ WHERE GHRQ00 = '合计'"));
    };
    db::registerProcedure(withoutTotal);
    DepositBalanceRequest r;
    r.fromDate = r.toDate = S("20261214");
    const DepositBalanceReport report = RunDepositBalanceReport(db(), r);
    // Put back as soon as the report has run, since the registry is shared with whatever runs
    // later; the refusal below already needs the real one.
    db::registerProcedure(*original);
    EXPECT_FALSE(report.totalRowFound);
    EXPECT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.inOut, Money());
    // The takings count 0 without the total row, though two cashiers' rows are there: 995 - 40 =
    // 955.
    EXPECT_EQ(report.closing, yuan("995") - yuan("40"));

    r.fromDate.clear();
    const DepositBalanceReport refused = RunDepositBalanceReport(db(), r);
    EXPECT_EQ(refused.message, S("统计日期不能为空!"));
    EXPECT_TRUE(refused.rows.empty());
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0);
}

} // namespace
} // namespace his::accounts

namespace his::accounts {
namespace {

// Evaluation off, on, and refused by the evaluation procedure: a deposit received at the desk.
TEST_F(DepositDeskTest, TheEvaluationRowFollowsTheCommittedDepositInItsOwnSave)
{
    {
        db::SaveScope save(db());
        // Switches the evaluation on for the receiving of deposits. The global setting in the loop
        // has to be on as well.
        db().exec(S("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, YXBZ00) VALUES (11, '02', '评价系统模块维护', '收预交金', '1')"));
        save.commit();
    }
    const auto original = db::findProcedure(S("SP_SF_PJXTSJ"));
    ASSERT_TRUE(original);
    struct Case {
        const char* system;
        bool refused;
        int rows;
        // The counts run on through the loop: none with the system off, one after the first
        // evaluation, and still one after the refusal, because the refused row is rolled back.
        const char* form;
    } cases[] = {{"N", false, 0, nullptr}, {"Y", false, 1, nullptr}, {"Y", true, 1, "form:插入评价数据失败|评价系统不可用"}};
    for (const Case& c : cases) {
        session::chargeParameters.interfaces.useEvaluationSystem = S(c.system);
        if (c.refused) {
            db::ProcedureDef refusing = *original;
            // Lets the original write its row first and then reports a refusal. A procedure that
            // merely refused would not show whether the row is rolled back. The form shows the
            // text from PTSXX00.
            refusing.body = [original](db::ProcCall& call) {
                original->body(call); // the row is written, then refused: it must not stay
                call.out(S("PTSXX00"), S("评价系统不可用"));
                call.out(S("PXXXX00"), S("timeout"));
            };
            db::registerProcedure(refusing);
        }
        hooks.calls.clear();
        DepositDesk& d = desk();
        DepositEntry e = found(d, "66910001");
        e.amount = S("10");
        ask.answer(Answer::Ok);
        const DepositClick click = d.confirm(e, hooks);
        // Restored before the checks and in every pass, also where nothing was replaced, so the
        // next case starts with the real procedure.
        db::registerProcedure(*original);
        EXPECT_TRUE(click.saved) << c.system;
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJXTSJ")).toInt(), c.rows) << c.system << c.refused;
        if (c.form) {
            EXPECT_TRUE(hooks.calls.contains(S(c.form))) << hooks.calls.join(u',').toStdString();
        }
        if (c.rows && !c.refused) {
            // The row points to the deposit by patient and document number. That number exists
            // once the deposit is booked, which is why the evaluation follows it.
            EXPECT_EQ(db().queryValue(S("SELECT CZLX00 || '/' || BRID00 || '/' || CZDJH0 FROM SF_PJXTSJ")).toString(),
                      S("门诊收预交金/501/") + QString::number(d.documentNo()));
        }
    }
    // The setting is global and outlives the test, so it goes back to "N" for the others.
    session::chargeParameters.interfaces.useEvaluationSystem = S("N");
    EXPECT_EQ(payments(), 3) << "every deposit stays booked whatever became of its evaluation";
}

} // namespace
} // namespace his::accounts
