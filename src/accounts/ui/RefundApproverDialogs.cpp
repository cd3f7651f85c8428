/*
 * Implements two dialogs used around deposits. The first passes a typed badge and password to
 * ConfirmApprover, stores the approver's id and accepts only when that call confirms the entry;
 * otherwise it shows the error and puts the user back in the field to correct. The second stays
 * empty until LoadPatient is called, which fetches the patient's pending charges, adds a total row
 * and shows four of the columns.
 */
#include "RefundApproverDialogs.h"

#include "accounts/engine/DepositDesk.h"
#include "platform/core/Text.h"
#include "accounts/engine/RefundApprover.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "session/LoginValues.h"
#include "widgets/ui/Authentication.h"
#include "widgets/ui/Messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::accounts {

namespace {
} // namespace

TfrmMZSF_MMHD::TfrmMZSF_MMHD(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_MMHD"));
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(S("edtUser"));
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(S("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(S("确定(&Y)"), this);
    btnOK->setObjectName(S("btnOK"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and the dialog clicks such
    // a button on Enter. With this off, Enter in a field can serve to move the focus.
    btnOK->setAutoDefault(false);
    btnExit = new QPushButton(S("退出(&X)"), this);
    btnExit->setObjectName(S("btnExit"));
    btnExit->setAutoDefault(false);
    auto* form = new QFormLayout;
    form->addRow(S("胸卡号"), edtUser);
    form->addRow(S("口  令"), edtPasswd);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("请输入有效的胸卡号与口令"), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // eventFilter sees key presses only from objects registered here, so the two buttons keep
    // their normal key handling.
    edtUser->installEventFilter(this);
    edtPasswd->installEventFilter(this);
}

void TfrmMZSF_MMHD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtUser->setFocus();
}

bool TfrmMZSF_MMHD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down, Return and Enter step forward: badge to password, password to the OK button.
        // Returning true swallows the key, so neither the line edit nor the dialog acts on it as
        // well.
        if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == edtUser ? static_cast<QWidget*>(edtPasswd) : btnOK)->setFocus();
            return true;
        }
        // Up steps back from the password only. In the badge field it falls through to the base
        // class.
        if (key == Qt::Key_Up && watched == edtPasswd) {
            edtUser->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMZSF_MMHD::btnOKClick()
{
    // The password check goes in as a callback, so ConfirmApprover decides if and when to run it,
    // and this dialog acts only on the returned entry.
    const ApproverEntry entry =
        ConfirmApprover(hisDb(), edtUser->text(), edtPasswd->text(), [](const QString& badge, const QString& password) {
            return widgets::VerifyUser(hisDb(), session::gSystemCode, badge, password, widgets::NameSource::Typed);
        });
    if (entry.confirmed) {
        // Stored before accept() so that approverId() is already valid when the caller learns that
        // the dialog was accepted.
        m_approverId = entry.approverId;
        accept();
        return;
    }
    widgets::ShowErrorBox(entry.error);
    if (entry.clearPassword)
        edtPasswd->clear();
    // Any focus name other than edtPasswd, an empty one included, leads to the badge field. The
    // text is then selected so that the next typing replaces it.
    QLineEdit* focus = entry.focus == u"edtPasswd" ? edtPasswd : edtUser;
    focus->setFocus();
    focus->selectAll();
}

TFrmMZSF_DJZMXB::TFrmMZSF_DJZMXB(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmMZSF_DJZMXB"));
    setWindowTitle(S("待记账明细"));
    resize(560, 360);
    m_model = new printing::ResultSetModel(this);
    grid = new QTableView(this);
    grid->setObjectName(S("qryGetDJZMX"));
    grid->setModel(m_model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BtnExit = new QPushButton(S("退出(&X)"), this);
    BtnExit->setObjectName(S("BtnExit"));
    BtnExit->setAutoDefault(false);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);
}

void TFrmMZSF_DJZMXB::LoadPatient(qint64 patientId)
{
    // The settings are loaded again on each call, so a changed pendingDays applies the next time a
    // patient is loaded.
    db::ResultSet rows = PendingChargeDetails(hisDb(), patientId, DepositSettings::load().pendingDays);
    // The footer row: the count's caption under the number, the sum under the amount.
    Money total;
    // Summed before the total row is appended, so the total never counts itself: charges of 12.50
    // and 7.50 give 20.00.
    for (const db::Row& r : rows)
        total += r.money(u"ZFJE00");
    // These cells are placed by position while the loop below reads by name. The caption and sum
    // land in the right columns only if PendingChargeDetails returns CFLSH0 first and ZFJE00
    // sixth. With no charges this is the only row.
    rows.append({S("合计"), QString(), QString(), QString(), QString(), total});
    db::ResultSet shown({S("CFLSH0"), S("YPMC00"), S("YPGG00"), S("ZFJE00")});
    for (const db::Row& r : rows)
        shown.append({r.value(u"CFLSH0"), r.value(u"YPMC00"), r.value(u"YPGG00"), r.value(u"ZFJE00")});
    // The titles pair by position with the four fields of `shown`, so change both lists together.
    m_model->setRows(std::move(shown), {S("单号"), S("药品名称"), S("规格"), S("金额")});
}

} // namespace his::accounts
