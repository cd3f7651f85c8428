/*
 * Checks the bank terminal exchange at three levels: amount texts, the fixed-width request and
 * reply records, and whole calls through a library copied into the workstation folder. A call
 * works on one byte buffer, the request first and the reply from PosRequestSize on, so a test
 * encodes a request, hands the buffer to CallBankPos and decodes the tail. The log test joins the
 * same two records itself and makes no call. In the call tests the library has to be in place
 * before a sale, while its script can change between sales.
 */
#include "interfaces/engine/BankPos.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {


TEST(PosAmounts, YuanGoOutAsFenDigitsOfTheWidth)
{
    // Yuan times 100, padded on the left to twelve digits: 12.3 is 1230 fen, hence 000000001230. A
    // third decimal is cut, not rounded: 0.456 is 45.6 fen and gives 45. 9999999999.99 fills all
    // twelve digits and is the largest amount that fits.
    const std::pair<const char*, const char*> cases[] = {
        {"12.3", "000000001230"}, {"12", "000000001200"},     {"0.456", "000000000045"}, {"0.01", "000000000001"},
        {"100.50", "000000010050"}, {"99999.99", "000009999999"}, {"9999999999.99", "999999999999"}};
    // A refusal is an empty optional; the replacement text matches no expected digits, so it shows
    // up as a plain mismatch.
    for (const auto& [yuan, fen] : cases)
        EXPECT_EQ(FormatPosAmount(QString::fromLatin1(yuan)).value_or(S("(refused)")), QString::fromLatin1(fen)) << yuan;
    // Too wide for the field, or no amount: refused rather than cut.
    for (const char* refused : {"10000000000.00", "abc", "-1", "", "1.2.3"})
        EXPECT_FALSE(FormatPosAmount(QString::fromLatin1(refused))) << refused;
}

TEST(PosAmounts, FenDigitsComeBackAsExactYuan)
{
    // An empty field counts as zero and gives a bare 0, while a filled one keeps two decimals:
    // 000000000005 is 5 fen, hence 0.05.
    const std::pair<const char*, const char*> cases[] = {{"", "0"},
                                                         {"1250", "12.50"},
                                                         {"000001000000", "10000.00"},
                                                         {"000000000005", "0.05"},
                                                         {"000000000001", "0.01"},
                                                         {"000009999999", "99999.99"}};
    for (const auto& [field, yuan] : cases)
        EXPECT_EQ(ParsePosAmountText(QString::fromLatin1(field)), QString::fromLatin1(yuan)) << field;
    EXPECT_EQ(ParsePosAmount(S("000000010050")), Money::fromFen(10050));
    // Letters spoil the whole field; the leading 12 is not taken as 12 fen.
    EXPECT_FALSE(ParsePosAmount(S("12AB")));
}

// The request holds each value at its offset with binary zeros after it; the reply is read by
// its offsets and trimmed.
TEST(PosRecords, FieldsSitAtTheirOffsets)
{
    PosRequest q;
    q.JYLX00 = S("01");
    q.SKJE00 = S("000000001230");
    q.SKLSH0 = S("000123");
    q.SKZDH0 = S("000456");
    q.CZY000 = S("1001");
    q.KTH000 = S("192.168.100.200");
    const QByteArray bytes = encodePosRequest(q);
    // Fatal on a mismatch, because the slices below rest on this length: the last field starts at
    // 59 and is 15 wide, 59 + 15 = 74.
    ASSERT_EQ(bytes.size(), 74);
    EXPECT_EQ(bytes.mid(0, 2), "01");
    EXPECT_EQ(bytes.mid(2, 12), "000000001230");
    EXPECT_EQ(bytes.mid(14, 6), "000123");
    EXPECT_EQ(bytes.mid(20, 6), "000456");
    EXPECT_EQ(bytes.mid(26, 4), QByteArray(4, '\0'));
    EXPECT_EQ(bytes.mid(44, 15), QByteArray("1001") + QByteArray(11, '\0'));
    // This value fills its 15 bytes exactly, so no zero follows it and decoding has to stop at the
    // field's width.
    EXPECT_EQ(bytes.mid(59, 15), "192.168.100.200");
    const PosRequest back = decodePosRequest(bytes);
    EXPECT_EQ(back.KTH000, q.KTH000);
    EXPECT_EQ(back.SKRQ00, QString());

    QByteArray reply(322, ' ');
    reply.replace(0, 2, "00");
    reply.replace(2, 12, "000000008800");
    reply.replace(70, 12, "RF0000000007");
    // Fields go in by rising offset because replace can change the length: the name is 8 bytes in
    // GBK and takes the place of 16, which would shift a field already written further on.
    reply.replace(88, 16, text::toGbk(S("工商银行")));
    reply.replace(218, 8, text::toGbk(S("无错误")));
    const PosReply a = decodePosReply(reply);
    EXPECT_TRUE(a.approved());
    EXPECT_EQ(a.JYJE00, S("000000008800"));
    EXPECT_EQ(a.XTCKH0, S("RF0000000007"));
    EXPECT_EQ(a.FKHMC0, S("工商银行"));
    EXPECT_EQ(a.CWSM00, S("无错误"));
    EXPECT_EQ(decodePosReply(encodePosReply(a)).XTCKH0, a.XTCKH0);
}

class PosLogTest : public test::EngineTest {};

// A sale logged at 09:05:07 on 1 December 2026: the month's folder, the file named by the time
// and the patient id (never the name), every field in order; codes 03 to 06 write nothing.
TEST_F(PosLogTest, ASaleIsLoggedUnderItsMonthAndTime)
{
    PosRequest q;
    q.JYLX00 = S("00");
    q.SKJE00 = S("000000001230");
    q.CZY000 = S("1001");
    PosReply a;
    a.returnCode = S("00");
    a.JYJE00 = S("000000001230");
    a.XTCKH0 = S("RF0000000001");
    // The last member is request and reply joined, the same layout a call leaves in its buffer.
    PosLogEntry e{S("00"), 4101, S("林小红"), S("收费员"), QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7)),
                  encodePosRequest(q) + encodePosReply(a)};
    const QString file = WritePosLog(workstation::folder(), e);
    // Windows does not allow an ASCII colon in a file name, hence the full-width ones here; the
    // time inside the file keeps plain colons.
    EXPECT_EQ(file, QDir(workstation::folder()).filePath(S("2026年12月Pos交易记录/2026-12-01 09：05：07(4101_消费).txt")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skipping empty parts keeps a final line break from counting as a line.
    const QStringList lines = text::fromGbk(f.readAll()).split(S("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 39);
    EXPECT_EQ(lines[0], S("交易类型=消费"));
    // Just the first character of the name is logged, then a star.
    EXPECT_EQ(lines[1], S("病人姓名=林*"));
    EXPECT_EQ(lines[2], S("病人ID=4101"));
    EXPECT_EQ(lines[4], S("操作日期=2026-12-01"));
    EXPECT_EQ(lines[5], S("操作时间=09:05:07"));
    EXPECT_EQ(lines[7], S("SKJE00(刷卡金额)=12.30"));
    EXPECT_EQ(lines[15], S("返回码=00"));
    EXPECT_EQ(lines[16], S("JYJE00(交易金额)=12.30"));
    EXPECT_EQ(lines[23], S("XTCKH0(系统参考号)=RF0000000001"));
    // A field without a value still gets its line, which keeps the line positions fixed.
    EXPECT_EQ(lines[38], S("CWSM00(错误说明)="));
    for (const char* code : {"03", "04", "05", "06"}) {
        e.code = QString::fromLatin1(code);
        EXPECT_TRUE(WritePosLog(workstation::folder(), e).isEmpty()) << code;
    }
}

// The bank library stand-in in the workstation folder, scripted by its INI file.
class BankPosStandIn : public test::EngineTest {
protected:
    // QFile::copy does not overwrite, so a second install in the same folder would fail.
    void install() { ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_BANK_POS_LIB), libs::libraryPath(S("BankPos.dll")))); }
    void script(const QString& text)
    {
        QFile f(workstationDir.filePath(S("BankPos.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The buffer goes in holding the request alone and comes back with the reply behind it.
    // CallBankPos gives 0 for refused sales too; the refusal stands in the reply's return code.
    PosReply sale(const char* fen)
    {
        PosRequest q;
        q.JYLX00 = S("00");
        q.SKJE00 = QString::fromLatin1(fen);
        q.CZY000 = S("7");
        QByteArray exchange = encodePosRequest(q);
        EXPECT_EQ(CallBankPos(ask, exchange), 0);
        return decodePosReply(exchange.mid(PosRequestSize));
    }
};

TEST_F(BankPosStandIn, ApprovesRefusesTimesOutAndCancelsAsScripted)
{
    install();
    const PosReply approved = sale("000009999999");
    EXPECT_TRUE(approved.approved());
    EXPECT_EQ(ParsePosAmount(approved.JYJE00), Money::fromFen(9999999));
    EXPECT_EQ(approved.MISLSH, S("000001"));
    EXPECT_EQ(approved.XTCKH0, S("RF0000000001"));
    EXPECT_EQ(approved.FKHMC0, S("工商银行"));

    const std::pair<const char*, const char*> failures[] = {
        {"refuse", "余额不足"}, {"timeout", "交易超时"}, {"cancel", "持卡人取消交易"}};
    for (const auto& [result, text] : failures) {
        script(S("[POS]\r\nResult=") + QString::fromLatin1(result) + S("\r\n"));
        const PosReply r = sale("000000000001");
        EXPECT_FALSE(r.approved()) << result;
        EXPECT_EQ(r.CWSM00, S(text));
    }
    QFile calls(workstationDir.filePath(S("BankPos.calls")));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = calls.readAll().split('\n');
    EXPECT_EQ(lines[0], "00|000009999999|||7|");
    // Four sales make four lines, and the split adds an empty piece after the last line break.
    EXPECT_EQ(lines.size(), 5);
}

TEST_F(BankPosStandIn, AMissingLibraryIsToldAndTheReplyLeftAsItWas)
{
    // The reply part is filled with x beforehand, so that a write by the failed call would show.
    QByteArray exchange = encodePosRequest({}) + QByteArray(PosReplySize, 'x');
    ask.answer(Answer::Ok);
    EXPECT_EQ(CallBankPos(ask, exchange), -1);
    EXPECT_EQ(ask.last().text, S("未找到BankPos.dll，请拷贝该文件到应用程序目录下！"));
    EXPECT_EQ(exchange.mid(PosRequestSize), QByteArray(PosReplySize, 'x'));
}

} // namespace
