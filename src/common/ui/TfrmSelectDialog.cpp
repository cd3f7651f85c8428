/*
 * Builds a small chooser dialog in code: a prompt, a non-editable combo box, an OK button and a
 * Cancel button. No entries are added to the combo here, so the code that shows the dialog has to
 * fill edtInput first. Cancel goes straight to reject() and leaves the result fields alone.
 */
#include "common/ui/TfrmSelectDialog.h"

#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace his::common {

TfrmSelectDialog::TfrmSelectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDialog"));
    setWindowTitle(QStringLiteral("输入框"));
    LblPrompt = new QLabel(QStringLiteral("请输入您要找的计算机名："), this);
    LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
    edtInput = new ui::TExpandComboBox(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setEditable(false);
    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(LblPrompt);
    all->addWidget(edtInput);
    all->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmSelectDialog::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelectDialog::BtnOKClick()
{
    // The result is stored before accept() ends the dialog. The chosen text may be empty, so
    // showHint is what tells a confirmation from a cancel.
    hint = edtInput->currentText();
    showHint = true;
    accept();
}

} // namespace his::common
