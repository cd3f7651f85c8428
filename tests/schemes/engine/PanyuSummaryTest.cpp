// The Panyu schemes' fee summaries at their centres' stand-ins: a new summary stored with its
// rows in one save, the cut-off date checked, a fetch that failed leaving the number for fetching
// again, the cancel removing number and rows together, the export's texts and the chronic
// declaration sheet; and the settlement slips' listing, preparation and template.
#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/PanyuSettlementSlips.h"
#include "schemes/engine/PanyuSummaries.h"
#include "session/ChargeParameters.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/ResidentBridgeStandIn.h"
#include "support/ScriptedAnswers.h"
#include "support/Stations.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace his;
using namespace his::schemes;

namespace {

const qint64 SummaryClerk = 31;

// Two chronic-disease declaration rows (a working-age resident and an old one) and two detail rows.
const char* const ChronicRows =
    "Count=2\n"
    "Row1=YYBH=H1|JJYWH=OTHER|HZRQ=20261130|BZDM=M01|RYLB=4|RC=2|YLFYZE=300.00|ZFEIZE=10.00|JRJSFYZJE=290.00|"
    "QFJE=0|JBYLFDZF=30.00|JBYLTCZF=260.00|SQBFJE=260.00|BZ=\n"
    "Row2=YYBH=H1|JJYWH=OTHER|HZRQ=20261130|BZDM=M01|RYLB=6|RC=1|YLFYZE=100.50|ZFEIZE=0.50|JRJSFYZJE=100.00|"
    "QFJE=0|JBYLFDZF=10.00|JBYLTCZF=90.00|SQBFJE=90.00|BZ=old\n"
    "Details=2\n"
    "Detail1=XH=1|ZGXM=Li Si|GMSFHM=440126195001012222|YBKH=JM01|RYLB=4|BZMC=高血压|JZJLH=JZ1001|JZRQ=20261101|ZD=高血压|"
    "YLFYZE=300.00|ZFEIJE=10.00|JRJSFYZJE=290.00|QFJE=0|JBYLFDZFJE=30.00|JBYLTCZFJE=260.00|SQBFJE=260.00|BZ=\n"
    "Detail2=XH=2|ZGXM=Wang|GMSFHM=440126194001012222|YBKH=JM02|RYLB=6|BZMC=高血压|JZJLH=JZ1002|JZRQ=20261102|ZD=高血压|"
    "YLFYZE=100.50|ZFEIJE=0.50|JRJSFYZJE=100.00|QFJE=0|JBYLFDZFJE=10.00|JBYLTCZFJE=90.00|SQBFJE=90.00|BZ=\n";

class PanyuSummaryTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::commitRows(db(), S("INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '高血压', '0')"));
    }
    void TearDown() override
    {
        test::resetPanyuBridges();
        EngineDbTest::TearDown();
    }
    PanyuSummaryBook book(PanyuSummaryKind kind) { return PanyuSummaryBook(db(), kind, SummaryClerk); }
    int count(const char* table, const QString& number)
    {
        return db().queryValue(S("SELECT COUNT(*) FROM %1 WHERE JJYWH = :n").arg(QString::fromLatin1(table)), {{S("n"), number}}).toInt();
    }
    // A chronic summary JJ20261130 (the centre's number cut to ten characters) with its rows;
    // `boxes` message boxes answered after the date.
    std::optional<QString> newChronic(const QString& extra = {}, int boxes = 0)
    {
        test::installResidentBridge(S("[FN:2201]\nJJYWH=JJ2026113001\n[SUMMARY:JJ20261130]\n") + S(ChronicRows) + extra);
        ask.type(S("20261130"));
        for (int i = 0; i < boxes; ++i)
            ask.answer(Answer::Ok);
        return book(PanyuSummaryKind::ResidentsChronic).newSummary(ask);
    }
};

TEST_F(PanyuSummaryTest, ANewChronicSummaryStoresItsNumberCutToTenAndItsRows)
{
    const std::optional<QString> number = newChronic();
    ASSERT_EQ(number, S("JJ20261130")) << (ask.shown().empty() ? std::string() : ask.last().text.toStdString());
    EXPECT_EQ(ask.shown().size(), 1u) << "only the cut-off date is asked";
    const db::ResultSet numbers = book(PanyuSummaryKind::ResidentsChronic).numbers();
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0].str(u"JZLB00"), S("12"));
    EXPECT_EQ(numbers[0].str(u"JJJZRQ"), S("20261130"));
    EXPECT_EQ(numbers[0].str(u"JJQSRQ"), QString());
    EXPECT_EQ(numbers[0].str(u"CZRQ00"), S("20261214"));
    EXPECT_EQ(numbers[0].str(u"CZSJ00"), S("09:30:00"));
    EXPECT_EQ(numbers[0].integer(u"CZY000"), SummaryClerk);
    // The centre heard the class, the statistic kind and the date, then the cut number.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2201|")).value(0).contains(S("|JZLB=12|TJLB=3|TJJZRQ=20261130|")));
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2302|")).value(0).contains(S("|JJYWH=JJ20261130|")));
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2303|")).value(0).contains(S("|JJYWH=JJ20261130|")));
    // The rows under the summary they were fetched for, with their class and amounts.
    EXPECT_EQ(count("SF_MMXMHZ", S("JJ20261130")), 2);
    EXPECT_EQ(count("SF_MMXMMX", S("JJ20261130")), 2);
    EXPECT_EQ(db().queryValue(S("SELECT SUM(SQBFJE) FROM SF_MMXMHZ WHERE JZLB = '12'")).toMoney().toString(2), S("350.00"));
    EXPECT_EQ(db().queryValue(S("SELECT XH FROM SF_MMXMMX WHERE ZGXM = 'Wang'")).toInt(), 2) << "the centre's sequence number stays";

    // The declaration page: each category, the disease's subtotal and the total.
    const db::ResultSet declaration = book(PanyuSummaryKind::ResidentsChronic).declarationRows(*number);
    ASSERT_EQ(declaration.size(), 4);
    EXPECT_EQ(declaration[0].str(u"RYLBMC"), S("城镇非从业居民"));
    EXPECT_EQ(declaration[0].str(u"BZDMMC"), S("高血压"));
    EXPECT_EQ(declaration[1].str(u"RYLBMC"), S("老年居民"));
    EXPECT_EQ(declaration[2].str(u"BZDMMC"), S("高血压小计"));
    EXPECT_EQ(declaration[3].str(u"BZDMMC"), S("合计"));
    EXPECT_EQ(declaration[3].money(u"TCJZJE").toString(2), S("350.00"));
    EXPECT_EQ(declaration[3].integer(u"RC0000"), 3);
    EXPECT_EQ(book(PanyuSummaryKind::ResidentsChronic).detailRows(*number).size(), 2);
    // The special-outpatient window does not list the chronic summary.
    EXPECT_TRUE(book(PanyuSummaryKind::ResidentsSpecial).numbers().empty());
}

// The date must be a real day in the form yyyymmdd, today at the latest; nothing reaches the
// centre otherwise. A cancelled or empty box does nothing at all.
TEST_F(PanyuSummaryTest, TheCutOffDateIsARealDayNotAfterToday)
{
    test::installResidentBridge(S("[SUMMARY]\nCount=0\n"));
    struct Case {
        const char* typed;
        bool made;
    };
    const Case cases[] = {{"20261214", true}, {"20261215", false}, {"20261131", false}, {"2026113", false},
                          {"2026-11-3", false}, {"abcdefgh", false}, {" 20261101 ", true}};
    int made = 0;
    for (const Case& c : cases) {
        ask.clear();
        ask.type(S(c.typed));
        if (!c.made)
            ask.answer(Answer::Ok);
        test::scriptResidentBridge(S("[FN:2201]\nJJYWH=N%1\n").arg(made));
        const bool stored = book(PanyuSummaryKind::ResidentsChronic).newSummary(ask).has_value();
        EXPECT_EQ(stored, c.made) << c.typed;
        if (c.made) {
            ++made;
        } else {
            EXPECT_EQ(ask.last().caption, S("输入错误")) << c.typed;
            EXPECT_EQ(ask.last().text, S("统计截止日期必须是yyyymmdd格式的有效日期，且不能晚于今天！"));
        }
        EXPECT_EQ(test::residentBridgeLines("HNBridge.ledger", S("2201|")).size(), made) << c.typed;
    }
    ask.clear();
    ask.cancelInput();
    EXPECT_FALSE(book(PanyuSummaryKind::ResidentsChronic).newSummary(ask));
    ask.type(QString());
    EXPECT_FALSE(book(PanyuSummaryKind::ResidentsChronic).newSummary(ask));
    EXPECT_EQ(ask.shown().size(), 2u) << "nothing but the two boxes";
    EXPECT_EQ(book(PanyuSummaryKind::ResidentsChronic).numbers().size(), 2);
}

// 2302 refused after 2201: the scheme has the summary, so its number is listed with no rows; the
// fetch-again fills them.
TEST_F(PanyuSummaryTest, AFailedFetchLeavesTheNumberForFetchingAgain)
{
    const std::optional<QString> number = newChronic(S("[FN:2302]\nMode=refuse\nMSG=busy\n"), 2);
    ASSERT_EQ(number, S("JJ20261130"));
    ASSERT_GE(ask.shown().size(), 3u);
    EXPECT_EQ(ask.shown()[1].text, S("操作失败!,登陆运行时错误,详细信息:busy"));
    EXPECT_EQ(ask.last().caption, S("错误"));
    EXPECT_EQ(ask.last().text, S("门慢项目费用汇总信息取汇总信息时出错"));
    EXPECT_EQ(count("SF_PYJMYJ", *number), 1);
    EXPECT_EQ(count("SF_MMXMHZ", *number), 0);
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2303|")).empty()) << "the details are not asked for";

    // The detail call failing on the fetch-again leaves the rows as they were (none).
    test::scriptResidentBridge(S("[FN:2303]\nMode=late\n[SUMMARY]\n") + S(ChronicRows));
    ask.clear();
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(book(PanyuSummaryKind::ResidentsChronic).fetchAgain(ask, *number));
    EXPECT_EQ(ask.last().text, S("门慢项目费用汇总信息取明细时出错"));
    EXPECT_EQ(count("SF_MMXMHZ", *number), 0);

    test::scriptResidentBridge(S("[SUMMARY]\n") + S(ChronicRows));
    ask.clear();
    ask.answer(Answer::Ok);
    EXPECT_TRUE(book(PanyuSummaryKind::ResidentsChronic).fetchAgain(ask, *number));
    EXPECT_EQ(ask.last().text, S("重新生成门慢项目费用汇总信息成功!"));
    EXPECT_EQ(count("SF_MMXMHZ", *number), 2);
    EXPECT_EQ(count("SF_MMXMMX", *number), 2);

    // Again: the rows are replaced, never doubled.
    ask.answer(Answer::Ok);
    EXPECT_TRUE(book(PanyuSummaryKind::ResidentsChronic).fetchAgain(ask, *number));
    EXPECT_EQ(count("SF_MMXMHZ", *number), 2);
}

// A detail row that cannot be stored undoes the declaration rows of the same save; the number
// stays for fetching again, and a failing fetch-again keeps the rows it would have replaced.
TEST_F(PanyuSummaryTest, RowsAreStoredAllOrNone)
{
    {
        test::FailingInserts failing("SF_MMXMMX");
        ASSERT_EQ(newChronic({}, 1), S("JJ20261130"));
        EXPECT_TRUE(ask.last().text.startsWith(S("生成医疗费用明细表（门慢）时出错："))) << ask.last().text.toStdString();
        EXPECT_TRUE(ask.last().text.contains(S("injected")));
    }
    EXPECT_EQ(count("SF_PYJMYJ", S("JJ20261130")), 1);
    EXPECT_EQ(count("SF_MMXMHZ", S("JJ20261130")), 0);
    EXPECT_EQ(count("SF_MMXMMX", S("JJ20261130")), 0);

    ask.clear();
    ask.answer(Answer::Ok);
    ASSERT_TRUE(book(PanyuSummaryKind::ResidentsChronic).fetchAgain(ask, S("JJ20261130")));
    {
        test::FailingInserts failing("SF_MMXMHZ");
        ask.answer(Answer::Ok);
        EXPECT_FALSE(book(PanyuSummaryKind::ResidentsChronic).fetchAgain(ask, S("JJ20261130")));
        EXPECT_TRUE(ask.last().text.startsWith(S("生成医疗费用申报表（门慢）时出错：")));
    }
    EXPECT_EQ(count("SF_MMXMHZ", S("JJ20261130")), 2) << "the rows stored before stay";
    EXPECT_EQ(count("SF_MMXMMX", S("JJ20261130")), 2);
}

TEST_F(PanyuSummaryTest, ACancelRemovesNumberAndRowsTogetherOnceTheCentreCancelled)
{
    ASSERT_EQ(newChronic(), S("JJ20261130"));
    PanyuSummaryBook chronic = book(PanyuSummaryKind::ResidentsChronic);

    // The centre refuses: nothing here changes and no success is told.
    test::scriptResidentBridge(S("[FN:2204]\nMode=refuse\n"));
    ask.clear();
    ask.answer(Answer::Ok);
    EXPECT_FALSE(chronic.cancel(ask, S("JJ20261130")));
    EXPECT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(count("SF_PYJMYJ", S("JJ20261130")), 1);

    // The centre cancels but the local delete fails: told, offered again, refused; all stays.
    test::scriptResidentBridge(QString());
    {
        test::FailingInserts failing("SF_MMXMMX", "DELETE");
        ask.clear();
        ask.answer(Answer::Yes).answer(Answer::No);
        EXPECT_FALSE(chronic.cancel(ask, S("JJ20261130")));
        ASSERT_EQ(ask.shown().size(), 2u);
        EXPECT_TRUE(ask.last().text.startsWith(S("医保中心已取消该费用汇总统计，删除本院的汇总记录时出错：")));
        EXPECT_TRUE(ask.last().text.endsWith(S("是否重新删除本院的汇总记录？")));
        EXPECT_EQ(ask.last().buttons, Buttons::YesNo);
    }
    EXPECT_EQ(count("SF_PYJMYJ", S("JJ20261130")), 1);
    EXPECT_EQ(count("SF_MMXMHZ", S("JJ20261130")), 2);

    ask.clear();
    ask.answer(Answer::Ok);
    EXPECT_TRUE(chronic.cancel(ask, S("JJ20261130")));
    EXPECT_EQ(ask.last().text, S("取消费用汇总统计成功！"));
    for (const char* table : {"SF_PYJMYJ", "SF_MMXMHZ", "SF_MMXMMX"})
        EXPECT_EQ(count(table, S("JJ20261130")), 0) << table;
    EXPECT_EQ(test::residentBridgeLines("HNBridge.ledger", S("2204|")).size(), 3);
}

// The residents' special outpatient: class 22, 2202 and 2203; its declaration page has no
// subtotals; its export total is the granted amount.
TEST_F(PanyuSummaryTest, TheSpecialOutpatientSummaryUsesItsOwnFunctionsAndClass)
{
    test::installResidentBridge(S("[FN:2201]\nJJYWH=MT2026113001\n[SUMMARY]\n") + S(ChronicRows));
    ask.type(S("20261130"));
    PanyuSummaryBook special = book(PanyuSummaryKind::ResidentsSpecial);
    ASSERT_EQ(special.newSummary(ask), S("MT2026113001")) << "the number as received";
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2201|")).value(0).contains(S("|JZLB=22|TJLB=2|TJJZRQ=20261130|")));
    EXPECT_EQ(test::residentBridgeLines("HNBridge.ledger", S("2202|")).size(), 1);
    EXPECT_EQ(test::residentBridgeLines("HNBridge.ledger", S("2203|")).size(), 1);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_MMXMHZ WHERE JZLB = '22'")).toInt(), 2);
    const db::ResultSet declaration = special.declarationRows(S("MT2026113001"));
    ASSERT_EQ(declaration.size(), 3);
    EXPECT_EQ(declaration[2].str(u"LB0000"), S("3"));
    const PanyuSummaryBook::ExportTexts t = special.exportTexts(S("MT2026113001"), true, S("岚舟一院"), QDate(2026, 12, 14));
    EXPECT_EQ(t.title, S("广州市番禺区医疗保险定点医疗机构医疗费月结算申报表（门诊特定项目）(城居医保)"));
    EXPECT_EQ(t.bottom, S("申请拨付金额合计（大写）：叁佰伍拾元整\r制表日期:2026-12-14     复核人:          单位负责人:          "));
}

// The employees' chemotherapy checks: 2201 without a class, the rows of 8410 by kind from their
// own datasets, the number kept in SF_PYJJXX beside the quota-item summaries.
TEST_F(PanyuSummaryTest, TheChecksSummaryFetchesBothKindsOf8410)
{
    test::installEmployeeBridge(S("[SUMMARY]\nCount=1\nRow1=JJYWH=X|YYBH=440113001|ZGLB=11|ZYRC=3|ZYRS=2|ZYCR=0|YLFYZE=900.00|"
                                  "ZFJE=50.00|QFJE=0|JBYLFDZF=85.00|JBYLTCZF=765.00|DBRS=0|DBRC=0|BCYLFDZF=0|BCYLTCZF=0|SQJJBFJE=765.00\n"
                                  "Details=1\nDetail1=XH=5|ZGXM=Zhang|SFZHM=440126197001011111|ZGLB=11|JZJLH=MT000001|CYZD=肿瘤|"
                                  "BZDM=B001|YLFZE=900.00|ZFJE=50.00|QFJE=0|JBYLFDZF=85.00|JBYLTCZF=765.00|BCYLFDZF=0|BCYLTCZF=0|TCJZJE=765.00\n"));
    test::commitRows(db(), S("INSERT INTO SF_PYJJXX (JJYWH, JZLB00) VALUES ('JJ000001', '13')"));
    ask.type(S("20261130"));
    PanyuSummaryBook checks = book(PanyuSummaryKind::EmployeeChecks);
    ASSERT_EQ(checks.newSummary(ask), S("JJ000001")) << ask.last().text.toStdString();
    EXPECT_EQ(test::employeeBridgeLedger(S("2201|")), QStringList{S("2201|TJLB=2|TJJZRQ=20261130|JJYWH=JJ000001|rows=0")});
    EXPECT_EQ(test::employeeBridgeLedger(S("8410|")),
              (QStringList{S("8410|BBLB=1|JJYWH=JJ000001|rows=1"), S("8410|BBLB=2|JJYWH=JJ000001|rows=1")}));
    EXPECT_EQ(checks.numbers().size(), 1) << "the quota-item summary of the same number is another window's";
    const db::ResultSet declaration = checks.declarationRows(S("JJ000001"));
    ASSERT_EQ(declaration.size(), 1);
    EXPECT_EQ(declaration[0].str(u"JJYWH"), S("JJ000001"));
    EXPECT_EQ(declaration[0].money(u"SQJJBFJE").toString(2), S("765.00"));
    const db::ResultSet detail = checks.detailRows(S("JJ000001"));
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail[0].integer(u"XH"), 5);
    EXPECT_EQ(detail[0].str(u"CYZD"), S("肿瘤"));

    // Its cancel leaves the quota-item number of the same JJYWH alone.
    ask.answer(Answer::Ok);
    EXPECT_TRUE(checks.cancel(ask, S("JJ000001")));
    EXPECT_EQ(db().queryValue(S("SELECT JZLB00 FROM SF_PYJJXX WHERE JJYWH = 'JJ000001'")).toString(), S("13"));
    EXPECT_EQ(count("SF_FHXMHZ", S("JJ000001")), 0);
    EXPECT_EQ(checks.exportTexts(S("JJ000001"), true, S("岚舟一院"), QDate(2026, 12, 14)).bottom,
              S("制表日期:2026-12-14     复核人:          单位负责人:          "));
}

// The chronic export: the fund total of the category-3 row in capitals and figures; a summary
// without rows shows "零元" and "0.00".
TEST_F(PanyuSummaryTest, TheChronicExportNamesTheFundTotal)
{
    PanyuSummaryBook chronic = book(PanyuSummaryKind::ResidentsChronic);
    PanyuSummaryBook::ExportTexts empty = chronic.exportTexts(S("JJ20261130"), true, S("岚舟一院"), QDate(2026, 1, 5));
    EXPECT_EQ(empty.subtitle, S("定点医疗机构名称：岚舟一院  交接业务号:JJ20261130   单位：元"));
    EXPECT_EQ(empty.title, S("广州市番禺区医疗保险定点医疗机构医疗费月结算申报表（门诊指定慢性病）(城居医保)"));
    EXPECT_EQ(empty.bottom, S("统筹记帐金额合计：大写：零元,小写：￥0.00元\r制表日期:2026-01-05     复核人:          单位负责人:          "));
    ASSERT_TRUE(newChronic());
    const PanyuSummaryBook::ExportTexts full = chronic.exportTexts(S("JJ20261130"), true, S("岚舟一院"), QDate(2026, 1, 5));
    EXPECT_TRUE(full.bottom.startsWith(S("统筹记帐金额合计：大写：叁佰伍拾元整,小写：￥350.00元\r")));
    const PanyuSummaryBook::ExportTexts detail = chronic.exportTexts(S("JJ20261130"), false, S("岚舟一院"), QDate(2026, 1, 5));
    EXPECT_EQ(detail.title, S("广州市番禺区医疗保险定点医疗机构医疗费用明细表(门诊指定慢性病）(城居医保)"));
    EXPECT_EQ(detail.bottom, S("制表日期:2026-01-05     复核人:          单位负责人:          "));
}

// The declaration sheet: January as "1", today's month and day with two digits, the hospital's
// own name, the old residents in the retired group, the granted total in capitals.
TEST_F(PanyuSummaryTest, TheDeclarationSheetReadsTheResidentsOwnSummary)
{
    const DeclarationSheet none = declarationSheet(db(), S("JJ20260131"), S("20260131"), QDate(2026, 2, 3), S("岚舟市第一人民医院"), S("张敏"));
    EXPECT_EQ(none.yearMonth, S("2026年1月"));
    EXPECT_EQ(none.madeOn, S("制表日期：2026年02月03日"));
    EXPECT_EQ(none.madeBy, S("制表人：张敏"));
    EXPECT_EQ(none.hospital, S("定点医疗机构名称:（盖章） 岚舟市第一人民医院"));
    EXPECT_EQ(none.number, S("交接业务号：JJ20260131"));
    EXPECT_EQ(none.capitalTotal, S("申请拨付金额合计（大写）：零元"));
    ASSERT_EQ(none.rows.size(), 1);
    EXPECT_EQ(none.rows[0].str(u"BZMC00"), S("合计"));

    ASSERT_TRUE(newChronic());
    const DeclarationSheet s = declarationSheet(db(), S("JJ20261130"), S("20261130"), QDate(2026, 12, 14), S("岚舟"), S("张敏"));
    EXPECT_EQ(s.yearMonth, S("2026年11月"));
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0].str(u"BZMC00"), S("高血压"));
    EXPECT_EQ(s.rows[0].integer(u"ZZRC"), 2);
    EXPECT_EQ(s.rows[0].money(u"ZZTCJZJE").toString(2), S("260.00"));
    EXPECT_EQ(s.rows[0].integer(u"TXRC"), 1);
    EXPECT_EQ(s.rows[0].money(u"TXYLFYZE").toString(2), S("100.50"));
    EXPECT_EQ(s.rows[1].integer(u"ZRC"), 3);
    EXPECT_EQ(s.rows[1].money(u"SQJJBFJE").toString(2), S("350.00"));
    EXPECT_EQ(s.capitalTotal, S("申请拨付金额合计（大写）：叁佰伍拾元整"));

    EXPECT_THROW(declarationSheet(db(), S("X"), S("2026AB01"), QDate(2026, 12, 14), S("岚舟"), S("张敏")), std::invalid_argument);
}

// What the centre sends is bound by name: a later value of a name wins, the summary's number
// last; a column the statement lacks, a parameter left unfilled, or an amount or count that is no
// plain number fails as the data layer would.
TEST_F(PanyuSummaryTest, ReplyColumnsAreBoundByNameAndChecked)
{
    const QStringList columns = {S("JJYWH"), S("XH"), S("ZGXM"), S("TCJZJE")};
    const QStringList money = {S("TCJZJE")}, counts = {S("XH")};
    const db::Params fixed = {{S("JJYWH"), S("N1")}, {S("XH"), 1}};
    const db::Params last = {{S("JJYWH"), S("N1")}};
    const auto row = [](std::initializer_list<std::pair<const char*, const char*>> fields) {
        interfaces::BridgeRow r;
        for (const auto& [n, v] : fields)
            r.push_back({S(n), S(v)});
        return r;
    };
    const db::Params bound = bindReplyRow(columns, fixed, row({{"XH", "7"}, {"ZGXM", "Li"}, {"TCJZJE", " 12.5 "}, {"JJYWH", "N9"}}), 4, last, money, counts);
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0].second.toString(), S("N1"));
    EXPECT_EQ(bound[1].second.toInt(), 7);
    EXPECT_EQ(bound[3].second.toMoney().toString(2), S("12.50"));
    EXPECT_TRUE(bindReplyRow(columns, fixed, row({{"ZGXM", "Li"}, {"TCJZJE", ""}}), 2, last, money, counts)[3].second.isNull());
    // Only the row's first `count` columns count.
    EXPECT_NO_THROW(bindReplyRow(columns, fixed, row({{"ZGXM", "Li"}, {"TCJZJE", "1"}, {"WHAT", "x"}}), 2, last, money, counts));

    struct Case {
        interfaces::BridgeRow row;
        int code;
    };
    const Case failing[] = {{row({{"ZGXM", "Li"}, {"TCJZJE", "1"}, {"WHAT", "x"}}), 1036},
                            {row({{"ZGXM", "Li"}}), db::ora::NotAllVariablesBound},
                            {row({{"ZGXM", "Li"}, {"TCJZJE", "1e3"}}), db::ora::InvalidNumber},
                            {row({{"ZGXM", "Li"}, {"TCJZJE", "nan"}}), db::ora::InvalidNumber},
                            {row({{"ZGXM", "Li"}, {"TCJZJE", "1"}, {"XH", "1.5"}}), db::ora::InvalidNumber}};
    for (const Case& c : failing) {
        try {
            bindReplyRow(columns, fixed, c.row, int(c.row.size()), last, money, counts);
            ADD_FAILURE() << "bound";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.oraCode(), c.code);
        }
    }
}

class PanyuSlipTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // Settled '22' rows of three days, one of another class and one not charged.
        const char* rows[][6] = {{"501", "Zhang", "JZ01", "20261201", "1", "22"}, {"502", "Li", "JZ02", "20261205", "1", "22"},
                                 {"503", "Wang", "JZ03", "20261210", "1", "22"},  {"504", "Zhao", "JZ04", "20261205", "1", "13"},
                                 {"505", "Qian", "JZ05", "20261205", "0", "22"}};
        for (const auto& r : rows)
            test::commitRows(db(), S("INSERT INTO SF_PYYBDJ (JZDH00, BRXM00, PJZJLH, TJRQ00, CXZT00, JZLB00, PYWLSH, JCXMLB) "
                                     "VALUES (%1, '%2', '%3', '%4', '%5', '%6', '9%1', '%7')")
                                      .arg(S(r[0]), S(r[1]), S(r[2]), S(r[3]), S(r[4]), S(r[5]), S(r[0]) == u"503" ? S("9") : S("1")));
    }
    QStringList visits(PanyuSlipKind kind, QDate from, QDate to, const QString& visit)
    {
        QStringList out;
        for (const db::Row& r : listPanyuSettlements(db(), kind, from, to, visit))
            out << r.str(u"PJZJLH");
        return out;
    }
};

TEST_F(PanyuSlipTest, AVisitNumberBeatsTheDatesAndAStartAfterTheEndListsNothing)
{
    const QDate first(2026, 12, 1), fifth(2026, 12, 5), tenth(2026, 12, 10);
    EXPECT_EQ(visits(PanyuSlipKind::Residents, first, tenth, {}), (QStringList{S("JZ01"), S("JZ02"), S("JZ03")}));
    EXPECT_EQ(visits(PanyuSlipKind::Residents, fifth, fifth, {}), QStringList{S("JZ02")}) << "both ends included";
    EXPECT_TRUE(visits(PanyuSlipKind::Residents, tenth, first, {}).isEmpty());
    EXPECT_EQ(visits(PanyuSlipKind::Checks, tenth, first, S(" JZ01 ")), QStringList{S("JZ01")}) << "the dates do not count";
    EXPECT_TRUE(visits(PanyuSlipKind::Checks, first, tenth, S("JZ01' OR '1'='1")).isEmpty()) << "the number is bound";
    EXPECT_TRUE(visits(PanyuSlipKind::Checks, first, tenth, S("JZ05")).isEmpty()) << "not charged";
    EXPECT_TRUE(listPanyuSettlements(db(), PanyuSlipKind::Checks, first, tenth, {})[0].has(u"JCXMLB"));
    EXPECT_FALSE(listPanyuSettlements(db(), PanyuSlipKind::Residents, first, tenth, {})[0].has(u"JCXMLB"));
}

// The slip's procedure ends its own save: nothing stays open after it, whichever way it went.
TEST_F(PanyuSlipTest, TheSlipIsPreparedInASaveOfItsOwnAndItsTemplateChosenByCheckClass)
{
    const db::ResultSet listed = listPanyuSettlements(db(), PanyuSlipKind::Checks, QDate(2026, 12, 1), QDate(2026, 12, 10), {});
    ASSERT_EQ(listed.size(), 3);
    const SlipPreparation ok = prepareListedSlip(db(), listed[0]);
    EXPECT_TRUE(ok.ok) << ok.message.toStdString();
    EXPECT_FALSE(db().inSave());
    test::commitRows(db(), S("UPDATE SF_PYYBDJ SET CXZT00 = '-1' WHERE JZDH00 = 502"));
    const SlipPreparation refused = prepareListedSlip(db(), listed[1]);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, S("没有该结算单的番禺医保结算记录,不能打印结算单!"));
    EXPECT_FALSE(db().inSave());

    session::chargeParameters.schemes.hfljcybjsdzdy = S("105");
    struct Case {
        PanyuSlipKind kind;
        int row;
        const char* special;
        const char* expected;
    };
    const Case cases[] = {{PanyuSlipKind::Checks, 2, "107", "107"}, {PanyuSlipKind::Checks, 2, "0", "105"},
                          {PanyuSlipKind::Checks, 0, "107", "105"}, {PanyuSlipKind::Residents, 2, "107", "105"}};
    for (const Case& c : cases) {
        session::chargeParameters.schemes.pymtjsdzdy = S(c.special);
        EXPECT_EQ(panyuSlipTemplate(c.kind, listed[c.row]), S(c.expected)) << c.row << c.special;
    }
}

} // namespace
