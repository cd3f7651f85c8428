/*
 * Builds the buttons, edits, captioned rows and row lists that windows share, and turns the mouse
 * wheel over a table into arrow keys. The builder functions keep no state; GridWheelRows acts on
 * the whole application from its construction to its destruction.
 */
#include "printing/ui/Widgets.h"

#include "printing/ui/GridData.h"
#include "platform/core/Text.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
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

// Each caption and each control moves on by one cell: from column 0, a captioned control takes 0
// and 1, and one without a caption then takes 2.
void placeRow(QGridLayout& grid, int row, int column, QWidget* parent, std::initializer_list<Captioned> controls)
{
    for (const Captioned& c : controls) {
        if (c.caption)
            grid.addWidget(new QLabel(S(c.caption), parent), row, column++);
        grid.addWidget(c.control, row, column++);
    }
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
    // Installed on the application, the filter sees the events of every widget, so it must let
    // anything but wheel events through at once.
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
    // The wheel event usually reaches the table's viewport or another child, so the search climbs
    // the parents until it meets a table.
    for (; w && !grid; w = w->parentWidget())
        grid = qobject_cast<QTableView*>(w);
    if (!grid)
        return false;
    const int key = static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up;
    // The event queue takes ownership of posted events and deletes them, so they have to be
    // created with new.
    QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    // Reporting the event as handled keeps the table from scrolling as well.
    return true;
}

} // namespace his::printing
