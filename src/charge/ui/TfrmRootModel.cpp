/*
 * Gives business windows a key hook: keyPressEvent offers each key to FormKeyDown first and passes
 * it to QWidget unless the hook accepted it.
 */
#include "TfrmRootModel.h"

#include <QKeyEvent>

namespace his::charge {

TfrmRootModel::TfrmRootModel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRootModel"));
}

void TfrmRootModel::FormKeyDown(QKeyEvent*) {}

void TfrmRootModel::keyPressEvent(QKeyEvent* event)
{
    // Qt delivers key events already accepted, so the flag is cleared first.
    event->ignore();
    FormKeyDown(event);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

TfrmOperateModel::TfrmOperateModel(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("frmOperateModel"));
    setWindowTitle(QStringLiteral("子窗体模板--业务类"));
    setWindowState(Qt::WindowMaximized);
}

} // namespace his::charge
