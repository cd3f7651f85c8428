/*
 * Works out the change for a cash payment while the cashier types. The rule object holds the
 * amounts and does the checks, and the edits mirror it. The caller sets the amounts, showing the
 * dialog runs the first check, and each keystroke then goes through givenChanged. Enter in the
 * cash field closes with mrOk, the exit button with mrCancel.
 */
#include "TfrmMZSF_CASH00.h"

#include "interfaces/engine/VoiceShow.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "settle/ui/TfrmMZSF_CASHZF.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace his::settle {

TfrmMZSF_CASH00::TfrmMZSF_CASH00(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_CASH00"));
    setWindowTitle(QStringLiteral("现金找零"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    edYSXJ00 = edit("edYSXJ00", true);
    edSSXJ00 = edit("edSSXJ00", false);
    edXJZL00 = edit("edXJZL00", true);
    edXJZL00->setStyleSheet(QStringLiteral("color: red;"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    // A push button in a dialog is auto-default, so Enter could press it and cancel the payment.
    BtnExit->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"应收病人现金", edYSXJ00}, {"实收病人现金", edSSXJ00}, {"现金找零", edXJZL00}};
    int n = 0;
    for (const auto& [caption, e] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), n, 0);
        grid->addWidget(e, n++, 1);
    }
    grid->addWidget(BtnExit, n, 1, Qt::AlignRight);
    setFixedSize(sizeHint());

    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    connect(edSSXJ00, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Only the user's typing is checked. Text set by the code itself comes with m_syncing
        // raised, since the rule already has that value.
        if (!m_syncing)
            ui::guard(this, [&] { givenChanged(t); });
    });
    edSSXJ00->installEventFilter(this);
}

void TfrmMZSF_CASH00::SetAmountDue(const QString& text)
{
    m_rule.setDue(text);
    edYSXJ00->setText(text);
}

// Puts the amount into rule and edit without a check, so no notice can appear while the caller is
// still preparing the dialog; FormShow checks it later.
void TfrmMZSF_CASH00::SetCashGiven(const QString& text, bool selectIt)
{
    m_syncing = true;
    m_rule.setGiven(text);
    edSSXJ00->setText(text);
    m_syncing = false;
    if (selectIt)
        edSSXJ00->selectAll();
}

QString TfrmMZSF_CASH00::changeText() const
{
    return edXJZL00->text();
}

void TfrmMZSF_CASH00::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

void TfrmMZSF_CASH00::FormShow()
{
    const auto notice = m_rule.show();
    // Both edits are refilled from the rule after its check, so they show what the rule now holds.
    m_syncing = true;
    edYSXJ00->setText(m_rule.due());
    edSSXJ00->setText(m_rule.given());
    m_syncing = false;
    // With a notice the amounts are not usable yet, so nothing is announced and no change is
    // computed.
    if (notice) {
        showNotice(*notice);
        return;
    }
    interfaces::SendVoiceShow(QStringLiteral("3"), edYSXJ00->text());
    edXJZL00->setText(m_rule.changeText());
    edSSXJ00->setFocus();
    edSSXJ00->selectAll();
}

void TfrmMZSF_CASH00::givenChanged(const QString& text)
{
    // An emptied field is stored but not checked, so the cashier can clear it and type a new
    // amount without being interrupted.
    if (text.isEmpty()) {
        m_rule.setGiven(text);
        return;
    }
    if (const auto notice = m_rule.givenChanged(text)) {
        showNotice(*notice);
        return;
    }
    edXJZL00->setText(m_rule.changeText());
}

void TfrmMZSF_CASH00::showNotice(const CashChange::Notice& notice)
{
    ui::message(this, QStringLiteral("系统提示"), notice.text, ui::Icon::Warning);
    (notice.field == CashChange::Field::Due ? edYSXJ00 : edSSXJ00)->setFocus();
}

bool TfrmMZSF_CASH00::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edSSXJ00 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guard(this, [this] {
                // Joins cash given and change with a hyphen: 100 given and 20 back is sent as
                // "100-20".
                interfaces::SendVoiceShow(QStringLiteral("5"), edSSXJ00->text() + u'-' + edXJZL00->text());
            });
            done(mrOk);
            // Swallows the key, so neither the edit nor the dialog's own Enter handling acts on it
            // after the dialog is done.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMZSF_CASH00::BtnExitClick()
{
    done(mrCancel);
}

} // namespace his::settle
