/*
 * Builds the two small entry dialogs that stand before a refund action, one for a user and
 * password, one for a reason, an approver and a time. Both refill their fields when shown, and
 * both use an event filter so that Enter moves between fields instead of closing the dialog by
 * default. The first accepts whatever was typed, while the second checks for blanks before it
 * accepts. Neither looks anything up in the database.
 */
#include "RefundDialogs.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// The cast to QKeyEvent is valid only because the event type is tested first. Both the main Enter
// key and the one on the number pad count.
bool isEnterKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A QDialog clicks an auto-default button when Enter is pressed in a field. Turning that off
// leaves Enter to the event filters, which would otherwise compete with it.
QPushButton* refundButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(S(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmMZSF_UserCheck::TfrmMZSF_UserCheck(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_UserCheck"));
    setWindowTitle(S("frmMZSF_UserCheck"));
    auto* group = new QGroupBox(this);
    group->setObjectName(S("GroupBox1"));
    LbUser = new QLabel(S("领药人"), group);
    LbUser->setObjectName(S("LbUser"));
    auto* label3 = new QLabel(S("口  令"), group);
    label3->setObjectName(S("Label3"));
    EdtUser = new QLineEdit(group);
    EdtUser->setObjectName(S("EdtUser"));
    EdtPasswd = new QLineEdit(group);
    EdtPasswd->setObjectName(S("EdtPasswd"));
    EdtPasswd->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(group);
    form->addRow(LbUser, EdtUser);
    form->addRow(label3, EdtPasswd);
    BtnConfirm = refundButton(this, "BtnConfirm", "确定(&Q)");
    BtnCancel = refundButton(this, "BtnCancel", "取消(&C)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Accepted only by the confirm button: the window's close button cancels.
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    EdtUser->installEventFilter(this);
    EdtPasswd->installEventFilter(this);
}

// Clears both fields on showing, so a dialog object that is used again does not present the last
// user's password.
void TfrmMZSF_UserCheck::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    EdtUser->clear();
    EdtPasswd->clear();
    EdtUser->setFocus();
}

// Enter in EdtUser goes on to the password, and Enter in the password presses the confirm button.
// Returning true ends the key there, so the field and the dialog do not handle it again.
bool TfrmMZSF_UserCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterKey(event)) {
        if (watched == EdtUser)
            EdtPasswd->setFocus();
        else
            BtnConfirm->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TfrmZYSF_YJJTK0_TKSH00_REG000::TfrmZYSF_YJJTK0_TKSH00_REG000(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_YJJTK0_TKSH00_REG000"));
    setWindowTitle(S("退款审核提示"));
    Label1 = new QLabel(S("退款原因:"), this);
    Label1->setObjectName(S("Label1"));
    edTKYY00 = new QComboBox(this);
    edTKYY00->setObjectName(S("edTKYY00"));
    edTKYY00->setEditable(true);
    edTKYY00->addItems({S("病人余额足够"), S("病人现金发生短缺"), S("病人挂床")});
    edTKSHR0 = new QLineEdit(this);
    edTKSHR0->setObjectName(S("edTKSHR0"));
    Label3 = new QLabel(S("审核时间:"), this);
    Label3->setObjectName(S("Label3"));
    edTKSHSJ = new QDateTimeEdit(this);
    edTKSHSJ->setObjectName(S("edTKSHSJ"));
    edTKSHSJ->setDisplayFormat(S("yyyy-MM-dd HH:mm:ss"));
    auto* form = new QFormLayout;
    form->addRow(Label1, edTKYY00);
    form->addRow(S("审 核 人:"), edTKSHR0);
    form->addRow(Label3, edTKSHSJ);
    BtnConfirm = refundButton(this, "BtnConfirm", "确定(&Q)");
    BtnExit = refundButton(this, "BtnExit", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Goes through BtnConfirmClick and not straight to accept, so the dialog can close as accepted
    // only after the blank checks.
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The reason box gets no filter, so eventFilter steers Enter only from the approver and time
    // fields.
    edTKSHR0->installEventFilter(this);
    edTKSHSJ->installEventFilter(this);
}

// Adapts the dialog to one kind of action: "退款" gives the title "退款审核", the label "退款原因:" and "退款"
// as the starting reason. The time and its label appear only for "退款" and "作废"; other kinds hide
// both, which also changes where Enter goes in eventFilter. The approver starts as the logged-in
// operator.
void TfrmZYSF_YJJTK0_TKSH00_REG000::SetAuditKind(const QString& kind)
{
    m_kind = kind;
    setWindowTitle(kind + S("审核"));
    Label1->setText(kind + S("原因:"));
    edTKSHR0->setText(session::gOperatorName);
    edTKYY00->setEditText(kind);
    const bool timed = kind == S("退款") || kind == S("作废");
    Label3->setVisible(timed);
    edTKSHSJ->setVisible(timed);
}

void TfrmZYSF_YJJTK0_TKSH00_REG000::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set at showing and not in the constructor, so the time is that of the opening even if the
    // dialog was built earlier.
    edTKSHSJ->setDateTime(clock().now());
    edTKYY00->setFocus();
}

// Enter only moves the focus here and never confirms.
bool TfrmZYSF_YJJTK0_TKSH00_REG000::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterKey(event)) {
        // Without the time shown, Enter in the approver's field goes back to the reason.
        if (watched == edTKSHR0 && edTKSHSJ->isVisible())
            edTKSHSJ->setFocus();
        else
            edTKYY00->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The reason is checked before the approver, and blanks alone count as empty. A failed check puts
// the focus on the field at fault and leaves the dialog open.
void TfrmZYSF_YJJTK0_TKSH00_REG000::BtnConfirmClick()
{
    if (edTKYY00->currentText().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("请输入") + m_kind + S("原因!"), Icon::Information);
        edTKYY00->setFocus();
        return;
    }
    if (edTKSHR0->text().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("请输入审核人!"), Icon::Information);
        edTKSHR0->setFocus();
        return;
    }
    // One site gets an extra notice. It offers no choice, since its result is not read and accept
    // follows either way.
    if (session::gSiteHospitalId.trimmed() == u"970893")
        ui::message(this, S("提示"), S("确定作废发票"), Icon::Information);
    accept();
}

} // namespace his::refunds
