#include "InsuranceFixture.h"

#include <functional>
#include <tuple>

#include <tuple>

namespace his::test {
namespace {

using namespace his::interfaces;

class InsuranceReplyTest : public InsuranceTest {};

struct LineCase {
    const char* line;
    std::function<QString()> value;
    const char* expected;
};

TEST_F(InsuranceReplyTest, LinesFillTheirValues)
{
    const LineCase cases[] = {
        {"success=TRUE", [] { return gInsSuccess; }, "TRUE"},
        {"  xming0 =  张三  ", [] { return gInsName; }, "张三"},
        {"error=ORA-20001: a=b!*", [] { return gInsError; }, "ORA-20001: a=b!*"},
        {"Success=TRUE", [] { return gInsSuccess; }, ""},
        {"sfsj00=093015", [] { return gInsChargeTime; }, "09:30:15"},
        {"jkzhye=12.5", [] { return gInsHealthAccountBalance; }, "12.5"},
        {"cardid=C1", [] { return gInsOneCardId; }, "C1"},
        {"grzfe0=", [] { return gInsSelfPaid.plainText(); }, "0"},
        {"grzfe0=abc", [] { return gInsSelfPaid.plainText(); }, "0"},
        {"grzfe0= 12.34 ", [] { return gInsSelfPaid.plainText(); }, "12.34"},
        {"fybfy0=3", [] { return gInsNonCoveredFee.plainText(); }, "3"},
        {"no equals sign", [] { return gInsSuccess; }, ""},
    };
    for (const LineCase& c : cases) {
        ClearInsuranceReply();
        gInsSelfPaid = Money::fromYuan(99);
        ParseInsuranceReplyLine(QString::fromUtf8(c.line));
        EXPECT_EQ(c.value(), QString::fromUtf8(c.expected)) << c.line;
    }
}

// Amounts are kept exactly as the client wrote them, to four decimals; what is no number reads as 0.
TEST_F(InsuranceReplyTest, AmountsAreReadAsMoney)
{
    struct AmountCase {
        const char* line;
        std::int64_t units;
        bool outOfRange;
    };
    const AmountCase cases[] = {
        {"zhzfe0=12.345", 123450, false},
        {"zhzfe0=0.00005", 1, false},
        {"zhzfe0=-0.00005", -1, false},
        {"zhzfe0=0.1", 1000, false},
        {"zhzfe0=", 0, false},
        {"zhzfe0=12,5", 0, false},
        {"zhzfe0=1e2", 1000000, false},
        {"zhzfe0=999999999999.99", 9999999999999900, false},
        {"zhzfe0=1000000000000", 0, true},
        {"zhzfe0=99999999999999999999999", 0, true},
        {"zhzfe0=inf", 0, true},
        {"zhzfe0=nan", 0, true},
    };
    for (const AmountCase& c : cases) {
        ClearInsuranceReply();
        ParseInsuranceReplyLine(QString::fromUtf8(c.line));
        EXPECT_EQ(gInsAccountPaid.units(), c.units) << c.line;
        EXPECT_EQ(!InsuranceReplyRangeError().isEmpty(), c.outOfRange) << c.line;
    }
}

TEST_F(InsuranceReplyTest, TheVisitCountIsAWholeNumber)
{
    const std::tuple<const char*, qint64, bool> cases[] = {
        {"bckbcs=3", 3, false}, {"bckbcs=3.00", 3, false}, {"bckbcs=", 0, false},
        {"bckbcs=2.5", 0, true}, {"bckbcs=-1", 0, true},
    };
    for (const auto& [line, count, outOfRange] : cases) {
        ClearInsuranceReply();
        ParseInsuranceReplyLine(QString::fromUtf8(line));
        EXPECT_EQ(gInsVisitCount, count) << line;
        EXPECT_EQ(!InsuranceReplyRangeError().isEmpty(), outOfRange) << line;
    }
}

TEST_F(InsuranceReplyTest, ConfiguredKeysMatchWithoutCaseAndTextsKeepTheirBlanks)
{
    session::gInsExtraAmountKeys[2] = QStringLiteral("tcjjzf");
    session::gInsExtraTextKeys[0] = QStringLiteral("YBLX00");
    session::gInsExtraTextKeys[1] = QStringLiteral("sfzrzy");
    gMaternityDiseaseFlag = QStringLiteral("Y");
    ClearInsuranceReply();
    ParseInsuranceReplyLine(QStringLiteral("TCJJZF=8.8"));
    ParseInsuranceReplyLine(QStringLiteral("yblx00= 职工 "));
    ParseInsuranceReplyLine(QStringLiteral("sfzrzy=N"));
    EXPECT_EQ(gInsExtraAmounts[2], Money::fromUnits(88000));
    EXPECT_EQ(gInsExtraTexts[0], QStringLiteral(" 职工 "));
    EXPECT_EQ(gInsExtraTexts[1], QStringLiteral("Y")) << "the second text always carries the maternity flag";
}

TEST_F(InsuranceReplyTest, ClearingKeepsTheOneCardIdAndSetsTheCareLevel)
{
    ParseInsuranceReplyLine(QStringLiteral("cardid=C9"));
    ParseInsuranceReplyLine(QStringLiteral("error=x"));
    gInsAccountPaid = Money::fromYuan(5);
    ClearInsuranceReply();
    EXPECT_EQ(gInsOneCardId, QStringLiteral("C9"));
    EXPECT_TRUE(gInsError.isEmpty());
    EXPECT_TRUE(gInsAccountPaid.isZero());
    EXPECT_EQ(gInsCareLevel, QStringLiteral("04"));
}

TEST_F(InsuranceReplyTest, APersonWithoutCardGetsDefaultStatesUnlessTheReplyNamesThem)
{
    ClearInsuranceReply();
    ParseInsuranceReplyLine(QStringLiteral("success=TRUE"));
    EXPECT_EQ(gInsWorkState, QStringLiteral("在职"));
    EXPECT_EQ(gInsCardStateName, QStringLiteral("有效"));

    ClearInsuranceReply();
    ParseInsuranceReplyLine(QStringLiteral("cardno=C1"));
    ParseInsuranceReplyLine(QStringLiteral("id0000=P1"));
    EXPECT_TRUE(gInsWorkState.isEmpty()) << "card number and id differ from the first line on";
    ParseInsuranceReplyLine(QStringLiteral("gzztmc=退休"));
    EXPECT_EQ(gInsWorkState, QStringLiteral("退休"));
}

TEST_F(InsuranceReplyTest, TimeDigitsArePadded)
{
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
