/*
 * Takes a student list from a spreadsheet file into the patient table, then moves the imported
 * patients to another fee class, all through the window's own controls. The second page's query
 * works on the rows the first page's import stored, so the order of the steps matters. Results are
 * checked both in the widgets and in the database.
 */
#include "Road.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// The demo's student list imported as graduates at the import fee class, then listed and switched
// to self-pay.
class PersonImportRoad : public Road {
protected:
    // Works for push buttons and radio buttons alike through their common base class. A failed
    // ASSERT here leaves only this helper: the test is marked failed but goes on with its next
    // step.
    static void pressButton(QWidget* w, const char* name)
    {
        auto* b = child<QAbstractButton>(w, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // Gives the value as text, so even a COUNT is compared with a string such as "2".
    QString value(const char* sql) { return db().queryValue(S(sql)).toString(); }
};

TEST_F(PersonImportRoad, AStudentListBecomesPatientsOfTheImportClass)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_RYXXDRGL"));
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZYS_RYXXDRGL")) << messages().join(u'\n').toStdString();
        auto* pages = child<QTabWidget>(w, "PageControl1");
        EXPECT_EQ(pages->currentIndex(), 1) << "it opens on the patient page";
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
        settle();
        ASSERT_EQ(pages->currentIndex(), 0);

        const QString list = QDir(workstationDir.path()).filePath(S("学生信息.xls"));
        // Queued first because the file dialog is modal and holds up the button press until it
        // closes. The field name fileNameEdit belongs to Qt's own file dialog; a native one has no
        // such child.
        nextModal([&](QDialog& open) {
            auto* files = qobject_cast<QFileDialog*>(&open);
            ASSERT_TRUE(files);
            // The file name typed into the dialog's own name field, then Enter.
            auto* name = child<QLineEdit>(files, "fileNameEdit");
            ASSERT_TRUE(name);
            name->setFocus();
            name->selectAll();
            typeText(list);
            press(Qt::Key_Return);
        });
        pressButton(w, "btnTBtnSearch");
        EXPECT_EQ(child<QTableView>(w, "dbgrdh1")->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(child<QPushButton>(w, "btnDataClose")->isEnabled());
        pressButton(w, "rbGraduate");
        EXPECT_EQ(child<QLabel>(w, "pnlFBXX")->text(), S("导入人员：研究生  导入费别：公费(2)"));

        // Yes goes to the import question and Ok to the closing report, so they are queued in that
        // order before the button is pressed.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        pressButton(w, "btnDRSJ");
        const QString shown = messages().join(u'\n');
        EXPECT_TRUE(shown.contains(S("是否要将以下“研究生”数据导入病人信息表中？"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(S("数据导入完毕！请核对\n以下行未导入:\n第4行: 学号为空"))) << shown.toStdString();
        EXPECT_EQ(value("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRBLH0 = 'N2026001' AND FBBH00 = 2"), S("林学一"));
        EXPECT_EQ(value("SELECT BRCSRQ FROM BM_BRXXB0 WHERE BRBLH0 = 'N2026002'"), S("200706"));

        // The patient page: today's imports, then all of them to self-pay.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
        settle();
        // Both ends of the range count: from N2026001 to N2026002 gives two rows.
        child<QLineEdit>(w, "edtBLHFrom")->setFocus();
        typeText(S("N2026001"));
        child<QLineEdit>(w, "edtBLHEnd")->setFocus();
        typeText(S("N2026002"));
        pressButton(w, "btnCX");
        auto* grid = child<QTableView>(w, "dbgrdhBM_BRXXB0");
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLabel>(w, "lblFooter")->text(), S("总计：2"));
        pressButton(w, "btnXGFB");
        // The radio button pressed next needs this panel open, since a hidden widget can't take
        // the focus and the Space key.
        ASSERT_TRUE(child<QWidget>(w, "rzpnlXGFB")->isVisible());
        pressButton(w, "rbToSelfPay");
        answer(ui::Answer::Yes);
        pressButton(w, "btn6");
        // Both columns must have changed on both rows; a patient missed by the switch would bring
        // the count below 2.
        EXPECT_EQ(value("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 IN ('N2026001', 'N2026002') AND FBBH00 = 1 AND YBLB00 = '0'"),
                  S("2"))
            << messages().join(u'\n').toStdString();
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
