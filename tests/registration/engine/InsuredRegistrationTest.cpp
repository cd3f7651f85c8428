#include "Seed.h"

#include "interfaces/engine/InsuranceExchange.h"
#include "platform/core/Text.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "platform/db/StoredProc.h"
#include "registration/engine/RegistrationCommit.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace his::registration {
namespace {

Money iyuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The birth date of an insured patient from the reply, as a table; today is 14 December 2026.
TEST(InsuredBirthDateTest, TheReplyTheIdentityNumberOrTheAge)
{
    const QDate today(2026, 12, 14);
    struct Case {
        const char* name;
        const char* birth;
        const char* id;
        const char* age;
        QDate expected;
    };
    const Case cases[] = {
        {"the reply's own date", "19800512", "440102199001011234", "46", QDate(1980, 5, 12)},
        {"18 digits agreeing with the age", "", "440102198003150012", "46", QDate(1980, 3, 15)},
        {"18 digits a year off the age", "", "440102198003150012", "45", QDate(1980, 3, 15)},
        {"18 digits two years off: the age", "", "440102198003150012", "44", QDate(1982, 12, 14)},
        {"15 digits: the 1900s", "", "440102750612001", "51", QDate(1975, 6, 12)},
        {"too short: the age", "", "P000001", "30", QDate(1996, 12, 14)},
        {"no valid date in the number: the age", "", "440102198013450012", "46", QDate(1980, 12, 14)},
        {"no age counts as 0", "", "P000001", "", QDate(2026, 12, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsuredBirthDate(S(c.birth), S(c.id), S(c.age), today), c.expected);
    }
}

// The insurance client as the wait sees it: each request read from its folder, answered by the
// section's reply lines (into the reply the wait hands back) or refused when it has none.
struct FakeClient {
    std::map<QString, QStringList> replies;
    QStringList sections;
    std::vector<QStringList> requests;

    int operator()(interfaces::SplashTimer, interfaces::InsuranceReply& reply)
    {
        QByteArray bytes;
        for (const QString& dir : {session::loginIni.insuranceClient.exchangeDir, session::gRuralCoopExchangeDir}) {
            QFile f(QDir(dir).filePath(S("request.txt")));
            if (!dir.isEmpty() && f.open(QIODevice::ReadOnly)) {
                bytes = f.readAll();
                break;
            }
        }
        const QStringList lines = interfaces::DecodeReplyLines(bytes);
        QString section = lines.value(0).trimmed();
        section = section.mid(1, section.size() - 2);
        sections << section;
        requests.push_back(lines);
        reply = interfaces::InsuranceReply{};
        const auto it = replies.find(section);
        if (it == replies.end())
            return 2;
        for (const QString& l : it->second)
            interfaces::ParseInsuranceReplyLine(reply, l);
        return 1;
    }
};

// An insured new patient on the other page: 普通门诊 at 内科 (fee 5) with the record book (1,
// the item the insurer settles); the insurer's centre 市医保.
class InsuredRegistrationTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        const char* rows[] = {
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y')",
            "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, SFXNH0) VALUES ('1', 3, '市医保', '0')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (7, '挂号费'), (6, '材料费')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID) VALUES (71, '普通挂号', 5, 7), (990001, '病历工本费', 1, 6)",
            "INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (1, 1, 71, 'N', 'N')",
            "INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_BLGBFSFXMBH', '990001')",
        };
        for (const char* sql : rows)
            db().exec(S(sql));
        seed.commit();
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        QDir().mkpath(exchange);
        session::loginIni.insuranceClient.defaultDir = exchange;
        session::loginIni.insuranceClient.exchangeDir = exchange;
        session::chargeParameters.insurance.printInsuranceInvoice = S("0");
        session::chargeParameters.insurance.settleBySpecialDisease = S("N");
        desk.wait = [this](interfaces::SplashTimer t, interfaces::InsuranceReply& reply) { return client(t, reply); };
        answerEverything();
        context.operatorId = 7;
        context.operatorName = S("收费员");
        context.departmentId = 11;
        context.today = QDate(2026, 12, 14);
    }

    // The client registers, settles and reverses.
    void answerEverything()
    {
        client = FakeClient{};
        client.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=GH01"), S("ghfy00=5.00")};
        client.replies[S("mzsf")] = {S("success=TRUE"), S("djlsh0=DJ01"), S("bcbxf0=1.00"), S("jjzfe0=0.50"),
                                     S("zhzfe0=0.30"), S("grzfe0=0.20"), S("sfrq00=20261214"), S("sfsj00=093000")};
        client.replies[S("mzsfcx")] = {S("success=TRUE")};
        client.replies[S("mzghcx")] = {S("success=TRUE")};
    }
    static RegistrationEntry entry(bool recordBook = true)
    {
        RegistrationEntry e;
        e.card = false;
        e.accountText = S("现金结算");
        e.accountClass = S("0");
        e.recordNo = S("*N01");
        e.name = S("李保");
        e.sex = S("男");
        e.birthDate = QDate(1980, 3, 15);
        e.age = S("46");
        e.feeClass = S("医保");
        e.insuranceClass = S("市医保");
        e.visitKind = S("初诊");
        e.preferential = S("否");
        e.priority = S("普通");
        e.className = S("普通门诊");
        e.deptName = S("内科");
        e.deptNo = S("11");
        e.total = recordBook ? S("6.00") : S("5.00");
        e.recordBook = recordBook;
        return e;
    }
    static RegistrationState state(bool recordBook = true)
    {
        RegistrationState s;
        s.InsCardNo2 = S("C001");
        s.InsPersonId2 = S("P001");
        s.InsClassCode2 = S("1");
        s.RuralCoopFlag2 = S("0");
        s.InsuranceName = S("市医保");
        s.otherFee.classFee = iyuan("5");
        s.SelfPayAmount = recordBook ? iyuan("6") : iyuan("5");
        return s;
    }
    RegistrationSaved save(bool recordBook = true)
    {
        return SaveRegistration(db(), ask, settings, state(recordBook), context, entry(recordBook), &desk);
    }
    int registrations() { return test::count(db(), S("SELECT COUNT(*) FROM SF_BRXXB0")); }
    // The settlement's total, self-paid and cash parts and the insurer's fund and account parts:
    // what the patient pays there is what the cash document takes, and the parts add up.
    void expectSettlement(qint64 settlementNo, std::array<const char*, 5> parts)
    {
        const db::Row r = db().query(S("SELECT HJJE00, ZFJE00, XJFKJE, TCJJZF, GRZHZF FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                     {{S("jz"), settlementNo}})
                              .first();
        const char* columns[] = {"HJJE00", "ZFJE00", "XJFKJE", "TCJJZF", "GRZHZF"};
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(r.money(QString::fromLatin1(columns[i])), iyuan(parts[i])) << columns[i];
        EXPECT_EQ(r.money(u"ZFJE00") + r.money(u"TCJJZF") + r.money(u"GRZHZF"), r.money(u"HJJE00"));
    }
    bool marked() const { return QFile::exists(QDir(exchange).filePath(S("request_ycjl.ini"))); }

    QString exchange;
    FakeClient client;
    InsuredDesk desk;
    RegistrationSettings settings;
    RegistrationContext context;
};

// Registered and settled with the insurer in the registration's save: the insurer's serial on
// the registration, the settlement's request of the record book, the patient's share (the 1.00
// less the 0.80 the insurer's fund and account paid) plus the registration fee; no mark left.
TEST_F(InsuredRegistrationTest, RegisteredAndSettledWithTheInsurer)
{
    const RegistrationSaved saved = save();
    ASSERT_TRUE(saved.ok) << saved.message.toStdString() << " " << saved.systemMessage.toStdString();
    EXPECT_TRUE(saved.insured && saved.insuredSettled);
    EXPECT_EQ(client.sections, QStringList({S("mzgh"), S("mzsf")}));
    EXPECT_EQ(saved.selfPay, iyuan("5.20"));
    EXPECT_EQ(registrationCash(db(), {saved.settlementNo}), iyuan("5.20")) << "the cash the payment dialog takes";
    expectSettlement(saved.settlementNo, {"6", "5.20", "5.20", "0.50", "0.30"});
    EXPECT_EQ(saved.insRegSerialNo, S("GH01"));
    EXPECT_EQ(saved.insDocNo, S("DJ01"));
    EXPECT_EQ(db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{S("no"), saved.regNo}}).toString(),
              S("GH01"));
    const QStringList& settlement = client.requests[1];
    EXPECT_TRUE(settlement.contains(S("mzlsh0=GH01")));
    EXPECT_TRUE(settlement.contains(S("材料费=1")));
    EXPECT_TRUE(settlement.contains(S("cfxms0=1")));
    EXPECT_FALSE(settlement.contains(S("普通挂号"))) << "the registration fee is the insurer's registration's";
    EXPECT_FALSE(marked());
}

// The slip of an insured registration by SF_YBGHFJF: "Y" (the fees went through the insurer) the
// class fee as the fee and no surcharge remark; otherwise the name marked "(医保)" and the
// patient's own part beside the fee. A patient who is not insured keeps the plain slip.
TEST_F(InsuredRegistrationTest, TheSlipFollowsWhetherTheFeesWentThroughTheInsurer)
{
    const RegistrationSaved saved = save();
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    struct Case {
        const char* name;
        bool insured, feesSettled;
        const char *patient, *fee, *fee2, *remark;
    };
    const Case cases[] = {
        {"insured, settled by the insurer", true, true, "李保", "5.00元", "5.00元", ""},
        {"insured, paid by the patient", true, false, "李保(医保)", "6.00元", "5.00元(自付:5.20)", "病历本1元"},
        {"not insured", false, true, "李保", "6.00元", "5.00元", "病历本1元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistrationState s = state();
        s.SelfPayAmount = saved.selfPay;
        s.otherFee.surchargeText = S("病历本1元");
        if (!c.insured)
            s.InsPersonId2 = S("0");
        settings.insuredFeesSettled = c.feesSettled;
        const slips::RegistrationSlipValues v = FillRegSlipValues(db(), settings, s, entry(), saved.regNo, S("0007"), context.today);
        EXPECT_EQ(v.gRegSlipPatientName, S(c.patient));
        EXPECT_EQ(v.gRegSlipFeeText, S(c.fee));
        EXPECT_EQ(v.gRegSlipFeeText2, S(c.fee2));
        EXPECT_EQ(v.gRegSlipRemark, S(c.remark));
    }
}

// The save's invoice mark and the slip-paper question of an insured registration: one
// registration of an insured patient when the site prints insured invoices ("1") or the insurer's
// client prints none for this patient ("2" and a rural-coop class); the other page's site layout
// "970391" always; the question on the other page only when the fees went through the insurer.
TEST_F(InsuredRegistrationTest, TheInvoiceAndTheSlipPaperOfAnInsuredRegistration)
{
    {
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, SFXNH0) VALUES ('9', 3, '新农合', '1')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00) VALUES (31, 'B31', '李保', 3, '1'), "
                    "(32, 'B32', '王农', 3, '9')"));
        seed.commit();
    }
    struct Case {
        const char* name;
        bool card;
        const char* person;
        const char* count;
        const char* printMode; // SF_DYYBFP
        const char* slipType;  // SF_GHDLX0
        qint64 patient;
        bool invoice;
    };
    const Case cases[] = {
        {"other page, insured, the site prints", false, "P001", "1", "1", "", 31, true},
        {"card page, insured, the site prints", true, "P001", "1", "1", "", 31, true},
        {"two registrations at once", false, "P001", "2", "1", "", 31, false},
        {"not insured", false, "0", "1", "1", "", 31, false},
        {"not insured, blank", true, "", "1", "1", "", 31, false},
        {"the site prints none", false, "P001", "1", "0", "", 31, false},
        {"rural coop only, a city patient", false, "P001", "1", "2", "", 31, false},
        {"rural coop only, a rural patient", false, "P001", "1", "2", "", 32, true},
        {"the site layout on the other page", false, "0", "1", "0", "970391", 31, true},
        {"the site layout on the card page", true, "0", "1", "0", "970391", 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session::chargeParameters.insurance.printInsuranceInvoice = S(c.printMode);
        session::chargeParameters.regSlip.regSlipType = S(c.slipType);
        RegistrationState s = state();
        (c.card ? s.InsPersonId : s.InsPersonId2) = S(c.person);
        RegistrationEntry e = entry();
        e.card = c.card;
        e.count = S(c.count);
        EXPECT_EQ(RegistrationInvoiceWanted(s, e, c.patient), c.invoice);
    }
    session::chargeParameters.regSlip.regSlipType.clear();

    RegistrationState s = state();
    s.InsPersonId = S("P002");
    settings.insuredFeesSettled = true;
    EXPECT_TRUE(AsksForSlipPaper(settings, s, true));
    EXPECT_TRUE(AsksForSlipPaper(settings, s, false));
    settings.insuredFeesSettled = false;
    EXPECT_TRUE(AsksForSlipPaper(settings, s, true));
    EXPECT_FALSE(AsksForSlipPaper(settings, s, false));
    s.InsPersonId = s.InsPersonId2 = S("0");
    settings.insuredFeesSettled = true;
    EXPECT_FALSE(AsksForSlipPaper(settings, s, true));
    EXPECT_FALSE(AsksForSlipPaper(settings, s, false));
}

// A saved insured registration carries the invoice mark with it.
TEST_F(InsuredRegistrationTest, ASavedInsuredRegistrationAsksForItsInvoice)
{
    session::chargeParameters.insurance.printInsuranceInvoice = S("1");
    RegistrationEntry e = entry();
    e.count = S("1");
    RegistrationSaved saved = SaveRegistration(db(), ask, settings, state(), context, e, &desk);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_TRUE(saved.printInvoice);
    session::chargeParameters.insurance.printInsuranceInvoice = S("0");
    client.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=GH02"), S("ghfy00=5.00")};
    client.replies[S("mzsf")][1] = S("djlsh0=DJ02");
    saved = SaveRegistration(db(), ask, settings, state(), context, e, &desk);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_FALSE(saved.printInvoice);
}

// No fee item beyond the registration fee: registered with the insurer, no settlement; the patient
// pays the page's fee.
TEST_F(InsuredRegistrationTest, NothingToSettleSendsNoSettlement)
{
    const RegistrationSaved saved = save(false);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_TRUE(saved.insured);
    EXPECT_FALSE(saved.insuredSettled);
    EXPECT_EQ(client.sections, QStringList({S("mzgh")}));
    EXPECT_EQ(saved.selfPay, iyuan("5"));
    EXPECT_EQ(registrationCash(db(), {saved.settlementNo}), iyuan("5"));
    expectSettlement(saved.settlementNo, {"5", "5", "5", "0", "0"});
    EXPECT_FALSE(marked());
}

// A refusal or failure at each step leaves no row and undoes at the insurer what it did: nothing
// before its registration answered, its registration after, its settlement and then its
// registration once it settled. A reversal the client refuses keeps the mark and tells the clerk.
TEST_F(InsuredRegistrationTest, EachFailureLeavesNoRowAndReversesTheInsurer)
{
    struct Case {
        const char* name;
        std::function<void(FakeClient&)> script;
        bool storeRefuses;
        QStringList sections;
        std::vector<const char*> answers; // the boxes shown on the way
        const char* message;              // the failure's text, empty when the steps' own box said it
        bool markLeft;
    };
    const QString notReversed = S("医保费用已被收过，请登陆医保端程序进行退费操作！ ");
    const Case cases[] = {
        {"the registration refused", [](FakeClient& c) { c.replies.erase(S("mzgh")); }, false, {S("mzgh")}, {}, "", false},
        {"a registration reply without its fee",
         [](FakeClient& c) { c.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=GH01")}; }, false,
         {S("mzgh"), S("mzghcx")}, {"医保接口文件错误,返回的挂号费是空的,请与系统管理员联系!"}, "", false},
        {"a registration fee below nothing",
         [](FakeClient& c) { c.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=GH01"), S("ghfy00=-5.00")}; }, false,
         {S("mzgh"), S("mzghcx")}, {"医保接口返回的数值不合理:ghfy00"}, "", false},
        {"a registration fee with a third decimal",
         [](FakeClient& c) { c.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=GH01"), S("ghfy00=4.005")}; }, false,
         {S("mzgh"), S("mzghcx")}, {"医保接口返回的数值不合理:ghfy00"}, "", false},
        {"a registration fee above the one sent",
         [](FakeClient& c) { c.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=GH01"), S("ghfy00=5.01")}; }, false,
         {S("mzgh"), S("mzghcx")}, {"医保接口返回的数值不合理:ghfy00"}, "", false},
        {"the settlement refused", [](FakeClient& c) { c.replies.erase(S("mzsf")); }, false,
         {S("mzgh"), S("mzsf"), S("mzghcx")}, {}, "", false},
        {"the settlement not stored", [](FakeClient&) {}, true, {S("mzgh"), S("mzsf"), S("mzsfcx"), S("mzghcx")}, {},
         "结算被拒绝", false},
        // The 1.00 sent: a reply that settles something else is refused and reversed.
        {"a settlement whose parts fall short",
         [](FakeClient& c) {
             c.replies[S("mzsf")] = {S("success=TRUE"), S("djlsh0=DJ01"), S("bcbxf0=1.00"), S("jjzfe0=0.50"),
                                     S("zhzfe0=0.30"), S("grzfe0=0.10")};
         },
         false, {S("mzgh"), S("mzsf"), S("mzsfcx"), S("mzghcx")}, {"医保接口返回的数值不合理:bcbxf0"}, "", false},
        {"a settlement of a negative part",
         [](FakeClient& c) {
             c.replies[S("mzsf")] = {S("success=TRUE"), S("djlsh0=DJ01"), S("jjzfe0=-0.50"), S("zhzfe0=0.30"),
                                     S("grzfe0=1.20")};
         },
         false, {S("mzgh"), S("mzsf"), S("mzsfcx"), S("mzghcx")}, {"医保接口返回的数值不合理:jjzfe0"}, "", false},
        {"a settlement above the items sent",
         [](FakeClient& c) { c.replies[S("mzsf")] = {S("success=TRUE"), S("djlsh0=DJ01"), S("jjzfe0=38.00")}; }, false,
         {S("mzgh"), S("mzsf"), S("mzsfcx"), S("mzghcx")}, {"医保接口返回的数值不合理:jjzfe0"}, "", false},
        {"the settlement's reversal refused", [](FakeClient& c) { c.replies.erase(S("mzsfcx")); }, true,
         {S("mzgh"), S("mzsf"), S("mzsfcx")}, {}, "", true},
    };
    const std::shared_ptr<const db::ProcedureDef> store = db::findProcedure(S("SP_SF_YBJSDJ"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerEverything();
        c.script(client);
        if (c.storeRefuses) {
            db::ProcedureDef refusing = store ? *store : db::ProcedureDef{S("SP_SF_YBJSDJ"), {}, {}, db::ProcAccess::Writes};
            refusing.body = [](db::ProcCall& call) { call.refuse(S("结算被拒绝"), S("test")); };
            db::registerProcedure(refusing);
        }
        for (size_t i = 0; i < c.answers.size(); ++i)
            ask.answer(Answer::Ok);
        const RegistrationSaved saved = save();
        if (c.storeRefuses && store)
            db::registerProcedure(*store);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(registrations(), 0);
        EXPECT_EQ(client.sections, c.sections);
        if (c.markLeft) {
            EXPECT_TRUE(saved.message.endsWith(notReversed)) << saved.message.toStdString();
        } else {
            EXPECT_EQ(saved.message, S(c.message));
        }
        EXPECT_EQ(marked(), c.markLeft);
        for (size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(ask.shown()[ask.shown().size() - c.answers.size() + i].text, S(c.answers[i]));
        QFile::remove(QDir(exchange).filePath(S("request_ycjl.ini")));
    }
}

// The card read fills the page from the reply: the centre's class, the sex by the parameter, the
// birth date, and the record of that person that holds a card; a check-up department reads the
// card through the check-up interface, and a centre missing from the dictionary stops the fill.
TEST_F(InsuredRegistrationTest, TheCardReadFillsThePage)
{
    {
        db::SaveScope seed(db());
        for (const char* sql : {"INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, YBID00) VALUES (21, 'B21', '李保', 'P001'), "
                                "(22, 'B22', '李保', 'P001')",
                                "INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('K22', 22, '1')",
                                "INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('1', 'A', 3, '在职')"})
            db().exec(S(sql));
        seed.commit();
    }
    const QStringList reply{S("success=TRUE"), S("valid0=TRUE"), S("cardno=C001"), S("id0000=P001"), S("xming0=李保"),
                            S("xbie00=0"), S("brnl00=46"), S("gzztmc=在职"), S("fzxmc0=市医保"), S("grzhye=300.5")};
    client.replies[S("mzghsk")] = reply;
    client.replies[S("tjdjsk")] = reply;
    ask.answer(Answer::Ok);
    InsuredCard card = ReadInsuredCard(db(), ask, S("内科"), QString(), QDate(2026, 12, 14), desk.wait);
    ASSERT_EQ(card.result, InsuredCard::Result::Read);
    EXPECT_EQ(ask.shown().back().text, S("<<医保病人挂号登记>>:请在医保读卡器内放入医保卡!"));
    EXPECT_EQ(card.caption, S("门诊病人挂号登记 -- 医保账户余额:300.5元"));
    EXPECT_EQ(card.balance, iyuan("300.5"));
    EXPECT_EQ(card.classCode, S("1"));
    EXPECT_EQ(card.patientClass, S("A"));
    EXPECT_EQ(card.sex, S("男"));
    EXPECT_EQ(card.birthDate, QDate(1980, 12, 14));
    EXPECT_EQ(card.age, 46);
    EXPECT_EQ(card.recordNo, S("B22")) << "the record that holds a card";

    ask.answer(Answer::Ok);
    card = ReadInsuredCard(db(), ask, S("职工体检"), QString(), QDate(2026, 12, 14), desk.wait);
    EXPECT_EQ(card.result, InsuredCard::Result::Read);
    EXPECT_EQ(client.sections, QStringList({S("mzghsk"), S("tjdjsk")}));

    client.replies[S("mzghsk")] << S("fzxmc0=无此中心");
    ask.answer(Answer::Ok).answer(Answer::Ok);
    card = ReadInsuredCard(db(), ask, S("内科"), QString(), QDate(2026, 12, 14), desk.wait);
    EXPECT_EQ(card.result, InsuredCard::Result::CentreMissing);
    EXPECT_EQ(ask.shown().back().text, S("系统字典不完整,病人所属的医保中心不存在!医保中心:无此中心"));

    client.replies.erase(S("mzghsk"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(ReadInsuredCard(db(), ask, S("内科"), QString(), QDate(2026, 12, 14), desk.wait).result,
              InsuredCard::Result::NoReply);
}

// An insured card patient on the card page, where insured patients may owe: the balance comes
// from the client's swipe (the check-up interface for a check-up department); no reply counts 0.
TEST_F(InsuredRegistrationTest, TheCardPageReadsTheInsuranceBalance)
{
    client.replies[S("mzghsk")] = QStringList{S("success=TRUE"), S("valid0=TRUE"), S("grzhye=300.5")};
    client.replies[S("tjdjsk")] = QStringList{S("success=TRUE"), S("valid0=TRUE"), S("grzhye=88")};
    EXPECT_EQ(ReadCardPageInsuranceBalance(ask, S("1"), S("内科"), desk.wait), std::optional<Money>(iyuan("300.5")));
    EXPECT_EQ(ReadCardPageInsuranceBalance(ask, S("1"), S("职工体检"), desk.wait), std::optional<Money>(iyuan("88")));
    EXPECT_EQ(client.sections, QStringList({S("mzghsk"), S("tjdjsk")}));
    client.replies.erase(S("mzghsk"));
    EXPECT_EQ(ReadCardPageInsuranceBalance(ask, S("1"), S("内科"), desk.wait), std::optional<Money>(Money()));
}

// The program ended after the insurer settled: the registration window's start sends both
// reversals and, once the clerk confirms, records the case and removes the mark.
TEST_F(InsuredRegistrationTest, AMarkLeftAfterTheAnswerIsReversedAtTheNextStart)
{
    {
        db::SaveScope scope(db());
        interfaces::WriteInsuranceSendMark(db(), S("12"), S("李保"), S("C001"), S("1"), S("1"), S("0"), S("7"));
        scope.commit();
    }
    interfaces::HoldInsuranceSendMarkRegistration(S("GH01"), S("P001"), S("0"), false);
    interfaces::HoldInsuranceSendMarkDocNo(S("DJ01"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(ReconcileRegistrationMark(db(), ask, 7, desk.wait));
    EXPECT_EQ(client.sections, QStringList({S("mzsfcx"), S("mzghcx")}));
    EXPECT_TRUE(client.requests[0].contains(S("cxdjh0=DJ01")));
    EXPECT_TRUE(client.requests[1].contains(S("ghlsh0=GH01")));
    EXPECT_FALSE(marked());
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM BM_YBYCJL WHERE CZLB00 = '0'")), 1);
    // Nothing left: the next start sends nothing.
    EXPECT_TRUE(ReconcileRegistrationMark(db(), ask, 7, desk.wait));
    EXPECT_EQ(client.sections.size(), 2);
}

// The settlement request as its own format gives it, against the golden files: ordinary,
// 工伤/生育 ("[symzsf]"), a card that is the person's id ("[nh0000]"), a check-up (its own kind's
// code) and with the client's invoice turned off ("[sfdyfp]").
TEST_F(InsuredRegistrationTest, TheSettlementRequestAgainstItsGoldenFiles)
{
    {
        db::SaveScope seed(db());
        for (const char* sql : {
                 "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, BXLB00) VALUES (1, 'R1', 1, '普通'), (2, 'R2', 1, '工伤')",
                 "INSERT INTO BM_SFCFMX_TEMP00 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00, "
                 "YSXM00, SFXMID) VALUES (900, 'X01', 'Y', '材料费', '病历工本费', NULL, NULL, 1, 1, 1, '张三', '990001'), "
                 "(900, 'X02', 'N', '诊查费', '专家诊查附加', '份', '次', 2.5, 2, 5, '张三', '990002')",
                 "INSERT INTO BM_SFCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) VALUES (900, '材料费', 1, 'Y'), (900, '诊查费', 5, 'N')",
             })
            db().exec(S(sql));
        seed.commit();
    }
    struct Case {
        const char* golden;
        const char* regNo;
        const char* serial;
        const char* dept;
        const char* cardNo;
        const char* disease;
        const char* print;
        const char* specialDisease;
    };
    const Case cases[] = {
        {"mzsf", "R1", "GH01", "内科", "C001", "", "0", ""},
        {"symzsf", "R2", "GH02", "内科", "C001", "", "0", ""},
        {"nh0000", "R1", "GH01", "内科", "P001", "", "0", ""},
        {"tjsf", "R1", "TJ01", "公务员体检", "C001", "", "0", "000003000005"},
        {"sfdyfp", "R1", "GH01", "内科", "C001", "D01;D02", "1", "D01;D02"},
    };
    const QDir golden(S(HIS_SETTLEMENT_GOLDEN_DIR));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        session::chargeParameters.insurance.printInsuranceInvoice = S(c.print);
        SettlementRequestInput in;
        in.regNo = S(c.regNo);
        in.insRegSerialNo = S(c.serial);
        in.deptName = S(c.dept);
        in.tempChargeId = 900;
        in.cardNo = S(c.cardNo);
        in.personId = S("P001");
        in.ruralFlag = S("0");
        in.diseaseCode = S(c.disease);
        in.today = QDate(2026, 12, 14);
        const std::optional<SettlementRequest> request = BuildSettlementRequest(db(), in);
        ASSERT_TRUE(request);
        QFile f(golden.filePath(S(c.golden) + S(".txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        QStringList expected = QString::fromUtf8(f.readAll()).split(u'\n');
        while (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
        EXPECT_EQ(request->lines, expected) << request->lines.join(u'\n').toStdString();
        EXPECT_EQ(request->itemCount, 2);
        EXPECT_EQ(request->total, iyuan("6"));
        EXPECT_EQ(request->specialDiseaseCode, S(c.specialDisease));
    }
    SettlementRequestInput none;
    none.regNo = S("R1");
    none.tempChargeId = 901;
    EXPECT_FALSE(BuildSettlementRequest(db(), none)) << "no fee item: nothing to settle";
}

} // namespace
} // namespace his::registration
