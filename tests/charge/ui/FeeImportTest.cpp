/*
 * Runs the import of prescriptions, orders and bill lines into the fee bill against a seeded test
 * database. Most tests open a window for a patient and visit, import a document by number and
 * kind, then read the bill, the import state and the dialogs shown; the amount and decoction rules
 * call the importer alone with a context of their own. An import changes only the bill and the
 * marks kept in memory; the documents' tables change when the marks are applied inside a save
 * scope. The last tests cover the picking dialogs, first by themselves and then behind the
 * window's buttons.
 */
#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/FeeImport.h"
#include "charge/ui/ImportDialogs.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/FeeImport.h"
#include "charge/ui/ImportDialogs.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "session/ChargeParameters.h"
#include "session/ChargeParameters.h"
#include "shell/engine/RequiredRows.h"
#include "shell/engine/RequiredRows.h"
#include "ChargeDbTest.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace his;
using namespace his::charge;

namespace {

// Head of the registration numbers: open() adds the visit padded to four digits, so visit 1 gives
// 202612140001. The dialog test builds that same number by hand, so the two must stay in step.
const QString ImportToday = QStringLiteral("20261214");
using test::m;
using test::rx;

// Holds one window at a time for the test body. The tests work on references into it, which last
// only until the next open() or the reset.
class FeeImport : public test::ChargeDbTest {
protected:
    void TearDown() override
    {
        // The window goes before the base teardown, while what the base set up for the test still
        // stands. Left to the member's destructor, it would outlive TearDown.
        window.reset();
        ChargeDbTest::TearDown();
    }

    // A window as the patient loader leaves it for a seeded visit.
    TfrmMZSF_FYXX00_REG000& open(double patient, int visit, const QString& feeClass, const QString& feeName,
                                 const QString& insId = {}, const QString& centre = QStringLiteral("0"),
                                 const QString& patientClass = QStringLiteral("0"))
    {
        // A second open() in one test destroys the earlier window, so references taken from it, to
        // its bill or to its marks, dangle from here on. Tests that open twice therefore take a
        // new reference.
        window = std::make_unique<TfrmMZSF_FYXX00_REG000>();
        window->edFBBH00->setText(feeClass);
        window->edFBMC00->setText(feeName);
        window->edMZH000->setText(ImportToday + QStringLiteral("%1").arg(visit, 4, 10, QChar(u'0')));
        FeeVisit& s = window->visit();
        s.PatientId = patient;
        s.PatientInsId = insId;
        // Class number and centre class go into both current and saved, so the visit starts with
        // no difference between the two. The names and the patient class are set in current alone.
        s.current.feeClassNo = s.saved.feeClassNo = feeClass;
        s.current.feeClassName = feeName;
        s.current.centreClass = s.saved.centreClass = centre;
        s.current.patientClass = patientClass;
        // Cleared first so that the indexes are fixed whatever the constructor put in: 0 is 记账, 1
        // is 现金结算. The test of the cash flags selects by index 1.
        window->edYJJZH0->clear();
        window->edYJJZH0->addItem(QStringLiteral("记账"));
        window->edYJJZH0->addItem(QStringLiteral("现金结算"));
        return *window;
    }

    // The importer alone, as the window calls it, for the amount rules.
    ImportContext selfPay() const
    {
        // Base context for patient 900001. Callers override single fields, often the class number
        // alone, so the class name can still read 自费 for another class.
        ImportContext c;
        c.patientId = QStringLiteral("900001");
        c.feeClassNo = QStringLiteral("1");
        c.feeClassName = QStringLiteral("自费");
        return c;
    }

    // Lines without an item are skipped, so the size of this list counts imported items and may be
    // less than lineCount().
    QStringList names(const FeeBill& bill) const
    {
        QStringList out;
        for (const FeeLine& l : bill.lines())
            if (l.hasItem())
                out << l.name;
        return out;
    }

    // Every column of the documents' tables, to see that an import wrote nothing.
    QString snapshot()
    {
        // Rows are ordered by key and each value is closed by a separator, so two snapshots differ
        // only if stored data differ, not because rows came back in another order. SELECT * takes
        // in columns that a test does not name.
        QString out;
        for (const char* sql : {"SELECT * FROM YF_MZCF00 ORDER BY CFLSH0", "SELECT * FROM YF_MZCFMX ORDER BY CFID00",
                                "SELECT * FROM YJ_YW0000 ORDER BY YJDJH0", "SELECT * FROM YJ_YWJJ00 ORDER BY ID0000"})
            for (const db::Row& r : db().query(QString::fromLatin1(sql))) {
                for (int i = 0; i < r.columnCount(); ++i)
                    out += r.at(i).toString() + u'|';
                out += u'\n';
            }
        return out;
    }

    // Null until open() is called; owns the window that open() returns by reference.
    std::unique_ptr<TfrmMZSF_FYXX00_REG000> window;
};

} // namespace

// Follows one prescription with two drugs: the line's fields, the totals, the state left behind,
// then a repeat of the same import.
TEST_F(FeeImport, APrescriptionFillsOneRowPerDrugWithItsAmountsAndIsNotImportedTwice)
{
    auto& w = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
    w.AddPrescriptionsAndOrders(rx(RxDrugs), ImportKindRx);

    ASSERT_EQ(names(w.bill()), QStringList({QStringLiteral("阿莫西林胶囊"), QStringLiteral("布洛芬缓释胶囊")}));
    const FeeLine& first = w.bill().line(0);
    EXPECT_EQ(first.docNo, rx(RxDrugs));
    EXPECT_EQ(first.rowKind, RowKindRx);
    EXPECT_EQ(first.quantity, Fixed4::whole(2));
    EXPECT_EQ(first.amount, m("25.20"));
    EXPECT_EQ(first.cash, m("25.20"));
    EXPECT_EQ(first.execDeptName, QStringLiteral("门诊药房"));
    EXPECT_EQ(first.doctorName, QStringLiteral("陈立"));
    EXPECT_EQ(first.itemId, QStringLiteral("102400"));
    EXPECT_EQ(first.detailId, QStringLiteral("600001"));
    EXPECT_EQ(first.invoiceItemName, QStringLiteral("西药费"));
    // 25.20 for the first drug leaves 16.80 for the second.
    EXPECT_EQ(w.bill().totals().amount, m("42.00"));
    // Counts prescriptions, not lines: two drug rows share one number and give 1.
    EXPECT_EQ(w.bill().rxCount(), 1);
    EXPECT_EQ(w.importState().LastImportedDocNo, rx(RxDrugs));
    EXPECT_EQ(w.importState().ImportMark, QStringLiteral("0"));

    w.AddPrescriptionsAndOrders(rx(RxDrugs), ImportKindRx);
    EXPECT_EQ(names(w.bill()).size(), 2) << "a prescription already on the grid is not added again";
    // The same number as an order is another document: none exists, so nothing is added.
    w.AddPrescriptionsAndOrders(rx(RxDrugs), ImportKindOrder);
    EXPECT_EQ(names(w.bill()).size(), 2);
    // Neither the repeat nor the number that matches no order brings up a message; both are passed
    // over silently.
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// The herbal prescription has a count of three decoctions, so the regular cases give three fee
// rows. A first unit item takes the place of one of them (1 + 2), three daily times change the
// item of all three, and the insured rule removes them. The surcharge comes once in each case,
// even when the decoctions are dropped.
TEST_F(FeeImport, DecoctionRowsFollowTheCountTheFirstUnitItemTheDailyTimesAndTheInsuredRule)
{
    struct Case {
        const char* what;
        int dailyTimes;
        const char* feeClass;
        const char* firstItem;
        const char* insuredNoDecoction;
        QStringList feeRows; // after the drug line
        bool cleared;
    };
    const QString first = QStringLiteral("中药代煎费(首剂)"), regular = QStringLiteral("中药代煎费"),
                  thrice = QStringLiteral("中药代煎费(日三次)"), surcharge = QStringLiteral("代煎包装费");
    // "0" as first unit item means there is none. The last two cases share class 3 and differ in
    // the rule flag, which decides whether the count is cleared.
    const Case cases[] = {
        {"first unit item used once", 2, "1", "190002", "N", {first, regular, regular, surcharge}, false},
        {"no first unit item", 2, "1", "0", "N", {regular, regular, regular, surcharge}, false},
        {"three times a day", 3, "1", "0", "N", {thrice, thrice, thrice, surcharge}, false},
        {"insured class without decoctions", 2, "3", "190002", "Y", {surcharge}, true},
        {"insured class, rule off", 2, "3", "0", "N", {regular, regular, regular, surcharge}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec(QStringLiteral("UPDATE YF_MZCF00 SET ZYMRCS = :t WHERE CFLSH0 = :rx"),
             {{QStringLiteral("t"), k.dailyTimes}, {QStringLiteral("rx"), rx(RxHerbal)}});
        // Taken after the update of the daily times, so the comparison below sees only what the
        // import itself might write.
        const QString before = snapshot();
        FeeBill bill;
        ImportState state;
        ImportContext c = selfPay();
        c.feeClassNo = QString::fromLatin1(k.feeClass);
        if (c.feeClassNo == QLatin1String("3"))
            c.centreClass = QStringLiteral("1"), c.patientClass = QStringLiteral("A");
        c.firstDecoctionItem = QString::fromLatin1(k.firstItem);
        c.insuredNoDecoction = QString::fromLatin1(k.insuredNoDecoction);
        c.decoctionSurcharge = QString::number(DecoctionSurchargeItem);
        // Passed by reference: the importer moves it along, and it must end on the last line of
        // the bill.
        int row = 0;
        const ImportResult r = FeeImporter(db(), bill, state).import(row, c, rx(RxHerbal), ImportKindRx);
        EXPECT_EQ(r.status, ImportStatus::Added);
        EXPECT_EQ(names(bill), QStringList{QStringLiteral("板蓝根颗粒")} + k.feeRows);
        EXPECT_EQ(row, bill.lineCount() - 1);
        EXPECT_EQ(state.marks.decoctionsCleared.contains(rx(RxHerbal)), k.cleared);
        EXPECT_EQ(snapshot(), before) << "the decoction count changes only in the charge's save";
        const FeeLine& fee = bill.line(1);
        EXPECT_EQ(fee.quantity, Fixed4::whole(1));
        EXPECT_EQ(fee.rowKind, RowKindRx);
        EXPECT_EQ(fee.registerFlag, QStringLiteral("1"));
        EXPECT_EQ(fee.execDeptName, QStringLiteral("门诊药房")) << "department and doctor of the row above";
        EXPECT_EQ(fee.doctorName, QStringLiteral("郑强"));
        // The fee row has the prescription's row kind but no document number, so it cannot be
        // traced to its prescription through docNo.
        EXPECT_TRUE(fee.docNo.isEmpty());
    }
}

// The fee is 15.00. With the inserted ratios the public class pays 0.2 of it in cash, 3.00, and
// has 0.1 as other, 1.50; the remaining 10.50 goes to the account. Self-pay and insured patients
// pay the whole 15.00 in cash.
TEST_F(FeeImport, AmountRulesOfFeeItemLinesByPatient)
{
    // Public class: the treatment-class mapping gives 20% self-paid and 10% other.
    exec(QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYBXM, ZFBL00, JMBL00, SCZFJE) "
                        "VALUES (:id, 2, '0', '0', 'N', 0.2, 0.1, 0)"),
         {{QStringLiteral("id"), DecoctionItem}});
    struct Case {
        const char* what;
        const char* feeClass;
        const char* insId;
        const char* cash;
        const char* account;
        const char* other;
    };
    const Case cases[] = {{"self-pay", "1", "", "15.00", "0", "0"},
                          {"public ratios", "2", "", "3.00", "10.50", "1.50"},
                          {"insured: wholly cash", "2", "440100", "15.00", "0", "0"},
                          {"identifier 0 is not insured", "2", "0", "3.00", "10.50", "1.50"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FeeBill bill;
        ImportState state;
        ImportContext c = selfPay();
        c.feeClassNo = QString::fromLatin1(k.feeClass);
        c.insId = QString::fromLatin1(k.insId);
        c.firstDecoctionItem = QStringLiteral("0");
        int row = 0;
        FeeImporter(db(), bill, state).import(row, c, rx(RxHerbal), ImportKindRx);
        ASSERT_GE(bill.lineCount(), 2);
        const FeeLine& fee = bill.line(1);
        EXPECT_EQ(fee.name, QStringLiteral("中药代煎费"));
        EXPECT_EQ(fee.cash, m(k.cash));
        EXPECT_EQ(fee.account, m(k.account));
        EXPECT_EQ(fee.other, m(k.other));
    }
}

// Orders come in by group: importing one brings the other, each line keeping its own document
// number. Asking for the second order afterwards must find it already on the bill.
TEST_F(FeeImport, AnOrderBringsItsWholeGroupAndAnotherOrderOfTheGroupAddsNothing)
{
    auto& w = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
    w.AddPrescriptionsAndOrders(QString::number(OrderGroupA), ImportKindOrder);
    EXPECT_EQ(names(w.bill()), QStringList({QStringLiteral("血常规"), QStringLiteral("尿常规")}));
    EXPECT_EQ(w.bill().line(1).docNo, QString::number(OrderGroupB));
    EXPECT_EQ(w.bill().line(1).rowKind, RowKindOrder);
    EXPECT_EQ(w.bill().line(1).orderGroupNo, QStringLiteral("1"));
    EXPECT_EQ(w.bill().line(1).execDeptName, QStringLiteral("检验科"));
    w.AddPrescriptionsAndOrders(QString::number(OrderGroupB), ImportKindOrder);
    EXPECT_EQ(names(w.bill()).size(), 2);
    EXPECT_EQ(w.bill().totals().amount, m("28.00"));

    // An order with another (public) part: the document's amounts stand.
    w.AddPrescriptionsAndOrders(QString::number(OrderInfusion), ImportKindOrder);
    ASSERT_EQ(names(w.bill()).size(), 4);
    const FeeLine& infusion = w.bill().line(2);
    EXPECT_EQ(infusion.amount, m("20.00"));
    EXPECT_EQ(infusion.other, m("4.00"));
    EXPECT_EQ(infusion.cash, m("16.00"));
    // 4.00 of 20.00 is a ratio of 0.2, held as 2000 units.
    EXPECT_EQ(infusion.otherRatio, Fixed4::fromUnits(2000));
    // The line only names the linked prescription. This call adds the order's two lines and not
    // the drug; the order button, tested at the end, brings the drug too.
    EXPECT_EQ(infusion.linkedRxNo, rx(RxInjection));
    // 28.00 from the group plus 27.00 from this order: 20.00 for the infusion and 7.00 for its
    // second line.
    EXPECT_EQ(w.bill().totals().amount, m("55.00"));
}

// The mapping's insurance code replaces the item number as well: insItemCode and itemId carry the
// same value, with or without a code in the mapping.
TEST_F(FeeImport, InsuredOrderLinesAreMappedAndWhollyCashInTheInsuredClass)
{
    auto& w = open(900002, 2, QStringLiteral("3"), QStringLiteral("医保"), QStringLiteral("440100196511070021"),
                   QStringLiteral("1"), QStringLiteral("A"));
    w.AddPrescriptionsAndOrders(QString::number(OrderInsured), ImportKindOrder);
    ASSERT_EQ(names(w.bill()), QStringList{QStringLiteral("CT平扫")});
    const FeeLine& ct = w.bill().line(0);
    EXPECT_EQ(ct.insItemCode, QStringLiteral("YB101100"));
    EXPECT_EQ(ct.itemId, QStringLiteral("YB101100"));
    EXPECT_EQ(ct.insItemFlag, QStringLiteral("Y"));
    EXPECT_EQ(ct.cash, m("220.00"));
    EXPECT_EQ(ct.account, Money());

    // A mapping without an insurance code: the placeholder code and the invoice item code.
    exec(QStringLiteral("UPDATE BM_YBSFDY SET YBXMBH = NULL, YBFPXM = '03' WHERE SFXMID = 101100"));
    // The new window starts with an empty bill, so the order is imported afresh with the changed
    // mapping; w is no longer valid.
    auto& w2 = open(900002, 2, QStringLiteral("3"), QStringLiteral("医保"), QStringLiteral("440100196511070021"),
                    QStringLiteral("1"), QStringLiteral("A"));
    w2.AddPrescriptionsAndOrders(QString::number(OrderInsured), ImportKindOrder);
    // The code ends in 03, the invoice item set in the mapping just above.
    EXPECT_EQ(w2.bill().line(0).insItemCode, QStringLiteral("99000000000003"));
    EXPECT_EQ(w2.bill().line(0).itemId, QStringLiteral("99000000000003"));
}

TEST_F(FeeImport, BillLinesComeInWhollyCashAsRegistrationAccountRows)
{
    // The header's total of 6 matches the two lines inserted next, 1 and 5.
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, HJJE00) VALUES (5001, 0, 900001, 6)"));
    exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, "
                        "QZFJE0, GFJE00, KDKS00, KDYS00) VALUES (5001, 1, 100000, '挂号费', '次', '次', 1, 1, 1, 0, 0, 201, 3001), "
                        "(5001, 2, 100100, '诊查费', '次', '次', 5, 1, 5, 0, 0, 201, 3001)"));
    auto& w = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
    w.AddPrescriptionsAndOrders(QStringLiteral("5001"), ImportKindBill);
    ASSERT_EQ(names(w.bill()), QStringList({QStringLiteral("挂号费"), QStringLiteral("诊查费")}));
    const FeeLine& l = w.bill().line(1);
    EXPECT_TRUE(l.docNo.isEmpty());
    EXPECT_EQ(l.rowKind, RowKindRegAccount);
    // The inserted line has 0 in QZFJE0 and GFJE00, yet its full 5.00 arrives as cash.
    EXPECT_EQ(l.cash, m("5.00"));
    // The bill line stores only the numbers 201 and 3001, so the doctor and department names have
    // to be looked up during the import.
    EXPECT_EQ(l.doctorName, QStringLiteral("陈立"));
    EXPECT_EQ(l.execDeptName, QStringLiteral("内科门诊"));
    EXPECT_EQ(l.invoiceItemCode, QStringLiteral("08"));
    EXPECT_EQ(w.bill().totals().amount, m("6.00"));
}

// Covers both refusals, a test not done and an allergic result. The message names the
// prescription, the bill stays empty and no mark is left behind.
TEST_F(FeeImport, ARefusedSkinTestStopsTheImportWithItsMessage)
{
    struct Case {
        double patient;
        int visit;
        const char* suffix;
        QString text;
    };
    const Case cases[] = {{900002, 2, RxNoTest, QStringLiteral("处方流水号:") + rx(RxNoTest) + QStringLiteral("未做皮试,不可收费!")},
                          {900003, 3, RxAllergic, QStringLiteral("处方流水号:") + rx(RxAllergic) + QStringLiteral("皮试过敏,不可收费!")}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.suffix);
        auto& w = open(k.patient, k.visit, QStringLiteral("1"), QStringLiteral("自费"));
        // Queued before the import, because the message is answered while the call is still
        // running.
        dialogs.answer(ui::Answer::Ok);
        w.AddPrescriptionsAndOrders(rx(k.suffix), ImportKindRx);
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("系统提示"));
        EXPECT_EQ(dialogs.last().text, k.text);
        EXPECT_TRUE(names(w.bill()).isEmpty());
        EXPECT_TRUE(w.importState().marks.empty()) << "a refused prescription is not marked";
    }
    // Without a registration number the check does not run; a negative test passes anyway.
    auto& w = open(900002, 2, QStringLiteral("1"), QStringLiteral("自费"));
    // The prescription refused in the first case now brings its two lines, for the same patient
    // and visit; only the registration number differs.
    w.edMZH000->clear();
    w.AddPrescriptionsAndOrders(rx(RxNoTest), ImportKindRx);
    EXPECT_EQ(names(w.bill()).size(), 2);
    auto& w2 = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
    w2.AddPrescriptionsAndOrders(rx(RxInjection), ImportKindRx);
    EXPECT_EQ(names(w2.bill()), QStringList{QStringLiteral("头孢克肟片")});
}

// The bad parameter is noticed only after the drug rows are on the bill. They stay there, and the
// OK button is hidden so that the incomplete bill cannot be confirmed with it.
TEST_F(FeeImport, AnUnreadableDecoctionItemStopsWithItsMessageKeepingTheDrugRows)
{
    exec(QStringLiteral("UPDATE XT_XTCS00 SET VALUE0 = 'X1' WHERE NAME00 = 'YF_ZYJYF_SFDM'"));
    auto& w = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
    // isHidden() and not isVisible(): open() never shows the window, and isVisible() is false for
    // the children of a window that is not shown.
    EXPECT_FALSE(w.btnOK->isHidden());
    dialogs.answer(ui::Answer::Ok);
    w.AddPrescriptionsAndOrders(rx(RxHerbal), ImportKindRx);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("非法参数"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("请核对系统参数对应的中药代煎费的代码！"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
    EXPECT_EQ(names(w.bill()), QStringList{QStringLiteral("板蓝根颗粒")});
    EXPECT_TRUE(w.btnOK->isHidden());
}

// Tries both sides of the limit with a two-line prescription: 298 + 2 = 300 fits exactly, 299 + 2
// = 301 does not. At 299 one line would still fit, but nothing may be added and nothing marked.
TEST_F(FeeImport, ADocumentThatWouldPassTheLineLimitIsRefusedWhole)
{
    for (const int filled : {298, 299}) {
        SCOPED_TRACE(filled);
        auto& w = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
        FeeBill& bill = w.bill();
        while (bill.lineCount() < filled)
            bill.appendLine();
        // The lines get names so that they count as taken; the drugs then go behind them and not
        // into a free line.
        for (int i = 0; i < filled; ++i)
            bill.line(i).name = QStringLiteral("项目%1").arg(i);
        const bool fits = filled == 298; // two drug lines
        // An answer is queued only for the case that shows the message.
        if (!fits)
            dialogs.answer(ui::Answer::Ok);
        w.AddPrescriptionsAndOrders(rx(RxDrugs), ImportKindRx);
        if (fits) {
            EXPECT_EQ(bill.lineCount(), MaxLines);
            EXPECT_EQ(bill.line(MaxLines - 1).name, QStringLiteral("布洛芬缓释胶囊"));
        } else {
            EXPECT_EQ(dialogs.last().text, QStringLiteral("费用明细不能超过300行,该单据不能添加!"));
            EXPECT_EQ(bill.lineCount(), filled);
            EXPECT_FALSE(bill.isRxOnBill(rx(RxDrugs)));
            EXPECT_TRUE(w.importState().marks.empty());
        }
    }
}

// Follows the marks from import to save. Importing collects them in the window's state with the
// tables unchanged, applying them outside a save throws, and applying them in a save scope writes
// them.
TEST_F(FeeImport, AnAbandonedImportLeavesTheDocumentsAsTheyWereAndTheSaveWritesTheMarks)
{
    const QString before = snapshot();
    {
        auto& w = open(900001, 1, QStringLiteral("3"), QStringLiteral("医保"), {}, QStringLiteral("1"), QStringLiteral("A"));
        // Parameter and settlement choice are both set before the first import, since the cash
        // flags are collected as each prescription comes in.
        session::chargeParameters.charge.ybfydjsfzdbsdjf = QStringLiteral("Y");
        w.edYJJZH0->setCurrentIndex(1); // 现金结算
        w.AddPrescriptionsAndOrders(rx(RxHerbal), ImportKindRx);
        w.AddPrescriptionsAndOrders(rx(RxDrugs), ImportKindRx);
        w.AddPrescriptionsAndOrders(QString::number(OrderGroupA), ImportKindOrder);
        // One herbal drug, two drugs and two orders of a group: 1 + 2 + 2. The decoction rows are
        // missing because the insured rule applies here.
        EXPECT_EQ(names(w.bill()).size(), 5);
        const DocumentMarks& marks = w.importState().marks;
        // One flag for each of the two prescriptions; the order adds none.
        ASSERT_EQ(marks.cashFlags.size(), 2u);
        EXPECT_EQ(marks.cashFlags[0], std::make_pair(rx(RxHerbal), QStringLiteral("1")));
        EXPECT_EQ(marks.decoctionsCleared, QStringList{rx(RxHerbal)});
        EXPECT_EQ(snapshot(), before);
        EXPECT_THROW(marks.apply(db()), db::DbError) << "marks are written only inside a save";

        // The charge's save writes them.
        db::SaveScope save(db());
        // marks refers to state inside the window, so it has to be applied before the window is
        // reset below.
        marks.apply(db());
        save.commit();
    }
    window.reset();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"),
                              {{QStringLiteral("rx"), rx(RxHerbal)}}).toString(), QStringLiteral("1"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZYDJS0 FROM YF_MZCF00 WHERE CFLSH0 = :rx"),
                              {{QStringLiteral("rx"), rx(RxHerbal)}}).toInt(), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZYDJS0 FROM YF_MZCF00 WHERE CFLSH0 = :rx"),
                              {{QStringLiteral("rx"), rx(RxDrugs)}}).toInt(), 0);
}

// Uses the dialog without a window. Its result comes in one of two forms: the current row's number
// when nothing is marked, or the list of marked numbers with the current one left empty.
TEST_F(FeeImport, ThePrescriptionDialogListsTheVisitsOpenPrescriptionsAndReturnsTheMarkedOnes)
{
    TfrmZYSF_YFCFXX_ADD000 d(db());
    d.LoadPrescriptions(900001);
    EXPECT_EQ(d.DBGridEh1->rowCount(), 0) << "neither a registration number nor a prefix";
    EXPECT_FALSE(d.btnSelect->isEnabled());

    d.edGHH000->setText(ImportToday + QStringLiteral("0001"));
    // Typing the number does not load anything in this test; the list is read again by this call.
    d.RefreshPrescriptions();
    // The injection prescription goes with its order and is not listed.
    ASSERT_EQ(d.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(d.DBGridEh1->item(0, 0)->text(), rx(RxDrugs));
    EXPECT_EQ(d.DBGridEh1->item(1, 0)->text(), rx(RxHerbal));
    EXPECT_EQ(d.DBGrid2->rowCount(), 2) << "the lines of the current prescription";
    EXPECT_TRUE(d.btnSelect->isEnabled());

    d.btnSelectClick();
    EXPECT_EQ(d.CurrentPrescriptionNo, rx(RxDrugs)) << "nothing marked: the current row";
    EXPECT_TRUE(d.SelectedPrescriptionNos[0].isEmpty());

    // Marked from the bottom up on purpose: the numbers come back in the order of the grid, not in
    // the order of marking.
    d.DBGridEh1->selectRow(1);
    d.DBGridEh1->selectRow(0);
    d.btnSelectClick();
    EXPECT_TRUE(d.CurrentPrescriptionNo.isEmpty());
    EXPECT_EQ(d.SelectedPrescriptionNos[0], rx(RxDrugs));
    EXPECT_EQ(d.SelectedPrescriptionNos[1], rx(RxHerbal));

    // Takes effect with the next refresh. The window needs this to keep prescriptions already on
    // the bill out of the list.
    d.ExcludedPrescriptionNos = {rx(RxDrugs)};
    d.RefreshPrescriptions();
    ASSERT_EQ(d.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(d.DBGridEh1->item(0, 0)->text(), rx(RxHerbal));
}

// Each click opens a dialog that the handler set just before it works in place of a user; the
// value it returns is the dialog's result. The steps build on one bill, so their order matters.
TEST_F(FeeImport, TheButtonsImportWhatTheDialogsReturnAndCancelImportsNothing)
{
    auto& w = open(900001, 1, QStringLiteral("1"), QStringLiteral("自费"));
    dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });
    w.SpeedButton1->click();
    EXPECT_TRUE(names(w.bill()).isEmpty());

    dialogs.drive([](QDialog& d) {
        // A cast to a reference throws if the button opened another dialog, so the type is checked
        // as well.
        auto& orders = dynamic_cast<TfrmZYSF_YJDJXX_ADD000&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("添加病人医技单信息"));
        EXPECT_EQ(orders.DBGridEh1->rowCount(), 3);
        orders.btnAllClick();
        // The result is the one btnAllClick() left, which shows that taking all rows also accepts
        // the dialog.
        return d.result();
    });
    w.SpeedButton2->click();
    // Three orders (one group of two) and the infusion's treatment prescription.
    EXPECT_EQ(names(w.bill()), QStringList({QStringLiteral("血常规"), QStringLiteral("尿常规"), QStringLiteral("静脉输液"),
                                            QStringLiteral("输液器"), QStringLiteral("头孢克肟片")}));

    dialogs.drive([](QDialog& d) {
        auto& rxs = dynamic_cast<TfrmZYSF_YFCFXX_ADD000&>(d);
        EXPECT_EQ(rxs.DBGridEh1->rowCount(), 2);
        rxs.btnAllClick();
        return d.result();
    });
    w.SpeedButton1->click();
    // Five lines from the orders, two drugs, one herbal drug and its three decoction fees make 11.
    EXPECT_EQ(names(w.bill()).size(), 5 + 2 + 1 + 3);
    // The infusion's prescription and the two picked here. Orders and decoction rows do not add to
    // the count.
    EXPECT_EQ(w.bill().rxCount(), 3);

    dialogs.drive([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<TfrmZYSF_YJDJXX_ADD000&>(d).DBGridEh1->rowCount(), 0) << "orders on the bill are not listed";
        return int(QDialog::Rejected);
    });
    w.SpeedButton2->click();
}
