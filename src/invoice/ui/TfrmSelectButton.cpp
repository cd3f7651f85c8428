/*
 * Asks a two-button question in a modal dialog and hands back the caption of the pressed button.
 * ChooseFromButtons sets the prompt and runs the dialog; press() records the answer in the
 * dialog's own fields, which are read once the dialog has closed.
 */
#include "TfrmSelectButton.h"

#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::invoice {

TfrmSelectButton::TfrmSelectButton(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectButton"));
    setWindowTitle(QStringLiteral("选择确认框"));
    // No title-bar buttons: only a button press answers.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    LblPrompt = new QLabel(QStringLiteral("请输入您要找的计算机名："), this);
    LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
    LblPrompt->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(LblPrompt);
    auto* row = new QHBoxLayout;
    Btn1 = new QPushButton(QStringLiteral("院内非正式(&1)"), this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn2 = new QPushButton(QStringLiteral("莆田医疗机构(&2)"), this);
    Btn2->setObjectName(QStringLiteral("Btn2"));
    Btn1->setDefault(true);
    row->addWidget(Btn1);
    row->addWidget(Btn2);
    layout->addLayout(row);
    connect(Btn1, &QPushButton::clicked, this, [this] { press(Btn1); });
    connect(Btn2, &QPushButton::clicked, this, [this] { press(Btn2); });
    resize(347, 72);
}

void TfrmSelectButton::press(QPushButton* button)
{
    // The caption keeps its shortcut mark, so an unchanged Btn1 yields "院内非正式(&1)"; code that
    // compares the choice must match that text or change along with the caption.
    choice = button->text().trimmed();
    answered = true;
    accept();
}

bool ChooseFromButtons(const QString& prompt, QString& choice)
{
    TfrmSelectButton dialog;
    dialog.LblPrompt->setText(prompt);
    ui::runModal(dialog);
    // Escape rejects a QDialog without passing through press(), so answered stays false and any
    // earlier text in the caller's choice is cleared.
    choice = dialog.answered ? dialog.choice : QString();
    return dialog.answered;
}

} // namespace his::invoice
