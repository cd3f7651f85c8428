// The employees' examinations at the bridge's stand-in: the four calls and what they carry, the
// centre's total against the window's, the reversal and its refusals, the journal a later login
// reverses by, and the settlement query.
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/EmployeeTherapy.h"
#include "schemes/engine/PanyuDesignatedOutpatient.h"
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

const QString TherapyPersonId = QStringLiteral("440126197001015678");
constexpr qint64 TherapyPatient = 802;
constexpr qint64 TherapyCashier = 7;

class EmployeeTherapyTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installEmployeeBridge(test::employeeBridgePersonScript(TherapyPersonId)));
        ASSERT_TRUE(interfaces::PrepareHnHisBridge(ask, db()));
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee));
        interfaces::resetEmployeeBridge();
        session::resetEmployeeInsurance();
        EngineDbTest::TearDown();
    }
    void script(const QString& more) { test::scriptEmployeeBridge(test::employeeBridgePersonScript(TherapyPersonId) + more); }
    EmployeeVisitCopy visitCopy()
    {
        EmployeeVisitCopy v;
        v.idCardNo = TherapyPersonId;
        v.refNo = S("PY0002");
        v.personCategory = S("11");
        v.diseaseCode = S("B001");
        v.diseaseApprovalNo = S("SP01");
        v.diseaseFlag = S("1");
        v.medicalCategory = S("22");
        return v;
    }
    EmployeeTherapySubmission submission() { return EmployeeTherapySubmission(db(), ask, visitCopy(), {TherapyCashier, S("收费员"), 0, {}}); }
    // Lines of the amounts given; "" is a row without an item.
    TherapyInput input(std::vector<const char*> amounts, const char* total)
    {
        TherapyInput in;
        in.patientId = TherapyPatient;
        in.patientName = S("周番禺");
        in.registrationNo = S("G9001");
        in.doctorPermitNo = S("D0001");
        in.address = S("番禺区市桥");
        in.phone = S("020-1234");
        in.windowTotal = *Money::parse(QString::fromLatin1(total));
        in.windowTotalText = QString::fromLatin1(total);
        in.today = S("20261216");
        in.now = S("10:00:00");
        for (const char* a : amounts)
            in.lines.push_back(*a ? TherapyLine{S("CT检查"), S("Y301"), S("05"), QString::fromLatin1(a), S("1"), QString::fromLatin1(a)}
                                  : TherapyLine{});
        return in;
    }
    // The functions the centre was called with, in order (the rows left out).
    static QStringList calls()
    {
        QStringList out;
        for (const QString& line : test::employeeBridgeLedger())
            if (!line.startsWith(S("CFXMDR|")) && !line.startsWith(S("YBJS|")))
                out << line.left(4);
        return out;
    }
    int rows(const char* where) { return db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE ") + S(where)).toInt(); }
    int journals() { return db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(); }
    QString journalLegs() { return db().queryValue(S("SELECT CXBZ00 FROM SF_YBMTBJ")).toString(); }
};

// The golden lists: what each of the four calls carried, and the row written.
TEST_F(EmployeeTherapyTest, TheFourCallsCarryTheVisitItsRowsAndTheExamination)
{
    EmployeeTherapySubmission s = submission();
    ASSERT_EQ(s.submit(input({"60.00", "", "40.00"}, "100.00")), TherapyOutcome::Settled);
    const QString today = S("20261216");
    EXPECT_EQ(test::employeeBridgeLedger(S("2001|")),
              QStringList{S("2001|GMSFHM=%1|MZH=G9001|YLLB=22|JZRQ=%2|ZDDM=|ZDMC=|YSBH=|KSBH=|TZDXSPH=SP01|BY1=1|JTDZ=番禺区市桥|"
                            "LXDH=020-1234|BY2=|rows=0")
                              .arg(TherapyPersonId, today)});
    EXPECT_EQ(test::employeeBridgeLedger(S("5002|")), QStringList{S("5002|YYBH=440113001|JZJLH=MT000001|rows=3")});
    EXPECT_EQ(test::employeeBridgeLedger(S("CFXMDR|")),
              (QStringList{S("CFXMDR|0|FYRQ=20261216|XMXH=0|XMBH=Y301|XMMC=CT检查|FLDM=05|YPGG=|YPJX=|JG=60.00|MCYL=1|JE=60.00|YPLY="),
                           S("CFXMDR|1|=|=|=|=|=|=|=|=|=|=|="),
                           S("CFXMDR|2|FYRQ=20261216|XMXH=2|XMBH=Y301|XMMC=CT检查|FLDM=05|YPGG=|YPJX=|JG=40.00|MCYL=1|JE=40.00|YPLY=")}));
    EXPECT_EQ(test::employeeBridgeLedger(S("2006|")),
              QStringList{S("2006|JZJLH=MT000001|JSRQ=20261216|BZMC=放化疗|BY1=|BY2=|BY3=|JSLB=5|BY4=|SFZY=0|BY5=|rows=0")});
    EXPECT_EQ(test::employeeBridgeLedger(S("5001|")),
              QStringList{S("5001|JZJLH=MT000001|JSBZ=2|JSYWH=FH000001|ZYZJE=100.00|SBZFJE=60.00")});
    EXPECT_EQ(calls(), (QStringList{S("2001"), S("5002"), S("2006"), S("5001")}));

    const db::ResultSet r = db().query(S("SELECT * FROM SF_PYYBDJ"));
    ASSERT_EQ(r.size(), 1u);
    const db::Row& row = r.first();
    EXPECT_EQ(row.str(u"CXZT00"), S("0"));
    EXPECT_EQ(row.integer(u"JZDH00"), 0);
    EXPECT_EQ(row.integer(u"BRID00"), TherapyPatient);
    EXPECT_EQ(row.str(u"BRXM00"), S("周番禺"));
    EXPECT_EQ(row.str(u"PYWLSH"), QString::number(s.ChargeBillNo));
    EXPECT_EQ(row.str(u"PJZJLH"), S("MT000001"));
    EXPECT_EQ(row.str(u"PJSYWH"), S("FH000001"));
    EXPECT_EQ(row.money(u"PZJE00"), Money::fromYuan(100));
    EXPECT_EQ(row.money(u"SBZFJE"), Money::fromYuan(60));
    EXPECT_EQ(row.money(u"ZFJE00"), Money::fromYuan(40));
    EXPECT_EQ(row.money(u"GRZFJE1"), Money::fromYuan(40));
    EXPECT_EQ(row.str(u"JZLB00"), S("22"));
    EXPECT_EQ(row.str(u"JCXMLB"), S("1"));
    EXPECT_EQ(row.str(u"ZGLB00"), S("11"));
    EXPECT_EQ(row.str(u"YBKH00"), S("PY0002"));
    EXPECT_EQ(row.str(u"GMSFZH"), TherapyPersonId);
    EXPECT_EQ(row.str(u"PTZSPH"), S("SP01"));
    EXPECT_EQ(row.str(u"PBZDM0"), S("B001"));
    EXPECT_EQ(row.str(u"PYSGH0"), S("D0001"));
    EXPECT_EQ(row.str(u"TJRQ00"), today);
    EXPECT_EQ(row.str(u"TJSJ00"), S("10:00:00"));
    EXPECT_EQ(row.integer(u"SKR000"), TherapyCashier);
    EXPECT_EQ(row.str(u"SKRXM0"), S("收费员"));
    // The journal holds what undoes the settlement until the charge is stored or reversed.
    EXPECT_EQ(journalLegs(), S("2010,2005,2003"));
    EXPECT_TRUE(s.submitted());
    EXPECT_TRUE(s.standing());
    EXPECT_EQ(s.sums()->selfPaid(), Money::fromYuan(40));
}

// The centre's total against the window's 100.00: under five fen apart it stands, else it is
// reversed; a total of 0 is reversed too, the centre holding nothing unrecorded.
TEST_F(EmployeeTherapyTest, TheCentresTotalDecidesBetweenTheRowAndTheReversal)
{
    struct Case {
        const char* offset;
        TherapyOutcome outcome;
        const char* told; // null: nothing
    } const cases[] = {
        {"0.03", TherapyOutcome::Settled, nullptr},
        {"0.10", TherapyOutcome::Reversed,
         "医保返回的总费用：100.1 与本次收费金额：100.00 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"},
        {"-0.05", TherapyOutcome::Reversed,
         "医保返回的总费用：99.95 与本次收费金额：100.00 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"},
        {"-100.00", TherapyOutcome::Reversed, "医保返回总金额为0,操作终止！具体情况请与系统管理员联系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        script(S("[FN:5001]\nOffset=%1\n").arg(QString::fromLatin1(c.offset)));
        test::commitRows(db(), S("DELETE FROM SF_PYYBDJ"));
        test::commitRows(db(), S("DELETE FROM SF_YBMTBJ"));
        QFile::remove(workstation::filePath(S("HNHISBridge.ledger"))); // each case's centre starts afresh
        EmployeeTherapySubmission s = submission();
        ask.clear();
        if (c.told)
            ask.answer(Answer::Ok);
        EXPECT_EQ(s.submit(input({"100.00"}, "100.00")), c.outcome);
        if (c.told) {
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_EQ(ask.last().text, QString::fromUtf8(c.told));
            EXPECT_EQ(ask.last().icon, Icon::Critical);
        }
        const bool settled = c.outcome == TherapyOutcome::Settled;
        EXPECT_EQ(test::employeeBridgeLedger().last().left(4), settled ? S("5001") : S("2003"));
        EXPECT_EQ(rows("CXZT00 = '0'"), settled ? 1 : 0);
        EXPECT_EQ(journals(), settled ? 1 : 0);
        EXPECT_EQ(s.submitted(), settled);
        EXPECT_EQ(test::employeeBridgeLedger(S("2005|")),
                  settled ? QStringList() : QStringList{S("2005|JZJLH=MT000001|JSYWH=FH000001|accepted")});
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee));
    }
}

// The settlement dialog refused: 2010, 2005 and 2003, the row and the journal gone. A 2005 the
// centre refuses keeps both, and the retry sends only what is left.
TEST_F(EmployeeTherapyTest, TheReversalDeletesTheRowOnlyWhenTheCentreCancelled)
{
    EmployeeTherapySubmission s = submission();
    ASSERT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Settled);
    EXPECT_TRUE(s.cancel());
    EXPECT_TRUE(ask.shown().empty()) << "no question and no success message";
    EXPECT_EQ(calls(), (QStringList{S("2001"), S("5002"), S("2006"), S("5001"), S("2010"), S("2005"), S("2003")}));
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=MT000001|JSYWH=FH000001|accepted")});
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_EQ(journals(), 0);
    EXPECT_FALSE(s.standing());

    ASSERT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Settled);
    script(S("[2005]\nMode=refuse\n"));
    ask.answer(Answer::Ok).answer(Answer::Ok); // the bridge's refusal, then the record kept
    EXPECT_FALSE(s.cancel());
    EXPECT_EQ(ask.last().text, S("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!"));
    EXPECT_EQ(test::employeeBridgeLedger().last(), S("2003|JZJLH=MT000002|rows=0")) << "all three were sent";
    EXPECT_EQ(rows("CXZT00 = '0' AND PJSYWH = 'FH000002'"), 1);
    EXPECT_EQ(journalLegs(), S("2005"));
    EXPECT_FALSE(s.submitted()) << "a settlement asked to be reversed is not charged";
    EXPECT_TRUE(s.standing());

    script({});
    const int sent = int(calls().size());
    EXPECT_TRUE(s.cancel());
    EXPECT_EQ(calls().mid(sent), QStringList{S("2005")});
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_EQ(journals(), 0);
}

// A leg refused half-way: the reversal cancels the visit (2010, 2003), with no 2005 where the
// centre settled nothing; 2001 refused leaves nothing.
TEST_F(EmployeeTherapyTest, ALegRefusedHalfWayIsReversed)
{
    for (const char* leg : {"5002", "2006", "5001"}) {
        SCOPED_TRACE(leg);
        script(S("[FN:%1]\nMode=refuse\n").arg(QString::fromLatin1(leg)));
        const int sent = int(calls().size());
        EmployeeTherapySubmission s = submission();
        ask.answer(Answer::Ok);
        EXPECT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Reversed);
        const QStringList run = calls().mid(sent);
        EXPECT_EQ(run.mid(run.indexOf(QString::fromLatin1(leg)) + 1), (QStringList{S("2010"), S("2003")}));
        EXPECT_EQ(rows("1 = 1"), 0);
        EXPECT_EQ(journals(), 0);
        EXPECT_FALSE(s.standing());
    }
    script(S("[FN:2001]\nMode=refuse\n"));
    const int sent = int(calls().size());
    EmployeeTherapySubmission s = submission();
    ask.answer(Answer::Ok);
    EXPECT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::NotRegistered);
    EXPECT_EQ(calls().mid(sent), QStringList{S("2001")});
    EXPECT_EQ(journals(), 0);
}

// A reply without SFECFY asks the second-return question; No cancels the visit (2003 alone).
// Both questions may come; Yes to both goes on.
TEST_F(EmployeeTherapyTest, ASecondReturnOrReferralIsAskedAndNoCancelsTheVisit)
{
    script(S("[FN:2001]\nReturn1=SFECFY=\n"));
    EmployeeTherapySubmission s = submission();
    ask.answer(Answer::No);
    EXPECT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Declined);
    EXPECT_EQ(ask.last().text, S("医保返回该病人为二次返院，确定继续操作吗？"));
    EXPECT_EQ(calls(), (QStringList{S("2001"), S("2003")}));
    EXPECT_EQ(journals(), 0);

    script(S("[FN:2001]\nReturn1=SFECFY=1\nReturn2=SFZZZY=1\n"));
    ask.clear();
    ask.answer(Answer::Yes).answer(Answer::Yes);
    EXPECT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Settled);
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.shown()[1].text, S("医保返回该病人为转诊转院，确定继续操作吗？"));
}

// The row that cannot be written: told, and the settlement reversed rather than left unrecorded.
TEST_F(EmployeeTherapyTest, ARowThatCannotBeWrittenIsReversed)
{
    EmployeeTherapySubmission s = submission();
    {
        test::FailingInserts failing("SF_PYYBDJ");
        ask.answer(Answer::Ok);
        EXPECT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Reversed);
    }
    EXPECT_TRUE(ask.shown().front().text.startsWith(S("记录提交番禺医保信息时发生错误:"))) << ask.shown().front().text.toStdString();
    EXPECT_EQ(calls().mid(4), (QStringList{S("2010"), S("2005"), S("2003")}));
    EXPECT_EQ(journals(), 0);
}

// A workstation that ended after the settlement (its journal left, its row not charged) is
// reversed at the next login by the legs of its journal; one whose visit registration was never
// answered is put to the cashier at each login until he says the centre checked it.
TEST_F(EmployeeTherapyTest, TheNextLoginReversesARunLeftBehind)
{
    {
        EmployeeTherapySubmission s = submission();
        ASSERT_EQ(s.submit(input({"30.00"}, "30.00")), TherapyOutcome::Settled);
        // The window is gone without its reversal.
    }
    test::commitRows(db(), S("INSERT INTO SF_YBMTBJ (ID0000, YBLX00, BRID00, BRXM00, PYWLSH, CXBZ00, YGS000, SKR000, TJRQ00) "
                             "VALUES (999, 'YB', 802, '周番禺', '4242', '', 'N', 7, '20261216')"));
    const int sent = int(calls().size());
    ask.answer(Answer::No).answer(Answer::Ok); // the unanswered run kept, then the summary
    RecoverSpecialSubmissions(ask, db(), TherapyCashier);
    EXPECT_EQ(calls().mid(sent), (QStringList{S("2010"), S("2005"), S("2003")}));
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")).last(), S("2005|JZJLH=MT000001|JSYWH=FH000001|accepted"));
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.shown()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ask.shown()[0].text, S("病人周番禺的单据4242已提交番禺医保门特登记但未取得答复,就医登记号未知,无法取消该就医登记。\n"
                                     "请与番禺医保中心核对:中心已登记的,请中心取消该就医登记。\n\n"
                                     "已与医保中心核对处理完毕,不再提示?(选“否”下次登录时再次提示)"));
    EXPECT_TRUE(ask.last().text.contains(S("已撤消番禺医保门特提交"))) << ask.last().text.toStdString();
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_EQ(journals(), 1);
    // Put to the cashier at each login until he says the centre checked it.
    ask.clear();
    ask.answer(Answer::Yes);
    RecoverSpecialSubmissions(ask, db(), TherapyCashier);
    EXPECT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(journals(), 0);
    EXPECT_EQ(calls().size(), sent + 3);
}

// The settlement query: recorded ('1') rows only, a typed visit number beats the dates (and is
// bound, quote and all), the dates include both days; 4006 written as labelled text.
TEST_F(EmployeeTherapyTest, TheSettlementQueryListsRecordedRowsAndAsksTheCentre)
{
    test::commitRows(db(), S("INSERT INTO SF_PYYBDJ (BRID00, BRXM00, JZDH00, PYWLSH, PJZJLH, PJSYWH, CXZT00, TJRQ00, GMSFZH) VALUES "
                             "(1, '乙', 11, '1', 'MT1', 'FH1', '1', '20261201', 'ID1'), "
                             "(2, '甲', 12, '2', 'MT2', 'FH2', '1', '20261215', 'ID2'), "
                             "(3, '丙', 13, '3', 'MT3', 'FH3', '0', '20261210', 'ID3'), "
                             "(4, '丁', 14, '4', 'MT4', 'FH4', '-1', '20261210', 'ID4'), "
                             "(5, '戊', 15, '5', 'M''T5', 'FH5', '1', '20250101', 'ID5')"));
    const auto names = [](const db::ResultSet& r) {
        QStringList out;
        for (const db::Row& row : r)
            out << row.str(u"BRXM00");
        return out;
    };
    const QDate from(2026, 12, 1), to(2026, 12, 15);
    EXPECT_EQ(names(listEmployeeSettlements(db(), from, to, {})), (QStringList{S("甲"), S("乙")}));
    EXPECT_EQ(names(listEmployeeSettlements(db(), QDate(2026, 12, 2), QDate(2026, 12, 14), {})), QStringList{});
    EXPECT_EQ(names(listEmployeeSettlements(db(), to, from, {})), QStringList{}) << "start after end lists nothing";
    EXPECT_EQ(names(listEmployeeSettlements(db(), from, to, S(" M'T5 "))), QStringList{S("戊")});
    EXPECT_EQ(names(listEmployeeSettlements(db(), from, to, S("MT3"))), QStringList{}) << "only '1' rows";

    const db::ResultSet one = listEmployeeSettlements(db(), from, to, S("MT2"));
    ASSERT_EQ(one.size(), 1u);
    script(S("[FN:4006]\nCount=2\nRow1=JZJLH=MT2|JSYWH=FH2|JSBZ= 3|QSRQ=20261215|ZZRQ=20261215|JSRQ=20261215\n"
             "Row2=JZJLH=MT2|JSYWH=FH2|JSBZ=7|QSRQ=|ZZRQ=|JSRQ=\n"));
    const std::optional<QStringList> lines = askEmployeeSettlement(ask, db(), one.first());
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{S("|就医登记号=MT2|结算业务号=FH2|结算标志=取消结算|起始日期=20261215|终止日期=20261215|结算日期=20261215"),
                                   S("|就医登记号=MT2|结算业务号=FH2|结算标志=7|起始日期=|终止日期=|结算日期=")}));
    script(S("[FN:4006]\nMode=refuse\n"));
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(askEmployeeSettlement(ask, db(), one.first()));
    EXPECT_EQ(ask.last().text, S("在进行费用汇总统计时出错"));
    EXPECT_EQ(ask.last().caption, S("错误"));
}

} // namespace
