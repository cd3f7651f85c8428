#include "printing/ui/Widgets.h"

#include "printing/ui/GridData.h"
#include "platform/core/Text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace his::printing {

QPushButton* namedButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* namedEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    e->setReadOnly(readOnly);
    return e;
}

QTableView* rowList(QWidget* parent, const char* name, ResultSetModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(S(name));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    return g;
}

GridWheelRows::GridWheelRows(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

GridWheelRows::~GridWheelRows()
{
    qApp->removeEventFilter(this);
}

bool GridWheelRows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget* w = qobject_cast<QWidget*>(watched);
    QTableView* grid = nullptr;
    for (; w && !grid; w = w->parentWidget())
        grid = qobject_cast<QTableView*>(w);
    if (!grid)
        return false;
    const int key = static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up;
    QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    return true;
}

} // namespace his::printing
