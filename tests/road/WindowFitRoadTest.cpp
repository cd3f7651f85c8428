/*
 * Walks the menu commands that open a window, with the main window at the cashier's screen size,
 * and checks that each window that shows fits, has no control cut off and closes. Modal dialogs
 * arrive through WalkingDialogs::runModal and onModal while the command is still running; MDI
 * children and other new top-level windows are collected after it returns. All three ways end in
 * closeByKeys. Faults are gathered under the current action and asserted once at the end, so one
 * bad window does not stop the walk.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/engine/Commands.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QDebug>

namespace his::test {
namespace {

// The cashier's screen.
constexpr int ScreenWidth = 1366;
constexpr int ScreenHeight = 768;

// A control the operator reads or works; the parts of composite controls are left to their owner.
bool isControl(const QWidget* w)
{
    // A label without text gives the operator nothing to read, so it is not counted.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || (qobject_cast<const QLabel*>(w) && !static_cast<const QLabel*>(w)->text().isEmpty());
}

bool insideComposite(const QWidget* w, const QWidget* window)
{
    // The walk stops below the window, so the window's own type does not matter.
    // QAbstractScrollArea also covers QScrollArea: what lies in one may be out of sight and still
    // be reached by scrolling.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabBar*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

QString nameOf(const QWidget* w)
{
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
}

// The controls of `window` that lie outside the part of it its parents show, or outside `area`
// (in the window's coordinates): each named with its rectangle.
QStringList cutControls(QWidget* window, const QRect& area)
{
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren goes down all levels and also returns child dialogs, which are windows of
        // their own. isVisibleTo leaves out controls on hidden pages.
        if (w->isWindow() || !w->isVisibleTo(window) || !isControl(w) || insideComposite(w, window))
            continue;
        // Each parent clips what it holds, so the visible part shrinks on the way up. In an area
        // of 800x600, a panel at 10,500 sized 300x200 leaves 10,500 300x100; a button in it at
        // 20,590 sized 80x25 ends below 600 and is reported as "20,590 80x25".
        QRect shown = area;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!shown.contains(r))
            cut << QStringLiteral("%1 at %2,%3 %4x%5").arg(nameOf(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return cut;
}

// Every message answered so that nothing is done (No, Cancel), except while a window is being
// closed (Yes, Ok: leave it); every modal dialog is checked and closed by its keys as it shows.
class WalkingDialogs : public ui::DialogService {
public:
    // Must be set before a dialog runs: calling an empty std::function throws.
    std::function<void(QDialog&)> onModal;
    bool closing = false;
    QStringList shown;

    Answer message(QWidget*, const QString& caption, const QString& text, Icon, Buttons buttons, Answer) override
    {
        shown << caption + QLatin1Char('|') + text;
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return closing ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return closing ? Answer::Yes : Answer::No;
        // Cancel even while closing, so that a failing step is not tried again and again.
        case Buttons::RetryCancel:
            return Answer::Cancel;
        }
        return Answer::Cancel;
    }
    std::optional<QString> input(QWidget*, const QString& caption, const QString& prompt, const QString&, bool) override
    {
        shown << caption + QLatin1Char('|') + prompt;
        return std::nullopt;
    }
    int runModal(QDialog& dialog) override
    {
        QPointer<QDialog> d(&dialog);
        // exec blocks until the dialog is closed, so the check is queued first and fires from the
        // dialog's own event loop. With the dialog as context the timer is dropped if the dialog
        // is destroyed before that.
        QTimer::singleShot(0, &dialog, [this, d] {
            if (d)
                onModal(*d);
        });
        return dialog.exec();
    }
};

class WindowFitRoad : public Road {
protected:
    WalkingDialogs walking;
    QStringList faults;
    QStringList mouseOnly;
    QString current;

    void fault(const QString& text) { faults << current + QStringLiteral(": ") + text; }

    // The window's own key: the mnemonic of its exit button (退出, 关闭, 返回, 取消) where the
    // button has one, else Esc for a dialog. A window whose exit button carries no key is closed
    // by a click on it (listed in `mouseOnly`), one without any by its frame's close box.
    void closeByKeys(QWidget* window)
    {
        // Closing may delete the window, so after the keys only this guarded pointer may be asked
        // about it.
        QPointer<QWidget> w(window);
        QChar letter;
        QAbstractButton* exitButton = nullptr;
        bool escape = false;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(window) || !b->isEnabled() || b->isCheckable())
                continue;
            QString text = b->text();
            text.remove(u' ');
            static const QRegularExpression exit(QStringLiteral("^(退出|关闭|返回|取消)(\\(.*\\))?$"));
            // Spaces and the ampersand are taken out before the match: "退 出(&X)" is compared as
            // "退出(X)". Only the first match counts, so a later 取消 does not replace an earlier 退出.
            if (!exit.match(QString(text).remove(u'&')).hasMatch() || exitButton)
                continue;
            exitButton = b;
            const qsizetype amp = text.indexOf(u'&');
            // Qt's key codes for Latin letters are those of the capitals: "x" becomes "X", 0x58,
            // which is Qt::Key_X when passed to press.
            if (amp >= 0 && amp + 1 < text.size())
                letter = text.at(amp + 1).toUpper();
            escape = text.contains(QStringLiteral("(Esc)"), Qt::CaseInsensitive);
        }
        QString how;
        window->activateWindow();
        settle();
        // Keys need the focus inside this window; with no focus widget at all isAncestorOf gives
        // false, and the window takes it.
        if (!window->isAncestorOf(QApplication::focusWidget()))
            window->setFocus();
        settle();
        // Set only around the closing itself, so that a question about leaving is agreed to, while
        // questions at any other time are declined.
        walking.closing = true;
        // The order matters: a mnemonic goes before Esc, and Esc before the click. A dialog whose
        // exit button has no key is therefore tried with Esc and not listed in mouseOnly.
        if (!letter.isNull()) {
            how = QStringLiteral("Alt+") + letter;
            press(letter.unicode(), Qt::AltModifier);
        } else if (escape || qobject_cast<QDialog*>(window)) {
            how = QStringLiteral("Esc");
            press(Qt::Key_Escape);
        } else if (exitButton) {
            how = QStringLiteral("a click on ") + exitButton->text();
            mouseOnly << current;
            QTest::mouseClick(exitButton, Qt::LeftButton);
        } else {
            how = QStringLiteral("its close box");
            mouseOnly << current;
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                frame->close();
            else
                window->close();
        }
        settle();
        walking.closing = false;
        if (w && w->isVisible())
            fault(QStringLiteral("%1 stays open after %2").arg(nameOf(window), how));
    }

    void checkTopLevel(QWidget* window)
    {
        // The frame counts with title bar and borders: a height of 768 passes, 769 is a fault.
        const QSize frame = window->frameGeometry().size();
        if (frame.width() > ScreenWidth || frame.height() > ScreenHeight)
            fault(QStringLiteral("%1 is %2x%3").arg(nameOf(window)).arg(frame.width()).arg(frame.height()));
        for (const QString& c : cutControls(window, window->rect()))
            fault(nameOf(window) + QStringLiteral(": ") + c);
    }

    void checkChild(QMdiSubWindow* sub)
    {
        // A subwindow's geometry is relative to the viewport, so the work area starts at 0,0.
        const QRect area(QPoint(0, 0), mdi()->viewport()->size());
        if (!area.contains(sub->geometry()))
            fault(QStringLiteral("%1's frame %2,%3 %4x%5 leaves the work area %6x%7")
                      .arg(nameOf(sub->widget()))
                      .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                      .arg(area.width()).arg(area.height()));
        // The child's controls inside the work area, in the frame's coordinates.
        for (const QString& c : cutControls(sub, area.translated(-sub->pos())))
            fault(nameOf(sub->widget()) + QStringLiteral(": ") + c);
    }
};

TEST_F(WindowFitRoad, EveryWindowOfTheMenuFitsTheScreenAndClosesByItsKeys)
{
    recordPrinting();
    QStringList actions;
    for (const shell::CommandDef& d : shell::commandTable()) {
        const bool opens = (d.handler == shell::Handler::Open && !d.windowClass.isEmpty())
                           || d.handler == shell::Handler::StaffCardIssue || d.handler == shell::Handler::SystemParams
                           || d.handler == shell::Handler::Password || d.handler == shell::Handler::About;
        // An action found at several places of the menu is walked, and given its rights below,
        // only once.
        if (!d.action.isEmpty() && !d.menuPath.isEmpty() && opens && !actions.contains(d.action))
            actions << d.action;
    }
    {
        db::SaveScope save(db());
        // The rights are given to the group of the employee who logs in below, and committed
        // before start.
        const QString group = db().queryValue(S("SELECT y.ZBDM00 FROM XT_YHZB00 y JOIN BM_YGBM00 g ON g.YGBH00 = y.YGBH00 WHERE g.XKH000 = '1001'")).toString();
        for (const QString& a : actions) {
            save.exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', :mk, :nb, '1')"), {{S("mk"), a}, {S("nb"), a}});
            save.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', :zb, :mk)"), {{S("zb"), group}, {S("mk"), a}});
        }
        save.commit();
    }
    QStringList notShown;
    int opened = 0;
    start(loginAs(S("1001"), S("1234")), [&] {
        auto* main = qobject_cast<QMainWindow*>(mainWindow());
        ASSERT_TRUE(main);
        // A maximized window is first made normal, so that the size set next takes hold.
        main->showNormal();
        main->setGeometry(0, 0, ScreenWidth, ScreenHeight);
        settle();
        walking.onModal = [this, &opened](QDialog& d) {
            ++opened;
            QPointer<QDialog> dialog(&d);
            // The keys need an active window. Three tries at most, and settle may let the dialog
            // go, hence the guarded pointer.
            for (int tries = 0; tries < 3 && dialog && !dialog->isActiveWindow(); ++tries) {
                dialog->activateWindow();
                settle();
            }
            if (!dialog)
                return;
            checkTopLevel(dialog);
            closeByKeys(dialog);
            // A dialog left open would keep exec, and the whole walk with it, waiting. closeByKeys
            // has already recorded the fault.
            if (dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        };
        // Installed only once the session runs, and after onModal is set.
        ui::setDialogService(&walking);
        for (const QString& action : actions) {
            current = action;
            if (qEnvironmentVariableIsSet("HIS_ROAD_TRACE"))
                qInfo() << "walk" << action;
            QAction* entry = menuEntry(action);
            if (!entry) {
                // Not a fault by itself; the names are printed if too few windows open, or when
                // tracing.
                notShown << action;
                continue;
            }
            // Taken before the command runs, so that only top-level windows it brought up are
            // checked afterwards.
            const QList<QWidget*> topsBefore = QApplication::topLevelWidgets();
            main->activateWindow();
            entry->trigger();
            settle();
            // Guarded copies, since closing one window may delete it or others while the loop goes
            // on.
            QList<QPointer<QMdiSubWindow>> frames;
            for (QMdiSubWindow* sub : mdi()->subWindowList())
                frames << sub;
            for (const QPointer<QMdiSubWindow>& frame : frames) {
                if (!frame || !frame->isVisible() || !frame->widget())
                    continue;
                ++opened;
                checkChild(frame);
                mdi()->setActiveSubWindow(frame);
                closeByKeys(frame->widget());
                // Closed in any case, so that a stubborn window is not met again under the next
                // action.
                if (frame)
                    frame->close();
                settle();
            }
            QList<QPointer<QWidget>> tops;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != main && top->isVisible() && !topsBefore.contains(top) && !qobject_cast<QMenu*>(top))
                    tops << top;
            for (const QPointer<QWidget>& top : tops) {
                if (!top || !top->isVisible())
                    continue;
                ++opened;
                checkTopLevel(top);
                closeByKeys(top);
                if (top && top->isVisible())
                    top->close();
                settle();
            }
        }
        // The fixture's own service goes back in before the session's end is handled by start.
        ui::setDialogService(&dialogs);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Without this floor, a walk that opened nothing would have no faults and pass.
    EXPECT_GT(opened, 100) << "not shown: " << notShown.join(u' ').toStdString();
    if (qEnvironmentVariableIsSet("HIS_ROAD_TRACE"))
        qInfo() << opened << "windows; closed without a key of their own:" << mouseOnly << "not shown:" << notShown;
}

} // namespace
} // namespace his::test
