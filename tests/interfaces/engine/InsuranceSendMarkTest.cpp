/*
 * Follows a send mark from its writing to its end: left pending, put to the cashier, recorded in
 * BM_YBYCJL and moved aside, or cleared by a finished reply. The fixture points the exchange
 * folder into the workstation directory and switches marks on, both through session globals that
 * the engine functions read. A case queues its answer on ask before it calls the check, because
 * the box is answered during that call. Results are then read back from the folder, the table and
 * the last box shown.
 */
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {


// The marks in a real exchange folder of the test's workstation.
class InsuranceSendMarkTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        folder = QDir(workstationDir.path()).filePath(S("ybjk"));
        session::loginIni.insuranceClient.exchangeDir = folder;
        session::chargeParameters.insurance.sendMarkEnabled = S("Y");
    }
    void TearDown() override
    {
        EngineDbTest::TearDown();
    }
    // Only the total and the name vary between cases. The fixed arguments come back from the
    // request file as brid00 11, ybkh00 440100000001, cfxms0 3, czlb00 1 and fsczy0 7.
    void mark(const QString& total = S("125.50"), const QString& name = S("张三"))
    {
        WriteInsuranceSendMark(db(), S("11"), name, S("440100000001"), S("3"), total, S("1"), S("7"));
    }
    // Sorting by name gives a fixed order, so a case can compare the whole list: the .ini file
    // comes before the .txt file of the same record.
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QString file(const QString& name) const
    {
        // A file that cannot be opened reads as empty text, so a missing log shows up as a failed
        // comparison in the calling case.
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }
    qint64 records() { return db().queryValue(S("SELECT COUNT(*) FROM BM_YBYCJL")).toInt(); }

    QString folder;
};

TEST_F(InsuranceSendMarkTest, AMarkHoldsTheNineValuesInTheirSections)
{
    mark();
    const ini::IniFile f(QDir(folder).filePath(S("request_ycjl.ini")));
    // The sending day is compared with a fixed text, so this case holds only while the test
    // environment supplies 20261214 as the current date.
    const std::pair<const char*, const char*> expected[] = {
        {"BRXX/brid00", "11"}, {"BRXX/brxm00", "张三"}, {"BRXX/ybkh00", "440100000001"}, {"BRXX/czlb00", "1"},
        {"CFXX/cfxms0", "3"},  {"CFXX/hjje00", "125.50"}, {"CFXX/fsczy0", "7"},        {"CFXX/fsrq00", "20261214"}};
    for (const auto& [key, value] : expected) {
        // The part before the slash is the section and the part after it the key: "BRXX/brid00"
        // reads brid00 from [BRXX].
        const QStringList k = S(key).split(u'/');
        EXPECT_EQ(f.readString(k[0], k[1]), S(value)) << key;
    }
    // The time of sending is the ninth value; it has no fixed expectation, so it only has to be
    // present.
    EXPECT_FALSE(f.readString(S("CFXX"), S("fssj00")).isEmpty());
    EXPECT_TRUE(InsuranceSendMarkPending());
}

TEST_F(InsuranceSendMarkTest, NoMarkPassesAtOnce)
{
    // No answer is queued here, as a pass without a mark must not open a box.
    EXPECT_TRUE(CheckInsuranceSendMark(ask, db(), 9));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(InsuranceSendMarkTest, AConfirmedMarkIsRecordedAndMovedAsideUnderItsRecordId)
{
    mark();
    // An empty companion text file is enough to show that both request files are moved, not just
    // the .ini.
    QFile copy(QDir(folder).filePath(S("request_ycjl.txt")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    ask.answer(Answer::Yes);
    EXPECT_TRUE(CheckInsuranceSendMark(ask, db(), 9));
    EXPECT_EQ(ask.last().caption, S("提示"));
    // The text is checked by its start and its end because the sending time stands between them.
    EXPECT_TRUE(ask.last().text.startsWith(S("病人“张三”(医保卡号:440100000001)在20261214 ")));
    EXPECT_TRUE(ask.last().text.endsWith(
        S("发给医保\r总金额为“125.50”的收费记录,而本院未收取该费用,请确认医保端已退该费用！要继续吗？")));
    const db::ResultSet rows = db().query(S("SELECT * FROM BM_YBYCJL"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().str(u"JLID00"), S("00000001"));
    EXPECT_EQ(rows.first().money(u"HJJE00"), Money::parse(S("125.50")).value());
    // The 9 handed to the check lands in CLCZY0, apart from the 7 that the mark carries as its
    // sender.
    EXPECT_EQ(rows.first().integer(u"CLCZY0"), 9);
    // The record id is put before the extension, so JLID00 00000001 turns request_ycjl.ini into
    // request_ycjl00000001.ini. The plain name is then free for the next mark.
    EXPECT_EQ(files(), (QStringList{S("request_ycjl00000001.ini"), S("request_ycjl00000001.txt")}));
    EXPECT_FALSE(InsuranceSendMarkPending());
}

TEST_F(InsuranceSendMarkTest, ADeclinedMarkStopsAndStays)
{
    mark();
    ask.answer(Answer::No);
    // Declining leaves both sides as they were: no row is written and the file keeps its name.
    EXPECT_FALSE(CheckInsuranceSendMark(ask, db(), 9));
    EXPECT_EQ(records(), 0);
    EXPECT_TRUE(files().contains(S("request_ycjl.ini")));
}

// An empty amount or a name with a quote is bound: the mark is recorded, never blocking the desk.
TEST_F(InsuranceSendMarkTest, OddMarkValuesAreBoundAndRecorded)
{
    const std::pair<const char*, const char*> cases[] = {{"", "张三"}, {"abc", "O'Brien"}, {"1,2", "x'); DROP TABLE BM_YBYCJL;--"}};
    int n = 0;
    for (const auto& [total, name] : cases) {
        // Each round can write a new mark under the plain name because the round before had its
        // mark moved aside.
        mark(S(total), S(name));
        ask.answer(Answer::Yes);
        EXPECT_TRUE(CheckInsuranceSendMark(ask, db(), 9)) << total;
        ++n;
        EXPECT_EQ(records(), n);
    }
    // The empty amount must arrive as NULL, not as zero.
    EXPECT_TRUE(db().queryValue(S("SELECT HJJE00 FROM BM_YBYCJL WHERE JLID00 = '00000001'")).isNull());
    EXPECT_EQ(db().queryValue(S("SELECT BRXM00 FROM BM_YBYCJL WHERE JLID00 = '00000002'")).toString(), S("O'Brien"));
}

// A mark the insurer settled is reversed first; a reversal that fails keeps it and stops.
TEST_F(InsuranceSendMarkTest, ASettledMarkIsReversedBeforeItIsRecorded)
{
    mark();
    // The held document number is what makes the mark count as settled, and it reaches the
    // reversal callback as m.docNo.
    HoldInsuranceSendMarkDocNo(S("DJ000007"));
    session::chargeParameters.insurance.sendMarkEnabled = S("N");
    EXPECT_TRUE(InsuranceSendMarkPending()) << "a settled mark counts with marks off";
    QStringList reversed;
    ask.answer(Answer::Ok);
    // The callback answers false, so the check shows its notice and returns false with the mark
    // still in place. The second check below therefore finds the same mark and calls its callback
    // with the same number.
    EXPECT_FALSE(CheckInsuranceSendMark(ask, db(), 9, [&](const InsuranceSendMark& m) {
        reversed << m.docNo;
        return false;
    }));
    EXPECT_EQ(ask.last().text, S("医保费用已被收过，请登陆医保端程序进行退费操作！ "));
    EXPECT_TRUE(files().contains(S("request_ycjl.ini")));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(CheckInsuranceSendMark(ask, db(), 9, [&](const InsuranceSendMark& m) {
        reversed << m.docNo;
        return true;
    }));
    EXPECT_EQ(reversed, (QStringList{S("DJ000007"), S("DJ000007")}));
    EXPECT_EQ(records(), 1);
}

TEST_F(InsuranceSendMarkTest, TheDailyLogHasTheSendingAndFinishingLines)
{
    session::chargeParameters.interfaces.insSendMarkDailyLog = S("Y");
    mark();
    InsuranceReply finished;
    finished.name = S(" 张三 ");
    finished.cardNo = S("440100000001");
    finished.fundPaid = Money::fromYuan(50);
    finished.accountPaid = Money::fromYuan(30);
    // The finishing line adds the three parts: 50 + 30 + 20.5 gives HJJE00=100.5, without a
    // trailing zero. The sending line keeps the total as it was passed, 125.50.
    finished.selfPaid = *Money::parse(S("20.5"));
    ClearInsuranceSendMark(db(), finished);
    const QStringList lines = file(S("20261214.txt")).split(S("\r\n"), Qt::SkipEmptyParts);
    // Six lines come from the sending (four values, the time, request=True) and five from the
    // finishing. The line at index 9 is not compared.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{S("BRXM00=张三"), S("BRID00=11"), S("YBKH00=440100000001"), S("HJJE00=125.50")}));
    EXPECT_TRUE(lines[4].startsWith(S("TIME00=20261214")));
    EXPECT_EQ(lines[5], S("request=True"));
    EXPECT_EQ(lines.mid(6, 3), (QStringList{S("BRXM00=张三"), S("YBKH00=440100000001"), S("HJJE00=100.5")}));
    EXPECT_EQ(lines[10], S("reply=True"));
    EXPECT_FALSE(files().contains(S("request_ycjl.ini")));
}

} // namespace
