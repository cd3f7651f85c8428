#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/EmployeeInsurance.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

const QString PersonId = QStringLiteral("440126197001011234");

class EmployeeBridgeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installEmployeeBridge(test::employeeBridgePersonScript(PersonId)));
        LoadHnHisBridgeFunctions();
    }
    void TearDown() override
    {
        resetEmployeeBridge();
        EngineDbTest::TearDown();
    }
    // Settles the given number of equal rows, numbered from 0 and worth 10.00 each, so three rows
    // come to 30 yuan. A script passed in replaces the answers just before the call, with no new
    // login.
    BridgeReply settle(int rows, const QString& script = {})
    {
        if (!script.isEmpty())
            test::scriptEmployeeBridge(script);
        std::vector<BridgeRow> items;
        for (int r = 0; r < rows; ++r)
            items.push_back({{S("XMXH"), QString::number(r)}, {S("XMBH"), S("Y01")}, {S("XMMC"), S("item")},
                             {S("FLDM"), S("01")}, {S("YPGG"), {}}, {S("YPJX"), {}}, {S("JG"), S("10.00")},
                             {S("MCYL"), S("1")}, {S("JE"), S("10.00")}});
        // 31 is the position in the table, and the function found there is 2018, which is repeated
        // as the first value.
        return CallHnHisBridge(ask, 31, {S("2018"), S("1001"), PersonId, S("13")}, items);
    }
};

TEST_F(EmployeeBridgeTest, TheTableComesFromSiIniByPosition)
{
    const auto& fns = hnHisBridgeFunctions();
    // Fatal on a mismatch, because the checks below index up to 62.
    ASSERT_EQ(fns.size(), 63u);
    EXPECT_EQ(fns[5].funcNo, 4002);
    EXPECT_EQ(fns[19].funcNo, 2201);
    // Positions do not follow the function numbers: 2204 stands at 20, but 2205 at 35. Callers
    // pass positions, so a shifted table would run the wrong function.
    EXPECT_EQ(fns[20].funcNo, 2204);
    EXPECT_EQ(fns[35].funcNo, 2205);
    EXPECT_EQ(fns[35].datasetCount, 2);
    EXPECT_EQ(fns[39].funcNo, 5002);
    EXPECT_EQ(fns[40].funcNo, 5001);
    EXPECT_EQ(fns[62].funcNo, 8410);
    EXPECT_EQ(fns[62].datasetCount, 2);
    EXPECT_EQ(fns[13].funcNo, 2005);
    EXPECT_EQ(fns[31].funcNo, 2018);
    EXPECT_EQ(fns[31].paramCount, 11);
    EXPECT_EQ(fns[31].returnCount, 13);
    const BridgeParamNames names = LoadHnHisBridgeParamNames(31);
    // One name more than the 11 parameters, because FUNCNO stands in front.
    EXPECT_EQ(names.names.size(), 12);
    EXPECT_EQ(names.names.first(), S("FUNCNO"));
    EXPECT_EQ(names.titles.first(), S("功能号"));
    EXPECT_EQ(names.names[1], S("YYLSH"));

    // An empty table still loads.
    QFile si(workstation::filePath(S("si.ini")));
    ASSERT_TRUE(si.open(QIODevice::WriteOnly | QIODevice::Truncate));
    si.write("[\xe4\xb8\x9a\xe5\x8a\xa1\xe5\x8a\x9f\xe8\x83\xbd]\nFUNCCOUNT=0\n");
    si.close();
    // A count of 0 still leaves one entry, so the table's size is not the count itself.
    EXPECT_EQ(LoadHnHisBridgeFunctions().size(), 1u);
}

TEST_F(EmployeeBridgeTest, APersonCheckAnswersByNameWithTheFirstDatasetsColumns)
{
    ASSERT_TRUE(HnHisBridgeLogin(ask));
    const BridgeReply r = CallHnHisBridge(ask, 5, {S("4002"), PersonId});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.firstDatasetColumns, 11);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(bridgeFieldValue(r.rows[0], S("JBYILCBZT")), S("3"));
    EXPECT_EQ(bridgeFieldValue(r.rows[0], S("ZKBH")), S("PY0001"));
    // The person's data arrives as a dataset row; this function gives no named values.
    EXPECT_TRUE(r.values.empty());

    // An unknown person: the run's answer and the library's words, no rows.
    ask.answer(Answer::Ok);
    // The result is the run's own answer, and the box joins a fixed opening with the library's
    // words.
    const BridgeReply unknown = CallHnHisBridge(ask, 5, {S("4002"), S("000")});
    EXPECT_EQ(unknown.result, S("2"));
    EXPECT_TRUE(unknown.rows.empty());
    EXPECT_EQ(ask.last().caption, S("错误"));
    EXPECT_EQ(ask.last().text, S("操作失败!,运行实例时错误,详细信息:无此参保人"));
}

TEST_F(EmployeeBridgeTest, ASettlementSendsNumberedRowsAndNoCallReadsAnothersValues)
{
    ASSERT_TRUE(HnHisBridgeLogin(ask));
    const BridgeReply settled = settle(3);
    ASSERT_TRUE(settled.ok());
    EXPECT_EQ(settled.value(S("JZJLH")), S("JZ000001"));
    EXPECT_EQ(settled.amount(S("ZYZJE")), Money::fromYuan(30));
    EXPECT_EQ(settled.amount(S("SBZFJE")), Money::fromYuan(18));
    const QStringList rows = test::employeeBridgeLedger(S("CFXMLR|"));
    ASSERT_EQ(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(rows[r].startsWith(S("CFXMLR|%1|XMXH=%1|XMBH=Y01").arg(r))) << rows[r].toStdString();
        // Sixteen bars make seventeen parts: the dataset name, the row number and fifteen fields.
        // settle fills nine, so a row goes out with more fields than the caller gave.
        EXPECT_EQ(rows[r].count(QLatin1Char('|')), 16) << rows[r].toStdString(); // fifteen fields
    }
    // Values are passed by position and go out under the parameter names of the table.
    EXPECT_TRUE(test::employeeBridgeLedger(S("2018|")).first().contains(S("|YYLSH=1001|GMSFHM=") + PersonId));

    // The withdrawal returns no values: none of the settlement's stand in its reply.
    const BridgeReply withdrawn = CallHnHisBridge(ask, 13, {S("2005"), S("JZ000001"), S("JS000001")});
    ASSERT_TRUE(withdrawn.ok());
    // Values left over from the settlement would be taken for this call's own, so the reply has to
    // start empty.
    EXPECT_TRUE(withdrawn.values.empty());
    EXPECT_EQ(test::employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});

    // A refused run: its answer as the result, its words, nothing read.
    ask.answer(Answer::Ok);
    const BridgeReply refused = settle(1, S("[2018]\nMode=refuse\n"));
    EXPECT_EQ(refused.result, S("2"));
    EXPECT_TRUE(refused.values.empty());
    EXPECT_EQ(ask.last().text, S("操作失败!,运行实例时错误,详细信息:中心拒绝结算"));
}

TEST_F(EmployeeBridgeTest, ARefusedLoginIsToldAndTheBridgeIsNotReady)
{
    // Written before PrepareHnHisBridge, because the login happens inside it.
    test::scriptEmployeeBridge(S("[LOGIN]\nAnswer=0\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(PrepareHnHisBridge(ask, db()));
    EXPECT_EQ(ask.last().caption, S("系统错误"));
    EXPECT_EQ(ask.last().text, S("HNHISBridge初始化系统操作异常!"));
    EXPECT_FALSE(session::employeeInsurance().gHisBridgeReady);
    // Without a login the library makes no instance.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    // 0 tells this apart from a run that was made and refused, which gives 2.
    EXPECT_EQ(CallHnHisBridge(ask, 5, {S("4002"), PersonId}).result, S("0"));
}

TEST_F(EmployeeBridgeTest, ReplyAmountsArePlainDecimalsOnly)
{
    BridgeReply r;
    r.values = {{S("A"), S("12.34")}, {S("B"), S("nan")}, {S("C"), S("inf")}, {S("D"), S("1e3")}, {S("E"), S(" ")},
                {S("F"), S("-0.05")}, {S("G"), S("12.3.4")}};
    EXPECT_EQ(r.amount(S("A")), Money::fromFen(1234));
    // Anything else than plain digits with one point gives no amount. 1e3 is refused too, though a
    // general number parser would read it as 1000.
    for (const char* bad : {"B", "C", "D", "G"})
        EXPECT_FALSE(r.amount(S(bad))) << bad;
    // Blank text counts as zero, not as a refused amount.
    EXPECT_EQ(r.amount(S("E")), Money());
    EXPECT_EQ(r.amount(S("F")), -Money::fromFen(5));
}

TEST_F(EmployeeBridgeTest, TheDiseaseDictionaryComesFromItsTable)
{
    // Committed before the bridge is prepared, because the lookups below take no connection. B001
    // is stored with a trailing blank and is still found without it.
    test::commitRows(db(), S("INSERT INTO BM_PYBZBM (BZDM00, BZMC00, JCXMLB) VALUES ('B001 ', '恶性肿瘤放疗', '1'), ('B002', '肾移植抗排异', '0')"));
    ASSERT_TRUE(PrepareHnHisBridge(ask, db()));
    EXPECT_TRUE(session::employeeInsurance().gHisBridgeReady);
    EXPECT_EQ(GetHnHisBridgeDiseaseName(S("B001")), S("恶性肿瘤放疗"));
    EXPECT_EQ(GetHnHisBridgeDiseaseItemKind(S("B002")), S("0"));
    // An unknown code gives an empty name, with no box to answer.
    EXPECT_EQ(GetHnHisBridgeDiseaseName(S("B999")), QString());
}

} // namespace

// The handover summaries: 2201 makes the number, 8410 answers the declaration rows in its first
// dataset and the detail rows in its second, each with its dataset's column count; 2204 cancels.
TEST_F(EmployeeBridgeTest, ASummaryIsMadeAndItsTwoDatasetsAnswerApart)
{
    // Count and Details set how many rows each dataset has; a row names just a few of its columns.
    test::scriptEmployeeBridge(S("[SUMMARY]\nCount=1\nRow1=JJYWH=JJ000001|YYBH=440113001|SQJJBFJE=80.00\n"
                                 "Details=2\nDetail1=XH=1|ZGXM=Zhang|TCJZJE=50.00\nDetail2=XH=2|ZGXM=Li|TCJZJE=30.00\n"));
    ASSERT_TRUE(HnHisBridgeLogin(ask));
    const BridgeReply made = CallHnHisBridge(ask, 19, {S("2201"), S("2"), S("20261130")});
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.value(S("JJYWH")), S("JJ000001"));
    // The last value picks the dataset: 1 for the declaration rows, 2 for the details.
    const BridgeReply sums = CallHnHisBridge(ask, 62, {S("8410"), S("JJ000001"), S("1")});
    ASSERT_TRUE(sums.ok());
    // The column counts of both datasets come back although this call brings rows of the first
    // alone.
    EXPECT_EQ(sums.datasetColumns, (std::vector<int>{16, 15}));
    ASSERT_EQ(sums.rows.size(), 1u);
    // The row has all 16 columns although the script gives three.
    EXPECT_EQ(sums.rows[0].size(), 16u);
    EXPECT_EQ(bridgeFieldValue(sums.rows[0], S("SQJJBFJE")), S("80.00"));
    const BridgeReply details = CallHnHisBridge(ask, 62, {S("8410"), S("JJ000001"), S("2")});
    ASSERT_EQ(details.rows.size(), 2u);
    EXPECT_EQ(details.rows[1].size(), 15u);
    EXPECT_EQ(bridgeFieldValue(details.rows[1], S("ZGXM")), S("Li"));
    ASSERT_TRUE(CallHnHisBridge(ask, 20, {S("2204"), S("JJ000001")}).ok());
    // Neither call passed any rows, hence rows=0 in both ledger lines.
    EXPECT_EQ(test::employeeBridgeLedger(S("2204|")), QStringList{S("2204|JJYWH=JJ000001|rows=0")});
    EXPECT_EQ(test::employeeBridgeLedger(S("2201|")), QStringList{S("2201|TJLB=2|TJJZRQ=20261130|JJYWH=JJ000001|rows=0")});

    // A refused detail call: the run's answer, no rows.
    test::scriptEmployeeBridge(S("[FN:8410]\nMode2=refuse\n"));
    ask.answer(Answer::Ok);
    const BridgeReply refused = CallHnHisBridge(ask, 62, {S("8410"), S("JJ000001"), S("2")});
    EXPECT_EQ(refused.result, S("2"));
    EXPECT_TRUE(refused.rows.empty());
}
