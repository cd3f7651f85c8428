/*
 * Fixes the rounding, wording and parsing of money amounts with tables of exact cases. The
 * rounding functions read their unit and mode from the global chargeParameters, so those tests set
 * the fields first and then call; RoundByMode takes its mode and places as arguments instead.
 * Chinese capitals are checked up to the largest amount they can express, and the last tests cover
 * lenient number parsing and padding by byte width.
 */
#include "session/ChargeParameters.h"
#include "common/engine/MoneyConversions.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

// Turns a literal of the tables into Money. Amounts that Money::parse refuses are built from fen,
// and this second way expects at most two decimals.
Money yuan(const char* text)
{
    const QString t = QString::fromLatin1(text);
    if (const auto m = Money::parse(t))
        return *m;
    // Beyond what an entry may hold: the capitals' own range, built from its fen.
    const qsizetype dot = t.indexOf(u'.');
    // Without a point two zeros are appended; otherwise the decimals are filled up to two digits,
    // so "1.5" would become 150 fen. A minus sign stays in front and carries over.
    const QString fen = dot < 0 ? t + QStringLiteral("00") : t.left(dot) + t.mid(dot + 1).leftJustified(2, u'0');
    return Money::fromFen(fen.toLongLong());
}

class MoneyRules : public test::AppTest {
protected:
    void TearDown() override
    {
        AppTest::TearDown();
    }
};

TEST_F(MoneyRules, FormatMoneyTextInBothUnitsAndBothModes)
{
    struct Case { const char* unit; const char* halfUp; const char* amount; const char* text; };
    // With unit 0.0 the tolerance is 0.0001: 1.2001 is above 1.20 by exactly that and stays, while
    // 1.2002 goes up to 1.30. Raising moves towards the greater value, so -1.25 becomes -1.20. The
    // text has two decimals in either unit.
    const Case cases[] = {
        // raised to the next unit when above it by more than a thousandth of the unit
        {"0.00", "N", "1.000009", "1.00"}, {"0.00", "N", "1.004", "1.01"}, {"0.00", "N", "12.301", "12.31"},
        {"0.00", "N", "-1.001", "-1.00"},  {"0.00", "N", "1.0001", "1.01"}, {"0.00", "N", "2.50", "2.50"},
        {"0.0", "N", "1.201", "1.30"},     {"0.0", "N", "1.2001", "1.20"},  {"0.0", "N", "1.2002", "1.30"},
        {"0.0", "N", "-1.25", "-1.20"},
        // half away from zero
        {"0.00", "Y", "1.004", "1.00"}, {"0.00", "Y", "1.006", "1.01"}, {"0.00", "Y", "1.005", "1.01"},
        {"0.00", "Y", "-1.005", "-1.01"}, {"0.0", "Y", "1.249", "1.20"}, {"0.0", "Y", "1.25", "1.30"},
    };
    for (const Case& c : cases) {
        session::chargeParameters.rounding.moneyRoundFormat = QString::fromLatin1(c.unit);
        session::chargeParameters.rounding.useRoundHalfUp = QString::fromLatin1(c.halfUp);
        EXPECT_EQ(FormatMoneyText(yuan(c.amount)), QString::fromLatin1(c.text)) << c.unit << ' ' << c.halfUp << ' ' << c.amount;
    }
}

TEST_F(MoneyRules, InsuranceAmountsUseTheirOwnUnit)
{
    session::chargeParameters.rounding.moneyRoundFormat = QStringLiteral("0.00");
    session::chargeParameters.insurance.moneyRoundFormat = QStringLiteral("0.0");
    // The insurance unit is a tenth, and the amount is raised, not rounded to the nearest: 3.21
    // becomes 3.3. The charge unit of a hundredth leaves it alone.
    EXPECT_EQ(RoundInsuranceMoney(yuan("3.21")), yuan("3.3"));
    EXPECT_EQ(RoundChargeMoney(yuan("3.21")), yuan("3.21"));
}

TEST_F(MoneyRules, RoundMoneyIfSetOnlyWhenSwitchedOn)
{
    // Relies on the switch being off at the start; the third decimal then survives.
    EXPECT_EQ(RoundMoneyIfSet(yuan("2.345")), yuan("2.345"));
    session::chargeParameters.rounding.paramSswutscl = QStringLiteral("Y");
    EXPECT_EQ(RoundMoneyIfSet(yuan("2.345")), yuan("2.35"));
}

TEST(RoundByModeTest, HalfUpAndUpAndUnknownModes)
{
    struct Case { int mode; int places; const char* value; const char* result; };
    // Mode 0 rounds to the nearest and sends a half towards the greater value, so -2.65 becomes
    // -2.6, unlike FormatMoneyText, which goes away from zero. Mode 1 raises any remainder, so
    // 2.661 becomes 2.67 and -2.5 becomes -2. The case 2.675 needs exact decimals, as a binary
    // double lies slightly below it.
    const Case cases[] = {{0, 2, "2.675", "2.68"}, {0, 2, "2.665", "2.67"}, {0, 2, "2.6649", "2.66"},
                          {0, 0, "2.5", "3"},        {0, 1, "-2.65", "-2.6"},  {1, 2, "2.661", "2.67"},
                          {1, 2, "2.66", "2.66"},    {1, 0, "-2.5", "-2"},     {1, 4, "1.2345", "1.2345"},
                          // far beyond the 32-bit range that the original's ceiling allowed
                          {1, 2, "30000000.001", "30000000.01"}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundByMode(c.mode, c.places, yuan(c.value)), yuan(c.result)) << c.mode << ' ' << c.places << ' ' << c.value;
    EXPECT_THROW(RoundByMode(2, 2, yuan("1.5")), std::invalid_argument);
}

TEST_F(MoneyRules, ChineseCapitals)
{
    struct Case { const char* amount; const char* text; };
    // The closing 整 stands where there are no fen, except for zero, which is plain 零元. A gap
    // between digits is read as one 零, as in 105000 between 万 and 仟. An amount that rounds to zero
    // loses its sign, so -0.004 gives no 负.
    const Case cases[] = {
        {"0", "零元"}, {"1", "壹元整"}, {"1.23", "壹元贰角叁分"}, {"0.05", "伍分"}, {"100.50", "壹佰元零伍角整"},
        {"1010.01", "壹仟零壹拾元零壹分"}, {"10000", "壹万元整"}, {"105000", "壹拾万零伍仟元整"},
        {"120000000", "壹亿贰仟万元整"}, {"100000000.01", "壹亿元零壹分"}, {"-1", "负壹元整"}, {"0.001", "零元"},
        {"-0.004", "零元"}, {"0.30", "叁角整"}, {"20.07", "贰拾元零柒分"},
        // below one fen: rounded to the fen, half away from zero
        {"0.0049", "零元"}, {"0.005", "壹分"}, {"-0.005", "负壹分"}, {"1.0049", "壹元整"},
        // the largest amount an entry may hold
        {"999999999999.99", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"9999999999999.99", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"-9999999999999.99", "负玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyToChinese(yuan(c.amount)), QString::fromUtf8(c.text)) << c.amount;
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(MoneyRules, ChineseCapitalsRefuseAnOverflowWithoutABox)
{
    // Ten to the thirteenth yuan is the first amount refused, with either sign, and the result is
    // an empty optional; one fen less is still written out.
    EXPECT_FALSE(MoneyToChinese(yuan("10000000000000")).has_value());
    EXPECT_FALSE(MoneyToChinese(yuan("-10000000000000")).has_value());
    EXPECT_TRUE(MoneyToChinese(yuan("9999999999999.99")).has_value());
    // The caller tells the cashier.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_STREQ(MoneyOverflowText, "金额溢出.");
}

TEST(SafeConversions, BlankOrBadTextGivesZero)
{
    struct Case { const char* text; double number; int integer; };
    // The integer reader does not cut decimals off, so " 12.5 " gives 0 and not 12. Eleven nines
    // fit a double but not an int, which again gives 0. A comma is not accepted as a decimal sign.
    const Case cases[] = {{"", 0, 0}, {"   ", 0, 0}, {"abc", 0, 0}, {"12,5", 0, 0}, {" 12.5 ", 12.5, 0},
                          {" 42 ", 42, 42}, {"-7", -7, -7}, {"nan", 0, 0}, {"99999999999", 99999999999.0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SafeStrToFloat(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(StrToFloatOrZero(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(SafeStrToInt(QString::fromLatin1(c.text)), c.integer) << c.text;
    }
    EXPECT_EQ(SafeStrToMoney(QStringLiteral(" 12.34 ")), yuan("12.34"));
    EXPECT_EQ(SafeStrToMoney(QStringLiteral("x")), Money());
}

TEST(Padding, CountsGbkBytes)
{
    // The width counts GBK bytes, two for a Chinese character: 门诊 takes 4 of 6 and gets two
    // blanks. Text already wider than asked is not cut.
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 3, u'0'), "007");
    EXPECT_EQ(PadLeft(QStringLiteral("98765"), 3, u'0'), "98765");
    EXPECT_EQ(PadRight(QStringLiteral("门诊"), 6, u' '), "门诊  ");
    EXPECT_EQ(PadLeft(QStringLiteral("门"), 3, u'*'), "*门");
    EXPECT_EQ(PadRight(QString(), 2, u'x'), "xx");
    // Just the part before the first digit is removed; what follows the digits stays.
    EXPECT_EQ(TrimToFirstDigit(QStringLiteral(";AB0123?")), "0123?");
    EXPECT_EQ(TrimToFirstDigit(QStringLiteral("ABC")), QString());
}

} // namespace
