#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/EmployeeDiseasePicker.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "schemes/engine/EmployeeVisit.h"
#include "charge/engine/FeeBill.h"
#include "session/EmployeeInsurance.h"
#include "support/CentreLedgers.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

const QString PersonId = QStringLiteral("440126197001011234");
const qint64 Patient = 801;

class EmployeeSchemeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installEmployeeBridge(test::employeeBridgePersonScript(PersonId)));
        test::commitRows(db(), S("INSERT INTO BM_PYBZBM (BZDM00, BZMC00, JCXMLB) VALUES ('B001', '恶性肿瘤放疗', '1'), ('B002', '肾移植抗排异', '0')"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee));
        interfaces::resetEmployeeBridge();
        session::resetEmployeeInsurance();
        EngineDbTest::TearDown();
    }
    EmployeeVisitCopy visitCopy()
    {
        EmployeeVisitCopy v;
        v.idCardNo = PersonId;
        v.refNo = S("PY0001");
        v.personCategory = S("11");
        v.diseaseCode = S("B001");
        v.diseaseApprovalNo = S("SP01");
        v.diseaseFlag = S("0");
        return v;
    }
    SubmissionInput input(std::vector<std::pair<const char*, const char*>> items, const char* total)
    {
        SubmissionInput in;
        in.patientId = Patient;
        in.patientName = S("张三");
        in.doctorPermitNo = S("D0001");
        in.windowTotal = *Money::parse(QString::fromLatin1(total));
        in.today = S("20261216");
        in.now = S("10:00:00");
        for (const auto& [amount, source] : items)
            in.lines.push_back({S("检查费"), S("Y01"), S("05"), QString::fromLatin1(amount), S("1"), QString::fromLatin1(amount),
                                QString::fromLatin1(source), S("1")});
        return in;
    }
    bool prepare() { return interfaces::PrepareHnHisBridge(ask, db()); }
    int rows(const char* where)
    {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE ") + S(where)).toInt();
    }
};

// The person check of the dispatcher: the state "3", the summary, the insured values.
TEST_F(EmployeeSchemeTest, ThePersonCheckConfirmsAnInsuredPersonAndListsHisDiseases)
{
    const auto person = CheckEmployeePerson(ask, db(), PersonId, S("20261216"));
    ASSERT_TRUE(person);
    EXPECT_EQ(person->summary, S("身份号码：%1,医疗保险卡号：PY0001,姓名：Zhang,单位：Panyu Works,性别：ba1,出生日期：19700101,"
                                 "参保日期：20000101,基本医疗记帐金额：1200.00,重大疾病补助可记帐金额：300.00").arg(PersonId));
    EXPECT_EQ(person->diseases.size(), 2u);
    const session::EmployeeInsurance& e = session::employeeInsurance();
    EXPECT_EQ(e.gEmpInsIdCardNo, PersonId);
    EXPECT_EQ(e.gEmpInsRefNo, S("PY0001"));
    EXPECT_EQ(e.gEmpInsPersonCategory, S("11"));
    EXPECT_EQ(e.gEmpInsMedicalCategory, S("13"));
    EXPECT_EQ(e.gEmpInsDiseaseFlag, S("0"));
    EXPECT_TRUE(test::employeeBridgeLedger().isEmpty()); // a check settles nothing

    // A person whose insurance is not in force is refused.
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId, S("2")));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(CheckEmployeePerson(ask, db(), PersonId, S("20261216")));
    EXPECT_EQ(ask.last().text, S("该病人不是正常的“参保缴费”状态，不能进行医保收费!"));
    // A blank identity number is asked for; cancelled, nothing is checked.
    ask.cancelInput();
    EXPECT_FALSE(CheckEmployeePerson(ask, db(), S(" "), S("20261216")));
}

TEST_F(EmployeeSchemeTest, ThePickerShowsTheLinesAndTakesAtMostOneDisease)
{
    ASSERT_TRUE(prepare());
    const auto person = CheckEmployeePerson(ask, db(), PersonId, S("20261216"));
    ASSERT_TRUE(person);
    EmployeeDiseasePicker picker(person->fields, person->diseases, S("13"));
    picker.ShowInsuredInfo(person->summary);
    ASSERT_EQ(picker.lines().size(), 3);
    EXPECT_EQ(picker.lines()[0], EmployeeDiseasePicker::headerLine());
    EXPECT_EQ(picker.lines()[1], S("|SP01      |") + S("恶性肿瘤放疗").leftJustified(30) + S("|30        |0         |20260101  |20261231  "));
    EXPECT_EQ(picker.edit(S("edtXB")), S("男"));
    EXPECT_EQ(picker.edit(S("edtYBKH")), S("PY0001"));

    ask.answer(Answer::Ok);
    EXPECT_FALSE(picker.select({0, 1}, ask));
    EXPECT_EQ(ask.last().text, S("只能选择一个特殊病种！"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(picker.select({1}, ask));
    EXPECT_EQ(ask.last().text, S("您确认所选择的特殊病种为\"肾移植抗排异\",确认吗?"));
    EXPECT_EQ(picker.DiseaseCode, S("B002"));
    EXPECT_EQ(picker.DiseaseApprovalNo, S("SP02"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(picker.select({}, ask));
    EXPECT_EQ(ask.last().text, S("您未选择一个特殊病种 ,确认吗?"));
    EXPECT_TRUE(picker.DiseaseCode.isEmpty());
    ask.answer(Answer::No);
    EXPECT_FALSE(picker.cancel(true, ask));
    EXPECT_EQ(ask.last().text, S("您已经有选择了病种！,确定要放弃所选的病种吗？"));
    EXPECT_TRUE(picker.cancel(false, ask));

    // Category "22": a disease of item kind "0" only under "番禺门特".
    EmployeeDiseasePicker special(person->fields, person->diseases, S("22"));
    special.ShowInsuredInfo(person->summary);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(special.select({1}, ask));
    EXPECT_EQ(ask.last().text, S("只能选择放化疗或抗排异的病种！"));
    special.ShowInsuredInfo(S("番禺门特"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(special.select({1}, ask));
    EXPECT_EQ(special.DiseaseFlag, S("0"));
}

// The total the centre returns against the window's, at the five-fen edge, and a total of 0.
TEST_F(EmployeeSchemeTest, TheCentresTotalDecidesBetweenTheRowAndAWithdrawal)
{
    ASSERT_TRUE(prepare());
    struct Case {
        const char* offset;
        SubmitOutcome outcome;
        int standing;
    } const cases[] = {{"0.04", SubmitOutcome::Settled, 1}, {"0.05", SubmitOutcome::Withdrawn, 0},
                       {"-0.05", SubmitOutcome::Withdrawn, 0}, {"-100.00", SubmitOutcome::Withdrawn, 0}};
    QStringList withdrawals; // each case's centre starts afresh, as its rows do
    for (const Case& c : cases) {
        test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId) + S("[2018]\nOffset=%1\n").arg(QString::fromLatin1(c.offset)));
        test::commitRows(db(), S("DELETE FROM SF_PYYBDJ"));
        QFile::remove(workstation::filePath(S("HNHISBridge.ledger")));
        EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
        if (c.outcome != SubmitOutcome::Settled)
            ask.answer(Answer::Ok).answer(Answer::Ok); // the mismatch, then the withdrawal's word
        EXPECT_EQ(s.submit(input({{"60.00", "4"}, {"40.00", "4"}}, "100.00")), c.outcome) << c.offset;
        EXPECT_EQ(rows("CXZT00 = '0'"), c.standing) << c.offset;
        EXPECT_EQ(rows("CXZT00 = '9'"), 0) << c.offset;
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee)) << c.offset;
        withdrawals << test::employeeBridgeLedger(S("2005|"));
    }
    EXPECT_EQ(ask.shown()[0].text, S("医保返回的总费用：100.05 与本次收费金额：100 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"));
    EXPECT_EQ(ask.shown()[1].text, S("撤消提交成功！"));
    EXPECT_EQ(ask.shown().back().text, S("撤消提交成功！"));
    EXPECT_EQ(ask.shown()[ask.shown().size() - 2].text, S("医保返回总金额为0,操作终止！具体情况请与系统管理员联系"));
    EXPECT_EQ(withdrawals.size(), 3);
}

// The fund's part of the centre's total is believed between 0 and the total, both included;
// beyond either edge the settlement is withdrawn and no share is stored.
TEST_F(EmployeeSchemeTest, AFundOutsideTheTotalIsWithdrawnAndNothingIsStored)
{
    ASSERT_TRUE(prepare());
    struct Case {
        const char* fund;
        SubmitOutcome outcome;
        const char* selfPaid; // of the row left; nullptr: none
    } const cases[] = {{"150.00", SubmitOutcome::Withdrawn, nullptr},
                       {"-10.00", SubmitOutcome::Withdrawn, nullptr},
                       {"100.00", SubmitOutcome::Settled, "0.00"},
                       {"0.00", SubmitOutcome::Settled, "100.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fund);
        test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId) + S("[2018]\nFund=%1\n").arg(QString::fromLatin1(c.fund)));
        test::commitRows(db(), S("DELETE FROM SF_PYYBDJ"));
        QFile::remove(workstation::filePath(S("HNHISBridge.ledger")));
        ask.clear();
        EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
        if (c.outcome != SubmitOutcome::Settled)
            ask.answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_EQ(s.submit(input({{"60.00", "4"}, {"40.00", "4"}}, "100.00")), c.outcome);
        if (c.selfPaid) {
            EXPECT_EQ(db().queryValue(S("SELECT ZFJE00 FROM SF_PYYBDJ WHERE CXZT00 = '0'")).toMoney().toString(2), S(c.selfPaid));
        } else {
            EXPECT_EQ(rows("CXZT00 IN ('0', '9')"), 0);
            ASSERT_FALSE(ask.shown().empty());
            EXPECT_EQ(ask.shown().front().text, S("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"));
            EXPECT_EQ(ask.shown().back().text, S("撤消提交成功！"));
        }
        EXPECT_EQ(test::employeeBridgeLedger(S("2005|")).size(), c.selfPaid ? 0 : 1);
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee));
    }
}

// The golden list: what 2018 carried and the row the submission wrote.
TEST_F(EmployeeSchemeTest, ASubmissionSendsTheWindowsCopyAndRecordsTheSettlement)
{
    ASSERT_TRUE(prepare());
    // A later dispatch changes the process-wide values; the submission keeps the window's copy.
    session::employeeInsurance().gEmpInsIdCardNo = S("999");
    session::employeeInsurance().gEmpInsDiseaseCode = S("B999");
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(input({{"12.50", "4"}, {"7.50", "4"}}, "20.00")), SubmitOutcome::Settled);
    const QStringList settle = test::employeeBridgeLedger(S("2018|"));
    ASSERT_EQ(settle.size(), 1);
    EXPECT_EQ(settle[0], S("2018|FUNCNO=2018|YYLSH=%1|GMSFHM=%2|JZLB=13|JZRQ=20261216|TZDXSPH=SP01|JSRQ=20261216|BZDM=B001|ZYH=|"
                           "CFLB=1|TS=1|YSGH=D0001|rows=2|JZJLH=JZ000001|JSYWH=JS000001|ZYZJE=20.00|SBZFJE=12.00")
                            .arg(s.ChargeBillNo)
                            .arg(PersonId));
    EXPECT_EQ(test::employeeBridgeLedger(S("CFXMLR|")),
              (QStringList{S("CFXMLR|0|XMXH=0|XMBH=Y01|XMMC=检查费|FLDM=05|YPGG=|YPJX=|JG=12.50|MCYL=1|JE=12.50|BZ1=|BZ2=|BZ3=|YPLY=|SYCS=|SYYL="),
                           S("CFXMLR|1|XMXH=1|XMBH=Y01|XMMC=检查费|FLDM=05|YPGG=|YPJX=|JG=7.50|MCYL=1|JE=7.50|BZ1=|BZ2=|BZ3=|YPLY=|SYCS=|SYYL=")}));
    const db::ResultSet r = db().query(S("SELECT * FROM SF_PYYBDJ"));
    ASSERT_EQ(r.size(), 1u);
    const db::Row& row = r.first();
    EXPECT_EQ(row.str(u"CXZT00"), S("0"));
    EXPECT_EQ(row.integer(u"JZDH00"), 0);
    EXPECT_EQ(row.str(u"PYWLSH"), QString::number(s.ChargeBillNo));
    EXPECT_EQ(row.str(u"PJZJLH"), S("JZ000001"));
    EXPECT_EQ(row.str(u"PJSYWH"), S("JS000001"));
    EXPECT_EQ(row.money(u"PZJE00"), Money::fromYuan(20));
    EXPECT_EQ(row.money(u"SBZFJE"), Money::fromYuan(12));
    EXPECT_EQ(row.money(u"ZFJE00"), Money::fromYuan(8));
    EXPECT_EQ(row.str(u"GMSFZH"), PersonId);
    EXPECT_EQ(row.str(u"PBZDM0"), S("B001"));
    EXPECT_EQ(row.str(u"PTZSPH"), S("SP01"));
    EXPECT_EQ(row.str(u"YBKH00"), S("PY0001"));
    EXPECT_EQ(row.str(u"ZGLB00"), S("11"));
    EXPECT_EQ(row.str(u"JZLB00"), S("13"));
    EXPECT_EQ(row.str(u"PYSGH0"), S("D0001"));
    EXPECT_EQ(row.integer(u"SKR000"), 7);
}

TEST_F(EmployeeSchemeTest, TwoPrescriptionClassesAreRefusedBeforeAnyCall)
{
    ASSERT_TRUE(prepare());
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ask.answer(Answer::Ok);
    EXPECT_EQ(s.submit(input({{"10.00", "0"}, {"10.00", "4"}}, "20.00")), SubmitOutcome::TwoClasses);
    EXPECT_EQ(ask.last().caption, S("错误!"));
    EXPECT_EQ(ask.last().text, S("本次发送医保存在有两种或两种以上处方类别，医保不允许！请分开收费!"));
    EXPECT_TRUE(test::employeeBridgeLedger().isEmpty());
    EXPECT_EQ(rows("1 = 1"), 0);
    QString days;
    EXPECT_EQ(submissionRxClass({{}, {}}, days), S("1"));
    std::vector<SubmissionLine> rx(2);
    rx[0].rxClassSource = S("0");
    rx[1].rxClassSource = S("1");
    rx[1].days = S("7");
    EXPECT_EQ(submissionRxClass(rx, days), S("3"));
    EXPECT_EQ(days, S("7"));
}

// A refused settlement dialog withdraws; the next submission draws a new bill number; a
// withdrawal the centre does not answer keeps the row and says so.
TEST_F(EmployeeSchemeTest, AWithdrawalDeletesTheRowOnlyWhenTheCentreConfirmed)
{
    ASSERT_TRUE(prepare());
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    const qint64 first = s.ChargeBillNo;
    ask.answer(Answer::Ok);
    EXPECT_TRUE(s.withdraw());
    EXPECT_EQ(rows("1 = 1"), 0);
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    EXPECT_NE(s.ChargeBillNo, first);

    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId) + S("[2005]\nMode=timeout\n"));
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(s.withdraw());
    EXPECT_EQ(ask.last().text, S("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!"));
    EXPECT_EQ(rows("CXZT00 = '0'"), 1);
    EXPECT_TRUE(s.submitted());
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")).last(), S("2005|JZJLH=JZ000002|JSYWH=JS000002|timeout"));
}

// The centre withdrew the settlement but its row could not be deleted here: the row is marked
// withdrawn, so the next login sends no second withdrawal for it.
TEST_F(EmployeeSchemeTest, AWithdrawalWhoseRowCannotBeDeletedIsNotSentAgainAtTheNextLogin)
{
    ASSERT_TRUE(prepare());
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    {
        test::FailingInserts deletes("SF_PYYBDJ", "DELETE");
        ask.answer(Answer::Ok); // 撤消提交成功！
        EXPECT_TRUE(s.withdraw());
    }
    EXPECT_EQ(ask.last().text, S("撤消提交成功！"));
    EXPECT_EQ(rows("CXZT00 IN ('0', '9')"), 0);
    EXPECT_EQ(rows("CXZT00 = '-0'"), 1);
    EXPECT_FALSE(s.standing());

    interfaces::resetEmployeeBridge();
    session::resetEmployeeInsurance();
    interfaces::LoadHnHisBridgeFunctions();
    const size_t told = ask.shown().size();
    RecoverEmployeeSubmissions(ask, db(), 7);
    EXPECT_EQ(ask.shown().size(), told) << "nothing is left to withdraw";
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
}

// A refused run leaves no mark; a mark whose reply was never taken is checked with the centre at
// the next login (here it holds nothing under the bill: the mark goes), a row never charged is
// withdrawn there.
TEST_F(EmployeeSchemeTest, TheNextLoginWithdrawsWhatWasLeftAndReportsWhatIsUnknown)
{
    ASSERT_TRUE(prepare());
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId) + S("[2018]\nMode=refuse\n"));
    EmployeeSubmission refused(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ask.answer(Answer::Ok);
    EXPECT_EQ(refused.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::BridgeFailed);
    EXPECT_EQ(rows("1 = 1"), 0);

    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId));
    EmployeeSubmission left(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(left.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    test::commitRows(db(), S("INSERT INTO SF_PYYBDJ (JZDH00, CXZT00, PYWLSH, BRID00, BRXM00, SKR000) VALUES (0, '9', '4242', 801, '李四', 7)"));
    test::commitRows(db(), S("INSERT INTO SF_PYYBDJ (JZDH00, CXZT00, PYWLSH, BRID00, BRXM00, SKR000, PJZJLH, PJSYWH) "
                "VALUES (0, '0', '4343', 802, '王五', 8, 'JZX', 'JSX')"));

    interfaces::resetEmployeeBridge();
    session::resetEmployeeInsurance();
    interfaces::LoadHnHisBridgeFunctions();
    ask.answer(Answer::Ok).answer(Answer::Ok);
    RecoverEmployeeSubmissions(ask, db(), 7);
    EXPECT_EQ(ask.last().caption, S("提示"));
    EXPECT_EQ(ask.last().text, S("上次未完成的番禺医保收费:\n病人张三的单据%1(就医登记号JZ000001)未完成收费,已撤消番禺医保提交。\n"
                                 "病人李四的单据已提交番禺医保但未取得答复,经核对单据4242未在医保中心结算,可重新提交。")
                                   .arg(left.ChargeBillNo));
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
    EXPECT_EQ(rows("SKR000 = 7 AND CXZT00 IN ('0', '9')"), 0);
    EXPECT_EQ(rows("SKR000 = 8 AND CXZT00 = '0'"), 1); // another operator's is left to him
    RecoverEmployeeSubmissions(ask, db(), 7);        // nothing left: nothing said
}

// The centre settles and the answer is lost: a lost answer is no refusal. The centre is asked
// what it holds under the bill and that settlement is withdrawn with its numbers at once; when
// the centre cannot be asked either, the mark stays and the next login withdraws it. Afterwards
// the centre's ledger and the hospital's rows agree: nothing stands.
TEST_F(EmployeeSchemeTest, ASettlementWhoseAnswerWasLostIsWithdrawnByTheCentresNumbers)
{
    ASSERT_TRUE(prepare());
    const auto standing = [this] {
        // What the ledger holds settled and not reversed, against the hospital's rows.
        QStringList settled;
        for (const QString& l : test::employeeBridgeLedger(S("2018|")))
            settled << l.section(S("|JSYWH="), 1).section(u'|', 0, 0);
        for (const QString& l : test::employeeBridgeLedger(S("2005|")))
            if (l.endsWith(S("|accepted")))
                settled.removeAll(l.section(S("|JSYWH="), 1).section(u'|', 0, 0));
        return settled;
    };
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId) + S("[2018]\nMode=late\n"));
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_EQ(s.submit(input({{"12.00", "4"}}, "12.00")), SubmitOutcome::BridgeFailed);
    EXPECT_EQ(ask.last().text, S("番禺医保中心未答复,经核对单据%1已在医保中心结算(就医登记号JZ000001),已撤消该结算,请重新提交。")
                                   .arg(s.ChargeBillNo));
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
    EXPECT_TRUE(standing().isEmpty());
    EXPECT_EQ(rows("1 = 1"), 0);

    // Neither answer comes back: the mark stays with nothing sent, the next login withdraws it.
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId) + S("[2018]\nMode=late\n[FN:4006]\nMode=late\n"));
    ask.clear();
    ask.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_EQ(s.submit(input({{"12.00", "4"}}, "12.00")), SubmitOutcome::BridgeFailed);
    const qint64 bill = s.ChargeBillNo;
    EXPECT_EQ(ask.last().text,
              S("番禺医保中心未答复,单据%1是否已在医保中心结算未能核对,结算标记已保留,下次登录时将再次核对!").arg(bill));
    EXPECT_EQ(rows("CXZT00 = '9'"), 1);
    EXPECT_EQ(standing(), QStringList{S("JS000002")});

    test::scriptEmployeeBridge(test::employeeBridgePersonScript(PersonId));
    interfaces::resetEmployeeBridge();
    session::resetEmployeeInsurance();
    interfaces::LoadHnHisBridgeFunctions();
    ask.clear();
    ask.answer(Answer::Ok);
    RecoverEmployeeSubmissions(ask, db(), 7);
    EXPECT_TRUE(ask.last().text.contains(S("经核对单据%1已在医保中心结算(就医登记号JZ000002),已撤消该结算").arg(bill)))
        << ask.last().text.toStdString();
    EXPECT_TRUE(standing().isEmpty());
    EXPECT_EQ(rows("1 = 1"), 0);
}

// The centre refuses what it does not hold: a withdrawal with empty, unknown or repeated numbers
// is refused and its row kept.
TEST_F(EmployeeSchemeTest, TheCentreRefusesAWithdrawalOfWhatItDoesNotHold)
{
    ASSERT_TRUE(prepare());
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    ask.answer(Answer::Ok);
    ASSERT_TRUE(s.withdraw());
    struct Case {
        const char *visit, *business, *ledger;
    } const cases[] = {{"JZ000001", "JS000001", "repeated"}, {"JZ000001", "", "unknown"}, {"", "JS000001", "unknown"},
                       {"JZ000001", "JS999999", "unknown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ledger);
        {
            db::SaveScope save(db());
            save.exec(S("INSERT INTO SF_PYYBDJ (JZDH00, CXZT00, PYWLSH, BRID00, BRXM00, SKR000, PJZJLH, PJSYWH) "
                        "VALUES (0, '0', '5151', 801, '张三', 7, :v, :b)"),
                      {{S("v"), S(c.visit)}, {S("b"), S(c.business)}});
            save.commit();
        }
        EmployeeSettlement left;
        left.visitRecordNo = S(c.visit);
        left.settleBusinessNo = S(c.business);
        EmployeeSubmission again(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
        ask.clear();
        ask.answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_FALSE(again.withdrawLeft(left, 801));
        EXPECT_EQ(test::employeeBridgeLedger(S("2005|")).last(),
                  S("2005|JZJLH=%1|JSYWH=%2|%3").arg(S(c.visit), S(c.business), S(c.ledger)));
        EXPECT_EQ(rows("PYWLSH = '5151'"), 1);
        test::commitRows(db(), S("DELETE FROM SF_PYYBDJ WHERE PYWLSH = '5151'"));
    }
}

} // namespace

namespace {

// The save's step: the standing submission joins its settlement, which keeps the self-paid part
// as cash and books the fund's share; a withdrawn one refuses the save.
TEST_F(EmployeeSchemeTest, TheSubmissionJoinsTheSettlementThatChargesIt)
{
    ASSERT_TRUE(prepare());
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    test::commitRows(db(), S("INSERT INTO SF_JZB000 (JZDH00, HJJE00, ZFJE00, JZJE00) VALUES (9001, 20, 20, 0)"));
    QString message, detail;
    {
        db::SaveScope save(db());
        ASSERT_TRUE(s.joinSettlement(db(), 9001, 11, 12, message, detail)) << message.toStdString();
        save.commit();
    }
    EXPECT_EQ(rows("CXZT00 = '1' AND JZDH00 = 9001"), 1);
    const db::ResultSet j = db().query(S("SELECT ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = 9001"));
    EXPECT_EQ(j.first().money(u"ZFJE00"), Money::fromYuan(8));
    EXPECT_EQ(j.first().money(u"JZJE00"), Money::fromYuan(12));
    EXPECT_FALSE(s.standing()) << "a charged submission is not withdrawn at close";

    // A submission withdrawn meanwhile cannot be charged.
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    EXPECT_TRUE(s.standing());
    // Withdrawn at the centre and its row gone, as another desk's withdrawal leaves it.
    test::commitRows(db(), S("DELETE FROM SF_PYYBDJ WHERE CXZT00 = '0'"));
    test::employeeCentreReverses(S("JZ000002"), S("JS000002"));
    db::SaveScope save(db());
    EXPECT_FALSE(s.joinSettlement(db(), 9002, 0, 0, message, detail));
    EXPECT_EQ(message, S("番禺医保提交记录不存在或已撤消,不能收费!"));
    save.rollback();
}

} // namespace

namespace {

// The lines' checks before a submission: a department always, a doctor on keyed lines unless
// doctors are optional (then "0"); a document's line goes without one.
TEST(EmployeeSubmissionLines, EveryLineNeedsADepartmentAndKeyedLinesADoctor)
{
    const auto lineOf = [](const char* dept, const char* doctor, const char* doc) {
        charge::FeeLine l;
        l.name = S("检查");
        l.execDeptName = QString::fromUtf8(dept);
        l.doctorName = QString::fromUtf8(doctor);
        l.docNo = QString::fromLatin1(doc);
        return l;
    };
    struct Case {
        charge::FeeLine second;
        bool doctorOptional;
        const char* refusal;
    } const cases[] = {
        {lineOf("", "郑强", ""), false, "请在第2行输入科室名称！"},
        {lineOf("内科", "", ""), false, "请在第2行输入医生名称！"},
        {lineOf("内科", "", ""), true, ""},
        {lineOf("内科", "", "R1"), false, ""},
    };
    for (const Case& c : cases) {
        charge::FeeBill b;
        b.line(0) = lineOf("内科", "郑强", "");
        b.appendLine();
        b.line(1) = c.second;
        const auto refusal = checkSubmissionLines(b, c.doctorOptional);
        EXPECT_EQ(refusal ? refusal->text : QString(), QString::fromUtf8(c.refusal));
        if (refusal) {
            EXPECT_EQ(refusal->row, 1);
        }
        if (c.doctorOptional) {
            EXPECT_EQ(b.line(1).doctorId, S("0"));
        }
    }
}

} // namespace

namespace {

// The code check: a mapped item without an insurance code is named, a coded or unmapped one is not;
// a prescription line is looked up as a drug.
TEST_F(EmployeeSchemeTest, ItemsMappedWithoutAnInsuranceCodeAreNamed)
{
    test::commitRows(db(), S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (81, '番禺医保'), (3, '医保')"));
    test::commitRows(db(), S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00) VALUES (1, '心电图'), (2, '血常规'), (3, '胸片')"));
    test::commitRows(db(), S("INSERT INTO BM_YD0000 (YPNM00, YPMC00) VALUES (9, '阿莫西林')"));
    test::commitRows(db(), S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, SFYP00) VALUES "
                            "(1, 81, 'P', '0', ' ', 'N'), (2, 81, 'P', '0', 'Y002', 'N'), (3, 3, 'P', '0', NULL, 'N'), "
                            "(9, 81, 'P', '0', NULL, 'Y')"));
    charge::FeeBill b;
    const auto add = [&b](const char* id, const char* name, const QString& kind) {
        if (b.line(b.lineCount() - 1).hasItem())
            b.appendLine();
        charge::FeeLine& l = b.line(b.lineCount() - 1);
        l.itemId = QString::fromLatin1(id);
        l.name = QString::fromUtf8(name);
        l.rowKind = kind;
    };
    add("1", "心电图", {});
    add("2", "血常规", charge::RowKindOrder);
    add("3", "胸片", {});
    add("9", "阿莫西林", charge::RowKindRx);
    EXPECT_EQ(itemsWithoutInsuranceCode(db(), b, S("番禺医保")), (QStringList{S("心电图"), S("阿莫西林")}));
}

} // namespace

namespace {

// A bill stored on an account class keeps its submission: neither the window's close nor the next
// login withdraws it.
TEST_F(EmployeeSchemeTest, ASubmissionWhoseBillWasStoredIsNeverWithdrawn)
{
    ASSERT_TRUE(prepare());
    EmployeeSubmission s(db(), ask, visitCopy(), {7, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(input({{"20.00", "4"}}, "20.00")), SubmitOutcome::Settled);
    EXPECT_TRUE(s.standing());
    test::commitRows(db(), S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID) VALUES (%1, 0, 1)").arg(s.ChargeBillNo));
    EXPECT_FALSE(s.standing());
    RecoverEmployeeSubmissions(ask, db(), 7);
    EXPECT_TRUE(test::employeeBridgeLedger(S("2005|")).isEmpty());
    EXPECT_EQ(rows("CXZT00 = '0'"), 1);
}

} // namespace
