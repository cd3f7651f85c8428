/*
 * Drives the outpatient fee window against a seeded database and checks what a cashier would see:
 * cell values, totals, enabled buttons, message texts and the cursor position. The fixture commits
 * the seed data, and its open() builds a window in a known state; a test then selects a cell, acts
 * on it by key or direct call, and reads back the bill and the edits. Pickers and entry values are
 * global, so a picker has to be installed before the window that uses it is created, and the
 * fixture resets both afterwards. Answers to expected messages are queued before the step that
 * raises them.
 */
#include "charge/rows/ChargeRows.h"
#include "RecordingHost.h"
#include "charge/ui/ChargeDialogs.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/FeeGridKeys.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/ui/ChargeDialogs.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "session/ChargeParameters.h"
#include "session/ChargeParameters.h"
#include "shell/engine/Commands.h"
#include "shell/engine/RequiredRows.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace his;
using namespace his::charge;

namespace {

using Host = test::RecordingHost;

// Holds at most one window made by open(), plus whatever the recording host was given by shell
// commands. The two are released separately in TearDown, because host windows are not owned by the
// unique_ptr.
class FeeWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        resetChargeEntryValues();
        // The dictionaries and the charge rows go in under one save, and the commit has to come
        // before a window is built, since the windows read this data.
        db::SaveScope save(db());
        shell::seedRequiredDictionaries(db());
        test::seedChargeRows(db());
        save.commit();
    }
    void TearDown() override
    {
        // The entries are QPointers, so a window that has already been destroyed reads as null and
        // deleting it does nothing. The windows go before DbTest::TearDown runs, so none of them
        // outlives the fixture's database setup.
        for (QPointer<QWidget>& w : host.shown)
            delete w.data();
        window.reset();
        // Test pickers capture locals of the test body by reference. Replacing them with an empty
        // set keeps a later window from calling into a finished test.
        setFeeWindowPickers({});
        resetChargeEntryValues();
        DbTest::TearDown();
    }
    // A window as the fee search dialog leaves it: fee class and insurance classes filled in.
    TfrmMZSF_FYXX00_REG000& open(const QString& feeClass, const QString& centre = QStringLiteral("0"),
                                 const QString& patientClass = QStringLiteral("0"))
    {
        // A second call in the same test replaces the earlier window, so a reference returned
        // before it must not be used any more.
        window = std::make_unique<TfrmMZSF_FYXX00_REG000>();
        // The fee class is in place before InitChargeMode and LoadPatientAccounts run, as it would
        // be after the search dialog.
        window->edFBBH00->setText(feeClass);
        window->InitChargeMode(QStringLiteral("收费登记"));
        window->edGHKS01->setText(QStringLiteral("201"));
        window->edGHKS00->setText(QStringLiteral("内科门诊"));
        window->LoadPatientAccounts(0);
        // What the patient loader reads from the patient record of a loaded visit.
        window->visit().current.centreClass = centre;
        // Set after LoadPatientAccounts so that the load cannot overwrite the classes the test
        // asked for.
        window->visit().current.patientClass = patientClass;
        window->show();
        return *window;
    }
    // The tests know items by id, while enterItemByCode and the catalogue lookup take a code.
    // Reading it from the table keeps the tests independent of the seeded code values.
    QString code(qint64 itemId)
    {
        return db().queryValue(QStringLiteral("SELECT BH0000 FROM BM_YYSFXM WHERE SFXMID = :id"), {{QStringLiteral("id"), itemId}})
            .toString();
    }
    // The text must be a valid amount, because the parse result is dereferenced directly.
    static Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    // Records the windows that shell commands open; TearDown deletes them through this list.
    Host host;
    std::unique_ptr<TfrmMZSF_FYXX00_REG000> window;
};

// The expected totals below are built from these prices, so changing the seed means reworking
// them: one blood test and one injection make 18.00 + 2.50 = 20.50.
constexpr qint64 BloodRoutine = 100300;  // 血常规 18.00, examination
constexpr qint64 Injection = 101300;     // 肌肉注射 2.50, treatment
constexpr qint64 SelfPricedItem = 103000; // 自定价材料, price 0

} // namespace

// Goes through the shell's command table instead of open(), which proves that the command is wired
// to this window class and starts it in the special entry mode. No patient is loaded, so the
// captions and edits checked first are the defaults for an unregistered person.
TEST_F(FeeWindow, TheSpecialEntryCommandOpensTheRealWindowAndItIsKeyedHeadless)
{
    const shell::CommandDef* command = shell::findCommand(QStringLiteral("Action_FY_MZFYDBDJ"));
    ASSERT_NE(command, nullptr);
    QWidget* opened = shell::runCommand(*command, host);
    auto* w = qobject_cast<TfrmMZSF_FYXX00_REG000*>(opened);
    ASSERT_NE(w, nullptr) << "the placeholder is replaced by the real window";
    EXPECT_EQ(w->objectName(), QStringLiteral("frmMZSF_FYXX00_REG000"));
    // An unregistered patient's load still writes the caption with his (empty) name and class.
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("门诊病人费用登记 -- ["))) << w->windowTitle().toStdString();
    EXPECT_EQ(w->state().EntryKind, QStringLiteral("特殊费用登记"));
    EXPECT_EQ(w->Label7->text(), QStringLiteral("就诊卡"));
    EXPECT_EQ(w->edFBMC00->text(), QStringLiteral("自费"));
    EXPECT_EQ(w->edGHLB00->text(), QStringLiteral("未挂号"));
    EXPECT_EQ(w->edCSRQ00->text(), QStringLiteral("2000年01月01日"));
    // A process-wide value that opening the window sets, which is why the fixture resets the entry
    // values both before and after a test.
    EXPECT_EQ(gProxyFeeEntry, QStringLiteral("Y"));
    ASSERT_EQ(w->edYJJZH0->count(), 1);
    EXPECT_EQ(w->edYJJZH0->itemText(0), QStringLiteral("现金结算"));

    // A letter in the item column opens the item picker with that letter.
    QString searched;
    const QString bloodCode = code(BloodRoutine);
    FeeWindowPickers pickers;
    // Stands in for the modal item picker: it notes the search text and returns the priced item
    // straight away. The captured locals must outlive the key click that triggers it.
    pickers.item = [&](QWidget*, const QString& text, const PriceClasses& classes,
                        const FeeWindowPickers::Visit&) -> std::optional<PricedItem> {
        searched = text;
        return ChargeCatalog(db()).itemByCode(bloodCode, classes);
    };
    setFeeWindowPickers(pickers);
    // The pickers are taken when a window is created.
    w->close();
    // The window opened first still holds the pickers it was created with, so the command is run
    // again to get one that uses the new set.
    w = qobject_cast<TfrmMZSF_FYXX00_REG000*>(shell::runCommand(*command, host));
    ASSERT_NE(w, nullptr);
    w->SGridSFXM00->setFocus();
    w->SelectCell(0, 1);
    // Without Shift, QTest turns Key_X into the text "x", and that lower-case letter is what the
    // picker must receive.
    QTest::keyClick(w->SGridSFXM00, Qt::Key_X);
    EXPECT_EQ(searched, QStringLiteral("x"));
    EXPECT_EQ(w->bill().line(0).name, QStringLiteral("血常规"));
    EXPECT_EQ(w->edHJJE00->text(), QStringLiteral("18.00"));
    EXPECT_EQ(w->edZFJE00->text(), QStringLiteral("18.00"));
    EXPECT_TRUE(w->btnOK->isEnabled()) << "a total and an invoice number enable the confirmation";
    EXPECT_EQ(w->currentCol(), 11) << "no department (no registration): to the department column";

    // Entering the item moved the cursor to the department column, so the item cell is selected
    // again before Delete. The line is emptied and the total falls from 18.00 back to 0.00.
    w->SelectCell(0, 1);
    QTest::keyClick(w->SGridSFXM00, Qt::Key_Delete);
    EXPECT_FALSE(w->bill().line(0).hasItem());
    EXPECT_EQ(w->edHJJE00->text(), QStringLiteral("0.00"));
    w->close();
}

TEST_F(FeeWindow, AnItemByCodeIsPricedIntoTheCurrentLineAndTheTotalsShow)
{
    // The prices of each class are the entry's (FeeEntryTest); here the code reaches the line and the totals.
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("4"));
    // Arguments are row and column, both counted from 0; column 1 is the item column.
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItemByCode(code(BloodRoutine)));
    // Under class 4 half of the price goes on account: 18.00 gives 9.00 here and 9.00 in the
    // account total below.
    EXPECT_EQ(w.bill().line(0).account, m("9"));
    EXPECT_EQ(w.bill().line(0).execDeptName, QStringLiteral("内科门诊")) << "the registration department by default";
    EXPECT_EQ(w.edJZJE00->text(), QStringLiteral("9.00"));
    // An unknown code and an unknown id both return false instead of raising an error, so a caller
    // has to check the result.
    EXPECT_FALSE(w.enterItemByCode(QStringLiteral("NOSUCH")));
    EXPECT_FALSE(w.enterItem(QStringLiteral("999999")));
}

TEST_F(FeeWindow, OnlyACataloguePriceOfZeroMakesThePriceCellEditable)
{
    // Puts a zero-priced item and a normally priced one on neighbouring lines, so the difference
    // in editability can come only from the catalogue price.
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("1"));
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QString::number(SelfPricedItem)));
    EXPECT_TRUE(w.bill().line(0).priceEditable);
    EXPECT_TRUE(isCellEditable(w.bill().line(0), FeeGridModel::Price));
    // The guard lets the test hold whether or not entering the item has already opened the next
    // line; an unconditional append could leave an extra empty row.
    if (w.bill().lineCount() < 2)
        w.bill().appendLine(); // the empty line the Enter walk opens
    w.SelectCell(1, 1);
    ASSERT_TRUE(w.enterItem(QString::number(BloodRoutine)));
    EXPECT_FALSE(isCellEditable(w.bill().line(1), FeeGridModel::Price));
    EXPECT_TRUE(isCellEditable(w.bill().line(1), FeeGridModel::Quantity));

    // A typed price on the zero-priced line re-prices it and re-totals.
    auto* model = w.SGridSFXM00->model();
    // Writing through the model with EditRole takes the same path as typing in the cell, including
    // the re-pricing: 2 x 3.5 gives the amount 7.
    ASSERT_TRUE(model->setData(model->index(0, FeeGridModel::Quantity), QStringLiteral("2"), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(0, FeeGridModel::Price), QStringLiteral("3.5"), Qt::EditRole));
    EXPECT_EQ(w.bill().line(0).amount, m("7"));
    // The grid total is refreshed by the key-up handler, called directly here after moving to the
    // quantity column. It then shows 7.00 + 18.00 = 25.00.
    w.SelectCell(0, 5);
    w.SGridSFXM00KeyUp();
    EXPECT_EQ(w.edHJJE00->text(), QStringLiteral("25.00"));
}

TEST_F(FeeWindow, ASelfPaidAmountAboveTheCashPartIsRefusedWithTheSystemsWords)
{
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("1"));
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QString::number(BloodRoutine)));
    // Queued first, because the message comes up inside the setData call below.
    dialogs.answer(ui::Answer::Ok);
    auto* model = w.SGridSFXM00->model();
    // setData still returns true for the refused value. The refusal shows in the message, in the
    // self-paid amount being zero and in the cursor staying on column 10 for another try.
    ASSERT_TRUE(model->setData(model->index(0, FeeGridModel::SelfPaid), QStringLiteral("-3"), Qt::EditRole));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("非法操作"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("自费额出现错误，非法操作！请重新输入！"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
    EXPECT_EQ(w.bill().line(0).selfPaid, Money());
    EXPECT_EQ(w.currentCol(), 10);
}

// Enters an injection on the first line and then a two-item package from the second, checking the
// package dialog from inside the picker callback and the resulting lines afterwards.
TEST_F(FeeWindow, CtrlEntersAPackageWithItsDepartmentAndTheChosenDoctor)
{
    FeeWindowPickers pickers;
    bool keptOpenWithoutDoctor = false;
    pickers.package = [&](TfrmMZSF_ZHXMMCInput& dialog) {
        // Switches the search to package codes before the text is set, so that ZH01 is matched as
        // a code and leaves exactly one package.
        dialog.CKBM->setChecked(true);
        dialog.edSRM->setText(QStringLiteral("ZH01"));
        EXPECT_EQ(dialog.packageCount(), 1);
        EXPECT_EQ(dialog.Label6->text(), QStringLiteral("28元"));
        EXPECT_EQ(dialog.edZXKSMC->text(), QStringLiteral("检验科"));
        // Confirmed once without a doctor and once with one. The first result is stored in a flag
        // and checked after the key click, while the second is returned to the window as the
        // dialog's outcome.
        dialog.Confirm();
        keptOpenWithoutDoctor = dialog.result() != QDialog::Accepted;
        dialog.chooseDoctor({QStringLiteral("3001"), QStringLiteral("陈立")});
        dialog.Confirm();
        return dialog.result();
    };
    // Has to precede open(), since a window takes its pickers when it is created.
    setFeeWindowPickers(pickers);
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("4"));
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QString::number(Injection)));
    if (w.bill().lineCount() < 2)
        w.bill().appendLine(); // the empty line the Enter walk opens
    w.SelectCell(1, 1);
    // Ctrl alone in the item column opens the package dialog. The first package item fills the
    // empty current line and the second gets a new one, which makes three lines with the
    // injection.
    QTest::keyClick(w.SGridSFXM00, Qt::Key_Control);
    EXPECT_TRUE(keptOpenWithoutDoctor) << "the doctor is asked for before the dialog closes";
    ASSERT_EQ(w.bill().lineCount(), 3);
    EXPECT_EQ(w.bill().line(1).name, QStringLiteral("血常规"));
    EXPECT_EQ(w.bill().line(2).name, QStringLiteral("尿常规"));
    // The department comes from the package dialog and not from the registration, which would have
    // given 内科门诊.
    EXPECT_EQ(w.bill().line(2).execDeptName, QStringLiteral("检验科"));
    EXPECT_EQ(w.bill().line(2).doctorId, QStringLiteral("3001"));
    EXPECT_EQ(w.bill().line(1).cash, m("9")) << "contract class: half of 18";
    // The injection's 2.50 plus the package's 28.00.
    EXPECT_EQ(w.edHJJE00->text(), QStringLiteral("30.50"));
    EXPECT_EQ(w.currentRow(), 2);
    EXPECT_EQ(w.currentCol(), 12);
}

TEST_F(FeeWindow, APackageWithoutLinesForTheClassesCannotBeConfirmed)
{
    {
        db::SaveScope save(db());
        // A package header with no item rows, committed before the dialog loads its list. It is
        // still listed, but its sum is 0.
        db().exec(QStringLiteral("INSERT INTO BM_ZHSFXM (ZHXMID, ZHXMBH, ZHXMMC, FYID00) VALUES (99, 'ZH99', '空套餐', '0')"));
        save.commit();
    }
    TfrmMZSF_ZHXMMCInput dialog;
    dialog.FeeClassNo = QStringLiteral("1");
    dialog.LoadGroups(QString());
    dialog.CKBM->setChecked(true);
    dialog.edSRM->setText(QStringLiteral("ZH99"));
    ASSERT_EQ(dialog.packageCount(), 1);
    EXPECT_EQ(dialog.Label6->text(), QStringLiteral("0元"));
    EXPECT_FALSE(dialog.btnSelectZHXM->isEnabled());
    // Department and doctor are both chosen, so neither can be the reason for the refusal. Confirm
    // is called directly because the button is already disabled.
    dialog.chooseDepartment({QStringLiteral("201"), QStringLiteral("内科门诊")});
    dialog.chooseDoctor({QStringLiteral("3001"), QStringLiteral("陈立")});
    dialog.Confirm();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// Checks the order of the Enter walk first and then fills the bill to its limit, where Enter on
// the last row must show a message and add nothing.
TEST_F(FeeWindow, TheEnterWalkStopsAtThreeHundredLinesWithItsMessage)
{
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("1"));
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QString::number(BloodRoutine)));
    if (w.bill().lineCount() < 2)
        w.bill().appendLine(); // the empty line the Enter walk opens
    w.SelectCell(1, 1);
    ASSERT_TRUE(w.enterItem(QString::number(BloodRoutine)));
    // Enter walks item -> quantity -> self-paid (an empty last row would pull the cursor there).
    w.SelectCell(0, 1);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_Return);
    EXPECT_EQ(w.currentCol(), 5);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_Return);
    EXPECT_EQ(w.currentCol(), 10);

    // Taken as a copy of a priced line and given a doctor, then written to every other row so that
    // no empty or unfinished line remains to draw the cursor away from the end.
    FeeLine full = w.bill().line(0);
    full.doctorName = QStringLiteral("陈立");
    w.bill().line(1) = full;
    // appendLine returns false once the bill is full, which ends the loop; each row it adds is
    // filled at once.
    while (w.bill().appendLine())
        w.bill().line(w.bill().lineCount() - 1) = full;
    // The rows were written straight into the bill, past the grid, so the totals have to be
    // recalculated by hand.
    w.RecalcGridTotals();
    ASSERT_EQ(w.bill().lineCount(), MaxLines);
    // Column 12 of the last row is where Enter would normally go on to a new line.
    w.SelectCell(MaxLines - 1, 12);
    dialogs.answer(ui::Answer::Ok);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_Return);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您所输入的网格的行数已超出!"));
    EXPECT_EQ(w.bill().lineCount(), MaxLines);
    // 300 lines at 18.00 each.
    EXPECT_EQ(w.edHJJE00->text(), QStringLiteral("5400.00"));
}

TEST_F(FeeWindow, DelRefusesARegistrationAccountLine)
{
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("1"));
    w.SelectCell(0, 1);
    ASSERT_TRUE(w.enterItem(QString::number(BloodRoutine)));
    // Changing the row kind by hand is enough: the same key clears an ordinary item line, so the
    // kind alone causes the refusal.
    w.bill().line(0).rowKind = RowKindRegAccount;
    w.SelectCell(0, 1);
    dialogs.answer(ui::Answer::Ok);
    QTest::keyClick(w.SGridSFXM00, Qt::Key_Delete);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("挂号费用项目不能删除!"));
    EXPECT_TRUE(w.bill().line(0).hasItem());
}

// Compares four windows that differ in mode, card number or slip type, and checks which account
// classes InitChargeMode offers in each.
TEST_F(FeeWindow, ModesChooseTheAccountClasses)
{
    auto names = [](QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    };
    TfrmMZSF_FYXX00_REG000 proxy;
    proxy.InitChargeMode(QStringLiteral("代办费录入"));
    EXPECT_EQ(proxy.windowTitle(), QStringLiteral("门诊病人代办费登记"));
    // These windows are never shown, so isVisible would be false in any case; isHidden tells
    // whether the button itself was hidden explicitly.
    EXPECT_TRUE(proxy.SpeedButton1->isHidden());
    EXPECT_TRUE(proxy.SpeedButton2->isHidden());
    EXPECT_FALSE(names(proxy.edYJJZH0).contains(QStringLiteral("门诊预交金")));
    EXPECT_EQ(proxy.visit().AccountClassId, 0);

    TfrmMZSF_FYXX00_REG000 card;
    card.edBRICKH->setText(QStringLiteral("C0001"));
    card.InitChargeMode(QStringLiteral("收费登记"));
    EXPECT_EQ(names(card.edYJJZH0), (QStringList{"现金结算", "门诊预交金"}));

    // Card and mode are the same as in the previous window, so the slip type alone removes the
    // prepaid account. It is a global parameter and must be set before InitChargeMode builds the
    // list.
    session::chargeParameters.regSlip.regSlipType = QStringLiteral("9");
    TfrmMZSF_FYXX00_REG000 slip9;
    slip9.edBRICKH->setText(QStringLiteral("C0001"));
    slip9.InitChargeMode(QStringLiteral("收费登记"));
    EXPECT_EQ(names(slip9.edYJJZH0), (QStringList{"现金结算"}));

    TfrmMZSF_FYXX00_REG000 other;
    // An unknown mode leaves the list empty and disabled instead of falling back to cash.
    other.InitChargeMode(QStringLiteral("别的模式"));
    EXPECT_EQ(other.edYJJZH0->count(), 0);
    EXPECT_FALSE(other.edYJJZH0->isEnabled());
}

TEST_F(FeeWindow, ExitAsksFirstAndF12RefusesABillWithoutAName)
{
    TfrmMZSF_FYXX00_REG000& w = open(QStringLiteral("1"));
    // Answering No must leave the window open.
    dialogs.answer(ui::Answer::No);
    w.BitBtn2->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("确定放弃对病人进行费用登记吗?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("退出确认"));
    EXPECT_TRUE(w.isVisible());

    // Counted beforehand so that the refusal can be shown to have written no bill, whatever the
    // seed contains.
    const qint64 bills = db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_JZB000")).toInt();
    w.edBRXM00->clear();
    dialogs.answer(ui::Answer::Ok);
    // The bill has no total, so the button may be disabled, and click() on a disabled button does
    // nothing. Enabling it lets the click reach the check for the name.
    w.btnOK->setEnabled(true);
    w.btnOK->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("病人的姓名为空,请先输入病人的姓名后再进行费用登记!"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("系统提示"));
    EXPECT_TRUE(w.isVisible());
    // The button stays usable, so the cashier can fill in the name and confirm again.
    EXPECT_TRUE(w.btnOK->isEnabled());
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_JZB000")).toInt(), bills);
}
