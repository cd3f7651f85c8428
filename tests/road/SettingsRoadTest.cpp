/*
 * Works through the settings dialogs, the SQL console and the dictionary windows by keys and
 * clicks, then checks where the entries end up: in the operator's stored parameters, in the
 * session's shared values, in windows already open, in the dictionary tables and in list prints. A
 * modal dialog is served by a handler queued with nextModal before the command that opens it; the
 * handler works the dialog, and the checks after the command run once it has closed. The fixture
 * swaps the lists of input methods and printers for fixed ones, so results do not depend on the
 * machine.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "settings/ui/WorkstationLists.h"
#include "widgets/ui/TInputEditBDE.h"
#include "support/PageAssert.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <functional>

namespace his::test {
namespace {

// "系统参数设置", the papers, the printers and "辅助工具..." from the main window's commands.
class SettingsRoad : public Road {
protected:
    // Both lists are replaced after the base set-up and before any test opens a window, so the
    // dialogs see exactly two input methods and two printers.
    void SetUp() override
    {
        Road::SetUp();
        settings::setInstalledInputMethods([] { return QStringList{S("搜狗拼音"), S("五笔输入法")}; });
        settings::setInstalledPrinters([] { return QStringList{S("HP LaserJet"), S("Epson LQ")}; });
    }
    // The lists are set through free functions and so outlive the fixture object. They are emptied
    // here, or later tests in the same process would still see these names.
    void TearDown() override
    {
        settings::setInstalledInputMethods({});
        settings::setInstalledPrinters({});
        Road::TearDown();
    }
    // Reads one parameter of operator 1001 straight from the database, going from the login number
    // to the employee's key. It shows what was saved, apart from what the session holds in memory.
    QString stored(const char* name)
    {
        return db().queryValue(S("SELECT VALUE0 FROM XT_YHCS00 WHERE NAME00 = :n AND YGBH00 = "
                                 "(SELECT YGBH00 FROM BM_YGBM00 WHERE XKH000 = '1001')"),
                               {{S("n"), S(name)}})
            .toString();
    }
    // An action of the main window that no menu entry carries, triggered as its key or button would.
    void trigger(const char* name)
    {
        // Several actions may carry the same name, so the first enabled one is taken and the loop
        // ends there. Qt ignores a trigger on a disabled action, which would otherwise pass
        // unnoticed; finding none is recorded as a failure, but the test goes on.
        for (QAction* a : mainWindow()->findChildren<QAction*>(S(name)))
            if (a->isEnabled()) {
                a->trigger();
                settle();
                return;
            }
        ADD_FAILURE() << "no enabled action " << name;
    }
    // A check box or radio button clicked on its box, as the operator's mouse would.
    static void tick(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        // Qt reacts only to clicks on the box and its label, and the widget may be much wider than
        // both. A point 6 pixels from the left at half height hits the box, where the default
        // click in the middle could miss.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // The preview's pages of a list print.
    report::Document previewOf(const std::function<void()>& trigger)
    {
        // The handler is queued before the trigger, and the document is copied out before Escape
        // closes the preview. If the preview is not the expected dialog, the result stays a
        // default document, which the page checks of the caller then have to catch.
        report::Document d;
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            d = p->view().document();
            press(Qt::Key_Escape);
        });
        trigger();
        return d;
    }
    // A list print's page model: the title on the first page, each page numbered of the count.
    static void expectListPages(const report::Document& doc, const QString& title)
    {
        // Pages count from zero, so the first title found must be on page 0. The qrlbZGYS text on
        // every page must give the total, not the page's own number: in a print of three pages
        // each one shows 3.
        ASSERT_GE(doc.pageCount(), 1);
        const auto titles = findTextContaining(doc, title);
        ASSERT_FALSE(titles.empty()) << title.toStdString();
        EXPECT_EQ(titles[0].page, 0);
        for (const report::Page& page : doc.pages) {
            const report::TextItem* count = textNamed(page, S("qrlbZGYS"));
            ASSERT_TRUE(count);
            EXPECT_EQ(count->text, QString::number(doc.pageCount()));
        }
    }
    // Joins the trimmed cells of a row with bars, as in "a|b|c", so a test can look for a value
    // without knowing its column.
    static QString rowText(QTableView* grid, int row)
    {
        QStringList cells;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            cells << grid->model()->index(row, c).data().toString().trimmed();
        return cells.join(u'|');
    }
    // Needs an editable combo box, since lineEdit() is null for others. The old text is selected
    // first, so that the typed text replaces it and is not added to it.
    static void chooseText(QComboBox* box, const QString& text)
    {
        box->setFocus();
        box->lineEdit()->selectAll();
        typeText(text);
    }
};

TEST_F(SettingsRoad, TheOperatorsSettingsActAtOnceInTheOpenWindows)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_TJ_SFYJKCX"));
        // QPointer turns null when the window is destroyed. The check after the dialog closes thus
        // shows that the window is still there before the plain lookup pointers collected below
        // are used again.
        QPointer<QWidget> open = activeChild();
        ASSERT_TRUE(open);
        const auto lookups = open->findChildren<widgets::TInputEditBDE*>();
        ASSERT_FALSE(lookups.isEmpty());

        // Both values are put into the session before the dialog opens, so the checks inside show
        // how it presents existing settings.
        session::chargeParameters.slips.handInSlipFormat = S("1");
        session::chargeParameters.operatorLookup.lookupMatchMode = S("X");
        nextModal([&](QDialog& w) {
            EXPECT_EQ(w.windowTitle(), S("系统参数设置"));
            // A stored format "1" shows as the new format; clicking it gives "2" at once.
            EXPECT_TRUE(child<QRadioButton>(&w, "ckNewGS")->isChecked());
            tick(child<QRadioButton>(&w, "ckNewGS"));
            EXPECT_EQ(session::chargeParameters.slips.handInSlipFormat, S("2"));
            // The same match mode appears in three forms: X in the session and the stored
            // parameter, 完全模糊匹配 in the box, and pvWQPP in the lookup fields.
            EXPECT_EQ(child<QComboBox>(&w, "edPPFX00")->currentText(), S("完全模糊匹配"));
            // A method that is not installed is refused.
            chooseText(child<QComboBox>(&w, "edInputMethodType"), S("名称"));
            chooseText(child<QComboBox>(&w, "edInputMethod"), S("微软拼音"));
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
            // The message list keeps earlier entries, so the latest one is examined. The dialog
            // must stay open after a refusal, as the handler goes on to correct the entry.
            EXPECT_TRUE(messages().last().contains(S("您所选择的汉字输入法不是有效的输入法,请重新输入!")));
            EXPECT_TRUE(w.isVisible());
            // The blanks around the name do not stop it from matching the installed method, and
            // they are stored just as typed.
            chooseText(child<QComboBox>(&w, "edInputMethod"), S(" 搜狗拼音 "));
            chooseText(child<QComboBox>(&w, "edInputMethodType"), S("名称"));
            chooseText(child<QComboBox>(&w, "edPPFX00"), S("完全模糊匹配"));
            auto* count = child<QLineEdit>(&w, "edJLS000");
            count->setFocus();
            count->selectAll();
            // A digit followed by a letter shows that the whole text must be a number, not only
            // its beginning.
            typeText(S("2x"));
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
            EXPECT_TRUE(messages().last().contains(S("返回记录数只能是整数!")));
            count->setFocus();
            count->selectAll();
            typeText(S("15"));
            // setChecked gives the wanted state whatever it was before; a click would only toggle
            // it.
            child<QCheckBox>(&w, "ckShowKJ")->setChecked(true);
            tick(child<QRadioButton>(&w, "ckFPPreview"));
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        });
        // The command opens the dialog and returns after the handler above has confirmed it, so
        // the saved values can be read from here on.
        click(S("Action_XT_params"));
        EXPECT_EQ(stored("HZSRF0"), S(" 搜狗拼音 "));
        EXPECT_EQ(stored("FZSRF0"), S("名称"));
        EXPECT_EQ(stored("IPTDRT"), S("X"));
        EXPECT_EQ(stored("RTNRUM"), S("15"));
        EXPECT_EQ(stored("MZFP00"), S("N"));
        EXPECT_EQ(session::chargeParameters.operatorLookup.lookupRecordCount, 15);
        ASSERT_TRUE(open);
        // The lookups belong to the window opened before the settings were changed, so they must
        // take the new field, match mode and record count without being reopened. The typed 15 is
        // stored as text and arrives here as a number.
        for (widgets::TInputEditBDE* e : lookups) {
            EXPECT_EQ(e->InputFieldIndex, widgets::TSRMValue::svMC);
            EXPECT_EQ(e->PPFX, widgets::TPPFXValue::pvWQPP);
            EXPECT_EQ(e->QueryOption.RecordNumber, 15);
        }
        auto* bar = mainWindow()->findChild<QToolBar*>(S("ToolBar1"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        open->close();
    });
}

TEST_F(SettingsRoad, PapersAndPrintersAreSetAndInEffect)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& w) {
            EXPECT_EQ(w.windowTitle(), S("报表纸张设置"));
            auto* paper = child<QComboBox>(&w, "cmbpage");
            paper->setFocus();
            press(Qt::Key_Down);   // A4
            // Choosing a named paper fills in the height and locks the field, so the size cannot
            // drift from the paper's name.
            EXPECT_EQ(child<QLineEdit>(&w, "edHeight")->text(), S("290.7"));
            EXPECT_TRUE(child<QLineEdit>(&w, "edHeight")->isReadOnly());
            tick(child<QRadioButton>(&w, "ckHX"));
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        });
        trigger("Action_XT_BBPageSetup");
        // Height and orientation are checked in the session and the width in the database, so that
        // one confirm is seen to reach both.
        EXPECT_EQ(session::chargeParameters.operatorPrinting.userPageHeight, S("290.7"));
        EXPECT_EQ(session::chargeParameters.operatorPrinting.userPageOrientation, S("1"));
        EXPECT_EQ(stored("SF_USER_PageWidth"), S("210"));

        nextModal([&](QDialog& w) {
            EXPECT_EQ(w.windowTitle(), S("套打纸张设置"));
            auto* width = child<QLineEdit>(&w, "edWidth");
            width->setFocus();
            width->selectAll();
            // The refusal leaves the dialog open, and the same handler then enters a valid width.
            typeText(S("abc"));
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
            EXPECT_TRUE(messages().last().contains(S("请输入有效的数值!")));
            width->setFocus();
            width->selectAll();
            typeText(S("181"));
            auto* slip = child<QLineEdit>(&w, "edGHDWidth");
            slip->setFocus();
            slip->selectAll();
            typeText(S("200"));
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        });
        click(S("Action_XT_FPPage"));
        // The two widths are given different numbers, 181 and 200, so a mix-up between invoice and
        // slip would show.
        EXPECT_EQ(session::chargeParameters.invoicePaper.invoicePageWidth, 181);
        EXPECT_EQ(session::chargeParameters.slips.regSlipPageWidth, 200);

        nextModal([&](QDialog& w) {
            EXPECT_EQ(w.windowTitle(), S("打印机设置"));
            auto* other = child<QComboBox>(&w, "cbPrinters");
            other->setFocus();
            other->lineEdit()->selectAll();
            // This name, with its quotation marks, is not in the installed list, which has Epson
            // LQ. It must still be accepted, and the marks must come back unchanged from the
            // database.
            typeText(S("Epson \"LQ\""));
            // The box is ticked before the invoice printer is entered, because a hidden combo box
            // cannot take the focus that typing needs.
            tick(child<QCheckBox>(&w, "ckFP"));
            EXPECT_TRUE(child<QComboBox>(&w, "cbPrinters_FP")->isVisible());
            auto* invoice = child<QComboBox>(&w, "cbPrinters_FP");
            invoice->setFocus();
            invoice->lineEdit()->selectAll();
            typeText(S("HP LaserJet"));
            auto* insurance = child<QComboBox>(&w, "cbPrinters_YB");
            insurance->setFocus();
            insurance->lineEdit()->selectAll();
            // Deleting the selected text leaves the field blank, and the blank must be saved as an
            // empty setting.
            press(Qt::Key_Delete);
            QTest::mouseClick(child<QPushButton>(&w, "BtnConfirm"), Qt::LeftButton);
        });
        click(S("Action_XT_PrinterSetup"));
        EXPECT_EQ(stored("SF_QTPrinterM"), S("Epson \"LQ\""));
        EXPECT_EQ(stored("SF_FPPrinterM"), S("HP LaserJet"));
        EXPECT_TRUE(stored("SF_YBPrinterM").isEmpty());
        EXPECT_EQ(session::gInvoicePrinter, S("HP LaserJet"));
    });
}

TEST_F(SettingsRoad, TheConsoleReadsOnlyAndOnlyForTheToolsRight)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& w) {
            EXPECT_EQ(w.windowTitle(), S("查询条件"));
            auto* memo = child<QPlainTextEdit>(&w, "Memo1");
            memo->setFocus();
            // The statement is typed over three lines, so the console has to run the memo's whole
            // text as one query.
            typeText(S("select XKH000, ZWXM00"));
            press(Qt::Key_Return);
            typeText(S("from BM_YGBM00"));
            press(Qt::Key_Return);
            typeText(S("where XKH000 = '1001'"));
            // This handler is queued from inside the console's own handler: the result opens as a
            // second modal dialog and must be closed before the console can go on.
            nextModal([&](QDialog& result) {
                EXPECT_EQ(result.windowTitle(), S("查询结果 -- 记录数:1"));
                EXPECT_EQ(child<QTableView>(&result, "DBGrid1")->model()->rowCount(), 1);
                QTest::mouseClick(child<QPushButton>(&result, "BtnExit"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(&w, "BtnQuery"), Qt::LeftButton);

            // Without clearing the memo first, the next statement would be typed in among the old
            // text.
            QTest::mouseClick(child<QPushButton>(&w, "BtnClear"), Qt::LeftButton);
            memo->setFocus();
            typeText(S("update BM_YGBM00 set ZWXM00 = 'x'"));
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&w, "BtnQuery"), Qt::LeftButton);
            EXPECT_TRUE(messages().last().contains(S("SQL 执行错误!")));
            // The table is checked as well as the message, since only the data can show that the
            // update changed nothing.
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YGBM00 WHERE ZWXM00 = 'x'")).toInt(), 0);

            // The right taken away while the console is open: the next run is refused.
            {
                db::SaveScope save(db());
                // Removes the right from everyone who holds it, not just from operator 1001. It
                // has to happen after the console is open, as opening it is meant to succeed
                // first.
                save.exec(S("DELETE FROM XT_ZBQX00 WHERE MKDM00 IN (SELECT MKDM00 FROM XT_XTMK00 WHERE MKNBMC = 'Action_Help_tool')"));
                save.commit();
            }
            QTest::mouseClick(child<QPushButton>(&w, "BtnClear"), Qt::LeftButton);
            memo->setFocus();
            // This is a plain read that touches no table, so its refusal can come only from the
            // missing right.
            typeText(S("select 1 as A"));
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&w, "BtnQuery"), Qt::LeftButton);
            EXPECT_TRUE(messages().last().contains(S("您没有使用辅助工具的权限!")));

            answer(ui::Answer::Ok);
            // The missing file is tried first, because the copy below would make this case
            // impossible to reach.
            QTest::mouseClick(child<QPushButton>(&w, "BtnRegister"), Qt::LeftButton);
            EXPECT_TRUE(messages().last().contains(S("未找到要注册文件TTF16.ocx!")));
            // With the control in the workstation folder it registers itself.
            ASSERT_TRUE(QFile::copy(S(HIS_TTF16_LIB), libs::libraryPath(S("TTF16.ocx"))));
            // Registration is expected to succeed although the tools right was removed above; that
            // right is tested here only for running queries.
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&w, "BtnRegister"), Qt::LeftButton);
            EXPECT_TRUE(messages().last().contains(S("恭喜,注册成功!"))) << messages().last().toStdString();
            QTest::mouseClick(child<QPushButton>(&w, "BtnExit"), Qt::LeftButton);
        });
        trigger("Action_Help_tool");
    });
}


// "病人费别字典表": a fee class added by keys with its codes from Enter, a duplicate refused,
// the class deleted; then the change logs and the insurance catalogue are looked up.
TEST_F(SettingsRoad, AFeeClassIsAddedRefusedAsDuplicateAndDeleted)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_ZD_BRFBGL"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"frmMZSF_BRFB00");
        // The checks compare against this starting count, so they hold for any number of classes
        // in the demo data: one more after the save, the same after the refusal, and the starting
        // count again after the delete.
        const int before = db().queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0")).toInt();
        auto* name = child<QLineEdit>(w, "edFBMC00");
        press(Qt::Key_A, Qt::AltModifier);
        // Typing goes to whatever has the focus, so the test stops here if Alt+A did not move it
        // to the name.
        ASSERT_EQ(focused(), name);
        typeText(S("测试费别"));
        press(Qt::Key_Return);
        EXPECT_FALSE(child<QLineEdit>(w, "edPY0000")->text().isEmpty());
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0")).toInt(), before + 1);
        EXPECT_EQ(db().queryValue(S("SELECT SFDYFP FROM BM_BRFBB0 WHERE FBMC00 = '测试费别'")).toString(), S("Y"));

        // The same name again is refused by the procedure.
        press(Qt::Key_A, Qt::AltModifier);
        typeText(S("测试费别"));
        QString refusal;
        // The refusal comes as a dialog whose title is kept for the check below. If none appears,
        // the text stays empty and the comparison fails.
        nextModal([&](QDialog& m) {
            refusal = m.windowTitle();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(refusal, S("操作失败"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0")).toInt(), before + 1);

        // The list print: the dictionary's title, its captions and the new class on one page.
        const report::Document classes = previewOf([&] { press(Qt::Key_P, Qt::AltModifier); });
        expectListPages(classes, w->windowTitle());
        auto* classGrid = child<QTableView>(w, "DBGrid1");
        const auto classCaption = findText(classes, classGrid->model()->headerData(0, Qt::Horizontal).toString());
        ASSERT_FALSE(classCaption.empty());
        EXPECT_EQ(classCaption[0].page, 0);
        const auto added = findText(classes, S("测试费别"));
        // Exactly one match also shows that the refused second entry did not reach the list.
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].page, 0);

        // The new class is the last row: delete it without a question.
        EXPECT_EQ(name->text(), S("测试费别"));
        press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0")).toInt(), before);
        w->close();

        // 林小红's fee class changed through the card menu's window by keys, then listed by the
        // change query and the patient's change log.
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.objectName(), S("frmZYSF_FBEDIT"));
            auto* record = child<QLineEdit>(&window, "edBRBLH0");
            ASSERT_TRUE(record);
            // The focus is moved only if the window did not already place it in the record number.
            if (focused() != record) {
                record->setFocus();
                settle();
            }
            typeText(S("BL910005"));
            press(Qt::Key_Return);
            ASSERT_EQ(child<QTableWidget>(&window, "DBGrid1")->rowCount(), 1);
            // Return on the record number must find the one patient and carry the focus to the new
            // class, because the next text is typed without a click.
            ASSERT_EQ(focused(), child<QComboBox>(&window, "edFBMC00_NEW"));
            typeText(S("公费"));
            press(Qt::Key_Return);
            answer(ui::Answer::Yes);   // 确认要对该病人的费别进行修改吗?
            press(Qt::Key_S, Qt::AltModifier);
        });
        click(S("Action_br_fb01"));
        settle();
        // The change is asserted in the patient's own row before the queries, as the lists below
        // would have nothing to show without it.
        ASSERT_EQ(db().queryValue(S("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = 910005")).toInt(), 2)
            << messages().join(u'\n').toStdString();
        click(S("Action_CX_SF_BRFBXGCX"));
        QPointer<QWidget> changes = activeChild();
        ASSERT_TRUE(changes && changes->windowTitle() == S("门诊病人费别修改查询"));
        press(Qt::Key_U, Qt::AltModifier);
        auto* grid = child<QTableView>(changes, "DBGridEh1");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        const QString shownRow = rowText(grid, 0);
        // The row must name the patient with both the old and the new class, which tells a logged
        // change from a plain patient list.
        EXPECT_TRUE(shownRow.contains(S("林小红")) && shownRow.contains(S("无卡自费")) && shownRow.contains(S("公费")))
            << shownRow.toStdString();
        EXPECT_TRUE(child<QPushButton>(changes, "BtnSpecial")->isEnabled());
        // The list print: its title, period, captions and one page.
        const report::Document list = previewOf([&] { child<QPushButton>(changes, "BtnPrint")->click(); });
        expectListPages(list, S("门诊病人费别修改查询报表"));
        EXPECT_FALSE(findTextContaining(list, S("统计时间:")).empty());
        EXPECT_FALSE(findText(list, S("新费别")).empty());
        EXPECT_FALSE(findText(list, S("林小红")).empty());
        EXPECT_FALSE(findText(list, S("公费")).empty());
        changes->close();

        click(S("act_CX_XTCZRZ"));
        QPointer<QWidget> log = activeChild();
        ASSERT_TRUE(log && log->windowTitle() == S("操作日志查询"));
        child<QLineEdit>(log, "edtCzNr")->setFocus();
        press(Qt::Key_F, Qt::ControlModifier);
        // Only the presence of a model is checked, which shows that the search ran; the number of
        // log entries is left open.
        EXPECT_NE(child<QTableView>(log, "DBGridEhBrCzRz")->model(), nullptr);
        // The log window maximized by its frame's button; the catalogue still opens in its own size.
        auto* logFrame = qobject_cast<QMdiSubWindow*>(log->parentWidget());
        ASSERT_TRUE(logFrame);
        logFrame->showMaximized();
        settle();

        click(S("Action_CX_SFXMDY"));
        QPointer<QWidget> catalogue = activeChild();
        ASSERT_TRUE(catalogue && catalogue->windowTitle() == S("医保收费项目查询"));
        settle();
        auto* catalogueFrame = qobject_cast<QMdiSubWindow*>(catalogue->parentWidget());
        ASSERT_TRUE(catalogueFrame);
        // By default QMdiArea passes the maximized state on to the next window that becomes
        // active. The log is therefore left maximized while the catalogue opens, which must keep
        // its own size.
        EXPECT_FALSE(catalogueFrame->isMaximized());
        // The log is closed before Alt+Q, so that the key can only reach the catalogue.
        log->close();
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_NE(child<QTableView>(catalogue, "dbgrideh1")->model(), nullptr);
        catalogue->close();
    });
}


// "病人家庭地址字典": a province, then a city under it picked from the parents of the level above.
TEST_F(SettingsRoad, AddressesAreAddedUnderTheLevelAbove)
{
    {
        // Enough entries for the list print to run over more than one page.
        db::SaveScope save(db());
        // The ids run from 880001 to 880070 and the names are padded to two digits, so i = 7 gives
        // 880007 and 测地07. Parent 0 and level 1 make them top-level entries like the province
        // added below.
        for (int i = 1; i <= 70; ++i)
            save.exec(S("INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, SFYX00, ZDLB00, FJDID0) VALUES (:id, :mc, 'CS', 'Y', '1', 0)"),
                      {{S("id"), 880000 + i}, {S("mc"), S("测地%1").arg(i, 2, 10, QLatin1Char('0'))}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_ZD_BRXXZD_DZ"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->windowTitle() == S("病人家庭地址字典表"));
        press(Qt::Key_A, Qt::AltModifier);
        typeText(S("测试省"));
        press(Qt::Key_Return);
        EXPECT_FALSE(child<QLineEdit>(w, "edPY0000")->text().isEmpty());
        press(Qt::Key_S, Qt::AltModifier);
        // The program gives the new entry its id, so it is read back here to compare with the
        // city's parent later.
        const qint64 province = db().queryValue(S("SELECT XXZDID FROM BM_BRXXZD WHERE MC0000 = '测试省'")).toInt();
        ASSERT_GT(province, 0);
        EXPECT_EQ(db().queryValue(S("SELECT FJDID0 FROM BM_BRXXZD WHERE XXZDID = :id"), {{S("id"), province}}).toInt(), 0);

        press(Qt::Key_A, Qt::AltModifier);
        tick(child<QRadioButton>(w, "RB_BRS000"));
        auto* parents = child<QComboBox>(w, "ecb_ssmc");
        const int at = parents->findText(S("测试省"));
        // Index 0 is the entry the box starts on, so the province must come after it. The check
        // also catches findText returning -1 for a name that is not listed.
        ASSERT_GT(at, 0);
        EXPECT_EQ(parents->currentIndex(), 0);
        parents->setCurrentIndex(at);
        child<QLineEdit>(w, "edFBMC00")->setFocus();
        typeText(S("测试市"));
        press(Qt::Key_S, Qt::AltModifier);
        // The city must carry the province's id as its parent and level 2, which ties the choice
        // in the box to the stored row.
        EXPECT_EQ(db().queryValue(S("SELECT FJDID0 FROM BM_BRXXZD WHERE MC0000 = '测试市'")).toInt(), province);
        EXPECT_EQ(db().queryValue(S("SELECT ZDLB00 FROM BM_BRXXZD WHERE MC0000 = '测试市'")).toString(), S("2"));

        // The list print: the title once, the grid's captions on every page, every entry.
        auto* grid = child<QTableView>(w, "DBGrid1");
        const QString caption = grid->model()->headerData(0, Qt::Horizontal).toString();
        const report::Document list = previewOf([&] { press(Qt::Key_P, Qt::AltModifier); });
        ASSERT_GE(list.pageCount(), 3) << "seventy entries and the signatures";
        expectListPages(list, S("病人家庭地址字典表"));
        const auto captions = findText(list, caption);
        ASSERT_FALSE(captions.empty()) << caption.toStdString();
        EXPECT_EQ(captions[0].page, 0);
        // The first and last of the seventy and the city just added must each appear exactly once,
        // so nothing is lost or repeated where the print breaks over pages.
        EXPECT_EQ(findText(list, S("测地01")).size(), 1u);
        EXPECT_EQ(findText(list, S("测地70")).size(), 1u);
        EXPECT_EQ(findText(list, S("测试市")).size(), 1u);
        w->close();
    });
}

} // namespace
} // namespace his::test
