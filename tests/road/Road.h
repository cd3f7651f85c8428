#pragma once

#include "support/Fixtures.h"
#include "platform/report/Page.h"
#include "shell/ui/Startup.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMdiArea;
class QWidget;

namespace his::test {

// The program as main() starts it, on the test database, walked by keys and mouse. Only the
// outside parties and the answers to message boxes are scripted; every window, picker and dialog
// is the program's own.
class Road : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start-up with the login window driven by `login`, then `walk` inside the main
    // window (the program's message loop); returns the start-up's exit code. A road whose walk
    // never ran fails, unless it set `expectWalk` to false.
    int start(std::function<void(QDialog&)> login, std::function<void()> walk);
    bool expectWalk = true;
    // Answers to the boxes the session's start shows after the login (what a stopped run left).
    std::vector<ui::Answer> atSessionStart;
    // A login by keys: badge, Enter, password, Enter (the department list is left as offered).
    static std::function<void(QDialog&)> loginAs(const QString& badge, const QString& password);

    // The next modal dialog of the program is run for real (its own event loop) and `act` works
    // it by keys; a dialog still open after `act` fails the road.
    void nextModal(std::function<void(QDialog&)> act);
    // The next modal dialog is a print preview: its document goes into `shown`, then it closes.
    void nextPreview(report::Document& shown);
    void answer(ui::Answer a) { dialogs.answer(a); }

    // Keys to whatever has the focus, as the operator's keyboard would send them.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void typeText(const QString& text);
    // Typed by hand, a key every gapMs of real time: a card-number edit sees typing, not a swipe.
    static void typeByHand(const QString& text, int gapMs = 60);
    static QWidget* focused();
    // In the fee search dialog: its registration-number page shown and that field clicked into.
    static QLineEdit* clickSearchRegistrationField(QDialog& search);
    // The window a visit key (F5 the fee window, F7 the refund window) opens on the visit of that
    // registration number, chosen in its search; nullptr, the road failed, when it is not `objectName`.
    QWidget* openOnVisit(const QString& regNo, int key, const char* objectName);
    QWidget* feeWindowOnVisit(const QString& regNo) { return openOnVisit(regNo, Qt::Key_F5, "frmMZSF_FYXX00_REG000"); }
    QWidget* refundWindowOnVisit(const QString& regNo) { return openOnVisit(regNo, Qt::Key_F7, "frmMZSF_FYXX00_TuiKuan"); }
    // F5 on the visit of that registration number, the item of that pinyin keyed on its first
    // line and X pressed to move on (the payment comes next).
    void keyItemOnVisit(const QString& regNo, const QString& pinyin);
    // F7 on the visit: every line of its settlements approved on the refund window's fee page and
    // refunded by "退款(&Q)" through the approval prompt, the box after it answered.
    void refundWholeVisit(const QString& visitNo);
    // The same with only the pages named by their Alt keys ("C" prescriptions, "F" orders, "N" fee
    // lines) approved.
    void refundVisitPages(const QString& visitNo, const char* pageKeys);

    // The main window, its menu entry by action name (visible and enabled, as a click needs) and MDI area.
    QWidget* mainWindow() const;
    QAction* menuEntry(const QString& action) const;
    void click(const QString& action);
    QMdiArea* mdi() const;
    QWidget* activeChild() const;
    // The window a menu entry opens, by its object name: the active MDI child or a visible top
    // level; none fails the road.
    QWidget* openWindow(const char* action, const char* objectName);
    // The cells of the grid print window the next modal shows, read back from its .xlsx; the
    // window is closed by Esc.
    std::shared_ptr<QStringList> sheetCellsOfNextModal();
    // The same for the window `trigger` opens.
    QStringList sheetCellsOf(const std::function<void()>& trigger);
    // The grid print window `trigger` opens holds every one of `texts` among its cells.
    void expectSheet(const std::function<void()>& trigger, const QStringList& texts);
    // In the payment dialog the first row's mode chosen by keys: Space opens its list, Down to
    // `mode`, Enter takes it.
    static void chooseFirstRowMode(QDialog& pay, const QString& mode);
    // An amount field of a window as it shows it, to the fen; "(not a number)" when it holds none.
    static QString money(QWidget* w, const char* name);
    // The payment dialog's 确定 clicked once its rows stand as the cashier wants them.
    static void confirmPayment(QDialog& pay);
    // Before the login: the charge's payment dialog offers its cancel (MZSF_FYBXJJZYXQC "G"),
    // which takes the charge back; cancelPayment clicks it.
    void offerPaymentCancel();
    static void cancelPayment(QDialog& pay);
    // A scheme window's submission by Alt+W: the centre's settlement (its dialog by object name)
    // accepted by Alt+Q, then the payment left by its cancel, so the settlement stands unsaved.
    void submitAndLeavePayment(const char* settlementDialog);
    // Delete pressed on the first line of a fee window's grid, clicked into first.
    static void deleteFirstFeeLine(QWidget* feeWindow);
    // A list's entry chosen by the arrow keys, as an operator walks a drop-down.
    static void pickByKeys(QComboBox* list, const QString& text);
    // Lets queued events (deferred deletes, focus changes) run.
    static void settle();
    // The window's button of that name pressed by the space bar (it must be enabled).
    static void pressButton(QWidget* window, const char* name);
    // The texts of the cells of the spreadsheet print window's sheet, saved as .xlsx and read back.
    static QStringList savedSheetCells(QDialog& sheetWindow);
    // A button still held down by an animated click that has not been released yet.
    static bool anyButtonDown();

    QStringList messages() const;
    // Direct print jobs land in `printed` instead of a printer.
    void recordPrinting();
    std::vector<report::Document> printed;
    void cleanDemoState();
    static void clearQuitRequest();

    QString hospital = QStringLiteral("100001");
    // The modules granted to the group of the employee with that badge, inside `save`.
    void grantModules(db::SaveScope& save, const char* badge, std::initializer_list<const char*> modules);

private:
    bool m_walked = false;
};

template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

} // namespace his::test
