/*
 * Checks how the insurance client's key=value lines become an InsuranceReply and how that reply
 * reaches the settlement procedure. Lines are parsed one at a time into the same reply, so a later
 * line sees what earlier ones left there. Amounts and counts that cannot be held do not stop the
 * parsing; they read 0 and are reported afterwards by the range check. The binding test then
 * passes a parsed reply to a probe procedure that records its inputs.
 */
#include "InsuranceFixture.h"
#include "platform/db/StoredProc.h"

#include <functional>
#include <map>
#include <tuple>

namespace his::test {
namespace {

using namespace his::interfaces;

class InsuranceReplyTest : public InsuranceTest {};

// The function reads one member as text, so a single table can cover strings and amounts alike.
struct LineCase {
    const char* line;
    std::function<QString(const InsuranceReply&)> value;
    const char* expected;
};

TEST_F(InsuranceReplyTest, LinesFillTheirValues)
{
    // A line is split at its first equals sign, so the error text keeps its own "a=b". Blanks
    // around key and value are dropped, and these built-in keys are case-sensitive: "Success"
    // fills nothing.
    const LineCase cases[] = {
        {"success=TRUE", [](const InsuranceReply& r) { return r.success; }, "TRUE"},
        {"  xming0 =  张三  ", [](const InsuranceReply& r) { return r.name; }, "张三"},
        {"error=ORA-20001: a=b!*", [](const InsuranceReply& r) { return r.error; }, "ORA-20001: a=b!*"},
        {"Success=TRUE", [](const InsuranceReply& r) { return r.success; }, ""},
        {"sfsj00=093015", [](const InsuranceReply& r) { return r.chargeTime; }, "09:30:15"},
        {"jkzhye=12.5", [](const InsuranceReply& r) { return r.healthAccountBalance; }, "12.5"},
        {"cardid=C1", [](const InsuranceReply& r) { return r.oneCardId; }, "C1"},
        {"grzfe0=", [](const InsuranceReply& r) { return r.selfPaid.plainText(); }, "0"},
        {"grzfe0=abc", [](const InsuranceReply& r) { return r.selfPaid.plainText(); }, "0"},
        {"grzfe0= 12.34 ", [](const InsuranceReply& r) { return r.selfPaid.plainText(); }, "12.34"},
        {"fybfy0=3", [](const InsuranceReply& r) { return r.nonCoveredFee.plainText(); }, "3"},
        {"no equals sign", [](const InsuranceReply& r) { return r.success; }, ""},
    };
    for (const LineCase& c : cases) {
        InsuranceReply reply;
        // Starting from 99 shows that an empty or unreadable amount really writes 0 and does not
        // just leave the member alone.
        reply.selfPaid = Money::fromYuan(99);
        ParseInsuranceReplyLine(reply, QString::fromUtf8(c.line));
        EXPECT_EQ(c.value(reply), QString::fromUtf8(c.expected)) << c.line;
    }
}

// Amounts are kept exactly as the client wrote them, in whole fen; a number with an exponent, a
// third decimal that is not 0 or more than a column holds reads 0 and fails the reply as out of
// range; a text reads 0.
TEST_F(InsuranceReplyTest, AmountsAreReadAsExactDecimals)
{
    struct AmountCase {
        const char* line;
        // Money's raw units, 10000 to the yuan, so 48.50 is 485000 and one fen is 100.
        std::int64_t units;
        // The two outcomes are kept apart: "12,5" is text and sets only notANumber, while "1e1",
        // "inf" and "nan" count as out of range.
        bool outOfRange, notANumber;
    };
    // Zeros after the second decimal are harmless, so 19.000000 passes, but 48.50100 fails on its
    // third decimal. The largest amount taken is 999999999999.99 in either sign; 1000000000000 is
    // already too much.
    const AmountCase cases[] = {
        {"zhzfe0=12.345", 0, true, false},
        {"zhzfe0=0.001", 0, true, false},
        {"zhzfe0=0.005", 0, true, false},
        {"zhzfe0=48.50100", 0, true, false},
        {"zhzfe0=48.50", 485000, false, false},
        {"zhzfe0=19.0000", 190000, false, false},
        {"zhzfe0=19.000000", 190000, false, false},
        {"zhzfe0=-0.0005", 0, true, false},
        {"zhzfe0=.5", 5000, false, false},
        {"zhzfe0=0.1", 1000, false, false},
        {"zhzfe0=", 0, false, false},
        {"zhzfe0=12,5", 0, false, true},
        {"zhzfe0=19.00001", 0, true, false},
        {"zhzfe0=0.00005", 0, true, false},
        {"zhzfe0=1e1", 0, true, false},
        {"zhzfe0=1.5E+02", 0, true, false},
        {"zhzfe0=1e-5", 0, true, false},
        {"zhzfe0=1e400", 0, true, false},
        {"zhzfe0=999999999999.99", 9999999999999900, false, false},
        {"zhzfe0=-999999999999.99", -9999999999999900, false, false},
        {"zhzfe0=1000000000000", 0, true, false},
        {"zhzfe0=1000000000000.00", 0, true, false},
        {"zhzfe0=99999999999999999999999", 0, true, false},
        {"zhzfe0=inf", 0, true, false},
        {"zhzfe0=nan", 0, true, false},
    };
    for (const AmountCase& c : cases) {
        InsuranceReply reply;
        ParseInsuranceReplyLine(reply, QString::fromUtf8(c.line));
        EXPECT_EQ(reply.accountPaid.units(), c.units) << c.line;
        EXPECT_EQ(!InsuranceReplyRangeError(reply).isEmpty(), c.outOfRange) << c.line;
        EXPECT_EQ(!reply.notANumber.isEmpty(), c.notANumber) << c.line;
    }
}

TEST_F(InsuranceReplyTest, TheVisitCountIsAWholeNumber)
{
    // A fraction of zeros is still whole, so 3.00 gives 3. An empty value is a plain 0 without an
    // error, whereas 2.5 and -1 read 0 and fail the range check.
    const std::tuple<const char*, qint64, bool> cases[] = {
        {"bckbcs=3", 3, false}, {"bckbcs=3.00", 3, false}, {"bckbcs=", 0, false},
        {"bckbcs=2.5", 0, true}, {"bckbcs=-1", 0, true},
    };
    for (const auto& [line, count, outOfRange] : cases) {
        InsuranceReply reply;
        ParseInsuranceReplyLine(reply, QString::fromUtf8(line));
        EXPECT_EQ(reply.visitCount, count) << line;
        EXPECT_EQ(!InsuranceReplyRangeError(reply).isEmpty(), outOfRange) << line;
    }
}

TEST_F(InsuranceReplyTest, ConfiguredKeysMatchWithoutCaseAndTextsKeepTheirBlanks)
{
    // These keys come from the settings, and their index decides which slot of the reply is
    // filled.
    session::chargeParameters.insurance.extraAmountKeys[2] = QStringLiteral("tcjjzf");
    session::chargeParameters.insurance.extraTextKeys[0] = QStringLiteral("YBLX00");
    session::chargeParameters.insurance.extraTextKeys[1] = QStringLiteral("sfzrzy");
    const QString maternity = QStringLiteral("Y");
    InsuranceReply reply;
    ParseInsuranceReplyLine(reply, QStringLiteral("TCJJZF=8.8"), maternity);
    ParseInsuranceReplyLine(reply, QStringLiteral("yblx00= 职工 "), maternity);
    // The line says N, yet slot 1 must take the Y passed as the third argument.
    ParseInsuranceReplyLine(reply, QStringLiteral("sfzrzy=N"), maternity);
    EXPECT_EQ(reply.extraAmounts[2], Money::fromUnits(88000));
    // The blanks stay here, unlike the name in the built-in keys, which is trimmed.
    EXPECT_EQ(reply.extraTexts[0], QStringLiteral(" 职工 "));
    EXPECT_EQ(reply.extraTexts[1], QStringLiteral("Y")) << "the second text always carries the maternity flag";
}

// A reply starts empty with the care level "04"; the one-card id it gives is the caller's to keep
// for the next one-card request.
TEST_F(InsuranceReplyTest, ANewReplyIsEmptyWithTheDefaultCareLevel)
{
    InsuranceReply first;
    ParseInsuranceReplyLine(first, QStringLiteral("cardid=C9"));
    ParseInsuranceReplyLine(first, QStringLiteral("error=x"));
    EXPECT_EQ(first.oneCardId, QStringLiteral("C9"));
    // A second reply must show nothing of the first one's id or error.
    const InsuranceReply next;
    EXPECT_TRUE(next.error.isEmpty());
    EXPECT_TRUE(next.accountPaid.isZero());
    EXPECT_EQ(next.careLevel, QStringLiteral("04"));
}

TEST_F(InsuranceReplyTest, APersonWithoutCardGetsDefaultStatesUnlessTheReplyNamesThem)
{
    // Card number and person id are both still empty, hence equal, which is what marks a person
    // without a card and fills the two states.
    InsuranceReply reply;
    ParseInsuranceReplyLine(reply, QStringLiteral("success=TRUE"));
    EXPECT_EQ(reply.workState, QStringLiteral("在职"));
    EXPECT_EQ(reply.cardStateName, QStringLiteral("有效"));

    InsuranceReply named;
    // The card number has to come first: a line parsed while both values are empty, like the
    // success line above, would already fill the default states.
    ParseInsuranceReplyLine(named, QStringLiteral("cardno=C1"));
    ParseInsuranceReplyLine(named, QStringLiteral("id0000=P1"));
    EXPECT_TRUE(named.workState.isEmpty()) << "card number and id differ from the first line on";
    ParseInsuranceReplyLine(named, QStringLiteral("gzztmc=退休"));
    EXPECT_EQ(named.workState, QStringLiteral("退休"));
}

// One reply binds the settlement procedure's parts: all of them for a settlement, the registration's
// subset (no maternity, social or care parts, 13 configured amounts, no texts) for a registration.
TEST_F(InsuranceReplyTest, AReplyBindsTheSettlementProcedure)
{
    const std::shared_ptr<const db::ProcedureDef> real = db::findProcedure(QStringLiteral("SP_SF_YBJSDJ"));
    ASSERT_TRUE(real);
    // Copying the real definition keeps its parameter list, so the binding is checked against the
    // names the settlement procedure declares, while the replaced body settles nothing.
    db::ProcedureDef probe = *real;
    probe.name = QStringLiteral("TEST_YBJSDJ_BIND");
    probe.access = db::ProcAccess::Reads;
    std::map<QString, QString> seen;
    probe.body = [&](db::ProcCall& call) {
        // Cleared on each call, so that no value of the settlement run can pass for one of the
        // registration run.
        seen.clear();
        for (const char* name : {"AD_TCJJZF", "AS_YBJZSJ", "AD_BCKBCS", "AD_SYBXZF", "AD_BJZFE0", "ad_YBYL13", "ad_YBYL14",
                                 "ad_YBSM02", "ad_YBSM06"})
            seen[QString::fromLatin1(name)] = call.in(QString::fromLatin1(name)).toString();
    };
    db::registerProcedure(probe);
    session::loginIni.insuranceClient.interfaceKind = QStringLiteral("sy");
    InsuranceReply reply;
    for (const char* line : {"jjzfe0=12.5", "sfsj00=0930", "bckbcs=2", "sybxzf=3", "bjzfe0=4"})
        ParseInsuranceReplyLine(reply, QString::fromUtf8(line));
    // The slots count from 0 and the parameters from 1: slot 12 goes to ad_YBYL13, the last one a
    // registration binds, and slot 13 to ad_YBYL14, which only a settlement binds.
    reply.extraAmounts[12] = Money::fromYuan(13);
    reply.extraAmounts[13] = Money::fromYuan(14);

    // The map is returned by value, so the settlement's values outlive the second call.
    const auto bound = [&](ReplyBinding binding) {
        db::StoredProc proc(db(), QStringLiteral("TEST_YBJSDJ_BIND"));
        BindInsuranceReply(proc, reply, binding);
        proc.execProc();
        return seen;
    };
    std::map<QString, QString> settlement = bound(ReplyBinding::Settlement);
    EXPECT_EQ(Money::parse(settlement[QStringLiteral("AD_TCJJZF")]), Money::fromUnits(125000));
    // The client sent 0930; the seconds are padded on the way in.
    EXPECT_EQ(settlement[QStringLiteral("AS_YBJZSJ")], QStringLiteral("09:30:00"));
    EXPECT_EQ(settlement[QStringLiteral("AD_BCKBCS")], QStringLiteral("2"));
    EXPECT_EQ(Money::parse(settlement[QStringLiteral("AD_SYBXZF")]), Money::fromYuan(3));
    EXPECT_EQ(Money::parse(settlement[QStringLiteral("AD_BJZFE0")]), Money::fromYuan(4));
    EXPECT_EQ(Money::parse(settlement[QStringLiteral("ad_YBYL14")]), Money::fromYuan(14));
    EXPECT_EQ(settlement[QStringLiteral("ad_YBSM02")], QStringLiteral("N")) << "the maternity flag";
    EXPECT_EQ(settlement[QStringLiteral("ad_YBSM06")], QStringLiteral("sy")) << "the interface kind";

    std::map<QString, QString> registration = bound(ReplyBinding::Registration);
    EXPECT_EQ(Money::parse(registration[QStringLiteral("AD_TCJJZF")]), Money::fromUnits(125000));
    EXPECT_EQ(Money::parse(registration[QStringLiteral("ad_YBYL13")]), Money::fromYuan(13));
    // These four are left out for a registration, so it is enough that they differ from the
    // settlement's values.
    for (const char* left : {"AD_SYBXZF", "AD_BJZFE0", "ad_YBYL14", "ad_YBSM06"})
        EXPECT_NE(registration[QString::fromLatin1(left)], settlement[QString::fromLatin1(left)]) << left;
}

TEST_F(InsuranceReplyTest, TimeDigitsArePadded)
{
    // Zeros are added on the right, so the leading zero of the hour must already be there: 09
    // gives 09:00:00 but 9 gives 90:00:00. Six digits then get their colons. An empty text, or one
    // that is no time such as 99:99:99, falls back to 01:00:00.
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
