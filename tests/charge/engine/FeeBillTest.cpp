/*
 * Checks how a fee bill prices its lines, totals them, validates them, caps the account part, and
 * adds or removes lines. Decimal literals are parsed into exact money and ratio values, put into
 * lines, and handed to a helper that installs them in a fresh bill and prices them row by row.
 * Tests then adjust the context or a line, run one operation and compare the resulting parts. The
 * helper does not compute totals, so tests call recalcTotals before they read summed amounts or
 * apply a ceiling. Table-driven suites cover the arithmetic, where cash, account and other must
 * add up to the amount.
 */
#include "charge/engine/FeeBill.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

namespace {

// The text must be a valid amount, because the parse result is dereferenced without a test.
Money bm(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

Fixed4 f(const char* text)
{
    return *Fixed4::parse(QString::fromLatin1(text));
}

// Builds a keyed line, one without a document number. The defaults leave no self-paid or other
// amount, so only price, quantity and ratio matter unless a test says otherwise.
FeeLine item(const char* name, const char* price, const char* qty, const char* ratio, const char* selfPaid = "0",
             const char* otherPerUnit = "0")
{
    FeeLine l;
    l.name = QString::fromUtf8(name);
    // Lines built here share this id, which lets a test choose whether a line matches an item id
    // passed to checkLine.
    l.itemId = QStringLiteral("1");
    l.price = bm(price);
    l.quantity = f(qty);
    l.selfPayRatio = f(ratio);
    // The shown ratio starts equal to the pricing ratio; a test that wants the ratio check to fail
    // changes only this copy afterwards.
    l.shownRatio = l.selfPayRatio;
    l.selfPaid = bm(selfPaid);
    l.otherAmount = bm(otherPerUnit);
    return l;
}

// A bill of these lines (and nothing else), priced line by line.
FeeBill billOf(std::vector<FeeLine> lines, const char* feeClass = "1")
{
    FeeBill b;
    b.context.feeClassNo = QString::fromLatin1(feeClass);
    // The list must hold at least one line, since the first entry replaces the line a new bill
    // already has and only later ones are appended.
    b.line(0) = lines[0];
    b.removeLine(1);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(b.appendLine());
        b.line(b.lineCount() - 1) = lines[i];
    }
    // Pricing comes last because it reads the fee class from the context and the complete contents
    // of the line.
    for (int i = 0; i < b.lineCount(); ++i)
        b.priceLine(i);
    return b;
}

} // namespace

// ---- row pricing ----

struct PriceCase {
    // Tells the reader what the row shows. Test names use the index instead, since GoogleTest does
    // not accept spaces in them.
    const char* what;
    const char* price;
    const char* qty;
    const char* ratio;
    const char* selfPaid;
    const char* otherPerUnit;
    const char* feeClass;
    const char* feeClassName;
    // When true, the insured class is recognised by its name; when false, by its number. The two
    // 市医保 rows with class 5 show both sides.
    bool letteredSite;
    const char* amount;
    const char* cash;
    const char* account;
    const char* other;
    // Differs from the input when pricing overwrites it: an insured class raises 5 to the full 25,
    // and a zero price clears 3 to 0.
    const char* selfPaidAfter;
};

class RowPricing : public ::testing::TestWithParam<PriceCase> {};

TEST_P(RowPricing, SplitsTheAmountByTheFeeClassAndTheRatios)
{
    const PriceCase& c = GetParam();
    FeeBill b = billOf({item("项目", c.price, c.qty, c.ratio, c.selfPaid, c.otherPerUnit)}, c.feeClass);
    b.context.feeClassName = QString::fromUtf8(c.feeClassName);
    b.context.letteredSite = c.letteredSite;
    // billOf has already priced the row without the class name and site kind, so it is priced
    // again once they are set. This relies on repricing giving the same split: an insured row
    // whose self-paid amount became 25 stays at 25.
    b.priceLine(0);
    const FeeLine& l = b.line(0);
    EXPECT_EQ(l.amount, bm(c.amount));
    EXPECT_EQ(l.cash, bm(c.cash));
    EXPECT_EQ(l.account, bm(c.account));
    EXPECT_EQ(l.other, bm(c.other));
    EXPECT_EQ(l.selfPaid, bm(c.selfPaidAfter));
    EXPECT_EQ(l.cash + l.account + l.other, l.amount) << "the parts add up to the amount";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowPricing,
    ::testing::Values(
        // (25 - 5 - 0) x 0.2 + 5 = 9
        PriceCase{"ratio with self-paid", "12.5", "2", "0.2", "5", "0", "1", "自费", false, "25", "9", "16", "0", "5"},
        PriceCase{"insured class is wholly cash", "12.5", "2", "0.2", "5", "0", "3", "医保", false, "25", "25", "0", "0", "25"},
        PriceCase{"insured class number padded", "10", "1", "0.1", "0", "0", " 3 ", "医保", false, "10", "10", "0", "0", "10"},
        // The other amount is subtracted once, but the other part is quantity x it: (30 - 0 - 2) x 0.5 = 14.
        PriceCase{"other amount per unit", "10", "3", "0.5", "0", "2", "2", "公费", false, "30", "14", "10", "6", "0"},
        PriceCase{"lettered site, insured by name", "8", "1", "0.1", "0", "0", "5", "市医保", true, "8", "8", "0", "0", "8"},
        PriceCase{"numeric site ignores the name", "8", "1", "0.5", "0", "0", "5", "市医保", false, "8", "4", "4", "0", "0"},
        PriceCase{"zero price clears every part", "0", "4", "0.2", "3", "1", "1", "自费", false, "0", "0", "0", "0", "0"},
        PriceCase{"zero quantity", "9.99", "0", "0.2", "0", "0", "1", "自费", false, "0", "0", "0", "0", "0"},
        PriceCase{"ratio 1 pays all in cash", "3.3333", "3", "1", "0", "0", "1", "自费", false, "10", "10", "0", "0", "0"},
        // 1/3 of 10: 3.3333 rounds to 3.33 cash, account takes the rest.
        PriceCase{"uneven ratio", "10", "1", "0.3333", "0", "0", "4", "特约", false, "10", "3.33", "6.67", "0", "0"}),
    [](const auto& info) { return std::to_string(info.index); });

// ---- totals and rounding modes ----

struct TotalsCase {
    int mode;
    const char* price;
    const char* qty;
    const char* ratio;
    const char* amount;     // the rounded line amount
    const char* selfPay;    // the self-pay total: amount x ratio, ties to even
};

class BillTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(BillTotals, RoundByTheRxModeAndSumExactly)
{
    const TotalsCase& c = GetParam();
    FeeBill b = billOf({item("项目", c.price, c.qty, c.ratio)});
    // The mode is set after billOf has priced the line, so recalcTotals itself has to apply it.
    b.context.roundingMode = c.mode;
    b.recalcTotals();
    EXPECT_EQ(b.totals().amount, bm(c.amount));
    EXPECT_EQ(b.totals().selfPay, bm(c.selfPay));
    EXPECT_EQ(b.totals().cash + b.totals().account + b.totals().other, b.totals().amount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BillTotals,
    ::testing::Values(TotalsCase{0, "1.2341", "1", "1", "1.23", "1.23"},   // half up keeps 1.23
                      TotalsCase{1, "1.2341", "1", "1", "1.24", "1.24"},   // mode 1 raises
                      TotalsCase{0, "0.125", "2", "0.5", "0.25", "0.12"},  // 0.125 ties to the even cent
                      TotalsCase{1, "0.125", "2", "0.5", "0.25", "0.12"},
                      TotalsCase{0, "0.3350", "1", "0.5", "0.34", "0.17"},  // 0.335 up to 0.34; 0.17 exact
                      TotalsCase{1, "2.5", "1.5", "0.2", "3.75", "0.75"},
                      TotalsCase{0, "0", "3", "0.2", "0", "0"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(TotalsSum, HundredsOfCentsAddUpWithoutDrift)
{
    // Each line contributes 0.1 x 0.3 = 0.03, already a whole cent, so any difference from 9 would
    // come from the summing.
    std::vector<FeeLine> lines(300, item("项目", "0.1", "1", "0.3"));
    FeeBill b = billOf(lines);
    b.recalcTotals();
    EXPECT_EQ(b.totals().amount, bm("30"));
    EXPECT_EQ(b.totals().selfPay, bm("9")) << "0.03 x 300";
}

// Positions follow the first appearance of each document: R1 takes 0 for both its lines, Y1 takes
// 1 and R2 takes 2. Both number lists therefore have gaps, and rxCount is a count of
// prescriptions, not a bound for indexing: it is 2 here while R2 sits at index 2.
TEST(TotalsDocuments, PrescriptionsAndOrdersShareOnePositionCounter)
{
    FeeLine rx1 = item("药1", "1", "1", "1");
    rx1.docNo = QStringLiteral("R1");
    rx1.rowKind = RowKindRx;
    FeeLine rx1b = rx1;
    FeeLine order = item("检查", "1", "1", "1");
    order.docNo = QStringLiteral("Y1");
    order.rowKind = RowKindOrder;
    FeeLine rx2 = rx1;
    rx2.docNo = QStringLiteral("R2");
    FeeBill b = billOf({rx1, rx1b, order, rx2});
    b.recalcTotals();
    EXPECT_EQ(b.rxCount(), 2);
    EXPECT_EQ(b.rxNumbers()[0], QStringLiteral("R1"));
    EXPECT_EQ(b.orderNumbers()[1], QStringLiteral("Y1"));
    EXPECT_EQ(b.rxNumbers()[2], QStringLiteral("R2"));
    EXPECT_TRUE(b.orderNumbers()[0].isEmpty());
}

TEST(TotalsBlankLines, LoseTheirVisibleCells)
{
    FeeBill b;
    b.appendLine();
    // Without a name or item id the line counts as blank even though it carries a price and a
    // department.
    b.line(1).price = bm("5");
    b.line(1).execDeptName = QStringLiteral("内科");
    b.recalcTotals();
    EXPECT_EQ(b.totals().amount, bm("5")) << "added before it is cleared, as the original did";
    EXPECT_TRUE(b.line(1).execDeptName.isEmpty());
    EXPECT_EQ(b.line(1).price, Money());
}

// ---- key-up checks ----

TEST(LineChecks, RefuseInconsistentSplitsAndResetTheSelfPaidAmount)
{
    // checkLine also changes the line: besides reporting the error it sets the bad self-paid
    // amount back to zero.
    FeeBill b = billOf({item("项目", "10", "1", "0.2", "-1")});
    EXPECT_EQ(b.checkLine(0, {}), LineCheck::SelfPaidWrong) << "a negative self-paid amount";
    EXPECT_EQ(b.line(0).selfPaid, Money());

    FeeBill r = billOf({item("项目", "10", "1", "0.2")});
    // Only the shown ratio is out of range here; the ratio used for pricing is still 0.2.
    r.line(0).shownRatio = f("1.5");
    EXPECT_EQ(r.checkLine(0, {}), LineCheck::RatioWrong);

    // The split is -2 cash and -8 account. The negative cash would also fail the self-paid check,
    // so this result shows that the negative check is decided first.
    FeeBill n = billOf({item("项目", "10", "-1", "0.2")});
    EXPECT_EQ(n.checkLine(0, {}), LineCheck::NegativeValue);
}

TEST(LineChecks, TheReductionItemSkipsOnlyTheNegativeCheck)
{
    // Ratio 0: the negative amount lands in the account part and passes.
    FeeBill b = billOf({item("减免", "-10", "1", "0")});
    EXPECT_EQ(b.line(0).account, bm("-10"));
    // The second argument is the id of the reduction item. item() gives the line id 1, so "1"
    // exempts it from the negative check and "2" does not.
    EXPECT_EQ(b.checkLine(0, QStringLiteral("1")), LineCheck::Ok);
    EXPECT_EQ(b.checkLine(0, QStringLiteral("2")), LineCheck::NegativeValue);
    // A negative cash part is still refused by the self-paid check.
    FeeBill c = billOf({item("减免", "-10", "1", "1")});
    EXPECT_EQ(c.checkLine(0, QStringLiteral("1")), LineCheck::SelfPaidWrong);
}

// ---- the account ceiling ----

TEST(AccountCeiling, TheFirstLineAbsorbsTheExcess)
{
    FeeBill b = billOf({item("甲", "100", "1", "0"), item("乙", "60", "1", "0")}, "4");
    b.recalcTotals();
    ASSERT_EQ(b.totals().account, bm("160"));
    // Both lines have ratio 0 and are capped together: the excess of 160 - 100 = 60 goes into the
    // first line's self-paid amount, leaving 100 - 60 = 40 on account. The totals are current
    // again when the call returns, with no further recalcTotals.
    const CeilingResult r = b.applyCeiling(bm("100"));
    EXPECT_TRUE(r.stuckGroups.empty());
    EXPECT_EQ(b.line(0).selfPaid, bm("60"));
    EXPECT_EQ(b.line(0).account, bm("40"));
    EXPECT_EQ(b.line(1).account, bm("60"));
    EXPECT_EQ(b.totals().account, bm("100"));
    EXPECT_EQ(b.totals().cash, bm("60"));
}

struct CeilingCase {
    const char* what;
    std::vector<FeeLine> lines;
    const char* ceiling;
    // Summed over all ratio groups, while the ceiling holds for each group: two groups capped at
    // 20 end at 40.
    const char* accountAfter;
    // Whether a group is reported as impossible to bring down. Registration lines above the
    // ceiling are not reported.
    bool stuck;
};

class Ceiling : public ::testing::TestWithParam<CeilingCase> {};

// Returning at all is part of the test, because applyCeiling repeats its passes until a group fits
// or can no longer be lowered.
TEST_P(Ceiling, EndsAndKeepsTheSplitConsistent)
{
    const CeilingCase& c = GetParam();
    FeeBill b = billOf(c.lines, "4");
    b.recalcTotals();
    const CeilingResult r = b.applyCeiling(bm(c.ceiling));
    EXPECT_EQ(b.totals().account, bm(c.accountAfter));
    EXPECT_EQ(!r.stuckGroups.empty(), c.stuck);
    for (const FeeLine& l : b.lines())
        EXPECT_EQ(l.cash + l.account + l.other, l.amount);
}

// The document text, not the row kind, marks a registration fee line. Ratio 0 puts the whole
// amount on account, where the ceiling would apply.
FeeLine regLine(const char* amount)
{
    FeeLine l = item("挂号费", amount, "1", "0");
    l.docNo = RegFeeDocText;
    return l;
}

// With ratio 0.2, 200 starts at 160 on account. Moving the excess of 60 leaves 140 x 0.8 = 112,
// moving 12 more leaves 102.4, and so on towards 100. In the stuck row the other part is 2 x -60 =
// -120 and cash is 200 + 60 = 260, so the account is 60; moving 10 into self-paid gives 250 + 10 =
// 260 cash again. In the zero-amount row the first line has nothing to give, so the second absorbs
// the 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ceiling,
    ::testing::Values(
        // Each pass moves the excess into self-paid, which lowers the account by 80% of it: several passes.
        CeilingCase{"ratio 0.2 needs passes", {item("甲", "200", "1", "0.2")}, "100", "100", false},
        // Ratio 1 lines have no account part; a positive ratio group under the ceiling is passed.
        CeilingCase{"under the ceiling", {item("甲", "50", "1", "0")}, "100", "50", false},
        // Registration lines are never moved: the group stays above and the loop still ends.
        CeilingCase{"only registration lines", {regLine("150")}, "100", "150", false},
        // An account part made of the other amount: moving self-paid lowers nothing, the loop ends.
        CeilingCase{"ratio 1 lines have no account part", {item("甲", "100", "1", "1"), item("乙", "100", "2", "1")},
                    "10", "0", false},
        // Ratio 1: moving self-paid lowers no account part, so the pass ends above the ceiling.
        CeilingCase{"ratio 1 with an other amount", {item("甲", "100", "2", "1", "0", "-60")}, "50", "60", true},
        CeilingCase{"zero amounts", {item("零", "0", "1", "0"), item("甲", "80", "1", "0")}, "30", "30", false},
        // Each group is brought to the ceiling: the 0.5 group moves twice its excess into self-paid and
        // ends at 20.00, not a cent above.
        CeilingCase{"two groups", {item("甲", "100", "1", "0"), item("乙", "100", "1", "0.5")}, "20", "40", false}),
    [](const auto& info) { return std::to_string(info.index); });

// ---- removing lines ----

namespace {
// The group ties orders together across document numbers, and the linked number points from an
// order to a prescription. Left empty, neither connects the line to others.
FeeLine docLine(const char* name, const char* doc, const QString& kind, const char* group = "", const char* linked = "")
{
    FeeLine l = item(name, "1", "1", "1");
    l.docNo = QString::fromLatin1(doc);
    l.rowKind = kind;
    l.orderGroupNo = QString::fromLatin1(group);
    l.linkedRxNo = QString::fromLatin1(linked);
    return l;
}
QStringList names(const FeeBill& b)
{
    QStringList out;
    for (const FeeLine& l : b.lines())
        out << l.name;
    return out;
}
} // namespace

TEST(DeleteKey, APrescriptionGoesWithTheOrdersLinkedToIt)
{
    FeeBill b = billOf({docLine("药1", "R1", RowKindRx), item("自录", "1", "1", "1"), docLine("药2", "R1", RowKindRx),
                        docLine("治疗", "Y7", RowKindOrder, "", "R1"), docLine("药3", "R2", RowKindRx)});
    // Lines of R1 need not be adjacent: rows 0 and 2 go, and so does order Y7, which names R1 as
    // its linked prescription. The keyed line between them and R2 stay.
    ASSERT_TRUE(b.deleteKey(0));
    EXPECT_EQ(names(b), (QStringList{"自录", "药3"}));
}

TEST(DeleteKey, AnOrderGroupGoesWholeAndPullsItsLinkedPrescription)
{
    FeeBill b = billOf({docLine("检1", "Y1", RowKindOrder, "G1", "R9"), docLine("检2", "Y2", RowKindOrder, "G1"),
                        docLine("检3", "Y3", RowKindOrder, "G2"), docLine("处方药", "R9", RowKindRx)});
    // Y1 and Y2 are different documents but share group G1, so both go. R9 follows through the
    // link held by Y1 alone.
    ASSERT_TRUE(b.deleteKey(0));
    EXPECT_EQ(names(b), (QStringList{"检3"}));
}

TEST(DeleteKey, RegistrationFeeLinesGoTogetherAndAccountLinesAreRefused)
{
    FeeBill b = billOf({regLine("1"), regLine("5"), item("自录", "1", "1", "1")});
    ASSERT_TRUE(b.deleteKey(1));
    EXPECT_EQ(names(b), (QStringList{"自录"}));

    FeeLine account = item("挂号费", "1", "1", "1");
    account.rowKind = RowKindRegAccount;
    FeeBill a = billOf({account});
    // A refusal returns false and leaves the line as it was.
    EXPECT_FALSE(a.deleteKey(0));
    EXPECT_EQ(a.lineCount(), 1);
    EXPECT_TRUE(a.line(0).hasItem());
}

TEST(DeleteKey, TheOnlyLineIsEmptiedAndKept)
{
    FeeBill b = billOf({item("自录", "7", "1", "1")});
    ASSERT_TRUE(b.deleteKey(0));
    EXPECT_EQ(b.lineCount(), 1);
    EXPECT_FALSE(b.line(0).hasItem());
    EXPECT_TRUE(b.line(0).itemId.isEmpty());
    EXPECT_EQ(b.totals().amount, Money());
}

// ---- packages and the limit of lines ----

namespace {
// The name doubles as the item id, so the line counts as having an item.
PackageLine packageLine(const char* name, const char* price, const char* qty, const char* ratio)
{
    PackageLine p;
    p.itemId = QString::fromUtf8(name);
    p.name = QString::fromUtf8(name);
    p.price = bm(price);
    p.quantity = f(qty);
    p.selfPayRatio = f(ratio);
    return p;
}
} // namespace

TEST(Packages, EveryLineIsPricedWithTheDialogsOrDefaultDepartmentAndDoctor)
{
    FeeBill b;
    b.context.feeClassNo = QStringLiteral("2");
    b.line(0) = item("已有", "1", "1", "1");
    b.appendLine(); // the empty line the Enter walk left after it
    LineDefaults d;
    d.registrationDept = {QStringLiteral("201"), QStringLiteral("内科门诊")};
    d.visitingDoctor = {QStringLiteral("3001"), QStringLiteral("陈立")};
    // Starts at the opposite of the expected value, so the check fails if enterPackage does not
    // set it.
    bool complete = false;
    // The department chosen for the package wins over the registration department, while the empty
    // doctor falls back to the visiting doctor. The returned value is the index of the last line
    // filled.
    const int last = b.enterPackage(0, {packageLine("血常规", "18", "1", "0.2"), packageLine("尿常规", "10", "2", "1")},
                                    {QStringLiteral("206"), QStringLiteral("检验科")}, {}, d, complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(b.lineCount(), 3) << "the package's lines follow the filled line, the empty last line taken first";
    EXPECT_EQ(last, 2);
    EXPECT_EQ(b.line(1).name, QStringLiteral("血常规"));
    EXPECT_EQ(b.line(1).execDeptName, QStringLiteral("检验科"));
    EXPECT_EQ(b.line(1).doctorName, QStringLiteral("陈立"));
    EXPECT_EQ(b.line(1).registerFlag, QStringLiteral("1"));
    EXPECT_EQ(b.line(1).cash, bm("3.6"));
    EXPECT_EQ(b.line(2).amount, bm("20"));
    EXPECT_EQ(b.line(2).cash, bm("20"));
}

TEST(Packages, NoLineBeyondTheLimitIsKept)
{
    FeeBill b;
    b.line(0) = item("已有", "1", "1", "1");
    // Each appended line is filled at once, so no empty last line remains for the package to take
    // over.
    while (b.appendLine())
        b.line(b.lineCount() - 1) = item("已有", "1", "1", "1");
    EXPECT_EQ(b.lineCount(), MaxLines);
    EXPECT_FALSE(b.appendLine());
    bool complete = true;
    b.enterPackage(MaxLines - 1, {packageLine("血常规", "18", "1", "1")}, {}, {}, {}, complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(b.lineCount(), MaxLines);
}

// Values are held in ten-thousandths, so 0.2 is 2000 units. Printing drops trailing zeros, and
// text that is not a number becomes zero through parseOrZero. Ties go to the even cent for both
// signs: 0.135 to 0.14, -0.125 to -0.12.
TEST(Fixed4, ParsesAndPrintsExactly)
{
    EXPECT_EQ(f("0.2").units(), 2000);
    EXPECT_EQ(f("0.2").text(), QStringLiteral("0.2"));
    EXPECT_EQ(Fixed4::whole(3).text(), QStringLiteral("3"));
    EXPECT_EQ(Fixed4::parseOrZero(u"abc"), Fixed4());
    EXPECT_EQ(bm("25.50").plainText(), QStringLiteral("25.5"));
    EXPECT_EQ(bm("25.00").plainText(), QStringLiteral("25"));
    EXPECT_EQ(roundHalfEven2(bm("0.135")), bm("0.14"));
    EXPECT_EQ(roundHalfEven2(bm("-0.125")), bm("-0.12"));
}

TEST(TakeDoctor, TheDocumentsLinesTakeTheDoctorAndOnlyTheLineWithoutADepartmentTakesHis)
{
    const IdName doctor{QStringLiteral("D9"), QStringLiteral("王医生")};
    const IdName dept{QStringLiteral("K9"), QStringLiteral("内科")};
    // The trailing blank in the document number checks that it still matches R1.
    FeeLine sameDocWithDept = docLine("药2", "R1 ", RowKindRx);
    sameDocWithDept.execDeptId = QStringLiteral("K1");
    sameDocWithDept.execDeptName = QStringLiteral("药房");
    const std::vector<FeeLine> lines = {docLine("药1", "R1", RowKindRx), sameDocWithDept, docLine("药3", "R2", RowKindRx),
                                        item("自录1", "1", "1", "1"), item("自录2", "1", "1", "1")};
    struct Case {
        const char* what;
        int row;
        bool deptFromDoctor;
        QStringList doctors;  // each line's doctor afterwards
        QStringList depts;    // each line's department afterwards
    };
    const QString d = doctor.name;
    const QString k = dept.name;
    // The lists follow the order of the lines. The doctor goes to all lines of the chosen row's
    // document, but the department only to the chosen row, and only if it has none: choosing row 1
    // leaves row 0 without one. Rows 3 and 4 both lack a document number, yet choosing row 3 does
    // not touch row 4.
    const Case cases[] = {
        {"a document's line", 0, true, {d, d, "", "", ""}, {k, "药房", "", "", ""}},
        {"the department kept off", 0, false, {d, d, "", "", ""}, {"", "药房", "", "", ""}},
        {"a line that has a department", 1, true, {d, d, "", "", ""}, {"", "药房", "", "", ""}},
        {"a keyed line is a document of its own", 3, true, {"", "", "", d, ""}, {"", "药房", "", k, ""}},
    };
    for (const Case& c : cases) {
        // takeDoctor changes the lines, so each case starts from a new bill.
        FeeBill b = billOf(lines);
        b.takeDoctor(c.row, doctor, dept, c.deptFromDoctor);
        QStringList doctors, depts;
        for (const FeeLine& l : b.lines()) {
            // Lines without an item are left out, as they would make the lists longer than the
            // expected ones.
            if (!l.hasItem())
                continue;
            doctors << l.doctorName;
            depts << l.execDeptName;
        }
        EXPECT_EQ(doctors, c.doctors) << c.what;
        EXPECT_EQ(depts, c.depts) << c.what;
    }
}
