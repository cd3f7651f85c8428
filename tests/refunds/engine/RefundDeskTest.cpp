// The refund of settled fees: approval rules, companions and undo, the checks, the refund save
// with its procedures, the payout by payment mode and what follows the commit.
#include "refunds/engine/RefundDesk.h"
#include "refunds/engine/ExchangeRefund.h"
#include "refunds/engine/RefundTail.h"

#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/procedures/RefundPayout.h"
#include "session/ChargeParameters.h"
#include "support/BillServiceFake.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"
#include "support/CentreLedgers.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/RailwayBridgeStandIn.h"
#include "support/ResidentBridgeStandIn.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/RailwayBridge.h"
#include "interfaces/engine/ResidentBridge.h"
#include "session/EmployeeInsurance.h"
#include "session/RailwayInsurance.h"
#include "session/ResidentInsurance.h"
#include "session/Parameter.h"
#include "schemes/engine/GuangzhouExchange.h"
#include "support/ScriptedAnswers.h"


#include <atomic>
#include <gtest/gtest.h>

namespace his::refunds {
namespace {

// The fixture's SQL writes this number, and the cashiers' 11 and 12 below, as plain literals (7001
// in BM_BRXXB0, SF_BRZHXX, YF_MZCF00 and others). Changing a constant therefore means changing
// those statements too; otherwise the desk opens on a patient whose rows do not exist.
constexpr qint64 Patient = 7001;
constexpr qint64 Cashier = 11;
constexpr qint64 OtherCashier = 12;

// Takes only literals that parse as an amount, because the optional is dereferenced without a
// test. Amounts stay text up to this point, so a comparison such as -100.05 against -100 is made
// on Money and not on a rounded double.
Money yuan(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Stands in for the window around the refund. With the defaults every question passes, so a test
// flips only the answer it is about, and whatever the desk hands to the window is kept in calls or
// payout to be checked afterwards.
class Hooks : public RefundHooks {
public:
    bool card = true, auditorOk = true, promptOk = true;
    // Handed to the desk by checkAuditor(). When it is set, it wins over the approver of
    // approvalPrompt(): the first test sets 李审核 here, the prompt answers 张审核, and the refund
    // document carries 李审核.
    QString auditorName;
    // Entries are kept in the order the desk made the calls, each with a prefix naming the kind:
    // "form:", "print:", "statement:" or "list:". Tests compare the joined list, so the order of
    // the entries counts as well as their content. A test with several rounds has to clear it
    // between them.
    QStringList calls;
    // Stays empty until payOut() is called, so a test can tell a refund that opened the payout
    // window from one that only told the cashier what to hand back.
    std::optional<PayoutSetup> payout;
    // Null unless a test sets it. ExchangeRefundTest points it at the test database; with null,
    // the refund of an insured exchange visit fails before any batch is claimed.
    db::Connection* exchange = nullptr;
    bool cardMatchesPatient() override { return card; }
    db::Connection* insuranceExchange() override { return exchange; }
    bool checkAuditor(QString& auditor) override
    {
        auditor = auditorName;
        return auditorOk;
    }
    // An empty optional is the prompt left without an approval: the desk then answers Refused,
    // writes nothing and keeps the approved lines.
    std::optional<RefundApproval> approvalPrompt() override
    {
        if (!promptOk)
            return std::nullopt;
        return RefundApproval{S("病人现金发生短缺"), S("张审核")};
    }
    // Only caption and message are recorded, joined by '|'. The third text is dropped, so no test
    // here can notice a change in it.
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        calls << S("form:") + caption + u'|' + message;
    }
    void payOut(const PayoutSetup& s) override { payout = s; }
    // Gives "print:serial/kind/settlement", for example "print:0000100/0/3" for settlement 3
    // printed on the first number of the cashier's book. The amount is not recorded.
    void printInvoice(const QString& serial, const QString& kind, qint64 settlement, const std::optional<Money>&) override
    {
        calls << S("print:%1/%2/%3").arg(serial, kind).arg(settlement);
    }
    void printStatement(qint64 settlement, bool direct) override
    {
        calls << S("statement:%1/%2").arg(settlement).arg(direct ? "direct" : "preview");
    }
    void printPrescriptionList(const QString& settlement, const QString& registration) override
    {
        calls << S("list:") + settlement + u'/' + registration;
    }
};

// An invoicing library that answers without any device. It writes into the test's own list through
// a reference, so that list has to outlive the library; the tests declare the list first and
// uninstall the library before they end.
class InvoicingFake : public invoice::InvoicingLibrary {
public:
    explicit InvoicingFake(QStringList& calls) : m_calls(calls) {}
    int connect() override { return 1; }
    int advConnect(const QString&, const QString&, const QString&) override { return 1; }
    QString cardNo() override { return {}; }
    QString currentNo(const QString&) override { return S("1"); }
    // 成功 is the answer the desk takes as success. Only the bare word "transfer" is recorded, which
    // is enough for tests that ask whether a paper invoice was issued through this library.
    QString transfer(const QString&, int, const QString&) override
    {
        m_calls << S("transfer");
        return S("成功");
    }
    // Records the whole line it was sent, so a test can look for the old invoice's serial inside
    // it, and then gives the scripted reply.
    QString voidInvoice(const QString& line) override
    {
        m_calls << S("void:") + line;
        return voidReply;
    }
    void disconnect() override {}
    // Any test may replace it before installing the library. A text such as "作废失败: 票据已作废" is taken
    // as a refusal, and the refund then ends as RefundedStopped instead of Refunded.
    QString voidReply = S("成功");

private:
    QStringList& m_calls;
};

// The refund window of the cashier (or another) on the patient's visit, its settled fees loaded.
std::unique_ptr<RefundDesk> openDesk(db::Connection& c, Ask& a, const char* visit = "R001", qint64 op = Cashier)
{
    // The operator's number decides whose settlements may be refunded without the special refund,
    // and whose invoice book is read. The name follows the number: 11 gives 王收费, anything else
    // 李收费, matching the two rows of BM_YGBM00 in SetUp().
    auto d = std::make_unique<RefundDesk>(c, a, session::Operator{op, op == Cashier ? S("王收费") : S("李收费"), 3, S("C11")});
    d->PatientId = Patient;
    d->registrationNo = S(visit);
    d->patientName = S("陈退款");
    // Class 1 and 自费 describe the self-paying patient that SetUp() stores. Tests of an insurance
    // scheme overwrite these fields on the returned desk, because the class and its name are what
    // steer btnOKClick() towards a scheme.
    d->feeClassNo = S("1");
    d->feeClassName = S("自费");
    // Agrees with the JFLBID 0 that settle() writes. The deposit account test changes both sides
    // to 1, the rows in the database and this field.
    d->accountClass = S("0");
    // Reads the book before any refund runs: the rest of a partial refund takes its new invoice
    // number from it, 0000100 for cashier 11.
    d->ReadInvoiceBook();
    // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and so cannot
    // stand in a function that returns the desk.
    EXPECT_TRUE(d->LoadSettledFees(Patient));
    return d;
}

// One fee of a settlement: its name, by which lineRow() finds it again, and its amount as text for
// yuan().
struct Line {
    const char* name;
    const char* amount;
};
// One payment row. The modes used in these tests are 1 for cash, 8 for a bank card and 19 for the
// deposit, as the payout cases show. A bank name also gives the payment the card number 6222001;
// without one both columns are left unset.
struct Paid {
    int mode;
    const char* amount;
    const char* bank = nullptr;
};

// Gives each test a patient, two cashiers with an invoice book each, and helpers that write
// settled charges straight into the tables. The refund then runs on rows whose numbers the test
// knows exactly. The database, the scripted answers and the fixed clock come from the base.
class RefundDeskTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // Runs first, since the statements below already need the database that the base provides.
        EngineDbTest::SetUp();
        // The rows go in under one save and are committed, so that other connections see them too:
        // the station tests open the same visit from connections of their own.
        db::SaveScope save(db());
        exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00) VALUES (11, 'C11', '王收费', '1'), (12, 'C12', '李收费', '1')");
        exec("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0')");
        exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, YBID00) VALUES (7001, 'B7001', '陈退款', '男', 1, '0', '0')");
        // Category 1 is the deposit account; the deposit tests attach their SF_BRZHXX row to it.
        exec("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')");
        // One open book per cashier, numbers 1 to 999. The current numbers differ, 0000100 and
        // 0000500, so a printed serial also shows from whose book it was taken.
        exec("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) VALUES "
             "(1, '11', 'Y', '1', '0000100', '0000001', '0000999'), (2, '12', 'Y', '1', '0000500', '0000001', '0000999')");
        save.commit();
        setParameter("SF_PJHSC0", "1");
    }
    void exec(const char* sql, const db::Params& p = {}) { db().exec(S(sql), p); }
    void setParameter(const char* name, const char* value) { test::setSystemParameter(db(), name, value); }
    // Expects a query with one value, a SUM or a column of a single row. Where several rows may
    // match, the tests add up, so that reversals and their originals cancel out in the result.
    Money money(const char* sql, const db::Params& p = {}) { return db().queryValue(S(sql), p).toMoney(); }
    // Besides counts it reads any single whole number; several tests use it to fetch a settlement
    // or document number.
    qint64 count(const char* sql, const db::Params& p = {}) { return db().queryValue(S(sql), p).toInt(); }

    // A settlement of the patient's visit: one bill of the lines, its invoice, its payments.
    qint64 settle(const std::vector<Line>& lines, const std::vector<Paid>& paid, qint64 cashier = Cashier,
                  const char* visit = "R001")
    {
        // Writes a settled charge without the charging code and returns its settlement number. The
        // fee lines hang on the bill by DJH000, the bill on the settlement by JZDH00, and the
        // settlement names its invoice in PJH000. The payments are not compared with the lines:
        // callers rely on this for a reduced bill (100.00 of lines, 96.00 paid), an insured one
        // (40.00 paid) and one paid from the deposit account (no payments).
        db::SaveScope save(db());
        const qint64 settlement = db().nextValue(S("SQ_SF_JZB000_JZDH00"));
        // Bills and payments draw their document numbers from the same sequence, so a bill and a
        // payment written here do not share a DJH000.
        const qint64 bill = db().nextValue(S("SQ_SF_BRJFB0_DJH000"));
        const qint64 invoice = db().nextValue(S("SQ_SF_PJSYQK_PJH000"));
        Money total;
        for (const Line& l : lines) {
            total += yuan(l.amount);
            // The line is wholly self-paid (ZFJE00 equals HJJE00) and registered by the cashier's
            // office (SFYDJ0 '1'). CXBZ00 is left out, which the later counts read as "not
            // reversed" through COALESCE(CXBZ00, 'Z').
            db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                        "SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :id, 1, :mc, :je, 1, :je, :je, 0, 0, '1', '20261214', '09:00:00')"),
                      {{S("djh"), bill}, {S("id"), db().nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("mc"), S(l.name)},
                       {S("je"), yuan(l.amount)}});
        }
        // The charge carries a fixed day and hour. The first test compares rows at the clock's
        // now, and so can separate what the refund wrote from what was charged.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                    "GFJE00, YBDJH0, CZY000, CZRQ00, CZSJ00) VALUES (:djh, :jz, 0, :mzh, 1, :brid, '陈退款', 1, :hj, :hj, 0, 0, '0', "
                    ":czy, '20261214', '09:00:00')"),
                  {{S("djh"), bill}, {S("jz"), settlement}, {S("mzh"), S(visit)}, {S("brid"), Patient}, {S("hj"), total},
                   {S("czy"), cashier}});
        // The invoice is its own group (FZPJH0 equals PJH000). Queries that go from a settlement
        // to its invoices join on FZPJH0, so a row without it would not be found.
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00) "
                    "VALUES (:pj, :pj, :xh, '0', '1', 'Y', '陈退款', :brid, :hj, 0)"),
                  {{S("pj"), invoice}, {S("xh"), S("00000%1").arg(invoice)}, {S("brid"), Patient}, {S("hj"), total}});
        // CXJZDH 0 says that this settlement reverses no other one. A refund writes the refunded
        // settlement's number there, in the negation and in the settlement of the rest.
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                    "ZFJE00, JZJE00, GFJE00, JZY000, FBBH00, YBLB00, SFYB00) VALUES (:jz, :pj, 0, :brid, '20261214', '09:00:00', 1, "
                    "'0', 0, :hj, :hj, :hj, 0, 0, :czy, 1, '0', 'N')"),
                  {{S("jz"), settlement}, {S("pj"), invoice}, {S("brid"), Patient}, {S("hj"), total}, {S("czy"), cashier}});
        // Each payment is a document of its own. An empty list writes no row at all, which is how
        // the deposit account test starts out with nothing in the drawer.
        for (const Paid& p : paid)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, ZPKHYH, ZPZH00) "
                        "VALUES (:djh, :brid, 0, :je, '20261214', '09:00:00', :zffs, :jz, :czy, :bank, :card)"),
                      {{S("djh"), db().nextValue(S("SQ_SF_BRJFB0_DJH000"))}, {S("brid"), Patient}, {S("je"), yuan(p.amount)},
                       {S("zffs"), p.mode}, {S("jz"), settlement}, {S("czy"), cashier},
                       {S("bank"), p.bank ? S(p.bank) : QString()}, {S("card"), p.bank ? S("6222001") : QString()}});
        save.commit();
        return settlement;
    }
    // For a window of another visit, cashier or connection; the form without arguments below opens
    // visit R001 for cashier 11 on the fixture's own database and answers.
    std::unique_ptr<RefundDesk> open(db::Connection& c, Ask& a, const char* visit = "R001", qint64 op = Cashier)
    {
        return openDesk(c, a, visit, op);
    }
    std::unique_ptr<RefundDesk> open() { return open(db(), ask); }
    // The pending fee line of the given name and amount.
    static int lineRow(const RefundDesk& d, const char* name, qint64 settlement = 0)
    {
        // Returns the first match, or -1 when there is none. After a partial refund the same fee
        // name can be listed under the old and the new settlement, so such tests pass the
        // settlement number; 0 accepts any. The result is an index into the pending list as it
        // stands now: approving takes rows out, so rows that are approved together must be looked
        // up before the call.
        const std::vector<db::Row>& rows = d.pending(RefundPage::FeeLines);
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].str(u"XMMC00") == S(name) && (settlement == 0 || rows[size_t(i)].integer(u"JZDH00") == settlement))
                return i;
        return -1;
    }
    // Row counts of the five tables a refund inserts into. Equal counts before and after show that
    // no row was added or left behind, but not that no row was changed; tests that care about
    // updates also check CXBZ00 or the batch states.
    struct Totals {
        qint64 settlements, lines, payments, invoices, bills;
        bool operator==(const Totals&) const = default;
    };
    Totals totals()
    {
        return {count("SELECT COUNT(*) FROM SF_JZB000"), count("SELECT COUNT(*) FROM SF_FYMX00"),
                count("SELECT COUNT(*) FROM SF_BRJFB0"), count("SELECT COUNT(*) FROM SF_PJSYQK"),
                count("SELECT COUNT(*) FROM SF_BRFY00")};
    }
    // Prescription CF1 charged as the settlement's bill, waiting for its refund in two reversal
    // prescriptions.
    void chargedPrescription(qint64 settlement, const char* total, const char* first, const char* second)
    {
        // The charged prescription CF1 has state '1' and the settlement's bill number; the two
        // reversals name it in BCCFH0 and wait in state '0'. The sub-select needs a settlement
        // with exactly one bill, as settle() writes it. The parts are given as negative text and
        // should add up to the total, for example 50 with -20 and -30.
        db::SaveScope seed(db());
        exec("INSERT INTO YF_MZCF00 (CFLSH0, BCCFH0, CFZT00, BRID00, GHH000, BRXM00, CFZJE0, DJH000, SRRQ00, SRSJ00) VALUES "
             "('CF1', NULL, '1', 7001, 'R001', '陈退款', :total, (SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = :o), '20261214', "
             "'09:00:00'), ('CF1T1', 'CF1', '0', 7001, 'R001', '陈退款', :first, 0, '20261214', '10:00:00'), "
             "('CF1T2', 'CF1', '0', 7001, 'R001', '陈退款', :second, 0, '20261214', '10:00:00')",
             {{S("o"), settlement}, {S("total"), yuan(total)}, {S("first"), yuan(first)}, {S("second"), yuan(second)}});
        seed.commit();
    }
    // Shared by all refunds of a test. Tests that need a different answer in one block make a
    // local Hooks instead of changing this one.
    Hooks hooks;
};

TEST_F(RefundDeskTest, ACashLineOfASettlementIsReversedAndTheRestSettledAnew)
{
    // 100.00 charged and paid in cash, of which 30.00 is refunded. The refund is written as
    // -100.00 for the old settlement plus 70.00 for a new one, and the expectations below follow
    // these two steps.
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    auto d = open();
    // Approving moves the line from the pending list to the approved one and fixes the settlement;
    // nothing is refunded until btnOKClick().
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    EXPECT_EQ(d->approved().size(), 1u);
    // The approved row shows its amount with two decimals, while the total is shown without
    // trailing zeros.
    EXPECT_EQ(d->approved()[0].amount, S("-30.00"));
    EXPECT_EQ(d->approvedTotalText(), S("-30"));
    EXPECT_EQ(d->ChosenSettlementNo, old);
    EXPECT_EQ(lineRow(*d, "化验费"), -1);   // no longer pending

    // Answers are queued before the click, because the box is shown while btnOKClick() is still
    // running.
    ask.answer(Answer::Ok);
    hooks.auditorName = S("李审核");
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    // The verified auditor is the approver recorded with the refund's document.
    EXPECT_EQ(db().queryValue(S("SELECT CXPJR0 FROM SF_BRFY00 WHERE DJH000 = (SELECT MAX(DJH000) FROM SF_FYMX00 WHERE CXBZ00 = 'C')"))
                  .toString(),
              S("李审核"));
    EXPECT_EQ(ask.last().caption, S("退款提示"));
    EXPECT_EQ(ask.last().text, S("退款操作成功,请退还多收的病人现金:30.00元! 同时请病人在票据上签字! "));
    EXPECT_TRUE(d->approved().empty());

    const qint64 fresh = d->NewSettlementNo;
    // One refund document holds every negated line; the old settlement is negated whole.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT DJH000) FROM SF_FYMX00 WHERE CXBZ00 = 'C'"), 1);
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_FYMX00 WHERE CXBZ00 = 'C'"), yuan("-100"));
    // Two settlements name the old one in CXJZDH after a partial refund: the negation and the
    // rest. The sign of HJJE00 tells them apart.
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_JZB000 WHERE CXJZDH = :o AND HJJE00 < 0", {{S("o"), old}}), yuan("-100"));
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_JZB000 WHERE JZDH00 = :n", {{S("n"), fresh}}), yuan("70"));
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = :n", {{S("n"), fresh}}), yuan("70"));
    // The rest is carried at the refund's moment, as the negated lines are: the charge's own day keeps its income.
    const QString now = fixedClock.now().toString(S("yyyyMMddHH:mm:ss"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.JZDH00 = :n "
                    "AND b.CZRQ00 || b.CZSJ00 = :t AND m.CZRQ00 || m.CZSJ00 = :t",
                    {{S("n"), fresh}, {S("t"), now}}),
              1);
    // At the refund's moment stand -100.00 of negated lines and 70.00 carried over, together
    // -30.00, which is just what was given back.
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_FYMX00 WHERE CZRQ00 || CZSJ00 = :t", {{S("t"), now}}), yuan("-30"));
    // Negative means that the patient is owed money; the box above shows the same amount without
    // its sign.
    EXPECT_EQ(d->CashDifference, yuan("-30"));
    // The new invoice, from the operator's book, and the old one's void record.
    EXPECT_EQ(money("SELECT A.XJJE00 FROM SF_PJSYQK A JOIN SF_JZB000 B ON B.PJH000 = A.FZPJH0 WHERE B.JZDH00 = :n",
                    {{S("n"), fresh}}),
              yuan("70"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJZT00 = '1' AND OLDPJH = :o", {{S("o"), old}}), 1);
    EXPECT_TRUE(hooks.calls.contains(S("print:0000100/0/%1").arg(fresh))) << hooks.calls.join(u';').toStdString();
    // All the payments of the visit add up to what remains charged.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0"), yuan("70"));

    // The same line again: it is no longer pending as charged, and the procedure refuses it.
    auto again = open();
    // The reversed line is still listed under its old settlement, so the lookup has to succeed,
    // and it is the approval that refuses the row.
    const int row = lineRow(*again, "化验费", old);
    ASSERT_GE(row, 0);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(again->ApproveRefundLines(RefundPage::FeeLines, {row}));
    EXPECT_TRUE(ask.last().text.contains(S("已被退款"))) << ask.last().text.toStdString();
    db::SaveScope save(db());
    // Called directly, past the desk's own check, to show that the procedure keeps the rule by
    // itself. That matters when a window was loaded before another one refunded the line. The
    // refusal comes back as text in AS_YHMSG0 and not as an exception.
    db::StoredProc p(db(), S("SP_SF_TKJZ00_REG000_ADD000"));
    p.set(S("AD_NEWDJH"), db().nextValue(S("SQ_SF_BRJFB0_DJH000")));
    p.set(S("AD_MXID00"), again->pending(RefundPage::FeeLines)[size_t(row)].integer(u"MXID00"));
    p.execProc();
    EXPECT_EQ(p.str(S("AS_YHMSG0")), S("您所选择的退款的项目含有已被退款的,请重新选择项目进行退款!!"));
    // The call was only a probe, so whatever it may have written is dropped.
    save.rollback();
}

// What a partial refund left is settled anew under the refunded settlement's number: that
// re-settlement may be cancelled in its turn, its fees open again and all the patient paid for
// them given back; the refund's negation stays a reversal nobody cancels.
TEST_F(RefundDeskTest, TheRestOfAPartialRefundIsCancelledLikeAnySettlement)
{
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    ask.answer(Answer::Ok);
    hooks.auditorName = S("李审核");
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    const qint64 fresh = d->NewSettlementNo;
    // The negation is found by its negative total; the settlement of the rest names the same old
    // number but is positive.
    const qint64 negation = db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :o AND HJJE00 < 0"), {{S("o"), old}}).toInt();
    // Runs the cancelling procedure in a save of its own and returns its message. Empty text means
    // it was accepted, and only then is the save committed; a refused call ends its scope without
    // a commit, so it cannot influence the next one.
    const auto cancel = [&](qint64 jz) {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_CANCEL_JS0000"));
        p.set(S("AD_JZDH00"), jz);
        p.set(S("AD_CZY000"), 61);
        p.set(S("AS_CZYXM0"), S("王收费"));
        p.execProc();
        const QString refusal = p.str(S("AS_YHMSG0"));
        if (refusal.isEmpty())
            save.commit();
        return refusal;
    };
    // The two refusals come before the accepted cancellation: they have to hold while the
    // re-settlement is still valid, and they must not get in its way.
    EXPECT_EQ(cancel(negation), S("结算单[%1]是冲销结算,不能取消!").arg(negation));
    EXPECT_EQ(cancel(old), S("结算单[%1]已经取消或退款,不能重复取消!").arg(old));
    EXPECT_EQ(cancel(fresh), QString());
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_JZB000 WHERE CXJZDH = :n", {{S("n"), fresh}}), yuan("-70"));
    // The 70.00 is back as a bill with settlement number 0, that is, open to be settled again.
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = 0"), yuan("70"));
    // 100.00 paid, 30.00 paid out by the refund, 70.00 paid back now.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0"), Money());
    // Once cancelled, the re-settlement is refused under the same rule as the settlement it came
    // from.
    EXPECT_EQ(cancel(fresh), S("结算单[%1]已经取消或退款,不能重复取消!").arg(fresh));
}

TEST_F(RefundDeskTest, TheApprovalRulesWithAndWithoutTheSpecialRefund)
{
    // Two settlements of one visit, the first by the window's own cashier and the second by the
    // other one, so that the rule on the original cashier has something to refuse.
    const qint64 own = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    const qint64 other = settle({{"治疗费", "40.00"}}, {{1, "40.00"}}, OtherCashier);
    db::SaveScope seed(db());
    // Marks 检查费 with both faults at once, not registered by the cashier's office and already
    // refunded, so that one approval has two reasons to report.
    exec("UPDATE SF_FYMX00 SET SFYDJ0 = '0', CXBZ00 = 'F' WHERE XMMC00 = '检查费'");
    // Stamps the other cashier's invoice with hand-in sheet 5. Together with the parameter below,
    // this brings up the refusal that points to the special refund.
    exec("UPDATE SF_PJSYQK SET JKDID0 = 5 WHERE PJH000 = (SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :o)", {{S("o"), other}});
    seed.commit();
    setParameter("SF_YJKTKZYXTSTK", "Y");
    struct Case {
        const char* special;
        std::vector<const char*> lines;
        const char* text;   // nullptr: approved
    };
    // Every reason that applies is added to one text, each ending in "\r", so a single box reports
    // them all. The special refund lifts the rules on the original cashier and on handed-in
    // invoices (治疗费 is refused with "N" and approved with "Y"), but not the rule that all lines
    // come from one settlement.
    const Case cases[] = {
        {"N", {"化验费", "治疗费"}, "退款只能是同一次结算的费用,不同次结算将不进行退款!\r"},
        {"N", {"检查费"}, "您所选择的退款的项目含有不是收费处登记的,请重新选择项目进行退款!\r"
                          "您所选择的退款的项目含有已被退款的,请重新选择项目进行退款!!\r"},
        {"N", {"治疗费"}, "您的身份非法,系统设定要求冲销操作应该由原结算的操作员(李收费)进行冲销!\r"
                          "您所选择的退款的项目中含有已被缴款登记过,请使用[门诊费用特殊退款处理]进行退款!\r"},
        {"Y", {"治疗费"}, nullptr},
        {"N", {"化验费"}, nullptr},
        {"Y", {"化验费", "治疗费"}, "退款只能是同一次结算的费用,不同次结算将不进行退款!\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.special) + " " + c.lines.front());
        ask.clear();
        // A new window for each case, because an approval leaves its settlement chosen and the
        // next case would be judged against it.
        auto d = open();
        d->SpecialRefund = S(c.special);
        std::vector<int> rows;
        for (const char* l : c.lines)
            rows.push_back(lineRow(*d, l));
        // Only a refusal shows a box; an approval is silent, so no answer may be left over in the
        // queue.
        if (c.text)
            ask.answer(Answer::Ok);
        EXPECT_EQ(d->ApproveRefundLines(RefundPage::FeeLines, rows), c.text == nullptr);
        if (c.text) {
            EXPECT_EQ(ask.last().text, S(c.text));
            // A refused approval leaves the window as it was: no settlement chosen and no line
            // taken over, not even the valid 化验费 of the mixed cases.
            EXPECT_EQ(d->ChosenSettlementNo, 0);
            EXPECT_TRUE(d->approved().empty());
        } else {
            EXPECT_EQ(d->ChosenSettlementNo, std::string(c.lines.front()) == "治疗费" ? other : own);
        }
    }
}

TEST_F(RefundDeskTest, AReversalPrescriptionBringsItsCompanionsAndTheirUndoTakesThemAll)
{
    const qint64 old = settle({{"西药费", "50.00"}}, {{1, "50.00"}});
    chargedPrescription(old, "50", "-20", "-30");
    auto d = open();
    ASSERT_EQ(d->pending(RefundPage::Prescriptions).size(), 2u);
    // Only row 0 is asked for. Row 1 comes with it because both reversals name CF1, and a charged
    // prescription can only be reversed as a whole.
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::Prescriptions, {0}));
    ASSERT_EQ(d->approved().size(), 2u);
    // Both approved rows carry the number of the charged prescription, not CF1T1 and CF1T2. That
    // shared number is what ties them together for the undo and for the refund.
    EXPECT_EQ(d->approved()[0].id, S("CF1"));
    EXPECT_EQ(d->approved()[1].id, S("CF1"));
    EXPECT_EQ(d->approved()[0].kind, S("处方退款"));
    EXPECT_TRUE(d->pending(RefundPage::Prescriptions).empty());
    // Undoing the second row takes the first away too. The list is then empty, which brings up the
    // one box answered here, and the settlement choice is released.
    ask.answer(Answer::Ok);
    d->UndoApproval(1);
    EXPECT_TRUE(d->approved().empty());
    EXPECT_EQ(d->ChosenSettlementNo, 0);
    EXPECT_EQ(ask.last().text, S("没有审批项目可以撤消!"));
    EXPECT_EQ(d->pending(RefundPage::Prescriptions).size(), 2u);

    // Approved again and refunded: the charged prescription is reversed once.
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::Prescriptions, {1}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    // Two approved rows but one reversal of the 50.00. Reversing once for each row would give
    // -100.00 here.
    EXPECT_EQ(money("SELECT SUM(HJJE00) FROM SF_FYMX00 WHERE CXBZ00 = 'C'"), yuan("-50"));
    // The refund also moves both reversal prescriptions from state '0' to '1', so they are not
    // offered again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE BCCFH0 = 'CF1' AND CFZT00 = '1'"), 2);
    EXPECT_EQ(ask.last().text, S("退款操作成功,请退还多收的病人现金:50.00元! 同时请病人在票据上签字! "));
}

TEST_F(RefundDeskTest, EveryRefusalAndEveryFailingStepLeavesNothing)
{
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    // Taken once before the first attempt; every refusal and failure below has to return to these
    // counts.
    const Totals before = totals();
    {
        auto d = open();
        ask.answer(Answer::Ok);
        EXPECT_EQ(d->btnOKClick(hooks), RefundResult::Refused);
        EXPECT_EQ(ask.last().text, S("请先审批项目后,再进行退款操作!"));
    }
    // Each case spoils one condition. The number of boxes differs because some refusals are shown
    // in a message box, while others come from a hook or go to showForm(), and those need no
    // scripted answer.
    struct Case {
        const char* name;
        std::function<void(RefundDesk&, Hooks&)> arrange;
        RefundResult result;
        int boxes;
    };
    const Case cases[] = {
        {"card", [](RefundDesk&, Hooks& h) { h.card = false; }, RefundResult::Refused, 0},
        {"auditor", [](RefundDesk&, Hooks& h) { h.auditorOk = false; }, RefundResult::Refused, 0},
        {"prompt", [](RefundDesk&, Hooks& h) { h.promptOk = false; }, RefundResult::Refused, 0},
        // A visit marked insured whose patient the insurer does not know: the rest cannot be settled again.
        {"insured", [](RefundDesk& d, Hooks&) { d.InsuranceRegNo = S("YB123"); }, RefundResult::Failed, 0},
        // A bridge scheme refunds whole settlements only.
        {"bridge", [this](RefundDesk& d, Hooks&) { setParameter("SF_SFQYPYYBJK", "Y"); d.feeClassName = S("番禺医保"); },
         RefundResult::Refused, 1},
        {"no settlement", [](RefundDesk& d, Hooks&) { d.ChosenSettlementNo = 0; }, RefundResult::Refused, 1},
        {"ebill mode 2", [](RefundDesk&, Hooks&) { session::chargeParameters.numberBooks.useNewBillInterface = S("M"); }, RefundResult::Refused, 1},
    };
    QStringList calls;
    // A bill service that cannot be reached (first argument false) is installed for the whole loop
    // and removed after it, as the library outlives a single window.
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(false, calls));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ask.clear();
        Hooks h;
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
        // Applied after the approval, so the line itself is accepted and the refusal has to come
        // from btnOKClick().
        c.arrange(*d, h);
        for (int i = 0; i < c.boxes; ++i)
            ask.answer(Answer::Ok);
        EXPECT_EQ(d->btnOKClick(h), c.result);
        EXPECT_EQ(totals(), before);
        // The approved line is kept after a refusal or a failure, so the cashier can try again
        // without choosing it anew.
        EXPECT_EQ(d->approved().size(), 1u);
        // The session's settings are shared by the whole process, and the parameter is read anew
        // by later windows; without putting both back, each following case would be refused for
        // the reason of an earlier one.
        session::chargeParameters.numberBooks.useNewBillInterface = S("N");
        setParameter("SF_SFQYPYYBJK", "N");
    }
    invoice::setBillServiceLibrary(nullptr);

    // A step failing inside the save rolls every earlier step back.
    for (const char* table : {"SF_JZB000", "SF_BRJFB0", "SF_PJSYQK"}) {
        SCOPED_TRACE(table);
        Hooks h;
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
        test::FailingInserts failing(table);
        QString error;
        // An injected insert error leaves btnOKClick() as an exception, unlike a refusal by a
        // procedure, which is reported through showForm() and returned as Failed.
        try {
            d->btnOKClick(h);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(error.contains(S("injected"))) << error.toStdString();
        // No save may stay open after the error, or the statements that follow would join the
        // broken one.
        EXPECT_FALSE(db().inSave());
        EXPECT_EQ(totals(), before);
        // The row counts do not show changed flags, so the marks on the original lines are checked
        // separately.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_FYMX00 WHERE COALESCE(CXBZ00, 'Z') <> 'Z'"), 0);
    }
    // A refusal of the settlement procedure after the lines were reversed.
    {
        db::SaveScope seed(db());
        // A planted settlement that already names the old one in CXJZDH. The approval looks at the
        // lines and lets them pass; the settlement procedure finds this row and refuses, by which
        // time the lines are already reversed in the same save.
        exec("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, HJJE00) VALUES (990001, 0, :o, 7001, 0)", {{S("o"), old}});
        seed.commit();
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
        Hooks h;
        EXPECT_EQ(d->btnOKClick(h), RefundResult::Failed);
        EXPECT_EQ(h.calls, QStringList{S("form:操作失败|该结算单已经退款,不能重复退款!")});
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_FYMX00 WHERE COALESCE(CXBZ00, 'Z') <> 'Z'"), 0);
        db::SaveScope undo(db());
        exec("DELETE FROM SF_JZB000 WHERE JZDH00 = 990001");
        undo.commit();
    }
}

TEST_F(RefundDeskTest, ThePayoutByPaymentMode)
{
    using server::PayoutRow;
    // When a card payment is reversed, the row carries its card number. The amount charged anew to
    // the card has none, as cardAgain shows.
    const auto card = [](const char* a) { return PayoutRow{8, S("银行卡"), S("工行"), yuan(a), S("6222001")}; };
    const auto cardAgain = [](const char* a) { return PayoutRow{8, S("银行卡"), S("工行"), yuan(a), {}}; };
    const auto deposit = [](const char* a) { return PayoutRow{19, S("预交金"), S("人民币"), yuan(a), {}}; };
    const auto cash = [](const char* a) { return PayoutRow{1, S("现金"), S("人民币"), yuan(a), {}}; };
    struct Case {
        const char* difference;
        const char* cardPaid;   // nullptr: none
        const char* depositUsed;
        const char* balance;
        std::vector<PayoutRow> rows;
    };
    // In every case the rows add up to the difference. -30 on a card payment of 100 becomes -100
    // and 70, for the card payment is reversed whole and the rest charged again. -130 with 100 on
    // the card and 20 from the deposit becomes -100, -20 and -10 in cash. A positive difference is
    // taken from the account's balance first: 50 with a balance of 30 becomes 30 and 20 in cash.
    const Case cases[] = {
        {"-30", "100", "0", "0", {card("-100"), cardAgain("70")}},
        {"-130", "100", "50", "0", {card("-100"), deposit("-30")}},
        {"-130", "100", "20", "0", {card("-100"), deposit("-20"), cash("-10")}},
        {"-100", "100", "0", "0", {card("-100")}},
        {"50", nullptr, "0", "30", {deposit("30"), cash("20")}},
        {"50", nullptr, "0", "80", {deposit("50")}},
        {"-30", nullptr, "50", "0", {deposit("-30")}},
        {"-30", nullptr, "0", "0", {cash("-30")}},
        {"0", "100", "50", "80", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.difference) + " " + (c.cardPaid ? c.cardPaid : "-") + " " + c.depositUsed + " " + c.balance);
        std::vector<server::CardPayment> cards;
        if (c.cardPaid)
            cards.push_back({yuan(c.cardPaid), S("工行"), S("6222001")});
        // The plan is worked out from its four arguments alone, without the database, so its cases
        // need no settlement; the next test checks that the desk feeds it properly.
        EXPECT_EQ(server::planRefundPayout(yuan(c.difference), cards, yuan(c.depositUsed), yuan(c.balance)), c.rows);
    }
}

TEST_F(RefundDeskTest, ACardSettlementIsPaidBackToTheCardAndTheDepositToTheAccount)
{
    setParameter("SF_TKAZFFS", "Y");
    setParameter("SF_XJJZSFSYYJJ", "Y");
    db::SaveScope seed(db());
    // The account starts with 5.00, so that the deposit given back can be seen as an addition to a
    // balance and not as the balance itself.
    exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) VALUES (7001, 1, 5, 5, 0, 0, '0', 0, 0)");
    seed.commit();
    // 150.00 paid in three ways: 100.00 by card, 20.00 from the deposit and 30.00 in cash.
    // Refunding 130.00 uses up the card and the deposit, and takes the last 10.00 out of the cash.
    settle({{"检查费", "20.00"}, {"化验费", "130.00"}}, {{8, "100.00", "工行"}, {19, "20.00"}, {1, "30.00"}});
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    // No answer is queued: with these settings the refund opens the payout window instead of the
    // box that names the cash to return.
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    ASSERT_TRUE(hooks.payout);
    const PayoutSetup& p = *hooks.payout;
    EXPECT_EQ(p.difference, yuan("-130"));
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0].mode, S("银行卡"));
    EXPECT_EQ(p.rows[0].amount, yuan("-100"));
    EXPECT_EQ(p.rows[0].cardNo, S("6222001"));
    EXPECT_EQ(p.rows[1].mode, S("预交金"));
    EXPECT_EQ(p.rows[1].amount, yuan("-20"));
    EXPECT_EQ(p.rows[2].mode, S("现金"));
    EXPECT_EQ(p.rows[2].amount, yuan("-10"));
    // The part that belongs to the card, 100.00 of the 130.00, given without a sign.
    EXPECT_EQ(p.lockedAmount, yuan("100"));
    EXPECT_EQ(p.paymentDocNo, count("SELECT MIN(DJH000) FROM SF_BRJFB0 WHERE JZDH00 = :n", {{S("n"), d->NewSettlementNo}}));
    // The deposit went back to the account once, with the refund.
    EXPECT_EQ(money("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 7001 AND JFLBID = 1"), yuan("25"));
}

// A bill settled on the deposit account took no money from the drawer: its refund goes back to
// the account, and the cashier pays out nothing.
TEST_F(RefundDeskTest, ABillSettledOnTheDepositAccountIsRefundedToTheAccount)
{
    db::SaveScope seed(db());
    exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) VALUES (7001, 1, 400, 300, 100, 0, "
         "'0', 0, 0)");
    seed.commit();
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {});
    // Turns the plain settlement into one on deposit account 1. The bill is changed along with the
    // settlement, so that both name the same account.
    test::commitRows(db(), S("UPDATE SF_JZB000 SET JFLBID = 1 WHERE JZDH00 = %1").arg(old));
    test::commitRows(db(), S("UPDATE SF_BRFY00 SET JFLBID = 1 WHERE JZDH00 = %1").arg(old));
    auto d = open();
    d->accountClass = S("1");
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费", old)}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    // The text names no amount to hand back, unlike the cash refunds above.
    EXPECT_EQ(ask.last().text, S("退款操作成功,请病人在退款票据上签字! "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRJFB0"), 0) << "no payment row: nothing left the drawer";
    const db::Row account = db().query(S("SELECT ZYE000, XJYE00, ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 7001 AND JFLBID = 1")).first();
    // 400.00 plus the refunded 30.00. The balance is kept as a total and as two parts, and the
    // next line checks that the parts still add up to it.
    EXPECT_EQ(account.money(u"ZYE000"), yuan("430"));
    EXPECT_EQ(account.money(u"XJYE00") + account.money(u"ZZYE00"), yuan("430"));
    // What the account's settlements now hold is what it paid: the rest of the bill.
    EXPECT_EQ(money("SELECT SUM(ZFJE00) FROM SF_JZB000 WHERE JFLBID = 1"), yuan("70"));
}

// A reduced line refunded takes its reduction back with it, and a line carried over to the
// rest's settlement keeps its own: no reduction stays behind on lines nobody pays for.
TEST_F(RefundDeskTest, TheReductionOfALineGoesWithItsRefundAndStaysWithTheRest)
{
    // The lines come to 100.00, less reductions of 3.00 and 1.00, so 96.00 was paid. The three
    // updates below bring the lines (27.00 and 69.00) and the settlement into line with that.
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "96.00"}});
    test::commitRows(db(), S("UPDATE SF_FYMX00 SET JMJE00 = 3, ZFJE00 = 27 WHERE XMMC00 = '化验费'"));
    test::commitRows(db(), S("UPDATE SF_FYMX00 SET JMJE00 = 1, ZFJE00 = 69 WHERE XMMC00 = '检查费'"));
    test::commitRows(db(), S("UPDATE SF_JZB000 SET ZFJE00 = 96, JMJE00 = 4 WHERE JZDH00 = %1").arg(old));
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费", old)}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    // The refunded line's 3.00 meets its negated copy with -3.00. For 检查费 the same sum has a third
    // row, the line carried over: 1.00, -1.00 and 1.00 leave 1.00.
    EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_FYMX00 WHERE XMMC00 = '化验费'"), Money());
    EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_FYMX00 WHERE XMMC00 = '检查费'"), yuan("1"));
    EXPECT_EQ(money("SELECT JMJE00 FROM SF_FYMX00 f JOIN SF_BRFY00 b ON b.DJH000 = f.DJH000 WHERE f.XMMC00 = '检查费' AND b.JZDH00 = :n",
                    {{S("n"), d->NewSettlementNo}}),
              yuan("1"));
    // The rest's settlement keeps the reduction of the lines it holds: the negation and it net the refunded one.
    EXPECT_EQ(money("SELECT JMJE00 FROM SF_JZB000 WHERE JZDH00 = :n", {{S("n"), d->NewSettlementNo}}), yuan("1"));
    // 4.00 on the old settlement, -4.00 on its negation and 1.00 on the rest.
    EXPECT_EQ(money("SELECT SUM(JMJE00) FROM SF_JZB000"), yuan("1"));
    // 96.00 paid less the 27.00 the patient really paid for the refunded line, not its full 30.00.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0"), yuan("69"));
}

TEST_F(RefundDeskTest, TwoRefundsOneAfterTheOtherPayOutBoth)
{
    const qint64 old = settle({{"检查费", "50.00"}, {"化验费", "30.00"}, {"治疗费", "20.00"}}, {{1, "100.00"}});
    auto a = open();
    ASSERT_TRUE(a->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*a, "化验费", old)}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(a->btnOKClick(hooks), RefundResult::Refunded);
    // The second refund has to work on the settlement the first one left, since the old one is
    // negated by now.
    const qint64 first = a->NewSettlementNo;
    auto b = open();
    // 治疗费 is now known under two settlements; the number picks the line that was carried over,
    // which is the one still refundable.
    ASSERT_TRUE(b->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*b, "治疗费", first)}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(b->btnOKClick(hooks), RefundResult::Refunded);
    EXPECT_EQ(ask.last().text, S("退款操作成功,请退还多收的病人现金:20.00元! 同时请病人在票据上签字! "));
    // Leaves out the original 100.00, so only what the two refunds paid out remains: -30.00 and
    // -20.00.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JZDH00 <> :o", {{S("o"), old}}), yuan("-50"));
    EXPECT_EQ(money("SELECT HJJE00 FROM SF_JZB000 WHERE JZDH00 = :n", {{S("n"), b->NewSettlementNo}}), yuan("50"));
}

TEST_F(RefundDeskTest, AHandedInSettlementsRefundLeavesItsSheetAndLandsInTheNext)
{
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    db::SaveScope seed(db());
    exec("INSERT INTO BM_JKB000 (JKDH00, PJBH00, CZY000, JKRQ00, JKJE00, XJJE00) VALUES (5, '1', '11', '20261214', 100, 100)");
    // The payment and the invoice are stamped with sheet 5, as if the cashier had already handed
    // in the 100.00.
    exec("UPDATE SF_BRJFB0 SET JKBID0 = 5 WHERE JZDH00 = :o", {{S("o"), old}});
    exec("UPDATE SF_PJSYQK SET JKDID0 = 5 WHERE PJH000 = (SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :o)", {{S("o"), old}});
    seed.commit();
    // Puts the sheet's payments, invoices and amount into one text, here "1/1/100.00", so a single
    // comparison shows that none of them changed.
    const auto sheet = [this] {
        return S("%1/%2/%3").arg(count("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 = 5"))
            .arg(count("SELECT COUNT(*) FROM SF_PJSYQK WHERE JKDID0 = 5"))
            .arg(money("SELECT JKJE00 FROM BM_JKB000 WHERE JKDH00 = 5").toString());
    };
    const QString before = sheet();
    auto d = open();
    // SF_YJKTKZYXTSTK is not set here, unlike in the test of the approval rules, and the handed-in
    // settlement is approved without the special refund.
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    EXPECT_EQ(sheet(), before);
    // The refund's own payment carries sheet number 0, which leaves it to be gathered by the next
    // hand-in.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JKBID0 = 0"), yuan("-30"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_PJSYQK WHERE JKDID0 = 0 AND OLDPJH = :o", {{S("o"), old}}), 1);
}

// A void the invoicing system refuses after the commit: the refund stands and the window stays
// open with its approvals emptied (it closes only when all that follows was done).
TEST_F(RefundDeskTest, AVoidRefusedAfterTheCommitKeepsTheRefundAndTheWindowOpen)
{
    // Declared before the libraries, which keep a reference to it and are removed at the end of
    // the test.
    QStringList calls;
    auto library = std::make_unique<InvoicingFake>(calls);
    library->voidReply = S("作废失败: 票据已作废");
    invoice::setInvoicingLibrary(std::move(library));
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(true, calls));
    session::chargeParameters.invoice.useFiscalBillInterface = S("Y");
    session::chargeParameters.operatorPrinting.useInvoicingSystem = S("Y");
    session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
    const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}}, Cashier, "VR1");
    {
        db::SaveScope sent(db());
        // Marks the invoice books as sent. The same step precedes the refund in the other test
        // that runs with the fiscal bill interface switched on.
        exec("UPDATE BM_PJLYQK SET FSJKBZ = '1'");
        sent.commit();
    }
    auto d = open(db(), ask, "VR1");
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    ask.answer(Answer::Ok);    // what to hand back
    ask.answer(Answer::Ok);    // the invoicing system's refusal
    ask.answer(Answer::Ok);    // "开票系统作废票据失败！"
    EXPECT_EQ(d->btnOKClick(hooks), RefundResult::RefundedStopped);
    EXPECT_EQ(ask.last().text, S("开票系统作废票据失败！"));
    EXPECT_TRUE(d->approved().empty());
    EXPECT_TRUE(calls.filter(S("void:")).size() == 1) << calls.join(u';').toStdString();
    // The negation and the rest are both there: the refused void comes after the commit and cannot
    // take the refund back.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :o"), {{S("o"), old}}).toInt(), 2);
    // These settings belong to the process and not to the test, so they are switched off again for
    // whatever runs next.
    session::chargeParameters.invoice.useFiscalBillInterface = S("N");
    session::chargeParameters.operatorPrinting.useInvoicingSystem = S("N");
    invoice::setBillServiceLibrary(nullptr);
    invoice::setInvoicingLibrary(nullptr);
}

TEST_F(RefundDeskTest, TheOldInvoiceIsVoidedInEveryBillMode)
{
    QStringList calls;
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(true, calls));
    invoice::setInvoicingLibrary(std::make_unique<InvoicingFake>(calls));
    // The expected text is either "void", for one void through the invoicing library, or the start
    // of a bill service entry, to which the new settlement's number and the old serial are added.
    struct Case {
        const char* mode;   // chargeParameters.numberBooks.useNewBillInterface
        bool reachable;
        const char* expected;
        bool printed;
    };
    // In mode "N" the invoicing system voids the old invoice. In mode "Y" the bill service does;
    // when it is reachable no paper invoice follows, and when it is not, the entry differs and a
    // paper invoice is transferred after all.
    const Case cases[] = {{"N", true, "void", true}, {"Y", true, "bill:2/", false}, {"Y", false, "bill:12/", true}};
    int visit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + std::to_string(c.reachable));
        calls.clear();
        hooks.calls.clear();
        // Reachability is fixed when the fake is made, so each case installs its own.
        invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(c.reachable, calls));
        session::chargeParameters.numberBooks.useNewBillInterface = S(c.mode);
        session::chargeParameters.invoice.useFiscalBillInterface = S("Y");
        session::chargeParameters.operatorPrinting.useInvoicingSystem = S("Y");
        session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
        // A new visit for each round keeps the earlier rounds' fees out of the window. The bytes
        // are held in a variable, because constData() points into them for the rest of the round.
        const QByteArray reg = QByteArray("V") + QByteArray::number(++visit);
        const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}}, Cashier, reg.constData());
        {
            db::SaveScope sent(db());
            exec("UPDATE BM_PJLYQK SET FSJKBZ = '1'");
            sent.commit();
        }
        auto d = open(db(), ask, reg.constData());
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
        ask.answer(Answer::Ok);
        ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
        // The void record keeps the serial of the invoice it voids, so the serial is read from
        // there and then looked for in what was sent out.
        const QString oldSerial = db().queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE OLDPJH = :o"), {{S("o"), old}}).toString();
        if (std::string(c.expected) == "void") {
            EXPECT_TRUE(calls.filter(S("void:")).size() == 1 && calls.filter(S("void:")).first().contains(oldSerial))
                << calls.join(u';').toStdString();
        } else {
            EXPECT_TRUE(calls.contains(S(c.expected) + QString::number(d->NewSettlementNo) + u'/' + oldSerial))
                << calls.join(u';').toStdString();
        }
        // With the invoicing system on, the paper invoice is its transfer there.
        EXPECT_EQ(calls.contains(S("transfer")), c.printed) << calls.join(u';').toStdString();
        EXPECT_TRUE(hooks.calls.filter(S("print:")).isEmpty());
    }
    session::chargeParameters.numberBooks.useNewBillInterface = S("N");
    session::chargeParameters.invoice.useFiscalBillInterface = S("N");
    session::chargeParameters.operatorPrinting.useInvoicingSystem = S("N");
    invoice::setBillServiceLibrary(nullptr);
    invoice::setInvoicingLibrary(nullptr);
}

// The refunded prescription's dispensing entries still waiting for the pharmacy go with the
// refund's save; entries already taken up and other prescriptions' stay, and a failed save keeps all.
TEST_F(RefundDeskTest, OnlyTheWaitingDispensingEntriesOfTheRefundedPrescriptionGo)
{
    const qint64 old = settle({{"西药费", "50.00"}}, {{1, "50.00"}});
    db::SaveScope seed(db());
    exec("INSERT INTO YF_MZCF00 (CFLSH0, BCCFH0, CFZT00, BRID00, GHH000, BRXM00, CFZJE0, DJH000, SRRQ00, SRSJ00) VALUES "
         "('CF2', NULL, '1', 7001, 'R001', '陈退款', 50, (SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = :o), '20261214', '09:00:00'), "
         "('CF2T1', 'CF2', '0', 7001, 'R001', '陈退款', -50, 0, '20261214', '10:00:00')",
         {{S("o"), old}});
    // Entry 1 waits for CF2 (state '0'), entry 2 of CF2 is already taken up ('1') and entry 3
    // waits for another prescription. Only the first may go.
    exec("INSERT INTO YF_CFDL00 (DLXH00, CFLSH0, ZT0000) VALUES (1, 'CF2', '0'), (2, 'CF2', '1'), (3, 'CF3', '0')");
    seed.commit();
    const auto entries = [this] {
        QStringList ids;
        for (const db::Row& r : db().query(S("SELECT DLXH00 FROM YF_CFDL00 ORDER BY DLXH00")))
            ids << r.str(u"DLXH00");
        return ids.join(u',');
    };
    {
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::Prescriptions, {0}));
        // The save breaks at the settlement. The fault ends with this block, so the second attempt
        // below runs undisturbed.
        test::FailingInserts failing("SF_JZB000");
        EXPECT_ANY_THROW(d->btnOKClick(hooks));
        EXPECT_EQ(entries(), S("1,2,3"));
    }
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::Prescriptions, {0}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    EXPECT_EQ(entries(), S("2,3"));
}

// "N" prints the new settlement's invoices (and offers the prescription list); any other value
// prints the settlement statement in their place, previewed or printed directly.
TEST_F(RefundDeskTest, TheStatementOrTheInvoicesPrintAsTheOperatorsSettingSays)
{
    // The expected text lists the hook calls in order, joined by ';', with %1 for the new
    // settlement and %2 for the serial the window used.
    struct Case {
        const char* statement;   // SF_SFDYJSD_TK
        const char* direct;      // MZJSD0
        const char* list;        // SF_SFDYQD
        bool whole;              // the whole settlement refunded
        const char* printed;     // %1: the new settlement
    };
    // The second case names V2, the visit of the second round, in its text; moving or inserting a
    // case changes the visit numbers and breaks it. A whole refund leaves nothing to invoice, so
    // the fourth argument set to true gives no print and no list, even with the list switched on.
    const Case cases[] = {
        {"N", "N", "N", false, "print:%2/0/%1"},
        {"N", "N", "Y", false, "print:%2/0/%1;list:%1/V2"},
        {"N", "N", "Y", true, ""},
        {"Y", "N", "Y", false, "statement:%1/preview"},
        {"Y", "Y", "N", false, "statement:%1/direct"},
    };
    int visit = 0;
    qint64 fresh = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + c.direct + c.list + (c.whole ? " whole" : ""));
        setParameter("SF_SFDYJSD_TK", c.statement);
        setParameter("MZJSD0", c.direct);
        setParameter("SF_SFDYQD", c.list);
        ask.clear();
        hooks.calls.clear();
        const QByteArray reg = QByteArray("V") + QByteArray::number(++visit);
        settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}}, Cashier, reg.constData());
        auto d = open(db(), ask, reg.constData());
        std::vector<int> rows{lineRow(*d, "化验费")};
        if (c.whole)
            rows.push_back(lineRow(*d, "检查费"));
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, rows));
        const bool listed = std::string(c.printed).find("list") != std::string::npos;
        // The box that names the cash to return comes first and the question about the list
        // second, so the answers are queued in that order.
        ask.answer(Answer::Ok);
        if (listed)
            ask.answer(Answer::Yes);
        ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
        fresh = d->NewSettlementNo;
        EXPECT_EQ(hooks.calls.join(u';'),
                  QString(S(c.printed)).replace(S("%1"), QString::number(fresh)).replace(S("%2"), d->invoiceSerial));
        // The list is offered only after an invoice printed.
        EXPECT_EQ(ask.shown().back().caption == S("清单打印"), listed);
        // Every box had an answer waiting; a list question in a case that should not have one
        // would be counted here.
        EXPECT_EQ(ask.unexpected(), 0);
        // A statement takes no invoice for the rest.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE JZDH00 = :n AND PJH000 <> 0", {{S("n"), d->NewSettlementNo}}),
                  std::string(c.statement) == "N" && !c.whole ? 1 : 0);
    }
    // The statement's memos come from the new settlement itself.
    const QMap<QString, QString> memo = ReadRefundStatement(db(), fresh);
    EXPECT_EQ(memo.value(S("MemoXM")), S("陈退款"));
    EXPECT_EQ(memo.value(S("MemoZFY")), S("70.00元"));
    EXPECT_EQ(memo.value(S("MemoMZH")), QString());
    EXPECT_EQ(memo.value(S("MemoICYJ")), S("5元"));
    EXPECT_EQ(memo.value(S("MemoCZY")), S("王收费"));
    EXPECT_GT(memo.value(S("MemoLSH")).toLongLong(), 0);
}

// Every refund attempt past the checks leaves one evaluation record, also when it stops or fails;
// a refusal by the checks leaves none.
TEST_F(RefundDeskTest, EachRefundAttemptLeavesOneEvaluationRecord)
{
    // A process-wide switch like the other session settings; it is put back on the last line of
    // the test.
    session::chargeParameters.interfaces.useEvaluationSystem = S("Y");
    // The dictionary entry for 退款 in the evaluation system's module; the records counted below
    // depend on this setup.
    test::commitRows(db(), S("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, YXBZ00) VALUES (1, '06', '评价系统模块维护', '退款', '1')"));
    settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    const auto records = [this] {
        return count("SELECT COUNT(*) FROM SF_PJXTSJ WHERE CZLX00 = '门诊费用退款' AND BRID00 = 7001 AND CZY000 = 11");
    };
    {
        auto d = open();
        ask.answer(Answer::Ok);
        EXPECT_EQ(d->btnOKClick(hooks), RefundResult::Refused);   // nothing approved
        EXPECT_EQ(records(), 0);
    }
    {
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
        Hooks h;
        // The auditor is asked after the checks on the approved lines, so this refusal already
        // counts as an attempt and leaves a record.
        h.auditorOk = false;
        EXPECT_EQ(d->btnOKClick(h), RefundResult::Refused);
        EXPECT_EQ(records(), 1);
        test::FailingInserts failing("SF_JZB000");
        // The refund is rolled back but its record is not, so the record cannot be part of the
        // refund's own save. The same window is used again, as its approved line survived the
        // first refusal.
        EXPECT_ANY_THROW(d->btnOKClick(hooks));
        EXPECT_EQ(records(), 2);
    }
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(hooks), RefundResult::Refunded);
    EXPECT_EQ(records(), 3);
    session::chargeParameters.interfaces.useEvaluationSystem = S("N");
}

// With either fee-class switch on, a settlement charged with a changed fee class or self-pay ratio
// is refunded whole only; within 0.01 of the whole passes.
TEST_F(RefundDeskTest, ASettlementChargedWithAChangedFeeClassIsRefundedWholeOnly)
{
    struct Case {
        const char* sw;          // SF_GFBRXJJSSFKXFB, SF_GFBRXJJSSFKXGZFBL
        const char* feeClass;    // the window's fee class
        bool changed;            // a SF_ZFBLXG row for the settlement
        bool whole;
        bool refused;
    };
    // The first letter of sw sets SF_GFBRXJJSSFKXFB and the second SF_GFBRXJJSSFKXGZFBL. settle()
    // charges under class 1, so a window with class 2 is a changed class: refused with "YN",
    // ignored with "NN". With "NY" it is the row in SF_ZFBLXG that counts, and refunding both
    // lines passes even then.
    const Case cases[] = {
        {"YN", "1", false, false, false}, {"YN", "2", false, false, true}, {"NY", "1", true, false, true},
        {"NY", "1", true, true, false},   {"NN", "2", true, false, false},
    };
    int visit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sw) + c.feeClass + (c.changed ? " changed" : "") + (c.whole ? " whole" : ""));
        setParameter("SF_GFBRXJJSSFKXFB", c.sw[0] == 'Y' ? "Y" : "N");
        setParameter("SF_GFBRXJJSSFKXGZFBL", c.sw[1] == 'Y' ? "Y" : "N");
        const QByteArray reg = QByteArray("F") + QByteArray::number(++visit);
        const qint64 old = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}}, Cashier, reg.constData());
        if (c.changed)
            test::commitRows(db(), S("INSERT INTO SF_ZFBLXG (JZDH00, FBBH00) VALUES (%1, 2)").arg(old));
        auto d = open(db(), ask, reg.constData());
        // Set after the fees were loaded, so the window's class differs from the settlement's
        // without touching the stored charge.
        d->feeClassNo = S(c.feeClass);
        std::vector<int> rows{lineRow(*d, "化验费")};
        if (c.whole)
            rows.push_back(lineRow(*d, "检查费"));
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, rows));
        ask.clear();
        ask.answer(Answer::Ok);
        const Totals before = totals();
        // The single queued answer serves either outcome, the refusal's box or the one naming the
        // cash to return.
        EXPECT_EQ(d->btnOKClick(hooks), c.refused ? RefundResult::Refused : RefundResult::Refunded);
        if (c.refused) {
            EXPECT_EQ(ask.last().text, S("该病人费用登记时有改变过费别或自付比例，不能部分退费，需要本次结算费用全部退掉!"));
            EXPECT_EQ(ask.last().caption, S("错误"));
            EXPECT_EQ(totals(), before);
        }
    }
}

// In the exchange-database installation a partial refund sent without the insurer's reversal is
// confirmed first; No stops it with nothing written.
TEST_F(RefundDeskTest, APartialRefundWithoutTheInsurersReversalIsConfirmedFirst)
{
    settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    // "9" is the installation with the exchange database; the fixture of the exchange tests sets
    // the same value.
    setParameter("SF_GHDLX0", "9");
    auto d = open();
    d->InsuranceRegNo = S("GH000077");
    d->noInsuranceReversal = true;
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    const Totals before = totals();
    // Only No is tried. The approved line stays, so the cashier can still go on after thinking it
    // over.
    ask.answer(Answer::No);
    EXPECT_EQ(d->btnOKClick(hooks), RefundResult::Refused);
    setParameter("SF_GHDLX0", "");
    EXPECT_EQ(ask.last().caption, S("确认"));
    EXPECT_EQ(ask.last().text, S("属于部分退费，不发送医保冲销请求，数据会出现异常，是否继续退款操作?"));
    EXPECT_EQ(totals(), before);
    EXPECT_EQ(d->approved().size(), 1u);
}

TEST_F(RefundDeskTest, TwoStationsRefundingOneSettlementCommitOnce)
{
    // Two refunds that really overlap need a database that lets two connections write at once.
    if (db().backend() != db::Backend::Postgres)
        GTEST_SKIP() << "one writer at a time on the embedded database";
    settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    // Counted from two threads, hence atomic.
    std::atomic<int> refunded{0}, failed{0};
    // Returns how many stations ended in an exception. The loser may find the line refunded when
    // it approves, be refused by the procedure or run into a database error; the sum of failed and
    // threw accepts each of these, as long as exactly one station wins.
    const int threw = test::runStations(2, [&](db::Connection& c, int) {
        test::ScriptedAnswers a;
        a.answer(Answer::Ok);
        Hooks h;
        auto d = open(c, a);
        // A station that opens after the other committed finds the line refunded: refused too.
        if (!d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")})) {
            failed++;
            return;
        }
        const RefundResult r = d->btnOKClick(h);
        (r == RefundResult::Refunded ? refunded : failed)++;
    });
    EXPECT_EQ(refunded.load(), 1);
    EXPECT_EQ(failed.load() + threw, 1);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT DJH000) FROM SF_FYMX00 WHERE CXBZ00 = 'C'"), 1);
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0"), yuan("70"));
}

// The bridge schemes' settlements: the scheme cancels the whole settlement before the refund
// writes; the negated copy and '-1' go with the refund.
class BridgeRefundTest : public RefundDeskTest {
protected:
    // Installs all three bridges and switches all three schemes on, so the window's fee class name
    // alone decides which scheme a refund goes to.
    void SetUp() override
    {
        RefundDeskTest::SetUp();
        // Comes before the installation, because it would otherwise remove the bridges just set up
        // along with what an earlier test left.
        resetBridges();
        ASSERT_TRUE(test::installEmployeeBridge());
        ASSERT_TRUE(test::installResidentBridge());
        ASSERT_TRUE(test::installRailwayBridge());
        for (const char* p : {"SF_SFQYPYYBJK", "SF_SFQYPYJMYBJK", "SF_SFQYGTYBJK"})
            setParameter(p, "Y");
    }
    void TearDown() override
    {
        resetBridges();
        RefundDeskTest::TearDown();
    }
    static void resetBridges()
    {
        interfaces::resetEmployeeBridge();
        interfaces::resetResidentBridge();
        interfaces::resetRailwayBridge();
        session::resetEmployeeInsurance();
        session::resetResidentInsurance();
        session::resetRailwayInsurance();
        for (const char* f : {"HNHISBridge.ledger", "HNBridge.ledger", "HG_interface.ledger", "HNBridge.centre", "HG_interface.centre"})
            QFile::remove(workstation::filePath(QString::fromLatin1(f)));
    }
    // The scheme's record of the settlement.
    void record(const char* scheme, qint64 settlement, const char* state, const char* visitClass)
    {
        db::SaveScope save(db());
        const QString s = QString::fromLatin1(scheme);
        const db::Params p{{S("jz"), settlement}, {S("st"), S(state)}, {S("cls"), S(visitClass)}};
        // The centre holds the settlement the record names.
        if (s == u"employee")
            test::employeeCentreHolds(S("JZ01"), S("JS01"));
        else if (s == u"resident")
            test::residentCentreHolds(S("JZ01"), S("JS01"));
        else
            test::railwayCentreHolds(S("GT-SER-1"), S(visitClass));
        if (s == u"employee")
            db().exec(S("INSERT INTO SF_PYYBDJ (JZDH00, CXZT00, BRID00, BRXM00, PYWLSH, PJZJLH, PJSYWH, PZJE00, SBZFJE, ZFJE00, JZLB00, "
                        "TJRQ00, TJSJ00) VALUES (:jz, :st, 7001, '陈退款', '9001', 'JZ01', 'JS01', 100, 60, 40, :cls, '20261214', "
                        "'09:00:00')"),
                      p);
        else if (s == u"resident")
            db().exec(S("INSERT INTO SF_PYJMYB (JZDH00, CXZT00, BRID00, BRXM00, PYWLSH, PJZJLH, PJSYWH, YLFYZE, SBZFJE, JZLB00) "
                        "VALUES (:jz, :st, 7001, '陈退款', '9001', 'JZ01', 'JS01', 100, 70, :cls)"),
                      p);
        else
            db().exec(S("INSERT INTO SF_GTYBDJ (JZDH00, CXZT00, BRID00, BRXM00, PYWLSH, PWYXLH, PWYLX0, PGRBH0, PZJE00, PTCJJ0, "
                        "PGRZH0, PXJZF0) VALUES (:jz, :st, 7001, '陈退款', '9001', 'GT-SER-1', :cls, '8800123', 100, 60, 36, 4)"),
                      p);
        save.commit();
    }
    // The function numbers the three centres were sent, in order within each centre.
    static QString calls()
    {
        // Keeps the first field of each ledger line with a letter for its centre: a line
        // "2005|..." of the employee bridge becomes "E2005". Lines beginning with ROW are data
        // sent along with a call, not calls.
        QStringList out;
        // The settlement the centre held before the refund is no call of it.
        for (const QString& line : test::employeeBridgeLedger())
            if (!line.startsWith(u"2018|"))
                out << S("E") + line.section(u'|', 0, 0);
        for (const QString& line : test::residentBridgeLines("HNBridge.ledger"))
            if (!line.startsWith(u"ROW"))
                out << S("R") + line.section(u'|', 0, 0);
        for (const QString& line : test::railwayBridgeLedger())
            if (!line.startsWith(u"ROW"))
                out << S("G") + line.section(u'|', 0, 0);
        return out.join(u',');
    }
    QString states(const char* table)
    {
        // Lists the states in text order, with a missing state shown as '-'. For the employee
        // scheme "-1,0" reads as the cancelled original and its negated copy; the railway's copy
        // has no state, which gives "-,-1".
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT COALESCE(CXZT00, '-') AS CXZT00 FROM ") + QString::fromLatin1(table) +
                                           S(" ORDER BY CXZT00")))
            out << r.str(u"CXZT00");
        return out.join(u',');
    }
    // A Panyu special-outpatient settlement (its employee record of kind "9").
    qint64 specialOutpatientSettlement()
    {
        const qint64 settlement = settle({{"检查费", "100.00"}}, {{1, "100.00"}});
        record("employee", settlement, "1", "13");
        // Updates without a condition, as the record just written is the only row in the table.
        test::commitRows(db(), S("UPDATE SF_PYYBDJ SET JCXMLB = '9'"));
        return settlement;
    }
    RefundResult refundWhole(const char* feeClass, int boxes = 1)
    {
        // Approves every pending line, so the visit must hold lines of one settlement only; lines
        // of several would be refused at the approval. boxes is the number of messages the caller
        // expects.
        auto d = open();
        d->feeClassName = S(feeClass);
        std::vector<int> rows;
        for (int i = 0; i < int(d->pending(RefundPage::FeeLines).size()); ++i)
            rows.push_back(i);
        EXPECT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, rows));
        for (int i = 0; i < boxes; ++i)
            ask.answer(Answer::Ok);
        return d->btnOKClick(hooks);
    }
};

TEST_F(BridgeRefundTest, EachSchemeCancelsItsSettlementAsTheTableSays)
{
    struct Case {
        const char *what, *scheme, *feeClass, *state, *visitClass, *script, *atClient;
        RefundResult result;
        const char *calls, *table, *states, *told;
        int boxes;
    } const cases[] = {
        {"employee class 22: 2010, 2005, 2003", "employee", "番禺医保", "1", "22", "", "Y", RefundResult::Refunded,
         "E2010,E2005,E2003", "SF_PYYBDJ", "-1,0", "", 1},
        {"employee class 13: 2010, 2005", "employee", "番禺医保", "1", "13", "", "Y", RefundResult::Refunded, "E2010,E2005",
         "SF_PYYBDJ", "-1,0", "", 1},
        {"employee 2005 refused", "employee", "番禺医保", "1", "22", "[2005]\nMode=refuse\n", "Y", RefundResult::Failed,
         "E2010,E2005", "SF_PYYBDJ", "1", "番禺医保撤消结算未成功", 2},
        {"residents: 2005, 2010, 2003", "resident", "番禺居民医保", "1", "11", "", "Y", RefundResult::Refunded,
         "R2005,R2010,R2003", "SF_PYJMYB", "-1,0", "", 1},
        {"residents' 2003 refused", "resident", "番禺居民医保", "1", "11", "[FN:2003]\nMode=refuse\nMSG=拒绝\n", "Y",
         RefundResult::Failed, "R2005,R2010,R2003", "SF_PYJMYB", "1", "撤消结算未成功", 2},
        {"railway 11: function 7", "railway", "广铁医保", "1", "11", "", "Y", RefundResult::Refunded, "G130204", "SF_GTYBDJ",
         "-,-1", "", 1},
        {"railway 11 answering 0", "railway", "广铁医保", "1", "11", "[FUNC:130204]\nAnswer=0\n", "Y", RefundResult::Failed,
         "G130204", "SF_GTYBDJ", "1", "广铁医保撤消结算未成功", 1},
        {"railway 13: the reversal 18-20", "railway", "广铁医保", "1", "13",
         "[FUNC:1901]\nAnswer=1\nRows=1\nRow1=serial_fee=1|medi_item_type=1|his_item_code=X1|his_item_name=药|money=100\n"
         "[FUNC:110104]\nAnswer=1\n",
         "Y", RefundResult::Refunded, "G1901,G130504", "SF_GTYBDJ", "-,-1", "", 1},
        {"railway 13 whose reversal the centre refuses", "railway", "广铁医保", "1", "13", "[FUNC:1901]\nAnswer=0\n", "Y",
         RefundResult::Failed, "G1901", "SF_GTYBDJ", "1", "广铁医保撤消结算未成功", 1},
        {"railway 16 refunded at the scheme's client", "railway", "广铁医保", "1", "16", "", "N", RefundResult::Refunded, "",
         "SF_GTYBDJ", "-,-1", "该病人为门特病人，需要再到广铁客户断进行退费！切记！", 2},
        {"no valid record: no call, no copy", "railway", "广铁医保", "0", "11", "", "Y", RefundResult::Refunded, "", "SF_GTYBDJ",
         "0", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetBridges();
        // The same script goes to all three bridges; only the bridge of the case's scheme is
        // called, so the others never come to use it.
        test::scriptEmployeeBridge(QString::fromUtf8(c.script));
        test::scriptResidentBridge(QString::fromUtf8(c.script));
        test::scriptRailwayBridge(QString::fromUtf8(c.script));
        setParameter("SF_GTYBBRTKSFDYJK", c.atClient);
        // Empties the schemes' records and the charge tables, so each round has one settlement,
        // and neither the approval nor states() sees rows of the round before.
        db::SaveScope clean(db());
        for (const char* t : {"SF_PYYBDJ", "SF_PYJMYB", "SF_GTYBDJ", "SF_FYMX00", "SF_BRFY00", "SF_PJSYQK", "SF_JZB000", "SF_BRJFB0"})
            db().exec(S("DELETE FROM ") + QString::fromLatin1(t));
        clean.commit();
        const qint64 settlement = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
        record(c.scheme, settlement, c.state, c.visitClass);
        const Totals before = totals();
        // The boxes of earlier rounds stay in the list, so the search for the expected text starts
        // here.
        const size_t shownBefore = ask.shown().size();
        EXPECT_EQ(int(refundWhole(c.feeClass, c.boxes)), int(c.result));
        EXPECT_EQ(calls().toStdString(), c.calls);
        EXPECT_EQ(states(c.table).toStdString(), c.states);
        if (c.result == RefundResult::Failed)
            EXPECT_TRUE(totals() == before);
        else
            EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :o AND HJJE00 < 0", {{S("o"), settlement}}), 1);
        // Starts out true when no text is expected; otherwise one of this round's boxes has to
        // contain it.
        bool told = QString::fromUtf8(c.told).isEmpty();
        for (size_t i = shownBefore; i < ask.shown().size(); ++i)
            told = told || ask.shown()[i].text.contains(QString::fromUtf8(c.told));
        EXPECT_TRUE(told);
    }
}

// A window opened before another desk refunded the same bridge settlement finds it refunded before
// its centre hears of it: one reversal at the centre, one negated copy, the centre's book and the
// hospital's records agreeing, and the cashier is not told to retry.
TEST_F(BridgeRefundTest, AWindowOpenedBeforeAnotherDeskRefundedSendsNoSecondReversal)
{
    struct Case {
        const char *scheme, *feeClass, *visitClass, *calls, *table, *states;
        test::BridgeCentre centre;
    } const cases[] = {
        {"employee", "番禺医保", "22", "E2010,E2005,E2003", "SF_PYYBDJ", "-1,0", test::BridgeCentre::Employee},
        {"resident", "番禺居民医保", "11", "R2005,R2010,R2003", "SF_PYJMYB", "-1,0", test::BridgeCentre::Resident},
        {"railway", "广铁医保", "11", "G130204", "SF_GTYBDJ", "-,-1", test::BridgeCentre::Railway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        resetBridges();
        db::SaveScope clean(db());
        for (const char* t : {"SF_PYYBDJ", "SF_PYJMYB", "SF_GTYBDJ", "SF_FYMX00", "SF_BRFY00", "SF_PJSYQK", "SF_JZB000", "SF_BRJFB0"})
            db().exec(S("DELETE FROM ") + QString::fromLatin1(t));
        clean.commit();
        const qint64 settlement = settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
        record(c.scheme, settlement, "1", c.visitClass);
        // Loaded and approved while the settlement was still valid: this window holds an approval
        // that the next refund makes out of date.
        auto late = open();
        late->feeClassName = S(c.feeClass);
        std::vector<int> rows;
        for (int i = 0; i < int(late->pending(RefundPage::FeeLines).size()); ++i)
            rows.push_back(i);
        ASSERT_TRUE(late->ApproveRefundLines(RefundPage::FeeLines, rows));
        ASSERT_EQ(refundWhole(c.feeClass), RefundResult::Refunded);
        ASSERT_EQ(calls().toStdString(), c.calls);
        const Totals before = totals();
        const size_t shown = ask.shown().size();
        hooks.calls.clear();
        // No answer is queued, because the refusal is shown through showForm(). It has to come
        // before the centre is called: a second reversal there could not be undone by rolling back
        // the hospital's save.
        EXPECT_EQ(late->btnOKClick(hooks), RefundResult::Failed);
        EXPECT_EQ(hooks.calls, QStringList{S("form:操作失败|该结算单已经退款,不能重复退款!")});
        EXPECT_EQ(calls().toStdString(), c.calls) << "no second reversal";
        EXPECT_EQ(states(c.table).toStdString(), c.states);
        EXPECT_TRUE(totals() == before);
        // 重新退款 would send the cashier into another attempt at a settlement that is already
        // refunded.
        for (size_t i = shown; i < ask.shown().size(); ++i)
            EXPECT_FALSE(ask.shown()[i].text.contains(S("重新退款"))) << ask.shown()[i].text.toStdString();
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), c.centre));
    }
}

TEST_F(BridgeRefundTest, TheNegatedCopyCarriesEveryAmountNegated)
{
    const qint64 settlement = settle({{"检查费", "100.00"}}, {{1, "100.00"}});
    record("employee", settlement, "1", "13");
    ASSERT_EQ(refundWhole("番禺医保"), RefundResult::Refunded);
    // State '0' marks the copy; the original has become '-1'. record() wrote 100, 60 and 40, which
    // explains the amounts below, while the visit's number at the centre is copied unchanged.
    const db::Row copy = db().query(S("SELECT * FROM SF_PYYBDJ WHERE CXZT00 = '0'")).first();
    EXPECT_EQ(copy.money(u"PZJE00"), yuan("-100"));
    EXPECT_EQ(copy.money(u"SBZFJE"), yuan("-60"));
    EXPECT_EQ(copy.money(u"ZFJE00"), yuan("-40"));
    EXPECT_EQ(copy.str(u"PJZJLH"), S("JZ01"));
    EXPECT_EQ(copy.integer(u"JZDH00"), settlement);
    // The copy is dated on the day of the refund and not with the 20261214 of the original.
    EXPECT_EQ(copy.str(u"TJRQ00"), db().serverNow().date().toString(S("yyyyMMdd")));
}

TEST_F(BridgeRefundTest, APartialRefundOfABridgeSchemeIsRefused)
{
    // No scheme record is written, and none is needed: the refusal rests on the fee class and on
    // only one of the two lines being approved.
    settle({{"检查费", "70.00"}, {"化验费", "30.00"}}, {{1, "100.00"}});
    auto d = open();
    d->feeClassName = S("广铁医保");
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {lineRow(*d, "化验费")}));
    const Totals before = totals();
    ask.answer(Answer::Ok);
    EXPECT_EQ(d->btnOKClick(hooks), RefundResult::Refused);
    EXPECT_EQ(ask.last().text, S("广铁医保病人，不能部分退费，需要本次结算费用全部退掉!"));
    EXPECT_TRUE(totals() == before);
    // The check comes before the first message to the centre, so a refused partial refund leaves
    // the scheme's settlement untouched.
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(BridgeRefundTest, AFailureAfterTheAcceptedCancellationKeepsItAndTheRetrySendsNone)
{
    const qint64 settlement = settle({{"检查费", "100.00"}}, {{1, "100.00"}});
    record("employee", settlement, "1", "13");
    const Totals before = totals();
    {
        // Takes effect after the original record was written, so it hits the negated copy that
        // goes in with the refund.
        test::FailingInserts fails("SF_PYYBDJ");
        EXPECT_EQ(refundWhole("番禺医保", 2), RefundResult::Failed);
    }
    EXPECT_TRUE(totals() == before);
    // State '2' stands for a cancellation the centre has accepted while the refund is not recorded
    // yet. It outlives the rollback, so it is saved apart from the refund, and it is what keeps
    // the retry from cancelling a second time.
    EXPECT_EQ(states("SF_PYYBDJ"), S("2"));
    bool told = false;
    for (const auto& shown : ask.shown())
        told = told || shown.text.startsWith(S("记录撤消番禺医保信息时发生错误:"));
    EXPECT_TRUE(told);
    EXPECT_TRUE(ask.last().text.contains(S("不会再次发送医保冲销")));
    EXPECT_EQ(calls(), S("E2010,E2005"));

    ASSERT_EQ(refundWhole("番禺医保"), RefundResult::Refunded);
    // Still the two calls of the first attempt. The retry completes the hospital's side alone and
    // turns '2' into '-1' beside the copy.
    EXPECT_EQ(calls(), S("E2010,E2005"));
    EXPECT_EQ(states("SF_PYYBDJ"), S("-1,0"));
}

TEST_F(BridgeRefundTest, ASpecialOutpatientSettlementReportsItsItemsReturnedWithTheRefund)
{
    const qint64 settlement = specialOutpatientSettlement();
    ASSERT_EQ(refundWhole("番禺医保"), RefundResult::Refunded);
    const db::ResultSet rows = db().query(S("SELECT JZDH00, XMXH00, JZJLH0, CZBZ00 FROM SF_PYMTMX"));
    // One row for the settlement, with item number 0, and not one row for each item.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.first().integer(u"JZDH00"), settlement);
    EXPECT_EQ(rows.first().integer(u"XMXH00"), 0);
    EXPECT_EQ(rows.first().str(u"JZJLH0"), S("JZ01"));
    EXPECT_EQ(rows.first().str(u"CZBZ00"), S("2"));
}

TEST_F(BridgeRefundTest, ASpecialOutpatientItemsRowFailingRollsTheRefundBackAndKeepsTheCancellation)
{
    specialOutpatientSettlement();
    const Totals before = totals();
    {
        // This row is written in the refund's save after the centre has agreed, so its failure
        // undoes the refund but leaves the record in state '2', as in the test of the failing copy
        // above.
        test::FailingInserts fails("SF_PYMTMX");
        EXPECT_EQ(refundWhole("番禺医保", 2), RefundResult::Failed);
    }
    EXPECT_TRUE(totals() == before);
    EXPECT_EQ(states("SF_PYYBDJ"), S("2"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_PYMTMX"), 0);
    EXPECT_EQ(calls(), S("E2010,E2005"));
}

// ---- the exchange-database installation ----

const char* ExchangeKillReadyEnv = "HIS_EXCHANGE_REFUND_READY";
// The parent test hands the child process its database through this variable, and the file that
// signals readiness through the one before. Both sides use these constants, so the names cannot
// drift apart.
const char* ExchangeKillDatabaseEnv = "HIS_EXCHANGE_REFUND_DATABASE";

// The whole Guangzhou visit refunded where the insurer's client refunds first (its fee lines, or
// its prescription with its companions); Refused when nothing is left to approve (another station
// refunded it). An uninsured visit is refunded at the desk alone.
RefundResult refundExchangeVisit(db::Connection& c, Ask& a, Hooks& h, RefundPage page = RefundPage::FeeLines,
                                 bool insured = true)
{
    // Takes connection, answers and hooks as arguments instead of using the fixture, because the
    // station threads and the child process run it with their own.
    auto d = openDesk(c, a);
    if (insured) {
        d->feeClassNo = S("3");
        d->feeClassName = S("广州医保");
        d->InsuranceRegNo = S("GZ001");
    }
    // A prescription's first row brings the rest of its group.
    const int pending = int(d->pending(page).size());
    std::vector<int> rows;
    // For prescriptions at most one row is chosen; approving it brings its companions. Fee lines
    // have no such link, so all of them are chosen.
    for (int i = 0; i < (page == RefundPage::Prescriptions ? std::min(pending, 1) : pending); ++i)
        rows.push_back(i);
    // An empty window returns here without any box, so an answer queued by the caller stays
    // unused.
    if (rows.empty() || !d->ApproveRefundLines(page, rows))
        return RefundResult::Refused;
    return d->btnOKClick(h);
}

// The insurer's client refunded first and wrote a refund batch of the visit; the refund takes it
// over, claimed as a charge claims its settlement.
class ExchangeRefundTest : public RefundDeskTest {
protected:
    void SetUp() override
    {
        RefundDeskTest::SetUp();
        setParameter("SF_GHDLX0", "9");
        // The insurer's table HIS_MZJS lives in the test database, so the exchange connection and
        // the hospital's are the same one here.
        hooks.exchange = &db();
    }
    // A charge of 100 the insurer settled as `batch`: the fund paid 60, the patient 40 in cash.
    qint64 insuredSettlement(qint64 batch = 1)
    {
        // settle() writes the whole 100.00 as self-paid; the update then splits the settlement
        // into 40.00 of the patient and 60.00 of the fund. The SF_GDYBJS row ties it to the
        // insurer's batch, which is stored in state 1 because the charge has already taken it.
        const qint64 s = settle({{"检查费", "100.00"}}, {{1, "40.00"}});
        test::commitRows(db(), S("UPDATE SF_JZB000 SET ZFJE00 = 40, JZJE00 = 60, SFYB00 = 'Y' WHERE JZDH00 = %1").arg(s));
        test::commitRows(db(), S("INSERT INTO SF_GDYBJS (JZDH00, YBDJH0, ZFJE00, TCJJZF, YYFDJE, YBJZRQ, YBJZSJ) "
                                 "VALUES (%1, %2, 40, 60, 0, '20261214', '00:00:00')")
                                   .arg(s)
                                   .arg(batch));
        batchRow(batch, "100", "60", "40", "0", 1);
        return s;
    }
    void batchRow(qint64 batch, const char* total, const char* fund, const char* self, const char* hospital, int state = 0)
    {
        // DRBZ is 0 for a batch nobody has taken, 1 for one taken and 2 for one given back, which
        // may be taken again. Each arg() fills the lowest places still open, so the calls have to
        // stay in the order of the placeholders.
        test::commitRows(db(), S("INSERT INTO HIS_MZJS (JYDJH, FYPC, ZYZJE, SBZFJE, GRZFJE3, YYFDJE, JSRQ, DRBZ) "
                                 "VALUES ('GZ001', %1, %2, %3, %4, %5, '20261215 10:11:12', %6)")
                                   .arg(batch)
                                   .arg(S(total), S(fund), S(self), S(hospital))
                                   .arg(state));
    }
    // The refund, its closing box answered.
    RefundResult refund()
    {
        // Exactly one answer is queued, which serves the closing box of a success as well as the
        // box of a refusal.
        ask.answer(Answer::Ok);
        return refundExchangeVisit(db(), ask, hooks);
    }
    int batchState(qint64 batch) { return int(count("SELECT DRBZ FROM HIS_MZJS WHERE FYPC = :b", {{S("b"), batch}})); }
    QString batchStates()
    {
        // Ordered by batch number: "1,0,1" means that batches 1 and 3 are taken and batch 2 is
        // free.
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT DRBZ FROM HIS_MZJS ORDER BY FYPC")))
            out << r.str(u"DRBZ");
        return out.join(u',');
    }
    // A mark stands for a batch claimed by a refund that is not finished. After a refund that
    // ended, well or badly, none should be left; one that remains is settled at the next login.
    qint64 marks() { return count("SELECT COUNT(*) FROM SF_GDYBZY"); }
    // The settled charge is prescription CF1, waiting for its refund in two reversal prescriptions;
    // re-pricing left two records of its lines, beside a record of an order and of another
    // prescription that the refund leaves alone.
    void prescriptionWithDiscountRecords(qint64 settlement)
    {
        chargedPrescription(settlement, "100", "-40", "-60");
        db::SaveScope seed(db());
        const struct {
            const char *rx, *no;
            int line;
            const char *count, *amount;
        } records[] = {{"Y", "CF1", 1, "2", "30.00"}, {"Y", "CF1", 2, "1", "12.50"}, {"N", "CF1", 3, "1", "8.00"},
                       {"Y", "CF9", 4, "1", "5.00"}};
        for (const auto& r : records)
            exec("INSERT INTO SF_YHBRJL (JLID00, CLLB00, BRID00, MZID00, GHH000, BRXM00, JZRQ00, JZSJ00, FBBH00, YHBZID, YHXMID, "
                 "SFYP00, MC0000, YDJ000, XDJ000, BL0000, SL0000, ZJE000, KDKS00, YJCFH0, YJCFID) VALUES (:id, '1', 7001, 1, "
                 "'R001', '陈退款', '20261214', '09:00:00', 7, 3, 30, :rx, '阿莫西林', 20, 15, 1, :sl, :je, 4, :no, :line)",
                 {{S("id"), db().nextValue(S("SQ_SF_YHBRJL_JLID00"))}, {S("rx"), S(r.rx)}, {S("sl"), yuan(r.count)},
                  {S("je"), yuan(r.amount)}, {S("no"), S(r.no)}, {S("line"), r.line}});
        seed.commit();
    }
    // The negated copies: line, count, amount and when they were written.
    QStringList discountCopies()
    {
        // Finds the copies by their negative amount. The last five fields run partly together, so
        // "CF1Y 1阿莫西林" is number CF1, kind Y, class 1 and the item's name.
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT YJCFID, SL0000, ZJE000, JZRQ00, YJCFH0, SFYP00, CLLB00, MC0000 FROM SF_YHBRJL "
                                             "WHERE ZJE000 < 0 ORDER BY YJCFID")))
            out << S("%1 %2 %3 %4 %5%6 %7%8")
                       .arg(r.integer(u"YJCFID"))
                       .arg(r.money(u"SL0000").toString(), r.money(u"ZJE000").toString(), r.str(u"JZRQ00"), r.str(u"YJCFH0"),
                            r.str(u"SFYP00"), r.str(u"CLLB00"), r.str(u"MC0000"));
        return out;
    }
    // The cost-list entries: serial, settlement, the settlement of what remains.
    QStringList costEntries()
    {
        // The last number is the settlement of what remains, or -1 when the entry names none.
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT SXH000, BRID00, CZY000, JZDH00, JZDHNEW FROM SF_GYBB00 ORDER BY JZDH00")))
            out << S("%1 %2 %3 %4 %5")
                       .arg(r.str(u"SXH000").trimmed())
                       .arg(r.integer(u"BRID00"))
                       .arg(r.integer(u"CZY000"))
                       .arg(r.integer(u"JZDH00"))
                       .arg(r.integer(u"JZDHNEW"));
        return out;
    }
    qint64 remainderOf(qint64 old)
    {
        // Needs >= and not >, as a whole refund leaves a rest of 0.00. The negation, which names
        // the same old settlement, is below zero.
        return count("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :o AND HJJE00 >= 0", {{S("o"), old}});
    }
    void clearVisit()
    {
        // Empties every table the exchange tests write into, so a round of a loop sees its own
        // batches, marks, records and entries only.
        db::SaveScope clean(db());
        for (const char* t : {"HIS_MZJS", "SF_GDYBJS", "SF_GDYBZY", "SF_FYMX00", "SF_BRFY00", "SF_PJSYQK", "SF_JZB000",
                              "SF_BRJFB0", "YF_MZCF00", "SF_YHBRJL", "SF_GYBB00"})
            db().exec(S("DELETE FROM ") + QString::fromLatin1(t));
        clean.commit();
    }
};

TEST_F(ExchangeRefundTest, TheInsurersRefundBatchIsTakenOverAndThePatientsPartPaidBack)
{
    const qint64 old = insuredSettlement();
    // The insurer's client writes its refund as a batch of its own, with negative amounts and the
    // next number; it stays free until a refund at the desk takes it.
    batchRow(2, "-100", "-60", "-40", "0");
    ASSERT_EQ(refund(), RefundResult::Refunded);
    const qint64 fresh = count("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = :o AND HJJE00 >= 0", {{S("o"), old}});
    const db::ResultSet taken = db().query(S("SELECT * FROM SF_GDYBJS WHERE JZDH00 = :j"), {{S("j"), fresh}});
    ASSERT_EQ(taken.size(), 1u);
    const db::Row& r = taken.first();
    // The row belongs to the settlement of what remains and names batch 2, so the insurer's refund
    // can be traced from the hospital's side just as the charge can.
    EXPECT_EQ(r.integer(u"YBDJH0"), 2);
    EXPECT_EQ(r.money(u"ZFJE00"), yuan("-40"));
    EXPECT_EQ(r.money(u"TCJJZF"), yuan("-60"));
    EXPECT_EQ(r.money(u"YYFDJE"), Money());
    EXPECT_EQ(r.money(u"TKHJJE"), yuan("-100"));
    // The day is taken from the batch's "20261215 10:11:12"; the time is stored as 00:00:00, the
    // same form the charge's own row has.
    EXPECT_EQ(r.str(u"YBJZRQ"), S("20261215"));
    EXPECT_EQ(r.str(u"YBJZSJ"), S("00:00:00"));
    // What remains of the settlement is nothing; the patient gets his 40 back in cash.
    EXPECT_EQ(money("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :j", {{S("j"), fresh}}), Money());
    EXPECT_EQ(money("SELECT JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j", {{S("j"), fresh}}), Money());
    // The patient gets back the 40.00 he paid and not the 100.00 of the line; the other 60.00 is
    // between the insurer and the hospital.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE ZFFS00 = 1 AND JZDH00 = :j", {{S("j"), fresh}}), yuan("-40"));
    EXPECT_EQ(ask.last().text, S("退款操作成功,请退还多收的病人现金:40.00元! 同时请病人在票据上签字! "));
    EXPECT_EQ(batchStates(), S("1,1"));
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(ask.unexpected(), 0);
}

TEST_F(ExchangeRefundTest, TheBatchTakenIsTheLatestFreeRefundThatAnswersTheRefund)
{
    struct Batch {
        qint64 no;
        const char *total, *fund, *self, *hospital;
        int state;
    };
    struct Case {
        const char* what;
        qint64 settledBatch;
        std::vector<Batch> batches;
        bool otherStationsMark;
        RefundResult result;
        const char *told, *states;
    } const cases[] = {
        {"the latest free refund batch", 1, {{2, "-100", "-60", "-40", "0", 0}, {3, "-100", "-60", "-40", "0", 2}}, false,
         RefundResult::Refunded, "退款操作成功", "1,0,1"},
        {"none: the insurer's client has not refunded", 1, {}, false, RefundResult::Failed, "找不到医保端的退费记录！", "1"},
        {"the latest free batch is a settlement, not a refund", 1, {{2, "100", "60", "40", "0", 0}}, false,
         RefundResult::Failed, "找不到医保端的退费记录！", "1,0"},
        {"claimed by another station", 1, {{2, "-100", "-60", "-40", "0", 1}}, true, RefundResult::Failed,
         "找不到医保端的退费记录！", "1,1"},
        {"a part with the wrong sign", 1, {{2, "-100", "10", "-110", "0", 0}}, false, RefundResult::Failed, "金额不是负数",
         "1,0"},
        {"parts not adding up to the total", 1, {{2, "-100", "-60", "-30", "0", 0}}, false, RefundResult::Failed,
         "分项金额之和：-90.00 与总金额：-100.00 不一致", "1,0"},
        {"0.05 more than refunded", 1, {{2, "-100.05", "-60", "-40.05", "0", 0}}, false, RefundResult::Failed,
         "医保退费总金额：100.05 与本次退款金额：100.00 不一致", "1,0"},
        {"0.04 more than refunded", 1, {{2, "-100.04", "-60", "-40.04", "0", 0}}, false, RefundResult::Refunded,
         "退还多收的病人现金:40.04元", "1,1"},
        {"the patient's part more than he paid", 1, {{2, "-100", "0", "-100", "0", 0}}, false, RefundResult::Failed,
         "个人100.00/40.00", "1,0"},
        {"a batch older than the refunded settlement's", 3, {{2, "-100", "-60", "-40", "0", 0}}, false,
         RefundResult::Failed, "医保退费记录(批次2)早于所退结算的医保结算(批次3)", "0,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::SaveScope clean(db());
        for (const char* t : {"HIS_MZJS", "SF_GDYBJS", "SF_GDYBZY", "SF_FYMX00", "SF_BRFY00", "SF_PJSYQK", "SF_JZB000", "SF_BRJFB0"})
            db().exec(S("DELETE FROM ") + QString::fromLatin1(t));
        clean.commit();
        insuredSettlement(c.settledBatch);
        for (const Batch& b : c.batches)
            batchRow(b.no, b.total, b.fund, b.self, b.hospital, b.state);
        // Shows another station in the middle of its refund: batch 2 is in state 1 with a mark of
        // cashier 12. That mark has to be there afterwards too, since this refund may only remove
        // its own.
        if (c.otherStationsMark)
            test::commitRows(db(), S("INSERT INTO SF_GDYBZY (DJH000, JSB000, JYDJH0, FYPC00, CZY000) VALUES (99, 'HIS_MZJS', 'GZ001', 2, 12)"));
        const Totals before = totals();
        EXPECT_EQ(int(refund()), int(c.result));
        EXPECT_TRUE(ask.last().text.contains(QString::fromUtf8(c.told))) << ask.last().text.toStdString();
        // A refund that is refused leaves the batch in the state it found it in, free for a later
        // attempt.
        EXPECT_EQ(batchStates().toStdString(), c.states);
        EXPECT_EQ(marks(), c.otherStationsMark ? 1 : 0);
        if (c.result == RefundResult::Failed) {
            EXPECT_TRUE(totals() == before);
        }
    }
    EXPECT_EQ(ask.unexpected(), 0);
}

TEST_F(ExchangeRefundTest, AFailureHalfWayRollsTheRefundBackAndGivesTheBatchBack)
{
    // Inserts failing where the batch is recorded (the error form), and where the patient's part
    // is paid out (the error goes on to the window).
    const struct {
        const char* table;
        bool thrown;
    } failures[] = {{"SF_GDYBJS", false}, {"SF_BRJFB0", true}};
    for (const auto& failing : failures) {
        SCOPED_TRACE(failing.table);
        db::SaveScope clean(db());
        for (const char* t : {"HIS_MZJS", "SF_GDYBJS", "SF_FYMX00", "SF_BRFY00", "SF_PJSYQK", "SF_JZB000", "SF_BRJFB0"})
            db().exec(S("DELETE FROM ") + QString::fromLatin1(t));
        clean.commit();
        hooks.calls.clear();
        insuredSettlement();
        batchRow(2, "-100", "-60", "-40", "0");
        const Totals before = totals();
        {
            test::FailingInserts fails(failing.table);
            if (failing.thrown) {
                EXPECT_THROW(refundExchangeVisit(db(), ask, hooks), db::DbError);
            } else {
                EXPECT_EQ(refundExchangeVisit(db(), ask, hooks), RefundResult::Failed);
            }
        }
        EXPECT_TRUE(totals() == before);
        ASSERT_EQ(hooks.calls.size(), failing.thrown ? 0 : 1);
        if (!failing.thrown) {
            EXPECT_EQ(hooks.calls[0], S("form:操作失败|系统错误,操作失败!请查看详细信息了解错误原因!"));
        }
        // Batch 2 goes to state 2 although the refund was rolled back, so claiming it and giving
        // it back are saved apart from the refund. Otherwise the rollback would have left it at 0.
        EXPECT_EQ(batchStates(), S("1,2"));
        EXPECT_EQ(marks(), 0);
        // The retry takes the batch given back, once.
        ASSERT_EQ(refund(), RefundResult::Refunded);
        EXPECT_EQ(batchStates(), S("1,1"));
        // One record for batch 2, although two refunds tried to write it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_GDYBJS WHERE YBDJH0 = 2"), 1);
        EXPECT_EQ(marks(), 0);
    }
    // No exchange connection: nothing is claimed or written.
    db::SaveScope clean(db());
    for (const char* t : {"HIS_MZJS", "SF_GDYBJS", "SF_FYMX00", "SF_BRFY00", "SF_PJSYQK", "SF_JZB000", "SF_BRJFB0"})
        db().exec(S("DELETE FROM ") + QString::fromLatin1(t));
    clean.commit();
    insuredSettlement();
    batchRow(2, "-100", "-60", "-40", "0");
    const Totals before = totals();
    hooks.exchange = nullptr;
    EXPECT_EQ(refundExchangeVisit(db(), ask, hooks), RefundResult::Failed);
    EXPECT_TRUE(totals() == before);
    // State 0 and not 2: the batch was never claimed, so there was nothing to give back.
    EXPECT_EQ(batchStates(), S("1,0"));
    EXPECT_EQ(ask.unexpected(), 0);
}

TEST_F(ExchangeRefundTest, TwoStationsRefundingOneSettlementTakeTheBatchOnce)
{
    if (db().backend() != db::Backend::Postgres)
        GTEST_SKIP() << "one writer at a time on the embedded database";
    insuredSettlement();
    batchRow(2, "-100", "-60", "-40", "0");
    std::atomic<int> refunded{0}, failed{0};
    const int threw = test::runStations(2, [&](db::Connection& c, int) {
        test::ScriptedAnswers a;
        a.answer(Answer::Ok);
        Hooks h;
        // Each station claims the batch through its own connection, so the two claims really
        // compete in the database.
        h.exchange = &c;
        (refundExchangeVisit(c, a, h) == RefundResult::Refunded ? refunded : failed)++;
    });
    EXPECT_EQ(refunded.load(), 1);
    EXPECT_EQ(failed.load() + threw, 1);
    // The claim lets one station through, so the insurer's 100.00 is recorded against the visit
    // once.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_GDYBJS WHERE YBDJH0 = 2"), 1);
    EXPECT_EQ(batchStates(), S("1,1"));
    EXPECT_EQ(marks(), 0);
}

// The child workstation (run only by the test below): it refunds the visit and stops inside the
// refund's save once the insurer's batch is recorded there.
TEST(ExchangeRefundKillChild, DISABLED_RefundsAndWaitsInsideTheSave)
{
    // The DISABLED_ name keeps it out of an ordinary run, and without the variable it skips itself
    // even when disabled tests are run.
    const QString readyFile = qEnvironmentVariable(ExchangeKillReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by ExchangeRefundTest only";
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(ExchangeKillDatabaseEnv)));
    // No fixture has prepared this process, so it has to set up the session's parameters itself
    // before a desk can be opened.
    session::gParameter = std::make_unique<session::Tparameter>(*c, S("MZSF"));
    // Once this procedure has run, the ready file tells the parent to go on and the process waits
    // with its save still open.
    test::waitAfterProcedure(S("SP_SF_GDYBSF00_BCREG0"), readyFile);
    test::ScriptedAnswers a;
    Hooks h;
    h.exchange = c.get();
    refundExchangeVisit(*c, a, h);
    // Reached only if the wait did not hold; the parent would then be testing a finished refund
    // instead of one cut off.
    FAIL() << "the refund ended instead of waiting";
}

TEST_F(ExchangeRefundTest, ARefundStoppedInsideItsSaveHasItsBatchSettledAtTheNextLogin)
{
    insuredSettlement();
    batchRow(2, "-100", "-60", "-40", "0");
    const Totals before = totals();
    {
        // The child works on the same database and is killed once it reports that it is ready. No
        // code of it can clean up after that, which is what separates this test from a refund that
        // fails with an error.
        test::ChildStation child("ExchangeRefundKillChild.*", ExchangeKillReadyEnv, ExchangeKillDatabaseEnv);
        ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
        EXPECT_TRUE(child.kill());
    }
    EXPECT_TRUE(totals() == before);
    // The open save vanished with the process, but the claim was saved before it: batch 2 is still
    // taken and its mark still stands, so no other refund can use the batch yet.
    EXPECT_EQ(batchStates(), S("1,1"));
    EXPECT_EQ(marks(), 1);
    const auto exchange = [&] { return &db(); };
    // Finds the cashier's leftover mark, sees no refund document for it, gives the batch back and
    // removes the mark. It returns one message for each mark it settled.
    const QStringList found = schemes::reconcileSettlementClaims(db(), exchange, Cashier);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(S("已退回医保端"))) << found[0].toStdString();
    EXPECT_EQ(batchStates(), S("1,2"));
    EXPECT_EQ(marks(), 0);

    ASSERT_EQ(refund(), RefundResult::Refunded);
    EXPECT_EQ(batchStates(), S("1,1"));
    // Stopped after the commit, before its mark went: the batch stays taken.
    const qint64 bill = count("SELECT MAX(DJH000) FROM SF_BRFY00 WHERE HJJE00 < 0");
    test::commitRows(db(), S("INSERT INTO SF_GDYBZY (DJH000, JSB000, JYDJH0, FYPC00, CZY000) VALUES (%1, 'HIS_MZJS', 'GZ001', 2, %2)")
                               .arg(bill)
                               .arg(Cashier));
    // This time the mark's document exists, so the batch was really used: it stays in state 1 and
    // only the mark goes. Giving it back would allow the same insurer's refund to be booked twice.
    const QStringList kept = schemes::reconcileSettlementClaims(db(), exchange, Cashier);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].contains(S("已退费登记"))) << kept[0].toStdString();
    EXPECT_EQ(batchStates(), S("1,1"));
    EXPECT_EQ(marks(), 0);
}

TEST_F(ExchangeRefundTest, ARefundedPrescriptionsDiscountRecordsAreCopiedNegatedInTheExchangeInstallationOnly)
{
    // Copying depends on the installation and not on the insurance: installation "9" copies for
    // insured and uninsured visits alike, "1" does not.
    const struct {
        const char* installation;
        bool insured;
        bool copied;
    } cases[] = {{"9", true, true}, {"9", false, true}, {"1", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installation) + (c.insured ? " insured" : " at the desk"));
        clearVisit();
        setParameter("SF_GHDLX0", c.installation);
        const qint64 old = insuredSettlement();
        if (!c.insured)
            test::commitRows(db(), S("UPDATE SF_JZB000 SET SFYB00 = 'N' WHERE JZDH00 = %1").arg(old));
        prescriptionWithDiscountRecords(old);
        // Written in every case. The uninsured refunds must leave this batch free, which the
        // states "1,0" at the end of the round show.
        batchRow(2, "-100", "-60", "-40", "0");
        ask.answer(Answer::Ok);
        ASSERT_EQ(refundExchangeVisit(db(), ask, hooks, RefundPage::Prescriptions, c.insured), RefundResult::Refunded)
            << ask.last().text.toStdString();
        // Once each, though the prescription was approved in two rows; the order's record and
        // another prescription's stay as they were.
        const QStringList expected = {S("1 -2.00 -30.00 20261214 CF1Y 1阿莫西林"), S("2 -1.00 -12.50 20261214 CF1Y 1阿莫西林")};
        EXPECT_EQ(discountCopies(), c.copied ? expected : QStringList());
        // Four records to begin with and two copies, six in all; counting distinct numbers also
        // shows that the copies got numbers of their own.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT JLID00) FROM SF_YHBRJL"), c.copied ? 6 : 4);
        EXPECT_EQ(batchStates(), c.insured ? S("1,1") : S("1,0"));
    }
    EXPECT_EQ(ask.unexpected(), 0);
}

TEST_F(ExchangeRefundTest, APublicMedicalRefundEntersTheCostListNamingWhatRemainsWhenTheTotalChanged)
{
    enum Remains { Fresh, Unchanged, NoEntry };
    // Fresh expects the entry to name the settlement of what remains, Unchanged expects -1 in its
    // place, and NoEntry expects no entry at all. Class 7 is the one that enters the list in these
    // cases.
    const struct {
        const char* what;
        const char* installation;
        int feeClass;
        const char* arrange;   // on the refunded settlement %1
        Remains remains;
    } cases[] = {
        {"the patient's total went from 100 to nothing", "9", 7, nullptr, Fresh},
        {"a total of 0 that stays 0", "9", 7, "UPDATE SF_JZB000 SET BRZJE0 = 0 WHERE JZDH00 = %1", Unchanged},
        {"another fee class", "9", 1, nullptr, NoEntry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearVisit();
        setParameter("SF_GHDLX0", c.installation);
        const qint64 old = insuredSettlement();
        // settle() charges under class 1, so the class is changed on the stored settlement; it is
        // this row and not the window's class that differs between the cases.
        test::commitRows(db(), S("UPDATE SF_JZB000 SET FBBH00 = %1 WHERE JZDH00 = %2").arg(c.feeClass).arg(old));
        if (c.arrange)
            test::commitRows(db(), S(c.arrange).arg(old));
        batchRow(2, "-100", "-60", "-40", "0");
        ASSERT_EQ(refund(), RefundResult::Refunded) << ask.last().text.toStdString();
        const qint64 fresh = remainderOf(old);
        ASSERT_GT(fresh, 0);
        // The start of the entry is the same in each case: serial 0, patient, cashier and the
        // refunded settlement. Only the last number depends on whether the patient's total
        // changed.
        const QString entry = S("0 %1 %2 %3 ").arg(Patient).arg(Cashier).arg(old);
        EXPECT_EQ(costEntries(), c.remains == NoEntry ? QStringList()
                                 : QStringList{entry + (c.remains == Fresh ? QString::number(fresh) : S("-1"))});
        EXPECT_EQ(batchStates(), S("1,1"));
    }
    // A settlement without an invoice row (the window lists none such): neither total is read, so
    // the entry names no settlement of what remains.
    clearVisit();
    const qint64 uninvoiced = insuredSettlement();
    test::commitRows(db(), S("UPDATE SF_JZB000 SET PJH000 = 0 WHERE JZDH00 = %1").arg(uninvoiced));
    {
        db::SaveScope save(db());
        QString message, detail;
        // Called directly, since the window would not offer this settlement. The second number,
        // 100 above the refunded one, belongs to no settlement here, and the entry is still
        // written, with -1.
        ASSERT_TRUE(enterPublicMedicalRefund(db(), {Patient, S(" 陈退款 "), uninvoiced, Cashier, S("王收费"), S("0"), S("1"), S("0")},
                                             uninvoiced + 100, message, detail))
            << message.toStdString();
        save.commit();
    }
    EXPECT_EQ(costEntries(), QStringList{S("0 %1 %2 %3 -1").arg(Patient).arg(Cashier).arg(uninvoiced)});

    // Another installation's refund of a public-medical settlement enters nothing.
    clearVisit();
    // The same class 7 with installation "1", refunded at the desk without the insurer, leaves the
    // list empty.
    setParameter("SF_GHDLX0", "1");
    const qint64 old = settle({{"检查费", "100.00"}}, {{1, "100.00"}});
    test::commitRows(db(), S("UPDATE SF_JZB000 SET FBBH00 = 7 WHERE JZDH00 = %1").arg(old));
    ask.answer(Answer::Ok);
    ASSERT_EQ(refundExchangeVisit(db(), ask, hooks, RefundPage::FeeLines, false), RefundResult::Refunded);
    EXPECT_EQ(costEntries(), QStringList());
    EXPECT_EQ(ask.unexpected(), 0);
}

TEST_F(ExchangeRefundTest, AFailingCostListEntryRollsTheWholeRefundBackAndTheRetryWritesEachCopyOnce)
{
    const qint64 old = insuredSettlement();
    test::commitRows(db(), S("UPDATE SF_JZB000 SET FBBH00 = 7 WHERE JZDH00 = %1").arg(old));
    prescriptionWithDiscountRecords(old);
    batchRow(2, "-100", "-60", "-40", "0");
    const Totals before = totals();
    {
        // The cost list entry is written after the batch record and the discount copies, so its
        // failure shows that all of them are undone together.
        test::FailingInserts fails("SF_GYBB00");
        EXPECT_EQ(refundExchangeVisit(db(), ask, hooks, RefundPage::Prescriptions), RefundResult::Failed);
    }
    EXPECT_TRUE(totals() == before);
    ASSERT_EQ(hooks.calls.size(), 1);
    EXPECT_EQ(hooks.calls[0], S("form:操作失败|系统错误,操作失败!请查看详细信息了解错误原因!"));
    EXPECT_EQ(discountCopies(), QStringList());
    EXPECT_EQ(costEntries(), QStringList());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_GDYBJS"), 1);   // the charge's own
    // The claimed batch is given back as state 2, just as after the other failures, and the retry
    // below can take it.
    EXPECT_EQ(batchStates(), S("1,2"));
    EXPECT_EQ(marks(), 0);
    // The reversal prescriptions wait in state '0' again; had they stayed at '1', the retry would
    // find nothing to approve.
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE BCCFH0 = 'CF1' AND CFZT00 = '0'"), 2);

    ask.answer(Answer::Ok);
    ASSERT_EQ(refundExchangeVisit(db(), ask, hooks, RefundPage::Prescriptions), RefundResult::Refunded);
    // Two copies and not four: the failed attempt left none behind, and the retry wrote one for
    // each of the two lines of CF1.
    EXPECT_EQ(discountCopies().size(), 2);
    EXPECT_EQ(costEntries(), QStringList{S("0 %1 %2 %3 %4").arg(Patient).arg(Cashier).arg(old).arg(remainderOf(old))});
    EXPECT_EQ(batchStates(), S("1,1"));
    EXPECT_EQ(ask.unexpected(), 0);
}

} // namespace
} // namespace his::refunds
