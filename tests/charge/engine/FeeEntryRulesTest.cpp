/*
 * Drives a FeeEntry the way a cashier would: items or packages go into bill lines, the lines are
 * priced into totals, and the account ceiling or a new self-pay ratio then reworks them. The
 * fixture's entry holds the visit, the options and the bill, so a test changes those first and
 * calls the entry afterwards. Dialog answers are queued on ask before the call that consumes them,
 * and the reasons offered are recorded in the fixture. The plain tests at the end call free
 * functions that need neither the entry nor the database.
 */
#include "charge/engine/FeeDocumentRules.h"
#include "charge/engine/FeeEntry.h"
#include "charge/engine/VisitLoading.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::charge;

// The item entry, the account ceiling and the ratio change on a bill of hand-made lines: no rows
// of the database are read.
namespace {

// Dereferences the parse result unchecked, so the literal must be a valid amount; the same holds
// for fx and ratios.
Money mx(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
Fixed4 fx(const char* text) { return *Fixed4::parse(QString::fromLatin1(text)); }

constexpr qint64 RulesOperator = 3001;

// Price and cash amount start equal, so any split into cash and account comes from the ratio
// alone. Only three national codes are given; the entry test looks at what lands in the fourth
// place.
PricedItem pricedItem(const char* name, const char* price, const char* ratio)
{
    PricedItem i;
    i.itemId = QStringLiteral("100300");
    i.name = QString::fromUtf8(name);
    i.price = i.cashAmount = mx(price);
    i.selfPayRatio = fx(ratio);
    i.nationalCodes = {QStringLiteral("G1"), QStringLiteral("L1"), QStringLiteral("J1")};
    return i;
}

class FeeEntryRules : public test::EngineDbTest {
protected:
    // Sets up a visit on which both later operations are allowed: fee class 2 is neither 1 nor 3,
    // and the number "0" means uninsured, so the ceiling can apply; the "(G)" name lets the ratio
    // be changed. Tests then break one condition at a time.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        entry = std::make_unique<FeeEntry>(db());
        entry->options.operatorId = RulesOperator;
        entry->options.classChangeReasons = QStringLiteral("病人要求,登记错误");
        FeeVisit& v = entry->visit();
        v.PatientId = 900001;
        v.FeeClassNo = 2;
        v.current = {QStringLiteral("(G)公医"), QStringLiteral("2"), QStringLiteral("公医"), {}, {}, QStringLiteral("0")};
        entry->bill().context.feeClassNo = QStringLiteral("2");
    }
    void TearDown() override
    {
        // The entry was made with db(), so it is destroyed before the base class tears down.
        entry.reset();
        EngineDbTest::TearDown();
    }
    // A line of ratio 0.2 (18.00), one of ratio 1 (2.50) and a registration account line (5.00, ratio 0.3).
    void fillLines()
    {
        FeeBill& b = entry->bill();
        ASSERT_TRUE(entry->enterItem(0, pricedItem("血常规", "18.00", "0.2"), {}));
        b.appendLine();
        ASSERT_TRUE(entry->enterItem(1, pricedItem("肌肉注射", "2.50", "1"), {}));
        b.appendLine();
        // Filled by hand because enterItem refuses a registration account line. The parts agree
        // with its ratio: 5.00 x 0.3 = 1.50 cash, leaving 3.50 on account.
        FeeLine& reg = b.line(2);
        reg.docNo = RegAccountDocText;
        reg.rowKind = RowKindRegAccount;
        reg.name = QStringLiteral("挂号费");
        reg.price = reg.amount = mx("5.00");
        reg.cash = mx("1.50");
        reg.account = mx("3.50");
        reg.shownRatio = reg.selfPayRatio = fx("0.3");
        // The fields above were written directly, so the bill's totals do not know this line until
        // they are recalculated.
        b.recalcTotals();
    }
    // Builds a chooser that records what it was asked and then picks the given reason, or none for
    // nullptr. Prompts pile up over calls while offered holds the last list, so a test that counts
    // prompts again has to clear them first. The lambda keeps the pointer itself, so the text must
    // outlive it; string literals do.
    ReasonChooser reasonGiven(const char* reason)
    {
        return [this, reason](const QString& prompt, const QStringList& reasons) -> std::optional<QString> {
            prompts << prompt;
            offered = reasons;
            if (!reason)
                return std::nullopt;
            return QString::fromUtf8(reason);
        };
    }
    // The password "pw" is the operator's; any other belongs to nobody.
    static int passwordOwner(const QString& password) { return password == QLatin1String("pw") ? int(RulesOperator) : 0; }

    std::unique_ptr<FeeEntry> entry;
    QStringList prompts, offered;
};

} // namespace

TEST_F(FeeEntryRules, AnItemEntersAKeyedLineWithItsDefaultsAndPriceButNoDocumentLine)
{
    LineDefaults d;
    d.registrationDept = {QStringLiteral("1001"), QStringLiteral("内科")};
    d.visitingDoctor = {QStringLiteral("2001"), QStringLiteral("张医生")};
    entry->options.restrictByNationalCode = true;
    ASSERT_TRUE(entry->enterItem(0, pricedItem("血常规", "18.00", "0.2"), d));
    const FeeLine& l = entry->bill().line(0);
    EXPECT_EQ(l.name, QStringLiteral("血常规"));
    // The item brings no department of its own here, so the line takes the registration department
    // of the defaults.
    EXPECT_EQ(l.execDeptName, QStringLiteral("内科"));
    EXPECT_EQ(l.doctorName, QStringLiteral("张医生"));
    EXPECT_EQ(l.amount, mx("18.00"));
    // The item's three codes fill places 0 to 2, and its item id follows at index 3.
    EXPECT_EQ(l.nationalCodes[3], QStringLiteral("100300"));
    EXPECT_EQ(entry->bill().totals().amount, mx("18.00"));

    struct Case {
        const char* what;
        const char* docNo;
        const char* rowKind;
    };
    // The first case differs from a keyed line by its document number alone, its row kind still
    // being "0". Both refusals must leave the earlier item on the line, so the name is compared
    // with that of the first entry.
    const Case refused[] = {{"a prescription's line", "20261214R0001", "0"}, {"a registration account line", "挂号记账", "2"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        FeeLine& doc = entry->bill().line(0);
        doc.docNo = QString::fromUtf8(c.docNo);
        doc.rowKind = QString::fromLatin1(c.rowKind);
        EXPECT_FALSE(entry->enterItem(0, pricedItem("肌肉注射", "2.50", "1"), d));
        EXPECT_EQ(entry->bill().line(0).name, QStringLiteral("血常规"));
    }
}

TEST_F(FeeEntryRules, TheAccountCeilingAppliesOnlyToUninsuredPatientsOfOtherFeeClasses)
{
    struct Case {
        const char* what;
        bool visitSequence;
        const char* ceiling;
        qint64 feeClass;
        const char* insId;
        bool applies;
    };
    // The first row meets all the conditions, and most others spoil one of them. Ceiling 10 lies
    // below the account part of 18.00 and applies; 20 lies above it and changes nothing. Zero,
    // blank and unreadable texts all count as no ceiling.
    const Case cases[] = {
        {"applies", true, "10", 2, "0", true},
        {"a blank insurance number counts as none", true, "10", 4, "", true},
        {"without the visit sequence", false, "10", 2, "0", false},
        {"no ceiling", true, "0", 2, "0", false},
        {"the ceiling above the account part", true, "20", 2, "0", false},
        {"fee class 1", true, "10", 1, "0", false},
        {"fee class 3", true, "10", 3, "0", false},
        {"insured", true, "10", 2, "Y123", false},
        {"the ceiling as typed with blanks", true, " 10 ", 2, "0", true},
        {"a blank ceiling", true, "", 2, "0", false},
        {"a ceiling that is no number", true, "1.2.", 2, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An applied ceiling rewrites the line, so each case starts from a new bill. That also
        // discards the context, hence the fee class is set again.
        entry->bill() = FeeBill();
        entry->bill().context.feeClassNo = QStringLiteral("2");
        // Ratio 0 puts the whole 18.00 on account, which gives the ceiling something to cut.
        ASSERT_TRUE(entry->enterItem(0, pricedItem("血常规", "18.00", "0"), {}));
        ASSERT_EQ(entry->bill().totals().account, mx("18.00"));
        entry->options.visitSequence = c.visitSequence;
        entry->visit().FeeClassNo = c.feeClass;
        entry->visit().PatientInsId = QString::fromLatin1(c.insId);
        // The cashier's text goes to the entry; the ceiling runs on what the entry holds.
        entry->setAccountCeiling(QString::fromLatin1(c.ceiling));
        const std::optional<QStringList> notices = entry->applyAccountCeiling();
        // No value means the ceiling did not apply; an empty list means it applied and every ratio
        // group came under it.
        EXPECT_EQ(notices.has_value(), c.applies);
        EXPECT_EQ(entry->bill().totals().account, c.applies ? mx("10.00") : mx("18.00"));
        if (notices) {
            EXPECT_TRUE(notices->isEmpty());
        }
    }
}

TEST_F(FeeEntryRules, ARatioGroupThatCannotComeUnderTheCeilingIsNamed)
{
    ASSERT_TRUE(entry->enterItem(0, pricedItem("甲", "100", "1"), {}));
    FeeLine& l = entry->bill().line(0);
    l.quantity = fx("2");
    // At ratio 1 nothing would normally be on account. The negative other amount leaves 60.00
    // there, and no change of cash share can bring that group under 50.
    l.otherAmount = mx("-60");
    // The line's fields were changed by hand, so it is priced first and the totals are taken from
    // the result.
    entry->bill().priceLine(0);
    entry->bill().recalcTotals();
    entry->options.visitSequence = true;
    // Passes the ceiling as an amount, past the typed text. The result still has a value, since
    // the ceiling was applied, and its notice names the group that stayed above.
    const std::optional<QStringList> notices = entry->applyAccountCeiling(mx("50"));
    ASSERT_TRUE(notices);
    EXPECT_EQ(*notices, QStringList{QStringLiteral("自付比例为1的项目记账金额60.00元无法调整到记账上限以内!")});
}

TEST_F(FeeEntryRules, TheRatioChangeRepricesTheBillButLeavesRatioOneAndRegistrationLines)
{
    fillLines();
    // A copy and not a reference, so that it keeps the values from before the change.
    const FeeLine injectionBefore = entry->bill().line(1);
    // The answers are consumed in this order: the ratio, then the operator's password. The reason
    // is chosen between the two through the chooser and not through ask.
    ask.type(QStringLiteral("0.5"));
    ask.type(QStringLiteral("pw"));
    ASSERT_TRUE(entry->changeSelfPayRatio(ask, reasonGiven("病人要求"), passwordOwner));
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.shown()[0].text, QStringLiteral("修改本次收费的所有项目自付比例!\n\r请输入新的自费比例："));
    EXPECT_EQ(ask.shown()[1].text, QStringLiteral("请输入用户登陆口令!"));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("该选择修改病人自费比例的原因!")});
    EXPECT_EQ(offered, (QStringList{QStringLiteral("病人要求"), QStringLiteral("登记错误")}));
    EXPECT_EQ(entry->RatioChangeReason, QStringLiteral("病人要求"));

    const FeeLine& a = entry->bill().line(0);
    EXPECT_EQ(a.shownRatio, fx("0.5"));
    EXPECT_EQ(a.selfPayRatio, fx("0.5"));
    // 18.00 x 0.5 = 9.00 in cash, up from 3.60 at ratio 0.2; the other half stays on account.
    EXPECT_EQ(a.cash, mx("9.00"));
    EXPECT_EQ(a.account, mx("9.00"));
    const FeeLine& b = entry->bill().line(1);
    EXPECT_EQ(b.shownRatio, Fixed4::whole(1));
    EXPECT_EQ(b.cash, injectionBefore.cash);
    EXPECT_EQ(b.amount, injectionBefore.amount);
    const FeeLine& reg = entry->bill().line(2);
    EXPECT_EQ(reg.shownRatio, fx("0.3"));
    EXPECT_EQ(reg.cash, mx("1.50"));
    // The change moves money between cash and account only: the total stays 18.00 + 2.50 + 5.00 =
    // 25.50.
    EXPECT_EQ(entry->bill().totals().amount, mx("18.00") + b.amount + mx("5.00"));

    // A reason of the class change stands: none is asked.
    prompts.clear();
    ask.clear();
    entry->InsClassChangeReason = QStringLiteral("登记错误");
    ask.type(QStringLiteral("0.4"));
    ask.type(QStringLiteral("pw"));
    // This chooser would return no reason and so make the change fail; success shows that it was
    // not called.
    ASSERT_TRUE(entry->changeSelfPayRatio(ask, reasonGiven(nullptr), passwordOwner));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(entry->bill().line(0).shownRatio, fx("0.4"));
}

TEST_F(FeeEntryRules, TheRatioChangeRefusesWithTheSystemsWords)
{
    struct Case {
        const char* insName;
        std::optional<const char*> typed; // nothing: the input is cancelled or not asked
        const char* reason;               // nullptr: none chosen
        std::optional<const char*> password;
        const char* caption;              // nullptr: no box
        const char* text;
    };
    // The rows follow the order of the checks: patient class, typed ratio, reason, password.
    // Cancelling an input or leaving it empty ends the change without a box, while a wrong value,
    // a missing reason or a foreign password is explained in one.
    const Case cases[] = {
        {"(Z)自费", std::nullopt, "病人要求", std::nullopt, "提示", "该病人不是公医病人,不允许修改自费比例!"},
        {"(G)公医", std::nullopt, "病人要求", std::nullopt, nullptr, nullptr},
        {"(G)公医", "", "病人要求", std::nullopt, nullptr, nullptr},
        {"(G)公医", "1.5", "病人要求", std::nullopt, "输入错误", "您所输入新的自费比例不能大于1,请重新输入!"},
        {"(T)特困", "x", "病人要求", std::nullopt, "输入错误", "您所输入新的自费比例无效,请重新输入!"},
        {"(G)公医", "0.5", nullptr, std::nullopt, "提示", "未选择修改病人自费比例的原因！"},
        {"(G)公医", "0.5", "病人要求", std::nullopt, nullptr, nullptr},
        {"(G)公医", "0.5", "病人要求", "wrong", "警告", "密码不对!"},
    };
    // Filled once for all cases: a refused change must leave the bill untouched, so each case also
    // starts from what the one before left.
    fillLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.insName) + " " + (c.typed ? *c.typed : "-") + " " + (c.password ? *c.password : "-"));
        ask.clear();
        entry->visit().current.insName = QString::fromUtf8(c.insName);
        // The self-paying patient is refused before the ratio is asked, so nothing may be queued
        // for that case.
        const bool inputAsked = QString::fromUtf8(c.insName) != QStringLiteral("(Z)自费");
        if (inputAsked) {
            if (c.typed)
                ask.type(QString::fromLatin1(*c.typed));
            else
                ask.cancelInput();
        }
        // The password is reached only after a valid ratio and a chosen reason, and 0.5 is the one
        // valid ratio in the table.
        if (c.reason && c.typed && QString::fromLatin1(*c.typed) == QLatin1String("0.5")) {
            if (c.password)
                ask.type(QString::fromLatin1(*c.password));
            else
                ask.cancelInput();
        }
        if (c.caption)
            ask.answer(Answer::Ok);
        EXPECT_FALSE(entry->changeSelfPayRatio(ask, reasonGiven(c.reason), passwordOwner));
        // Nothing left over and nothing unplanned: together these two show that exactly the queued
        // questions were asked.
        EXPECT_EQ(ask.pending(), 0);
        EXPECT_EQ(ask.unexpected(), 0);
        if (c.caption) {
            EXPECT_EQ(ask.last().caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(ask.last().text, QString::fromUtf8(c.text));
        }
        if (!c.reason) {
            EXPECT_TRUE(entry->RatioChangeReason.isEmpty());
        }
        EXPECT_EQ(entry->bill().line(0).shownRatio, fx("0.2")) << "nothing changed";
        // 18.00 x 0.2 = 3.60, the cash part as fillLines left it.
        EXPECT_EQ(entry->bill().line(0).cash, mx("3.60"));
    }
    // An empty bill asks nothing.
    ask.clear();
    entry->bill() = FeeBill();
    EXPECT_FALSE(entry->changeSelfPayRatio(ask, reasonGiven("病人要求"), passwordOwner));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(FeeEntryRules, APackageFillsLinesUntilTheBillIsFull)
{
    PackageLine a;
    a.itemId = QStringLiteral("101");
    a.name = QStringLiteral("甲");
    a.price = mx("10.00");
    PackageLine b = a;
    b.itemId = QStringLiteral("102");
    b.name = QStringLiteral("乙");
    const IdName dept{QStringLiteral("1001"), QStringLiteral("内科")};
    const IdName doctor{QStringLiteral("2001"), QStringLiteral("张医生")};
    // Goes in as the first row to fill and comes back as the last row filled: two package lines
    // from row 0 end at row 1.
    int row = 0;
    EXPECT_FALSE(entry->enterPackage(row, {a, b}, dept, doctor, {}));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(entry->bill().line(1).name, QStringLiteral("乙"));
    EXPECT_EQ(entry->bill().line(1).execDeptName, QStringLiteral("内科"));
    EXPECT_EQ(entry->bill().totals().amount, mx("20.00"));

    // The bill's last line reached: the rest is left out, with the system's words.
    while (entry->bill().appendLine())
        entry->bill().line(entry->bill().lineCount() - 1).itemId = QStringLiteral("9");
    // Starting on the last row, a package of two lines cannot fit, whatever MaxLines is.
    row = entry->bill().lineCount() - 1;
    const std::optional<QString> overflow = entry->enterPackage(row, {a, b}, dept, doctor, {});
    ASSERT_TRUE(overflow);
    EXPECT_EQ(*overflow, QStringLiteral("您所输入的网格的行数已超出!"));
    EXPECT_EQ(entry->bill().lineCount(), MaxLines);
}

// Contract patients always open on the opener's class; a charge only where that class stands
// (a card holder, or a no-card fee class set); no other mode does.
TEST_F(FeeEntryRules, TheAccountOpensOnTheOpenersClassByMode)
{
    // The last row has both a card and a fee class set and still says no, so the mode decides
    // first; the fourth has the charge mode with neither.
    const struct {
        const char* mode;
        bool cardHolder;
        qint64 noCardFeeClass;
        bool byOpener;
    } cases[] = {
        {"特约病人费用登记", false, 0, true},
        {"收费登记", true, 0, true},
        {"收费登记", false, 5, true},
        {"收费登记", false, 0, false},
        {"代办费录入", true, 5, false},
    };
    for (const auto& c : cases) {
        entry->options.noCardFeeClass = c.noCardFeeClass;
        EXPECT_EQ(entry->opensOnOpenersClass(QString::fromUtf8(c.mode), c.cardHolder), c.byOpener)
            << c.mode << " card " << c.cardHolder << " class " << c.noCardFeeClass;
    }
}

TEST(FeeEntryRulesPlain, ClassChangeChecksByCountLimitAndBill)
{
    struct Case {
        int earlier, limit;
        bool cash, refused;
        const char* warning;
    };
    // The change being attempted counts too: 4 earlier ones make this the 5th, over a limit of 4,
    // and it is refused. Limit 0 means no limit. The 4th change passes with a warning, the 3rd
    // silently. Without cash settlement it is refused even at the first change.
    const Case cases[] = {
        {4, 4, true, true, "该病人修改“投保类别”次数5已经超过了限制次数4\r不允许再修改"},
        {3, 0, true, false, "该病人修改“投保类别”次数已经达到了4次"},
        {2, 0, true, false, ""},
        {3, 5, true, false, "该病人修改“投保类别”次数已经达到了4次"},
        {0, 0, false, true, "非现金结算，不能进行修改费别操作，应改为现金结算，再操作!"},
    };
    for (const Case& c : cases) {
        const ClassChangeCheck check = checkInsClassChange(c.earlier, c.limit, c.cash);
        EXPECT_EQ(check.refused, c.refused) << c.earlier << "/" << c.limit;
        EXPECT_EQ(check.warning, QString::fromUtf8(c.warning));
    }
    // Splits at the comma and trims each reason, keeping the order of the text.
    EXPECT_EQ(changeReasons(QStringLiteral(" 登记错误 ,病人要求")), (QStringList{"登记错误", "病人要求"}));
}

TEST(FeeEntryRulesPlain, TheTypedRatioIsReadAsTheChangeExpects)
{
    // Exactly 1 is still valid and 1.01 is not; a negative number counts as invalid and has no
    // kind of its own. The ratio is 0 for all but valid input, and " 0 " is itself valid, so a
    // caller must look at the kind before using the ratio.
    struct Case {
        const char* text;
        RatioInput kind;
        const char* ratio;
    } cases[] = {
        {"", RatioInput::Empty, "0"},        {"  ", RatioInput::Empty, "0"},     {"0.5", RatioInput::Valid, "0.5"},
        {"1", RatioInput::Valid, "1"},       {" 0 ", RatioInput::Valid, "0"},    {"1.01", RatioInput::AboveOne, "0"},
        {"2", RatioInput::AboveOne, "0"},    {"abc", RatioInput::Invalid, "0"},  {"-0.2", RatioInput::Invalid, "0"},
        {"0.5x", RatioInput::Invalid, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedRatio p = parseRatioInput(QString::fromLatin1(c.text));
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.ratio, fx(c.ratio));
    }
}
