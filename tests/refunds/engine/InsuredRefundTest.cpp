// The refund of an insured settlement: the whole settlement reversed at the insurer first and
// recorded, the rest settled again, and the change in the patient's own share paid back.
#include "refunds/engine/RefundDesk.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginIni.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"
#include "interfaces/engine/FakeCardLibrary.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "session/ChargeParameters.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace his::refunds {
namespace {

// The SQL in this fixture spells these numbers out (7201, 31), so a change here must be carried
// into the inserted rows and the WHERE clauses as well.
constexpr qint64 InsPatient = 7201;
constexpr qint64 InsCashier = 31;

// For literals that parse: the result of Money::parse is dereferenced without a check, so an
// unreadable amount has no defined result.
Money yuanAmount(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// The insurer: each request it is shown (request.txt as the client reads it) and its answer.
class InsurerHooks : public RefundHooks {
public:
    // The folder must be the one the desk writes its requests to; SetUp points the exchange
    // settings at workstationDir, and the tests pass the same path here.
    explicit InsurerHooks(QString folder) : m_folder(std::move(folder)) {}
    // Insurer waits, forms and prints go into one list in the order they happen, so comparing the
    // whole list also proves that nothing else was called. requests gets one entry for each wait:
    // requests[1] is what the second wait found.
    QStringList calls, requests;
    // 1 is the answer the desk takes as success; a test sets reversalResult to 0 to have the
    // insurer refuse.
    int reversalResult = 1, settleResult = 1;
    bool cardMatchesPatient() override { return true; }
    bool checkAuditor(QString&) override { return true; }
    // A reason and an auditor are given every time, so no test built on these hooks covers an
    // approval that is cancelled.
    std::optional<RefundApproval> approvalPrompt() override { return RefundApproval{S("退药"), S("张审核")}; }
    // Recorded as "form:caption|message"; the third argument is dropped, so a test that compares
    // this text says nothing about it.
    void showForm(const QString& c, const QString& m, const QString&) override { calls << S("form:") + c + u'|' + m; }
    void payOut(const PayoutSetup&) override {}
    void printInvoice(const QString&, const QString&, qint64, const std::optional<Money>&) override { calls << S("invoice"); }
    void printDepositBalance(const QString&, qint64, qint64 patientId) override { calls << S("balance:%1").arg(patientId); }
    QString disease;     // the cashier's answer to the special-disease box
    QStringList diseaseAsked;
    QString specialDisease(const QString& registrationNo, const QString& insClass, const QString& preset) override
    {
        // The three arguments are joined with bars, so one comparison checks the registration, the
        // insurance class and the disease offered as preset.
        diseaseAsked << registrationNo + u'|' + insClass + u'|' + preset;
        return disease;
    }
    // The cashier's choice of lines over the send limit: the names moved across, or a cancel.
    QStringList choose;
    // Takes precedence over choose: with both set, the choice is cancelled before any line is
    // marked.
    bool cancelChoice = false;
    std::vector<interfaces::ItemSelectionSetup> selections;
    // Runs the real ItemSelection against the database instead of faking its result, so the rows
    // it stores for the run can be checked after the refund. False means that the lines could not
    // be loaded, that the choice was cancelled, or that OK was not accepted.
    bool selectItems(const interfaces::ItemSelectionSetup& setup, qint64& fresh) override
    {
        selections.push_back(setup);
        interfaces::ItemSelection sel(db::connection(S("His_DB")), setup);
        if (!sel.LoadItems())
            return false;
        // Handed out before the choice is made, so the caller has the run's number after a cancel
        // too and must go by the return value.
        fresh = sel.NewRunId;
        if (cancelChoice) {
            sel.BtCancelClick();
            return false;
        }
        // Lines are matched by name alone, and a name in choose that fits no line is passed over
        // silently; check the outcome and not just the call.
        for (const db::Row& r : sel.allItems())
            if (choose.contains(r.str(u"XMMC00")))
                sel.MarkItem(r.str(u"XMBH00"), r.str(u"XMMC00"), 1);
        return sel.BtOkClick();
    }
    // Takes the place of the wait for the insurance client. The reversal is told by its timer; any
    // other timer gets the settlement's answer, a registration included, so that one shows up as
    // "settle" in calls as well.
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        // The file is read during the wait because a later send replaces it. If it cannot be
        // opened an empty text is stored, which keeps requests in step with the waits.
        QFile f(QDir(m_folder).filePath(S("request.txt")));
        requests << (f.open(QIODevice::ReadOnly) ? text::fromGbk(f.readAll()) : QString());
        if (timer == interfaces::SplashTimer::Timer_SFCX) {
            calls << S("reversal");
            reply.docSerialNo = S("CX000001");
            // The document number is filled in before the result is returned, so a refusal carries
            // one too; the desk has to judge by the result.
            return reversalResult;
        }
        calls << S("settle");
        reply.docSerialNo = S("DJ000200");
        reply.regSerialNo = S("GH000099");
        // Fits the 检查费 line left after 化验费 is refunded: 35.00 fund + 21.00 account + 14.00 own
        // share = 70.00. The answer is fixed and does not follow what was sent, so a test that
        // sends other lines still gets these amounts.
        reply.reimbursed = yuanAmount("70");
        reply.fundPaid = yuanAmount("35");
        reply.accountPaid = yuanAmount("21");
        reply.selfPaid = yuanAmount("14");
        reply.chargeDate = S("20261214");
        reply.chargeTime = S("09:40:00");
        return settleResult;
    }

private:
    QString m_folder;
};

// Each test starts from the same insured settlement of two lines, 检查费 70.00 and 化验费 30.00, of
// which the patient paid 30.00 in cash. The usual course is open(), ApproveRefundLines, queue the
// answers in ask, then btnOKClick with the hooks.
class InsuredRefundTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // All three settings name one folder, the same that InsurerHooks reads from; if they
        // differed, the hook could find no request.txt and would record empty requests.
        session::loginIni.insuranceClient.defaultDir = workstationDir.path();
        session::loginIni.insuranceClient.exchangeDir = workstationDir.path();
        session::gRuralCoopExchangeDir = workstationDir.path();
        // One scope around all the rows, while each run() inside opens and commits its own, so
        // this relies on scopes that nest.
        db::SaveScope save(db());
        run("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00) VALUES (31, 'C31', '周收费', '1')");
        run("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00) VALUES (401, '内科', '1')");
        run("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '医保')");
        run("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('1', 3, '市职工医保', '1', '0')");
        run("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, YBID00, YBKH00) VALUES "
            "(7201, 'B7201', '吴医保', '男', 3, '1', 'P000009', '440100000009')");
        // The registration is dated the day of the settlement and carries the insurer's number
        // GH000050, which comes back as mzlsh0 in the requests. Moving GHRQ00 one day back makes
        // the refund register the visit first.
        run("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, LBBH00, SFYY00, YBGHH0, FBBH00) VALUES "
            "(72, 'R7201', 7201, '20261214', 401, 1, 'N', 'GH000050', 3)");
        // A settlement of 100.00: the insurer paid 50.00 from the fund and 20.00 from the account.
        const qint64 jz = 7201, djh = 7201;
        run("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, CXBZ00, SFYDJ0, "
            "CZRQ00, CZSJ00, ZFBL00) VALUES (7201, 72011, 1, '检查费', 70, 1, 70, 70, 0, 0, 'Z', '1', '20261214', '09:00:00', 0), "
            "(7201, 72012, 2, '化验费', 30, 1, 30, 30, 0, 0, 'Z', '1', '20261214', '09:00:00', 0)");
        run("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
            "YBDJH0, CZY000, CZRQ00, CZSJ00) VALUES (:djh, :jz, 0, 'R7201', 72, 7201, '吴医保', 3, 100, 100, 0, 0, 'DJ000100', 31, "
            "'20261214', '09:00:00')",
            {{S("djh"), djh}, {S("jz"), jz}});
        // The patient's 30 stands three times: as cash on the invoice, as ZFJE00 of the settlement
        // and as the payment row. The three have to agree.
        run("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00) VALUES "
            "(7201, 7201, 'F7201', '0', '1', 'N', '吴医保', 7201, 30, 0)");
        run("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, ZFJE00, "
            "JZJE00, GFJE00, TCJJZF, GRZHZF, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (7201, 7201, 0, 7201, '20261214', "
            "'09:00:00', 72, 'DJ000100', 0, 100, 100, 30, 0, 0, 50, 20, 31, '周收费', 3, '1', 'Y')");
        run("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0) VALUES "
            "(72019, 7201, 0, 30, '20261214', '09:00:00', 1, '现金', 7201, 31)");
        save.commit();
    }
    // Saved in its own scope and committed at once, so a test can change a row between SetUp and
    // open() and the desk then loads the changed state.
    void run(const char* sql, const db::Params& p = {})
    {
        db::SaveScope save(db());
        db().exec(S(sql), p);
        save.commit();
    }
    qint64 count(const char* sql) { return db().queryValue(S(sql)).toInt(); }
    Money money(const char* sql) { return db().queryValue(S(sql)).toMoney(); }
    // Fills in what the refund window knows about the visit before loading the settled fees. It
    // reads the database at this moment, so rows and parameters a test depends on must be set
    // before the call.
    std::unique_ptr<RefundDesk> open()
    {
        auto d = std::make_unique<RefundDesk>(db(), ask, session::Operator{InsCashier, S("周收费"), 401, S("C31")});
        d->PatientId = InsPatient;
        d->InsuranceRegNo = S("GH000050");
        d->registrationNo = S("R7201");
        d->patientName = S("吴医保");
        d->feeClassNo = S("3");
        d->feeClassName = S("医保");
        d->accountClass = S("0");
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns one; the desk comes back even if loading failed.
        EXPECT_TRUE(d->LoadSettledFees(InsPatient));
        return d;
    }
    // A third line of 20.00 (the settlement 120.00, the patient paid 50.00) and the send limit;
    // refunds 化验费 and leaves 检查费 70.00 and 治疗费 20.00 to settle again.
    std::unique_ptr<RefundDesk> refundOverLimit(InsurerHooks& h, const char* limit)
    {
        run("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, CXBZ00, SFYDJ0, "
            "CZRQ00, CZSJ00, ZFBL00) VALUES (7201, 72013, 3, '治疗费', 20, 1, 20, 20, 0, 0, 'Z', '1', '20261214', '09:00:00', 0)");
        // The new line raises the total from 100 to 120 and the patient's part from 30 to 50,
        // while the insurer's 50 + 20 stay: 50 + 20 + 50 = 120. The charge, settlement, payment
        // and invoice are each brought into line.
        run("UPDATE SF_BRFY00 SET HJJE00 = 120, ZFJE00 = 120 WHERE DJH000 = 7201");
        run("UPDATE SF_JZB000 SET HJJE00 = 120, BRZJE0 = 120, ZFJE00 = 50 WHERE JZDH00 = 7201");
        run("UPDATE SF_BRJFB0 SET JFJE00 = 50 WHERE DJH000 = 72019");
        run("UPDATE SF_PJSYQK SET XJJE00 = 50 WHERE PJH000 = 7201");
        test::setSystemParameter(db(), "SF_YBBRFSJE", limit);
        // Opened after the updates so that it loads the enlarged settlement. Refunding 化验费 leaves
        // 70.00 + 20.00 = 90.00, the sum the callers' limits are chosen around.
        auto d = open();
        EXPECT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
        // Answers are queued before the click, since btnOKClick runs through to the end and its
        // boxes take them as they appear.
        ask.answer(Answer::Ok);
        EXPECT_EQ(d->btnOKClick(h), RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
        return d;
    }
    void expectWholeRestSent(const char* limit, bool cancel, size_t asked);
    struct WalletCase {
        const char* walletPaid;   // of the 30.00 the patient paid; nullptr: all cash
        // Passed to the fake card library as its result code: 0 lets the card be read, 24 makes
        // the reading fail.
        int cardError;
        const char* message;      // the closing message; nullptr: none
        int journalFen;           // 0: no journal row
    };
    void refundWithWallet(const WalletCase& c);
    void refundWithClientInvoice(const char* mode, Answer answer, const char* printed);
    // Gives the position in this desk's own list of pending fee lines, or -1 when no line has the
    // name. It holds for that desk as loaded, so each newly opened desk needs its own lookup.
    static int line(const RefundDesk& d, const char* name)
    {
        const std::vector<db::Row>& rows = d.pending(RefundPage::FeeLines);
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].str(u"XMMC00") == S(name))
                return i;
        return -1;
    }
};

// The loading keeps the insured patient's centre and maternity flag, and an insured patient's
// uninsured visit opens only when his class is kept under the configured work state.
TEST_F(InsuredRefundTest, TheLoadingReadsTheCentreAndMaternityAndRefusesAnInsuredPatientWithoutHisState)
{
    // A value other than the fixture's '0', so ruralFlag below can be seen to come from this row.
    run("UPDATE IC_YBBRLB SET SFXNH0 = '1' WHERE YBLB00 = '1'");
    for (const char* mode : {"1", "2"}) {
        session::chargeParameters.interfaces.maternityInsMode = S(mode);
        // Filled beforehand to show that loading clears it in both modes; starting from an empty
        // value the check would prove nothing.
        session::loginIni.insuranceClient.interfaceKind = S("sy");
        auto d = open();
        EXPECT_EQ(d->MaternityInsApplies, QString::fromLatin1(mode) == u"1") << mode;
        EXPECT_TRUE(session::loginIni.insuranceClient.interfaceKind.isEmpty()) << mode;
        EXPECT_EQ(d->Insured.centreName, S("市职工医保"));
        EXPECT_EQ(d->Insured.ruralFlag, S("1"));
        EXPECT_EQ(d->Insured.personId, S("P000009"));
    }

    struct Case {
        const char* stateName;   // SF_YBGHZTQKMC
        const char* stateClass;  // the class BM_BRZTQK keeps under it; nullptr: no row
        const char* partial;     // SF_MZJSSFXSBFSYB
        bool opens;
    };
    // An insured patient without an insurer registration gets in by one of two ways. Under the
    // state "ZZ" a missing row or class "2" is refused and class "1", the patient's own YBLB00,
    // opens. With SF_MZJSSFXSBFSYB at "Y" the visit opens with no row at all.
    const Case cases[] = {
        {"", nullptr, "N", false},       {"", "1", "N", false},        {"ZZ", nullptr, "N", false},
        {"ZZ", "2", "N", false},         {"ZZ", "1", "N", true},     {"", nullptr, "Y", true},
    };
    for (const Case& c : cases) {
        // Clears the row of the case before; left in place, it could open a visit that this case
        // expects to be refused.
        run("DELETE FROM BM_BRZTQK");
        if (c.stateClass)
            run("INSERT INTO BM_BRZTQK (YBZXLB, YBBRLB, FBBH00) VALUES (:cls, :state, 3)",
                {{S("cls"), S(c.stateClass)}, {S("state"), S(c.stateName)}});
        test::setSystemParameter(db(), "SF_YBGHZTQKMC", c.stateName);
        test::setSystemParameter(db(), "SF_MZJSSFXSBFSYB", c.partial);
        // Built by hand because open() sets a real insurer registration and expects loading to
        // succeed; "0" as InsuranceRegNo is what brings the work state into play.
        RefundDesk d(db(), ask, session::Operator{InsCashier, S("周收费"), 401, S("C31")});
        d.PatientId = InsPatient;
        d.InsuranceRegNo = S("0");
        d.registrationNo = S("R7201");
        const size_t told = ask.shown().size();
        // Queued just for the cases that show a box, so no unused answer is left over for a later
        // one.
        if (!c.opens)
            ask.answer(Answer::Ok);
        EXPECT_EQ(d.LoadSettledFees(InsPatient), c.opens) << c.stateName << '/' << (c.stateClass ? c.stateClass : "-") << '/' << c.partial;
        if (!c.opens) {
            ASSERT_EQ(ask.shown().size(), told + 1);
            EXPECT_EQ(ask.last().caption, S("操作失败"));
            EXPECT_EQ(ask.last().text, S("该病人是医保病人，但系统查找不到该病人对应的医保挂号号信息，请与系统管理员联系！"));
        } else {
            EXPECT_EQ(ask.shown().size(), told);
        }
    }

    // A patient without a person id is a self-paying one: his visit opens whatever the work state.
    run("DELETE FROM BM_BRZTQK");
    // The parameters and the empty table are those of the first case, which was refused, so the
    // missing person id is the one thing that can make this visit open.
    test::setSystemParameter(db(), "SF_YBGHZTQKMC", "");
    test::setSystemParameter(db(), "SF_MZJSSFXSBFSYB", "N");
    run("UPDATE BM_BRXXB0 SET YBID00 = NULL WHERE BRID00 = :id", {{S("id"), InsPatient}});
    RefundDesk selfPaying(db(), ask, session::Operator{InsCashier, S("周收费"), 401, S("C31")});
    selfPaying.PatientId = InsPatient;
    selfPaying.InsuranceRegNo = S("0");
    selfPaying.registrationNo = S("R7201");
    const size_t told = ask.shown().size();
    EXPECT_TRUE(selfPaying.LoadSettledFees(InsPatient));
    EXPECT_EQ(ask.shown().size(), told);
}

// The main path with its numbers: the old settlement of 100.00 is reversed whole, 检查费 70.00 is
// settled again, the own share falls from 30.00 to 14.00 and 16.00 goes back.
TEST_F(InsuredRefundTest, APartialRefundReversesTheWholeSettlementSettlesTheRestAndPaysBackTheShareChange)
{
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(h), RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
    // Equality fixes the order, reversal before settlement, and also shows that no form was put up
    // and no invoice or slip printed.
    EXPECT_EQ(h.calls, (QStringList{S("reversal"), S("settle")}));
    ASSERT_EQ(h.requests.size(), 2);
    // The reversal names the old settlement by its insurer document number, the YBDJH0 stored in
    // SetUp.
    EXPECT_TRUE(h.requests[0].contains(S("cxdjh0=DJ000100"))) << h.requests[0].toStdString();
    // The charge count: the old settlement and its reversal today give 2 - 2 x 1 + 1.
    const QStringList golden = {S("[mzsf]"),   S("request=TRUE"),       S("cardno=440100000009"), S("mzlsh0=GH000050"),
                                S("bqbm00="),  S("ghksmc=内科"),        S("sfzrzy=N"),            S("cfxms0=1"),
                                S("bcsfcs=1"), S("[yb0000]"),           S("=70"),                 S("[mzsfmx]"),
                                S("1"),        S("Y"),                  S(""),                    S("检查费"),
                                S("次"),       S("次"),                 S("70"),                  S("1"),
                                S("70"),       S(""),                   S("[sfdyfp]"),            S("fpsfdy=N")};
    // The request is compared line by line, blank lines included, so a field that is added,
    // dropped or moved fails here.
    EXPECT_EQ(d->RequestLines.join(u'\n').toStdString(), golden.join(u'\n').toStdString());
    // The insurer's new share is stored; the patient gets back exactly the change of his share.
    const qint64 fresh = d->NewSettlementNo;
    EXPECT_EQ(db().queryValue(S("SELECT YBDJH0 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toString(), S("DJ000200"));
    const Money share = db().queryValue(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toMoney();
    // The payments booked on the new settlement add up to the change and not to the share: 14.00 -
    // 30.00 = -16.00, negative because money is handed back.
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toMoney(),
              share - yuanAmount("30"));
    // JSZT00 follows the reversal through the refund: it is '1' when the insurer has reversed but
    // the local refund is not stored, as the failed insert below shows, and '2' when both are
    // done.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE CZLBMC = '门诊退款_门诊收费_冲销' AND JSZT00 = '2'"), 1);
    // The reversal settlement carries the reversal's document number.
    EXPECT_EQ(db().queryValue(S("SELECT YBDJH0 FROM SF_JZB000 WHERE CXJZDH = 7201 AND HJJE00 < 0")).toString(), S("CX000001"));
}

// Before the rest is settled again the cashier is asked for the special disease, the settlement's
// ticked; the answer goes with the new settlement.
TEST_F(InsuredRefundTest, TheSpecialDiseaseIsAskedBeforeTheRestIsSettledAgain)
{
    run("UPDATE SF_JZB000 SET TSBZBH = 'TS001' WHERE JZDH00 = 7201");
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    // Different from the preset TS001, so a desk that simply copied the old settlement's disease
    // would fail the last check.
    h.disease = S("TS002");
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(h), RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
    // The parts are the visit's registration number, the patient's insurance class and the disease
    // on the old settlement.
    EXPECT_EQ(h.diseaseAsked, QStringList{S("R7201|1|TS001")});
    EXPECT_EQ(db().queryValue(S("SELECT TSBZBH FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), d->NewSettlementNo}}).toString(),
              S("TS002"));
}

// With both lines refunded nothing is left to settle, so the insurer sees a reversal and no new
// settlement, and the local side must still close the reversal's record.
TEST_F(InsuredRefundTest, AWholeRefundSendsNoResettlementAndUsesTheRecordedReversal)
{
    test::setSystemParameter(db(), "SF_YBSFFSYYTS", "1");
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费"), line(*d, "检查费")}));
    InsurerHooks h(workstationDir.path());
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(h), RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
    EXPECT_EQ(h.calls, QStringList{S("reversal")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE CZLBMC = '门诊退款_门诊收费_冲销' AND JSZT00 = '2'"), 1);
    // Summed over the patient's payments, old and new: the 30.00 paid and the 30.00 given back
    // cancel out.
    EXPECT_EQ(money("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 7201"), Money());
    // The diagnoses follow for the insurer, without a wait.
    QFile request(QDir(workstationDir.path()).filePath(S("request.txt")));
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    const QString sent = text::fromGbk(request.readAll());
    EXPECT_TRUE(sent.startsWith(S("[mzzdxx]"))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(S("mzlsh0=GH000050"))) << sent.toStdString();
}

// The insurer is asked before anything is stored, so its refusal has to leave the local tables as
// they were.
TEST_F(InsuredRefundTest, AnInsurerRefusalWritesNothing)
{
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    h.reversalResult = 0;
    ask.answer(Answer::Ok);
    const qint64 settlements = count("SELECT COUNT(*) FROM SF_JZB000");
    EXPECT_EQ(d->btnOKClick(h), RefundResult::Failed);
    EXPECT_EQ(ask.last().text, S("警告:系统在医保中心冲消操作失败!,请核对后再冲消"));
    // No record may remain: a kept one makes the next attempt skip the reversal, as the retry test
    // shows, and here the insurer has reversed nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), settlements);
}

// What the insurer has reversed cannot be undone by a local rollback. The record must therefore
// outlive the failed save, and the second attempt must find it and go straight on to the
// settlement.
TEST_F(InsuredRefundTest, ALocalFailureAfterTheReversalKeepsItsRecordAndTheRetrySendsNoSecond)
{
    // One set of hooks serves both attempts, so calls adds up over them and a second reversal
    // would show in the final list.
    InsurerHooks h(workstationDir.path());
    {
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
        // Lives until the end of this block, so inserts into SF_JZB000 fail for the first attempt
        // and work again for the retry.
        test::FailingInserts failing("SF_JZB000");
        ask.answer(Answer::Ok);
        EXPECT_THROW(d->btnOKClick(h), std::exception);
    }
    EXPECT_EQ(h.calls, QStringList{S("reversal")});
    EXPECT_EQ(ask.last().text, S("医保中心已冲销该结算,本地退款未完成,请重新退款(不会再次发送医保冲销)!"));
    // Still there after the exception, so the record is committed apart from the refund's own
    // save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE JSZT00 = '1'"), 1);
    // The local refund left no reversal settlement behind, so the retry starts from an unrefunded
    // settlement.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = 7201"), 0);
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    ask.answer(Answer::Ok);
    ASSERT_EQ(d->btnOKClick(h), RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
    // The retry added just "settle" to the reversal of the first attempt.
    EXPECT_EQ(h.calls, (QStringList{S("reversal"), S("settle")}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE CZLBMC = '门诊退款_门诊收费_冲销' AND JSZT00 = '2'"), 1);
}

// A window opened before another desk refunded the settlement finds it refunded before the
// insurer hears of it: one reversal in all, and the cashier is not told to retry.
TEST_F(InsuredRefundTest, AWindowOpenedBeforeAnotherDeskRefundedSendsNoSecondReversal)
{
    // Loaded and approved before the other desk works, so this window still holds the settlement
    // as unrefunded; only a fresh look at the database on OK can tell it otherwise.
    auto late = open();
    ASSERT_TRUE(late->ApproveRefundLines(RefundPage::FeeLines, {line(*late, "化验费")}));
    InsurerHooks first(workstationDir.path());
    {
        auto d = open();
        ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
        ask.answer(Answer::Ok);
        ASSERT_EQ(d->btnOKClick(first), RefundResult::Refunded) << first.calls.join(u'\n').toStdString();
    }
    const qint64 settlements = count("SELECT COUNT(*) FROM SF_JZB000");
    const size_t shown = ask.shown().size();
    // Separate hooks, so that whatever the late window sends is not mixed with the first desk's
    // calls. No answer is queued either, because the refusal comes through showForm and not
    // through ask.
    InsurerHooks second(workstationDir.path());
    EXPECT_EQ(late->btnOKClick(second), RefundResult::Failed);
    EXPECT_EQ(second.calls, QStringList{S("form:操作失败|该结算单已经退款,不能重复退款!")});
    // Counted without regard to JSZT00, so a second record left half done would be noticed too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBJS00 WHERE CZLBMC = '门诊退款_门诊收费_冲销'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), settlements);
    // Looks just at the boxes that appeared after the late click; the first desk's messages are
    // not its concern.
    for (size_t i = shown; i < ask.shown().size(); ++i)
        EXPECT_FALSE(ask.shown()[i].text.contains(S("重新退款"))) << ask.shown()[i].text.toStdString();
}

TEST_F(InsuredRefundTest, AVisitWithoutTodaysRegistrationRegistersFirst)
{
    run("UPDATE SF_BRXXB0 SET GHRQ00 = '20261213' WHERE GHID00 = 72");
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    // Two boxes are expected: the notice that the visit must be registered first, then the closing
    // message of the refund.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    // The registration answers as the settlement's wait does in the fake: it returns success.
    ASSERT_EQ(d->btnOKClick(h), RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
    // The middle "settle" is the registration, which the fake does not tell apart; its request
    // with [mzgh] identifies it. The order is reversal, registration, new settlement.
    EXPECT_EQ(h.calls, (QStringList{S("reversal"), S("settle"), S("settle")}));
    EXPECT_TRUE(h.requests[1].contains(S("[mzgh]"))) << h.requests[1].toStdString();
    EXPECT_EQ(ask.shown()[0].text, S("该医保病人本日就诊尚未在医保中心登记,先登记后再做本操作!"));
}

// Over the send limit the cashier chooses the lines that are settled again: only they are sent, and
// the lines left out count as reimbursed in the patient's own share.
TEST_F(InsuredRefundTest, OverTheSendLimitOnlyTheChosenLinesAreSettledAgain)
{
    InsurerHooks h(workstationDir.path());
    h.choose = QStringList{S("检查费")};
    // The rest of 70.00 + 20.00 = 90.00 is over the limit of 80, so the choice comes up; 检查费
    // alone, at 70.00, fits within it.
    auto d = refundOverLimit(h, "80");
    ASSERT_EQ(h.selections.size(), 1u);
    EXPECT_EQ(h.selections[0].sendType, interfaces::SendFromRefund);
    EXPECT_EQ(h.selections[0].registrationId, 72);
    EXPECT_EQ(h.selections[0].registrationNo, S("R7201"));
    ASSERT_EQ(h.calls, (QStringList{S("reversal"), S("settle")}));
    // What went to the client is the request built: only the chosen line.
    const QStringList& sent = d->RequestLines;
    EXPECT_TRUE(h.requests[1].contains(S("cfxms0=1"))) << h.requests[1].toStdString();
    EXPECT_TRUE(sent.contains(S("cfxms0=1")));
    EXPECT_TRUE(sent.contains(S("检查费")));
    EXPECT_FALSE(sent.contains(S("治疗费")));
    EXPECT_TRUE(d->ItemsChosen);
    // 治疗费, the line left out, at 20.00. It raises the own share from the insurer's 14.00 to 34.00,
    // since the patient bears it in full.
    EXPECT_EQ(d->PreSettleAmount, yuanAmount("20"));
    // Reimbursed 70.00 + 20.00 left out, less the fund's 35.00 and the account's 21.00.
    EXPECT_EQ(d->PatientShare, yuanAmount("34"));
    // The choice's run goes with the new settlement.
    EXPECT_EQ(db().queryValue(S("SELECT JZDH00 FROM BM_SFCF00_BRFY00 WHERE ID0000 = :id"), {{S("id"), d->InsuranceBatchId}}).toInt(),
              d->NewSettlementNo);
}

// Exactly at the limit (or without one) nobody is asked; a cancelled choice sends the whole rest.
void InsuredRefundTest::expectWholeRestSent(const char* limit, bool cancel, size_t asked)
{
    InsurerHooks h(workstationDir.path());
    h.cancelChoice = cancel;
    // Set even when the choice is cancelled, to show that a cancelled choice leaves no line
    // picked.
    h.choose = QStringList{S("检查费")};
    auto d = refundOverLimit(h, limit);
    EXPECT_EQ(h.selections.size(), asked);
    ASSERT_EQ(h.calls, (QStringList{S("reversal"), S("settle")}));
    // Both remaining lines go out, 检查费 and 治疗费, whether nobody was asked or the cashier cancelled.
    EXPECT_TRUE(d->RequestLines.contains(S("cfxms0=2"))) << h.requests[1].toStdString();
    EXPECT_TRUE(d->RequestLines.contains(S("治疗费")));
    EXPECT_FALSE(d->ItemsChosen);
    // Nothing is left out, so nothing is added: 70.00 reimbursed - 35.00 fund - 21.00 account =
    // 14.00. The fake's answer stays the same although 90.00 was sent.
    EXPECT_EQ(d->PatientShare, yuanAmount("14"));
    // No run may be tied to the settlement, not even after a cancel, where ItemSelection had
    // already given out a run number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_SFCF00_BRFY00"), 0);
}

// The rest is 90.00 and the limit 90: the choice comes up above the limit, not at it.
TEST_F(InsuredRefundTest, ExactlyAtTheSendLimitNobodyIsAsked) { expectWholeRestSent("90", false, 0); }
// A limit of 0 stands for no limit, not for one that any amount exceeds.
TEST_F(InsuredRefundTest, WithoutASendLimitNobodyIsAsked) { expectWholeRestSent("0", false, 0); }
// One fen under the rest of 90.00, the closest limit that still brings up the choice.
TEST_F(InsuredRefundTest, ACancelledChoiceSendsTheWholeRest) { expectWholeRestSent("89.99", true, 1); }

// With send marks kept, an insurance charge left unfinished at this station is settled before a
// refund: a cashier who does not confirm it refunds nothing and nothing goes to the insurer.
TEST_F(InsuredRefundTest, AnUnfinishedInsuranceChargeIsSettledBeforeTheRefund)
{
    test::setSystemParameter(db(), "SF_SFCLYBJKDFS", "Y");
    session::chargeParameters.insurance.sendMarkEnabled = S("Y");
    // Leaves the trace of a charge that was sent to the insurer and not finished, for the same
    // patient whose refund is then tried.
    interfaces::WriteInsuranceSendMark(db(), S("7201"), S("吴医保"), S("440100000009"), S("2"), S("30"), S("1"), S("31"));
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    ask.answer(Answer::No);
    const qint64 settlements = count("SELECT COUNT(*) FROM SF_JZB000");
    EXPECT_EQ(d->btnOKClick(h), RefundResult::Refused);
    // Process-wide state, put back right after the click and ahead of the checks, so it does not
    // stay switched on for later tests.
    session::chargeParameters.insurance.sendMarkEnabled = S("N");
    EXPECT_EQ(ask.last().caption, S("提示"));
    EXPECT_TRUE(h.calls.isEmpty()) << h.calls.join(u'\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), settlements);
    // The approved line is still waiting, so the cashier can press OK again once the unfinished
    // charge is dealt with.
    EXPECT_EQ(d->approved().size(), 1u);
}

// When the insurance client prints the insured patient's invoice (SF_DYYBFP not "1"), the cashier
// is asked for the deposit balance slip instead: No stops what follows, Yes prints the slip.
void InsuredRefundTest::refundWithClientInvoice(const char* mode, Answer answer, const char* printed)
{
    // Set before open() and process-wide, so it is put back to "1" directly after the click; the
    // ASSERT that follows may leave the function early.
    session::chargeParameters.insurance.printInsuranceInvoice = S(mode);
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    ask.answer(Answer::Ok);
    // Ok stands for the closing message alone. Yes or No means a second box is expected, the
    // balance slip, and its answer is queued behind the first.
    if (answer != Answer::Ok)
        ask.answer(answer);
    const RefundResult result = d->btnOKClick(h);
    session::chargeParameters.insurance.printInsuranceInvoice = S("1");
    ASSERT_EQ(result, RefundResult::Refunded) << h.calls.join(u'\n').toStdString();
    // The insurer's waits are the same in each case and are taken out, so printed has to name just
    // the invoice or slip that followed.
    h.calls.removeIf([](const QString& call) { return call == u"reversal" || call == u"settle"; });
    EXPECT_EQ(h.calls.join(u';'), S(printed));
    // A box without a queued answer would count here, which shows that mode "1" does not ask about
    // the slip.
    EXPECT_EQ(ask.unexpected(), 0);
    EXPECT_EQ(ask.last().caption, answer == Answer::Ok ? S("退款提示") : S("预交金余额打印"));
}

TEST_F(InsuredRefundTest, TheHospitalPrintingTheInsuredInvoiceAsksForNoBalanceSlip)
{
    refundWithClientInvoice("1", Answer::Ok, "");
}
TEST_F(InsuredRefundTest, NoToTheBalanceSlipStopsWhatFollows) { refundWithClientInvoice("0", Answer::No, ""); }
TEST_F(InsuredRefundTest, YesToTheBalanceSlipPrintsIt) { refundWithClientInvoice("0", Answer::Yes, "balance:7201"); }

// The card's holder in the library's fixed-width answer (GBK byte positions).
QString cardInformation(const QStringList& fields)
{
    // Field widths in GBK bytes, not characters: 吴医保 is three characters but six bytes, so 26
    // spaces fill its 32. The fields follow without separators, and one that is longer than its
    // width would shift all those after it.
    const int widths[] = {32, 2, 8, 2, 32, 20, 9};
    QByteArray out;
    for (int i = 0; i < 7; ++i) {
        // value() gives an empty string for a missing field, which then becomes all spaces and
        // keeps the later positions right.
        QByteArray f = text::toGbk(fields.value(i));
        out += f + QByteArray(widths[i] - int(f.size()), ' ');
    }
    return text::fromGbk(out);
}

// The wallet's part of an insured refund: paid back to the wallet first, no more than it paid,
// journalled with the card's holder after the refund's commit, its amount in exact fen. The rest
// settles to a share of 14.00: 16.00 of the 30.00 paid comes back.
void InsuredRefundTest::refundWithWallet(const WalletCase& c)
{
    test::setSystemParameter(db(), "SF_SFQYDZQB", "1");
    // Two cards for one patient, told apart by ZT0000; the journal must name IC7201 and not the
    // one marked '0'.
    run("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('IC7201', 7201, '1'), ('IC7201OLD', 7201, '0')");
    if (c.walletPaid) {
        // The wallet's part is taken out of the cash row so that both still make 30.00: with 5.07
        // by wallet the cash row becomes 24.93, with 30 it becomes 0.
        run("UPDATE SF_BRJFB0 SET JFJE00 = :c WHERE DJH000 = 72019", {{S("c"), yuanAmount("30") - yuanAmount(c.walletPaid)}});
        // Payment method 18 marks the wallet's row; the journal check below finds the refund's
        // wallet payment by the same number.
        run("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0) VALUES "
            "(72018, 7201, 0, :w, '20261214', '09:00:00', 18, '电子钱包', 7201, 31)",
            {{S("w"), yuanAmount(c.walletPaid)}});
    }
    test::FakeCardLibrary card;
    // The library keeps a pointer to this local object, so it must be cleared before the function
    // returns; that is done ahead of the first ASSERT, which could return early.
    interfaces::setCardLibrary(&card);
    card.infoText = cardInformation({S("吴医保"), S("1"), S("19700101"), S("01"), S("440100197001010011"), S("6222000011112222"),
                                     S("SB7201")});
    card.infoBalanceFen = 12345;
    card.infoCode = c.cardError;
    auto d = open();
    ASSERT_TRUE(d->ApproveRefundLines(RefundPage::FeeLines, {line(*d, "化验费")}));
    InsurerHooks h(workstationDir.path());
    ask.answer(Answer::Ok);
    const RefundResult result = d->btnOKClick(h);
    interfaces::setCardLibrary(nullptr);
    // A failed wallet step leaves the refund stored and the window open.
    ASSERT_EQ(result, c.message ? RefundResult::Refunded : RefundResult::RefundedStopped) << h.calls.join(u'\n').toStdString();
    // Empty after a failed wallet step as well: the refund is stored, and lines still approved
    // could be refunded a second time.
    EXPECT_TRUE(d->approved().empty());
    const qint64 fresh = d->NewSettlementNo;
    // The refund stands whatever the wallet step says.
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toMoney(),
              yuanAmount("-16"));
    // The card is read once if the wallet paid a part and not at all for a cash settlement.
    EXPECT_EQ(card.infoCalls.size(), c.walletPaid ? 1u : 0u);
    if (c.message) {
        EXPECT_EQ(ask.last().caption, S("退款提示"));
        EXPECT_EQ(ask.last().text, S(c.message));
    } else {
        EXPECT_EQ(ask.last().text, S("24:ERR24"));
        ASSERT_FALSE(h.calls.isEmpty());
        EXPECT_EQ(h.calls.last(), S("form:提示|电子钱包退款不成功，请联系管理员处理！操作失败"));
    }
    const db::ResultSet journal = db().query(S("SELECT * FROM SF_DZQBLS WHERE BRID00 = '7201'"));
    // No row when the card could not be read, although the refund itself is stored.
    ASSERT_EQ(journal.size(), c.journalFen ? 1u : 0u);
    if (!c.journalFen)
        return;
    const db::Row& r = journal.first();
    // The wallet's own payment row on the new settlement; the journal must repeat its number, date
    // and time, which ties the two together.
    const db::Row pay =
        db().query(S("SELECT DJH000, JFRQ00, JFSJ00 FROM SF_BRJFB0 WHERE ZFFS00 = 18 AND JZDH00 = :jz"), {{S("jz"), fresh}}).first();
    // Whole fen with a minus sign for money going back: 5.07 is written as -507.
    EXPECT_EQ(r.str(u"JYJE00"), QString::number(c.journalFen));
    // Mostly the card holder's fields as the fake library gave them. 12345 is the balance read
    // from the card, in fen, not reduced or raised by the refund.
    const QStringList expected{S("IC7201"), S("吴医保"), S("1"), S("19700101"), S("01"), S("440100197001010011"),
                               S("6222000011112222"), S("SB7201"), S("1"), S("12345"), S("现金结算"), S("电子钱包"), S("31")};
    QStringList got;
    // The columns stand in the order of the expected list, so the two have to be changed together.
    // Trimming removes the padding of fixed-width fields.
    for (const char16_t* col : {u"ICKH00", u"XM0000", u"XB0000", u"CSRQ00", u"ZJLX00", u"ZJHM00", u"YHKH00", u"SBKH00", u"CZBZ00",
                                u"CZQYE0", u"JFLBMC", u"ZFFSMC", u"CZY000"})
        got << r.str(col).trimmed();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.str(u"DJH000").toLongLong(), pay.integer(u"DJH000"));
    EXPECT_EQ(r.str(u"ZDJYRQ"), pay.str(u"JFRQ00").trimmed());
    // The journal keeps the time without its colons, so they are removed from the payment's time
    // before comparing.
    EXPECT_EQ(r.str(u"ZDJYSJ"), pay.str(u"JFSJ00").remove(u':').trimmed());
}

TEST_F(InsuredRefundTest, ARefundWithoutAWalletRowReadsNoCard)
{
    // Without a wallet row the whole change of 30.00 - 14.00 = 16.00 is cash.
    refundWithWallet({nullptr, 0, "退款操作成功,请退还多收的病人现金:16.00元! 同时请病人在票据上签字! ", 0});
}
TEST_F(InsuredRefundTest, AWalletCardThatCannotBeReadKeepsTheRefundAndSaysSo)
{
    // No closing message is expected: the run ends with the wallet's error form and
    // RefundedStopped, with the refund kept and nothing journalled.
    refundWithWallet({"5.07", 24, nullptr, 0});
}
TEST_F(InsuredRefundTest, TheWalletPartIsJournalledInExactFenWithTheWalletLine)
{
    // The wallet gets back no more than the 5.07 it paid; the rest of the 16.00 is cash, 16.00 -
    // 5.07 = 10.93.
    refundWithWallet({"5.07", 0,
                      "退款操作成功,请退还多收的病人现金:10.93元!同时请病人在票据上签字!\r电子钱包:-5.07元,隔天退还到病人的磁条帐户!",
                      -507});
}
// The patient paid with the wallet alone: the change all goes back to it, no cash.
TEST_F(InsuredRefundTest, ARefundWithinTheWalletsPaymentGoesAllBackToTheWallet)
{
    // The wallet paid 30.00, more than the 16.00 due, so it takes all of it: -1600 fen, and the
    // message names no cash.
    refundWithWallet({"30", 0, "退款操作成功,请病人在退款票据上签字! ", -1600});
}

} // namespace
} // namespace his::refunds
