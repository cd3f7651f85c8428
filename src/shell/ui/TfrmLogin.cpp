/*
 * Runs the login dialog, from first showing to an accepted or ended login. Enter, Tab or a mouse
 * click out of a field drives it: leaving the name drops the earlier check, leaving the password
 * verifies the operator and loads the departments, and OK checks the choice, fills the session
 * values and accepts. In card mode a timer probes the reader and fills in the name instead.
 * m_connected and m_deptListLoaded record how far this has come, and later steps rely on them.
 * Many steps can ask for the program's end, so callers test gTerminateRequested after them before
 * going on.
 */
#include "shell/ui/TfrmLogin.h"

#include "widgets/ui/Authentication.h"
#include "platform/db/Connection.h"
#include "shell/ui/DataModule.h"
#include "widgets/engine/DbRoutines.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "session/Parameter.h"
#include "session/PasswordForms.h"
#include "session/StaffCard.h"
#include "shell/ui/Startup.h"
#include "shell/ui/CashierWindow.h"
#include "shell/ui/LoginLog.h"
#include "shell/ui/LoginRules.h"
#include "shell/ui/VersionCheck.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace his::shell {

using widgets::LoginUser;
using widgets::NameSource;
using widgets::VerifyPurpose;
using widgets::VerifyUser;
namespace verify = widgets::verify;

// ReadServerInstance refreshes both each time PrepareAfterConnect runs, so they follow the
// connection in use.
QString gDbInstanceName;
QString gDbHostName;

namespace {


// Qt reports the main key as Key_Return and the keypad key as Key_Enter; both must count.
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统友好登陆"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    const LoginFields fields = CreateLoginFields(this);
    Label1 = fields.Label1;
    Label2 = fields.Label2;
    Label3 = fields.Label3;
    Label4 = fields.Label4;
    edtUser = fields.edtUser;
    edtPasswd = fields.edtPasswd;
    cmbDept = fields.cmbDept;
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Buttons in a QDialog are auto-default, so Enter could click one of them. Here Enter belongs
    // to the event filter, which moves from field to field.
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setStyleSheet(QStringLiteral("color: red"));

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
    auto* layout = new QVBoxLayout(this);
    // One title: Label5 is the grey shadow under the coloured Label6, two pixels down and right.
    auto* title = new QGridLayout;
    Label5->setContentsMargins(2, 2, 0, 0);
    Label5->setStyleSheet(QStringLiteral("color: gray"));
    title->addWidget(Label5, 0, 0);
    title->addWidget(Label6, 0, 0);
    layout->addLayout(title);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addWidget(Label7);
    layout->addWidget(Label8);
    layout->addLayout(buttons);
    // The picture is in no layout and may cover the whole window, so it has to lie beneath the
    // other widgets.
    Image2->lower();
    resize(420, 300);

    Timer1 = timers().create(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    TimerCheckIC = timers().create(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    connect(Timer1, &Timer::timeout, this, [this] { Timer1Timer(); });
    // Handlers that reach the database or the card reader run inside ui::guard. Timer1 only
    // recolours the title and goes without.
    connect(TimerCheckIC, &Timer::timeout, this, [this] { ui::guard(this, [this] { TimerCheckICTimer(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnExitClick(); }); });
    // The filter sees Enter and the loss of focus in these three fields before the fields
    // themselves do.
    for (QWidget* w : {static_cast<QWidget*>(edtUser), static_cast<QWidget*>(edtPasswd), static_cast<QWidget*>(cmbDept)})
        w->installEventFilter(this);
}

TfrmLogin::~TfrmLogin() = default;

// Qt sends a show event at every showing. m_shown lets FormShow run once, since a second run would
// reset the attempt counter and the connection state.
void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
}

// Puts the window into its starting state: flags and counters reset, the title blinking every 500
// ms, and the focus where the login mode needs it. Mode "1" begins with card polling and the
// password field, other modes with the user name.
void TfrmLogin::FormShow()
{
    const QString background = workstation::filePath(QStringLiteral("dlzmbj.jpg"));
    if (QFile::exists(background)) {
        Image2->setPixmap(QPixmap(background));
        Image2->setGeometry(rect());
    }
    const ini::IniFile loginIni(workstation::filePath(QStringLiteral("Login.INI")));
    // The warning about the query database depends on two keys of Login.INI: it shows when
    // SERVERNAME and CXKSERVERNAME hold the same text.
    const bool queryDb = loginIni.readString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("N")) ==
                         loginIni.readString(QStringLiteral("MAIN"), QStringLiteral("CXKSERVERNAME"), QStringLiteral("N"));
    Label7->setText(queryDb ? QStringLiteral("请注意：您当前登录的是查询库!") : QString());
    Timer1->start(500);
    m_titleColour = 0;
    m_connected = false;
    m_deptListLoaded = false;
    Label5->setText(session::appTitle());
    Label6->setText(session::appTitle());
    if (session::gLoginType == u"1") {
        startCardPolling(300);
        EnterLoginField(edtPasswd);
    } else {
        EnterLoginField(edtUser);
    }
    session::gWorkstationName = LocalHostName();
    m_departmentIds.clear();
    m_loginAttempts = 0;
    // Automatic login plays the operator's key presses. The queued Enter lands on the password
    // field and runs edtPasswdExit; that loads the departments and queues another Enter, which
    // lands on the department box and runs BtnOKClick.
    if (session::gAutoLogin == u"Y") {
        edtUser->setText(session::gAutoUser.trimmed());
        edtPasswd->setText(session::autoLoginPassword(session::gAutoPass.trimmed()));
        EnterLoginField(edtPasswd);
        sendEnter();
    }
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            onEnter(w);
            // Swallows the key, so that neither the field nor the dialog acts on it a second time.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field by Tab or the mouse runs its exit handler; Enter runs it itself.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons, such as switching to another program or a focus change made by code, must
        // not run the handlers: each password check may connect and counts as an attempt.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
            if (w == edtUser)
                ui::guard(this, [this] { edtUserExit(); });
            else if (w == edtPasswd)
                ui::guard(this, [this] { edtPasswdExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the focus first and runs the exit handler afterwards, so that a handler that refuses can
// put the focus back on the field to correct.
void TfrmLogin::onEnter(QWidget* from)
{
    ui::guard(this, [&] {
        if (from == edtUser) {
            EnterLoginField(edtPasswd);
            edtUserExit();
        } else if (from == edtPasswd) {
            // setFocus without a reason counts as OtherFocusReason, which the event filter
            // ignores, so the password check below runs once and not twice.
            cmbDept->setFocus();
            edtPasswdExit();
        } else if (from == cmbDept) {
            BtnOKClick();
        }
    });
    // A handler may return early because an end was asked for and leave the window open; it is
    // closed here.
    if (gTerminateRequested)
        endProgram();
}

// Queues an Enter for the field that has the focus when the event loop gets to it, after the
// current handler has finished. By then the login may be over, for example when BtnOKClick itself
// started the password check, so a hidden, ending or already accepted window ignores it.
void TfrmLogin::sendEnter()
{
    QMetaObject::invokeMethod(this, [this] {
        if (isVisible() && !m_ending && result() == 0)
            onEnter(focusWidget());
    }, Qt::QueuedConnection);
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmLogin::confirmExit()
{
    return widgets::AskYesNo(QStringLiteral("真得要退出该系统吗?"), QStringLiteral("退出系统"));
}

// Asks before leaving, unless the end is already decided. Escape and the base class's close
// handling both arrive here.
void TfrmLogin::reject()
{
    if (m_ending || gLoginSucceeded || confirmExit())
        endProgram();
}

void TfrmLogin::closeEvent(QCloseEvent* event)
{
    if (m_ending || gLoginSucceeded || confirmExit()) {
        // Must be set before the base call: QDialog::closeEvent calls reject(), which would
        // otherwise ask the operator a second time.
        m_ending = true;
        event->accept();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// The common way out without a login. It may run twice for one end, for instance from
// edtPasswdExit and again from onEnter, so the request is made only if none is pending.
void TfrmLogin::endProgram()
{
    m_ending = true;
    gLoginSucceeded = false;
    Timer1->stop();
    TimerCheckIC->stop();
    if (!gTerminateRequested)
        RequestTerminate();
    done(QDialog::Rejected);
}

void TfrmLogin::Timer1Timer()
{
    static const char* colours[] = {"blue", "teal", "red"};
    // The counter modulo 3 picks the colour: ticks 0, 1 and 2 give blue, teal and red, and tick 3
    // is blue again.
    Label6->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1StringView(colours[m_titleColour % 3])));
    ++m_titleColour;
}

// The name may have changed, so the next password check must go through LoginUser with its connect
// callback, and departments loaded for the previous name no longer count.
void TfrmLogin::edtUserExit()
{
    m_connected = false;
    m_deptListLoaded = false;
}

void TfrmLogin::setUserLocked(bool locked)
{
    edtUser->setReadOnly(locked);
    edtUser->setProperty("locked", locked);
}

void TfrmLogin::startCardPolling(int intervalMs)
{
    TimerCheckIC->setSingleShot(false);
    TimerCheckIC->start(intervalMs);
}

// Checks name and password and, on success, loads the departments. m_deptListLoaded is cleared
// first and set only at the very end, so after every early return BtnOKClick knows that the check
// has to be repeated.
void TfrmLogin::edtPasswdExit()
{
    Label8->clear();
    m_deptListLoaded = false;
    const QString user = edtUser->text().trimmed();
    const QString password = edtPasswd->text().trimmed();
    if (user.isEmpty()) {
        EnterLoginField(edtUser);
        return;
    }
    // Only a non-empty password counts as an attempt. Five are checked; the sixth raises the
    // counter to 6 and ends the program before any check. FormShow alone resets the counter.
    if (!password.isEmpty() && ++m_loginAttempts >= 6) {
        widgets::ShowErrorBox(QStringLiteral("五次登录不成功,退出系统!"));
        endProgram();
        return;
    }
    session::gLoginUserName = user.toUpper();
    // Compared in upper case, so "super" is refused as well. The attempt has already been counted.
    if (session::gLoginUserName == u"SUPER") {
        Label8->setText(QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        return;
    }
    const NameSource source = nameFromCard() ? NameSource::CardRead : NameSource::Typed;
    // Once connected for this name, a further password is only verified. Otherwise LoginUser gets
    // a callback that opens the connection; note that ConnectDatabase takes the password before
    // the name.
    if (m_connected) {
        session::gOperatorId = VerifyUser(hisDb(), session::gSystemCode, user, password, source, VerifyPurpose::Login);
    } else {
        session::gOperatorId = LoginUser(
            [](const QString& name, const QString& pass) {
                return frmDB && frmDB->ConnectDatabase(pass, name, session::appTitle(), session::gSystemCode);
            },
            session::gSystemCode, user, password, source);
    }
    if (gTerminateRequested)
        return;
    // The operator id doubles as the result: the verify codes name the refusals, and other
    // positive values are employee numbers, except 99999999 below.
    const int result = session::gOperatorId;
    if (result > 0) {
        m_connected = true;
        PrepareAfterConnect();
        if (gTerminateRequested)
            return;
    }
    // Applies one refusal. A null loginType keeps the current mode, locked decides whether the
    // name or the password gets the focus, and polling 0 stops the card timer. WrongCardPassword,
    // for example, sets mode "1", locks the name, focuses the password and probes the card again
    // after 2000 ms.
    auto refuse = [&](const char* loginType, const char* text, bool locked, int polling) {
        if (loginType)
            session::gLoginType = QString::fromLatin1(loginType);
        Label8->setText(QString::fromUtf8(text));
        setUserLocked(locked);
        if (locked) {
            EnterLoginField(edtPasswd);
        } else {
            EnterLoginField(edtUser);
        }
        if (polling > 0)
            startCardPolling(polling);
        else
            TimerCheckIC->stop();
    };
    switch (result) {
    case verify::UnknownUser: refuse("0", "用户名错误！", false, 0); return;
    case verify::NoSystemRow: refuse(nullptr, "用户名或密码错误！", false, 0); return;
    case verify::InvalidCard: refuse("1", "不是合法的员工卡！", true, 300); return;
    case verify::WrongPassword: refuse("0", "密码错误！", false, 0); return;
    case verify::WrongCardPassword: refuse("1", "密码错误！", true, 2000); return;
    case verify::InvalidCardAlone: refuse("2", "不是合法的员工卡！", true, 300); return;
    default: break;
    }
    TimerCheckIC->stop();
    // Failures without a case above: 99999999 is refused although it is positive, like any
    // remaining negative value.
    if (result == 99999999 || result < 0) {
        if (Label8->text().isEmpty())
            Label8->setText(QStringLiteral("用户名或密码错误！"));
        return;
    }
    LoadDepartments();
    m_deptListLoaded = true;
    // With a single department there is nothing to choose, so the Enter that confirms it is sent
    // for the operator.
    if (cmbDept->count() == 1 || session::gAutoLogin == u"Y")
        sendEnter();
}

// Fills the box and m_departmentIds in step: item i of the box has its id at index i, which
// ApplyLoginValues relies on. Adding or sorting items in one alone would break this.
void TfrmLogin::LoadDepartments()
{
    cmbDept->clear();
    m_departmentIds.clear();
    for (const LoginDepartment& d : LoginDepartments(hisDb(), session::gSystemCode, edtUser->text(), m_allowedDeptKinds)) {
        cmbDept->addItem(d.name);
        m_departmentIds.append(d.id);
    }
    if (cmbDept->count() > 0)
        cmbDept->setCurrentIndex(0);
}

void TfrmLogin::TimerCheckICTimer()
{
    // Stopped before the probe, because the probe processes events and a tick in between would
    // start a second one. The probe starts the timer again when no card could be read.
    TimerCheckIC->stop();
    ProbeCardLogin();
    if (gTerminateRequested)
        endProgram();
}

// One round of card login. While not connected, it first calls LoginUser with "0" as name and
// password and learns the mode from the answer: UnknownUser means "0" (typed name), InvalidCard
// "1" and InvalidCardAlone "2". Modes "1" and "2" then read the card.
void TfrmLogin::ProbeCardLogin()
{
    if (!m_connected) {
        session::gOperatorId = LoginUser(
            [](const QString& name, const QString& pass) {
                return frmDB && frmDB->ConnectDatabase(pass, name, session::appTitle(), session::gSystemCode);
            },
            session::gSystemCode, QStringLiteral("0"), QStringLiteral("0"), NameSource::Typed);
        m_connected = true;
        switch (session::gOperatorId) {
        case verify::UnknownUser:
            session::gLoginType = QStringLiteral("0");
            setUserLocked(false);
            EnterLoginField(edtUser);
            return;
        case verify::NoSystemRow:
            m_connected = false;
            return;
        case verify::InvalidCard:
        case verify::InvalidCardAlone:
            session::gLoginType = session::gOperatorId == verify::InvalidCard ? QStringLiteral("1") : QStringLiteral("2");
            setUserLocked(true);
            EnterLoginField(edtPasswd);
            break;
        default:
            break;
        }
    }
    PrepareAfterConnect();
    if (gTerminateRequested || (session::gLoginType != u"1" && session::gLoginType != u"2"))
        return;
    // The button stays disabled until a card has been read; a failed read leaves it so and tries
    // again after 2000 ms.
    btnOK->setEnabled(false);
    EnterLoginField(edtPasswd);
    // Lets the disabled button and the new focus show before the reader is called on this same
    // thread.
    QCoreApplication::processEvents();
    QString cardNo, faceNo, patientId;
    int employee = 0;
    if (!session::staffCardReader().ReadValidIcCard(QStringLiteral("0"), cardNo, employee, faceNo, patientId)) {
        startCardPolling(2000);
        return;
    }
    session::gOperatorId = employee;
    const db::ResultSet badge = hisDb().query(QStringLiteral("SELECT XKH000 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"),
                                              {{QStringLiteral("ygbh"), employee}});
    if (!badge.empty()) {
        // Remembering the badge makes nameFromCard true, so the password check that follows passes
        // NameSource::CardRead. An employee without a row leaves the name empty and open for
        // typing.
        m_cardBadge = badge.first().str(u"XKH000").trimmed();
        edtUser->setText(m_cardBadge);
        setUserLocked(true);
    } else {
        m_cardBadge.clear();
        edtUser->clear();
        setUserLocked(false);
    }
    btnOK->setEnabled(true);
}

// Runs after each successful password check and in card probes, so its steps can repeat within one
// login. CheckSoftwareVersion gets m_allowedDeptKinds here, before LoadDepartments uses it.
// Callers must test gTerminateRequested afterwards.
void TfrmLogin::PrepareAfterConnect()
{
    widgets::SyncClockWithServer();
    ReadServerInstance();
    CheckSoftwareVersion(m_allowedDeptKinds);
    session::staffCardReader().PrepareCardReaders();
}

void TfrmLogin::ReadServerInstance()
{
    db::Connection& c = hisDb();
    if (c.backend() == db::Backend::Postgres) {
        // inet_server_addr() is NULL over a Unix socket, hence the fallback 'localhost'. A SELECT
        // without FROM yields one row, so first() has something to read.
        const db::ResultSet rs = c.query(QStringLiteral(
            "SELECT current_database() AS INSTANCE_NAME, COALESCE(CAST(inet_server_addr() AS TEXT), 'localhost') AS HOST_NAME"));
        gDbInstanceName = rs.first().str(u"INSTANCE_NAME");
        gDbHostName = rs.first().str(u"HOST_NAME");
    } else {
        // The embedded file has no server instance.
        gDbInstanceName.clear();
        gDbHostName = QStringLiteral("HIS");
    }
}

// The text must equal an item exactly, case included. ApplyLoginValues later looks up the same
// text, so this check has to come first.
bool TfrmLogin::CheckDeptChoice()
{
    const QString text = cmbDept->currentText();
    for (int i = 0; i < cmbDept->count(); ++i)
        if (cmbDept->itemText(i) == text)
            return true;
    Label8->setText(QStringLiteral("请选择正确的部门！"));
    return false;
}

// With the badge "a12", the name "A12 " matches, since blanks and case are ignored. The test for
// an empty badge keeps an empty name from matching when no card has been read.
bool TfrmLogin::nameFromCard() const
{
    return !m_cardBadge.isEmpty() && edtUser->text().trimmed().compare(m_cardBadge, Qt::CaseInsensitive) == 0;
}

bool TfrmLogin::CheckSystemRight()
{
    if (HasSystemRight(hisDb(), session::gSystemCode, session::gOperatorId))
        return true;
    Label8->setText(QStringLiteral("该员工无权操作该系统！"));
    return false;
}

// Fills the operator, department and hospital values of the session. An operator without a row
// keeps the name and badge set earlier.
void TfrmLogin::ApplyLoginValues()
{
    db::Connection& c = hisDb();
    const db::ResultSet op = c.query(QStringLiteral("SELECT ZWXM00, XKH000 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"),
                                     {{QStringLiteral("ygbh"), session::gOperatorId}});
    if (!op.empty()) {
        session::gOperatorName = op.first().str(u"ZWXM00").trimmed();
        session::gOperatorBadgeNo = op.first().str(u"XKH000").trimmed();
    }
    int index = cmbDept->findText(cmbDept->currentText());
    if (index < 0)
        index = 0;
    // Guards the lookup when the department list is empty; the department values then stay as they
    // were.
    if (index < m_departmentIds.size()) {
        session::gDepartmentName = cmbDept->itemText(index).trimmed();
        session::gDepartmentId = m_departmentIds[index];
    }
    // Descending order puts FLAG00 '1' before '0', so first() takes a '1' row if there is one and
    // a '0' row otherwise.
    const db::ResultSet hospital = c.query(
        QStringLiteral("SELECT YYID00, YYQC00, YYJC00 FROM XT_YYXX00 WHERE FLAG00 IN ('0', '1') ORDER BY FLAG00 DESC"));
    if (!hospital.empty()) {
        session::gHospitalFullName = hospital.first().str(u"YYQC00");
        session::gHospitalId = hospital.first().str(u"YYID00");
        session::gHospitalShortName = hospital.first().str(u"YYJC00");
    } else {
        session::gHospitalFullName = QStringLiteral("苡川医院管理系统");
        session::gHospitalShortName = QStringLiteral("苡川医院管理系统");
        session::gHospitalId = QStringLiteral("960052");
    }
    session::staffCardReader().SendVoiceShow(QStringLiteral("0"), QString());
}

// The final check, reached by the button or by Enter in the department box. gLoginSucceeded is
// cleared first and set only after every step has passed, so any early return leaves the login
// refused.
void TfrmLogin::BtnOKClick()
{
    gLoginSucceeded = false;
    if (edtUser->text().trimmed().isEmpty()) {
        Label8->setText(QStringLiteral("请输入用户名（胸卡号）！"));
        return;
    }
    // The password has not been checked since the last change, so the check runs now. It counts as
    // an attempt, and without a loaded list the window stays open with the reason it gave.
    if (!m_deptListLoaded) {
        EnterLoginField(edtPasswd);
        edtPasswdExit();
        if (gTerminateRequested || !m_deptListLoaded)
            return;
    }
    if (cmbDept->currentText().trimmed().isEmpty()) {
        EnterLoginField(edtUser);
        return;
    }
    if (!CheckDeptChoice() || !CheckSystemRight())
        return;
    // Filled before the log is written and the cashier window chosen. If one of those refuses, the
    // values remain, but the start-up goes by gLoginSucceeded.
    ApplyLoginValues();
    if (!WriteLoginLog() || gTerminateRequested)
        return;
    if (!SelectCashierWindow())
        return;
    // The login department's hospital must be one of the installation's; a failing check refuses.
    const QString count = QueryFirstText(QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (:id)"),
                                         {{QStringLiteral("id"), session::gDeptHospitalId}});
    // Unlike the refusals above, this one ends the program instead of letting the operator pick
    // another department.
    if (count == u"0" || count == u"-1") {
        ui::message(this, QStringLiteral("警告"),
                    QStringLiteral("您所登录科室的医院ID：(") + session::gDeptHospitalId + QStringLiteral(")不在系统中") +
                        QStringLiteral("\n请联系管理员检查科室是否维护错误！"),
                    ui::Icon::Critical);
        endProgram();
        return;
    }
    // Built before the flag is set: if loading the parameters throws, the login does not count as
    // successful.
    session::gParameter = std::make_unique<session::Tparameter>(hisDb(), session::gSystemCode);
    gLoginSucceeded = true;
    Timer1->stop();
    TimerCheckIC->stop();
    done(QDialog::Accepted);
}

void TfrmLogin::btnExitClick()
{
    if (widgets::AskYesNo(QStringLiteral("    要退出该系统吗?   "), QStringLiteral("确认"))) {
        m_ending = true;
        endProgram();
        return;
    }
    // After "no" the focus returns to where the mode expects input: the name in mode "0", the
    // password in the others.
    QLineEdit* field = session::gLoginType != u"0" ? edtPasswd : edtUser;
    EnterLoginField(field);
}

} // namespace his::shell
