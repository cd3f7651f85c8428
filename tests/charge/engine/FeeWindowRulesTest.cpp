/*
 * Checks the decisions behind the bill grid as plain functions, without building a window. A key
 * press is first sorted by gridKeyAction; a typed character may then open a picker through
 * typedCellPicker, while text in an editable cell is limited by cellInputPattern and stored by
 * takeCellText. After that, lineRefusal turns a failed line check into a message and a cell, and
 * cellAfterItem places the cursor once an item is entered. The last tests cover static FeeEntry
 * rules that depend on nothing but their arguments.
 */
#include "charge/engine/FeeEntry.h"
#include "charge/engine/FeeGridKeys.h"

#include <gtest/gtest.h>

using namespace his::charge;

// The bill grid's keys and cells: which key does what, what a typed character opens, what a cell
// being typed accepts, where a refused line and an entered item leave the cursor.
namespace {

// Key, modifiers and text mirror what a key event delivers; the column is where the cursor stands,
// since the same character can act differently from one column to another.
struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int column;
    GridKeyAction action;
};

TEST(FeeGridKeys, EachKeyOnTheGridDoesItsOwnThing)
{
    // Ctrl counts as the package key when it comes alone, either as the key itself or as a
    // modifier with key 0, but Ctrl+C must not trigger it. Digits on price, quantity and self-paid
    // give None because those cells can take typing directly. Tab carries the text "\t" and still
    // gives None, so having some text is not enough to count as typed.
    const KeyCase cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "", FeeColumns::Name, GridKeyAction::DeleteLine},
        {"Delete in a typed cell", Qt::Key_Delete, Qt::NoModifier, "", FeeColumns::Quantity, GridKeyAction::DeleteLine},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, "", FeeColumns::Name, GridKeyAction::EnterPackage},
        {"Ctrl without a key", 0, Qt::ControlModifier, "", FeeColumns::Dept, GridKeyAction::EnterPackage},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", FeeColumns::Quantity, GridKeyAction::WalkOn},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", FeeColumns::Doctor, GridKeyAction::WalkOn},
        {"a letter on the name", Qt::Key_A, Qt::NoModifier, "a", FeeColumns::Name, GridKeyAction::TypedInCell},
        {"a digit on the department", Qt::Key_1, Qt::NoModifier, "1", FeeColumns::Dept, GridKeyAction::TypedInCell},
        {"a letter on the ratio", Qt::Key_B, Qt::NoModifier, "b", FeeColumns::Ratio, GridKeyAction::TypedInCell},
        {"a digit on the price", Qt::Key_1, Qt::NoModifier, "1", FeeColumns::Price, GridKeyAction::None},
        {"a digit on the quantity", Qt::Key_2, Qt::NoModifier, "2", FeeColumns::Quantity, GridKeyAction::None},
        {"a digit on the self-paid", Qt::Key_3, Qt::NoModifier, "3", FeeColumns::SelfPaid, GridKeyAction::None},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "c", FeeColumns::Name, GridKeyAction::None},
        {"Alt+A", Qt::Key_A, Qt::AltModifier, "a", FeeColumns::Name, GridKeyAction::None},
        {"an arrow", Qt::Key_Down, Qt::NoModifier, "", FeeColumns::Name, GridKeyAction::None},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", FeeColumns::Name, GridKeyAction::None},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(gridKeyAction(c.key, c.modifiers, QString::fromLatin1(c.text), c.column), c.action) << c.what;
}

// The name is what makes a line count as holding an item. With no document number and the default
// row kind it stands for a line entered by hand, and its price stays zero, which the price cases
// below rely on.
FeeLine keyedLine()
{
    FeeLine l;
    l.name = QStringLiteral("静脉注射");
    return l;
}

// Differs from the keyed line in the document number alone, so a different result for the two
// comes from that field.
FeeLine documentLine()
{
    FeeLine l = keyedLine();
    l.docNo = QStringLiteral("CF0001");
    return l;
}

// Has no document number, so the rules must recognise it by its row kind.
FeeLine registrationAccountLine()
{
    FeeLine l = keyedLine();
    l.rowKind = RowKindRegAccount;
    return l;
}

TEST(FeeGridKeys, ATypedCharacterOpensThePickerOfItsCell)
{
    struct Case {
        const char* what;
        int column;
        QChar c;
        FeeLine line;
        CellPicker picker;
    };
    // A document locks the name and the department but leaves the doctor open. The registration
    // account line locks only the name of these three. The signs % and & are accepted for the
    // doctor and nowhere else here. The ratio opens no picker although gridKeyAction reports
    // TypedInCell for it, so a caller has to handle that column separately.
    const Case cases[] = {
        {"a letter on a keyed line's name", FeeColumns::Name, u'j', keyedLine(), CellPicker::Item},
        {"a space on a keyed line's name", FeeColumns::Name, u' ', keyedLine(), CellPicker::Item},
        {"a digit on a keyed line's name", FeeColumns::Name, u'7', keyedLine(), CellPicker::Item},
        {"a letter on a document's line", FeeColumns::Name, u'j', documentLine(), CellPicker::None},
        {"a letter on the registration account line", FeeColumns::Name, u'j', registrationAccountLine(), CellPicker::None},
        {"a sign on the name", FeeColumns::Name, u'%', keyedLine(), CellPicker::None},
        {"a letter on a keyed line's department", FeeColumns::Dept, u'n', keyedLine(), CellPicker::Department},
        {"a letter on the registration account line's department", FeeColumns::Dept, u'n', registrationAccountLine(),
         CellPicker::Department},
        {"a letter on a document's department", FeeColumns::Dept, u'n', documentLine(), CellPicker::None},
        {"a sign on the department", FeeColumns::Dept, u'&', keyedLine(), CellPicker::None},
        {"a letter on a document's doctor", FeeColumns::Doctor, u'z', documentLine(), CellPicker::Doctor},
        {"% on the doctor", FeeColumns::Doctor, u'%', documentLine(), CellPicker::Doctor},
        {"& on the doctor", FeeColumns::Doctor, u'&', keyedLine(), CellPicker::Doctor},
        {"another sign on the doctor", FeeColumns::Doctor, u'#', keyedLine(), CellPicker::None},
        {"a letter on the unit", FeeColumns::Unit, u'a', keyedLine(), CellPicker::None},
        {"a letter on the ratio", FeeColumns::Ratio, u'a', keyedLine(), CellPicker::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedCellPicker(c.column, c.c, c.line), c.picker) << c.what;
}

TEST(FeeGridKeys, QuantityAndRatioCellsTakeNoSignWhileTheAmountsDo)
{
    struct Case {
        int column;
        const char* typed;
        bool accepted;
    };
    // A minus is accepted only in front and only once, and only in the amount columns: -12 passes
    // while 12- and --3 fail. A blank inside an amount, as in "3 .5", also passes.
    const Case cases[] = {
        {FeeColumns::Quantity, "2.5", true},   {FeeColumns::Quantity, "-1", false}, {FeeColumns::Quantity, "1a", false},
        {FeeColumns::Ratio, "0.2", true},      {FeeColumns::Ratio, "-0.2", false},  {FeeColumns::SelfPaid, "-3.50", true},
        {FeeColumns::SelfPaid, "3 .5", true},  {FeeColumns::SelfPaid, "--3", false}, {FeeColumns::Price, "-12", true},
        {FeeColumns::Price, "12-", false},     {FeeColumns::Cash, "x", false},
    };
    for (const Case& c : cases) {
        // Anchoring makes the whole text match; without it "1a" could pass on its leading 1. Only
        // the pattern's text is carried over, so any options set on the original expression would
        // not apply here.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(cellInputPattern(c.column).pattern()));
        EXPECT_EQ(pattern.match(QString::fromLatin1(c.typed)).hasMatch(), c.accepted) << c.column << " " << c.typed;
    }
}

TEST(FeeGridKeys, OnlyTheSelfPaidQuantityAndAnOpenPriceTakeTyping)
{
    // Four starting points for the price rule: 12.50 fixed, zero, 12.50 with the editable flag,
    // and a line with no name. The open price is copied from the fixed one, so the flag alone
    // explains why it can be changed.
    FeeLine priced = keyedLine();
    priced.price = *his::Money::parse(QStringLiteral("12.50"));
    FeeLine zeroPriced = keyedLine();
    FeeLine openPrice = priced;
    openPrice.priceEditable = true;
    FeeLine empty;
    struct Case {
        const char* what;
        FeeLine line;
        int column;
        bool editable;
    };
    // Self-paid is open on any line that holds an item, whereas quantity needs a keyed line. Price
    // needs a keyed line too, and in addition either a zero price or the editable flag; a document
    // line's zero price therefore stays closed.
    const Case cases[] = {
        {"a keyed line's self-paid", priced, FeeColumns::SelfPaid, true},
        {"a document line's self-paid", documentLine(), FeeColumns::SelfPaid, true},
        {"the registration account line's self-paid", registrationAccountLine(), FeeColumns::SelfPaid, true},
        {"a keyed line's quantity", priced, FeeColumns::Quantity, true},
        {"a document line's quantity", documentLine(), FeeColumns::Quantity, false},
        {"the registration account line's quantity", registrationAccountLine(), FeeColumns::Quantity, false},
        {"a catalogue price", priced, FeeColumns::Price, false},
        {"a price of zero", zeroPriced, FeeColumns::Price, true},
        {"a price the item lets change", openPrice, FeeColumns::Price, true},
        {"a document line's price of zero", documentLine(), FeeColumns::Price, false},
        {"the ratio", priced, FeeColumns::Ratio, false},
        {"the amount", priced, FeeColumns::Amount, false},
        {"the name", priced, FeeColumns::Name, false},
        {"a line without an item", empty, FeeColumns::SelfPaid, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCellEditable(c.line, c.column), c.editable) << c.what;
}

TEST(FeeGridKeys, ATypedCellIsReadIntoItsOwnField)
{
    // The fields start with different values, so text stored in the wrong one would show up.
    FeeLine l = keyedLine();
    l.price = *his::Money::parse(QStringLiteral("3.10"));
    l.selfPaid = *his::Money::parse(QStringLiteral("0.70"));
    l.quantity = Fixed4::whole(5);
    l.shownRatio = l.selfPayRatio = *Fixed4::parse(QStringLiteral("0.3"));

    ASSERT_TRUE(takeCellText(l, FeeColumns::Quantity, QStringLiteral(" 2.5 ")));
    EXPECT_EQ(l.quantity, *Fixed4::parse(QStringLiteral("2.5")));
    // Blank text resets the quantity to 1, not to 0 and not to the 2.5 entered before.
    ASSERT_TRUE(takeCellText(l, FeeColumns::Quantity, QStringLiteral("  ")));
    EXPECT_EQ(l.quantity, Fixed4::whole(1));
    EXPECT_EQ(l.price, *his::Money::parse(QStringLiteral("3.10")));

    ASSERT_TRUE(takeCellText(l, FeeColumns::Price, QStringLiteral("8.25")));
    EXPECT_EQ(l.price, *his::Money::parse(QStringLiteral("8.25")));
    // The return value tells whether the column takes text, not whether the text could be read:
    // "x" returns true and leaves the price at zero, which isCellEditable treats as open on a
    // keyed line.
    ASSERT_TRUE(takeCellText(l, FeeColumns::Price, QStringLiteral("x")));
    EXPECT_TRUE(l.price.isZero());

    // The minus is stored as typed. Turning a negative value away is a separate step, for which
    // lineRefusal has its own answer.
    ASSERT_TRUE(takeCellText(l, FeeColumns::SelfPaid, QStringLiteral("-1.20")));
    EXPECT_EQ(l.selfPaid, *his::Money::parse(QStringLiteral("-1.20")));

    // The ratio is kept in two fields, the shown one and the one named selfPayRatio, and both have
    // to change together or the grid would show a ratio other than the stored one.
    ASSERT_TRUE(takeCellText(l, FeeColumns::Ratio, QStringLiteral("0.2")));
    EXPECT_EQ(l.shownRatio, *Fixed4::parse(QStringLiteral("0.2")));
    EXPECT_EQ(l.selfPayRatio, *Fixed4::parse(QStringLiteral("0.2")));
    // An empty ratio becomes 1, the full share, and not 0.
    ASSERT_TRUE(takeCellText(l, FeeColumns::Ratio, QString()));
    EXPECT_EQ(l.selfPayRatio, Fixed4::whole(1));

    // Columns that cannot be typed into return false and must leave the line as it was, hence the
    // snapshot for comparison.
    const FeeLine before = l;
    EXPECT_FALSE(takeCellText(l, FeeColumns::Amount, QStringLiteral("99")));
    EXPECT_FALSE(takeCellText(l, FeeColumns::Name, QStringLiteral("99")));
    EXPECT_EQ(l.amount, before.amount);
    EXPECT_EQ(l.name, before.name);
    EXPECT_EQ(l.quantity, before.quantity);
}

TEST(FeeGridKeys, ARefusedLineSendsTheCursorToTheCellToMend)
{
    // An accepted line gives an empty optional, so callers must test the result before reading the
    // column or text. The ASSERT checks below stop the test before an empty one is dereferenced.
    EXPECT_FALSE(lineRefusal(LineCheck::Ok));
    const std::optional<LineRefusal> negative = lineRefusal(LineCheck::NegativeValue);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->column, FeeColumns::SelfPaid);
    EXPECT_EQ(negative->text, QStringLiteral("金额出现负值，非法操作！请重新输入！"));
    // Shares its column with the negative value above, so the two cases can be told apart only by
    // their text.
    const std::optional<LineRefusal> selfPaid = lineRefusal(LineCheck::SelfPaidWrong);
    ASSERT_TRUE(selfPaid);
    EXPECT_EQ(selfPaid->column, FeeColumns::SelfPaid);
    EXPECT_EQ(selfPaid->text, QStringLiteral("自费额出现错误，非法操作！请重新输入！"));
    const std::optional<LineRefusal> ratio = lineRefusal(LineCheck::RatioWrong);
    ASSERT_TRUE(ratio);
    EXPECT_EQ(ratio->column, FeeColumns::Ratio);
    EXPECT_EQ(ratio->text, QStringLiteral("自付比例出现错误，非法操作！请重新输入！"));
}

TEST(FeeGridKeys, AnEnteredItemLeavesTheCursorWhereTheSiteWorksOn)
{
    struct Case {
        const char* site;
        bool hasDept;
        int row, column;
    };
    // The current row 2 differs from the last row 4 on purpose: it shows whether the cursor stayed
    // put or moved to the new line.
    const GridCell current{2, FeeColumns::Name};
    const int lastRow = 4;
    // Three ways of working on: 970001 goes to the department, or to the doctor when the
    // department is already known. 970745 also goes to a missing department but otherwise stays at
    // row 2 on the name. 970539 goes to the quantity either way. The padded " 970745 " shows that
    // the site number is trimmed.
    const Case cases[] = {
        {"970001", false, lastRow, FeeColumns::Dept},
        {"970001", true, lastRow, FeeColumns::Doctor},
        {"970745", false, lastRow, FeeColumns::Dept},
        {" 970745 ", true, 2, FeeColumns::Name},
        {"970539", false, lastRow, FeeColumns::Quantity},
        {"970539", true, lastRow, FeeColumns::Quantity},
    };
    for (const Case& c : cases) {
        const GridCell next = cellAfterItem(QString::fromLatin1(c.site), c.hasDept, current, lastRow);
        EXPECT_EQ(next.row, c.row) << c.site << " " << c.hasDept;
        EXPECT_EQ(next.column, c.column) << c.site << " " << c.hasDept;
    }
}

} // namespace

namespace {

TEST(FeeWindowRules, ThePatientsNamesAreTypedOnlyOnAnUnregisteredVisitWithTemporaryNamesOn)
{
    // Names are open only when the number is exactly 0 and the parameter is Y. An empty parameter
    // locks them like N, and -1 locks them like 17, so the test must be for zero and not for "not
    // positive".
    EXPECT_FALSE(FeeEntry::patientNamesLocked(0, QStringLiteral("Y")));
    EXPECT_TRUE(FeeEntry::patientNamesLocked(0, QStringLiteral("N")));
    EXPECT_TRUE(FeeEntry::patientNamesLocked(0, QString()));
    EXPECT_TRUE(FeeEntry::patientNamesLocked(17, QStringLiteral("Y")));
    EXPECT_TRUE(FeeEntry::patientNamesLocked(-1, QStringLiteral("Y")));
}

TEST(FeeWindowRules, TheHardshipRepricingIsOfferedAtHospitalAToAHardshipClass)
{
    // Both conditions have to hold: the second call fails on the hospital alone and the third on
    // the patient class alone.
    EXPECT_TRUE(FeeEntry::hardshipRepricingOffered(QStringLiteral("A"), QStringLiteral("市特困病人")));
    EXPECT_FALSE(FeeEntry::hardshipRepricingOffered(QStringLiteral("B"), QStringLiteral("市特困病人")));
    EXPECT_FALSE(FeeEntry::hardshipRepricingOffered(QStringLiteral("A"), QStringLiteral("普通自费")));
}

TEST(FeeWindowRules, OnlyAChangeIntoTheCityPublicClassTakesANewSerial)
{
    // The new class comes first and the old one second; swapping them would turn leaving the class
    // into entering it. Moving between two city public classes, as in the second call, takes no
    // new serial, because both names belong to the same group.
    EXPECT_TRUE(FeeEntry::publicMedicalSerialDue(QStringLiteral("市公医干部"), QStringLiteral("普通自费")));
    EXPECT_FALSE(FeeEntry::publicMedicalSerialDue(QStringLiteral("市公医干部"), QStringLiteral("市公医职工")));
    EXPECT_FALSE(FeeEntry::publicMedicalSerialDue(QStringLiteral("普通自费"), QStringLiteral("市公医职工")));
    EXPECT_FALSE(FeeEntry::publicMedicalSerialDue(QStringLiteral("普通自费"), QStringLiteral("医保")));
}

} // namespace
