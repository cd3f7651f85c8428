/*
 * Runs a patient's settlement from the loaded account to the committed bookings and checks both
 * what the cashier sees and what the database holds. The fixture seeds an account, two open bills
 * and an invoice book; load() builds the account, the test queues answers, and confirm() runs the
 * settlement with a desk that records calls in place of windows. A snapshot taken before and after
 * shows that a refusal wrote nothing. Later groups cover wallet top-ups, two stations at once and
 * child processes killed inside an open save. Session parameters are global, so switches made by
 * one test must be put back.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "settle/engine/FeeSettlement.h"
#include "settle/engine/PendingWork.h"
#include "server/tables/Accounts.h"
#include "support/BillServiceFake.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"
#include "session/LoginIni.h"
#include "SettleDoubles.h"
#include "WalletCard.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QDir>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace his::settle {
namespace {


// The parse result is dereferenced without a check, so the text must be a valid amount; it is
// meant for literals written in the tests.
Money sm(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The seeded invoice book carries the same number as text in PJSYR0, so the two have to be changed
// together.
const qint64 Operator = 7;

// Answers Yes to every question, for a second station working on its own thread.
class YesAsk : public Ask {
public:
    Answer message(const QString& caption, const QString& text, Icon, Buttons, Answer) override
    {
        // Caption and text are joined with a bar, the same form that texts() gives for the
        // fixture's own dialogs, so expected strings look alike for both.
        shown << caption + u'|' + text;
        return Answer::Yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    QStringList shown;
};

using test::DefaultAsk;
using test::NoChoosers;

// The patient loaded as the window loads it, over the bills' days.
void loadAccount(SettlementAccount& a, qint64 patientId)
{
    a.setAccountType(1);
    a.prepare();
    // The range takes in both seeded bills, dated 13 and 14 December, and is set before the
    // patient is loaded. Questions asked while loading go to a DefaultAsk of their own, so they do
    // not turn up among the dialogs a test compares later.
    a.form().fromDate = QDate(2026, 12, 1);
    a.form().toDate = QDate(2026, 12, 14);
    DefaultAsk loading;
    NoChoosers none;
    a.loadPatient(patientId, loading, none);
}

// The windows a settlement opens, recorded.
class RecordingDesk : public SettleDesk {
public:
    bool cardMatchesPatient(const QString&) override { return cardOk; }
    bool vipModuleRight(qint64, const QString& module) override { return !refusedModules.contains(module); }
    int selfPayInsuredEntries(qint64) override { return 0; }
    void changeFeeClass() override { calls << S("changeFeeClass"); }
    void correctFees(const db::Row& r) override { calls << S("correctFees:") + r.str(u"GHH000"); }
    bool takeDeposit(qint64 patientId) override
    {
        calls << S("takeDeposit:%1").arg(patientId);
        // With no callback the deposit window counts as cancelled: the call is recorded and false
        // comes back. A callback runs before true is returned, so the balance it commits is in the
        // database when the settlement goes on.
        if (topUp)
            topUp();
        return bool(topUp);
    }
    void printInvoice(const QString& no, const QString& kind, qint64 settlementNo,
                      const invoice::SettlementEnding& ending) override
    {
        calls << S("printInvoice:%1/%2/%3").arg(no, kind).arg(settlementNo);
        // Records how the settlement ended as a mark for a returned card plus the suffix: N for a
        // plain settlement, N(清账) for a clearing, Y(退卡) for a card return.
        printedAs << (ending.returnsCard ? S("Y") : S("N")) + ending.balanceSuffix;
    }
    void printStatement(qint64 settlementNo) override { calls << S("printStatement:%1").arg(settlementNo); }
    void healthRecordOptions(const QString&, qint64, qint64) override { calls << S("healthRecordOptions"); }
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        calls << S("form:") + caption + u'|' + message;
    }
    void notBuiltYet(const QString& what) override { calls << S("notBuilt:") + what; }
    void printPrescriptionList(const QString& settlementNo, const QString& registrationNo) override
    {
        calls << S("prescriptionList:") + settlementNo + S(",") + registrationNo;
    }
    void printDepositRefundSlip(const QStringList& texts) override { calls << S("refundSlip:") + texts.join(u'|'); }
    void printDepositBalanceSlip(const QString& serial, qint64 settlementNo, qint64 patientId) override
    {
        calls << S("balanceSlip:") + serial + u'|' + QString::number(settlementNo) + u'|' + QString::number(patientId);
    }

    bool cardOk = true;
    QStringList refusedModules;
    std::function<void()> topUp; // set: the deposit window takes a top-up and ends with OK
    QStringList calls;
    QStringList printedAs; // how the invoice print saw the settlement end
};

// Base of the settlement tests. The usual order is load(), then the queued answers, then
// confirm(), then checks of texts(), desk.calls and the database. A test that settles more than
// once has to reopen the bills by setting JZDH00 back to 0, since a settled bill is no longer
// picked up.
class FeeSettlementTest : public test::EngineDbTest {
public:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        session::gOperatorId = Operator;
        session::gOperatorName = S("收费员");
        // These values are pinned because they change which desk calls follow a settlement. With
        // the item list and the refund slip off, a plain settlement ends in a single printInvoice
        // call, and tests can compare the whole list of calls.
        session::chargeParameters.numberBooks.autoReceiptNo = S("1");
        session::chargeParameters.operatorPrinting.printSettlementMode = S("N");
        session::chargeParameters.feeDesk.printItemList = S("N");
        session::chargeParameters.operatorPrinting.printDepositRefundSlip = S("N");
        db::SaveScope seed(db());
        w(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (5, '记账'), (14, '特约')"));
        w(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0'), "
            "('0', 5, '记账', '0', '0'), ('0', 14, '特约', '0', '0')"));
        w(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '门诊预交金')"));
        w(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (3, '检查费', '03'), (4, '化验费', '04')"));
        // MZFPID ties each fee item to an invoice item: 11 to 1, 13 to 3 and 14 to 4. The two
        // seeded bills use each fee item once, which makes three detail lines in all.
        w(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (11, '药', 1), (13, '检查', 3), (14, '化验', 4)"));
        // The book stands at 0000101. That is the number the first settlement takes, and the book
        // reads 0000102 afterwards; the snapshot includes this value, so a number used up by a
        // refused settlement would be noticed.
        w(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJZZH0, FSJKBZ) "
            "VALUES (1, '7', 'Y', '1', '0000101', '0000200', '1')"));
        w(S("INSERT INTO BM_YPLB00 (LBBH00, LBMC00) VALUES ('1', '西药')"));
        patient(501, "陈志强", 1, "100", "0");
        // The bills come to 20 + 18 = 38.00 and 12.60, together 50.60. Against the 100.00 in cash
        // this leaves 49.40, the two amounts that return in most of the checks below.
        bill(1001, 501, "20261213", {{13, "20"}, {14, "18"}});
        bill(1002, 501, "20261214", {{11, "12.6"}});
        seed.commit();
    }
    void TearDown() override
    {
        // The card recycling test builds this object on the test's own connection, so it is
        // dropped before the base class tears down. The parameters that follow are reset here so
        // that a test that ended early cannot pass its switches on to the next one.
        session::gParameter.reset();
        session::chargeParameters.settle.sfkyqztkcz = S("N");
        session::chargeParameters.settle.mzjssfkycztydw = S("N");
        session::chargeParameters.feeDesk.creditDailyInvoiceLimit = 0;
        EngineDbTest::TearDown();
    }

    // Opens no save of its own: the caller holds a SaveScope and commits it. For a lone statement
    // use committed().
    void w(const QString& sql, const db::Params& p = {}) { db().exec(sql, p); }
    // One statement in a save of its own.
    void committed(const QString& sql)
    {
        db::SaveScope s(db());
        w(sql);
        s.commit();
    }
    // Writes three rows that belong together: the person, the deposit account and a card numbered
    // C plus the id, such as C501. The total ZYE000 is filled from the cash amount, which is right
    // as long as the transfer part is zero, as it is in both calls; tests that need a transfer
    // balance update the account row afterwards.
    void patient(qint64 id, const char* name, int feeClass, const char* cash, const char* transfer, const char* card = "0")
    {
        w(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00) "
            "VALUES (:id, :r, :n, '男', '19800101', :fb, '0', '', '')"),
          {{S("id"), id}, {S("r"), S("BL%1").arg(id)}, {S("n"), QString::fromUtf8(name)}, {S("fb"), feeClass}});
        w(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, KHRQ00) "
            "VALUES (:id, 1, :c, :c, :t, 0, '0', '20261101')"),
          {{S("id"), id}, {S("c"), sm(cash)}, {S("t"), sm(transfer)}});
        w(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, ICKLB0) VALUES (:card, :id, '1', :lb)"),
          {{S("card"), S("C%1").arg(id)}, {S("id"), id}, {S("lb"), QString::fromLatin1(card)}});
    }
    // Writes the detail lines first, adding them up, and then the bill head with that total.
    // JZDH00 = 0 marks the bill as open. Detail numbers are the bill number times ten plus a
    // running count, so bill 1001 gets 10011 and 10012; with eleven lines it would reach 10021,
    // the first line of bill 1002.
    void bill(qint64 no, qint64 patient, const char* date, std::vector<std::pair<qint64, const char*>> lines,
              const char* accountPart = "0")
    {
        Money total;
        int n = 0;
        for (const auto& [item, amount] : lines) {
            total += sm(amount);
            // The account part is moved out of ZFJE00 into JZJE00 on each line, so a bill with
            // several lines carries it several times. A single line of 30 with an account part of
            // 10 is stored as 20 and 10, and the form then shows 10 as its account amount.
            w(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, ZFJE00, JZJE00, GFJE00, CZRQ00) "
                "VALUES (:no, :mx, :item, 'x', :a, :z, :j, 0, :d)"),
              {{S("no"), no}, {S("mx"), no * 10 + ++n}, {S("item"), item}, {S("a"), sm(amount)},
               {S("z"), sm(amount) - sm(accountPart)}, {S("j"), sm(accountPart)}, {S("d"), QString::fromLatin1(date)}});
        }
        w(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, HJJE00, ZFJE00, CZYXM0, CZRQ00) "
            "VALUES (:no, 0, 1, '0', 0, :p, :t, :t, '收费员', :d)"),
          {{S("no"), no}, {S("p"), patient}, {S("t"), total}, {S("d"), QString::fromLatin1(date)}});
    }
    void parameter(const char* name, const char* value) { test::setSystemParameter(db(), name, value); }

    // Builds a new account each time, so form fields set by an earlier case do not carry over, and
    // reads the database as it stands now. The dialogs are cleared last, which makes index 0 of
    // texts() the first box of the settlement itself. Call it before queuing answers and before
    // setting form fields.
    SettlementAccount& load(qint64 patientId, SettleKind kind = SettleKind::Keep)
    {
        account = std::make_unique<SettlementAccount>(db(), session::loggedInOperator());
        loadAccount(*account, patientId);
        account->form().kind = kind;
        ask.clear();
        return *account;
    }
    // Creates a new FeeSettlement for each call, so whatever has to last from one confirm to the
    // next lives in the account's form. BillServiceMode is copied out because the object ends with
    // this method.
    SettleOutcome confirm()
    {
        FeeSettlement s(db(), *account, ask, desk);
        const SettleOutcome out = s.confirm();
        billServiceMode = s.BillServiceMode;
        return out;
    }
    QString text(const QString& sql) { return db().queryValue(sql).toString(); }
    Money money(const QString& sql) { return db().queryValue(sql).toMoney(); }
    // What a settlement could change, to compare before and after.
    QString snapshot()
    {
        // Joins the bills with their settlement numbers, the cash and transfer balances, the row
        // counts of four tables and the book's current number into one string. The ORDER BY
        // clauses keep two snapshots comparable. Card rows, fee classes and the held amount are
        // not part of it, so tests that depend on those query them separately.
        QStringList rows;
        for (const db::Row& r : db().query(S("SELECT DJH000, JZDH00 FROM SF_BRFY00 ORDER BY DJH000")))
            rows << r.str(u"DJH000") + u'/' + r.str(u"JZDH00");
        for (const db::Row& r : db().query(S("SELECT BRID00, XJYE00, ZZYE00 FROM SF_BRZHXX ORDER BY BRID00")))
            rows << r.str(u"BRID00") + u'/' + r.money(u"XJYE00").toString(2) + u'/' + r.money(u"ZZYE00").toString(2);
        for (const char* t : {"SF_JZB000", "SF_JZMX00", "SF_PJSYQK", "SF_BRJFB0"})
            rows << text(S("SELECT COUNT(*) FROM ") + QString::fromLatin1(t));
        rows << text(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"));
        return rows.join(u',');
    }
    QStringList texts() const
    {
        QStringList t;
        for (const test::ShownDialog& d : ask.shown())
            t << d.caption + u'|' + d.text;
        return t;
    }

    std::unique_ptr<SettlementAccount> account;
    RecordingDesk desk;
    int billServiceMode = -1; // the last confirm's
};

// The open bills are booked onto one new settlement, the account is charged to the fen, the
// invoice takes the book's number and the book moves on by one.
TEST_F(FeeSettlementTest, SettlesTheOpenBillsEndToEnd)
{
    load(501);
    ask.answer(Answer::Yes);
    const SettleOutcome out = confirm();
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
    EXPECT_TRUE(out.closeWindow);
    EXPECT_EQ(texts(), QStringList{S("结算确认|确定要对病人进行费用结算吗?")});
    const qint64 jz = out.settlementNo;
    ASSERT_GT(jz, 0);
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = %1").arg(jz)), S("2"));
    // 20 + 18 + 12.6 = 50.60 is booked, and 100 - 50.60 = 49.40 is left. The cash balance and the
    // total are both checked because they are separate columns that have to move together.
    EXPECT_EQ(money(S("SELECT HJJE00 FROM SF_JZB000 WHERE JZDH00 = %1").arg(jz)), sm("50.6"));
    EXPECT_EQ(money(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = %1").arg(jz)), sm("50.6"));
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("49.4"));
    EXPECT_EQ(money(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("49.4"));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_JZMX00 WHERE JZDH00 = %1").arg(jz)), S("3"));
    EXPECT_EQ(text(S("SELECT b.PJXH00 FROM SF_JZB000 a JOIN SF_PJSYQK b ON a.PJH000 = b.PJH000 WHERE a.JZDH00 = %1").arg(jz)),
              S("0000101"));
    // The invoice's own detail rows have to add up to the settled amount too; without this check a
    // lost invoice item would leave the settlement head correct and the printed invoice short.
    EXPECT_EQ(money(S("SELECT SUM(XMJE00) FROM SF_PJSYMX")), sm("50.6"));
    EXPECT_EQ(text(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")), S("0000102"));
    EXPECT_EQ(out.cashBalance, S("49.40"));
    EXPECT_EQ(desk.calls, QStringList{S("printInvoice:0000101/1/%1").arg(jz)});
    EXPECT_FALSE(db().inSave());
}

// Evaluation off, on and refused: the settlement stands; a refused row is shown and rolled back alone.
TEST_F(FeeSettlementTest, TheEvaluationRowFollowsTheCommittedSettlementInItsOwnSave)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, YXBZ00) VALUES (41, '04', '评价系统模块维护', '结算', '1')"));
        save.commit();
    }
    const auto original = db::findProcedure(S("SP_SF_PJXTSJ"));
    ASSERT_TRUE(original);
    session::chargeParameters.interfaces.useEvaluationSystem = S("Y");
    db::ProcedureDef refusing = *original;
    // The original body runs first and the refusal text is set afterwards, so a row the procedure
    // wrote has to be rolled back for the count of 0 below to hold. Refusing before the body would
    // show nothing about the rollback.
    refusing.body = [original](db::ProcCall& call) {
        original->body(call);
        call.out(S("PTSXX00"), S("评价系统不可用"));
    };
    db::registerProcedure(refusing);
    load(501);
    ask.answer(Answer::Yes);
    SettleOutcome out = confirm();
    // Registered procedures are global, so the original goes back before the first ASSERT, which
    // could leave the test early with the refusing version still in place.
    db::registerProcedure(*original);
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_PJXTSJ")), S("0"));
    EXPECT_TRUE(std::any_of(desk.calls.begin(), desk.calls.end(), [](const QString& c) { return c.contains(S("插入评价数据失败")); }))
        << desk.calls.join(u'\n').toStdString();
    // Both bills are still booked: the refused evaluation row undid its own save and not the
    // settlement committed before it.
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = %1").arg(out.settlementNo)), S("2"));
    session::chargeParameters.interfaces.useEvaluationSystem = S("N");
}

// A send mark left by an unfinished insured charge stops the settlement until the cashier
// confirms it; the confirmation is recorded and the settlement goes on.
TEST_F(FeeSettlementTest, ALeftoverSendMarkStopsTheSettlementUntilConfirmed)
{
    session::loginIni.insuranceClient.exchangeDir = QDir(workstationDir.path()).filePath(S("ybjk"));
    session::chargeParameters.insurance.sendMarkEnabled = S("Y");
    interfaces::WriteInsuranceSendMark(db(), S("501"), S("陈志强"), S("YBK1"), S("2"), S("30.5"), S("1"), S("7"));
    load(501);
    // No at the question about the mark ends the attempt, and the mark stays. That is why the
    // second confirm below meets the same question again.
    ask.answer(Answer::No);
    EXPECT_FALSE(confirm().settled);
    EXPECT_TRUE(ask.last().text.startsWith(S("病人“陈志强”(医保卡号:YBK1)在")));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_JZB000")), S("0"));

    // The first Yes confirms the leftover mark, the second answers the settlement question. The
    // single row in BM_YBYCJL is the record of the first.
    ask.answer(Answer::Yes).answer(Answer::Yes);
    EXPECT_TRUE(confirm().settled);
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_YBYCJL")), S("1"));
    session::chargeParameters.insurance.sendMarkEnabled = S("N");
}

// Opened right after a charge the settlement does not ask about an unanswered send again, but a
// send the insurer settled is resolved before anything else.
TEST_F(FeeSettlementTest, RightAfterAChargeOnlyASettledSendStopsTheSettlement)
{
    session::loginIni.insuranceClient.exchangeDir = QDir(workstationDir.path()).filePath(S("ybjk"));
    session::chargeParameters.insurance.sendMarkEnabled = S("Y");
    interfaces::WriteInsuranceSendMark(db(), S("501"), S("陈志强"), S("YBK1"), S("2"), S("30.5"), S("1"), S("7"));
    load(501);
    // Naming the charged documents is what makes the settlement count as opened right after a
    // charge. The same mark that stopped the previous test is passed over here, so one Yes for the
    // settlement question is enough.
    account->setChargedDocuments(S("0 , CF1"), S("0"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(confirm().settled) << texts().join(u'\n').toStdString();
    EXPECT_EQ(texts(), QStringList{S("结算确认|确定要对病人进行费用结算吗?")});

    // Reopens the bills the first half settled. Otherwise the second confirm could fail for having
    // nothing to settle, and the refusal would not show that the mark was checked.
    committed(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
    interfaces::WriteInsuranceSendMark(db(), S("501"), S("陈志强"), S("YBK1"), S("2"), S("30.5"), S("1"), S("7"));
    // Holding a document number in the mark turns the unanswered send into one the insurer has
    // settled. It is the difference that matters between the two halves: the charged documents are
    // set the same way, yet the settlement now stops.
    interfaces::HoldInsuranceSendMarkDocNo(S("DJ9"));
    load(501);
    account->setChargedDocuments(S("0 , CF1"), S("0"));
    ask.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    EXPECT_TRUE(ask.last().text.startsWith(S("医保费用已被收过"))) << ask.last().text.toStdString();
    // The mark outlives the confirm, so it is removed by hand before the sending of marks is
    // switched off.
    interfaces::ClearInsuranceSendMark(db());
    session::chargeParameters.insurance.sendMarkEnabled = S("N");
}

// Modes 0 and 1 at the settlement: the bill is issued after the commit; the paper invoice follows
// only while the platform is out of reach ("Y").
class ElectronicBillAfterTheSettlement : public FeeSettlementTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ElectronicBillAfterTheSettlement, IssuesTheBillAndFlagsTheReceipt)
{
    const bool reachable = GetParam();
    QStringList bills;
    // The fake adds a line to the local list for each bill, so it must be unregistered before that
    // list goes out of scope; the last line of the test does this. Its first argument decides
    // whether the service answers as reachable.
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(reachable, bills));
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    load(501);
    account->setInvoiceBookIssued(S("1"));
    ask.answer(Answer::Yes);
    const SettleOutcome out = confirm();
    ASSERT_TRUE(out.settled) << texts().join(u'\n').toStdString();
    const qint64 jz = out.settlementNo;
    // Reachable gives mode 0 and out of reach mode 1, and the bill text starts with the same
    // figure. The receipt is flagged 1 in the first case and 3 in the second, and only in the
    // second does the desk print an invoice on paper.
    EXPECT_EQ(billServiceMode, reachable ? 0 : 1);
    EXPECT_EQ(bills, QStringList{S("bill:%1/%2/0000101").arg(reachable ? 0 : 1).arg(jz)});
    EXPECT_EQ(text(S("SELECT b.FSJKBZ FROM SF_JZB000 a JOIN SF_PJSYQK b ON a.PJH000 = b.PJH000 WHERE a.JZDH00 = %1").arg(jz)),
              reachable ? S("1") : S("3"));
    EXPECT_EQ(desk.calls, reachable ? QStringList() : QStringList{S("printInvoice:0000101/1/%1").arg(jz)});
    EXPECT_FALSE(db().inSave());
    invoice::setBillServiceLibrary(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Reachability, ElectronicBillAfterTheSettlement, ::testing::Values(true, false));

// Each refused check shows its words and writes nothing.
TEST_F(FeeSettlementTest, RefusedChecksWriteNothing)
{
    // One row for each refusal. The answers are queued in order, so a refusal after the settlement
    // question needs a Yes first, while one that comes before that question does not. The numbers
    // of answers thus also tell how far the settlement got.
    struct Case {
        const char* name;
        std::function<void(FeeSettlementTest&)> arrange;
        std::vector<Answer> answers;
        const char* shown; // caption|text of the last box, or a desk call
    };
    const Case cases[] = {
        {"card not the patient's", [](FeeSettlementTest& t) { t.desk.cardOk = false; }, {}, ""},
        {"VIP right", [](FeeSettlementTest& t) { t.desk.refusedModules << S("4VIPJS"); }, {}, ""},
        {"invoice number used",
         [](FeeSettlementTest& t) { t.account->form().invoiceNo = S("0000099"); },
         {Answer::No},
         "票据序号错误提示|发票序号[0000099]已被使用,请确认[是][否]重新生成新发票序号？新发票序号[0000101]"},
        {"special patient kind",
         [](FeeSettlementTest& t) {
             // The fee class is changed after the patient was loaded, so the refusal shows that
             // the class is read from the database at confirm time and not taken from the loaded
             // account.
             session::chargeParameters.settle.mzjssfkycztydw = S("Y");
             t.committed(S("UPDATE BM_BRXXB0 SET FBBH00 = 14 WHERE BRID00 = 501"));
             t.account->form().clearEnabled = t.account->form().returnCardEnabled = true;
         },
         {Answer::Ok},
         "提示|此病人为特约单位的病人，不能进行结算!"},
        {"card of another hospital",
         [](FeeSettlementTest& t) {
             // The card number C501 is the one seeded for this patient; the card kind changed
             // below is what makes the return fail. Like the fee class above, it is changed after
             // loading.
             t.account->form().kind = SettleKind::ReturnCard;
             t.account->form().cardNo = S("C501");
             t.committed(S("UPDATE IC_YHXX00 SET ICKLB0 = 'ICK'"));
         },
         {Answer::Ok},
         "提示|该病人所使用的卡不是本院卡,系统无法进行退卡操作!"},
        {"cashier says no", [](FeeSettlementTest&) {}, {Answer::No}, "结算确认|确定要对病人进行费用结算吗?"},
        {"a cancelled registration",
         [](FeeSettlementTest& t) {
             // With a registration number set, refund mark 0 puts a sentence about the cancelled
             // registration in front of the usual question. The next case has mark 1 and gets the
             // plain question. Both are answered No, so the wording is what the two cases compare.
             t.account->form().registrationNo = S("R1");
             t.account->form().refundMark = S("0");
         },
         {Answer::No},
         "结算确认|该挂号号已做退号申请!确定要对病人进行费用结算吗?"},
        {"a valid registration",
         [](FeeSettlementTest& t) {
             t.account->form().registrationNo = S("R1");
             t.account->form().refundMark = S("1");
         },
         {Answer::No},
         "结算确认|确定要对病人进行费用结算吗?"},
        {"clearing asks with its name",
         [](FeeSettlementTest& t) { t.account->form().kind = SettleKind::Clear; },
         {Answer::No},
         "结算确认|确定要对病人进行结算清账吗?"},
        {"invoicing system not connected",
         [](FeeSettlementTest&) { session::chargeParameters.invoice.useFiscalBillInterface = session::chargeParameters.operatorPrinting.useInvoicingSystem = S("Y"); },
         {Answer::Yes, Answer::Ok},
         "错误|连接开票软件未成功，请检查系统！"},
        {"e-bill service required and out of reach",
         [](FeeSettlementTest&) { session::chargeParameters.numberBooks.useNewBillInterface = S("M"); },
         {Answer::Yes, Answer::Ok, Answer::Ok},
         "错误|新财政发票远程连接失败,无法正常打印发票！"},
        {"invoice book not handed to the e-bill service",
         [](FeeSettlementTest& t) {
             // The number 0000101 is the book's current one and would do for an ordinary
             // settlement. The refusal comes from the emptied issue mark together with the
             // electronic bill switch.
             session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
             t.account->setInvoiceBookIssued({});
             t.account->form().invoiceNo = S("0000101");
         },
         {Answer::Yes, Answer::Ok, Answer::Ok},
         "错误|票据号[0000101]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(501);
        // The desk is replaced before arrange runs, because arrange may set cardOk or
        // refusedModules on it and a later replacement would lose them.
        desk = RecordingDesk();
        // Taken before arrange, so arrange may only commit changes the snapshot leaves out. The
        // fee class and the card kind are such columns; a case that changed a balance or a bill
        // would fail the comparison by itself.
        const QString before = snapshot();
        c.arrange(*this);
        for (Answer a : c.answers)
            ask.answer(a);
        const SettleOutcome out = confirm();
        EXPECT_FALSE(out.settled);
        EXPECT_FALSE(out.closeWindow);
        // An empty expected text stands for a check that refuses without a message box, as the
        // card and VIP cases do. For other cases the last box is compared, since the settlement
        // question may have come before it.
        const QString shown = QString::fromUtf8(c.shown);
        if (shown.startsWith(S("notBuilt:")))
            EXPECT_EQ(desk.calls, QStringList{shown});
        else if (shown.isEmpty())
            EXPECT_TRUE(ask.shown().empty());
        else
            EXPECT_EQ(texts().value(texts().size() - 1), shown) << texts().join(u'\n').toStdString();
        EXPECT_EQ(snapshot(), before);
        // The switches are put back after each case, not at the end of the test, so one case
        // cannot cause the refusal of the next. The checks above are EXPECTs, which do not leave
        // the loop, so these lines are reached after a failure too.
        session::chargeParameters.settle.mzjssfkycztydw = S("N");
        session::chargeParameters.invoice.useFiscalBillInterface = session::chargeParameters.operatorPrinting.useInvoicingSystem = S("N");
        session::chargeParameters.numberBooks.useNewBillInterface = S("N");
        committed(S("UPDATE BM_BRXXB0 SET FBBH00 = 1 WHERE BRID00 = 501"));
        committed(S("UPDATE IC_YHXX00 SET ICKLB0 = '0'"));
    }
}

// The day's invoice limit counts today's printed invoices of an account patient with an account part.
TEST_F(FeeSettlementTest, TheDaysInvoiceLimitStopsAnAccountPatient)
{
    {
        db::SaveScope s(db());
        patient(502, "林", 5, "500", "0");
        bill(2001, 502, "20261214", {{13, "30"}}, "10");
        // Two earlier settlements whose invoices are marked printed on 14 December. A limit of 2
        // is therefore already reached and refuses, while the limit of 3 used further down leaves
        // room for one more invoice.
        for (int i = 1; i <= 2; ++i) {
            w(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JZJE00) VALUES (:i, :i, 502, 5)"), {{S("i"), 9000 + i}});
            w(S("INSERT INTO SF_PJSYQK (PJH000, PJZT00, SFDY00, DYRQ00, BRID00) VALUES (:i, '0', 'Y', '20261214', 502)"),
              {{S("i"), 9000 + i}});
        }
        s.commit();
    }
    session::chargeParameters.feeDesk.creditDailyInvoiceLimit = 2;
    load(502);
    // The limit concerns patients with an account part, so this makes sure the seeded 10 arrived
    // on the form. Without it the refusal below could not be tied to the limit.
    ASSERT_EQ(account->form().account, S("10"));
    const QString before = snapshot();
    ask.answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    EXPECT_EQ(texts(), QStringList{S("提示|该记帐病人当天已有打印2张发票，系统限制不能再进行当天费用结算")});
    EXPECT_EQ(snapshot(), before);

    session::chargeParameters.feeDesk.creditDailyInvoiceLimit = 3;
    load(502);
    ask.answer(Answer::Yes);
    EXPECT_TRUE(confirm().settled);
}

// Pending prescriptions stop a clearing, are asked about, or block by the parameter; a plain
// settlement at an ordinary site goes on.
TEST_F(FeeSettlementTest, PendingPrescriptionDecisions)
{
    {
        db::SaveScope s(db());
        w(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (601, 'R1', 501, '20261213')"));
        w(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, YPDLBH, SRRQ00) "
            "VALUES ('P1', '0', 501, 601, 'R1', '1', '20261214')"));
        s.commit();
    }
    // The text ends in a bare carriage return and contains the day of the prescription as well as
    // that of the registration. Both kinds of box, refusal and question, wrap the same middle part
    // in different words.
    const QString pending = S("有未记帐的处方:12月14日西药处方,(挂号日期:12月13日,挂号号:R1);\r");
    struct Case {
        const char* mode;
        SettleKind kind;
        std::vector<Answer> answers;
        QStringList shown;
        bool settled;
    };
    // Under N a clearing is refused with an Ok box; under Y the cashier is asked and may go on to
    // the usual question. The last case has the same pending prescription and mode N, but a plain
    // settlement is not held up by it.
    const Case cases[] = {
        {"N", SettleKind::Clear, {Answer::Ok}, {S("提示|该病人还有") + pending + S("请找相关医生解决,然后再进行操作")}, false},
        {"Y", SettleKind::Clear, {Answer::No}, {S("提示信息|该病人") + pending + S("是否继续?")}, false},
        {"Y", SettleKind::Clear, {Answer::Yes, Answer::Yes},
         {S("提示信息|该病人") + pending + S("是否继续?"), S("结算确认|确定要对病人进行结算清账吗?")}, true},
        {"N", SettleKind::Keep, {Answer::Yes}, {S("结算确认|确定要对病人进行费用结算吗?")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.kind == SettleKind::Keep ? " keep" : " clear"));
        {
            // One of the cases settles the bills and, being a clearing, pays out the balance.
            // Reopening the bills and restoring 100 before each case keeps the order of the cases
            // from mattering.
            db::SaveScope s(db());
            w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
            w(S("UPDATE SF_BRZHXX SET XJYE00 = 100, ZZYE00 = 0"));
            s.commit();
        }
        session::chargeParameters.settle.sfkyqztkcz = QString::fromLatin1(c.mode);
        load(501, c.kind);
        for (Answer a : c.answers)
            ask.answer(a);
        EXPECT_EQ(confirm().settled, c.settled);
        // Compares just the leading boxes, as many as the case names. A settlement that goes
        // through may show further boxes after them without failing the test.
        EXPECT_EQ(texts().mid(0, c.shown.size()), c.shown);
    }
}

// Rows of pending work around registration R1 of patient 501: prescriptions, slips and their
// corrections, in the tables the checks read.
struct Pending {
    FeeSettlementTest& t;
    // The date is a parameter because the expected messages print the registration day. Along with
    // the registration it writes the master rows behind the names in those messages: the
    // departments, the items CT and B超 under item 100, and department 10 as the place where item
    // 101 is carried out. Call it once on cleaned tables.
    void registration(const char* visitDate)
    {
        t.w(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (601, 'R1', 501, :d)"),
            {{S("d"), QString::fromLatin1(visitDate)}});
        t.w(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (10, '放射科'), (11, '内科')"));
        t.w(S("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, LBBZ00, LBBH00) VALUES (100, '检查', 0, NULL), (101, 'CT', 1, 100), "
              "(102, 'B超', 1, 100)"));
        t.w(S("INSERT INTO BM_ZLXMLB (LBBH00, LBMC00) VALUES (100, '影像')"));
        t.w(S("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH) VALUES (101, 10)"));
    }
    // A prescription; `reverses` names the one it corrects, `bill` the bill that charged it.
    void prescription(const char* no, const char* state, const char* day, qint64 bill = 0, const char* reverses = nullptr,
                      const char* excluded = "N")
    {
        t.w(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, YPDLBH, SRRQ00, DJH000, BCCFH0, SFKSLY) "
              "VALUES (:no, :st, 501, 601, 'R1', '1', :d, :bill, :rev, :ex)"),
            {{S("no"), QString::fromLatin1(no)}, {S("st"), QString::fromLatin1(state)}, {S("d"), QString::fromLatin1(day)},
             {S("bill"), bill}, {S("rev"), reverses ? QString::fromLatin1(reverses) : QString()},
             {S("ex"), QString::fromLatin1(excluded)}});
    }
    // A slip of item 101 (CT) or 102 (B超), ordered by 内科 for 放射科.
    void slip(qint64 no, const char* day, qint64 bill = 0, qint64 reverses = 0, qint64 item = 101, const char* state = "1")
    {
        // The state goes into XMZT00. In the settlement's own check a slip in state 1 is reported
        // as not carried out, so the cases about corrections and refunds pass 3 and get no such
        // words. The item picks the name, CT for 101 and B超 for the other.
        t.w(S("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SFDJH0, CXDJH0, XMZT00, "
              "KDKSBH, YJKSBH, KDRQ00) VALUES (:no, 501, 601, 'R1', '0', :item, :name, :bill, :rev, :st, 11, 10, :d)"),
            {{S("no"), no}, {S("item"), item}, {S("name"), item == 101 ? S("CT") : S("B超")}, {S("bill"), bill},
             {S("rev"), reverses}, {S("st"), QString::fromLatin1(state)}, {S("d"), QString::fromLatin1(day)}});
    }
    // A settled bill 1003 for the refunds to name.
    void settledBill()
    {
        t.bill(1003, 501, "20261210", {{11, "5"}});
        // Settlement 77 has no row of its own. A JZDH00 other than 0 is enough for the bill to
        // count as settled, which is what separates a refund still due from a correction still
        // due.
        t.w(S("UPDATE SF_BRFY00 SET JZDH00 = 77 WHERE DJH000 = 1003"));
    }
};

// The confirm's seven lists, each entry with its day and registration, in their order; the
// uncorrected ones move to the blocking text under "M"; the days back leave older work out.
TEST_F(FeeSettlementTest, TheConfirmListsEveryKindOfPendingWork)
{
    {
        db::SaveScope s(db());
        Pending p{*this};
        p.registration("20261213");
        p.settledBill();
        // How a correction is listed depends on the bill of the row it reverses. P0 was charged by
        // 1001, still open, so P1 counts as uncorrected; P2 was charged by 1003, already settled,
        // so P3 counts as not refunded. The slips 5001 and 5003 follow the same rule.
        p.prescription("P0", "1", "20261213", 1001);
        p.prescription("P1", "0", "20261214", 0, "P0");          // uncorrected
        p.slip(5000, "20261213", 1001);
        p.slip(5001, "20261214", 0, 5000);                       // uncorrected slip
        p.prescription("P2", "1", "20261210", 1003);
        p.prescription("P3", "5", "20261214", 0, "P2");          // not refunded
        p.slip(5002, "20261210", 1003);
        p.slip(5003, "20261213", 0, 5002);                       // slip not refunded
        p.prescription("P4", "0", "20261214");                   // not charged
        p.prescription("P5", "1", "20261213");                   // not dispensed
        p.prescription("P6", "1", "20261213", 0, nullptr, "Y");  // left out of the dispensing list
        p.slip(5004, "20261214", 0, 0, 102);                     // slip not charged
        p.slip(5005, "20261201", 0, 0, 102);                     // older than the days back
        p.prescription("P7", "0", "20261201");
        s.commit();
    }
    const QString reg = S("(挂号日期:12月13日,挂号号:R1)");
    const QString uncorrected = S("有未更正的处方:12月14日西药处方,") + reg + S(";\r") + S("有未更正的医技单:12月14日\"CT\",") + reg + S(";\r");
    const QString refunds = S("有未退款的处方:12月14日西药处方,") + reg + S(";\r") + S("有未退款的医技单:12月13日\"CT\",") + reg + S(";\r");
    const QString unbilled = S("有未记帐的处方:12月14日西药处方,") + reg + S(";\r");
    const QString undispensed = S("有未发药的处方:12月13日西药处方,") + reg + S(";\r");
    // Slips not yet charged are listed with the ordering department, here 内科, and their entry ends
    // in a carriage return without the semicolon the other lists have. The pieces are kept apart
    // so that the cases below can join them in the order expected.
    const QString unbilledSlips = S("有未记帐的医技单:12月14日\"B超\"(内科),") + reg + S("\r");
    struct Case {
        const char* name;
        bool block, undispensed;
        QString warning, blocking;
    };
    // The second case moves the uncorrected part as a whole from the warning to the blocking text
    // and leaves the rest, refunds included, where it was. The third drops the dispensing list and
    // nothing else.
    const Case cases[] = {
        {"all warn", false, true, uncorrected + refunds + unbilled + undispensed + unbilledSlips, {}},
        {"uncorrected block", true, true, refunds + unbilled + undispensed + unbilledSlips, uncorrected},
        {"dispensing not checked", false, false, uncorrected + refunds + unbilled + unbilledSlips, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingListsQuery q;
        q.patientId = 501;
        q.today = QDate(2026, 12, 14);
        // Counting back from the 14th, five days reach the 9th for prescriptions and three days
        // the 11th for slips, so P7 and slip 5005, both of the 1st, fall out. Slip 5002 of the
        // 10th is too old as well, but its correction 5003 of the 13th is the one the list names.
        q.prescriptionDays = 5;
        q.slipDays = 3;
        q.uncorrectedBlock = c.block;
        q.undispensed = c.undispensed;
        const PendingLists lists = FindPendingLists(db(), q);
        EXPECT_EQ(lists.warning, c.warning);
        EXPECT_EQ(lists.blocking, c.blocking);
    }
}

// Under "M" uncorrected work refuses a clearing even with no warning; other work is asked about.
TEST_F(FeeSettlementTest, UncorrectedWorkBlocksUnderM)
{
    session::chargeParameters.settle.sfkyqztkcz = S("M");
    {
        db::SaveScope s(db());
        Pending p{*this};
        p.registration("20261213");
        // Slip 5000 was charged by the open bill 1001 and 5001 reverses it, which makes an
        // uncorrected slip. Nothing else is pending, so the refusal below happens with an empty
        // warning text.
        p.slip(5000, "20261214", 1001);
        p.slip(5001, "20261214", 0, 5000);
        s.commit();
    }
    load(501, SettleKind::Clear);
    const QString before = snapshot();
    ask.answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    EXPECT_EQ(texts(), QStringList{S("提示|该病人还有有未更正的医技单:12月14日\"CT\",(挂号日期:12月13日,挂号号:R1);\r"
                                     "请找相关医生解决,然后再进行操作")});
    EXPECT_EQ(snapshot(), before);

    // Deleting the correction and taking the bill number off slip 5000 turns it into an ordinary
    // slip not yet charged. The mode is still M, so the change from refusal to question comes from
    // the kind of work alone.
    committed(S("DELETE FROM YJ_YW0000 WHERE YJDJH0 = 5001"));
    committed(S("UPDATE YJ_YW0000 SET SFDJH0 = 0"));
    load(501, SettleKind::Clear);
    ask.answer(Answer::No);
    EXPECT_FALSE(confirm().settled);
    EXPECT_EQ(texts(), QStringList{S("提示信息|该病人有未记帐的医技单:12月14日\"CT\"(内科),(挂号日期:12月13日,挂号号:R1)\r是否继续?")});
}

// The settlement's own check of pending work (SF_SFTSWF): refused, asked about or let through, by
// the settlement kind and SF_SFKYQZTKCZ. The rows are older than the confirm's days back, so only
// this check sees them.
TEST_F(FeeSettlementTest, PendingItemsBeforeSettling)
{
    struct Case {
        const char* name;
        std::function<void(Pending&)> rows;
        SettleKind kind;
        const char* mode;
        std::vector<Answer> answers; // after the confirm's Yes
        const char* shown;           // caption|text of the last box
        bool settled;
        bool checked = true;         // SF_SFTSWF
        std::function<void(FeeSettlementTest&)> more = [](FeeSettlementTest&) {};
    };
    auto uncharged = [](Pending& p) { p.prescription("P4", "0", "20261213"); };
    // Both corrections reverse work charged by the open bill 1001 and so count as uncorrected. P1
    // is also a prescription not yet charged, which is why the questions that list uncharged work
    // name it twice. P0 has state 2, because state 1 is what the not-dispensed message reports.
    auto corrections = [](Pending& p) {
        p.prescription("P0", "2", "20261212", 1001);
        p.prescription("P1", "0", "20261213", 0, "P0");
        p.slip(5000, "20261212", 1001, 0, 101, "3");
        p.slip(5001, "20261213", 0, 5000, 101, "3");
    };
    // The first two cases have the same rows and kind and differ in SF_SFTSWF: switched off, the
    // settlement goes through; switched on, the cashier is asked once more and can stop it. A card
    // return gets an Ok box and no choice, while a clearing or a plain settlement with pending
    // work gets a question.
    const Case cases[] = {
        {"not checked", uncharged, SettleKind::Keep, "N", {}, "结算确认|确定要对病人进行费用结算吗?", true, false},
        {"settlement asks, No stops", uncharged, SettleKind::Keep, "N", {Answer::No}, "结算确认|该病人还有未记账的处方,,是否要结算!", false},
        {"card return lists each day",
         [](Pending& p) {
             p.prescription("P5", "1", "20261213");
             p.settledBill();
             p.slip(5002, "20261210", 1003, 0, 101, "3");
             p.slip(5003, "20261213", 0, 5002, 101, "3");
         },
         SettleKind::ReturnCard, "N", {Answer::Ok},
         "提示|该病人还有12月13日有未发药的西药处方,12月13日有未退款的影像医技项目,然后再进行退卡操作", false},
        {"card return under M names the registration days", corrections, SettleKind::ReturnCard, "M", {Answer::Ok},
         "提示|该病人还有挂号日期为12月10日未更正的西药处方,12月10日有未更正的检查医技项目,然后再进行退卡操作", false},
        {"clearing names the correction days", corrections, SettleKind::Clear, "N", {Answer::No},
         "结算确认|该病人还有未记账的处方,12月13日未更正的西药处方,12月13日有未更正的检查医技项目,,是否要结算!", false},
        {"plain settlement looks for corrections with SF_SFFYGZTS", corrections, SettleKind::Keep, "N", {Answer::No},
         "结算确认|该病人还有未记账的处方,12月10日未更正的西药处方,12月10日有未更正的检查医技项目,,是否要结算!", false, true,
         [](FeeSettlementTest&) { session::chargeParameters.settle.sffygzts = S("Y"); }},
        {"orders not carried out, Yes settles", [](Pending& p) { p.slip(5004, "20261213"); }, SettleKind::Clear, "N",
         {Answer::Yes}, "结算确认|该病人还有在CT、放射科,有未执行的检查医技项目,请找相关医生解决,是否要结算!", true},
        {"a transfer balance refuses a clearing", [](Pending&) {}, SettleKind::Clear, "N", {Answer::Ok},
         "警告|该病人还有转帐余额,系统不允许进行清帐或退卡", false, true,
         [](FeeSettlementTest& t) {
             // A clearing with 20 of transfer balance is refused while the total adjustment is not
             // allowed. No pending rows are seeded for this case, so the balance is the single
             // reason.
             session::chargeParameters.payments.allowTotalAdjust = false;
             t.committed(S("UPDATE SF_BRZHXX SET ZZYE00 = 20"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Removes what the previous case seeded, in the shared tables by key so that other
            // rows stay, then reopens the bills and restores the balances. Without this a second
            // registration 601 would be inserted and a settled case would leave the next one
            // nothing to settle.
            db::SaveScope s(db());
            for (const char* t : {"YF_MZCF00", "YJ_YW0000", "BM_ZLXMLB", "SF_BRJFB0"})
                w(S("DELETE FROM ") + QString::fromLatin1(t));
            w(S("DELETE FROM SF_BRXXB0 WHERE GHID00 = 601"));
            w(S("DELETE FROM BM_BMBM00 WHERE BMBH00 IN (10, 11)"));
            w(S("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (100, 101, 102)"));
            w(S("DELETE FROM XT_KSZXXM WHERE ZLXMID = 101"));
            w(S("DELETE FROM SF_BRFY00 WHERE DJH000 = 1003"));
            w(S("DELETE FROM SF_FYMX00 WHERE DJH000 = 1003"));
            w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
            w(S("UPDATE SF_BRZHXX SET XJYE00 = 100, ZZYE00 = 0, ZYE000 = 100"));
            Pending p{*this};
            // Registered on the 10th while the corrections are dated the 13th, so the day in a
            // message tells which of the two was used. A card return under M and a plain
            // settlement with SF_SFFYGZTS print the 10th; a clearing under N prints the 13th.
            p.registration("20261210");
            c.rows(p);
            s.commit();
        }
        session::chargeParameters.settle.sftswf = c.checked;
        session::chargeParameters.settle.sfkyqztkcz = QString::fromLatin1(c.mode);
        session::chargeParameters.settle.sffygzts = S("N");
        session::chargeParameters.payments.allowTotalAdjust = true;
        // Runs after the defaults, so a case can override them, and before load(), so that a
        // changed balance is already on the loaded account. It also comes before the snapshot,
        // which therefore includes the change.
        c.more(*this);
        load(501, c.kind);
        desk = RecordingDesk();
        const QString before = snapshot();
        ask.answer(Answer::Yes);
        for (Answer a : c.answers)
            ask.answer(a);
        const SettleOutcome out = confirm();
        EXPECT_EQ(out.settled, c.settled) << texts().join(u'\n').toStdString() << desk.calls.join(u'\n').toStdString();
        const QString shown = QString::fromUtf8(c.shown);
        // A settled case may show more boxes after the one of interest, so it is searched for in
        // the list. A refused case ends with its box, and that one has to be the last.
        if (c.settled)
            EXPECT_TRUE(texts().contains(shown)) << texts().join(u'\n').toStdString();
        else {
            EXPECT_EQ(texts().value(texts().size() - 1), shown);
            EXPECT_EQ(snapshot(), before);
        }
    }
    // The fixture's TearDown does not reset these three, so the test has to do it itself.
    session::chargeParameters.settle.sftswf = false;
    session::chargeParameters.settle.sffygzts = S("N");
    session::chargeParameters.payments.allowTotalAdjust = true;
}

// A shortfall is settled as arrears when the fee class allows it, and otherwise rolled back with
// the words that say what is missing; a negative balance before settling offers the deposit window
// first, outside the settlement's save.
TEST_F(FeeSettlementTest, ArrearsAllowedAndRefused)
{
    {
        db::SaveScope s(db());
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 10, ZYE000 = 10 WHERE BRID00 = 501"));
        s.commit();
    }
    // With the value 1 the patient's fee class 1 may run into arrears; with -1, used further down,
    // it may not. The parameter is set before load() in both halves.
    parameter("SF_FYJSSFYXQFJS", "1");
    load(501);
    ask.answer(Answer::Yes).answer(Answer::Yes);
    const SettleOutcome allowed = confirm();
    EXPECT_TRUE(allowed.settled);
    // The bills take 50.60 from 10.00, so 40.60 is short. Index 1 is the box after the settlement
    // question; the Yes given to it lets the account go down to -40.60.
    EXPECT_EQ(texts().value(1), S("结算提示信息|病人院内账户不足,至少需要补交金额:40.60元![是][否]继续结算？[是]结算并打印发票[否]取消结算！"));
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("-40.6"));

    {
        db::SaveScope s(db());
        w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 10, ZYE000 = 10 WHERE BRID00 = 501"));
        s.commit();
    }
    parameter("SF_FYJSSFYXQFJS", "-1");
    load(501);
    const QString before = snapshot();
    ask.answer(Answer::Yes).answer(Answer::Ok);
    const SettleOutcome refused = confirm();
    EXPECT_FALSE(refused.settled);
    // Unlike the checks that refuse before anything is booked, this refusal asks for the window to
    // be closed although nothing was settled. The snapshot below shows that the charge made inside
    // the save was taken back.
    EXPECT_TRUE(refused.closeWindow);
    EXPECT_EQ(texts().value(1), S("系统提示|病人账户出现负值,请向该病人补交金额: -40.60 元! "));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inSave());

    // Already negative: the deposit window is offered before the save; cancelled, it stops.
    {
        db::SaveScope s(db());
        w(S("UPDATE SF_BRZHXX SET XJYE00 = -5 WHERE BRID00 = 501"));
        s.commit();
    }
    load(501);
    desk = RecordingDesk();
    const QString negative = snapshot();
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    // The message says -5.00 and not -55.60, the figure after a charge of 50.60, so the question
    // came before the bills were charged. Without a topUp callback the deposit window counts as
    // cancelled and the settlement stops there.
    EXPECT_EQ(texts().value(1), S("系统提示|病人账户出现负值,请向该病人补交金额: -5.00 元! "));
    EXPECT_EQ(desk.calls, QStringList{S("takeDeposit:501")});
    EXPECT_EQ(snapshot(), negative);

    // A top-up that covers: the deposit window commits its own receipt, then the settlement runs.
    load(501);
    desk = RecordingDesk();
    // The callback plays the deposit window's own commit. It first checks that no save is open,
    // because a receipt written inside the settlement's save would be lost if the settlement were
    // rolled back later. Afterwards 95 - 50.60 leaves 44.40.
    desk.topUp = [this] {
        EXPECT_FALSE(db().inSave());
        db::SaveScope s(db());
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 95 WHERE BRID00 = 501"));
        s.commit();
    };
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_TRUE(confirm().settled);
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("44.4"));
}

// A 200.00 guarantee lets the settlement take the deposit to -200.00 without a question; one fen
// more is refused where the fee class may not owe. After its cancel the account owes nothing.
TEST_F(FeeSettlementTest, AGuaranteeCoversTheSettlementDownToItsAmount)
{
    parameter("SF_FYJSSFYXQFJS", "-1");
    qint64 grant = 0;
    {
        db::SaveScope s(db());
        tables::Guarantees::Grant g;
        g.patientId = 501;
        g.classId = 1;
        g.amount = sm("200");
        g.kind = S("1");
        // The end date lies far ahead, so the guarantee is still valid on the test's day.
        g.endDate = S("20991231");
        grant = tables::Accounts::grantArrears(db(), g);
        s.commit();
    }
    // The open bills take 50.60 from the cash.
    const struct {
        const char* cash;
        bool settled;
        const char* after;
    } cases[] = {{"-149.40", true, "-200"}, {"-149.41", false, "-149.41"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        {
            db::SaveScope s(db());
            w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
            w(S("UPDATE SF_BRZHXX SET XJYE00 = :c, ZZYE00 = 0, ZYE000 = :c WHERE BRID00 = 501"), {{S("c"), sm(c.cash)}});
            s.commit();
        }
        load(501);
        desk = RecordingDesk();
        ask.answer(Answer::Yes).answer(Answer::Ok);
        EXPECT_EQ(confirm().settled, c.settled) << texts().join(u'\n').toStdString();
        EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm(c.after));
        // The balance is negative before the settlement in both cases, yet the deposit window is
        // not offered: the guarantee covers that debt, so the check made before settling passes.
        EXPECT_TRUE(desk.calls.filter(S("takeDeposit")).isEmpty());
        if (!c.settled) {
            EXPECT_EQ(texts().value(texts().size() - 1), S("系统提示|病人账户出现负值,请向该病人补交金额: -200.01 元! "));
        }
    }
    {
        db::SaveScope s(db());
        // Takes back the grant by the number grantArrears returned. The allowed arrears YXQFJE on
        // the account then have to be zero again, so the guarantee leaves no trace in the limit.
        ASSERT_TRUE(tables::Accounts::withdrawArrears(db(), grant, 1001, S("王收费")));
        s.commit();
    }
    EXPECT_EQ(money(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
}

// Clearing and card return pay out what is left after the settlement, each refund committed.
TEST_F(FeeSettlementTest, ClearingAndCardReturnRefundTheBalances)
{
    for (SettleKind kind : {SettleKind::Clear, SettleKind::ReturnCard}) {
        SCOPED_TRACE(int(kind));
        {
            db::SaveScope s(db());
            w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
            // After the bills take 50.60 from the cash, 49.40 is left there and 20.50 in the
            // transfer balance, together the 69.90 expected as refunded. The old payment rows are
            // deleted so that the second round finds two refunds again, not four.
            w(S("UPDATE SF_BRZHXX SET XJYE00 = 100, ZZYE00 = 20.5, ZYE000 = 120.5 WHERE BRID00 = 501"));
            w(S("UPDATE IC_YHXX00 SET ICKLB0 = '0'"));
            w(S("DELETE FROM SF_BRJFB0"));
            s.commit();
        }
        load(501, kind);
        session::chargeParameters.operatorPrinting.printDepositRefundSlip = S("Y");
        desk = RecordingDesk();
        // Yes answers the settlement question and Ok the box asking for the refund paper, which
        // appears because the refund slip was switched on above.
        ask.answer(Answer::Yes).answer(Answer::Ok);
        const SettleOutcome out = confirm();
        ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
        EXPECT_EQ(texts().value(1), S("打印提示|请准备好打印机,放入退款单!"));
        // A slip for each refund: the method, the amount, its receipt row and the balance left.
        const QStringList slips = desk.calls.filter(S("refundSlip:"));
        ASSERT_EQ(slips.size(), 2) << desk.calls.join(u'\n').toStdString();
        const db::ResultSet docs = db().query(S("SELECT DJH000 FROM SF_BRJFB0 ORDER BY DJH000"));
        ASSERT_EQ(docs.size(), 2);
        // Cash is paid out before the transfer balance, and each slip shows what was left after
        // its own refund: 0 cash and 20.5 transfer on the first, 0 and 0 on the second. The
        // payment row number on the slip ties the paper to the record.
        EXPECT_EQ(slips, (QStringList{S("refundSlip:现金|陈志强|BL501|49.4|||||") + docs[0].str(u"DJH000") + S("|0|20.5||"),
                                      S("refundSlip:转账|陈志强|BL501|20.5|||||") + docs[1].str(u"DJH000") + S("|0|0||")}));
        EXPECT_EQ(out.refunded, sm("69.9"));
        EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
        EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
        const db::ResultSet refunds = db().query(S("SELECT JFJE00, ZFFSMC, JFBZ00 FROM SF_BRJFB0 ORDER BY DJH000"));
        ASSERT_EQ(refunds.size(), 2);
        // Refunds are stored as negative payments, so the amounts here have the opposite sign to
        // those on the slips.
        EXPECT_EQ(refunds[0].money(u"JFJE00"), sm("-49.4"));
        EXPECT_EQ(refunds[0].str(u"ZFFSMC"), S("现金"));
        EXPECT_EQ(refunds[1].money(u"JFJE00"), sm("-20.5"));
        EXPECT_EQ(refunds[1].str(u"ZFFSMC"), S("转账"));
        EXPECT_EQ(refunds[1].str(u"JFBZ00"), S("1"));
        EXPECT_EQ(desk.printedAs, QStringList{kind == SettleKind::Clear ? S("N(清账)") : S("Y(退卡)")});
    }
}

// A card return the cashier stops at the last question leaves nothing behind: the plain
// settlement confirmed next in the same window prints its invoice as a plain one.
TEST_F(FeeSettlementTest, AStoppedCardReturnDoesNotMarkTheNextInvoice)
{
    committed(S("UPDATE IC_YHXX00 SET ICKLB0 = '0'"));
    load(501, SettleKind::ReturnCard);
    ask.answer(Answer::No);
    ASSERT_FALSE(confirm().settled);
    // The same account object is used again without load(), because the point is what the stopped
    // attempt leaves in it. A fresh account would hide a mark that had stayed behind.
    account->form().kind = SettleKind::Keep;
    ask.answer(Answer::Yes);
    const SettleOutcome out = confirm();
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
    EXPECT_EQ(desk.printedAs, QStringList{S("N")});
}

// With card recycling switched on a card return settles; the card is then offered to recycling,
// which refuses a card that is not void or returned with its own warning.
TEST_F(FeeSettlementTest, ACardReturnSettlesWithCardRecyclingOn)
{
    committed(S("UPDATE IC_YHXX00 SET ICKLB0 = '0'"));
    committed(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_ICKZDHSXK', 'Y', '999')"));
    // The parameter row is committed before this object is built on the connection. The fixture's
    // TearDown drops the object again, so recycling does not stay on for other tests.
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("4"));
    load(501, SettleKind::ReturnCard);
    account->form().cardNo = S("C501");
    ask.answer(Answer::Yes).answer(Answer::Ok);
    const SettleOutcome out = confirm();
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
    EXPECT_FALSE(desk.calls.join(u'\n').contains(S("就诊卡回收")));
    // The warning comes from the recycling step after the settlement and does not undo it: the
    // outcome is settled, and the desk recorded no failure form for the recycling.
    EXPECT_EQ(ask.last().text, S("在数据库中不存在此IC卡,请插入需要回收的卡。"));
}

// A clearing keeps the account's held amount (TYJE00) back once, from the cash first and then
// from the transfer; a balance the hold covers is not refunded, never refunded as zero or below.
TEST_F(FeeSettlementTest, AClearingRefundsOnlyWhatIsLeftAboveTheHeldAmount)
{
    struct Case {
        const char* held;
        const char* cash;     // refunded, empty: none
        const char* transfer; // refunded, empty: none
    };
    // With 49.4 in cash and 20.5 in transfer, a hold of 10 leaves 39.4 of the cash. A hold of 60
    // uses up the cash, and its remaining 10.6 comes off the transfer, leaving 9.9. At 49.4 the
    // cash part is exactly zero and no row is written for it. A negative hold holds nothing back.
    const Case cases[] = {
        {"0", "49.4", "20.5"},  {"10", "39.4", "20.5"}, {"49.4", "", "20.5"},
        {"60", "", "9.9"},      {"69.9", "", ""},       {"80", "", ""},
        {"-30", "49.4", "20.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        {
            db::SaveScope s(db());
            w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
            w(S("UPDATE SF_BRZHXX SET XJYE00 = 100, ZZYE00 = 20.5, ZYE000 = 120.5, TYJE00 = :held WHERE BRID00 = 501"),
              {{S("held"), sm(c.held)}});
            w(S("DELETE FROM SF_BRJFB0"));
            s.commit();
        }
        load(501, SettleKind::Clear);
        desk = RecordingDesk();
        ask.answer(Answer::Yes);
        const SettleOutcome out = confirm();
        ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
        QStringList refunds;
        for (const db::Row& r : db().query(S("SELECT ZFFSMC, JFJE00 FROM SF_BRJFB0 ORDER BY DJH000")))
            refunds << r.str(u"ZFFSMC") + S(":") + (-r.money(u"JFJE00")).plainText();
        QStringList expected;
        if (*c.cash)
            expected << S("现金:") + QString::fromLatin1(c.cash);
        if (*c.transfer)
            expected << S("转账:") + QString::fromLatin1(c.transfer);
        EXPECT_EQ(refunds, expected);
        // What stays on the account is the hold, counted as zero when negative and limited to the
        // 69.9 that was there. For 60 this leaves 60, for 80 it leaves 69.9, and for -30 nothing.
        const Money held = sm(c.held) > Money() ? sm(c.held) : Money();
        EXPECT_EQ(money(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 501")), std::min(held, sm("69.9")));
    }
}

// A database error inside either procedure leaves the account as the last commit left it; the
// refunds of a clearing go together: a transfer refund that fails takes the cash refund back.
TEST_F(FeeSettlementTest, AnErrorInsideAProcedureLeavesTheAccountAsItWas)
{
    struct Case {
        const char* name;
        const char* procedure;
        SettleKind kind;
        bool settled;
        int failingCall;   // the call of the procedure that fails
        bool refuse;       // with as_YHMSG0 rather than an error
        const char* form;
    };
    // The refunds call SP_SF_BRZHXX once for the cash and once for the transfer, in that order, so
    // failingCall picks which of them breaks. The settlement procedure runs earlier; with that one
    // failing nothing is settled, while in the refund cases the settlement itself stands.
    const Case cases[] = {
        {"settlement procedure", "SP_SF_BRFY00_JS0000", SettleKind::Keep, false, 1, false, "form:操作失败|系统操作失败!"},
        {"cash refund", "SP_SF_BRZHXX", SettleKind::Clear, true, 1, false, "form:操作失败|系统操作失败!"},
        {"transfer refund", "SP_SF_BRZHXX", SettleKind::Clear, true, 2, false, "form:操作失败|系统操作失败!"},
        {"transfer refund refused", "SP_SF_BRZHXX", SettleKind::ReturnCard, true, 2, true,
         "form:病人退款操作失败,请稍侯再试!|退款被拒绝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            db::SaveScope s(db());
            w(S("UPDATE IC_YHXX00 SET ICKLB0 = '0'"));
            w(S("UPDATE SF_BRFY00 SET JZDH00 = 0"));
            w(S("UPDATE SF_BRZHXX SET XJYE00 = 100, ZZYE00 = 20.5, ZYE000 = 120.5 WHERE BRID00 = 501"));
            s.commit();
        }
        const auto original = db::findProcedure(QString::fromLatin1(c.procedure));
        ASSERT_TRUE(original);
        db::ProcedureDef failing = *original;
        // The count is shared through a pointer because the lambda is copied along with the
        // procedure definition. A plain captured number would be counted separately in each copy.
        auto calls = std::make_shared<int>(0);
        failing.body = [original, calls, c](db::ProcCall& call) {
            // The original body runs before the failure, so the procedure has already written its
            // rows and the rollback has something to undo.
            original->body(call);
            if (++*calls != c.failingCall)
                return;
            // Two ways to fail: a refusal handed back through the call, whose words reach the
            // cashier in the form, and a thrown database error, which shows the general failure
            // text.
            if (c.refuse)
                call.refuse(S("退款被拒绝"));
            else
                throw db::DbError::refusal(S("注入的错误"), call.str(S("AD_BRID00")));
        };
        db::registerProcedure(failing);
        load(501, c.kind);
        const QString before = snapshot();
        ask.answer(Answer::Yes);
        const SettleOutcome out = confirm();
        db::registerProcedure(*original);
        EXPECT_FALSE(db().inSave());
        EXPECT_EQ(desk.calls.filter(QString::fromUtf8(c.form)).size(), 1) << desk.calls.join(u'\n').toStdString();
        // Zero also when the second refund fails: the cash refund shares its save with the
        // transfer refund and is taken back, so the outcome must not report it as paid.
        EXPECT_EQ(out.refunded, Money());
        if (!c.settled) {
            EXPECT_EQ(snapshot(), before);
        } else {
            // The settlement stays committed; neither refund wrote anything.
            EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("49.4"));
            EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("20.5"));
            EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRJFB0")), S("0"));
        }
        // Cleared after each case because the form is expected exactly once; three of the cases
        // expect the same text.
        desk = RecordingDesk();
    }
}

// Two PostgreSQL stations settle one account at once: the second waits for the first's account
// lock, then finds nothing open; the balance is charged once.
TEST_F(FeeSettlementTest, TwoStationsSettleOneAccountAtOnce)
{
    // The test needs two writers with open saves at the same time, one waiting for the other's
    // lock, so it runs on PostgreSQL only.
    if (!db().dialect().isPostgres())
        GTEST_SKIP() << "one writer at a time on the embedded file";
    std::atomic<int> stage{0}; // 1 second station loaded, 2 first station inside its save
    const auto original = db::findProcedure(S("SP_SF_BRFY00_JS0000"));
    ASSERT_TRUE(original);
    db::Connection* first = &db();
    db::ProcedureDef slow = *original;
    slow.body = [original, first, &stage](db::ProcCall& call) {
        original->body(call);
        // The procedure is registered for both stations, so the connection tells them apart. Only
        // the first sleeps, after its bookings and still inside its save, which keeps its locks
        // held while the second station runs into them.
        if (&call.db() == first) {
            stage = 2;
            QThread::msleep(1500); // the second station reaches the account's lock meanwhile
        }
    };
    db::registerProcedure(slow);

    RecordingDesk secondDesk;
    YesAsk secondAsk;
    // Starts as true so that the check for false passes only if the second station really finished
    // its confirm.
    bool secondSettled = true;
    std::thread second([&] {
        // The second station has its own connection, account, dialogs and desk, so the two threads
        // meet only in the database and in the stage counter.
        auto c = test::database().connect(S("Second"));
        SettlementAccount other(*c, session::loggedInOperator());
        loadAccount(other, 501);
        // Set after loading, and the first station waits for it. The second station therefore
        // holds an account that still shows both bills as open, and has to discover under the lock
        // that they are gone.
        stage = 1;
        while (stage < 2)
            QThread::msleep(10);
        FeeSettlement s(*c, other, secondAsk, secondDesk);
        secondSettled = s.confirm().settled;
    });
    while (stage < 1)
        QThread::msleep(10);
    load(501);
    ask.answer(Answer::Yes);
    const SettleOutcome out = confirm();
    // Joined before the checks and before the procedure is put back: the thread uses local
    // variables by reference, and secondSettled may be read only after it has ended.
    second.join();
    db::registerProcedure(*original);

    EXPECT_TRUE(out.settled);
    EXPECT_FALSE(secondSettled);
    EXPECT_EQ(secondDesk.calls, QStringList{S("form:操作失败|该病人没有需要结算的费用!")});
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_JZB000")), S("1"));
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("49.4"));
    EXPECT_EQ(text(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")), S("0000102"));
}

// The child station of the test below: it settles patient 501 and, once the settlement procedure
// has booked the bills and charged the account inside the open save, waits there to be killed.
const char* SettleCrashReadyFileEnv = "HIS_SETTLE_CRASH_READY_FILE";
const char* SettleCrashDatabaseEnv = "HIS_SETTLE_CRASH_DATABASE";

TEST(FeeSettlementCrashChild, DISABLED_SettlesAndWaitsInsideTheSave)
{
    const QString readyFile = qEnvironmentVariable(SettleCrashReadyFileEnv);
    // The DISABLED_ prefix keeps this out of ordinary runs. If disabled tests are included by
    // hand, the unset variable makes it skip instead of waiting inside a save.
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by FeeSettlementTest only";
    session::gOperatorId = Operator;
    session::chargeParameters.numberBooks.autoReceiptNo = S("1");
    session::chargeParameters.operatorPrinting.printSettlementMode = S("N");
    // Opens the parent's database at the path or name passed in the environment. This is a plain
    // TEST without the fixture, so the operator and the parameters a settlement reads are set by
    // hand above.
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(SettleCrashDatabaseEnv)));
    const auto original = db::findProcedure(S("SP_SF_BRFY00_JS0000"));
    ASSERT_TRUE(original);
    db::ProcedureDef waiting = *original;
    waiting.body = [original, readyFile](db::ProcCall& call) {
        original->body(call);
        // Written under another name and renamed when complete, so the parent cannot see the ready
        // file before its content is there.
        QFile ready(readyFile + S(".part"));
        if (!ready.open(QIODevice::WriteOnly))
            std::abort();
        // Counted on the connection that holds the open save, which sees its own uncommitted
        // bookings. The parent expects 0 open bills here and finds 2 again after the kill.
        ready.write("open " + call.db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0")).toString().toUtf8() + '\n');
        ready.close();
        QFile::rename(readyFile + S(".part"), readyFile);
        // Long enough for the parent to kill the process at this point. Should that not happen,
        // the process ends by itself without a commit.
        QThread::sleep(120);
        std::abort(); // never reaches the commit
    };
    db::registerProcedure(waiting);
    SettlementAccount account(*c, session::loggedInOperator());
    loadAccount(account, 501);
    YesAsk ask;
    RecordingDesk desk;
    FeeSettlement(*c, account, ask, desk).confirm();
    FAIL() << "the settlement ended instead of waiting: " << (ask.shown + desk.calls).join(u'\n').toStdString();
}

TEST_F(FeeSettlementTest, AStationKilledInsideTheSettlementLeavesTheAccountAsItWas)
{
    const QString before = snapshot();
    test::ChildStation child("FeeSettlementCrashChild.*", SettleCrashReadyFileEnv, SettleCrashDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    EXPECT_EQ(child.readyText(), S("open 0\n")) << "inside its save the child had booked both bills";

    auto fresh = test::database().connect(S("Fresh"));
    if (fresh->dialect().isPostgres())
        fresh->query(S("SELECT set_config('lock_timeout', '10s', false)"));
    // Read over a new connection, so the result comes from what the database kept after the kill
    // and not from anything the fixture's connection already held.
    EXPECT_EQ(fresh->queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0")).toInt(), 2);
    EXPECT_EQ(fresh->queryValue(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 501")).toMoney(), sm("100"));
    fresh.reset();
    EXPECT_EQ(snapshot(), before);

    // The next settlement takes the very invoice number the child had taken.
    load(501);
    ask.answer(Answer::Yes);
    EXPECT_TRUE(confirm().settled);
    // The number came back with the rollback. The query names no row because the one receipt in
    // the table is the one just written.
    EXPECT_EQ(text(S("SELECT PJXH00 FROM SF_PJSYQK")), S("0000101"));
}

// The wallet legs: the fee window's account bill held the wallet's 30.00 back on the deposit
// account (TYJE00) and took the deposit from 100.00 to 80.00.
class SettlementWalletTest : public FeeSettlementTest {
public:
    void SetUp() override
    {
        FeeSettlementTest::SetUp();
        interfaces::setCardLibrary(&card);
        session::chargeParameters.payments.useEWallet = S("1");
        session::gHospitalId = S("100001");
        session::gEWalletLogDir = workstation::folder() + u'/';
        // The negative TYJE00 is the wallet's reserve of 30.00, and the balance is lowered to 80.
        // balanceBeforeCharge is set after load(), which builds a new form and would lose it. The
        // charge took 100 - 80 = 20 from the deposit, the amount the top-up tests expect from the
        // wallet.
        committed(S("UPDATE SF_BRZHXX SET ZYE000 = 80, TYJE00 = -30 WHERE BRID00 = 501"));
        load(501);
        account->form().balanceBeforeCharge = sm("100");
    }
    void TearDown() override
    {
        // The library pointer refers to the card member, so it is cleared before the fixture is
        // destroyed.
        interfaces::setCardLibrary(nullptr);
        session::chargeParameters.payments.useEWallet = S("0");
        session::gEWalletLogDir.clear();
        FeeSettlementTest::TearDown();
    }
    // Uses a FeeSettlement of its own, as separate from the later confirm as the two steps are in
    // use. What the top-up leaves open passes to confirm through walletTopUpAmount on the shared
    // account form.
    void topUp(const char* amount)
    {
        FeeSettlement s(db(), *account, ask, desk);
        s.TopUpFromEWallet(sm(amount));
    }
    QStringList records() { return interfaces::WalletRecovery().records(); }
    int count(const char* sql) { return text(QString::fromUtf8(sql)).toInt(); }

    test::WalletCard card;
};

// The wallet top-up's deposit document belongs to the settlement that follows it; a settlement
// without a top-up ties no document.
TEST_F(SettlementWalletTest, TheTopUpsDocumentIsTiedToTheSettlement)
{
    ask.answer(Answer::Ok);
    topUp("30");
    const QString doc = text(S("SELECT MAX(DJH000) FROM SF_BRJFB0 WHERE BRID00 = 501"));
    ASSERT_FALSE(doc.isEmpty());
    // The document starts without a settlement number, since the top-up is committed before any
    // settlement exists. The confirm then writes its own number into it.
    EXPECT_EQ(text(S("SELECT JZDH00 FROM SF_BRJFB0 WHERE DJH000 = ") + doc), S("0"));
    ask.answer(Answer::Yes);
    const SettleOutcome out = confirm();
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString();
    EXPECT_EQ(text(S("SELECT JZDH00 FROM SF_BRJFB0 WHERE DJH000 = ") + doc), QString::number(out.settlementNo));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JZDH00 <> 0"), 1);
}

// Only what the deposit fell short is taken: 20.00 of the 30.00, credited and debited together
// to the fen; the reserve is released and no record stays.
TEST_F(SettlementWalletTest, TheTopUpTakesTheShortfallFromTheWallet)
{
    ask.answer(Answer::Ok);
    topUp("30");
    // The card counts in fen, so 20.00 arrives as 2000. The journal row below keeps the same unit,
    // while the account balance is in yuan.
    EXPECT_EQ(card.purchases, std::vector<int>{2000});
    EXPECT_EQ(account->form().walletTopUpAmount, Money());
    EXPECT_EQ(money(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("20"));
    EXPECT_EQ(account->form().transferBalance, S("20.00"));
    const db::ResultSet journal = db().query(S("SELECT * FROM SF_DZQBLS"));
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal.first().str(u"JYJE00"), S("2000"));
    EXPECT_EQ(journal.first().str(u"JFLBMC"), S("门诊预交金"));
    EXPECT_EQ(journal.first().str(u"DJH000"), text(S("SELECT MAX(DJH000) FROM SF_BRJFB0 WHERE BRID00 = 501")));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_FALSE(db().inSave());

    // A charge the deposit covered: the reserve goes back, nothing is taken.
    committed(S("UPDATE SF_BRZHXX SET TYJE00 = -30 WHERE BRID00 = 501"));
    load(501);
    // The balance before the charge is now lower than the one on the account, so the deposit did
    // not fall short. The purchase count stays at 1, and the reserve is released all the same.
    account->form().balanceBeforeCharge = sm("50");
    topUp("30");
    EXPECT_EQ(card.purchases.size(), 1u);
    EXPECT_EQ(money(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
}

// A card that refuses the top-up takes nothing and credits nothing; the amount waits for the
// settlement, which takes it (credit and debit together) before the deposit question. A card
// that refuses there stops the settlement with nothing written.
TEST_F(SettlementWalletTest, ARefusedTopUpIsTakenBeforeSettling)
{
    card.refuse = 27;
    ask.answer(Answer::Ok);
    topUp("30");
    EXPECT_EQ(ask.last().text, S("27:电子钱包余额不足"));
    // The card refused, so the 20.00 stays on the form for the settlement to collect. The reserve
    // on the account is released regardless, which the next line checks, and the transfer balance
    // shows that nothing was credited.
    EXPECT_EQ(account->form().walletTopUpAmount, sm("20"));
    EXPECT_EQ(money(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 0);
    EXPECT_TRUE(records().isEmpty());

    // The negative cash would normally bring up the deposit window. Since the wallet amount is
    // collected earlier and the card still refuses, the empty list of desk calls proves the order
    // of the two steps.
    committed(S("UPDATE SF_BRZHXX SET XJYE00 = -5 WHERE BRID00 = 501"));
    account->form().cashBalance = S("-5");
    const QString before = snapshot();
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(desk.calls.isEmpty()) << "stopped before the deposit window";
    EXPECT_EQ(account->form().walletTopUpAmount, sm("20"));

    card.refuse = 0;
    // The card now accepts, and the 20.00 goes to the transfer balance. The cash stays at -5, so
    // the deposit window is offered next, counts as cancelled and stops the settlement. The
    // wallet's credit remains, having been committed before.
    ask.answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    EXPECT_EQ(texts().last(), S("系统提示|病人账户出现负值,请向该病人补交金额: -5.00 元! "));
    // One purchase in total: the two refused attempts are not among them, and the accepted amount
    // was taken once.
    EXPECT_EQ(card.purchases, std::vector<int>{2000});
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("20"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 1);
    EXPECT_EQ(account->form().walletTopUpAmount, Money());
    EXPECT_EQ(desk.calls, QStringList{S("takeDeposit:501")});
    EXPECT_TRUE(records().isEmpty());
}

// A station that died between the top-up's commit and the removal of its record: the recovery
// finds the deposit payment journalled and credits nothing more.
TEST_F(SettlementWalletTest, ACommittedTopUpLeftWithItsRecordIsCreditedOnce)
{
    ask.answer(Answer::Ok);
    topUp("30");
    ASSERT_EQ(card.purchases.size(), 1u);
    // Rebuilds by hand the record a station leaves when it dies before removing it. The document
    // number is taken from the journal row, so the recovery can recognise the payment as already
    // credited.
    interfaces::WalletPayment p;
    p.holder.patientId = 501;
    p.holder.name = S("陈志强");
    p.documentNo = text(S("SELECT DJH000 FROM SF_DZQBLS")).toLongLong();
    p.amountFen = 2000;
    p.date = S("20261214");
    p.time = S("093000");
    p.journalClass = S("门诊预交金");
    p.purchase.JYJSQ0 = 1;
    interfaces::WalletRecovery recovery;
    recovery.debited(recovery.before(p), p);

    // Yes lets the recovery go ahead and Ok closes the message that the payment was already
    // credited. The record is removed as well, so the question does not return.
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_TRUE(recovery.recover(ask, db(), Operator, S("收费员")));
    EXPECT_EQ(ask.last().text, S("该笔费用已充值过！电子钱包流水表单据号=") + QString::number(p.documentNo));
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("20"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 1);
    EXPECT_TRUE(records().isEmpty());
}

const char* TopUpReadyEnv = "HIS_TOPUP_CRASH_READY_FILE";
const char* TopUpDatabaseEnv = "HIS_TOPUP_CRASH_DATABASE";
const char* TopUpFolderEnv = "HIS_TOPUP_CRASH_FOLDER";

// The wallet's box comes after the card's debit and before the journal and the commit: the
// station dies there.
class DyingAsk : public Ask {
public:
    explicit DyingAsk(QString readyFile) : m_readyFile(std::move(readyFile)) {}
    Answer message(const QString&, const QString&, Icon, Buttons, Answer) override
    {
        // The file stays empty: its existence is the whole signal, so it needs no rename as in the
        // other child, whose content is read.
        QFile ready(m_readyFile);
        ready.open(QIODevice::WriteOnly);
        ready.close();
        QThread::sleep(120);
        std::abort();
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }

private:
    QString m_readyFile;
};

// The killed station (run only by the test below): the fee window's top-up of patient 501.
TEST(TopUpCrashChild, DISABLED_DiesAfterTheDebit)
{
    const QString readyFile = qEnvironmentVariable(TopUpReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by SettlementWalletTest only";
    // The connection is registered under its name, not merely opened, so code that fetches His_DB
    // by name gets this database as well. No fixture has set that up in the child process.
    db::addConnection(db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(TopUpDatabaseEnv))));
    db::Connection& c = db::connection(S("His_DB"));
    session::gOperatorId = Operator;
    session::chargeParameters.payments.useEWallet = S("1");
    session::gEWalletLogDir = qEnvironmentVariable(TopUpFolderEnv);
    test::WalletCard card;
    interfaces::setCardLibrary(&card);
    SettlementAccount a(c, session::loggedInOperator());
    loadAccount(a, 501);
    a.form().balanceBeforeCharge = sm("100");
    DyingAsk ask(readyFile);
    RecordingDesk desk;
    // Ends inside the dialog in DyingAsk. If the top-up returned without showing a box, the abort
    // below would end the child without a ready file.
    FeeSettlement(c, a, ask, desk).TopUpFromEWallet(sm("30"));
    std::abort();
}

// Killed after the debit: the credit died with the save, the record stays, and the recovery
// credits the 20.00 once.
TEST_F(SettlementWalletTest, AKillAfterTheDebitIsCreditedOnce)
{
    // The child writes its wallet record into this folder, so the recovery further down, which
    // runs in the parent, finds it. The variable is set before the child starts so that it is
    // inherited.
    qputenv(TopUpFolderEnv, session::gEWalletLogDir.toUtf8());
    test::ChildStation child("TopUpCrashChild.*", TopUpReadyEnv, TopUpDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money());
    // The reserve was released by a commit made before the debit, so it survives the kill, while
    // the credit was still in the open save and did not.
    EXPECT_EQ(money(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 501")), Money()) << "the reserve went back on its own";
    ASSERT_EQ(records().size(), 1);

    interfaces::WalletRecovery recovery;
    ask.answer(Answer::Yes);
    EXPECT_TRUE(recovery.recover(ask, db(), Operator, S("收费员")));
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("20"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBYCJL"), 1);
    EXPECT_TRUE(records().isEmpty());
    // Run again with no further answer queued: the record is gone, so the recovery has nothing to
    // do and the balance stays at 20.
    EXPECT_TRUE(recovery.recover(ask, db(), Operator, S("收费员")));
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 501")), sm("20"));
}

// A returned residents' health card: without the citizen-card service nothing is settled; with it
// the patient's card row moves to the service's new number and the old number is a blank card again.
TEST_F(FeeSettlementTest, AReturnedHealthCardIsRenumbered)
{
    // Makes C501 count as a residents' health card, as its first two characters match the prefix.
    // The length is a separate setting and has to agree with the text.
    session::gHealthCardPrefix = S("C5");
    session::gHealthCardPrefixLen = 2;
    load(501, SettleKind::ReturnCard);
    account->form().cardNo = S("C501");
    const QString before = snapshot();
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(confirm().settled);
    EXPECT_TRUE(texts().last().endsWith(S("|提交数据中心失败，请重试！"))) << texts().join(u'\n').toStdString();
    EXPECT_EQ(snapshot(), before);
    // The snapshot does not cover card rows, so the card is checked by itself: it still belongs to
    // the patient after the refusal.
    EXPECT_EQ(text(S("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'C501'")), S("501"));

    const QString library = libs::libraryPath(S("SMK_DLL.dll"));
    // QFile::copy does not overwrite an existing file, so one left at the target is removed first.
    // The copied library takes its answers from the file written below, here the new card number
    // JM0001.
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(S(HIS_SMK_LIB), library));
    QFile ini(workstation::filePath(S("SMK_DLL.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ANSWERS]\r\nNewCardNo=JM0001\r\n");
    ini.close();
    load(501, SettleKind::ReturnCard);
    account->form().cardNo = S("C501");
    ask.answer(Answer::Yes);
    ASSERT_TRUE(confirm().settled) << texts().join(u'\n').toStdString();
    EXPECT_EQ(text(S("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'JM0001'")), S("501"));
    EXPECT_EQ(text(S("SELECT ICKNBH FROM IC_YHXX00 WHERE ICKH00 = 'JM0001'")), S("JM0001"));
    // Reads three columns in one text: state 0, kind 0 and a dash for the patient, because a null
    // would otherwise turn the whole joined value into null.
    EXPECT_EQ(text(S("SELECT ZT0000 || '/' || ICKLB0 || '/' || COALESCE(CAST(BRID00 AS TEXT), '-') FROM IC_YHXX00 WHERE ICKH00 = 'C501'")),
              S("0/0/-"));
    // The prefix settings are global and not reset by the fixture, so they go back here; otherwise
    // C501 would count as a health card in later tests too.
    session::gHealthCardPrefix = S("N");
    session::gHealthCardPrefixLen = 0;
}

} // namespace
} // namespace his::settle
