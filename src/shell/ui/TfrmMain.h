#pragma once

#include "shell/engine/Commands.h"
#include "platform/db/Connection.h"
#include "platform/ui/MainWindowAccess.h"
#include "session/Session.h"

#include <functional>

#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace his {
class Timer;
}

namespace his::shell {

// Minutes of the idle lock as read at the first showing ("-1": off).
extern QString gIdleLockMinutes;

using widgets::ChildCloseCheck;

// The identity handed to the report centre and the public modules.
struct Tallvar {
    QString operatorName;
    QString badgeNo;
    qint64 operatorId = 0;
    QString hospitalFullName;
    QString departmentName;
    qint64 departmentId = 0;
};
extern Tallvar gLoginSnapshot;
void CopyLoginSnapshot();

extern QString gTodayDashText;       // today as "Y-M-D", set when the main window opens
extern QString gTodayText;           // today as "Y年M月D日", set when the main window opens

// The internal names (MKNBMC) of the modules of a system the operator holds: every module for
// operator 0, never a module flagged "0" for anyone else.
QStringList OperatorModules(db::Connection& db, const QString& systemCode, qint64 operatorId);
// The same modules' rows (MKDM00, MKNBMC, MKWBMC).
db::ResultSet OperatorModuleRows(db::Connection& db, const QString& systemCode, qint64 operatorId);
// An action's right key: its component name cut before the first "(" or, without one, the first "&".
QString ActionRightName(const QString& componentName);

// The frame window: every business window opens inside it as a child window. Its menu and
// tool bar follow the operator's module rights; its first showing checks that the database
// holds what the charging routines rely on and loads the charging parameters.
class TfrmMain : public QMainWindow, public ChildHost, public ui::MainWindowAccess {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    void FormShow();
    // The preparation of the first showing, run again after a re-login. False: the program ends.
    bool PrepareSession();
    void BuildMainMenu();
    bool CheckDeptHospitalId();
    bool IsChildFormOpen(const QString& componentName) const;
    // The operator, department, cashier window and hospital panels shown again.
    void updateStatusPanels();

    QAction* action(const QString& name) const { return m_actions.value(name.toLower()); }
    QMenu* topMenu(const QString& caption) const;
    QList<QMenu*> topMenus() const { return m_topMenus; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QLabel* statusPanel(int i) const { return m_panels.value(i); }
    QToolBar* toolBar() const { return ToolBar1; }
    QLabel* keyHint() const { return Panel1; }
    bool sessionFailed() const { return m_sessionFailed; }
    // The program was told to end (a database switch): closes without the exit question.
    void terminateProgram() { endProgram(); }
    class WindowTabBar* windowTabs() const { return m_tabBar; }
    void setWindowTabs(class WindowTabBar* bar) { m_tabBar = bar; }

    // MainWindowAccess
    void setStatusText(const QString& text) override;
    bool isChildOpen(const QString& componentName) const override { return IsChildFormOpen(componentName); }

    // ChildHost
    QWidget* findChildWindow(const QString& componentName) override;
    void showChild(QWidget* window) override;
    // Keeps a child window inside the work area.
    void fitIntoArea(QMdiSubWindow* sub);
    void bringForward(QWidget* window) override;
    QWidget* hostWidget() override { return this; }
    void runSpecial(const CommandDef& command) override;

    // Clock, hint panel and idle lock.
    void Timer1Timer();
    void tmrZDZXTimer();
    void TrackUserActivity(const QEvent* event);
    int idleSeconds() const { return IdleSeconds; }
    int idleLockMinutes() const { return m_idleLockMinutes; }
    Timer* clockTimer() const { return Timer1; }
    Timer* idleTimer() const { return tmrZDZX; }
    bool lockWindowOpen() const { return m_lockOpen; }

    // The lock window in lock (0) or re-login (1) mode, and what follows a login there.
    void LockSystem(int mode);
    // "系统注销": the children close, an operator logs in, the menu and session are prepared again.
    void ReLogin();
    // Whether the operator may leave: the children's close checks, then the exit question.
    bool FormCloseQuery();
    // The end of the login: log row, workstation, customer display.
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createMenus();
    QMenu* reportMenu();
    // Entries of the database print templates of this system, by type, enabled when held.
    void addTemplateEntries(const QStringList& heldCaptions);
    void updateVisibility();
    void updateKeyHint();
    void applyBackground();
    bool failSession();
    void endProgram();
    void readIdleLockMinutes();
    // Asks the children to close, back-most first; those whose check refuses stay.
    void closeChildrenAsked();
    // Closes every child window, whatever its check says (the operator changed).
    void closeChildrenForced();
    void runCalculator();

    QMdiArea* m_mdi = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QLabel* Panel1 = nullptr;
    QList<QLabel*> m_panels;
    QList<QMenu*> m_topMenus;
    QHash<QString, QAction*> m_actions;       // by lower-case component name
    QList<QAction*> m_toolButtons;
    QSet<QAction*> m_designDisabled;          // entries the design hides and disables, whatever the rights
    bool m_shown = false;
    bool m_sessionFailed = false;
    session::SessionSettings m_settings;
    QPixmap* m_background = nullptr;
    Timer* Timer1 = nullptr;
    Timer* tmrZDZX = nullptr;
    int IdleSeconds = 0;
    int m_idleLockMinutes = -1;
    QObject* m_activityHook = nullptr;
    bool m_lockOpen = false;
    bool m_endingProgram = false;   // closing without the question: the program was told to end
    bool m_closed = false;
    class WindowTabBar* m_tabBar = nullptr;
};

extern TfrmMain* frmMain;  // the main window while it is open

} // namespace his::shell
