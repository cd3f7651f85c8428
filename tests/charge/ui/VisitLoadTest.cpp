/*
 * Checks what a fee window holds and shows once a visit is loaded into it, and what later choices
 * of the operator change. The fixture's open() reads a seeded visit, fills the patient edits, then
 * sets the charge mode, loads the accounts and shows the window; the tests compare its edits, bill
 * lines and state with the database. Session parameters are globals, so those that steer the
 * loading are set before open(). Dialogs are answered from a script, which has to be queued before
 * the call or click that raises them, in the order in which they appear.
 */
#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/ui/FeePickers.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/engine/VisitDocuments.h"
#include "charge/engine/VisitLoading.h"
#include "session/ChargeParameters.h"
#include "interfaces/engine/FakeCardLibrary.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "common/ui/TfrmSelectDialog.h"
#include "shell/engine/RequiredRows.h"
#include "ChargeDbTest.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace his;
using namespace his::charge;

namespace {

// Owns the one window under test and sets the parameters that keep document import quiet by
// default. A test that wants the import changes them before it calls open().
class VisitLoad : public test::ChargeDbTest {
protected:
    void SetUp() override
    {
        ChargeDbTest::SetUp();
        // The visits' documents and special diseases stay out of the way unless a test asks for them.
        session::chargeParameters.charge.fydjxzcfd = true;
        session::chargeParameters.feeDesk.paramFydjtsbzzd = QStringLiteral("M");
    }
    void TearDown() override
    {
        // The window goes first, while the database, the session settings and the pickers it may
        // use are still in place.
        window.reset();
        session::loginIni.insuranceClient.interfaceKind.clear();
        session::loginIni.insuranceClient.interfaceKindUpper.clear();
        setFeeWindowPickers({});
        ChargeDbTest::TearDown();
    }
    // A window as an opener leaves it for the seeded visit of the patient.
    TfrmMZSF_FYXX00_REG000& open(qint64 patientId, const QString& mode, double accountClass)
    {
        // The inner joins need a patient row and a fee class row for the visit; if either is
        // missing, the result is empty and the check below fails.
        const db::ResultSet visit =
            db().query(QStringLiteral("SELECT V.GHID00, V.GHH000, P.BRXM00, P.FBBH00, F.FBMC00 FROM SF_BRXXB0 V "
                                      "JOIN BM_BRXXB0 P ON P.BRID00 = V.BRID00 JOIN BM_BRFBB0 F ON F.FBBH00 = P.FBBH00 "
                                      "WHERE V.BRID00 = :id"),
                       {{QStringLiteral("id"), patientId}});
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a reference.
        EXPECT_EQ(visit.size(), 1);
        // Replacing the pointer destroys the window of an earlier open(), so a reference returned
        // before this call must not be used afterwards.
        window = std::make_unique<TfrmMZSF_FYXX00_REG000>();
        const db::Row& v = visit.first();
        window->edMZH000->setText(v.str(u"GHH000"));
        window->edBRXM00->setText(v.str(u"BRXM00"));
        window->edFBBH00->setText(v.str(u"FBBH00"));
        window->edFBMC00->setText(v.str(u"FBMC00"));
        window->edYBMC00->setText(v.str(u"FBMC00"));
        window->edGHKS01->setText(QStringLiteral("201"));
        window->edGHKS00->setText(QStringLiteral("内科门诊"));
        // The ids go in before the two load calls below, because those work on the visit stored
        // here.
        window->visit().RegistrationId = double(v.integer(u"GHID00"));
        window->visit().PatientId = double(patientId);
        // The mode is set before the accounts are loaded, and the window is shown last, so the
        // tests see it as it stands after loading.
        window->InitChargeMode(mode);
        window->LoadPatientAccounts(accountClass);
        window->show();
        return *window;
    }
    qint64 scalar(const QString& sql) { return db().queryValue(sql).toInt(); }

    std::unique_ptr<TfrmMZSF_FYXX00_REG000> window;
};

const QString Charge = QStringLiteral("收费登记");
const QString Contract = QStringLiteral("特约病人费用登记");

// Compares the kind exactly. An empty string counts the lines that have no kind set, whether or
// not they hold an item.
int linesOfKind(const FeeBill& b, const QString& kind)
{
    int n = 0;
    for (const FeeLine& l : b.lines())
        n += l.rowKind == kind ? 1 : 0;
    return n;
}

} // namespace

TEST_F(VisitLoad, TheLoadedVisitsClassesAndBalancesShowInTheEdits)
{
    struct Case {
        const char* what;
        qint64 patient;
        QString mode;
        double accountClass;
        bool ybAsArrears;
        double feeClass;
        const char* insName;
        const char* centre;
        const char* patientClass;
        const char* balance;
        const char* arrears;
        const char* accountName;
    };
    // The rules of each case are the entry's (FeeEntryTest, FeeLoadTest); here the edits show them.
    const Case cases[] = {
        {"cash visit", 900001, Charge, 0, false, 1, "自费", "0", "0", "0.00", "0.00", "现金结算"},
        {"insurance balance as arrears", 900002, Contract, 1, true, 3, "市职工医保", "1", "A", "500.00", "1234.56", "门诊预交金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With "Y" the insured patient of the second case shows 1234.56 as arrears beside the
        // deposit balance of 500.00. The cash patient runs with "N" and shows 0.00 in both edits.
        session::chargeParameters.charge.ybgrzhzwyxqfje = c.ybAsArrears ? QStringLiteral("Y") : QStringLiteral("N");
        TfrmMZSF_FYXX00_REG000& w = open(c.patient, c.mode, c.accountClass);
        EXPECT_EQ(w.visit().FeeClassNo, c.feeClass);
        EXPECT_EQ(w.visit().InsuranceName, QString::fromUtf8(c.insName));
        EXPECT_EQ(w.visit().current.centreClass, QString::fromLatin1(c.centre));
        EXPECT_EQ(w.visit().current.patientClass, QString::fromLatin1(c.patientClass));
        EXPECT_EQ(w.edZHYE00->text(), QString::fromLatin1(c.balance));
        EXPECT_EQ(w.edYXQF00->text(), QString::fromLatin1(c.arrears));
        EXPECT_EQ(w.edYJJZH0->currentText(), QString::fromUtf8(c.accountName));
        // The class the opener passed is kept apart from AccountClassId, which the loading may
        // switch to cash.
        EXPECT_EQ(w.visit().OpenerAccountClass, c.accountClass);
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
}

TEST_F(VisitLoad, CashVisitShowsItsOpenRegistrationLinesAndTheCaption)
{
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    ASSERT_GE(w.bill().lineCount(), 2);
    // The lines themselves are the entry's (FeeEntryTest); the window shows them with their total.
    EXPECT_EQ(w.bill().line(0).docNo, QStringLiteral("挂号记账"));
    EXPECT_EQ(w.bill().line(1).docNo, QStringLiteral("挂号记账"));
    EXPECT_EQ(w.edHJJE00->text(), w.bill().totals().amount.toString(2));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("门诊病人费用登记 -- [姓名:王小明]"));
    EXPECT_EQ(w.sptZHLBMC->text(), QStringLiteral("账户类别"));

    // An account visit never shows them; the deposit shows on a cash visit only when asked.
    TfrmMZSF_FYXX00_REG000& other = open(900004, Contract, 4);
    EXPECT_FALSE(other.bill().line(0).hasItem());
    EXPECT_EQ(other.sptZHLBMC->text(), QStringLiteral("账 户(&Z)"));
}

TEST_F(VisitLoad, AContractVisitWithACeilingClassIsReminded)
{
    // The visit is opened with class 4, which is in this list, so exactly one reminder is
    // expected.
    session::chargeParameters.charge.sftsjzsx = QStringLiteral("2,4");
    dialogs.answer(ui::Answer::Ok);
    open(900004, Contract, 4);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("该病人费别为特约,请记得输入记账上限200元"));
}

TEST_F(VisitLoad, AnInsuredCardHolderIsSwitchedToCashWhenRegistrationFeesGoToCash)
{
    // Own card, not rural, not class C, SF_YJJGHZXJ on: cash although the opener passed class 1,
    // and the registration's deposit-account bill comes onto the grid to be paid in cash.
    session::chargeParameters.charge.yjjghzxj = true;
    // Reads the stored class anew on each call, so that values from before and after a step can be
    // compared.
    const auto billClass = [&] {
        return scalar(QStringLiteral("SELECT JFLBID FROM SF_BRFY00 WHERE DJH000 = 860002"));
    };
    // Taken before the window opens, so that the later comparison also covers what the opening
    // itself might write.
    const qint64 before = billClass();
    TfrmMZSF_FYXX00_REG000& w = open(900002, Contract, 1);
    EXPECT_EQ(w.visit().AccountClassId, 0);
    EXPECT_EQ(w.edYJJZH0->currentText(), QStringLiteral("现金结算"));
    EXPECT_EQ(w.visit().RegistrationBillNo, 860002);
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRegAccount), 2);
    // The last line stays empty after the registration lines are added, ready for the next item.
    EXPECT_FALSE(w.bill().line(w.bill().lineCount() - 1).hasItem());
    // Nothing is re-billed until the charge is saved.
    EXPECT_EQ(billClass(), before);
    // Class 0 is cash. Only because the stored class is something else does the comparison above
    // show that the switch on screen did not reach the bill.
    EXPECT_NE(before, 0);

    // Back to the deposit account: the registration lines leave the grid; to cash: they return once.
    w.edYJJZH0->setCurrentIndex(w.edYJJZH0->findText(QStringLiteral("门诊预交金")));
    // The handler is called directly after the index is set, and it reads the class from the
    // list's current text.
    w.edYJJZH0Change();
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRegAccount), 0);
    w.edYJJZH0->setCurrentIndex(w.edYJJZH0->findText(QStringLiteral("现金结算")));
    w.edYJJZH0Change();
    // Two lines and not four: going back to cash does not add a second copy of the registration
    // lines.
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRegAccount), 2);
    EXPECT_EQ(billClass(), before);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// Limit 1 blocks prescriptions, 2 blocks orders and 3 blocks both. SpeedButton1 stands for
// prescriptions; SpeedButton2, btnYJDL and btnYJXG share the refusal for orders.
TEST_F(VisitLoad, RegistrationKindLimitsRefuseTheImportButtons)
{
    struct Case {
        int limit;
        // A pointer to the member, so that the table can name a button before there is a window;
        // it is applied to the window at the click.
        QPushButton* TfrmMZSF_FYXX00_REG000::*button;
        const char* refusal; // empty: the button goes on
    };
    const Case cases[] = {
        {1, &TfrmMZSF_FYXX00_REG000::SpeedButton1, "该号别不能开处方单！"},
        {3, &TfrmMZSF_FYXX00_REG000::SpeedButton1, "该号别不能开处方单！"},
        {2, &TfrmMZSF_FYXX00_REG000::SpeedButton1, ""},
        {2, &TfrmMZSF_FYXX00_REG000::SpeedButton2, "该号别不能开医技单！"},
        {3, &TfrmMZSF_FYXX00_REG000::SpeedButton2, "该号别不能开医技单！"},
        {1, &TfrmMZSF_FYXX00_REG000::SpeedButton2, ""},
        {3, &TfrmMZSF_FYXX00_REG000::btnYJDL, "该号别不能开医技单！"},
        {2, &TfrmMZSF_FYXX00_REG000::btnYJXG, "该号别不能开医技单！"},
    };
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        dialogs.clear();
        // The limit is set straight in the state, so one loaded window serves for all cases
        // without a new visit for each kind.
        w.state().RegKindLimit = c.limit;
        if (*c.refusal)
            dialogs.answer(ui::Answer::Ok);
        else
            dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });  // the import dialog, cancelled
        (w.*(c.button))->click();
        // Guards the calls of front() and last() below, which need at least one dialog.
        ASSERT_FALSE(dialogs.shown().empty());
        if (*c.refusal) {
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
        } else {
            // With no refusal the first thing to open is a modal dialog and not a message box, so
            // the click has got past the limit check.
            EXPECT_EQ(dialogs.shown().front().kind, test::ShownDialog::Kind::Modal);
        }
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
}

namespace {
// The row a user would pick in the class look-up for a contract patient. The "4" is the fee class
// number that ends up in edFBBH00.
InsClassChoice contractChoice()
{
    return {QStringLiteral("特约"), QStringLiteral("特约单位"), QStringLiteral("特约"), QStringLiteral("4"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}
} // namespace

// Takes four ways out of a class change in one window: No to the question, no row chosen, a bill
// that is not cash, and the change limit. After each the loaded class has to be back.
TEST_F(VisitLoad, AnAbandonedClassChangeRestoresTheWindowAndWritesNothing)
{
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    // The counts are taken after the window has opened, so that only what the class changes write
    // could alter them.
    const qint64 changes = scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG"));
    const qint64 patientClass = scalar(QStringLiteral("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = 900001"));
    // Compares the edits, the visit's category and both tables, and checks that no save is left
    // open.
    auto unchanged = [&] {
        EXPECT_EQ(w.edFBBH00->text(), QStringLiteral("1"));
        EXPECT_EQ(w.edFBMC00->text(), QStringLiteral("自费"));
        EXPECT_EQ(w.edYBMC00->text(), QStringLiteral("自费"));
        EXPECT_EQ(w.visit().current.category, QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG")), changes);
        EXPECT_EQ(scalar(QStringLiteral("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = 900001")), patientClass);
        EXPECT_FALSE(db().inSave());
    };
    // Items on the grid (the registration lines): No to the question restores.
    dialogs.answer(ui::Answer::No);
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
    unchanged();

    // Leaving the look-up without a row restores too.
    w.edFBBH00->setText(QStringLiteral("9"));
    w.edYBMC00Exit(std::nullopt);
    unchanged();

    // An account bill is refused with a warning.
    w.visit().AccountClassId = 1;
    dialogs.answer(ui::Answer::Ok);
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("非现金结算，不能进行修改费别操作，应改为现金结算，再操作!"));
    unchanged();
    w.visit().AccountClassId = 0;

    // The limit reached: refused with the count, restored.
    {
        // The four change records are committed before the next attempt. That attempt would be the
        // fifth, and 5 is more than the limit of 4, which is why the message names both numbers.
        db::SaveScope save(db());
        for (int i = 0; i < 4; ++i)
            db().exec(QStringLiteral("INSERT INTO SF_JSFBXG (BRID00) VALUES (900001)"));
        save.commit();
    }
    session::chargeParameters.charge.xzxgtblbcs = 4;
    dialogs.answer(ui::Answer::Ok);
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("该病人修改“投保类别”次数5已经超过了限制次数4\r不允许再修改"));
    // The shared check does not fit here, because the table has grown by the four rows inserted
    // above. Exactly those four must be there and no fifth.
    EXPECT_EQ(w.edFBBH00->text(), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_JSFBXG")), changes + 4);
}

TEST_F(VisitLoad, AConfirmedClassChangeAppliesWithItsReasonAndPricesLaterItems)
{
    // The text is split at the comma into the reasons offered, so index 1 in the chooser is the
    // second one, 病人要求.
    session::gParamXzxgtblbcsRemark = QStringLiteral("登记错误,病人要求");
    TfrmMZSF_FYXX00_REG000& w = open(900005, Charge, 0);  // no registration lines: empty grid
    dialogs.drive([](QDialog& d) {
        auto& chooser = dynamic_cast<common::TfrmSelectDialog&>(d);
        EXPECT_EQ(chooser.LblPrompt->text(), QStringLiteral("该选择修改病人投保类别的原因!"));
        // Without a Cancel button the chooser has to be left with a reason.
        EXPECT_FALSE(chooser.BtnCancel->isVisible());
        chooser.edtInput->setCurrentIndex(1);
        // Calls the handler directly and returns the dialog's own result, so the window sees the
        // same outcome as after a real click.
        chooser.BtnOKClick();
        return chooser.result();
    });
    w.edYBMC00Exit(contractChoice());
    EXPECT_EQ(w.entry().InsClassChangeReason, QStringLiteral("病人要求"));
    EXPECT_EQ(w.edYBMC00->text(), QStringLiteral("(特约)特约单位"));
    EXPECT_EQ(w.edFBBH00->text(), QStringLiteral("4"));
    EXPECT_EQ(dialogs.unexpected(), 0);
    // A later item is priced for the contract class: ratio 0.5.
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QStringLiteral("100300")));
    // With the ratio 0.5 an account share of 9 yuan is half of an amount of 18 yuan.
    EXPECT_EQ(w.bill().line(0).account, Money::fromYuan(9));
}

// Goes the whole way from a key press in the grid through the real picker to a priced line, then
// does the same with a picker that is cancelled.
TEST_F(VisitLoad, KeyingAnItemNameOpensTheRealPickerAndPricesTheChoice)
{
    session::chargeParameters.operatorLookup.lookupMethodName = QStringLiteral("拼音码");
    TfrmMZSF_FYXX00_REG000& w = open(900004, Contract, 4);
    QString chosen, searched;
    // The script runs while the picker is open. What the checks need is copied out here, because
    // the picker belongs to the window's call and not to the test.
    dialogs.drive([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_ShowAllSFXMMC&>(d);
        searched = picker.edSRM->text();
        EXPECT_EQ(picker.FeeClassNo, QStringLiteral("4"));
        EXPECT_GT(picker.rows().size(), 0);
        // Enter in the search edit accepts the current row. If there is none, chosen stays empty
        // and the assertion after the key press fails.
        QTest::keyClick(picker.edSRM, Qt::Key_Return);
        if (const db::Row* row = picker.currentRow())
            chosen = row->str(u"SFXMID");
        return picker.result();
    });
    w.SGridSFXM00->setFocus();
    w.SelectCell(0, 1);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_X);
    // The key that opened the picker is handed on as the first search letter, so nothing typed is
    // lost.
    EXPECT_EQ(searched, QStringLiteral("x"));
    ASSERT_FALSE(chosen.isEmpty());
    const FeeLine& l = w.bill().line(0);
    EXPECT_EQ(l.itemId, chosen);
    // The price is read from the item table and not from the bill, which gives the comparison a
    // source of its own.
    const Money price = db().queryValue(QStringLiteral("SELECT SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id"),
                                        {{QStringLiteral("id"), chosen.toLongLong()}})
                            .toMoney();
    EXPECT_EQ(l.amount, price);
    // The contract class pays half on account.
    EXPECT_EQ(l.account + l.cash, price);
    EXPECT_FALSE(l.account.isZero());

    // A cancelled picker enters nothing.
    dialogs.drive([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    // Row 1 has to exist before the cell in it can be selected.
    if (w.bill().lineCount() < 2)
        w.bill().appendLine(); // the empty line the Enter walk opens
    w.SelectCell(1, 1);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_X);
    EXPECT_FALSE(w.bill().line(1).hasItem());
}

// Opens the same visit under three settings and leaves it each time without saving. The stored
// documents have to be the same at the end as before the first opening.
TEST_F(VisitLoad, OpeningImportsTheVisitsDocumentsAndAbandoningChangesNothing)
{
    // Joins the state columns of each prescription and order to one string. The ORDER BY keeps the
    // rows in a fixed order, so that two snapshots can be compared as lists.
    const auto snapshot = [&] {
        QStringList rows;
        for (const db::Row& r : db().query(QStringLiteral("SELECT CFLSH0, SFXJJZ, CFZT00, ZYDJS0, DJH000 FROM YF_MZCF00 ORDER BY CFLSH0")))
            rows << r.str(u"CFLSH0") + r.str(u"SFXJJZ") + r.str(u"CFZT00") + r.str(u"ZYDJS0") + r.str(u"DJH000");
        for (const db::Row& r : db().query(QStringLiteral("SELECT YJDJH0, SFDJH0, XMZT00 FROM YJ_YW0000 ORDER BY YJDJH0")))
            rows << r.str(u"YJDJH0") + r.str(u"SFDJH0") + r.str(u"XMZT00");
        return rows;
    };
    const QStringList before = snapshot();
    const QColor red(Qt::red);

    // Prescriptions come in; a self-paying patient's orders wait behind a red button.
    session::chargeParameters.charge.fydjxzcfd = false;
    {
        // The prescriptions are on the bill, so their button keeps its colour; the orders were not
        // taken in, and the red text on SpeedButton2 points to them.
        TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
        EXPECT_GT(linesOfKind(w.bill(), RowKindRx), 0);
        EXPECT_EQ(linesOfKind(w.bill(), RowKindOrder), 0);
        EXPECT_EQ(w.SpeedButton2->palette().color(QPalette::ButtonText), red);
        EXPECT_NE(w.SpeedButton1->palette().color(QPalette::ButtonText), red);
        // The open registration fee lines follow the documents.
        EXPECT_EQ(linesOfKind(w.bill(), QString()) >= 2, true);
        w.close();
    }
    dialogs.clear();

    // With automatic order submission the orders and their prescriptions come in as well.
    session::chargeParameters.charge.autoSubmitExamOrders = true;
    {
        TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
        EXPECT_EQ(linesOfKind(w.bill(), RowKindOrder), 4);  // the blood and urine group, the infusion's two lines
        // Prescription numbers begin with the server's date, so the expected number is built from
        // today's date and the seeded ending.
        EXPECT_TRUE(w.bill().isRxOnBill(db().serverNow().date().toString(QStringLiteral("yyyyMMdd")) +
                                        QString::fromLatin1(RxInjection)));
        w.close();
    }
    dialogs.clear();

    // Prescriptions held back by the parameter: none on the grid, the button red.
    session::chargeParameters.charge.fydjxzcfd = true;
    // Both switches are turned, as the round before had left automatic submission on.
    session::chargeParameters.charge.autoSubmitExamOrders = false;
    {
        TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
        EXPECT_EQ(linesOfKind(w.bill(), RowKindRx), 0);
        EXPECT_EQ(w.SpeedButton1->palette().color(QPalette::ButtonText), red);
        w.close();
    }
    // The window is destroyed before the snapshot is taken, so anything written on the way out
    // would show up as well.
    window.reset();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(db().inSave());
}

TEST_F(VisitLoad, AnInsuredVisitChoosesItsSpecialDiseaseAndImportsByTheSettlementType)
{
    // One pending disease on the CT order; the input box is off ("M").
    TfrmMZSF_FYXX00_REG000& w = open(900002, Contract, 1);
    // The single pending disease is taken without asking, and the insured order it belongs to
    // comes onto the bill.
    EXPECT_TRUE(w.state().SpecialDiseaseChosen);
    EXPECT_EQ(w.insured().CheckupDiseaseCode, QString::fromLatin1(SpecialDisease));
    EXPECT_EQ(w.state().SpecialDiseaseCount, 1);
    EXPECT_EQ(w.state().SpecialDiseaseSettleType, 2);
    EXPECT_TRUE(w.bill().isOrderOnBill(QString::number(OrderInsured)));

    // Type "5": the documents of type 2 first, then type 5 finds nothing and resets both buttons.
    {
        // The scope ends before the parameters are read again, so the new row is already committed
        // by then.
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000, SYXT00) VALUES ('SF_TSBZJSLX', '5', '', '999')"));
        save.commit();
    }
    // A new parameter object is made after the row is stored, so that the next window meets the
    // value "5" in place of the earlier type 2.
    session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    TfrmMZSF_FYXX00_REG000& again = open(900002, Contract, 1);
    EXPECT_EQ(again.state().SpecialDiseaseSettleType, 5);
    EXPECT_TRUE(again.bill().isOrderOnBill(QString::number(OrderInsured)));
    // The order came in with the type 2 documents, and the empty search for type 5 that follows
    // must not leave the button red.
    EXPECT_NE(again.SpeedButton1->palette().color(QPalette::ButtonText), QColor(Qt::red));

}

TEST_F(VisitLoad, MaternityBoxFollowsTheInterfaceKindAndTheMode)
{
    // The upper-case setting alone is enough to show and tick the box, and loading sets
    // interfaceKind to the lower-case form.
    session::loginIni.insuranceClient.interfaceKindUpper = QStringLiteral("SY");
    TfrmMZSF_FYXX00_REG000& w = open(900002, Contract, 1);
    EXPECT_TRUE(w.CBSFSYJS->isChecked());
    EXPECT_TRUE(w.CBSFSYJS->isVisible());
    EXPECT_EQ(session::loginIni.insuranceClient.interfaceKind, QStringLiteral("sy"));

    // With the setting empty and the mode "0" the box is hidden. The "sy" left by the first window
    // also has to be cleared by this load, or it would carry over to the next patient.
    session::loginIni.insuranceClient.interfaceKindUpper.clear();
    session::chargeParameters.interfaces.maternityInsMode = QStringLiteral("0");
    TfrmMZSF_FYXX00_REG000& off = open(900002, Contract, 1);
    EXPECT_FALSE(off.CBSFSYJS->isVisible());
    EXPECT_FALSE(off.state().MaternityInsApplies);
    EXPECT_TRUE(session::loginIni.insuranceClient.interfaceKind.isEmpty());

    // Every insured patient, and the chosen disease is on the maternity list: shown and ticked.
    session::chargeParameters.interfaces.maternityInsMode = QStringLiteral("1");
    {
        // Puts the seeded disease on the maternity list and commits it before the window opens,
        // since the list is consulted during loading.
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000) VALUES (99001, :code, '生育病种名称维护', '')"),
                  {{QStringLiteral("code"), QString::fromLatin1(SpecialDisease)}});
        save.commit();
    }
    TfrmMZSF_FYXX00_REG000& on = open(900002, Contract, 1);
    EXPECT_TRUE(on.state().MaternityInsApplies);
    EXPECT_TRUE(on.CBSFSYJS->isVisible());
    // The tick depends on a chosen disease having a code, while the box itself is visible either
    // way.
    EXPECT_EQ(on.CBSFSYJS->isChecked(), !on.insured().SpecialDisease.code.isEmpty());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(VisitLoad, AccountClassChangeReadsTheAccountAndRecordsTheCashFlags)
{
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    // The seeded prescription number is the server's date followed by a fixed ending.
    const QString rx = db().serverNow().date().toString(QStringLiteral("yyyyMMdd")) + QString::fromLatin1(RxDrugs);
    w.SelectCell(0, 1);
    // The prescription has to be on the bill before the account changes, because the cash flags
    // are recorded for the prescriptions found there.
    w.AddPrescriptionsAndOrders(rx, ImportKindRx);
    ASSERT_TRUE(w.bill().isRxOnBill(rx));

    // An account class the list does not know.
    w.edYJJZH0->setEditable(true);
    w.edYJJZH0->setEditText(QStringLiteral("无此账户"));
    dialogs.answer(ui::Answer::Ok);
    w.edYJJZH0Change();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您所输入的账户类别不存在,请重新输入!"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(w.visit().AccountClassId, 0);

    // The deposit account: its balance; the prescription's cash flag waits for the save.
    w.edYJJZH0->setEditText(QStringLiteral("门诊预交金"));
    w.edYJJZH0Change();
    EXPECT_EQ(w.visit().AccountClassId, 1);
    EXPECT_EQ(w.edZHYE00->text(), QStringLiteral("80.00"));
    // back() needs at least one entry, so an empty list stops the test here.
    ASSERT_FALSE(w.importState().marks.cashFlags.empty());
    // The flag is only noted as a pair of prescription number and value; the table is written with
    // the save, which this test never reaches.
    EXPECT_EQ(w.importState().marks.cashFlags.back(), std::make_pair(rx, QStringLiteral("0")));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rx}}).toString(),
              QStringLiteral("0"));

    // A class without an account row shows nothing.
    w.edYJJZH0->setEditText(QStringLiteral("现金结算"));
    // Cash has no account row, so the 80.00 of the deposit account must not stay in the edit.
    w.edYJJZH0Change();
    EXPECT_EQ(w.edZHYE00->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(VisitLoad, SpecialEntryKeysMoveThroughNameSexAndGrid)
{
    TfrmMZSF_FYXX00_REG000& w = open(900005, Charge, 0);
    // Puts the window into the special entry state by the name of the setup step, the way an
    // opener passes it.
    w.applySetup({QStringLiteral("PrepareSpecialEntryPatient"), QString()});
    w.activateWindow();

    // A blank name warns, and the focus still moves to the sex list.
    dialogs.answer(ui::Answer::Ok);
    // The key handlers are called directly, so the checks do not depend on which widget would
    // receive a real key event.
    w.edBRXM00KeyDown(Qt::Key_Return);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("请选择病人姓名"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(w.focusWidget(), w.edXB0000);

    // A sex that is neither 男 nor 女 keeps the focus; a valid one goes on to the grid.
    w.edXB0000->setEditable(true);
    // A closed list could not hold 未知, so it is opened for free text to reach the refusal.
    w.edXB0000->setEditText(QStringLiteral("未知"));
    w.edXB0000KeyDown(Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.edXB0000);
    w.edXB0000->setEditText(QStringLiteral("女"));
    w.edXB0000KeyDown(Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.SGridSFXM00);

    // Enter in the class look-up goes to the grid's last row, column 1.
    w.edYBMC00->setFocus();
    w.edYBMC00KeyDown(Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.SGridSFXM00);
    // The grid's rows follow the bill's lines from 0, so the last row is the line count less one.
    EXPECT_EQ(w.currentRow(), w.bill().lineCount() - 1);
    EXPECT_EQ(w.currentCol(), 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

namespace {
// Picks the entry of that text in the list chooser and confirms it.
test::ScriptedDialogs::ModalDriver chooseFromList(const QString& text)
{
    // The text is captured by value, because the script runs only after this function has
    // returned.
    return [text](QDialog& d) {
        auto& chooser = dynamic_cast<common::TfrmSelectDialog&>(d);
        chooser.edtInput->setCurrentIndex(chooser.edtInput->findText(text));
        chooser.BtnOKClick();
        return chooser.result();
    };
}
} // namespace

TEST_F(VisitLoad, DiscountedPricesRepriceTheDocumentsAndAskForThemAgain)
{
    // The prescriptions have to come in with the visit, as there would otherwise be nothing to
    // re-price.
    session::chargeParameters.charge.fydjxzcfd = false;
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    const QString today = db().serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const QString drugs = today + QString::fromLatin1(RxDrugs);
    ASSERT_TRUE(w.bill().isRxOnBill(drugs));
    const Money before = w.bill().totals().amount;

    // No disease chosen: nothing happens.
    dialogs.drive([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    dialogs.answer(ui::Answer::Ok);
    w.btnYHDJCLClick();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("未选择病种名称，不进行优惠单价处理！"));
    EXPECT_EQ(w.bill().totals().amount, before);

    // A disease: the documents are re-priced, their lines leave the grid, and the prescriptions
    // are asked for again (the dialog cancelled here).
    dialogs.clear();
    // Three answers in the order of their use: the disease, the success box, and the import dialog
    // that opens for the prescriptions. That order explains index 1 for the success box below.
    dialogs.drive(chooseFromList(QStringLiteral("慢性支气管炎")));
    dialogs.answer(ui::Answer::Ok);
    dialogs.drive([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    w.btnYHDJCLClick();
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("优惠单价处理成功,请重新添加\"处方单\"后再进行费用登记!"));
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRx), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL")).toInt(), 1);  // the amoxicillin line
    EXPECT_FALSE(db().inSave());

    // Added again, the prescription shows the discounted price.
    w.SelectCell(0, 1);
    w.AddPrescriptionsAndOrders(drugs, ImportKindRx);
    bool found = false;
    for (const FeeLine& l : w.bill().lines()) {
        if (l.name == QStringLiteral("阿莫西林胶囊")) {
            found = true;
            // The expected price is parsed from text, so the comparison is between exact money
            // values.
            EXPECT_EQ(l.price, *Money::parse(QStringLiteral("10.08")));
        }
    }
    // Without this flag the test would pass even if the drug were missing from the bill.
    EXPECT_TRUE(found);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(VisitLoad, HardshipHandlingRefusedForOtherClassesAndAppliedToHardshipPatients)
{
    session::chargeParameters.charge.fydjxzcfd = false;
    TfrmMZSF_FYXX00_REG000& w = open(900001, Charge, 0);
    // Later checks compare with this count, so they do not rely on the table being empty at the
    // start.
    const qint64 records = scalar(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL"));

    // Declined: nothing runs.
    dialogs.answer(ui::Answer::No);
    w.btnTKTSCLClick();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("确认要进行特困特殊处理吗?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认提示"));

    // A self-paying class is refused through the error form; the grid keeps its lines.
    dialogs.clear();
    dialogs.answer(ui::Answer::Yes);
    QString shownError;
    // The error form is a dialog of its own and not a message box, so it takes a script. The title
    // is stored for checking after the click.
    dialogs.drive([&](QDialog& d) {
        shownError = d.windowTitle();
        d.accept();
        return int(QDialog::Accepted);
    });
    // Counted just before the click, so that a refused run which removed lines would be noticed.
    const int rxLines = linesOfKind(w.bill(), RowKindRx);
    w.btnTKTSCLClick();
    EXPECT_EQ(shownError, QStringLiteral("操作失败"));
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRx), rxLines);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL")), records);

    // A hardship class: applied, the documents leave the grid and are asked for again.
    w.visit().current.feeClassName = QStringLiteral("特困人员");
    dialogs.clear();
    dialogs.answer(ui::Answer::Yes);
    dialogs.answer(ui::Answer::Ok);
    dialogs.drive([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    w.btnTKTSCLClick();
    // The three are the question, the success box and the import dialog, which the script cancels.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(QStringLiteral("特困特殊处理成功,请重新添加\"处方单\"")));
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRx), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM SF_YHBRJL")), records);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(VisitLoad, PublicMedicalClassAsksForTheCertificateAndChecksIt)
{
    session::gParamXzxgtblbcsRemark = QStringLiteral("登记错误");
    const InsClassChoice publicClass{QStringLiteral("公医"), QStringLiteral("市公医"), QStringLiteral("市公医"),
                                     QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    TfrmMZSF_FYXX00_REG000& w = open(900005, Charge, 0);
    // Confirms the reason the chooser starts with; only one is offered here.
    const auto confirmReason = [](QDialog& d) {
        auto& chooser = dynamic_cast<common::TfrmSelectDialog&>(d);
        chooser.BtnOKClick();
        return chooser.result();
    };
    // The modes' rules are the entry's (FeeEntryTest); here the window asks through its dialogs and
    // its class edits follow the answer.
    struct Case {
        const char* mode;
        const char* cert;
        ui::Answer answer;  // to the box after the certificate
        bool kept;
        const char* shown; // the box after the certificate, empty when none
    };
    // GY440002 has expired and GY440003 has not. On an expired certificate mode "N" drops the new
    // class, "M" leaves it to the user's answer, and "Y" only informs and keeps the class.
    const Case cases[] = {
        {"N", "GY440002", ui::Answer::Ok, false, "公医证号已失效! 请重新修改投保类别,再次输入公医证号!"},
        {"M", "GY440002", ui::Answer::Yes, true, "公医证号已失效! 是否继续费用登记?"},
        {"M", "GY440002", ui::Answer::No, false, "公医证号已失效! 是否继续费用登记?"},
        {"Y", "GY440002", ui::Answer::Ok, true, "公医证号已失效!"},
        {"N", "GY440003", ui::Answer::Ok, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + c.cert + (c.answer == ui::Answer::No ? " no" : ""));
        session::chargeParameters.insurance.paramGyzhpdbz = QString::fromLatin1(c.mode);
        // Leaving without a choice restores the class loaded with the visit, so that a class kept
        // by the case before cannot make the next one pass.
        w.edYBMC00Exit(std::nullopt);  // back to the loaded class
        dialogs.clear();
        // The reason chooser comes first and the certificate input second, which is why the prompt
        // is looked up at index 1. A box about the certificate would be the third.
        dialogs.drive(confirmReason);
        dialogs.type(QString::fromLatin1(c.cert));
        if (*c.shown)
            dialogs.answer(c.answer);
        w.edYBMC00Exit(publicClass);
        EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("请输入该病人的公医证号!"));
        if (*c.shown) {
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.shown));
        }
        EXPECT_EQ(w.edFBMC00->text() == QStringLiteral("市公医"), c.kept);
        EXPECT_EQ(w.edFBBH00->text() == QStringLiteral("5"), c.kept);
        EXPECT_EQ(dialogs.unexpected(), 0);
        // No scripted answer may be left over; one that is would mean that an expected dialog did
        // not open.
        EXPECT_EQ(dialogs.pending(), 0);
    }
    EXPECT_TRUE(w.CheckPublicMedicalCert(QStringLiteral("GY440003")));
    EXPECT_TRUE(w.entry().CertCheckMessage.isEmpty());
}

TEST_F(VisitLoad, ACitizenCardWalletShowsItsBalanceAndTurnsTheBillToCash)
{
    test::FakeCardLibrary library;
    // The reader counts in fen and the window shows yuan, so 12345 appears as 123.45.
    library.infoBalanceFen = 12345;
    interfaces::setCardLibrary(&library);
    session::chargeParameters.payments.useEWallet = QStringLiteral("1");
    // Marks the patient's account as one with a citizen card; the change is made before the first
    // window is opened.
    exec(QStringLiteral("UPDATE SF_BRZHXX SET YBSBK0 = '1' WHERE BRID00 = 900002"));

    // Shown only, while the wallet may not pay.
    session::chargeParameters.charge.allowEWallet = QStringLiteral("N");
    TfrmMZSF_FYXX00_REG000& shown = open(900002, Contract, 1);
    EXPECT_EQ(shown.edDZQB->text(), QStringLiteral("123.45"));
    EXPECT_EQ(shown.visit().AccountClassId, 1);

    // Allowed to pay: the bill goes to cash.
    session::chargeParameters.charge.allowEWallet = QStringLiteral("Y");
    // The opener again passes class 1, yet the visit ends in class 0, because the wallet pays only
    // on a cash bill.
    TfrmMZSF_FYXX00_REG000& paying = open(900002, Contract, 1);
    EXPECT_EQ(paying.visit().AccountClassId, 0);
    EXPECT_EQ(paying.edYJJZH0->currentText(), QStringLiteral("现金结算"));

    // No card in the reader: no balance, the account stays.
    library.infoCode = 24;
    TfrmMZSF_FYXX00_REG000& none = open(900002, Contract, 1);
    EXPECT_EQ(none.edDZQB->text(), QStringLiteral("0"));
    EXPECT_EQ(none.visit().AccountClassId, 1);
    // The library is a local object, so the pointer to it is removed before the test ends.
    interfaces::setCardLibrary(nullptr);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(VisitLoad, ALetteredSiteShowsTheInsuredPatientsSelfPaidYearInTheCaption)
{
    session::gSiteHospitalId = QStringLiteral("A01");
    const QString year = db().serverNow().date().toString(QStringLiteral("yyyy"));
    // This bill is settled and dated in the server's current year, so its 32.50 makes up the whole
    // sum. With the second bill counted as well the caption would show 112.50.
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, ZFJE00, CZRQ00) "
                        "VALUES (870001, 1, 0, 900002, 50, 32.5, :date)"),
         {{QStringLiteral("date"), year + QStringLiteral("0102")}});
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, ZFJE00, CZRQ00) "
                        "VALUES (870002, 0, 0, 900002, 80, 80, :date)"),  // not settled: not counted
         {{QStringLiteral("date"), year + QStringLiteral("0103")}});
    TfrmMZSF_FYXX00_REG000& w = open(900002, Charge, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("费用登记 -- [普通医保本年自付:32.50元 、姓名:李秀英、类别:医保]"));
    EXPECT_EQ(w.entry().PtResultText, QStringLiteral("普通医保本年自付:32.50元"));

    // Elsewhere the usual caption.
    session::gSiteHospitalId = QStringLiteral("100001");
    TfrmMZSF_FYXX00_REG000& plain = open(900002, Charge, 0);
    EXPECT_TRUE(plain.windowTitle().startsWith(QStringLiteral("门诊病人费用登记 -- [")));
}

// Two fee windows with a city public-medical patient each: each keeps its own patient's cost list.
TEST_F(VisitLoad, EachWindowKeepsItsOwnPatientsPublicMedicalSerial)
{
    session::gSiteHospitalId = QStringLiteral("A01");
    // Adds the class the two patients below are moved into, so that the join in open() finds a fee
    // class row for them.
    exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES ('5', '市公医', 'Y', '5', 'Y')"));
    exec(QStringLiteral("UPDATE BM_BRXXB0 SET FBBH00 = 5 WHERE BRID00 IN (900003, 900005)"));
    // Gives patient 900003 a list that is still open, while 900005 has none. The first window
    // should therefore take over this serial, and the second should start a new one.
    exec(QStringLiteral("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00) VALUES ('20990101OPEN001', 900003, :czy, 0)"),
         {{QStringLiteral("czy"), session::gOperatorId}});
    open(900003, Charge, 0);
    // Takes the window out of the fixture, since the next open() would otherwise destroy it and
    // there would be no second window to compare with.
    const std::unique_ptr<TfrmMZSF_FYXX00_REG000> first = std::move(window);
    EXPECT_EQ(first->state().PublicMedical.serial, QStringLiteral("20990101OPEN001"));
    EXPECT_EQ(first->state().PublicMedical.isNew, QStringLiteral("0"));

    TfrmMZSF_FYXX00_REG000& second = open(900005, Charge, 0);
    // A new serial depends on the day, so only its ending, the first number of the series, is
    // checked.
    EXPECT_TRUE(second.state().PublicMedical.serial.endsWith(QStringLiteral("001")));
    EXPECT_EQ(second.state().PublicMedical.isNew, QStringLiteral("1"));
    EXPECT_EQ(first->state().PublicMedical.serial, QStringLiteral("20990101OPEN001")) << "the other window's patient";
    EXPECT_EQ(first->state().PublicMedical.isNew, QStringLiteral("0"));

    // Elsewhere no list is kept.
    session::gSiteHospitalId = QStringLiteral("100001");
    EXPECT_TRUE(open(900003, Charge, 0).state().PublicMedical.serial.isEmpty());
}

TEST_F(VisitLoad, NotSendingToTheInsurerSwapsTheAccountClassWithItsRegistrationLines)
{
    // An insured patient without a card of his own, registration fees in cash: the box starts ticked
    // (deposit account); clearing it charges the registration lines in cash, ticking it takes them off.
    session::chargeParameters.charge.yjjghzxj = true;
    {
        db::SaveScope save(db());
        // A card number equal to the insurance id counts as having no card of one's own. This
        // keeps the visit on the deposit account, unlike the insured card holder who is switched
        // to cash.
        save.exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = YBID00 WHERE BRID00 = 900002"));
        save.commit();
    }
    TfrmMZSF_FYXX00_REG000& w = open(900002, Contract, 1);
    ASSERT_TRUE(w.chkBFSYB->isVisible());
    // Brings the box to a known state, so that the two clicks below clear it and tick it again in
    // that order.
    if (!w.chkBFSYB->isChecked())
        QTest::mouseClick(w.chkBFSYB, Qt::LeftButton);
    ASSERT_TRUE(w.chkBFSYB->isChecked());
    EXPECT_EQ(w.visit().AccountClassId, 1);
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRegAccount), 0);

    QTest::mouseClick(w.chkBFSYB, Qt::LeftButton);
    EXPECT_EQ(w.edYJJZH0->currentText(), QStringLiteral("现金结算"));
    EXPECT_EQ(w.visit().AccountClassId, 0);
    // Clearing the box brings the two lines of the registration bill onto the grid together with
    // the change to cash.
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRegAccount), 2);

    QTest::mouseClick(w.chkBFSYB, Qt::LeftButton);
    EXPECT_EQ(w.edYJJZH0->currentText(), QStringLiteral("门诊预交金"));
    EXPECT_EQ(w.visit().AccountClassId, 1);
    EXPECT_EQ(linesOfKind(w.bill(), RowKindRegAccount), 0);
}

TEST_F(VisitLoad, AWalkInPatientClearsThePreviousPatientsSpecialValues)
{
    // The window is built by hand because a walk-in has no visit row for open() to read; the ids
    // of registration and patient are left unset.
    window = std::make_unique<TfrmMZSF_FYXX00_REG000>();
    window->edBRXM001->setText(QStringLiteral("临时病人"));
    window->edBRXM00->setText(QStringLiteral("临时病人"));
    window->edFBBH00->setText(QStringLiteral("1"));
    window->edFBMC00->setText(QStringLiteral("自费"));
    window->InitChargeMode(Charge);
    window->LoadPatientAccounts(0);
    EXPECT_FALSE(window->state().SpecialDiseaseChosen);
    EXPECT_TRUE(window->insured().CheckupDiseaseCode.isEmpty());
    EXPECT_FALSE(window->state().MaternityInsApplies);
    EXPECT_EQ(window->state().SpecialDiseaseCount, 0);
    EXPECT_FALSE(window->CBSFSYJS->isChecked());
    EXPECT_EQ(window->edZHYE00->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window->edYXQF00->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("门诊病人费用登记 -- [")));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("姓名:临时病人")));
    // With no visit behind the patient there is nothing to import, so the bill starts without
    // items.
    EXPECT_FALSE(window->bill().hasItems());
}

TEST_F(VisitLoad, AnEmptyAccountClassTableIsNoCrash)
{
    session::chargeParameters.insurance.paramSfxmybjk = true;
    session::chargeParameters.charge.xmybfydjsfkxzhlx = QStringLiteral("N");
    {
        db::SaveScope save(db());
        // Deletes all account classes before the window opens, so the list it fills has no entry
        // to select.
        save.exec(QStringLiteral("DELETE FROM BM_BRJFLB"));
        save.commit();
    }
    TfrmMZSF_FYXX00_REG000& w = open(900002, Contract, 1);
    EXPECT_EQ(w.edYJJZH0->count(), 0);
    // The opener passes class 1, but with nothing in the list the visit falls back to 0.
    EXPECT_EQ(w.visit().AccountClassId, 0);
}

TEST_F(VisitLoad, TheItemPickerIsGivenTheVisitAndTheBillsRows)
{
    session::chargeParameters.operatorLookup.lookupMethodName = QStringLiteral("拼音码");
    session::chargeParameters.charge.lsclsfxz = QStringLiteral("Y");
    TfrmMZSF_FYXX00_REG000& w = open(900004, Contract, 4);
    // Both start at -1, a value the picker would not supply, so the checks also show that the
    // script has run.
    qint64 visit = -1;
    qsizetype rows = -1;
    dialogs.drive([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_ShowAllSFXMMC&>(d);
        visit = picker.RegistrationId;
        rows = picker.GridRows.size();
        // Cancelling leaves the bill as it was, so its line count can still be compared with the
        // rows seen by the picker.
        return int(QDialog::Rejected);
    });
    w.SGridSFXM00->setFocus();
    w.SelectCell(w.bill().lineCount() - 1, 1);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_X);
    EXPECT_EQ(visit, qint64(w.visit().RegistrationId));
    // Two zeros would also be equal, so the id has to be a real one.
    EXPECT_NE(visit, 0);
    EXPECT_EQ(rows, w.bill().lineCount());
}
