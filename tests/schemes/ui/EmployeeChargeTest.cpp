// A Panyu employee charge end to end on the engines: the entry under the scheme's policy, the
// submission to the bridge's stand-in, the charge's save with the scheme's step, the payment and
// the invoice's pages as the invoice printing builds them.
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Printing.h"
#include "printing/ui/LayoutForm.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "schemes/engine/EmployeeVisit.h"
#include "schemes/engine/EmployeeTherapy.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_pymt.h"
#include "schemes/ui/TfrmMZSF_FYXX00_REG000_pyyb.h"
#include "charge/ui/FeeGridModel.h"
#include "session/ChargeParameters.h"
#include "session/EmployeeInsurance.h"
#include "session/LoginValues.h"
#include "SchemeCharge.h"
#include "support/CentreLedgers.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/PayingDesk.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

const QString EndToEndPersonId = QStringLiteral("440126197001011234");
constexpr qint64 EndToEndPatient = 8101;
constexpr qint64 EndToEndCashier = 7;

// The paying cashier whose invoices go to the invoice printing.
class PrintingDesk : public test::PayingDesk {
public:
    void printInvoices(qint64 settlementNo, const std::optional<Money>& insAccountBalance) override
    {
        invoice::SettlementEnding ending;
        ending.insAccountBalance = insAccountBalance;
        invoice::PrintSettlementInvoices(invoice::SettlementInvoiceSerial(settlementNo), S("0"), settlementNo, ending);
    }
};

class EmployeeChargeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::setUpCashDesk(EndToEndCashier);
        db::SaveScope save(db());
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (81, '番禺医保')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (5, '检查费', '05')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '收费处')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (500, '心电图', 12.5, 5, '次')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (501, '胸透', 7.5, 5, '次')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (8101, 'B8101', '郭番禺', '男', 81)",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00) VALUES (8201, 'G8201', 8101, '20261214', 81)",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '1', '000120', '000100', '000199')",
        };
        for (const char* sql : rows)
            save.exec(S(sql));
        save.commit();
        ASSERT_TRUE(test::installEmployeeBridge(test::employeeBridgePersonScript(EndToEndPersonId)));
        ASSERT_TRUE(interfaces::PrepareHnHisBridge(dialogs, db()));
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Employee));
        printing::setPrintOutput({});
        interfaces::resetEmployeeBridge();
        session::resetEmployeeInsurance();
        charge::resetChargeEntryValues();
        DbTest::TearDown();
    }
    QString text(const char* sql) { return db().queryValue(S(sql)).toString(); }
    // The charge's save with the scheme's step, the payment and the invoice; the save's failures fail the test.
    charge::ChargeOutcome saveCharge(charge::FeeEntry& entry, PanyuSubmission& submission, PrintingDesk& desk)
    {
        charge::ChargeForm form = test::schemeChargeForm("郭番禺", "男", "B8101", "G8201", S("现金结算"), "番禺医保", EndToEndCashier);
        desk.cashier = test::Cashier::at(EndToEndCashier);
        charge::ChargeSave save(entry, form, desk.ask, desk, session::chargeParameters);
        save.setSchemeStep(panyuSaveStep(submission));
        dialogs.answer(ui::Answer::Ok); // 请准备好发票，开始打印！
        const charge::ChargeOutcome out = save.confirm();
        for (const charge::FailureForm& f : desk.forms)
            ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
        return out;
    }
    Money money(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toMoney(); }

    std::vector<report::Document> printed;
};

// The visit of 郭番禺 under the scheme's policy with its two examinations keyed (20.00).
void keyExaminations(charge::FeeEntry& entry, const charge::FeeSchemePolicy& policy)
{
    entry.setSchemePolicy(policy, S("番禺医保"));
    charge::FeeVisit& v = entry.visit();
    v.PatientId = EndToEndPatient;
    v.RegistrationId = 8201;
    v.RegistrationNo = S("G8201");
    v.FeeClassNo = 81;
    v.current.feeClassNo = S("81");
    v.current.feeClassName = S("番禺医保");
    v.saved = v.current;
    charge::FeeBill& bill = entry.bill();
    int row = 0;
    ASSERT_TRUE(bill.placeLine(row, test::examinationLine("500", "心电图", "12.50")));
    bill.priceLine(row);
    ASSERT_TRUE(bill.placeLine(row, test::examinationLine("501", "胸透", "7.50")));
    bill.priceLine(row);
    bill.recalcTotals();
    ASSERT_EQ(bill.totals().cash, Money::fromYuan(20)) << "wholly cash under the scheme";
}

TEST_F(EmployeeChargeTest, AChargeGoesFromTheBridgeToThePaymentAndTheInvoice)
{
    charge::FeeEntry entry(db());
    keyExaminations(entry, employeeFeePolicy());
    charge::FeeBill& bill = entry.bill();

    // The submission: the window's copy of the person and the disease.
    EmployeeVisitCopy copy;
    copy.idCardNo = EndToEndPersonId;
    copy.refNo = S("PY0001");
    copy.personCategory = S("11");
    copy.diseaseCode = S("B001");
    copy.diseaseApprovalNo = S("SP01");
    copy.diseaseFlag = S("0");
    EmployeeSubmission submission(db(), dialogs, copy, {EndToEndCashier, S("收费员甲"), 30, {}});
    SubmissionInput in;
    in.patientId = EndToEndPatient;
    in.patientName = S("郭番禺");
    in.doctorPermitNo = S("12345");
    in.windowTotal = bill.totals().amount;
    in.today = S("20261214");
    in.now = S("09:30:00");
    in.lines = submissionLinesOf(db(), bill);
    ASSERT_EQ(submission.submit(in), SubmitOutcome::Settled);
    const qint64 billNo = submission.ChargeBillNo;
    EXPECT_EQ(test::employeeBridgeLedger(S("2018|")),
              QStringList{S("2018|FUNCNO=2018|YYLSH=%1|GMSFHM=%2|JZLB=13|JZRQ=20261214|TZDXSPH=SP01|JSRQ=20261214|BZDM=B001|ZYH=|"
                            "CFLB=1|TS=1|YSGH=12345|rows=2|JZJLH=JZ000001|JSYWH=JS000001|ZYZJE=20.00|SBZFJE=12.00")
                              .arg(billNo)
                              .arg(EndToEndPersonId)});
    EXPECT_EQ(test::employeeBridgeLedger(S("CFXMLR|")),
              (QStringList{S("CFXMLR|0|XMXH=0|XMBH=Y500|XMMC=心电图|FLDM=05|YPGG=|YPJX=|JG=12.5000|MCYL=1|JE=12.50|BZ1=|BZ2=|BZ3=|YPLY=|SYCS=|SYYL="),
                           S("CFXMLR|1|XMXH=1|XMBH=Y501|XMMC=胸透|FLDM=05|YPGG=|YPJX=|JG=7.5000|MCYL=1|JE=7.50|BZ1=|BZ2=|BZ3=|YPLY=|SYCS=|SYYL=")}));

    // The save with the scheme's step, the payment and the invoice.
    PrintingDesk desk;
    const charge::ChargeOutcome out = saveCharge(entry, submission, desk);
    ASSERT_TRUE(out.saved);
    EXPECT_FALSE(db().inSave());

    // The bill under the number the centre settled. Keyed wholly cash, its lines keep as self-paid
    // only the centre's self-paid part (8.00 of 20.00), each its share, the rest charged to the fund.
    const db::Params byBill{{S("b"), billNo}};
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :b AND BRID00 = 8101"), byBill).toInt(), 1);
    EXPECT_EQ(money(S("SELECT HJJE00 FROM SF_BRFY00 WHERE DJH000 = :b"), byBill), Money::fromYuan(20));
    EXPECT_EQ(money(S("SELECT ZFJE00 FROM SF_BRFY00 WHERE DJH000 = :b"), byBill), Money::fromYuan(8));
    EXPECT_EQ(money(S("SELECT JZJE00 FROM SF_BRFY00 WHERE DJH000 = :b"), byBill), Money::fromYuan(12));
    test::expectLineSplits(db(), billNo, {{500, 1250, 500, 750}, {501, 750, 300, 450}});
    // The income summary counts the same split.
    const QString day = test::billDay(db(), billNo);
    const struct {
        const char* kind;
        Money want;
    } kinds[] = {{"0", Money::fromYuan(20)}, {"1", Money::fromYuan(8)}, {"2", Money::fromYuan(12)}, {"3", Money()}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(test::incomeSummaryTotal(db(), day, "1", k.kind), k.want);
    }
    // The settlement: the fund's share SBZFJE booked, the cash ZYZJE - SBZFJE.
    const qint64 settlement = out.settlementNo;
    ASSERT_NE(settlement, 0);
    const db::Params bySettlement{{S("j"), settlement}};
    EXPECT_EQ(money(S("SELECT HJJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), Money::fromYuan(20));
    EXPECT_EQ(money(S("SELECT JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), Money::fromYuan(12));
    EXPECT_EQ(money(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), Money::fromYuan(8));
    // The payment: one request for the self-paid part, its row booked.
    ASSERT_EQ(desk.payments.size(), 1u);
    EXPECT_EQ(desk.payments[0].due, Money::fromYuan(8));
    EXPECT_EQ(money(S("SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_BRZFMX")), Money::fromYuan(8));
    // The submission's record joined to the settlement.
    const db::ResultSet record = db().query(S("SELECT * FROM SF_PYYBDJ"));
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record.first().str(u"CXZT00"), S("1"));
    EXPECT_EQ(record.first().integer(u"JZDH00"), settlement);
    EXPECT_EQ(record.first().str(u"PYWLSH"), QString::number(billNo));
    EXPECT_EQ(record.first().money(u"SBZFJE"), Money::fromYuan(12));
    EXPECT_EQ(record.first().money(u"ZFJE00"), Money::fromYuan(8));
    EXPECT_FALSE(submission.standing());
    // The invoice's page: the patient, the item class, the total and the receipt number.
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_TRUE(test::hasPageCount(printed[0], 1));
    const QStringList page = test::pageTexts(printed[0].pages[0]);
    for (const char* shown : {"郭番禺", "检查费", "20.00", "000120"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.join(u'|').toStdString();
    EXPECT_TRUE(test::employeeBridgeLedger(S("2005|")).isEmpty()) << "nothing withdrawn";
}

} // namespace

namespace {

// An examination charge: the four calls settle at the centre, the save stores the bill under the
// number the centre settled, books the fund's share, takes the self-paid part and joins the row.
TEST_F(EmployeeChargeTest, AnExaminationChargeGoesFromTheBridgeToThePayment)
{
    charge::FeeEntry entry(db());
    keyExaminations(entry, employeeTherapyFeePolicy());
    EmployeeVisitCopy copy;
    copy.idCardNo = EndToEndPersonId;
    copy.diseaseCode = S("B001");
    copy.diseaseFlag = S("1");
    copy.medicalCategory = S("22");
    EmployeeTherapySubmission submission(db(), dialogs, copy, {EndToEndCashier, S("收费员甲"), 30, {}});
    TherapyInput in;
    in.patientId = EndToEndPatient;
    in.patientName = S("郭番禺");
    in.registrationNo = S("G8201");
    in.windowTotal = entry.bill().totals().amount;
    in.windowTotalText = S("20.00");
    in.today = S("20261214");
    in.now = S("09:30:00");
    in.lines = therapyLinesOf(entry.bill());
    ASSERT_EQ(submission.submit(in), TherapyOutcome::Settled);
    const qint64 billNo = submission.ChargeBillNo;
    EXPECT_EQ(test::employeeBridgeLedger(S("CFXMDR|")).size(), 2);

    PrintingDesk desk;
    const charge::ChargeOutcome out = saveCharge(entry, submission, desk);
    ASSERT_TRUE(out.saved);
    const db::Params byBill{{S("b"), billNo}};
    EXPECT_EQ(money(S("SELECT HJJE00 FROM SF_BRFY00 WHERE DJH000 = :b"), byBill), Money::fromYuan(20));
    const db::Params bySettlement{{S("j"), out.settlementNo}};
    EXPECT_EQ(money(S("SELECT JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), Money::fromYuan(12));
    EXPECT_EQ(money(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), bySettlement), Money::fromYuan(8));
    ASSERT_EQ(desk.payments.size(), 1u);
    EXPECT_EQ(desk.payments[0].due, Money::fromYuan(8));
    const db::ResultSet record = db().query(S("SELECT * FROM SF_PYYBDJ"));
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record.first().str(u"CXZT00"), S("1"));
    EXPECT_EQ(record.first().str(u"JZLB00"), S("22"));
    EXPECT_EQ(record.first().integer(u"JZDH00"), out.settlementNo);
    // The charge stored, nothing is left to reverse: the journal goes.
    EXPECT_FALSE(submission.standing());
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(), 0);
    EXPECT_TRUE(test::employeeBridgeLedger(S("2005|")).isEmpty());
}

// The examination window: a click prices the line clicked into (not the one left) and totals
// every line; the caption row changes nothing.
TEST_F(EmployeeChargeTest, TheExaminationWindowPricesTheLineClickedInto)
{
    TfrmMZSF_FYXX00_REG000_pymt w;
    w.entry().setSchemePolicy(employeeTherapyFeePolicy(), S("番禺医保"));
    charge::FeeBill& bill = w.bill();
    int row = 0;
    for (const char* price : {"10.00", "20.00", "30.00"}) {
        ASSERT_TRUE(bill.placeLine(row, test::examinationLine("500", "心电图", price)));
        bill.priceLine(row);
    }
    bill.recalcTotals();
    // Lines 1 and 2 carry a part on account that pricing under the scheme clears (wholly cash);
    // line 2 is clicked.
    bill.line(1).account = bill.line(2).account = Money::fromYuan(5);
    w.SelectCell(2, charge::FeeGridModel::Name);
    EXPECT_EQ(bill.line(2).account, Money());
    EXPECT_EQ(bill.line(2).cash, Money::fromYuan(30));
    EXPECT_EQ(bill.line(1).account, Money::fromYuan(5)) << "the line left is not priced";
    EXPECT_EQ(Money::parse(w.edHJJE00->text().trimmed()), Money::fromYuan(60));
    EXPECT_EQ(Money::parse(w.edJZJE00->text().trimmed()), Money::fromYuan(5)) << "the totals cover every line";
    EXPECT_EQ(Money::parse(w.edZFJE00->text().trimmed()), Money::fromYuan(55));
    // The self-paid share of each line at 0.2, to the fen: 2 + 4 + 6.
    EXPECT_EQ(Money::parse(w.EdYBZF00->text().trimmed()), Money::fromYuan(12));
    w.SelectCell(-1, charge::FeeGridModel::Name);
    EXPECT_EQ(bill.line(1).account, Money::fromYuan(5)) << "the caption row prices nothing";
    w.SelectCell(1, charge::FeeGridModel::Quantity);
    EXPECT_EQ(bill.line(1).account, Money());
    EXPECT_EQ(Money::parse(w.edJZJE00->text().trimmed()), Money());

    // The quota-item window keeps its lines as they are on a click.
    TfrmMZSF_FYXX00_REG000_pyyb quota;
    quota.entry().setSchemePolicy(employeeFeePolicy(), S("番禺医保"));
    row = 0;
    ASSERT_TRUE(quota.bill().placeLine(row, test::examinationLine("500", "心电图", "10.00")));
    quota.bill().priceLine(row);
    quota.bill().line(0).account = Money::fromYuan(5);
    quota.SelectCell(0, charge::FeeGridModel::Name);
    EXPECT_EQ(quota.bill().line(0).account, Money::fromYuan(5));
}

// Red lines by ratio: a ratio other than 1 is red (the insurance flag no longer counts).
TEST_F(EmployeeChargeTest, TheExaminationGridColoursLinesByTheirRatio)
{
    charge::FeeBill bill;
    int row = 0;
    for (int ratio : {10000, 3000, 0}) {
        charge::FeeLine l = test::examinationLine("500", "心电图", "10.00");
        l.selfPayRatio = charge::Fixed4::fromUnits(ratio);
        l.insItemFlag = S("Y");
        ASSERT_TRUE(bill.placeLine(row, l));
    }
    charge::FeeGridModel model(bill);
    model.setColoursByRatio(employeeTherapyFeePolicy().coloursByRatio);
    const auto red = [&](int r) { return model.data(model.index(r, charge::FeeGridModel::Name), Qt::ForegroundRole).isValid(); };
    EXPECT_FALSE(red(0));
    EXPECT_TRUE(red(1));
    EXPECT_TRUE(red(2));
}

} // namespace
