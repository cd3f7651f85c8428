/*
 * Pins down the arithmetic of money amounts, which are held as whole ten-thousandths of a yuan:
 * 12.34 is 123400 units. Parsing, rounding, summing, display and multiplication by a ratio are
 * each checked against tables or short sums. Text that is no amount, or lies out of range, gives
 * an empty result and never a substitute value.
 */
#include "platform/core/Money.h"
#include "platform/core/TypedAmount.h"

#include <gtest/gtest.h>

using his::Money;

TEST(Money, ParsesPlainDecimalText)
{
    struct Case { const char* text; std::optional<std::int64_t> units; };
    // An empty expectation means the text must be refused. The fifth decimal rounds, so 0.00005
    // becomes 1 unit and 0.00004 becomes 0. The bound applies after rounding: 999999999999.99004
    // falls back to the largest amount and passes, whereas 999999999999.991 is over it. The last
    // entry is one unit more than a signed 64-bit integer holds.
    const Case cases[] = {
        {"12.34", 123400}, {"-0.5", -5000}, {"+3", 30000}, {"0.00005", 1}, {"0.00004", 0},
        {"-0.00005", -1}, {".5", 5000}, {"7.", 70000}, {"  2.5 ", 25000},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt},
        {"1,000", std::nullopt}, {"99999999999999999999", std::nullopt},
        // the bound: what a money column holds, either sign; a fen (or less) over is no amount,
        // and nothing past it wraps round to a negative amount
        {"999999999999.99", 9999999999999900}, {"-999999999999.99", -9999999999999900},
        {"0999999999999.99", 9999999999999900}, {"1000000000000.00", std::nullopt},
        {"-1000000000000", std::nullopt}, {"999999999999.991", std::nullopt}, {"999999999999.99004", 9999999999999900},
        {"12345678901234.56", std::nullopt}, {"922337203685478", std::nullopt}, {"922337203685477.5808", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = Money::parse(QString::fromLatin1(c.text));
        // Stops at the first text whose acceptance is wrong, so the values below are compared only
        // where both exist.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << c.text;
        }
    }
}

// What a cashier types or a file gives: whole fen within the columns, or no amount at all.
TEST(Money, AnAmountTypedIsWholeFenWithinTheColumns)
{
    struct Case { const char* text; std::optional<std::int64_t> units; };
    // Stricter than parsing: a part of a fen is refused, not rounded, so 0.005 gives nothing.
    // Extra zeros do no harm, and 48.50000 is still 48.50.
    const Case cases[] = {
        {"48.50", 485000}, {"48.5", 485000}, {"48.50000", 485000}, {"-60.50", -605000}, {"0.01", 100}, {"7.", 70000},
        {"48.50100", std::nullopt}, {"60.50100", std::nullopt}, {"0.001", std::nullopt}, {"0.005", std::nullopt},
        {"50.005", std::nullopt}, {"200.0001", std::nullopt}, {"0.00001", std::nullopt}, {"-0.009", std::nullopt},
        {"999999999999.99", 9999999999999900}, {"999999999999.990", 9999999999999900},
        {"1000000000000.00", std::nullopt}, {"-1000000000000.00", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = his::typedAmount(QString::fromLatin1(c.text));
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << c.text;
        }
    }
}

TEST(Money, RoundsHalfAwayFromZeroWhenShown)
{
    EXPECT_EQ(Money::fromUnits(12345).toString(2), "1.23");
    EXPECT_EQ(Money::fromUnits(12350).toString(2), "1.24");
    EXPECT_EQ(Money::fromUnits(-12350).toString(2), "-1.24");
    // A small negative amount that rounds to nothing is shown without a minus sign.
    EXPECT_EQ(Money::fromUnits(-49).toString(2), "0.00");
    EXPECT_EQ(Money::fromUnits(5000).toString(0), "1");
    EXPECT_EQ(Money::fromUnits(123456).toString(4), "12.3456");
    // Rounding keeps the scale: 12.3456 to one decimal is 12.3, still held as 123000 units.
    EXPECT_EQ(Money::fromUnits(123456).rounded(1), Money::fromUnits(123000));
}

TEST(Money, SumsStayExactWhereDoublesDrift)
{
    Money sum;
    double drift = 0;
    for (int i = 0; i < 1000; ++i) {
        sum += *Money::parse(u"0.1");
        drift += 0.1;
    }
    EXPECT_EQ(sum, Money::fromYuan(100));
    // The double has drifted because 0.1 has no exact binary form; a thousand additions make the
    // error visible.
    EXPECT_NE(drift, 100.0);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), *Money::parse(u"0.3"));
}

TEST(Money, PlainTextAndRatiosAsTheDocumentsWriteThem)
{
    // Plain text drops trailing zeros and, with them, a bare decimal point, but keeps the sign and
    // all four decimals where they count.
    const std::pair<const char*, const char*> plain[] = {
        {"25.50", "25.5"}, {"25.00", "25"}, {"0", "0"}, {"-0.2500", "-0.25"}, {"0.0001", "0.0001"}, {"100", "100"}};
    for (const auto& [in, out] : plain)
        EXPECT_EQ(Money::parse(QString::fromLatin1(in))->plainText(), QString::fromLatin1(out)) << in;
    // Ratios and counts in ten-thousandths; the fifth decimal rounds half away from zero.
    struct Case {
        const char* amount;
        std::int64_t ratio;
        const char* product;
    };
    // A ratio of 10000 stands for one. Thus 3 units times 5000 is 1.5 units and becomes 2, that is
    // 0.0002, with the sign kept for the negative case; 1 unit times 4999 is 0.4999 and becomes 0.
    const Case cases[] = {{"10", 2000, "2"}, {"0.0003", 5000, "0.0002"}, {"-0.0003", 5000, "-0.0002"},
                          {"12.6", 15000, "18.9"}, {"0.0001", 4999, "0"}, {"3.3333", 30000, "9.9999"}};
    for (const Case& c : cases)
        EXPECT_EQ(Money::parse(QString::fromLatin1(c.amount))->timesRatio(c.ratio), *Money::parse(QString::fromLatin1(c.product)))
            << c.amount << " x " << c.ratio;
}
