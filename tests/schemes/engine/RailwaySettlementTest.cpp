#include "charge/engine/FeeBill.h"
#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/RailwaySettlement.h"
#include "schemes/engine/RailwayVisit.h"
#include "session/RailwayInsurance.h"
#include "support/CentreLedgers.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/RailwayBridgeStandIn.h"
#include "support/ScriptedAnswers.h"
#include "support/Stations.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace his;
using namespace his::schemes;

namespace {

const session::Operator RailCashier{7001, S("收费员甲"), 10, S("SF7001")};

// The centre's answer to function 4 (ordinary 130201, chronic 130504): the fund rows of function 5
// and the account row of function 6, as "code:amount" pairs.
QString railSettleScript(const QStringList& funds, const QString& accountRows = S("1"), const QString& reversal = S("1"))
{
    QString body;
    body += S("fundinfo.Rows=%1\n").arg(funds.size());
    for (int i = 0; i < funds.size(); ++i) {
        const QStringList f = funds[i].split(u':');
        body += S("fundinfo.Row%1=fund_id=%2|fund_name=基金|real_pay=%3|serial_no=%4\n")
                    .arg(i + 1)
                    .arg(f.value(0), f.value(1), i == 0 ? S("GT-SER-1") : QString());
    }
    body += S("acctinfo.Rows=%1\n").arg(accountRows);
    if (accountRows != u"0")
        body += S("acctinfo.Row1=last_balance=820.40|acct_pay=36.00|cash_pay=0|total_pay=36\n");
    return S("[FUNC:130201]\nAnswer=1\n") + body + S("[FUNC:130504]\nAnswer=1\n") + body + S("[FUNC:160104]\nAnswer=1\n") +
           body + S("[FUNC:130204]\nAnswer=%1\n").arg(reversal);
}

RailwayExchangeInput railInput(const char* type, const char* total)
{
    RailwayExchangeInput in;
    in.patientId = 800761;
    in.patientName = S("李铁");
    in.cardNo = S("8800123");
    in.idCardNo = S("440102196505051234");
    in.insuranceNo = S("GTB0001");
    in.medicalType = QString::fromLatin1(type);
    in.kind = in.medicalType == u"13" ? S("广铁门慢") : in.medicalType == u"16" ? S("广铁门特") : S("广铁普通");
    in.diagnosisCode = S("J06");
    in.specialDisease = S("M001");
    in.balanceText = S("856.4");
    in.doctorBadgeNo = S("D100");
    in.doctorName = S("王医生");
    in.treatingDoctor = 100;
    in.windowTotal = *Money::parse(QString::fromLatin1(total));
    in.now = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5));
    in.rows = {{S("0"), S("WB01"), S("血常规"), {}, {}, {}, S("2026-12-16"), {}, S("18"), S("0"), S("18.00"), S("0"), S("9001")}};
    return in;
}

class RailwaySettlementTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        session::resetRailwayInsurance();
        ASSERT_TRUE(test::installRailwayBridge(railSettleScript({S("001:60.00"), S("003:36.00"), S("999:24.00")})));
        ScriptedAnswersLogin();
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway));
        interfaces::resetRailwayBridge();
        session::resetRailwayInsurance();
        EngineDbTest::TearDown();
    }
    void ScriptedAnswersLogin()
    {
        test::ScriptedAnswers a;
        ASSERT_TRUE(ConnectRailwayBridge(a));
    }
    static RailwayExchangeInput input(const char* type, const char* total) { return railInput(type, total); }
    QString rowStates(qint64 billNo)
    {
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT CXZT00 FROM SF_GTYBDJ WHERE PYWLSH = :bill ORDER BY CXZT00"),
                                           {{S("bill"), QString::number(billNo)}}))
            out << r.str(u"CXZT00");
        return out.join(u',');
    }
    static QString funcNos()
    {
        QStringList out;
        for (const QString& line : test::railwayBridgeLedger())
            if (!line.startsWith(u"ROW"))
                out << line.section(u'|', 0, 0);
        return out.join(u',');
    }
};

// Function 4's fourteen values in their order, its dataset row, the funds mapped, the record.
TEST_F(RailwaySettlementTest, AnOrdinarySettlementSendsItsFourteenValuesAndRecordsTheFunds)
{
    test::ScriptedAnswers a;
    RailwaySettlement s(db(), a, RailCashier);
    s.ChargeBillNo = 9001;
    ASSERT_EQ(s.exchange(input("11", "120.00"), true), RailwayOutcome::Settled);
    const QStringList ledger = test::railwayBridgeLedger(S("130201"));
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger.first().toStdString(),
              "130201|hospital_id=440100601|indi_id=8800123|busi_type=11|biz_flag=1|operator=SF7001|operator_name=收费员甲|"
              "reg_date=2026-12-16 09:30:05|icd=J06|settle_flag=1|last_balance=856.40|reserve1=|doctor_no=D100|"
              "doctor_name=王医生|reserve2=|rows=1");
    const QStringList rows = test::railwayBridgeLedger(S("ROW"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toStdString(),
              "ROW|1|medi_item_type=0|his_item_code=WB01|his_item_name=血常规|model=|factory=|standard=|fee_date=2026-12-16|"
              "unit=|price=18|dosage=0|money=18.00|serial_fee=0|recipe_no=9001|doctor_no=|dept_no=|usage=");
    const db::Row r = db().query(S("SELECT * FROM SF_GTYBDJ WHERE PYWLSH = '9001'")).first();
    EXPECT_EQ(r.str(u"CXZT00"), S("0"));
    EXPECT_EQ(r.str(u"PWYXLH"), S("GT-SER-1"));
    EXPECT_EQ(r.money(u"PZJE00").toString(2), S("120.00"));
    EXPECT_EQ(r.money(u"PTCJJ0").toString(2), S("60.00"));
    EXPECT_EQ(r.money(u"PGRZH0").toString(2), S("36.00"));
    EXPECT_EQ(r.money(u"PXJZF0").toString(2), S("24.00"));
    EXPECT_EQ(r.money(u"ZHYE00").toString(2), S("820.40"));
    EXPECT_EQ(r.str(u"TSBZBM"), QString());
    EXPECT_EQ(s.settled()->funds.schemePaid().toString(2), S("60.00"));

    // The save joins it: the settlement number and '1'; a second join finds nothing standing.
    QString message, detail;
    {
        db::SaveScope save(db());
        EXPECT_TRUE(s.joinSettlement(db(), 55001, 1, 2, 3, message, detail)) << message.toStdString();
        save.commit();
    }
    EXPECT_EQ(rowStates(9001), S("1"));
    db::SaveScope again(db());
    EXPECT_FALSE(s.joinSettlement(db(), 55002, 1, 2, 3, message, detail));
    EXPECT_EQ(message, S("广铁医保结算记录不存在或已撤消,不能收费!"));
}

// The exchange's outcomes by the centre's answer: what is left in SF_GTYBDJ and what was called.
TEST_F(RailwaySettlementTest, TheOutcomesByTheCentresAnswer)
{
    const QStringList usual{S("001:60.00"), S("003:36.00"), S("999:24.00")};
    struct Case {
        const char* what;
        QString script;
        const char *type, *windowTotal;
        bool settle;
        RailwayOutcome outcome;
        const char *rows, *calls, *lastText;
    } const cases[] = {
        {"0.04 off is the same total (amounts are whole fen)", railSettleScript(usual), "11", "119.96", true, RailwayOutcome::Settled, "0",
         "130201", ""},
        {"0.05 off is withdrawn by function 7", railSettleScript(usual), "11", "120.05", true, RailwayOutcome::Withdrawn, "",
         "130201,130204", "撤消提交成功！"},
        {"a zero total is withdrawn", railSettleScript({S("001:0"), S("888:5.00")}), "11", "120.00", true,
         RailwayOutcome::Withdrawn, "", "130201,130204", "撤消提交成功！"},
        {"the chronic trial records nothing and calls 130504", railSettleScript(usual), "13", "120.00", false,
         RailwayOutcome::Settled, "", "130504", ""},
        {"a trial that differs is refused with nothing to reverse", railSettleScript(usual), "16", "100.00", false,
         RailwayOutcome::Refused, "", "160104", "不一致"},
        {"function 4 refused leaves no mark", S("[FUNC:130201]\nAnswer=-1\n"), "11", "120.00", true,
         RailwayOutcome::BridgeFailed, "", "130201", "中心处理失败"},
        {"function 6 without an answer after 4 is reversed", railSettleScript(usual, S("0")), "11", "120.00", true,
         RailwayOutcome::Withdrawn, "", "130201,130204", "撤消提交成功！"},
        {"function 5 without rows after 4 keeps the mark for the next login", railSettleScript({}), "11", "120.00", true,
         RailwayOutcome::BridgeFailed, "9", "130201", "结算标记已保留"},
        {"a reversal refused keeps the row", railSettleScript(usual, S("1"), S("-1")), "11", "100.00", true,
         RailwayOutcome::Stranded, "0", "130201,130204", "结算记录已保留"},
        {"a fund beyond the total is not believed: reversed, nothing kept", railSettleScript({S("001:200.00"), S("003:36.00"),
                                                                                             S("999:-116.00")}),
         "11", "120.00", true, RailwayOutcome::Withdrawn, "", "130201,130204", "撤消提交成功！"},
        {"an amount that is no plain decimal is not believed", railSettleScript({S("001:1e1"), S("003:36.00"), S("999:74.00")}),
         "11", "120.00", true, RailwayOutcome::Withdrawn, "", "130201,130204", "撤消提交成功！"},
        {"a trial beyond the total is refused", railSettleScript({S("001:200.00"), S("003:36.00"), S("999:-116.00")}), "13",
         "120.00", false, RailwayOutcome::Refused, "", "130504", "金额无法识别"},
    };
    qint64 bill = 9100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::scriptRailwayBridge(c.script);
        QFile::remove(workstation::filePath(S("HG_interface.ledger")));
        test::ScriptedAnswers a;
        for (int i = 0; i < 4; ++i)
            a.answer(Answer::Ok);
        RailwaySettlement s(db(), a, RailCashier);
        s.ChargeBillNo = ++bill;
        EXPECT_EQ(int(s.exchange(input(c.type, c.windowTotal), c.settle)), int(c.outcome));
        EXPECT_EQ(rowStates(bill).toStdString(), c.rows);
        EXPECT_EQ(funcNos().toStdString(), c.calls);
        const QString last = a.shown().empty() ? QString() : a.shown().back().text;
        EXPECT_TRUE(QString::fromUtf8(c.lastText).isEmpty() ? a.shown().empty() : last.contains(QString::fromUtf8(c.lastText)))
            << last.toStdString();
        EXPECT_EQ(a.unexpected(), 0);
    }
}

// An ordinary charge after a chronic one calls the ordinary function: the number goes with the call.
TEST_F(RailwaySettlementTest, AnOrdinarySettlementAfterAChronicOneCallsTheOrdinaryFunction)
{
    test::ScriptedAnswers a;
    RailwaySettlement chronic(db(), a, RailCashier);
    chronic.ChargeBillNo = 9201;
    RailwayExchangeInput in = input("13", "120.00");
    ASSERT_EQ(chronic.exchange(in, true), RailwayOutcome::Settled);
    EXPECT_EQ(db().queryValue(S("SELECT TSBZBM FROM SF_GTYBDJ WHERE PYWLSH = '9201'")).toString(), S("M001"));
    RailwaySettlement ordinary(db(), a, RailCashier);
    ordinary.ChargeBillNo = 9202;
    ASSERT_EQ(ordinary.exchange(input("11", "120.00"), true), RailwayOutcome::Settled);
    EXPECT_EQ(funcNos().toStdString(), "130504,130201");
    EXPECT_TRUE(test::railwayBridgeLedger(S("130504")).first().contains(S("icd=M001")));
}

// At login: a row never charged is reversed by function 7 and removed and the cashier told; a
// mark whose reply never came is put to the cashier, and stays while he has not had it checked.
TEST_F(RailwaySettlementTest, WhatAWorkstationLeftIsReversedOrReportedAtTheNextLogin)
{
    test::ScriptedAnswers a;
    RailwaySettlement s(db(), a, RailCashier);
    s.ChargeBillNo = 9301;
    ASSERT_EQ(s.exchange(input("11", "120.00"), true), RailwayOutcome::Settled);
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_GTYBDJ (BRID00, BRXM00, JZDH00, PYWLSH, PGRBH0, PWYLX0, SKY000, CXZT00) "
                    "VALUES (800761, '李铁', 0, '9302', '8800123', '11', 7001, '9')"));
        save.commit();
    }
    interfaces::resetRailwayBridge();
    QFile::remove(workstation::filePath(S("HG_interface.ledger")));
    test::ScriptedAnswers login;
    login.answer(Answer::Ok).answer(Answer::No).answer(Answer::Ok);
    RecoverRailwaySettlements(login, db(), RailCashier);
    EXPECT_EQ(login.unexpected(), 0);
    EXPECT_EQ(rowStates(9301), QString());
    EXPECT_EQ(rowStates(9302), S("9"));
    EXPECT_EQ(funcNos().toStdString(), "130204");
    ASSERT_EQ(login.shown().size(), 3u);
    EXPECT_EQ(login.shown()[1].buttons, Buttons::YesNo);
    EXPECT_TRUE(login.shown()[1].text.startsWith(S("病人李铁的单据9302已提交广铁医保但未取得答复"))) << login.shown()[1].text.toStdString();
    EXPECT_TRUE(login.shown().back().text.contains(S("已撤消广铁医保结算")));
    // Asked again until the cashier says the centre checked it; then nothing is left to say.
    test::ScriptedAnswers again;
    again.answer(Answer::Yes);
    RecoverRailwaySettlements(again, db(), RailCashier);
    EXPECT_EQ(again.shown().size(), 1u);
    EXPECT_EQ(rowStates(9302), S("-9"));
    test::ScriptedAnswers last;
    RecoverRailwaySettlements(last, db(), RailCashier);
    EXPECT_TRUE(last.shown().empty());
}

// The centre withdrew the settlement but its row could not be deleted here: the row is marked
// withdrawn and the next login sends no second withdrawal for it.
TEST_F(RailwaySettlementTest, AWithdrawalWhoseRowCannotBeDeletedIsNotSentAgainAtTheNextLogin)
{
    test::ScriptedAnswers a;
    RailwaySettlement s(db(), a, RailCashier);
    s.ChargeBillNo = 9303;
    ASSERT_EQ(s.exchange(input("11", "120.00"), true), RailwayOutcome::Settled);
    ASSERT_EQ(rowStates(9303), S("0"));
    {
        test::FailingInserts deletes("SF_GTYBDJ", "DELETE");
        a.answer(Answer::Ok); // 撤消提交成功！
        EXPECT_TRUE(s.withdraw());
    }
    EXPECT_EQ(rowStates(9303), S("-0"));
    EXPECT_EQ(a.unexpected(), 0);
    interfaces::resetRailwayBridge();
    QFile::remove(workstation::filePath(S("HG_interface.ledger")));
    test::ScriptedAnswers login;
    RecoverRailwaySettlements(login, db(), RailCashier);
    EXPECT_TRUE(login.shown().empty());
    EXPECT_EQ(funcNos(), QString());
}

// Unscripted, the centre works its split out from the rows sent (60 % fund, 30 % account at most
// the balance sent, the rest cash) and keeps the settlement in its book; function 7 reverses only
// what the book holds, once; the book and the hospital's rows agree after every step.
TEST_F(RailwaySettlementTest, TheCentreSplitsWhatTheRowsComeToAndReversesOnlyWhatItHolds)
{
    const auto book = [] { return test::railwayBridgeLines(S("HG_interface.centre")); };
    struct Case {
        const char* balance;
        const char *fund, *account, *cash;
    } const cases[] = {{"856.40", "10.80", "5.40", "1.80"}, {"3.00", "10.80", "3.00", "4.20"}, {"0", "10.80", "0.00", "7.20"}};
    qint64 bill = 9400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        test::scriptRailwayBridge(QString());
        test::ScriptedAnswers a;
        RailwaySettlement s(db(), a, RailCashier);
        s.ChargeBillNo = ++bill;
        RailwayExchangeInput in = input("11", "18.00");
        in.balanceText = S(c.balance);
        ASSERT_EQ(s.exchange(in, true), RailwayOutcome::Settled);
        const RailwayFunds& f = s.settled()->funds;
        EXPECT_EQ(f.f001.toString(2), S(c.fund));
        EXPECT_EQ(f.f003.toString(2), S(c.account));
        EXPECT_EQ(f.f999.toString(2), S(c.cash));
        // The book keeps what the settlement came to and its split.
        EXPECT_EQ(book().last(), S("SETTLED|") + s.settled()->serial + S("|11|18.00|%1|%2|%3").arg(S(c.fund), S(c.account), S(c.cash)));
        EXPECT_EQ(db().queryValue(S("SELECT PWYXLH FROM SF_GTYBDJ WHERE PYWLSH = :b"), {{S("b"), QString::number(bill)}}).toString(),
                  s.settled()->serial);
        const QString serial = s.settled()->serial;
        a.answer(Answer::Ok);
        ASSERT_TRUE(s.withdraw());
        EXPECT_EQ(book().last(), S("REVERSED|") + serial);
        EXPECT_EQ(rowStates(bill), QString());
    }
    // Function 7 of a serial the centre never settled, and of one it reversed already.
    for (const char* serial : {"GT-NONE", "GT000001"}) {
        SCOPED_TRACE(serial);
        test::ScriptedAnswers a;
        a.answer(Answer::Ok);
        EXPECT_FALSE(interfaces::CancelHgInterfaceOrdinary(a, S(serial), S("11"), S("8800123"), S("SF7001"), S("收费员甲")));
    }
    EXPECT_EQ(book().filter(S("REVERSED|")).size(), 3);
}

// The settlement's answer is lost: no refusal, so the mark stays and the cashier is told; the
// centre's book holds the settlement. A refusal leaves no mark and nothing in the book.
TEST_F(RailwaySettlementTest, ALostAnswerKeepsTheMarkAndARefusalDropsIt)
{
    const auto book = [] { return test::railwayBridgeLines(S("HG_interface.centre"), S("SETTLED|")); };
    test::scriptRailwayBridge(S("[FUNC:130201]\nMode=refuse\n"));
    test::ScriptedAnswers a;
    a.answer(Answer::Ok).answer(Answer::Ok);
    RailwaySettlement refused(db(), a, RailCashier);
    refused.ChargeBillNo = 9501;
    EXPECT_EQ(refused.exchange(input("11", "18.00"), true), RailwayOutcome::BridgeFailed);
    EXPECT_EQ(rowStates(9501), QString());
    EXPECT_TRUE(book().isEmpty());

    test::scriptRailwayBridge(S("[FUNC:130201]\nMode=late\n"));
    RailwaySettlement lost(db(), a, RailCashier);
    lost.ChargeBillNo = 9502;
    a.clear();
    a.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_EQ(lost.exchange(input("11", "18.00"), true), RailwayOutcome::BridgeFailed);
    EXPECT_EQ(rowStates(9502), S("9"));
    EXPECT_EQ(a.last().text, S("广铁医保中心未答复,单据9502是否已结算未明,结算标记已保留,请与医保中心核对!"));
    EXPECT_EQ(book().size(), 1);

    // The centre's serial never came and nothing finds it by the hospital's bill: each login puts
    // the mark to the cashier with what to ask the centre, and reverses nothing by guesswork.
    test::scriptRailwayBridge(QString());
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        test::ScriptedAnswers login;
        login.answer(answer);
        RecoverRailwaySettlements(login, db(), RailCashier);
        ASSERT_EQ(login.shown().size(), 1u);
        EXPECT_EQ(login.last().text, S("病人李铁的单据9502已提交广铁医保但未取得答复,中心是否已结算未明(广铁医保接口不能按本院单据号查询或撤消)。\n"
                                       "请与广铁医保中心核对单据9502:中心已结算的,请中心撤消该笔结算。\n\n"
                                       "已与医保中心核对处理完毕,不再提示?(选“否”下次登录时再次提示)"));
        EXPECT_EQ(rowStates(9502), answer == Answer::No ? S("9") : S("-9"));
    }
    EXPECT_EQ(test::railwayBridgeLedger(S("130204")), QStringList()) << "no reversal without the centre's serial";
}

// The comparison of the centre's book with the hospital's records fails a reversal made only here,
// a settlement reversed at the centre but standing here, and one reversed twice here.
TEST_F(RailwaySettlementTest, TheCentresBookAndTheHospitalsRecordsDisagreeOnAWrongOrDoubleReversal)
{
    test::ScriptedAnswers a;
    RailwaySettlement s(db(), a, RailCashier);
    s.ChargeBillNo = 9801;
    ASSERT_EQ(s.exchange(input("11", "120.00"), true), RailwayOutcome::Settled);
    EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway));
    const auto negatedCopy = [this] {
        test::commitRows(db(), S("INSERT INTO SF_GTYBDJ (BRID00, BRXM00, JZDH00, PYWLSH, PWYXLH, PWYLX0, PZJE00) "
                                 "VALUES (800761, '李铁', 0, '9801', 'GT-SER-1', '11', -120)"));
    };
    negatedCopy();
    EXPECT_FALSE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway)) << "reversed here only";
    test::commitRows(db(), S("DELETE FROM SF_GTYBDJ WHERE PZJE00 < 0"));

    test::railwayCentreReverses(S("GT-SER-1"));
    EXPECT_FALSE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway)) << "reversed at the centre, standing here";
    test::commitRows(db(), S("UPDATE SF_GTYBDJ SET CXZT00 = '-1'"));
    negatedCopy();
    EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway));
    negatedCopy();
    EXPECT_FALSE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway)) << "reversed twice here";
    test::commitRows(db(), S("DELETE FROM SF_GTYBDJ WHERE PZJE00 < 0"));
    negatedCopy();
}

// ---- a workstation that ends inside the settling call ----

const char* RailKillReadyEnv = "HIS_RAIL_KILL_READY";
const char* RailKillDatabaseEnv = "HIS_RAIL_KILL_DATABASE";
const char* RailKillFolderEnv = "HIS_RAIL_KILL_FOLDER";
const qint64 RailKillBill = 9701;

// The child workstation (run only by the test below), in the parent's station folder so that both
// reach the same centre, whose stand-in ends it inside function 4.
TEST(RailwayKillChild, DISABLED_SettlesAndIsEndedInsideTheCall)
{
    const QString readyFile = qEnvironmentVariable(RailKillReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by RailwaySettlementTest only";
    workstation::setFolder(qEnvironmentVariable(RailKillFolderEnv));
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(RailKillDatabaseEnv)));
    test::ScriptedAnswers ask;
    ASSERT_TRUE(ConnectRailwayBridge(ask));
    RailwaySettlement s(*c, ask, RailCashier);
    s.ChargeBillNo = RailKillBill;
    QFile early(readyFile);
    if (!early.open(QIODevice::WriteOnly))
        std::abort();
    early.close();
    s.exchange(railInput("11", "18.00"), true);
    std::abort();
}

// The centre settled and the process ended before its answer was taken: the serial function 7
// needs never came, and no function finds a settlement by the hospital's bill, so the next login
// puts the mark to the cashier with what to ask the centre, at each login until he says it was
// done; no reversal is sent by guesswork.
TEST_F(RailwaySettlementTest, AWorkstationEndedInsideTheSettlementHasItsMarkPutToTheCashierAtEachLogin)
{
    test::scriptRailwayBridge(S("[FUNC:130201]\nMode=kill\n"));
    qputenv(RailKillFolderEnv, workstation::folder().toUtf8());
    const auto settled = [] { return test::railwayBridgeLines(S("HG_interface.centre"), S("SETTLED|")); };
    test::ChildStation child("RailwayKillChild.*", RailKillReadyEnv, RailKillDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    for (int i = 0; i < 200 && settled().isEmpty(); ++i)
        QThread::msleep(50);
    child.kill(); // the bridge has ended it already
    ASSERT_EQ(settled(), QStringList{S("SETTLED|GT000001|11|18.00|10.80|5.40|1.80")}) << "the centre never settled";
    EXPECT_EQ(rowStates(RailKillBill), S("9"));

    test::scriptRailwayBridge(QString());
    interfaces::resetRailwayBridge();
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        test::ScriptedAnswers login;
        login.answer(answer);
        RecoverRailwaySettlements(login, db(), RailCashier);
        ASSERT_EQ(login.shown().size(), 1u);
        EXPECT_TRUE(login.last().text.startsWith(S("病人李铁的单据9701已提交广铁医保但未取得答复"))) << login.last().text.toStdString();
        EXPECT_EQ(rowStates(RailKillBill), answer == Answer::No ? S("9") : S("-9"));
    }
    EXPECT_EQ(test::railwayBridgeLedger(S("130204")), QStringList());
}

// The item classes by drug class, an unknown class keeping the one before.
TEST(RailwayItemClassTest, DrugClassesGiveTheItemClass)
{
    const std::pair<const char*, const char*> cases[] = {{"4", "0"}, {"0", "1"}, {"1", "2"}, {"2", "3"}, {"7", "3"}};
    QString before;
    for (const auto& [drug, item] : cases) {
        before = railwayItemClass(QString::fromLatin1(drug), before);
        EXPECT_EQ(before.toStdString(), item) << drug;
    }
}

} // namespace
