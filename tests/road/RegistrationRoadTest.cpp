/*
 * Drives the registration office's windows with mouse and keys and checks what they show and save.
 * The first test goes from a new registration class to today's doctor tables and on to the picker
 * that offers them; the second adds a surcharge through a dialog with two pickers inside it. Both
 * run in a callback given to start() with a login. Replies and dialog handlers are queued with
 * answer() and nextModal() before the key or click that needs them, so a handler's code runs later
 * than the lines right below it.
 */
#include "Road.h"

#include "platform/registry/Registry.h"
#include "registration/ui/TfrmMZSF_ShowGHHB.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// Adds nothing to Road; it gives the tests here a suite name of their own.
class RegistrationRoad : public Road {};

// Reads one column top to bottom from the model rather than the view, so rows scrolled out of
// sight count too and `col` is the model's number, hidden columns included. A null grid gives an
// empty list, which makes the caller's comparison fail instead of crashing.
QStringList column(QTableView* grid, int col)
{
    QStringList out;
    if (!grid)
        return out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

// The registration office keeps a class, regenerates today's number tables from the schedule and
// the picker lists what a registration may take now.
TEST_F(RegistrationRoad, AClassTheNumberTablesAndThePicker)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        // A new class: its codes come from its name on Enter.
        click(QStringLiteral("Action_ZD_GHLB"));
        QWidget* classes = activeChild();
        ASSERT_TRUE(classes && classes->objectName() == QLatin1String("frmMZSF_GHLB00"));
        auto* classGrid = child<QTableView>(classes, "DBGrid1");
        ASSERT_TRUE(classGrid);
        const int before = classGrid->model()->rowCount();
        QTest::mouseClick(child<QPushButton>(classes, "btnAdd"), Qt::LeftButton);
        settle();
        ASSERT_EQ(focused(), child<QLineEdit>(classes, "edLBMC00"));
        typeText(QStringLiteral("专家门诊二"));
        press(Qt::Key_Return);
        // One letter for each character: 专家门诊二 gives Z, J, M, Z, E by pinyin, and the name below
        // ending in 三 gives ZJMZS.
        EXPECT_EQ(child<QLineEdit>(classes, "edPY0000")->text(), QStringLiteral("ZJMZE"));
        EXPECT_EQ(child<QLineEdit>(classes, "edWB0000")->text(), QStringLiteral("FPUYF"));
        QTest::mouseClick(child<QPushButton>(classes, "btnSave"), Qt::LeftButton);
        settle();
        ASSERT_EQ(classGrid->model()->rowCount(), before + 1);
        EXPECT_EQ(column(classGrid, 0).last(), QStringLiteral("专家门诊二"));

        // Saved straight after the name, without its Enter: the codes still come from the name.
        QTest::mouseClick(child<QPushButton>(classes, "btnAdd"), Qt::LeftButton);
        settle();
        typeText(QStringLiteral("专家门诊三"));
        QTest::mouseClick(child<QPushButton>(classes, "btnSave"), Qt::LeftButton);
        settle();
        const db::ResultSet saved = db().query(QStringLiteral("SELECT PY0000, WB0000 FROM BM_GHLBB0 WHERE LBMC00 = '专家门诊三'"));
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.first().str(u"PY0000").trimmed(), QStringLiteral("ZJMZS"));
        EXPECT_FALSE(saved.first().str(u"WB0000").trimmed().isEmpty());
        classes->close();
        settle();

        // Generating today again adds nothing and lists today's tables.
        click(QStringLiteral("Action_GH_YSHB"));
        QWidget* tables = activeChild();
        ASSERT_TRUE(tables && tables->objectName() == QLatin1String("frmMZSF_YSGHHB"));
        auto* grid = child<QTableView>(tables, "DBGrid1");
        ASSERT_TRUE(grid);
        // The handler has to be queued before btnRegenerate is clicked, and the answer inside it
        // before BitBtn1, since a modal dialog or message holds up the code that opened it.
        nextModal([&](QDialog& generate) {
            EXPECT_EQ(generate.windowTitle(), QStringLiteral("生成医生挂号号表"));
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&generate, "BitBtn1"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(tables, "btnRegenerate"), Qt::LeftButton);
        settle();
        // A recorded message reads title|text; section() from field 1 keeps what follows the first
        // bar.
        EXPECT_EQ(messages().last().section(QLatin1Char('|'), 1), QStringLiteral("恭喜,挂号号表操作成功!"));
        const QStringList doctors = column(grid, 4);
        EXPECT_EQ(doctors.size(), 4) << doctors.join(u',').toStdString();
        EXPECT_TRUE(doctors.contains(QStringLiteral("陈立")));
        // The demo's stopped table is drawn red.
        const int stopped = int(doctors.indexOf(QStringLiteral("周静")));
        // indexOf() gives -1 for a missing name, and a row of -1 would read no colour at all.
        ASSERT_GE(stopped, 0);
        EXPECT_EQ(grid->model()->index(stopped, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        tables->close();
        settle();

        // The picker lists what is open now: not the stopped table, the night clinic already.
        const auto* make = registry().findWindow(QStringLiteral("TfrmMZSF_ShowGHHB"));
        ASSERT_TRUE(make);
        // The window has both a parent and an owner here: when the unique_ptr deletes it at the
        // end of the lambda, Qt takes it off the parent's list, so it isn't deleted twice.
        std::unique_ptr<QWidget> window((*make)(mainWindow()));
        auto* picker = qobject_cast<registration::TfrmMZSF_ShowGHHB*>(window.get());
        ASSERT_TRUE(picker);
        picker->MinEndTime = QStringLiteral("09:30:00");
        picker->SetMode(QStringLiteral("0"));
        auto* pickerGrid = child<QTableView>(picker, "DBGrid1");
        // The comparison is exact in order and number: 陈立 has one open table, 刘洋 two, and 周静's
        // stopped one is missing.
        EXPECT_EQ(column(pickerGrid, 3), (QStringList{QStringLiteral("陈立"), QStringLiteral("刘洋"), QStringLiteral("刘洋")}));
        nextModal([&](QDialog& dialog) {
            ASSERT_EQ(focused(), child<QLineEdit>(&dialog, "edSRM"));
            typeText(QStringLiteral("CL"));
            EXPECT_EQ(column(pickerGrid, 3), QStringList{QStringLiteral("陈立")});
            press(Qt::Key_Return);
        });
        EXPECT_EQ(ui::runModal(*picker), int(QDialog::Accepted));
        ASSERT_TRUE(picker->current());
        EXPECT_EQ(picker->current()->integer(u"GHYSBH"), 3001);
        EXPECT_EQ(picker->current()->str(u"GHLBMC"), QStringLiteral("普通门诊"));
    });
}

// A return-visit surcharge for one department is added by keys and the list shows it.
TEST_F(RegistrationRoad, ASurchargeAddedByKeys)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        click(QStringLiteral("Action_ZD_FJGHF"));
        QWidget* list = activeChild();
        ASSERT_TRUE(list && list->objectName() == QLatin1String("frmMZSF_GHFJF0"));
        auto* grid = child<QTableView>(list, "DBGrid1");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->model()->rowCount(), 0);
        press(Qt::Key_R, Qt::AltModifier);
        settle();
        // Counted after Alt+R has filled the list, so that before + 1 below measures the added
        // surcharge alone.
        const int before = grid->model()->rowCount();
        ASSERT_GE(before, 1);

        // Runs only when Alt+A below opens the dialog. Each picker inside gets its own handler
        // just ahead of the key that opens it, Space for the department and Z for the item.
        nextModal([&](QDialog& edit) {
            EXPECT_EQ(edit.windowTitle(), QStringLiteral("门诊挂号附加费->添加"));
            // Visit kind: the second entry; Enter on to the class, kept as offered.
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            nextModal([&](QDialog& departments) {
                EXPECT_EQ(departments.objectName(), QStringLiteral("frmMZSF_ShowBMMC"));
                typeText(QStringLiteral("WKMZ"));
                press(Qt::Key_Return);
            });
            press(Qt::Key_Space);
            settle();
            EXPECT_EQ(child<QLineEdit>(&edit, "edBMMC00")->text(), QStringLiteral("外科门诊"));
            press(Qt::Key_Return);
            nextModal([&](QDialog& items) {
                EXPECT_EQ(items.objectName(), QStringLiteral("frmMZSF_ShowAllSFXMMC"));
                typeText(QStringLiteral("ZCF"));
                press(Qt::Key_Return);
            });
            press(Qt::Key_Z);
            settle();
            EXPECT_TRUE(child<QLineEdit>(&edit, "edXMMC00")->text().endsWith(QStringLiteral("诊查费")));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), before + 1);
        const QStringList kinds = column(grid, 0);
        // The new row is looked up by its department, as its place in the list isn't presumed; 复诊
        // is then the entry that the one Key_Down chose.
        const int added = int(column(grid, 2).indexOf(QStringLiteral("外科门诊")));
        ASSERT_GE(added, 0);
        EXPECT_EQ(kinds.at(added), QStringLiteral("复诊"));
        list->close();
        settle();
    });
}

} // namespace
} // namespace his::test
