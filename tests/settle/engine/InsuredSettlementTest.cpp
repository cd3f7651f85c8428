#include "server/tables/Accounts.h"
#include "SettleDoubles.h"
#include "WalletCard.h"
#include "platform/core/Text.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/WalletPayment.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "settle/engine/FeeSettlement.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>

namespace his::settle {
namespace {


Money im(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

using test::DefaultAsk;
using test::NoChoosers;

// The settlement window's desk with the insurance client's stand-in as its own process: the wait
// polls the exchange folder as the wait dialog does, and gives up after some seconds as a
// client that never answers makes it.
class ClientDesk : public SettleDesk {
public:
    bool cardMatchesPatient(const QString&) override { return true; }
    bool vipModuleRight(qint64, const QString&) override { return true; }
    int selfPayInsuredEntries(qint64) override { return 0; }
    void changeFeeClass() override {}
    void correctFees(const db::Row&) override {}
    bool takeDeposit(qint64) override
    {
        calls << S("takeDeposit");
        return false;
    }
    void printInvoice(const QString&, const QString&, qint64, const invoice::SettlementEnding& ending) override
    {
        calls << S("printInvoice");
        endings.push_back(ending);
    }
    void printStatement(qint64) override {}
    void healthRecordOptions(const QString&, qint64, qint64) override {}
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        calls << S("form:") + caption + u'|' + message;
    }
    void notBuiltYet(const QString& what) override { calls << S("notBuilt:") + what; }
    void printPrescriptionList(const QString& settlementNo, const QString& registrationNo) override
    {
        calls << S("prescriptionList:") + settlementNo + S(",") + registrationNo;
    }
    void printDepositRefundSlip(const QStringList& texts) override { calls << S("refundSlip:") + texts.join(u'|'); }
    void printDepositBalanceSlip(const QString& serial, qint64 settlementNo, qint64 patientId) override
    {
        calls << S("balanceSlip:") + serial + u'|' + QString::number(settlementNo) + u'|' + QString::number(patientId);
    }
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        using namespace interfaces;
        calls << S("wait:") + SplashTimerName(timer);
        const QString operation = SplashOperation(timer);
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < giveUpMs) {
            if (InsuranceReplyReady(operation)) {
                reply = ReadInsuranceReplyFile(operation);
                const SplashVerdict verdict = JudgeInsuranceReply(timer, reply);
                if (!verdict.ok)
                    verdicts << verdict.message;
                return verdict.ok ? 1 : 2;
            }
            QThread::msleep(10);
        }
        WithdrawInsuranceRequest();
        return 2;
    }

    int giveUpMs = 15000; // a loaded machine can be slow to start the client
    QStringList calls;
    std::vector<invoice::SettlementEnding> endings; // of each invoice printed
    QStringList verdicts; // the wait's failures, as the wait dialog shows them
};

class InsuredSettlementTest : public test::EngineDbTest {
public:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员");
        session::chargeParameters.operatorPrinting.printSettlementMode = S("N");
        session::chargeParameters.feeDesk.printItemList = S("N");
        session::chargeParameters.operatorPrinting.printDepositRefundSlip = S("N");
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        rural = QDir(workstationDir.path()).filePath(S("nhjk"));
        QDir().mkpath(exchange);
        QDir().mkpath(rural);
        session::loginIni.insuranceClient.defaultDir = session::loginIni.insuranceClient.exchangeDir = exchange;
        session::gRuralCoopExchangeDir = rural;
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope seed(db());
        test::setSystemParameter(db(), "SF_YBJSSAZTSBZ", "N");
        w(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '医保')"));
        w(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('1', 3, '市职工医保', '1', '0'), "
            "('2', 3, '新农合', '2', '1')"));
        w(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('1', 'A', 3, '在职'), ('2', 'A', 3, '在职')"));
        w(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '门诊预交金')"));
        w(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (201, '内科'), (260, '职工体检')"));
        w(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (3, '检查费', '03'), (4, '化验费', '04')"));
        w(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (13, '心电图', 3), (14, '血常规', 4)"));
        // A card holder registered with the insurer today, a rural-cooperative patient and a
        // card holder not registered yet.
        patient(601, "1", "P601", "YBK601", "100", today, S("GH601"), 201);
        patient(602, "2", "NH602", "NH602", "100", today, S("NHGH602"), 201);
        patient(603, "1", "P603", "YBK603", "100", today, S("0"), 201);
        patient(604, "1", "P604", "YBK604", "100", today, S("0"), 260);
        seed.commit();
    }
    void TearDown() override
    {
        stopClient();
        session::gParameter.reset();
        EngineDbTest::TearDown();
    }

    void w(const QString& sql, const db::Params& p = {}) { db().exec(sql, p); }
    void patient(qint64 id, const char* category, const char* insId, const char* cardNo, const char* cash, const QString& today,
                 const QString& serial, int dept)
    {
        w(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00, BRZTQK) "
            "VALUES (:id, :r, '李保民', '男', '19750505', 3, :cat, 'A', :ins, :card, '在职')"),
          {{S("id"), id}, {S("r"), S("BL%1").arg(id)}, {S("cat"), QString::fromLatin1(category)},
           {S("ins"), QString::fromLatin1(insId)}, {S("card"), QString::fromLatin1(cardNo)}});
        w(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, KHRQ00) "
            "VALUES (:id, 1, :c, :c, 0, 0, '0', '20261101')"),
          {{S("id"), id}, {S("c"), im(cash)}});
        w(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, LBBH00, GHKS00, JZKS00, YBGHH0, THBZ00) "
            "VALUES (:id, :no, :p, 1, :d, '08:00:00', 3, 1, :dept, :dept, :serial, '1')"),
          {{S("id"), id + 1000}, {S("no"), today + QString::number(id)}, {S("p"), id}, {S("d"), today}, {S("dept"), dept},
           {S("serial"), serial}});
        int n = 0;
        for (const auto& [item, name, amount] : {std::tuple{13, "心电图", "20"}, std::tuple{14, "血常规", "18"}}) {
            w(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, "
                "GFJE00, ZFBL00, CZRQ00) VALUES (:no, :mx, :item, :name, '', '次', :a, 1, :a, :a, 0, 0, 0.1, :d)"),
              {{S("no"), id * 10}, {S("mx"), id * 100 + ++n}, {S("item"), item}, {S("name"), QString::fromUtf8(name)},
               {S("a"), im(amount)}, {S("d"), today}});
        }
        w(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, BRFB00, HJJE00, ZFJE00, CZYXM0, CZRQ00) "
            "VALUES (:no, 0, 1, :reg, :visit, :p, 3, 38, 38, '收费员', :d)"),
          {{S("no"), id * 10}, {S("reg"), today + QString::number(id)}, {S("visit"), id + 1000}, {S("p"), id}, {S("d"), today}});
    }

    // The stand-in, scripted; POLLMS short so a test waits little.
    void startClient(const QByteArray& sections)
    {
        stopClient();
        const QString ini = QDir(workstationDir.path()).filePath(S("YYSFJK.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[MAIN]\nDIR=ybjk\nNHDIR=nhjk\nPOLLMS=10\n\n" + sections);
        f.close();
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(S(HIS_INSURANCE_CLIENT), {ini});
        ASSERT_TRUE(client.waitForStarted(5000));
        ASSERT_TRUE(client.waitForReadyRead(5000));
    }
    void stopClient()
    {
        if (client.state() == QProcess::NotRunning)
            return;
        client.kill();
        client.waitForFinished(3000);
    }
    // Everything the client received in a folder, without the request ids and blank lines.
    QStringList received(const QString& folder)
    {
        QFile f(QDir(folder).filePath(S("received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        const QString all = gbk.decode(f.readAll());
        QStringList lines;
        for (const QString& l : all.split(S("\r\n")))
            if (!l.isEmpty() && !l.startsWith(S("requestid=")))
                lines << l;
        return lines;
    }
    QStringList sections(const QString& folder)
    {
        QStringList s;
        for (const QString& l : received(folder))
            if (l.startsWith(u'[') && l != u"[yb0000]" && l != u"[fyb000]" && l != u"[nh0000]" && l != u"[fnh000]"
                && !l.endsWith(S("mx]")) && l != u"[sfdyfp]")
                s << l;
        return s;
    }

    SettleOutcome settle(qint64 patientId, const std::function<void(SettleForm&)>& typed = {})
    {
        account = std::make_unique<SettlementAccount>(db(), session::loggedInOperator());
        account->setAccountType(1);
        account->prepare();
        account->form().fromDate = QDate(2026, 12, 14);
        account->form().toDate = QDate(2026, 12, 14);
        DefaultAsk loading;
        NoChoosers none;
        account->loadPatient(patientId, loading, none);
        if (typed)
            typed(account->form());
        FeeSettlement s(db(), *account, ask, desk);
        return s.confirm();
    }
    Money money(const QString& sql) { return db().queryValue(sql).toMoney(); }
    QString text(const QString& sql) { return db().queryValue(sql).toString(); }
    int count(const QString& sql) { return db().queryValue(sql).toInt(); }
    QStringList texts() const
    {
        QStringList t;
        for (const test::ShownDialog& d : ask.shown())
            t << d.caption + u'|' + d.text;
        return t;
    }
    // Nothing of a settlement is left in the database.
    void expectNothingBooked(qint64 patientId, const char* balance = "100")
    {
        EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_JZB000")), 0);
        EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_YBJS00")), 0);
        EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 <> 0")), 0);
        EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = %1").arg(patientId)), im(balance));
        EXPECT_FALSE(db().inSave());
    }

    static constexpr const char* Settles = "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=093000\n"
                                           "grzhye=1200.50\n\n[mzsfcx]\nanswer=success\namounts=document\n\n";

    QString exchange, rural;
    QProcess client;
    std::unique_ptr<SettlementAccount> account;
    ClientDesk desk;
};

// The card holder's bills go to the insurer with their sections and items; the insurer's part is
// stored against the settlement and given back to the deposit account; the mark goes with the commit.
TEST_F(InsuredSettlementTest, SettlesWithTheInsurerEndToEnd)
{
    startClient(Settles);
    ask.answer(Answer::Yes);
    const SettleOutcome out = settle(601);
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString() << texts().join(u'\n').toStdString();
    const QStringList expected{S("[mzsf]"), S("request=TRUE"), S("cardno=YBK601"), S("mzlsh0=GH601"), S("bqbm00="),
                               S("cfxms0=2"), S("ghksmc=内科"), S("sfzrzy=N"), S("bcsfcs=1"), S("[yb0000]"), S("化验费=18"),
                               S("检查费=20"), S("[mzsfmx]"), S("13"), S("Y"), S("检查费"), S("心电图"), S("次"), S("次"),
                               S("20"), S("1"), S("20"), S("系统用户"), S("14"), S("Y"), S("化验费"), S("血常规"), S("次"),
                               S("次"), S("18"), S("1"), S("18"), S("系统用户"), S("[sfdyfp]"), S("fpsfdy=N")};
    EXPECT_EQ(received(exchange), expected) << received(exchange).join(u'\n').toStdString();
    const qint64 jz = out.settlementNo;
    const db::ResultSet stored = db().query(S("SELECT YBDJH0, ZFJE00, TCJJZF, GRZHZF FROM BM_YBJS00 WHERE JZDH00 = %1").arg(jz));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().str(u"YBDJH0").startsWith(S("DJ")));
    EXPECT_EQ(stored.first().money(u"TCJJZF"), im("19"));
    EXPECT_EQ(stored.first().money(u"GRZHZF"), im("11.4"));
    // 38.00 booked on the account, the insurer's 30.40 given back.
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 601")), im("92.4"));
    EXPECT_EQ(out.cashBalance, S("92.40"));
    EXPECT_FALSE(interfaces::ReadInsuranceSendMark()) << "the mark goes with the commit";
    EXPECT_FALSE(db().inSave());
}

// The settlement's invoice shows the personal account balance the insurer's settlement reported.
TEST_F(InsuredSettlementTest, TheInvoiceIsHandedTheBalanceTheSettlementReported)
{
    session::chargeParameters.insurance.printInsuranceInvoice = S("1");
    session::chargeParameters.insurance.paramSfybzhye = true; // no card swipe before the invoice
    startClient(Settles);
    ask.answer(Answer::Yes);
    ASSERT_TRUE(settle(601).settled) << texts().join(u'\n').toStdString();
    ASSERT_EQ(desk.endings.size(), 1u) << desk.calls.join(u'\n').toStdString();
    EXPECT_EQ(desk.endings[0].insAccountBalance, std::optional<Money>(im("1200.50")));
}

// An insurer that takes the department code gets the visit's diagnoses once the settlement is
// kept; nothing is waited for, so the stand-in is given a moment to record it.
TEST_F(InsuredSettlementTest, TheDiagnosesFollowAKeptSettlement)
{
    test::setSystemParameter(db(), "SF_YBSFFSYYTS", "1");
    startClient(Settles);
    ask.answer(Answer::Yes);
    ASSERT_TRUE(settle(601).settled) << texts().join(u'\n').toStdString();
    QElapsedTimer waited;
    waited.start();
    while (!received(exchange).contains(S("[mzzdxx]")) && waited.elapsed() < 10000)
        QThread::msleep(20);
    const QStringList sent = received(exchange);
    const qsizetype at = sent.indexOf(S("[mzzdxx]"));
    ASSERT_GE(at, 0) << sent.join(u'\n').toStdString();
    EXPECT_EQ(sent.mid(at, 4), (QStringList{S("[mzzdxx]"), S("request=TRUE"), S("mzlsh0=GH601"), S("cardno=YBK601")}));
}

// The card's wallet pays the patient's 7.60 share as far as its 5.00 go, credited to the deposit
// account in the settlement's save; the debit's record goes with the commit.
TEST_F(InsuredSettlementTest, TheWalletPaysTheShareAsFarAsItGoes)
{
    session::chargeParameters.payments.useEWallet = S("1");
    session::gEWalletLogDir = workstationDir.path();
    test::WalletCard card;
    card.balanceFen = 500;
    interfaces::setCardLibrary(&card);
    startClient(Settles);
    ask.answer(Answer::Yes).answer(Answer::Ok);
    const SettleOutcome out = settle(601);
    interfaces::setCardLibrary(nullptr);
    session::chargeParameters.payments.useEWallet = S("0");
    ASSERT_TRUE(out.settled) << texts().join(u'\n').toStdString();
    EXPECT_EQ(card.purchases, std::vector<int>{500});
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 601")), im("92.4"));
    EXPECT_EQ(money(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 601")), im("5"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_DZQBLS")), 1);
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
    EXPECT_TRUE(texts().contains(S("提示|李保民 电子钱包支付:5.00 钱包余额:0.00"))) << texts().join(u'\n').toStdString();
}

// Where insured patients may owe, a kept settlement sets the arrears again from the insurer's
// account balance (1200.50) and the card fee, 1,000.00 more for the contract unit named.
TEST_F(InsuredSettlementTest, TheArrearsAreSetAgainAfterTheSettlement)
{
    test::setSystemParameter(db(), "SF_YBQFTSDWMC", "SZJG");
    session::chargeParameters.insurance.allowArrears = true;
    session::gCardFeeAmount = im("5");
    {
        db::SaveScope save(db());
        w(S("UPDATE BM_BRXXB0 SET TYDWMC = 'SZJG' WHERE BRID00 = 601"));
        save.commit();
    }
    startClient(Settles);
    ask.answer(Answer::Yes);
    const bool settled = settle(601).settled;
    session::chargeParameters.insurance.allowArrears = false;
    session::gCardFeeAmount = Money();
    ASSERT_TRUE(settled) << texts().join(u'\n').toStdString();
    EXPECT_EQ(money(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = 601")), im("2205.5"));
}

// The insurer's limit set again after the settlement keeps the account's guarantees on top of it.
TEST_F(InsuredSettlementTest, TheArrearsSetAgainKeepTheGuarantees)
{
    session::chargeParameters.insurance.allowArrears = true;
    session::gCardFeeAmount = im("5");
    {
        db::SaveScope save(db());
        tables::Guarantees::Grant g;
        g.patientId = 601;
        g.classId = 1;
        g.amount = im("200");
        g.kind = S("1");
        g.endDate = S("20991231");
        tables::Accounts::grantArrears(db(), g);
        save.commit();
    }
    EXPECT_EQ(money(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = 601")), im("200"));
    startClient(Settles);
    ask.answer(Answer::Yes);
    const bool settled = settle(601).settled;
    session::chargeParameters.insurance.allowArrears = false;
    session::gCardFeeAmount = Money();
    ASSERT_TRUE(settled) << texts().join(u'\n').toStdString();
    EXPECT_EQ(money(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = 601")), im("1405.5"));
}

// "改收费次数": the typed count goes in the request; one that is no number stops with nothing booked.
TEST_F(InsuredSettlementTest, TheCashierTypesTheChargeCount)
{
    startClient(Settles);
    ask.answer(Answer::Yes).type(S("x")).answer(Answer::Ok);
    EXPECT_FALSE(settle(601, [](SettleForm& f) { f.chargeCountChecked = true; }).settled);
    EXPECT_TRUE(texts().contains(S("请输入新收费次数(原收费次数:1)").prepend(session::appTitle() + u'|')))
        << texts().join(u'\n').toStdString();
    EXPECT_TRUE(texts().contains(session::appTitle() + S("|新收费次数错误,请重新输入！")));
    expectNothingBooked(601);
    EXPECT_TRUE(received(exchange).isEmpty());

    ask.answer(Answer::Yes).type(S("3"));
    ASSERT_TRUE(settle(601, [](SettleForm& f) { f.chargeCountChecked = true; }).settled) << texts().join(u'\n').toStdString();
    EXPECT_TRUE(received(exchange).contains(S("bcsfcs=3"))) << received(exchange).join(u'\n').toStdString();
}

// A refusal of the settlement: nothing is booked and nothing needs reversing.
TEST_F(InsuredSettlementTest, ARefusalBooksNothing)
{
    startClient("[mzsf]\nanswer=refuse\nreason=医保中心拒绝\n\n");
    ask.answer(Answer::Yes);
    EXPECT_FALSE(settle(601).settled);
    EXPECT_EQ(sections(exchange), QStringList{S("[mzsf]")});
    expectNothingBooked(601);
    EXPECT_FALSE(interfaces::ReadInsuranceSendMark());
}

// A settlement reply that does not hold against the request (the bills' 38.00) is refused before
// anything is stored; the insurer settled, so its document is reversed and the mark goes once
// the client confirmed the reversal.
TEST_F(InsuredSettlementTest, ARepliedSettlementThatDoesNotAddUpIsReversed)
{
    struct Case {
        const char* name;
        const char* values;
        const char* key;
    };
    const Case cases[] = {
        {"parts short", "bcbxf0=38\njjzfe0=19\nzhzfe0=11.4\ngrzfe0=1", "bcbxf0"},
        {"a total of 1.00", "bcbxf0=1.00\njjzfe0=0.5", "bcbxf0"},
        {"a negative part", "jjzfe0=-10\nzhzfe0=11.4", "jjzfe0"},
        {"a part above the total", "jjzfe0=38.01", "jjzfe0"},
        {"parts above the total", "jjzfe0=20\nzhzfe0=18.01", "bcbxf0"},
        {"no number", "jjzfe0=19\nzhzfe0=十一", "zhzfe0"},
        {"the care fund above the own part", "jjzfe0=19\nzhzfe0=11.4\nbjjjzf=7.61", "bjjjzf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startClient(QByteArray("[mzsf]\nanswer=success\ndjlsh0=DJB1\n") + c.values
                    + "\n\n[mzsfcx]\nanswer=success\namounts=document\nunknown=accept\n\n");
        QFile::remove(QDir(exchange).filePath(S("received.txt")));
        ask.clear();
        desk.verdicts.clear();
        ask.answer(Answer::Yes);
        EXPECT_FALSE(settle(601).settled);
        ASSERT_EQ(desk.verdicts.size(), 1);
        EXPECT_TRUE(desk.verdicts[0].endsWith(S("医保接口返回的数值不合理:") + QString::fromUtf8(c.key))) << desk.verdicts[0].toStdString();
        EXPECT_EQ(sections(exchange), (QStringList{S("[mzsf]"), S("[mzsfcx]")}));
        EXPECT_TRUE(received(exchange).contains(S("cxdjh0=DJB1")));
        expectNothingBooked(601);
        EXPECT_FALSE(interfaces::ReadInsuranceSendMark());
    }
    // The edge that holds: the parts make exactly 38.00.
    startClient("[mzsf]\nanswer=success\ndjlsh0=DJB3\nbcbxf0=38\njjzfe0=19\nzhzfe0=11.4\ngrzfe0=7.6\nbjjjzf=7.6\n\n");
    ask.clear();
    ask.answer(Answer::Yes);
    EXPECT_TRUE(settle(601).settled) << texts().join(u'\n').toStdString();
}

// The client refuses the reversal of a refused reply: the mark keeps the insurer's document for
// the next check, and the cashier is told.
TEST_F(InsuredSettlementTest, ARefusedReplyWhoseReversalFailsKeepsTheMark)
{
    startClient("[mzsf]\nanswer=success\ndjlsh0=DJB2\nbcbxf0=1.00\njjzfe0=0.5\n\n[mzsfcx]\nanswer=refuse\n\n");
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(settle(601).settled);
    EXPECT_EQ(sections(exchange), (QStringList{S("[mzsf]"), S("[mzsfcx]")}));
    expectNothingBooked(601);
    const auto mark = interfaces::ReadInsuranceSendMark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->docNo, S("DJB2"));
    EXPECT_TRUE(texts().contains(S("提示|医保费用已被收过，请登陆医保端程序进行退费操作！ "))) << texts().join(u'\n').toStdString();
}

// A visit over its yearly count ("ORA-20225"): the cashier settles it as self-pay.
TEST_F(InsuredSettlementTest, AnOverLimitVisitIsSettledAsSelfPay)
{
    startClient("[mzsf]\nanswer=error\nerror=ORA-20225: 普通门诊次数累积超限额*\n\n");
    ask.answer(Answer::Yes).answer(Answer::Yes);
    const SettleOutcome out = settle(601);
    ASSERT_TRUE(out.settled) << texts().join(u'\n').toStdString();
    EXPECT_TRUE(texts().contains(S("结算|此病人普通门诊次数累积超限额,是否按自费结算?"))) << texts().join(u'\n').toStdString();
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_YBJS00")), 0);
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 601")), im("62"));
}

// A card holder without the day's registration is registered first; the serial reaches the visit.
TEST_F(InsuredSettlementTest, RegistersTheVisitBeforeTheSettlement)
{
    startClient(QByteArray("[mzgh]\nanswer=success\nvalid0=TRUE\nserial=ghlsh0\ndocprefix=GHT\n\n") + Settles);
    ask.answer(Answer::Yes);
    ASSERT_TRUE(settle(603).settled) << desk.calls.join(u'\n').toStdString() << texts().join(u'\n').toStdString();
    EXPECT_EQ(sections(exchange), (QStringList{S("[mzgh]"), S("[mzsf]")}));
    EXPECT_EQ(text(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE BRID00 = 603")), S("GHT000001"));
    const QStringList sent = received(exchange);
    const qsizetype header = sent.indexOf(S("[mzsf]"));
    EXPECT_EQ(sent.mid(header, 4), (QStringList{S("[mzsf]"), S("request=TRUE"), S("cardno=YBK603"), S("mzlsh0=GHT000001")}));
}

// A staff check-up visit: the check-up registration, then the check-up settlement with its own
// header and detail sections.
TEST_F(InsuredSettlementTest, ACheckupVisitUsesTheCheckupRequests)
{
    startClient(QByteArray("[tjdj]\nanswer=success\nvalid0=TRUE\nserial=tjlsh0\ndocprefix=TJ\n\n"
                           "[tjsf]\nanswer=success\namounts=request\n\n"));
    ask.answer(Answer::Yes);
    ASSERT_TRUE(settle(604).settled) << desk.calls.join(u'\n').toStdString() << texts().join(u'\n').toStdString();
    EXPECT_EQ(sections(exchange), (QStringList{S("[tjdj]"), S("[tjsf]")}));
    const QStringList sent = received(exchange);
    const qsizetype header = sent.indexOf(S("[tjsf]"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(sent.mid(header, 11),
              (QStringList{S("[tjsf]"), S("request=TRUE"), S("success=TRUE"), S("error="), S("cardno=YBK604"),
                           S("tjlsh0=TJ000001"), S("bqbm00=000003000006"), S("bqbmmc=职工体检"), S("sfrq00=20261214"),
                           S("sfyhzc=20261214"), S("ndtjxe=")}));
    EXPECT_TRUE(sent.contains(S("[tjsfmx]")));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_YBJS00")), 1);
}

// A rural-cooperative patient whose cashier sends him to the insurer ("不发送医保" unticked):
// card-less keys and summary sections, in the rural folder.
TEST_F(InsuredSettlementTest, ARuralPatientGoesToTheRuralFolder)
{
    startClient(Settles);
    ask.answer(Answer::Yes);
    const SettleOutcome out = settle(602, [](SettleForm& f) { f.noInsuranceChecked = false; });
    ASSERT_TRUE(out.settled) << desk.calls.join(u'\n').toStdString() << texts().join(u'\n').toStdString();
    const QStringList sent = received(rural);
    EXPECT_EQ(sent.mid(0, 5), (QStringList{S("[mzsf]"), S("request=TRUE"), S("id0000=NH602"), S("cardno=NH602"), S("mzlsh0=NHGH602")}));
    EXPECT_TRUE(sent.contains(S("yy_djlsh0=%1").arg(out.settlementNo)));
    EXPECT_TRUE(sent.contains(S("mzlx00=P")));
    EXPECT_TRUE(sent.contains(S("[nh0000]")));
    EXPECT_TRUE(received(exchange).isEmpty());
}

// Reductions may exceed the patient's share by 0.01; 0.011 more stops the settlement, which is
// reversed with the insurer.
TEST_F(InsuredSettlementTest, ReductionsAboveTheShareStopWithAReversal)
{
    session::chargeParameters.feeDesk.useItemDiscounts = S("Y");
    session::chargeParameters.insurance.paramSfxybfsjmje = S("Y");
    {
        db::SaveScope s(db());
        w(S("UPDATE SF_FYMX00 SET JMJE00 = 7.61, JMBZ00 = '4' WHERE MXID00 = 60101"));
        s.commit();
    }
    struct Case {
        const char* account;   // the insurer's account part: the share is 38 - 19 - account
        bool settles;
    };
    for (const Case& c : {Case{"11.41", false}, Case{"11.40", true}}) {
        SCOPED_TRACE(c.account);
        startClient(QByteArray("[mzsf]\nanswer=success\nbcbxf0=38\njjzfe0=19\nzhzfe0=") + c.account
                    + "\ndjlsh0=DJR1\n\n[mzsfcx]\nanswer=success\namounts=document\nunknown=accept\n\n");
        QFile::remove(QDir(exchange).filePath(S("received.txt")));
        ask.clear();
        ask.answer(Answer::Yes);
        if (!c.settles)
            ask.answer(Answer::Ok);
        const SettleOutcome out = settle(601);
        EXPECT_EQ(out.settled, c.settles) << texts().join(u'\n').toStdString();
        if (c.settles) {
            EXPECT_EQ(sections(exchange), QStringList{S("[mzsf]")});
            break;
        }
        EXPECT_EQ(sections(exchange), (QStringList{S("[mzsf]"), S("[mzsfcx]")}));
        EXPECT_TRUE(received(exchange).contains(S("cxdjh0=DJR1")));
        EXPECT_EQ(texts().last(), S("错误|该病人的减免总金额(7.61)大于医保返回的自付金额(7.59),系统操作中止！\r请重新进行费用优惠减免"));
        expectNothingBooked(601);
        EXPECT_FALSE(interfaces::ReadInsuranceSendMark());
    }
}

// A shortfall after the insurer settled: reversed and rolled back, and the cashier told to top up;
// the deposit window never opens inside the settlement.
TEST_F(InsuredSettlementTest, AShortfallAfterTheInsurerSettledIsReversed)
{
    {
        db::SaveScope s(db());
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 0, ZYE000 = 0 WHERE BRID00 = 601"));
        s.commit();
    }
    startClient(Settles);
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(settle(601).settled);
    EXPECT_EQ(sections(exchange), (QStringList{S("[mzsf]"), S("[mzsfcx]")}));
    EXPECT_EQ(texts().last(), S("系统提示|病人账户出现负值,请向该病人补交金额: -7.60 元! "));
    EXPECT_FALSE(desk.calls.contains(S("takeDeposit")));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_JZB000")), 0);
    EXPECT_EQ(money(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 601")), im("0"));
    EXPECT_FALSE(interfaces::ReadInsuranceSendMark());
}

// The client dies right after its settlement reply: the hospital side fails, the reversal finds no
// one, nothing is booked and the mark keeps the insurer's document. At the next settlement the
// mark is looked at first and the reversal goes to the restarted client.
TEST_F(InsuredSettlementTest, AClientKilledAfterTheReplyIsReversedAtTheNextCheck)
{
    {
        db::SaveScope s(db());
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 0, ZYE000 = 0 WHERE BRID00 = 601"));
        s.commit();
    }
    startClient("[mzsf]\nanswer=success\namounts=request\nexitafter=Y\n\n");
    desk.giveUpMs = 1500;
    ask.answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(settle(601).settled);
    ASSERT_TRUE(client.waitForFinished(3000)) << "the client died after its reply";
    expectNothingBooked(601, "0");
    const auto mark = interfaces::ReadInsuranceSendMark();
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->docNo.startsWith(S("DJ")));
    EXPECT_TRUE(texts().contains(S("提示|医保费用已被收过，请登陆医保端程序进行退费操作！ "))) << texts().join(u'\n').toStdString();

    // The next settlement: the cashier confirms the mark, the reversal is sent and taken.
    startClient("[mzsfcx]\nanswer=success\namounts=document\nunknown=accept\n\n[mzsf]\nanswer=refuse\n\n");
    QFile::remove(QDir(exchange).filePath(S("received.txt")));
    ask.clear();
    ask.answer(Answer::Yes).answer(Answer::Yes);
    settle(601);
    EXPECT_EQ(sections(exchange).value(0), S("[mzsfcx]")) << received(exchange).join(u'\n').toStdString();
    EXPECT_TRUE(received(exchange).contains(S("cxdjh0=") + mark->docNo));
    EXPECT_FALSE(interfaces::ReadInsuranceSendMark());
}

// The pre-settlement computes the split with the insurer and leaves no row behind but the
// account's insurance figures.
TEST_F(InsuredSettlementTest, APreSettlementLeavesNoRow)
{
    startClient("[mzsfyjs]\nanswer=success\nbcbxf0=38\njjzfe0=19\nzhzfe0=11.4\n\n");
    account = std::make_unique<SettlementAccount>(db(), session::loggedInOperator());
    account->setAccountType(1);
    account->prepare();
    account->form().fromDate = account->form().toDate = QDate(2026, 12, 14);
    DefaultAsk loading;
    NoChoosers none;
    account->loadPatient(601, loading, none);
    ask.answer(Answer::Yes);
    FeeSettlement(db(), *account, ask, desk).btnYJS000Click();
    EXPECT_EQ(sections(exchange), QStringList{S("[mzsfyjs]")});
    EXPECT_TRUE(received(exchange).contains(S("[mzsfyjsmx]")));
    EXPECT_TRUE(desk.calls.contains(S("form:医保预结算成功|医保预结算结果:本次结算总费用：38 元,其中个人现金支付：7.6 元,统筹基金支付：19 "
                                      "元,个人帐户支付：11.4 元,保健基金支付:0 元,商业保险支付:0元")))
        << desk.calls.join(u'\n').toStdString();
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_JZB000")), 0);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 <> 0")), 0);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00")), 0);
    EXPECT_EQ(money(S("SELECT YBYJS0 FROM SF_BRZHXX WHERE BRID00 = 601 AND JFLBID = 1")), im("38"));
    EXPECT_FALSE(db().inSave());
}

// A pre-settlement reply that does not hold against the bills' 38.00 is refused: no figures are
// shown or kept, and nothing was settled to reverse.
TEST_F(InsuredSettlementTest, APreSettlementReplyThatDoesNotAddUpIsRefused)
{
    const struct {
        const char* name;
        const char* values;
        const char* key;
    } cases[] = {
        {"a total of 1.00", "bcbxf0=1.00\njjzfe0=0.5", "bcbxf0"},
        {"parts above the total", "jjzfe0=20\nzhzfe0=18.01", "bcbxf0"},
        {"a negative part", "jjzfe0=-10\nzhzfe0=11.4", "jjzfe0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startClient(QByteArray("[mzsfyjs]\nanswer=success\n") + c.values + "\n\n");
        QFile::remove(QDir(exchange).filePath(S("received.txt")));
        desk.calls.clear();
        desk.verdicts.clear();
        account = std::make_unique<SettlementAccount>(db(), session::loggedInOperator());
        account->setAccountType(1);
        account->prepare();
        account->form().fromDate = account->form().toDate = QDate(2026, 12, 14);
        DefaultAsk loading;
        NoChoosers none;
        account->loadPatient(601, loading, none);
        ask.answer(Answer::Yes);
        FeeSettlement(db(), *account, ask, desk).btnYJS000Click();
        EXPECT_EQ(sections(exchange), QStringList{S("[mzsfyjs]")});
        ASSERT_EQ(desk.verdicts.size(), 1);
        EXPECT_TRUE(desk.verdicts[0].endsWith(S("医保接口返回的数值不合理:") + QString::fromUtf8(c.key))) << desk.verdicts[0].toStdString();
        for (const QString& call : desk.calls)
            EXPECT_FALSE(call.startsWith(S("form:医保预结算成功"))) << call.toStdString();
        EXPECT_EQ(money(S("SELECT COALESCE(SUM(YBYJS0), 0) FROM SF_BRZHXX WHERE BRID00 = 601")), Money());
        EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00")), 0);
        EXPECT_FALSE(db().inSave());
    }
}

} // namespace
} // namespace his::settle
