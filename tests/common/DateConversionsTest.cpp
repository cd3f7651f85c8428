/*
 * Pins down how eight-digit database dates become date values and display texts, how ages are
 * worded, and how fifteen-digit identity numbers grow to eighteen. Cases that depend on the
 * current moment run in the Dates fixture and steer its fixedClock; the others pass plain values,
 * with an explicit day for the ages. Tables of input and expected text carry the edge cases, and
 * each failure prints the input it belongs to.
 */
#include "common/engine/DateConversions.h"
#include "shell/ui/ShellRoutines.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

class Dates : public test::DbTest {};

TEST(DateTexts, ConversionsOfDatabaseDates)
{
    EXPECT_EQ(YmdToDate(QStringLiteral("20240305")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_THROW(YmdToDate(QStringLiteral("20240230")), std::invalid_argument);
    EXPECT_THROW(YmdToDate(QStringLiteral("2024AB05")), std::invalid_argument);
    EXPECT_EQ(YmdToChineseDate(QStringLiteral("20240305")), "2024年03月05日");
    // A blank date gives a fixed day here, while YmdToDate turns a blank into the current moment.
    EXPECT_EQ(YmdToChineseDate(QStringLiteral("  ")), "2000年01月01日");
    EXPECT_EQ(YmdToDateText(QStringLiteral("20240305")), "2024.03.05");
    // Ten characters are not a database date, so the text comes back as it was.
    EXPECT_EQ(YmdToDateText(QStringLiteral("2024-03-05")), "2024-03-05");
    EXPECT_EQ(FormatYmdHm(QStringLiteral("20240305"), QStringLiteral("0930")), "2024.03.05 09:30");
    // The two parts fail differently: a three-digit time is dropped and the date stays, but a
    // seven-digit date empties the whole text.
    EXPECT_EQ(FormatYmdHm(QStringLiteral("20240305"), QStringLiteral("093")), "2024.03.05");
    EXPECT_EQ(FormatYmdHm(QStringLiteral("2024035"), QStringLiteral("0930")), QString());
    EXPECT_EQ(FirstDayOfMonth(QDate(2024, 2, 17)), QDate(2024, 2, 1));
    EXPECT_EQ(LastDayOfMonth(QDate(2024, 2, 17)), QDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2023, 12, 5)), QDate(2023, 12, 31));
}

TEST_F(Dates, BlankDateIsTheWorkstationsMoment)
{
    EXPECT_EQ(YmdToDate(QString()), fixedClock.now());
}

TEST(Ages, CountedFromFullDates)
{
    const QDate today(2024, 3, 10);
    struct Case { const char* birth; const char* full; const char* shortText; };
    // Born 1990-03-11, the person is one day short of 34, hence 33 years and 11 months; born a day
    // earlier, exactly 34 and no months part. The short form counts days for young infants: from
    // 2023-12-15 it is 16 + 31 + 29 + 10 = 86. A birth after today or a malformed date gives an
    // empty text.
    const Case cases[] = {
        {"19900815", "33岁06月", "33岁"}, {"19900310", "34岁", "34岁"},     {"19900311", "33岁11月", "33岁"},
        {"20231215", "02月", "86天"},     {"20240101", "02月", "69天"},     {"20240305", "5天", "5天"},
        {"20230801", "07月", "7月"},      {"20230310", "1岁", "1岁"},       {"20240210", "01月", "29天"},
        {"20240229", "10天", "10天"},     {"20240310", "0天", "0天"},       {"20240311", "", ""},
        {"2024031", "", ""},              {"abcdefgh", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAgeText(QString::fromLatin1(c.birth), today), QString::fromUtf8(c.full)) << c.birth;
        EXPECT_EQ(GetAgeTextShort(QString::fromLatin1(c.birth), today), QString::fromUtf8(c.shortText)) << c.birth;
    }
    EXPECT_EQ(GetAgePart(1, QDate(1990, 8, 15), today), "33");
    EXPECT_EQ(GetAgePart(2, QDate(1990, 8, 15), today), "06");
    // The months part is empty on an exact birthday, and the years part below is empty under one
    // year.
    EXPECT_EQ(GetAgePart(2, QDate(1990, 3, 10), today), QString());
    EXPECT_EQ(GetAgePart(1, QDate(2024, 1, 1), today), QString());
}

TEST_F(Dates, AgesUseTheServersDate)
{
    fixedClock.set(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    EXPECT_EQ(GetAgeText(QStringLiteral("19900815")), "33岁06月");
    EXPECT_EQ(GetAgeTextShort(QStringLiteral("20240305")), "5天");
    EXPECT_EQ(GetAgePart(1, QDate(1990, 8, 15)), "33");
}

TEST(IdentityNumbers, FifteenDigitsBecomeEighteen)
{
    struct Case { const char* in; const char* out; };
    // The century goes in after the sixth digit and a check character at the end. For the first
    // case the weighted sum of the seventeen digits is 167, which leaves 2 when divided by 11 and
    // so gives X.
    const Case cases[] = {
        {"110105491231002", "11010519491231002X"},  // check character 10: upper-case X
        {"440524800101001", "440524198001010013"},
        {"110105491231996", "110105184912319965"},  // sequence 995 and up: born in the 1800s
        {"440524198001010014", "440524198001010014"},
        {"12345", "12345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeIdNumberTo18(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_THROW(UpgradeIdNumberTo18(QStringLiteral("11010549123100A")), std::invalid_argument);
}

// One conversion serves the card reading and the patient windows alike.
TEST(IdentityNumbers, OneConversionFromFifteenToEighteen)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"111111111111111", "111111191111111113"},
        {"110105491231002", "11010519491231002X"},
        {"110105491231996", "110105184912319965"},
        {"440524800101001", "440524198001010013"},
        {"11010549123100A", ""},      // a letter among the fifteen
        {" 11010549123100", ""},      // fifteen characters, one a blank
        {"440524198001010014", ""},   // already eighteen
        {"44052480010100", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromLatin1(c.in);
        EXPECT_EQ(ConvertIdNumber15To18(in), QString::fromLatin1(c.out)) << c.in;
        // The two functions part ways on input that cannot be converted: eighteen digits come back
        // unchanged from UpgradeIdNumberTo18 but empty from ConvertIdNumber15To18, and a letter
        // throws in the former. So they are compared just where a conversion exists.
        if (!QString::fromLatin1(c.out).isEmpty()) {
            EXPECT_EQ(UpgradeIdNumberTo18(in), ConvertIdNumber15To18(in)) << c.in;
        }
    }
}

} // namespace
