/*
 * Exercises the railway insurance bridge through a scripted library and a test database. A test
 * writes a script saying how the centre answers, calls the bridge, and then checks both the
 * returned value and the ledger and log lines the library left behind. Login comes first, because
 * it opens the object that later calls need. A reversal is the longest path: it reads the
 * settlement record from the database, fetches fee rows with 1901 and resubmits them under a
 * number chosen by the visit kind. Messages to the user go through the ask object, which is handed
 * its answer beforehand.
 */
#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"
#include "support/RailwayBridgeStandIn.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

class RailwayBridgeTest : public test::EngineDbTest {
protected:
    // The library is installed before the function table is loaded. A failed installation ends
    // SetUp at the assertion, and the test body is then skipped while TearDown still runs.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installRailwayBridge(test::railwayPersonScript()));
        LoadHgInterfaceFunctions();
    }
    void TearDown() override
    {
        // Bridge state lives outside the fixture, so it is reset here or the next test would start
        // with this test's open object.
        resetRailwayBridge();
        EngineDbTest::TearDown();
    }
    // Stores the record a reversal looks up by serial. Its fixed values come back in the reversal
    // call: PGRBH0 8800123 as indi_id, and PGRZH0 12.5 as acct_pay=12.50.
    void settlementRow(const QString& serial, const QString& type)
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_GTYBDJ (BRID00, JZDH00, ZHYE00, CXZT00, PGRBH0, PWYLX0, PWYXLH, PGRZH0, PZJE00) "
                    "VALUES (501, 0, 0, '0', '8800123', :type, :serial, 12.5, 30)"),
                  {{S("type"), type}, {S("serial"), serial}});
        save.commit();
    }
    // The reversal's fee rows the centre returns, and its answer to the resubmission.
    void scriptReversal(const QString& funcNo, const QString& answer)
    {
        // One fee is positive and one negative, so the sign change is seen in both directions. The
        // answer is inserted as it stands after "Answer=", which lets a caller append a further
        // script line, such as "0\nStart=-1".
        test::scriptRailwayBridge(S("[FUNC:1901]\nAnswer=1\nRows=2\n"
                                    "Row1=serial_fee=F1|medi_item_type=1|his_item_code=X01|his_item_name=Exam|money=20.00\n"
                                    "Row2=serial_fee=F2|medi_item_type=2|his_item_code=X02|his_item_name=Drug|money=-3.5\n"
                                    "[FUNC:%1]\nAnswer=%2\n")
                                      .arg(funcNo, answer));
    }
};

TEST_F(RailwayBridgeTest, TheTableAndTheNamesComeFromGtybIniByPosition)
{
    const auto& fns = hgInterfaceFunctions();
    // An assertion rather than an expectation, because the lines below index up to position 18 and
    // would read past a shorter table.
    ASSERT_EQ(fns.size(), 21u);
    // The position is the key used by callers and the function number is only data: position 1
    // holds 1010.
    EXPECT_EQ(fns[1].funcNo, 1010);
    EXPECT_EQ(fns[1].paramCount, 3);
    EXPECT_EQ(fns[1].datasetParamCount, 0);
    EXPECT_EQ(fns[17].dataset, S("specinfo"));
    EXPECT_EQ(fns[18].datasetParamCount, 7);
    const RailwayParamNames names = LoadHgInterfaceParamNames(18);
    EXPECT_EQ(names.params.size(), 10);
    EXPECT_EQ(names.params.first(), S("hospital_id"));
    // Index 4 is the fifth dataset column, the one that carries the negated amount in a reversal.
    EXPECT_EQ(names.datasetColumns[4], S("real_money"));
    const RailwaySettings s = railwaySettings();
    EXPECT_EQ(s.hospitalNo, S("440100601"));
    EXPECT_EQ(s.comPort, 0);
}

TEST_F(RailwayBridgeTest, LoginCardQueryAndFetchReadThePersonByName)
{
    // Set before the login, so that the log check at the end has a known word to look for.
    test::setGtybValue(S("STAFF_PWD"), S("s3cret"));
    ASSERT_TRUE(HgInterfaceLogin(ask));
    // COM 0: the card is read without setting a port.
    EXPECT_EQ(ReadHgInterfaceCard(), std::optional<QString>(S("GT0001")));
    EXPECT_TRUE(test::railwayBridgeLog(S("set_ic_commport")).isEmpty());

    // The values are given in order and get their names from the table, so GT0001 must come first
    // to be sent as iccardno. The ledger's rows=0 means that no dataset went along.
    const RailwayCall q = QueryHgInterface(ask, RailFnPerson, {S("GT0001"), S("440100601"), S("11")});
    EXPECT_TRUE(q.ran);
    EXPECT_EQ(q.result, S("1"));
    EXPECT_EQ(test::railwayBridgeLedger(S("1010|")),
              QStringList{S("1010|iccardno=GT0001|hospital_id=440100601|busi_type=11|rows=0")});
    // Reading the person is a second step after the query. The fields are then looked up by name,
    // not by column order.
    const RailwayReply r = FetchHgInterfaceResults(ask, RailFnPersonRead);
    EXPECT_TRUE(railwayAnswered(r.result));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.field(S("indi_id")), S("8800123"));
    EXPECT_EQ(r.field(S("folk_name")), S("汉族"));
    // The password goes to the centre, never into a log.
    for (const QString& line : test::railwayBridgeLog())
        EXPECT_FALSE(line.contains(S("s3cret"))) << line.toStdString();
    EXPECT_EQ(test::railwayBridgeLog(S("login|")), QStringList{S("login|his|***")});
}

TEST_F(RailwayBridgeTest, APortIsSetOnlyWhenComIsSetAndItsFailureFailsTheRead)
{
    test::setGtybValue(S("COM"), S("3"));
    ASSERT_TRUE(HgInterfaceLogin(ask));
    EXPECT_TRUE(ReadHgInterfaceCard().has_value());
    EXPECT_EQ(test::railwayBridgeLog(S("set_ic_commport")), QStringList{S("set_ic_commport|3")});
    // The script still offers a card number, so the failure can come only from the port answer of
    // -1. COM stays at 3 from above, which is why the port is set at all.
    test::scriptRailwayBridge(S("[CARD]\nCardNo=GT0001\nPort=-1\n"));
    EXPECT_FALSE(ReadHgInterfaceCard().has_value());
    // The read tells nothing itself.
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(RailwayBridgeTest, AQueryWithoutParametersAnswersMinusOneWithoutTheLibrary)
{
    ASSERT_TRUE(HgInterfaceLogin(ask));
    // Counted after the login and compared afterwards, so starts made by the login itself do not
    // matter.
    const int starts = int(test::railwayBridgeLog(S("start|")).size());
    // This function has no parameters in the table, so the value "x" has no name to go under. The
    // answer is -1 with ran false, and no start is logged.
    const RailwayCall q = QueryHgInterface(ask, RailFnReverseRows, {S("x")});
    EXPECT_EQ(q.result, S("-1"));
    EXPECT_FALSE(q.ran);
    EXPECT_EQ(int(test::railwayBridgeLog(S("start|")).size()), starts);
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(RailwayBridgeTest, ARefusedLoginIsToldAndFreesTheObject)
{
    struct Case {
        const char* script;
        const char* text;
    };
    // The two cases fail at different steps, initialisation and the centre's answer, and each has
    // its own text.
    const Case cases[] = {
        {"[LOGIN]\nInit=0\n", "HG_Interface初始化系统操作异常,Start失败!"},
        {"[LOGIN]\nAnswer=0\n", "登陆中心失败!"},
    };
    for (const Case& c : cases) {
        test::scriptRailwayBridge(QString::fromUtf8(c.script));
        ask.clear();
        ask.answer(Answer::Ok);
        EXPECT_FALSE(HgInterfaceLogin(ask)) << c.text;
        EXPECT_EQ(ask.last().caption, S("系统错误"));
        EXPECT_EQ(ask.last().text, QString::fromUtf8(c.text));
        // After either refusal no object may stay open, otherwise a later call would go out on a
        // login the centre did not accept.
        EXPECT_FALSE(hgInterfaceOpen());
    }
    // No object: a call is refused before anything reaches the centre.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(CallHgInterface(ask, RailFnPerson, {S("GT0001")}).ran);
    EXPECT_TRUE(test::railwayBridgeLedger().isEmpty());
}

TEST_F(RailwayBridgeTest, AReversalRunsTheKindsNumberWithEveryAmountNegated)
{
    settlementRow(S("YW0001"), S("16"));
    ASSERT_TRUE(HgInterfaceLogin(ask));
    scriptReversal(S("160104"), S("0"));
    // A fixed time makes the oper_date in the ledger line predictable.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 30, 5));
    // A run answer of 0 counts as the centre taking the reversal.
    EXPECT_EQ(CancelHgInterfaceSettlement(ask, db(), S("YW0001"), S("16"), 501, S("1001"), S("Cashier"), now), S("1"));
    EXPECT_EQ(test::railwayBridgeLedger(S("1901|")),
              QStringList{S("1901|hospital_id=440100601|serial_no=YW0001|rows=0")});
    // Kind 16 leads to function 160104, while kind 13 leads to 130504 in the next test. The number
    // follows from the kind passed in, not from the fee rows.
    const QStringList reversal = test::railwayBridgeLedger(S("160104|"));
    ASSERT_EQ(reversal.size(), 1);
    EXPECT_EQ(reversal.first(), S("160104|hospital_id=440100601|indi_id=8800123|busi_type=16|serial_no=YW0001|flag=1|"
                                  "operator=1001|operator_name=Cashier|oper_date=2026-12-14 09:30:05|rebate=1|"
                                  "acct_pay=12.50|rows=2"));
    const QStringList rows = test::railwayBridgeLedger(S("ROW|"));
    ASSERT_EQ(rows.size(), 2);
    // The received money is passed on unchanged and real_money is its negation with two decimals:
    // 20.00 gives -20.00, and -3.5 gives 3.50.
    EXPECT_EQ(rows[0], S("ROW|1|medi_item_type=1|his_item_code=X01|his_item_name=Exam|money=20.00|real_money=-20.00|"
                         "serial_fee=F1|memo="));
    EXPECT_TRUE(rows[1].contains(S("|money=-3.5|real_money=3.50|"))) << rows[1].toStdString();
    EXPECT_TRUE(test::railwayBridgeLedger(S("110104|")).isEmpty());
}

TEST_F(RailwayBridgeTest, AReversalAnsweredMinusOneOrWithoutItsRecordFails)
{
    settlementRow(S("YW0002"), S("13"));
    ASSERT_TRUE(HgInterfaceLogin(ask));
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 30, 5));
    scriptReversal(S("130504"), S("-1"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(CancelHgInterfaceSettlement(ask, db(), S("YW0002"), S("13"), 501, S("1001"), S("Cashier"), now), S("0"));
    // The reversal did reach the centre, so this one entry is the baseline for the two checks
    // further down.
    EXPECT_EQ(test::railwayBridgeLedger(S("130504|")).size(), 1);
    EXPECT_EQ(ask.last().text, S("操作失败!,运行实例时错误,详细信息:中心处理失败"));

    // A serial without its settlement record: told, nothing sent to reverse.
    ask.clear();
    ask.answer(Answer::Ok);
    // The centre would now accept a reversal, so the "0" below must come from the missing record.
    scriptReversal(S("130504"), S("0"));
    EXPECT_EQ(CancelHgInterfaceSettlement(ask, db(), S("YW0009"), S("13"), 501, S("1001"), S("Cashier"), now), S("0"));
    EXPECT_EQ(ask.last().text, S("操作失败!,广铁医保登记表sf_pyybdj中无法符合条件的记录！"));
    // The ledger keeps its lines when a new script is set. A count still at 1 therefore shows that
    // no second reversal was sent.
    EXPECT_EQ(test::railwayBridgeLedger(S("130504|")).size(), 1);

    // A start refused before the run is no reversal either.
    ask.clear();
    ask.answer(Answer::Ok);
    // The appended line makes the start fail although the scripted run answer is 0, so a good run
    // answer cannot hide a refused start.
    scriptReversal(S("130504"), S("0\nStart=-1"));
    EXPECT_EQ(CancelHgInterfaceSettlement(ask, db(), S("YW0002"), S("13"), 501, S("1001"), S("Cashier"), now), S("0"));
    EXPECT_EQ(ask.last().text, S("操作失败!,Start操作异常！,详细信息:功能号不可用"));
    EXPECT_EQ(test::railwayBridgeLedger(S("130504|")).size(), 1);
}

} // namespace
