/*
 * Opens a template from the main window's report menu, answers its parameter dialog, checks the
 * previewed page and prints a page range, then cancels the parameters of a second run. Each
 * dialog's handler is queued with nextModal before the key or trigger that opens the dialog, and
 * the range dialog's handler is queued inside the preview's. After recordPrinting() the printed
 * documents are read from `printed`, whose size carries over from the first run to the second.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "support/PageAssert.h"
#include "templates/ui/TFrm_Tpl_Preview.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

namespace his::test {
namespace {

// A template from the report menu: its parameters asked, its pages shown, one range printed.
class PrintTemplateRoad : public Road {
protected:
    // Searches the actions below the menu bar at any depth and returns the first enabled one whose
    // text equals the caption exactly. Null means no such action or no QMainWindow, so the caller
    // asserts before use.
    QAction* templateEntry(const QString& caption) const
    {
        auto* main = qobject_cast<QMainWindow*>(mainWindow());
        if (!main)
            return nullptr;
        for (QAction* a : main->menuBar()->findChildren<QAction*>())
            if (a->text() == caption && a->isEnabled())
                return a;
        return nullptr;
    }
};

TEST_F(PrintTemplateRoad, TheReportMenuAsksTheParametersShowsThePagesAndPrintsARange)
{
    recordPrinting();
    start(loginAs(S("1001"), S("1234")), [&] {
        QAction* entry = templateEntry(S("参数示例"));
        ASSERT_TRUE(entry);
        nextModal([&](QDialog& params) {
            EXPECT_EQ(params.windowTitle(), S("参数示例_参数"));
            ASSERT_EQ(focused(), child<QLineEdit>(&params, "param_XM"));
            // The apostrophe would end a quoted literal if the text were pasted into a statement;
            // finding the name unchanged on the page shows it passed through intact.
            typeText(S("O'Brien"));
            press(Qt::Key_O, Qt::AltModifier);
        });
        nextModal([&](QDialog& window) {
            auto& preview = dynamic_cast<templates::TFrm_Tpl_Preview&>(window);
            EXPECT_EQ(window.windowTitle(), S("打印预览"));
            ASSERT_EQ(preview.document().pageCount(), 1);
            EXPECT_EQ(findText(preview.document(), S("O'Brien")).size(), 1u);
            // The department the list's first code names, found by the bound parameter.
            EXPECT_EQ(findText(preview.document(), S("门诊收费处")).size(), 2u);
            nextModal([&](QDialog& range) {
                EXPECT_EQ(range.windowTitle(), S("指定打印页码范围"));
                press(Qt::Key_G, Qt::AltModifier);
                EXPECT_TRUE(child<QRadioButton>(&range, "rbRange")->isChecked());
                child<QLineEdit>(&range, "edtRange")->setFocus();
                settle();
                // A range with no end: on this one-page document it prints one page.
                typeText(S("1-"));
                press(Qt::Key_Return);
            });
            press(Qt::Key_P, Qt::ControlModifier);
            press(Qt::Key_Escape);
        });
        entry->trigger();
        settle();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].pageCount(), 1);
        EXPECT_EQ(findText(printed[0], S("O'Brien")).size(), 1u);

        // Cancelled parameters show no pages.
        nextModal([&](QDialog&) { press(Qt::Key_Escape); });
        entry->trigger();
        settle();
        // Still the one document of the first run; a second print would make it two.
        EXPECT_EQ(printed.size(), 1u);
    });
}

} // namespace
} // namespace his::test
