#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "platform/core/Text.h"
#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"
#include "support/PayingDesk.h"
#include "support/Stations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <gtest/gtest.h>
#include <deque>

using namespace his;
using namespace his::charge;
using namespace his::interfaces;

namespace {

Money im(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The insurance client's answers, in order: a reply section with its values, or no answer
// (the cashier cancels the wait).
struct ClientAnswer {
    QString section;
    QStringList values;
    bool cancel = false;
};

// The fee window's desk with the insurance client answering through the in-process folders: each
// wait takes the next scripted answer, judges it as the wait dialog does and records the request
// it answered.
class InsuredDesk : public ChargeDesk {
public:
    explicit InsuredDesk(test::FakeInsuranceClient& client, QString folder) : m_client(client), m_folder(std::move(folder)) {}
    std::deque<ClientAnswer> answers;
    std::vector<QStringList> requests;
    std::vector<FailureForm> forms;
    std::vector<PaymentRequest> payments;
    QStringList verdicts, procMessages, calls;
    // Lines the item selection chooses (by name).
    QStringList choose;

    void showForm(const FailureForm& f) override { forms.push_back(f); }
    bool takeDeposit(qint64) override { return false; }
    bool pay(const PaymentRequest& r, db::SaveScope& scope) override
    {
        payments.push_back(r);
        scope.commit();
        return true;
    }
    void showCashChange(Money) override {}
    void printInvoices(qint64, const std::optional<Money>& insAccountBalance) override
    {
        calls << S("invoice");
        printedBalances.push_back(insAccountBalance);
    }
    // The insurer's balance each invoice was handed.
    std::vector<std::optional<Money>> printedBalances;
    void printSettlementStatement(qint64) override {}
    void printPrescriptionList(qint64, const QString&) override {}
    void printFeeList(qint64) override {}
    void printTreatmentSlips(qint64, qint64) override {}
    void healthRecordOptions(qint64, qint64, qint64) override {}
    void openSettlement(const SettlementHandOver&) override { calls << S("settlement"); }
    void nextPatient() override {}
    void notBuiltYet(const QString& what) override { calls << S("not built ") + what; }
    int waitInsurance(SplashTimer timer, InsuranceReply& reply) override
    {
        requests.push_back(m_client.requestLines(m_folder));
        calls << SplashTimerName(timer);
        if (answers.empty()) {
            ADD_FAILURE() << "no answer scripted for " << SplashTimerName(timer).toStdString();
            return 2;
        }
        const ClientAnswer a = answers.front();
        answers.pop_front();
        if (a.cancel)
            return 2;
        m_client.answer(m_folder, a.section, a.values);
        if (!InsuranceReplyReady())
            return 2;
        reply = ReadInsuranceReplyFile(SplashOperation(timer));
        const SplashVerdict v = JudgeInsuranceReply(timer, reply);
        if (!v.ok)
            verdicts << v.message;
        return v.ok ? 1 : 2;
    }
    bool selectItems(const ItemSelectionSetup& setup, qint64& fresh) override
    {
        ItemSelection sel(db::connection(S("His_DB")), setup);
        if (!sel.LoadItems())
            return false;
        fresh = sel.NewRunId;
        for (const db::Row& r : sel.allItems())
            if (choose.contains(r.str(u"XMMC00")))
                sel.MarkItem(r.str(u"XMBH00"), r.str(u"XMMC00"), 1);
        return sel.BtOkClick();
    }
    void showProcMessage(const QString& caption, const QString& message, const QString& label) override
    {
        procMessages << caption << message << label;
    }
    QString disease;         // what the cashier enters in the disease input
    QStringList diseaseAsked;
    QString inputSpecialDisease(const QString& registrationNo, const QString& insuranceClass,
                                const QString& presetCode) override
    {
        diseaseAsked << registrationNo << insuranceClass << presetCode;
        return disease;
    }

private:
    test::FakeInsuranceClient& m_client;
    QString m_folder;
};

// A line keyed in the fee window.
void addLine(FeeEntry& entry, const QString& name, const QString& item, const QString& insCode, const QString& invoice,
         Money price, int qty)
{
    FeeBill& b = entry.bill();
    FeeLine l;
    l.name = name;
    l.unit = S("次");
    l.itemId = item;
    l.insItemCode = insCode;
    l.insItemFlag = S("Y");
    l.invoiceItemName = invoice;
    l.price = price;
    l.quantity = Fixed4::whole(qty);
    l.execDeptName = S("内科");
    l.execDeptId = S("30");
    l.doctorName = S("李医生");
    l.doctorId = S("3");
    int row = b.lineCount() - 1;
    ASSERT_TRUE(b.placeLine(row, l));
    b.recalcTotals();
}

// The insured patient's visit as the fee window holds it: registered with the insurer today
// (GH0001), two keyed lines: an ultrasound of 60.00 and a drug of 12.50 (2.50 x 5).
void prepareInsuredVisit(FeeEntry& entry, ChargeForm& form)
{
    FeeVisit& v = entry.visit();
    v.PatientId = 11;
    v.RegistrationId = 21;
    v.RegistrationNo = S("G21");
    v.FeeClassNo = 3;
    v.PatientInsCardNo = S("440100000001");
    v.PatientInsId = S("P000001");
    v.InsuranceName = S("市医保");
    v.InsuranceRegNo = S("GH0001");
    v.current.feeClassNo = S("3");
    v.current.feeClassName = S("医保");
    v.current.category = S("1");
    v.current.centreClass = S("1");
    v.saved = v.current;
    form.patientName = S("张三");
    form.sex = S("男");
    form.recordNo = S("B11");
    form.registrationNo = S("G21");
    form.registrationDeptName = S("内科");
    form.accountClassName = S("现金结算");
    form.feeClassName = S("医保");
    form.preSettleShown = true;
    form.invoiceNo = S("000120");
    form.operatorId = 7;
    form.operatorName = S("收费员甲");
    form.operatorDeptId = 30;
    addLine(entry, S("B超"), S("500"), S("Y500"), S("检查费"), im("60"), 1);
    addLine(entry, S("阿莫西林"), S("9001"), S("Y9001"), S("西药费"), im("2.5"), 5);
}

// The rows of that patient, visit and insurance class in a fresh database.
class InsuredChargeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        resetChargeEntryValues();
        resetInsuranceExchange();
        folder = QDir(workstationDir.path()).filePath(S("ybjk"));
        QDir().mkpath(folder);
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir = session::gRuralCoopExchangeDir = folder;
        setInsuranceClientLink(&client);
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员甲");
        session::gDepartmentId = 30;
        session::gSiteHospitalId = S("100001");
        session::chargeParameters.insurance.sendMarkEnabled = S("Y");
        db::SaveScope save(db());
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '医保')",
            "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('1', 3, '市医保', '1', '0')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (5, '检查费', '05')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '内科')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (500, 'B超', 60, 5, '次')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (9001, '阿莫西林', 2.5, 1, '粒')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, YBKH00, YBID00) "
            "VALUES (11, 'B11', '张三', '男', 3, '1', '440100000001', 'P000001')",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, FBBH00, YBGHH0) "
            "VALUES (21, 'G21', 11, '20261214', 30, 3, 'GH0001')",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '1', '000120', '000100', '000199')",
        };
        for (const char* sql : rows)
            save.exec(S(sql));
        save.commit();
        entry = std::make_unique<FeeEntry>(db());
        prepareInsuredVisit(*entry, form);
    }
    void TearDown() override
    {
        setInsuranceClientLink(nullptr);
        entry.reset();
        resetChargeEntryValues();
        resetInsuranceExchange();
        EngineDbTest::TearDown();
    }
    ChargeOutcome confirm()
    {
        ChargeSave save(*entry, form, ask, desk, session::chargeParameters);
        save.setInsuredState(state);
        return save.confirm();
    }
    void preSettle() { InsuredCharge(*entry, form, state, ask, desk, session::chargeParameters).btnYJS000Click(); }
    void parameters(const std::vector<std::pair<QString, QString>>& values)
    {
        db::SaveScope save(db());
        for (const auto& [name, value] : values)
            save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '4')"), {{S("n"), name}, {S("v"), value}});
        save.commit();
        session::gParameter = std::make_unique<session::Tparameter>(db(), S("4"));
    }
    qint64 count(const char* sql) { return db().queryValue(S(sql)).toInt(); }
    bool markLeft() const { return QFile::exists(QDir(folder).filePath(S("request_ycjl.ini"))); }
    static ClientAnswer settled(const char* doc = "DJ000001")
    {
        return {S("[mzsf]"),
                {S("success=TRUE"), S("error="), S("djlsh0=") + S(doc), S("jjzfe0=36.25"), S("zhzfe0=21.75"),
                 S("grzfe0=14.50"), S("sfrq00=20261214"), S("sfsj00=093000"), S("grzhye=1200.50")}};
    }

    QString folder;
    test::FakeInsuranceClient client;
    std::unique_ptr<FeeEntry> entry;
    ChargeForm form;
    InsuredState state;
    InsuredDesk desk{client, QDir(workstationDir.path()).filePath(S("ybjk"))};
};

// F1: the cashier keeps the drug out of the send; its 12.50 and the insurer's 100.00 are the
// total shown; the work rows go with the pre-settlement's rollback.
TEST_F(InsuredChargeTest, PreSettlementShowsTheSharesWithTheKeptOutAmount)
{
    parameters({{S("SF_YBBRFSJE"), S("50")}});
    desk.choose = QStringList{S("阿莫西林")};
    desk.answers.push_back({S("[mzsfyjs]"),
                            {S("success=TRUE"), S("error="), S("bcbxf0=100.00"), S("jjzfe0=50.00"), S("zhzfe0=30.00"),
                             S("grzfe0=20.00")}});
    ask.answer(Answer::Yes);
    preSettle();

    ASSERT_EQ(desk.requests.size(), 1u);
    const QStringList& r = desk.requests[0];
    EXPECT_EQ(r.value(0), S("[mzsfyjs]"));
    EXPECT_TRUE(r.contains(S("cfxms0=1"))) << r.join(u'|').toStdString();
    EXPECT_TRUE(r.contains(S("[yb0000]")));
    EXPECT_TRUE(r.contains(S("西药费=12.5")));
    EXPECT_FALSE(r.contains(S("检查费=60"))) << "only the chosen line is sent";
    ASSERT_EQ(desk.procMessages.size(), 3);
    EXPECT_EQ(desk.procMessages[0], S("医保预结算成功"));
    EXPECT_EQ(desk.procMessages[1],
              S("医保预结算结果:本次结算总费用：112.50 元,其中个人现金支付：32.50 元,统筹基金支付：50.00 元,个人帐户支付：30.00 "
                "元,保健基金支付: 0.00 元,商业保险支付: 0.00 元,预交金账户余额:7.50"));
    EXPECT_EQ(desk.procMessages[2], S("应补交: 0.00 元"));
    EXPECT_EQ(state.PreSettledAmount, im("112.50"));
    EXPECT_EQ(state.DepositCoverAmount, im("32.50"));
    EXPECT_EQ(state.InsPrepaidAmount, im("80"));
    EXPECT_EQ(state.PreSettleRequest, S("Y"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00") + count("SELECT COUNT(*) FROM BM_SFCFMX_TEMP01"), 0);
    EXPECT_FALSE(markLeft()) << "a pre-settlement leaves no mark";
    EXPECT_FALSE(db().inSave());
}

// F12 end to end: the request, the insurer's shares on the settlement, the cash part paid, the
// mark gone.
TEST_F(InsuredChargeTest, AnInsuredChargeIsSettledWithTheInsurer)
{
    desk.answers.push_back(settled());
    const ChargeOutcome out = confirm();

    for (const FailureForm& f : desk.forms)
        ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
    ASSERT_TRUE(out.saved);
    ASSERT_EQ(desk.requests.size(), 1u);
    QStringList request = desk.requests[0];
    ASSERT_FALSE(request.isEmpty());
    request.removeIf([](const QString& l) { return l.startsWith(S("requestid=")); });
    EXPECT_EQ(request, (QStringList{S("[mzsf]"), S("request=TRUE"), S("cardno=440100000001"), S("mzlsh0=GH0001"),
                                    S("bqbm00="), S("cfxms0=2"), S("bcsfcs=1"), S("ghksmc=内科"), S("sfzrzy=N"),
                                    S("[yb0000]"), S("检查费=60"), S("西药费=12.5"), S("[mzsfmx]"),
                                    S("Y500"), S("Y"), S("检查费"), S("B超"), S("次"), S("次"), S("60"), S("1"), S("60"), S("李医生"),
                                    S("Y9001"), S("Y"), S("西药费"), S("阿莫西林"), S("次"), S("次"), S("2.5"), S("5"), S("12.5"), S("李医生"),
                                    S("[sfdyfp]"), S("fpsfdy=N")}));
    EXPECT_EQ(desk.calls.value(0), S("Timer_MZSF"));
    ASSERT_EQ(desk.payments.size(), 1u);
    EXPECT_EQ(desk.payments[0].due, im("14.50"));
    const db::ResultSet s = db().query(S("SELECT * FROM SF_JZB000"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.first().str(u"YBDJH0"), S("DJ000001"));
    EXPECT_EQ(s.first().money(u"TCJJZF"), im("36.25"));
    EXPECT_EQ(s.first().money(u"GRZHZF"), im("21.75"));
    EXPECT_EQ(s.first().money(u"ZFJE00"), im("14.50"));
    EXPECT_EQ(s.first().str(u"SFYB00"), S("Y"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE YBDJH0 = 'DJ000001' AND JSZT00 = '1'"), 1);
    EXPECT_FALSE(markLeft());
    EXPECT_FALSE(db().inSave());
}

// A refusal: no bill, the error shown by the wait; the mark stays and stops the next F12 until
// the cashier confirms it.
TEST_F(InsuredChargeTest, ARefusalLeavesNoBillAndTheMarkStopsTheNextChargeUntilConfirmed)
{
    desk.answers.push_back({S("[mzsf]"), {S("success=FALSE"), S("error=医保中心拒绝办理")}});
    ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.okEnabled);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), 0);
    ASSERT_EQ(desk.verdicts.size(), 1);
    EXPECT_TRUE(desk.verdicts[0].contains(S("医保中心拒绝办理")));
    EXPECT_TRUE(markLeft());

    ask.answer(Answer::No);
    out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(desk.requests.size(), 1u) << "nothing sent while the mark stands";
    EXPECT_TRUE(ask.last().text.contains(S("的收费记录,而本院未收取该费用")));

    ask.answer(Answer::Yes);
    desk.answers.push_back(settled());
    out = confirm();
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBYCJL WHERE CZLB00 = '1'"), 1);
}

// The day's registration: refused for the over-limit ("ORA-20225"), the cashier charges it as
// self-pay; registered, the reply's texts (a quote among them) are stored bound.
TEST_F(InsuredChargeTest, RegistrationBeforeTheBillFallsBackToSelfPayOrStoresTheReply)
{
    entry->visit().InsuranceRegNo = S("0");
    desk.answers.push_back({S("[mzgh]"), {S("success=FALSE"), S("error=ORA-20225: 普通门诊次数超限额!*")}});
    ask.answer(Answer::Yes).answer(Answer::Yes);
    ChargeOutcome out = confirm();
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(ask.shown()[0].text, S("该医保病人本日就诊未在医保中心挂号,是否先登记后再做本操作?"));
    EXPECT_EQ(ask.last().text, S("此病人普通门诊次数累积超限额是否按自费结算?"));
    EXPECT_EQ(desk.calls, (QStringList{S("Timer_GH00"), S("invoice")}));
    EXPECT_EQ(db().queryValue(S("SELECT SFYB00 FROM SF_JZB000")).toString(), S("N"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00"), 0);

    // A second visit's bill: registered this time.
    resetInsuranceExchange();
    desk.calls.clear();
    db::SaveScope save(db());
    save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = '0'"));
    save.commit();
    entry->visit().InsuranceRegNo = S("0");
    form.invoiceNo = S("000121");
    desk.answers.push_back({S("[mzgh]"), {S("success=TRUE"), S("error="), S("valid0=TRUE"), S("ghlsh0=GH0009"),
                                          S("dblb00=11"), S("dblbmc=普通'门诊\"; DROP TABLE SF_BRXXB0;--")}});
    desk.answers.push_back(settled("DJ000002"));
    ask.answer(Answer::Yes);
    out = confirm();
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = 21")).toString(), S("GH0009"));
    EXPECT_EQ(db().queryValue(S("SELECT DBLBMC FROM SF_BRXXB0 WHERE GHID00 = 21")).toString(),
              S("普通'门诊\"; DROP TABLE SF_BRXXB0;--"));
    ASSERT_EQ(desk.requests.size(), 3u);
    EXPECT_TRUE(desk.requests[2].contains(S("mzlsh0=GH0009")));
}

// The hospital side fails after the insurer settled: no bill, and the reversal of the insurer's
// document is sent; the mark goes once the client confirmed it.
TEST_F(InsuredChargeTest, ALocalFailureAfterTheInsurerSettledSendsTheReversal)
{
    db::SaveScope save(db());
    save.exec(S("INSERT INTO BM_YBJS00 (JSID00, CZLBMC, MZZYBZ, JSZT00, BRID00, YBDJH0) VALUES (99, 'x', '0', '1', 11, 'DJ000001')"));
    save.commit();
    desk.answers.push_back(settled());
    desk.answers.push_back({S("[mzsfcx]"), {S("success=TRUE"), S("error=")}});
    const ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), 0);
    ASSERT_EQ(desk.requests.size(), 2u);
    EXPECT_EQ(desk.requests[1].value(0), S("[mzsfcx]"));
    EXPECT_TRUE(desk.requests[1].contains(S("cxdjh0=DJ000001")));
    ASSERT_EQ(desk.forms.size(), 1u);
    EXPECT_EQ(desk.forms[0].message, S("医保单据[DJ000001]已经结算过!"));
    EXPECT_FALSE(markLeft());
}

// A reply that does not hold against the request (the bill's 72.50) is refused before anything is
// stored; the insurer settled, so its document is reversed and the mark goes with the
// confirmation; a reversal the client refuses keeps the mark with the document.
TEST_F(InsuredChargeTest, ARepliedSettlementThatDoesNotAddUpIsReversed)
{
    struct Case {
        const char* name;
        QStringList values;
        const char* key;
    };
    const QStringList head{S("success=TRUE"), S("error="), S("djlsh0=DJB1")};
    const Case cases[] = {
        {"parts short", {S("jjzfe0=36.25"), S("zhzfe0=21.75"), S("grzfe0=1.00")}, "bcbxf0"},
        {"a total of 1.00", {S("bcbxf0=1.00"), S("jjzfe0=0.50")}, "bcbxf0"},
        {"a negative part", {S("jjzfe0=-10"), S("zhzfe0=21.75"), S("grzfe0=60.75")}, "jjzfe0"},
        {"a part above the total", {S("jjzfe0=72.51")}, "jjzfe0"},
        {"no number", {S("jjzfe0=36.25"), S("zhzfe0=abc")}, "zhzfe0"},
        {"an endless part", {S("jjzfe0=inf")}, "jjzfe0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.requests.clear();
        desk.verdicts.clear();
        desk.answers.push_back({S("[mzsf]"), head + c.values});
        desk.answers.push_back({S("[mzsfcx]"), {S("success=TRUE"), S("error=")}});
        const ChargeOutcome out = confirm();
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.okEnabled);
        ASSERT_EQ(desk.verdicts.size(), 1);
        EXPECT_TRUE(desk.verdicts[0].endsWith(S("医保接口返回的数值不合理:") + S(c.key))) << desk.verdicts[0].toStdString();
        ASSERT_EQ(desk.requests.size(), 2u);
        EXPECT_EQ(desk.requests[1].value(0), S("[mzsfcx]"));
        EXPECT_TRUE(desk.requests[1].contains(S("cxdjh0=DJB1")));
        for (const char* table : {"SF_BRFY00", "SF_JZB000", "BM_YBJS00", "SF_PJSYQK"})
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
        EXPECT_TRUE(desk.payments.empty());
        EXPECT_FALSE(markLeft());
        EXPECT_FALSE(db().inSave());
    }
    desk.answers.push_back({S("[mzsf]"), head + QStringList{S("bcbxf0=1.00")}});
    desk.answers.push_back({S("[mzsfcx]"), {S("success=FALSE"), S("error=网络中断")}});
    ask.answer(Answer::Ok);
    EXPECT_FALSE(confirm().saved);
    EXPECT_EQ(ask.last().text, S("医保费用已被收过，请登陆医保端程序进行退费操作！ "));
    ASSERT_TRUE(markLeft());
    EXPECT_EQ(ReadInsuranceSendMark()->docNo, S("DJB1"));
}

// A failed reversal keeps the mark with the insurer's document; the next F12 sends the reversal
// again before anything else (the case of a desk killed after the reply).
TEST_F(InsuredChargeTest, ASettledMarkIsReversedAtTheNextCharge)
{
    WriteInsuranceSendMark(db(), S("11"), S("张三"), S("440100000001"), S("2"), S("72.5"), S("1"), S("7"));
    HoldInsuranceSendMarkDocNo(S("DJ000005"));
    desk.answers.push_back({S("[mzsfcx]"), {S("success=FALSE"), S("error=网络中断")}});
    ask.answer(Answer::Ok);
    ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(ask.last().text, S("医保费用已被收过，请登陆医保端程序进行退费操作！ "));
    EXPECT_TRUE(markLeft());

    desk.answers.push_back({S("[mzsfcx]"), {S("success=TRUE"), S("error=")}});
    desk.answers.push_back(settled());
    ask.answer(Answer::Yes);
    out = confirm();
    EXPECT_TRUE(out.saved);
    EXPECT_TRUE(desk.requests[1].contains(S("cxdjh0=DJ000005")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBYCJL"), 1);
}

// The item query sends the bill's drug lines only; its work rows do not stay, and the client's
// answer is kept for the result window.
TEST_F(InsuredChargeTest, TheItemQuerySendsTheDrugLinesAndKeepsTheAnswer)
{
    desk.answers.push_back({S("[xmsfcx]"), {S("success=TRUE"), S("error="), S("cfxms0=1"), S("[xmsfmx]"), S("Y9001"),
                                            S("阿莫西林"), S("1"), S("本月已用2次")}});
    EXPECT_TRUE(InsuredCharge(*entry, form, state, ask, desk, session::chargeParameters).itemQuery());

    ASSERT_EQ(desk.requests.size(), 1u);
    QStringList request = desk.requests[0];
    request.removeIf([](const QString& l) { return l.startsWith(S("requestid=")); });
    EXPECT_EQ(request, (QStringList{S("[xmsfcx]"), S("request=TRUE"), S("cardno=440100000001"), S("jsfsbh=01"),
                                    S("cfxms0=1"), S("[xmsfmx]"), S("Y9001"), S("阿莫西林")}));
    EXPECT_EQ(desk.calls, QStringList{S("Timer_lxsfcx")});
    EXPECT_EQ(state.RequestWritten, S("1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00") + count("SELECT COUNT(*) FROM BM_SFCF00_TEMP00"), 0);
    EXPECT_EQ(db().queryValue(S("SELECT SJYSXM FROM BM_YYSFTJ WHERE ID0000 = :id"), {{S("id"), state.LastReply.chargeStatId}}).toString(),
              S("本月已用2次"));
    EXPECT_FALSE(db().inSave());
}

// The database refuses the patient's items: the error form, no request, no wait.
TEST_F(InsuredChargeTest, ARefusedItemQueryWritesNoRequest)
{
    db::SaveScope save(db());
    save.exec(S("UPDATE BM_BRXXB0 SET FBBH00 = 1 WHERE BRID00 = 11"));
    save.commit();
    EXPECT_FALSE(InsuredCharge(*entry, form, state, ask, desk, session::chargeParameters).itemQuery());
    ASSERT_EQ(desk.forms.size(), 1u);
    EXPECT_EQ(desk.forms[0].caption, S("医保病人门诊收费接口生成失败"));
    EXPECT_EQ(desk.forms[0].message, S("该病人不是医保病人,不能生成医保接口数据!"));
    EXPECT_TRUE(desk.calls.isEmpty());
    EXPECT_TRUE(client.requestLines(folder).isEmpty());
    EXPECT_EQ(state.RequestWritten, S("0"));
}

// After the insurer settled, insurers that take department codes get the visit's diagnoses,
// unless the item-level checks are on.
TEST_F(InsuredChargeTest, TheDiagnosesFollowTheSettlementForInsurersThatTakeThem)
{
    struct Case {
        const char* sends;
        bool itemChecks;
        const char* lastRequest;
    };
    const Case cases[] = {{"0", false, "[mzsf]"}, {"1", false, "[mzzdxx]"}, {"1", true, "[mzsf]"}};
    db::SaveScope save(db());
    save.exec(S("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ICD900, ZDMSMC) VALUES (1, 21, 'G21', 'J06.9', '上呼吸道感染')"));
    save.commit();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        db::SaveScope p(db());
        p.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_YBSFFSYYTS'"));
        p.commit();
        parameters({{S("SF_YBSFFSYYTS"), S(c.sends)}});
        session::chargeParameters.insurance.paramSfxmybjk = c.itemChecks;
        resetInsuranceExchange();
        form.invoiceNo = S("00012") + QString::number(n);
        desk.answers.push_back(settled(QStringLiteral("DJ00000%1").arg(n).toUtf8().constData()));
        ASSERT_TRUE(confirm().saved);
        QStringList last = client.requestLines(folder);
        last.removeIf([](const QString& l) { return l.startsWith(S("requestid=")); });
        EXPECT_EQ(last.value(0), S(c.lastRequest));
        if (last.value(0) == u"[mzzdxx]") {
            EXPECT_EQ(last.mid(1, 5), (QStringList{S("request=TRUE"), S("mzlsh0=GH0001"), S("cardno=440100000001"),
                                                   S("mzzd01=J06.9"), S("zdmc01=上呼吸道感染")}));
            EXPECT_TRUE(last.contains(S("zzmc05=")));
        }
        ++n;
    }
}

// GetRetailUnitPrice: the pharmacy's price per stock unit over the units in it, in the line's
// unit; the line's own price when there is none to take.
TEST_F(InsuredChargeTest, TheRetailUnitPriceComesFromThePharmacyStock)
{
    db::SaveScope save(db());
    save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, ZHL000) VALUES (701, 'CF1', 9001, 5), (702, 'CF1', 9002, 5), "
                "(703, 'CF1', 9003, 3)"));
    save.exec(S("INSERT INTO BM_YD0000 (YPNM00, K2J000) VALUES (9001, 10), (9002, 0), (9003, 7)"));
    save.exec(S("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, LSDJ00) VALUES (30, 9001, 6), (30, 9002, 6), (30, 9003, 1)"));
    save.commit();
    struct Case {
        const char *flag, *dept, *detail, *drug, *price;
    };
    const Case cases[] = {
        {"0", "30", "701", "9001", "3"},      // 6 x 5 / 10
        {"0", "30", "703", "9003", "0.4286"}, // rounded to four places
        {"1", "30", "701", "9001", "2.5"},    // not a prescription line
        {"0", "31", "701", "9001", "2.5"},    // no stock in that pharmacy
        {"0", "30", "702", "9002", "2.5"},    // no unit factor
        {"0", "30", "709", "9001", "2.5"},    // no such line
    };
    InsuredCharge insured(*entry, form, state, ask, desk, session::chargeParameters);
    for (const Case& c : cases)
        EXPECT_EQ(insured.GetRetailUnitPrice(S(c.flag), S(c.dept), S("2.5"), S(c.detail), S(c.drug)), S(c.price))
            << c.detail << " in " << c.dept;
}

// A prescription line is sent at the pharmacy's price, its amount following it.
TEST_F(InsuredChargeTest, APrescriptionLineIsSentAtThePharmacyPrice)
{
    db::SaveScope save(db());
    save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, ZHL000) VALUES (701, 'CF1', 9001, 5)"));
    save.exec(S("INSERT INTO BM_YD0000 (YPNM00, K2J000) VALUES (9001, 10)"));
    save.exec(S("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, LSDJ00) VALUES (30, 9001, 6)"));
    save.commit();
    FeeLine& drug = entry->bill().line(1);
    drug.rowKind = RowKindRx;
    drug.detailId = S("701");
    drug.drugCode = S("9001");
    desk.answers.push_back({S("[mzsfyjs]"), {S("success=TRUE"), S("error="), S("bcbxf0=75.00")}});
    ask.answer(Answer::Yes);
    preSettle();
    ASSERT_EQ(desk.requests.size(), 1u);
    const QStringList& r = desk.requests[0];
    const qsizetype at = r.indexOf(S("Y9001"));
    ASSERT_GE(at, 0) << r.join(u'|').toStdString();
    EXPECT_EQ(r.mid(at + 6, 3), (QStringList{S("3"), S("5"), S("15")}));
}

// SF_FYDJTSBZZD "M": F1 asks the cashier for the special disease, which the request sends.
TEST_F(InsuredChargeTest, PreSettlementTakesTheEnteredSpecialDisease)
{
    session::chargeParameters.feeDesk.paramFydjtsbzzd = S("M");
    state.SpecialDisease.pending = S("TS00");
    desk.disease = S("TS01");
    desk.answers.push_back({S("[mzsfyjs]"), {S("success=TRUE"), S("error="), S("bcbxf0=72.50")}});
    ask.answer(Answer::Yes);
    preSettle();
    EXPECT_EQ(desk.diseaseAsked, (QStringList{S("G21"), S("1"), S("TS00")}));
    EXPECT_EQ(state.ChosenSpecialDisease, S("TS01"));
    ASSERT_EQ(desk.requests.size(), 1u);
    EXPECT_TRUE(desk.requests[0].contains(S("bqbm00=TS01"))) << desk.requests[0].join(u'|').toStdString();

    session::chargeParameters.feeDesk.paramFydjtsbzzd = S("N");
    desk.diseaseAsked.clear();
    desk.answers.push_back({S("[mzsfyjs]"), {S("success=TRUE"), S("error="), S("bcbxf0=72.50")}});
    ask.answer(Answer::Yes);
    preSettle();
    EXPECT_TRUE(desk.diseaseAsked.isEmpty());
}

// JSSFSK "Y": the card is swiped before a cash bill; a new card number from the client is kept
// on the patient and sent with the settlement.
TEST_F(InsuredChargeTest, TheCardSwipeAtSettlementKeepsTheClientsCardNumber)
{
    session::gSettleSwipeCard = S("Y");
    desk.answers.push_back({S("[mzghsk]"), {S("success=TRUE"), S("error="), S("valid0=TRUE"), S("cardno=440100000099")}});
    desk.answers.push_back(settled());
    ask.answer(Answer::No); // not of the rural scheme
    ASSERT_TRUE(confirm().saved);
    EXPECT_EQ(desk.calls.mid(0, 2), (QStringList{S("Timer_GouKa"), S("Timer_MZSF")}));
    EXPECT_EQ(desk.requests[0].value(0), S("[mzghsk]"));
    EXPECT_TRUE(desk.requests[1].contains(S("cardno=440100000099")));
    EXPECT_EQ(db().queryValue(S("SELECT YBKH00 FROM BM_BRXXB0 WHERE BRID00 = 11")).toString(), S("440100000099"));
}

// Before the invoice of a settled insured bill the client shows the card (SFYBZHYE not "Y"); the
// hospital prints the invoice only when it prints insured invoices.
TEST_F(InsuredChargeTest, TheCardIsSwipedBeforeTheInsuredInvoice)
{
    QStringList waits;
    setInsuranceWaitDialog([&](SplashTimer timer, InsuranceReply&) {
        waits << SplashTimerName(timer);
        return false;
    });
    session::chargeParameters.insurance.paramSfybzhye = false;
    for (const char* prints : {"1", "0"}) {
        session::chargeParameters.insurance.printInsuranceInvoice = S(prints);
        desk.calls.clear();
        waits.clear();
        form.invoiceNo = S(prints[0] == '1' ? "000120" : "000121");
        desk.answers.push_back(settled(prints[0] == '1' ? "DJ000001" : "DJ000002"));
        ask.answer(Answer::No); // not of the rural scheme
        ASSERT_TRUE(confirm().saved);
        EXPECT_EQ(waits, QStringList{S("Timer_GouKa")});
        EXPECT_EQ(desk.calls.contains(S("invoice")), prints[0] == '1') << prints;
    }
    setInsuranceWaitDialog({});
}

// The insured invoice shows the balance the card swipe before it reported, else the settlement's.
TEST_F(InsuredChargeTest, TheInvoiceIsHandedTheBalanceTheInsurerReportedLast)
{
    session::chargeParameters.insurance.paramSfybzhye = false;
    session::chargeParameters.insurance.printInsuranceInvoice = S("1");
    struct Case {
        const char* swiped; // the swipe's grzhye; none: the swipe reads no reply
        Money handed;
    };
    int n = 0;
    for (const Case& c : {Case{"80.00", Money::fromFen(8000)}, Case{nullptr, Money::fromFen(120050)}}) {
        setInsuranceWaitDialog([&](SplashTimer, InsuranceReply& reply) {
            if (!c.swiped)
                return false;
            reply.accountBalance = S(c.swiped);
            return true;
        });
        desk.printedBalances.clear();
        form.invoiceNo = S(n == 0 ? "000120" : "000121");
        desk.answers.push_back(settled(n == 0 ? "DJ000001" : "DJ000002"));
        ++n;
        ask.answer(Answer::No); // not of the rural scheme
        ASSERT_TRUE(confirm().saved);
        ASSERT_EQ(desk.printedBalances.size(), 1u);
        EXPECT_EQ(desk.printedBalances[0], std::optional<Money>(c.handed)) << (c.swiped ? c.swiped : "none");
    }
    setInsuranceWaitDialog({});
}

// The bill goes on the patient's deposit account, holding `balance`; the window shows less, so
// the account is read again and the insured test decides.
void accountBill(FeeEntry& entry, ChargeForm& form, const char* balance)
{
    db::SaveScope save(db::connection(S("His_DB")));
    save.exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y')"));
    save.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, TYJE00) VALUES (11, 1, :b, :b, 0, 0, 0)"),
              {{S("b"), im(balance)}});
    save.commit();
    entry.visit().AccountClassId = 1;
    form.accountClassName = S("门诊预交金");
    form.accountBalance = Money();
}

// An account bill after F1: the insurer's part counts, and the pre-settlement's figures go on
// the deposit account with the bill, never without it.
TEST_F(InsuredChargeTest, AnInsuredAccountBillCountsThePreSettlementAndKeepsItsFigures)
{
    for (const bool settles : {false, true}) {
        SCOPED_TRACE(settles);
        db::SaveScope clear(db());
        clear.exec(S("DELETE FROM BM_BRJFLB WHERE JFLBID = 1"));
        clear.exec(S("DELETE FROM SF_BRZHXX"));
        clear.commit();
        accountBill(*entry, form, "20");
        state.PreSettledAmount = state.PreSettleReply.reimbursed = im("72.50");
        state.DepositCoverAmount = im("14.50");
        state.InsPrepaidAmount = im("58");
        ask.answer(settles ? Answer::Yes : Answer::No);
        const ChargeOutcome out = confirm();
        EXPECT_EQ(ask.last().text, S("病人费用登记成功! 由于该病人是医保持卡病人,系统将继续进行医保费用结算，是否继续?"));
        EXPECT_EQ(out.saved, settles);
        const db::Row account = db().query(S("SELECT YBYJS0, YBYZF0 FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1")).first();
        EXPECT_EQ(account.isNull(u"YBYJS0"), !settles);
        if (settles) {
            EXPECT_EQ(account.money(u"YBYJS0"), im("72.50"));
            EXPECT_FALSE(account.isNull(u"YBYZF0"));
        }
        EXPECT_FALSE(db().inSave());
    }
}

// Not pre-settled: the cashier is asked whether the deposit carries the insurer's part, then
// how much is missing, with the system's words.
TEST_F(InsuredChargeTest, AnInsuredAccountBillShortOfTheDepositAsksForTheRest)
{
    accountBill(*entry, form, "10");
    ask.answer(Answer::No);
    ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    ASSERT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(ask.last().caption, S("确认"));
    EXPECT_EQ(ask.last().text, S("该医保病人尚未进行过预结算,本次医保支付的费用是否先从病人的预交金账户上扣除吗?"));

    ask.answer(Answer::Yes).answer(Answer::No);
    out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(ask.last().caption, S("金额不足"));
    EXPECT_EQ(ask.last().text, S("病人账户金额不够(其中账户余额:10.00,医保预支付:0)\n\r请补交预交金后再进行本操作!至少要交:【62.5元】"
                                 "\n\r是否要先交足够的预交金后再进行本操作?"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
    EXPECT_TRUE(desk.calls.isEmpty());
}

// SF_SFYJSGNZDQY "Y": the day's registration when there is none, then the card swipe; the
// client's account balance counts and is kept on the deposit account at once.
TEST_F(InsuredChargeTest, AnAccountBillRegistersAndSwipesTheCardFirst)
{
    parameters({{S("SF_SFYJSGNZDQY"), S("Y")}});
    session::chargeParameters.charge.sfyjsgnzdqy = S("Y");
    accountBill(*entry, form, "10");
    const ClientAnswer swipe{S("[mzsfsk]"), {S("success=TRUE"), S("error="), S("grzhye=80.00")}};
    desk.answers.push_back(swipe);
    ask.answer(Answer::Yes).answer(Answer::No).answer(Answer::No);
    ChargeOutcome out = confirm();
    EXPECT_EQ(ask.shown().at(0).text, S("请插入医保卡?"));
    EXPECT_EQ(ask.last().text, S("病人费用登记成功! 由于该病人是医保持卡病人,系统将继续进行医保费用结算，是否继续?"))
        << "the account carries the bill with the swiped balance";
    EXPECT_EQ(desk.calls, QStringList{S("Timer_SFSK")});
    EXPECT_EQ(db().queryValue(S("SELECT YBYJS0 FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1")).toMoney(), im("80"));

    // Not registered today: registered first, and the card is then swiped without asking.
    db::SaveScope save(db());
    save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = '0'"));
    save.commit();
    desk.calls.clear();
    desk.answers.push_back({S("[mzgh]"), {S("success=TRUE"), S("error="), S("valid0=TRUE"), S("ghlsh0=GH0009")}});
    desk.answers.push_back(swipe);
    ask.answer(Answer::Yes).answer(Answer::No).answer(Answer::No);
    const size_t before = ask.shown().size();
    out = confirm();
    EXPECT_EQ(ask.shown().at(before).text, S("该医保病人本日就诊尚未在医保中心登记,是否插入医保卡登记后再做本操作?"));
    EXPECT_EQ(desk.calls, (QStringList{S("Timer_GH00"), S("Timer_SFSK")}));
    EXPECT_EQ(db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = 21")).toString(), S("GH0009"));
}

// The insurance client stand-in in its own process, answering in the real exchange folder; the
// desk waits for its replies as the wait dialog does.
class StandInDesk : public InsuredDesk {
public:
    using InsuredDesk::InsuredDesk;
    int waitInsurance(SplashTimer timer, InsuranceReply& reply) override
    {
        calls << SplashTimerName(timer);
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < 10000) {
            if (InsuranceReplyReady()) {
                reply = ReadInsuranceReplyFile(SplashOperation(timer));
                const SplashVerdict v = JudgeInsuranceReply(timer, reply);
                if (!v.ok)
                    verdicts << v.message;
                return v.ok ? 1 : 2;
            }
            QThread::msleep(20);
        }
        return 2;
    }
};

const char* StandInReadyEnv = "HIS_INSURED_READY_FILE";
const char* StandInDatabaseEnv = "HIS_INSURED_DATABASE";
const char* StandInFolderEnv = "HIS_INSURED_EXCHANGE";

void useExchangeFolder(const QString& folder)
{
    session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir = session::gRuralCoopExchangeDir = folder;
    session::chargeParameters.insurance.sendMarkEnabled = S("Y");
    setInsuranceClientLink(nullptr);
}

// The child workstation (run only by the test below): it charges the insured bill; once the
// insurer's reply is taken, the settlement record's procedure reports the document and waits
// there to be killed.
TEST(InsuredChargeChild, DISABLED_ChargesAndDiesOnceTheReplyIsTaken)
{
    const QString readyFile = qEnvironmentVariable(StandInReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by InsuredChargeTest only";
    test::setUpCashDesk(7);
    useExchangeFolder(qEnvironmentVariable(StandInFolderEnv));
    // The insurance routines find the program's connection by its name.
    db::addConnection(db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(StandInDatabaseEnv))));
    db::Connection* c = &db::connection(S("His_DB"));
    session::gParameter = std::make_unique<session::Tparameter>(*c, S("4"));
    const auto original = db::findProcedure(S("SP_SF_YBSF00_BCREG0"));
    ASSERT_TRUE(original);
    db::ProcedureDef dying = *original;
    dying.body = [readyFile](db::ProcCall& call) {
        QFile ready(readyFile + S(".part"));
        if (!ready.open(QIODevice::WriteOnly))
            std::abort();
        ready.write(call.str(S("AS_YBDJH0")).toUtf8());
        ready.close();
        QFile::rename(readyFile + S(".part"), readyFile);
        QThread::sleep(120);
        std::abort(); // never reaches the commit
    };
    db::registerProcedure(dying);
    FeeEntry entry(*c);
    ChargeForm form;
    prepareInsuredVisit(entry, form);
    test::ScriptedAnswers ask;
    test::FakeInsuranceClient unused;
    StandInDesk desk(unused, session::loginIni.insuranceClient.exchangeDir);
    InsuredState state;
    ChargeSave save(entry, form, ask, desk, session::chargeParameters);
    save.setInsuredState(state);
    save.confirm();
    FAIL() << "the charge ended instead of dying";
}

class InsuredChargeStandInTest : public InsuredChargeTest {
protected:
    void SetUp() override
    {
        InsuredChargeTest::SetUp();
        useExchangeFolder(folder);
        QFile ini(QDir(workstationDir.path()).filePath(S("YYSFJK.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(S("[MAIN]\nDIR=ybjk\nPOLLMS=20\n"
                    "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=093000\ngrzhye=1200.50\n"
                    "[mzsfcx]\nanswer=success\namounts=document\nunknown=accept\n")
                      .toUtf8());
        ini.close();
        process.start(S(HIS_INSURANCE_CLIENT), {ini.fileName()});
        ASSERT_TRUE(process.waitForStarted(5000));
    }
    void TearDown() override
    {
        process.kill();
        process.waitForFinished(5000);
        InsuredChargeTest::TearDown();
    }
    QString received() const
    {
        QFile f(QDir(folder).filePath(S("received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }
    ChargeOutcome confirmWith(ChargeDesk& d)
    {
        ChargeSave save(*entry, form, ask, d, session::chargeParameters);
        save.setInsuredState(state);
        return save.confirm();
    }

    QProcess process;
    StandInDesk real{client, folder};
};

// The hospital side refuses after the stand-in settled: no bill, and the stand-in gets the
// reversal of its own document.
TEST_F(InsuredChargeStandInTest, ALocalFailureAfterTheInsurerSettledSendsTheStandInTheReversal)
{
    db::SaveScope save(db());
    save.exec(S("INSERT INTO BM_YBJS00 (JSID00, CZLBMC, MZZYBZ, JSZT00, BRID00, YBDJH0) VALUES (99, 'x', '0', '1', 11, 'DJ000001')"));
    save.commit();
    const ChargeOutcome out = confirmWith(real);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(real.calls, (QStringList{S("Timer_MZSF"), S("Timer_SFCX")}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00") + count("SELECT COUNT(*) FROM SF_JZB000"), 0);
    const QString got = received();
    const qsizetype at = got.indexOf(S("[mzsfcx]"));
    ASSERT_GE(at, 0) << got.toStdString();
    EXPECT_TRUE(got.mid(at).contains(S("cxdjh0=DJ000001"))) << got.toStdString();
    EXPECT_FALSE(markLeft());
}

// A workstation killed once the stand-in's reply was taken leaves no bill; the next charge
// sends the stand-in the reversal of that document before its own settlement.
TEST_F(InsuredChargeStandInTest, AWorkstationKilledAfterTheReplyLeavesNoBillAndTheReversalGoesNext)
{
    qputenv(StandInFolderEnv, folder.toUtf8());
    test::ChildStation child("InsuredChargeChild.*", StandInReadyEnv, StandInDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    const QString doc = child.readyText().trimmed();
    EXPECT_TRUE(child.kill());
    ASSERT_TRUE(doc.startsWith(S("DJ"))) << doc.toStdString();
    EXPECT_TRUE(markLeft());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00") + count("SELECT COUNT(*) FROM SF_JZB000"), 0);

    ask.answer(Answer::Yes);
    const ChargeOutcome out = confirmWith(real);
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(real.calls.value(0), S("Timer_SFCX"));
    const QString got = received();
    const qsizetype reversal = got.indexOf(S("[mzsfcx]"));
    ASSERT_GE(reversal, 0) << got.toStdString();
    EXPECT_TRUE(got.mid(reversal).contains(S("cxdjh0=") + doc));
    EXPECT_GT(got.indexOf(S("[mzsf]\r\n"), reversal), reversal) << "the new settlement after the reversal";
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), 1);
    EXPECT_FALSE(markLeft());
}

} // namespace
