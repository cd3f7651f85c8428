/*
 * Runs the program's main window: menus built from a command table, child windows in an MDI area,
 * and the life of a login session. On first show, and again after a login that changes something,
 * BuildMainMenu enables what the operator holds and PrepareSession then hides the rest, checks the
 * database and loads the settings. A failed preparation asks for the program's end. Key presses
 * and mouse moves reset an idle count, and a one-second timer opens the lock when it runs over.
 * Closing asks the children and the user first, unless the program is already ending.
 */
#include "shell/ui/TfrmMain.h"
#include "shell/ui/ChildMnemonics.h"

#include "shell/ui/CashierWindow.h"
#include "platform/db/Connection.h"
#include "shell/ui/DataModule.h"
#include "widgets/engine/DbRoutines.h"
#include "shell/engine/MainWindowData.h"
#include "session/ChargeParameters.h"
#include "session/DefaultPrinter.h"
#include "session/ModuleRights.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "shell/ui/LoginLog.h"
#include "session/Parameter.h"
#include "shell/ui/PasswordChange.h"
#include "shell/ui/PublicModules.h"
#include "shell/ui/ShellRoutines.h"
#include "session/StaffCard.h"
#include "shell/ui/TfrmLogout.h"
#include "shell/ui/VersionCheck.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>

namespace his::shell {

// The login as of the last CopyLoginSnapshot call; it does not follow later changes of the session
// globals.
Tallvar gLoginSnapshot;
QString gTodayDashText;
QString gTodayText;
TfrmMain* frmMain = nullptr;
// The setting as text; "-1" stands in when the parameter has no value. TfrmMain works with the
// number derived from it in m_idleLockMinutes.
QString gIdleLockMinutes = QStringLiteral("-1");

namespace {

// Sees every event the application delivers and tells the main window of key presses and mouse
// movements; lets every event pass.
class ActivityHook : public QObject {
public:
    explicit ActivityHook(TfrmMain* window) : QObject(window), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseMove)
            m_window->TrackUserActivity(event);
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmMain* m_window;
};

// The frame of a child window. A child that closes itself is deleted (WA_DeleteOnClose), and its
// frame goes with it instead of staying behind empty in the MDI area.
class ChildFrame : public QMdiSubWindow {
public:
    explicit ChildFrame(QWidget* child)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(child);
        // The signal comes while the child is still being destroyed, so the frame hides at once
        // but leaves its own deletion to the event loop.
        m_childGone = connect(child, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
    // A frame that closes takes its child with it: nothing to follow then.
    ~ChildFrame() override { disconnect(m_childGone); }

private:
    QMetaObject::Connection m_childGone;
};

// Calculators a Linux workstation may have, in the order they are tried.
const QStringList CalculatorPrograms{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                     QStringLiteral("qalculate-gtk"), QStringLiteral("galculator"),
                                     QStringLiteral("mate-calc"), QStringLiteral("xcalc")};

// PrepareSession requires all of these to be enabled and compares their count with 6, so a change
// to this list needs the same change there.
const QStringList TriggerNames{
    QStringLiteral("TR_SF_SF_BRFY00_INSERT"), QStringLiteral("TR_SF_SF_BRJFB0_INSERT"),
    QStringLiteral("TR_SF_SF_BRDB00_UPDATE"), QStringLiteral("TR_SF_SF_PJSYQK_INSERT"),
    QStringLiteral("TR_SF_SF_BRJFB0_UPDATE"), QStringLiteral("TR_SF_SF_BRXXB0_INSERT")};

// The tool bar, left to right; an empty name is a separator.
const QStringList ToolButtons{
    QStringLiteral("Action_XT_lock00"), QString(), QStringLiteral("Action_BR_dj0000"), QStringLiteral("Action_BR_YYJ_GET"),
    QString(), QStringLiteral("Action_GH_GH00"), QString(), QStringLiteral("Action_FY_FYREG"),
    QStringLiteral("Action_FY_SFDJ"), QString(), QStringLiteral("Action_XT_exit00"), QString()};

// The key hint: the entries that are visible add their key, in this order.
const std::vector<std::pair<const char*, const char*>> KeyHints{
    {"Action_card_BK", "F3:病人补卡登记、"},      {"Action_FY_FYREG", "F4:费用结算、"},
    {"Action_FY_SFDJ", "F5:费用处理、"},         {"Action_BR_editbr", "F6:病人基本信息修改、"},
    {"Action_FY_TK", "F7:门诊费用退款处理、"},    {"Action_yf_cfhj", "F8:处方、"},
    {"Action_BR_YYJ_GET", "F9:收预交金、"},      {"Action_BR_dj0000", "F10:建卡、"},
    {"Action_BR_YYJ_BACK", "F11:退预交金"},      {"Action_JH_PJ", "Ctrl+W:门诊票据使用稽核"}};

// Drops the mnemonic mark so that captions can be searched as text: "预交金(&M)" becomes "预交金(M)".
QString bareCaption(const QString& caption)
{
    QString c = caption;
    return c.remove(u'&');
}

bool captionContains(const QMenu* menu, const QString& text)
{
    return bareCaption(menu->title()).contains(text);
}

// Looks at the menu's direct entries only, not into submenus, and gives nullptr without a match.
// BuildMainMenu uses it to avoid adding an entry twice on a re-login.
QAction* findEntry(QMenu* menu, const std::function<bool(QAction*)>& match)
{
    for (QAction* a : menu->actions())
        if (match(a))
            return a;
    return nullptr;
}

// Takes the number after the first '$': "4$123" gives 123. A code without '$', or with anything
// but a number behind it, gives 0, which addTemplateEntries treats as no template.
int numberAfterDollar(const QString& code)
{
    bool ok = false;
    const int n = code.section(u'$', 1).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void CopyLoginSnapshot()
{
    // The values are matched to the members of Tallvar by position, so both orders must stay the
    // same.
    gLoginSnapshot = {session::gOperatorName, session::gOperatorBadgeNo, session::gOperatorId, session::gHospitalFullName, session::gDepartmentName, session::gDepartmentId};
}

// Cuts a component name at the first '(' or, if it has none, at the first '&': "Abc(&D)" and
// "Abc&D" both give "Abc". A name with neither is used whole.
QString ActionRightName(const QString& componentName)
{
    qsizetype cut = componentName.indexOf(u'(');
    if (cut < 0)
        cut = componentName.indexOf(u'&');
    return cut < 0 ? componentName : componentName.left(cut);
}

db::ResultSet OperatorModuleRows(db::Connection& db, const QString& systemCode, qint64 operatorId)
{
    return session::OperatorActionModules(db, systemCode, operatorId);
}

QStringList OperatorModules(db::Connection& db, const QString& systemCode, qint64 operatorId)
{
    QStringList names;
    for (const db::Row& r : OperatorModuleRows(db, systemCode, operatorId))
        names << r.str(u"MKNBMC").trimmed();
    return names;
}

// Builds the window's parts but needs no operator; everything that depends on the login waits for
// FormShow.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    frmMain = this;
    // Windows open each other and find their dialogs' parent through the main window's host.
    widgets::setMainWindowHost(this);
    setObjectName(QStringLiteral("frmMain"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    qApp->installEventFilter(new ChildMnemonics(m_mdi));
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->hide();
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Panels by index: 0 operator, 1 department, 2 cashier window, 3 hospital, 4 hints, 5 clock.
    // Other methods address them by these numbers, and the last one takes the spare width.
    static const int widths[] = {60, 90, 140, 120, 230, 52};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panel, i == 5 ? 1 : 0);
        m_panels << panel;
    }
    // Needs ToolBar1 and Panel1, which it fills and places.
    createMenus();
    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);

    Timer1 = timers().create(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &Timer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start(1000);
    tmrZDZX = timers().create(this);
    tmrZDZX->setObjectName(QStringLiteral("tmrZDZX"));
    connect(tmrZDZX, &Timer::timeout, this, [this] { ui::guard(this, [this] { tmrZDZXTimer(); }); });
    // The period must stay one second, as tmrZDZXTimer counts its ticks as seconds.
    tmrZDZX->start(1000);
}

// The hook is taken off the application, which outlives this window, and the global pointers are
// cleared only if they still point here.
TfrmMain::~TfrmMain()
{
    if (m_activityHook)
        qApp->removeEventFilter(m_activityHook);
    delete m_background;
    if (frmMain == this)
        frmMain = nullptr;
    if (widgets::mainWindowHost() == this)
        widgets::setMainWindowHost(nullptr);
}

// Turns each row of the command table into an action in its menu, with key, hint and handler, then
// fills the tool bar from the same actions. A row naming an unknown top-level menu is skipped.
void TfrmMain::createMenus()
{
    for (const QString& caption : topLevelMenus()) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(caption);
        m_topMenus << menu;
    }
    QSet<QKeySequence> takenKeys;
    for (const CommandDef& def : commandTable()) {
        QAction* a = nullptr;
        // An action listed in two menus is one action: both entries run it and share its right.
        QAction* listedBefore = def.action.isEmpty() ? nullptr : action(def.action);
        if (!def.menuPath.isEmpty()) {
            QMenu* menu = topMenu(def.menuPath.first());
            if (!menu)
                continue;
            bool separatorPlaced = false;
            // Walks down the path and creates a submenu the first time it is named. For {"A", "B"}
            // the first row makes B inside A, and later rows find it there by its title.
            for (qsizetype i = 1; i < def.menuPath.size(); ++i) {
                QMenu* sub = nullptr;
                for (QAction* e : menu->actions())
                    if (e->menu() && e->menu()->title() == def.menuPath[i])
                        sub = e->menu();
                if (!sub) {
                    // A separator before a submenu's first entry stands before the submenu.
                    if (def.separatorBefore && !separatorPlaced) {
                        menu->addSeparator();
                        separatorPlaced = true;
                    }
                    sub = menu->addMenu(def.menuPath[i]);
                    sub->setObjectName(def.menuPath[i]);
                }
                menu = sub;
            }
            // In a submenu the separator was dealt with when the submenu was made; only entries
            // placed directly in a top-level menu get theirs here.
            if (def.separatorBefore && def.menuPath.size() == 1)
                menu->addSeparator();
            if (listedBefore) {
                menu->addAction(listedBefore);
                continue;
            }
            a = menu->addAction(def.caption);
        } else {
            a = new QAction(def.caption, this);
            addAction(a);   // reachable by its key only
        }
        if (!def.action.isEmpty()) {
            a->setObjectName(def.action);
            // Stored under the lower-case name, so any search in this map has to lower its key
            // too.
            m_actions.insert(def.action.toLower(), a);
        }
        if (!def.key.isEmpty()) {
            // The first entry in menu order that carries a key takes it; a later one only shows it.
            const QKeySequence key(def.key);
            // Qt runs neither action when two active ones share a shortcut, so the later entry
            // just shows the key text after a tab.
            if (takenKeys.contains(key))
                a->setText(def.caption + u'\t' + key.toString(QKeySequence::NativeText));
            else
                a->setShortcut(key);
            takenKeys.insert(key);
        }
        // Lets the keys work from any window of the application, not just while the main window
        // itself has the focus.
        a->setShortcutContext(Qt::ApplicationShortcut);
        // m_designDisabled remembers these entries. BuildMainMenu leaves them hidden when it shows
        // the others again, and a hidden action does not become enabled through a right.
        if (def.hiddenAtStart) {
            a->setEnabled(false);
            a->setVisible(false);
            m_designDisabled.insert(a);
        }
        if (!def.hint.isEmpty())
            a->setStatusTip(def.hint);
        // The connection keeps a pointer to the table row, so commandTable() has to hand out rows
        // that live as long as the window.
        const CommandDef* row = &def;
        connect(a, &QAction::triggered, this, [this, row] { ui::guard(this, [&] { runCommand(*row, *this); }); });
    }
    for (const QString& name : ToolButtons) {
        if (name.isEmpty()) {
            ToolBar1->addSeparator();
        } else if (QAction* a = action(name)) {
            ToolBar1->addAction(a);
            m_toolButtons << a;
        }
    }
    ToolBar1->addWidget(Panel1);
}

QMenu* TfrmMain::topMenu(const QString& caption) const
{
    for (QMenu* m : m_topMenus)
        if (m->title() == caption)
            return m;
    return nullptr;
}

void TfrmMain::applyBackground()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // The picture lies beside the program under its base name: "main" looks for "main.jpg".
    // Without one the area keeps the background it has.
    const QString picture = exe.absoluteDir().filePath(exe.completeBaseName() + QStringLiteral(".jpg"));
    if (!QFile::exists(picture))
        return;
    delete m_background;
    m_background = new QPixmap(picture);
    m_mdi->setBackground(QBrush(*m_background));
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_background)
        m_mdi->setBackground(QBrush(*m_background));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown many times, but the session starts once; a later login is prepared by
    // LockSystem instead.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Starts the first session. The menu must be built before PrepareSession, which hides entries by
// the enabled states BuildMainMenu sets; after a failed preparation nothing more is done.
void TfrmMain::FormShow()
{
    clearOpenByNameClasses();
    for (const char* cls : {"TfrmYJ_Xmcx", "TFrmMZSF_CYJJHS", "TFrmMZSF_POSLSZCX", "TFrmMZSF_SFJSD0", "TfrmMZSF_PJLXGL",
                            "TfrmMZSF_MZZFBRFYJS"})
        registerOpenByNameClass(QString::fromLatin1(cls));
    for (const char* stale : {"reply.txt", "request.txt"})
        if (!session::loginIni.insuranceClient.exchangeDir.isEmpty())
            QFile::remove(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QString::fromLatin1(stale)));
    BuildMainMenu();
    readIdleLockMinutes();
    if (!PrepareSession())
        return;
    db::Connection& c = hisDb();
    if (m_settings.notifyAutoHandIn) {
        // Yesterday goes by the server's clock, not the workstation's: on 1 March 2024 this is
        // "20240229".
        const QString yesterday = c.serverNow().date().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        const qint64 count = c.queryValue(
            QStringLiteral("SELECT COUNT(*) FROM BM_JKB000 WHERE CZY000 = '0' AND JKSJ00 = '23:59:59' "
                           "AND JKRQ00 = :rq AND SFY000 = :sfy"),
            {{QStringLiteral("rq"), yesterday}, {QStringLiteral("sfy"), QString::number(session::gOperatorId)}}).toInt();
        if (count >= 1)
            ui::message(this, QStringLiteral("注意"), QStringLiteral("你昨天晚上有自动缴款，请你及时去查看下!"),
                        ui::Icon::Information);
    }
    // What an earlier run left at the bank's terminal or on a card is shown before any work.
    ui::guard(this, [this] { registry().startSession(this); });
    if (QAction* card = action(QStringLiteral("Action_BR_XMJKKDJ"))) {
        const QString smk = session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_SFXSSMKJK"), QStringLiteral("N"))
                                       : QStringLiteral("N");
        card->setText(smk != u"N" ? QStringLiteral("市民卡建卡登记") : QStringLiteral("厦门健康卡登记"));
    }
}

// Marks the session failed and asks for the program's end. It returns false so that PrepareSession
// can refuse in one statement; the caller must then stop its own work.
bool TfrmMain::failSession()
{
    m_sessionFailed = true;
    RequestTerminate();
    return false;
}

// Readies the window for the operator now in the session globals. It runs after BuildMainMenu, on
// first show and after a login; the database checks come before the settings are loaded, and each
// failure ends in failSession.
bool TfrmMain::PrepareSession()
{
    m_sessionFailed = false;
    setWindowTitle(session::gHospitalShortName + QStringLiteral("--") + session::appTitle());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        // Only a screen too small for the windows is worth the question; a larger one fits them.
        if (size.width() < 800 || size.height() < 600)
            ui::message(this, QStringLiteral("分辨率设置不合适"),
                        QStringLiteral("请调整您的电脑的显示的分辨率为800*600,以得到最佳的显示效果!"), ui::Icon::None);
    }
    // The key hint reads which entries are visible, so visibility is settled first.
    updateVisibility();
    updateKeyHint();

    db::Connection& c = hisDb();
    {
        const QString today = c.serverNow().toString(QStringLiteral("yyyyMMdd"));
        // Expired guarantees and arrears leave the accounts' arrears allowed in the same save.
        ExpireGuaranteesAndArrears(c, today);
    }

    db::Params triggers;
    QStringList placeholders;
    // Builds ":t0, :t1, ... :t5" with one bound value each, so the names never become part of the
    // SQL text.
    for (int i = 0; i < TriggerNames.size(); ++i) {
        triggers.emplace_back(QStringLiteral("t%1").arg(i), TriggerNames[i]);
        placeholders << QStringLiteral(":t%1").arg(i);
    }
    const QString triggerSql = QStringLiteral("SELECT COUNT(*) AS NUM FROM USER_TRIGGERS WHERE TRIGGER_NAME IN (") +
                               placeholders.join(QStringLiteral(", ")) + QStringLiteral(") AND STATUS = 'ENABLED'");
    // The view has one row for each trigger, so a count below 6 means that at least one is missing
    // or not enabled.
    if (c.queryValue(triggerSql, triggers).toInt() < 6) {
        widgets::ShowMessageForm(QStringLiteral("数据库不完整"),
                        QStringLiteral("您所用的数据库是非法的,本系统将自动关闭,请与系统管理员联系!"),
                        triggerSql + QStringLiteral("的记录数少于要求的数目!"), false);
        return failSession();
    }
    // Cash must exist as a way of payment before any charging starts.
    if (c.query(QStringLiteral("SELECT * FROM BM_BRZFFS WHERE ZFFSMC = '现金'")).empty()) {
        ui::message(this, QStringLiteral("非法错误"),
                    QStringLiteral("字典表bm_brzffs的数据不完整，请退出程序并与系统管理员联系！"), ui::Icon::Question);
        return failSession();
    }
    // A row that meets two of the conditions still counts once, so at least three separate rows
    // are needed.
    if (c.queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_BRJFLB WHERE JFLBID = 0 OR SYBZ00 = '0' OR SYBZ00 = '1'")).toInt() < 3) {
        ui::message(this, QStringLiteral("非法错误"),
                    QStringLiteral("字典表BM_BRJFLB的数据不完整，请退出程序并与系统管理员联系！"), ui::Icon::Question);
        return failSession();
    }
    const QDate today = c.serverNow().date();
    // The charging parameters and the defaults derived from them.
    m_settings = session::loadSessionSettings(c);
    registry().loadParameters();
    for (const QString& warning : m_settings.warnings)
        widgets::ShowWarningBox(warning);
    if (!CheckDeptHospitalId())
        return failSession();

    updateStatusPanels();
    // Month and day are not padded: 5 March 2024 gives "2024-3-5" here and "2024年3月5日" below. Such
    // texts do not sort by date.
    gTodayDashText = QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
    gTodayText = QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day());

    const bool showToolbar = m_settings.showToolbar;
    ToolBar1->setVisible(showToolbar);
    if (QAction* toggle = action(QStringLiteral("Action_XT_toolbar"))) {
        // Must be checkable, because the tool bar command reads its checked state to decide
        // whether to show the bar.
        toggle->setCheckable(true);
        toggle->setChecked(showToolbar);
    }
    if (!QDir(session::loginIni.insuranceClient.exchangeDir).exists() && m_settings.requireInsuranceFolder) {
        // No is the preset answer, and anything but Yes ends the session.
        if (ui::message(this, QStringLiteral("医保未设置"),
                        QStringLiteral("您的电脑未正确设置医保接口文件的路径,系统将不能使用医保接口,是否继续吗?"),
                        ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
            return failSession();
    }
    session::gDefaultPrinterName = QPrinterInfo::defaultPrinterName();
    {
        // The outside systems' states (the invoicing system's link) follow the title.
        ui::DialogAsk ask(this);
        const QString states = registry().sessionCaptions(ask);
        // The title is built anew rather than extended, so the states do not pile up over several
        // logins.
        if (!states.isEmpty())
            setWindowTitle(session::gHospitalShortName + QStringLiteral("--") + session::appTitle() + states);
    }
    if (m_settings.checkCurrentReceipt) {
        // Counts the operator's receipts in use that are of a kind the query selects. With none
        // the check window is not opened.
        const qint64 open = c.queryValue(
            QStringLiteral("SELECT COUNT(*) FROM BM_PJLYQK a JOIN BM_PJLXB0 b ON a.PJLXBM = b.PLBH00 "
                           "WHERE TRIM(a.PJSYR0) = :op AND a.SYBZ00 = 'Y' AND b.PJSFTD = 'Y' AND b.XTDM00 = '4'"),
            {{QStringLiteral("op"), QString::number(session::gOperatorId)}}).toInt();
        if (open != 0) {
            std::unique_ptr<QWidget> check(createWindow(QStringLiteral("TfrmMZSF_PJSYHD"), this));
            // Cancelling the check ends the program.
            if (auto* dialog = qobject_cast<QDialog*>(check.get()); dialog && ui::runModal(*dialog) != QDialog::Accepted)
                return failSession();
        }
    }
    return true;
}

// Ties a workstation to one hospital if the parameter asks for it. With "2" in Login.INI and a
// department of hospital "1" the login is refused; a parameter of "N" or an empty entry in the
// file lets every department pass.
bool TfrmMain::CheckDeptHospitalId()
{
    const QString mode = session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_YYIDPDDLKS"), QStringLiteral("N"))
                                    : QStringLiteral("N");
    if (mode == u"N")
        return true;
    const ini::IniFile loginIni(workstation::filePath(QStringLiteral("Login.INI")));
    const QString wanted = loginIni.readString(QStringLiteral("other"), QStringLiteral("YYID00")).trimmed();
    if (wanted.isEmpty())
        return true;
    const QString actual = hisDb().queryValue(QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :bmbh"),
                                              {{QStringLiteral("bmbh"), session::gDepartmentId}}).toString().trimmed();
    if (wanted != actual) {
        widgets::ShowErrorBox(QStringLiteral("对不起,您不能登陆该科室!"));
        return false;
    }
    return true;
}

void TfrmMain::updateStatusPanels()
{
    m_panels[0]->setText(session::gOperatorName);
    m_panels[1]->setText(session::gDepartmentName);
    m_panels[2]->setText(CashierWindowStatusText());
    m_panels[3]->setText(session::gHospitalShortName);
}

// Hides what BuildMainMenu left disabled, on three levels: top menu, its entries and the entries
// of their submenus. It only reads enabled states, so it must run after they are set.
void TfrmMain::updateVisibility()
{
    for (QMenu* top : m_topMenus) {
        top->menuAction()->setVisible(top->isEnabled());
        for (QAction* second : top->actions()) {
            second->setVisible(second->isEnabled() && top->isEnabled());
            if (QMenu* sub = second->menu())
                for (QAction* third : sub->actions())
                    third->setVisible(third->isEnabled());
        }
    }
    for (QAction* a : m_toolButtons)
        if (QWidget* button = ToolBar1->widgetForAction(a))
            button->setVisible(a->isEnabled());
}

// Joins the keys of the entries the operator can use. With registration and prescriptions only,
// the text is "F2:挂号、F8:处方、".
void TfrmMain::updateKeyHint()
{
    auto shown = [this](const char* name) {
        QAction* a = action(QString::fromLatin1(name));
        return a && a->isVisible() && a->isEnabled();
    };
    QString hint;
    if (shown("Action_GH_GH00"))
        hint = QStringLiteral("F2:挂号、");
    for (const auto& [name, text] : KeyHints)
        if (shown(name))
            hint += QString::fromUtf8(text);
    Panel1->setText(hint);
    QMenu* deposit = topMenu(QStringLiteral("预交金(&M)"));
    // The action itself may be enabled while its menu is hidden; the button then follows the menu.
    if (QAction* a = action(QStringLiteral("Action_BR_YYJ_GET")); a && deposit && !deposit->menuAction()->isVisible())
        if (QWidget* button = ToolBar1->widgetForAction(a))
            button->setVisible(false);
}

// Finds the report menu or makes one before the last two menus. With eight menus it goes to index
// 6, in the menu bar and in m_topMenus alike, so both keep one order. At least two top-level menus
// must exist.
QMenu* TfrmMain::reportMenu()
{
    for (QMenu* m : m_topMenus)
        if (captionContains(m, QStringLiteral("报表")))
            return m;
    auto* menu = new QMenu(QStringLiteral("报表"), this);
    menuBar()->insertMenu(m_topMenus[m_topMenus.size() - 2]->menuAction(), menu);
    m_topMenus.insert(m_topMenus.size() - 2, menu);
    return menu;
}

// Adds an entry for each report template of this system and enables those whose caption the
// operator holds. It runs at every login: an entry already there only gets its enabled state set
// anew.
void TfrmMain::addTemplateEntries(const QStringList& heldCaptions)
{
    db::Connection& c = hisDb();
    db::ResultSet rows;
    // The template tables may be missing from an older schema: then no entry is made.
    if (!c.attempt([&] {
            // A module belongs to a template when its code is the system code, '$' and the
            // template id: system "4" and template 12 meet in "4$12". A BZ0000 of '0' leaves a
            // module out, while a null one is kept.
            rows = c.query(QStringLiteral(
                "SELECT A.MKDM00, A.MKWBMC, C.F_TYPENAME FROM XT_XTMK00 A "
                "JOIN T_CTLTEMP B ON TRIM(A.MKDM00) = :sys || '$' || TRIM(CAST(B.F_TEMPID AS TEXT)) "
                "AND TRIM(A.XTDM00) = TRIM(B.F_SYSID) "
                "JOIN T_TEMPTYPE C ON B.F_TEMPTYPE = C.F_TYPEID AND B.F_SYSID = C.F_SYSID "
                "WHERE A.MKDM00 LIKE :prefix AND A.XTDM00 = :sys AND COALESCE(A.BZ0000, ' ') <> '0' "
                "ORDER BY B.F_TEMPTYPE, A.MKDM00"),
                {{QStringLiteral("sys"), session::gSystemCode}, {QStringLiteral("prefix"), session::gSystemCode + QStringLiteral("$%")}});
        }))
        return;
    if (rows.empty())
        return;
    QMenu* reports = reportMenu();
    // The mark on the menu keeps a second login from adding another separator.
    if (!reports->property("templatesAdded").toBool()) {
        if (!reports->actions().isEmpty())
            reports->addSeparator();
        reports->setProperty("templatesAdded", true);
    }
    QString previousType;
    QMenu* typeMenu = nullptr;
    for (const db::Row& r : rows) {
        const QString type = r.str(u"F_TYPENAME");
        // The rows come ordered by type, so the menu is looked up only when the type changes.
        if (!typeMenu || type != previousType) {
            previousType = type;
            typeMenu = nullptr;
            // The place for a type is sought among the top-level menus, then among their submenus,
            // and only then made under the report menu, where the next login finds it by the
            // second search.
            for (QMenu* m : m_topMenus)
                if (!type.isEmpty() && captionContains(m, type)) {
                    typeMenu = m;
                    break;
                }
            for (QMenu* m : m_topMenus) {
                if (typeMenu)
                    break;
                for (QAction* e : m->actions())
                    if (e->menu() && !type.isEmpty() && bareCaption(e->text()).contains(type)) {
                        typeMenu = e->menu();
                        break;
                    }
            }
            if (!typeMenu)
                typeMenu = reports->addMenu(type);
        }
        const QString caption = r.str(u"MKWBMC");
        const bool enabled = heldCaptions.contains(caption.trimmed(), Qt::CaseInsensitive);
        bool found = false;
        for (QAction* e : typeMenu->actions())
            if (e->text() == caption) {
                e->setEnabled(enabled);
                found = true;
            }
        if (found)
            continue;
        QAction* entry = typeMenu->addAction(caption);
        entry->setEnabled(enabled);
        const int templateId = numberAfterDollar(r.str(u"MKDM00"));
        // Id and caption are captured by value, since the row and the loop's variables are gone
        // when the entry is clicked.
        connect(entry, &QAction::triggered, this, [this, templateId, caption] {
            ui::guard(this, [&] {
                if (templateId > 0)
                    runModalWindow(QStringLiteral("TFrm_Tpl_Preview"), {QStringLiteral("SetTag:%1").arg(templateId)},
                                   *this, caption);
            });
        });
    }
}

// Sets the menus to the current operator's rights. It runs at every login, so states are set
// afresh while added entries are searched for first and not added twice. Hiding is left to
// updateVisibility.
void TfrmMain::BuildMainMenu()
{
    applyBackground();
    // A hidden action cannot be enabled: after a re-login every entry is shown again first, and
    // the preparation hides what the new operator does not hold.
    for (QMenu* top : m_topMenus) {
        top->menuAction()->setVisible(true);
        for (QAction* entry : top->actions()) {
            entry->setVisible(!m_designDisabled.contains(entry));
            if (QMenu* sub = entry->menu())
                for (QAction* e : sub->actions())
                    e->setVisible(!m_designDisabled.contains(e));
        }
    }
    db::Connection& c = hisDb();
    QStringList held, heldTemplates;
    for (const db::Row& r : OperatorModuleRows(c, session::gSystemCode, session::gOperatorId)) {
        held << r.str(u"MKNBMC").trimmed();
        // Rows named REPORT stand for templates. They all share that name, so their captions tell
        // them apart.
        if (r.str(u"MKNBMC").trimmed().compare(u"REPORT", Qt::CaseInsensitive) == 0)
            heldTemplates << r.str(u"MKWBMC").trimmed();
    }
    auto holds = [&held](const QString& name) { return held.contains(name, Qt::CaseInsensitive); };
    // The right is looked up by the cut object name and without regard to case; an action whose
    // name is not held is disabled.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(holds(ActionRightName(it.value()->objectName())));
    addTemplateEntries(heldTemplates);

    // Integrated reports: one entry for an operator who holds at least one of them.
    const qint64 reports = HeldReportCount(c, session::gOperatorId);
    if (reports > 0) {
        QMenu* reports = reportMenu();
        // The entry survives a re-login, so it is made only if the menu has none yet.
        if (!findEntry(reports, [](QAction* a) { return a->text().contains(QStringLiteral("集成报表")); })) {
            if (!reports->actions().isEmpty())
                reports->addSeparator();
            QAction* entry = reports->addAction(QStringLiteral("集成报表"));
            connect(entry, &QAction::triggered, this, [this] {
                // The report centre is one window: an open one comes forward.
                ui::guard(this, [this] {
                    openWindow(QStringLiteral("TFrmBB_FORM"), OpenHow::One, {}, *this, QStringLiteral("集成报表"));
                });
            });
        }
    }

    for (QMenu* help : m_topMenus) {
        if (!captionContains(help, QStringLiteral("帮助")))
            continue;
        for (const auto& [text, windowClass] : {std::pair{"消息查询", "TFrmXT_Message"}, std::pair{"系统换肤", "TfrmSetSkin"}}) {
            const QString caption = QString::fromUtf8(text);
            if (findEntry(help, [&](QAction* a) { return a->text().contains(caption); }))
                continue;
            help->addSeparator();
            QAction* entry = help->addAction(caption);
            // A copy for the click handler, which runs long after the loop has ended.
            const QString cls = QString::fromLatin1(windowClass);
            connect(entry, &QAction::triggered, this, [this, cls] {
                ui::guard(this, [&] {
                    std::unique_ptr<QWidget> w(createWindow(cls, this));
                    if (auto* d = qobject_cast<QDialog*>(w.get()))
                        ui::runModal(*d);
                });
            });
        }
    }

    // Public modules of the shared module library.
    const db::ResultSet modules = c.query(QStringLiteral("SELECT MKDM00, MKNBMC, MKWBMC FROM XT_XTMK00 WHERE XTDM00 = '+'"));
    if (!modules.empty()) {
        QMenu* publicMenu = nullptr;
        for (QMenu* m : m_topMenus)
            if (captionContains(m, QStringLiteral("公共"))) {
                publicMenu = m;
                break;
            }
        if (!publicMenu) {
            publicMenu = new QMenu(QStringLiteral("公共模块"), this);
            menuBar()->insertMenu(m_topMenus[m_topMenus.size() - 2]->menuAction(), publicMenu);
            m_topMenus.insert(m_topMenus.size() - 2, publicMenu);
        }
        // Only the first module ever added to this menu gets a separator before it; the property
        // carries that over to later logins.
        bool first = !publicMenu->property("publicModulesAdded").toBool();
        for (const db::Row& r : modules) {
            const QString caption = r.str(u"MKWBMC");
            if (findEntry(publicMenu, [&](QAction* a) { return a->text() == caption; }))
                continue;
            if (first && !publicMenu->actions().isEmpty())
                publicMenu->addSeparator();
            first = false;
            QAction* entry = publicMenu->addAction(caption);
            // The object name holds the module's internal name. It starts the module below and is
            // compared with the operator's modules further down.
            entry->setObjectName(r.str(u"MKNBMC").trimmed());
            entry->setProperty("publicModule", numberAfterDollar(r.str(u"MKDM00")));
            connect(entry, &QAction::triggered, this, [this, entry] {
                ui::guard(this, [&] {
                    // The database switch is the program's own window; every other module is the library's.
                    if (entry->text() == QStringLiteral("正式库与查询库相互切换")) {
                        std::unique_ptr<QWidget> w(createWindow(QStringLiteral("TFrmZSKYCXKQH"), this));
                        if (auto* d = qobject_cast<QDialog*>(w.get()))
                            ui::runModal(*d);
                        return;
                    }
                    RunPublicModule(entry->objectName(), this);
                });
            });
        }
        publicMenu->setProperty("publicModulesAdded", true);
    }
    // Public modules belong to system "+" and are missing from the list read above, so their
    // rights are read separately.
    const QStringList heldPublic = OperatorModules(c, QStringLiteral("+"), session::gOperatorId);
    for (QMenu* m : m_topMenus) {
        if (!captionContains(m, QStringLiteral("公共")))
            continue;
        for (QAction* a : m->actions())
            if (!a->isSeparator() && !a->menu())
                a->setEnabled(heldPublic.contains(a->objectName()));
    }

    // Menus without an enabled entry are disabled; separators count as enabled entries.
    for (QMenu* top : m_topMenus) {
        top->setEnabled(true);
        bool any = false;
        for (QAction* entry : top->actions()) {
            // Submenus are settled before their parent entry is counted, so a submenu with nothing
            // to offer does not keep its top menu enabled.
            if (QMenu* sub = entry->menu()) {
                bool subAny = false;
                for (QAction* e : sub->actions())
                    subAny = subAny || e->isSeparator() || e->isEnabled();
                entry->setEnabled(subAny);
                sub->setEnabled(subAny);
            }
            any = any || entry->isSeparator() || entry->isEnabled();
        }
        top->setEnabled(any);
        top->menuAction()->setEnabled(any);
    }
    for (QAction* a : m_toolButtons)
        if (QWidget* button = ToolBar1->widgetForAction(a))
            button->setVisible(a->isEnabled());
}

void TfrmMain::setStatusText(const QString& text)
{
    if (QLabel* panel = statusPanel(4))
        panel->setText(text);
}

bool TfrmMain::IsChildFormOpen(const QString& componentName) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QWidget* TfrmMain::findChildWindow(const QString& componentName)
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            return sub->widget();
    return nullptr;
}

// Puts a window into the MDI area, which takes it over inside its own frame; a null window is
// ignored.
void TfrmMain::showChild(QWidget* window)
{
    if (!window)
        return;
    // A second window of one class gets a name of its own; the first keeps the plain name.
    if (const QString name = window->objectName(); !name.isEmpty() && findChildWindow(name)) {
        int n = 1;
        // With "TfrmX" open the next one becomes "TfrmX_1" and the one after it "TfrmX_2". Names
        // must differ because findChildWindow returns the first match.
        while (findChildWindow(name + QStringLiteral("_%1").arg(n)))
            ++n;
        window->setObjectName(name + QStringLiteral("_%1").arg(n));
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(new ChildFrame(window));
    sub->show();
    // Comes after show(), when the frame has its real size.
    fitIntoArea(sub);
}

void TfrmMain::fitIntoArea(QMdiSubWindow* sub)
{
    // A window larger than the work area is cut to it (as far as its controls allow) and moved
    // back into it, so its left and top edges stay in sight.
    const QSize area = m_mdi->viewport()->size();
    if (area.isEmpty() || sub->isMaximized())
        return;
    // In an area of 1000x700 a window of 1200x800 becomes 1000x700. The window's minimum is capped
    // by the area too, so it cannot ask for more than there is.
    sub->resize(sub->size().boundedTo(area).expandedTo(sub->minimumSizeHint().boundedTo(area)));
    QPoint at = sub->pos();
    // The outer max wins if the window is still wider than the area: the upper limit is then
    // negative and the window goes to 0, not off the left edge. A window 800 wide at 300 in an
    // area of 1000 moves to 200.
    at.setX(std::max(0, std::min(at.x(), area.width() - sub->width())));
    at.setY(std::max(0, std::min(at.y(), area.height() - sub->height())));
    sub->move(at);
}

void TfrmMain::bringForward(QWidget* window)
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() == window) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
        }
}

// Carries out the table rows that need the main window itself, chosen by the row's handler value.
void TfrmMain::runSpecial(const CommandDef& command)
{
    switch (command.handler) {
    case Handler::ToolBar: {
        QAction* toggle = action(command.action);
        // A checkable action has already flipped when it reports the click, so its checked state
        // is the wanted one. Without an action the bar is simply toggled.
        ToolBar1->setVisible(toggle ? toggle->isChecked() : !ToolBar1->isVisible());
        break;
    }
    case Handler::Exit:
        close();
        break;
    case Handler::Tile:
        m_mdi->tileSubWindows();
        break;
    case Handler::Cascade:
        m_mdi->cascadeSubWindows();
        break;
    case Handler::CloseAll: {
        const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
        for (QMdiSubWindow* sub : windows)
            sub->close();
        break;
    }
    case Handler::Lock:
        LockSystem(TfrmLogout::Lock);
        break;
    case Handler::ReLogin:
        ReLogin();
        break;
    case Handler::SystemParams:
        runModalWindow(command.windowClass, command.setup, *this, command.caption);
        m_panels[2]->setText(session::gHospitalFullName);
        // The tool bar follows the setting as the window left it, saved or not.
        m_settings.showToolbar = session::chargeParameters.operatorLookup.showToolbar == u"Y";
        ToolBar1->setVisible(m_settings.showToolbar);
        if (QAction* toggle = action(QStringLiteral("Action_XT_toolbar"))) {
            toggle->setCheckable(true);
            toggle->setChecked(m_settings.showToolbar);
        }
        break;
    case Handler::Password: {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::unique_ptr<QWidget> window;
        try {
            window.reset(createWindow(command.windowClass, this));
        } catch (...) {
            // Override cursors stack up, so each one set needs one restore, also when creating the
            // window throws.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            ui::runModal(*dialog);
        break;
    }
    case Handler::Calculator:
        runCalculator();
        break;
    default:
        // The about window and any other window of a special row open modally.
        runModalWindow(command.windowClass.isEmpty() ? QStringLiteral("T") + command.action : command.windowClass,
                       command.setup, *this, command.caption);
        break;
    }
}

// Starts the first calculator that is both installed and willing to start; the error appears only
// after the whole list has failed. The program runs detached and is not tied to this one.
void TfrmMain::runCalculator()
{
    for (const QString& program : CalculatorPrograms) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    widgets::ShowErrorBox(QStringLiteral("没有找到计算器程序！"));
}

bool TfrmMain::event(QEvent* event)
{
    // Hints go to their own panel instead of covering the status panels.
    if (event->type() == QEvent::StatusTip) {
        m_panels[4]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        // Marking the event as handled keeps QMainWindow from showing the hint in the status bar
        // as well. An empty tip clears the panel.
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::Timer1Timer()
{
    m_panels[5]->setText(ClockPanelText(clock().now()));
}

void TfrmMain::readIdleLockMinutes()
{
    QString value = QueryFirstText(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_XTZDZXSJJG'"));
    if (value.trimmed().isEmpty())
        value = QStringLiteral(",,,,,,,,,,,");
    gIdleLockMinutes = GetListField(value, QStringLiteral(","), 1);
    if (gIdleLockMinutes.isEmpty())
        gIdleLockMinutes = QStringLiteral("-1");
    m_idleLockMinutes = IdleLockMinutes(gIdleLockMinutes);
    // The hook sees every event of the application, so it is installed only when an idle lock is
    // set, and only once.
    if (m_idleLockMinutes > 0 && !m_activityHook) {
        m_activityHook = new ActivityHook(this);
        qApp->installEventFilter(m_activityHook);
    }
}

void TfrmMain::TrackUserActivity(const QEvent*)
{
    IdleSeconds = 0;
    // tmrZDZXTimer stops the timer when it opens the lock; the first key or mouse move seen
    // afterwards starts it again. That can happen inside the lock window, as the hook covers the
    // whole application.
    if (!tmrZDZX->isActive())
        tmrZDZX->start(1000);
}

// Counts seconds without activity and opens the lock past the limit. For 5 minutes the limit is
// 300: tick 301 raises the count to 301, and tick 302 finds it above the limit and locks.
void TfrmMain::tmrZDZXTimer()
{
    if (m_idleLockMinutes <= 0)
        return;
    if (IdleSeconds <= m_idleLockMinutes * 60) {
        ++IdleSeconds;
        return;
    }
    // Activity in an open lock window restarts the timer, so the limit can be passed there again;
    // a second lock must not open on top.
    if (m_lockOpen)
        return;
    tmrZDZX->stop();
    LockSystem(TfrmLogout::Lock);
}

// Opens the lock window and brings the main window in line with its outcome. If the same operator
// unlocks in the same department, only the status panels are refreshed and the open windows stay.
void TfrmMain::LockSystem(int mode)
{
    if (m_lockOpen)
        return;
    m_lockOpen = true;
    LockOutcome outcome;
    try {
        outcome = ShowLockDialog(mode, this);
    } catch (...) {
        // The flag must fall on a throw too, or no later lock could open.
        m_lockOpen = false;
        throw;
    }
    m_lockOpen = false;
    if (!outcome.loggedIn || gTerminateRequested) {
        endProgram();
        return;
    }
    // The previous operator's windows close, each after its own close check: unsaved work is
    // never dropped without asking, and a window whose check refuses stays.
    if (outcome.operatorChanged)
        closeChildrenAsked();
    if (mode == TfrmLogout::ReLogin || outcome.operatorChanged || outcome.departmentChanged) {
        // The order matches FormShow: rights first, then the preparation that hides by them.
        BuildMainMenu();
        if (!PrepareSession()) {
            endProgram();
            return;
        }
    }
    // Needed even without a change of operator, as each login chooses the cashier window again and
    // panel 2 shows it.
    updateStatusPanels();
}

// The windows are asked to close while the old operator is still logged in. One that refuses stays
// open, and the login window comes up all the same.
void TfrmMain::ReLogin()
{
    closeChildrenAsked();
    LockSystem(TfrmLogout::ReLogin);
}

// Closes each child that agrees. A child without a ChildCloseCheck has nothing to ask and is
// closed directly.
void TfrmMain::closeChildrenAsked()
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow* sub : windows) {
        if (auto* check = dynamic_cast<ChildCloseCheck*>(sub->widget()); check && !check->FormCloseQuery())
            continue;
        sub->close();
    }
}

// Removes the children without asking, so it belongs only at the end of closeEvent, when closing
// is settled. Deleting a frame deletes the window in it.
void TfrmMain::closeChildrenForced()
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow* sub : windows) {
        m_mdi->removeSubWindow(sub);
        delete sub;
    }
}

void TfrmMain::endProgram()
{
    if (!gTerminateRequested)
        RequestTerminate();
    // Set before close(), because closeEvent reads it to skip the questions.
    m_endingProgram = true;
    close();
}

// Decides whether a close by the user may go on: first every child, then the user. A single
// refusal stops it, and the children are only asked here, not closed.
bool TfrmMain::FormCloseQuery()
{
    QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    std::reverse(windows.begin(), windows.end());   // front-most first
    for (QMdiSubWindow* sub : windows)
        if (auto* check = dynamic_cast<ChildCloseCheck*>(sub->widget()); check && !check->FormCloseQuery())
            return false;
    if (ui::message(this, QStringLiteral("退出确认"), QStringLiteral("确定退出岚舟门诊收费子台吗?"), ui::Icon::Question,
                    ui::Buttons::YesNo, ui::Answer::Yes) != ui::Answer::Yes)
        return false;
    // Every save ends inside its own scope, so there is no open work here to roll back; the
    // insurance exchange files of this workstation go.
    try {
        if (hisDb().inSave())
            qCWarning(lcApp) << "a save is still open at exit; it is left to its owner";
        if (!session::loginIni.insuranceClient.exchangeDir.isEmpty())
            for (const char* file : {"reply.txt", "request.txt"})
                QFile::remove(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QString::fromLatin1(file)));
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "exit clean-up failed:" << e.what();
        RequestTerminate();
    }
    return true;
}

// Ends the session at the outside once closing is settled. Errors in closing the login are logged,
// so the steps after them still run.
void TfrmMain::FormClose()
{
    try {
        CloseSession();
        session::staffCardReader().SendVoiceShow(QStringLiteral("Z"), QString());
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "closing the login failed:" << e.what();
        RequestTerminate();
    }
    delete m_background;
    // The destructor deletes this pointer too and resizeEvent tests it, so it must not keep the
    // old address.
    m_background = nullptr;
    registry().endSession();
    // The LED price display has no routine in this program yet.
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A later close event finds the work done and passes, so the session is not ended twice.
    if (m_closed) {
        event->accept();
        return;
    }
    // Closing starts out refused unless the program is ending; only an answer of true from
    // FormCloseQuery changes that, so a query that does not finish keeps the window open.
    bool mayClose = m_endingProgram;
    if (!mayClose)
        ui::guard(this, [&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_closed = true;
    // The timers stop first, so no idle lock can open while the session is being closed.
    Timer1->stop();
    tmrZDZX->stop();
    FormClose();
    // Comes after FormClose, so the children still exist while the login and the outside systems
    // are closed.
    closeChildrenForced();
    event->accept();
}

} // namespace his::shell
