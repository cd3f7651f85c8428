/*
 * Builds the widgets that settlement windows share, so that grids and date pickers look and behave
 * alike; each is created without a parent, and the caller places it in a layout.
 */
#include "SettleControls.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

namespace his::settle {

QTableWidget* makeGrid(const char* objectName, const GridColumns& columns)
{
    // Starts with no rows; only the titles are used here, so whoever fills the grid must keep the
    // cells in column order.
    auto* g = new QTableWidget(0, int(columns.size()));
    g->setObjectName(QString::fromLatin1(objectName));
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromUtf8(c.second);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

QDateEdit* makeDateEdit(const char* objectName)
{
    auto* d = new QDateEdit;
    d->setObjectName(QString::fromLatin1(objectName));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return d;
}

} // namespace his::settle
