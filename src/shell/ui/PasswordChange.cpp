/*
 * Checks, stores and expires operator passwords, and runs the two dialogs that change them. In
 * both dialogs the confirm button leads through newPasswordAcceptable to storeShowingErrors, which
 * calls StoreNewPassword for the operator in session::gOperatorId. The change dialog first proves
 * the old password with StoredPasswordMatches, while the expiry dialog doesn't ask for it.
 * CheckPasswordExpiry compares the configured validity with the operator's last confirmation date
 * and opens the expiry dialog only when PasswordExpired says so. Each store also sets that date,
 * MMQRRQ, to the server's day, so the validity period starts again.
 */
#include "shell/ui/PasswordChange.h"

#include "session/LoginValues.h"
#include "platform/db/Connection.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "session/Parameter.h"
#include "session/PasswordForms.h"
#include "platform/core/Clock.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace his::shell {

namespace {


// Comparing and storing both go through here, so a stored hash matches later only while the
// trimming and the operator id argument stay the same for both. Outer blanks don't count: " abc "
// is hashed as "abc".
QString hashOf(qint64 operatorId, const QString& password)
{
    return session::HashPassword(operatorId, password.trimmed()).trimmed();
}

bool isEnterPressed(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the event type was tested above. Key_Return is the main key,
    // Key_Enter the one on the number pad.
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLineEdit* passwordEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then click one. Here Enter has to move between the fields.
    b->setAutoDefault(false);
    return b;
}

// Checks shared by both windows; false after the operator was told why.
bool newPasswordAcceptable(const QString& newPassword, const QString& again)
{
    // Compared without outer blanks because hashOf drops them as well: "abc" and "abc " would give
    // the same hash, so they count as equal.
    if (newPassword.trimmed() != again.trimmed()) {
        widgets::ShowErrorBox(QStringLiteral("新密码两次输入不一致，修改失败！"));
        return false;
    }
    // An empty password would let anyone who knows the badge number in.
    if (newPassword.trimmed().isEmpty()) {
        // A password made of blanks alone ends here too, since hashOf would reduce it to nothing.
        widgets::ShowErrorBox(QStringLiteral("新密码不能为空，修改失败！"));
        return false;
    }
    return true;
}

// Runs a store; a database error is shown in the error form and the window stays open.
bool storeShowingErrors(PasswordKind kind, const QString& password)
{
    // Only db::DbError becomes a message and a false result. Other exceptions pass through the
    // caller to the ui::guard around the button's click.
    try {
        StoreNewPassword(hisDb(), kind, session::gOperatorId, password);
        return true;
    } catch (const db::DbError& e) {
        widgets::ShowMessageForm(QStringLiteral("提示"), QStringLiteral("修改密码失败！"), e.text());
    }
    return false;
}

} // namespace

// The comparison happens in the database: the typed password is hashed here and a row comes back
// only when operator and hash both fit. An unknown operator or a NULL password column yields no
// row and therefore false.
bool StoredPasswordMatches(db::Connection& db, PasswordKind kind, qint64 operatorId, const QString& password)
{
    const db::Params params{{QStringLiteral("ygbh"), operatorId}, {QStringLiteral("hash"), hashOf(operatorId, password)}};
    switch (kind) {
    case PasswordKind::Login:
        return !db.query(QStringLiteral("SELECT 1 FROM BM_YGBM00 WHERE YGBH00 = :ygbh AND YHKL00 = :hash"), params).empty();
    case PasswordKind::Second:
        return !db.query(QStringLiteral("SELECT 1 FROM BM_YGBM00 WHERE YGBH00 = :ygbh AND YHKL01 = :hash"), params).empty();
    case PasswordKind::Card:
        // Only cards with ZT0000 = '1' are compared. If the operator has several, one match is
        // enough.
        return !db.query(QStringLiteral("SELECT 1 FROM IC_YHXX00 WHERE ZT0000 = '1' AND YGBH00 = :ygbh AND ICKMM0 = :hash"),
                         params).empty();
    }
    // Reached only by a value outside the enum. A new PasswordKind needs a case both here and in
    // StoreNewPassword, or it would never match.
    return false;
}

void StoreNewPassword(db::Connection& db, PasswordKind kind, qint64 operatorId, const QString& password)
{
    // Written in the form that PasswordExpired parses, for example 20260305; the two formats must
    // stay the same.
    const QString today = db.serverNow().toString(QStringLiteral("yyyyMMdd"));
    // One parameter set serves all the statements below, although the card update has no :rq and
    // the date update after it no :hash.
    const db::Params params{{QStringLiteral("ygbh"), operatorId}, {QStringLiteral("hash"), hashOf(operatorId, password)},
                            {QStringLiteral("rq"), today}};
    // Opened before the first update so that both statements of the card case belong to one save.
    // An exception from exec skips the commit at the end.
    db::SaveScope save(db);
    switch (kind) {
    case PasswordKind::Login:
        db.exec(QStringLiteral("UPDATE BM_YGBM00 SET MMQRRQ = :rq, YHKL00 = :hash WHERE YGBH00 = :ygbh"), params);
        break;
    case PasswordKind::Second:
        db.exec(QStringLiteral("UPDATE BM_YGBM00 SET MMQRRQ = :rq, YHKL01 = :hash WHERE YGBH00 = :ygbh"), params);
        break;
    case PasswordKind::Card:
        db.exec(QStringLiteral("UPDATE IC_YHXX00 SET ICKMM0 = :hash WHERE YGBH00 = :ygbh"), params);
        // The card table gets only the password; the confirmation date is kept with the operator
        // for all kinds, hence the second update.
        db.exec(QStringLiteral("UPDATE BM_YGBM00 SET MMQRRQ = :rq WHERE YGBH00 = :ygbh"), params);
        break;
    }
    save.commit();
}

// Zero stands for "passwords don't expire" in both PasswordExpired and CheckPasswordExpiry. A row
// with a blank value is not the same as no row: toInt fails on it and the function throws.
int PasswordValidityDays(db::Connection& db)
{
    const db::ResultSet rows = db.query(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'DLXTMMXQ'"));
    if (rows.empty())
        return 0;
    const QString text = rows.first().str(u"VALUE0").trimmed();
    bool ok = false;
    const int days = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(("'" + text + "' is not a valid integer value").toStdString());
    return days;
}

bool PasswordExpired(int validityDays, const QString& confirmed, const QDate& today)
{
    // Tested before the date is looked at, so with expiry switched off a blank or malformed date
    // neither forces a change nor throws.
    if (validityDays == 0)
        return false;
    // A blank date means no confirmation is on record, which counts as expired.
    const QString ymd = confirmed.trimmed();
    if (ymd.isEmpty())
        return true;
    // The error text shows the parts separated by dots: "20261345" has no month 13 and is reported
    // as '2026.13.45'.
    const QDate date = QDate::fromString(ymd, QStringLiteral("yyyyMMdd"));
    if (ymd.size() != 8 || !date.isValid())
        throw std::runtime_error(("'" + ymd.left(4) + "." + ymd.mid(4, 2) + "." + ymd.mid(6, 2) + "' is not a valid date")
                                     .toStdString());
    // The day on which the count is reached is already expired. With 90 days and a confirmation on
    // 20260101, 31 March gives 89 and passes, 1 April gives 90 and must change. A confirmation
    // date after today gives a negative count, below any positive validity.
    return validityDays <= date.daysTo(today);
}

bool CheckPasswordExpiry()
{
    db::Connection& db = hisDb();
    const int validity = PasswordValidityDays(db);
    if (validity == 0)
        return true;
    const db::ResultSet rows = db.query(QStringLiteral("SELECT MMQRRQ FROM BM_YGBM00 WHERE YGBH00 = :ygbh"),
                                        {{QStringLiteral("ygbh"), session::gOperatorId}});
    // An operator without a row is treated like one with a blank date, so the password counts as
    // expired.
    const QString confirmed = rows.empty() ? QString() : rows.first().str(u"MMQRRQ");
    if (!PasswordExpired(validity, confirmed, clock().now().date()))
        return true;
    // From here the dialog decides: the caller gets true only if a new password was stored.
    return ShowPasswordConfirmDialog(1);
}

bool ShowPasswordConfirmDialog(int mode)
{
    // The override cursor needs a QApplication. Setting and restoring hang on the same test so
    // that they stay paired, and the restore comes before the modal run so the wait cursor doesn't
    // lie over the window.
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmConfirmpasswd window;
    window.setProperty("mode", mode);
    if (gui)
        QApplication::restoreOverrideCursor();
    ui::runModal(window);
    // The answer comes from the window's own flag, not from how it was closed; closing it without
    // a save leaves the flag false.
    return window.confirmed();
}

// ---------------------------------------------------------------------------------------------

TfrmChangePasswd::TfrmChangePasswd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePasswd"));
    setWindowTitle(QStringLiteral("修改密码"));
    Label1 = new QLabel(QStringLiteral("旧密码："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("新密码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("再确认："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtOldPasswd = passwordEdit("edtOldPasswd", this);
    edtNewPasswd = passwordEdit("edtNewPasswd", this);
    edtAgainPasswd = passwordEdit("edtAgainPasswd", this);
    RBtnDLMM = new QRadioButton(QStringLiteral("登录密码"), this);
    RBtnDLMM->setObjectName(QStringLiteral("RBtnDLMM"));
    // Both radio buttons have the same parent, so Qt keeps them exclusive, and one is checked from
    // the start.
    RBtnDLMM->setChecked(true);
    RBtnPWD2 = new QRadioButton(QStringLiteral("第二个密码"), this);
    RBtnPWD2->setObjectName(QStringLiteral("RBtnPWD2"));
    btnYes = button(QStringLiteral("确定(&Q)"), "btnYes", this);
    BtnCancel = button(QStringLiteral("退出(&X)"), "BtnCancel", this);

    auto* choices = new QHBoxLayout;
    choices->addWidget(RBtnDLMM);
    choices->addWidget(RBtnPWD2);
    auto* form = new QGridLayout;
    form->addWidget(Label1, 0, 0);
    form->addWidget(edtOldPasswd, 0, 1);
    form->addWidget(Label2, 1, 0);
    form->addWidget(edtNewPasswd, 1, 1);
    form->addWidget(Label3, 2, 0);
    form->addWidget(edtAgainPasswd, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The confirm action reaches the database and may throw, so it runs under ui::guard; the
    // cancel action only rejects.
    connect(btnYes, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYesClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    // Sends the key events of the three fields through eventFilter. The buttons are not filtered.
    for (QWidget* w : {static_cast<QWidget*>(edtOldPasswd), static_cast<QWidget*>(edtNewPasswd),
                       static_cast<QWidget*>(edtAgainPasswd)})
        w->installEventFilter(this);
}

void TfrmChangePasswd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window appears, but FormShow is to run once. The flag is
    // set first, so a failure in FormShow doesn't make it run again.
    if (!m_shown) {
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
}

void TfrmChangePasswd::FormShow()
{
    // The caption follows the same test as btnYesClick, so the text names the password that will
    // really be changed.
    RBtnDLMM->setText(session::gLoginType == u"IC" ? QStringLiteral("IC卡密码") : QStringLiteral("登录密码"));
    // Without a parameter object the value is "N". Only exactly "N" hides the choice.
    const QString second = session::gParameter ? session::gParameter->GetCS(QStringLiteral("XT_SFQYDEGMM"), QStringLiteral("N"))
                                      : QStringLiteral("N");
    if (second == u"N") {
        // Checked again before hiding, because btnYesClick reads the radio buttons even when they
        // can't be seen.
        RBtnDLMM->setChecked(true);
        RBtnDLMM->hide();
        RBtnPWD2->hide();
    }
    edtOldPasswd->setFocus();
}

bool TfrmChangePasswd::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPressed(event)) {
        // Moves along Qt's focus chain, here the order of creation: old, new, repeated password.
        // Returning true keeps the key from the field and the dialog.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmChangePasswd::btnYesClick()
{
    if (RBtnPWD2->isChecked())
        ChangePassword(PasswordKind::Second);
    else
        ChangePassword(session::gLoginType == u"IC" ? PasswordKind::Card : PasswordKind::Login);
}

void TfrmChangePasswd::ChangePassword(PasswordKind kind)
{
    // Checked against the same kind that will be overwritten, before the new entries are looked
    // at. Each failure returns with the window still open.
    if (!StoredPasswordMatches(hisDb(), kind, session::gOperatorId, edtOldPasswd->text())) {
        widgets::ShowErrorBox(QStringLiteral("旧密码输入有误，修改失败！"));
        return;
    }
    if (!newPasswordAcceptable(edtNewPasswd->text(), edtAgainPasswd->text()))
        return;
    // Both entries are equal after trimming by now, so either of them gives the same hash.
    if (!storeShowingErrors(kind, edtAgainPasswd->text()))
        return;
    widgets::ShowInfoBox(QStringLiteral("密码修改成功！"));
    accept();
}

void TfrmChangePasswd::BtnCancelClick()
{
    reject();
}

// ---------------------------------------------------------------------------------------------

TFrmConfirmpasswd::TFrmConfirmpasswd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConfirmpasswd"));
    setWindowTitle(QStringLiteral("密码确认"));
    // CustomizeWindowHint drops the default title bar controls, leaving only the title and the
    // close button named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Label1 = new QLabel(QStringLiteral("密码到期，请重新设置密码"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    Label2 = new QLabel(QStringLiteral("新密码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("再确认："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtNewPasswd = passwordEdit("edtNewPasswd", this);
    edtAgainPasswd = passwordEdit("edtAgainPasswd", this);
    Button1 = button(QStringLiteral("确定(&Q)"), "Button1", this);
    Button2 = button(QStringLiteral("退出(&E)"), "Button2", this);

    auto* form = new QGridLayout;
    form->addWidget(Label2, 0, 0);
    form->addWidget(edtNewPasswd, 0, 1);
    form->addWidget(Label3, 1, 0);
    form->addWidget(edtAgainPasswd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    edtNewPasswd->installEventFilter(this);
    edtAgainPasswd->installEventFilter(this);
}

void TFrmConfirmpasswd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtNewPasswd->setFocus();
}

bool TFrmConfirmpasswd::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPressed(event)) {
        // Enter goes from the new password to its repetition and from there to the confirm button;
        // it doesn't save by itself.
        if (watched == edtNewPasswd)
            edtAgainPasswd->setFocus();
        else
            Button1->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmConfirmpasswd::Button1Click()
{
    SaveExpiredPassword();
}

void TFrmConfirmpasswd::SaveExpiredPassword()
{
    // Cleared first so that each early return below leaves confirmed() false.
    m_confirmed = false;
    if (!newPasswordAcceptable(edtNewPasswd->text(), edtAgainPasswd->text())) {
        edtNewPasswd->setFocus();
        return;
    }
    if (!storeShowingErrors(PasswordKind::Login, edtNewPasswd->text()))
        return;
    widgets::ShowInfoBox(QStringLiteral("密码修改成功！"));
    // Set only after the store has succeeded, and before accept() ends the modal run, after which
    // ShowPasswordConfirmDialog reads it.
    m_confirmed = true;
    accept();
}

// Without a saved password this button doesn't close the window but sends the operator back to the
// first field. The title bar's close button doesn't come through here; it rejects the dialog and
// leaves m_confirmed false.
void TFrmConfirmpasswd::Button2Click()
{
    if (m_confirmed) {
        accept();
        return;
    }
    widgets::ShowAppMessage(QStringLiteral("请先修改密码！"), -1);
    edtNewPasswd->setFocus();
}

} // namespace his::shell
