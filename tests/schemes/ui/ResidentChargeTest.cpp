// A Panyu residents' charge after the centre settled it, through the fee window's save: what the
// payment dialog is offered, a self-paid part of nothing, an account bill, and a settlement split
// over several invoices.
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "interfaces/engine/ResidentBridge.h"
#include "invoice/engine/InvoiceValues.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/ResidentSubmission.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "session/ChargeParameters.h"
#include "session/ResidentInsurance.h"
#include "SchemeCharge.h"
#include "support/Fixtures.h"
#include "support/PayingDesk.h"
#include "support/CentreLedgers.h"
#include "support/ResidentBridgeStandIn.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

// Submits a residents' bill to a scripted centre, saves it through the fee window's save, and
// checks the payment offered, the rows stored and the papers printed. Tests get an entry from
// residentsEntry, fill it with one examination or an imported prescription, and pass it to
// submitAndSave, which submits first and then saves with the submission joined. SplitDesk plays
// the cashier during that save: it can add invoices at the moment of payment, and it logs printing
// in call order. The rounding and invoice settings are session globals, so tests set them before
// charging and put them back afterwards.
const QString ResidentId = QStringLiteral("440126195002023333");
constexpr qint64 Resident = 8301;
constexpr qint64 ResidentCashier = 7;

// The cashier's desk: pays as offered, records the invoice rows printed and the slips. A split
// settlement's further invoices are registered inside the save, as the database splits them,
// with the self-pay ratio of their lines.
class SplitDesk : public test::PayingDesk {
public:
    // Runs inside the save, on the scope's own connection, so the added invoices commit or roll
    // back with the settlement. When no payment is asked for, this is not called and nothing is
    // split. With empty splitRatios it simply pays.
    bool pay(const charge::PaymentRequest& request, db::SaveScope& scope) override
    {
        db::Connection& c = scope.db();
        // Takes the settlement with the highest number as the one being paid, which relies on the
        // save having written it before asking for payment. Its invoice becomes the main one that
        // the further invoices point to.
        const qint64 main = c.queryValue(S("SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = (SELECT MAX(JZDH00) FROM SF_JZB000)")).toInt();
        for (const char* ratio : splitRatios) {
            const qint64 id = c.nextValue(S("SQ_SF_PJSYQK_PJH000"));
            c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00) "
                     "VALUES (:id, :main, :no, '0', '1', 'N', :patient)"),
                   {{S("id"), id}, {S("main"), main}, {S("no"), QString::number(id)}, {S("patient"), Resident}});
            // The ratio is stored as a fraction: "0.2" here is later announced to the cashier as
            // 20%.
            c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:id, 5, '检查费', 1, :ratio)"),
                   {{S("id"), id}, {S("ratio"), QString::fromLatin1(ratio).toDouble()}});
        }
        return PayingDesk::pay(request, scope);
    }
    void printInvoices(qint64 settlementNo, const std::optional<Money>&) override { printed << S("all %1").arg(settlementNo); }
    // Logs the invoice globals and not the argument. The log therefore shows that the save made
    // each invoice the current one, and set the count, before printing it.
    void printInvoiceRow(qint64) override
    {
        printed << S("row %1 of %2").arg(invoice::gCurrentInvoiceNo).arg(invoice::gSettlementInvoiceCount);
    }
    void printTreatmentSlips(qint64 billNo, qint64) override { printed << S("slips %1").arg(billNo); }

    std::vector<const char*> splitRatios;
    // One entry per print call, in order. Tests compare the whole list, so an extra, missing or
    // misplaced print fails.
    QStringList printed;
};

class ResidentChargeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::setUpCashDesk(ResidentCashier);
        db::SaveScope save(db());
        // Item 500 and patient 8301 serve the examination tests; pharmacy 41 and drug 9001 are
        // there for the prescription test. M01 must match the disease code in submitAndSave. The
        // 12.5 for item 500 is not what gets charged, as tests pass their own price.
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (82, '番禺居民医保')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (5, '检查费', '05')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '收费处')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (500, '心电图', 12.5, 5, '次')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (41, '西药房')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (9001, '阿莫西林', 2.5, 1, '粒')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (8301, 'B8301', '黎居民', '女', 82)",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00) VALUES (8401, 'G8401', 8301, '20261214', 82)",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (8301, 1, 500, 500, 0, 0)",
            "INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '高血压', '0')",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '1', '000120', '000100', '000199')",
        };
        for (const char* sql : rows)
            save.exec(S(sql));
        save.commit();
        // This first script holds just the person's answers, enough to prepare the bridge;
        // submitAndSave replaces it with one that also carries the test's own lines.
        ASSERT_TRUE(test::installResidentBridge(test::residentPersonScript(ResidentId)));
        ASSERT_TRUE(interfaces::PrepareHnBridge(dialogs, db()));
    }
    void TearDown() override
    {
        // Needs the database and the bridge's ledger, so it precedes the resets and the base
        // TearDown.
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Resident));
        interfaces::resetResidentBridge();
        session::resetResidentInsurance();
        charge::resetChargeEntryValues();
        DbTest::TearDown();
    }

    struct Charged {
        charge::ChargeOutcome outcome;
        qint64 billNo = 0;
        // Starts as true, so a result that was never filled in fails the tests expecting the
        // submission to have ended.
        bool standing = true;
    };
    // The residents' window's entry for the visit, empty, in the given account class.
    std::unique_ptr<charge::FeeEntry> residentsEntry(qint64 accountClass)
    {
        auto entry = std::make_unique<charge::FeeEntry>(db());
        entry->setSchemePolicy(schemeWindowPolicy(SchemeWindow::pyjmyb), S("番禺居民医保"));
        charge::FeeVisit& v = entry->visit();
        v.PatientId = Resident;
        v.RegistrationId = 8401;
        v.RegistrationNo = S("G8401");
        v.FeeClassNo = 82;
        v.AccountClassId = accountClass;
        v.AccountClassName = accountClass == 0 ? S("现金结算") : S("门诊预交金");
        v.current.feeClassNo = S("82");
        v.current.feeClassName = S("番禺居民医保");
        // Taken after `current` is complete, so the visit begins with the same fee class in both.
        v.saved = v.current;
        return entry;
    }
    // The entry's bill submitted to the centre, settled by the script's fund share, then saved
    // with the submission joined.
    Charged submitAndSave(charge::FeeEntry& entry, const char* script, SplitDesk& desk)
    {
        // The person's answers are put in front again because the whole script is handed over
        // anew. With an empty `script` the fund pays 70 %, as the amounts in the tests show.
        test::scriptResidentBridge(test::residentPersonScript(ResidentId) + QString::fromUtf8(script));
        ResidentVisitCopy copy;
        copy.idCardNo = ResidentId;
        copy.personCategory = S("6");
        copy.diseaseCode = S("M01");
        copy.diseaseApprovalNo = S("JS01");
        ResidentSubmission submission(db(), dialogs, copy, {ResidentCashier, S("收费员甲"), 30, {}});
        ResidentSubmissionInput in;
        in.patientId = Resident;
        in.patientName = S("黎居民");
        in.registrationNo = S("G8401");
        // Amount, text and lines are all taken from the entry's bill at this point, so it must be
        // priced and totalled before this method is called.
        in.windowTotal = entry.bill().totals().amount;
        in.windowTotalText = in.windowTotal.plainText();
        in.today = S("20261214");
        in.lines = residentLinesOf(db(), entry.bill());
        // Not fatal, since the method returns a value; the save below runs even if the centre did
        // not settle.
        EXPECT_EQ(submission.submit(in), ResidentOutcome::Settled);

        // Read from the entry and not passed in, because the prescription test changes the class
        // after the entry was made. The form has to state the class the bill ended in.
        const bool cash = entry.visit().AccountClassId == 0;
        charge::ChargeForm form =
            test::schemeChargeForm("黎居民", "女", "B8301", "G8401", cash ? S("现金结算") : S("门诊预交金"), "番禺居民医保", ResidentCashier);
        form.accountBalance = cash ? Money() : Money::fromYuan(500);
        desk.cashier = test::Cashier::at(ResidentCashier);
        charge::ChargeSave save(entry, form, desk.ask, desk, session::chargeParameters);
        // The step is built from `submission`, which therefore has to outlive confirm().
        save.setSchemeStep(panyuSaveStep(submission));
        Charged out;
        out.outcome = save.confirm();
        for (const charge::FailureForm& f : desk.forms)
            ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
        // Both are read after confirm(), because it is the save that ends a standing submission.
        out.billNo = submission.ChargeBillNo;
        out.standing = submission.standing();
        return out;
    }
    // One examination at `price` charged in the given account class.
    Charged charge(const char* price, const char* script, qint64 accountClass, SplitDesk& desk)
    {
        // Shortcut for tests that need a single line. The totals are recalculated before
        // submitting, since submitAndSave sends them as they stand.
        const std::unique_ptr<charge::FeeEntry> entry = residentsEntry(accountClass);
        int row = 0;
        EXPECT_TRUE(entry->bill().placeLine(row, test::examinationLine("500", "心电图", price)));
        entry->bill().priceLine(row);
        entry->bill().recalcTotals();
        return submitAndSave(*entry, script, desk);
    }
    Money money(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toMoney(); }
    // The state of the submission's record, found by the bill number as text. Tests expect "1"
    // once the save has joined it to a settlement.
    QString recordState(qint64 billNo)
    {
        return db().queryValue(S("SELECT CXZT00 FROM SF_PYJMYB WHERE PYWLSH = :b"), {{S("b"), QString::number(billNo)}}).toString();
    }
};

// The cash row the payment dialog is offered for the centre's self-paid part: in jiao, raised by
// 0.049, under the half-up rounding (SF_SFCYSSWR) of the scheme windows; the base window's
// one-decimal switch (SF_SSWUTSCL) only rounds it to the fen here.
TEST_F(ResidentChargeTest, TheSelfPaidPartIsOfferedInJiaoUnderTheHalfUpRounding)
{
    // For 41.03 the fund pays 28.721, cut to 28.72, leaving 12.31; 12.31 + 0.049 = 12.359, which
    // rounds to 12.4. For 41.00 it pays 28.70, leaving 12.30; 12.349 rounds to 12.3. The third
    // case has the same 12.31 but no half-up rounding, so the row stays in fen with two decimals.
    struct Case {
        const char* what;
        const char* price; // 70 % of it is the fund's, to the fen down
        const char* due;
        const char* halfUp;
        bool upToJiao;
        const char* sswutscl;
        const char* offered;
        int decimals;
    } const cases[] = {
        {"12.31 raised to 12.4", "41.03", "12.31", "Y", true, "N", "12.40", 1},
        {"12.30 stays 12.3", "41.00", "12.30", "Y", true, "N", "12.30", 1},
        {"12.31 in fen without the half-up rounding", "41.03", "12.31", "N", true, "Y", "12.31", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the charge, because the save is constructed from these parameters.
        session::chargeParameters.rounding.useRoundHalfUp = QString::fromLatin1(c.halfUp);
        session::chargeParameters.rounding.roundUpToJiao = c.upToJiao;
        session::chargeParameters.rounding.paramSswutscl = QString::fromLatin1(c.sswutscl);
        SplitDesk desk;
        const Charged out = charge(c.price, "", 0, desk);
        ASSERT_TRUE(out.outcome.saved);
        ASSERT_EQ(desk.payments.size(), 1u);
        const charge::PaymentRequest& r = desk.payments[0];
        // The amount due keeps its fen even when the offered row is raised: in the first case
        // 12.31 is due while 12.40 is offered.
        EXPECT_EQ(r.due.toString(2), QString::fromLatin1(c.due));
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0].mode, S("现金"));
        EXPECT_EQ(r.rows[0].amount.toString(2), QString::fromLatin1(c.offered));
        EXPECT_EQ(r.rows[0].decimals, c.decimals);
        EXPECT_TRUE(r.showCancel) << "a cash patient outside fee class 3 may cancel";
        EXPECT_EQ(r.cancelWidth, 0) << "the button keeps its own width";
        EXPECT_EQ(recordState(out.billNo), S("1"));
        EXPECT_FALSE(out.standing);
    }
    // These settings are global, so they are put back for tests that run later in the same
    // process.
    session::chargeParameters.rounding.useRoundHalfUp = S("N");
    session::chargeParameters.rounding.roundUpToJiao = false;
    session::chargeParameters.rounding.paramSswutscl = S("N");
}

// The centre pays it all: the self-paid part is 0, no payment dialog is shown and the charge is
// committed with its settlement and the submission joined.
TEST_F(ResidentChargeTest, NothingSelfPaidCommitsWithoutThePaymentDialog)
{
    SplitDesk desk;
    // FundPercent=100 overrides the usual 70 %, so the fund takes the full 41.03 and 0.00 is left
    // to the patient.
    const Charged out = charge("41.03", "[FN:2004]\nFundPercent=100\n", 0, desk);
    ASSERT_TRUE(out.outcome.saved);
    EXPECT_TRUE(desk.payments.empty());
    EXPECT_FALSE(db().inSave());
    ASSERT_NE(out.outcome.settlementNo, 0);
    const db::Params bySettlement{{S("j"), out.outcome.settlementNo}};
    EXPECT_EQ(money(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), Money());
    EXPECT_EQ(money(S("SELECT JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), *Money::parse(S("41.03")));
    EXPECT_EQ(recordState(out.billNo), S("1"));
    // The invoice is printed although nothing was paid, in one call for the settlement, and the
    // slips follow it.
    EXPECT_EQ(desk.printed, QStringList({S("all %1").arg(out.outcome.settlementNo), S("slips %1").arg(out.billNo)}));
}

// An account bill is written and committed after its header: no settlement, no payment, no
// invoice, only its treatment slips. Its submission is never reversed: the bill stored under the
// submitted number ends it, also at the next login.
TEST_F(ResidentChargeTest, AnAccountBillIsCommittedAfterItsHeaderAndPrintsOnlyItsSlips)
{
    SplitDesk desk;
    // Class 1 with the default fund share: the centre leaves 12.31 to the patient, yet no payment
    // is asked for, since this class settles later than the save.
    const Charged out = charge("41.03", "", 1, desk);
    ASSERT_TRUE(out.outcome.saved);
    EXPECT_FALSE(db().inSave());
    EXPECT_TRUE(desk.payments.empty());
    // The conditions are tested together, so a count of 1 shows that the bill exists under the
    // submitted number, belongs to class 1 and has no settlement.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :b AND JZDH00 = 0 AND JFLBID = 1"),
                              {{S("b"), out.billNo}})
                  .toInt(),
              1);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000")).toInt(), 0);
    EXPECT_EQ(desk.printed, QStringList{S("slips %1").arg(out.billNo)});
    EXPECT_FALSE(out.standing);

    // Dialogs from the charge are dropped first, so the check below sees just what the recovery
    // shows.
    dialogs.clear();
    // Stands for the next login of the same cashier. The bill is already stored, so the recovery
    // must stay silent and leave no 2005 line in the bridge's ledger.
    RecoverResidentSubmissions(dialogs, db(), ResidentCashier);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(test::residentBridgeLines("HNBridge.ledger", S("2005|")).isEmpty());
}

// SF_FPLXBZ0 "2": each invoice row of the settlement in turn is the current one and printed;
// with more than one, each is preceded by the self-pay ratio of its lines, numbered from 1.
TEST_F(ResidentChargeTest, ASplitSettlementPrintsEachInvoiceAfterItsRatio)
{
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
    // A single invoice gets no ratio text. Once there are more, the main invoice is announced too,
    // at 100%, so one further invoice gives two texts and two give three.
    struct Case {
        std::vector<const char*> further; // the ratios of the invoices the split adds
        QStringList ratios;
    } const cases[] = {
        {{}, {}},
        {{"0.2"}, {S("第1发票自付比率:100%"), S("第2发票自付比率:20%")}},
        {{"0.2", "0.35"}, {S("第1发票自付比率:100%"), S("第2发票自付比率:20%"), S("第3发票自付比率:35%")}},
    };
    for (const Case& c : cases) {
        // The main invoice plus those the desk adds.
        const int k = int(c.further.size()) + 1;
        SCOPED_TRACE(k);
        SplitDesk desk;
        desk.splitRatios = c.further;
        const Charged out = charge("41.03", "", 0, desk);
        ASSERT_TRUE(out.outcome.saved);
        QStringList ratios;
        // The desk collects other texts as well, so the ratio announcements are picked out by
        // their wording.
        for (const QString& t : desk.ask.texts)
            if (t.contains(S("发票自付比率")))
                ratios << t;
        EXPECT_EQ(ratios, c.ratios);
        // Finds the invoices through FZPJH0, the main invoice's number. Since k includes the main
        // invoice, its own row must carry its own number there. Sorting by number gives the order
        // in which they are expected to print.
        const db::ResultSet invoices =
            db().query(S("SELECT q.PJH000 FROM SF_PJSYQK q JOIN SF_JZB000 j ON j.PJH000 = q.FZPJH0 WHERE j.JZDH00 = :j "
                         "ORDER BY q.PJH000"),
                       {{S("j"), out.outcome.settlementNo}});
        ASSERT_EQ(int(invoices.size()), k);
        QStringList expected;
        for (const db::Row& r : invoices)
            expected << S("row %1 of %2").arg(r.integer(u"PJH000")).arg(k);
        expected << S("slips %1").arg(out.billNo);
        EXPECT_EQ(desk.printed, expected);
        EXPECT_EQ(invoice::gInvoiceFormMode, S("1"));
    }
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
}

// The prescription's cash flag follows the account class the bill ends in (0 -> 1 -> 0 sets it,
// 0 -> 1 clears it), written by the save and not before.
TEST_F(ResidentChargeTest, ThePrescriptionsCashFlagFollowsTheClassChangesIntoTheSave)
{
    // In both cases flagBefore is the opposite of `marked`, so the test can tell a flag written by
    // the save from one left untouched.
    struct Case {
        const char* rx;
        const char* flagBefore;
        std::vector<const char*> classes; // chosen in turn after the import in class 0
        const char* marked;               // the flag the save will write
    } const cases[] = {
        {"CF8301", "0", {"门诊预交金", "现金结算"}, "1"},
        {"CF8302", "1", {"门诊预交金"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx);
        {
            // Committed in a scope of its own, so the prescription is stored before the import
            // reads it and the save later opens its own transaction.
            db::SaveScope save(db());
            save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, CFZT00, BRID00, GHID00, GHH000, YFBMBH, YSGZH0, YPDLBH, ZYDJS0) "
                        "VALUES (:rx, :flag, '0', 8301, 8401, 'G8401', 41, 3, '0', 0)"),
                      {{S("rx"), QString::fromLatin1(c.rx)}, {S("flag"), QString::fromLatin1(c.flagBefore)}});
            // The id is the last digit of the prescription number, 1 for CF8301 and 2 for CF8302,
            // which keeps the two cases from colliding. Four units at 2.5 make a bill of 10.00.
            save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, LSDJ00, YPZSL0, ZFBL00) "
                        "VALUES (:id, :rx, 9001, '阿莫西林', '粒', 2.5, 4, 1)"),
                      {{S("id"), QString::fromLatin1(c.rx).right(1).toInt()}, {S("rx"), QString::fromLatin1(c.rx)}});
            save.commit();
        }
        // Queries again on each call, because the flag is compared both before and after the save.
        const auto flag = [&] {
            return db().queryValue(S("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"), {{S("rx"), QString::fromLatin1(c.rx)}}).toString();
        };
        const std::unique_ptr<charge::FeeEntry> entry = residentsEntry(0);
        int row = 0;
        ASSERT_EQ(entry->importDocument(row, QString::fromLatin1(c.rx), charge::ImportKindRx).status, charge::ImportStatus::Added);
        for (const char* cls : c.classes) {
            // The class is chosen by its name, so the names in `cases` must match those seeded in
            // BM_BRJFLB.
            const charge::AccountClassOutcome changed = entry->changeAccountClass(QString::fromUtf8(cls), row);
            ASSERT_FALSE(changed.refusal) << cls;
        }
        // The whole list is compared: after two changes there is still one mark for the
        // prescription, holding the last class's flag.
        ASSERT_EQ(entry->importState().marks.cashFlags,
                  (std::vector<std::pair<QString, QString>>{{QString::fromLatin1(c.rx), QString::fromLatin1(c.marked)}}));
        EXPECT_EQ(flag(), QString::fromLatin1(c.flagBefore)) << "nothing written before the save";
        for (const charge::FeeLine& l : entry->bill().lines()) {
            // Rows without an item are passed over, as they have no amounts to compare.
            if (l.hasItem()) {
                EXPECT_EQ(l.cash, l.amount) << "wholly cash under the scheme";
            }
        }
        SplitDesk desk;
        // The second case is in account class 1 by now, so it is saved as an account bill without
        // a settlement; the flag must be written on that path as well.
        const Charged out = submitAndSave(*entry, "", desk);
        ASSERT_TRUE(out.outcome.saved);
        EXPECT_EQ(flag(), QString::fromLatin1(c.marked));
        EXPECT_FALSE(out.standing);
    }
}

} // namespace
