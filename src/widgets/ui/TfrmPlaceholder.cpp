/*
 * Shows a dialog saying that the function is not implemented yet, with a button that closes it as
 * cancelled. recordOpening() and applySetup() store what they are handed, and a changed caption
 * goes through updateText(), which derives the title and the message from the stored caption and
 * class name.
 */
#include "widgets/ui/TfrmPlaceholder.h"

#include "widgets/ui/WindowHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::widgets {

TfrmPlaceholder::TfrmPlaceholder(const QString& className, QWidget* parent)
    : QDialog(parent), m_className(className)
{
    setObjectName(componentNameOf(className));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    btnClose = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage, 1);
    layout->addLayout(buttons);
    resize(360, 160);
    // Gives the dialog its text even if recordOpening() is never called.
    updateText();
}

void TfrmPlaceholder::recordOpening(const QString& caption, OpenHow how)
{
    m_caption = caption;
    m_openedAs = how;
    updateText();
}

bool TfrmPlaceholder::applySetup(const SetupCall& call)
{
    // A null argument records the bare name, while an empty but non-null one keeps the colon:
    // "SetMode" against "SetMode:".
    m_setupCalls << (call.argument.isNull() ? call.name : call.name + QLatin1Char(':') + call.argument);
    if (call.name == QLatin1String("SetCaption")) {
        m_caption = call.argument;
        updateText();
    }
    return true;
}

void TfrmPlaceholder::updateText()
{
    // Until a caption is known, the class name stands in for it in both title and message.
    const QString caption = m_caption.isEmpty() ? m_className : m_caption;
    setWindowTitle(caption);
    lblMessage->setText(QStringLiteral("%1\n(%2)\n\n对不起,该功能尚未实现!").arg(caption, m_className));
}

} // namespace his::widgets
