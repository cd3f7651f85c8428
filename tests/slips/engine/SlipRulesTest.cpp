/*
 * Pins the wording, padding and amounts of registration slips and receipt texts to literal
 * expected values. The plain tests feed strings straight to the text rules; the database fixture
 * seeds registrations and hands one slip record from step to step. RegistrationSlipData overwrites
 * amounts and texts in that record, and HandSlipToLibrary passes the result to a library whose
 * logged calls are compared. A library must be installed before the call that needs it, and the
 * print count is a global that carries over between hand-overs.
 */
#include "slips/SlipSeed.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "slips/engine/ReceiptPrintingLibrary.h"
#include "slips/engine/RegistrationSlipData.h"
#include "slips/engine/RegistrationSlipRules.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace his::slips {
namespace {

using namespace test::slip_seed;

// Each entry splits after its colon: the caption keeps the colon and the value gets its own line
// behind two blanks. Blank entries give no lines, and there is no cap here, so seven entries give
// fourteen lines.
TEST(SlipRules, RemarkEntriesGiveCaptionAndValueLinesByTurns)
{
    struct Case {
        const char* remark;
        QStringList lines;
    };
    const Case cases[] = {
        {"挂号费:5.00元;诊疗费:10.00元;诊察费:3.00元",
         {S("挂号费:"), S("  5.00元"), S("诊疗费:"), S("  10.00元"), S("诊察费:"), S("  3.00元")}},
        {"  诊疗费:10.00元;  ", {S("诊疗费:"), S("  10.00元")}},
        {"", {}},
        {"a:1;b:2;c:3;d:4;e:5;f:6;g:7",
         {S("a:"), S("  1"), S("b:"), S("  2"), S("c:"), S("  3"), S("d:"), S("  4"), S("e:"), S("  5"), S("f:"),
          S("  6"), S("g:"), S("  7")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemarkLinePairs(S(c.remark)), c.lines) << c.remark;
}

// Adds the amounts behind 诊疗费 and 诊察费, 10.00 + 3.00, and leaves the registration fee of 5.00 out.
// A missing caption or an amount that is no number counts as 0.00 rather than failing.
TEST(SlipRules, TheConsultationAmountSumsBothConsultationCaptions)
{
    EXPECT_EQ(ConsultationAmount(S("挂号费:5.00元;诊疗费:10.00元;诊察费:3.00元")), S("13.00"));
    EXPECT_EQ(ConsultationAmount(S("挂号费:5.00元")), S("0.00"));
    EXPECT_EQ(ConsultationAmount(S("诊疗费:abc元")), S("0.00"));
}

// The fee line comes on top of the five entries, so a full slip has six lines and f and g are
// dropped. A blank fee gives no line.
TEST(SlipRules, LayoutSevenListsTheFeeAndAtMostFiveEntries)
{
    EXPECT_EQ(FarvenRemarkLines(S("5.00"), S("a:1;b:2;c:3;d:4;e:5;f:6;g:7")),
              QStringList({S("挂号费:5.00元"), S("a:1"), S("b:2"), S("c:3"), S("d:4"), S("e:5")}));
    EXPECT_EQ(FarvenRemarkLines(S(" "), S("诊疗费:10.00元")), QStringList({S("诊疗费:10.00元")}));
    // An insurance number of 0 counts as none, even with blanks around it, so the insured mark is
    // left off.
    EXPECT_EQ(InsuredRecordNo(S("BL501"), S(" 0 ")), S("BL501"));
    EXPECT_EQ(InsuredRecordNo(S("BL501"), S("YB88")), S("BL501(医保)"));
    EXPECT_EQ(ValidityNote(3), S("本单自挂号日起3天内有效！"));
}

// A Chinese character takes two bytes in GBK, so two of them fill 4 of 6 columns and get two
// blanks. Text wider than its column is kept whole.
TEST(SlipRules, PortColumnsCountGbkBytes)
{
    EXPECT_EQ(PadBytes(S("张三"), 6), S("张三  "));
    EXPECT_EQ(PadBytes(S("abcdef"), 4), S("abcdef"));
    EXPECT_EQ(PadBytes({}, 3), S("   "));
}

// ASSERT cannot be used in a function with a result, so a failed open is recorded and the caller
// goes on with an empty text.
QString golden(const char* name)
{
    QFile f(QString::fromUtf8(HIS_GOLDEN_DIR) + u'/' + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

TEST(SlipRules, ThePortTextKeepsItsColumnsAndTheFirstFiveRemarks)
{
    RegistrationSlipValues v;
    fillSlip(v);
    v.gRegSlipRemark = S("挂号费:5.00元;诊疗费:10.00元;诊察费:3.00元;药事费:1.00元;材料费:2.00元;病历本:1.00元;"
                         "急诊费:6.00元");
    v.gRegSlipRecordNo.clear();
    const QByteArray bytes = PortBytes(RegistrationSlipLines(v));
    // The port speaks GBK, one CR LF per line.
    EXPECT_EQ(bytes, text::toGbk(golden("registration_slip_port.txt").replace(S("\n"), S("\r\n"))));

    // Missing pairs print an empty caption and a blank value.
    v.gRegSlipRemark = S("诊疗费:10.00元");
    const QStringList lines = RegistrationSlipLines(v);
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[7], QString(96, u' ') + S("诊疗费:"));
    EXPECT_EQ(lines[9], QString(96, u' '));
    EXPECT_TRUE(lines[8].endsWith(S("  10.00元")));
    EXPECT_TRUE(lines[16].endsWith(S("5.00元") + QString(15, u' ')));
}

class SlipData : public test::EngineDbTest {
protected:
    RegistrationSlipValues registrationSlip; // the record the registration window hands over
    void SetUp() override
    {
        EngineDbTest::SetUp();
        seedRegistration(db());
        fillSlip(registrationSlip);
    }
    void TearDown() override
    {
        session::gParameter.reset();
        EngineDbTest::TearDown();
    }
    // QFile::copy does not overwrite, so a name can be installed once per folder. The ASSERT
    // leaves this helper, not the calling test.
    void install(const char* built, const QString& name)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), libs::libraryPath(name)));
    }
    QStringList calls(const char* file) { return loggedCalls(workstationDir.filePath(QString::fromLatin1(file))); }
};

TEST_F(SlipData, KindNineTakesTheReceiptAndSplitsTheSettlementItems)
{
    RegistrationSlipValues& v = registrationSlip;
    const QString note = RegistrationSlipData(db()).FillLibrarySlip9(v);
    EXPECT_EQ(note, S("(复诊)"));
    EXPECT_EQ(v.gRegSlipFeeText, S("18.00"));
    EXPECT_EQ(v.gRegSlipFeeAmount, S("5.00"));
    EXPECT_EQ(v.gRegSlipOtherAmount, S("10.00"));
    EXPECT_EQ(v.gRegSlipSelfPayTotal, S("3.00"));
    EXPECT_EQ(GuangzhouConsultation(v), S("10.00元")) << "fee text less self-pay less fee";

    // A registration without receipt: zeros, and the slip still prints.
    v.gRegSlipRegNo = S("202612140002");
    // The record still holds the first registration's amounts, so the zeros show that they are
    // overwritten and not left standing.
    EXPECT_EQ(RegistrationSlipData(db()).FillLibrarySlip9(v), QString());
    EXPECT_EQ(v.gRegSlipFeeText, S("0.00"));
    EXPECT_EQ(v.gRegSlipSelfPayTotal, S("0"));
    EXPECT_EQ(GuangzhouConsultation(v), S("0元"));
}

// The bill's 18.00 splits into 5.00, 10.00 and the record book's 3.00. That last part goes into
// the queue text, so the self-pay total, 3.00 under kind nine, is 0.00 here.
TEST_F(SlipData, KindThreeTakesTheBillAndPutsTheRecordBookInPlaceOfTheQueue)
{
    RegistrationSlipValues& v = registrationSlip;
    RegistrationSlipData(db()).FillLibrarySlip3(v, QDate(2026, 12, 14));
    EXPECT_EQ(v.gRegSlipFeeText, S("18.00"));
    EXPECT_EQ(v.gRegSlipDate, S("2026  12  14"));
    EXPECT_EQ(v.gRegSlipFeeAmount, S("5.00"));
    EXPECT_EQ(v.gRegSlipOtherAmount, S("10.00"));
    EXPECT_EQ(v.gRegSlipSelfPayTotal, S("0.00"));
    EXPECT_EQ(v.gRegSlipQueueText, S("病历工本费 :3.00元"));
}

// Registration 202612140002 belongs to 外科 and does not count, which makes 202612140003 the second
// of 内科.
TEST_F(SlipData, TheVisitCountCountsTheDepartmentsRegistrationsOfTheDayUpToThisOne)
{
    RegistrationSlipValues v;
    v.gRegSlipRegNo = S("202612140003");
    v.gRegSlipDeptName = S("内科");
    EXPECT_EQ(RegistrationSlipData(db()).VisitCountText(v), S("今日第2人次"));
    v.gRegSlipRegNo = S("' OR '1'='1");
    EXPECT_EQ(RegistrationSlipData(db()).VisitCountText(v), S("今日第0人次"));
}

// Each hand-over raises the global count by one, whatever number is passed along: the first two
// pass 1 and 2, the third passes a literal 1 and still brings the count to 4.
TEST_F(SlipData, TheLibraryRecordsEverySlipAndTheCountGrows)
{
    install(HIS_PJDY_LIB, S("PJDY.dll"));
    RegistrationSlipValues& v = registrationSlip;
    for (int i = 0; i < 2; ++i) {
        const QString note = RegistrationSlipData(db()).FillLibrarySlip9(v);
        HandSlipToLibrary(v, 9, note, gRegSlipPrintCount);
    }
    RegistrationSlipData(db()).FillLibrarySlip3(v, QDate(2026, 12, 14));
    HandSlipToLibrary(v, 3, {}, 1);
    EXPECT_EQ(gRegSlipPrintCount, 4);
    const QString nine = S("张三|0012345|1001|5.00|10.00|18.00|内科|(复诊)|普通门诊|(上午00012)|李医生|08:30至09:00|2026-12-14|"
                           "202612140001|3.00");
    EXPECT_EQ(calls("PJDY.log"),
              QStringList({S("Print_MZGHD|9|") + nine + S("|1"), S("Print_MZGHD|9|") + nine + S("|2"),
                           S("Print_MZGHD|3|张三|0012345|1001|5.00|10.00|18.00|内科|<null>|<null>|病历工本费 :3.00元|"
                             "李医生|08:30至09:00|2026  12  14|202612140001|0.00|1")}));
}

// A hand-over that throws does not count as a print, so the count stays at 1.
TEST_F(SlipData, AMissingLibraryIsAnErrorForTheCaller)
{
    EXPECT_THROW(HandSlipToLibrary(registrationSlip, 9, {}, 1), std::runtime_error);
    EXPECT_EQ(gRegSlipPrintCount, 1);
}

// The number is trimmed before the lookup. A registration without fees keeps an empty item
// section, while an unknown one gives no text.
TEST_F(SlipData, TheInvoicingTextOfARegistration)
{
    EXPECT_EQ(BuildRegistrationInvoicingText(db(), S(" 202612140001 ")),
              S("<&票据><&票据头>姓名=张三\t门诊号=202612140001\t科室=内科\t专家门诊号=\t保险号=Y501\t医保流水号=YB0001\t"
                "</&票据头><&收费项目>收费项目=A01\t金额=5.00\t收费项目=A02\t金额=10.00\t收费项目=A03\t金额=3.00\t"
                "</&收费项目></&票据>"));
    EXPECT_EQ(BuildRegistrationInvoicingText(db(), S("202612140002")),
              S("<&票据><&票据头>姓名=李四\t门诊号=202612140002\t科室=外科\t专家门诊号=\t保险号=\t医保流水号=\t"
                "</&票据头><&收费项目></&收费项目></&票据>"));
    EXPECT_FALSE(BuildRegistrationInvoicingText(db(), S("209912310001")));
}

TEST_F(SlipData, ARegistrationNotFoundIsNotSentToTheInvoicingSystem)
{
    install(HIS_KPJK_LIB, S("KpJk.dll"));
    session::chargeParameters.invoice.kpLjdlkpxtfs = 1;
    ask.answer(Answer::Ok);
    TransferRegistrationToInvoicingSystem(db(), ask, S("209912310001"), session::loggedInOperator());
    EXPECT_EQ(ask.last().text, S("取得开票所需信息时发生错误!挂号记录不存在"));
    for (const QString& line : calls("KpJk.log"))
        EXPECT_FALSE(line.startsWith(S("PZrPj"))) << line.toStdString();

    TransferRegistrationToInvoicingSystem(db(), ask, RegNo, session::loggedInOperator());
    const QStringList sent = calls("KpJk.log");
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.last().startsWith(S("PZrPj|1|")) && sent.last().contains(S("门诊号=202612140001")))
        << sent.join(u'\n').toStdString();
    EXPECT_EQ(db().queryValue(S("SELECT CGBZ00 FROM SF_ZRKPQK")).toString(), S("1"));
}

// The length sits in one byte, so a text holds at most 255. Two-byte characters stop at 127 of
// them, 254 bytes, as one more would make 256; with a leading single-byte letter the result is 1 +
// 254 = 255.
TEST(ReceiptLibraryTexts, ALongTextIsCutOnAWholeCharacter)
{
    struct Case {
        QString text;
        int bytes;
    };
    for (const Case& c : {Case{QString(200, QChar(0x4E2D)), 254}, Case{QStringLiteral("a") + QString(200, QChar(0x4E2D)), 255},
                          Case{QString(300, u'a'), 255}, Case{QString(), 0}}) {
        const QByteArray t = LengthPrefixedText(c.text);
        // Read as unsigned, because 254 and 255 would be negative in a signed char.
        EXPECT_EQ(int(quint8(t[0])), c.bytes);
        EXPECT_EQ(t.size(), c.bytes + 1);
        EXPECT_FALSE(text::fromGbk(t.mid(1)).contains(QChar::ReplacementCharacter));
    }
}

} // namespace
} // namespace his::slips
