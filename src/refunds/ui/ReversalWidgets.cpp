/*
 * Builds and fills the list controls shared by the refund windows. A window makes its grid once,
 * then fillListGrid rebuilds the content from database rows and a column list, and
 * showPlainAmounts may rewrite some cells afterwards. Grid row r stays tied to element r of the
 * rows, so the indexes from selectedListRows can be used on the same vector as long as the grid is
 * not sorted or refilled.
 */
#include "ReversalWidgets.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "printing/ui/GridData.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <set>

namespace his::refunds {

QTableWidget* makeListGrid(QWidget* parent, const char* name, bool multiSelect)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

QLineEdit* makeListEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* makeListButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Fields are tested with has() before they are read, so one column list can serve queries that
// lack some of its fields; those cells stay blank.
void fillListGrid(QTableWidget* grid, const std::vector<db::Row>& rows, const std::vector<ListColumn>& columns, bool redNegative)
{
    grid->clear();
    grid->setColumnCount(int(columns.size()));
    grid->setRowCount(int(rows.size()));
    // Each title carries its field, which the column filters go by.
    for (int c = 0; c < int(columns.size()); ++c) {
        auto* title = new QTableWidgetItem(S(columns[size_t(c)].caption));
        title->setData(Qt::UserRole, QString::fromUtf16(columns[size_t(c)].field));
        grid->setHorizontalHeaderItem(c, title);
    }
    for (int r = 0; r < int(rows.size()); ++r) {
        const db::Row& row = rows[size_t(r)];
        // Either amount below zero reddens the whole row: SL0000 of -1 is enough even if CFZJE0 is
        // absent.
        const bool red = redNegative && ((row.has(u"SL0000") && row.money(u"SL0000") < Money()) ||
                                         (row.has(u"CFZJE0") && row.money(u"CFZJE0") < Money()));
        for (int c = 0; c < int(columns.size()); ++c) {
            auto* item = new QTableWidgetItem(row.has(columns[size_t(c)].field)
                                                     ? printing::displayText(row.value(columns[size_t(c)].field)).trimmed()
                                                     : QString());
            if (red)
                item->setForeground(Qt::red);
            grid->setItem(r, c, item);
        }
    }
    // Set for visible columns too, because a grid filled earlier with another column list may
    // still have that position hidden.
    for (int c = 0; c < int(columns.size()); ++c)
        grid->setColumnHidden(c, columns[size_t(c)].hidden);
    if (!rows.empty())
        grid->setCurrentCell(0, 0);
}

// Must follow fillListGrid with the same rows and columns, since cells are found by index alone.
// Null amounts keep the text they already have.
void showPlainAmounts(QTableWidget* grid, const std::vector<db::Row>& rows, const std::vector<ListColumn>& columns,
                      std::initializer_list<const char16_t*> fields)
{
    for (int c = 0; c < int(columns.size()); ++c) {
        // Wrapped in QStringView so that the characters are compared and not the addresses of two
        // literals.
        const QStringView field(columns[size_t(c)].field);
        bool wanted = false;
        for (const char16_t* f : fields)
            wanted = wanted || field == QStringView(f);
        if (!wanted)
            continue;
        for (int r = 0; r < int(rows.size()) && r < grid->rowCount(); ++r)
            if (rows[size_t(r)].has(field) && !rows[size_t(r)].isNull(field) && grid->item(r, c))
                grid->item(r, c)->setText(rows[size_t(r)].money(field).plainText());
    }
}

// The set sorts the rows and drops repeats, so selecting row 5 and then row 2 returns 2, 5. With
// no selection and no current row the result is empty.
std::vector<int> selectedListRows(QTableWidget* grid)
{
    std::set<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.insert(i.row());
    if (rows.empty() && grid->currentRow() >= 0)
        rows.insert(grid->currentRow());
    return {rows.begin(), rows.end()};
}

} // namespace his::refunds
