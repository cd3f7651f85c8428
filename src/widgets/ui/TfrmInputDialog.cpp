/*
 * Asks for one line of text in a fixed-size box and leaves the outcome in confirmedText and
 * confirmed for the caller to read once the dialog has closed. OK stores the trimmed text and then
 * accepts; Cancel and Escape end in reject(), which wipes both fields. An event filter on the edit
 * looks at the prompt on key presses and swallows what is not a digit when the prompt asks for a
 * charge count.
 */
#include "widgets/ui/TfrmInputDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A box asking for the new number of charges takes digits only.
bool digitsOnly(const QLabel* prompt)
{
    return prompt->text().trimmed().contains(QStringLiteral("新收费次数"));
}

bool allowedInDigitsOnly(const QKeyEvent* key)
{
    // These keys can carry a control character as their text, so they are let through by key code
    // first; Backspace would otherwise fail the digit test below and stop working.
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return true;   // moves of the cursor type nothing
    // Exactly one ASCII digit passes: "7" is typed, while "a", "-" and a full-width digit are
    // refused.
    return text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
}

} // namespace

TfrmInputDialog::TfrmInputDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputDialog"));
    setWindowTitle(QStringLiteral("输入框"));
    setFixedSize(258, 133);

    LblPrompt = new QLabel(this);
    LblPrompt->setObjectName(QStringLiteral("LblPrompt"));
    LblPrompt->setGeometry(16, 12, 226, 36);
    LblPrompt->setWordWrap(true);
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setGeometry(16, 54, 226, 22);
    edtInput->installEventFilter(this);
    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(44, 94, 75, 25);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(139, 94, 75, 25);
    BtnCancel->setAutoDefault(false);
    edtInput->setFocus();

    connect(BtnOK, &QPushButton::clicked, this, &TfrmInputDialog::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmInputDialog::reject);
}

void TfrmInputDialog::BtnOKClick()
{
    // Both fields are set before accept() ends the dialog, so a waiting caller finds them filled.
    // Blank input still counts as confirmed, with an empty text.
    confirmedText = edtInput->text().trimmed();
    confirmed = true;
    accept();
}

void TfrmInputDialog::reject()
{
    // Removes what an earlier confirmed use of the same dialog object left behind.
    confirmedText.clear();
    confirmed = false;
    QDialog::reject();
}

bool TfrmInputDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here and the edit never sees the key. The prompt is read at
    // each press, so it may be set after construction.
    if (watched == edtInput && event->type() == QEvent::KeyPress && digitsOnly(LblPrompt)
        && !allowedInDigitsOnly(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
