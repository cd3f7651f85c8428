#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <deque>

using namespace his;
using namespace his::charge;
using namespace his::interfaces;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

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
    void printInvoices(qint64) override { calls << S("invoice"); }
    void printSettlementStatement(qint64) override {}
    void printPrescriptionList(qint64, const QString&) override {}
    void printFeeList(qint64) override {}
    void printTreatmentSlips(qint64, qint64) override {}
    void healthRecordOptions(qint64, qint64, qint64) override {}
    void openSettlement(const SettlementHandOver&) override { calls << S("settlement"); }
    void nextPatient() override {}
    void notBuiltYet(const QString& what) override { calls << S("not built ") + what; }
    int waitInsurance(SplashTimer timer) override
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
        ReadInsuranceReplyFile(SplashOperation(timer));
        const SplashVerdict v = JudgeInsuranceReply(timer);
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

private:
    test::FakeInsuranceClient& m_client;
    QString m_folder;
};

// An insured patient registered with the insurer today (GH0001), two keyed lines: an
// ultrasound of 60.00 and a drug of 12.50 (2.50 x 5).
class InsuredChargeTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        resetChargeEntryValues();
        resetInsuranceValues();
        resetInsuranceExchange();
        resetInsuranceItemRules();
        folder = QDir(workstationDir.path()).filePath(S("ybjk"));
        QDir().mkpath(folder);
        session::gInsuranceExchangeDir = session::gDefaultInsuranceDir = session::gRuralCoopExchangeDir = folder;
        setInsuranceClientLink(&client);
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员甲");
        session::gDepartmentId = 30;
        session::gSiteHospitalId = S("100001");
        session::gInsSendMarkEnabled = S("Y");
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
        FeeVisit& v = entry->visit();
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
        line(S("B超"), S("500"), S("Y500"), S("检查费"), m("60"), 1);
        line(S("阿莫西林"), S("9001"), S("Y9001"), S("西药费"), m("2.5"), 5);
    }
    void TearDown() override
    {
        setInsuranceClientLink(nullptr);
        entry.reset();
        resetChargeEntryValues();
        resetInsuranceValues();
        resetInsuranceExchange();
        resetInsuranceItemRules();
        EngineDbTest::TearDown();
    }
    void line(const QString& name, const QString& item, const QString& insCode, const QString& invoice, Money price, int qty)
    {
        FeeBill& b = entry->bill();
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
    ChargeOutcome confirm()
    {
        ChargeSave save(*entry, form, ask, desk);
        save.setInsuredState(state);
        return save.confirm();
    }
    void preSettle() { InsuredCharge(*entry, form, state, ask, desk).btnYJS000Click(); }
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
    EXPECT_EQ(state.PreSettledAmount, m("112.50"));
    EXPECT_EQ(state.DepositCoverAmount, m("32.50"));
    EXPECT_EQ(state.InsPrepaidAmount, m("80"));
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
    EXPECT_EQ(desk.payments[0].due, m("14.50"));
    const db::ResultSet s = db().query(S("SELECT * FROM SF_JZB000"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.first().str(u"YBDJH0"), S("DJ000001"));
    EXPECT_EQ(s.first().money(u"TCJJZF"), m("36.25"));
    EXPECT_EQ(s.first().money(u"GRZHZF"), m("21.75"));
    EXPECT_EQ(s.first().money(u"ZFJE00"), m("14.50"));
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

} // namespace
