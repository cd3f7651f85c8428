// The two Panyu special-outpatient submissions at their centres' stand-ins: the golden call lists
// of a charge and of a pre-estimate, cabinet packages uploaded as their parts, the employees' FLFY
// summary row, the legs a failure reverses, and what a killed workstation leaves behind.
#include "charge/engine/FeeBill.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/PanyuDesignatedOutpatient.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"
#include "support/CentreLedgers.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/ResidentBridgeStandIn.h"
#include "support/ScriptedAnswers.h"
#include "support/Stations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace his;
using namespace his::schemes;

namespace {

const QString PanyuDesignatedId = QStringLiteral("440126195001013333");
const qint64 SpecialPatient = 803;
// The killed child submits under this cashier number too, and the recovery at login is called with
// the same one.
const qint64 PanyuDesignatedCashier = 7;

// The golden lists show where the values end up: M01 is sent as BZDM, SP01 as TZDXSPH and PTZSPH,
// and PY0001 is stored as YBKH00.
PanyuDesignatedInsured insured()
{
    return {PanyuDesignatedId, S("M01"), S("SP01"), S("6"), S("PY0001")};
}

// The two lines add up to 60.00 + 40.00 = 100.00 whatever total is passed, so a total of 100.05 or
// 120.00 is how a test makes the window disagree with the centre. The total must be well-formed
// amount text, because the parse result is dereferenced directly.
PanyuDesignatedInput input(const char* total, bool estimate)
{
    PanyuDesignatedInput in;
    in.patientId = SpecialPatient;
    in.patientName = S("Wang Wu");
    // The trailing blank is deliberate: the golden records expect "MZH=MZ0803 |", so trimming the
    // number on its way to the centre would fail them.
    in.registrationNo = S("MZ0803 ");
    in.doctorLicenceNo = S("D0001");
    in.address = S("Panyu Road 1");
    in.phone = S("020-1234");
    in.windowTotal = *Money::parse(QString::fromLatin1(total));
    in.windowSelfPaid = Money::fromFen(2000);
    in.windowTotalText = QString::fromLatin1(total);
    in.today = S("20261216");
    in.now = S("10:00:00");
    in.month = S("202612");
    in.lines = {test::residentUploadLine("检查费", "60.00"), test::residentUploadLine("化验费", "40.00")};
    // The summary is ready-made text of item code, amount and self-paid part. It does not follow
    // the total argument, and the employees' settlement must pass it on unchanged as FLFY.
    in.summary = S("05,100.00,20.00");
    in.preEstimate = estimate;
    return in;
}

// The functions the centre heard, in order.
QStringList residentCalls()
{
    // A call's line begins with its four-digit function number, so the first four characters name
    // it; the ROW lines are the uploaded rows and would otherwise be counted as calls.
    QStringList out;
    for (const QString& line : test::residentBridgeLines("HNBridge.ledger"))
        if (!line.startsWith(S("ROW|")))
            out << line.left(4);
    return out;
}

// The employees' counterpart of residentCalls(): here the rows to leave out start with YBJS or
// CFXMLR.
QStringList employeeCalls()
{
    QStringList out;
    for (const QString& line : test::employeeBridgeLedger())
        if (!line.startsWith(S("YBJS|")) && !line.startsWith(S("CFXMLR|")))
            out << line.left(4);
    return out;
}

class PanyuDesignatedOutpatientTest : public test::EngineDbTest {
protected:
    // The base set-up runs first because the rows go in through db(). M01 gets a different name in
    // each scheme's table, so a lookup in the wrong one shows in the BZMC sent: 高血压 for residents,
    // 恶性肿瘤 for employees.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::commitRows(db(), S("INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '高血压', '0')"));
        test::commitRows(db(), S("INSERT INTO BM_PYBZBM (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '恶性肿瘤', '1')"));
    }
    // Both centres are compared with the hospital's rows after each test, whichever scheme it
    // used, and this comes before the bridges are reset and the base tears down the database. The
    // resets keep one test's bridge and login state out of the next.
    void TearDown() override
    {
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident));
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee));
        interfaces::resetResidentBridge();
        interfaces::resetEmployeeBridge();
        session::resetResidentInsurance();
        session::resetEmployeeInsurance();
        EngineDbTest::TearDown();
    }
    bool residents(const QString& script = {})
    {
        return test::installResidentBridge(test::residentPersonScript(PanyuDesignatedId) + script) && interfaces::PrepareHnBridge(ask, db());
    }
    bool employees(const QString& script = {})
    {
        return test::installEmployeeBridge(test::employeeBridgePersonScript(PanyuDesignatedId) + script) &&
               interfaces::PrepareHnHisBridge(ask, db());
    }
    // The condition is pasted in as SQL text. It may hold LIKE patterns such as '%2005%', because
    // Qt's two-argument arg fills both markers in one pass and does not rescan what it inserted.
    int count(const char* table, const char* where = "1 = 1")
    {
        return db().queryValue(S("SELECT COUNT(*) FROM %1 WHERE %2").arg(QString::fromLatin1(table), QString::fromLatin1(where))).toInt();
    }
    // Each call builds a fresh submission for the same person and cashier, so numbers and figures
    // do not carry over from an earlier one; what outlives it is the journal in the database.
    PanyuDesignatedSubmission submission(PanyuDesignatedScheme scheme) { return PanyuDesignatedSubmission(db(), ask, scheme, insured(), {PanyuDesignatedCashier, S("收费员"), 0, {}}); }
};

// A residents' pre-estimate: 2001 with its positions, the lines, 2006, the settlement, then at once
// 2005, 2010 and 2003; the figures stay for the dialog and nothing is written or numbered.
TEST_F(PanyuDesignatedOutpatientTest, AResidentsPreEstimateSettlesReversesAndWritesNothing)
{
    ASSERT_TRUE(residents());
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Residents);
    ASSERT_EQ(s.submit(input("100.00", true)), PanyuDesignatedOutcome::Estimated) << ask.last().text.toStdString();
    // The settlement 2004 is undone by 2005, then 2006 by 2010, then the registration 2001 by
    // 2003. The lines sent by 3001 have no reversal call of their own in this list.
    EXPECT_EQ(residentCalls(), (QStringList{S("2001"), S("3001"), S("2006"), S("2004"), S("2005"), S("2010"), S("2003")}));
    // Empty fields are part of the golden text: ZKBH=, ZDDM= or BY1= must be sent with no value
    // rather than left out.
    const QString visit = test::residentBridgeLines("HNBridge.ledger", S("2001|")).value(0);
    EXPECT_TRUE(visit.contains(S("|GMSFHM=440126195001013333|ZKBH=|YLLB=22|JZLB=12|MZH=MZ0803 |JZRQ=20261216|BZMC=高血压|BZDM=M01|"
                                 "ZDDM=|ZDMC=|YSBH=|TZDXSPH=SP01|JTDZ=Panyu Road 1|LXDH=020-1234|BY1=|BY2=|")))
        << visit.toStdString();
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2006|")).value(0).contains(S("|JZJLH=JZ1001|JSRQ=20261216|BZMC=高血压|BZDM=M01|BY1=|BY2=|JSLB=5|")));
    // Undoing a settlement needs both numbers the centre gave, the visit's JZ1001 and the
    // settlement's JS1001.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2005|")).value(0).contains(S("|JZJLH=JZ1001|JSYWH=JS1001|")));
    // The figures must outlive the reversal, because the settlement has already been undone at the
    // centre when the dialog shows them.
    ASSERT_TRUE(s.settlement().has_value());
    EXPECT_EQ(s.settlement()->total.toString(2), S("100.00"));
    // The input's own self-paid figure is 20.00, so 30.00 shows that this value is not an echo of
    // the window's.
    EXPECT_EQ(s.settlement()->selfPaid().toString(2), S("30.00"));
    EXPECT_FALSE(s.submitted()) << "a pre-estimate is never charged";
    EXPECT_EQ(s.ChargeBillNo, 0);
    EXPECT_EQ(count("SF_PYJMYB"), 0);
    EXPECT_EQ(count("SF_YBMTBJ"), 0);
    // With the journal empty and the reversal complete, nothing is left at the centre for this
    // submission to undo.
    EXPECT_FALSE(s.standing());
}

// The residents' charge: the lines numbered from 0 exactly as written, the row of JZLB00 '22' once
// 2004 answered, the save's procedure joining it; the stored charge drops the journal.
TEST_F(PanyuDesignatedOutpatientTest, AResidentsChargeIsRecordedAndJoinedToItsSettlement)
{
    ASSERT_TRUE(residents());
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Residents);
    ASSERT_EQ(s.submit(input("100.00", false)), PanyuDesignatedOutcome::Settled) << ask.last().text.toStdString();
    // A charge stops after 2004; the reversal calls of the pre-estimate must not follow.
    EXPECT_EQ(residentCalls(), (QStringList{S("2001"), S("3001"), S("2006"), S("2004")}));
    const QStringList rows = test::residentBridgeLines("HNBridge.ledger", S("ROW|"));
    ASSERT_EQ(rows.size(), 2) << "no empty rows";
    EXPECT_TRUE(rows[0].contains(S("|XMXH=0|")) && rows[1].contains(S("|XMXH=1|"))) << rows.join(u'\n').toStdString();
    EXPECT_GT(s.ChargeBillNo, 0);
    // CXZT00 '0' marks a settlement recorded but not yet joined to a charge; joinSettlement later
    // turns it into '1' and fills JZDH00.
    EXPECT_EQ(count("SF_PYJMYB", "CXZT00 = '0' AND JZLB00 = '22' AND PJZJLH = 'JZ1001' AND PJSYWH = 'JS1001' AND PTZSPH = 'SP01'"), 1);
    // CXBZ00 lists the reversal calls still owed, in the order to send them. After a good
    // settlement all three stay listed until the charge is stored, so that a crash in between can
    // be undone.
    EXPECT_EQ(db().queryValue(S("SELECT CXBZ00 FROM SF_YBMTBJ")).toString(), S("2005,2010,2003"));
    {
        // The join belongs to the save's own transaction, so the charge and its link to the
        // settlement are committed together.
        db::SaveScope save(db());
        QString message, detail;
        ASSERT_TRUE(s.joinSettlement(db(), 9101, 0, 0, message, detail)) << message.toStdString();
        save.commit();
    }
    // This must follow the commit: if the journal were dropped before it and the save then failed,
    // the centre would keep a settlement that no later login could reverse.
    s.charged();
    EXPECT_EQ(count("SF_PYJMYB", "CXZT00 = '1' AND JZDH00 = 9101"), 1);
    EXPECT_EQ(count("SF_YBMTBJ"), 0);
}

// Each leg that fails reverses exactly the legs the centre accepted before it; a total of 0 or one
// that differs reverses the settlement too. Every reversal is checked and clears the journal.
TEST_F(PanyuDesignatedOutpatientTest, AFailingLegReversesOnlyTheStepsReached)
{
    // The calls field holds the whole expected sequence, forward legs first and then the
    // reversals, so a list of one entry means that nothing was reversed.
    struct Case {
        const char* script;
        const char* total;
        QStringList calls;
    };
    // A refused 2004 needs no 2005, but a late 2006 is answered with 2010, since the centre may
    // have carried it out. In the fifth case the window says 100.05 against lines of 100.00, and
    // those five fen are enough to reverse everything; in the sixth the centre itself reports a
    // total of 0.
    const Case cases[] = {
        {"[FN:2001]\nMode=refuse\n", "100.00", {S("2001")}},
        {"[FN:3001]\nMode=refuse\n", "100.00", {S("2001"), S("3001"), S("2003")}},
        {"[FN:2006]\nMode=late\n", "100.00", {S("2001"), S("3001"), S("2006"), S("2010"), S("2003")}},
        {"[FN:2004]\nMode=refuse\n", "100.00", {S("2001"), S("3001"), S("2006"), S("2004"), S("2010"), S("2003")}},
        {"", "100.05", {S("2001"), S("3001"), S("2006"), S("2004"), S("2005"), S("2010"), S("2003")}},
        {"[FN:2004]\nReturn1=YLFYZE=0\n", "100.00", {S("2001"), S("3001"), S("2006"), S("2004"), S("2005"), S("2010"), S("2003")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(residents(QString::fromLatin1(c.script)));
        // The ledger file would otherwise still hold the previous case's calls, and
        // residentCalls() reads all of it.
        QFile::remove(workstation::filePath(S("HNBridge.ledger")));
        PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Residents);
        // The failure's box, then the reversal's "撤消提交成功！".
        const bool reversed = c.calls.size() > 1;
        // One box is answered for the failure and a second only where a reversal follows. A
        // refused 2001 leaves nothing to reverse, so it shows a single box.
        ask.answer(Answer::Ok);
        if (reversed)
            ask.answer(Answer::Ok);
        const PanyuDesignatedOutcome outcome = s.submit(input(c.total, false));
        EXPECT_EQ(ask.last().text, reversed ? S("撤消提交成功！") : S("操作失败!,登陆运行时错误,详细信息:中心拒绝")) << c.script << c.total;
        // NotRegistered means the visit never came into being at the centre; Reversed means it did
        // and was taken back completely.
        EXPECT_EQ(outcome, c.calls.size() == 1 ? PanyuDesignatedOutcome::NotRegistered : PanyuDesignatedOutcome::Reversed) << c.script << c.total;
        EXPECT_EQ(residentCalls(), c.calls) << c.script << c.total;
        EXPECT_EQ(count("SF_PYJMYB"), 0) << c.script;
        EXPECT_EQ(count("SF_YBMTBJ"), 0) << c.script;
        // TearDown runs once, after the whole loop, so each case has to unload the bridge itself
        // before the next script is installed.
        interfaces::resetResidentBridge();
        session::resetResidentInsurance();
    }
}

// A visit registration whose answer was lost may stand at the centre, under a number never given:
// the journal stays, and each login puts it to the cashier with what to ask the centre until he
// says it was checked; no cancellation is sent by guesswork.
TEST_F(PanyuDesignatedOutpatientTest, AVisitRegistrationAnsweredLateIsPutToTheCashierAtEachLogin)
{
    // Both schemes must treat a lost registration answer alike; only the bridge, the scheme's name
    // in the messages and the ledger read differ.
    for (const PanyuDesignatedScheme scheme : {PanyuDesignatedScheme::Residents, PanyuDesignatedScheme::Employees}) {
        const bool res = scheme == PanyuDesignatedScheme::Residents;
        SCOPED_TRACE(res ? "residents" : "employees");
        ASSERT_TRUE(res ? residents(S("[FN:2001]\nMode=late\n")) : employees(S("[FN:2001]\nMode=late\n")));
        const QString name = res ? S("番禺居民医保") : S("番禺医保");
        PanyuDesignatedSubmission s = submission(scheme);
        // Boxes and answers left from the scheme before are dropped, so the texts checked below
        // belong to this round.
        ask.clear();
        ask.answer(Answer::Ok).answer(Answer::Ok); // the bridge's box, then the lost answer's
        EXPECT_EQ(s.submit(input("100.00", false)), PanyuDesignatedOutcome::NotRegistered);
        EXPECT_EQ(ask.last().text, name + S("中心未答复,门特就医登记情况未明,提交记录已保留,请与医保中心核对!"));
        // The journal row stays without a visit number, which leaves a cancellation nothing to
        // name the visit by.
        EXPECT_EQ(count("SF_YBMTBJ", "PJZJLH IS NULL OR PJZJLH = ''"), 1);

        // From here the centre answers normally, so the missing cancellation below is a decision
        // of the recovery and not the effect of a call that keeps failing.
        res ? test::scriptResidentBridge(test::residentPersonScript(PanyuDesignatedId))
            : test::scriptEmployeeBridge(test::employeeBridgePersonScript(PanyuDesignatedId));
        // No has to come first: it keeps the row, so the second login asks again, and Yes then
        // removes it. In the other order there would be nothing left to ask about.
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            ask.clear();
            ask.answer(answer);
            RecoverSpecialSubmissions(ask, db(), PanyuDesignatedCashier);
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_TRUE(ask.last().text.contains(S("已提交%1门特登记但未取得答复,就医登记号未知").arg(name))) << ask.last().text.toStdString();
            EXPECT_EQ(count("SF_YBMTBJ"), answer == Answer::No ? 1 : 0);
        }
        // Across the submission and both logins the centre hears a single call, the original 2001.
        EXPECT_EQ(res ? residentCalls() : employeeCalls(), QStringList{S("2001")});
        interfaces::resetResidentBridge();
        interfaces::resetEmployeeBridge();
        session::resetResidentInsurance();
        session::resetEmployeeInsurance();
    }
}

// A second return the cashier declines sends 2003 alone; the window may submit again.
TEST_F(PanyuDesignatedOutpatientTest, ADeclinedSecondReturnCancelsTheVisitOnly)
{
    // ZYBZ=1 in the answer to 2001 is what raises the question about a second return.
    ASSERT_TRUE(residents(S("[FN:2001]\nReturn1=ZYBZ=1\n")));
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Residents);
    // No declines the second return; Ok closes the box that reports the cancellation.
    ask.answer(Answer::No).answer(Answer::Ok);
    EXPECT_EQ(s.submit(input("100.00", false)), PanyuDesignatedOutcome::Declined);
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.shown()[0].text, S("医保返回该病人为二次返院，确定继续操作吗？"));
    EXPECT_EQ(ask.shown()[1].text, S("撤消提交成功！"));
    // The question comes before any line is uploaded, so the registration is the one leg there is
    // to cancel.
    EXPECT_EQ(residentCalls(), (QStringList{S("2001"), S("2003")}));
    EXPECT_EQ(count("SF_YBMTBJ"), 0);
    // submitted() has to be false again, otherwise the window would take the declined attempt for
    // a finished one.
    EXPECT_FALSE(s.submitted());
}

// A reversal the centre refuses is kept and said: the journal holds the legs still owed and the
// next login sends exactly those, telling the cashier.
TEST_F(PanyuDesignatedOutpatientTest, ARefusedReversalIsKeptAndFinishedAtTheNextLogin)
{
    ASSERT_TRUE(residents(S("[FN:2010]\nMode=refuse\n")));
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Residents);
    // The mismatch, the bridge's refusal of 2010, the kept submission.
    ask.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    // The window's 120.00 against the centre's 100.00 starts the reversal. 2005 is accepted and
    // 2010 refused, which gives Stranded instead of Reversed.
    EXPECT_EQ(s.submit(input("120.00", false)), PanyuDesignatedOutcome::Stranded);
    EXPECT_EQ(ask.last().text, S("撤消番禺居民医保提交未成功,提交记录已保留,请重新撤消!"));
    // A leg is struck off once the centre accepts it: 2005 is gone, while the refused 2010 and the
    // 2003 behind it remain.
    EXPECT_EQ(db().queryValue(S("SELECT CXBZ00 FROM SF_YBMTBJ")).toString(), S("2010,2003"));
    EXPECT_TRUE(s.standing());

    // The new script drops the refusal of 2010, and clearing the ledger leaves only the login's
    // calls to compare. A second 2005 here would mean that the accepted leg had been sent twice.
    test::scriptResidentBridge(test::residentPersonScript(PanyuDesignatedId));
    QFile::remove(workstation::filePath(S("HNBridge.ledger")));
    ask.answer(Answer::Ok);
    RecoverSpecialSubmissions(ask, db(), PanyuDesignatedCashier);
    EXPECT_EQ(residentCalls(), (QStringList{S("2010"), S("2003")}));
    EXPECT_TRUE(ask.last().text.contains(S("已撤消番禺居民医保门特提交"))) << ask.last().text.toStdString();
    EXPECT_EQ(count("SF_YBMTBJ"), 0);
}

// A cabinet package in the grid as one line goes up as its three parts, XMXH 0, 1, 2 over all
// lines, with rounded price, quantity and amount and each part's own mapping; a package that would
// divide by zero is named before anything is sent.
TEST_F(PanyuDesignatedOutpatientTest, ACabinetPackageIsUploadedAsItsParts)
{
    // The mapping rows below refer to this fee type by its number 82, and specialResidentLines has
    // to find them for the Panyu residents.
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (82, '番禺居民医保')"));
    test::commitRows(db(), S("INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, LSJ000, K2J000) VALUES "
                             "(500, 'P500', '感冒套餐', 30, 1), (501, 'P501', '甲药', 10, 3), (502, 'P502', '乙药', 7, 1), "
                             "(503, 'P503', '丙药', 2, 2)"));
    // The FLAG00 '1' row is the package itself and the '0' rows are its parts. 502 has a cabinet
    // price of 5, which must win over its 7 in BM_YD0000; the parts with NULL fall back to that
    // table.
    test::commitRows(db(), S("INSERT INTO YF_YPCF00 (YFBMBH, GZBH00, YPNM00, FLAG00, SFSCYB, SL0000, LSJ000) VALUES "
                             "(210, 'G1', 500, '1', '1', 2, NULL), (210, 'G1', 501, '0', '0', 1, NULL), "
                             "(210, 'G1', 502, '0', '0', 2, 5), (210, 'G1', 503, '0', '0', 3, NULL)"));
    test::commitRows(db(), S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, ZHL000) VALUES (7001, 'RX1', 500, 2)"));
    // 501 has a trailing blank in its code, which must be gone in the uploaded line. 503 has no
    // mapping at all and must still go up, with empty code and ratio.
    test::commitRows(db(), S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, SFYP00, ZFBL00) VALUES "
                             "(501, 82, 'P', '0', 'Y501 ', 'Y', 0.1), (502, 82, 'P', '0', 'Y502', 'Y', 1)"));
    charge::FeeBill b;
    b.line(0).name = S("心电图");
    b.line(0).amount = Money::fromYuan(20);
    b.line(0).invoiceItemCode = S("03");
    b.appendLine();
    // Item 500, department 210 and detail 7001 are the keys that lead from this line to the
    // cabinet's rows and to the prescription's ZHL000; the package cannot be split without them.
    charge::FeeLine& pack = b.line(1);
    pack.name = S("感冒套餐");
    pack.rowKind = charge::RowKindRx;
    pack.itemId = S("500");
    pack.execDeptId = S("210");
    pack.detailId = S("7001");
    pack.quantity = charge::Fixed4::whole(1);
    pack.invoiceItemCode = S("01");
    EXPECT_EQ(drugCabinetNo(db(), S("210"), S("500")), S("G1"));
    EXPECT_TRUE(unsplittablePackage(db(), b).isEmpty());

    const std::vector<ResidentLine> lines = specialResidentLines(db(), b, S("P"), 0);
    // The ordinary line plus three parts make four; the package's own line must not appear, or its
    // amount would be uploaded twice.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].name, S("心电图"));
    // BL = 2 / 1 = 2, S = 2: quantity = SL0000 x K2J000 x BL x 1 / 2.
    const struct {
        const char* name;
        const char* code;
        const char* ratio;
        const char* price;
        const char* quantity;
        const char* amount;
    } parts[] = {{"甲药", "Y501", "0.1", "3.3333", "3", "10"},
                 {"乙药", "Y502", "1", "5", "2", "10"},
                 {"丙药", "", "", "1", "6", "6"}};
    for (int i = 0; i < 3; ++i) {
        const ResidentLine& l = lines[size_t(i) + 1];
        EXPECT_EQ(l.name, QString::fromUtf8(parts[i].name));
        EXPECT_EQ(l.insItemCode, QString::fromLatin1(parts[i].code)) << i;
        EXPECT_EQ(l.selfPayRatio, QString::fromLatin1(parts[i].ratio)) << i;
        EXPECT_EQ(l.price, QString::fromLatin1(parts[i].price)) << i;
        EXPECT_EQ(l.quantity, QString::fromLatin1(parts[i].quantity)) << i;
        EXPECT_EQ(l.amount, QString::fromLatin1(parts[i].amount)) << i;
        // Parts have no invoice item of their own here and take the package's.
        EXPECT_EQ(l.invoiceItemCode, S("01"));
    }

    ASSERT_TRUE(residents());
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Residents);
    // 46.00 is 20 for the ordinary line plus 10 + 10 + 6 for the parts. Any other total would be a
    // mismatch and end in a reversal instead of Estimated.
    PanyuDesignatedInput in = input("46.00", true);
    in.lines = lines;
    ASSERT_EQ(s.submit(in), PanyuDesignatedOutcome::Estimated) << ask.last().text.toStdString();
    const QStringList rows = test::residentBridgeLines("HNBridge.ledger", S("ROW|"));
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(rows[i].contains(S("|XMXH=%1|").arg(i))) << rows[i].toStdString();
    // The hospital's code P501 comes from the part's YPBM00, not from the package's P500.
    EXPECT_TRUE(rows[1].contains(S("|XMBH=Y501|YYXMBH=P501|XMMC=甲药|"))) << rows[1].toStdString();

    // A part factor of 0 refuses the package by name before any call.
    test::commitRows(db(), S("UPDATE BM_YD0000 SET K2J000 = 0 WHERE YPNM00 = 503"));
    EXPECT_EQ(unsplittablePackage(db(), b), S("感冒套餐"));
    // The factor is restored first, so the second refusal can come only from the package's own
    // SL0000, the S by which quantities are divided.
    test::commitRows(db(), S("UPDATE BM_YD0000 SET K2J000 = 2 WHERE YPNM00 = 503"));
    test::commitRows(db(), S("UPDATE YF_YPCF00 SET SL0000 = 0 WHERE FLAG00 = '1'"));
    EXPECT_EQ(unsplittablePackage(db(), b), S("感冒套餐"));
}

// The employees' invoice-item summary: A first because its first line comes first.
TEST_F(PanyuDesignatedOutpatientTest, TheFeeClassSummaryListsEachInvoiceItemOnce)
{
    charge::FeeBill b;
    const auto add = [&b](const char* code, qint64 fen, charge::Fixed4 ratio) {
        // A new bill already has one blank line. It is filled before any line is appended, so no
        // empty line gets into the summary.
        if (b.line(b.lineCount() - 1).hasItem())
            b.appendLine();
        charge::FeeLine& l = b.line(b.lineCount() - 1);
        l.name = S("项目");
        l.invoiceItemCode = QString::fromLatin1(code);
        l.amount = Money::fromFen(fen);
        l.selfPayRatio = ratio;
    };
    // Fixed4 counts ten-thousandths, so 2000 units are 0.2. Item A sums 10.00 + 5.50 = 15.50 with
    // self-paid 2.00 + 1.10 = 3.10; B at ratio 1 is self-paid in full, 3.00.
    add("A", 1000, charge::Fixed4::fromUnits(2000));
    add("B", 300, charge::Fixed4::whole(1));
    add("A", 550, charge::Fixed4::fromUnits(2000));
    EXPECT_EQ(feeClassSummary(b), S("A,15.50,3.10$$B,3.00,3.00"));
    // The self-paid parts of all lines together: 3.10 for A plus 3.00 for B.
    EXPECT_EQ(selfPaidParts(b).toString(2), S("6.10"));
    EXPECT_EQ(feeClassSummary(charge::FeeBill{}), QString());
}

// The employees' charge end to end: 2001, 2006, 2004 with one YBJS row (the submission's month,
// totals and FLFY), the SF_PYYBDJ row, then the save's join, one SP_SF_GDPYMT_CFMX row per line and
// the slip's view after SP_SF_PYYBJSD.
TEST_F(PanyuDesignatedOutpatientTest, AnEmployeesChargeSendsOneSummaryRowAndReportsItsLines)
{
    ASSERT_TRUE(employees());
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Employees);
    ASSERT_EQ(s.submit(input("100.00", false)), PanyuDesignatedOutcome::Settled) << ask.last().text.toStdString();
    // There is no 3001 here: the employees' centre gets a summary at settlement, and the single
    // lines are reported later, inside the save.
    EXPECT_EQ(employeeCalls(), (QStringList{S("2001"), S("2006"), S("2004")}));
    // The employees' records are compared whole, so an added, missing or reordered field fails, as
    // does a row attached where rows=0 is expected.
    EXPECT_EQ(test::employeeBridgeLedger(S("2001|")).value(0),
              S("2001|GMSFHM=440126195001013333|MZH=MZ0803 |YLLB=22|JZRQ=20261216|ZDDM=|ZDMC=|YSBH=|KSBH=|TZDXSPH=SP01|BY1=|"
                "JTDZ=Panyu Road 1|LXDH=020-1234|BY2=|rows=0"));
    EXPECT_EQ(test::employeeBridgeLedger(S("2006|")).value(0),
              S("2006|JZJLH=MT000001|JSRQ=20261216|BZMC=恶性肿瘤|BY1=|BY2=|BY3=|JSLB=5|BY4=|SFZY=0|BY5=|rows=0"));
    EXPECT_EQ(test::employeeBridgeLedger(S("2004|")).value(0), S("2004|YYBH=440113001|JZJLH=MT000001|JSBZ=2|rows=1"));
    // NY, FYZE, ZFZE and FLFY are the input's month, window total, window self-paid and summary,
    // taken over as they are.
    EXPECT_EQ(test::employeeBridgeLedger(S("YBJS|")), (QStringList{S("YBJS|NY=202612|FYZE=100.00|ZFZE=20.00|FLFY=05,100.00,20.00")}));
    const db::ResultSet row = db().query(S("SELECT * FROM SF_PYYBDJ"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row.first().str(u"CXZT00"), S("0"));
    EXPECT_EQ(row.first().str(u"JZLB00"), S("22"));
    // The disease row seeded in SetUp carries JCXMLB '1', so the stored '9' is not a copy of it.
    EXPECT_EQ(row.first().str(u"JCXMLB"), S("9"));
    EXPECT_EQ(row.first().str(u"PJSYWH"), S("MS000001"));
    EXPECT_EQ(row.first().str(u"BRXM00"), S("Wang Wu"));
    EXPECT_EQ(row.first().str(u"YBKH00"), S("PY0001"));
    EXPECT_EQ(row.first().money(u"PZJE00").toString(2), S("100.00"));
    EXPECT_EQ(row.first().money(u"ZFJE00").toString(2), S("40.00"));
    // Date and time come from the input rather than the clock, which keeps the row predictable.
    EXPECT_EQ(row.first().str(u"TJRQ00") + row.first().str(u"TJSJ00"), S("2026121610:00:00"));

    {
        // Join and line report share one save: if either failed, neither the link nor the reported
        // lines should remain.
        db::SaveScope save(db());
        QString message, detail;
        ASSERT_TRUE(s.joinSettlement(db(), 9201, 0, 0, message, detail)) << message.toStdString();
        // Each line is price x quantity = amount, then the amount less its 0.2 self-paid ratio: 60
        // x 1 = 60 leaves 48, and 20 x 2 = 40 leaves 32.
        const std::vector<ChargedLine> lines = {{S("Y01"), S("检查费"), S("05"), S("1次"), Money::fromYuan(60), Money::fromYuan(1),
                                                 Money::fromYuan(60), Money::fromYuan(48), Money::fromUnits(2000)},
                                                {S("Y02"), S("化验费"), S("05"), {}, Money::fromYuan(20), Money::fromYuan(2),
                                                 Money::fromYuan(40), Money::fromYuan(32), Money::fromUnits(2000)}};
        ASSERT_TRUE(reportChargedLines(db(), {S("440113001"), PanyuDesignatedId, S("MZ0803"), S("20261216"), s.VisitRecordNo, 9201}, lines,
                                       message, detail))
            << message.toStdString();
        save.commit();
    }
    s.charged();
    const db::ResultSet items = db().query(S("SELECT * FROM SF_PYMTMX ORDER BY XMXH00"));
    ASSERT_EQ(items.size(), 2u);
    // XMXH00 counts from 1 here, whereas the residents' upload counts XMXH from 0.
    EXPECT_EQ(items.first().integer(u"XMXH00"), 1);
    EXPECT_EQ(items.first().str(u"JZJLH0"), S("MT000001"));
    EXPECT_EQ(items.first().str(u"CZBZ00"), S("1"));
    EXPECT_EQ(items[1].money(u"JE0000").toString(2), S("40.00"));
    EXPECT_EQ(items[1].money(u"KJJE00").toString(2), S("32.00"));

    // The slip: the procedure finds the valid row and the view has it.
    QString message, detail;
    EXPECT_TRUE(prepareSettlementSlip(db(), 9201, s.ChargeBillNo, message, detail)) << message.toStdString();
    EXPECT_EQ(db().query(S("SELECT PJZJLH, PZJE00 FROM VW_SF_PYYBDJ WHERE JZDH00 = :j"), {{S("j"), 9201}}).size(), 1u);
    // No settlement was joined to charge 9999, so the slip must be refused even though the bill
    // number is a real one.
    EXPECT_FALSE(prepareSettlementSlip(db(), 9999, s.ChargeBillNo, message, detail));
    EXPECT_EQ(count("SF_YBMTBJ"), 0);
}

// The employees' pre-estimate: 2001, 2006, 2004, then 2010, 2005, 2003; nothing is written.
TEST_F(PanyuDesignatedOutpatientTest, AnEmployeesPreEstimateIsReversedAtOnce)
{
    ASSERT_TRUE(employees());
    PanyuDesignatedSubmission s = submission(PanyuDesignatedScheme::Employees);
    ASSERT_EQ(s.submit(input("100.00", true)), PanyuDesignatedOutcome::Estimated) << ask.last().text.toStdString();
    // The employees' reversal sends 2010 before 2005, the opposite of the residents' order, so the
    // two sequences cannot be shared.
    EXPECT_EQ(employeeCalls(), (QStringList{S("2001"), S("2006"), S("2004"), S("2010"), S("2005"), S("2003")}));
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")).value(0), S("2005|JZJLH=MT000001|JSYWH=MS000001|accepted"));
    EXPECT_EQ(count("SF_PYYBDJ"), 0);
    EXPECT_EQ(count("SF_YBMTBJ"), 0);
    EXPECT_EQ(s.ChargeBillNo, 0);
}

// The child is a separate process, so the environment is how it learns its ready file, database,
// mode and station folder.
const char* PanyuDesignatedKillReadyEnv = "HIS_SPECIAL_KILL_READY";
const char* PanyuDesignatedKillDatabaseEnv = "HIS_SPECIAL_KILL_DATABASE";
const char* PanyuDesignatedKillModeEnv = "HIS_SPECIAL_KILL_MODE";
const char* PanyuDesignatedKillFolderEnv = "HIS_SPECIAL_KILL_FOLDER";

// The child workstation (run only by the test below), by its mode "<scheme>-<run>": a pre-estimate
// ("estimate") ends inside its settling call, a charge ("charge") settles and waits at the dialog.
TEST(PanyuDesignatedKillChild, DISABLED_SubmitsAndWaitsToBeKilled)
{
    // Someone running all disabled tests by hand has no ready file set; the child then skips
    // instead of working on an unnamed database.
    const QString readyFile = qEnvironmentVariable(PanyuDesignatedKillReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by PanyuDesignatedOutpatientTest only";
    // The parent's station folder: both reach the same centre.
    workstation::setFolder(qEnvironmentVariable(PanyuDesignatedKillFolderEnv));
    const QString mode = qEnvironmentVariable(PanyuDesignatedKillModeEnv);
    const bool residentsRun = mode.startsWith(u"residents");
    const bool estimate = mode.endsWith(u"estimate");
    // Mode=kill ends the process inside 2004, before the submission can see an answer or start its
    // own reversal.
    const QString killAtSettle = estimate ? S("[FN:2004]\nMode=kill\n") : QString();
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(PanyuDesignatedKillDatabaseEnv)));
    test::ScriptedAnswers ask;
    const bool prepared = residentsRun ? test::installResidentBridge(test::residentPersonScript(PanyuDesignatedId) + killAtSettle) &&
                                          interfaces::PrepareHnBridge(ask, *c)
                                    : test::installEmployeeBridge(test::employeeBridgePersonScript(PanyuDesignatedId) + killAtSettle) &&
                                          interfaces::PrepareHnHisBridge(ask, *c);
    // Set-up failures abort before the ready file is written, so the parent is never told that a
    // broken child is ready.
    if (!prepared)
        std::abort();
    PanyuDesignatedSubmission s(*c, ask, residentsRun ? PanyuDesignatedScheme::Residents : PanyuDesignatedScheme::Employees, insured(),
                        {PanyuDesignatedCashier, S("收费员"), 0, {}});
    // The pre-estimate reports ready before it submits, because submit() is not expected to
    // return; the abort after it catches the case where it does.
    if (estimate) {
        QFile early(readyFile);
        if (!early.open(QIODevice::WriteOnly))
            std::abort();
        early.close();
        s.submit(input("100.00", true));
        std::abort();
    }
    if (s.submit(input("100.00", false)) != PanyuDesignatedOutcome::Settled)
        std::abort();
    // The bill number is written under another name and then renamed, so the parent cannot read a
    // ready file that is still empty or half written.
    QFile ready(readyFile + S(".part"));
    if (!ready.open(QIODevice::WriteOnly))
        std::abort();
    ready.write(QByteArray::number(s.ChargeBillNo));
    ready.close();
    QFile::rename(readyFile + S(".part"), readyFile);
    // The parent kills the child during this wait; the limit makes an abandoned child end by
    // itself after two minutes.
    QThread::sleep(120);
    std::abort();
}

// A workstation killed inside a pre-estimate's settlement, or after a charge's settlement, in
// either window, is reversed at its cashier's next login by the legs its journal holds (the
// residents' 2005, 2010, 2003; the employees' 2010, 2005, 2003), and the cashier is told.
TEST_F(PanyuDesignatedOutpatientTest, AKilledWorkstationIsReversedAtTheNextLogin)
{
    // The visit field is the number each centre gives its first registration, and scheme is the
    // name the cashier reads in the recovery message.
    const struct {
        const char* mode;
        QStringList legs;
        const char* visit;
        const char* scheme;
    } cases[] = {
        {"residents-estimate", {S("2005"), S("2010"), S("2003")}, "JZ1001", "番禺居民医保"},
        {"residents-charge", {S("2005"), S("2010"), S("2003")}, "JZ1001", "番禺居民医保"},
        {"employees-estimate", {S("2010"), S("2005"), S("2003")}, "MT000001", "番禺医保"},
        {"employees-charge", {S("2010"), S("2005"), S("2003")}, "MT000001", "番禺医保"},
    };
    for (const auto& c : cases) {
        const QString mode = QString::fromLatin1(c.mode);
        const bool residentsRun = mode.startsWith(u"residents");
        const bool estimate = mode.endsWith(u"estimate");
        // Files of the previous case go before the child starts, since both cases of a scheme
        // expect the same visit number.
        for (const char* f : {"HNBridge.ledger", "HNBridge.centre", "HNHISBridge.ledger"})
            QFile::remove(workstation::filePath(QString::fromLatin1(f)));
        // The variables must be set before ChildStation starts the process, which inherits the
        // environment as it is at that moment.
        qputenv(PanyuDesignatedKillModeEnv, c.mode);
        qputenv(PanyuDesignatedKillFolderEnv, workstation::folder().toUtf8());
        test::ChildStation child("PanyuDesignatedKillChild.*", PanyuDesignatedKillReadyEnv, PanyuDesignatedKillDatabaseEnv);
        ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
        if (estimate) {
            // Ended by the bridge inside 2004, the journal owing the whole reversal.
            for (int i = 0; i < 200 && count("SF_YBMTBJ", "CXBZ00 LIKE '%2005%'") == 0; ++i)
                QThread::msleep(50);
            // This gives the child time to enter 2004 and be ended there. The kill afterwards is a
            // precaution and its result is not checked, as the process may already be gone; a
            // charge's child must still be alive to be killed.
            QThread::msleep(300);
            child.kill();
        } else {
            EXPECT_TRUE(child.kill()) << c.mode;
        }
        // The cashier is told of a pre-estimate by that word and of a charge by its bill number,
        // which the child passed through the ready file.
        const QString what = estimate ? S("预估算") : S("单据") + child.readyText();
        // YGS000 tells the two kinds apart, Y for a pre-estimate and N for a charge, and the visit
        // number is already in the journal in both.
        EXPECT_EQ(db().queryValue(S("SELECT YGS000 || PJZJLH FROM SF_YBMTBJ")).toString(),
                  (estimate ? S("Y") : S("N")) + QString::fromLatin1(c.visit))
            << c.mode;
        // A charge killed after settling leaves its row unjoined at CXZT00 '0'; a pre-estimate
        // must not have written one.
        EXPECT_EQ(count(residentsRun ? "SF_PYJMYB" : "SF_PYYBDJ", "CXZT00 = '0'"), estimate ? 0 : 1) << c.mode;

        // The cashier's next login on this station, whose bridge reaches the same centre: the
        // library loaded afresh, the centre's book kept; only the calls of the login count.
        interfaces::resetResidentBridge();
        interfaces::resetEmployeeBridge();
        session::resetResidentInsurance();
        session::resetEmployeeInsurance();
        if (residentsRun)
            test::scriptResidentBridge(test::residentPersonScript(PanyuDesignatedId));
        else
            test::scriptEmployeeBridge(test::employeeBridgePersonScript(PanyuDesignatedId));
        // The ledger still holds the child's calls, so their number is taken first and only what
        // comes after it counts as the login's work.
        const qsizetype before = (residentsRun ? residentCalls() : employeeCalls()).size();
        ask.answer(Answer::Ok);
        RecoverSpecialSubmissions(ask, db(), PanyuDesignatedCashier);
        QStringList legs = (residentsRun ? residentCalls() : employeeCalls()).mid(before);
        legs.removeAll(S("4006")); // the centre asked for a settlement's number
        EXPECT_EQ(legs, c.legs) << c.mode;
        EXPECT_EQ(ask.last().text, S("上次未完成的医保门特收费:\n病人Wang Wu的%1(就医登记号%2)未完成,已撤消%3门特提交。")
                                       .arg(what, QString::fromLatin1(c.visit), QString::fromUtf8(c.scheme)))
            << c.mode;
        EXPECT_EQ(count("SF_YBMTBJ"), 0) << c.mode;
        // The unjoined settlement row is removed along with the reversal, not merely marked, so
        // both tables must be empty.
        EXPECT_EQ(count("SF_PYJMYB") + count("SF_PYYBDJ"), 0) << c.mode;
        interfaces::resetResidentBridge();
        interfaces::resetEmployeeBridge();
        session::resetResidentInsurance();
        session::resetEmployeeInsurance();
    }
}

} // namespace
