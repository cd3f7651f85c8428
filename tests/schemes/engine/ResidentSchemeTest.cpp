/*
 * Checks the residents' insurance scheme from the front of a visit to its prices: the identity
 * check through a scripted bridge, the choice of a special disease, the settings of the five
 * scheme windows, the account classes of each charge mode and the split of fee lines. The bridge
 * and session tests share one fixture, because the bridge and the resident's session values
 * outlive a single test and have to be reset. The pricing tests need neither: they fill a bill's
 * context and lines, price each line, and only then total the bill or apply a limit.
 */
#include "charge/engine/FeeBill.h"
#include "charge/engine/FeeEntry.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/ResidentDiseasePicker.h"
#include "schemes/engine/ResidentVisit.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "session/ResidentInsurance.h"
#include "support/EngineFixtures.h"
#include "support/ResidentBridgeStandIn.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;
using charge::FeeBill;
using charge::FeeLine;
using charge::Fixed4;

namespace {

const QString ResidentId = QStringLiteral("440126195001012222");

// Gives each test a database, a scripted bridge and two known diseases. Code M99 is left out of
// the dictionary on purpose: a picker test uses it as the code without a name.
class ResidentSchemeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows below are committed through db().
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(ResidentId)));
        test::commitRows(db(), S("INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '高血压', '0'), "
                                  "('M02', '慢性阻塞性肺疾病合并肺源性心脏病', '0')"));
    }
    void TearDown() override
    {
        // Both resets act on state reached through free functions, not through the fixture.
        // Without them the next test would start with this one's person and bridge.
        interfaces::resetResidentBridge();
        session::resetResidentInsurance();
        EngineDbTest::TearDown();
    }
    // The day is fixed at 20261216, which the ledger assertion later looks for as JZRQ.
    std::optional<ResidentPerson> check(const QString& id) { return CheckResidentPerson(ask, db(), id, S("20261216")); }
};

// ---- the person check before the window ----

TEST_F(ResidentSchemeTest, APayingOrPausedResidentIsCheckedAndTheSessionHoldsHim)
{
    // States 1 and 2 both let the resident through. The script is replaced on each pass, so state
    // 2 is still in force after the loop, and the summary below therefore reads 暂停缴费.
    for (const char* state : {"1", "2"}) {
        test::scriptResidentBridge(test::residentPersonScript(ResidentId, QString::fromLatin1(state)));
        const std::optional<ResidentPerson> p = check(ResidentId);
        ASSERT_TRUE(p) << state;
        EXPECT_EQ(p->fields.size(), 18u);
        EXPECT_EQ(p->diseases.size(), 2u);
        EXPECT_EQ(p->diseaseColumns, 6);
    }
    // A leading blank in the typed number is dropped: the summary, the session and the bridge's
    // ledger all hold the number without it.
    const std::optional<ResidentPerson> p = check(S(" ") + ResidentId);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->summary, S("身份号码：") + ResidentId +
                              S(",姓名：Li Si,性别：女,人员类别：老年居民,参保日期：20100101,参保状态：暂停缴费,"
                                "医疗记帐金额：800.00,结算方式：正常记帐"));
    // Read only after a check has succeeded, since the check is what fills these session values.
    const session::ResidentInsurance& r = session::residentInsurance();
    EXPECT_EQ(r.gResInsIdCardNo, ResidentId);
    EXPECT_EQ(r.gResInsRefNo, S("JM0001"));
    EXPECT_EQ(r.gResInsPersonCategory, S("6"));
    EXPECT_EQ(r.gResInsMedicalCategory, S("12"));
    EXPECT_EQ(r.gResInsDiseaseFlag, S("0"));
    // The approvals are asked for the day, every further parameter the date.
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("1001|")).last().contains(S("|GMSFHM=") + ResidentId +
                                                                                           S("|JZRQ=20261216|")));
}

TEST_F(ResidentSchemeTest, AStoppedUnknownOrMissingStateIsNotPaying)
{
    const QString refusal = S("该病人不是正常的“参保缴费”状态，不能进行医保收费!");
    // Besides other digits, the list holds an empty state and " 1x", so a state that merely
    // contains a 1 is refused too.
    for (const char* state : {"3", "0", "9", "", " 1x"}) {
        test::scriptResidentBridge(test::residentPersonScript(ResidentId, QString::fromLatin1(state)));
        // Each refusal shows one box, so its answer is queued before the check runs.
        ask.answer(Answer::Ok);
        EXPECT_FALSE(check(ResidentId)) << state;
        EXPECT_EQ(ask.last().caption, S("错误"));
        EXPECT_EQ(ask.last().text, refusal);
    }
    // A blank identity number is asked for; a blank answer stops without a call.
    ask.type(S(" "));
    EXPECT_FALSE(check(S("  ")));
    EXPECT_EQ(ask.last().text, S("请输入该病人的身份证号"));
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("1001|")).isEmpty());
}

// ---- the disease picker ----

interfaces::BridgeRow approval(const char* no, const char* code, const char* start = "20260101")
{
    // The row carries a disease code but no name; the name shown by the picker has to come from
    // the dictionary. The end date is the same for all rows, while the start date can be
    // overridden.
    return {{S("TZDXSPH"), QString::fromUtf8(no)}, {S("BZDM"), QString::fromUtf8(code)}, {S("KSSJ"), QString::fromLatin1(start)},
            {S("ZZSJ"), S("20261231")},          {S("DXLB"), S("1")},                   {S("DJBZ"), S("0")}};
}

// A line is 64 GBK bytes: four bars plus slots of 10, 30, 10 and 10 bytes for approval number,
// disease name, start and end. Widths are counted in bytes, where a Chinese character takes two,
// so comparing QString lengths would not prove the alignment.
TEST_F(ResidentSchemeTest, ThePickersLinesKeepGbkWidthsAndWholeCharacters)
{
    interfaces::LoadHnBridgeFunctions();
    // Loaded before the picker is built, because its lines turn approval codes into disease names.
    interfaces::LoadHnBridgeDiseases(db());
    // One approval fits its slots, one overflows both the number and the name slot, and one has a
    // code the dictionary lacks.
    ResidentDiseasePicker picker({}, {approval("JS01", "M01"), approval("特诊审批号很长的一个号", "M02"), approval("JS03", "M99")}, 6);
    picker.ShowInsuredInfo(S("摘要"));
    const QStringList& lines = picker.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(text::toGbk(lines[0]).size(), 64);
    // 高血压 takes 6 bytes, so 24 blanks fill the 30-byte name slot.
    EXPECT_EQ(lines[1], S("|JS01      |高血压") + QString(24, u' ') + S("|20260101  |20261231  "));
    // 30 bytes hold 15 characters; 10 bytes of the approval number hold five of its characters.
    EXPECT_EQ(lines[2], S("|特诊审批号|慢性阻塞性肺疾病合并肺源性心脏|20260101  |20261231  "));
    // An unknown code leaves 30 blanks in the name slot, so the dates still line up and the row
    // can still be ticked.
    EXPECT_EQ(lines[3], S("|JS03      |") + QString(30, u' ') + S("|20260101  |20261231  "));
    for (const QString& l : lines)
        EXPECT_EQ(text::toGbk(l).size(), 64) << l.toStdString();
    // A cut between the bytes of a character keeps the character whole and pads the slot.
    EXPECT_EQ(gbkSlot(S("a高血压"), 4), S("a高 "));

    // The chosen row's values uncut; the question names the disease.
    ask.answer(Answer::Yes);
    EXPECT_TRUE(picker.select({2}, ask));
    EXPECT_EQ(picker.DiseaseCode, S("M02"));
    EXPECT_EQ(picker.DiseaseApprovalNo, S("特诊审批号很长的一个号"));
    EXPECT_EQ(ask.last().caption, S("确认"));
    EXPECT_EQ(ask.last().text, S("您确认所选择的特殊病种为\"慢性阻塞性肺疾病合并肺源性心脏病\",确认吗?"));
    // A code the dictionary lacks: an empty name in the question.
    ask.answer(Answer::No);
    EXPECT_FALSE(picker.select({3}, ask));
    EXPECT_EQ(ask.last().text, S("您确认所选择的特殊病种为\"\",确认吗?"));
}

TEST_F(ResidentSchemeTest, ThePickerTakesOneDiseaseOrNoneKnowingly)
{
    // Without approvals the picker shows just its header. Going on without a disease is allowed,
    // but only after a Yes, and the code then stays empty.
    ResidentDiseasePicker none({}, {}, 6);
    none.ShowInsuredInfo(QString());
    EXPECT_EQ(none.lines(), QStringList{ResidentDiseasePicker::headerLine()});
    ask.answer(Answer::Yes);
    EXPECT_TRUE(none.select({}, ask));
    EXPECT_EQ(ask.last().text, S("您未选择一个特殊病种 ,确认吗?"));
    EXPECT_TRUE(none.DiseaseCode.isEmpty());

    ResidentDiseasePicker two({}, {approval("JS01", "M01"), approval("JS02", "M02")}, 6);
    two.ShowInsuredInfo(QString());
    ask.answer(Answer::Ok);
    // Two ticks are refused with a plain notice, not a question, and neither the code nor the
    // approval number is taken from them.
    EXPECT_FALSE(two.select({1, 2}, ask));
    EXPECT_EQ(ask.last().text, S("只能选择一个特殊病种！"));
    EXPECT_TRUE(two.DiseaseCode.isEmpty() && two.DiseaseApprovalNo.isEmpty());
    // The header's tick counts for nothing.
    ask.answer(Answer::No);
    EXPECT_FALSE(two.select({0}, ask));
    EXPECT_EQ(ask.last().text, S("您未选择一个特殊病种 ,确认吗?"));
    // Cancelling with a tick asks; without one it closes.
    EXPECT_TRUE(two.cancel({0}, ask));
    ask.answer(Answer::No);
    EXPECT_FALSE(two.cancel({1}, ask));
    EXPECT_EQ(ask.last().text, S("您已经有选择了病种！,确定要放弃所选的病种吗？"));
    EXPECT_EQ(ask.last().icon, Icon::None);
}

TEST_F(ResidentSchemeTest, ThePersonsEditsDecodeTheLastFieldOfEachName)
{
    // XM appears twice and the later 李四 must win. XB 2 becomes 女 and ZYYILCBZT 3 becomes 终止参保,
    // while the unparsable x1 is shown as it came. An edit whose field the person lacks, such as
    // edtYBKH, is empty.
    const interfaces::BridgeRow person = {{S("XM"), S("旧名")}, {S("XM"), S("李四")}, {S("XB"), S("2")},
                                          {S("ZYYILCBZT"), S("3")}, {S("RYLB"), S("8")}, {S("JISFS"), S("x1")}};
    ResidentDiseasePicker p(person, {}, 6);
    const std::pair<const char*, const char*> cases[] = {
        {"edtbrxm", "李四"}, {"edtXB", "女"}, {"edtCSRQ", "终止参保"}, {"edtGZDW", ""}, {"edtDBZFJE", "x1"}, {"edtYBKH", ""}};
    for (const auto& [edit, shown] : cases)
        EXPECT_EQ(p.edit(QString::fromLatin1(edit)), QString::fromUtf8(shown)) << edit;
}

// ---- the five windows' policies ----

TEST(SchemeWindowPolicies, EachWindowDiffersOnlyByItsTableEntry)
{
    // The rows are filled by position, so a new member must be added at the same place in every
    // row. The two windows that recognise wholly cash patients by insurance id have an empty cash
    // mark, do not submit before the save, and lock after submitting.
    struct Row {
        SchemeWindow w;
        const char *caption, *modeCaption, *loadHead, *submit, *cashMark;
        bool balance, byInsId, submitsFirst, licence, count, onSelect, summary, locks;
    } const rows[] = {
        {SchemeWindow::pyjmyb, "门诊病人费用登记(番禺居民门慢项目登记)", "门诊病人费用登记(番禺居民门慢项目登记)",
         "门诊病人费用登记(番禺居民门慢项目登记) -- [", "提交番禺居民(&W)", "番禺居民医保", true, false, true, true, true, false, false, false},
        {SchemeWindow::pyjmmt, "门诊病人费用登记(番禺居民门特)", "门诊病人费用登记(番禺居民门特)", "门诊病人费用登记(番禺居民门特) -- [",
         "提交番禺居民", "番禺居民医保", true, false, true, true, false, true, false, false},
        {SchemeWindow::pymtnew, "门诊病人费用登记(番禺门特)", "门诊病人费用登记", "门诊病人费用登记(番禺门特) -- [", "提交番禺医保",
         "番禺医保", false, false, true, true, false, true, true, false},
        {SchemeWindow::gdyb, "门诊病人费用登记", "门诊病人费用登记", "门诊病人费用登记 -- [", "提交医保", "", true, true, false,
         false, true, false, false, true},
        {SchemeWindow::gdmt, "门诊病人费用登记", "门诊病人费用登记", "门特医保病人费用登记 -- [", "提交医保", "", true, true, false,
         false, false, false, false, true},
    };
    for (const Row& r : rows) {
        const charge::FeeSchemePolicy p = schemeWindowPolicy(r.w);
        const std::string at = p.windowCaption.toStdString();
        EXPECT_EQ(p.windowCaption, QString::fromUtf8(r.caption)) << at;
        EXPECT_EQ(p.chargeModeCaption, QString::fromUtf8(r.modeCaption)) << at;
        EXPECT_EQ(p.loadCaptionHead, QString::fromUtf8(r.loadHead)) << at;
        EXPECT_EQ(p.submitCaption, QString::fromUtf8(r.submit)) << at;
        EXPECT_EQ(p.whollyCashMark, QString::fromUtf8(r.cashMark)) << at;
        EXPECT_EQ(p.loadCaptionShowsBalance, r.balance) << at;
        EXPECT_EQ(p.whollyCashByInsuranceId, r.byInsId) << at;
        EXPECT_EQ(p.submitsBeforeSave, r.submitsFirst) << at;
        EXPECT_EQ(p.readsDoctorLicence, r.licence) << at;
        EXPECT_EQ(p.countLabel, r.count) << at;
        EXPECT_EQ(p.pricesOnSelect, r.onSelect) << at;
        // Colouring by ratio goes together with pricing on selection in all five windows, so both
        // are checked against the same column.
        EXPECT_EQ(p.coloursByRatio, r.onSelect) << at;
        EXPECT_EQ(p.feeClassSummary, r.summary) << at;
        EXPECT_EQ(p.locksAfterSubmit, r.locks) << at;
        EXPECT_FALSE(p.slipTypeNineCashOnly) << at;
        EXPECT_FALSE(p.feeClassCashRules) << at;
        EXPECT_TRUE(p.isScheme()) << at;
    }
    // A default policy stands for the base window. The charge mode cases below rely on this when
    // they leave the policy unset.
    EXPECT_FALSE(charge::FeeSchemePolicy{}.isScheme());
}

// ---- the charge modes through the fee entry ----

TEST_F(ResidentSchemeTest, TheAccountClassesOfEachModeComeFromTheEntry)
{
    test::commitRows(db(), S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (0, '现金结算', 'Y'), (1, '门诊预交金', 'Y'), "
                              "(4, '合同记账', 'Y'), (5, '单位记账', 'Y')"));
    // In 收费登记 the prepaid class 门诊预交金 is offered with a card, or without one when the patient's
    // fee class equals noCardClass: 7 against 7 offers it, 2 against 7 does not. 特约病人费用登记 offers
    // it even without a card. An unrecognised mode yields no caption and no classes.
    struct Case {
        bool scheme;
        const char* mode;
        bool card;
        const char* feeClass;
        qint64 noCardClass;
        const char* slipType;
        const char *caption, *classes;
        qint64 accountClass, agencyClass;
    } const cases[] = {
        {true, "收费登记", true, "2", 0, "", "门诊病人费用登记(番禺居民门慢项目登记)", "现金结算,门诊预交金", 0, 0},
        {true, "收费登记", false, "2", 0, "", "门诊病人费用登记(番禺居民门慢项目登记)", "现金结算", 0, 0},
        {true, "收费登记", false, "7", 7, "", "门诊病人费用登记(番禺居民门慢项目登记)", "现金结算,门诊预交金", 0, 0},
        {true, "收费登记", false, "2", 7, "", "门诊病人费用登记(番禺居民门慢项目登记)", "现金结算", 0, 0},
        // The base window's slip type 9 does not limit a scheme's classes.
        {true, "收费登记", true, "2", 0, "9", "门诊病人费用登记(番禺居民门慢项目登记)", "现金结算,门诊预交金", 0, 0},
        {false, "收费登记", true, "2", 0, "9", "门诊病人费用登记", "现金结算", 0, 0},
        {true, "特约病人费用登记", false, "2", 0, "", "特约病人费用登记", "现金结算,门诊预交金,合同记账", 0, 0},
        {true, "代办费录入", false, "2", 0, "", "门诊病人代办费登记", "现金结算,合同记账,单位记账", 0, 0},
        {true, "其它", true, "2", 0, "", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        charge::FeeEntry e(db());
        if (c.scheme)
            e.setSchemePolicy(schemeWindowPolicy(SchemeWindow::pyjmyb), S("番禺居民医保"));
        // 9 is none of the seeded class ids, so the expected 0 proves that initChargeMode resets
        // the choice, even in a mode that offers no classes.
        e.visit().AccountClassId = 9;
        const charge::ChargeModeSetup s = e.initChargeMode(S(c.mode), c.card, QString::fromLatin1(c.feeClass), c.noCardClass,
                                                           QString::fromLatin1(c.slipType));
        QStringList names;
        for (const charge::AccountClass& a : s.classes)
            names << a.name;
        const std::string at = std::string(c.mode) + (c.card ? " card" : " no card") + " " + c.feeClass;
        EXPECT_EQ(s.caption, QString::fromUtf8(c.caption)) << at;
        EXPECT_EQ(names.join(u','), QString::fromUtf8(c.classes)) << at;
        EXPECT_EQ(e.visit().AccountClassId, c.accountClass) << at;
        EXPECT_EQ(s.agency, QString::fromUtf8(c.mode) == S("代办费录入")) << at;
    }
}

// ---- pricing on the residents' window ----

FeeLine keyed(const char* price, const char* qty, const char* ratio, const char* self = "0", const char* other = "0")
{
    FeeLine l;
    l.name = S("项目");
    l.itemId = S("1");
    // The parse results are dereferenced unchecked, so callers must pass well-formed numbers.
    l.price = *Money::parse(QString::fromLatin1(price));
    l.quantity = *Fixed4::parse(QString::fromLatin1(qty));
    l.selfPayRatio = *Fixed4::parse(QString::fromLatin1(ratio));
    l.selfPaid = *Money::parse(QString::fromLatin1(self));
    l.otherAmount = *Money::parse(QString::fromLatin1(other));
    return l;
}

// The first line is 10 × 3 = 30.00. Cash is the 5 already self-paid plus 0.2 of the 24 left after
// taking 5 and the keyed 1 from 30, giving 9.80; other is 1 × 3 = 3.00, and the account takes the
// remaining 17.20. When the patient is wholly cash, all 30.00 becomes cash and self-paid, and the
// other share drops to zero.
TEST(ResidentPricing, TheWorkedLinesOfTheSchemeWindow)
{
    struct Case {
        const char* insName;
        const char* feeClass;
        int mode;
        FeeLine line;
        const char *amount, *cash, *other, *account, *selfPaid;
    } const cases[] = {
        {"市医保", "2", 0, keyed("10", "3", "0.2", "5", "1"), "30.00", "9.80", "3.00", "17.20", "5.00"},
        {"番禺居民医保(门慢)", "2", 0, keyed("10", "3", "0.2", "5", "1"), "30.00", "30.00", "0.00", "0.00", "30.00"},
        // The fee class alone does not make a scheme's line cash.
        {"市医保", "3", 0, keyed("10", "3", "0.2", "5", "1"), "30.00", "9.80", "3.00", "17.20", "5.00"},
        {"番禺居民医保", "2", 0, keyed("0", "1", "0.2"), "0.00", "0.00", "0.00", "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        FeeBill b;
        const charge::FeeSchemePolicy p = schemeWindowPolicy(SchemeWindow::pyjmyb);
        // The mark is searched for inside the insurance name, so 番禺居民医保(门慢) matches despite its
        // suffix. The context must be complete before priceLine reads it.
        b.context.schemeWhollyCash = QString::fromUtf8(c.insName).contains(p.whollyCashMark);
        b.context.feeClassCashRules = p.feeClassCashRules;
        b.context.feeClassNo = QString::fromLatin1(c.feeClass);
        b.line(0) = c.line;
        b.priceLine(0);
        const FeeLine& l = b.line(0);
        const std::string at = std::string(c.insName) + " " + c.feeClass;
        EXPECT_EQ(l.amount.toString(2), QString::fromLatin1(c.amount)) << at;
        EXPECT_EQ(l.cash.toString(2), QString::fromLatin1(c.cash)) << at;
        EXPECT_EQ(l.other.toString(2), QString::fromLatin1(c.other)) << at;
        EXPECT_EQ(l.account.toString(2), QString::fromLatin1(c.account)) << at;
        EXPECT_EQ(l.selfPaid.toString(2), QString::fromLatin1(c.selfPaid)) << at;
    }
}

TEST(ResidentPricing, RoundingSelfPayTotalAndTheCategorySummary)
{
    // 1.111 × 3 = 3.333: mode 0 gives 3.33 and mode 1 goes up to 3.34. Only the amount is rounded
    // to the fen; the price keeps its four decimals.
    for (const auto& [mode, amount] : {std::pair{0, "3.33"}, std::pair{1, "3.34"}}) {
        FeeBill b;
        b.context.roundingMode = mode;
        b.line(0) = keyed("1.111", "3", "1");
        b.priceLine(0);
        b.recalcTotals();
        EXPECT_EQ(b.line(0).amount.toString(2), QString::fromLatin1(amount)) << mode;
        EXPECT_EQ(b.line(0).price.toString(4), S("1.1110")) << mode;
    }
    // Σ round(r × T, 2), halves to the even hundredth.
    for (const auto& [price, selfPay] : {std::pair{"0.25", "0.12"}, std::pair{"0.75", "0.38"}}) {
        // 0.25 × 0.5 = 0.125 goes down to 0.12 and 0.75 × 0.5 = 0.375 goes up to 0.38. Both cases
        // are needed, since rounding halves up or down would each still pass one of them.
        FeeBill b;
        b.line(0) = keyed(price, "1", "0.5");
        b.priceLine(0);
        b.recalcTotals();
        EXPECT_EQ(b.totals().selfPay.toString(2), QString::fromLatin1(selfPay)) << price;
    }
    FeeBill b;
    // The summary takes the self-paid part off a category but not the ratio: 10 less 2 gives 8.00,
    // and the 20 at ratio 0.1 stays 20.00.
    FeeLine west = keyed("10", "1", "0.1", "2");
    west.invoiceItemName = S("西药费");
    FeeLine check = keyed("20", "1", "0.1");
    check.invoiceItemName = S("检查费");
    // At ratio 1 the line is counted under 全自费药, not added to the 西药费 it is invoiced as.
    FeeLine own = keyed("5", "1", "1");
    own.invoiceItemName = S("西药费");
    b.line(0) = west;
    b.appendLine();
    b.line(1) = check;
    b.appendLine();
    b.line(2) = own;
    for (int i = 0; i < 3; ++i)
        b.priceLine(i);
    b.recalcTotals();
    EXPECT_EQ(b.visitSequenceSummary({*Fixed4::parse(S("0.1")), QString(), true}), S("西药费:8.00检查费:20.00全自费药:5.00"));
    EXPECT_EQ(b.visitSequenceSummary({*Fixed4::parse(S("0.1")), QString(), false}), S("西药费:8.00检查费:20.00全自费药:5"))
        << "the base window writes the plain amount";
}

// Two lines of 160 and 100 at ratio 0.5 put 80 + 50 = 130 on the account. To get down to 100, the
// excess of 30 is divided by 0.5, and 60 of the first line becomes self-paid. At ratio 0.3 the
// account holds 70 + 35 = 105; 5 / 0.7 is rounded up to 7.15, which leaves 99.99, a fen under the
// limit. With limit zero the whole first line, 160, is self-paid.
TEST(ResidentPricing, TheAccountLimitEndsOnEveryGroup)
{
    // At ratio r a self-paid yuan lowers the account by only 1 - r, so the self-paid share is the
    // excess over 1 - r rounded up to the fen; a limit in tenths of a fen is met by the fen below it.
    struct Case {
        const char* what;
        std::vector<FeeLine> lines;
        const char *limit, *accountAfter, *firstSelfPaid;
    } const cases[] = {
        {"ratio 0 moves 30", {keyed("80", "1", "0"), keyed("50", "1", "0")}, "100", "100.00", "30.00"},
        {"ratio 0.5 ends within", {keyed("160", "1", "0.5"), keyed("100", "1", "0.5")}, "100", "100.00", "60.00"},
        {"ratio 0.5 one fen over", {keyed("160", "1", "0.5"), keyed("40.02", "1", "0.5")}, "100", "100.00", "0.02"},
        {"ratio 0.5 at the limit", {keyed("160", "1", "0.5"), keyed("40", "1", "0.5")}, "100", "100.00", "0.00"},
        {"ratio 0.5 limit zero", {keyed("160", "1", "0.5"), keyed("100", "1", "0.5")}, "0", "0.00", "160.00"},
        {"ratio 0.3 rounds the share up", {keyed("100", "1", "0.3"), keyed("50", "1", "0.3")}, "100", "99.99", "7.15"},
        {"a limit in tenths of a fen", {keyed("80", "1", "0"), keyed("50", "1", "0")}, "100.001", "100.00", "30.00"},
        {"at the limit nothing moves", {keyed("60", "1", "0"), keyed("40", "1", "0")}, "100", "100.00", "0.00"},
    };
    for (const Case& c : cases) {
        FeeBill b;
        b.context.feeClassNo = S("2");
        b.line(0) = c.lines[0];
        for (size_t i = 1; i < c.lines.size(); ++i) {
            b.appendLine();
            b.line(int(i)) = c.lines[i];
        }
        for (int i = 0; i < b.lineCount(); ++i)
            b.priceLine(i);
        b.recalcTotals();
        // Applied only after every line is priced and totalled, because the excess is measured on
        // the whole bill. The totals are read straight afterwards, so applyCeiling itself has to
        // leave them up to date.
        b.applyCeiling(*Money::parse(QString::fromLatin1(c.limit)));
        // Compared with the limit as given, not rounded: for 100.001 an account of 100.00 passes,
        // 100.01 would not.
        EXPECT_LE(b.totals().account, *Money::parse(QString::fromLatin1(c.limit))) << c.what;
        EXPECT_EQ(b.totals().account.toString(2), QString::fromLatin1(c.accountAfter)) << c.what;
        EXPECT_EQ(b.line(0).selfPaid.toString(2), QString::fromLatin1(c.firstSelfPaid)) << c.what;
        // Moving money off the account must not lose any: cash, account and other still add up to
        // the amount on each line, including lines the limit left alone.
        for (const FeeLine& l : b.lines())
            EXPECT_EQ(l.cash + l.account + l.other, l.amount) << c.what;
    }
}

} // namespace
