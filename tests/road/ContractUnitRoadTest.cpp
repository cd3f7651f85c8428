#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "invoice/engine/InvoiceValues.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridSheet.h"
#include "support/PageAssert.h"
#include "support/Stations.h"
#include "support/XlsxReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// The contracted units' desks from the main window's menu: guarantees and allowed arrears on the
// deposit accounts, and the unit's transfer to its members' cards.
class ContractUnitRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The card edits take typed card numbers through the card library.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    }
    Money allowed(qint64 patient)
    {
        return db().queryValue(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), patient}}).toMoney();
    }
    Money transfer(qint64 patient)
    {
        return db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), patient}}).toMoney();
    }
    // The units' window from the menu, its unit number edit clicked; null when it did not open.
    QWidget* openUnits()
    {
        click(S("Action_XT_TYDW00"));
        QWidget* units = activeChild();
        if (!units || units->objectName() != S("frmMZSF_TYDW00"))
            return nullptr;
        QTest::mouseClick(child<QLineEdit>(units, "edDWBH00"), Qt::LeftButton);
        settle();
        return units;
    }
    static int rowOf(QTableView* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }
};

// 林海生 (card 66962001) gets a 200.00 guarantee from 周主任 by keys, then it is cancelled.
TEST_F(ContractUnitRoad, AGuaranteeIsRegisteredAndCancelledInItsList)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_YJJ_DBGL"));
        QWidget* list = activeChild();
        ASSERT_TRUE(list && list->objectName() == S("frmZYSF_DanBaoCir"));
        auto* grid = child<QTableView>(list, "DBGrid1");
        // The main menu holds the same letters: the list's buttons are clicked.
        QTest::mouseClick(child<QPushButton>(list, "BtnQuery"), Qt::LeftButton);
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), S("方志远"));

        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("添加新的病人担保信息"));
            ASSERT_EQ(focused(), child<QLineEdit>(&d, "edICKH00"));
            typeText(S("66962001"));
            press(Qt::Key_Return);
            EXPECT_EQ(child<QLineEdit>(&d, "edXM0000")->text(), S("林海生"));
            ASSERT_EQ(focused(), child<QLineEdit>(&d, "edZWXM00"));
            // The approver is looked up by his badge; his name comes from the look-up.
            typeText(S("DB9610"));
            press(Qt::Key_Return);
            EXPECT_EQ(child<QLineEdit>(&d, "edZWXM00")->text(), S("周主任"));
            EXPECT_EQ(child<QLineEdit>(&d, "edXKH000")->text(), S("DB9610"));
            // A wrong password first: refused, the dialog stays.
            typeText(S("8887"));
            press(Qt::Key_Return);
            typeText(S("200"));
            answer(ui::Answer::Ok);
            press(Qt::Key_Q, Qt::AltModifier);
            EXPECT_EQ(messages().last(), S("提示|口令不正确！"));
            ASSERT_EQ(focused(), child<QLineEdit>(&d, "edDBKL00"));
            child<QLineEdit>(&d, "edDBKL00")->clear();
            typeText(S("8888"));
            answer(ui::Answer::No);   // no notice
            press(Qt::Key_Q, Qt::AltModifier);
        });
        QTest::mouseClick(child<QPushButton>(list, "BtnAdd"), Qt::LeftButton);
        EXPECT_EQ(allowed(962001), *Money::parse(u"200"));
        ASSERT_EQ(grid->model()->rowCount(), 2);
        const int row = rowOf(grid, 1, S("林海生"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid->model()->index(row, 7).data().toString(), S("周主任"));
        grid->selectRow(row);
        answer(ui::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(list, "BtnDelete"), Qt::LeftButton);
        EXPECT_EQ(allowed(962001), Money());
        EXPECT_EQ(grid->model()->rowCount(), 1);
        // Shown with the cancelled rows, it cannot be cancelled again.
        QTest::mouseClick(child<QCheckBox>(list, "ckYX"), Qt::LeftButton);
        ASSERT_EQ(grid->model()->rowCount(), 2);
        grid->selectRow(rowOf(grid, 1, S("林海生")));
        answer(ui::Answer::Ok);
        QTest::mouseClick(child<QPushButton>(list, "BtnDelete"), Qt::LeftButton);
        EXPECT_EQ(messages().last(), S("系统提示|您所选择的设置担保的记录已失效！"));
        list->close();
        settle();

        // The arrears list searches as soon as a card is typed; 吴科长 allows 苏雅琴 50.00.
        click(S("Action_YJJ_QFGL"));
        QWidget* arrears = activeChild();
        ASSERT_TRUE(arrears && arrears->objectName() == S("frmZYSF_QianFeiGL"));
        child<QLineEdit>(arrears, "edICKH00")->setFocus();
        settle();
        answer(ui::Answer::Ok);
        typeText(S("66962002"));
        press(Qt::Key_Return);
        EXPECT_EQ(messages().last(), S("提示|系统没有找到病人的欠费设置信息！"));
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("添加新的病人欠费信息"));
            typeText(S("66962002"));
            press(Qt::Key_Return);
            typeText(S("QF9611"));
            press(Qt::Key_Return);
            typeText(S("8888"));
            press(Qt::Key_Return);
            typeText(S("50"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        QTest::mouseClick(child<QPushButton>(arrears, "BtnAdd"), Qt::LeftButton);
        EXPECT_EQ(allowed(962002), *Money::parse(u"50"));
    });
}

// A birth year that is not a number is refused as the cashier leaves it, and the cursor stays.
TEST_F(ContractUnitRoad, ABirthYearThatIsNoNumberIsRefusedOnLeavingIt)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_DW_YJJCZ"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FRMMZSF_DWJK00"));
        const struct {
            const char* edit;
            const char* refusal;
        } years[] = {{"Edit_qnl", "|请输入合法年份"}, {"Edit_znl", "|请输入合法年份!"}};
        for (const auto& y : years) {
            auto* edit = child<QLineEdit>(w, y.edit);
            ASSERT_TRUE(edit);
            edit->setFocus();
            settle();
            typeText(S("19a0"));
            answer(ui::Answer::Ok);
            press(Qt::Key_Return);
            settle();
            ASSERT_FALSE(messages().isEmpty()) << y.edit;
            EXPECT_EQ(messages().last(), S(y.refusal));
            EXPECT_EQ(focused(), edit) << y.edit;
            edit->clear();
        }
    });
}

// The unit's transfer: its three members ticked and topped up by 50.00; then the void, which asks
// and waits for a second person (not the operator, with the right).
TEST_F(ContractUnitRoad, TheUnitTopsUpItsMembersAndVoidsTheirBalances)
{
    {
        db::SaveScope save(db());
        grantModules(save, "1002", {"416A"});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_DW_YJJCZ"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FRMMZSF_DWJK00"));
        auto* units = child<QComboBox>(w, "Com_dwmc");
        ASSERT_EQ(focused(), units);
        const QString first = units->currentText();
        typeText(S("x"));   // no typing in the unit list
        EXPECT_EQ(units->currentText(), first);
        for (int i = 0; i < units->count() && units->currentText() != S("(TY01)岚舟港务集团"); ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(units->currentText(), S("(TY01)岚舟港务集团"));
        EXPECT_EQ(units->findText(S("(TY02)岚舟纺织厂")), -1) << "a stopped unit is not offered";
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BitBtn_cx"));
        press(Qt::Key_Space);
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_EQ(grid->model()->rowCount(), 3);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn6"), Qt::LeftButton);
        auto* amount = child<QLineEdit>(w, "Edit_je");
        amount->setFocus();
        amount->selectAll();
        typeText(S("50"));
        QTest::mouseClick(child<QPushButton>(w, "Bitn_ok"), Qt::LeftButton);
        EXPECT_EQ(transfer(962001), *Money::parse(u"170"));
        EXPECT_EQ(transfer(962002), *Money::parse(u"50"));
        EXPECT_EQ(transfer(962003), *Money::parse(u"85.5"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE ZFFSMC = '转账' AND BRID00 IN (962001, 962002, 962003)"))
                      .toInt(),
                  3);

        // "明细查询": the first member's transfers of the year, then those of the member clicked.
        QTest::mouseClick(child<QCheckBox>(w, "CheckBox1"), Qt::LeftButton);
        ASSERT_TRUE(child<QWidget>(w, "Panel4")->isVisible());
        EXPECT_EQ(child<QLineEdit>(w, "Edit_kh00")->text(), S("66962001"));
        auto* detail = child<QTableView>(w, "DBGridEh2");
        ASSERT_EQ(detail->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(Money::parse(detail->model()->index(0, 3).data().toString()), Money::parse(u"50"));
        const int su = rowOf(grid, 3, S("苏雅琴"));
        ASSERT_GE(su, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(su, 3)).center());
        EXPECT_EQ(child<QLineEdit>(w, "Edit_kh00")->text(), S("66962002"));
        ASSERT_EQ(detail->model()->rowCount(), 1);
        EXPECT_EQ(detail->model()->index(0, 1).data().toString(), S("苏雅琴"));
        // Enter walks year, card and name to "查询"; without card or name the query asks for one.
        auto* year = child<QLineEdit>(w, "Edit_nf00");
        year->setFocus();
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "Edit_kh00"));
        child<QLineEdit>(w, "Edit_kh00")->clear();
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "Edit_xm00"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BitBtn1"));
        answer(ui::Answer::Ok);
        press(Qt::Key_Space);
        EXPECT_EQ(messages().last(), S("|请输入卡号或姓名!"));
        QTest::mouseClick(child<QCheckBox>(w, "CheckBox1"), Qt::LeftButton);
        EXPECT_FALSE(child<QWidget>(w, "Panel4")->isVisible());

        setSystemParameter(db(), "SF_SFDWJKXYYZ", "Y");
        QTest::mouseClick(child<QPushButton>(w, "BitBtn6"), Qt::LeftButton);
        answer(ui::Answer::Yes);   // 确认作废
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("特约单位就诊卡充值验证"));
            typeText(S("1001"));
            press(Qt::Key_Return);
            typeText(S("1234"));
            answer(ui::Answer::Ok);
            press(Qt::Key_Return);
            EXPECT_EQ(messages().last(), S("|验证人不能是本人！"));
            auto* user = child<QLineEdit>(&d, "edtUser");
            user->clear();
            typeText(S("1002"));
            press(Qt::Key_Return);
            child<QLineEdit>(&d, "edtPasswd")->clear();
            typeText(S("abcd"));
            press(Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
        for (const qint64 id : {962001, 962002, 962003})
            EXPECT_EQ(transfer(id), Money()) << id;
    });
}


// The check-up unit's invoice: found by its card, paid in the payment dialog and printed; its
// reprint by another operator is refused.
TEST_F(ContractUnitRoad, ACheckupUnitsInvoiceIsPaidPrintedAndReprintedByItsOperatorOnly)
{
    recordPrinting();
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_DWBRPJDY"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_TJBRPJDY"));
        EXPECT_EQ(w->windowTitle(), S("体检单位票据打印"));
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edICKH00"));
        typeText(S("66962009"));
        press(Qt::Key_Return);
        auto* grid = child<QTableView>(w, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(grid->model()->index(0, 4).data().toString(), S("岚舟体检单位"));
        answer(ui::Answer::Ok);   // 确定要进行缴费及打印发票吗？
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            settle();
            auto* ok = child<QPushButton>(&pay, "BtnConfirm");
            ASSERT_TRUE(ok && ok->isEnabled());
            answer(ui::Answer::Yes);   // the received amount
            answer(ui::Answer::Ok);    // 请准备好发票，开始打印！
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(w, "btnSelect"), Qt::LeftButton);
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT SFDY00 FROM SF_PJSYQK q JOIN SF_JZB000 j ON j.PJH000 = q.PJH000 WHERE j.JZDH00 = 962201"))
                      .toString(),
                  S("Y"))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRZFMX z JOIN SF_BRJFB0 j ON j.DJH000 = z.DJH000 WHERE j.JZDH00 = 962201"))
                      .toInt(),
                  1);
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_FALSE(printed.empty());
        EXPECT_EQ(invoice::gCheckupInvoiceMode, S("N")) << "the check-up marks end with the print";
        EXPECT_EQ(invoice::gInvoiceFormMode, S("0"));
        w->close();
        settle();

        // 李华 may not print 张敏's invoice again.
        {
            db::SaveScope save(db());
            db().exec(S("UPDATE SF_PJSYQK SET CZY000 = 1002, CZYXM0 = '李华' WHERE PJH000 = (SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = 962201)"));
            save.commit();
        }
        click(S("Action_FY_DWBRPJBD"));
        QWidget* again = activeChild();
        ASSERT_TRUE(again && again->objectName() == S("frmMZSF_TJBRPJDY"));
        EXPECT_EQ(again->windowTitle(), S("体检单位票据补打"));
        // Found this time through the unit look-up: its code typed, the unit taken from the list.
        child<QTabWidget>(again, "PageControl")->setCurrentIndex(1);
        auto* unit = child<QLineEdit>(again, "edTYDWMC");
        unit->setFocus();
        settle();
        typeText(S("TJ01"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(unit->text(), S("岚舟体检单位"));
        ASSERT_EQ(child<QTableView>(again, "DBGrid1")->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        answer(ui::Answer::Ok);
        QTest::mouseClick(child<QPushButton>(again, "btnSelect"), Qt::LeftButton);
        EXPECT_EQ(messages().last(), S("警告|该发票原打印操作员是李华,只能由该操作员才能进行补打"));
    });
}

// A contract patient's visit found by his account number and dispatched to the settlement window,
// set up for the deposit account; the statistics of the units' patients run from their menu.
TEST_F(ContractUnitRoad, AContractPatientIsDispatchedAndTheUnitsAreListed)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("查询"));
            auto* pages = child<QTabWidget>(&d, "PageControl");
            pages->setCurrentIndex(2);
            child<QLineEdit>(&d, "edGFZH00")->setFocus();
            settle();
            typeText(S("GF962001"));
            press(Qt::Key_Return);
            auto* grid = child<QTableView>(&d, "DBGrid1");
            ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
            ASSERT_EQ(focused(), grid);
            press(Qt::Key_Return);
        });
        // The settlement window loads his deposit account with today's open blood test, and
        // settles it: the bill carries its settlement and the account pays the 18.00.
        const Money before = db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 962001 AND JFLBID = 1")).toMoney();
        answer(ui::Answer::Yes);
        click(S("Action_FY_TYBRFYJS"));
        settle();
        QWidget* settleWindow = activeChild();
        ASSERT_TRUE(settleWindow && settleWindow->objectName() == S("frmMZSF_FYJS00")) << messages().join(u'\n').toStdString();
        auto* preSettle = child<QPushButton>(settleWindow, "btnYJS000");
        ASSERT_TRUE(preSettle);
        EXPECT_FALSE(preSettle->isVisible());
        EXPECT_EQ(Money::parse(child<QLineEdit>(settleWindow, "edHJJE00")->text().trimmed()), Money::parse(u"18"))
            << messages().join(u'\n').toStdString();
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_NE(db().queryValue(S("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = 962301")).toInt(), 0) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_JZB000 WHERE BRID00 = 962001")).toMoney(), *Money::parse(u"18"));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 962001 AND JFLBID = 1")).toMoney(),
                  before - *Money::parse(u"18"));
        EXPECT_EQ(db().queryValue(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 962001 AND JFLBID = 1")).toMoney(), *Money::parse(u"32"));
        EXPECT_FALSE(db().inSave());
        if (activeChild() == settleWindow) {
            settleWindow->close();
            settle();
        }

        // The invoice print of the settlement leaves the main window to be activated again.
        mainWindow()->activateWindow();
        settle();
        QWidget* units = openUnits();
        ASSERT_TRUE(units);
        auto* number = child<QLineEdit>(units, "edDWBH00");
        ASSERT_EQ(focused(), number);
        typeText(S("TY02"));
        answer(ui::Answer::Ok);   // not among the units in use
        press(Qt::Key_Return);
        EXPECT_EQ(messages().last(), S("提示|查找不到满足条件的特约单位的信息!"));
        QTest::mouseClick(child<QCheckBox>(units, "ckTY"), Qt::LeftButton);   // 显示停用 as well
        auto* list = child<QTableView>(units, "DBGrid1");
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_TRUE(child<QPushButton>(units, "btnQY")->isEnabled()) << "a stopped unit may be taken in use again";

        // The port group's account patients, narrowed by a condition on their name column.
        number->clear();
        number->setFocus();
        typeText(S("TY01"));
        press(Qt::Key_Return);
        auto* patients = child<QTableView>(units, "DBGrid2");
        ASSERT_EQ(patients->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        int nameColumn = -1;
        for (int c = 0; c < patients->model()->columnCount(); ++c)
            if (patients->model()->headerData(c, Qt::Horizontal).toString() == S("姓名"))
                nameColumn = c;
        ASSERT_GE(nameColumn, 0);
        // The condition keeps the row under the cursor: the other patient is hidden.
        const QString first = patients->model()->index(0, nameColumn).data().toString();
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), S("FrmLookFor_GridEh"));
            typeText(first.right(2));
            press(Qt::Key_Return);
        });
        patients->scrollTo(patients->model()->index(0, nameColumn));
        const QRect cell = patients->visualRect(patients->model()->index(0, nameColumn));
        QTest::mouseClick(patients->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(patients->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        int shown = 0;
        for (int r = 0; r < patients->model()->rowCount(); ++r)
            shown += patients->isRowHidden(r) ? 0 : 1;
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(patients->isRowHidden(0));

        // A new account patient: the fee class brings its insurance and patient classes, Space in
        // the guarantor field picks a member of staff.
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("记账病人信息设置 [岚舟港务集团]"));
            auto* fee = child<QComboBox>(&d, "edFBMC00");
            ASSERT_GT(fee->count(), 0);
            fee->setCurrentIndex(0);
            auto* insurance = child<QComboBox>(&d, "edYBMC00");
            EXPECT_EQ(insurance->count() > 0, !insurance->currentText().isEmpty());
            nextModal([&](QDialog& staff) {
                EXPECT_EQ(staff.objectName(), S("frmMZSF_ShowInput"));
                press(Qt::Key_Return);
            });
            QTest::mouseClick(child<QLineEdit>(&d, "edDBRXM0"), Qt::LeftButton);
            press(Qt::Key_Space);
            settle();
            EXPECT_FALSE(child<QLineEdit>(&d, "edDBRXM0")->text().isEmpty());
            QTest::mouseClick(child<QPushButton>(&d, "BtnCancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(units, "btnAdd_1"), Qt::LeftButton);
        settle();
        units->close();
        settle();

        // Today's charges of every unit's patients: the check-up unit's 360.00 and the total row.
        click(S("Action_TJ_TYDWBRTJ"));
        QWidget* stats = activeChild();
        ASSERT_TRUE(stats && stats->objectName() == S("FrmZYSF_TYDWFY_TJ0000"));
        QTest::mouseClick(child<QPushButton>(stats, "BtnQuery"), Qt::LeftButton);
        auto* rows = child<QTableView>(stats, "DBGridEh1");
        const int checkup = rowOf(rows, 0, S("BL962009"));
        ASSERT_GE(checkup, 0) << messages().join(u'\n').toStdString();
        EXPECT_EQ(Money::parse(rows->model()->index(checkup, 4).data().toString()), Money::parse(u"360"));
        EXPECT_GE(rowOf(rows, 0, S("合计")), 0);
        // "打印(&P)": the visible columns on the band report under the hospital's title.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& doc = p->view().document();
            for (const char* t : {"岚舟一院特约单位病人统计(全部)", "BL962009", "合计"})
                EXPECT_FALSE(findText(doc, S(t)).empty()) << t;
            EXPECT_FALSE(findTextContaining(doc, S("统计时间:")).empty());
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(stats, "BtnPrint"), Qt::LeftButton);
        settle();
        // The grid as the special print's sheet, saved as .xlsx and read back.
        printing::TGridData sheetData;
        sheetData.Title = S("特约单位病人统计");
        sheetData.Grid = printing::sourceOf(*rows);
        printing::GridSheet sheet;
        ASSERT_EQ(printing::fillGridSheet(sheet, sheetData, {}).status, printing::FillResult::Status::Filled);
        const QString xlsx = workstationDir.filePath(S("tydwtj.xlsx"));
        sheet.writeXlsx(xlsx);
        const XlsxSheet back = readXlsx(xlsx);
        bool found = false;
        for (const auto& [ref, text] : back.cells)
            found = found || text == S("BL962009");
        EXPECT_TRUE(found);
    });
}

// An account patient's limit typed below a fen or past what the column holds is no number: the
// dialog says so, stays open and writes nothing.
TEST_F(ContractUnitRoad, AnAccountLimitBelowAFenOrPastTheColumnIsNoNumber)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* units = openUnits();
        ASSERT_TRUE(units);
        typeText(S("TY01"));
        press(Qt::Key_Return);
        const auto accounts = [&] { return db().queryValue(S("SELECT COUNT(*) FROM BM_JZBRB0")).toInt(); };
        const int before = accounts();
        for (const char* typed : {"0.001", "0.005", "48.50100", "1000000000000.00"}) {
            SCOPED_TRACE(typed);
            bool shown = false;
            nextModal([&](QDialog& d) {
                shown = true;
                child<QComboBox>(&d, "edFBMC00")->setCurrentIndex(0);
                child<QLineEdit>(&d, "edBRGFZH")->setText(S("GF962099"));
                child<QLineEdit>(&d, "edBRXM00")->setText(S("限额甲"));
                child<QComboBox>(&d, "edBRXB00")->setCurrentIndex(1);
                child<QLineEdit>(&d, "edJZSX00")->setText(QString::fromLatin1(typed));
                answer(ui::Answer::Ok);
                QTest::mouseClick(child<QPushButton>(&d, "BtnOK"), Qt::LeftButton);
                settle();
                EXPECT_EQ(messages().value(messages().size() - 1), S("提示|您所输入的不是数值，请重新输入！"));
                EXPECT_TRUE(d.isVisible());
                QTest::mouseClick(child<QPushButton>(&d, "BtnCancel"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(units, "btnAdd_1"), Qt::LeftButton);
            settle();
            EXPECT_TRUE(shown);
            EXPECT_EQ(accounts(), before);
        }
        units->close();
        settle();
    });
}

// The invoice ratios of contracted patients: Enter walks a new row from the invoice item to the
// ratio and the flag, then back to the item.
TEST_F(ContractUnitRoad, EnterWalksARatioRowFromItemToFlag)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FPBLWH"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FRMMZSF_TYFPBLWH"));
        auto* grid = child<QTableWidget>(w, "DBGridEh1");
        QTest::mouseClick(child<QPushButton>(w, "ToolButton1"), Qt::LeftButton);
        settle();
        const int row = grid->currentRow();
        ASSERT_GE(row, 0);
        ASSERT_EQ(grid->currentColumn(), 0);
        for (const int expected : {1, 2, 0}) {
            press(Qt::Key_Return);
            settle();
            EXPECT_EQ(grid->currentColumn(), expected);
            EXPECT_EQ(grid->currentRow(), row);
        }
        QTest::mouseClick(child<QPushButton>(w, "ToolButton4"), Qt::LeftButton);
        settle();
        w->close();
        settle();
    });
}

} // namespace
} // namespace his::test
