/*
 * Keeps the workstation locked, or hands it to a new login, until an operator has passed a
 * password check and settled on a department. The name is typed or comes from a staff card that a
 * timer polls for. Leaving the password field runs the check and fills the department list;
 * confirming the department then writes the login into the session globals, so confirming does
 * nothing before the check has stored an operator and loaded the list. The window refuses to close
 * while gLoginSucceeded and m_ending are both false. ShowLockDialog runs it modally and reports
 * what changed.
 */
#include "shell/ui/TfrmLogout.h"

#include "widgets/ui/MessageWindows.h"

#include "widgets/ui/Authentication.h"
#include "platform/db/Connection.h"
#include "shell/ui/CashierWindow.h"
#include "shell/ui/DataModule.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "shell/ui/LoginLog.h"
#include "shell/ui/LoginRules.h"
#include "widgets/ui/Messages.h"
#include "session/StaffCard.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmMain.h"
#include "shell/ui/VersionCheck.h"
#include "platform/core/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace his::shell {

using widgets::NameSource;
using widgets::VerifyPurpose;
using widgets::VerifyUser;
namespace verify = widgets::verify;

namespace {


bool isEnterEvent(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A line edit becomes read-only rather than disabled, while other widgets are really disabled.
// onEnter relies on this when it asks cmbDept->isEnabled() to find the next stop.
void setLook(QWidget* w, bool editable, QPalette::ColorRole background)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setReadOnly(!editable);
    else
        w->setEnabled(editable);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, w->palette().color(background));
    w->setPalette(p);
}

} // namespace

// CustomizeWindowHint with only the title hint gives a title bar without a close button, in
// keeping with closeEvent and reject, which hold the window open.
TfrmLogout::TfrmLogout(int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mode(mode)
{
    setObjectName(QStringLiteral("frmLogout"));
    setWindowTitle(QStringLiteral("注销"));
    setProperty("tag", mode);
    const LoginFields fields = CreateLoginFields(this);
    Label1 = fields.Label1;
    Label2 = fields.Label2;
    Label3 = fields.Label3;
    Label4 = fields.Label4;
    edtUser = fields.edtUser;
    edtPasswd = fields.edtPasswd;
    cmbDept = fields.cmbDept;
    cmbDept->setEditable(true);
    cmbDept->setInsertPolicy(QComboBox::NoInsert);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // In a QDialog, push buttons are auto-default unless told otherwise and would answer Enter
    // from a field. Enter belongs to eventFilter here, so all three buttons switch it off.
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    btnZX = new QPushButton(QStringLiteral("注销(&X)"), this);
    btnZX->setObjectName(QStringLiteral("btnZX"));
    btnZX->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->addWidget(Label2, 0, 0);
    form->addWidget(edtUser, 0, 1);
    form->addWidget(Label3, 1, 0);
    form->addWidget(edtPasswd, 1, 1);
    form->addWidget(Label4, 2, 0);
    form->addWidget(cmbDept, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    buttons->addWidget(btnZX);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    TimerCheckIC = timers().create(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    connect(TimerCheckIC, &Timer::timeout, this, [this] { ui::guard(this, [this] { TimerCheckICTimer(); }); });
    TimerCheckIC->start(2000);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] { btnOKClick(); });
        // The click may have asked for the program's end without closing this window; the test
        // after the guard closes it then.
        if (gTerminateRequested)
            endProgram();
    });
    connect(btnZX, &QPushButton::clicked, this, [this] { btnZXClick(); });
    for (QWidget* w : {static_cast<QWidget*>(edtUser), static_cast<QWidget*>(edtPasswd), static_cast<QWidget*>(cmbDept)})
        w->installEventFilter(this);
}

TfrmLogout::~TfrmLogout() = default;

void TfrmLogout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
}

// Puts the window into its starting state for the mode. A lock shows the current operator's badge
// in a fixed field and asks for the password only; a re-login opens name and department for input.
void TfrmLogout::FormShow()
{
    gLoginSucceeded = false;
    m_deptListLoaded = false;
    m_departmentIds.clear();
    edtUser->setText(session::gOperatorBadgeNo);
    btnZX->setVisible(true);
    btnExit->setEnabled(false);
    if (m_mode == ReLogin) {
        setReLoginLook();
    } else {
        setWindowTitle(QStringLiteral("该系统被") + session::gOperatorName + QStringLiteral("锁定"));
        btnOK->setText(QStringLiteral("解锁(&Y)"));
        setLook(edtUser, false, QPalette::Button);
        setLook(cmbDept, false, QPalette::Button);
        EnterLoginField(edtPasswd);
    }
    // Card modes fix the name field in both modes. A re-login also empties it, and an empty name
    // is what makes the next timer tick read a card.
    if (session::gLoginType == u"1" || session::gLoginType == u"2") {
        if (m_mode == ReLogin)
            edtUser->clear();
        setLook(edtUser, false, QPalette::Window);
        btnOK->setEnabled(true);
        EnterLoginField(edtPasswd);
    }
}

void TfrmLogout::setReLoginLook()
{
    setWindowTitle(QStringLiteral("注销"));
    btnExit->setEnabled(false);
    btnOK->setText(QStringLiteral("确定(&Y)"));
    setLook(edtUser, true, QPalette::Base);
    setLook(cmbDept, true, QPalette::Base);
    EnterLoginField(edtUser);
}

// Turns a running lock into a re-login, so another operator can type a name. The caller's own mode
// value stays as it was; it learns of a new operator or department through LockOutcome.
void TfrmLogout::btnZXClick()
{
    m_mode = ReLogin;
    setProperty("tag", m_mode);
    setReLoginLook();
}

bool TfrmLogout::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        if (isEnterEvent(static_cast<QKeyEvent*>(event))) {
            onEnter(w);
            // Consuming the key keeps QDialog from handling Enter a second time.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only moves by Tab, Shift+Tab or mouse count as leaving a field. A plain setFocus()
        // carries OtherFocusReason and a message box causes a window-activation reason, so neither
        // starts a second password check.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
            if (w == edtUser)
                edtUserExit();
            else if (w == edtPasswd)
                ui::guard(this, [this] { edtPasswdExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogout::onEnter(QWidget* from)
{
    ui::guard(this, [&] {
        if (from == edtUser) {
            EnterLoginField(edtPasswd);
            edtUserExit();
        } else if (from == edtPasswd) {
            // Focus moves on before the check runs, because a refused check puts the focus back
            // into a field itself. In the other order this move would override it.
            if (cmbDept->isEnabled())
                cmbDept->setFocus();
            else
                btnOK->setFocus();
            edtPasswdExit();
        } else if (from == cmbDept) {
            btnOKClick();
        }
    });
    if (gTerminateRequested)
        endProgram();
}

void TfrmLogout::sendEnter()
{
    // The submit of a single department, as the Enter strokes the window sends itself.
    QMetaObject::invokeMethod(this, [this] {
        // The call was queued, so the state is tested again when it runs: by then the window may
        // be hidden, ending or already logged in.
        if (isVisible() && !m_ending && !gLoginSucceeded && m_deptListLoaded) {
            ui::guard(this, [this] { btnOKClick(); });
            if (gTerminateRequested)
                endProgram();
        }
    }, Qt::QueuedConnection);
}

void TfrmLogout::reject()
{
    // Escape cannot leave the lock.
    if (m_ending || gLoginSucceeded)
        QDialog::reject();
}

void TfrmLogout::closeEvent(QCloseEvent* event)
{
    if (m_ending || gLoginSucceeded)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Several paths can reach this for one failure, such as the sixth attempt and then the
// gTerminateRequested test in onEnter; m_ending makes the later calls do nothing.
void TfrmLogout::endProgram()
{
    if (m_ending)
        return;
    // Must be set before done(), since reject and closeEvent let the window go only with this flag
    // or a successful login.
    m_ending = true;
    gLoginSucceeded = false;
    TimerCheckIC->stop();
    if (!gTerminateRequested)
        RequestTerminate();
    done(QDialog::Rejected);
}

// Leaving the name field makes the loaded department list void, so btnOKClick refuses until the
// password has been checked again.
void TfrmLogout::edtUserExit()
{
    m_deptListLoaded = false;
}

void TfrmLogout::TimerCheckICTimer()
{
    // In the card modes the badge shown at a lock is no card: the card is read for it too.
    const bool cardMode = session::gLoginType == u"1" || session::gLoginType == u"2";
    // A typed name stops the polling reads in typed mode. In card modes only the badge last read
    // does: with "A17" read and "a17" shown no read follows, with "B20" shown the card is read.
    if (edtUser->text().trimmed().isEmpty() || (cardMode && !nameFromCard()))
        ProbeCardLogin();
}

bool TfrmLogout::nameFromCard() const
{
    return !m_cardBadge.isEmpty() && edtUser->text().trimmed().compare(m_cardBadge, Qt::CaseInsensitive) == 0;
}

// Finds out once which login mode applies, then reads a card if it is a card mode. m_connected
// marks that the mode is known, so later ticks go straight to the reader.
void TfrmLogout::ProbeCardLogin()
{
    db::Connection& c = hisDb();
    if (!m_connected) {
        // The pair "0", "0" is a probe, not a login: the kind of refusal tells the mode.
        // InvalidCard gives type "1", InvalidCardAlone type "2", UnknownUser typed names, type
        // "0".
        const int mode = VerifyUser(c, session::gSystemCode, QStringLiteral("0"), QStringLiteral("0"), NameSource::Typed);
        m_connected = true;
        switch (mode) {
        case verify::UnknownUser:
            session::gLoginType = QStringLiteral("0");
            setLook(edtUser, true, QPalette::Base);
            EnterLoginField(edtUser);
            return;
        case verify::NoSystemRow:
            // Without a system row nothing was learned, so the next tick probes again.
            m_connected = false;
            return;
        case verify::InvalidCard:
        case verify::InvalidCardAlone:
            session::gLoginType = mode == verify::InvalidCard ? QStringLiteral("1") : QStringLiteral("2");
            setLook(edtUser, false, QPalette::Window);
            EnterLoginField(edtPasswd);
            break;
        default:
            break;
        }
        m_allowedDeptKinds = ReadDeptKinds(c, session::gSystemCode);
    }
    if (session::gLoginType != u"1" && session::gLoginType != u"2")
        return;
    // The timer rests during the read. A read without a valid card leaves btnOK disabled and arms
    // the next try in 2000 ms; a valid card leaves the timer stopped.
    TimerCheckIC->stop();
    btnOK->setEnabled(false);
    QString cardNo, faceNo, patientId;
    int employee = 0;
    if (!session::staffCardReader().ReadValidIcCard(QStringLiteral("0"), cardNo, employee, faceNo, patientId)) {
        TimerCheckIC->start(2000);
        return;
    }
    const db::ResultSet badge = c.query(QStringLiteral("SELECT XKH000 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"),
                                        {{QStringLiteral("ygbh"), employee}});
    if (!badge.empty()) {
        m_cardBadge = badge.first().str(u"XKH000").trimmed();
        edtUser->setText(m_cardBadge);
        setLook(edtUser, false, QPalette::Window);
    } else {
        // The card is valid but its employee number has no staff row: the badge is forgotten and
        // the name may be typed, which nameFromCard then reports as no card.
        m_cardBadge.clear();
        edtUser->clear();
        setLook(edtUser, true, QPalette::Base);
    }
    btnOK->setEnabled(true);
    EnterLoginField(edtPasswd);
}

// Checks name and password and, on success, loads the departments the operator may choose. It
// stores the verified operator for btnOKClick but does not touch the current operator or
// department.
void TfrmLogout::edtPasswdExit()
{
    const QString user = edtUser->text().trimmed();
    const QString password = edtPasswd->text().trimmed();
    if (user.isEmpty()) {
        EnterLoginField(edtUser);
        return;
    }
    // Only exits with a non-empty password count, and nothing resets the count while the window
    // lives. Exits one to five go on to the check; the sixth ends the program before it.
    if (!password.isEmpty() && ++m_loginAttempts >= 6) {
        widgets::ShowErrorBox(QStringLiteral("五次登录不成功,退出系统!"));
        endProgram();
        return;
    }
    session::gLoginUserName = user.toUpper();
    if (session::gLoginUserName == u"SUPER") {
        widgets::ShowErrorBox(QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        return;
    }
    // The working connection stays as it is: reconnecting would end the open windows' work.
    db::Connection& c = hisDb();
    const int result = VerifyUser(c, session::gSystemCode, user, password,
                                  nameFromCard() ? NameSource::CardRead : NameSource::Typed, VerifyPurpose::Login);
    // Operator and user name are stored together as the check saw them, and the login later uses
    // these, not the text then in the field.
    m_verifiedOperator = result;
    m_verifiedUser = user.toUpper();
    if (result > 0)
        m_allowedDeptKinds = ReadDeptKinds(c, session::gSystemCode);
    m_connected = true;

    // Sets the login type for the next try, shows the reason and readies the fields. locked means
    // the name comes from a card; polling is the timer period in ms, with 0 stopping it. A wrong
    // card password, for example, sets "1", keeps the name fixed and polls every 2000 ms.
    auto refuse = [&](const char* loginType, const char* text, bool locked, int polling) {
        session::gLoginType = QString::fromLatin1(loginType);
        widgets::ShowErrorBox(QString::fromUtf8(text));
        if (m_mode == Lock) {
            // Only the operator who locked may unlock: the badge stays fixed and the retry goes
            // into the masked password field, never into the badge in clear text.
            setLook(edtUser, false, locked ? QPalette::Window : QPalette::Button);
            EnterLoginField(edtPasswd);
        } else {
            setLook(edtUser, !locked, locked ? QPalette::Window : QPalette::Base);
            EnterLoginField(locked ? edtPasswd : edtUser);
        }
        if (polling > 0)
            TimerCheckIC->start(polling);
        else
            TimerCheckIC->stop();
    };
    switch (result) {
    case verify::UnknownUser: refuse("0", "用户名错误！", false, 0); return;
    case verify::NoSystemRow: m_connected = false; return;
    case verify::InvalidCard: refuse("1", "不是合法的员工卡！", true, 300); return;
    case verify::WrongPassword: refuse("0", "密码错误！", false, 0); return;
    case verify::WrongCardPassword: refuse("1", "密码错误！", true, 2000); return;
    case verify::InvalidCardAlone: refuse("2", "不是合法的员工卡！", true, 300); return;
    default: break;
    }
    TimerCheckIC->stop();
    if (result == 99999999 || result < 0)
        return;
    cmbDept->clear();
    m_departmentIds.clear();
    // The list and m_departmentIds are filled in step: entry 2 of the box has its id at index 2.
    // CheckDeptHospital and ApplyLoginValues depend on that.
    for (const LoginDepartment& d : LoginDepartments(c, session::gSystemCode, user, m_allowedDeptKinds)) {
        cmbDept->addItem(d.name);
        m_departmentIds.append(d.id);
    }
    if (cmbDept->count() > 0)
        cmbDept->setCurrentIndex(0);
    m_deptListLoaded = true;
    if (cmbDept->count() == 1)
        sendEnter();
}

bool TfrmLogout::CheckDeptHospital()
{
    // The box is editable, so its text may match no entry; findText then gives -1 and the login is
    // refused.
    const int index = cmbDept->findText(cmbDept->currentText());
    if (index < 0 || index >= m_departmentIds.size()) {
        widgets::ShowErrorBox(QStringLiteral(" 请选择正确的部门！"));
        return false;
    }
    const QString h = QueryFirstText(QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :bmbh"),
                                     {{QStringLiteral("bmbh"), m_departmentIds[index]}});
    const QString count = QueryFirstText(QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (:yyid)"),
                                         {{QStringLiteral("yyid"), h}});
    // A failing check ("-1") refuses as a missing hospital does.
    if (count == u"0" || count == u"-1") {
        ui::message(this, QStringLiteral("警告"),
                    QStringLiteral("您所登录科室的医院ID：(") + h + QStringLiteral(")不在系统中") +
                        QStringLiteral("\r\n请联系管理员，检查科室是否维护错误！"),
                    ui::Icon::Critical);
        return false;
    }
    return true;
}

bool TfrmLogout::CheckSystemRight()
{
    if (HasSystemRight(hisDb(), session::gSystemCode, m_verifiedOperator))
        return true;
    widgets::ShowErrorBox(QStringLiteral("该员工无权操作该系统！"));
    return false;
}

// Writes the verified operator and the chosen department into the session globals. The caller must
// keep the former values, as nothing here can undo it.
void TfrmLogout::ApplyLoginValues()
{
    session::gOperatorId = m_verifiedOperator;
    const db::ResultSet op = hisDb().query(QStringLiteral("SELECT ZWXM00, XKH000 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"),
                                           {{QStringLiteral("ygbh"), session::gOperatorId}});
    if (!op.empty()) {
        session::gOperatorName = op.first().str(u"ZWXM00").trimmed();
        session::gOperatorBadgeNo = op.first().str(u"XKH000").trimmed();
    }
    const int index = cmbDept->findText(cmbDept->currentText());
    if (index >= 0 && index < m_departmentIds.size()) {
        session::gDepartmentName = cmbDept->itemText(index).trimmed();
        session::gDepartmentId = m_departmentIds[index];
    }
}

// Completes the login: checks first, then the new values, the cashier window, the log rows and
// last the success flag. Until the log step each refusal leaves the session as it was.
void TfrmLogout::btnOKClick()
{
    gLoginSucceeded = false;
    if (edtUser->text().trimmed().isEmpty())
        return;
    if (cmbDept->currentText().trimmed().isEmpty()) {
        EnterLoginField(edtPasswd);
        return;
    }
    if (!m_deptListLoaded || m_verifiedOperator <= 0)
        return;
    if (!CheckDeptHospital() || !CheckSystemRight())
        return;
    // The cashier window is chosen for the new operator and department before anything of the
    // current login ends: a refusal leaves the current login, its values and its log row as they were.
    struct Previous {
        // The member initialisers copy the globals when previous is created, so it has to stand
        // before ApplyLoginValues.
        qint64 operatorId = session::gOperatorId;
        QString operatorName = session::gOperatorName;
        QString badgeNo = session::gOperatorBadgeNo;
        qint64 departmentId = session::gDepartmentId;
        QString departmentName = session::gDepartmentName;
    } const previous;
    const auto restore = [&previous] {
        session::gOperatorId = previous.operatorId;
        session::gOperatorName = previous.operatorName;
        session::gOperatorBadgeNo = previous.badgeNo;
        session::gDepartmentId = previous.departmentId;
        session::gDepartmentName = previous.departmentName;
    };
    bool chosen = false;
    try {
        // SelectCashierWindow works on the new operator and department, so the values go in first
        // and are taken back if it refuses or throws.
        ApplyLoginValues();
        chosen = SelectCashierWindow();
    } catch (...) {
        restore();
        throw;
    }
    if (!chosen) {
        restore();
        return;
    }
    CloseLoginLogRow();
    // The former log row is closed by now, so there is no login to fall back to; a failed write
    // ends the program.
    if (!WriteLoginLog()) {
        endProgram();
        return;
    }
    // Copies the globals as they stand, hence after ApplyLoginValues and the cashier window.
    CopyLoginSnapshot();
    gLoginSucceeded = true;
    session::gLoginUserName = m_verifiedUser;
    TimerCheckIC->stop();
    done(QDialog::Accepted);
}

LockOutcome ShowLockDialog(int mode, QWidget* parent)
{
    // Taken before the window opens, because a login overwrites both globals.
    const int previousOperator = session::gOperatorId;
    const int previousDepartment = session::gDepartmentId;
    TfrmLogout window(mode, parent);
    ui::runModal(window);
    LockOutcome outcome;
    outcome.loggedIn = gLoginSucceeded && !window.ending();
    outcome.operatorChanged = outcome.loggedIn && session::gOperatorId != previousOperator;
    outcome.departmentChanged = outcome.loggedIn && session::gDepartmentId != previousDepartment;
    if (gLoginSucceeded && !window.ending()) {
        widgets::CheckSystemMessages(session::gSystemCode, parent);
        widgets::StartMessagePolling();
    }
    return outcome;
}

} // namespace his::shell
