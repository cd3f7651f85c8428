/*
 * Tests the residents' insurance bridge against a scripted library that records its calls in a log
 * and a ledger. A call names a position in the function table, passes the function number as its
 * first value and may add dataset rows; the reply carries a result, named values and rows cut to
 * the configured columns. Login, refusals and lost answers are checked by the message told and by
 * the instances created and destroyed. PrepareHnBridge joins the login with loading the disease
 * names and marks the session as ready.
 */
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "session/ResidentInsurance.h"
#include "support/EngineFixtures.h"
#include "support/ResidentBridgeStandIn.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

const QString ResidentId = QStringLiteral("440126195001012222");

class ResidentBridgeTest : public test::EngineDbTest {
protected:
    // The script is installed before the table is loaded, and a failed installation stops here
    // without running the test body.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(ResidentId)));
        LoadHnBridgeFunctions();
    }
    // Both the bridge and the session's insurance state outlast a test, so both are reset before
    // the base fixture is taken down.
    void TearDown() override
    {
        resetResidentBridge();
        session::resetResidentInsurance();
        EngineDbTest::TearDown();
    }
    // Counts the log lines that start with the prefix. Lines from earlier scripts count too, so
    // the figure covers the whole test.
    static int logCount(const char* prefix) { return int(test::residentBridgeLines("HNBridge.log", S(prefix)).size()); }
};

TEST_F(ResidentBridgeTest, TheTableKeepsTheInstallationsPositions)
{
    const auto& fns = hnBridgeFunctions();
    // Must hold before the positions below are used, as the highest of them is 38.
    ASSERT_EQ(fns.size(), 39u);
    // Pairs of position and function number. The positions do not follow the numbers, for example
    // 31 is 2040 while 19 is 2201, so inserting an entry in the middle would send later calls to
    // the wrong function.
    const std::pair<int, int> positions[] = {{2, 1001},  {5, 4002},  {8, 2001},  {10, 2003}, {11, 3001}, {12, 2004},
                                             {13, 2005}, {14, 2006}, {15, 2010}, {31, 2040}, {19, 2201}, {20, 2204},
                                             {35, 2202}, {36, 2203}, {37, 2302}, {38, 2303}};
    for (const auto& [position, number] : positions)
        EXPECT_EQ(fns[size_t(position)].funcNo, number) << position;
    // These two entries shape the dataset sent by the next test: three fields to a row, closed
    // under the name CFMX.
    EXPECT_EQ(fns[10].dataParamCount, 3);
    EXPECT_EQ(fns[10].dataName, S("CFMX"));
    const BridgeParamNames names = LoadHnBridgeParamNames(2);
    EXPECT_EQ(names.names, (QStringList{S("FN"), S("GMSFHM"), S("JZRQ")}));
    EXPECT_EQ(names.titles.first(), S("功能号"));
}

// Every call carries the header values; an input dataset is built field by field, its rows
// numbered from 1 and closed under the table's name.
TEST_F(ResidentBridgeTest, ADatasetOfTwoRowsOfThreeFieldsIsNumberedAndNamed)
{
    session::gOperatorId = 1234;
    ASSERT_TRUE(HnBridgeLogin(ask));
    // EXTRA is a fourth field where the table allows three, so it must be missing from the ledger
    // rows.
    const std::vector<BridgeRow> rows = {
        {{S("XMBH"), S("A1")}, {S("SL"), S("2")}, {S("JE"), S("10.00")}, {S("EXTRA"), S("not sent")}},
        {{S("XMBH"), S("B2")}, {S("SL"), S("1")}, {S("JE"), S("3.50")}},
    };
    test::residentCentreHolds(S("JZ01"), S("JS01")); // the visit the call cancels
    const BridgeReply r = CallHnBridge(ask, 10, {S("2003"), S("JZ01")}, rows);
    ASSERT_TRUE(r.ok());
    const QStringList call = test::residentBridgeLines("HNBridge.ledger", S("2003|"));
    ASSERT_EQ(call.size(), 1);
    // The start and the end of the line are compared separately, which leaves the value of JBRQ
    // open. JBR is the operator number set above.
    EXPECT_TRUE(call[0].startsWith(S("2003|YYBH=440113002|JBR=1234|JBRQ=")));
    EXPECT_TRUE(call[0].endsWith(S("|CLIENTTYPE=1|JZJLH=JZ01|rows=2|CFMX"))) << call[0].toStdString();
    EXPECT_EQ(test::residentBridgeLines("HNBridge.ledger", S("ROW|")),
              (QStringList{S("ROW|1|XMBH=A1|SL=2|JE=10.00"), S("ROW|2|XMBH=B2|SL=1|JE=3.50")}));
}

TEST_F(ResidentBridgeTest, APersonRowOfTwentyColumnsIsReadAsEighteen)
{
    ASSERT_TRUE(HnBridgeLogin(ask));
    const BridgeReply r = CallHnBridge(ask, 5, {S("4002"), ResidentId});
    ASSERT_TRUE(r.ok());
    // The centre's row has 20 columns, and two are taken off for function 4002.
    EXPECT_EQ(r.firstDatasetColumns, 18);
    ASSERT_EQ(r.rows.size(), 1u);
    ASSERT_EQ(r.rows[0].size(), 18u);
    EXPECT_EQ(bridgeFieldValue(r.rows[0], S("ZYYILCBZT")), S("1"));
    EXPECT_EQ(bridgeFieldValue(r.rows[0], S("ZKBH")), S("JM0001"));

    // The column adjustments, never beyond the dataset's own columns.
    struct Case {
        // The result is the smaller of the configured count and the dataset's columns less a
        // deduction per function, and not below 0. For 4002 the deduction is 2: 20 columns give
        // 18, and 1 column gives 0 instead of -1. For 2202 it is 3, so 17 gives 14; for 2203 it is
        // 2, so 18 gives 16; 2302 loses none and keeps its 16.
        const char* fn;
        int colSize, configured, read;
    } const cases[] = {{"4002", 20, 18, 18}, {"4002", 20, 10, 10}, {"4002", 1, 18, 0}, {"2202", 17, 20, 14},
                       {"2302", 16, 20, 16}, {"2203", 18, 20, 16}, {"2303", 18, 10, 10}, {"1001", 6, 6, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(residentColumnsRead(S(c.fn), c.colSize, c.configured), c.read) << c.fn << " " << c.colSize;
}

// A refusal is the FHZ's first character with the centre's MSG; a failed login is told. Every
// instance, the login's too, is destroyed.
TEST_F(ResidentBridgeTest, AnFhzOfZeroIsToldWithTheCentresMessageAndEveryInstanceGoes)
{
    ASSERT_TRUE(HnBridgeLogin(ask));
    // The person script is repeated because a new script replaces the old one, and the lookup of
    // an unknown person below still needs it.
    test::scriptResidentBridge(test::residentPersonScript(ResidentId) + S("[FN:2040]\nMode=refuse\nMSG=该人员已转出\n"));
    ask.answer(Answer::Ok);
    const BridgeReply refused = CallHnBridge(ask, 31, {S("2040"), ResidentId});
    EXPECT_EQ(refused.result, S("0"));
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.lost()) << "a refusal is the centre's answer";
    EXPECT_EQ(ask.last().caption, S("错误"));
    EXPECT_EQ(ask.last().text, S("操作失败!,登陆运行时错误,详细信息:该人员已转出"));

    // An unknown person answers "0" too, with no rows.
    ask.answer(Answer::Ok);
    const BridgeReply unknown = CallHnBridge(ask, 5, {S("4002"), S("000")});
    EXPECT_EQ(unknown.result, S("0"));
    EXPECT_TRUE(unknown.rows.empty());
    EXPECT_EQ(ask.last().text, S("操作失败!,登陆运行时错误,详细信息:无此参保人"));

    // A run that does not answer: the centre acted, its answer is lost.
    test::scriptResidentBridge(S("[FN:2005]\nMode=late\n"));
    // The centre has to know the visit and its settlement before the call can get as far as the
    // late answer.
    test::residentCentreHolds(S("JZ01"), S("JS01"));
    ask.answer(Answer::Ok);
    const BridgeReply late = CallHnBridge(ask, 13, {S("2005"), S("JZ01"), S("JS01")});
    EXPECT_EQ(late.result, S("0"));
    // The result is "0" just as for a refusal, so lost() is what tells the two apart. After a lost
    // answer the centre may already have acted, and the call cannot be treated as not done.
    EXPECT_TRUE(late.lost());
    EXPECT_EQ(ask.last().text, S("操作失败!,运行实例时错误,详细信息:网络超时"));

    // A refused login, then one whose run fails.
    test::scriptResidentBridge(S("[LOGIN]\nFHZ=0\nMSG=密码错误\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(HnBridgeLogin(ask));
    EXPECT_EQ(ask.last().text, S("操作失败!,登陆运行时错误,详细信息:密码错误"));
    // Here the run itself fails, whereas the login before it ran and was refused with FHZ 0. Both
    // are told with the same opening words.
    test::scriptResidentBridge(S("[LOGIN]\nRun=0\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(HnBridgeLogin(ask));
    EXPECT_EQ(ask.last().text, S("操作失败!,登陆运行时错误,详细信息:连接中心失败"));
    // An Initialize below 1 is told and the login's own function decides.
    test::scriptResidentBridge(S("[LOGIN]\nAnswer=0\n"));
    ask.answer(Answer::Ok);
    EXPECT_TRUE(HnBridgeLogin(ask));
    EXPECT_EQ(ask.last().caption, S("系统错误"));
    EXPECT_EQ(ask.last().text, S("HNBridge初始化系统操作异常!"));

    // Seven instances: four logins and three calls, one of them refused, one for an unknown person
    // and one late. Equal counts show that the failing paths release theirs as well.
    EXPECT_EQ(logCount("CreateInstace|"), 7);
    EXPECT_EQ(logCount("DestroyInstance|"), 7);
}

TEST_F(ResidentBridgeTest, ThePasswordIsNeverWrittenByTheCall)
{
    QFile si(workstation::filePath(S("si_jm.ini")));
    ASSERT_TRUE(si.open(QIODevice::ReadOnly));
    QByteArray text = si.readAll();
    si.close();
    // Fills in the empty password entry of the installed settings. This happens before the login,
    // so that the word could appear in the files if a login or call wrote it there.
    text.replace("PASSWORD=\n", "PASSWORD=s3cret-jm\n");
    ASSERT_TRUE(si.open(QIODevice::WriteOnly | QIODevice::Truncate));
    si.write(text);
    si.close();
    ASSERT_TRUE(HnBridgeLogin(ask));
    // The log and the ledger are both searched, since either could carry the login's values.
    for (const char* file : {"HNBridge.log", "HNBridge.ledger"})
        for (const QString& line : test::residentBridgeLines(file))
            EXPECT_FALSE(line.contains(S("s3cret-jm"))) << file;
}

TEST_F(ResidentBridgeTest, CodedFieldsAreDecodedShownRawOrLeftEmpty)
{
    // A known code becomes its text, and "07" is read as the number 7. A number without a text
    // gives an empty string, as XB 9 does, while a value that is no number is shown as it is, as
    // ba1. XM is not a coded field, so its 12 stays 12.
    struct Case {
        const char *name, *value, *shown;
    } const cases[] = {
        {"XB", "1", "男"},          {"XB", "2", "女"},        {"XB", "9", ""},          {"XB", "ba1", "ba1"},
        {"RYLB", "6", "老年居民"},  {"RYLB", "07", "在校学生"}, {"ZYYILCBZT", "2", "暂停缴费"},
        {"ZYYILCBZT", "3", "终止参保"}, {"ZYYILCBZT", "x", "x"}, {"JISFS", "3", "完全自费"}, {"JISFS", "2", ""},
        {"XM", "12", "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(residentFieldText(S(c.name), S(c.value)), S(c.shown)) << c.name << " " << c.value;
}

TEST_F(ResidentBridgeTest, TheBridgeIsMadeReadyOnceWithItsDiseaseDictionary)
{
    db::SaveScope save(db());
    // The first code is stored with a trailing blank, yet it is looked up below as plain M01, so
    // the blank must be gone once the dictionary is loaded.
    save.exec(S("INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01 ', '高血压', '0'), ('M02', '糖尿病', '0')"));
    save.commit();
    ASSERT_TRUE(PrepareHnBridge(ask, db()));
    EXPECT_TRUE(session::residentInsurance().gResBridgeReady);
    EXPECT_EQ(GetHnBridgeDiseaseName(S("M01")), S("高血压"));
    EXPECT_EQ(GetHnBridgeDiseaseName(S("M99")), QString());
    ASSERT_TRUE(PrepareHnBridge(ask, db()));
    // The second preparation found the bridge ready and did not log in again, so there is still
    // one run.
    EXPECT_EQ(logCount("Run|1"), 1);

    // A refused login leaves the bridge unready.
    resetResidentBridge();
    // The ready flag is kept in the session, so resetting the bridge alone would leave it set and
    // the refused login would not be tried.
    session::resetResidentInsurance();
    test::scriptResidentBridge(S("[LOGIN]\nFHZ=0\nMSG=no\n"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(PrepareHnBridge(ask, db()));
    EXPECT_FALSE(session::residentInsurance().gResBridgeReady);
}

} // namespace

// The residents' summaries: 2201 answers the centre's number, 2302 its declaration rows and
// 2303 its detail rows, each read with the configured columns.
TEST_F(ResidentBridgeTest, ASummaryNumberAndItsRowsComeFromTheCentre)
{
    // The declaration row has 14 columns, and the empty BZ at its end counts as one. Its amounts
    // agree with each other: 300.00 less 10.00 is 290.00, and less 30.00 it is the 260.00 applied
    // for.
    test::scriptResidentBridge(S("[SUMMARY:JJ100001]\nCount=1\n"
                                 "Row1=YYBH=H1|JJYWH=JJ100001|HZRQ=20261130|BZDM=M01|RYLB=6|RC=2|YLFYZE=300.00|ZFEIZE=10.00|"
                                 "JRJSFYZJE=290.00|QFJE=0|JBYLFDZF=30.00|JBYLTCZF=260.00|SQBFJE=260.00|BZ=\n"
                                 "Details=1\nDetail1=XH=7|ZGXM=Li Si\n"));
    ASSERT_TRUE(HnBridgeLogin(ask));
    const BridgeReply made = CallHnBridge(ask, 19, {S("2201"), S("12"), S("3"), S("20261130")});
    ASSERT_TRUE(made.ok());
    // The number answered here is what the next two calls pass on to fetch their rows.
    EXPECT_EQ(made.value(S("JJYWH")), S("JJ100001"));
    const BridgeReply sums = CallHnBridge(ask, 37, {S("2302"), S("JJ100001")});
    ASSERT_TRUE(sums.ok());
    // One dataset with 14 columns, and the row keeps them all because 2302 has no deduction.
    EXPECT_EQ(sums.datasetColumns, std::vector<int>{14});
    ASSERT_EQ(sums.rows.size(), 1u);
    EXPECT_EQ(sums.rows[0].size(), 14u);
    EXPECT_EQ(bridgeFieldValue(sums.rows[0], S("SQBFJE")), S("260.00"));
    const BridgeReply details = CallHnBridge(ask, 38, {S("2303"), S("JJ100001")});
    ASSERT_EQ(details.rows.size(), 1u);
    EXPECT_EQ(bridgeFieldValue(details.rows[0], S("XH")), S("7"));
    // The three values after the function number were sent under the names the table gives for
    // position 19, in the order passed.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2201|")).first().contains(S("|JZLB=12|TJLB=3|TJJZRQ=20261130|")));
}
