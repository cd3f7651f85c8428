// The citizen-card window's new patient: the checks at their edges, the birth-date text, the
// known-patient look-up, formal, temporary and outside cards with their stock rows, the deposit
// kinds, and a temporary card written once across a save that failed.
#include "cards/engine/CitizenCardIssue.h"
#include "interfaces/engine/CardLibrary.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>

namespace his::cards {
namespace {

// The one-card service writing the temporary card sent; `fail` answers with an error code.
class CitizenServiceFake : public interfaces::CardLibrary {
public:
    int calls = 0;
    int fail = 0;
    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    QString errorString(int code, const QString&, const QString&) override { return S("错误") + QString::number(code); }
    int cardInfo(const QString&, int, QString&, int&) override { return -1; }
    int oneCardService() override
    {
        ++calls;
        if (fail != 0)
            return fail;
        const ini::IniFile request(workstation::filePath(S("request_ykt.txt")));
        QFile reply(workstation::filePath(S("reply_ykt.txt")));
        if (!reply.open(QIODevice::WriteOnly))
            return 9;
        reply.write(S("[YKT-JK]\r\nFLAG=2\r\nCARDNO=%1\r\nDEPTID=350277\r\nNAME=%2\r\n")
                        .arg(request.readString(S("YKT-JK"), S("CARDNO")).trimmed(), request.readString(S("YKT-JK"), S("NAME")))
                        .toUtf8());
        return 0;
    }
};

class CitizenReaderFake : public HealthCardDesk {
public:
    QString card, inner;
    bool readCard(QString& cardNo, QString& innerNo) override
    {
        cardNo = card;
        innerNo = inner;
        return !card.isEmpty();
    }
};

class CitizenQuietAsk : public Ask {
public:
    QStringList told;
    bool yes = true;
    Answer message(const QString&, const QString& text, Icon, Buttons, Answer) override
    {
        told << text;
        return yes ? Answer::Yes : Answer::No;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

class CitizenCardIssueTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        session::gOperatorId = 1001;
        session::gOperatorName = S("王收费");
        session::gDepartmentId = 101;
        interfaces::setCardLibrary(&service);
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (990002, '诊疗卡', 0), (990001, '病历工本费', 1)"));
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_BLGBFSFXMBH', '990001', '999')"));
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '7', '0000007', '0000001', '0000999')"));
        // Blank hospital cards in stock, and one already given out.
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, ZT0000, ICKLB0, KLDH00) VALUES "
                    "('66910001', 'N1', '0', '0', 'PT'), ('66910002', 'N2', '0', '0', 'PT'), ('66910003', 'N3', '0', '0', 'PT'), "
                    "('66910004', 'N4', '0', '0', 'PT'), ('66910009', 'N9', '1', '0', 'PT')"));
        save.commit();
        settings.card.institutionCode = S("3502001234");
        settings.card.hospitalId = S("350201");
        settings.card.cardFeeItem = 990002;
        settings.card.healthCardPrefix = S("SMK");
        settings.card.healthCardPrefixLen = 3;
        settings.writeTemporary = true;
    }
    void TearDown() override
    {
        interfaces::setCardLibrary(nullptr);
        EngineDbTest::TearDown();
    }
    CitizenCardForm patient(HealthCardKind kind = HealthCardKind::Formal)
    {
        CitizenCardForm c;
        c.card.kind = kind;
        c.birthText = S("19880808");
        CardIssueForm& f = c.card.base;
        f.name = S("林晓梅");
        f.sex = S("女");
        f.birthDate = QDate(1988, 8, 8);
        f.recordNo = S("SMK0001");
        f.certNo = S("350203198808080021");
        f.accountClass = S("门诊预交金");
        f.deposit = S("50");
        f.recordBookFee = false;
        f.province = S("芸台省");
        f.detail = S("桂花村");
        c.card.age = S("38");
        c.card.accountClasses = QStringList{S("门诊预交金")};
        return c;
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toInt(); }
    CitizenCardOutcome issue(CitizenCardForm& c) { return IssueCitizenCard(db(), ask2, reader, settings, c, session::loggedInOperator()); }

    CitizenServiceFake service;
    CitizenReaderFake reader;
    CitizenQuietAsk ask2;
    CitizenCardSettings settings;
};

TEST_F(CitizenCardIssueTest, ChecksAtTheirEdges)
{
    struct Case {
        const char* name;
        std::function<void(CitizenCardForm&, CitizenCardSettings&)> change;
        const char* text;   // empty: passes
        const char* focus;
    } cases[] = {
        {"limit exact", [](auto&, auto& s) { s.card.depositLimit = Money::fromYuan(50); }, "", ""},
        {"limit one cent over", [](auto& c, auto& s) { s.card.depositLimit = Money::fromYuan(50); c.card.base.deposit = S("50.01"); },
         "交入的预交金超过限额,请重新输入!", "edYJJE00"},
        {"book fee 0.99", [](auto& c, auto&) { c.card.base.recordBookFee = true; c.card.base.deposit = S("0.99"); },
         "请先交足够的预交金额后,再进行本操作!", "edYJJE00"},
        {"book fee 1.00", [](auto& c, auto&) { c.card.base.recordBookFee = true; c.card.base.deposit = S("1.00"); }, "", ""},
        {"contact at 14", [](auto& c, auto& s) { s.contactForMinors = true; c.card.age = S("14"); }, "联系人姓名不能为空！请重新输入", "edBRLXXM"},
        {"contact at 15", [](auto& c, auto& s) { s.contactForMinors = true; c.card.age = S("15"); }, "", ""},
        {"contact at 14 given", [](auto& c, auto& s) { s.contactForMinors = true; c.card.age = S("14"); c.card.base.contactName = S("林父"); }, "", ""},
        {"birth text blank", [](auto& c, auto&) { c.birthText.clear(); }, "出生日期不能为空！请重新输入", "edBRCSRQ"},
        {"YN without town", [](auto& c, auto& s) { s.addressRule = S("YN"); c.card.base.city = S("思明区"); c.card.base.homePhone = S("5551234"); },
         "病人详细地址和家庭电话不能为空！,请重新输入!", "edBRDZZ0"},
        {"YN complete", [](auto& c, auto& s) {
             s.addressRule = S("YN");
             c.card.base.city = S("思明区");
             c.card.base.town = S("鹭江街道");
             c.card.base.homePhone = S("5551234");
         }, "", ""},
        {"required captions", [](auto& c, auto&) { c.requiredEmpty = S(" 证件号码, 联系电话,"); }, " 证件号码, 联系电话,  不能为空，请重新输入!", ""},
        {"bank card without number", [](auto& c, auto&) { c.card.base.payKind = PayKind::BankCard; }, "请输入银行交易单号", "edZPH000"},
        {"account class not loaded", [](auto& c, auto&) { c.card.base.accountClass = S("住院"); }, "请所输入的不是有效的账户类别,请重新输入!", "edJFLBMC"},
    };
    for (const Case& c : cases) {
        CitizenCardForm f = patient();
        CitizenCardSettings s = settings;
        c.change(f, s);
        const CheckOutcome o = CheckCitizenCardIssue(db(), s, f);
        EXPECT_EQ(o.passed, QString::fromUtf8(c.text).isEmpty()) << c.name;
        EXPECT_EQ(o.text, S(c.text)) << c.name;
        EXPECT_EQ(o.focus, S(c.focus)) << c.name;
    }
}

TEST_F(CitizenCardIssueTest, BirthDateTexts)
{
    const QDate today(2026, 12, 16);
    struct Case {
        const char* text;
        bool valid;
        const char* message;
    } cases[] = {
        {"", false, ""},
        {"1988080", false, "出生日期格式为:YYYYMMDD 长度为8位！"},
        {"1988", false, "出生日期格式为:YYYYMMDD 长度为8位！"},
        {"20230231", false, "出生日期非法,请重新输入！"},
        {"20261217", false, "出生日期不能大于当前日期,请重新输入！"},
        {"20261216", true, ""},
        {"19880808", true, ""},
    };
    for (const Case& c : cases) {
        const BirthTextCheck check = CheckBirthDateText(S(c.text), today);
        EXPECT_EQ(check.valid, c.valid) << c.text;
        EXPECT_EQ(check.message, S(c.message)) << c.text;
    }
    EXPECT_EQ(CheckBirthDateText(S("19880808"), today).date, QDate(1988, 8, 8));
}

// A holder of a valid card is found by the start of his name, his sex and, when typed, his
// identity number; a typed "%" or "_" matches only itself.
TEST_F(CitizenCardIssueTest, KnownPatients)
{
    db::SaveScope save(db());
    db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRZJBH) VALUES "
                "(880001, 'K1', '陈海燕', '女', '350203198808080024'), (880002, 'K2', '吴明', '男', NULL)"));
    db().exec(S("UPDATE IC_YHXX00 SET BRID00 = 880001 WHERE ICKH00 = '66910009'"));
    db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ZT0000, ICKLB0, BRID00) VALUES ('66910010', '2', '0', 880002)"));
    save.commit();
    struct Case {
        const char *name, *sex, *cert;
        bool known;
    } cases[] = {
        {"陈", "女", "", true},
        {"陈海燕", "女", "350203198808080024", true},
        {"陈海燕", "女", "350203198808080000", false},
        {"陈海燕", "男", "", false},
        {"%", "女", "", false},
        {"陈_燕", "女", "", false},
        {"吴明", "男", "", false},   // his card is lost
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasKnownCitizenPatient(db(), S(c.name), S(c.sex), S(c.cert)), c.known) << c.name << c.cert;
}

// A formal card must be a blank card of the stock; the patient, card, account and deposit are
// saved together, by cash, transfer or bank card.
TEST_F(CitizenCardIssueTest, FormalCardsAndDepositKinds)
{
    reader.card = S("66919999");
    CitizenCardForm missing = patient();
    CitizenCardOutcome out = issue(missing);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.warning, S("该卡未入库登记或是院外卡，请确认后再操作！"));
    reader.card = S("66910009");
    CitizenCardForm used = patient();
    out = issue(used);
    EXPECT_EQ(out.warning, S("该卡不是空白卡，不能建卡登记！"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_BRXXB0")), 0);

    struct Case {
        const char* card;
        PayKind kind;
        const char* payName;
    } cases[] = {{"66910001", PayKind::Cash, "现金"}, {"66910002", PayKind::Transfer, "转账"}, {"66910003", PayKind::BankCard, "银行卡"}};
    int n = 0;
    for (const Case& c : cases) {
        reader.card = S(c.card);
        CitizenCardForm f = patient();
        f.card.base.name = S("正式卡病人") + QString::number(n);
        f.card.base.recordNo = S("SMKF") + QString::number(n++);
        f.card.base.payKind = c.kind;
        f.card.base.accountNo = S("ZP001");
        f.card.base.bank = S("工商银行");
        f.card.base.transferUnit = S("鹭岛公司");
        ASSERT_TRUE(CheckCitizenCardIssue(db(), settings, f).passed) << c.card;
        out = issue(f);
        ASSERT_TRUE(out.save.saved) << c.card << out.save.message.toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), S(c.card)}}).toString(), S("1"));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), out.save.patientId}})
                      .toMoney()
                      .toString(2),
                  S("50.00"))
            << c.card;
        EXPECT_EQ(db().queryValue(S("SELECT ZFFSMC FROM SF_BRJFB0 WHERE BRID00 = :b"), {{S("b"), out.save.patientId}}).toString().trimmed(),
                  S(c.payName));
    }
    EXPECT_EQ(service.calls, 0) << "formal cards are not written by the service";
}

// A temporary card is written through the service, and its number is stocked with "B" in the
// save; a refused write saves nothing; a save that fails after the write leaves the card to the
// next save, which does not write again.
TEST_F(CitizenCardIssueTest, TemporaryCardsAreWrittenOnce)
{
    service.fail = 7;
    CitizenCardForm refused = patient(HealthCardKind::Temporary);
    refused.card.healthCardNo = S("B1234000001Z");
    reader.card = S("B1234000001Z");
    CitizenCardOutcome out = issue(refused);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.warning, S("写卡失败"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = 'B1234000001Z'")), 0);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YKTFK0")), 0);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_BRXXB0")), 0);

    service.fail = 0;
    service.calls = 0;
    {
        db::SaveScope s(db());
        s.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (990001, 'SMK0001', '占用')"));
        s.commit();
    }
    CitizenCardForm first = patient(HealthCardKind::Temporary);
    first.card.healthCardNo = S("B1234000002Z");
    reader.card = S("B1234000002Z");
    out = issue(first);
    EXPECT_FALSE(out.save.saved);
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YKTFK0 WHERE ICKH00 = 'B1234000002Z' AND FLAG00 = '2'")), 1);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = 'B1234000002Z'")), 0) << "no stock row left pending";
    ASSERT_FALSE(ask2.told.isEmpty());
    EXPECT_TRUE(ask2.told.last().contains(S("再次保存时将使用该卡"))) << ask2.told.last().toStdString();

    CitizenCardForm again = patient(HealthCardKind::Temporary);
    again.card.base.recordNo = S("SMK0002");
    again.card.healthCardNo = S("B1234000003Z");
    out = issue(again);
    ASSERT_TRUE(out.save.saved) << out.save.message.toStdString();
    EXPECT_EQ(service.calls, 1) << "the card is not written twice";
    EXPECT_EQ(again.card.healthCardNo, S("B1234000002Z"));
    EXPECT_EQ(again.issuerCode, S("350277"));
    const db::Row card = db().query(S("SELECT ICKNBH, KMH000, ZT0000, KLDH00, SFDM00, BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'B1234000002Z'")).first();
    EXPECT_EQ(card.str(u"KMH000"), S("B1234000002Z"));
    EXPECT_EQ(card.str(u"ICKNBH"), S("B1234000002Z"));
    EXPECT_EQ(card.str(u"KLDH00"), S("YB-MMRK"));
    EXPECT_EQ(card.str(u"SFDM00"), S("990002"));
    EXPECT_EQ(card.str(u"ZT0000"), S("1"));
    EXPECT_EQ(card.integer(u"BRID00"), out.save.patientId);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YKTFK0")), 0);
}

// An outside card not in stock is stocked with "8" and kind "YB-MMRK" in the save, its face the
// shown citizen number; without a shown number, or when not blank, it is refused.
TEST_F(CitizenCardIssueTest, OutsideCards)
{
    CitizenCardForm blank = patient(HealthCardKind::Outside);
    reader.card = S("SMK0001");
    reader.inner = S("CHIP1");
    CitizenCardOutcome out = issue(blank);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.warning, S("未从数据中心读取病人信息,请检查网络或联系管理员！"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = 'SMK0001'")), 0);

    CitizenCardForm o = patient(HealthCardKind::Outside);
    o.card.healthCardNo = S("SMK0001");
    out = issue(o);
    ASSERT_TRUE(out.save.saved) << out.save.message.toStdString();
    const db::Row card = db().query(S("SELECT ICKNBH, KMH000, ZT0000, KLDH00, BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'SMK0001'")).first();
    EXPECT_EQ(card.str(u"ICKNBH"), S("CHIP1"));
    EXPECT_EQ(card.str(u"KMH000"), S("SMK0001"));
    EXPECT_EQ(card.str(u"KLDH00"), S("YB-MMRK"));
    EXPECT_EQ(card.str(u"ZT0000"), S("1"));
    EXPECT_EQ(card.integer(u"BRID00"), out.save.patientId);

    CitizenCardForm twice = patient(HealthCardKind::Outside);
    twice.card.base.recordNo = S("SMK0009");
    twice.card.healthCardNo = S("SMK0001");
    out = issue(twice);
    EXPECT_EQ(out.warning, S("该卡不是空白卡，不能建卡登记！"));
    EXPECT_EQ(service.calls, 0);
}

// The citizen-card service's temporary number; after its refusal and the clerk's Yes a local one.
TEST_F(CitizenCardIssueTest, TemporaryNumbers)
{
    const QString library = libs::libraryPath(S("SMK_DLL.dll"));
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(S(HIS_SMK_LIB), library));
    const auto script = [](const char* text) {
        QFile f(workstation::filePath(S("SMK_DLL.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    script("[ANSWERS]\r\nBuildTSID=T0000077\r\n");
    EXPECT_EQ(MakeTemporaryCard(db(), ask2, settings.card).cardNo, S("T0000077"));
    script("[ANSWERS]\r\nBuildTSID=error:busy\r\n");
    ask2.yes = false;
    EXPECT_EQ(MakeTemporaryCard(db(), ask2, settings.card).cardNo, QString()) << "No ends the step";
    EXPECT_EQ(ask2.told.last(), S("获取市民卡号失败[是][否]构造临时保障卡号？错误原因：error:busy"));
    ask2.yes = true;
    EXPECT_EQ(MakeTemporaryCard(db(), ask2, settings.card).cardNo, S("B1234000000Z"));
}

} // namespace
} // namespace his::cards
