#include "Road.h"

#include "charge/ui/FeeGridModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>

namespace his::test {
namespace {

class FeeRoad : public Road {
protected:
    // Today's visit of the demo's fifth patient: self-paid, nothing on the bill yet.
    QString visitNo(int n) const
    {
        return QStringLiteral("20261214%1").arg(n, 4, 10, QChar(u'0'));
    }

    // F5 in the main window, the visit's registration number, Enter on its row.
    QWidget* openVisit(const QString& regNo)
    {
        nextModal([&](QDialog& search) {
            QLineEdit* reg = clickSearchRegistrationField(search);
            ASSERT_TRUE(reg);
            ASSERT_EQ(focused(), reg);
            typeText(regNo);
            press(Qt::Key_Return);
            auto* grid = child<QTableWidget>(&search, "DBGrid1");
            ASSERT_TRUE(grid);
            ASSERT_GT(grid->rowCount(), 0) << "today's visit is not listed with the default dates";
            ASSERT_EQ(focused(), grid);
            press(Qt::Key_Return);
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        EXPECT_TRUE(fee && fee->objectName() == QLatin1String("frmMZSF_FYXX00_REG000"));
        return fee;
    }

    QTableView* grid(QWidget* fee) { return child<QTableView>(fee, "SGridSFXM00"); }
    QString cell(QWidget* fee, int row, int column)
    {
        QTableView* g = grid(fee);
        return g ? g->model()->index(row, column).data().toString() : QString();
    }
    QPoint cursor(QWidget* fee)
    {
        const QModelIndex i = grid(fee)->currentIndex();
        return {i.row(), i.column()};
    }
    QString text(QWidget* fee, const char* name)
    {
        auto* e = child<QLineEdit>(fee, name);
        return e ? e->text() : QString();
    }
    // A click on a cell of the item grid, scrolled into sight first as the operator would.
    void clickCell(QWidget* fee, int row, int column)
    {
        QTableView* g = grid(fee);
        const QModelIndex i = g->model()->index(row, column);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        settle();
    }
    // A total as the window shows it, to the fen.
    QString money(QWidget* fee, const char* name)
    {
        const auto m = his::Money::parse(text(fee, name).trimmed());
        return m ? m->toString(2) : QStringLiteral("(not a number)");
    }
    // The fifth visit with one item of 20.00 keyed in, ready for F12.
    QWidget* billOfTwenty()
    {
        QWidget* fee = openVisit(visitNo(5));
        if (!fee)
            return nullptr;
        pickFirst(QStringLiteral("dt"));
        press(Qt::Key_X);
        pickFirst(QStringLiteral("q"));
        press(Qt::Key_Z);
        EXPECT_EQ(money(fee, "edHJJE00"), QStringLiteral("20.00"));
        return fee;
    }
    // In the payment-modes dialog: a click on the first row's amount, then `typed` and Enter.
    void typeFirstAmount(QDialog& pay, const QString& typed)
    {
        auto* rows = child<QTableWidget>(&pay, "SGrid");
        ASSERT_TRUE(rows);
        settle();
        const QRect amount = rows->visualItemRect(rows->item(0, 3));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, amount.center());
        settle();
        typeText(typed);
        press(Qt::Key_Return);
    }
    // Picks the first row the picker offers for `search` (typed after the key that opened it).
    void pickFirst(const QString& more)
    {
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            ASSERT_GT(rows->rowCount(), 0) << "the picker offers nothing for what was typed";
            press(Qt::Key_Return);
        });
    }
};

using charge::FeeGridModel;

// From an empty bill: two items by pinyin through the real picker, a quantity, the department
// and doctor by the Enter walk.
TEST_F(FeeRoad, TwoItemsKeyedByPinyinWithQuantityDepartmentAndDoctor)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(5));
        ASSERT_TRUE(fee);
        QTableView* g = grid(fee);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->model()->rowCount(), 1) << "the bill starts with one empty line";
        EXPECT_EQ(focused(), g);
        EXPECT_EQ(cursor(fee), QPoint(0, 1));

        // "x" opens the item picker with the letter; "dt" narrows it to 心电图.
        pickFirst(QStringLiteral("dt"));
        press(Qt::Key_X);
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Name), QStringLiteral("心电图"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Amount), QStringLiteral("20.00"));
        EXPECT_EQ(focused(), g);
        // The registration's clinic is the default department: the cursor waits for the doctor.
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Dept), QStringLiteral("中医科"));
        EXPECT_EQ(cursor(fee), QPoint(0, FeeGridModel::Doctor));

        // The quantity: click its cell, type over it, Enter stores it and walks to the self-paid column.
        clickCell(fee, 0, FeeGridModel::Quantity);
        typeText(QStringLiteral("2"));
        press(Qt::Key_Return);
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Quantity), QStringLiteral("2"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Amount), QStringLiteral("40.00"));
        EXPECT_EQ(money(fee, "edHJJE00"), QStringLiteral("40.00"));
        EXPECT_EQ(cursor(fee), QPoint(0, FeeGridModel::SelfPaid));
        EXPECT_EQ(focused(), g);
        press(Qt::Key_Return);
        EXPECT_EQ(cursor(fee), QPoint(0, FeeGridModel::Dept));

        // Another department and the clinic's doctor by their pickers, then Enter opens the next line.
        pickFirst(QStringLiteral("yk"));
        press(Qt::Key_J);
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Dept), QStringLiteral("检验科"));
        press(Qt::Key_Return);
        EXPECT_EQ(cursor(fee), QPoint(0, FeeGridModel::Doctor));
        pickFirst(QStringLiteral("q"));
        press(Qt::Key_Z);
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Doctor), QStringLiteral("郑强"));
        press(Qt::Key_Return);
        EXPECT_EQ(g->model()->rowCount(), 2);
        EXPECT_EQ(cursor(fee), QPoint(1, FeeGridModel::Name));

        // The second item: 换药 at 12.50; the first line is kept as it was.
        pickFirst(QStringLiteral("y"));
        press(Qt::Key_H);
        EXPECT_EQ(cell(fee, 1, FeeGridModel::Name), QStringLiteral("换药"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Quantity), QStringLiteral("2"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Doctor), QStringLiteral("郑强"));
        EXPECT_EQ(money(fee, "edHJJE00"), QStringLiteral("52.50"));
    });
}

// Letters typed on while the item picker still loads reach its search (the grid underneath is
// blocked by then), and Esc in the picker leaves the cursor on the item name of the empty line.
TEST_F(FeeRoad, TheItemPickerKeepsTheLettersTypedWhileItLoadsAndEscKeepsTheItemColumn)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(5));
        ASSERT_TRUE(fee);
        QTableView* g = grid(fee);
        ASSERT_EQ(cursor(fee), QPoint(0, FeeGridModel::Name));

        // Esc: no item, the cursor stays on the name, and the next letter opens the item picker again.
        nextModal([](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), QStringLiteral("frmMZSF_ShowAllSFXMMC"));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_X);
        EXPECT_TRUE(cell(fee, 0, FeeGridModel::Name).isEmpty());
        EXPECT_EQ(cursor(fee), QPoint(0, FeeGridModel::Name));
        EXPECT_EQ(focused(), g);

        // "d" and "t" arrive at the main window while the picker opened by "x" reads its list.
        QTimer::singleShot(0, mainWindow(), [this] {
            QTest::keyClick(mainWindow()->windowHandle(), 'd');
            QTest::keyClick(mainWindow()->windowHandle(), 't');
        });
        QString searched;
        nextModal([&searched](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), QStringLiteral("frmMZSF_ShowAllSFXMMC"));
            searched = child<QLineEdit>(&picker, "edSRM")->text();
            press(Qt::Key_Return);
        });
        press(Qt::Key_X);
        EXPECT_EQ(searched, QStringLiteral("xdt"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Name), QStringLiteral("心电图"));
    });
}

// What the cashier reads: a caption without empty labels, the visiting department by its name
// and no stray boxes of hidden ids, a drug's own strength and pack size, and the doctor picker's columns
// with its department filter starting at the registration's department.
TEST_F(FeeRoad, TheWindowShowsNamesPackSizesAndTheDoctorPickersColumns)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(5));
        ASSERT_TRUE(fee);
        const QString caption = fee->windowTitle();
        EXPECT_TRUE(caption.startsWith(QStringLiteral("门诊病人费用登记 -- [姓名:"))) << caption.toStdString();
        EXPECT_FALSE(caption.contains(QStringLiteral(":、")) || caption.contains(QStringLiteral(":]"))
                     || caption.contains(QStringLiteral(": 、")))
            << caption.toStdString();
        EXPECT_EQ(text(fee, "edJZKSMC"), QStringLiteral("中医科"));
        for (const char* hidden : {"edGHKS01", "edJZKS00", "edJZYS00"})
            EXPECT_FALSE(child<QLineEdit>(fee, hidden)->isVisible()) << hidden;

        pickFirst(QStringLiteral("mxl"));
        press(Qt::Key_A);
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Name), QStringLiteral("阿莫西林胶囊"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Spec), QStringLiteral("0.25g*24粒"));
        EXPECT_EQ(cell(fee, 0, FeeGridModel::Unit), QStringLiteral("盒"));

        clickCell(fee, 0, FeeGridModel::Doctor);
        nextModal([](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("辅助输入医生信息"));
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            QStringList headings;
            for (int c = 0; c < rows->columnCount(); ++c)
                headings << rows->horizontalHeaderItem(c)->text();
            EXPECT_EQ(headings, (QStringList{QStringLiteral("胸卡号"), QStringLiteral("拼音码"), QStringLiteral("五笔码"),
                                             QStringLiteral("中文姓名"), QStringLiteral("英文姓名"), QStringLiteral("性别"),
                                             QStringLiteral("部门名称")}));
            auto* depts = child<QComboBox>(&picker, "edSFXMLB");
            ASSERT_TRUE(depts);
            EXPECT_EQ(depts->itemText(0), QStringLiteral("所有科室"));
            EXPECT_EQ(depts->currentText(), QStringLiteral("中医科"));
            ASSERT_GT(rows->rowCount(), 0);
            for (int r = 0; r < rows->rowCount(); ++r)
                EXPECT_EQ(rows->item(r, 6)->text(), QStringLiteral("中医科"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_Z);
        EXPECT_FALSE(cell(fee, 0, FeeGridModel::Doctor).isEmpty());
    });
}

// Ctrl enters a package into consecutive lines; Del removes one; Esc leaves the window and its
// frame with it.
TEST_F(FeeRoad, APackageDelAndLeavingTheWindow)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(5));
        ASSERT_TRUE(fee);
        QTableView* g = grid(fee);
        nextModal([](QDialog& package) {
            typeText(QStringLiteral("jmsyt"));
            // Enter confirms: the package's own department is filled, so the doctor is asked for.
            press(Qt::Key_Return);
            ASSERT_EQ(focused()->objectName(), QStringLiteral("edZXYS00"));
            // The doctor's look-up lists the doctors as their initials are typed; Enter takes the row.
            typeText(QStringLiteral("zq"));
            press(Qt::Key_Return);
            ASSERT_EQ(focused()->objectName(), QStringLiteral("btnSelectZHXM"));
            press(Qt::Key_Space);
        });
        press(Qt::Key_Control);
        ASSERT_EQ(g->model()->rowCount(), 3) << "the package's three items fill three consecutive lines";
        const QStringList names{cell(fee, 0, FeeGridModel::Name), cell(fee, 1, FeeGridModel::Name),
                                cell(fee, 2, FeeGridModel::Name)};
        EXPECT_EQ(names, (QStringList{QStringLiteral("静脉输液"), QStringLiteral("医用纱布"), QStringLiteral("输液器")}));
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(cell(fee, row, FeeGridModel::Dept), QStringLiteral("注射室")) << row;
            EXPECT_EQ(cell(fee, row, FeeGridModel::Doctor), QStringLiteral("郑强")) << row;
        }
        EXPECT_EQ(money(fee, "edHJJE00"), QStringLiteral("16.50"));
        EXPECT_EQ(cursor(fee), QPoint(2, FeeGridModel::Doctor));

        // Del on the second line removes it alone.
        clickCell(fee, 1, FeeGridModel::Name);
        press(Qt::Key_Delete);
        ASSERT_EQ(g->model()->rowCount(), 2);
        EXPECT_EQ(cell(fee, 1, FeeGridModel::Name), QStringLiteral("输液器"));
        EXPECT_EQ(money(fee, "edHJJE00"), QStringLiteral("13.50"));

        // Esc asks; No keeps the window, Yes closes it and leaves no empty frame.
        answer(ui::Answer::No);
        press(Qt::Key_Escape);
        EXPECT_EQ(activeChild(), fee);
        EXPECT_EQ(focused(), g);
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        EXPECT_EQ(messages().last(), QStringLiteral("退出确认|确定放弃对病人进行费用登记吗?"));
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << "a frame is left where the window was";
    });
}

// Del on an imported prescription line removes the whole prescription; 添加处方单 (End) brings
// it back through the import dialog.
TEST_F(FeeRoad, DeletingAndImportingAPrescription)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(1));
        ASSERT_TRUE(fee);
        QTableView* g = grid(fee);
        auto linesOf = [&](const QString& doc) {
            int n = 0;
            for (int row = 0; row < g->model()->rowCount(); ++row)
                n += cell(fee, row, FeeGridModel::DocNo) == doc;
            return n;
        };
        auto total = [&] {
            his::Money sum;
            for (int row = 0; row < g->model()->rowCount(); ++row)
                sum += his::Money::parse(cell(fee, row, FeeGridModel::Amount)).value_or(his::Money());
            return sum.toString(2);
        };
        int rxRow = -1;
        for (int row = 0; row < g->model()->rowCount() && rxRow < 0; ++row)
            if (cell(fee, row, FeeGridModel::DocNo).startsWith(QStringLiteral("2026")))
                rxRow = row;
        ASSERT_GE(rxRow, 0) << "the visit's prescriptions are on the bill when it opens";
        const QString rx = cell(fee, rxRow, FeeGridModel::DocNo);
        const int lines = linesOf(rx);
        const QString before = total();

        clickCell(fee, rxRow, FeeGridModel::Name);
        press(Qt::Key_Delete);
        EXPECT_EQ(linesOf(rx), 0);
        EXPECT_EQ(money(fee, "edHJJE00"), total());
        EXPECT_NE(total(), before);

        nextModal([&](QDialog& dialog) {
            auto* list = child<QTableWidget>(&dialog, "DBGridEh1");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->rowCount(), 1) << "only the prescription no longer on the bill is offered";
            auto* all = child<QPushButton>(&dialog, "btnAll");
            ASSERT_TRUE(all && all->isEnabled());
            QTest::mouseClick(all, Qt::LeftButton);
        });
        press(Qt::Key_End);
        EXPECT_EQ(linesOf(rx), lines);
        EXPECT_EQ(total(), before);
        EXPECT_EQ(money(fee, "edHJJE00"), before);
    });
}

// A visit loaded with open lines shows the grid's total; Enter in 门诊号 keeps the patient; the
// invoice number takes digits only.
TEST_F(FeeRoad, LoadedVisitTotalsTheRegistrationNumberAndTheInvoiceNumber)
{
    // The cashier types the invoice number when the books do not give it.
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("UPDATE XT_XTCS00 SET VALUE0 = '0' WHERE NAME00 = 'SF_PJHSC0'"));
        save.commit();
    }
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(1));
        ASSERT_TRUE(fee);
        QTableView* g = grid(fee);
        his::Money sum;
        for (int row = 0; row < g->model()->rowCount(); ++row)
            sum += his::Money::parse(cell(fee, row, FeeGridModel::Amount)).value_or(his::Money());
        EXPECT_GT(sum, his::Money());
        EXPECT_EQ(money(fee, "edHJJE00"), sum.toString(2));

        const QString name = text(fee, "edBRXM001");
        ASSERT_FALSE(name.isEmpty());
        auto* reg = child<QLineEdit>(fee, "edMZH000");
        QTest::mouseClick(reg, Qt::LeftButton);
        settle();
        press(Qt::Key_Return);
        EXPECT_EQ(text(fee, "edBRXM001"), name) << "Enter in 门诊号 blanked the patient";
        EXPECT_EQ(text(fee, "edMZH000"), visitNo(1));
        EXPECT_EQ(money(fee, "edHJJE00"), sum.toString(2));

        auto* invoice = child<QLineEdit>(fee, "edFPXH00");
        QTest::mouseClick(invoice, Qt::LeftButton);
        settle();
        invoice->selectAll();
        typeText(QStringLiteral("12a-3"));
        EXPECT_EQ(invoice->text(), QStringLiteral("123"));
    });
}

// F12 on a self-paid bill: the payment-modes dialog takes the cash, the charge is booked on the
// cashier's invoice book and the window closes; Yes to the next patient opens the fee search.
TEST_F(FeeRoad, F12ChargesTheBillThroughThePaymentDialog)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* fee = openVisit(visitNo(5));
        ASSERT_TRUE(fee);
        pickFirst(QStringLiteral("dt"));
        press(Qt::Key_X);
        pickFirst(QStringLiteral("q"));
        press(Qt::Key_Z);
        ASSERT_EQ(cell(fee, 0, FeeGridModel::Doctor), QStringLiteral("郑强"));
        ASSERT_EQ(money(fee, "edHJJE00"), QStringLiteral("20.00"));
        const QString bookBefore = db().queryValue(QStringLiteral("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString();
        EXPECT_EQ(text(fee, "edFPXH00"), bookBefore) << "the window shows the book's next number";

        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), QStringLiteral("frmMZSF_CASHZF"));
            auto* due = child<QLineEdit>(&pay, "edYFJE00");
            ASSERT_TRUE(due);
            EXPECT_EQ(due->text(), QStringLiteral("20.00"));
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->item(0, 1)->text(), QStringLiteral("现金"));
            // The first row holds the cash: a click on 确定, and the received total is confirmed.
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        // Ready the invoice paper, it prints; then Yes to the next patient.
        answer(ui::Answer::Ok);
        answer(ui::Answer::Yes);
        nextModal([&](QDialog& search) {
            EXPECT_EQ(search.objectName(), QStringLiteral("frmMZSF_FYXX00_Search"));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_F12);
        settle();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << "the fee window stays open after the charge";
        const QStringList shown = messages();
        EXPECT_TRUE(shown.contains(QStringLiteral("提示|病人费用登记成功! 是否继续对其它病人进行收费登记吗?"))) << shown.join(u'\n').toStdString();

        // The bill on the cashier's next invoice number, paid in cash.
        db::Connection& c = db();
        const db::ResultSet bill = c.query(QStringLiteral("SELECT j.HJJE00, j.BRID00 FROM SF_JZB000 j "
                                                          "JOIN SF_PJSYQK p ON p.PJH000 = j.PJH000 WHERE p.PJXH00 = :no"),
                                           {{QStringLiteral("no"), bookBefore}});
        ASSERT_EQ(bill.size(), 1);
        EXPECT_EQ(bill.first().money(u"HJJE00").toString(2), QStringLiteral("20.00"));
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT SUM(ZFJE00) FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'")).toMoney().toString(2), QStringLiteral("20.00"));
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString(),
                  QString::number(bookBefore.toLongLong() + 1).rightJustified(bookBefore.size(), u'0'));

        // The invoice just printed is in the reprint list, by its id, today, printed by her.
        const qint64 invoiceId =
            c.queryValue(QStringLiteral("SELECT PJH000 FROM SF_PJSYQK WHERE PLBH00 = '1' AND PJXH00 = :no"), {{QStringLiteral("no"), bookBefore}})
                .toInt();
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT SFDY00 || '/' || CAST(CZY000 AS TEXT) FROM SF_PJSYQK WHERE PJH000 = :id"),
                               {{QStringLiteral("id"), invoiceId}})
                      .toString(),
                  QStringLiteral("Y/1001"));
        click(QStringLiteral("Action_FY_FP"));
        QWidget* reprint = activeChild();
        ASSERT_TRUE(reprint && reprint->objectName() == QLatin1String("frmMZSF_FPPrint"));
        child<QLineEdit>(reprint, "edJZDH00")->setFocus();
        typeText(QString::number(invoiceId));
        press(Qt::Key_Return);
        settle();
        auto* listed = child<QTableView>(reprint, "DBGrid1");
        ASSERT_EQ(listed->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(listed->model()->index(0, 1).data().toString(), bookBefore);
    });
}

// The cashier clicks the cash row's amount once and types what the patient handed over: the
// typing replaces the amount, Enter recomputes the received total and the change, and the change
// is booked with the payment.
TEST_F(FeeRoad, F12TypedAmountReceivedGivesTheChange)
{
    QStringList warnings;
    static QStringList* captured = nullptr;
    captured = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (captured)
            captured->append(text);
    });
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        ASSERT_TRUE(billOfTwenty());
        nextModal([&](QDialog& pay) {
            typeFirstAmount(pay, QStringLiteral("100"));
            EXPECT_EQ(child<QTableWidget>(&pay, "SGrid")->item(0, 3)->text(), QStringLiteral("100"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edHJSSJE")->text(), QStringLiteral("100.00"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edZHJE00")->text(), QStringLiteral("80.00"));
            confirmPayment(pay);
        });
        // The received total confirmed, the invoice paper readied, No to the next patient.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        press(Qt::Key_F12);
        settle();
        const db::ResultSet paid = db().query(QStringLiteral("SELECT ZFJE00, ZHHBJE FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'"));
        ASSERT_EQ(paid.size(), 1);
        EXPECT_EQ(paid.first().money(u"ZFJE00").toString(2), QStringLiteral("100.00"));
        EXPECT_EQ(paid.first().money(u"ZHHBJE").toString(2), QStringLiteral("80.00"));
    });
    qInstallMessageHandler(previous);
    captured = nullptr;
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("commitData"))) << w.toStdString();
}

// An amount with a third decimal typed in the payment-modes dialog is no amount: the dialog says
// so, empties the cell and books nothing of it; the amount typed again in fen is booked.
TEST_F(FeeRoad, F12AnAmountWithAThirdDecimalIsRefused)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        ASSERT_TRUE(billOfTwenty());
        nextModal([&](QDialog& pay) {
            typeFirstAmount(pay, QStringLiteral("48.50100"));
            EXPECT_EQ(messages().count(QStringLiteral("提示|系统要求输入的是数值,请重新输入!")), 1) << messages().join(u'\n').toStdString();
            EXPECT_EQ(child<QTableWidget>(&pay, "SGrid")->item(0, 3)->text(), QString());
            EXPECT_EQ(child<QLineEdit>(&pay, "edHJSSJE")->text(), QStringLiteral("0.00"));
            typeFirstAmount(pay, QStringLiteral("48.50"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edHJSSJE")->text(), QStringLiteral("48.50"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edZHJE00")->text(), QStringLiteral("28.50"));
            confirmPayment(pay);
        });
        // The refusal read, the received total confirmed, the invoice paper readied, No to the next patient.
        answer(ui::Answer::Ok);
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        press(Qt::Key_F12);
        settle();
        const db::ResultSet paid =
            db().query(QStringLiteral("SELECT ZFJE00, WBJE00 FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'"));
        ASSERT_EQ(paid.size(), 1);
        EXPECT_EQ(paid.first().money(u"ZFJE00").toString(4), QStringLiteral("48.5000"));
        EXPECT_EQ(paid.first().money(u"WBJE00").toString(4), QStringLiteral("48.5000"));
    });
}

// The cashier charges a bill (its invoice prints) and opens F5 again: the second fee window shows
// the face, size and width of the first. The face names the windows use are taken away first, as
// in a process that has printed nothing yet.
TEST_F(FeeRoad, TheSecondF5LooksLikeTheFirstAfterAnInvoicePrinted)
{
    QFont::removeSubstitutions(QStringLiteral("宋体"));
    struct Look {
        QString family;
        double points = 0;
        int width = 0;
        bool operator==(const Look&) const = default;
    };
    const auto lookOf = [](QWidget* fee) {
        const QFontInfo face(fee->font());
        QWidget* frame = fee->parentWidget();
        return Look{face.family(), face.pointSizeF(), frame ? frame->width() : fee->width()};
    };
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* first = billOfTwenty();
        ASSERT_TRUE(first);
        const Look before = lookOf(first);
        const QString printedSql = QStringLiteral("SELECT COUNT(*) FROM SF_PJSYQK WHERE SFDY00 = 'Y'");
        const int printedBefore = db().queryValue(printedSql).toInt();
        nextModal([&](QDialog& pay) { confirmPayment(pay); });
        // The received total confirmed, the invoice paper readied, No to the next patient.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        press(Qt::Key_F12);
        settle();
        ASSERT_EQ(db().queryValue(printedSql).toInt(), printedBefore + 1) << "the invoice was printed";
        ASSERT_TRUE(mdi()->subWindowList().isEmpty());

        QWidget* second = openVisit(visitNo(6));
        ASSERT_TRUE(second);
        const Look after = lookOf(second);
        EXPECT_EQ(after.family, before.family);
        EXPECT_EQ(after.points, before.points);
        EXPECT_EQ(after.width, before.width);
    });
}

} // namespace
} // namespace his::test
