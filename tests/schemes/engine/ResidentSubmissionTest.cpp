// The residents' submission at the centre's stand-in: the three legs and their golden lists, the
// settlement's row, the reversal at every leg that fails, and what a workstation left behind.
#include "charge/engine/FeeEntry.h"
#include "charge/rows/ChargeRows.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "schemes/engine/ResidentSubmission.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "shell/engine/RequiredRows.h"
#include "session/ResidentInsurance.h"
#include "support/CentreLedgers.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/ResidentBridgeStandIn.h"
#include "support/ScriptedAnswers.h"
#include "support/Stations.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>
#include <stdexcept>

using namespace his;
using namespace his::schemes;

namespace {

const QString SubmitterId = QStringLiteral("440126195001012222");
const qint64 SubmitPatient = 802;
const qint64 SubmitCashier = 7;

ResidentVisitCopy residentCopy()
{
    ResidentVisitCopy v;
    v.idCardNo = SubmitterId;
    v.refNo = S("JM0001");
    v.personCategory = S("6");
    v.medicalCategory = S("12");
    v.diseaseFlag = S("0");
    v.diseaseCode = S("M01");
    v.diseaseApprovalNo = S("JS01");
    return v;
}

ResidentSubmissionInput residentInput(std::vector<ResidentLine> lines, const char* total)
{
    ResidentSubmissionInput in;
    in.patientId = SubmitPatient;
    in.patientName = S("Li Si");
    in.registrationNo = S("MZ0802");
    in.doctorLicenceNo = S("D0001");
    in.windowTotal = *Money::parse(QString::fromLatin1(total));
    in.windowTotalText = QString::fromLatin1(total);
    in.today = S("20261216");
    in.lines = std::move(lines);
    return in;
}

class ResidentSubmissionTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(SubmitterId)));
        test::commitRows(db(), S("INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '高血压', '0')"));
        ASSERT_TRUE(interfaces::PrepareHnBridge(ask, db()));
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident));
        interfaces::resetResidentBridge();
        session::resetResidentInsurance();
        EngineDbTest::TearDown();
    }
    int rows(const char* where)
    {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_PYJMYB WHERE ") + S(where)).toInt();
    }
    static QStringList ledger(const char* prefix) { return test::residentBridgeLines("HNBridge.ledger", QString::fromLatin1(prefix)); }
    // The settlements the centre's book holds not reversed.
    static QStringList centreStanding()
    {
        QStringList settled;
        for (const QString& l : test::residentBridgeLines("HNBridge.centre")) {
            const QStringList f = l.split(u'|');
            if (f.value(0) == u"SETTLED")
                settled << f.value(1) + u'/' + f.value(2);
            else if (f.value(0) == u"REVERSED")
                settled.removeAll(f.value(1) + u'/' + f.value(2));
        }
        return settled;
    }
    static QStringList reversals()
    {
        QStringList out;
        for (const QString& line : test::residentBridgeLines("HNBridge.ledger"))
            if (line.startsWith(S("2005|")) || line.startsWith(S("2010|")) || line.startsWith(S("2003|")))
                out << line.left(4);
        return out;
    }
};

// A charge end to end at the centre: 2040's positions, 3001's rows numbered by grid row (an empty
// row stays empty and is counted), 2004, the settlement 70.00 / 30.00 of 100.00, the row '0', and
// the save's procedure that joins it ('1') and books the fund's share.
TEST_F(ResidentSubmissionTest, AChargeIsRegisteredUploadedSettledAndJoinedToItsSettlement)
{
    ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    const ResidentOutcome outcome =
        s.submit(residentInput({test::residentUploadLine("检查费", "60.00"), ResidentLine{}, test::residentUploadLine("化验费", "40.00")}, "100.00"));
    ASSERT_EQ(outcome, ResidentOutcome::Settled);

    const QStringList visit = ledger("2040|");
    ASSERT_EQ(visit.size(), 1);
    EXPECT_TRUE(visit[0].endsWith(S("|CLIENTTYPE=1|GMSFHM=") + SubmitterId +
                                  S("|ZYH=|YLLB=12|JZLB=1|MZH=MZ0802|RYRQ=20261216|JZRQ=20261216|RYZD=高血压|BZ1=|BZ2=|BZ3="
                                    "|YSBH=D0001|TZDXSPH=JS01|rows=0|")))
        << visit[0].toStdString();
    const QStringList upload = ledger("3001|");
    ASSERT_EQ(upload.size(), 1);
    EXPECT_TRUE(upload[0].endsWith(S("|rows=3|CFMX"))) << upload[0].toStdString();
    const QStringList rowsSent = ledger("ROW|");
    ASSERT_EQ(rowsSent.size(), 3);
    EXPECT_EQ(rowsSent[0], S("ROW|1|JZJLH=JZ1001|XMXH=1|FYRQ=20261216|XMBH=Y01|YYXMBH=H01|XMMC=检查费|SPMC=|FLDM=05|YPGG=|YPJX=|YPYF=|"
                             "YPJL=|JG=60.00|MCYL=1|ZFBL=0.2|JE=60.00|BZ="));
    EXPECT_EQ(rowsSent[1], S("ROW|2") + S("|=").repeated(17)) << "an empty row of empty names and values";
    EXPECT_TRUE(rowsSent[2].startsWith(S("ROW|3|JZJLH=JZ1001|XMXH=3|"))) << rowsSent[2].toStdString();
    const QStringList settle = ledger("2004|");
    ASSERT_EQ(settle.size(), 1);
    EXPECT_TRUE(settle[0].endsWith(S("|JZJLH=JZ1001|JSBZ=1|rows=0|"))) << settle[0].toStdString();

    const ResidentSettlement& r = *s.settlement();
    EXPECT_EQ(r.visitRecordNo, S("JZ1001"));
    EXPECT_EQ(r.settleBusinessNo, S("JS1001"));
    EXPECT_EQ(r.YLFYZE, Money::fromYuan(100));
    EXPECT_EQ(r.SBZFJE, Money::fromYuan(70));
    EXPECT_EQ(r.selfPaid(), Money::fromYuan(30));
    const db::ResultSet row = db().query(S("SELECT * FROM SF_PYJMYB"));
    ASSERT_EQ(row.size(), 1u);
    const db::Row& w = row.first();
    EXPECT_EQ(w.str(u"CXZT00"), S("0"));
    EXPECT_EQ(w.integer(u"JZDH00"), 0);
    EXPECT_EQ(w.str(u"PYWLSH"), QString::number(s.ChargeBillNo));
    EXPECT_EQ(w.str(u"PJZJLH"), S("JZ1001"));
    EXPECT_EQ(w.str(u"PJSYWH"), S("JS1001"));
    EXPECT_EQ(w.str(u"PBZDM0"), S("M01"));
    EXPECT_EQ(w.str(u"PTZSPH"), S("JS01"));
    EXPECT_EQ(w.str(u"JZLB00"), S("12"));
    EXPECT_EQ(w.str(u"RYLB"), S("6"));
    EXPECT_EQ(w.str(u"TJRQ00"), S("20261216")) << "the settlement query lists a charge by its day";
    EXPECT_EQ(w.str(u"TJSJ00").size(), 8);
    EXPECT_EQ(w.str(u"XM"), S("Li Si"));
    EXPECT_EQ(w.money(u"YLFYZE"), Money::fromYuan(100));
    EXPECT_EQ(w.money(u"SBZFJE"), Money::fromYuan(70));
    EXPECT_EQ(w.money(u"GRZFJE1"), Money::fromYuan(30));

    test::commitRows(db(), S("INSERT INTO SF_JZB000 (JZDH00, HJJE00, ZFJE00, JZJE00) VALUES (9101, 100, 100, 0)"));
    QString message, detail;
    {
        db::SaveScope save(db());
        ASSERT_TRUE(s.joinSettlement(db(), 9101, 11, 12, message, detail)) << message.toStdString();
        save.commit();
    }
    EXPECT_EQ(rows("CXZT00 = '1' AND JZDH00 = 9101"), 1);
    const db::ResultSet j = db().query(S("SELECT ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = 9101"));
    EXPECT_EQ(j.first().money(u"ZFJE00"), Money::fromYuan(30));
    EXPECT_EQ(j.first().money(u"JZJE00"), Money::fromYuan(70));
    s.charged();
    EXPECT_FALSE(s.standing()) << "a charged submission is never reversed";
    EXPECT_TRUE(reversals().isEmpty());
}

// Every leg that fails after the visit was registered reverses it at the centre (all three
// cancellations) and leaves no row; a cancellation refused keeps the row and says so.
TEST_F(ResidentSubmissionTest, EachFailingLegReversesAtTheCentre)
{
    const QString reversed = S("撤消提交成功！");
    const QString mismatch =
        S("医保返回的总费用：100.05 与本次收费金额：100.00 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系");
    struct Case {
        const char* what;
        const char* script;
        ResidentOutcome outcome;
        int rowsAfter;                 // standing rows of any state
        std::vector<QString> told;     // the boxes in order
        QStringList sent;              // the cancellations that reached the centre
    } const cases[] = {
        {"100.04 passes", "[FN:2004]\nReturn1=YLFYZE=100.04\n", ResidentOutcome::Settled, 1, {}, {}},
        {"100.05 reverses", "[FN:2004]\nReturn1=YLFYZE=100.05\n", ResidentOutcome::Reversed, 0, {mismatch, reversed},
         {S("2005"), S("2010"), S("2003")}},
        {"no YLFYZE is a total of 0 and reverses", "[FN:2004]\nReturn1=YLFYZE=\n", ResidentOutcome::Reversed, 0,
         {S("医保返回总金额为0,操作终止！具体情况请与系统管理员联系"), reversed}, {S("2005"), S("2010"), S("2003")}},
        {"an amount that is no number reverses", "[FN:2004]\nReturn1=SBZFJE=7O.00\n", ResidentOutcome::Reversed, 0,
         {S("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), reversed}, {S("2005"), S("2010"), S("2003")}},
        {"a fund beyond the total reverses", "[FN:2004]\nReturn1=SBZFJE=150.00\n", ResidentOutcome::Reversed, 0,
         {S("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), reversed}, {S("2005"), S("2010"), S("2003")}},
        {"a fund below 0 reverses", "[FN:2004]\nReturn1=SBZFJE=-10.00\n", ResidentOutcome::Reversed, 0,
         {S("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), reversed}, {S("2005"), S("2010"), S("2003")}},
        {"a fund of the whole total passes", "[FN:2004]\nReturn1=SBZFJE=100.00\nReturn2=GRZFJE1=0\n", ResidentOutcome::Settled, 1,
         {}, {}},
        {"the visit refused sends nothing back", "[FN:2040]\nMode=refuse\nMSG=该人员已转出\n", ResidentOutcome::NotRegistered, 0,
         {S("操作失败!,登陆运行时错误,详细信息:该人员已转出")}, {}},
        // A lost answer is no refusal: the visit may stand at the centre, so the mark stays.
        {"the visit late keeps its mark", "[FN:2040]\nMode=late\n", ResidentOutcome::NotRegistered, 1,
         {S("操作失败!,运行实例时错误,详细信息:网络超时"),
          S("番禺居民医保中心未答复,单据%1的就医登记情况未明,提交标记已保留,请与医保中心核对!")},
         {}},
        // Before a settlement the centre holds none: the visit alone is reversed.
        {"the upload refused", "[FN:3001]\nMode=refuse\nMSG=项目未对应\n", ResidentOutcome::Reversed, 0,
         {S("操作失败!,登陆运行时错误,详细信息:项目未对应"), reversed}, {S("2010"), S("2003")}},
        {"the upload late", "[FN:3001]\nMode=late\n", ResidentOutcome::Reversed, 0,
         {S("操作失败!,运行实例时错误,详细信息:网络超时"), reversed}, {S("2010"), S("2003")}},
        {"the settlement refused", "[FN:2004]\nMode=refuse\nMSG=超限\n", ResidentOutcome::Reversed, 0,
         {S("操作失败!,登陆运行时错误,详细信息:超限"), reversed}, {S("2010"), S("2003")}},
        {"the settlement late", "[FN:2004]\nMode=late\n", ResidentOutcome::Reversed, 0,
         {S("操作失败!,运行实例时错误,详细信息:网络超时"), reversed}, {S("2005"), S("2010"), S("2003")}},
        {"2010 refused keeps the row", "[FN:2004]\nReturn1=YLFYZE=100.05\n[FN:2010]\nMode=refuse\nMSG=已结算\n",
         ResidentOutcome::Stranded, 1,
         {mismatch, S("操作失败!,登陆运行时错误,详细信息:已结算"), S("撤消番禺居民医保提交未成功,提交记录已保留,请重新撤消!")},
         {S("2005"), S("2010"), S("2003")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(SubmitterId) + QString::fromUtf8(c.script)));
        test::commitRows(db(), S("DELETE FROM SF_PYJMYB"));
        ask.clear();
        for (size_t i = 0; i < c.told.size(); ++i)
            ask.answer(Answer::Ok);
        ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
        EXPECT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "60.00"), test::residentUploadLine("化验费", "40.00")}, "100.00")), c.outcome)
            << c.what;
        std::vector<QString> told;
        for (const auto& shown : ask.shown())
            told.push_back(shown.text);
        std::vector<QString> expected = c.told;
        for (QString& t : expected)
            if (t.contains(u"%1"))
                t = t.arg(s.ChargeBillNo);
        EXPECT_EQ(told, expected) << c.what;
        EXPECT_EQ(reversals(), c.sent) << c.what;
        EXPECT_EQ(rows("CXZT00 IN ('0', '9')"), c.rowsAfter) << c.what;
        EXPECT_EQ(s.submitted(), c.outcome == ResidentOutcome::Settled || c.outcome == ResidentOutcome::Stranded) << c.what;
        // A settlement whose answer was lost is reversed by the number the centre gives for it.
        if (QByteArray(c.what) == "the settlement late") {
            EXPECT_TRUE(ledger("2005|").value(0).contains(S("JSYWH=JS1001"))) << ledger("2005|").join(u'\n').toStdString();
        }
        // The centre's book and the hospital agree: no settlement stands that the hospital does not keep.
        for (const QString& l : ledger("2005|"))
            EXPECT_FALSE(l.contains(S("|JSYWH=|"))) << c.what;
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident)) << c.what;
        // A reversal stopped after the centre took its 2005: the row kept names no settlement the
        // centre holds reversed, so no retry sends 2005 again.
        if (QByteArray(c.what) == "2010 refused keeps the row") {
            EXPECT_EQ(rows("CXZT00 = '0' AND (PJSYWH IS NULL OR PJSYWH = '')"), 1);
        }
        // A visit whose registration was answered late is put to the cashier at the next login, who
        // is told what to ask the centre for; nothing is cancelled by guesswork.
        if (QByteArray(c.what) == "the visit late keeps its mark") {
            test::scriptResidentBridge(test::residentPersonScript(SubmitterId));
            ask.clear();
            ask.answer(Answer::No);
            RecoverResidentSubmissions(ask, db(), SubmitCashier);
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_TRUE(ask.last().text.startsWith(S("病人Li Si的单据%1已向番禺居民医保登记就医但未取得答复").arg(s.ChargeBillNo)))
                << ask.last().text.toStdString();
            EXPECT_EQ(rows("CXZT00 = '9'"), 1);
            EXPECT_EQ(ledger("2003|"), QStringList());
        }
    }
}

// The settlement's row cannot be written: the centre's settlement is reversed and nothing stays.
TEST_F(ResidentSubmissionTest, AFailedLocalRecordReversesAndStoresNothing)
{
    // The schema owner's change, undone before the test ends (the database outlives it).
    const auto renameColumn = [](const char* from, const char* to) {
        db::Connection& owner = test::database().owner();
        db::SaveScope save(owner);
        owner.execDdl(S("ALTER TABLE SF_PYJMYB RENAME COLUMN %1 TO %2").arg(S(from), S(to)));
        save.commit();
    };
    renameColumn("ZFYY", "ZFYY_AWAY");
    ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    ask.answer(Answer::Ok).answer(Answer::Ok);
    const ResidentOutcome outcome = s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00"));
    renameColumn("ZFYY_AWAY", "ZFYY");
    EXPECT_EQ(outcome, ResidentOutcome::Reversed);
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_TRUE(ask.shown()[0].text.startsWith(S("记录提交番禺居民医保信息时发生错误:"))) << ask.shown()[0].text.toStdString();
    EXPECT_EQ(ask.shown()[1].text, S("撤消提交成功！"));
    EXPECT_EQ(reversals(), (QStringList{S("2005"), S("2010"), S("2003")}));
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_FALSE(s.submitted());
}

// The cashier's refusal in the dialog (or a closed window) reverses a settled submission and its
// row; a reversal after a failed upload sends no business number of an earlier settlement.
TEST_F(ResidentSubmissionTest, ADeclinedSettlementIsReversedAndItsRowDeleted)
{
    ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00")), ResidentOutcome::Settled);
    EXPECT_TRUE(s.standing());
    ask.answer(Answer::Ok);
    EXPECT_TRUE(s.reverse());
    EXPECT_EQ(ask.last().text, S("撤消提交成功！"));
    EXPECT_EQ(ledger("2005|").last().section(u'|', -4, -3), S("JZJLH=JZ1001|JSYWH=JS1001"));
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_FALSE(s.standing());

    // Before any settlement the centre holds none: the visit alone is reversed, no 2005 is sent.
    test::scriptResidentBridge(test::residentPersonScript(SubmitterId) + S("[FN:3001]\nMode=refuse\nMSG=x\n"));
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00")), ResidentOutcome::Reversed);
    EXPECT_EQ(ledger("2005|").size(), 1);
    EXPECT_TRUE(ledger("2003|").last().contains(S("JZJLH=JZ1002"))) << ledger("2003|").last().toStdString();
}

// The centre reversed the settlement but its row could not be deleted here: the row is marked
// withdrawn and the next login sends no second reversal for it.
TEST_F(ResidentSubmissionTest, AReversalWhoseRowCannotBeDeletedIsNotSentAgainAtTheNextLogin)
{
    ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00")), ResidentOutcome::Settled);
    {
        test::FailingInserts deletes("SF_PYJMYB", "DELETE");
        ask.answer(Answer::Ok); // 撤消提交成功！
        EXPECT_TRUE(s.reverse());
    }
    EXPECT_EQ(ask.last().text, S("撤消提交成功！"));
    EXPECT_EQ(rows("CXZT00 IN ('0', '9')"), 0);
    EXPECT_EQ(rows("CXZT00 = '-0'"), 1);
    const QStringList sent = reversals();
    const size_t told = ask.shown().size();
    RecoverResidentSubmissions(ask, db(), SubmitCashier);
    EXPECT_EQ(ask.shown().size(), told) << "nothing is left to reverse";
    EXPECT_EQ(reversals(), sent);
}

// An error raised inside the reversal has its own box; the submission stays standing and the
// window's close reverses it again. Here the box of a refused 2005 is the one that fails.
TEST_F(ResidentSubmissionTest, AnErrorInsideTheReversalIsShownAsSuchAndLeavesTheSubmissionStanding)
{
    class FailingAsk : public test::ScriptedAnswers {
    public:
        Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer) override
        {
            const Answer a = ScriptedAnswers::message(caption, text, icon, buttons, defaultAnswer);
            if (text.contains(S("网络中断")))
                throw std::runtime_error("连接已断开");
            return a;
        }
    } failing;
    ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(SubmitterId) +
                                            S("[FN:2004]\nReturn1=YLFYZE=100.05\n[FN:2005]\nMode=refuse\nMSG=网络中断\n")));
    for (int i = 0; i < 3; ++i)
        failing.answer(Answer::Ok);
    ResidentSubmission s(db(), failing, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    EXPECT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00")), ResidentOutcome::Stranded);
    ASSERT_EQ(failing.shown().size(), 3u);
    EXPECT_EQ(failing.last().caption, S("错误"));
    EXPECT_EQ(failing.last().text, S("取消结算时出错连接已断开"));
    EXPECT_EQ(failing.unexpected(), 0);
    EXPECT_EQ(reversals(), QStringList{S("2005")}) << "the reversal stopped where the error came";
    EXPECT_EQ(rows("CXZT00 = '0'"), 1) << "the row stays for the next reversal";
    EXPECT_TRUE(s.standing());

    // The window's close reverses it with the centre answering again.
    test::scriptResidentBridge(test::residentPersonScript(SubmitterId));
    failing.answer(Answer::Ok);
    EXPECT_TRUE(s.cancel());
    EXPECT_EQ(failing.last().text, S("撤消提交成功！"));
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_FALSE(s.standing());
}

// The next login of the cashier reverses what his workstation left (a settled row, a mark the
// centre numbered) and reports a mark it never numbered; a charged row is left alone, and so is
// another cashier's.
TEST_F(ResidentSubmissionTest, TheNextLoginReversesWhatWasLeftAndReportsWhatIsUnknown)
{
    test::commitRows(db(), S("INSERT INTO SF_PYJMYB (BRID00, BRXM00, JZDH00, PYWLSH, PJZJLH, PJSYWH, CXZT00, SKR000) VALUES "
                                "(802, 'A', 0, '501', 'JZ501', 'JS501', '0', 7), (802, 'B', 0, '502', 'JZ502', NULL, '9', 7), "
                                "(802, 'C', 0, '503', NULL, NULL, '9', 7), (802, 'D', 9301, '504', 'JZ504', 'JS504', '1', 7), "
                                "(802, 'E', 0, '505', 'JZ505', 'JS505', '0', 8)"));
    // The centre holds the settlements the rows name; B's number it gives when asked.
    test::residentCentreHolds(S("JZ501"), S("JS501"));
    test::residentCentreHolds(S("JZ502"), S("JS502"));
    // Two cancellation boxes, the question of the mark never numbered (kept), then the summary.
    ask.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::No).answer(Answer::Ok);
    RecoverResidentSubmissions(ask, db(), SubmitCashier);
    EXPECT_EQ(ask.unexpected(), 0);
    ASSERT_EQ(ask.shown().size(), 4u);
    EXPECT_EQ(ask.shown()[2].buttons, Buttons::YesNo);
    EXPECT_EQ(ask.shown()[2].text, S("病人C的单据503已向番禺居民医保登记就医但未取得答复,就医登记号未知,无法取消该就医登记。\n"
                                     "请与番禺居民医保中心核对:中心已登记的,请中心取消该就医登记。\n\n"
                                     "已与医保中心核对处理完毕,不再提示?(选“否”下次登录时再次提示)"));
    EXPECT_EQ(ask.last().text, S("上次未完成的番禺居民医保收费:\n"
                                 "病人A的单据501(就医登记号JZ501)未完成收费,已撤消番禺居民医保提交。\n"
                                 "病人B的单据502(就医登记号JZ502)未完成收费,已撤消番禺居民医保提交。"));
    EXPECT_EQ(reversals(), (QStringList{S("2005"), S("2010"), S("2003"), S("2005"), S("2010"), S("2003")}));
    EXPECT_TRUE(ledger("2005|").value(1).contains(S("JZJLH=JZ502|JSYWH=JS502|"))) << ledger("2005|").value(1).toStdString();
    EXPECT_EQ(centreStanding(), QStringList());
    EXPECT_EQ(rows("PYWLSH IN ('501', '502')"), 0);
    EXPECT_EQ(rows("PYWLSH = '503' AND CXZT00 = '9'"), 1);
    EXPECT_EQ(rows("PYWLSH = '504' AND CXZT00 = '1'"), 1);
    EXPECT_EQ(rows("PYWLSH = '505' AND CXZT00 = '0'"), 1);
    // The mark is put to the cashier at each login until he says the centre checked it.
    ask.clear();
    ask.answer(Answer::Yes);
    RecoverResidentSubmissions(ask, db(), SubmitCashier);
    EXPECT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(rows("PYWLSH = '503' AND CXZT00 = '-9'"), 1);
    ask.clear();
    RecoverResidentSubmissions(ask, db(), SubmitCashier);
    EXPECT_TRUE(ask.shown().empty());
}

// A reversal stopped half-way keeps the steps the centre accepted: the retry, at once or at the
// next login, sends only the others and clears the row. A step refused as done already is believed
// only where the centre's settlement query shows it; otherwise the row stays and the cashier is told.
TEST_F(ResidentSubmissionTest, ARetrySendsOnlyTheReversalStepsTheCentreHasNotAccepted)
{
    const char* const mismatch = "[FN:2004]\nReturn1=YLFYZE=100.05\n";
    struct Case {
        const char* what;
        const char* script;   // the first reversal's failing step
        QStringList accepted; // CXYWC0 after it
        QStringList retried;  // the steps the retry sends
        bool cleared;         // the row gone after the retry
    } const cases[] = {
        {"2010 refused", "[FN:2010]\nMode=refuse\nMSG=已结算\n", {S("2005"), S("2003")}, {S("2010")}, true},
        {"2003 refused", "[FN:2003]\nMode=refuse\nMSG=网络中断\n", {S("2005"), S("2010")}, {S("2003")}, true},
        // The centre withdrew the settlement but the answer was lost: its repeat is refused, and
        // the settlement query shows it withdrawn.
        {"2005 late", "[FN:2005]\nMode=late\n", {S("2010"), S("2003")}, {S("2005")}, true},
        // The centre cancelled the visit but the answer was lost: no query shows a visit cancelled.
        {"2003 late", "[FN:2003]\nMode=late\n", {S("2005"), S("2010")}, {S("2003")}, false},
    };
    for (const bool atLogin : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (atLogin ? " at the next login" : " at once");
            ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(SubmitterId) + QString::fromLatin1(mismatch) +
                                                    QString::fromUtf8(c.script)));
            test::commitRows(db(), S("DELETE FROM SF_PYJMYB"));
            ask.clear();
            for (int i = 0; i < 4; ++i)
                ask.answer(Answer::Ok);
            ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
            ASSERT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00")), ResidentOutcome::Stranded)
                << what;
            EXPECT_EQ(reversals(), (QStringList{S("2005"), S("2010"), S("2003")})) << what;
            EXPECT_EQ(db().queryValue(S("SELECT CXYWC0 FROM SF_PYJMYB WHERE CXZT00 = '0'")).toString(), c.accepted.join(u','))
                << what;
            // A withdrawal whose answer was lost leaves the row naming it until the retry finds out.
            if (QByteArray(c.what) != "2005 late") {
                EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident)) << what;
            }

            test::scriptResidentBridge(test::residentPersonScript(SubmitterId));
            ask.clear();
            for (int i = 0; i < 4; ++i)
                ask.answer(Answer::Ok);
            if (atLogin)
                RecoverResidentSubmissions(ask, db(), SubmitCashier);
            else
                EXPECT_EQ(s.reverse(), c.cleared) << what;
            EXPECT_EQ(reversals().mid(3), c.retried) << what;
            EXPECT_EQ(rows("1 = 1"), c.cleared ? 0 : 1) << what;
            EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident)) << what;
            QStringList told;
            for (const auto& shown : ask.shown())
                told << shown.text;
            if (c.cleared) {
                EXPECT_TRUE(told.contains(S("撤消提交成功！"))) << what << told.join(u'\n').toStdString();
            } else {
                EXPECT_TRUE(told.contains(S("番禺居民医保中心答复单据%1(就医登记号JZ1001)的撤消2003已做过:该就医登记已取消,未能核对,"
                                            "提交记录已保留,请与医保中心核对!")
                                              .arg(s.ChargeBillNo)))
                    << what << told.join(u'\n').toStdString();
                EXPECT_EQ(rows("CXZT00 = '0'"), 1) << what;
            }
            if (atLogin) {
                EXPECT_TRUE(ask.last().text.contains(c.cleared ? S("已撤消番禺居民医保提交。") : S("提交记录已保留!")))
                    << what << ask.last().text.toStdString();
            }
        }
    }
}

// ---- the visit's documents in the residents' window ----

class ResidentImportTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        test::seedChargeRows(db());
        save.commit();
    }
    // The residents' window's import for a visit of the charge rows (20261214 + visit).
    std::unique_ptr<charge::FeeEntry> entryFor(qint64 patient, int visit)
    {
        auto e = std::make_unique<charge::FeeEntry>(db());
        e->setSchemePolicy(schemeWindowPolicy(SchemeWindow::pyjmyb), S("番禺居民医保"));
        e->visit().PatientId = patient;
        e->visit().RegistrationNo = S("20261214") + QStringLiteral("%1").arg(visit, 4, 10, QChar(u'0'));
        e->visit().current.feeClassNo = e->visit().saved.feeClassNo = S("1");
        e->visit().current.feeClassName = S("自费");
        e->visit().AccountClassName = S("现金结算");
        return e;
    }
    static QString rxNo(const char* suffix) { return S("20261214") + QString::fromLatin1(suffix); }
    static QStringList names(const charge::FeeBill& bill)
    {
        QStringList out;
        for (const charge::FeeLine& l : bill.lines())
            if (l.hasItem())
                out << l.name;
        return out;
    }
};

// The residents' import: one plain decoction fee per decoction (no first-unit, three-times or
// surcharge items), a prescription or an order group only once, the skin test always asked and a
// refused prescription left unmarked, every imported line wholly cash; the cash flags follow the
// account class (0 -> 1 -> 0) in the save's marks.
TEST_F(ResidentImportTest, TheVisitsDocumentsComeInUnderTheResidentsRules)
{
    using charge::ImportKindOrder;
    using charge::ImportKindRx;
    using charge::ImportStatus;
    auto e = entryFor(900001, 1);
    int row = 0;
    EXPECT_EQ(e->importDocument(row, rxNo(charge::RxHerbal), ImportKindRx).status, ImportStatus::Added);
    EXPECT_EQ(names(e->bill()), (QStringList{S("板蓝根颗粒"), S("中药代煎费"), S("中药代煎费"), S("中药代煎费")}));
    row = e->bill().lineCount() - 1;
    EXPECT_EQ(e->importDocument(row, rxNo(charge::RxHerbal), ImportKindRx).status, ImportStatus::AlreadyOnBill);
    EXPECT_EQ(e->bill().lineCount(), 4);
    e->bill().appendLine();
    row = e->bill().lineCount() - 1;
    EXPECT_EQ(e->importDocument(row, QString::number(charge::OrderGroupA), ImportKindOrder).status, ImportStatus::Added);
    const int withGroup = int(names(e->bill()).size());
    EXPECT_GT(withGroup, 5) << "the order brings its whole group";
    row = e->bill().lineCount() - 1;
    EXPECT_EQ(e->importDocument(row, QString::number(charge::OrderGroupB), ImportKindOrder).status, ImportStatus::AlreadyOnBill);
    EXPECT_EQ(int(names(e->bill()).size()), withGroup);
    for (const charge::FeeLine& l : e->bill().lines()) {
        if (l.hasItem()) {
            EXPECT_EQ(l.cash, l.amount) << l.name.toStdString() << ": wholly cash under the scheme";
        }
    }
    EXPECT_EQ(e->importState().marks.cashFlags, (std::vector<std::pair<QString, QString>>{{rxNo(charge::RxHerbal), S("1")}}));
    EXPECT_TRUE(e->importState().marks.decoctionsCleared.isEmpty());

    // The skin test refuses both kinds; the refused prescription keeps its flag as it was.
    struct Case {
        qint64 patient;
        int visit;
        const char* rx;
        ImportStatus status;
    } const cases[] = {{900002, 2, charge::RxNoTest, ImportStatus::SkinTestMissing},
                       {900003, 3, charge::RxAllergic, ImportStatus::SkinTestAllergic}};
    for (const Case& c : cases) {
        auto refused = entryFor(c.patient, c.visit);
        const QString flagBefore =
            db().queryValue(S("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"), {{S("rx"), rxNo(c.rx)}}).toString();
        int at = 0;
        EXPECT_EQ(refused->importDocument(at, rxNo(c.rx), ImportKindRx).status, c.status) << c.rx;
        EXPECT_TRUE(names(refused->bill()).isEmpty()) << c.rx;
        EXPECT_TRUE(refused->importState().marks.empty()) << c.rx;
        EXPECT_EQ(db().queryValue(S("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"), {{S("rx"), rxNo(c.rx)}}).toString(), flagBefore)
            << c.rx;
    }
}

// ---- a workstation that ends after the centre settled ----

const char* ResKillReadyEnv = "HIS_RES_KILL_READY";
const char* ResKillDatabaseEnv = "HIS_RES_KILL_DATABASE";
const char* ResKillFolderEnv = "HIS_RES_KILL_FOLDER";
const char* ResKillModeEnv = "HIS_RES_KILL_MODE";

// The child workstation (run only by the test below), in the parent's station folder so that
// both reach the same centre.
TEST(ResidentKillChild, DISABLED_SubmitsAndWaitsToBeKilled)
{
    const QString readyFile = qEnvironmentVariable(ResKillReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by ResidentKillTest only";
    workstation::setFolder(qEnvironmentVariable(ResKillFolderEnv));
    const QString mode = qEnvironmentVariable(ResKillModeEnv);
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(ResKillDatabaseEnv)));
    test::ScriptedAnswers ask;
    ASSERT_TRUE(interfaces::PrepareHnBridge(ask, *c));
    ResidentSubmission s(*c, ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    const ResidentSubmissionInput in = residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00");
    if (mode == u"bridge" || mode == u"visit") {
        // The process ends inside 2004 (or 2040), right after the centre acted.
        QFile early(readyFile);
        if (!early.open(QIODevice::WriteOnly))
            std::abort();
        early.close();
        s.submit(in);
        std::abort();
    }
    ASSERT_EQ(s.submit(in), ResidentOutcome::Settled);
    if (mode == u"payment") {
        // The charge's save with the scheme's record in it, ended by a cancelled payment.
        db::SaveScope save(*c);
        QString message, detail;
        ASSERT_TRUE(s.joinSettlement(*c, 9201, 0, 0, message, detail)) << message.toStdString();
        save.rollback();
    }
    QFile ready(readyFile + S(".part"));
    if (!ready.open(QIODevice::WriteOnly))
        std::abort();
    ready.write(QByteArray::number(s.ChargeBillNo));
    ready.close();
    QFile::rename(readyFile + S(".part"), readyFile);
    QThread::sleep(120);
    std::abort();
}

TEST_F(ResidentSubmissionTest, AWorkstationKilledAfterTheSettlementHasItReversedAtTheNextLogin)
{
    for (const char* mode : {"dialog", "payment", "bridge"}) {
        const bool inside = QByteArray(mode) == "bridge";
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(SubmitterId) +
                                                (inside ? S("[FN:2004]\nMode=kill\n") : QString())));
        test::commitRows(db(), S("DELETE FROM SF_PYJMYB"));
        qputenv(ResKillFolderEnv, workstation::folder().toUtf8());
        qputenv(ResKillModeEnv, mode);
        test::ChildStation child("ResidentKillChild.*", ResKillReadyEnv, ResKillDatabaseEnv);
        ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
        for (int i = 0; inside && i < 200 && ledger("2004|").isEmpty(); ++i)
            QThread::msleep(50);
        child.kill();
        ASSERT_EQ(ledger("2004|").size(), 1) << mode << ": the centre never settled";
        EXPECT_EQ(rows(inside ? "CXZT00 = '9' AND PJZJLH = 'JZ1001'" : "CXZT00 = '0' AND JZDH00 = 0"), 1) << mode;

        // The cashier logs in again on this station.
        test::scriptResidentBridge(test::residentPersonScript(SubmitterId));
        interfaces::resetResidentBridge();
        session::resetResidentInsurance();
        ask.clear();
        ask.answer(Answer::Ok).answer(Answer::Ok);
        RecoverResidentSubmissions(ask, db(), SubmitCashier);
        EXPECT_TRUE(ask.last().text.contains(S("未完成收费,已撤消番禺居民医保提交"))) << ask.last().text.toStdString();
        EXPECT_EQ(reversals(), (QStringList{S("2005"), S("2010"), S("2003")})) << mode;
        EXPECT_EQ(ledger("2005|").value(0).section(S("|JSYWH="), 1).section(u'|', 0, 0), S("JS1001")) << mode;
        EXPECT_EQ(rows("1 = 1"), 0) << mode;
        EXPECT_EQ(centreStanding(), QStringList()) << mode;
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident)) << mode;
    }
}

// The process ends inside 2040, right after the centre registered the visit: its number never
// came, and 2003 cancels only by it, so the next login puts the mark to the cashier with what to
// ask the centre, at each login until he says it was done; nothing is sent by guesswork.
TEST_F(ResidentSubmissionTest, AWorkstationEndedInsideTheVisitsRegistrationHasItsMarkPutToTheCashier)
{
    ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(SubmitterId) + S("[FN:2040]\nMode=kill\n")));
    qputenv(ResKillFolderEnv, workstation::folder().toUtf8());
    qputenv(ResKillModeEnv, "visit");
    const auto visits = [] { return test::residentBridgeLines("HNBridge.centre", S("VISIT|")); };
    test::ChildStation child("ResidentKillChild.*", ResKillReadyEnv, ResKillDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    for (int i = 0; i < 200 && visits().isEmpty(); ++i)
        QThread::msleep(50);
    child.kill(); // the bridge has ended it already
    ASSERT_EQ(visits(), QStringList{S("VISIT|JZ1001")}) << "the centre never registered";
    EXPECT_EQ(rows("CXZT00 = '9' AND (PJZJLH IS NULL OR PJZJLH = '')"), 1);

    test::scriptResidentBridge(test::residentPersonScript(SubmitterId));
    interfaces::resetResidentBridge();
    session::resetResidentInsurance();
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        ask.clear();
        ask.answer(answer);
        RecoverResidentSubmissions(ask, db(), SubmitCashier);
        ASSERT_EQ(ask.shown().size(), 1u);
        EXPECT_TRUE(ask.last().text.contains(S("已向番禺居民医保登记就医但未取得答复,就医登记号未知"))) << ask.last().text.toStdString();
        EXPECT_EQ(rows(answer == Answer::No ? "CXZT00 = '9'" : "CXZT00 = '-9'"), 1);
    }
    EXPECT_EQ(reversals(), QStringList());
}

// The centre refuses a reversal of what it does not hold (an unknown or empty visit or settlement)
// and one it made already; the row stays.
TEST_F(ResidentSubmissionTest, TheCentreRefusesAReversalOfWhatItDoesNotHold)
{
    ResidentSubmission s(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
    ASSERT_EQ(s.submit(residentInput({test::residentUploadLine("检查费", "100.00")}, "100.00")), ResidentOutcome::Settled);
    const qint64 bill = s.ChargeBillNo;
    ask.answer(Answer::Ok);
    ASSERT_TRUE(s.cancel());
    EXPECT_EQ(centreStanding(), QStringList());
    // The boxes: each refused call's, then the reversal's own (an empty number asks the centre,
    // which holds nothing standing: no 2005 is sent). A visit step refused as done already, which
    // no query of the centre confirms, adds its own box.
    const std::tuple<const char*, const char*, int> cases[] = {{"JZ1001", "JS1001", 6}, {"JZ9999", "JS9999", 4}, {"JZ1001", "", 5}};
    for (const auto& [visit, business, boxes] : cases) {
        SCOPED_TRACE(visit);
        test::commitRows(db(), S("DELETE FROM SF_PYJMYB"));
        test::commitRows(db(), S("INSERT INTO SF_PYJMYB (BRID00, BRXM00, JZDH00, PYWLSH, CXZT00, SKR000) VALUES (%1, '李四', 0, '%2', '0', %3)")
                                   .arg(SubmitPatient)
                                   .arg(bill)
                                   .arg(SubmitCashier));
        const int before = int(ledger("2003|").size());
        ResidentSubmission again(db(), ask, residentCopy(), {SubmitCashier, S("收费员"), 0, {}});
        ask.clear();
        for (int i = 0; i < boxes; ++i)
            ask.answer(Answer::Ok);
        EXPECT_FALSE(again.reverseLeft(bill, SubmitPatient, S(visit), S(business)));
        EXPECT_EQ(int(ledger("2003|").size()), before + 1);
        EXPECT_TRUE(ask.last().text.contains(S("撤消番禺居民医保提交未成功"))) << ask.last().text.toStdString();
        EXPECT_EQ(rows("1 = 1"), 1);
    }
}

} // namespace
