/*
 * Exercises the Panyu identity check, the insured-person query and the residents' settlement
 * listing and record, with a test database and scripted bridges in place of the insurance centres.
 * Each test scripts a bridge reply, queues the answers to the expected message boxes in the order
 * they appear, and then makes the call. Results are read from four places: the returned value, the
 * last box shown, the session's insurance fields and the ledger of bridge requests. Bridges and
 * session fields are shared state outside the fixture, so the fixture sets up the bridges before
 * each test and resets both afterwards.
 */
#include "interfaces/engine/ResidentBridge.h"
#include "platform/db/Connection.h"
#include "schemes/engine/PanyuIdentity.h"
#include "schemes/engine/PanyuQueries.h"
#include "session/ChargeParameters.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/ResidentBridgeStandIn.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

const QString ResidentNo = QStringLiteral("440126195001012222");
const QString EmployeeNo = QStringLiteral("440126197001013333");
// Expected from both the identity check and the insured-person query, so the two refusals must
// keep the same wording.
const QString NotPaying = QStringLiteral("该病人不是正常的“参保缴费”状态，不能进行医保收费!");

class PanyuIdentityTest : public test::EngineDbTest {
protected:
    // Both bridges start with a person whose state allows payment and both switches are on, so a
    // test changes only the part it wants to see fail.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(ResidentNo)));
        ASSERT_TRUE(test::installEmployeeBridge(test::employeeBridgePersonScript(EmployeeNo)));
        session::chargeParameters.charge.useResInsBridge = S("Y");
        session::chargeParameters.charge.useEmpInsBridge = S("Y");
    }
    void TearDown() override
    {
        // The bridges and the insurance fields live outside the fixture object. Without these
        // resets, a number or category left by one test could satisfy an expectation in the next.
        interfaces::resetResidentBridge();
        interfaces::resetEmployeeBridge();
        session::resetResidentInsurance();
        session::resetEmployeeInsurance();
        EngineDbTest::TearDown();
    }
    // A listed visit as the search gives it.
    db::Row visit(const QString& insurance, const QString& feeClass, const QString& id)
    {
        // Builds the row from bound values alone, so no visit has to be stored first. The casts
        // give the columns a definite type, as a bare parameter has none of its own.
        return db().query(S("SELECT CAST(:yb AS TEXT) AS YBMC00, CAST(:fb AS TEXT) AS FBMC00, CAST(:id AS TEXT) AS BRZJBH, "
                            "CAST(0 AS BIGINT) AS BRID00"),
                          {{S("yb"), insurance}, {S("fb"), feeClass}, {S("id"), id}})
            .first();
    }
    PanyuIdentityStep check(const PanyuSearchMember& member, const db::Row& row)
    {
        // A fresh result for each call keeps diseases found by an earlier check out of this one.
        // It is copied to the fixture whatever the step, so a stopped check overwrites the
        // previous result too.
        PanyuIdentity out;
        const PanyuIdentityStep step = CheckPanyuIdentity(ask, db(), member, row, S("20261214"), out);
        last = out;
        return step;
    }
    PanyuIdentity last;
    // The residents have a single member with an empty variant, while the employees are split by
    // variant into special outpatient and therapy.
    const PanyuSearchMember residents{PanyuScheme::Residents, {}};
    const PanyuSearchMember special{PanyuScheme::Employees, PanyuEmployeeSpecialVariant};
    const PanyuSearchMember therapy{PanyuScheme::Employees, PanyuEmployeeTherapyVariant};
};

TEST_F(PanyuIdentityTest, OnlyPayingStatesPassTheBridge)
{
    struct Case {
        PanyuScheme scheme;
        const char* state;
        PanyuIdentityStep step;
    };
    using S_ = PanyuIdentityStep;
    // The same code means different things in the two schemes: residents pass with "1" or "2" and
    // are stopped with "3", while employees pass with "3" alone.
    const Case cases[] = {{PanyuScheme::Residents, "1", S_::Identified}, {PanyuScheme::Residents, "2", S_::Identified},
                          {PanyuScheme::Residents, "0", S_::Stopped},    {PanyuScheme::Residents, "3", S_::Stopped},
                          {PanyuScheme::Employees, "3", S_::Identified}, {PanyuScheme::Employees, "1", S_::Stopped},
                          {PanyuScheme::Employees, "2", S_::Stopped},    {PanyuScheme::Employees, "0", S_::Stopped}};
    for (const Case& c : cases) {
        const bool res = c.scheme == PanyuScheme::Residents;
        if (res)
            test::scriptResidentBridge(test::residentPersonScript(ResidentNo, QString::fromLatin1(c.state)));
        else
            test::scriptEmployeeBridge(test::employeeBridgePersonScript(EmployeeNo, QString::fromLatin1(c.state)));
        ask.answer(Answer::Yes);
        // A refused state shows a second box after the question, so it needs one more answer than
        // an identified patient.
        if (c.step == S_::Stopped)
            ask.answer(Answer::Ok);
        // The residents are recognised by the insurance name, even with a suffix such as "(门特)".
        // The employees are recognised by the fee class, and the blanks around it must not matter.
        const db::Row row = res ? visit(S("番禺居民医保(门特)"), S("居民"), ResidentNo) : visit(S("番禺"), S(" 番禺医保 "), EmployeeNo);
        EXPECT_EQ(check(res ? residents : special, row), c.step) << int(c.scheme) << c.state;
        if (c.step == S_::Stopped) {
            EXPECT_EQ(ask.last().caption, S("错误"));
            EXPECT_EQ(ask.last().text, NotPaying);
        } else {
            EXPECT_EQ(last.diseases.size(), 2u);
        }
    }
    // The employees' special outpatient: category "22", flag "0", no disease yet.
    const session::EmployeeInsurance& e = session::employeeInsurance();
    // The loop ends with three stopped employees, so these session values are expected to stand
    // after refusals as well as after the one success.
    EXPECT_EQ(e.gEmpInsMedicalCategory, S("22"));
    EXPECT_EQ(e.gEmpInsDiseaseFlag, S("0"));
    EXPECT_EQ(e.gEmpInsIdCardNo, EmployeeNo);
    EXPECT_TRUE(e.gEmpInsDiseaseCode.isEmpty());
    // The employee checks that ran later must leave the residents' number alone, as each scheme
    // has its own session fields.
    EXPECT_EQ(session::residentInsurance().gResInsIdCardNo, ResidentNo);
}

TEST_F(PanyuIdentityTest, TheSchemeTestAndQuestionComeFirst)
{
    // Another scheme's patient, or the switch off: the closing message, no question, no call.
    ask.answer(Answer::Ok);
    EXPECT_EQ(check(residents, visit(S("广州医保"), S("医保"), ResidentNo)), PanyuIdentityStep::NotThisScheme);
    EXPECT_EQ(ask.last().text, S("未开启番禺居民医保接口或非番禺居民医保病人，不可在本处操作!"));
    // The fee class would match here, so the switch alone causes the refusal.
    session::chargeParameters.charge.useEmpInsBridge = S("N");
    ask.answer(Answer::Ok);
    EXPECT_EQ(check(special, visit(S("番禺"), S("番禺医保"), EmployeeNo)), PanyuIdentityStep::NotThisScheme);
    EXPECT_EQ(ask.last().text, S("未开启番禺医保接口或非番禺医保病人，不可在本处操作!"));
    // Two calls and two boxes: a question before either closing message would make the count
    // higher.
    EXPECT_EQ(ask.shown().size(), 2u);
    session::chargeParameters.charge.useEmpInsBridge = S("Y");

    // Each member's own question; No opens nothing and asks no bridge.
    ask.answer(Answer::No);
    EXPECT_EQ(check(residents, visit(S("番禺居民医保"), S("x"), ResidentNo)), PanyuIdentityStep::Declined);
    EXPECT_EQ(ask.last().text, S("该病人为番禺居民医保病人,确定要进行门特项目登记？"));
    ask.answer(Answer::No);
    EXPECT_EQ(check(special, visit(S("x"), S("番禺医保"), EmployeeNo)), PanyuIdentityStep::Declined);
    EXPECT_EQ(ask.last().text, S("该病人为番禺医保病人,确定要进行“门特”登记？"));
    ask.answer(Answer::No);
    EXPECT_EQ(check(therapy, visit(S("x"), S("番禺医保"), EmployeeNo)), PanyuIdentityStep::Declined);
    EXPECT_EQ(ask.last().text, S("该病人为番禺医保病人,确定要进行门特项目中的放化疗/抗排异检查费用登记？"));
    // The ledgers cover the whole test so far: two refusals and three declined questions, none of
    // which may have sent a request.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger").isEmpty());
    EXPECT_TRUE(test::employeeBridgeLedger().isEmpty());
    // A variant the dialog does not know: nothing asked, nothing shown, nothing opened.
    const size_t shown = ask.shown().size();
    // An unknown variant gives the same step as a No, so only the unchanged box count below shows
    // that no question was put.
    EXPECT_EQ(check({PanyuScheme::Employees, S("番禺其它")}, visit(S("x"), S("番禺医保"), EmployeeNo)),
              PanyuIdentityStep::Declined);
    EXPECT_EQ(ask.shown().size(), shown);
}

TEST_F(PanyuIdentityTest, AMissingIdentityNumberIsAskedAndKept)
{
    // The visit's number is a single blank, which counts as missing. The typed one is stored
    // without its blanks, and it stays in the session although the check then stops.
    ask.answer(Answer::Yes).type(S(" 440000 "));
    ask.answer(Answer::Ok); // the stand-in knows no such resident
    EXPECT_EQ(check(residents, visit(S("番禺居民医保"), S("x"), S(" "))), PanyuIdentityStep::Stopped);
    EXPECT_EQ(session::residentInsurance().gResInsIdCardNo, S("440000"));
    // Leaving the input empty also stops the check, and no answer is queued for a further box.
    ask.answer(Answer::Yes).type(QString());
    EXPECT_EQ(check(residents, visit(S("番禺居民医保"), S("x"), QString())), PanyuIdentityStep::Stopped);
}

TEST_F(PanyuIdentityTest, EachMemberOpensItsWindow)
{
    // The three names differ only in their last part and are easily swapped: the therapy variant
    // has the one without "new".
    EXPECT_EQ(panyuFeeWindowClass(residents), S("TfrmMZSF_FYXX00_REG000_pyjmmt"));
    EXPECT_EQ(panyuFeeWindowClass(special), S("TfrmMZSF_FYXX00_REG000_pymtnew"));
    EXPECT_EQ(panyuFeeWindowClass(therapy), S("TfrmMZSF_FYXX00_REG000_pymt"));
}

// ---- the insured-person queries ----

TEST_F(PanyuIdentityTest, AQueryByCardOnlyAsksTheApprovalsWithTheRepliedNumber)
{
    // The added section ties card JM0001 to the resident's number, which lets the person reply
    // supply the number the caller did not give.
    test::scriptResidentBridge(test::residentPersonScript(ResidentNo) + S("[CARD:JM0001]\nGMSFHM=") + ResidentNo + S("\n"));
    const std::optional<InsuredQueryAnswer> a =
        QueryInsuredPerson(ask, db(), PanyuScheme::Residents, S("  "), S(" JM0001 "), S("20261214"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->idNo, ResidentNo);
    EXPECT_EQ(a->approvals.size(), 2u);
    // The first call goes out with an empty number and the trimmed card. The approvals call, 1001,
    // must then carry the number taken from the reply.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("4002|")).last().endsWith(S("|GMSFHM=|ZKBH=JM0001|rows=0|")));
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("1001|")).last().contains(S("|GMSFHM=") + ResidentNo + S("|")));
    EXPECT_EQ(session::residentInsurance().gResInsRefNo, S("JM0001"));
    EXPECT_EQ(session::residentInsurance().gResInsPersonCategory, S("6"));

    // A typed number is kept even when the reply names another.
    ASSERT_TRUE(QueryInsuredPerson(ask, db(), PanyuScheme::Residents, ResidentNo, S("JM0001"), S("20261214")));
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("4002|")).last().endsWith(S("|GMSFHM=") + ResidentNo +
                                                                                         S("|ZKBH=JM0001|rows=0|")));

    // Both blank: the message, no call.
    const int calls = int(test::residentBridgeLines("HNBridge.ledger").size());
    ask.answer(Answer::Ok);
    EXPECT_FALSE(QueryInsuredPerson(ask, db(), PanyuScheme::Residents, S(" "), S(""), S("20261214")));
    EXPECT_EQ(ask.last().text, S("请输入身份证号或医保卡号查询条件!"));
    EXPECT_EQ(int(test::residentBridgeLines("HNBridge.ledger").size()), calls);
}

TEST_F(PanyuIdentityTest, EveryReplyRowIsCheckedAndTheLastShown)
{
    // Two rows: the second one's state refuses.
    test::scriptResidentBridge(test::residentPersonScript(ResidentNo) + S("[PERSON:") + ResidentNo +
                               S("]\nRows=2\nRow2=XM=Second|ZYYILCBZT=3\n"));
    // The first row alone would pass, as the same script does elsewhere. The refusal can only come
    // from state "3" in the second row, so checking just the first would let this person through.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(QueryInsuredPerson(ask, db(), PanyuScheme::Residents, ResidentNo, QString(), S("20261214")));
    EXPECT_EQ(ask.last().text, NotPaying);
    test::scriptResidentBridge(test::residentPersonScript(ResidentNo) + S("[PERSON:") + ResidentNo +
                               S("]\nRows=2\nRow2=XM=Second|ZYYILCBZT=2\n"));
    const std::optional<InsuredQueryAnswer> a =
        QueryInsuredPerson(ask, db(), PanyuScheme::Residents, ResidentNo, QString(), S("20261214"));
    ASSERT_TRUE(a);
    // With both rows payable, the returned person is the last row, not the first.
    EXPECT_EQ(interfaces::bridgeFieldValue(a->person, S("XM")), S("Second"));
    // The employees pay only in state "3".
    ask.answer(Answer::Ok);
    // State "1" is accepted for a resident, so this fails if the residents' rule is applied to
    // employees.
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(EmployeeNo, S("1")));
    EXPECT_FALSE(QueryInsuredPerson(ask, db(), PanyuScheme::Employees, EmployeeNo, QString(), S("20261214")));
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(EmployeeNo));
    ASSERT_TRUE(QueryInsuredPerson(ask, db(), PanyuScheme::Employees, EmployeeNo, QString(), S("20261214")));
}

TEST_F(PanyuIdentityTest, AFailedCallStopsTheQuery)
{
    // 4002 fetches the person and 1001 the approvals. Two functions in two failure modes for two
    // schemes make eight queries, and each must return nothing after one message, even when the
    // person was already found.
    for (const char* fn : {"4002", "1001"})
        for (const char* mode : {"refuse", "late"}) {
            // The resident script names a function's section "[FN:4002]", the employee script
            // below plain "[4002]".
            test::scriptResidentBridge(test::residentPersonScript(ResidentNo) + S("[FN:%1]\nMode=%2\n").arg(QString::fromLatin1(fn), QString::fromLatin1(mode)));
            ask.answer(Answer::Ok);
            EXPECT_FALSE(QueryInsuredPerson(ask, db(), PanyuScheme::Residents, ResidentNo, QString(), S("20261214")))
                << fn << mode;
            test::scriptEmployeeBridge(test::employeeBridgePersonScript(EmployeeNo) +
                                       S("[%1]\nMode=%2\n").arg(QString::fromLatin1(fn), QString::fromLatin1(mode)));
            ask.answer(Answer::Ok);
            EXPECT_FALSE(QueryInsuredPerson(ask, db(), PanyuScheme::Employees, EmployeeNo, QString(), S("20261214")))
                << fn << mode;
        }
    // The employees' person found by his card alone.
    test::scriptEmployeeBridge(test::employeeBridgePersonScript(EmployeeNo) + S("[CARD:PY0001]\nGMSFHM=") + EmployeeNo + S("\n"));
    const std::optional<InsuredQueryAnswer> a =
        QueryInsuredPerson(ask, db(), PanyuScheme::Employees, QString(), S("PY0001"), S("20261214"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->idNo, EmployeeNo);
    EXPECT_EQ(a->approvals.size(), 2u);
}

// ---- the residents' settlements ----

TEST_F(PanyuIdentityTest, SettlementsAreListedByVisitNumberElseByDate)
{
    // Visit number, name, date and state vary. The amounts are the same in each row, so the
    // self-paid figure checked below does not depend on which row sorts first.
    const auto add = [&](const char* visit, const char* name, const char* date, const char* state) {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_PYJMYB (BRID00, BRXM00, GMSFHM, PJZJLH, PJSYWH, YLFYZE, SBZFJE, TJRQ00, CXZT00) "
                    "VALUES (1, :name, :id, :visit, 'JS1', 100.50, 70.25, :date, :state)"),
                  {{S("name"), QString::fromUtf8(name)}, {S("id"), ResidentNo}, {S("visit"), QString::fromLatin1(visit)},
                   {S("date"), QString::fromLatin1(date)}, {S("state"), QString::fromLatin1(state)}});
        save.commit();
    };
    add("JZ2", "张三", "20261214", "1");
    add("JZ1", "李四", "20261214", "1");
    add("JZ3", "王五", "20261201", "1");
    add("JZ4", "赵六", "20261214", "0"); // withdrawn
    const auto visits = [](const db::ResultSet& rs) {
        QStringList out;
        for (const db::Row& r : rs)
            out << r.str(u"PJZJLH");
        return out;
    };
    // The same day serves as start and end, so both ends must be included. JZ3 drops out by its
    // date and JZ4 by its state "0".
    const db::ResultSet today = listResidentSettlements(db(), QDate(2026, 12, 14), QDate(2026, 12, 14), QString());
    // By name in GBK order: 李 before 张.
    EXPECT_EQ(visits(today), (QStringList{S("JZ1"), S("JZ2")}));
    // The total less the insurance share: 100.50 - 70.25 = 30.25 yuan, which is 3025 fen.
    EXPECT_EQ(today[0].money(u"ZFJE00"), Money::fromFen(3025));
    // A typed number ignores the dates and is bound.
    EXPECT_EQ(visits(listResidentSettlements(db(), QDate(2026, 12, 14), QDate(2026, 12, 14), S(" JZ3 "))), QStringList{S("JZ3")});
    // Spliced into the statement, this text would make the condition true for other rows. As a
    // bound value it equals no visit number, so the list is empty.
    EXPECT_TRUE(listResidentSettlements(db(), QDate(2026, 12, 14), QDate(2026, 12, 14), S("JZ1' OR '1'='1")).empty());
}

TEST_F(PanyuIdentityTest, TheSchemesSettlementRecordIsShownLineByLine)
{
    // The second row's flag is " 3" with a leading blank and must still be shown as 取消结算, so the
    // code is trimmed before its text is looked up.
    test::scriptResidentBridge(S("[SETTLEMENTS:JZ1]\nCount=2\n"
                                 "Row1=JZJLH=JZ1|JSYWH=JS1|JSBZ=2|QSRQ=20261214|ZZRQ=20261214|JSRQ=20261214\n"
                                 "Row2=JZJLH=JZ1|JSYWH=JS2|JSBZ= 3|QSRQ=20261214|ZZRQ=20261214|JSRQ=20261215\n"));
    // The trailing blank in the visit number must not reach the bridge: the ledger line checked
    // below ends its JZJLH field right after JZ1.
    const db::Row row = db().query(S("SELECT CAST(:id AS TEXT) AS GMSFHM, 'JZ1 ' AS PJZJLH, 'JS1' AS PJSYWH"),
                                   {{S("id"), ResidentNo}})
                            .first();
    const std::optional<QStringList> lines = askResidentSettlement(ask, db(), row);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{S("|就医登记号=JZ1|结算业务号=JS1|结算标志=已结算|起始日期=20261214|终止日期=20261214|结算日期=20261214"),
                                   S("|就医登记号=JZ1|结算业务号=JS2|结算标志=取消结算|起始日期=20261214|终止日期=20261214|结算日期=20261215")}));
    // The row's PJSYWH travels under the request name YWLSH, although the reply calls the same
    // number JSYWH.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("4006|")).last().endsWith(S("|GMSFHM=") + ResidentNo +
                                                                                         S("|JZJLH=JZ1|YWLSH=JS1|rows=0|")));
    // A column without a label, and a code without a text.
    EXPECT_EQ(residentSettlementLine({{S("XM"), S("Li")}, {S("JSBZ"), S("9")}}, 2), S("|=Li|结算标志=9"));
    // The second argument limits how many fields are used. With 1, the JSRQ field is left out
    // although the row holds it.
    EXPECT_EQ(residentSettlementLine({{S("JSBZ"), S("1")}, {S("JSRQ"), S("x")}}, 1), S("|结算标志=未结算"));

    for (const char* mode : {"refuse", "late"}) {
        test::scriptResidentBridge(S("[FN:4006]\nMode=%1\n").arg(QString::fromLatin1(mode)));
        // A failed call shows two boxes, so two answers are queued. The text checked below belongs
        // to the second.
        ask.answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_FALSE(askResidentSettlement(ask, db(), row)) << mode;
        EXPECT_EQ(ask.last().text, S("在进行费用汇总统计时出错"));
    }
}

} // namespace
