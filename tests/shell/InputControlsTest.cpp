/*
 * Drives the input widgets with synthetic key and mouse events and compares the text, input mask
 * or focus that results. The mask tables build a new edit for each row, so no filter state carries
 * over. The money table reuses one edit and moves the focus in and out of it, because its text
 * depends on focus. Form supplies the shown, active window that the focus checks need.
 */
#include "widgets/ui/InputControls.h"

#include <QCalendarWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace his::shell;
using namespace his::widgets;

namespace {

// The type is set twice because the result depends on which members are new in the second call. A
// new member pushes out those it cannot live with: uvInt followed by uvInt | uvDate leaves uvDate
// alone, and adding uvUperLetter removes uvLetter but keeps uvInt. uvMinusFloat and uvLetter may
// stay together.
TEST(UserMaskEditTest, AddedMembersExcludeOthers)
{
    struct Case { TUserMaskValues from, to, expected; bool dateMask; };
    const Case cases[] = {
        {uvInt, uvInt | uvDate, uvDate, true},
        {uvDate, uvDate | uvFloat, uvFloat, false},
        {uvInt | uvLetter, uvInt | uvLetter | uvUperLetter, uvInt | uvUperLetter, false},
        {uvDate, uvDate | uvLowerLetter, uvLowerLetter, false},
        {uvMinusFloat, uvMinusFloat | uvLetter, uvMinusFloat | uvLetter, false},
    };
    for (const Case& c : cases) {
        TUserMaskEdit e;
        e.setUserMaskType(c.from);
        e.setUserMaskType(c.to);
        EXPECT_EQ(e.UserMaskType(), c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(!e.inputMask().isEmpty(), c.dateMask);
    }
}

// Keys arrive one at a time, so a refused character is dropped and the rest still go in: "1-2.3"
// becomes "123" under uvInt. Case is converted, not refused, which turns "abc1" into "ABC" under
// uvUperLetter. Type 0 filters nothing.
TEST(UserMaskEditTest, TypingKeepsOnlyTheAcceptedCharacters)
{
    struct Case { TUserMaskValues type; const char* typed; const char* text; };
    const Case cases[] = {
        {uvMinusFloat, "-12.5", "-12.5"},
        {uvMinusFloat, "12a", "12"},
        {uvInt, "1-2.3", "123"},
        {uvUperLetter, "abc1", "ABC"},
        {uvLowerLetter | uvInt, "AbC1", "abc1"},
        {uvLetter, "aB", "aB"},
        {0, "a-1", "a-1"},
    };
    for (const Case& c : cases) {
        TUserMaskEdit e;
        e.setUserMaskType(c.type);
        QTest::keyClicks(&e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.text)) << c.typed;
    }
    // The length limit must hold together with the filter: the third digit is accepted by type but
    // does not fit.
    TUserMaskEdit limited;
    limited.setUserMaskType(uvInt);
    limited.setMaxLength(2);
    QTest::keyClicks(&limited, QStringLiteral("123"));
    EXPECT_EQ(limited.text(), QStringLiteral("12"));
}

TEST(UserMaskEditTest, DateFromTheCalendar)
{
    TUserMaskEdit e;
    e.setUserMaskType(uvDate);
    e.setText(QStringLiteral("2026-12-14"));
    QTest::mouseDClick(&e, Qt::LeftButton);
    EXPECT_EQ(e.datePicker()->date(), QDate(2026, 12, 14));
    // Emitting the calendar's signal stands for a click on a day; the edit must take the date as
    // yyyy-MM-dd and hide the picker.
    emit e.datePicker()->calendarWidget()->clicked(QDate(2027, 1, 5));
    EXPECT_EQ(e.text(), QStringLiteral("2027-01-05"));
    EXPECT_FALSE(e.datePicker()->isVisible());
}

// The window is declared first because the edits' initializers take its address. It owns them and
// deletes them with itself.
struct Form {
    QWidget w;
    QLineEdit* a = new QLineEdit(&w);
    QLineEdit* b = new QLineEdit(&w);
    QLineEdit* c = new QLineEdit(&w);
    Form()
    {
        auto* l = new QVBoxLayout(&w);
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(c);
        w.show();
        w.activateWindow();
        // hasFocus() is true only in the active window. Starting at b leaves a neighbour on both
        // sides to move to.
        QApplication::setActiveWindow(&w);
        b->setFocus();
    }
};

TEST(FormKeyTest, EnterAndArrowsMoveByOptions)
{
    Form f;
    TFormKey key(&f.w);
    key.Active = true;
    key.Options = moEnter;
    QTest::keyClick(f.b, Qt::Key_Down);
    EXPECT_TRUE(f.b->hasFocus());
    QTest::keyClick(f.b, Qt::Key_Return);
    EXPECT_TRUE(f.c->hasFocus());
    key.Options = moEnter | moUpDn;
    QTest::keyClick(f.c, Qt::Key_Up);
    EXPECT_TRUE(f.b->hasFocus());
    key.Active = false;
    QTest::keyClick(f.b, Qt::Key_Return);
    EXPECT_TRUE(f.b->hasFocus());
}

// The first key object must still be alive on the same widget when the second is constructed.
TEST(FormKeyTest, OnlyOnePerForm)
{
    QWidget w;
    TFormKey first(&w);
    EXPECT_THROW(TFormKey second(&w), std::logic_error);
}

TEST(CCAdvEditTest, CodeWhileFocusedAndTrimmedDecimals)
{
    Form f;
    auto* money = new TCCAdvEdit(&f.w);
    money->setEditType(TCCAdvEdit::etMoney);
    money->Precision = 2;
    money->show();
    struct Case { const char* shown; const char* focused; const char* left; };
    // Zero differs from the other amounts: "0.00" shows as "0" while focused and becomes empty
    // when the focus leaves, whereas "3.00" stays "3".
    const Case cases[] = {{"12.50", "12.5", "12.5"}, {"3.00", "3", "3"}, {"0.00", "0", ""}};
    for (const Case& c : cases) {
        money->setText(QString::fromLatin1(c.shown));
        money->setFocus();
        EXPECT_EQ(money->text(), QString::fromLatin1(c.focused));
        f.a->setFocus();
        EXPECT_EQ(money->text(), QString::fromLatin1(c.left));
    }
    auto* number = new TCCAdvEdit(&f.w);
    number->setEditType(TCCAdvEdit::etNumeric);
    number->AutoBmMc = true;
    number->Bm = QStringLiteral("7");
    number->Mc = QStringLiteral("内科");
    number->show();
    number->setFocus();
    EXPECT_EQ(number->text(), QStringLiteral("7"));
    f.a->setFocus();
    EXPECT_EQ(number->text(), QStringLiteral("内科"));
    // With AutoBmMc off, the typed text itself is used, and gaining focus pads "7" to "007".
    number->AutoBmMc = false;
    number->setText(QStringLiteral("7"));
    number->setFocus();
    EXPECT_EQ(number->text(), QStringLiteral("007"));
}

TEST(CCAdvDatePickerTest, WeekBeginsMondayWithChineseDayNames)
{
    TCCAdvDatePicker p;
    QCalendarWidget* c = p.calendarWidget();
    EXPECT_EQ(c->firstDayOfWeek(), Qt::Monday);
    QStringList names;
    for (int d = 1; d <= 7; ++d)
        names << c->locale().dayName(d, QLocale::NarrowFormat);
    EXPECT_EQ(names, (QStringList{"一", "二", "三", "四", "五", "六", "日"}));
}

} // namespace
