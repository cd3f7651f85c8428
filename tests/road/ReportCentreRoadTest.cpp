/*
 * Walks the report centre from its menu entry to the finished pages: a report is picked in the
 * tree, its parameters are passed with Enter, and the document in the preview is inspected. The
 * first report's total is checked against the database; the second is also exported and its
 * spreadsheet compared with the previewed text. Dialogs open during the key press that asks for
 * them, so each handler is set with nextModal beforehand, and the save dialog's handler is set
 * inside the preview's.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace his::test {
namespace {

// The report centre walked by keys as 李华, who holds two of the demo's three reports: the
// registrations of today for 马强 with the pre-processing count, then the registrations per
// department through the report procedure.
class ReportCentreRoad : public Road {
protected:
    // Returns the first action with the report centre's caption found in the main window's menus.
    // A hidden or disabled entry is passed over like a missing one, so null means the user cannot
    // choose it and callers must check before triggering.
    QAction* reportCentreEntry() const
    {
        for (QMenu* m : mainWindow()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->text() == S("集成报表") && a->isVisible() && a->isEnabled())
                    return a;
        return nullptr;
    }
    // Replaces the whole content: the keys go to the focused widget, hence setFocus first, and
    // Ctrl+A with Backspace removes any text already there, which would otherwise remain beside
    // the typed one.
    static void typeInto(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        typeText(text);
    }
};

TEST_F(ReportCentreRoad, PickAReportFillItsParametersAndSeeItsRows)
{
    start(loginAs(S("1002"), S("abcd")), [&] {
        QAction* entry = reportCentreEntry();
        ASSERT_TRUE(entry);
        entry->trigger();
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("FrmBB_FORM")) << (w ? w->objectName().toStdString() : "none");
        auto* tree = child<QTreeWidget>(w, "Treereport");
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* group = tree->topLevelItem(0);
        EXPECT_EQ(group->text(0), S("门诊统计"));
        // The count is asserted before the children are read, since child returns null for an
        // index out of range.
        ASSERT_EQ(group->childCount(), 2);   // the third report is not held
        EXPECT_EQ(group->child(0)->text(0), S("门诊挂号明细"));
        EXPECT_EQ(group->child(1)->text(0), S("科室挂号人次统计"));

        // The group opens with Enter; the first report is chosen with Enter and its first
        // parameter takes the focus.
        tree->setFocus();
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        settle();
        // Only an expanded group lets the next Down reach its first report.
        ASSERT_TRUE(group->isExpanded());
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        settle();
        ASSERT_TRUE(child<QPushButton>(w, "btnOK")->isEnabled());
        ASSERT_EQ(focused(), child<QLineEdit>(w, "param1"));
        typeText(S("马强"));
        press(Qt::Key_Return);   // the start date (today)
        press(Qt::Key_Return);   // the end date (today)
        press(Qt::Key_Return);   // the least fee, left empty
        press(Qt::Key_Return);   // 确定
        // The Enter that runs the report is sent only after the preview handler is set, so the
        // focus must already rest on the button.
        ASSERT_EQ(focused(), child<QPushButton>(w, "btnOK"));
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& d = p->view().document();
            for (const char* t : {"门诊挂号明细", "马强", "制表:李华"})
                EXPECT_FALSE(findTextContaining(d, S(t)).empty()) << t;
            // The expected total is read from the table, not fixed, and uses the server's date for
            // today. A count of 3 would have to appear as 本期挂号共3人次.
            const QString count = db().queryValue(S("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHRQ00 = :d AND THBZ00 <> '0'"),
                                                  {{S("d"), db().serverNow().date().toString(S("yyyyMMdd"))}})
                                      .toString();
            EXPECT_FALSE(findText(d, S("本期挂号共") + count + S("人次")).empty()) << count.toStdString();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        settle();
        // Failures are reported as messages, so the whole list is searched, not just its last
        // entry.
        for (const char* failure : {"sql语句出错", "预处理过程执行失败", "请输入正确的值!"})
            EXPECT_FALSE(messages().join(u'\n').contains(S(failure))) << messages().join(u'\n').toStdString();

        // The procedure report: back to the tree, the next report, its two dates, 确定.
        tree->setFocus();
        // The tree still stands on the first report, so one Down reaches the second.
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(child<QWidget>(w, "GroupBox1")->property("title").toString(), S("科室挂号人次统计"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        // This report has two parameters, so two Enters reach the button where the first report
        // took four.
        ASSERT_EQ(focused(), child<QPushButton>(w, "btnOK"));
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& d = p->view().document();
            EXPECT_FALSE(findText(d, S("科室挂号人次统计")).empty());
            EXPECT_FALSE(findTextContaining(d, S("合计")).empty());

            // 导出(&E): the shown pages go to the spreadsheet file named in the save dialog.
            QTemporaryDir dir;
            // The temporary folder is deleted when this handler ends, so the file has to be read
            // before then.
            const QString path = dir.filePath(S("科室挂号人次.xlsx"));
            nextModal([&](QDialog& save) {
                auto* files = qobject_cast<QFileDialog*>(&save);
                ASSERT_TRUE(files);
                // fileNameEdit is the name edit of Qt's own file dialog; a native dialog would
                // offer no such child.
                auto* name = files->findChild<QLineEdit*>(S("fileNameEdit"));
                ASSERT_TRUE(name);
                typeInto(name, path);
                press(Qt::Key_Return);
            });
            // Answers the message that follows the export, whose text ends with the path of the
            // file.
            answer(ui::Answer::Ok);
            press(Qt::Key_E, Qt::AltModifier);
            settle();
            ASSERT_TRUE(QFile::exists(path)) << messages().join(u'\n').toStdString();
            EXPECT_TRUE(messages().last().endsWith(path)) << messages().join(u'\n').toStdString();
            const XlsxSheet sheet = readXlsx(path);
            QStringList cells;
            for (const auto& [ref, text] : sheet.cells)
                cells << text;
            // Cell positions are dropped and the texts joined, so the comparison below proves that
            // each non-blank text arrived, not where. A text that is part of a longer cell also
            // counts.
            const QString all = cells.join(u'|');
            for (const report::Page& page : d.pages)
                for (const report::TextItem* t : page.texts())
                    if (!t->text.trimmed().isEmpty()) {
                        EXPECT_TRUE(all.contains(t->text)) << t->text.toStdString();
                    }
            // Breaks stand between pages: three pages need two, a single page none.
            EXPECT_EQ(int(sheet.pageBreaks.size()), d.pageCount() - 1);
            // Closes the preview, so that the Enter press that opened it can return.
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        settle();
        // Checked again because the procedure report ran after the first check.
        for (const char* failure : {"sql语句出错", "预处理过程执行失败", "请输入正确的值!"})
            EXPECT_FALSE(messages().join(u'\n').contains(S(failure))) << messages().join(u'\n').toStdString();
    });
}

} // namespace
} // namespace his::test
