/*
 * Runs the whole program against a test database and works it with synthetic keys and mouse
 * clicks. SetUp seeds the database and writes the ini files, start() runs the real start-up with
 * the login scripted and the test's walk in place of the message loop, and TearDown closes the
 * windows and resets the global state. Modal dialogs run nested inside the key press that opens
 * them, so a handler or an answer has to be queued before that key is sent. Keys go to whatever
 * widget holds the focus at that moment, and the input helpers let pending events run afterwards,
 * so the next step sees their result.
 */
#include "Road.h"
#include "platform/core/Text.h"

#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/XlsxReader.h"
#include "platform/core/Text.h"
#include <QTemporaryDir>
#include <cstring>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QLineEdit>

#include "app/Program.h"
#include "platform/core/Money.h"
#include "charge/ui/FeeGridModel.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "shell/ui/DataModule.h"
#include "shell/ui/Startup.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/PasswordForms.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QScreen>
#include <QGuiApplication>

namespace his::test {

void Road::SetUp()
{
    // The base set-up comes first because the connection parameters and db() used below belong to
    // it.
    DbTest::SetUp();
    const db::ConnectParams p = database().programParams();
    {
        db::SaveScope save(db());
        app::seedDemoRows(db());
        // The schema role's password as this cluster has it, stored the way an installation stores it.
        const QString schemaPassword = p.alias.backend == db::Backend::Postgres ? p.password : QStringLiteral("any");
        // There is no WHERE, so every row of XT_DBMS00 gets this user and password. The password
        // is encoded with the hospital code as its key, the same value the fixture holds in
        // `hospital`.
        save.exec(QStringLiteral("UPDATE XT_DBMS00 SET SJKYH0 = 'HIS_MZSF_01', SJKKL0 = :kl"),
                  {{QStringLiteral("kl"), session::EncodePassword(hospital, schemaPassword)}});
        save.commit();
    }
    const QByteArray aliases = testAliasesIni(p);
    // An ASSERT inside a lambda returns from the lambda alone: a file that cannot be opened marks
    // the test failed, but SetUp runs on. The file is flushed and closed when `f` goes out of
    // scope.
    auto write = [this](const char* name, const QByteArray& text) {
        QFile f(workstationDir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("aliases.ini", aliases);
    // The user name matches the SJKYH0 value stored above.
    write("Login.INI", "[MAIN]\r\nSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n");
    // Both the program's flag and Qt's quit request outlive a test, so they are reset before a
    // road as well as after it.
    shell::gTerminateRequested = false;
    clearQuitRequest();
}

// A program that ended outside the application loop (a login refused, a terminate) leaves Qt's
// quit request standing, and every later exec() - the next road's login window included - would
// return at once. Running the application loop once clears it.
void Road::clearQuitRequest()
{
    // The timer is queued before exec() so that the loop ends by itself. Without it exec() would
    // block for good whenever no quit request is standing.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

std::shared_ptr<QStringList> Road::sheetCellsOfNextModal()
{
    // The list is shared because the dialog fills it after this method has returned. It stays
    // empty until that dialog has run, so the caller reads it only after the triggering step.
    auto cells = std::make_shared<QStringList>();
    nextModal([cells](QDialog& sheetWindow) {
        *cells = savedSheetCells(sheetWindow);
        // Esc has to close the window; nextModal reports a dialog that is still visible after its
        // handler.
        press(Qt::Key_Escape);
    });
    return cells;
}

QStringList Road::sheetCellsOf(const std::function<void()>& trigger)
{
    // The handler is queued before the trigger runs, since the dialog opens and closes inside
    // trigger(). If no dialog came up, the result is an empty list.
    const std::shared_ptr<QStringList> cells = sheetCellsOfNextModal();
    trigger();
    return *cells;
}

void Road::expectSheet(const std::function<void()>& trigger, const QStringList& texts)
{
    bool shown = false;
    // Capturing locals by reference works here because trigger() runs the dialog to its end before
    // this method returns.
    nextModal([&](QDialog& sheetWindow) {
        shown = true;
        const QStringList cells = savedSheetCells(sheetWindow);
        for (const QString& t : texts)
            EXPECT_TRUE(cells.contains(t)) << t.toStdString() << " in " << cells.join(u'|').toStdString();
        press(Qt::Key_Escape);
    });
    trigger();
    // Without this check a trigger that opens nothing would pass, because the cell comparisons sit
    // inside the handler that never ran.
    EXPECT_TRUE(shown);
}

void Road::recordPrinting()
{
    // The document is copied into `printed`, and the outcome names the requested printer with an
    // empty second member. The hook holds `this`, so it must not outlive the fixture; TearDown
    // replaces it.
    printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
        printed.push_back(d);
        return report::PrintOutcome{job.printerName, {}};
    });
}

void Road::TearDown()
{
    // The hook from recordPrinting points at this fixture and is dropped before the object goes
    // away.
    printing::setPrintOutput({});
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // Closing may queue deferred deletes and further events; they run here, while the database is
    // still up.
    settle();
    shell::gTerminateRequested = false;
    clearQuitRequest();
    // Catches a road whose login never led to the main window: its walk, with all its checks,
    // would have been skipped silently. Tests that expect a refused login set expectWalk to false.
    if (expectWalk && !m_walked)
        ADD_FAILURE() << "the road never reached the main window";
    // The base is torn down last, after the windows that may still use its database are closed.
    DbTest::TearDown();
}

// Only the runLoop step is replaced, so RunApplication takes the rest of its steps as the program
// set them up and calls the walk where the message loop would run. The login handler is queued
// first because the login window appears within RunApplication.
int Road::start(std::function<void(QDialog&)> login, std::function<void()> walk)
{
    shell::StartupSteps steps = app::setUpProgram();
    nextModal([this, login = std::move(login)](QDialog& d) {
        login(d);
        // The first showing asks for 800*600 on a smaller screen.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The extra OK is queued only when the login has gone through and the screen is too small
        // in either direction. A screen of 1024 by 600 queues nothing, since 600 is not below 600;
        // one of 1280 by 480 does. An answer queued without its box would be left for a later one.
        if (!d.isVisible() && shell::gLoginSucceeded && screen
            && (screen->size().width() < 800 || screen->size().height() < 600))
            answer(ui::Answer::Ok);
        // These follow the screen-size answer, because that box comes before those of the
        // session's start.
        for (const ui::Answer a : atSessionStart)
            answer(a);
    });
    steps.runLoop = [this, walk = std::move(walk)] {
        // Set before the walk, so a walk that an ASSERT ends early still counts as having reached
        // the main window.
        m_walked = true;
        settle();
        walk();
        return 0;
    };
    return shell::RunApplication(steps);
}

std::function<void(QDialog&)> Road::loginAs(const QString& badge, const QString& password)
{
    // The strings are captured by value, since the lambda runs later, when the caller's
    // temporaries are gone.
    return [=](QDialog&) {
        typeText(badge);
        press(Qt::Key_Return);
        typeText(password);
        press(Qt::Key_Return);
        // The department list takes Enter as the OK of the window.
        if (QWidget* f = focused(); f && f->objectName() == QLatin1String("cmbDept"))
            press(Qt::Key_Return);
    };
}

void Road::nextPreview(report::Document& shown)
{
    // `shown` is held by reference and has to live until the preview has run. The document is
    // copied out before reject(), while the view still exists. If the ASSERT fails, the preview
    // stays open and nextModal closes it and reports it.
    nextModal([&shown](QDialog& preview) {
        auto* view = preview.findChild<report::PreviewWidget*>();
        ASSERT_TRUE(view) << preview.objectName().toStdString();
        shown = view->document();
        preview.reject();
    });
}

// The handler replaces the dialog's exec() call with its own: it queues the work on a zero timer,
// then enters the real event loop, from which the timer fires. That way `act` finds the dialog
// shown and running, and may itself open further dialogs.
void Road::nextModal(std::function<void(QDialog&)> act)
{
    dialogs.drive([act = std::move(act)](QDialog& d) {
        // The keys may close and destroy the dialog, so it is tested through a QPointer after
        // every step that runs events.
        QPointer<QDialog> dialog(&d);
        // Read before any key is sent, so a failure names the dialog as it opened.
        const QString title = d.windowTitle();
        QTimer::singleShot(0, &d, [dialog, title, act] {
            if (!dialog)
                return;
            // As a window manager does on showing it; once more when the opener took the
            // activation back meanwhile.
            for (int tries = 0; tries < 3 && dialog && !dialog->isActiveWindow(); ++tries) {
                dialog->activateWindow();
                settle();
            }
            if (!dialog)
                return;
            act(*dialog);
            settle();
            // An open dialog would keep d.exec() from returning and hang the run, so it is
            // reported and then closed by force.
            if (dialog && dialog->isVisible()) {
                ADD_FAILURE() << "the road left the dialog open: " << title.toStdString();
                // Not reject(): a window's own cancel may ask a question that nobody answers.
                dialog->done(QDialog::Rejected);
            }
        });
        // The program gets the dialog's real result, as if nobody had stepped in.
        return d.exec();
    });
}

QWidget* Road::focused()
{
    // The window manager gives the window under a closed dialog back its activation: the
    // modal dialog still open, else the main window.
    if (!QApplication::activeWindow()) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->activateWindow();
            settle();
        } else {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("frmMain")) {
                    w->activateWindow();
                    settle();
                }
        }
    }
    // The order is the focus widget, then the modal dialog, then the active window. The result can
    // still be null, which press and typeText report as a failure.
    if (QWidget* w = QApplication::focusWidget())
        return w;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

void Road::refundWholeVisit(const QString& visitNo)
{
    // The letters stand for all three pages of the table in refundVisitPages.
    refundVisitPages(visitNo, "CFN");
}

void Road::refundVisitPages(const QString& visitNo, const char* pageKeys)
{
    // Queued before F7, which brings up the search dialog.
    nextModal([&](QDialog& search) {
        ASSERT_TRUE(clickSearchRegistrationField(search));
        typeText(visitNo);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    });
    mainWindow()->activateWindow();
    press(Qt::Key_F7);
    settle();
    QWidget* refund = activeChild();
    ASSERT_TRUE(refund && refund->objectName() == QLatin1String("frmMZSF_FYXX00_TuiKuan")) << messages().join(u'\n').toStdString();
    auto* pages = child<QTabWidget>(refund, "PageControl1");
    ASSERT_TRUE(pages);
    // Prescriptions, then orders, then the other fee lines, each page emptied by "审批(&P)".
    const struct {
        Qt::Key key;
        const char* grid;
    } lists[] = {{Qt::Key_C, "DBGridEh1"}, {Qt::Key_F, "DBGridEh2"}, {Qt::Key_N, "DBGridEh3"}};
    for (const auto& list : lists) {
        // Qt's letter key codes equal the upper-case ASCII codes, so Qt::Key_C becomes 'C' and can
        // be looked up in pageKeys. The pages are taken in table order whatever the order of the
        // letters: "NC" still does C first.
        if (!std::strchr(pageKeys, char(list.key)))
            continue;
        auto* lines = child<QTableWidget>(refund, list.grid);
        ASSERT_TRUE(lines);
        press(list.key, Qt::AltModifier);
        // Makes sure Alt plus the letter really switched the page before anything on it is
        // approved. The grid itself is the page widget.
        ASSERT_EQ(pages->currentWidget(), lines);
        // Approving takes lines off the list, so row 0 is chosen afresh each time until none is
        // left. One approval may remove several rows, for example 3 to 1 to 0; one that removes
        // none fails the ASSERT_LT below instead of looping for ever.
        while (lines->rowCount() > 0) {
            const int before = lines->rowCount();
            lines->setFocus();
            lines->selectRow(0);
            press(Qt::Key_P, Qt::AltModifier);
            ASSERT_LT(lines->rowCount(), before) << messages().join(u'\n').toStdString();
        }
    }
    // Alt+H is also the main window's help menu: the page is chosen on the tab bar by arrow.
    pages->tabBar()->setFocus();
    // Counts from the page reached so far: from index 1 it takes two presses of Right, from index
    // 2 one.
    for (int step = pages->currentIndex(); step < 3; ++step)
        press(Qt::Key_Right);
    ASSERT_EQ(pages->currentIndex(), 3);
    // The prompt's handler and the OK for the box after it are both queued before the Alt+Q that
    // starts the refund. Inside the prompt, the handler's own Alt+Q accepts it.
    nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
    answer(ui::Answer::Ok);
    press(Qt::Key_Q, Qt::AltModifier);
    settle();
}

QWidget* Road::openOnVisit(const QString& regNo, int key, const char* objectName)
{
    nextModal([regNo](QDialog& search) {
        QLineEdit* reg = clickSearchRegistrationField(search);
        ASSERT_TRUE(reg);
        typeText(regNo);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    });
    mainWindow()->activateWindow();
    press(key);
    QWidget* window = activeChild();
    // A missing window and a wrong one are treated alike. The message boxes shown so far go into
    // the failure, as they usually tell why the window did not open.
    if (!window || window->objectName() != QLatin1String(objectName)) {
        ADD_FAILURE() << objectName << " did not open on the visit " << regNo.toStdString() << "\n"
                      << messages().join(u'\n').toStdString();
        return nullptr;
    }
    return window;
}

void Road::keyItemOnVisit(const QString& regNo, const QString& pinyin)
{
    ASSERT_TRUE(feeWindowOnVisit(regNo));
    // The pinyin is typed into the dialog, so its handler has to be in place before X is pressed.
    nextModal([pinyin](QDialog&) {
        typeText(pinyin);
        press(Qt::Key_Return);
    });
    press(Qt::Key_X);
}

QString Road::money(QWidget* w, const char* name)
{
    auto* e = child<QLineEdit>(w, name);
    // Parsed and formatted again, so that "25.2" and "25.20" compare equal. A missing control
    // gives the same "(not a number)", after child() has recorded its own failure.
    const auto m = e ? Money::parse(e->text().trimmed()) : std::nullopt;
    return m ? m->toString(2) : QStringLiteral("(not a number)");
}

void Road::chooseFirstRowMode(QDialog& pay, const QString& mode)
{
    settle();
    auto* rows = child<QTableWidget>(&pay, "SGrid");
    auto* modes = child<QComboBox>(&pay, "edZFFSMC");
    ASSERT_TRUE(rows && modes);
    // The list of modes sits hidden until the cell is edited; Space on row 0, column 1 brings it
    // up. When it is already showing, Space is left out.
    if (!modes->isVisible()) {
        rows->setFocus();
        rows->setCurrentCell(0, 1);
        press(Qt::Key_Space);
    }
    ASSERT_TRUE(modes->isVisible());
    auto chosen = [modes] {
        // While the drop-down is open the arrow keys move the highlight in its view, and
        // currentText() still gives the old choice, so the two states are read differently.
        return modes->view()->isVisible() ? modes->view()->currentIndex().data().toString() : modes->currentText();
    };
    // Bounded by the number of entries: a mode that is not offered ends the loop and fails the
    // ASSERT_EQ below.
    for (int i = 0; i < modes->count() && chosen() != mode; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(chosen(), mode);
    press(Qt::Key_Return);
    settle();
    // Confirms that Enter wrote the choice back into the row, not just into the list.
    ASSERT_EQ(rows->item(0, 1)->text(), mode);
}

QLineEdit* Road::clickSearchRegistrationField(QDialog& search)
{
    auto* reg = search.findChild<QLineEdit*>(QStringLiteral("edGHH000"));
    auto* pages = search.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    if (!reg || !pages) {
        ADD_FAILURE() << "the search has no registration field";
        return nullptr;
    }
    // The field is hidden while another page is in front, so the tab of its page is clicked first.
    // The click position is in the tab bar's own coordinates, the centre of that tab.
    if (!reg->isVisible()) {
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(pages->indexOf(search.findChild<QWidget*>(QStringLiteral("TabSheet2")))).center());
        settle();
    }
    QTest::mouseClick(reg, Qt::LeftButton);
    settle();
    return reg;
}

void Road::press(int key, Qt::KeyboardModifiers modifiers)
{
    // The target is looked up afresh for every key, because the key before may have moved the
    // focus or opened a window.
    QWidget* target = focused();
    if (qEnvironmentVariableIsSet("HIS_ROAD_TRACE"))
        qInfo() << "key" << Qt::Key(key) << "to" << (target ? target->objectName() : QString())
                << "in" << (target ? target->window()->objectName() : QString());
    if (!target) {
        ADD_FAILURE() << "no window takes the key";
        return;
    }
    QTest::keyClick(target, Qt::Key(key), modifiers);
    settle();
    // A button's Alt mnemonic clicks it as an animated click, released after 100 ms; on a busy
    // machine later, so the walk waits until no button is held down any more.
    if (modifiers & Qt::AltModifier) {
        // The fixed wait covers the normal release after 100 ms. The loop then polls every 20 ms
        // and gives up after 5 seconds, without failing the test by itself.
        QTest::qWait(130);
        QElapsedTimer waited;
        waited.start();
        while (anyButtonDown() && waited.elapsed() < 5000)
            QTest::qWait(20);
    }
}

bool Road::anyButtonDown()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (const QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (b->isDown() && b->isVisible())
                return true;
    return false;
}

void Road::typeByHand(const QString& text, int gapMs)
{
    // The logged-in program keeps the server's time on the machine's clock, which a test cannot move.
    for (const QChar c : text) {
        // The pause comes on top of the typing: four characters at the default 60 ms take at least
        // 240 ms.
        typeText(QString(c));
        QTest::qWait(gapMs);
    }
}

void Road::typeText(const QString& text)
{
    for (const QChar c : text) {
        // Looked up per character, since a letter can open a look-up that has to receive the rest:
        // of "amxl" typed in a grid, the "a" may open the list and "mxl" belongs to it.
        QWidget* target = focused();
        if (!target) {
            ADD_FAILURE() << "no window takes the key";
            return;
        }
        // Characters beyond ASCII arrive as an input method would commit them: text without a key code.
        if (c.unicode() < 0x80)
            QTest::keyClicks(target, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
    }
}

void Road::settle()
{
    // Handling one event often posts others, so the queue is run three times. Deferred deletes are
    // sent explicitly because processEvents may leave them waiting inside a nested loop.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void Road::pressButton(QWidget* window, const char* name)
{
    auto* b = child<QPushButton>(window, name);
    // A disabled button cannot take the focus, and the space would go to some other widget.
    ASSERT_TRUE(b && b->isEnabled()) << name;
    b->setFocus();
    press(Qt::Key_Space);
    settle();
}

QStringList Road::savedSheetCells(QDialog& sheetWindow)
{
    QStringList cells;
    auto* sheet = qobject_cast<printing::TfrmPrintGrid*>(&sheetWindow);
    // EXPECT with an early return, since an ASSERT is allowed only in functions returning void.
    EXPECT_TRUE(sheet) << sheetWindow.objectName().toStdString();
    if (!sheet)
        return cells;
    // The directory is removed with its file when the method returns; the cell texts have been
    // copied by then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    sheet->sheet().writeXlsx(path);
    for (const auto& [ref, text] : readXlsx(path).cells)
        cells << text;
    return cells;
}

QWidget* Road::mainWindow() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

QAction* Road::menuEntry(const QString& action) const
{
    auto* main = qobject_cast<QMainWindow*>(mainWindow());
    if (!main)
        return nullptr;
    // Several actions may carry the same name, so hidden or disabled ones are passed over and the
    // first usable one is taken.
    for (QAction* a : main->menuBar()->findChildren<QAction*>(action))
        if (a->isVisible() && a->isEnabled())
            return a;
    return nullptr;
}

void Road::click(const QString& action)
{
    QAction* a = menuEntry(action);
    if (!a) {
        ADD_FAILURE() << "no visible, enabled menu entry " << action.toStdString();
        return;
    }
    // trigger() can run the whole command, modal dialogs included, before it returns, so their
    // handlers have to be queued before click().
    a->trigger();
    settle();
}

QMdiArea* Road::mdi() const
{
    return mainWindow() ? mainWindow()->findChild<QMdiArea*>() : nullptr;
}

QWidget* Road::activeChild() const
{
    QMdiArea* area = mdi();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

QWidget* Road::openWindow(const char* action, const char* objectName)
{
    mainWindow()->activateWindow();
    click(S(action));
    settle();
    QWidget* w = activeChild();
    if (w && w->objectName() == S(objectName))
        return w;
    // A window that is not an MDI child shows up as a top-level widget instead.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == S(objectName))
            return top;
    ADD_FAILURE() << action << " opened no " << objectName;
    return nullptr;
}

void Road::confirmPayment(QDialog& pay)
{
    settle();
    auto* ok = child<QPushButton>(&pay, "BtnConfirm");
    ASSERT_TRUE(ok && ok->isEnabled());
    // No settling is needed after the click when this runs as a nextModal handler, which settles
    // once the handler returns.
    QTest::mouseClick(ok, Qt::LeftButton);
}

void Road::offerPaymentCancel()
{
    db::SaveScope save(db());
    save.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('MZSF_FYBXJJZYXQC', 'G', '999')"));
    save.commit();
}

void Road::cancelPayment(QDialog& pay)
{
    settle();
    auto* cancel = child<QPushButton>(&pay, "BtnCancel");
    ASSERT_TRUE(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
}

void Road::submitAndLeavePayment(const char* settlementDialog)
{
    // Handlers are used up in the order they are queued: the settlement dialog first, then the
    // payment. Both run inside the Alt+W below, so the captured references are still valid.
    nextModal([&](QDialog& settled) {
        EXPECT_EQ(settled.objectName(), QString::fromLatin1(settlementDialog));
        press(Qt::Key_Q, Qt::AltModifier);
    });
    nextModal([&](QDialog& pay) {
        EXPECT_EQ(pay.objectName(), QStringLiteral("frmMZSF_CASHZF"));
        cancelPayment(pay);
    });
    press(Qt::Key_W, Qt::AltModifier);
    settle();
}

void Road::deleteFirstFeeLine(QWidget* feeWindow)
{
    auto* grid = child<QTableView>(feeWindow, "SGridSFXM00");
    ASSERT_TRUE(grid);
    const QModelIndex first = grid->model()->index(0, charge::FeeGridModel::Name);
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    settle();
    press(Qt::Key_Delete);
    settle();
}

void Road::pickByKeys(QComboBox* list, const QString& text)
{
    list->setFocus();
    const int target = list->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    // With nothing chosen the index is -1, and one Down selects an entry to start from. For target
    // 2 that leads from -1 to 0, and the last loop then presses Down twice more.
    if (list->currentIndex() < 0)
        press(Qt::Key_Down);
    while (list->currentIndex() > target)
        press(Qt::Key_Up);
    while (list->currentIndex() < target)
        press(Qt::Key_Down);
    settle();
}

QStringList Road::messages() const
{
    QStringList texts;
    // Each text reads "caption|text", so a test can compare both in one string. Other kinds of
    // dialog are left out.
    for (const ShownDialog& d : dialogs.shown())
        if (d.kind == ShownDialog::Kind::Message || d.kind == ShownDialog::Kind::Input)
            texts << d.caption + QLatin1Char('|') + d.text;
    return texts;
}

void Road::grantModules(db::SaveScope& save, const char* badge, std::initializer_list<const char*> modules)
{
    // The group code is found from the badge through the employee number, because rights are
    // stored per group: every member of that group gets the modules.
    const QString group = db().queryValue(QStringLiteral("SELECT y.ZBDM00 FROM XT_YHZB00 y JOIN BM_YGBM00 g ON g.YGBH00 = y.YGBH00 "
                                                         "WHERE g.XKH000 = :badge"),
                                          {{QStringLiteral("badge"), QString::fromLatin1(badge)}})
                              .toString();
    // Each module is entered in the module table, its code doubling as its name, and then granted
    // to the group. Nothing is committed here; that is left to the caller who owns `save`.
    for (const char* module : modules) {
        save.exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', :mk, :mk, '1')"),
                  {{QStringLiteral("mk"), QString::fromLatin1(module)}});
        save.exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', :zb, :mk)"),
                  {{QStringLiteral("zb"), group}, {QStringLiteral("mk"), QString::fromLatin1(module)}});
    }
}

} // namespace his::test
