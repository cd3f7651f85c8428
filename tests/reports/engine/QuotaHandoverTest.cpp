/*
 * Exercises a quota handover through its whole life: building it at the insurance centre, fetching
 * its two reports, fetching them again and cancelling it. The engine talks to a scripted bridge,
 * so each test decides by the script whether the centre accepts, refuses or stays silent, and can
 * make a database write fail as well. Building sends 2201 for the number and then 2205 once for
 * each report; a request row is kept until the outcome of 2201 is settled. The tests judge a run
 * by the rows left in the tables, the boxes shown and the bridge's ledger. Answers to boxes are
 * queued before the call that shows them.
 */
#include "reports/engine/QuotaHandover.h"

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/EmployeeInsurance.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::reports;

namespace {

// Two disease classes and three settlements (two employed members, one retired) as the centre
// answers them for any handover; the detail's serials are the centre's own.
const QString Rows = S("[QUOTAROWS]\nCount=2\n"
                       "Row1=BZDM=B001|ZZRC=2|ZZYLFYZE=300.00|ZZZFJE=20.00|ZZTCJZJE=250.00|TXRC=1|TXYLFYZE=100.00|TXZFJE=0|"
                       "TXTCJZJE=90.00|ZRC=3|SQJJBFJE=340.00|BZ=\n"
                       "Row2=BZDM=B002|ZZRC=0|ZZYLFYZE=0|ZZZFJE=0|ZZTCJZJE=0|TXRC=1|TXYLFYZE=80.00|TXZFJE=5.00|TXTCJZJE=60.50|"
                       "ZRC=1|SQJJBFJE=60.50|BZ=check\n"
                       "Details=3\n"
                       "Detail1=XH=7|ZGXM=Zhang Yi|SFZHM=440126197001011234|ZGLB=1|SDYWH=S002|JZJLH=J2|JZRQ=20261120|BZDM=B001|"
                       "YLFZE=200.00|ZFJE=10.00|TCJZJE=170.00|BZ=\n"
                       "Detail2=XH=8|ZGXM=Li Er|SFZHM=440126197001015678|ZGLB=1|SDYWH=S001|JZJLH=J1|JZRQ=20261110|BZDM=B001|"
                       "YLFZE=100.00|ZFJE=10.00|TCJZJE=80.00|BZ=\n"
                       "Detail3=XH=9|ZGXM=Wang San|SFZHM=440126195001010011|ZGLB=2|SDYWH=S003|JZJLH=J3|JZRQ=20261115|BZDM=B001|"
                       "YLFZE=100.00|ZFJE=0|TCJZJE=90.00|BZ=\n");

// Sets up the bridge, the disease names and an engine for operator 1001, whose number is expected
// again in the stored handover. The bridge has to be installed before prepareBridge() can succeed.
class QuotaHandoverTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The flag belongs to the session and outlives a single test, so it is cleared here and
        // again in TearDown; otherwise a test could start with a bridge marked ready by the one
        // before.
        session::employeeInsurance().gHisBridgeReady = false;
        ASSERT_TRUE(test::installEmployeeBridge(Rows));
        test::commitRows(db(), S("INSERT INTO BM_PYBZBM (BZDM00, BZMC00, JCXMLB) VALUES ('B001', 'Tumour', '1'), ('B002', 'Kidney', '0')"));
        engine = std::make_unique<QuotaHandover>(db(), ask, 1001);
        ASSERT_TRUE(engine->prepareBridge());
    }
    void TearDown() override
    {
        // The engine goes first, while the bridge and the database it works with are still there.
        engine.reset();
        interfaces::resetEmployeeBridge();
        session::employeeInsurance().gHisBridgeReady = false;
        EngineDbTest::TearDown();
    }
    int count(const char* table)
    {
        // A table name cannot be a bound parameter, so it is joined into the statement; the
        // callers pass fixed names only.
        return int(db().queryValue(S("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt());
    }
    // Each call starts again from the standard rows, so a refusal scripted earlier ends with the
    // next call, and script({}) returns to a centre that accepts.
    void script(const QString& more) { test::scriptEmployeeBridge(Rows + more); }
    // The text of the last box shown.
    QString told() const { return ask.shown().empty() ? QString() : ask.shown().back().text; }
    // Changes the bridge's description of its replies and loads the bridge functions again so that
    // the change takes effect. The check that the old text is present keeps a misspelt edit from
    // passing unnoticed; if it fails, only this helper is left, not the calling test.
    void editSiIni(const QString& from, const QString& to)
    {
        QFile f(workstation::filePath(S("si.ini")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        ASSERT_TRUE(text.contains(from));
        text.replace(from, to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        interfaces::LoadHnHisBridgeFunctions();
    }

    std::unique_ptr<QuotaHandover> engine;
};

TEST_F(QuotaHandoverTest, ABuiltHandoverStoresBothReportsOfItsNumber)
{
    EXPECT_EQ(engine->build(S("20261130")), S("QX000001"));
    // The ledger proves the order: the number is obtained first, then report 1 with the two class
    // rows and report 2 with the three member rows, both asked for under that number.
    EXPECT_EQ(test::employeeBridgeLedger(S("QUOTA|")),
              (QStringList{S("QUOTA|2201|TJLB=3|TJJZRQ=20261130|JJYWH=QX000001|rows=0"), S("QUOTA|2205|BBLB=1|JJYWH=QX000001|rows=2"),
                           S("QUOTA|2205|BBLB=2|JJYWH=QX000001|rows=3")}));
    EXPECT_TRUE(ask.shown().empty());
    EXPECT_EQ(count("SF_PYJJYX"), 0) << "the request closed with its number";

    const db::ResultSet list = engine->handovers();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].str(u"JZLB00"), S("13"));
    EXPECT_EQ(list[0].str(u"JJJZRQ"), S("20261130"));
    EXPECT_EQ(list[0].str(u"CZRQ00"), S("20261214"));
    EXPECT_EQ(list[0].integer(u"CZY000"), 1001);
    // build() is given a closing date only, so the starting date stays empty.
    EXPECT_TRUE(list[0].str(u"JJQSRQ").isEmpty());

    const db::ResultSet sums = engine->summary(S("QX000001"));
    ASSERT_EQ(sums.size(), 3);
    EXPECT_EQ(sums[0].str(u"BZMC00"), S("Tumour"));
    EXPECT_EQ(sums[0].integer(u"ZZRC"), 2);
    EXPECT_EQ(sums[0].money(u"ZZTCJZJE"), Money::fromYuan(250));
    EXPECT_EQ(sums[1].str(u"BZ"), S("check"));
    EXPECT_EQ(sums[2].str(u"BZMC00"), S("合计"));
    EXPECT_EQ(sums[2].integer(u"ZRC"), 4);
    // The total row adds up the classes: 340.00 + 60.50 = 400.50 applied for, and 90.00 + 60.50 =
    // 150.50 on the line below.
    EXPECT_EQ(sums[2].money(u"SQJJBFJE"), Money::fromFen(40050));
    EXPECT_EQ(sums[2].money(u"TXTCJZJE"), Money::fromFen(15050));
    EXPECT_EQ(sums[2].str(u"JJYWH"), S("QX000001"));
    EXPECT_EQ(engine->amountApplied(S("QX000001")), Money::fromFen(40050));

    // The member lines numbered by class and settlement, each class's subtotal unnumbered.
    const db::ResultSet lines = engine->detail(S("QX000001"));
    ASSERT_EQ(lines.size(), 5);
    // The centre sent S002 before S001, so the order comes from sorting by settlement. The
    // numbering runs on from the employed to the retired, 1 and 2 and then 3, without counting the
    // subtotals.
    const QStringList expected{S("1|S001|Li Er|在职"), S("2|S002|Zhang Yi|在职"), S("|||在职"), S("3|S003|Wang San|退休"), S("|||退休")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].str(u"XH") + u'|' + lines[i].str(u"SDYWH") + u'|' +
                      (lines[i].str(u"LB") == u"1" ? lines[i].str(u"ZGXM") : QString()) + u'|' + lines[i].str(u"ZGLBMC"),
                  expected[i]);
    // 170.00 + 80.00 for the two employed members.
    EXPECT_EQ(lines[2].money(u"TCJZJE"), Money::fromYuan(250));
    EXPECT_EQ(lines[2].str(u"ZGXM"), S("小计"));
    // The centre's serial stays with its own row.
    EXPECT_EQ(db().queryValue(S("SELECT XH FROM SF_XEXMMX WHERE SDYWH = 'S001'")).toInt(), 8);
    EXPECT_EQ(db().queryValue(S("SELECT ZFJE FROM SF_XEXMMX WHERE SDYWH = 'S002'")).toMoney(), Money::fromYuan(10));
}

TEST_F(QuotaHandoverTest, ASummaryWithoutDiseaseRowsStillHasItsTotalRow)
{
    const db::ResultSet sums = engine->summary(S("QX999999"));
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].str(u"BZMC00"), S("合计"));
    // The sum over no rows is null, and amountApplied() turns it into zero so that its callers
    // need not handle a null.
    EXPECT_TRUE(sums[0].isNull(u"SQJJBFJE"));
    EXPECT_EQ(engine->amountApplied(S("QX999999")), Money());
}

// A failure at each step of a new handover: what is told and what stays behind.
TEST_F(QuotaHandoverTest, AFailureAtEachStepOfBuildingLeavesWhatItMust)
{
    struct Case {
        const char* name;
        QString script;
        const char* failingTable;
        int bridgeBoxes;     // boxes of the bridge call itself before the window's own
        QString message;     // the window's own message (its start)
        QString number;      // what build answers
        int handovers, sums, lines, requests;
    };
    // A refusal settles the matter and closes the request, while silence leaves it open, since the
    // centre may have built the handover. Once the number is stored, build() returns it even if a
    // report fails, and neither report is kept then: in the last case the summary was fetched but
    // is not stored. If the handover row itself cannot be stored, no number is returned and the
    // request stays.
    const std::vector<Case> cases{
        {"2201 refused", S("[QUOTA:2201]\nMode=refuse\n"), nullptr, 1, S("在进行费用汇总统计时出错"), {}, 0, 0, 0, 0},
        {"2201 unanswered", S("[QUOTA:2201]\nMode=late\n"), nullptr, 1, S("在进行费用汇总统计时出错"), {}, 0, 0, 0, 1},
        {"summary refused", S("[QUOTA:2205]\nMode1=refuse\n"), nullptr, 1, S("限额项目费用汇总信息取汇总信息时出错"), S("QX000001"), 1, 0, 0, 0},
        {"detail refused", S("[QUOTA:2205]\nMode2=refuse\n"), nullptr, 1, S("限额项目费用汇总信息取明细时出错"), S("QX000001"), 1, 0, 0, 0},
        {"handover not stored", {}, "SF_PYJJXX", 0, S("生成番禺医保交接信息时出错："), {}, 0, 0, 0, 1},
        {"summary not stored", {}, "SF_XEXMHZ", 0, S("生成医疗费用申报表时出错："), S("QX000001"), 1, 0, 0, 0},
        {"detail not stored", {}, "SF_XEXMMX", 0, S("生成医疗费用明细表时出错："), S("QX000001"), 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::commitRows(db(), S("DELETE FROM SF_PYJJXX"));
        test::commitRows(db(), S("DELETE FROM SF_PYJJYX"));
        test::commitRows(db(), S("DELETE FROM SF_XEXMHZ"));
        test::commitRows(db(), S("DELETE FROM SF_XEXMMX"));
        // Each case expects the number QX000001 again, so the ledger is removed along with the
        // rows of the case before.
        QFile::remove(workstation::filePath(S("HNHISBridge.ledger")));
        script(c.script);
        ask.clear();
        // Runs one step past bridgeBoxes to queue an answer for the window's own message too.
        for (int i = 0; i <= c.bridgeBoxes; ++i)
            ask.answer(Answer::Ok);
        std::unique_ptr<test::FailingInserts> failing;
        if (c.failingTable)
            failing = std::make_unique<test::FailingInserts>(c.failingTable);
        EXPECT_EQ(engine->build(S("20261130")), c.number);
        // The failure must be lifted before the next case deletes and fills the tables again.
        failing.reset();
        ASSERT_EQ(int(ask.shown().size()), c.bridgeBoxes + 1);
        // Only the start is compared, because for failed writes the database's own error text
        // follows.
        EXPECT_TRUE(told().startsWith(c.message)) << told().toStdString();
        EXPECT_EQ(ask.shown().back().caption, S("错误"));
        EXPECT_EQ(count("SF_PYJJXX"), c.handovers);
        EXPECT_EQ(count("SF_XEXMHZ"), c.sums);
        EXPECT_EQ(count("SF_XEXMMX"), c.lines);
        EXPECT_EQ(count("SF_PYJJYX"), c.requests);
    }
}

TEST_F(QuotaHandoverTest, AHandoverWhoseNumberWasNotStoredIsRegisteredAtTheNextOpening)
{
    ask.answer(Answer::Ok);
    {
        test::FailingInserts failing("SF_PYJJXX");
        EXPECT_TRUE(engine->build(S("20261130")).isEmpty());
    }
    // The request row already holds the number, which is what makes it possible to register the
    // handover later.
    ASSERT_EQ(db().queryValue(S("SELECT JJYWH FROM SF_PYJJYX")).toString(), S("QX000001"));
    ask.clear();
    ask.answer(Answer::Ok);
    // Runs after the failing block has ended, so the insert can succeed this time. The closing
    // date and the operator checked below must have survived in the request.
    EXPECT_TRUE(engine->reviewOpenRequests());
    EXPECT_TRUE(told().contains(S("QX000001"))) << told().toStdString();
    EXPECT_EQ(count("SF_PYJJYX"), 0);
    const db::ResultSet list = engine->handovers();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].str(u"JJYWH"), S("QX000001"));
    EXPECT_EQ(list[0].str(u"JJJZRQ"), S("20261130"));
    EXPECT_EQ(list[0].integer(u"CZY000"), 1001);
}

// A run that ended inside 2201 (the centre may have built it): the request is told at the next
// opening and stays until the operator clears it.
TEST_F(QuotaHandoverTest, AnUnansweredHandoverIsToldUntilTheOperatorClearsIt)
{
    script(S("[QUOTA:2201]\nMode=late\n"));
    // One answer for the box of the bridge call and one for the window's message.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_TRUE(engine->build(S("20261130")).isEmpty());
    ask.clear();
    ask.answer(Answer::No);
    // Answering No keeps the request and returns false, so the question will come up again.
    EXPECT_FALSE(engine->reviewOpenRequests());
    EXPECT_TRUE(told().contains(S("截止日期20261130"))) << told().toStdString();
    EXPECT_EQ(ask.shown().back().icon, Icon::Question);
    EXPECT_EQ(count("SF_PYJJYX"), 1);
    ask.answer(Answer::Yes);
    engine->reviewOpenRequests();
    EXPECT_EQ(count("SF_PYJJYX"), 0);
    // Clearing the request registers no handover, as no number was ever received.
    EXPECT_EQ(count("SF_PYJJXX"), 0);
}

TEST_F(QuotaHandoverTest, RefetchingReplacesBothReportsInOneSaveOrKeepsTheOldOnes)
{
    ASSERT_EQ(engine->build(S("20261130")), S("QX000001"));
    // The centre now answers one class and one settlement.
    const QString fewer = S("[QUOTAROWS:QX000001]\nCount=1\nRow1=BZDM=B002|ZRC=1|SQJJBFJE=60.50\n"
                            "Details=1\nDetail1=XH=1|ZGXM=Wang San|ZGLB=2|SDYWH=S003|YLFZE=100.00|TCJZJE=60.50\n");
    // A detail refused, then one not stored: the old rows stay.
    script(fewer + S("[QUOTA:2205]\nMode2=refuse\n"));
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(engine->refetch(S("QX000001")));
    EXPECT_EQ(told(), S("限额项目费用汇总信息取明细时出错"));
    script(fewer);
    ask.answer(Answer::Ok);
    {
        test::FailingInserts failing("SF_XEXMMX");
        EXPECT_FALSE(engine->refetch(S("QX000001")));
    }
    EXPECT_TRUE(told().startsWith(S("生成医疗费用明细表时出错："))) << told().toStdString();
    // Checked after both failures: the first came while fetching, the second while writing. That
    // the old rows are still there after the second shows that replacing them was undone as a
    // whole.
    EXPECT_EQ(count("SF_XEXMHZ"), 2);
    EXPECT_EQ(count("SF_XEXMMX"), 3);

    ask.answer(Answer::Ok);
    EXPECT_TRUE(engine->refetch(S("QX000001")));
    EXPECT_EQ(told(), S("重新生成限额项目费用汇总信息成功!"));
    EXPECT_EQ(count("SF_XEXMHZ"), 1);
    EXPECT_EQ(count("SF_XEXMMX"), 1);
    // The new summary has one class with 60.50, so the old 400.50 is gone and was not added to.
    EXPECT_EQ(engine->amountApplied(S("QX000001")), Money::fromFen(6050));
    EXPECT_EQ(count("SF_PYJJXX"), 1) << "the handover row is kept";
}

// What the centre answers is checked before it is stored: an unknown cell, a cell of another
// handover, an amount that is none.
TEST_F(QuotaHandoverTest, AReplyThatIsNotTheTablesIsRefusedWhole)
{
    // from and to are the edit of the bridge's reply description, and row is the text added to the
    // single class row. An extra cell has to be declared as a thirteenth parameter before the
    // bridge hands it on.
    struct Case {
        const char* name;
        QString from, to, row;
        QString message;
    };
    const QString sumsHead = S("[XEXMHZ]\nPARAMCOUNT=12\n");
    const std::vector<Case> cases{
        {"unknown cell", sumsHead, S("[XEXMHZ]\nPARAMCOUNT=13\nPARAM13=ZZZZ\n"), {}, S("生成医疗费用申报表时出错：医保中心返回了未知的数据项ZZZZ")},
        {"another handover", sumsHead, S("[XEXMHZ]\nPARAMCOUNT=13\nPARAM13=JJYWH\n"), S("|JJYWH=QX000777"),
         S("生成医疗费用申报表时出错：医保中心返回的交接业务号QX000777与QX000001不符")},
        {"no amount", sumsHead, sumsHead, S("|SQJJBFJE=12,5"), S("生成医疗费用申报表时出错：医保中心返回的SQJJBFJE不是金额：12,5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::commitRows(db(), S("DELETE FROM SF_PYJJXX"));
        test::commitRows(db(), S("DELETE FROM SF_XEXMHZ"));
        QFile::remove(workstation::filePath(S("HNHISBridge.ledger")));
        editSiIni(c.from, c.to);
        test::scriptEmployeeBridge(S("[QUOTAROWS]\nCount=1\nRow1=BZDM=B001|SQJJBFJE=1.00") + c.row + S("\nDetails=0\n"));
        ask.answer(Answer::Ok);
        // The number was accepted and stored before the report was read, so it is returned
        // although the report is turned down.
        EXPECT_EQ(engine->build(S("20261130")), S("QX000001"));
        EXPECT_EQ(told(), c.message);
        EXPECT_EQ(count("SF_XEXMHZ"), 0);
        // Undoes the edit with the arguments swapped; the next case looks for the original text
        // and would fail without it.
        editSiIni(c.to, c.from);
    }
}

TEST_F(QuotaHandoverTest, ACancelAsksFirstAndIsNeverCalledSuccessfulWhenTheDeskFailed)
{
    ASSERT_EQ(engine->build(S("20261130")), S("QX000001"));
    // Declined: nothing sent.
    ask.answer(Answer::No);
    EXPECT_FALSE(engine->cancel(S("QX000001")));
    EXPECT_EQ(ask.shown().back().text, S("确定要取消交接业务号为QX000001的费用汇总统计吗？"));
    EXPECT_TRUE(test::employeeBridgeLedger(S("QUOTA|2204")).isEmpty());
    // Refused by the centre: the bridge's box only, everything kept.
    script(S("[QUOTA:2204]\nMode=refuse\n"));
    ask.clear();
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(engine->cancel(S("QX000001")));
    // The question and the bridge's own box; a third would mean that the window reported the same
    // refusal again.
    EXPECT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(count("SF_PYJJXX"), 1);
    // Accepted by the centre, the desk's deletion failing: said, rolled back whole.
    script({});
    ask.answer(Answer::Yes).answer(Answer::Ok);
    {
        // Makes deleting from the member table fail, after the centre has already accepted the
        // cancellation.
        test::FailingInserts failing("SF_XEXMMX", "DELETE");
        EXPECT_FALSE(engine->cancel(S("QX000001")));
    }
    EXPECT_TRUE(told().startsWith(S("医保中心已取消交接业务号QX000001，但删除本地交接信息时出错："))) << told().toStdString();
    EXPECT_NE(told(), S("取消费用汇总统计成功！"));
    EXPECT_EQ(count("SF_PYJJXX"), 1);
    EXPECT_EQ(count("SF_XEXMHZ"), 2);
    // Accepted and deleted.
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_TRUE(engine->cancel(S("QX000001")));
    EXPECT_EQ(told(), S("取消费用汇总统计成功！"));
    // One call was refused, one was accepted with the deletion failing, and one went through. The
    // declined question sent none, and the repeated cancellation asks the centre again.
    EXPECT_EQ(test::employeeBridgeLedger(S("QUOTA|2204")).size(), 3);
    // Counts cannot be negative, so a sum of zero means that all three tables are empty.
    EXPECT_EQ(count("SF_PYJJXX") + count("SF_XEXMHZ") + count("SF_XEXMMX"), 0);
}

} // namespace
