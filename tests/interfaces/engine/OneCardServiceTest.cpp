// The one-card service's request and reply files and the recycling of a returned hospital card,
// through an in-process card library and through the card library's stand-in.
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/OneCardService.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace his::interfaces {
namespace {

// Card library that lives in the test process. The two answer fields choose success or refusal for
// the service call and for the rewriting of a card, and error texts carry the code so that a case
// can tell which one was shown.
class OneCardLibraryFake : public CardLibrary {
public:
    int answer = 0;
    int rewriteAnswer = 0;
    QStringList rewrites;
    QByteArray reply = "[YKT-JK]\r\nFLAG=1\r\nIDTYPE=01\r\nID=350203198808080024\r\nNAME=陈海燕\r\nSEX=2\r\nCARDNO=JK20260001\r\nDEPTID=350201\r\n";
    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    QString errorString(int code, const QString&, const QString&) override { return S("一卡通错误") + QString::number(code); }
    int cardInfo(const QString&, int, QString&, int&) override { return -1; }
    int oneCardService() override
    {
        // The reply file is written on success only, so after a refusal this library has left no
        // new reply to read.
        if (answer == 0) {
            QFile f(workstation::filePath(S("reply_ykt.txt")));
            if (f.open(QIODevice::WriteOnly))
                f.write(reply);
        }
        return answer;
    }
    int rewriteCard(const QString&, int, const QString&, const QString&, const QString& newNo, const QString& inner) override
    {
        // Number and inner number are kept as one text with a space between, which the recycling
        // case splits again. The call is recorded even when the answer is a failure.
        rewrites << newNo + u' ' + inner;
        return rewriteAnswer;
    }
};

// Answers every message with Ok and keeps only its text, so cases need not queue answers and can
// compare all that was said.
class RecordingAsk : public Ask {
public:
    QStringList told;
    Answer message(const QString&, const QString& text, Icon, Buttons, Answer) override
    {
        told << text;
        return Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

// Gives the raw bytes, since the golden files are compared byte for byte; empty if no request was
// written.
QByteArray requestBytes()
{
    QFile f(workstation::filePath(S("request_ykt.txt")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares with a stored file, or overwrites that file when HIS_REGENERATE_GOLDEN is set. In that
// mode nothing is compared, so a run only proves something with the variable unset. A failed
// ASSERT leaves this helper but not the calling test.
void expectYktGolden(const QByteArray& actual, const char* name)
{
    const QString path = QStringLiteral(HIS_GOLDEN_DIR "/") + QString::fromLatin1(name);
    if (qEnvironmentVariableIsSet("HIS_REGENERATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(actual, in.readAll()) << name << "\n" << text::fromGbk(actual).toStdString();
}

class OneCardServiceTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The reader settings are globals, so slot 0 and the current reader are both set here to
        // the same reader and port.
        gCardReaders[0] = S("MW-RD-UZ");
        gCardReaderPorts[0] = 1;
        gCardReaderPort = 1;
        gCardReaderType = S("MW-RD-UZ");
        setCardLibrary(&library);
    }
    void TearDown() override
    {
        // The registered library is a member of this fixture. It has to be deregistered before the
        // fixture goes away, or the global would keep a dangling pointer.
        setCardLibrary(nullptr);
        resetCardValues();
        EngineDbTest::TearDown();
    }
    // The card number differs from the JK20260001 in the fake's reply, so a changed cardNo proves
    // that the reply was taken over. Name and department are the same in both and cannot show
    // that.
    YktHolder holder()
    {
        YktHolder h;
        h.idType = S("01");
        h.id = S("350203198808080024");
        h.name = S("陈海燕");
        h.sex = S("女");
        h.birth = S("19880808");
        h.address = S("桂花村");
        h.telephone = S("05925550000");
        h.cardNo = S("B1234000042Z");
        h.deptId = S("350201");
        return h;
    }
    void exec(const QString& sql)
    {
        // The statement is committed at once, so the engine call that follows sees the rows and
        // starts without an open save.
        db::SaveScope save(db());
        db().exec(sql);
        save.commit();
    }
    OneCardLibraryFake library;
    RecordingAsk told;
};

// Flag "4" writes no CARDNO line; 女 goes as "2", an empty sex as "3", an identity kind other than
// "01" as "02"; the reply's fields come back.
TEST_F(OneCardServiceTest, RequestFilesAndTheReply)
{
    // The holder goes in as the request and comes back with the reply's fields, which is why each
    // exchange gets its own copy.
    YktHolder read = holder();
    ASSERT_EQ(ExchangeYktCardInfo(told, S("4"), read), 0);
    expectYktGolden(requestBytes(), "request_ykt_flag4.txt");
    EXPECT_EQ(read.cardNo, S("JK20260001"));
    EXPECT_EQ(read.name, S("陈海燕"));
    EXPECT_EQ(read.deptId, S("350201"));

    YktHolder issue = holder();
    // Empty sex and kind "03" take the fallback codes, the counterpart to 女 and "01" in the first
    // request.
    issue.sex.clear();
    issue.idType = S("03");
    issue.cardNo = S("B1234000042Z");
    ASSERT_EQ(ExchangeYktCardInfo(told, S("2"), issue), 0);
    expectYktGolden(requestBytes(), "request_ykt_flag2.txt");
    EXPECT_TRUE(told.told.isEmpty());
}

// A refusal shows the library's text and leaves the fields; without the library file nothing is
// written back and nothing is shown.
TEST_F(OneCardServiceTest, ARefusalAndAMissingLibrary)
{
    library.answer = 7;
    YktHolder h = holder();
    // The library's code is returned unchanged, and its error text is the single message shown.
    EXPECT_EQ(ExchangeYktCardInfo(told, S("1"), h), 7);
    EXPECT_EQ(told.told, QStringList{S("一卡通错误7")});
    EXPECT_EQ(h.cardNo, S("B1234000042Z"));
    setCardLibrary(nullptr);
    // With the fake deregistered and the library file gone, the call has nothing to reach and
    // answers -1.
    QFile::remove(libs::libraryPath(S("ICK_DLL.dll")));
    // Dropping the earlier refusal text lets the next check speak for the second call alone.
    told.told.clear();
    EXPECT_EQ(ExchangeYktCardInfo(told, S("1"), h), -1);
    EXPECT_TRUE(told.told.isEmpty());
    EXPECT_EQ(h.cardNo, S("B1234000042Z"));
}

// The card library's stand-in answers from its [YKT] section and logs each call.
TEST_F(OneCardServiceTest, TheStandInIssuesTheScriptedCard)
{
    setCardLibrary(nullptr);
    // Releases the library before its file is replaced, since a library file in use cannot be
    // deleted on Windows.
    releaseCardLibrary();
    const QString target = libs::libraryPath(S("ICK_DLL.dll"));
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(S(HIS_CARD_LIB), target));
    QFile ini(workstation::filePath(S("ICK_DLL.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Only the card number and the department are scripted, so the name expected below is the one
    // the holder was sent with.
    ini.write(S("[YKT]\r\nCardNo=JK20269999\r\nDeptId=350299\r\n").toUtf8());
    ini.close();
    YktHolder h = holder();
    ASSERT_EQ(ExchangeYktCardInfo(told, S("1"), h), 0);
    EXPECT_EQ(h.cardNo, S("JK20269999"));
    EXPECT_EQ(h.deptId, S("350299"));
    EXPECT_EQ(h.name, S("陈海燕"));
    QFile log(workstation::filePath(S("ICK_DLL.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("ykt 1 JK20269999"));
    releaseCardLibrary();
}

// Recycling: silent while switched off; a card that is not void or returned is refused; a returned
// card is rewritten and stocked again under its new number.
TEST_F(OneCardServiceTest, ReturnedCardsAreRecycled)
{
    // The two cards differ in ZT0000: the one with 2 is refused, the one with 4 can be recycled.
    exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, SFDM00, ZT0000, ICKLB0, BRID00) VALUES "
           "('66910002', 'IN0002', '66910002', 'M1', '990002', '2', '0', 7), "
           "('66910004', 'IN0004', '66910004', 'M1', '990002', '4', '0', 8)"));
    EXPECT_FALSE(RecycleIcCard(told, db(), S("66910004"), 1001));
    EXPECT_TRUE(told.told.isEmpty()) << "IC_ICKZDHSXK is not Y: nothing is said";
    EXPECT_TRUE(library.rewrites.isEmpty());
    // The switch is added between two calls in the same case, so it has to be looked up again at
    // the second call.
    exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_ICKZDHSXK', 'Y', '999')"));
    EXPECT_FALSE(RecycleIcCard(told, db(), S("66910002"), 1001));
    EXPECT_EQ(told.told, QStringList{S("在数据库中不存在此IC卡,请插入需要回收的卡。")});
    // The rewriting fails although the card itself is acceptable. No row with ZT0000 0 may then
    // exist, or the stock would list a number that is on no card.
    library.rewriteAnswer = 5;
    told.told.clear();
    EXPECT_FALSE(RecycleIcCard(told, db(), S("66910004"), 1001));
    EXPECT_EQ(told.told, QStringList{S("一卡通错误5")});
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ZT0000 = '0'")).toInt(), 0);
    library.rewriteAnswer = 0;
    // The failed attempt was recorded too, so the list is emptied before exactly one rewriting is
    // expected.
    library.rewrites.clear();
    told.told.clear();
    ASSERT_TRUE(RecycleIcCard(told, db(), S("66910004"), 1001));
    ASSERT_EQ(library.rewrites.size(), 1);
    // The new number is made up by the engine; the case takes it from the recorded rewriting and
    // uses it as the key for the new row.
    const QString newNo = library.rewrites.first().section(u' ', 0, 0);
    EXPECT_TRUE(newNo.startsWith(S("HS"))) << newNo.toStdString();
    EXPECT_EQ(library.rewrites.first().section(u' ', 1), S("IN0004"));
    // The new row takes over the inner number and SFDM00 of the old one, but starts with ZT0000 0
    // and without a patient.
    const db::Row card = db().query(S("SELECT ICKNBH, KMH000, ZT0000, SFDM00, BRID00 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), newNo}}).first();
    EXPECT_EQ(card.str(u"ICKNBH"), S("IN0004"));
    EXPECT_EQ(card.str(u"ZT0000"), S("0"));
    EXPECT_EQ(card.str(u"SFDM00"), S("990002"));
    EXPECT_TRUE(card.isNull(u"BRID00"));
    EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = '66910004'")).toString(), S("4")) << "the old row keeps its history";
    // Neither the refusals nor the success may leave a save open on the connection.
    EXPECT_FALSE(db().inSave());
}

} // namespace
} // namespace his::interfaces
