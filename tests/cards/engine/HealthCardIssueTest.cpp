// The city health card window's new patient: the checks at their edges, temporary card numbers,
// formal, temporary and outside cards with their stock rows, and the one-card service asked once
// across a save that failed.
#include "cards/engine/HealthCardIssue.h"
#include "interfaces/engine/CardLibrary.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <set>

namespace his::cards {
namespace {

// The one-card service: answers the request file with a card of its own (formal) or the number
// sent (temporary), and counts its calls.
class OneCardFake : public interfaces::CardLibrary {
public:
    int calls = 0;
    QString issued = S("JK20260001");
    QStringList flags;
    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    QString errorString(int code, const QString&, const QString&) override { return S("错误") + QString::number(code); }
    int cardInfo(const QString&, int, QString&, int&) override { return -1; }
    int oneCardService() override
    {
        ++calls;
        const ini::IniFile request(workstation::filePath(S("request_ykt.txt")));
        const QString flag = request.readString(S("YKT-JK"), S("FLAG"));
        flags << flag;
        QFile reply(workstation::filePath(S("reply_ykt.txt")));
        if (!reply.open(QIODevice::WriteOnly))
            return 9;
        const QString card = flag == u"2" ? request.readString(S("YKT-JK"), S("CARDNO")).trimmed() : issued;
        reply.write(S("[YKT-JK]\r\nFLAG=%1\r\nCARDNO=%2\r\nDEPTID=350201\r\nNAME=%3\r\n")
                        .arg(flag, card, request.readString(S("YKT-JK"), S("NAME")))
                        .toUtf8());
        return 0;
    }
};

// The card in the reader.
class ReaderFake : public HealthCardDesk {
public:
    QString card, inner;
    int reads = 0;
    bool readCard(QString& cardNo, QString& innerNo) override
    {
        ++reads;
        cardNo = card;
        innerNo = inner;
        return !card.isEmpty();
    }
};

class QuietAsk : public Ask {
public:
    QStringList told;
    Answer message(const QString&, const QString& text, Icon, Buttons, Answer) override
    {
        told << text;
        return Answer::Yes;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

class HealthCardIssueTest : public test::EngineDbTest {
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
        save.commit();
        settings.institutionCode = S("3502001234");
        settings.issuerCode = S("350201");
        settings.hospitalId = S("350201");
        settings.cardFeeItem = 990002;
        settings.healthCardPrefix = S("SMK");
        settings.healthCardPrefixLen = 3;
    }
    void TearDown() override
    {
        interfaces::setCardLibrary(nullptr);
        EngineDbTest::TearDown();
    }
    HealthCardForm patient(HealthCardKind kind = HealthCardKind::Formal)
    {
        HealthCardForm h;
        h.kind = kind;
        CardIssueForm& f = h.base;
        f.name = S("陈海燕");
        f.sex = S("女");
        f.birthDate = QDate(1988, 8, 8);
        f.recordNo = S("JK0001");
        f.certNo = S("350203198808080024");
        f.accountClass = S("门诊预交金");
        f.deposit = S("50");
        f.recordBookFee = false;
        f.province = S("芸台省");
        f.detail = S("桂花村");
        h.age = S("38");
        h.accountClasses = QStringList{S("门诊预交金")};
        return h;
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toInt(); }
    void committed(const QString& sql)
    {
        db::SaveScope s(db());
        s.exec(sql);
        s.commit();
    }
    HealthCardOutcome issue(HealthCardForm& h) { return IssueHealthCard(db(), ask2, reader, settings, h, session::loggedInOperator()); }

    OneCardFake service;
    ReaderFake reader;
    QuietAsk ask2;
    HealthCardSettings settings;
};

TEST_F(HealthCardIssueTest, DepositLimitAndRecordBookFeeAtTheirEdges)
{
    struct Case {
        const char* name;
        std::function<void(HealthCardForm&, HealthCardSettings&)> change;
        const char* text;   // empty: passes
    } cases[] = {
        {"limit exact", [](auto& h, auto& s) { s.depositLimit = Money::fromYuan(50); (void)h; }, ""},
        {"limit one cent over", [](auto& h, auto& s) { s.depositLimit = Money::fromYuan(50); h.base.deposit = S("50.01"); }, "交入的预交金超过限额,请重新输入!"},
        {"book fee 0.99", [](auto& h, auto&) { h.base.recordBookFee = true; h.base.deposit = S("0.49"); h.base.arrears = S("0.50"); },
         "请先交足够的预交金额后,再进行本操作!"},
        {"book fee 1.00", [](auto& h, auto&) { h.base.recordBookFee = true; h.base.deposit = S("0.5"); h.base.arrears = S("0.5"); }, ""},
        {"account class not loaded", [](auto& h, auto&) { h.base.accountClass = S("住院"); }, "请所输入的不是有效的账户类别,请重新输入!"},
        {"account class blank", [](auto& h, auto&) { h.base.accountClass.clear(); }, "请所输入的不是有效的账户类别,请重新输入!"},
        {"negative age", [](auto& h, auto&) { h.age = S("-1"); }, "年龄不能为负数，请重新输入"},
        {"deposit negative", [](auto& h, auto&) { h.base.deposit = S("-1"); }, "您所输入的预交金额不合法,请重新输入!"},
        {"deposit of 0.001", [](auto& h, auto&) { h.base.deposit = S("0.001"); }, "您所输入的现金的金额应该是数值型数据!"},
        {"deposit of 0.005", [](auto& h, auto&) { h.base.deposit = S("0.005"); }, "您所输入的现金的金额应该是数值型数据!"},
        {"deposit of 48.50100", [](auto& h, auto&) { h.base.deposit = S("48.50100"); }, "您所输入的现金的金额应该是数值型数据!"},
        {"deposit a fen past the column", [](auto& h, auto&) { h.base.deposit = S("1000000000000.00"); },
         "您所输入的现金的金额应该是数值型数据!"},
        {"deposit of 48.50", [](auto& h, auto&) { h.base.deposit = S("48.50"); }, ""},
        {"transfer without bank", [](auto& h, auto&) { h.base.payKind = PayKind::Transfer; h.base.accountNo = S("ZP1"); }, "请输入开户银行或支票银行!"},
    };
    for (const Case& c : cases) {
        HealthCardForm h = patient();
        HealthCardSettings s = settings;
        c.change(h, s);
        const CheckOutcome o = CheckHealthCardIssue(db(), s, h);
        EXPECT_EQ(o.passed, QString::fromUtf8(c.text).isEmpty()) << c.name;
        EXPECT_EQ(o.text, S(c.text)) << c.name;
    }
}

TEST_F(HealthCardIssueTest, TemporaryNumbersComeFromTheInstitutionsCounter)
{
    committed(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, ZT0000, ICKLB0) VALUES ('B1234000041Z', 'B1234000041Z', '1', '0')"));
    EXPECT_EQ(NextTemporaryCardNo(db(), S("3502001234")), S("B1234000042Z"));
    EXPECT_EQ(NextTemporaryCardNo(db(), S("3502001234")), S("B1234000043Z"));
    EXPECT_EQ(NextTemporaryCardNo(db(), S("3502009999")), S("B9999000000Z")) << "no number of that code yet";
    EXPECT_EQ(NextTemporaryCardNo(db(), QString()), QString());
    // Two stations drawing at once never get the same number.
    std::mutex lock;
    std::set<QString> drawn;
    int draws = 0;
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int) {
                  for (int i = 0; i < 5; ++i) {
                      const QString n = NextTemporaryCardNo(c, S("3502001234"));
                      const std::lock_guard<std::mutex> g(lock);
                      drawn.insert(n);
                      ++draws;
                  }
              }),
              0);
    EXPECT_EQ(draws, 10);
    EXPECT_EQ(drawn.size(), 10u);
    // Without the institution code nothing is drawn and the clerk is told.
    HealthCardSettings none = settings;
    none.institutionCode.clear();
    EXPECT_EQ(MakeTemporaryCard(db(), ask2, none).message, S("医院机构编码未设置！请在Login.ini -->OTHER-->YYJGDM文件中设置"));
}

// A formal card: the service issues it, the card read is stocked with "B" and the issuer's number
// as its face, and patient, card, account and deposit are saved together.
TEST_F(HealthCardIssueTest, AFormalCardIsIssuedStockedAndGivenOut)
{
    reader.card = S("JK20260001");
    reader.inner = S("CHIPJK1");
    HealthCardForm h = patient();
    ASSERT_TRUE(CheckHealthCardIssue(db(), settings, h).passed);
    const HealthCardOutcome out = issue(h);
    ASSERT_TRUE(out.save.saved) << out.save.message.toStdString() << out.warning.toStdString();
    EXPECT_EQ(service.flags, QStringList{S("1")});
    EXPECT_EQ(h.healthCardNo, S("JK20260001"));
    const db::Row card = db().query(S("SELECT ICKNBH, KMH000, ZT0000, BRID00, KLDH00, SFDM00 FROM IC_YHXX00 WHERE ICKH00 = 'JK20260001'")).first();
    EXPECT_EQ(card.str(u"KMH000"), S("350201#JK20260001"));
    EXPECT_EQ(card.str(u"ICKNBH"), S("CHIPJK1"));
    EXPECT_EQ(card.str(u"KLDH00"), S("YB-XMJK"));
    EXPECT_EQ(card.str(u"SFDM00"), S("990002"));
    EXPECT_EQ(card.str(u"ZT0000"), S("1"));
    EXPECT_EQ(card.integer(u"BRID00"), out.save.patientId);
    EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), out.save.patientId}})
                  .toMoney()
                  .toString(2),
              S("50.00"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YKTFK0")), 0) << "the service's answer is given out";
}

// The local save fails after the service issued: the clerk is told, the answer stays, and the next
// save gives that card out without asking the service again.
TEST_F(HealthCardIssueTest, TheServiceIsCalledOnceAcrossAFailedSave)
{
    reader.card = S("JK20260001");
    reader.inner = S("CHIPJK1");
    committed(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (990001, 'JK0001', '占用')"));
    HealthCardForm h = patient();
    const HealthCardOutcome failed = issue(h);
    EXPECT_FALSE(failed.save.saved);
    EXPECT_EQ(failed.save.message, S("病人病历号已经存在,请重新输入!"));
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YKTFK0 WHERE ICKH00 = 'JK20260001'")), 1);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = 'JK20260001'")), 0) << "its stock row went with the save";
    ASSERT_FALSE(ask2.told.isEmpty());
    EXPECT_TRUE(ask2.told.last().contains(S("再次保存时将使用该卡"))) << ask2.told.last().toStdString();
    HealthCardForm again = patient();
    again.base.recordNo = S("JK0002");
    service.issued = S("JK20269999");
    const HealthCardOutcome out = issue(again);
    ASSERT_TRUE(out.save.saved) << out.save.message.toStdString();
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(again.healthCardNo, S("JK20260001"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YKTFK0")), 0);
}

// A temporary card keeps its number through the service (sent blank-padded to 12); an outside card
// is stocked with "9" when another institution issued it and with "B" when this one did.
TEST_F(HealthCardIssueTest, TemporaryAndOutsideCards)
{
    HealthCardForm t = patient(HealthCardKind::Temporary);
    t.healthCardNo = S("B1234000042Z");
    reader.card = S("B1234000042Z");
    reader.inner = S("CHIPT42");
    const HealthCardOutcome temp = issue(t);
    ASSERT_TRUE(temp.save.saved) << temp.save.message.toStdString();
    EXPECT_EQ(service.flags, QStringList{S("2")});
    EXPECT_EQ(db().queryValue(S("SELECT KMH000 FROM IC_YHXX00 WHERE ICKH00 = 'B1234000042Z'")).toString(), S("350201#B1234000042Z"));

    struct Case {
        const char* issuer;
        const char* card;
        const char* operation;
        const char* fee;
    } cases[] = {{"350299", "SMK0001", "9", ""}, {"350201", "SMK0002", "B", "990002"}};
    int n = 0;
    for (const Case& c : cases) {
        HealthCardSettings s = settings;
        s.issuerCode = S(c.issuer);
        HealthCardForm o = patient(HealthCardKind::Outside);
        o.base.name = S("外院病人") + QString::number(n);
        o.base.recordNo = S("JKW") + QString::number(n++);
        o.healthCardNo = S(c.card).mid(3);
        reader.card = S(c.card);
        reader.inner = S(c.card);
        const HealthCardOutcome out = IssueHealthCard(db(), ask2, reader, s, o, session::loggedInOperator());
        ASSERT_TRUE(out.save.saved) << c.card << out.save.message.toStdString();
        const db::Row card = db().query(S("SELECT KMH000, ICKLB0, SFDM00 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), S(c.card)}}).first();
        EXPECT_EQ(card.str(u"KMH000"), S(c.issuer) + u'#' + S(c.card).mid(3)) << c.card;
        EXPECT_EQ(card.str(u"ICKLB0"), S(c.operation) == u"9" ? S("2") : S("0")) << c.card;
        EXPECT_EQ(card.str(u"SFDM00"), S(c.fee)) << c.card;
    }
    EXPECT_EQ(service.calls, 1) << "outside cards are not issued by the service";
    // An outside card whose holder was never fetched is not stocked.
    HealthCardForm blank = patient(HealthCardKind::Outside);
    blank.base.recordNo = S("JKW9");
    reader.card = S("SMK0009");
    const HealthCardOutcome refused = issue(blank);
    EXPECT_TRUE(refused.ended);
    EXPECT_EQ(refused.warning, S("未从数据中心读取病人信息,请检查网络或联系管理员！"));
    // The outside card checks: the prefix, and a card already registered.
    EXPECT_EQ(CheckOutsideCard(db(), settings, S("66910001")).warning, S("非市民卡，不充许操作！"));
    EXPECT_EQ(CheckOutsideCard(db(), settings, S("SMK0001")).warning, S("该卡为院外发卡且病人已在本院登记，无需重新建卡！"));
    EXPECT_EQ(CheckOutsideCard(db(), settings, S("SMK0002")).warning, S("该卡为院内发卡且病人已在本院登记，无需重新建卡！"));
    EXPECT_EQ(CheckOutsideCard(db(), settings, S("SMK0077")).citizenNo, S("0077"));
}

} // namespace
} // namespace his::cards
