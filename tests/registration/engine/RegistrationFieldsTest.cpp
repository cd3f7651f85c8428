/*
 * Exercises the registration window's decisions as plain functions, without a window or a
 * database: inputs go in as texts, flags or small structs, and the result is compared with a
 * table. Most tests loop over such a table and print the row's label or input on failure, so one
 * run shows each row that went wrong. The options and Enter facts are built anew for each row,
 * which keeps rows independent and lets one be added anywhere. Only the required-field test
 * touches the disk, with a rules file in a temporary directory.
 */
#include "registration/engine/RegistrationFields.h"
#include "platform/core/Text.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

// The registration window's field rules: the parameters' say, Enter's way, the typed fields and
// the fee texts.
namespace his::registration {
namespace {

// Dereferences the parse result unchecked, so the text has to be a valid amount; it is meant for
// literals in this file.
Money fieldYuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

TEST(RegistrationWindowOptions, EachParameterValueDecidesWhatTheWindowShows)
{
    using Options = RegistrationWindowOptions;
    // Each row changes one option on a default-built object and asks one rule. The rule is a
    // std::function, so it can hold either a member function's address or, where the rule takes an
    // argument, a lambda that supplies it. Blank has no common meaning: a cleared count option
    // still shows the count, while a cleared insured option hides that choice.
    const struct {
        const char* what;
        std::function<void(Options&)> set;
        std::function<bool(const Options&)> rule;
        bool expected;
    } cases[] = {
        {"visit card Y opens the card page", [](Options& o) { o.useVisitCard = S("Y"); }, &Options::opensOnCardPage, true},
        {"visit card N opens the other page", [](Options& o) { o.useVisitCard = S("N"); }, &Options::opensOnCardPage, false},
        {"insured registration Y", [](Options& o) { o.insuredRegistration = S("Y"); }, &Options::insuredOffered, true},
        {"insured registration N", [](Options& o) { o.insuredRegistration = S("N"); }, &Options::insuredOffered, false},
        {"insured registration blank", [](Options& o) { o.insuredRegistration.clear(); }, &Options::insuredOffered, false},
        {"count Y shown", [](Options& o) { o.countAndRecordBook = S("Y"); }, &Options::countShown, true},
        {"count blank shown", [](Options& o) { o.countAndRecordBook.clear(); }, &Options::countShown, true},
        {"count N hidden", [](Options& o) { o.countAndRecordBook = S("N"); }, &Options::countShown, false},
        {"reissue Y", [](Options& o) { o.cardWithRegistration = S("Y"); }, &Options::cardReissueOffered, true},
        {"reissue Y with blanks", [](Options& o) { o.cardWithRegistration = S(" Y "); }, &Options::cardReissueOffered, true},
        {"reissue N", [](Options& o) { o.cardWithRegistration = S("N"); }, &Options::cardReissueOffered, false},
        {"card-page slip Y", [](Options& o) { o.slipOnCardPage = S("Y"); }, &Options::cardPageSlipFromBook, true},
        {"card-page slip N", [](Options& o) { o.slipOnCardPage = S("N"); }, &Options::cardPageSlipFromBook, false},
        {"cardless fee class set", [](Options& o) { o.cardlessFeeClass = 7; }, &Options::cardPageRecordNoTyped, true},
        {"no cardless fee class", [](Options& o) { o.cardlessFeeClass = 0; }, &Options::cardPageRecordNoTyped, false},
        {"age to doctor Y", [](Options& o) { o.ageToDoctor = S("Y "); }, &Options::ageGoesToDoctor, true},
        {"age to doctor N", [](Options& o) { o.ageToDoctor = S("N"); }, &Options::ageGoesToDoctor, false},
        {"active doctors 1", [](Options& o) { o.activeDoctors = S("1"); }, &Options::freeEntryOfActiveDoctors, true},
        {"active doctors 0", [](Options& o) { o.activeDoctors = S(" 0"); }, &Options::freeEntryOfActiveDoctors, false},
        {"regional invoices on the card page", [](Options& o) { o.invoiceType = S("2"); },
         [](const Options& o) { return o.cardIssueOpens(true); }, true},
        {"regional invoices on the other page", [](Options& o) { o.invoiceType = S("2"); },
         [](const Options& o) { return o.cardIssueOpens(false); }, false},
        {"other invoices on the card page", [](Options& o) { o.invoiceType = S("1"); },
         [](const Options& o) { return o.cardIssueOpens(true); }, false},
        {"star asks a new record number", [](Options& o) { o.autoRecordNo = S("N"); },
         [](const Options& o) { return o.wantsNewRecordNo(S("*")); }, true},
        {"blank asks one where numbers are made", [](Options& o) { o.autoRecordNo = S("Y"); },
         [](const Options& o) { return o.wantsNewRecordNo(S(" ")); }, true},
        {"blank asks none elsewhere", [](Options& o) { o.autoRecordNo = S("N"); },
         [](const Options& o) { return o.wantsNewRecordNo(QString()); }, false},
        {"a typed number is kept", [](Options& o) { o.autoRecordNo = S("Y"); },
         [](const Options& o) { return o.wantsNewRecordNo(S("1001")); }, false},
    };
    for (const auto& c : cases) {
        // Built anew so that a row sees the defaults plus its own change and nothing from the rows
        // before.
        Options o;
        c.set(o);
        EXPECT_EQ(c.rule(o), c.expected) << c.what;
    }
    EXPECT_TRUE(isSpecialRegistration(S("1")));
    EXPECT_FALSE(isSpecialRegistration(S("0")));
}

TEST(RegistrationEnterSteps, EnterLeadsAsTheWindowStandsAtTheKey)
{
    // Builds the facts for one row: the defaults, then the row's change. The rows using none
    // therefore also pin the defaults; edGHDXH0, for instance, leads to edGHLBMC by default and to
    // edBRBLH0_2 only once cardPage is false.
    const auto facts = [](std::function<void(EnterFacts&)> set) {
        EnterFacts f;
        set(f);
        return f;
    };
    const auto none = [](EnterFacts&) {};
    // Where Enter leads from a field, with the two flags the step carries. Fields whose target
    // depends on the window's state appear once for each state, such as edGHLBMC_2, which goes to
    // BitBtn2 normally and to edICKH00_2 when the card re-issue is ticked.
    const struct {
        const char* from;
        EnterFacts facts;
        const char* to;
        bool stays, checked;
    } cases[] = {
        {"rbFYBGH0", facts(none), "edBRBLH0_2", false, false},
        {"edBRMZ00_2", facts(none), "edYBZXMC_2", false, false},
        {"edBRMZ00_2", facts([](EnterFacts& f) { f.insuranceClassEnabled = false; }), "edBRJTDZ_2", false, false},
        {"edYBZXMC_2", facts(none), "edBRJTDZ_2", true, false},
        {"edBRXM00_2", facts(none), "edBRXB00_2", true, false},
        {"edBRLL00_2", facts(none), "edBRZJBH_2", false, false},
        {"edBRLL00_2", facts([](EnterFacts& f) { f.ageGoesToDoctor = true; }), "edYSXM00_2", false, false},
        {"edYXJB00", facts(none), "CheckBox1", true, false},
        {"CheckBox1", facts(none), "edYSXM00", false, false},
        {"CheckBox1", facts([](EnterFacts& f) { f.cardVisitTimed = true; }), "JZSJ01", false, false},
        // Each page's box follows its own tick.
        {"CheckBox2", facts([](EnterFacts& f) { f.cardVisitTimed = true; }), "edYSXM00_2", false, false},
        {"CheckBox2", facts([](EnterFacts& f) { f.otherVisitTimed = true; }), "JZSJ02", false, false},
        {"JZSJ02", facts(none), "edYSXM00_2", false, false},
        {"edGHDXH0", facts(none), "edGHLBMC", false, false},
        {"edGHDXH0", facts([](EnterFacts& f) { f.cardPage = false; }), "edBRBLH0_2", false, false},
        {"edBRBLH0_2", facts(none), "edBRXM00_2", true, true},
        {"edGFZH00_2", facts(none), "edTYDWMC_2", false, true},
        {"edBRZJBH_2", facts(none), "edBRFBMC_2", false, true},
        {"edBRFBMC_2", facts(none), "edBRZY00_2", true, true},
        {"edYSXM00", facts(none), "edGHKSMC", false, true},
        {"edGHKSMC_2", facts(none), "edGHLBMC_2", false, true},
        {"edGHLBMC_2", facts(none), "BitBtn2", false, true},
        {"edGHLBMC_2", facts([](EnterFacts& f) { f.cardReissueTicked = true; }), "edICKH00_2", false, true},
        {"edYSXM00_2_4", facts(none), "edGHLBMC", false, true},
        {"edYSXM00_2_3", facts(none), "edGHLBMC_2", false, true},
        {"Edit_DZMC", facts(none), "edBRDH00_2", false, true},
    };
    for (const auto& c : cases) {
        const std::optional<EnterStep> step = enterStep(S(c.from), c.facts);
        // enterStep gives an empty optional for a field it has no step for, so this has to hold
        // before the step is read below. A failure here ends the test and skips the remaining
        // rows.
        ASSERT_TRUE(step) << c.from;
        EXPECT_EQ(step->to, S(c.to)) << c.from;
        EXPECT_EQ(step->stays, c.stays) << c.from;
        EXPECT_EQ(step->checked, c.checked) << c.from;
    }
    // The card page's class and the fields without a step leave Enter to the control.
    for (const char* from : {"edGHLBMC", "edICKH00", "edBRXB00_2", ""})
        EXPECT_FALSE(enterStep(S(from), EnterFacts{})) << from;
}

TEST(RegistrationTypedFields, TheAgeTakesDigitsAndGivesTheBirthDate)
{
    // Both the key code and its text are given because editing keys carry control characters or no
    // text at all: Backspace, Escape, Tab and Left must pass although none of them is a digit.
    // Minus and blank are refused, so neither a sign nor a gap can be typed into the age.
    const struct {
        int key;
        const char* typed;
        bool passes;
    } keys[] = {
        {Qt::Key_5, "5", true},      {Qt::Key_A, "a", false},         {Qt::Key_Minus, "-", false},
        {Qt::Key_Space, " ", false}, {Qt::Key_Backspace, "\b", true}, {Qt::Key_Escape, "\x1b", true},
        {Qt::Key_Left, "", true},    {Qt::Key_Tab, "\t", true},
    };
    for (const auto& k : keys)
        EXPECT_EQ(ageKeyPasses(k.key, S(k.typed)), k.passes) << k.typed;

    const QDate today(2026, 12, 18);
    // The birth date takes its year from today less the age and its month and day from the picker.
    // A picker on 29 February shows what happens when the year has no such day: age 30 gives 2026
    // - 30 = 1996, a leap year, so the 29th stays, while ages 1 and 0 give 2025 and 2026 and fall
    // back to the 28th.
    const QDate leapPicker(2024, 2, 29);
    // Blank and unreadable texts expect a default-built, null date: the birth date has a meaning
    // only when the kind is Age. An age of 0 counts as a real age here and gives a date in the
    // current year.
    const struct {
        const char* text;
        AgeEntry::Kind kind;
        QDate birth;
    } ages[] = {
        {"", AgeEntry::Kind::Blank, {}},
        {"  ", AgeEntry::Kind::Blank, {}},
        {"3a", AgeEntry::Kind::NotANumber, {}},
        {"30", AgeEntry::Kind::Age, QDate(1996, 2, 29)},
        // No 29 February in 2025.
        {" 1 ", AgeEntry::Kind::Age, QDate(2025, 2, 28)},
        {"0", AgeEntry::Kind::Age, QDate(2026, 2, 28)},
    };
    for (const auto& a : ages) {
        const AgeEntry e = typedAge(S(a.text), leapPicker, today);
        EXPECT_EQ(e.kind, a.kind) << a.text;
        EXPECT_EQ(e.birthDate, a.birth) << a.text;
    }
}

TEST(RegistrationTypedFields, VisitKindPriorityAndChoiceChecks)
{
    EXPECT_TRUE(visitKindValid(S("初诊")));
    EXPECT_TRUE(visitKindValid(S("复诊")));
    EXPECT_FALSE(visitKindValid(S("急诊")));
    EXPECT_FALSE(visitKindValid(QString()));
    EXPECT_TRUE(visitTimed(S("预约")));
    EXPECT_FALSE(visitTimed(S("提前")));
    EXPECT_FALSE(visitTimed(S("普通")));

    // A choice is missing when its text is empty or blank, except with a fixed fee, where an empty
    // choice is accepted.
    const struct {
        const char* choice;
        bool fixedFee, missing;
    } choices[] = {{"", false, true}, {"  ", false, true}, {"", true, false}, {"内科", false, false}};
    for (const auto& c : choices)
        EXPECT_EQ(choiceMissing(S(c.choice), c.fixedFee), c.missing) << c.choice << " fixed " << c.fixedFee;

    // The picker searches departments only when both the first argument is true and the parameter
    // is "Y"; either one alone is not enough.
    EXPECT_TRUE(pickerSearchesDepartment(true, S("Y")));
    EXPECT_FALSE(pickerSearchesDepartment(true, S("N")));
    EXPECT_FALSE(pickerSearchesDepartment(false, S("Y")));
}

TEST(RegistrationTypedFields, APageReckonsItsFeeOnceItsPatientSaysEnough)
{
    // The two pages wait for different things: the card page needs the visit kind and ignores an
    // empty fee class, the other page needs the fee class and ignores an empty visit kind.
    // feeReckonable answers yes or no, while classChange also looks at the name: with a name and
    // no fee class it asks for the class, and without a name it reckons even though the page isn't
    // reckonable yet.
    const struct {
        bool card;
        const char *visitKind, *feeClass, *name;
        bool reckonable;
        ClassChange change;
    } cases[] = {
        {true, "初诊", "", "", true, ClassChange::Reckon},
        {true, " ", "自费", "张三", false, ClassChange::Wait},
        {false, "", "自费", "张三", true, ClassChange::Reckon},
        {false, "初诊", " ", "张三", false, ClassChange::AskFeeClass},
        // Nobody typed yet: the class reckons what it can.
        {false, "初诊", "", "", false, ClassChange::Reckon},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feeReckonable(c.card, S(c.visitKind), S(c.feeClass)), c.reckonable) << c.card << c.visitKind << c.feeClass;
        EXPECT_EQ(classChange(c.card, S(c.visitKind), S(c.feeClass), S(c.name)), c.change) << c.card << c.visitKind << c.feeClass;
    }
}

TEST(RegistrationFeeTexts, TheRecordBookAndTheReissuedCardMoveTheFeeBothWays)
{
    // Ticking adds the book's 1.50 and unticking takes it off: 12.5 becomes 14 or 11. The result
    // isn't held at zero, as 1 unticked gives -0.5, and trailing zeros are dropped. An empty or
    // blank fee gives nullopt, meaning there is no new text to show, which is different from
    // showing "0".
    const struct {
        const char* fee;
        bool ticked;
        std::optional<QString> shown;
    } books[] = {
        {"12.5", true, S("14")},
        {"12.5", false, S("11")},
        {" 1.50 ", false, S("0")},
        {"1", false, S("-0.5")},
        {"", true, std::nullopt},
        {"  ", false, std::nullopt},
    };
    for (const auto& b : books)
        EXPECT_EQ(feeWithRecordBook(S(b.fee), b.ticked, fieldYuan("1.50")), b.shown) << b.fee << " ticked " << b.ticked;

    // Unlike the record book, an empty fee counts as zero here and still gives a text: 10 when
    // ticked and -10 when unticked. Callers therefore get a plain string rather than an optional.
    const struct {
        const char* fee;
        bool ticked;
        const char* shown;
    } cards[] = {
        {"12.5", true, "22.5"},
        {"12.5", false, "2.5"},
        {"", true, "10"},
        {"", false, "-10"},
    };
    for (const auto& c : cards)
        EXPECT_EQ(feeWithReissuedCard(S(c.fee), c.ticked, fieldYuan("10.00")), S(c.shown)) << c.fee << " ticked " << c.ticked;
    // A patient without a card pays none.
    EXPECT_EQ(feeWithReissuedCard(S("12.5"), true, Money()), S("12.5"));
}

TEST(RegistrationFeeTexts, TheBalanceShowsAsEachLookUpHasIt)
{
    // The two look-ups write zero differently: "0" for the card patient, "0.00" for the class. The
    // class text also stays "0.00" while its flag is false, even with 35.5 in the account, so the
    // balance appears only when the flag allows it.
    EXPECT_EQ(cardPatientBalanceText(Money()), S("0"));
    EXPECT_EQ(cardPatientBalanceText(fieldYuan("35.5")), S("35.50"));
    EXPECT_EQ(cardPatientBalanceText(fieldYuan("-2")), S("-2.00"));
    EXPECT_EQ(classBalanceText(false, fieldYuan("35.5")), S("0.00"));
    EXPECT_EQ(classBalanceText(true, Money()), S("0.00"));
    EXPECT_EQ(classBalanceText(true, fieldYuan("35.5")), S("35.50"));
}

// Only a captioned field marked "N" under EMPTY is required; keys are the names in upper case.
TEST(RegistrationTypedFields, TheSiteRulesNameTheRequiredFieldsLeftEmpty)
{
    // Declared before the rules so that it outlives them; its destructor then removes the
    // directory with the file in it.
    QTemporaryDir dir;
    ini::IniFile rules(dir.filePath(S("mzjksetfocus.INI")));
    rules.writeString(S("OBJECT-CAPTION_1"), S("EDBRXM00_2"), S("姓名"));
    rules.writeString(S("EMPTY"), S("EDBRXM00_2"), S("N"));
    rules.writeString(S("OBJECT-CAPTION_1"), S("EDBRDH00_2"), S("家庭电话"));
    // The blanks around this "N" don't weaken the rule: the first case below still reports the
    // field as required.
    rules.writeString(S("EMPTY"), S("EDBRDH00_2"), S(" N "));
    // Captioned but allowed empty, and marked but without a caption.
    rules.writeString(S("OBJECT-CAPTION_1"), S("EDGFZH00_2"), S("公费证号"));
    rules.writeString(S("EMPTY"), S("EDGFZH00_2"), S("Y"));
    rules.writeString(S("EMPTY"), S("EDBRZJBH_2"), S("N"));
    // Captions come back in the order the fields are passed, not the order they were written to
    // the file: the telephone was written second but is passed before the name, so it comes first
    // and is also the field named for the focus. Each caption follows a blank and a comma
    // separates them, hence the leading blank in " 家庭电话, 姓名". The names are passed in mixed case
    // and still find their upper-case keys.
    const struct {
        const char* what;
        std::vector<NamedField> fields;
        const char *captions, *first;
    } cases[] = {
        {"both required empty", {{S("edGFZH00_2"), {}}, {S("edBRDH00_2"), {}}, {S("edBRXM00_2"), {}}, {S("edBRZJBH_2"), {}}},
         " 家庭电话, 姓名", "edBRDH00_2"},
        {"one filled", {{S("edBRDH00_2"), S("123")}, {S("edBRXM00_2"), {}}}, " 姓名", "edBRXM00_2"},
        // A blank is a text; only an empty field is missing.
        {"a blank name", {{S("edBRXM00_2"), S(" ")}}, "", ""},
        {"nothing required", {{S("edGFZH00_2"), {}}, {S("edBRZJBH_2"), {}}}, "", ""},
    };
    for (const auto& c : cases) {
        const EmptyRequired empty = emptyRequiredFields(rules, c.fields);
        EXPECT_EQ(empty.captions, S(c.captions)) << c.what;
        EXPECT_EQ(empty.firstName, S(c.first)) << c.what;
    }
}

} // namespace
} // namespace his::registration
