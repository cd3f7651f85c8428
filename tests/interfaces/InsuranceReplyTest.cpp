/*
 * Pins down how single reply lines of the insurance client end up in the global reply values. Each
 * test feeds lines to the parser and reads the globals afterwards, clearing them where a fresh
 * start matters. The globals are shared, so the order of clearing, presetting and parsing is part
 * of what is tested. Time padding is checked separately as a plain function.
 */
#include "InsuranceFixture.h"

#include <functional>

namespace his::test {
namespace {

using namespace his::interfaces;

// Adds nothing to the base fixture; it gives these tests their own suite name.
class InsuranceReplyTest : public InsuranceTest {};

struct LineCase {
    const char* line;
    // A function and not a stored value, because the global has to be read after the line was
    // parsed.
    std::function<QString()> value;
    const char* expected;
};

TEST_F(InsuranceReplyTest, LinesFillTheirValues)
{
    // Keys and values are trimmed, keys match by exact case, and the value starts after the first
    // equals sign, so the error text keeps its own "a=b". An empty or non-numeric amount becomes
    // 0.
    const LineCase cases[] = {
        {"success=TRUE", [] { return gInsSuccess; }, "TRUE"},
        {"  xming0 =  张三  ", [] { return gInsName; }, "张三"},
        {"error=ORA-20001: a=b!*", [] { return gInsError; }, "ORA-20001: a=b!*"},
        {"Success=TRUE", [] { return gInsSuccess; }, ""},
        {"sfsj00=093015", [] { return gInsChargeTime; }, "09:30:15"},
        {"jkzhye=12.5", [] { return gInsHealthAccountBalance; }, "12.5"},
        {"cardid=C1", [] { return gInsOneCardId; }, "C1"},
        {"grzfe0=", [] { return QString::number(gInsSelfPaid); }, "0"},
        {"grzfe0=abc", [] { return QString::number(gInsSelfPaid); }, "0"},
        {"grzfe0= 12.34 ", [] { return QString::number(gInsSelfPaid); }, "12.34"},
        {"fybfy0=3", [] { return QString::number(gInsNonCoveredFee); }, "3"},
        {"no equals sign", [] { return gInsSuccess; }, ""},
    };
    for (const LineCase& c : cases) {
        ClearInsuranceReply();
        // The preset 99 makes the zero cases meaningful: "grzfe0=abc" must overwrite it with 0,
        // whereas a skipped line would leave 99.
        gInsSelfPaid = 99;
        ParseInsuranceReplyLine(QString::fromUtf8(c.line));
        EXPECT_EQ(c.value(), QString::fromUtf8(c.expected)) << c.line;
    }
}

TEST_F(InsuranceReplyTest, ConfiguredKeysMatchWithoutCaseAndTextsKeepTheirBlanks)
{
    session::gInsExtraAmountKeys[2] = QStringLiteral("tcjjzf");
    session::gInsExtraTextKeys[0] = QStringLiteral("YBLX00");
    session::gInsExtraTextKeys[1] = QStringLiteral("sfzrzy");
    gMaternityDiseaseFlag = QStringLiteral("Y");
    // The configured keys are set before clearing and still match afterwards, so clearing touches
    // the reply values and not the key configuration.
    ClearInsuranceReply();
    ParseInsuranceReplyLine(QStringLiteral("TCJJZF=8.8"));
    ParseInsuranceReplyLine(QStringLiteral("yblx00= 职工 "));
    ParseInsuranceReplyLine(QStringLiteral("sfzrzy=N"));
    EXPECT_DOUBLE_EQ(gInsExtraAmounts[2], 8.8);
    EXPECT_EQ(gInsExtraTexts[0], QStringLiteral(" 职工 "));
    EXPECT_EQ(gInsExtraTexts[1], QStringLiteral("Y")) << "the second text always carries the maternity flag";
}

TEST_F(InsuranceReplyTest, ClearingKeepsTheOneCardIdAndSetsTheCareLevel)
{
    ParseInsuranceReplyLine(QStringLiteral("cardid=C9"));
    ParseInsuranceReplyLine(QStringLiteral("error=x"));
    gInsAccountPaid = 5;
    ClearInsuranceReply();
    EXPECT_EQ(gInsOneCardId, QStringLiteral("C9"));
    EXPECT_TRUE(gInsError.isEmpty());
    EXPECT_EQ(gInsAccountPaid, 0);
    EXPECT_EQ(gInsCareLevel, QStringLiteral("04"));
}

TEST_F(InsuranceReplyTest, APersonWithoutCardGetsDefaultStatesUnlessTheReplyNamesThem)
{
    ClearInsuranceReply();
    ParseInsuranceReplyLine(QStringLiteral("success=TRUE"));
    EXPECT_EQ(gInsWorkState, QStringLiteral("在职"));
    EXPECT_EQ(gInsCardStateName, QStringLiteral("有效"));

    // Without card number and id both are empty and therefore equal, which brings the defaults.
    // Here the first line sets only the card number, so the two already differ and no default is
    // filled in.
    ClearInsuranceReply();
    ParseInsuranceReplyLine(QStringLiteral("cardno=C1"));
    ParseInsuranceReplyLine(QStringLiteral("id0000=P1"));
    EXPECT_TRUE(gInsWorkState.isEmpty()) << "card number and id differ from the first line on";
    ParseInsuranceReplyLine(QStringLiteral("gzztmc=退休"));
    EXPECT_EQ(gInsWorkState, QStringLiteral("退休"));
}

TEST_F(InsuranceReplyTest, TimeDigitsArePadded)
{
    // Short input is filled with zeros on the right up to six digits: "09301" becomes 093010 and
    // reads 09:30:10. Seven digits get one zero and no colons. Empty input, nine digits and
    // "99:99:99" give 01:00:00.
    const std::pair<const char*, const char*> cases[] = {
        {"9", "90:00:00"}, {"09", "09:00:00"}, {"093", "09:30:00"}, {"0930", "09:30:00"},
        {"09301", "09:30:10"}, {"093015", "09:30:15"}, {"0930151", "09301510"}, {"", "01:00:00"},
        {"09:30:15", "09:30:15"}, {"99:99:99", "01:00:00"}, {"093015123", "01:00:00"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PadTimeDigits(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

} // namespace
} // namespace his::test
