// The identity-card reader and the citizen-card service, each through its stand-in library in the
// workstation folder, scripted by its INI file.
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/IdentityCards.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {


void install(const char* windowsName, const char* built)
{
    const QString target = libs::libraryPath(S(windowsName));
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(S(built), target));
}

void script(const char* file, const QString& text)
{
    QFile f(workstation::filePath(S(file)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString logOf(const char* file)
{
    QFile f(workstation::filePath(S(file)));
    return f.open(QIODevice::ReadOnly) ? text::fromGbk(f.readAll()) : QString();
}

const QString IdentityHolder = S("[HOLDER]\r\nName=李明\r\nSex=男\r\nNation=汉\r\nBirthday=19900215\r\nIDCode=440101199002150011\r\n"
                         "Address=芸台省岚舟市东大街1号\r\nDepartment=岚舟市公安局\r\nStartDate=20200101\r\nEndDate=20400101\r\n"
                         "PhotoColor=FF0000\r\n");

using IdCardTest = test::EngineTest;

// A card on the reader fills the record and its photo (a bitmap) stays in memory.
TEST_F(IdCardTest, ACardFillsTheHolderAndPhoto)
{
    install("termb.dll", HIS_TERMB_LIB);
    script("termb.ini", IdentityHolder);
    const IdCardRead read = ReadIdCard(1);
    ASSERT_TRUE(read.read());
    const TIcdInfo& card = read.holder;
    EXPECT_EQ(card.name, S("李明"));
    EXPECT_EQ(card.sex, S("男"));
    EXPECT_EQ(card.birthDate, S("19900215"));
    EXPECT_EQ(card.idNo, S("440101199002150011"));
    EXPECT_EQ(card.address, S("芸台省岚舟市东大街1号"));
    EXPECT_EQ(card.validTo, S("20400101"));
    EXPECT_TRUE(card.photo.startsWith("BM"));
    EXPECT_FALSE(QFile::exists(workstation::filePath(S("photo_ls.bmp")))) << "no photo in the program folder";
}

// A port that does not open and a reader without a card: the error text and no holder; without
// the library nothing is read.
TEST_F(IdCardTest, FailuresGiveTheirReasonAndNoHolder)
{
    install("termb.dll", HIS_TERMB_LIB);
    script("termb.ini", IdentityHolder);
    ASSERT_TRUE(ReadIdCard(1).read());
    struct Case {
        const char* name;
        QString ini;
        const char* error;
    } cases[] = {
        {"port", S("[READER]\r\nPort=2\r\n") + IdentityHolder, "窜口打开失败"},
        {"no card", S("[READER]\r\nCard=0\r\n") + IdentityHolder, "读取失败，请检查卡片是否正确放置"},
    };
    for (const Case& c : cases) {
        script("termb.ini", c.ini);
        const IdCardRead read = ReadIdCard(1);
        EXPECT_FALSE(read.read()) << c.name;
        EXPECT_EQ(read.error, S(c.error)) << c.name;
        EXPECT_EQ(read.holder.name, QString()) << c.name;
    }
    QFile::remove(libs::libraryPath(S("termb.dll")));
    EXPECT_FALSE(LoadIdCardReaderDll());
    EXPECT_FALSE(ReadIdCard(1).read());
}

// The check at parameter loading: only with the reader switched on and its port opening.
TEST_F(IdCardTest, TheReaderCheck)
{
    install("termb.dll", HIS_TERMB_LIB);
    script("termb.ini", S("[READER]\r\nPort=3\r\n"));
    session::gUseIdCardReader = S("N");
    EXPECT_FALSE(CheckIdCardReader());
    session::gUseIdCardReader = S("Y");
    session::gIdCardReaderPort = 1;
    EXPECT_FALSE(CheckIdCardReader());
    session::gIdCardReaderPort = 3;
    EXPECT_TRUE(CheckIdCardReader());
}

class CitizenCardTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, BRZJBH) VALUES (77, '周红', '女', '19880808', '440101198808080022')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('66917777', 77, '1')"));
        seed.commit();
    }
    QString mark() { return db().queryValue(S("SELECT SCBZ00 FROM IC_YHXX00 WHERE ICKH00 = '66917777'")).toString(); }
};

// Registration and change through the service mark the card; a refusal is shown (a change's with
// the holder), a missing library is a failure, and a card not in the register sends nothing.
TEST_F(CitizenCardTest, UploadsAreMarkedOnTheCard)
{
    ask.answer(Answer::Ok);
    EXPECT_FALSE(SubmitCitizenInfo(ask, db(), S("66917777"), 0));
    EXPECT_EQ(mark(), S("0")) << "no library: nothing sent, marked for a retry";

    install("SMK_DLL.dll", HIS_SMK_LIB);
    script("SMK_DLL.ini", S("[ANSWERS]\r\nRegister=ok\r\nChange=error:holder unknown\r\n"));
    EXPECT_TRUE(SubmitCitizenInfo(ask, db(), S("66917777"), 0));
    EXPECT_EQ(mark(), S("1"));
    EXPECT_TRUE(logOf("SMK_DLL.log").contains(S("pWebRegister|66917777|周红|2|19880808|")));

    ask.answer(Answer::Ok);
    EXPECT_FALSE(SubmitCitizenInfo(ask, db(), S("66917777"), 1));
    EXPECT_EQ(mark(), S("3"));
    EXPECT_EQ(ask.last().text, S("error:holder unknown(病人姓名:周红;就诊卡号：66917777);"));

    EXPECT_TRUE(SubmitCitizenInfo(ask, db(), S("NOSUCHCARD"), 0));
    EXPECT_TRUE(SubmitCitizenInfo(ask, db(), S("66917777"), 2));
}

// The health card's new number, the temporary id and a holder's data.
TEST_F(CitizenCardTest, TheServiceCalls)
{
    EXPECT_TRUE(CallSmkPWebChangeSSID(S("123"), QString()).refused()) << "no library";
    install("SMK_DLL.dll", HIS_SMK_LIB);
    script("SMK_DLL.ini", S("[ANSWERS]\r\nNewCardNo=JM9990001\r\nBuildTSID=T12345\r\n[HOLDER]\r\nF1=JM1\r\nF2=周红\r\n"));
    const CitizenAnswer renumbered = CallSmkPWebChangeSSID(S("0001"), QString());
    EXPECT_FALSE(renumbered.refused());
    EXPECT_EQ(renumbered.text, S("JM9990001"));
    EXPECT_EQ(CallSmkPWebBuildTSID(S("100001")).text, S("T12345"));
    QStringList fields;
    EXPECT_FALSE(CallSmkPWebGetFullBrxx(S("JM1"), fields).refused());
    ASSERT_EQ(fields.size(), 15);
    EXPECT_EQ(fields[1], S("周红"));
}

} // namespace
